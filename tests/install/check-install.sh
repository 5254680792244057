#!/usr/bin/env bash
# The installed and packaged forms, used as a user would: every case works in
# a fresh temporary folder outside the build tree, removed at the end.
#   check-install.sh CASE SOURCE_DIR BUILD_DIR VERSION [ARG]
# CASE and ARG:
#   render TEST_PLUGIN  cmake --install into a temporary prefix puts each file
#                       in place; the installed ffgl-render renders a generated
#                       clip through its own plugin and through --plugin; with
#                       no plugin beside it, --plugin still works and without
#                       it the error names where it looked
#   play XVFB           the installed ffgl-play shows the clip for a second
#                       under a virtual X server and writes its snapshot
#   deb                 scripts/package.sh makes the .deb; its control fields
#                       name the runtime libraries; unpacked with dpkg -x, its
#                       programs and plugin agree on VERSION
#   zip WIN_BUILD_DIR   scripts/package.sh makes the Windows .zip from that
#                       build; its listing holds the DLL (the one built), the
#                       install note, and VERSION in its name and in the note
# Exits 0 when every check of the case holds; else prints what failed, exits 1.
set -euo pipefail

if (($# < 4)); then
  echo "usage: $0 render|play|deb|zip SOURCE_DIR BUILD_DIR VERSION [ARG]" >&2
  exit 2
fi
case_name=$1 source_dir=$2 build_dir=$3 version=$4 arg=${5:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/kyvi-install.XXXXXX")
xvfb_pid=""
cleanup() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
expect_file() { [[ -f $1 ]] || fail "$1 is missing"; }
# Runs a command, keeping its output in $out and its status in $status.
run() { status=0; out=$("$@" 2>&1) || status=$?; }
expect_success() { [[ $status == 0 ]] || fail "$1 exited $status: $out"; }
expect_output() { grep -qF -- "$2" <<<"$out" || fail "$1 did not say \"$2\": $out"; }

# A short clip made by FFmpeg, not by anything of ours.
make_clip() { ffmpeg -v error -f lavfi -i testsrc2=size=160x90:rate=10 -t 1 -pix_fmt yuv420p clip.mp4; }

install_prefix() {
  cmake --install "$build_dir" --prefix "$work/prefix" >install.log 2>&1 || { cat install.log >&2; exit 1; }
}

check_render() {
  local test_plugin=$1 prefix=$work/prefix
  install_prefix
  for file in bin/ffgl-render bin/ffgl-play lib/ffgl/Kyvi_Quorvelin.so share/doc/kyvi-quorvelin/README.md \
              share/doc/kyvi-quorvelin/docs/demo_still.png; do
    expect_file "$prefix/$file"
  done
  local licence
  for licence in LICENSE LICENSE.txt LICENSE.md LICENCE COPYING; do
    [[ -f $source_dir/$licence ]] && expect_file "$prefix/share/doc/kyvi-quorvelin/$licence" && break
  done
  make_clip

  run "$prefix/bin/ffgl-render" --input clip.mp4 --output own.png --frames 3
  expect_success "the installed ffgl-render with its own plugin"
  expect_output "the installed ffgl-render with its own plugin" "through Kyvi Quorvelin"
  expect_file own.png

  run "$prefix/bin/ffgl-render" --input clip.mp4 --output other.png --frames 3 --plugin "$test_plugin"
  expect_success "the installed ffgl-render with --plugin"
  expect_output "the installed ffgl-render with --plugin" "through Kyvi Test Effect"
  expect_file other.png

  # The program alone in a folder of its own, nothing installed around it.
  mkdir -p alone/bin
  cp "$prefix/bin/ffgl-render" alone/bin/
  run alone/bin/ffgl-render --input clip.mp4 --output alone.png --frames 1 --plugin "$test_plugin"
  expect_success "ffgl-render without a default plugin, given --plugin"
  run alone/bin/ffgl-render --input clip.mp4 --output none.png --frames 1
  [[ $status == 1 ]] || fail "ffgl-render without any plugin exited $status, not 1: $out"
  expect_output "ffgl-render without any plugin" "$work/alone/lib/ffgl/Kyvi_Quorvelin.so"
  expect_output "ffgl-render without any plugin" "$work/alone/bin/Kyvi_Quorvelin.so"
  expect_output "ffgl-render without any plugin" "--plugin"
  [[ ! -e none.png ]] || fail "ffgl-render without any plugin left none.png"
}

check_play() {
  local xvfb=$1 prefix=$work/prefix
  install_prefix
  make_clip
  # Xvfb picks a free display and writes its number on the given descriptor.
  "$xvfb" -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>display >xvfb.log 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s display ]] || { echo "Xvfb did not start:" >&2; cat xvfb.log >&2; exit 1; }
  run env DISPLAY=":$(head -n1 display)" timeout 120 "$prefix/bin/ffgl-play" clip.mp4 --seconds 1 --snapshot shown.png
  expect_success "the installed ffgl-play"
  expect_file shown.png
}

# The .deb's control fields, its files unpacked with dpkg -x, and the version
# as the package name, both programs and the plugin (through --list-params) tell it.
check_deb() {
  local deb root=$work/root
  deb=$(bash "$source_dir/scripts/package.sh" --out "$work/packages" deb 2>package.log) || { cat package.log >&2; exit 1; }
  [[ $(basename "$deb") == kyvi-quorvelin_${version}_*.deb ]] || fail "the package is named $(basename "$deb")"
  run dpkg-deb -f "$deb" Package Version Depends Recommends
  echo "$out"
  local library depends
  depends=$(sed -n 's/^Depends: //p' <<<"$out" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
  for library in libavcodec59 libavformat59 libswscale6 libaubio5 libglfw3 libpng16-16 libglew2.2 libegl1 libc6 libstdc++6; do
    grep -qxF "$library" <<<"$depends" || fail "the package does not depend on $library"
  done
  grep -qE "^Version: $version$" <<<"$out" || fail "the package's version is not $version"

  dpkg -x "$deb" "$root"
  run "$root/usr/bin/ffgl-render" --version
  expect_success "ffgl-render --version from the package"
  [[ $out == "ffgl-render $version "* ]] || fail "ffgl-render --version said: $out"
  run "$root/usr/bin/ffgl-play" --version
  [[ $status == 0 && $out == "ffgl-play $version "* ]] || fail "ffgl-play --version said ($status): $out"
  run "$root/usr/bin/ffgl-render" --list-params
  expect_success "ffgl-render --list-params from the package"
  expect_output "the packaged plugin" "Kyvi Quorvelin (KV7Q), FFGL 2.1, version $version,"
  expect_file "$root/usr/share/doc/kyvi-quorvelin/README.md"
}

check_zip() {
  local win_dir=$1 zip
  zip=$(KYVI_BUILD_WIN_DIR=$win_dir bash "$source_dir/scripts/package.sh" --out "$work/packages" zip 2>package.log) ||
    { cat package.log >&2; exit 1; }
  local top=Kyvi_Quorvelin-$version-win64
  [[ $(basename "$zip") == "$top.zip" ]] || fail "the zip is named $(basename "$zip")"
  run cmake -E tar tvf "$zip"
  expect_success "listing the zip"
  echo "$out"
  expect_output "the zip" "$top/Kyvi_Quorvelin.dll"
  expect_output "the zip" "$top/INSTALL.txt"
  mkdir unpacked
  (cd unpacked && cmake -E tar xf "$zip")
  cmp -s "unpacked/$top/Kyvi_Quorvelin.dll" "$win_dir/plugin/Kyvi_Quorvelin.dll" ||
    fail "the zip's DLL is not the one in $win_dir/plugin"
  grep -qF "Kyvi Quorvelin $version for 64-bit Windows" "unpacked/$top/INSTALL.txt" ||
    fail "the install note does not name version $version"
  grep -qF "Extra Effects" "unpacked/$top/INSTALL.txt" || fail "the install note does not say where the DLL goes"
}

case $case_name in
  render) check_render "$arg" ;;
  play) check_play "$arg" ;;
  deb) check_deb ;;
  zip) check_zip "$arg" ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks of '$case_name' hold"
