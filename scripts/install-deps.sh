#!/usr/bin/env bash
# Installs everything the build, the render command and the tests need on a
# fresh Debian 12 machine, then builds GLEW 2.2 for 64-bit Windows from
# Debian's glew source package as a static library for the cross build.
# Safe to run again: it skips whatever is already in place. Runs as root (CI)
# or, for anyone else, through sudo.
#
# Environment:
#   KYVI_THIRD_PARTY  where GLEW's source and the Windows prefix go
#                     (default: third_party/ in this checkout, gitignored)
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
third_party=${KYVI_THIRD_PARTY:-$root_dir/third_party}
mingw_prefix=$third_party/mingw-w64-x86_64
glew_stamp=$mingw_prefix/.glew-stamp
# Bump when the way GLEW is built changes, so old prefixes are rebuilt.
glew_recipe=1

log() { printf '[install-deps] %s\n' "$*" >&2; }

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  else
    sudo "$@"
  fi
}

apt_updated=0
apt_update() {
  if ((apt_updated == 0)); then
    log "apt-get update"
    as_root apt-get update -qq
    apt_updated=1
  fi
}

# --- Debian packages -------------------------------------------------------

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libglew-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libpng-dev glslang-tools
  clang-14 libclang-rt-14-dev
  ffmpeg libavcodec-dev libavfilter-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  # Both hosts follow the sound: onsets, beats and spectra.
  libaubio-dev
  # Long renders split into pieces across cores and machines; its test runs
  # the pieces through it.
  parallel
  # ffgl-play: its window and context, its panel (with the GLFW and OpenGL 3
  # backends), cameras; its tests run it in Xvfb (below) and close its
  # window through Xlib.
  libglfw3-dev libimgui-dev libavdevice-dev libx11-dev
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 dpkg-dev
  # The .deb: CPack finds its dependencies with dpkg-shlibdeps (dpkg-dev), on
  # the files that file(1) tells are ELF programs and libraries.
  file
  # The Windows test host runs under Wine (64-bit only) on Mesa through a
  # virtual X server; Wine's X11 driver loads these X libraries and libGL.
  wine wine64 xvfb xauth libgl1 libglx-mesa0 libxrender1 libxrandr2 libxi6
  libxcursor1 libxfixes3 libxxf86vm1 libxcomposite1 libxinerama1 libxext6
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  apt_update
  log "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- GLEW 2.2 for Windows (static, from Debian's glew source package) ------

glew_ready() {
  [[ -f $glew_stamp && $(cat "$glew_stamp") == "recipe=$glew_recipe" &&
     -f $mingw_prefix/lib/libglew32s.a && -f $mingw_prefix/include/GL/glew.h &&
     -f $mingw_prefix/lib/cmake/glew/glew-config.cmake ]]
}

# True when apt has at least one enabled deb-src entry, in one-line or deb822 form.
have_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && grep -Eq '^[[:space:]]*deb-src[[:space:]]' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    # A stanza counts when its Types line names deb-src and it is not disabled.
    awk 'BEGIN { RS = ""; IGNORECASE = 1; found = 0 }
         /(^|\n)Types:[^\n]*deb-src/ && !/(^|\n)Enabled:[[:space:]]*no/ { found = 1 }
         END { exit !found }' "$f" && return 0
  done
  return 1
}

# Adds deb-src entries mirroring the machine's Debian deb entries, in a file of
# our own (the system's files are left as they are).
enable_deb_src() {
  local out=/etc/apt/sources.list.d/kyvi-deb-src.sources text="" f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    # Copy each enabled Debian "deb" stanza with its Types set to deb-src.
    text+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*(^|[[:space:]])deb([[:space:]]|$)/ &&
      /debian/ && !/(^|\n)Enabled:[[:space:]]*no/ {
        n = split($0, lines, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          if (lines[i] ~ /^#/) continue
          if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
          out = out lines[i] "\n"
        }
        print out
      }' "$f")
    text+=$'\n'
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    # One-line form: each Debian "deb" line becomes a deb-src stanza.
    while read -r _ rest; do
      local opts="" uri suite comps
      if [[ $rest == \[* ]]; then
        opts=${rest%%]*}; opts=${opts#[}; rest=${rest#*] }
      fi
      read -r uri suite comps <<<"$rest"
      local signed=""
      [[ $opts =~ signed-by=([^[:space:]]+) ]] && signed="Signed-By: ${BASH_REMATCH[1]}"$'\n'
      text+="Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: $comps"$'\n'"$signed"$'\n'
    done < <(grep -E '^[[:space:]]*deb[[:space:]].*debian' "$f" || true)
  done
  if [[ -z ${text//[[:space:]]/} ]]; then
    # Nothing to mirror: which archive to take sources from is the machine
    # owner's choice, never ours to write in.
    echo "install-deps: apt has no Debian deb entry to mirror as deb-src, so the glew" >&2
    echo "install-deps: source package cannot be fetched. Add a deb-src entry for your" >&2
    echo "install-deps: Debian archive to apt's sources, or unpack glew-2.2 into $third_party/src." >&2
    exit 1
  fi
  log "enabling deb-src entries in $out"
  printf '%s\n' "$text" | as_root tee "$out" >/dev/null
}

# Sets glew_src to an unpacked glew 2.2 source tree, fetching it when needed.
glew_src=""
find_glew_source() {
  glew_src=$(find "$third_party/src" -maxdepth 1 -type d -name 'glew-2.2*' 2>/dev/null | sort | tail -n1)
  [[ -n $glew_src && -f $glew_src/src/glew.c && -f $glew_src/include/GL/glew.h ]]
}

fetch_glew_source() {
  find_glew_source && return
  mkdir -p "$third_party/src"
  if ! have_deb_src; then
    enable_deb_src
    apt_updated=0
    apt_update
  fi
  log "apt-get source glew"
  # apt-get source downloads into, and unpacks in, the current folder.
  if ! (cd "$third_party/src" && apt-get source -qq glew 2>/dev/null); then
    # The source lists are missing or stale: refresh them and try again.
    apt_updated=0
    apt_update
    (cd "$third_party/src" && apt-get source -qq glew)
  fi
  if ! find_glew_source; then
    echo "install-deps: Debian's glew source package did not give GLEW 2.2 (src/glew.c)" >&2
    exit 1
  fi
}

build_glew() {
  local src build cc=x86_64-w64-mingw32-gcc ar=x86_64-w64-mingw32-ar
  fetch_glew_source
  src=$glew_src
  build=$third_party/build/glew-mingw
  log "building static GLEW for Windows from $src"
  rm -rf "$build"
  mkdir -p "$build" "$mingw_prefix/lib/cmake/glew" "$mingw_prefix/include/GL"
  "$cc" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$src/include" -c "$src/src/glew.c" -o "$build/glew.o"
  rm -f "$mingw_prefix/lib/libglew32s.a"
  "$ar" rcs "$mingw_prefix/lib/libglew32s.a" "$build/glew.o"
  cp "$src/include/GL/glew.h" "$src/include/GL/wglew.h" "$mingw_prefix/include/GL/"
  cp "$src/LICENSE.txt" "$mingw_prefix/lib/cmake/glew/LICENSE.txt" 2>/dev/null || true
  # A CMake package so that find_package(GLEW) gives GLEW::GLEW as a static
  # library that also tells every consumer to define GLEW_STATIC.
  cat >"$mingw_prefix/lib/cmake/glew/glew-config.cmake" <<'EOF'
# GLEW 2.2 built by scripts/install-deps.sh as a static library for x86_64 Windows.
get_filename_component(_kyvi_glew_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET GLEW::GLEW)
  add_library(GLEW::GLEW STATIC IMPORTED)
  set_target_properties(GLEW::GLEW PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION "${_kyvi_glew_prefix}/lib/libglew32s.a"
    IMPORTED_LOCATION_RELEASE "${_kyvi_glew_prefix}/lib/libglew32s.a"
    IMPORTED_LINK_INTERFACE_LANGUAGES_RELEASE C
    INTERFACE_INCLUDE_DIRECTORIES "${_kyvi_glew_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "GLEW_STATIC;GLEW_NO_GLU"
    INTERFACE_LINK_LIBRARIES "opengl32")
endif()
if(NOT TARGET GLEW::glew_s)
  add_library(GLEW::glew_s INTERFACE IMPORTED)
  set_target_properties(GLEW::glew_s PROPERTIES INTERFACE_LINK_LIBRARIES GLEW::GLEW)
endif()
set(GLEW_VERSION 2.2.0)
unset(_kyvi_glew_prefix)
EOF
  cat >"$mingw_prefix/lib/cmake/glew/glew-config-version.cmake" <<'EOF'
set(PACKAGE_VERSION 2.2.0)
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
  if(PACKAGE_FIND_VERSION STREQUAL PACKAGE_VERSION)
    set(PACKAGE_VERSION_EXACT TRUE)
  endif()
endif()
EOF
  echo "recipe=$glew_recipe" >"$glew_stamp"
}

if glew_ready; then
  log "static GLEW for Windows already in $mingw_prefix"
else
  build_glew
fi
log "done"
