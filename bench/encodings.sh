#!/usr/bin/env bash
# Loading a class-shaped students file of N rows in each encoding (the
# ClassLoad cases of students_bench), in paired runs: each round runs every
# case once, one after another, so that a busy machine slows the cases of a
# round alike.  Prints each case's median time and its median ratio to the
# GBK file's in the same round.  With BEFORE=<another students_bench>, the
# GBK and ASCII loads of that build are paired with this one's as well.
#
#   bench/encodings.sh [N] [ROUNDS]      after: cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000000}
rounds=${2:-9}
bin=${BIN:-build/release/bin}
before=${BEFORE:-}

# ms BENCH CASE: the case's time in milliseconds, one run.
ms() {
  "$1" --benchmark_filter="^$2/$n\$" --benchmark_format=csv 2>/dev/null |
    awk -F, -v c="\"$2/$n\"" '$1 == c { t = $3; u = $5; gsub(/"/, "", u)
      if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
      printf "%.3f", t }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cases=(ClassLoadGbk ClassLoadUtf8 ClassLoadUtf8WithBom Load)
declare -A times ratios
for ((r = 0; r < rounds; ++r)); do
  gbk=$(ms "$bin/students_bench" ClassLoadGbk)
  for c in "${cases[@]}"; do
    t=$([[ $c == ClassLoadGbk ]] && echo "$gbk" || ms "$bin/students_bench" "$c")
    times[$c]+="$t "
    ratios[$c]+="$(awk -v a="$t" -v b="$gbk" 'BEGIN { printf "%.3f", a / b }') "
  done
  if [[ -n $before ]]; then
    for c in ClassLoadGbk Load; do
      old=$(ms "$before" "$c")
      new=$(ms "$bin/students_bench" "$c")
      times[before-$c]+="$old "
      ratios[before-$c]+="$(awk -v a="$new" -v b="$old" 'BEGIN { printf "%.3f", a / b }') "
    done
  fi
done

echo "| case, $n rows | median ms | median ratio |"
echo "|---|---:|---:|"
for c in "${cases[@]}"; do
  printf '| %s | %s | %sx of ClassLoadGbk |\n' "$c" "$(tr ' ' '\n' <<< "${times[$c]}" | grep . | median)" \
    "$(tr ' ' '\n' <<< "${ratios[$c]}" | grep . | median)"
done
if [[ -n $before ]]; then
  for c in ClassLoadGbk Load; do
    printf '| %s before | %s | this build %sx of before |\n' "$c" \
      "$(tr ' ' '\n' <<< "${times[before-$c]}" | grep . | median)" \
      "$(tr ' ' '\n' <<< "${ratios[before-$c]}" | grep . | median)"
  done
fi
