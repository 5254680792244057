#!/usr/bin/env bash
# Installs everything, builds the Linux tree and the Windows DLL, and runs
# every test (unit tests, OpenGL tests on Mesa's software renderer through
# headless EGL, the Windows DLL's export/import table check, and the Windows
# test host run under Wine against the Linux library, the installed programs
# and the .deb and Windows zip made from both builds), then a sanitizer build
# of the plugin and part of its tests, and a bounded fuzz run on plugMain
# (scripts/test-sanitizers.sh).
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_DIR:-$root_dir/build}
start=$SECONDS

step() { printf '\n==== %s (%ds)\n' "$*" $((SECONDS - start)); }

step "install dependencies"
bash "$root_dir/scripts/install-deps.sh"

step "build Linux ($build_dir)"
bash "$root_dir/scripts/build-linux.sh"

step "build Windows DLL"
bash "$root_dir/scripts/build-windows.sh"

step "run tests"
# Mesa's llvmpipe offers a 4.1 core context only when asked to.
export MESA_GL_VERSION_OVERRIDE=4.1
export MESA_GLSL_VERSION_OVERRIDE=410
status=0
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error || status=$?

step "sanitizers and fuzzing"
bash "$root_dir/scripts/test-sanitizers.sh" || status=$?

step "done (exit $status)"
exit $status
