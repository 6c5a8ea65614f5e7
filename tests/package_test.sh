#!/usr/bin/env bash
# The install rules and the Debian package hold the program and its manual
# page and nothing else; the packaged program runs and man shows its page.
#
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
test -x "$work/prefix/bin/student-records"
test -s "$work/prefix/share/man/man1/student-records.1.gz"

if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/pkg/*.deb)
files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sort | tr '\n' ' ')
want="./usr/bin/student-records ./usr/share/man/man1/student-records.1.gz "
if [ "$files" != "$want" ]; then
  echo "package files: $files"
  echo "expected:      $want"
  exit 1
fi
[ "$(dpkg-deb -f "$deb" Package)" = student-records ]
dpkg-deb -f "$deb" Depends | grep -q libc6

dpkg-deb -x "$deb" "$work/root"
printf '0\n' | "$work/root/usr/bin/student-records" > "$work/out"
printf '*****一级菜单*****\n' | iconv -f UTF-8 -t GBK > "$work/first-line"
cmp -n "$(stat -c %s "$work/first-line")" "$work/first-line" "$work/out"

# Justified lines carry extra blanks: squeeze them before matching.
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/root/usr/share/man/man1/student-records.1.gz" | tr -s " ")
for words in "student-records - keep a list of student records" "Student_information.txt" \
             "EXIT STATUS" "请输入菜单序列:"; do
  grep -qF -- "$words" <<<"$page" || { echo "the manual page lacks: $words"; exit 1; }
done
echo "package: $(basename "$deb")"
