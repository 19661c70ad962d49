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
# Positions the SFEN reader refuses: the reason on stderr after the message
# prefix, nothing on stdout, exit status 2.
set(sr_perft_refuses ${CMAKE_CURRENT_LIST_DIR}/srtool_perft_refuses.sh)
add_test(NAME srtool_perft_bad_sfen
  COMMAND sh ${sr_perft_refuses} $<TARGET_FILE:srtool> "4k4/9/9 b - 1" "board must have 9 ranks of 9 squares")
add_test(NAME srtool_perft_king_left_in_check
  COMMAND sh ${sr_perft_refuses} $<TARGET_FILE:srtool> "4k4/9/9/9/4R4/9/9/9/4K4 b GPrb 1"
          "gote's king is in check with sente to move")
