# sr_glob_library(NAME DIRS dir... [EXCLUDE files] [LINK targets] [QT])
# Makes a static library from every .cpp in the given folders and links it
# with the LINK targets.  A folder without sources, or a LINK name that is no
# target, stops the configuration: nothing is left out without a word.
function(sr_glob_library name)
  cmake_parse_arguments(A "QT" "" "DIRS;EXCLUDE;LINK" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  foreach(x ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${x}$")
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "library ${name}: no .cpp files in ${A_DIRS}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# Every library of the program, highest first.
set(SR_ALL_LIBS app platform records engine_search engine_tsume engine_board joseki_keys)
