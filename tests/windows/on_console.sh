#!/usr/bin/env bash
# Runs a Windows program under Wine on a terminal (script's), where Wine gives
# it a console, with its standard output kept in a file for the test's log:
# the console itself gets only what the program writes there.
#
#   tests/windows/on_console.sh EXE [ARGUMENT...]    (WINE names Wine)
set -euo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
command=$(printf '%q ' "${WINE:-wine64}" "$@")
export WINEDEBUG=-all
status=0
script -qec "$command > $(printf '%q' "$log")" /dev/null > /dev/null < /dev/null || status=$?
tr -d '\r' < "$log"
exit "$status"
