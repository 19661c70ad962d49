# The perft subcommand of srtool, run as the user runs it.
if(SR_SANITIZE)
  set(sr_perft_depth 3)
  set(sr_perft_regex "depth 1: 30\ndepth 2: 900\ndepth 3: 25470\n")
else()
  set(sr_perft_depth 4)
  set(sr_perft_regex "depth 1: 30\ndepth 2: 900\ndepth 3: 25470\ndepth 4: 719731\n")
endif()
add_test(NAME srtool_perft_standard COMMAND srtool perft --standard ${sr_perft_depth})
set_tests_properties(srtool_perft_standard PROPERTIES PASS_REGULAR_EXPRESSION "^${sr_perft_regex}$")
add_test(NAME srtool_perft_engine COMMAND srtool perft 3)
set_tests_properties(srtool_perft_engine PROPERTIES PASS_REGULAR_EXPRESSION "^depth 1: 30\ndepth 2: 900\ndepth 3: 25440\n$")
add_test(NAME srtool_perft_sfen_words
  COMMAND srtool perft --standard 2 4k4/9/9/9/9/9/9/9/4K4 b P 1)
set_tests_properties(srtool_perft_sfen_words PROPERTIES PASS_REGULAR_EXPRESSION "^depth 1: 76\ndepth 2: 375\n$")
# A malformed SFEN: a message on stderr, nothing on stdout, exit status 2.
add_test(NAME srtool_perft_bad_sfen
  COMMAND sh -c "out=$(\"$0\" perft 2 '4k4/9/9 b - 1' 2>/dev/null); \"$0\" perft 2 '4k4/9/9 b - 1' 2>&1 >/dev/null | grep -q 'bad SFEN'; m=$?; \"$0\" perft 2 '4k4/9/9 b - 1' >/dev/null 2>&1; rc=$?; test -z \"$out\" && test $m -eq 0 && test $rc -eq 2"
          $<TARGET_FILE:srtool>)
