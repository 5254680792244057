#!/usr/bin/env bash
# Runs the Windows test host under Wine, on Mesa's software OpenGL through a
# virtual X server of its own, and leaves what it wrote in <folder>/out:
#   run-under-wine.sh <folder> <kyvi_windows_host.exe> <plugin.dll> <broken-plugin.dll>
#
# Everything Wine writes (its prefix, the user profile, HOME and the XDG
# folders) goes under <folder>, which is emptied first: each run starts from
# a fresh prefix, made once and shared by all the host's runs. Only the Wine
# server's socket folder lives in the system's temporary folder, for as long
# as the run. The X server picks a free display itself and is stopped on
# exit, as is the Wine server; every Wine call runs under a timeout.
# Exits non-zero when the prefix could not be made or a run of the host
# crashed, timed out or could not start; problems the host found itself are
# in its reports (out/render.txt, reload.txt, log.txt, perf.txt) for
# the tests to read.
set -uo pipefail

if (($# != 4)); then
  echo "usage: $0 <folder> <kyvi_windows_host.exe> <plugin.dll> <broken-plugin.dll>" >&2
  exit 2
fi
folder=$1 host_exe=$2 plugin=$3 broken=$4
for file in "$host_exe" "$plugin" "$broken"; do
  [[ -f $file ]] || { echo "run-under-wine: $file does not exist (run scripts/build-windows.sh)" >&2; exit 1; }
done
for tool in wine wineserver Xvfb timeout; do
  command -v "$tool" >/dev/null || { echo "run-under-wine: $tool is not installed (run scripts/install-deps.sh)" >&2; exit 1; }
done

[[ -n $folder && $(realpath -m "$folder") != / ]] || { echo "run-under-wine: unusable folder '$folder'" >&2; exit 2; }
host_exe=$(realpath "$host_exe") plugin=$(realpath "$plugin") broken=$(realpath "$broken")

rm -rf "$folder"
mkdir -p "$folder/out" "$folder/home"
folder=$(cd "$folder" && pwd)
out=$folder/out

export WINEPREFIX=$folder/prefix
export HOME=$folder/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$folder/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Wine's server keeps its socket in a folder under TMPDIR. A socket's path
# must stay short, so that folder is a fresh one in the system's temporary
# folder, removed on exit with everything in it.
wine_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kyvi-wine.XXXXXX")
export TMPDIR=$wine_tmp
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installers: nothing here needs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The same software renderer, at the same GL version, as the Linux tests.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
export MESA_GL_VERSION_OVERRIDE=4.1 MESA_GLSL_VERSION_OVERRIDE=410
# The plugin clock follows host time, so frames do not depend on the wall clock.
export FX_DEMO_CLOCK=1

xvfb_pid=""
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$wine_tmp"
}
trap cleanup EXIT

# Xvfb chooses a free display and writes its number on the given descriptor.
Xvfb -displayfd 3 -nolisten tcp -screen 0 320x240x24 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $folder/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -s $folder/display ]] || { echo "run-under-wine: Xvfb did not start:" >&2; cat "$folder/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$folder/display")

# A path as the Windows program sees it (Wine maps drive Z: to /).
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

status=0
run() {
  local name=$1 limit=$2
  shift 2
  local started=$SECONDS code=0
  timeout -k 10 "$limit" "$@" >"$out/$name.stdout" 2>"$out/$name.stderr" || code=$?
  echo "$name: exit $code after $((SECONDS - started)) s" | tee -a "$out/runs.txt" >&2
  ((code == 124)) && echo "$name: timed out after $limit s" >&2
  # 1: the host finished and its report names the problems; anything else
  # (a crash, a timeout, Wine failing) leaves nothing to compare.
  if ((code != 0)) && [[ $code != 1 || $name == prefix ]]; then
    status=1
    tail -n 20 "$out/$name.stderr" >&2
  fi
}

run prefix 600 wine wineboot -i
run render 600 wine "$host_exe" render "$(winpath "$plugin")" "$(winpath "$out")"
run reload 600 wine "$host_exe" reload "$(winpath "$plugin")" 20 "$(winpath "$out")"
run log 300 wine "$host_exe" log "$(winpath "$broken")" "$(winpath "$out")"
# The performance log under Windows paths: a "perf_on" marker in
# %USERPROFILE%\Documents\KyvFX\ of the throw-away profile (found whatever
# Wine maps the shell's Documents folder to) and FX_PERF set; the host renders
# two frames more than 5 s apart, and the folder is copied to out/perf/ for a
# test to read the perf.log line the plugin appended there.
profile=$WINEPREFIX/drive_c/users/$(whoami)
if [[ -d $profile ]]; then
  kyvfx=$profile/Documents/KyvFX
  mkdir -p "$kyvfx" "$out/perf" && : >"$kyvfx/perf_on"
  FX_PERF=1 run perf 120 wine "$host_exe" perf "$(winpath "$plugin")" "$(winpath "$out")"
  cp -r "$kyvfx" "$out/perf/"
else
  echo "run-under-wine: no Wine profile at $profile; the performance log is not checked" >&2
  status=1
fi
timeout 60 wineserver -w
exit $status
