#!/usr/bin/env bash
# Starts Wine's servers and the prefixes' own services once, before any
# Windows test, with no test's output attached to them: the services live as
# long as their server, so if a test's first run of Wine started them they
# would hold that test's output open and CTest would wait for it forever.
#
# One server serves every file call of its processes on one processor, so
# the suite's shards each get a server of their own: COPIES more prefixes,
# $WINEPREFIX-0 to $WINEPREFIX-(COPIES-1), made of hard links to the booted
# one (Wine replaces its registry files by renaming, and writes nothing else
# it shares), so that they cost neither a boot nor disk.
#
#   tests/windows/wine_up.sh [COPIES]   (WINE, WINESERVER and WINEPREFIX set)
set -euo pipefail
export WINEDEBUG=-all
copies=${1:-0}
server=${WINESERVER:-wineserver}
base=${WINEPREFIX:?the tests\' Wine prefix}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Made by the build already, unless it was made elsewhere.
"$(dirname "$0")/wine_boot.sh" "$base"
for ((i = 0; i < copies; ++i)); do
  rm -rf "$base-$i"
  cp -al "$base" "$base-$i" 2> /dev/null || { rm -rf "$base-$i"; cp -a "$base" "$base-$i"; }
done

# start: a persistent server and the services in $WINEPREFIX; Wine's
# complaint goes to a file, not to CTest, and is shown if it fails.
start() {
  "$server" -p < /dev/null > /dev/null 2>&1 || true
  if ! "${WINE:-wine64}" wineboot < /dev/null > "$log.$1" 2>&1; then
    echo "wineboot failed (WINEPREFIX=$WINEPREFIX):" >&2
    cat "$log.$1" >&2
    rm -f "$log.$1"
    exit 1
  fi
  rm -f "$log.$1"
}

start base &
pids=($!)
for ((i = 0; i < copies; ++i)); do
  WINEPREFIX=$base-$i start "$i" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "Wine servers and prefixes ready: $base and $copies copies"
