# The search subcommand of srtool, run as the user runs it (the steps are in
# srtool_search_check.sh): one answer per input line with the malformed lines
# answered in place, the same answers on a second run, the verbose report,
# the level's depth.
set(sr_search_check ${CMAKE_CURRENT_SOURCE_DIR}/search/srtool_search_check.sh)
set(sr_search_input ${CMAKE_CURRENT_SOURCE_DIR}/search/data/srtool_search_input.txt)
add_test(NAME srtool_search_lines COMMAND sh ${sr_search_check} lines $<TARGET_FILE:srtool> ${sr_search_input})
add_test(NAME srtool_search_repeat COMMAND sh ${sr_search_check} repeat $<TARGET_FILE:srtool> ${sr_search_input})
add_test(NAME srtool_search_verbose COMMAND sh ${sr_search_check} verbose $<TARGET_FILE:srtool>)
add_test(NAME srtool_search_levels COMMAND sh ${sr_search_check} levels $<TARGET_FILE:srtool>)
add_test(NAME srtool_search_bad_option COMMAND srtool search --depth deep)
set_tests_properties(srtool_search_bad_option PROPERTIES WILL_FAIL TRUE)
# The search runs on the computer thread's stack in one test (platform/thread.h).
target_link_libraries(search_tests PRIVATE platform)
# srtool bench: the speed measurement's one line.
add_test(NAME srtool_bench COMMAND srtool bench)
set_tests_properties(srtool_bench PROPERTIES PASS_REGULAR_EXPRESSION "^bench: [1-9][0-9]*0 ms, [1-9][0-9]* nodes, [0-9]+ nps\n$")
add_test(NAME srtool_bench_bad_argument COMMAND srtool bench --fast)
set_tests_properties(srtool_bench_bad_argument PROPERTIES WILL_FAIL TRUE)
