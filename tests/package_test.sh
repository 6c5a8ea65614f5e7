#!/usr/bin/env bash
# The install rules and the Debian package hold the program, its licence, its
# changelog and both manual pages and nothing else; lintian accepts the
# package without a warning; the packaged program runs and man shows both
# pages.
#
#   tests/package_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --strip > "$work/install.log"
test -x "$work/prefix/bin/student-records"
if file "$work/prefix/bin/student-records" | grep -q 'not stripped'; then
  echo "cmake --install --strip left the program unstripped"
  exit 1
fi
for f in share/man/man1/student-records.1.gz share/man/zh_CN/man1/student-records.1.gz \
         share/doc/student-records/copyright share/doc/student-records/changelog.gz; do
  test -s "$work/prefix/$f" || { echo "not installed: $f"; exit 1; }
done

if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/pkg/*.deb)
files=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sort | tr '\n' ' ')
want="./usr/bin/student-records ./usr/share/doc/student-records/changelog.gz \
./usr/share/doc/student-records/copyright ./usr/share/man/man1/student-records.1.gz \
./usr/share/man/zh_CN/man1/student-records.1.gz "
if [ "$files" != "$want" ]; then
  echo "package files: $files"
  echo "expected:      $want"
  exit 1
fi
[ "$(dpkg-deb -f "$deb" Package)" = student-records ]
[ "$(dpkg-deb -f "$deb" Section)" = utils ]
[ "$(dpkg-deb -f "$deb" Priority)" = optional ]
dpkg-deb -f "$deb" Depends | grep -q libc6

# lintian: no error and no warning (it complains about running as root,
# which is CI's business, not the package's).
lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"
  exit 1
}
if grep -E '^(E|W): ' "$work/lintian.log"; then exit 1; fi

dpkg-deb -x "$deb" "$work/root"
grep -q '^License: Expat' "$work/root/usr/share/doc/student-records/copyright"
zcat "$work/root/usr/share/doc/student-records/changelog.gz" | head -1 | grep -q '^student-records (1.0.0)'
printf '0\n' | "$work/root/usr/bin/student-records" > "$work/out"
printf '*****一级菜单*****\n' | iconv -f UTF-8 -t GBK > "$work/first-line"
cmp -n "$(stat -c %s "$work/first-line")" "$work/first-line" "$work/out"
"$work/root/usr/bin/student-records" --version | head -1 | grep -qx 'student-records 1.0.0'

# Justified lines carry extra blanks: squeeze them before matching.
page() { LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2> /dev/null | tr "\n" " " | tr -s " "; }
en=$(page "$work/root/usr/share/man/man1/student-records.1.gz")
for words in "student-records - keep a list of student records" "Student_information.txt" \
             "EXIT STATUS" "SEE ALSO" "iconv(1)" "remainder by 2" "Nothing reads it back" \
             "8 3, then 8 2" "symbolic link" "请输入菜单序列:" "STATUS LINES"; do
  grep -qF -- "$words" <<<"$en" || { echo "the English manual page lacks: $words"; exit 1; }
done
# Chinese breaks lines anywhere: join them without blanks.
zh=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/root/usr/share/man/zh_CN/man1/student-records.1.gz" 2> /dev/null |
     tr -d ' \n')
for words in "名称" "退出状态" "另见" "iconv(1)" "除以2的余数" "程序不会读取它" \
             "先选8再选3" "符号链接" "Student_information.txt" "状态提示"; do
  grep -qF -- "$words" <<<"$zh" || { echo "the Chinese manual page lacks: $words"; exit 1; }
done
echo "package: $(basename "$deb"), lintian clean"
