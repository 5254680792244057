# Where `cmake --install build --prefix P` puts things, on Linux:
#   P/bin/ffgl-render, P/bin/ffgl-play
#   P/lib/ffgl/Kyvi_Quorvelin.so   found by the programs relative to themselves
#   P/share/doc/kyvi-quorvelin/    README.md, its pictures and the licence text
# The Windows cross build installs the DLL and an install note at the top of
# P (see Packaging.cmake), which is the layout of its zip.
set(CMAKE_INSTALL_DOCDIR share/doc/kyvi-quorvelin CACHE PATH "Documentation (README, pictures, licence)")
include(GNUInstallDirs)
set(KYVI_INSTALL_PLUGINDIR lib/ffgl CACHE STRING "Where the Linux plugin goes, relative to the install prefix")
# The programs look for the plugin at this path from their own folder.
file(RELATIVE_PATH KYVI_PLUGINDIR_FROM_BINDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${KYVI_INSTALL_PLUGINDIR})

# The licence text, when the source tree has one; without it the install and
# the packages carry none (and say so here).
set(KYVI_LICENCE_FILE "")
foreach(name LICENSE LICENSE.txt LICENSE.md LICENCE COPYING)
  if(NOT KYVI_LICENCE_FILE AND EXISTS ${PROJECT_SOURCE_DIR}/${name})
    set(KYVI_LICENCE_FILE ${PROJECT_SOURCE_DIR}/${name})
  endif()
endforeach()
if(NOT KYVI_LICENCE_FILE)
  message(STATUS "No licence file (LICENSE, COPYING) in the source tree: the install and the packages carry none")
endif()

if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${KYVI_LICENCE_FILE} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")
endif()
