# The records tests run two programs: the key-table generator (to check the
# committed table is its output) and srtool (convert and record).
foreach(tool mkjosekikey srtool)
  add_dependencies(records_tests ${tool})
  string(TOUPPER ${tool} upper)
  target_compile_definitions(records_tests PRIVATE SR_TOOL_${upper}="$<TARGET_FILE:${tool}>")
endforeach()
