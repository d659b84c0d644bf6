# The catalogs of the hosts' texts (po/): each language of po/LINGUAS
# compiled by msgfmt, checked as it is compiled (--check: formats, header,
# plural forms), into BUILD/locale/LANGUAGE/LC_MESSAGES/vorn.mo, where the
# native vorn finds them beside itself (host/linux/Translation.cpp); the
# Windows build writes them as C++ into BUILD/generated/Catalogs.cpp
# (scripts/catalog-source.py), which vorn-host.exe is built with
# (host/windows/Catalogs.h). The target vorn_catalogs makes them.
find_program(VORN_MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS VORN_LANGUAGES REGEX "^[^#]")
set(VORN_CATALOG_FILES "")
set(catalog_arguments "")
foreach(language IN LISTS VORN_LANGUAGES)
  set(folder ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES)
  add_custom_command(OUTPUT ${folder}/vorn.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${VORN_MSGFMT} --check --output-file=${folder}/vorn.mo
            ${CMAKE_SOURCE_DIR}/po/${language}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the catalog po/${language}.po")
  list(APPEND VORN_CATALOG_FILES ${folder}/vorn.mo)
  list(APPEND catalog_arguments ${language}=${folder}/vorn.mo)
endforeach()
if(WIN32)
  find_program(VORN_PYTHON python3 REQUIRED)
  set(VORN_CATALOG_SOURCE ${CMAKE_BINARY_DIR}/generated/Catalogs.cpp)
  add_custom_command(OUTPUT ${VORN_CATALOG_SOURCE}
    COMMAND ${VORN_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/catalog-source.py
            ${VORN_CATALOG_SOURCE} ${catalog_arguments}
    DEPENDS ${VORN_CATALOG_FILES} ${CMAKE_SOURCE_DIR}/scripts/catalog-source.py
    COMMENT "Writing the catalogs as C++")
endif()
add_custom_target(vorn_catalogs DEPENDS ${VORN_CATALOG_FILES})
