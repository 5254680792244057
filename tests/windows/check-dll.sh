#!/usr/bin/env bash
# Checks a Windows plugin DLL the way a Windows machine without any developer
# runtime sees it: reads its export and import tables with objdump -p.
#   - it is a 64-bit PE image (pei-x86-64);
#   - it exports exactly plugMain and SetLogCallback, undecorated;
#   - it imports only from Windows system DLLs and OpenGL (no MinGW runtime,
#     no glew32.dll), and does import OPENGL32.
# Usage: check-dll.sh <objdump> <dll>
set -euo pipefail

objdump=${1:?usage: check-dll.sh <objdump> <dll>}
dll=${2:?usage: check-dll.sh <objdump> <dll>}

if [[ ! -f $dll ]]; then
  echo "FAIL: $dll does not exist (build it with scripts/build-windows.sh)"
  exit 1
fi

dump=$("$objdump" -p "$dll")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

format=$(sed -n 's/.*file format \([^ ]*\).*/\1/p' <<<"$dump" | head -n1)
[[ $format == pei-x86-64 ]] || fail "file format is '$format', not pei-x86-64"

# Export names: the lines after "[Ordinal/Name Pointer] Table", e.g. "\t[   0] plugMain".
mapfile -t exports < <(awk '
  /\[Ordinal\/Name Pointer\] Table/ { in_table = 1; next }
  in_table && /^[[:space:]]*\[[[:space:]]*[0-9]+\]/ { sub(/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]*/, ""); print; next }
  in_table { in_table = 0 }' <<<"$dump" | sort)
expected=(SetLogCallback plugMain)
echo "exports: ${exports[*]:-<none>}"
if [[ "${exports[*]:-}" != "${expected[*]}" ]]; then
  fail "exports must be exactly: ${expected[*]}"
fi

# Imported DLLs: "\tDLL Name: KERNEL32.dll".
mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump" | tr -d '\r')
echo "imports: ${imports[*]:-<none>}"
allowed_re='^(kernel32|user32|gdi32|opengl32|advapi32|shell32|ole32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+|api-ms-win-core-[a-z0-9-]+)\.dll$'
have_opengl=0
for name in "${imports[@]}"; do
  lower=${name,,}
  [[ $lower == opengl32.dll ]] && have_opengl=1
  if [[ ! $lower =~ $allowed_re ]]; then
    case $lower in
      libstdc++*|libgcc*|libwinpthread*) fail "imports $name: the MinGW runtime must be linked statically" ;;
      glew32*) fail "imports $name: GLEW must be linked statically" ;;
      *) fail "imports $name, which is not a Windows system DLL on the allow-list" ;;
    esac
  fi
done
((have_opengl)) || fail "does not import OPENGL32.dll"

if ((failures)); then
  echo "$dll: $failures problem(s)"
  exit 1
fi
echo "$dll: exports and imports are as a Windows host needs"
