# The built program under a virtual X server (skipped only without Xvfb).
add_test(NAME app_e2e_start_quit
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/e2e_start_quit.sh $<TARGET_FILE:suirei>
          ${CMAKE_CURRENT_BINARY_DIR}/artefacts)
set_tests_properties(app_e2e_start_quit PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)

# The whole program as a new user meets it, under a virtual X server (skipped
# only without Xvfb): games, records, exit; screenshots in the artefacts.
add_test(NAME app_e2e_whole_program
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/e2e_whole_program.sh $<TARGET_FILE:suirei>
          ${CMAKE_CURRENT_BINARY_DIR}/artefacts)
set_tests_properties(app_e2e_whole_program PROPERTIES TIMEOUT 150 SKIP_RETURN_CODE 77)

# The virtual X server of the runs above: sessions started together get
# servers of their own, which end with them (skipped only without Xvfb).
add_test(NAME app_e2e_xvfb_session COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/e2e_xvfb_session.sh)
set_tests_properties(app_e2e_xvfb_session PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
