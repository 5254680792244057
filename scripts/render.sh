#!/usr/bin/env bash
# Installs everything, builds the plugin and the headless render host, and runs it:
#   bash scripts/render.sh [ffgl-render arguments...]
# With no arguments it renders the demo clip through Kyvi Quorvelin into
# out/demo.mp4 and out/demo_still.png (out/ of the current folder; run it from
# the repository's root). `bash scripts/render.sh --help` lists the options.
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_DIR:-$root_dir/build}

bash "$root_dir/scripts/install-deps.sh"
# Only what rendering needs: the plugin and the host.
bash "$root_dir/scripts/build-linux.sh" Kyvi_Quorvelin ffgl-render

# Mesa's llvmpipe offers a 4.1 core context only when asked to.
export MESA_GL_VERSION_OVERRIDE=${MESA_GL_VERSION_OVERRIDE:-4.1}
export MESA_GLSL_VERSION_OVERRIDE=${MESA_GLSL_VERSION_OVERRIDE:-410}
exec "$build_dir/host/ffgl-render" "$@"
