# nlohmann/json (Debian nlohmann-json3-dev), header-only, for the hosts, the
# end-to-end tests and the benchmark: the interface target vorn_json. The
# cross-compiler must not see the system's /usr/include, so every build
# takes the headers from a folder of its own that holds only a link to them.
if(NOT TARGET vorn_json)
  set(VORN_JSON_HEADERS /usr/include/nlohmann)
  if(NOT EXISTS ${VORN_JSON_HEADERS}/json.hpp)
    message(FATAL_ERROR "${VORN_JSON_HEADERS}/json.hpp is missing: run scripts/install-deps.sh")
  endif()
  set(VORN_JSON_INCLUDE ${CMAKE_BINARY_DIR}/include-json)
  file(MAKE_DIRECTORY ${VORN_JSON_INCLUDE})
  file(CREATE_LINK ${VORN_JSON_HEADERS} ${VORN_JSON_INCLUDE}/nlohmann SYMBOLIC)
  add_library(vorn_json INTERFACE)
  target_include_directories(vorn_json SYSTEM INTERFACE ${VORN_JSON_INCLUDE})
endif()
