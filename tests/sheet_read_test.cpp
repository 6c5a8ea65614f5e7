// Class lists as spreadsheets save them, read into records: the files a
// teacher's spreadsheet writes in its many dialects, and the rows that
// cannot become records, each told by its line, field and reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/heap.h"
#include "sheet/read_sheet.h"
#include "support/faults.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/sheets.h"

namespace {

// The three bytes of a UTF-8 byte-order mark. Put in front of a text that has no mark itself, they
// make the same file as a program that marks its files would save it.
const std::string kBom = "\xEF\xBB\xBF";

using Records = std::vector<std::string>;

// Each record is shown as number|name|sex|age|score, whatever order the file's columns had, with
// the name in UTF-8 and the score without trailing zeros: 75, not 75.00. Three rows are enough for
// a Chinese name, an ASCII one and a score with decimals.
const Records kClass = {"2026001001|张伟|1|19|88.5", "2026001002|李芳|0|20|59.99",
                        "2026001003|Li|1|21|75"};

class SheetReadingTest : public InTempDir {};

// `text` with each @ made a zero byte, which a string literal cannot hold
// before a digit.
std::string ZerosFor(std::string text) {
  // The swap works on a std::string that is already built, because making one from a bare literal
  // would stop at its first zero byte. Every @ is changed, so a text passed through here cannot
  // also hold a real @.
  std::replace(text.begin(), text.end(), '@', '\0');
  return text;
}

// Each case is a whole file that must be accepted, and its records must match in number, order and
// content. A row that wrongly became a record, such as a line of separators alone, fails the
// comparison just as a lost row does.
TEST_F(SheetReadingTest, ReadsEachDialectIntoTheSameRecords) {
  struct Case {
    const char* what;
    std::string file;
    // Empty for a file that is read without fault but holds no rows: a header alone, a mark alone,
    // or no bytes at all.
    Records want;
  };
  // Ends its line, as the rows below do, so the cases can join header and rows in any combination
  // or use the rows without a header.
  const std::string header = "学号,姓名,性别,年龄,成绩\r\n";
  const std::string rows =
      "2026001001,张伟,1,19,88.5\r\n2026001002,李芳,0,20,59.99\r\n2026001003,Li,1,21,75\r\n";
  // The same class with LF ends and nothing after the last 75, so the end of the file has to close
  // both the last cell and the last row.
  const std::string lf =
      "学号,姓名,性别,年龄,成绩\n2026001001,张伟,1,19,88.5\n"
      "2026001002,李芳,0,20,59.99\n2026001003,Li,1,21,75";
  // Some cases hold only because of what they leave uncounted. In the file of school subjects, the
  // first line has five commas and no semicolon, while the row under it has eleven semicolons
  // against five commas: counting over both lines would choose the semicolon and lose the columns.
  // The longest decimal comma score is 60 zeros and "88,5", 64 bytes; the table of refusals has
  // the same score with one zero more. With an apostrophe in front of the name, only one is taken
  // off: ''Brien becomes 'Brien, while O'Neil keeps the one inside it.
  const Case cases[] = {
      {"UTF-8 with a byte-order mark, CR LF", kBom + header + rows, kClass},
      {"UTF-8 without a mark", header + rows, kClass},
      {"GBK", Gbk(header + rows), kClass},
      {"LF, the last line without a line break", lf, kClass},
      {"old CR line ends", "学号,姓名,性别,年龄,成绩\r2026001001,张伟,1,19,88.5\r", {kClass[0]}},
      {"no header", rows, kClass},
      {"every field quoted, as quote-all-text saves it",
       "\"学号\",\"姓名\",\"性别\",\"年龄\",\"成绩\"\n\"2026001001\",\"张伟\",\"1\",\"19\",\"88."
       "5\"\n",
       {kClass[0]}},
      {"doubled quotes and a comma inside quotes",
       header + "1,\"a\"\"b\",1,19,80\r\n2,\"Li,Ming\",0,20,70\r\n3,\"\"\"\",1,1,1\r\n",
       {"1|a\"b|1|19|80", "2|Li,Ming|0|20|70", "3|\"|1|1|1"}},
      {"a line break inside a quoted remark",
       "学号,姓名,备注,性别,年龄,成绩\r\n1,张伟,\"第一行\r\n第二行,\"\"引\"\"\",1,19,80\r\n"
       "2,李芳,,0,20,90\r\n",
       {"1|张伟|1|19|80", "2|李芳|0|20|90"}},
      {"sep=; as Excel writes it",
       "sep=;\r\n学号;姓名;性别;年龄;成绩\r\n1;Li,Ming;1;19;80\r\n",
       {"1|Li,Ming|1|19|80"}},
      {"sep= a tab", "sep=\t\n1\tLi\t1\t19\t80\n", {"1|Li|1|19|80"}},
      {"sep= a zero byte, which ends no line", ZerosFor("sep=@\n1@Li@1@19@80\n"), {"1|Li|1|19|80"}},
      {"a first line that begins sep= and goes on is a row like any other",
       "sep=;学号;姓名;性别;年龄;成绩\nx;1;Li;1;19;80\n",
       {"1|Li|1|19|80"}},
      {"sep=| in GBK, whose characters may hold the byte |",
       Gbk("sep=|\n1|墊億|1|19|80\n"),
       {"1|墊億|1|19|80"}},
      {"semicolons without a sep= line, a comma in a name",
       "学号;姓名;性别;年龄;成绩\n1;Li,Ming;1;19;80\n",
       {"1|Li,Ming|1|19|80"}},
      {"lone CR line ends, blank lines before a file of semicolons",
       "\r \r1;Li;1;19;80\r",
       {"1|Li|1|19|80"}},
      {"the first line alone tells the separator, not the semicolons of the rows after it",
       "学号,姓名,性别,年龄,成绩,备注\n"
       "1,Li,1,19,80,语文;数学;英语;物理;化学;生物;历史;地理;政治;体育;音乐;美术\n",
       {"1|Li|1|19|80"}},
      {"a quoted semicolon does not count for the separator",
       "\"a;b;c;d;e;f\",学号,姓名,性别,年龄,成绩\nx,1,Li,1,19,80\n",
       {"1|Li|1|19|80"}},
      {"tabs", "学号\t姓名\t性别\t年龄\t成绩\n1\tLi\t1\t19\t80\n", {"1|Li|1|19|80"}},
      {"decimal commas in a semicolon file, as a spreadsheet in such a locale saves it",
       "学号;姓名;性别;年龄;成绩\r\n2026001001;张伟;1;19;88,5\r\n2026001002;李芳;0;20;59,99\r\n"
       "2026001003;Li;1;21;75\r\n",
       kClass},
      {"a decimal comma past the plain rows' reach, and signed",
       "sep=;\n1;Li;1;19;-88,125\n2;Li;1;19;\"7,5\"\n3;Li;1;19;+7,25\n",
       {"1|Li|1|19|-88.125", "2|Li|1|19|7.5", "3|Li|1|19|7.25"}},
      {"the longest score with a decimal comma, 64 bytes",
       "sep=;\n1;Li;1;19;" + std::string(60, '0') + "88,5\n",
       {"1|Li|1|19|88.5"}},
      {"a quoted decimal comma in a file of commas", "1,Li,1,19,\"88,5\"\n", {"1|Li|1|19|88.5"}},
      {"English headings in another order and any case",
       "Name,ID,SCORE,age,Sex\nLi,1,80,19,1\n",
       {"1|Li|1|19|80"}},
      {"the other Chinese headings, blanks around them",
       " 姓名 ,\t学生编号, 分数 ,年龄,性别\n张伟,1,80,19,1\n",
       {"1|张伟|1|19|80"}},
      {"headings that only look like a column's: the start of one, one letter off at the start",
       "学号,姓名,性别,年龄,成绩,分,Game,Xd\n1,Li,1,19,80,a,b,c\n",
       {"1|Li|1|19|80"}},
      {"other columns before, between and after",
       "序号,学号,班级,姓名,性别,年龄,成绩,备注\n1,2026001001,三班,张伟,1,19,88.5,\"x,y\"\n",
       {kClass[0]}},
      {"a quoted first number, blanks before it, is no header",
       " \"1\" ,Li,1,19,80\n",
       {"1|Li|1|19|80"}},
      {"a negative first number is no header", "-5,Li,-1,-19,-80.5\n", {"-5|Li|-1|-19|-80.5"}},
      {"the ends of the 32-bit range",
       "2147483647,A,-2147483648,2147483647,1\n-2147483648,B,0,0,0\n",
       {"2147483647|A|-2147483648|2147483647|1", "-2147483648|B|0|0|0"}},
      {"blanks around values, an ideographic space around a name",
       header + " 1 ,\t张伟　 , 1,19 ,\" 88.5 \"\r\n2,　李芳,0,20,90\r\n",
       {"1|张伟|1|19|88.5", "2|李芳|0|20|90"}},
      {"scores as the program reads a float",
       "1,a,1,1,1e3\n2,b,1,1,1.00E+03\n3,c,1,1,.5\n4,d,1,1,5.\n5,e,1,1,+7\n6,f,1,1,-0.25\n"
       "7,g,1,1,0.1000000000000000000000000000000000000001\n8,h,1,1,inf\n",
       {"1|a|1|1|1000", "2|b|1|1|1000", "3|c|1|1|0.5", "4|d|1|1|5", "5|e|1|1|7", "6|f|1|1|-0.25",
        "7|g|1|1|0.1", "8|h|1|1|inf"}},
      {"the export's apostrophes taken away, one each",
       "1,'=Li,1,1,1\n2,'',1,1,1\n3,''Brien,1,1,1\n4,\"'-5\",1,1,1\n5,O'Neil,1,1,1\n",
       {"1|=Li|1|1|1", "2|'|1|1|1", "3|'Brien|1|1|1", "4|-5|1|1|1", "5|O'Neil|1|1|1"}},
      {"a name of nine Chinese characters, 27 bytes in UTF-8 and 18 in GBK",
       "1,一二三四五六七八九,1,1,1\n",
       {"1|一二三四五六七八九|1|1|1"}},
      {"a GBK character whose second byte is @, the lowest it may be",
       Gbk("1,丂,1,1,1\n"),
       {"1|丂|1|1|1"}},
      {"empty rows and rows of separators before, between and after",
       "\r\n,,,,\r\n" + header + ",,,,\r\n" + rows + "\r\n , ,\t,,\r\n\"\",\"\"\r\n\r\n", kClass},
      {"semicolon rows of nothing",
       "学号;姓名;性别;年龄;成绩\n;;;;\n1;Li;1;19;80\n;;;;\n",
       {"1|Li|1|19|80"}},
      {"blanks before the first number of a sheet without a header",
       " \t 1,Li,1,19,80\n",
       {"1|Li|1|19|80"}},
      {"a quote left open at the end of the file, in a score", "1,Li,1,19,\"80", {"1|Li|1|19|80"}},
      {"a quote left open at the end of the file, in a remark",
       "学号,姓名,性别,年龄,成绩,备注\n1,Li,1,19,80,\"补考",
       {"1|Li|1|19|80"}},
      {"a remark ending in a byte that begins a GBK character, before the separator",
       Gbk("学号,备注,姓名,性别,年龄,成绩\n") + "1,x\x81,Li,1,19,80\n",
       {"1|Li|1|19|80"}},
      {"a header alone", kBom + header, {}},
      {"nothing at all", "", {}},
      {"a byte-order mark alone", kBom, {}},
  };
  for (const Case& c : cases) {
    const SheetRead got = ReadSheetBytes(c.file);
    // Expectations rather than assertions, so one dialect that fails does not hide the cases after
    // it; the description tells which case it was.
    EXPECT_EQ(got.reading.fault, SheetFault::kNone) << c.what;
    EXPECT_EQ(got.records, c.want) << c.what;
  }
}

// The encoding is told for the whole file, as for the students file; a
// first guess that later bytes overturn is read again.
TEST_F(SheetReadingTest, TellsTheEncodingByTheStudentsFileRule) {
  std::string two_bytes_first;  // é is two bytes in UTF-8, GBK reads them as one character
  // A row is ten bytes and its number, so 20000 rows make 288894 bytes. é is C3 A9, which is also
  // a valid GBK pair, so nothing in these rows contradicts a first guess of GBK.
  for (int i = 1; i <= 20000; ++i) two_bytes_first += std::to_string(i) + ",é,1,1,1\n";
  // 2 << 16 is 131072 bytes. The length keeps the deciding 张伟 far from the start, with thousands
  // of rows already gone by under the first guess; a shorter text could let the encoding be
  // settled before a record is made, and the second reading would go untested.
  ASSERT_GT(two_bytes_first.size(), 2u << 16);
  struct Case {
    const char* what;
    std::string file;
    Encoding encoding;
    // Only the last record is compared, which spares the long file a list of 20001. It is also the
    // row whose characters decide that file's encoding.
    std::string last;
  };
  // Being readable as GBK is not what decides. The UTF-8 bytes of 张伟, E5 BC A0 E4 BC 9F, also pair
  // up as three GBK characters, yet UTF-8 is expected, because they are whole three-byte
  // characters. With only ASCII or two-byte characters, the answer is GBK, and é is then expected
  // as the one GBK character its two bytes make.
  const Case cases[] = {
      {"a mark", kBom + "1,Li,1,1,1\n", Encoding::kUtf8WithBom, "1|Li|1|1|1"},
      {"three-byte characters", "1,张伟,1,1,1\n", Encoding::kUtf8, "1|张伟|1|1|1"},
      {"ASCII alone", "1,Li,1,1,1\n", Encoding::kGbk, "1|Li|1|1|1"},
      {"GBK", Gbk("1,张伟,1,1,1\n"), Encoding::kGbk, "1|张伟|1|1|1"},
      {"two-byte UTF-8 only, which GBK reads too", "1,é,1,1,1\n", Encoding::kGbk,
       "1|" + Utf8("\xC3\xA9") + "|1|1|1"},
      {"two-byte characters long before a three-byte one", two_bytes_first + "0,张伟,1,1,1\n",
       Encoding::kUtf8, "0|张伟|1|1|1"},
  };
  for (const Case& c : cases) {
    const SheetRead got = ReadSheetBytes(c.file);
    EXPECT_EQ(got.reading.fault, SheetFault::kNone) << c.what;
    EXPECT_EQ(got.reading.encoding, c.encoding) << c.what;
    // An assertion, since back() on an empty vector is undefined.
    ASSERT_FALSE(got.records.empty()) << c.what;
    EXPECT_EQ(got.records.back(), c.last) << c.what;
  }
  // Read again as UTF-8, the first rows' names are é, not what GBK made of it.
  EXPECT_EQ(ReadSheetBytes(two_bytes_first + "0,张伟,1,1,1\n").records[0], "1|é|1|1|1");
  // A refusal met on the first guess waits for the rest of the file too,
  // whatever byte it stopped at: read again as UTF-8, the first row's ñ,
  // which GBK has not, is the first fault, not the zero byte after it.
  const SheetRead overturned = ReadSheetBytes("1,ñ,1,1,1\n" + std::string("2\0,Li,1,1,1\n", 12) +
                                              two_bytes_first + "0,张伟,1,1,1\n");
  EXPECT_EQ(overturned.reading.encoding, Encoding::kUtf8);
  EXPECT_EQ(overturned.reading.fault, SheetFault::kNameNotGbk);
  EXPECT_EQ(overturned.reading.line, 1);
  EXPECT_EQ(overturned.reading.field, 2);
}

// A refusal is pinned down by four values at once: the reason, the line, the field and the column.
// Most files hold one fault; those with two settle which is told first.
TEST_F(SheetReadingTest, RefusesWhatCannotBecomeARecordSayingWhereAndWhy) {
  using F = SheetFault;
  using C = SheetColumn;
  struct Case {
    const char* what;
    std::string file;
    F fault;
    long line;
    // The cell's place in its row as the file has it, counted from 1; 0 when a heading is missing,
    // as there is no cell to point at.
    long field;
    // What the cell should have held, which the field alone does not tell once the header reorders
    // the columns: under 年龄,姓名,成绩,学号,性别 the row 19,Li,80 ends before field 4, the student number.
    // For a bad separator, C::kId is expected.
    C column;
  };
  const std::string h = "学号,姓名,性别,年龄,成绩\n";
  // The order of the checks shows in a few cases. 99999999999x is no number rather than out of
  // range, so the text after the digits counts before their size. In ",Li,x,1,1" the empty first
  // cell is told, not the x. In "Li Ming,x,1,1,1", whose name comes first, the name is told, so
  // faults go by place in the row. The row ",,,,,x" is refused for its empty number, since its
  // remark keeps it from being an empty row that is passed over.
  const Case cases[] = {
      {"a name of two words", h + "1,Li,1,1,1\n2,Li Ming,1,1,1\n", F::kTwoWords, 3, 2, C::kName},
      {"a name with an ideographic space inside", h + "1,张　伟,1,1,1\n", F::kTwoWords, 2, 2,
       C::kName},
      {"a quoted name with a line break inside", h + "1,\"张\n伟\",1,1,1\n", F::kTwoWords, 2, 2,
       C::kName},
      {"a name of ten Chinese characters, 20 bytes in GBK", h + "1,一二三四五六七八九十,1,1,1\n",
       F::kNameTooLong, 2, 2, C::kName},
      {"a name of 20 ASCII letters", "1,ABCDEFGHIJKLMNOPQRST,1,1,1\n", F::kNameTooLong, 1, 2,
       C::kName},
      {"an emoji in UTF-8", h + "1,张😀,1,1,1\n", F::kNameNotGbk, 2, 2, C::kName},
      {"a Korean name after a mark", kBom + "1,김민,1,1,1\n", F::kNameNotGbk, 1, 2, C::kName},
      {"a byte no GBK character begins with", "1,A\x80,1,1,1\n", F::kNameNotGbk, 1, 2, C::kName},
      {"a GBK lead byte before a comma", "1,A\x81,1,1,1\n", F::kNameNotGbk, 1, 2, C::kName},
      {"GBK's user-defined area", "1,\xAA\xA1,1,1,1\n", F::kNameNotGbk, 1, 2, C::kName},
      {"a zero byte in a name", std::string("1,A\0B,1,1,1\n", 12), F::kNameHasNul, 1, 2, C::kName},
      {"a zero byte in a quoted name", ZerosFor("1,\"A@B\",1,1,1\n"), F::kNameHasNul, 1, 2,
       C::kName},
      {"a student number beyond 32 bits", h + "2147483648,Li,1,1,1\n", F::kOutOfRange, 2, 1,
       C::kId},
      {"a sex beyond 32 bits", "1,Li,99999999999,1,1\n", F::kOutOfRange, 1, 3, C::kSex},
      {"an age below the range", "1,Li,1,-2147483649,1\n", F::kOutOfRange, 1, 4, C::kAge},
      {"a sex in words", h + "1,张伟,男,19,88\n", F::kNotNumber, 2, 3, C::kSex},
      {"an age with decimals", "1,Li,1,19.0,1\n", F::kNotNumber, 1, 4, C::kAge},
      {"two commas in a score of a semicolon file", "1;Li;1;19;88,5,1\n", F::kNotNumber, 1, 5,
       C::kScore},
      {"a decimal comma in an integer's cell", "1;Li;1;19,5;80\n", F::kNotNumber, 1, 4, C::kAge},
      {"a decimal comma score longer than the longest read as one",
       "sep=;\n1;Li;1;19;" + std::string(61, '0') + "88,5\n", F::kNotNumber, 2, 5, C::kScore},
      {"a score that is text", "1,Li,1,19,abc\n", F::kNotNumber, 1, 5, C::kScore},
      {"a number with text after it", "1,Li,1,19,88.5x\n", F::kNotNumber, 1, 5, C::kScore},
      {"a student number of two numbers", h + "1 2,Li,1,1,1\n", F::kNotNumber, 2, 1, C::kId},
      {"a student number with text after it", h + "12abc,Li,1,1,1\n", F::kNotNumber, 2, 1, C::kId},
      {"digits too many for 32 bits, then text", h + "99999999999x,Li,1,1,1\n", F::kNotNumber, 2, 1,
       C::kId},
      {"text after a quoted number", "1,Li,\"1\"x,1,1\n", F::kNotNumber, 1, 3, C::kSex},
      {"text after a number whose quote is left open", "1,Li,1,19,\"80x", F::kNotNumber, 1, 5,
       C::kScore},
      {"an empty name", h + "1,,1,1,1\n", F::kEmptyCell, 2, 2, C::kName},
      {"a name of an apostrophe alone", "1,',1,1,1\n", F::kEmptyCell, 1, 2, C::kName},
      {"a quoted empty age", "1,Li,1,\"\",1\n", F::kEmptyCell, 1, 4, C::kAge},
      {"a row too short", h + "1,Li,1,1,1\n2,Li,1\n", F::kEmptyCell, 3, 4, C::kAge},
      {"a row too short, its columns in another order", "年龄,姓名,成绩,学号,性别\n19,Li,80\n",
       F::kEmptyCell, 2, 4, C::kId},
      {"an empty cell comes before a later fault", h + ",Li,x,1,1\n", F::kEmptyCell, 2, 1, C::kId},
      {"the first fault in field order, not in column order",
       "姓名,学号,性别,年龄,成绩\nLi Ming,x,1,1,1\n", F::kTwoWords, 2, 1, C::kName},
      {"an empty cell before a remark", "学号,姓名,性别,年龄,成绩,备注\n,,,,,x\n", F::kEmptyCell, 2,
       1, C::kId},
      {"after a quoted line break, the lines it moved on",
       "学号,姓名,备注,性别,年龄,成绩\r\n1,Li,\"a\r\nb\r\nc\",1,1,1\r\n2,Li,,男,1,1\r\n",
       F::kNotNumber, 5, 4, C::kSex},
      {"a cell starting on the line a quoted break began", "1,Li,\"1\n\",x,1\n", F::kNotNumber, 2,
       4, C::kAge},
      {"lines counted past a sep= line and empty rows", "sep=;\n\n;;\n1;Li;1;1;x\n", F::kNotNumber,
       4, 5, C::kScore},
      {"a header without a score", "学号,姓名,性别,年龄\n1,Li,1,1\n", F::kMissingColumn, 1, 0,
       C::kScore},
      {"a zero byte before the first heading", ZerosFor("@学号,姓名,性别,年龄,成绩\n1,Li,1,1,1\n"),
       F::kMissingColumn, 1, 0, C::kId},
      {"a title row is no header", "三年二班名单\n学号,姓名,性别,年龄,成绩\n", F::kMissingColumn, 1,
       0, C::kId},
      {"a header naming the student number twice", "sep=,\n学号,姓名,ID,性别,年龄,成绩\n",
       F::kColumnTwice, 2, 3, C::kId},
      {"a separator numbers are made of", "sep=.\n1.Li.1.1.1\n", F::kBadSeparator, 1, 1, C::kId},
      {"a digit as the separator", "sep=9\n19Li919919\n", F::kBadSeparator, 1, 1, C::kId},
      {"a capital letter, which a score's exponent may be", "sep=E\n1ELiE1E1E1E5\n",
       F::kBadSeparator, 1, 1, C::kId},
      {"a separator beyond ASCII, which may be a byte of a character", "sep=\x80\n学号\x80姓名\n",
       F::kBadSeparator, 1, 1, C::kId},
  };
  for (const Case& c : cases) {
    const SheetRead got = ReadSheetBytes(c.file);
    EXPECT_EQ(got.reading.fault, c.fault) << c.what;
    EXPECT_EQ(got.reading.line, c.line) << c.what;
    EXPECT_EQ(got.reading.field, c.field) << c.what;
    EXPECT_EQ(got.reading.column, c.column) << c.what;
    // Nothing is kept of a refused file, not even the good rows before the fault: in the first
    // case row 1 is sound and row 2 is not, and no record may come back.
    EXPECT_TRUE(got.records.empty()) << c.what;
  }
}

TEST_F(SheetReadingTest, RefusesUtf16SayingWhichAndReadsNothing) {
  // The length is given because the text holds zero bytes: two of the mark and eight for "1,Li"
  // make 10. The literal is split after \xFE since a hex escape takes in the digits that follow
  // it, and the 1 would become part of it.
  const SheetRead le =
      ReadSheetBytes(std::string("\xFF\xFE"
                                 "1\0,\0L\0i\0",
                                 10));
  EXPECT_EQ(le.reading.fault, SheetFault::kUtf16);
  EXPECT_EQ(le.reading.encoding, Encoding::kUtf16Le);
  // Split for a like reason: \0 followed by 1 would be the single octal escape \01. The four bytes
  // are FE FF 00 31, the mark and the digit 1.
  const SheetRead be =
      ReadSheetBytes(std::string("\xFE\xFF\0"
                                 "1",
                                 4));
  EXPECT_EQ(be.reading.fault, SheetFault::kUtf16);
  EXPECT_EQ(be.reading.encoding, Encoding::kUtf16Be);
}

// Without memory for a record, or when a read fails, nothing is returned
// and every record made is released (ReadSheetFile checks both).  Neither
// fault is in a cell, so no line or field is told.
TEST_F(SheetReadingTest, RefusesWhenTheHeapOrAReadFails) {
  std::string file = "学号,姓名,性别,年龄,成绩\n";
  // 18 bytes and the number in each row, 218929 bytes with the header. Both loops below lean on
  // this size.
  for (int i = 1; i <= 10000; ++i) file += std::to_string(i) + ",张伟,1,19,88.5\n";
  ASSERT_GT(file.size(), 2u << 16) << "three reads at least";
  // The first two allocations, and one deep in the file with a long list behind it. The last
  // expects at least 5000 allocations in one reading; if records came to be allocated many at a
  // time, the fault would not be met and this number would have to change.
  for (const long nth : {1, 2, 5000}) {
    heap::FailNth(nth);
    const SheetRead got = ReadSheetBytes(file);
    // Turned off right after the reading, before the expectations, so that the failure cannot
    // reach anything but the reading under test.
    heap::FailNth(0);
    EXPECT_EQ(got.reading.fault, SheetFault::kNoMemory) << nth;
    EXPECT_EQ(got.reading.line, 0) << nth;
    EXPECT_EQ(got.reading.field, 0) << nth;
  }
  // The third read has to happen for its failure to be seen, which is why the file's size is
  // asserted above.
  for (const long nth : {1, 2, 3}) {
    // Declared outside the inner block so that it outlives the injected fault, which ends with
    // that block, before the results are looked at.
    SheetRead got;
    {
      InjectFaults fault;
      fault.Fail("read students", nth);
      got = ReadSheetBytes(file);
    }
    EXPECT_EQ(got.reading.fault, SheetFault::kReadFailed) << nth;
    EXPECT_EQ(got.reading.line, 0) << nth;
    EXPECT_EQ(got.reading.field, 0) << nth;
  }
}

TEST(SheetColumns, LettersAsASpreadsheetShowsThem) {
  // The letters count from 1 and have no zero: AZ is 1 × 26 + 26 = 52, and ZZ is 26 × 26 + 26 =
  // 702. The pairs 26 and 27, 702 and 703, 18278 and 18279 stand where a letter is added. Zero and
  // negative fields give no letters, and 2147483647 needs seven, so kMaxColumnLetters cannot be
  // less.
  const std::pair<long, const char*> cases[] = {
      {1, "A"},        {2, "B"},    {26, "Z"},    {27, "AA"},     {52, "AZ"},
      {53, "BA"},      {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {18278, "ZZZ"},
      {18279, "AAAA"}, {0, ""},     {-1, ""},     {LONG_MIN, ""}, {2147483647, "FXSHRXW"}};
  for (const auto& [field, letters] : cases) {
    // A byte past the room it is given, which the letters must leave alone.
    char out[kMaxColumnLetters + 1];
    // # is not a letter, so a byte that was written shows.
    std::memset(out, '#', sizeof out);
    const std::size_t n = ColumnLetters(field, out);
    EXPECT_EQ(std::string(out, n), letters) << field;
    // The rest must be untouched even inside the room given: for 27, two bytes are AA and the
    // others still #. A closing zero byte would fail here, so callers have to go by the length
    // returned.
    EXPECT_EQ(std::string(out + n, sizeof out - n), std::string(sizeof out - n, '#'))
        << field << ": written past its letters";
  }
}

}  // namespace
