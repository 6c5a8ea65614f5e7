#!/usr/bin/env bash
# Mutation testing: small changes to the given sources (mutate.py makes them)
# built with the release preset in copies of the tree, each checked against
# the quick tests.  A mutant the tests let through is a change of behaviour
# nobody would notice, unless it is listed in equivalent.txt as none.
set -euo pipefail
shopt -s nullglob

here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)
mutate=("python3" "$here/mutate.py")

usage() {
  cat <<EOF
usage: tests/mutation/run.sh [options] FILE...
  --seed N        which mutants are drawn (default 1)
  --per-file N    mutants drawn from each file (default 50)
  --jobs N        mutants built and tested at once (default half the processors)
  --test-jobs N   tests run at once for each mutant (default 4)
  --timeout S     seconds a test may take before its mutant counts as caught (default 30)
  --only FILE     of those drawn, only the mutants FILE names, one id a line (as
                  build/mutation/last/survivors lists the last run's survivors)
EOF
}

seed=1 per_file=50 jobs=$(($(nproc) > 1 ? $(nproc) / 2 : 1)) test_jobs=4 timeout=30 files=() only=
while (($#)); do
  case $1 in
    --seed | --per-file | --jobs | --test-jobs | --timeout)
      [[ ${2-} =~ ^[0-9]+$ ]] || { echo "run.sh: $1 takes a number" >&2; exit 2; }
      declare "$(tr - _ <<<"${1#--}")=$2"
      shift 2 ;;
    --only)
      [[ -f ${2-} ]] || { echo "run.sh: --only takes a file of mutant ids" >&2; exit 2; }
      only=$(realpath "$2")
      shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *)
      # Paths as git prints them (from the top) or from here.
      if [[ -f $1 ]]; then files+=("$(realpath --relative-to="$root" "$1")")
      elif [[ -f $root/$1 ]]; then files+=("$1")
      else echo "run.sh: no file $1" >&2; exit 2
      fi
      shift ;;
  esac
done
((${#files[@]})) || { echo "run.sh: no files to mutate" >&2; usage >&2; exit 2; }
((jobs > 0 && test_jobs > 0)) || { echo "run.sh: no jobs" >&2; exit 2; }

# What the quick tests need built, and the quick tests: the GoogleTest suites
# (Suite.Test names), not the shell tests (packaging, manual pages, clang-tidy
# and clang-format, tmux, benchmarks), which take minutes.
targets=(student-records students_tests students_unchanged_check_tests students_file_system_names_tests students_allocation_tests
  students_filesystems_tests students_journal_reads_tests)
quick=(-R '\.')

base=$root/build/mutation
mkdir -p "$base"
exec 8>"$base/lock"
flock -n 8 || { echo "run.sh: another run uses $base" >&2; exit 1; }
state=$base/last
# The ids may be the last run's, which goes next.
if [[ -n $only ]]; then
  cp "$only" "$base/only"
  only=$base/only
fi
rm -rf "$state"
mkdir -p "$state"
started=$EPOCHREALTIME

# Seconds from the EPOCHREALTIME $1 to now.
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }

cd "$root"
"${mutate[@]}" list --seed "$seed" --per-file "$per_file" --equivalent "$here/equivalent.txt" \
  --out "$state/mutants" "${files[@]}" >"$state/queue"
if [[ -n $only ]]; then
  # The same draw, narrowed to the ids listed: the survivors again, say,
  # once tests were added for them.
  awk -F'\t' 'NR == FNR { want[$1] = 1; next } $1 in want' "$only" "$state/queue" >"$state/queue.only"
  mv "$state/queue.only" "$state/queue"
fi
total=$(wc -l <"$state/queue")
((jobs <= total)) || jobs=$total
echo 0 >"$state/next"
mkdir "$state/log"

pids=()
# Restores a worker's file that a mutant had changed.
restore() {
  local w=$1
  if [[ -e $state/w$w.file ]]; then
    cp "$state/w$w.orig" "$base/w$w/$(<"$state/w$w.file")"
    rm "$state/w$w.file"
  fi
}
# Ends what a mutant's tests left running (a program a killed test started),
# and unmounts what they mounted, so that the next mutant starts clean.
tidy() {
  local w=$1 exe
  { find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$base/w$w/build/*" 2>/dev/null || true; } |
    while read -r exe; do
      exe=${exe#/proc/}
      kill -KILL "${exe%/exe}" 2>/dev/null || true
    done
  awk -v t="$state/tmp$w/" 'index($2, t) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r m; do umount -l "$m" || true; done
  rm -rf "${state:?}/tmp$w"
  mkdir -m 1777 "$state/tmp$w"
}
stop() {
  trap - INT TERM HUP
  local pid w
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  wait || true
  for ((w = 1; w <= jobs; w++)); do
    restore "$w"
    [[ ! -d $state/tmp$w ]] || tidy "$w"
  done
  echo "run.sh: stopped; the worker copies are restored" >&2
  exit 130
}
trap stop INT TERM HUP
# Each in a process group of its own, so that stop() ends what it started.
spawn() {
  set -m
  "$@" </dev/null 8>&- &
  pids+=($!)
  set +m
}
join() {
  local pid failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  pids=()
  return $failed
}

# A worker: a copy of the tree, built once and then again for each mutant,
# which changes only what the mutated file reaches.
prepare() {
  local w=$1 dir=$base/w$1
  mkdir -p "$dir"
  "${mutate[@]}" sync "$root" "$dir"
  tidy "$w"
  # Without link-time optimisation, which changes nothing a test can see
  # and was three quarters of what a mutant cost (relinking every suite).
  (cd "$dir" && cmake --preset release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF &&
    cmake --build --preset release --parallel $(($(nproc) / jobs + 1)) --target "${targets[@]}") \
    >"$state/prepare$w.log" 2>&1 || return 1
  # The unmutated tree must pass as often as there are workers, under the
  # load of the others: a flaky test would pass for a caught mutant.
  (cd "$dir" && TMPDIR=$state/tmp$w ctest --preset release "${quick[@]}" -j "$test_jobs" \
    --timeout "$timeout") >>"$state/prepare$w.log" 2>&1 || return 1
}

# The next mutant's number, id and place, or failure when none is left.
take() {
  local n
  {
    flock 9
    n=$(<"$state/next")
    ((n < total)) || return 1
    echo $((n + 1)) >"$state/next"
  } 9>"$state/next.lock"
  printf '%d\t%s\n' $((n + 1)) "$(sed -n "$((n + 1))p" "$state/queue")"
}

work() {
  local w=$1 dir=$base/w$1 next n id place file outcome again t0 t1 built tested log
  # The quick tests with the options given, into the mutant's log.
  quick_tests() {
    (cd "$dir" && TMPDIR=$state/tmp$w ctest --preset release -j "$test_jobs" \
      --timeout "$timeout" "$@") >>"$log" 2>&1
  }
  while next=$(take); do
    IFS=$'\t' read -r n id place <<<"$next"
    file=${id%:*} log=$state/log/$n.log
    cp "$dir/$file" "$state/w$w.orig"
    echo "$file" >"$state/w$w.file"
    "${mutate[@]}" apply "$state/mutants" "$id" "$dir" >"$log"
    t0=$EPOCHREALTIME
    if (cd "$dir" && cmake --build --preset release --target "${targets[@]}") >>"$log" 2>&1; then
      built=$(since "$t0")
      t1=$EPOCHREALTIME
      again=
      if quick_tests "${quick[@]}" --stop-on-failure; then
        outcome=survived
      elif grep -q '\*\*\*Timeout' "$log"; then
        outcome=timeout
      elif ! quick_tests --rerun-failed; then
        outcome=caught
      else
        # A failure that does not come again may be the load's (a test that
        # waits with a deadline): the whole suite once more decides.
        again=again
        echo "run.sh: the failed tests pass when run again; all of them again:" >>"$log"
        outcome=caught
        if quick_tests "${quick[@]}" --stop-on-failure; then outcome=survived; fi
      fi
      tested=$(since "$t1")
      tidy "$w"
    else
      built=$(since "$t0") tested=0 again=
      # GoogleTest lists a suite's tests by running it: a mutant that breaks
      # that has been built, and caught.
      outcome=stillborn
      if grep -q 'Error running test executable' "$log"; then outcome=caught; fi
    fi
    restore "$w"
    printf '%s\t%s\t%s\t%s\t%s\n' "$id" "$outcome" "$built" "$tested" "$again" >>"$state/results$w"
    printf '[%d/%d] %-9s %s (built in %s s, tested in %s s%s; log/%d.log)\n' \
      "$(cat "$state"/results* | wc -l)" "$total" "$outcome" "$place" "$built" "$tested" \
      "${again:+, a failure that did not come again}" "$n" >&2
  done
}

if ((total)); then
  echo "run.sh: $total mutants, $jobs workers in $base; preparing them" >&2
  for ((w = 1; w <= jobs; w++)); do spawn prepare "$w"; done
  if ! join; then
    echo "run.sh: a worker does not build, or the quick tests fail on the unmutated tree:" >&2
    for ((w = 1; w <= jobs; w++)); do
      [[ ! -e $state/prepare$w.log ]] || tail -n 20 "$state/prepare$w.log" >&2
    done
    exit 1
  fi
  for f in "${files[@]}"; do
    if [[ $f == *.cpp ]] &&
      ! grep -q "\"file\": \"$base/w1/$f\"" "$base/w1/build/release/compile_commands.json"; then
      echo "run.sh: $f is not compiled in this build" >&2
      exit 2
    fi
  done
  echo "run.sh: prepared in $(since "$started") s" >&2
  for ((w = 1; w <= jobs; w++)); do spawn work "$w"; done
  join || echo "run.sh: a worker failed; see $state/log" >&2
  for ((w = 1; w <= jobs; w++)); do rm -rf "${state:?}/tmp$w"; done
fi
"${mutate[@]}" report "$state/mutants" "$state"/results*
cat "$state"/results* 2>/dev/null | awk -F'\t' '$2 == "survived" { print $1 }' >"$state/survivors"
echo "run.sh: $total mutants in $(since "$started") s, $jobs workers" >&2
