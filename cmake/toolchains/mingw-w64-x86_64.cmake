# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model,
# so std::mutex and std::thread work; winpthread is linked statically).
#
#   cmake -S . -B build-win -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -DKYVI_PLUGIN_ONLY=ON
#
# GLEW comes from the static prefix that scripts/install-deps.sh builds from
# Debian's glew source package (KYVI_MINGW_PREFIX, default third_party/mingw-w64-x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KYVI_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${KYVI_MINGW_TRIPLE}-gcc-posix ${KYVI_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KYVI_MINGW_TRIPLE}-g++-posix ${KYVI_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KYVI_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR NAMES ${KYVI_MINGW_TRIPLE}-gcc-ar-posix ${KYVI_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${KYVI_MINGW_TRIPLE}-gcc-ranlib-posix ${KYVI_MINGW_TRIPLE}-ranlib)

# Release is -O2 here, as in the Linux builds: GCC 12 reports false -Wrestrict
# and -Warray-bounds faults at -O3, which -Werror would turn into failures.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")

if(NOT KYVI_MINGW_PREFIX)
  if(DEFINED ENV{KYVI_MINGW_PREFIX})
    set(KYVI_MINGW_PREFIX "$ENV{KYVI_MINGW_PREFIX}")
  else()
    get_filename_component(KYVI_MINGW_PREFIX
      "${CMAKE_CURRENT_LIST_DIR}/../../third_party/mingw-w64-x86_64" ABSOLUTE)
  endif()
endif()
set(KYVI_MINGW_PREFIX "${KYVI_MINGW_PREFIX}" CACHE PATH "Prefix of the static Windows libraries (GLEW)")
# try_compile projects get the toolchain file again; pass the prefix along.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KYVI_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${KYVI_MINGW_TRIPLE} ${KYVI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GLEW's CMake package in the prefix gives a static GLEW::GLEW that carries GLEW_STATIC.
set(GLEW_DIR "${KYVI_MINGW_PREFIX}/lib/cmake/glew" CACHE PATH "")
set(GLEW_USE_STATIC_LIBS ON)
