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

args=(-DKYVI_WINDOWS_DLL="$win_dir/plugin/Kyvi_Quorvelin.dll")
# Optimised build for a new folder; an existing folder keeps the type it has.
[[ -f $build_dir/CMakeCache.txt ]] || args+=(-DCMAKE_BUILD_TYPE=Release)

cmake -S "$root_dir" -B "$build_dir" -G Ninja "${args[@]}"
ninja -C "$build_dir" -j "$jobs" "$@"
