# Native build: the core over the scripted fake platform, the unit tests
# (plain and under sanitizers), and the Windows-side tests run under Wine.
enable_testing()
include(GoogleTest)
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)

set(VORN_WARNINGS -Wall -Wextra)
# The sanitizer variants of the unit tests, of libvorn.so.1 and of the
# programs that load it. GCC's "undefined" leaves out float-cast-overflow (a
# double beyond the range of the integer it is converted to), which is
# named here; no report is recovered from, so each one fails its test.
set(VORN_ASAN_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
  -fno-sanitize-recover=all)
set(VORN_TSAN_FLAGS -fsanitize=thread)
# The Linux library's sources and vorn_linux_library(), for its tests and
# sanitizer variants (tests/linux) and the end-to-end tests' programs.
include(${CMAKE_SOURCE_DIR}/cmake/linux.cmake)
# The fake platform with the pieces it shares with platform/linux/.
file(GLOB VORN_FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/fake/*.cpp)
list(APPEND VORN_FAKE_SOURCES ${VORN_EMULATION_SOURCES})
file(GLOB VORN_UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
# The native host's run-out forecast, a pure function tested with the core;
# the host's texts with values in them, which its marks use, and their
# translation come with vorn_loader (host/CMakeLists.txt).
list(APPEND VORN_UNIT_TEST_SOURCES ${CMAKE_SOURCE_DIR}/host/history/Forecast.cpp)

# One variant of the unit tests: core, fake platform and tests compiled with
# the given extra flags.
function(vorn_unit_tests name flags)
  add_library(${name}_core STATIC ${VORN_CORE_SOURCES} ${VORN_FAKE_SOURCES})
  target_include_directories(${name}_core PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name}_core PRIVATE ${VORN_WARNINGS} ${flags})
  target_link_libraries(${name}_core PUBLIC OpenSSL::Crypto)
  add_executable(${name} ${VORN_UNIT_TEST_SOURCES})
  target_compile_options(${name} PRIVATE ${VORN_WARNINGS} ${flags})
  target_link_options(${name} PRIVATE ${flags})
  target_link_libraries(${name} PRIVATE ${name}_core vorn_loader GTest::gtest GTest::gtest_main)
  target_link_libraries(${name} PRIVATE Threads::Threads)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;TSAN_OPTIONS=halt_on_error=1")
endfunction()

vorn_unit_tests(unit "")
vorn_unit_tests(asan "${VORN_ASAN_FLAGS}")
vorn_unit_tests(tsan "${VORN_TSAN_FLAGS}")

# The web form where the crypto library offers no MD5: OpenSSL with only
# its base provider.
add_test(NAME unit.NoMd5 COMMAND unit --gtest_filter=WebForm.WithoutMd5NothingIsSent)
set_tests_properties(unit.NoMd5 PROPERTIES ENVIRONMENT
  "OPENSSL_CONF=${CMAKE_SOURCE_DIR}/tests/openssl/base-only.cnf;VORN_TEST_NO_MD5=1")

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/CMakeLists.txt)
  add_subdirectory(tests)
endif()

# The hosts' loader seam, through which the native tests load the module:
# vorn_loader alone is built from host/ here.
add_subdirectory(host ${CMAKE_BINARY_DIR}/host EXCLUDE_FROM_ALL)

# The Linux library's tests, with sanitizer variants of the library, and
# the end-to-end tests' native programs.
add_subdirectory(tests/linux)
add_subdirectory(tests/e2e)

add_subdirectory(fuzz)
