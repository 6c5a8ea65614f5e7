#!/usr/bin/env bash
# Installing and packaging straight after the README's run command, which
# builds the program alone: in a build tree of the release preset of its own,
# configured with no maintainer in sight.  The install rules and the Debian
# package hold the program, its licence, its changelog and both manual pages
# and nothing else; `lintian -I` finds nothing to say, the hardening flags
# included; without a maintainer packaging stops with one line that says how
# to give one, and the maintainer is read when packaging; the packaged
# program runs and man shows both pages.
#
#   tests/package_test.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
work=$(mktemp -d)
trap 'if [ -n "${lintian_pid:-}" ]; then kill "$lintian_pid" 2> /dev/null || true; fi; rm -rf "$work"' EXIT
unset DEBFULLNAME DEBEMAIL
build=$work/build

# The run command's first two steps, into another build directory.
(cd "$src" && cmake --preset release -B "$build" > "$work/configure.log" &&
  cmake --build "$build" --target student-records > "$work/build.log") || {
  cat "$work/configure.log" "$work/build.log" 2> /dev/null
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" --strip > "$work/install.log"
test -x "$work/prefix/bin/student-records"
if file "$work/prefix/bin/student-records" | grep -q 'not stripped'; then
  echo "cmake --install --strip left the program unstripped"
  exit 1
fi
for f in share/man/man1/student-records.1.gz share/man/zh_CN/man1/student-records.1.gz \
         share/doc/student-records/copyright; do
  test -s "$work/prefix/$f" || { echo "not installed: $f"; exit 1; }
done
# The changelog is signed by a maintainer; with none it is left out.
if [ -e "$work/prefix/share/doc/student-records/changelog.gz" ]; then
  echo "a changelog installed with nobody to sign it:"
  zcat "$work/prefix/share/doc/student-records/changelog.gz" | tail -1
  exit 1
fi

package() { (cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1); }
if package; then
  echo "packaged without a maintainer:"
  cat "$work/cpack.log"
  exit 1
fi
hint='The package needs a maintainer: set DEBFULLNAME and DEBEMAIL, or configure with -DSTUDENTS_MAINTAINER="Name <address>"'
grep -qF -- "$hint" "$work/cpack.log" || { echo "no hint on one line:"; cat "$work/cpack.log"; exit 1; }
if ls "$work"/pkg/*.deb > /dev/null 2>&1; then echo "a package was left behind"; exit 1; fi

# DEBEMAIL alone, in the form "Name <address>", is enough.
DEBEMAIL="Other Packager <other@example.org>" package || { cat "$work/cpack.log"; exit 1; }
[ "$(dpkg-deb -f "$work"/pkg/*.deb Maintainer)" = "Other Packager <other@example.org>" ]
rm -rf "$work/pkg"
export DEBFULLNAME="Test Packager" DEBEMAIL=packager@example.org
package || { cat "$work/cpack.log"; exit 1; }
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
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Test Packager <packager@example.org>" ]
[ "$(dpkg-deb -f "$deb" Section)" = utils ]
[ "$(dpkg-deb -f "$deb" Priority)" = optional ]
dpkg-deb -f "$deb" Depends | grep -q libc6

# lintian, its informational tags included (hardening, unneeded sections):
# not one tag.  It complains about running as root, which is CI's business,
# not the package's.  It takes longest, so it runs beside the other checks.
lintian -I --fail-on error,warning,info "$deb" > "$work/lintian.log" 2>&1 &
lintian_pid=$!

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/student-records
# Hardened as a Debian build is: PIE, relocations read-only and bound at
# start, the stack protector and the checked string functions.
readelf -d "$program" | grep -q 'FLAGS_1.*NOW.*PIE' || { echo "not PIE with -z now"; exit 1; }
readelf -l "$program" | grep -q GNU_RELRO || { echo "no RELRO"; exit 1; }
nm -D "$program" | grep -q ' U __stack_chk_fail' || { echo "no stack protector"; exit 1; }
nm -D "$program" | grep -q ' U __.*_chk@' || { echo "no checked string functions"; exit 1; }

grep -q '^License: Expat' "$work/root/usr/share/doc/student-records/copyright"
changelog=$(zcat "$work/root/usr/share/doc/student-records/changelog.gz")
head -1 <<<"$changelog" | grep -q '^student-records (1.0.0)'
tail -1 <<<"$changelog" | grep -q '^ -- Test Packager <packager@example.org>  '
printf '0\n' | "$program" > "$work/out"
printf '*****一级菜单*****\n' | iconv -f UTF-8 -t GBK > "$work/first-line"
cmp -n "$(stat -c %s "$work/first-line")" "$work/first-line" "$work/out"
"$program" --version | head -1 | grep -qx 'student-records 1.0.0'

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
wait "$lintian_pid" || { cat "$work/lintian.log"; exit 1; }
if grep -E '^[EWIX]: ' "$work/lintian.log"; then exit 1; fi
echo "package: $(basename "$deb"), lintian -I clean, after building the program alone"
