# The distribution's usual hardening for the Linux library and command:
# stack protector, fortified libc calls (level 3 where the compiler has
# __builtin_dynamic_object_size, else 2; both need optimisation, which every
# target of the release build has), stack-clash protection, control-flow
# protection, PIE for programs, and relocations made read-only after an
# immediate binding.
#
# Flags given from outside (CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS, as
# dpkg-buildflags sets them) come after ours on every command line, so that
# they may change what we chose: CMake's own CMAKE_<LANG>_FLAGS and linker
# flags, which the environment fills, would come first, so they are taken out
# and handed to each target last by vorn_external_flags_last().
include(CheckCSourceCompiles)
check_c_source_compiles("
#if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
#error the fortified calls of level 3 need __builtin_dynamic_object_size
#endif
int main(void) { return 0; }" VORN_HAVE_FORTIFY_3)
if(VORN_HAVE_FORTIFY_3)
  set(VORN_FORTIFY_LEVEL 3)
else()
  set(VORN_FORTIFY_LEVEL 2)
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection
  -fcf-protection -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${VORN_FORTIFY_LEVEL})
add_link_options(-Wl,-z,relro,-z,now)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

# CMake takes CFLAGS, CXXFLAGS and LDFLAGS from the environment at the first
# configure and keeps them in its cache; CPPFLAGS, which it does not read,
# is kept the same way.
set(VORN_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags given from outside, added after ours")
separate_arguments(VORN_EXTERNAL_C_FLAGS UNIX_COMMAND "${CMAKE_C_FLAGS} ${VORN_CPPFLAGS}")
separate_arguments(VORN_EXTERNAL_CXX_FLAGS UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${VORN_CPPFLAGS}")
separate_arguments(VORN_EXTERNAL_SHARED_LDFLAGS UNIX_COMMAND "${CMAKE_SHARED_LINKER_FLAGS}")
separate_arguments(VORN_EXTERNAL_EXE_LDFLAGS UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
set(CMAKE_C_FLAGS "")
set(CMAKE_CXX_FLAGS "")
set(CMAKE_SHARED_LINKER_FLAGS "")
set(CMAKE_EXE_LINKER_FLAGS "")

# The flags from outside, last on the command lines of every target built in
# the folder `dir` and the folders below it.
function(vorn_external_flags_last dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:C>:${VORN_EXTERNAL_C_FLAGS}>"
        "$<$<COMPILE_LANGUAGE:CXX>:${VORN_EXTERNAL_CXX_FLAGS}>")
    endif()
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE ${VORN_EXTERNAL_EXE_LDFLAGS})
    elseif(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      target_link_options(${target} PRIVATE ${VORN_EXTERNAL_SHARED_LDFLAGS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    vorn_external_flags_last(${subdir})
  endforeach()
endfunction()
