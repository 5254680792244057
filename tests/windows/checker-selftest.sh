#!/usr/bin/env bash
# Proves check-dll.sh tells a good DLL from bad ones: builds small DLLs with
# the cross compiler and expects it to pass the good one and fail each bad one.
# Usage: checker-selftest.sh <check-dll.sh> <objdump> <mingw g++>
set -euo pipefail

checker=$1 objdump=$2 cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/good.cpp" <<'CPP'
#include <windows.h>
#include <string>
extern "C" __declspec(dllexport) void* __stdcall plugMain(unsigned code, void* in, void*) {
  static std::string s;
  s = std::to_string(code);
  return wglGetCurrentContext() ? in : nullptr;
}
extern "C" __declspec(dllexport) void __stdcall SetLogCallback(void (*)(char*)) {}
CPP
cp "$work/good.cpp" "$work/extra.cpp"
echo 'extern "C" __declspec(dllexport) int extraExport() { return 1; }' >>"$work/extra.cpp"
grep -v SetLogCallback "$work/good.cpp" >"$work/missing.cpp"

build() {  # build <name> <source> <link flags...>
  local name=$1 src=$2
  shift 2
  "$cxx" -shared -O1 -o "$work/$name.dll" "$src" "$@" -lopengl32
}
build good "$work/good.cpp" -static -static-libgcc -static-libstdc++
build dynamic_runtime "$work/good.cpp"
build extra_export "$work/extra.cpp" -static -static-libgcc -static-libstdc++
build missing_export "$work/missing.cpp" -static -static-libgcc -static-libstdc++

status=0
expect() {  # expect pass|fail <name>
  if bash "$checker" "$objdump" "$work/$2.dll" >"$work/$2.log" 2>&1; then got=pass; else got=fail; fi
  if [[ $got == "$1" ]]; then
    echo "ok: $2 -> $got"
  else
    echo "WRONG: $2 -> $got, expected $1"; sed 's/^/    /' "$work/$2.log"; status=1
  fi
}
expect pass good
expect fail dynamic_runtime
expect fail extra_export
expect fail missing_export
exit $status
