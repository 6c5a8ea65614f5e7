#!/usr/bin/env bash
# Makes the tests' Wine prefix, once, and stops its server again, so that
# its registry is on disk for the copies wine_up.sh makes.  The build runs it
# beside the compiler (a new prefix takes some seconds, mostly waiting), so
# that the tests find it ready; nothing of Wine's stays attached to the
# build's output.
#
#   tests/windows/wine_boot.sh PREFIX   (WINE and WINESERVER name the programs)
set -euo pipefail
export WINEDEBUG=-all WINEPREFIX=$1
[ -e "$WINEPREFIX/.booted" ] && exit 0
server=${WINESERVER:-wineserver}
mkdir -p "$WINEPREFIX"
log=$WINEPREFIX.log
if ! "${WINE:-wine64}" wineboot < /dev/null > "$log" 2>&1; then
  echo "wineboot failed (WINEPREFIX=$WINEPREFIX):" >&2
  cat "$log" >&2
  exit 1
fi
# The registry is written when the server goes.
"$server" -k < /dev/null >> "$log" 2>&1 || true
"$server" -w < /dev/null >> "$log" 2>&1 || true
touch "$WINEPREFIX/.booted"
