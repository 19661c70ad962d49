# The mate subcommand of srtool, run as the user runs it: one output line per
# position, the malformed line reported on stderr and skipped, exit status 1.
set(sr_mate_input ${CMAKE_CURRENT_SOURCE_DIR}/tsume/data/srtool_mate_input.txt)
add_test(NAME srtool_mate_lines
  COMMAND sh -c "\"$0\" mate < \"$1\" 2>/dev/null; true" $<TARGET_FILE:srtool> ${sr_mate_input})
set_tests_properties(srtool_mate_lines PROPERTIES PASS_REGULAR_EXPRESSION
  "^0 G\\*5b moves=1 time=[0-9]+ expected=1\n0 G\\*5b moves=1 time=[0-9]+ expected=1\n2 - moves=0 time=[0-9]+\n[12] - moves=[0-9]+ time=[0-9]+\n$")
add_test(NAME srtool_mate_bad_line
  COMMAND sh -c "err=$(\"$0\" mate < \"$1\" 2>&1 >/dev/null); \"$0\" mate < \"$1\" >/dev/null 2>&1; rc=$?; echo \"$err\" | grep -q '^srtool mate: line 6: ' && test $rc -eq 1"
          $<TARGET_FILE:srtool> ${sr_mate_input})
add_test(NAME srtool_mate_budget
  COMMAND sh -c "echo '9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1' | \"$0\" mate --moves 1 --time 100"
          $<TARGET_FILE:srtool>)
set_tests_properties(srtool_mate_budget PROPERTIES PASS_REGULAR_EXPRESSION "^1 - moves=[0-9]+ time=[0-9]+\n$")
add_test(NAME srtool_mate_bad_option COMMAND srtool mate --time soon)
set_tests_properties(srtool_mate_bad_option PROPERTIES WILL_FAIL TRUE)
# The tests' own problem file (SFEN, length, source) is read as it stands:
# every line answers mate, and nothing is reported as malformed.
add_test(NAME srtool_mate_problem_file
  COMMAND sh -c "out=$(\"$0\" mate < \"$1\") || exit 1; want=$(grep -c -v '^#' \"$1\"); got=$(echo \"$out\" | grep -c '^0 [^-]'); test \"$got\" -eq \"$want\""
          $<TARGET_FILE:srtool> ${CMAKE_CURRENT_SOURCE_DIR}/tsume/data/mate_problems.txt)
