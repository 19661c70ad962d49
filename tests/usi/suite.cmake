# The session tests run srtool usi through pipes as a GUI does.
add_dependencies(usi_tests srtool)
target_compile_definitions(usi_tests PRIVATE SR_TOOL_SRTOOL="$<TARGET_FILE:srtool>")
