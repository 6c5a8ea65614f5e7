#!/usr/bin/env bash
# Stops the servers wine_up.sh started, all at once.
#
#   tests/windows/wine_down.sh [COPIES]   (WINESERVER and WINEPREFIX set)
set -uo pipefail
server=${WINESERVER:-wineserver}
"$server" -k &
for ((i = 0; i < ${1:-0}; ++i)); do
  WINEPREFIX=$WINEPREFIX-$i "$server" -k &
done
wait
exit 0
