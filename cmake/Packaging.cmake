# The packages CPack makes from the install rules (scripts/package.sh runs
# cpack in both build folders):
#   Linux build:   kyvi-quorvelin_<version>_<arch>.deb for Debian 12, the two
#                  programs, the plugin and the docs under /usr; its Depends
#                  come from dpkg-shlibdeps reading the programs and the plugin.
#   Windows build: Kyvi_Quorvelin-<version>-win64.zip, the DLL with an install
#                  note for hosts (and GLEW's licence, which the DLL links).
set(CPACK_PACKAGE_NAME kyvi-quorvelin)
set(CPACK_PACKAGE_VENDOR "Kyvi Quorvelin")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kyvi Quorvelin FFGL 2 video effect, with a headless and a live FFGL host")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kyvi Quorvelin cuts the picture into thin horizontal lines lifted by its"
  "brightness: an FFGL 2 effect plugin (OpenGL 4.1 core) for FFGL hosts."
  "ffgl-render renders clips through any FFGL 2 effect without a window or a"
  "GPU (EGL, Mesa's llvmpipe); ffgl-play plays one live in a window with its"
  "parameters as controls.")
set(KYVI_PACKAGE_CONTACT "Kyvi Quorvelin developers" CACHE STRING "The maintainer named in the Debian package")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Kyvi_Quorvelin-${PROJECT_VERSION}-win64)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging/INSTALL-Windows.txt.in ${PROJECT_BINARY_DIR}/INSTALL.txt
                 @ONLY NEWLINE_STYLE WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/INSTALL.txt ${KYVI_LICENCE_FILE} DESTINATION .)
  # GLEW is linked into the DLL, so its licence travels with it.
  if(EXISTS ${GLEW_DIR}/LICENSE.txt)
    install(FILES ${GLEW_DIR}/LICENSE.txt DESTINATION . RENAME GLEW-LICENSE.txt)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KYVI_PACKAGE_CONTACT})
  set(CPACK_DEBIAN_PACKAGE_SECTION video)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Mesa's drivers, llvmpipe among them: ffgl-render needs one to draw on a
  # machine without a GPU; a machine with its own GL vendor does without.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
  # The build carries debug information; the package does not.
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
