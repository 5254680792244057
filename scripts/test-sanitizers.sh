#!/usr/bin/env bash
# Builds the plugin and a set of its tests with AddressSanitizer (with leak
# checking) and UndefinedBehaviorSanitizer using clang, runs them, then runs
# the libFuzzer harness on plugMain for a bounded time. Any sanitizer report
# fails the run. Called by scripts/test.sh; expects scripts/install-deps.sh
# to have run.
#
# Environment:
#   KYVI_SANITIZE_BUILD_DIR  build folder (default: build-sanitize in this checkout)
#   KYVI_FUZZ_SECONDS        how long the fuzzer runs (default: 120)
#   KYVI_JOBS                parallel jobs (default: 2)
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_SANITIZE_BUILD_DIR:-$root_dir/build-sanitize}
fuzz_seconds=${KYVI_FUZZ_SECONDS:-120}
jobs=${KYVI_JOBS:-2}

# The GPU tests that fit the time: the plugin driven through plugMain as a
# host drives it (careless hosts included), the demo rendered through the
# host (every pass of a frame), the target pool on real contexts, and the
# kit. The full GPU suite runs without sanitizers in scripts/test.sh.
targets=(Kyvi_Quorvelin plugin_abi_tests quorvelin_host_tests core_pool_clock_tests kit_tests plugmain_fuzz)
tests='^(QuorvelinLibrary|QuorvelinInstances|BadHostCalls|CarelessHost|GLLoader|QuorvelinThroughTheHost\.RendersTheDemo|Studio3DThroughTheHost|TargetPoolTest|TwoContextPoolTest|TargetPoolUnload|ParamOption|ParamRange|Param|CommonParams)\.?'

CC=clang-14 CXX=clang++-14 cmake -S "$root_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYVI_SANITIZE=ON -DKYVI_FUZZ=ON -DKYVI_WERROR=OFF
ninja -C "$build_dir" -j "$jobs" "${targets[@]}"

export MESA_GL_VERSION_OVERRIDE=4.1
export MESA_GLSL_VERSION_OVERRIDE=410
export ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$root_dir/scripts/sanitizer-gl.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -R "$tests"

# Random call sequences on plugMain for a bounded time; each input starts
# from a clean library.
corpus=$build_dir/fuzz-corpus
mkdir -p "$corpus"
"$build_dir/tests/fuzz/plugmain_fuzz" -max_total_time="$fuzz_seconds" -seed=1 -rss_limit_mb=4096 \
  -timeout=60 -max_len=512 -len_control=0 -print_final_stats=1 -artifact_prefix="$build_dir/" "$corpus"
