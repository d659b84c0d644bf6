# vorn_test_program(): the native GoogleTest programs of tests/linux and
# tests/e2e, each plain or in a sanitizer variant. Included by both
# (native build only, after cmake/native.cmake set the flags).
include_guard(GLOBAL)

# ${name}${variant} from the sources that follow: plain (variant ""), under
# ASan with UBSan ("-asan") or under TSan ("-tsan"), with the sanitizer's
# flags at compile and link time.
function(vorn_test_program name variant)
  if(variant STREQUAL -asan)
    set(flags -g ${VORN_ASAN_FLAGS})
  elseif(variant STREQUAL -tsan)
    set(flags -g ${VORN_TSAN_FLAGS})
  else()
    set(flags "")
  endif()
  set(program ${name}${variant})
  add_executable(${program} ${ARGN})
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${program} PRIVATE ${VORN_WARNINGS} ${flags})
  target_link_options(${program} PRIVATE ${flags})
  target_link_libraries(${program} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
endfunction()
