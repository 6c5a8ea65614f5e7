#!/usr/bin/env bash
# The benchmark's files have the shapes its figures are told for: roster
# numbers of ten digits in whole classes of 30 to 50 seats, each class once,
# in seat order, Chinese names of two to four characters; spread numbers
# with negatives among them and one row in twenty repeated, half the names
# ASCII; shared ten-digit numbers, about half the rows repeating an earlier
# row's, Chinese names; dense the numbers 1..N each once; the same bytes on
# every run; and every file loads whole.
#
#   bench/make_students_test.sh BIN_DIR
set -euo pipefail
bin=$(realpath "$1")
n=20000
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin/make-students" roster $n > roster.txt
awk -v n=$n '
  length($1) != 10 { bad = bad " " $1 }
  { class = substr($1, 1, 7); seat = substr($1, 8) + 0 }
  class != prev { if (NR > 1 && seats < 30) short++; if (class in seen) again++
                  seen[class] = 1; seats = 0 }
  { ++seats; if (seat != seats) order++; prev = class }
  seats > 50 { long++ }
  END { if (seats < 30) short++
        # The class made last (anywhere, once shuffled) may be cut short by N.
        if (bad != "" || short > 1 || long > 0 || again > 0 || order > 0 || NR != n) {
          printf "numbers not of ten digits:%s; classes short %d, long %d, split %d; seats out of order %d; %d rows\n",
                 bad, short, long, again, order, NR; exit 1 } }' roster.txt || fail "roster numbers"
# In GBK each Chinese character is two bytes, both beyond ASCII.
awk '{ print $2 }' roster.txt > names.txt
iconv -f GBK -t UTF-8 names.txt > /dev/null || fail "roster names are not GBK"
LC_ALL=C grep -q '[ -~]' names.txt && fail "ASCII in a roster name"
LC_ALL=C awk '{ c[length($0)]++ } END { for (k in c) if (k != 4 && k != 6 && k != 8) exit 1
                                        if (!(4 in c) || !(6 in c) || !(8 in c)) exit 1 }' names.txt ||
  fail "roster names of 2 to 4 characters"

"$bin/make-students" spread $n > spread.txt
awk -v n=$n '{ if ($1 < 0) neg++; if ($1 > 99999999 || $1 < -9999999) wide++; if (seen[$1]++) again++ }
  END { if (neg < n / 3 || wide < n / 2 || again < n / 40 || again > n / 10) {
          printf "negatives %d, beyond eight places %d, repeated %d of %d\n", neg, wide, again, n; exit 1 } }' \
  spread.txt || fail "spread numbers"
ascii=$(awk '{ print $2 }' spread.txt | LC_ALL=C grep -c '^[A-Za-z]*$' || true)
((ascii > n / 3 && ascii < 2 * n / 3)) || fail "spread names: $ascii of $n ASCII"

"$bin/make-students" shared $n > shared.txt
awk -v n=$n 'length($1) != 10 { bad++ } { if (seen[$1]++) again++ }
  END { if (bad > 0 || again < 2 * n / 5 || again > 3 * n / 5 || NR != n) {
          printf "numbers not of ten digits %d, repeated %d of %d rows\n", bad, again, NR; exit 1 } }' \
  shared.txt || fail "shared numbers"
awk '{ print $2 }' shared.txt > shared_names.txt
iconv -f GBK -t UTF-8 shared_names.txt > /dev/null || fail "shared names are not GBK"
LC_ALL=C grep -q '[ -~]' shared_names.txt && fail "ASCII in a shared name"

"$bin/make-students" dense $n > dense.txt
"$bin/make-students" $n | cmp -s - dense.txt || fail "dense is not the default"
awk '{ print $1 }' dense.txt | sort -n | awk '$1 != NR { exit 1 } END { exit NR != '$n' }' || fail "dense numbers 1..N"

for shape in roster spread dense shared; do
  "$bin/make-students" $shape $n | cmp -s - $shape.txt || fail "$shape differs from one run to the next"
  cp $shape.txt Student_information.txt
  out=$(printf '1 4 6 1 0' | "$bin/student-records" | iconv -f GBK -t UTF-8)
  [[ $out == *"链表总人数：$n"$'\n'* ]] || fail "$shape: the load did not keep $n records"
done
echo "all shapes as told"
