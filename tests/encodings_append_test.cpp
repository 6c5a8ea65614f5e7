// Appends keep the students file's encoding: a UTF-8 file gets UTF-8 rows
// (its byte-order mark stays the first thing in it), a GBK file the bytes it
// always got.  And files a spreadsheet saved, with commas between fields.
#include <gtest/gtest.h>

#include <string>

#include "os/os.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kClass =
    "1001 张伟 1 19 88\n"
    "1002 一二三四五六七八九 0 20 59.5\n"
    "1003 阿依古丽·买买提 0 19 75\n";

bool IsUtf8(const std::string& bytes) {
  os::Converter c;
  if (!c.Open("UTF-16LE", "UTF-8")) return false;
  std::string out(bytes.size() * 2 + 2, '\0');
  std::size_t used, made;
  return c.Convert(bytes.data(), bytes.size(), &used, out.data(), out.size(), &made) ==
         os::Converter::Result::kDone;
}

// What the file command said, between the file submenu and the next prompt.
std::string FileMessage(const std::string& out) {
  const std::size_t from = out.rfind(kFileMenu) + kFileMenu.size();
  return out.substr(from, out.find(kPromptOnly, from) - from);
}

class EncodingsAppend : public InTempDir {};

// The same records appended to a file and to its GBK twin, by a session that
// did not load the file (the append tells the encoding itself) and by one
// that loaded it first (the append takes the encoding the load told).
TEST_F(EncodingsAppend, RowsTakeTheFilesEncodingAndReloadAsTheGbkTwins) {
  const std::string typed_list =
      MakeList({Gbk("2001 李雷").c_str(), "1001 Other", Gbk("2002 阿依古丽·买买提").c_str()});
  const std::string inserted = "3 2 " + Gbk("2001 李雷 1 20 80 3 2 2002 阿依古丽·买买提 1 20 80 ");
  struct Case {
    const char* what;
    std::string file;
    std::string twin;  // the same records in GBK
    bool utf8;
  };
  const std::string no_break = kBom + kClass.substr(0, kClass.size() - 1);
  const Case cases[] = {
      {"UTF-8", kClass, Gbk(kClass), true},
      {"UTF-8 with a byte-order mark", kBom + kClass, Gbk(kClass), true},
      {"a byte-order mark, no final line break", no_break, Gbk(no_break.substr(3)), true},
      {"a byte-order mark only", kBom, "", true},
      {"GBK", Gbk(kClass), Gbk(kClass), false},
      {"GBK that looks like two-byte UTF-8", Gbk("1 娄锚 1 20 80\n"), Gbk("1 娄锚 1 20 80\n"),
       false},
      {"ASCII", "1001 Li 1 19 88\n", "1001 Li 1 19 88\n", false},
  };
  for (const Case& c : cases) {
    for (const std::string& session : {typed_list + "8 2 0", "1 4 " + inserted + "8 2 0"}) {
      PutFile(kTxt, c.twin);
      RunSession(session);
      const std::string twin_after = *GetFile(kTxt);
      const std::string rows = twin_after.substr(c.twin.size());
      ASSERT_FALSE(rows.empty()) << c.what;
      PutFile(kTxt, c.file);
      const std::string out = RunSession(session);
      const std::string after = *GetFile(kTxt);
      EXPECT_BYTES(c.file + (c.utf8 ? Utf8(rows) : rows), after) << c.what << ", " << session;
      if (c.utf8) {
        EXPECT_TRUE(IsUtf8(after)) << c.what;
        EXPECT_EQ(CountOf(after, kBom), c.file.starts_with(kBom) ? 1u : 0u) << c.what;
      }
      // Loaded again, it shows what the GBK twin shows.
      PutFile(kTxt, twin_after);
      const std::string twin_shows = LastPrint(RunSession("1 4 2 0"));
      PutFile(kTxt, after);
      EXPECT_BYTES(twin_shows, LastPrint(RunSession("1 4 2 0"))) << c.what;
    }
  }
}

TEST_F(EncodingsAppend, WhatCannotBeWrittenInTheFilesEncodingIsRefusedWhole) {
  const std::string no_gbk =
      Gbk("学号为3001的记录的姓名不是有效的GBK文字，无法写入UTF-8编码的学生文件，未追加任何记录\n");
  struct Case {
    const char* what;
    std::string file;
    std::string list;
    std::string message;
    std::string file_after;
  };
  // Names typed into a pipe are bytes: these are no GBK text.
  const std::string bad_names =
      MakeList({"1001 \xFF\xFF", "2999 Ok", "3001 A\x81\x30", "3002 \xD5"});
  std::string utf8_late = "1 ñ 1 20 80\n2 X y 20 80\n";
  while (utf8_late.size() < (2u << 16)) utf8_late += "3 A 1 20 80\n";
  utf8_late += "4 张伟 1 20 80\n";
  const Case cases[] = {
      {"UTF-8: the first appended record without a UTF-8 name is named", kClass, bad_names, no_gbk,
       kClass},
      {"UTF-8: a record skipped for its number needs no UTF-8 name", kClass,
       MakeList({"1001 \xFF\xFF", "2999 Ok"}), "", kClass + R("2999", "Ok")},
      {"GBK: the bytes go in as they are", Gbk(kClass), bad_names, "",
       Gbk(kClass) + R("2999", "Ok") + R("3001", "A\x81\x30") + R("3002", "\xD5")},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "1\0",
                   4),
       MakeList({"1 A"}),
       Gbk("Student_information.txt是UTF-16 "
           "LE编码，未追加任何记录，请用编辑器将其另存为UTF-8或GBK编码\n"),
       std::string("\xFF\xFE"
                   "1\0",
                   4)},
      {"UTF-16 BE",
       std::string("\xFE\xFF\0"
                   "1",
                   4),
       MakeList({"1 A"}),
       Gbk("Student_information.txt是UTF-16 "
           "BE编码，未追加任何记录，请用编辑器将其另存为UTF-8或GBK编码\n"),
       std::string("\xFE\xFF\0"
                   "1",
                   4)},
      {"a name GBK cannot hold in the file", "1001 张伟 1 19 88\n1002 笑😀 1 19 80\n",
       MakeList({"1 A"}), Gbk("学生文件第2行的姓名含有GBK无法表示的字符，未追加任何记录\n"),
       "1001 张伟 1 19 88\n1002 笑😀 1 19 80\n"},
      // The row that does not read comes long before the character that
      // makes the file UTF-8; read as UTF-8, the first row already cannot be.
      {"a name GBK cannot hold, read before the file is known to be UTF-8", utf8_late,
       MakeList({"4 A"}), Gbk("学生文件第1行的姓名含有GBK无法表示的字符，未追加任何记录\n"),
       utf8_late},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, c.file);
    const std::string out = RunSession(c.list + "8 2 0");
    EXPECT_BYTES(c.message, FileMessage(out)) << c.what;
    EXPECT_BYTES(c.file_after, *GetFile(kTxt)) << c.what;
    EXPECT_EQ(ListDir(), std::string(kTxt) + " ") << c.what << ": no journal left";
  }
  // Emptying a UTF-8 file empties it, mark and all.
  PutFile(kTxt, kBom + kClass);
  RunSession("8 3 0");
  EXPECT_BYTES("", *GetFile(kTxt));
}

// A load that read the file as GBK until a character of three bytes said
// UTF-8, and read it again: the append after it knows the numbers of the
// second reading only, not those of rows the first one saw cut short at the
// read where it stopped.
TEST_F(EncodingsAppend, AfterALoadThatReadTheFileTwiceItsNumbersAreThoseOfTheSecondReading) {
  // Reads of 12 bytes: the first ends within the number 23456.
  const std::string file = "1 é 1 1 1\n23456 张伟 1 1 1\n";
  PutFile(kTxt, file);
  // Old enough for the load's numbers to be kept, and the append to use them.
  WaitPastTheStampsResolution();
  {
    InjectFaults faults;
    faults.Shorten("read students", 12);
    RunSession("1 4 3 2 2 B 1 20 80 3 2 23456 C 1 20 80 8 2 0");
  }
  EXPECT_BYTES(file + "     2         B        1       20    80.00\n", *GetFile(kTxt));
}

// A spreadsheet's file separates fields with commas: the record is reported
// at the line where it starts, with a word on how fields are separated.
TEST_F(EncodingsAppend, CommasGetAWordOnSeparatorsAtTheLineTheRecordStarts) {
  const std::string commas = "行无法读取（各字段之间应以空格分隔，而不是逗号），";
  struct Case {
    const char* what;
    std::string file;
    std::string loading;  // what loading says; appending says the same ending otherwise
    std::string appending;
  };
  const Case cases[] = {
      {"no header", Gbk("1001,张伟,1,19,88\r\n1002,李四,0,20,59\r\n"),
       Gbk("学生文件第1" + commas + "只载入了此前的记录\n"),
       Gbk("学生文件第1" + commas + "未追加任何记录\n")},
      {"a header", Gbk("学号,姓名,性别,年龄,成绩\r\n1001,张伟,1,19,88\r\n"),
       Gbk("学生文件第1" + commas + "只载入了此前的记录\n"),
       Gbk("学生文件第1" + commas + "未追加任何记录\n")},
      {"UTF-8, after good rows", "1 A 1 20 80\n\n2,张伟,1,19,88\n3,李四,0,20,59\n",
       Gbk("学生文件第3" + commas + "只载入了此前的记录\n"),
       Gbk("学生文件第3" + commas + "未追加任何记录\n")},
      {"the line's one comma its first byte: a row of two cells, the first empty",
       Gbk("1 A 1 20 80\n,张伟\n"), Gbk("学生文件第2" + commas + "只载入了此前的记录\n"),
       Gbk("学生文件第2" + commas + "未追加任何记录\n")},
      {"a zero byte before the comma", Gbk("1 A 1 20 80\n") + std::string("x\0,y\n", 5),
       Gbk("学生文件第2" + commas + "只载入了此前的记录\n"),
       Gbk("学生文件第2" + commas + "未追加任何记录\n")},
      {"a record starting on one line, failing on the next", "1 A 1 20 80\n2 B 1\n20 x\n3,C\n",
       Gbk("学生文件第2行无法读取，只载入了此前的记录\n"),
       Gbk("学生文件第2行无法读取，未追加任何记录\n")},
      {"old CR-only lines: a comma on the line after the record's is not its own",
       "1 A x 20 80\r2,B,1,20,80\r", Gbk("学生文件第1行无法读取，只载入了此前的记录\n"),
       Gbk("学生文件第1行无法读取，未追加任何记录\n")},
      {"a comma inside a name that reads is a name", "1 A,B 1 20 80\n", "", ""},
      // The look for a comma stops as far ahead as a reader may look: 8 KiB.
      {"a comma as far ahead as a reader looks", "1 A 1 20 80\n" + std::string(8191, 'x') + ",y\n",
       Gbk("学生文件第2" + commas + "只载入了此前的记录\n"),
       Gbk("学生文件第2" + commas + "未追加任何记录\n")},
      {"a comma one byte further", "1 A 1 20 80\n" + std::string(8192, 'x') + ",y\n",
       Gbk("学生文件第2行无法读取，只载入了此前的记录\n"),
       Gbk("学生文件第2行无法读取，未追加任何记录\n")},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, c.file);
    const std::string out = RunSession("1 4 0");
    const std::size_t from = out.rfind(kBuildMenu) + kBuildMenu.size();
    EXPECT_BYTES(c.loading, out.substr(from, out.find(kPromptOnly, from) - from)) << c.what;
    EXPECT_BYTES(c.appending, FileMessage(RunSession(MakeList({"9 Z"}) + "8 2 0"))) << c.what;
  }
}

}  // namespace
