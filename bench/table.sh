#!/usr/bin/env bash
# Runs every benchmark and prints the README's performance table: time per
# command at each size, the largest growth over one doubling (250k..4M
# where measured, else 125k..1M) and the mean growth over those doublings.
# REPS=5 gives the median of five runs instead of one (some twenty
# minutes): on a virtual machine one run of the large sizes moves by a third
# with the cost of fresh memory.
#
#   bench/table.sh        after: cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-build/release/bin}
reps=${REPS:-1}
repeat=()
if ((reps > 1)); then repeat=(--benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true); fi
"$bin/students_bench" --benchmark_format=csv "${repeat[@]}" "$@" 2>/dev/null | awk -F, -v reps="$reps" '
  /^"/ && (reps == 1 || /_median"/) {
    sub(/_median"/, "\"", $1)
    split($1, part, "/"); name = substr(part[1], 2); n = part[2] + 0; sub(/"$/, "", n)
    t = $3 + 0; unit = $5; gsub(/"/, "", unit)
    if (unit == "ns") t /= 1e6; else if (unit == "us") t /= 1e3; else if (unit == "s") t *= 1e3
    if (!(name in seen)) { seen[name] = 1; order[++count] = name }
    ms[name, n] = t
  }
  END {
    print "| command | 10^3 | 10^4 | 10^5 | 10^6 | most over one doubling | mean over the doublings |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= count; i++) {
      name = order[i]; line = "| " name
      for (n = 1000; n <= 1000000; n *= 10)
        line = line (((name, n) in ms) ? sprintf(" | %.3g ms", ms[name, n]) : " | -")
      worst = ""; first = ""; last = ""; steps = 0
      for (n = ((name, 4000000) in ms) ? 250000 : 125000; n < 4000000; n *= 2)
        if (((name, n) in ms) && ((name, 2 * n) in ms) && ms[name, n] > 0) {
          r = ms[name, 2 * n] / ms[name, n]; if (worst == "" || r > worst) worst = r
          if (first == "") first = ms[name, n]
          last = ms[name, 2 * n]; ++steps
        }
      mean = steps ? sprintf("%.2fx", exp(log(last / first) / steps)) : "-"
      print line " | " (worst == "" ? "-" : sprintf("%.2fx", worst)) " | " mean " |"
    }
  }'
