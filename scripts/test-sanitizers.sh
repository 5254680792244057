#!/usr/bin/env bash
# Runs the project under sanitizers, with clang:
#  1. AddressSanitizer (with leak checking) and UndefinedBehaviorSanitizer on
#     everything: the plugin driven through plugMain, the debris, memory and
#     field passes, the kit and the pool, then ffgl-render's three stages
#     (decoding, the plugin, encoding with sound) and ffgl-play's decoding
#     thread on a clip with sound;
#  2. ThreadSanitizer on the host programs (the plugin loaded is a plain
#     build of the test effect): the same ffgl-render and ffgl-play runs;
#  3. the libFuzzer harness on plugMain for a bounded time.
# Any sanitizer report fails the run, but every part runs whatever an earlier
# one found, so all the results show; the exit status is the first failure's.
# Called by scripts/test.sh; expects scripts/install-deps.sh to have run.
#
# Environment:
#   KYVI_SANITIZE_BUILD_DIR  build folder (default: build-sanitize in this
#                            checkout); ThreadSanitizer builds in the same
#                            name followed by -thread
#   KYVI_FUZZ_SECONDS        how long the fuzzer runs (default: 120)
#   KYVI_JOBS                parallel jobs (default: 2)
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_SANITIZE_BUILD_DIR:-$root_dir/build-sanitize}
tsan_dir=$build_dir-thread
fuzz_seconds=${KYVI_FUZZ_SECONDS:-120}
jobs=${KYVI_JOBS:-2}
status=0
fail() {
  echo "test-sanitizers: $*" >&2
  [ "$status" -ne 0 ] || status=1
}

export MESA_GL_VERSION_OVERRIDE=4.1
export MESA_GLSL_VERSION_OVERRIDE=410

# ---- 1. AddressSanitizer and UndefinedBehaviorSanitizer
# The GPU tests that fit the time: the plugin driven through plugMain as a
# host drives it (careless hosts included), the demo rendered through the
# host (every pass of a frame), the debris, effect-memory and field passes on
# their own, the target pool on real contexts, and the kit. The full GPU
# suite runs without sanitizers in scripts/test.sh.
targets=(Kyvi_Quorvelin plugin_abi_tests quorvelin_host_tests core_pool_clock_tests kit_tests plugmain_fuzz
  debris_pass_tests memory_pass_tests fields_motion_physics_tests ffgl-render ffgl-play)
tests='^(QuorvelinLibrary|QuorvelinInstances|BadHostCalls|CarelessHost|GLLoader|QuorvelinThroughTheHost\.RendersTheDemo|Studio3DThroughTheHost|TargetPoolTest|TwoContextPoolTest|TargetPoolUnload|ParamOption|ParamRange|Param|CommonParams|Debris[A-Za-z]*|Materials|EffectMemoryPass[A-Za-z]*|MotionFieldTest|RevealHistoryTest|PhysicsFieldTest|PassProgram[A-Za-z]*|PreviousFormulation[A-Za-z]*)\.'

CC=clang-14 CXX=clang++-14 cmake -S "$root_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYVI_SANITIZE=ON -DKYVI_FUZZ=ON -DKYVI_WERROR=OFF
ninja -C "$build_dir" -j "$jobs" "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$root_dir/scripts/sanitizer-gl.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -R "$tests" || fail "tests under ASan/UBSan failed"

# ---- The host programs on a clip with sound
# A 2 s clip (moving picture, AC-3 sound, so decoding and the sound's
# transcoding run on threads of their own) made once into the build folder.
make_clip() {
  [ -s "$1" ] || ffmpeg -v error -y -f lavfi -i testsrc2=size=320x180:rate=30:duration=2 \
    -f lavfi -i sine=frequency=440:duration=2 -c:v mpeg4 -c:a ac3 "$1"
}

# A private virtual X server for ffgl-play, stopped when the script ends.
xvfb_pid=
xvfb_display=
start_xvfb() {
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  xvfb_display=:$number
}
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT

# ffgl-render through its three stages into an MP4 with sound (the sound
# transcoded) and a ProRes MOV with alpha, then ffgl-play playing the clip
# in a loop (reopened at each end) for 3 seconds. $1: build folder, $2:
# plugin, $3: what is checked (for messages).
run_programs() {
  local dir=$1 plugin=$2 what=$3 out=$1/sanitizer-runs
  mkdir -p "$out"
  make_clip "$out/clip.mkv"
  "$dir/host/ffgl-render" --plugin "$plugin" --input "$out/clip.mkv" --size 160x90 --frames 45 \
    -q -y --output "$out/render.mp4" || fail "ffgl-render under $what failed"
  "$dir/host/ffgl-render" --plugin "$plugin" --input "$out/clip.mkv" --size 160x90 --frames 15 \
    -q -y --output "$out/render.mov" || fail "ffgl-render (ProRes) under $what failed"
  # GLX unloads Mesa's driver before the leak check, which would leave the
  # driver's own allocations without a library to be suppressed by: loaded
  # from the start, it stays.
  DISPLAY=$xvfb_display LD_PRELOAD=$dri_driver timeout -k 10 120 "$dir/host/ffgl-play" --plugin "$plugin" \
    --input "$out/clip.mkv" --size 160x90 --seconds 3 --no-vsync >/dev/null || fail "ffgl-play under $what failed"
}
dri_driver=$(find /usr/lib -path '*/dri/swrast_dri.so' -print -quit)

start_xvfb
run_programs "$build_dir" "$build_dir/plugin/Kyvi_Quorvelin.so" "ASan/UBSan"

# ---- 2. ThreadSanitizer on the host programs, with the test effect as the
# plugin (quick to build; the threads are all the host's). FFmpeg's frame threads and Mesa's rasteriser synchronise their own workers
# in code TSan cannot see; scripts/sanitizer-thread.supp keeps the reports
# that lie wholly inside those libraries out, and nothing else.
CC=clang-14 CXX=clang++-14 cmake -S "$root_dir" -B "$tsan_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYVI_TSAN=ON -DKYVI_WERROR=OFF
ninja -C "$tsan_dir" -j "$jobs" ffgl-render ffgl-play kyvi_test_effect
(
  unset ASAN_OPTIONS LSAN_OPTIONS
  export TSAN_OPTIONS="suppressions=$root_dir/scripts/sanitizer-thread.supp halt_on_error=0 exitcode=66"
  run_programs "$tsan_dir" "$tsan_dir/tests/fixtures/test_effect/kyvi_test_effect.so" "TSan"
  exit "$status"
) || fail "the host programs under TSan failed"

# ---- 3. Random call sequences on plugMain for a bounded time; each input
# starts from the same state (see the harness), so a crash it finds
# reproduces on its own: build-sanitize/tests/fuzz/plugmain_fuzz CRASH-FILE.
corpus=$build_dir/fuzz-corpus
mkdir -p "$corpus"
"$build_dir/tests/fuzz/plugmain_fuzz" -max_total_time="$fuzz_seconds" -seed=1 -rss_limit_mb=4096 \
  -timeout=60 -max_len=512 -len_control=0 -print_final_stats=1 -artifact_prefix="$build_dir/" "$corpus" ||
  fail "the fuzzer found a fault"

exit "$status"
