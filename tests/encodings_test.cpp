// Students files as editors save them: UTF-8 with a byte-order mark or
// without, CR LF, GBK whose bytes look like UTF-8, UTF-16.  A UTF-8 file
// reads exactly as its GBK twin; what is not UTF-8 reads as today.
#include <gtest/gtest.h>

#include <string>

#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

const std::string kBom = "\xEF\xBB\xBF";

// A class as an editor saves it (this file is UTF-8): Chinese names, one
// of nine characters (27 bytes in UTF-8, 18 in GBK), one with the middle
// dot of transliterated names (two bytes in UTF-8), an ASCII one.
const std::string kClass =
    "1001 张伟 1 19 88\n"
    "1002 一二三四五六七八九 0 20 59.5\n"
    "1003 阿依古丽·买买提 0 19 75\n"
    "1004 Li 1 21 90.25\n";

std::string CrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The whole output of a session that loads `file` and prints the list.
std::string LoadAndPrint(const std::string& file) {
  PutFile(kTxt, file);
  return RunSession("1 4 2 0");
}

// What loading said, between the submenu and the next prompt.
std::string LoadMessage(const std::string& out) {
  const std::size_t from = out.rfind(kBuildMenu) + kBuildMenu.size();
  return out.substr(from, out.find(kPromptOnly, from) - from);
}

// Rows of `count` records, each named `name`, numbered from 1.
std::string Many(int count, const std::string& name) {
  std::string rows;
  for (int i = 1; i <= count; ++i) rows += std::to_string(i) + " " + name + " 1 20 80\n";
  return rows;
}

class Encodings : public InTempDir {};

TEST_F(Encodings, AUtf8FileShowsTheTableItsGbkTwinShows) {
  // The twin loads as the table says: the comparisons below are not between
  // two wrong outputs.
  EXPECT_BYTES(Gbk("  1001      张伟        1       19    88.00\n"
                   "  1002 一二三四五六七八九        0       20    59.50\n"
                   "  1003 阿依古丽·买买提        0       19    75.00\n"
                   "  1004        Li        1       21    90.25\n"),
               LastPrint(LoadAndPrint(Gbk(kClass))));
  struct Case {
    const char* what;
    std::string utf8;
    std::string gbk;
  };
  // Past the first reads of the file: what was read the wrong way is read
  // again.
  const std::string twice = Many(10000, "é") + "99999 张伟 1 20 80\n";
  ASSERT_GT(twice.size(), 2u << 16);
  const Case cases[] = {
      {"UTF-8", kClass, Gbk(kClass)},
      {"UTF-8 with a byte-order mark", kBom + kClass, Gbk(kClass)},
      {"CR LF", CrLf(kClass), Gbk(CrLf(kClass))},
      {"a byte-order mark, CR LF, no final line break", kBom + CrLf(kClass).substr(0, 60),
       Gbk(CrLf(kClass).substr(0, 60))},
      {"rows as the program writes them", Utf8(LastPrint(LoadAndPrint(Gbk(kClass)))),
       LastPrint(LoadAndPrint(Gbk(kClass)))},
      {"a byte-order mark and white space only", kBom + "\r\n", "\r\n"},
      {"a two-byte character before the first of three bytes", "1 é 1 1 1\n2 张伟 1 1 1\n",
       Gbk("1 é 1 1 1\n2 张伟 1 1 1\n")},
      {"the same, ten thousand rows apart", twice, Gbk(twice)},
      {"a control character beside the first character beyond ASCII", "1 \x7F张伟 1 1 1\n",
       Gbk("1 \x7F张伟 1 1 1\n")},
      {"a record that does not read, told by the line it starts on",
       "1 张伟 1 19 88\n2 李四\n1 x 80\n", Gbk("1 张伟 1 19 88\n2 李四\n1 x 80\n")},
  };
  for (const Case& c : cases) {
    const std::string twin = LoadAndPrint(c.gbk);
    EXPECT_BYTES(twin, LoadAndPrint(c.utf8)) << c.what;
  }
}

// Files that are not UTF-8 by the rule load as they always have: their
// bytes are the names.
TEST_F(Encodings, WhatIsNotUtf8ReadsAsGbk) {
  struct Case {
    const char* what;
    std::string file;
    std::string message;
    std::string rows;
  };
  // 娄锚 and 拢隆 in GBK are C2 A6 C3 AA and C2 A3 C2 A1: UTF-8 of two-byte
  // characters.  "张伟" in UTF-8 is six bytes that GBK reads as three
  // characters.
  const std::string lookalikes = Gbk("1 娄锚 1 20 80\n2 拢隆 1 20 80\n");
  const std::string utf8_then_gbk = Many(10000, "张伟") + Gbk("10001 王芳 1 20 80\n");
  ASSERT_GT(utf8_then_gbk.size(), 2u << 16);
  std::string utf8_names;
  for (int i = 1; i <= 10000; ++i) utf8_names += R(std::to_string(i), "张伟");
  // Before a Chinese character, a sequence that is no UTF-8 though it
  // starts like it makes the file GBK: its bytes are the name's.
  const std::pair<const char*, std::string> almost_utf8[] = {
      {"an overlong two-byte form", "\xC0\x80"},
      {"an overlong three-byte form", "\xE0\x80\x80"},
      {"an overlong form of a character read before", "\xE0\x83\xA9"},
      {"a surrogate", "\xED\xA0\x80"},
      {"a lead byte beyond U+10FFFF", "\xF5\x80\x80\x80"},
      {"a third byte that does not continue", "\xE5\xBCZ"},
  };
  for (const auto& [what, bytes] : almost_utf8) {
    const std::string out = LoadAndPrint("1 é 1 20 80\n2 张" + bytes + " 1 20 80\n");
    EXPECT_BYTES(R("1", "é") + R("2", "张" + bytes), LastPrint(out)) << what;
  }
  const Case cases[] = {
      {"GBK that looks like two-byte UTF-8", lookalikes, "",
       R("1", Gbk("娄锚")) + R("2", Gbk("拢隆"))},
      {"ASCII only", "1 Li 1 20 80\n2 Wang 1 20 80", "", R("1", "Li") + R("2", "Wang")},
      {"two-byte UTF-8, then a lead byte that the end of the file cuts off", "1 é 1 20 80\n2 A\xC3",
       "", R("1", "é") + "     2        A\xC3        0        0     0.00\n"},
      // 寮 in GBK is E5 BC, the start of a three-byte character in UTF-8.
      {"a GBK character at the end that starts like UTF-8", Gbk("1 Li 1 20 80\n2 寮"), "",
       R("1", "Li") + Gbk("     2        寮        0        0     0.00\n")},
      {"ten thousand UTF-8 rows, then one in GBK", utf8_then_gbk, "",
       utf8_names + R("10001", Gbk("王芳"))},
      {"a UTF-8 start, a record that does not read, GBK far after it",
       "1 张伟 1 20 80\n2 B x 20 80\n" + utf8_then_gbk,
       Gbk("学生文件第2行无法读取，只载入了此前的记录\n"), R("1", "张伟")},
  };
  for (const Case& c : cases) {
    const std::string out = LoadAndPrint(c.file);
    EXPECT_BYTES(c.message, LoadMessage(out)) << c.what;
    EXPECT_BYTES(c.rows, LastPrint(out)) << c.what;
  }
}

// The encoding is told while the file is read, so a file is read once from
// its start (each reading starts with a seek there): a second time only when
// a later character contradicts what its first ones suggested.
TEST_F(Encodings, AFileIsReadAgainOnlyWhenALaterCharacterContradictsTheFirst) {
  const struct {
    const char* what;
    std::string file;
    long readings;
  } cases[] = {
      {"ASCII only", "1 Li 1 20 80\n", 1},
      {"GBK", Gbk("1 王芳 1 20 80\n2 张伟 1 20 80\n"), 1},
      {"UTF-8", kClass, 1},
      {"UTF-8 behind a byte-order mark", kBom + kClass, 1},
      // 寮 in GBK is E5 BC, the start of a three-byte character in UTF-8.
      {"a GBK character at the end that starts like UTF-8", Gbk("1 Li 1 20 80\n2 寮"), 1},
      {"two-byte UTF-8, then a character of three", "1 é 1 20 80\n2 张伟 1 20 80\n", 2},
      {"UTF-8, then GBK", "1 张伟 1 20 80\n" + Gbk("2 王芳 1 20 80\n"), 2},
  };
  for (const auto& c : cases) {
    PutFile(kTxt, c.file);
    InjectFaults record;
    RunSession("1 4 0");
    EXPECT_EQ(CountCalls(record.calls, "seek students"), c.readings) << c.what;
  }
}

TEST_F(Encodings, WhatCannotBeReadIsRefusedNamingTheLineOrTheEncoding) {
  struct Case {
    const char* what;
    std::string file;
    std::string message;
    std::string rows;
  };
  const std::string first = Gbk("  1001      张伟        1       19    88.00\n");
  const std::string not_gbk = "的姓名含有GBK无法表示的字符，只载入了此前的记录\n";
  const std::string not_utf8 = "不是UTF-8编码，文件开头却有UTF-8的BOM标记，只载入了此前的记录\n";
  const Case cases[] = {
      {"an emoji in a name", "1001 张伟 1 19 88\n1002 笑😀 1 19 80\n",
       Gbk("学生文件第2行" + not_gbk), first},
      // Once converted, the row stands in the columns the program writes.
      {"an emoji in a row laid out as the program writes rows",
       "  1001      张伟        1       19    88.00\n     2        X😀        1       20    80.00\n"
       "     3         Y        1       20    80.00\n",
       Gbk("学生文件第2行" + not_gbk), first},
      {"an emoji before the last byte of such a row's name",
       "  1001      张伟        1       19    88.00\n     2        😀X        1       20    80.00\n"
       "     3         Y        1       20    80.00\n",
       Gbk("学生文件第2行" + not_gbk), first},
      // Two-byte characters first read the file as GBK, until the emoji
      // says UTF-8 and the reading starts again.
      {"an emoji in such a row, after a two-byte character",
       "  1001         é        1       19    88.00\n     2        X😀        1       20    80.00\n",
       Gbk("学生文件第2行" + not_gbk), Gbk("  1001        é        1       19    88.00\n")},
      {"a Korean name", "1001 张伟 1 19 88\n\n1002 한국 1 19 80\n", Gbk("学生文件第3行" + not_gbk),
       first},
      // Told only far after a row that does not read: read as UTF-8, the
      // first row already cannot be.
      {"a name GBK cannot hold, read before the file is known to be UTF-8",
       "1 ñ 1 20 80\n2 X y 20 80\n" + Many(10000, "A") + "3 张伟 1 20 80\n",
       Gbk("学生文件第1行" + not_gbk), "(no list)"},
      {"a name too long that GBK cannot hold either",
       "1001 张伟 1 19 88\n1002 一二三四五六七八九十😀 1 19 80\n", Gbk("学生文件第2行" + not_gbk),
       first},
      {"after a byte-order mark, bytes that are no UTF-8",
       kBom + "1001 张伟 1 19 88\n1002 A\xFF\xFE 1 19 80\n", Gbk("学生文件第2行" + not_utf8),
       first},
      {"after a byte-order mark, a lone 0x80, the first byte past ASCII",
       kBom + "1001 张伟 1 19 88\n1002 A\x80 1 19 80\n", Gbk("学生文件第2行" + not_utf8), first},
      {"GBK names saved behind a UTF-8 byte-order mark", kBom + Gbk("1001 张伟 1 19 88\n"),
       Gbk("学生文件第1行" + not_utf8), "(no list)"},
      {"behind a mark, a character GBK lacks before bytes that are no UTF-8",
       kBom + "1001 张伟 1 19 88\n1002 😀 1 19 80\n1003 A\xFF 1 19 80\n",
       Gbk("学生文件第2行" + not_gbk), first},
      {"ten Chinese characters: 20 bytes in GBK", "1001 一二三四五六七八九十 1 19 88\n",
       Gbk("学生文件第1行无法读取，只载入了此前的记录\n"), "(no list)"},
      {"a byte-order mark only", kBom, Gbk("空文件！\n"), "(no list)"},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "1\0 \0",
                   6),
       Gbk("Student_information.txt是UTF-16 "
           "LE编码，无法载入，请用编辑器将其另存为UTF-8或GBK编码\n"),
       "(no list)"},
      {"UTF-16 BE",
       std::string("\xFE\xFF\0"
                   "1",
                   4),
       Gbk("Student_information.txt是UTF-16 "
           "BE编码，无法载入，请用编辑器将其另存为UTF-8或GBK编码\n"),
       "(no list)"},
      {"the first byte of a UTF-16 mark without the second", "\xFF\x41 1 20 80\n",
       Gbk("学生文件第1行无法读取，只载入了此前的记录\n"), "(no list)"},
      {"the other mark's first byte without its second", "\xFE\x41 1 20 80\n",
       Gbk("学生文件第1行无法读取，只载入了此前的记录\n"), "(no list)"},
  };
  for (const Case& c : cases) {
    // Whatever the list was before, a load replaces it.
    PutFile(kTxt, c.file);
    const std::string out = RunSession(MakeList({"7 Old"}) + "1 4 2 0");
    EXPECT_BYTES(c.message, LoadMessage(out)) << c.what;
    EXPECT_BYTES(c.rows, LastPrint(out)) << c.what;
  }
}

// Behind a byte-order mark, a name that does not convert is told as no
// UTF-8 only when its line is seen to be: should the look back over the file
// fail, its line is told as that of a name GBK cannot hold.  A failed read
// is no end of the file either: the character it leaves cut, on the very
// line of the name, is no sign of bytes that are no UTF-8.
TEST_F(Encodings, ALineNotUtf8IsToldOnlyWhenTheFileCouldBeReadAgain) {
  const std::string not_utf8 = "不是UTF-8编码，文件开头却有UTF-8的BOM标记，只载入了此前的记录\n";
  const std::string not_gbk = "的姓名含有GBK无法表示的字符，只载入了此前的记录\n";
  std::string cut = kBom;
  for (int i = 0; i < 5461; ++i) cut += "1 A 1 20 80\n";
  // The look back starts after the mark: 张 stands across its first 64 KiB.
  cut += "12 张\xFF 1 20 80\n";
  struct {
    std::string file;
    std::string line;
  } const cases[] = {{kBom + "1001 A\xFF 1 19 80\n", "学生文件第1行"}, {cut, "学生文件第5462行"}};
  for (const auto& c : cases) {
    PutFile(kTxt, c.file);
    long reads;
    {
      InjectFaults record;
      EXPECT_BYTES(Gbk(c.line + not_utf8), LoadMessage(RunSession("1 4 0"))) << c.line;
      reads = CountCalls(record.calls, "read students");
    }
    // The look back's last piece is the load's last read.
    InjectFaults fault;
    fault.Fail("read students", reads);
    EXPECT_BYTES(Gbk(c.line + not_gbk), LoadMessage(RunSession("1 4 0"))) << c.line;
  }
}

// The look back that finds the line that is no UTF-8 reads the file in
// pieces: a character cut by the end of one is whole in the next.
TEST_F(Encodings, TheLineNotUtf8IsFoundPastACharacterCutBetweenReads) {
  std::string file = kBom;
  for (int i = 0; i < 5461; ++i) file += "1 A 1 20 80\n";
  // The look back starts after the mark: 张 stands across its first 64 KiB.
  file += "12 张 1 20 80\n2 A\xFF 1 20 80\n";
  PutFile(kTxt, file);
  EXPECT_BYTES(
      Gbk("学生文件第5463行不是UTF-8编码，文件开头却有UTF-8的BOM标记，只载入了此前的记录\n"),
      LoadMessage(RunSession("1 4 0")));
}

// However the reads cut the file (a byte-order mark, a character, a
// contradiction of the encoding the first bytes suggested), it reads the
// same.
TEST_F(Encodings, ReadsOfAnySizeReadTheSame) {
  const std::string files[] = {
      kBom + CrLf(kClass),
      kClass,
      "1 é 1 1 1\n2 张伟 1 1 1\n",
      "1 张伟 1 20 80\n" + Gbk("3 王芳 1 20 80\n"),
      Gbk(kClass),
      std::string("\xFF\xFE"
                  "1\0",
                  4),
      std::string("\xFE\xFF\0"
                  "1",
                  4),
  };
  for (const std::string& file : files) {
    const std::string whole = LoadAndPrint(file);
    for (std::size_t bytes = 1; bytes <= 5; ++bytes) {
      InjectFaults faults;
      faults.Shorten("read students", bytes);
      EXPECT_BYTES(whole, LoadAndPrint(file)) << "reads of " << bytes << ": " << Utf8(file);
    }
  }
}

}  // namespace
