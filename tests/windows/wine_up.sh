#!/usr/bin/env bash
# Starts the Wine server and the prefix's own services once, before any
# Windows test, with no test's output attached to them: the services live as
# long as the server, so if a test's first run of Wine started them they
# would hold that test's output open and CTest would wait for it forever.
#
#   tests/windows/wine_up.sh          (WINE and WINESERVER name the programs)
set -euo pipefail
export WINEDEBUG=-all
"${WINESERVER:-wineserver}" -p < /dev/null > /dev/null 2>&1 || true
"${WINE:-wine64}" wineboot < /dev/null > /dev/null 2>&1
echo "Wine server and prefix ready"
