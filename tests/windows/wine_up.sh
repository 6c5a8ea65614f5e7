#!/usr/bin/env bash
# Starts the Wine server and the prefix's own services once, before any
# Windows test, with no test's output attached to them: the services live as
# long as the server, so if a test's first run of Wine started them they
# would hold that test's output open and CTest would wait for it forever.
#
#   tests/windows/wine_up.sh          (WINE and WINESERVER name the programs)
set -euo pipefail
export WINEDEBUG=-all
# A server lives only in a prefix that exists: without this, it fails, and
# wineboot's own short-lived server would leave each test to start another.
[[ -n ${WINEPREFIX:-} ]] && mkdir -p "$WINEPREFIX"
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true
# Wine's complaint goes to a file, not to CTest, and is shown if it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${WINE:-wine64}" wineboot < /dev/null > "$log" 2>&1; then
  echo "wineboot failed (WINEPREFIX=${WINEPREFIX:-~/.wine}):" >&2
  cat "$log" >&2
  exit 1
fi
echo "Wine server and prefix ready"
