#!/usr/bin/env bash
# Installs everything, builds, and runs the headless render host:
#   scripts/render.sh [ffgl-render arguments...]
# With no arguments ffgl-render renders the demo clip into out/.
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_DIR:-$root_dir/build}

bash "$root_dir/scripts/install-deps.sh"
# Configure, then build only what rendering needs.
bash "$root_dir/scripts/build-linux.sh" Kyvi_Quorvelin

export MESA_GL_VERSION_OVERRIDE=${MESA_GL_VERSION_OVERRIDE:-4.1}
export MESA_GLSL_VERSION_OVERRIDE=${MESA_GLSL_VERSION_OVERRIDE:-410}

if ninja -C "$build_dir" -t query ffgl-render >/dev/null 2>&1; then
  ninja -C "$build_dir" -j "${KYVI_JOBS:-2}" ffgl-render
  cd "$root_dir"
  exec "$build_dir/host/ffgl-render" "$@"
fi

# No render host in this tree yet: load the plugin as a host would and print
# its identity and parameter table.
echo "render.sh: ffgl-render is not built in this tree; showing the plugin's identity and parameters" >&2
info=$build_dir/plugin-info
c++ -std=c++20 -O1 -Wall -Wextra -I"$root_dir/ffgl" -o "$info" \
  "$root_dir/scripts/plugin-info/plugin-info.cpp" -ldl
"$info" "$build_dir/plugin/Kyvi_Quorvelin.so"
