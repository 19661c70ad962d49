# The mate subcommand of srtool, run as the user runs it: one output line per
# position, the malformed line reported on stderr and skipped, exit status 1.
# The shell steps are in srtool_mate_check.sh.
set(sr_mate_check ${CMAKE_CURRENT_SOURCE_DIR}/tsume/srtool_mate_check.sh)
set(sr_mate_input ${CMAKE_CURRENT_SOURCE_DIR}/tsume/data/srtool_mate_input.txt)
add_test(NAME srtool_mate_lines COMMAND sh ${sr_mate_check} lines $<TARGET_FILE:srtool> ${sr_mate_input})
set_tests_properties(srtool_mate_lines PROPERTIES PASS_REGULAR_EXPRESSION
  "^0 G\\*5b moves=1 time=[0-9]+ expected=1\n0 G\\*5b moves=1 time=[0-9]+ expected=1\n2 - moves=0 time=[0-9]+\n[12] - moves=[0-9]+ time=[0-9]+\n$")
add_test(NAME srtool_mate_bad_line COMMAND sh ${sr_mate_check} bad-line $<TARGET_FILE:srtool> ${sr_mate_input})
add_test(NAME srtool_mate_budget COMMAND sh ${sr_mate_check} budget $<TARGET_FILE:srtool>)
set_tests_properties(srtool_mate_budget PROPERTIES PASS_REGULAR_EXPRESSION "^1 - moves=[0-9]+ time=[0-9]+\n$")
add_test(NAME srtool_mate_bad_option COMMAND srtool mate --time soon)
set_tests_properties(srtool_mate_bad_option PROPERTIES WILL_FAIL TRUE)
# A budget belongs to one solver; an unknown solver is refused.
foreach(sr_mate_args "--solver;long;--depth;5" "--solver;short;--memory;64" "--solver;short;--moves;9" "--depth;5"
             "--solver;fast")
  string(REPLACE ";" "_" sr_mate_refuse "${sr_mate_args}")
  add_test(NAME srtool_mate_refuses${sr_mate_refuse} COMMAND srtool mate ${sr_mate_args})
  set_tests_properties(srtool_mate_refuses${sr_mate_refuse} PROPERTIES WILL_FAIL TRUE)
endforeach()
# The tests' own problem file (SFEN, length, source) is read as it stands:
# every line answers mate, and nothing is reported as malformed.
add_test(NAME srtool_mate_problem_file
  COMMAND sh ${sr_mate_check} problems $<TARGET_FILE:srtool> ${CMAKE_CURRENT_SOURCE_DIR}/tsume/data/mate_problems.txt)
# The long solver's answer lines: mates with their lines, no mate (no check,
# only a pawn-drop mate), long mates, and a time-out.
add_test(NAME srtool_mate_long_lines COMMAND sh ${sr_mate_check} long-lines $<TARGET_FILE:srtool> ${sr_mate_input})
set_tests_properties(srtool_mate_long_lines PROPERTIES PASS_REGULAR_EXPRESSION
  "^0 G\\*5b nodes=[0-9]+ time=[0-9]+ plies=1 line=G\\*5b raw=0\n0 G\\*5b nodes=[0-9]+ time=[0-9]+ plies=1 line=G\\*5b raw=0\n2 - nodes=[0-9]+ time=[0-9]+ plies=0 line= raw=2\n2 - nodes=[0-9]+ time=[0-9]+ plies=0 line= raw=2\n$")
set(sr_long_mates ${CMAKE_CURRENT_SOURCE_DIR}/tsume/data/ktsume/long_mates.txt)
add_test(NAME srtool_mate_long_problems COMMAND sh ${sr_mate_check} long-problems $<TARGET_FILE:srtool> ${sr_long_mates})
add_test(NAME srtool_mate_long_stop COMMAND sh ${sr_mate_check} long-stop $<TARGET_FILE:srtool> ${sr_long_mates})
set_tests_properties(srtool_mate_long_stop PROPERTIES PASS_REGULAR_EXPRESSION
  "^1 - nodes=[0-9]+ time=[0-9]+ plies=0 line= raw=6\n$")
# The short- and long-mate solvers' stack tests run them on a worker thread
# with the computer thread's stack (platform/thread.h).
target_link_libraries(tsume_tests PRIVATE platform)
# srtool mate --solver short: the shared answer line for a mate, no mate,
# a pawn-drop mate only and a malformed line; a spent budget; the depth
# limit; the refined line of a mate in seven.
add_test(NAME srtool_mate_short_lines COMMAND sh ${sr_mate_check} short $<TARGET_FILE:srtool> ${sr_mate_input})
set_tests_properties(srtool_mate_short_lines PROPERTIES PASS_REGULAR_EXPRESSION
  "^0 G\\*5b nodes=1 time=[0-9]+ plies=1 line=G\\*5b raw=0\n0 G\\*5b nodes=1 time=[0-9]+ plies=1 line=G\\*5b raw=0\n2 - nodes=0 time=[0-9]+ plies=0 line= raw=30000\n2 - nodes=[0-9]+ time=[0-9]+ plies=0 line= raw=30000\n$")
add_test(NAME srtool_mate_short_bad_line
  COMMAND sh -c "$<TARGET_FILE:srtool> mate --solver short < ${sr_mate_input} 2>&1 >/dev/null; echo status $?")
set_tests_properties(srtool_mate_short_bad_line PROPERTIES PASS_REGULAR_EXPRESSION "^srtool mate: line 6: [^\n]*\nstatus 1\n$")
set(sr_mate_short_input ${CMAKE_CURRENT_SOURCE_DIR}/tsume/data/ttsume/srtool_mate_short_input.txt)
add_test(NAME srtool_mate_short_spent_time
  COMMAND sh ${sr_mate_check} short $<TARGET_FILE:srtool> ${sr_mate_short_input} --time 0)
set_tests_properties(srtool_mate_short_spent_time PROPERTIES PASS_REGULAR_EXPRESSION
  "^1 - nodes=0 time=[0-9]+ plies=0 line= raw=30001\n$")
add_test(NAME srtool_mate_short_depth
  COMMAND sh ${sr_mate_check} short $<TARGET_FILE:srtool> ${sr_mate_short_input} --depth 3)
set_tests_properties(srtool_mate_short_depth PROPERTIES PASS_REGULAR_EXPRESSION
  "^2 - nodes=[0-9]+ time=[0-9]+ plies=0 line= raw=30000\n$")
add_test(NAME srtool_mate_short_line
  COMMAND sh ${sr_mate_check} short $<TARGET_FILE:srtool> ${sr_mate_short_input})
set_tests_properties(srtool_mate_short_line PROPERTIES PASS_REGULAR_EXPRESSION
  "^0 R\\*9b nodes=[0-9]+ time=[0-9]+ plies=7 line=R\\*9b(,([1-9][a-i][1-9][a-i]\\+?|[RBGSNLP]\\*[1-9][a-i]))+ raw=0\n$")
