# libvorn.so.1, the module for Linux: the portable core over platform/linux/
# (libcurl, OpenSSL's libcrypto, glibc's iconv) and platform/emulation/.
#
# Included by CMakeLists.txt for the Linux build (VORN_LINUX=ON, `make
# linux`: build/linux/libvorn.so.1 and the link libvorn.so), and by
# cmake/native.cmake, whose tests build sanitizer variants with
# vorn_linux_library().
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)

# platform/emulation/, which the fake platform (cmake/native.cmake) and the
# code-page comparison (tests/linux) are built with too.
file(GLOB VORN_EMULATION_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/emulation/*.cpp)
file(GLOB VORN_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/linux/*.cpp)
list(APPEND VORN_LINUX_SOURCES ${VORN_EMULATION_SOURCES})

# The discipline of the DLL: no exceptions, no RTTI, unused sections
# dropped. Symbols are not hidden by the compiler but by the version script
# module/libvorn.map, which exports exactly the nine functions.
set(VORN_LINUX_COMPILE_OPTIONS -Wall -Wextra -fPIC -fno-exceptions -fno-rtti
  -fno-semantic-interposition -ffunction-sections -fdata-sections)
set(VORN_LINUX_VERSION_SCRIPT ${CMAKE_SOURCE_DIR}/module/libvorn.map)

# A shared library `name` with the soname lib<name>.so.1, compiled and linked
# with the extra flags. The release library's file is named after the
# release, libvorn.so.VERSION (libvorn.so.1.0.0.3), with the links
# libvorn.so.1 and libvorn.so to it, as Debian lays libraries out; the
# sanitizer variants are lib<name>.so.1 with the link lib<name>.so.
function(vorn_linux_library name flags)
  add_library(${name} SHARED ${VORN_CORE_SOURCES} ${VORN_LINUX_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VORN_LINUX_COMPILE_OPTIONS} ${flags})
  target_link_libraries(${name} PRIVATE CURL::libcurl OpenSSL::Crypto)
  # Only system libraries at run time: libc, libcurl, libcrypto; the C++
  # and gcc runtimes, if anything needed them, are linked in.
  target_link_options(${name} PRIVATE ${flags}
    -Wl,--version-script=${VORN_LINUX_VERSION_SCRIPT} -Wl,--gc-sections
    -Wl,--as-needed -Wl,-z,defs -static-libstdc++ -static-libgcc)
  if(NOT DEFINED VORN_VERSION)
    set(VORN_VERSION 1)
  endif()
  set_target_properties(${name} PROPERTIES VERSION ${VORN_VERSION} SOVERSION 1
    LINK_DEPENDS ${VORN_LINUX_VERSION_SCRIPT})
endfunction()

if(VORN_LINUX)
  # The release library: the same bytes from any folder (no paths in it),
  # hardened.
  include(${CMAKE_SOURCE_DIR}/cmake/reproducible.cmake)
  include(${CMAKE_SOURCE_DIR}/cmake/hardening.cmake)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  vorn_linux_library(vorn "-O2")
  # Stripped as it is linked; a packager whose tools strip it (and keep the
  # debugging symbols apart) turns that off.
  option(VORN_STRIP "Strip libvorn.so when linking it" ON)
  if(VORN_STRIP)
    target_link_options(vorn PRIVATE -s)
  endif()
endif()

# vorn_codepages: the library's code pages 1251 and UTF-8 to and from UTF-16
# (platform/emulation/CodePages.cpp) alone, for the native programs that
# convert as the host does (host/linux/CodePage.cpp): vorn, the end-to-end
# tests and the benchmark. Defined after the release build's path options,
# which apply to the targets that follow them only.
add_library(vorn_codepages STATIC ${CMAKE_SOURCE_DIR}/platform/emulation/CodePages.cpp)
target_include_directories(vorn_codepages PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vorn_codepages PRIVATE -Wall -Wextra)

# The native command vorn beside libvorn.so.1, which it loads from its own
# folder first, the stand-in module of the host tests, and the benchmark's
# vorn-bench, which loads it the same way.
if(VORN_LINUX)
  foreach(dir host tests/host bench)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
  vorn_external_flags_last(${CMAKE_SOURCE_DIR})
endif()
