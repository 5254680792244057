#!/usr/bin/env bash
# Installs everything the build, the render command and the tests need on a
# fresh Debian machine. Safe to run again: apt skips what is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev
  libglew-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libpng-dev glslang-tools
  ffmpeg libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  mingw-w64 dpkg-dev binutils-mingw-w64-x86-64
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
