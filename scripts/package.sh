#!/usr/bin/env bash
# Makes the packages, with CPack, from what is already built (run
# scripts/build-linux.sh and scripts/build-windows.sh first):
#   OUT/kyvi-quorvelin_<version>_<arch>.deb   from build/ (Debian 12)
#   OUT/Kyvi_Quorvelin-<version>-win64.zip    from build-win/
#
#   scripts/package.sh [--out DIR] [deb] [zip]   (default: both, into out/packages)
#
# Prints the path of each package made on standard output; CPack's own
# messages go to standard error. Exits 1 when a build folder is missing.
#
# Environment:
#   KYVI_BUILD_DIR      Linux build folder (default: build in this checkout)
#   KYVI_BUILD_WIN_DIR  Windows build folder (default: build-win in this checkout)
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KYVI_BUILD_DIR:-$root_dir/build}
win_dir=${KYVI_BUILD_WIN_DIR:-$root_dir/build-win}
out=$root_dir/out/packages
kinds=()
while (($#)); do
  case $1 in
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    deb | zip) kinds+=("$1"); shift ;;
    *) echo "usage: $0 [--out DIR] [deb] [zip]" >&2; exit 2 ;;
  esac
done
((${#kinds[@]})) || kinds=(deb zip)

mkdir -p "$out"
out=$(cd "$out" && pwd)

# cpack stages the install in OUT/_CPack_Packages, removed afterwards; it
# names each package it made in a line "CPack: - package: PATH generated."
package() {
  local from=$1 what=$2 log
  [[ -f $from/CPackConfig.cmake ]] || { echo "package: no $what build in $from (build it first)" >&2; exit 1; }
  log=$(cpack --config "$from/CPackConfig.cmake" -B "$out") || { printf '%s\n' "$log" >&2; exit 1; }
  printf '%s\n' "$log" >&2
  rm -rf "$out/_CPack_Packages"
  sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log"
}

for kind in "${kinds[@]}"; do
  case $kind in
    deb) package "$build_dir" deb ;;
    zip) package "$win_dir" zip ;;
  esac
done
