#!/usr/bin/env bash
# One build against another on whole sessions (load, sort, statistics,
# print, export, append, destroy), for telling whether a speed technique
# pays: the build with it against a build without it, the "plain" version.
# Paired runs (each round runs both builds, one right after the other, the
# first of the two alternating) on generated files of each shape.  For each
# shape it prints the median of with / plain in wall time and in processor
# time (user and system, which waiting for a processor on a busy machine
# does not inflate, but which leaves out waiting for the disk), and each
# build's bytes a record at the peak of a load and of the whole session
# (of the whole process).
#
#   bench/against.sh PLAIN_BIN_DIR WITH_BIN_DIR [N] [RUNS]
#   e.g. bench/against.sh /tmp/plain/build/release/bin build/release/bin 1000000 21
#
# SHAPES="roster spread" (the default) picks the shapes (make-students:
# roster, spread, shared, dense); make-students comes from WITH_BIN_DIR.
# SESSION="1 4 4 1 1 8 2 0" times that session in place of the whole one
# (none may change the students file: an append must add nothing).  The
# wall ratio's quartiles over the rounds follow its median.  Needs python3,
# for the processor time of each run.
set -euo pipefail
plain=$(realpath "$1/student-records")
with=$(realpath "$2/student-records")
make_students=$(realpath "$2/make-students")
n=${3:-1000000}
runs=${4:-21}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
session=${SESSION:-1 4 9 6 1 6 2 6 3 2 8 1 8 2 7 0}
printf '%s' "$session" > whole.in
printf '%s' "1 4 0" > load.in

# pair PLAIN WITH INPUT RUNS: the medians of with / plain, wall (and its
# quartiles) and processor time, and the peak resident bytes a record of
# each.
pair() {
  python3 - "$@" "$n" <<'PY'
import os, statistics, sys, time
plain, with_, stdin, runs, n = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
def run(prog):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        fd = os.open(stdin, os.O_RDONLY); os.dup2(fd, 0)
        null = os.open(os.devnull, os.O_WRONLY); os.dup2(null, 1); os.dup2(null, 2)
        os.execv(prog, [prog])
    _, _, use = os.wait4(pid, 0)
    return time.perf_counter() - start, use.ru_utime + use.ru_stime, use.ru_maxrss
wall, cpu, peak = [], [], {plain: 0, with_: 0}
for i in range(runs):
    order = (plain, with_) if i % 2 == 0 else (with_, plain)
    got = {prog: run(prog) for prog in order}
    wall.append(got[with_][0] / got[plain][0])
    cpu.append(got[with_][1] / got[plain][1])
    for prog in order: peak[prog] = max(peak[prog], got[prog][2])
q = statistics.quantiles(wall, n=4) if runs > 1 else [wall[0]] * 3
print(f"{statistics.median(wall):.3f} {q[0]:.3f}–{q[2]:.3f} {statistics.median(cpu):.3f} "
      f"{peak[plain] * 1024 / n:.1f} {peak[with_] * 1024 / n:.1f}")
PY
}

echo "$n rows, medians of $runs paired runs of the session $session; plain: $plain; with: $with"
echo
echo "| shape | session, with / plain: wall | its quartiles | processor | bytes a record at the peak of a load, plain → with | of the session |"
echo "|---|---:|---:|---:|---:|---:|"
for shape in ${SHAPES:-roster spread}; do
  "$make_students" "$shape" "$n" > Student_information.txt
  read -r wall quartiles cpu whole_plain whole_with <<< "$(pair "$plain" "$with" whole.in "$runs")"
  read -r _ _ _ load_plain load_with <<< "$(pair "$plain" "$with" load.in 3)"
  printf '| %s | %s | %s | %s | %s → %s | %s → %s |\n' "$shape" "$wall" "$quartiles" "$cpu" \
    "$load_plain" "$load_with" "$whole_plain" "$whole_with"
done
