# Reproducible release binaries: the same sources give the same bytes in any
# folder at any time. The compilers write no source or build folder into the
# objects (no __FILE__ or debug path names either), and the file VERSION
# gives the release's version (four numbers, 1.0.0.3) as VORN_VERSION, and as
# VORN_VERSION_COMMAS (1,0,0,3) for the resources.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")

file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION VORN_VERSION LIMIT_COUNT 1)
if(NOT VORN_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION holds \"${VORN_VERSION}\", not four numbers a.b.c.d")
endif()
set(VORN_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}")
