# The 32-bit DLL, the host program and the Windows-side tests.
enable_language(RC)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Reproducible binaries (cmake/reproducible.cmake); the linker writes 0 for
# the time stamps of the PE header and of the export directory. The version
# resource takes its numbers from VERSION, through a generated header.
include(${CMAKE_SOURCE_DIR}/cmake/reproducible.cmake)
add_link_options(-Wl,--no-insert-timestamp)
configure_file(${CMAKE_SOURCE_DIR}/module/resources/version.h.in
  ${CMAKE_BINARY_DIR}/generated/vorn_version.h @ONLY)

# The module is small and self-contained: no exceptions, no RTTI, runtime
# linked statically, unused sections dropped; stack protector on.
set(VORN_DLL_COMPILE_OPTIONS -Os -Wall -Wextra -fno-exceptions -fno-rtti
    -ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables
    -fstack-protector-strong)

# The shipped images' hardening beyond the linker's defaults (ASLR and DEP,
# DYNAMIC_BASE and NX_COMPAT): NO_SEH, since neither the module nor the host
# installs a structured exception handler (the compiler unwinds C++
# exceptions with DWARF tables, tests/release/pe_headers.py checks the
# code), and the stack protector's runtime linked in from the static
# libssp, so that no libssp-0.dll is needed beside them.
set(VORN_PE_LINK_OPTIONS -fstack-protector-strong -Wl,--no-seh)
set(VORN_SSP_STATIC -l:libssp.a)

add_library(vorn_core OBJECT ${VORN_CORE_SOURCES})
target_include_directories(vorn_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vorn_core PRIVATE ${VORN_DLL_COMPILE_OPTIONS})

file(GLOB VORN_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)

# cryptdll's MD5 routines have no import library in mingw-w64: make one.
set(CRYPTDLL_IMPLIB ${CMAKE_BINARY_DIR}/libcryptdll.a)
add_custom_command(OUTPUT ${CRYPTDLL_IMPLIB}
  COMMAND ${CMAKE_DLLTOOL} -k -d ${CMAKE_SOURCE_DIR}/platform/windows/cryptdll.def -l ${CRYPTDLL_IMPLIB}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/cryptdll.def)
add_custom_target(cryptdll_implib DEPENDS ${CRYPTDLL_IMPLIB})

add_library(vorn SHARED
  ${VORN_WINDOWS_SOURCES}
  ${CMAKE_SOURCE_DIR}/module/vorn.def
  ${CMAKE_SOURCE_DIR}/module/resources/vorn.rc)
add_dependencies(vorn cryptdll_implib)
target_link_libraries(vorn PRIVATE vorn_core ${CRYPTDLL_IMPLIB}
  wininet user32 shell32 kernel32 oleaut32 ${VORN_SSP_STATIC})
target_include_directories(vorn PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(vorn PRIVATE ${VORN_DLL_COMPILE_OPTIONS})
target_link_options(vorn PRIVATE -static-libgcc -static-libstdc++
  -Wl,--kill-at -Wl,--enable-stdcall-fixup -Wl,--gc-sections -s ${VORN_PE_LINK_OPTIONS})
set_target_properties(vorn PROPERTIES PREFIX "" OUTPUT_NAME vorn)
set_source_files_properties(${CMAKE_SOURCE_DIR}/module/resources/vorn.rc
  PROPERTIES COMPILE_FLAGS "-c 65001"
  INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated)

if(EXISTS ${CMAKE_SOURCE_DIR}/host/CMakeLists.txt)
  add_subdirectory(host)
  # The host hardened as the module is (it links everything statically),
  # with a version resource of its own.
  target_compile_options(vorn-host PRIVATE -fstack-protector-strong)
  # The loader seam is protected too; its runtime goes to whatever links it.
  target_compile_options(vorn_loader PRIVATE -fstack-protector-strong)
  target_link_libraries(vorn_loader INTERFACE ${VORN_SSP_STATIC})
  target_link_options(vorn-host PRIVATE ${VORN_PE_LINK_OPTIONS})
  target_sources(vorn-host PRIVATE ${CMAKE_SOURCE_DIR}/host/windows/version.rc)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/host/windows/version.rc
    TARGET_DIRECTORY vorn-host PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/host/CMakeLists.txt)
  add_subdirectory(tests/host)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/CMakeLists.txt)
  add_subdirectory(bench)
endif()
# The Windows halves of the Linux build's comparisons with Wine.
add_subdirectory(tests/linux)

# GoogleTest built from Debian's sources for the Windows-side tests.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(dir tests/windows tests/e2e)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endif()
