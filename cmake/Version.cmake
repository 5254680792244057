# One version for everything: the plugin's information record, the programs'
# --version and the package names all take it from project(VERSION) through
# the generated header KyviVersion.h (target kyvi_version).
#
# A host reads only a major and a minor number from the plugin, so the project
# version has exactly those two parts; anything else stops the configuration.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project version must be MAJOR.MINOR (the plugin reports only those two to hosts), not ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/KyviVersion.h.in ${PROJECT_BINARY_DIR}/generated/KyviVersion.h @ONLY)
add_library(kyvi_version INTERFACE)
target_include_directories(kyvi_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
