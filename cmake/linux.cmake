# Linux build (build/linux): the native command vorn, which loads
# libvorn.so.1 from its own folder, and the stand-in module of its tests.
foreach(dir host tests/host)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endforeach()
