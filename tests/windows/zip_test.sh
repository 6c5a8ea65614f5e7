#!/usr/bin/env bash
# The Windows zip holds the program, a short guide in Chinese and the
# licence (LICENSE.txt, with CR LF); the guide reads right in Notepad
# (UTF-8 with a byte-order mark, CR LF, its name marked as UTF-8 in the
# zip) and says what a Windows user needs; the program in it runs.
#
#   tests/windows/zip_test.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Packaging works in the C locale too, the guide's Chinese name included.
(cd "$work" && LC_ALL=C cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  exit 1
}
zip=$(ls "$work"/pkg/*.zip)
guide_name=使用说明.txt
files=$(cd "$work" && cmake -E tar tf "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
[ "$files" = "LICENSE.txt student-records.exe $guide_name " ] || { echo "zip holds: $files"; exit 1; }

# Each entry of the central directory: its UTF-8 flag (bit 11) and name.
entries() {
  local at flags length
  for at in $(LC_ALL=C grep -obUaP 'PK\x01\x02' "$zip" | cut -d: -f1); do
    flags=$(od -An -tu2 -j $((at + 8)) -N2 "$zip")
    length=$(od -An -tu2 -j $((at + 28)) -N2 "$zip")
    echo "$(((flags >> 11) & 1)) $(dd if="$zip" bs=1 skip=$((at + 46)) count=$((length)) 2> /dev/null)"
  done
}
listed=$(entries)
grep -qxF "1 student-records-1.0.0-windows-x86_64/$guide_name" <<<"$listed" ||
  { echo "the guide's name is not marked as UTF-8:"; echo "$listed"; exit 1; }

(cd "$work" && cmake -E tar xf "$zip")
guide=$(find "$work" -name "$guide_name" -not -path "*/_CPack_Packages/*" | head -1)
[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || { echo "the guide has no byte-order mark"; exit 1; }
iconv -f UTF-8 -t UTF-8 "$guide" > /dev/null || { echo "the guide is not UTF-8"; exit 1; }
lines=$(wc -l < "$guide")
[ "$(grep -c $'\r$' "$guide")" = "$lines" ] || { echo "the guide has lines without CR LF"; exit 1; }
tail -c 2 "$guide" | od -An -c | grep -q '\\r  *\\n' || { echo "the guide's last line has no CR LF"; exit 1; }
# What it says, its lines joined and blanks dropped.
said=$(tr -d ' \r\n' < "$guide")
for words in "控制台程序" "在内存中保存一个学生记录链表" "工作文件夹" "student-records.exe所在的文件夹" \
             "Student_information.txt学生文件" "Student_information.csv导出文件" \
             "先选8再选3清空学生文件，再选8再选2追加" "先选8再选1把当前链表整体写入导出文件" \
             "程序不会读取这个文件" "GBK编码" "ANSI" "UTF-8编码，带不带BOM均可" "追加时保持文件原有的编码" \
             "不要选“Unicode”（UTF-16）" "全角数字０到９、＋、－、小数点．都按半角读取" \
             "全角空格和普通空格一样分隔各项" "MIT许可证" "LICENSE.txt" \
             "在一行的开头按Ctrl+Z再按回车，表示输入结束" "student-records.exe/?（或--help）显示简短的用法说明" \
             "“另存为”，保存类型选CSV" "student-records.exe/import名单.csv" "student-records.exe/export名单.csv"; do
  grep -qF -- "$words" <<<"$said" || { echo "the guide does not say: $words"; exit 1; }
done

# The licence is the source's, with CR LF as Notepad reads it on every
# Windows.
licence=$(find "$work" -name LICENSE.txt -not -path "*/_CPack_Packages/*" | head -1)
[ "$(grep -c $'\r$' "$licence")" = "$(wc -l < "$licence")" ] || { echo "LICENSE.txt has lines without CR LF"; exit 1; }
tr -d '\r' < "$licence" | cmp - "$(dirname "$0")/../../LICENSE" || { echo "LICENSE.txt is not the licence"; exit 1; }

# Statically linked: no DLL but the system's.
dlls=$(x86_64-w64-mingw32-objdump -p "$build/bin/student-records.exe" | awk '/DLL Name/ {print $3}' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || { echo "the program needs: $dlls"; exit 1; }
exe=$(find "$work" -name student-records.exe -not -path "*/_CPack_Packages/*" | head -1)
printf '0\n' | WINEDEBUG=-all "${WINE:-wine64}" "$exe" > "$work/out"
head -c 18 "$work/out" | iconv -f GBK -t UTF-8 | grep -qF '*****一级菜单*****'
# Its help names each file of the zip, as it is named there.
WINEDEBUG=-all "${WINE:-wine64}" "$exe" '/?' < /dev/null | iconv -f GBK -t UTF-8 > "$work/help"
for f in $files; do
  grep -q "^  $f  " "$work/help" || { echo "/? does not name $f:"; cat "$work/help"; exit 1; }
done
echo "zip: $(basename "$zip"), with its guide in Chinese"
