// What a person at the terminal typed or corrected is saved, or they are
// told before it is lost: a quit that would lose records asks first, naming
// them, and an append keeps the form the file had, across a clear too.
// Sessions without a terminal keep every byte they had.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

const std::string kPrompt = Gbk("请输入菜单序列:");
const std::string kQuitAgain = Gbk("；再输入0即退出，不保存\n");

std::string Unsaved(long records, const std::string& numbers, long gone = 0) {
  std::string line = "链表中有" + std::to_string(records) + "条记录不在学生文件中：学号" + numbers;
  if (gone > 0) line += "；另有" + std::to_string(gone) + "条删除的记录仍在学生文件中";
  return Gbk(line);
}
std::string OnlyGone(long gone) {
  return Gbk("链表中删除的" + std::to_string(gone) + "条记录仍在学生文件中");
}

std::string CrLf(const std::string& lf) {
  std::string out;
  for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

class Saves : public InTempDir {};

// A person typing is asked at the first 0 that would lose records, and a 0
// right after it ends the session; anything else between goes on, and the
// next 0 asks again.  The question names the records the file lacks, in
// list order, and counts those deleted from the list that the file still
// has.  Standard output is the pipe's up to the question; after it only
// the main prompt comes again.
TEST_F(Saves, AQuitThatWouldLoseRecordsAsksOnceNamingThem) {
  const std::string two = R("1", "A") + R("2", "B");
  struct Case {
    const char* what;
    std::string students;  // "" for none
    std::string session;   // up to the first 0
    std::string then;      // what is typed after it
    std::string asked;     // the question's line, "" for none
    std::string after;     // the status lines after it
  } const cases[] = {
      {"typed into an empty directory", "", MakeList({"1001 Zhang", "1002 Li"}), "0",
       Unsaved(2, "1001、1002"), ""},
      {"more than three are named by the first three", "", MakeList({"5 A", "3 B", "4 C", "1 D"}),
       "0", Unsaved(4, "5、3、4等"), ""},
      {"one corrected after a load", two, "1 4 4 2 1 3 2 1 A 1 20 95 ", "0", Unsaved(1, "1", 1),
       ""},
      {"one deleted after a load", two, "1 4 4 2 2 ", "0", OnlyGone(1), ""},
      {"a number typed twice and appended: the second is lost", "",
       MakeList({"1001 Zhang", "1001 Li"}) + "8 2 ", "0", Unsaved(1, "1001"), ""},
      // A record named is no longer lacking: its copy, which the file holds,
      // is not named for it.  In both orders, as the hashes sort either way.
      {"a saved record typed again as it is, then a new one: the copy is not named", "",
       MakeList({"1001 Zhang"}) + "8 2 3 1 1001 Zhang 1 20 80 2 3 1 5 N 1 20 80 3 ", "0",
       Unsaved(2, "1001、5"), ""},
      {"the same the other way round", "",
       MakeList({"5 N"}) + "8 2 3 1 5 N 1 20 80 2 3 1 1001 Zhang 1 20 80 3 ", "0",
       Unsaved(2, "5、1001"), ""},
      {"saved: no question", "", MakeList({"1 A"}) + "8 2 ", "", "", ""},
      {"loaded and sorted: no question", two, "1 4 9 ", "", "", ""},
      {"another choice goes on, and the next 0 asks again", "", MakeList({"1 A"}), "2 0 0",
       Unsaved(1, "1"), ""},
      {"the input ends after the question: the line of the end", "", MakeList({"1 A"}), "",
       Unsaved(1, "1"), status::kUnsaved},
  };
  for (const Case& c : cases) {
    auto start = [&] {
      std::remove(kTxt);
      if (!c.students.empty()) PutFile(kTxt, c.students);
    };
    start();
    const std::string plain = RunSession(c.session + "0");
    start();
    const AtTerminal got =
        RunSessionAtTerminal(c.session + "0 " + c.then, TerminalOptions{false, true});
    const std::size_t question = c.asked.empty() ? std::string::npos : got.status.find(c.asked);
    if (c.asked.empty()) {
      EXPECT_EQ(got.out, plain) << c.what;
      EXPECT_EQ(got.status.find(Gbk("再输入0")), std::string::npos) << c.what << Utf8(got.status);
      continue;
    }
    ASSERT_NE(question, std::string::npos) << c.what << "\n" << Utf8(got.status);
    EXPECT_EQ(
        got.status.substr(question),
        c.asked + kQuitAgain + (c.then == "2 0 0" ? c.asked + kQuitAgain : std::string()) + c.after)
        << c.what;
    // What standard output had by the question is the pipe's whole session.
    EXPECT_EQ(got.out.substr(0, plain.size()), plain) << c.what;
    if (c.then == "0") {
      EXPECT_EQ(got.out.substr(plain.size()), kPrompt + "\n") << c.what;
    }
  }
}

// A record corrected in any one field, by as little as a byte, is no longer
// the file's: the quit asks, naming it.  And the same record typed again as
// it was is the file's still.
TEST_F(Saves, ACorrectionOfAnyFieldIsUnsaved) {
  const struct {
    const char* what;
    const char* name;   // record 1's name in the file
    const char* typed;  // record 1 as it is typed again
    bool asks;
  } cases[] = {
      {"the name's first byte", "A", "1 C 1 20 80", true},
      {"a byte more in the name", "A", "1 AB 1 20 80", true},
      {"the name's ninth byte", "AAAAAAAAB", "1 AAAAAAAAA 1 20 80", true},
      {"the sex", "A", "1 A 0 20 80", true},
      {"the age", "A", "1 A 1 21 80", true},
      {"the score", "A", "1 A 1 20 80.5", true},
      {"nothing", "A", "1 A 1 20 80", false},
  };
  for (const auto& c : cases) {
    PutFile(kTxt, R("1", c.name) + R("2", "B"));
    const AtTerminal got =
        RunSessionAtTerminal("1 4 4 2 1 3 2 " + std::string(c.typed) + " 0 ", {.typed = true});
    EXPECT_EQ(got.status.find(Unsaved(1, "1", 1)) != std::string::npos, c.asks) << c.what << "\n"
                                                                                << Utf8(got.status);
  }
}

// Without a person typing (a script feeding the terminal's standard error
// its input from a pipe), the first 0 ends the session as it always has.
TEST_F(Saves, InputThatIsNotTypedQuitsAtTheFirstZero) {
  const std::string session = MakeList({"1 A"}) + "0 2 0";
  const AtTerminal got = RunSessionAtTerminal(session);
  EXPECT_EQ(got.out, RunSession(session));
  EXPECT_EQ(got.status, Gbk("新链表共有1条记录\n") + status::kUnsaved);
}

// At a terminal an append writes the rows as the file has them: in its
// encoding, a clear by this session notwithstanding, and ending in its own
// line ends; a pipe session writes GBK rows ending in LF, as ever.
TEST_F(Saves, AnAppendKeepsTheFilesFormAcrossAClear) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Form {
    const char* what;
    std::string file;      // the file's rows before: 刘德华's, in its form
    std::string appended;  // 张伟's row as it is then written
  } const forms[] = {
      {"GBK, LF", Gbk("1 刘德华 1 20 80\n"), R("2", Gbk("张伟"))},
      {"GBK, CR LF", Gbk("1 刘德华 1 20 80\r\n"), CrLf(R("2", Gbk("张伟")))},
      {"UTF-8, LF", "1 刘德华 1 20 80\n", Utf8(R("2", Gbk("张伟")))},
      {"UTF-8, CR LF", "1 刘德华 1 20 80\r\n", CrLf(Utf8(R("2", Gbk("张伟"))))},
      {"UTF-8 with a mark, LF", bom + "1 刘德华 1 20 80\n", Utf8(R("2", Gbk("张伟")))},
      {"UTF-8 with a mark, CR LF", bom + "1 刘德华 1 20 80\r\n", CrLf(Utf8(R("2", Gbk("张伟"))))},
  };
  const std::string typed = "1 2\n2 " + Gbk("张伟") + " 1 20 80\n0\n";
  for (const Form& f : forms) {
    const bool marked = f.file.rfind(bom, 0) == 0;
    // Appended to, and appended to once this session has emptied it.
    PutFile(kTxt, f.file);
    RunSessionAtTerminal(typed + "8 2 0");
    EXPECT_BYTES(f.file + f.appended, *GetFile(kTxt)) << f.what;
    PutFile(kTxt, f.file);
    RunSessionAtTerminal(typed + "8 3 8 2 0");
    EXPECT_BYTES((marked ? bom : "") + f.appended, *GetFile(kTxt)) << f.what << ", cleared";
    // Emptied by another session: nothing is known of what it was.
    PutFile(kTxt, "");
    RunSessionAtTerminal(typed + "8 2 0");
    EXPECT_BYTES(R("2", Gbk("张伟")), *GetFile(kTxt)) << f.what << ", empty";
    // Without a terminal, as ever.
    PutFile(kTxt, f.file);
    RunSession(typed + "8 3 8 2 0");
    EXPECT_BYTES(R("2", Gbk("张伟")), *GetFile(kTxt)) << f.what << ", piped";
  }
}

// The line break put before the first row where the file's last byte is no
// white space is the file's own line end too; the line ends are judged by
// the file's last line break, and a file without one gets LF.
TEST_F(Saves, TheFirstRowsLineBreakIsTheFilesOwn) {
  struct Case {
    const char* what;
    std::string file;
    std::string after;  // what follows the file's bytes
  } const cases[] = {
      {"CR LF, no final line break", "1 A 1 20 80\r\n2 B 1 20 80", "\r\n" + CrLf(R("3", "C"))},
      {"LF, no final line break", "1 A 1 20 80\n2 B 1 20 80", "\n" + R("3", "C")},
      {"one line, no line break", "1 A 1 20 80", "\n" + R("3", "C")},
      {"LF rows, the last ending in CR LF", "1 A 1 20 80\n2 B 1 20 80\r\n", CrLf(R("3", "C"))},
      {"CR LF rows, the last ending in LF", "1 A 1 20 80\r\n2 B 1 20 80\n", R("3", "C")},
      {"CR LF beyond 4096 bytes of one long last line",
       "1 A 1 20 80\r\n2 B 1 20 80" + std::string(5000, ' '), R("3", "C")},
      {"the LF of a CR LF the first of the last 4096 bytes, the CR before them",
       "1 A 1 20 80\r\n" + std::string(4095, ' '), CrLf(R("3", "C"))},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, c.file);
    RunSessionAtTerminal(MakeList({"3 C"}) + "8 2 0");
    EXPECT_BYTES(c.file + c.after, *GetFile(kTxt)) << c.what;
  }
}

}  // namespace
