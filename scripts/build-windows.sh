#!/usr/bin/env bash
# Cross-compiles the plugin for 64-bit Windows into build-win/:
# build-win/plugin/Kyvi_Quorvelin.dll (libstdc++, libgcc, winpthread and GLEW
# linked statically), and the Windows test host with the test plugin it loads
# (the Linux build's tests run them under Wine). Expects scripts/install-deps.sh
# to have run.
#
# Environment:
#   KYVI_BUILD_WIN_DIR  build folder (default: build-win in this checkout)
#   KYVI_JOBS           parallel jobs (default: 2)
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_WIN_DIR:-$root_dir/build-win}
jobs=${KYVI_JOBS:-2}

cmake -S "$root_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root_dir/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DKYVI_PLUGIN_ONLY=ON
ninja -C "$build_dir" -j "$jobs" Kyvi_Quorvelin kyvi_windows_host kyvi_test_effect_broken

dll=$build_dir/plugin/Kyvi_Quorvelin.dll
[[ -f $dll ]] || { echo "build-windows: $dll was not produced" >&2; exit 1; }
echo "Windows plugin: $dll"
