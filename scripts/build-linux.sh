#!/usr/bin/env bash
# Configures and builds the Linux tree in build/ (plugin, host, tests).
#   scripts/build-linux.sh [ninja targets...]   (default: everything)
# Expects scripts/install-deps.sh to have run.
#
# Environment:
#   KYVI_BUILD_DIR      build folder (default: build in this checkout)
#   KYVI_BUILD_WIN_DIR  the Windows build folder whose DLL the tests check
#                       (default: build-win in this checkout)
#   KYVI_JOBS           parallel jobs (default: 2)
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_DIR:-$root_dir/build}
win_dir=${KYVI_BUILD_WIN_DIR:-$root_dir/build-win}
jobs=${KYVI_JOBS:-2}

# The project's default build type (optimised, with debug info) is the one
# every developer builds with, so CI sees the same warnings they do: GCC 12
# reports false -Wrestrict and -Warray-bounds faults at -O3 that -O2 does not.
cmake -S "$root_dir" -B "$build_dir" -G Ninja \
  -DKYVI_WINDOWS_DLL="$win_dir/plugin/Kyvi_Quorvelin.dll"
ninja -C "$build_dir" -j "$jobs" "$@"
