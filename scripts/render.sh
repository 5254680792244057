#!/usr/bin/env bash
# Installs everything, builds the plugin and the headless render host, and runs it:
#   bash scripts/render.sh [ffgl-render arguments...]
# With no arguments it renders the demo clip through Kyvi Quorvelin into
# out/demo.mp4 and out/demo_still.png (out/ of the current folder; run it from
# the repository's root). `bash scripts/render.sh --help` lists the options.
#
# When both programs are built and nothing they depend on has changed,
# installing and building are skipped. Install and build output goes to
# standard error, so standard output carries only what ffgl-render prints
# (`bash scripts/render.sh --list-params > params.txt` holds just the table).
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_DIR:-$root_dir/build}
render="$build_dir/host/ffgl-render"
plugin="$build_dir/plugin/Kyvi_Quorvelin.so"

up_to_date() {
  [[ -x $render && -f $plugin && -f $build_dir/build.ninja ]] || return 1
  command -v ninja >/dev/null || return 1
  # Ninja's dry run knows every dependency, CMake files included, and is quick.
  ninja -C "$build_dir" -n Kyvi_Quorvelin ffgl-render 2>/dev/null | grep -q "no work to do"
}

if ! up_to_date; then
  bash "$root_dir/scripts/install-deps.sh" >&2
  # Only what rendering needs: the plugin and the host.
  bash "$root_dir/scripts/build-linux.sh" Kyvi_Quorvelin ffgl-render >&2
fi

# Mesa's llvmpipe offers a 4.1 core context only when asked to.
export MESA_GL_VERSION_OVERRIDE=${MESA_GL_VERSION_OVERRIDE:-4.1}
export MESA_GLSL_VERSION_OVERRIDE=${MESA_GLSL_VERSION_OVERRIDE:-410}
exec "$render" "$@"
