#!/usr/bin/env bash
# The Windows zip holds the program, the README and the licence, and the
# program in it runs.
#
#   tests/windows/zip_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  exit 1
}
zip=$(ls "$work"/pkg/*.zip)
files=$(cd "$work" && cmake -E tar tf "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
[ "$files" = "LICENSE README.md student-records.exe " ] || { echo "zip holds: $files"; exit 1; }
(cd "$work" && cmake -E tar xf "$zip")
# Statically linked: no DLL but the system's.
dlls=$(x86_64-w64-mingw32-objdump -p "$build/bin/student-records.exe" | awk '/DLL Name/ {print $3}' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "the program needs: $dlls"; exit 1; }
exe=$(find "$work" -name student-records.exe -not -path "*/_CPack_Packages/*" | head -1)
printf '0\n' | WINEDEBUG=-all "${WINE:-wine64}" "$exe" | head -c 18 | iconv -f GBK -t UTF-8 | grep -qF '*****一级菜单*****'
echo "zip: $(basename "$zip")"
