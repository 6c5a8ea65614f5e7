// Status lines, in-process: what each file command, a number that does
// nothing and the end of a session with changes not saved tell the person at
// the terminal, where each line comes on the screen, and that none of it
// changes a byte of standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

#include "console/output.h"
#include "console/status.h"

namespace {

using namespace want;

class StatusLines : public InTempDir {
 protected:
  // The full path of `name` in the test's directory.
  static std::string Full(const std::string& name) {
    return (std::filesystem::canonical(".") / name).string();
  }
  static std::string Dir() { return std::filesystem::canonical(".").string(); }
};

// A status line and the output it follows at once: the first `after` past
// the line before it; "" for the very end of the output.  What follows the
// line when it is not at the end: the main prompt, but for a line said in
// the middle of a build.
struct Placed {
  std::string after;
  std::string line;
  std::string before = kPromptOnly;
};

// Standard output with each line placed where it is due; also checks that
// a line placed in the middle comes just before what it is due before.
std::string Screen(const std::string& out, const std::vector<Placed>& lines,
                   const std::string& what) {
  std::string screen;
  std::size_t from = 0;
  for (const Placed& p : lines) {
    std::size_t at = out.size();
    if (!p.after.empty()) {
      at = out.find(p.after, from);
      if (at == std::string::npos) {
        ADD_FAILURE() << what << ": the output lacks " << Utf8(p.after);
        return screen;
      }
      at += p.after.size();
      EXPECT_EQ(out.compare(at, p.before.size(), p.before), 0)
          << what << ": not followed by " << Utf8(p.before) << ": " << Utf8(p.line);
    }
    screen += out.substr(from, at - from) + p.line;
    from = at;
  }
  return screen + out.substr(from);
}

void Start(const std::optional<std::string>& students) {
  std::remove(kTxt);
  std::remove(kCsv);
  if (students) PutFile(kTxt, *students);
}

// Each file command, and a main-menu number that does nothing, says what it
// did in one line, right before the next prompt; the screen shows nothing
// else that standard output does not.  The lists are built by typing, which
// says its own lines (typing_test.cpp tests them).
TEST_F(StatusLines, EachCommandSaysWhatItDidWhereItDid) {
  const std::string two = R("1", "A") + R("2", "B");
  const std::string txt = Full(kTxt);
  const std::string csv = Full(kCsv);
  struct Case {
    const char* what;
    std::optional<std::string> students;
    std::string input;
    std::vector<Placed> lines;
  } const cases[] = {
      {"a load names the file and counts its records",
       two,
       "1 4 0",
       {{kBuildMenu, status::Loaded(txt, 2)}}},
      {"a load of an empty file loads no record",
       "",
       "1 4 0",
       {{Gbk("空文件！\n"), status::Loaded(txt, 0)}}},
      {"a load without the file names the directory it looked in",
       std::nullopt,
       MakeList({"1 A"}) + "1 4 0",
       {{kEntry + kId, status::Built(1)}, {Gbk("找不到文件\n"), status::NotFound(Dir())}}},
      {"a load cut short by a bad line counts the records before it",
       R("1", "A") + "x y\n",
       "1 4 0",
       {{Gbk("学生文件第2行无法读取，只载入了此前的记录\n"), status::Loaded(txt, 1)}}},
      {"a UTF-16 file is not read: nothing is loaded",
       std::string("\xFF\xFE"
                   "1\0 \0",
                   6),
       MakeList({"1 A"}) + "1 4 0",
       {{kEntry + kId, status::Built(1)},
        {Gbk("Student_information.txt是UTF-16 "
             "LE编码，无法载入，请用编辑器将其另存为UTF-8或GBK编码\n"),
         status::NothingLoaded(txt)}}},
      {"an export counts its rows, names its file, and sends saving to 8 2",
       std::nullopt,
       MakeList({"1 A", "2 B"}) + "8 1 0",
       {{kEntry + kId + kId, status::Built(2)},
        {kFileMenu, status::Exported(2, csv)},
        {"", status::kUnsaved}}},
      {"an append that skips nothing",
       R("7", "G"),
       MakeList({"1 A", "2 B"}) + "8 2 0",
       {{kEntry + kId + kId, status::Built(2)}, {kFileMenu, status::Appended(txt, 2)}}},
      {"an append that skips a changed record and a repeat tells them apart",
       R("1", "A"),
       MakeList({"1 Z", "2 B", "2 C"}) + "8 2 0",
       {{kEntry + kId + kId, status::SameOldFirst(2, "B"), kId},
        {kId, status::Built(3)},
        {kFileMenu, status::Appended(txt, 1, status::Skipped().Changed(1, "1").Repeated(1, "2"))},
        {"", status::kUnsaved}}},
      {"a changed record is named and sends saving to 8 3 8 2",
       R("1", "A"),
       MakeList({"1 Z", "2 B"}) + "8 2 0",
       {{kEntry + kId + kId, status::Built(2)},
        {kFileMenu, status::Appended(txt, 1, status::Skipped().Changed(1, "1"))},
        {"", status::kUnsaved}}},
      {"an append with nothing new: the rows are the file's",
       two,
       "1 4 8 2 0",
       {{kBuildMenu, status::Loaded(txt, 2)},
        {kFileMenu, status::Appended(txt, 0, status::Skipped().Same(2))}}},
      {"a number typed twice into an empty file: saved once, and never as the second",
       std::nullopt,
       MakeList({"1001 Zhang", "1001 Li"}) + "8 2 0",
       {{kEntry + kId, status::SameOldFirst(1001, "Zhang"), kId},
        {kId, status::Built(2)},
        {kFileMenu, status::Appended(txt, 1, status::Skipped().Repeated(1, "1001"))},
        {"", status::kUnsaved}}},
      {"the same record typed twice is saved by its one row",
       std::nullopt,
       MakeList({"1001 Zhang", "1001 Zhang"}) + "8 2 0",
       {{kEntry + kId, status::SameOldFirst(1001, "Zhang"), kId},
        {kId, status::Built(2)},
        {kFileMenu, status::Appended(txt, 1, status::Skipped().Same(1))}}},
      {"a score corrected in its last decimal is another record",
       R("1", "A"),
       MakeList({"1 A 1 20 80.01"}) + "8 2 0",
       {{kEntry + kId, status::Built(1)},
        {kFileMenu, status::Appended(txt, 0, status::Skipped().Changed(1, "1"))},
        {"", status::kUnsaved}}},
      {"a record whose row is the file's is the file's: a sex by its remainder, two decimals",
       R("1", "A"),
       MakeList({"1 A 3 20 80.001"}) + "8 2 0",
       {{kEntry + kId, status::Built(1)},
        {kFileMenu, status::Appended(txt, 0, status::Skipped().Same(1))}}},
      {"more than three numbers are named by the first three in list order",
       R("9", "A") + R("8", "A") + R("7", "A") + R("6", "A"),
       MakeList({"9 B", "7 B", "8 B", "6 B", "6 C"}) + "8 2 0",
       {{kEntry + kId + kId + kId + kId, status::SameOldFirst(6, "B"), kId},
        {kId, status::Built(5)},
        {kFileMenu,
         status::Appended(txt, 0, status::Skipped().Changed(4, "9、7、8等").Repeated(1, "6"))},
        {"", status::kUnsaved}}},
      {"an append of the empty list",
       std::nullopt,
       "8 2 0",
       {{kFileMenu, status::Appended(txt, 0)}}},
      {"an append refused says only why",
       "x\n",
       MakeList({"1 A"}) + "8 2 0",
       {{kEntry + kId, status::Built(1)}, {"", status::kUnsaved}}},
      {"a clear says the file is empty now", two, "8 3 0", {{kFileMenu, status::Cleared(txt)}}},
      {"numbers that do nothing list the choices; -1, 9 (which sorts) and submenus' do not",
       std::nullopt,
       "10 -1 9 -2 8 5 2147483647 99999999999 0",
       {{kAsk, status::NoSuchChoice(10)},
        {kMenu + kAsk, status::Sorted(0)},
        {kAsk, status::NoSuchChoice(-2)},
        {kFileMenu + kAsk, status::NoSuchChoice(2147483647)}}},
  };
  for (const Case& c : cases) {
    Start(c.students);
    const std::string plain = RunSession(c.input);
    Start(c.students);
    AtTerminal got = RunSessionAtTerminal(c.input);
    EXPECT_BYTES(plain, got.out) << c.what;
    std::string lines;
    for (const Placed& p : c.lines) lines += p.line;
    EXPECT_BYTES(lines, got.status) << c.what;
    EXPECT_BYTES(Screen(got.out, c.lines, c.what), got.screen) << c.what;
  }
}

// A directory in place of the students file is no file to read: the load
// finds none, and the line names it, says why, and that the list is empty
// now.
TEST_F(StatusLines, AFileThatDoesNotOpenIsNamed) {
  std::filesystem::create_directory(kTxt);
  AtTerminal got = RunSessionAtTerminal(MakeList({"1 A"}) + "1 4 0");
  EXPECT_NE(got.out.find(kBuildMenu + Gbk("找不到文件\n") + kAsk), std::string::npos)
      << Utf8(got.out);
  EXPECT_BYTES(status::Built(1) + refused::NotRegular(Full(kTxt)) + refused::kListEmpty,
               got.status);
}

// A file there that fails to open (an I/O error) is named as one that could
// not be read, the list empty now.
TEST_F(StatusLines, AFileThatFailsToOpenIsNamedAsNotRead) {
  PutFile(kTxt, R("1", "A"));
  AtTerminal got;
  {
    InjectFaults fault;
    fault.Fail("open students");
    got = RunSessionAtTerminal(MakeList({"1 A"}) + "1 4 0");
  }
  EXPECT_NE(got.out.find(kBuildMenu + Gbk("找不到文件\n") + kAsk), std::string::npos)
      << Utf8(got.out);
  EXPECT_BYTES(status::Built(1) + status::NotRead(Full(kTxt)), got.status);
}

// At 0 or at the end of the input, one line when the list's records differ
// from those it had when last loaded or saved with 8 2; a sort changes no
// record, and a list put back as it was has no change to lose.
TEST_F(StatusLines, TheEndSaysWhenChangesAreNotSaved) {
  const std::string two = R("2", "B") + R("1", "A");
  const std::string put_back = "3 2 1 A 1 20 80 ";
  const std::string long_name = "1 ABCDEFGHIJKLMNOPQRS 1 20 80\n";
  struct Case {
    const char* what;
    std::optional<std::string> students;
    std::string input;
    bool unsaved;
  } const cases[] = {
      {"nothing done", std::nullopt, "0", false},
      {"typed and ended", std::nullopt, MakeList({"1 A"}) + "0", true},
      {"typed, then the input ends", std::nullopt, MakeList({"1 A"}), true},
      {"the input ends in the middle of typing", std::nullopt, "1 2\n1 A 1 20 80\n", true},
      {"typed and saved", std::nullopt, MakeList({"1 A"}) + "8 2 0", false},
      {"typed, saved, then one more inserted", std::nullopt,
       MakeList({"1 A"}) + "8 2 3 2 5 E 1 20 80 0", true},
      {"typed and only exported", std::nullopt, MakeList({"1 A"}) + "8 1 0", true},
      {"loaded", two, "1 4 0", false},
      {"loaded and sorted", two, "1 4 9 0", false},
      {"loaded, one deleted", two, "1 4 4 2 1 0", true},
      {"loaded, one deleted and put back as it was", two, "1 4 4 2 1 " + put_back + "0", false},
      {"loaded, one put back with another score", two, "1 4 4 2 1 3 2 1 A 1 20 95 0", true},
      // Each field counts, every byte of the name included.
      {"loaded, one put back with another sex", two, "1 4 4 2 1 3 2 1 A 0 20 80 0", true},
      {"loaded, one put back with another age", two, "1 4 4 2 1 3 2 1 A 1 21 80 0", true},
      {"loaded, one put back with another number", two, "1 4 4 2 1 3 2 3 A 1 20 80 0", true},
      {"a name changed in its eighth byte", long_name,
       "1 4 4 2 1 3 2 1 ABCDEFGXIJKLMNOPQRS 1 20 80 0", true},
      {"a name changed in its ninth byte", long_name,
       "1 4 4 2 1 3 2 1 ABCDEFGHXJKLMNOPQRS 1 20 80 0", true},
      {"a name changed in its last byte", long_name,
       "1 4 4 2 1 3 2 1 ABCDEFGHIJKLMNOPQRX 1 20 80 0", true},
      // Repeats count: two of one record are not none.
      {"loaded, a record twice, destroyed", R("1", "A") + R("1", "A"), "1 4 7 0", true},
      {"loaded, corrected, then 8 2, which skipped it: the file keeps the old score", two,
       "1 4 4 2 1 3 2 1 A 1 20 95 8 2 0", true},
      {"loaded, corrected, then 8 3 8 2, which saved it", two,
       "1 4 4 2 1 3 2 1 A 1 20 95 8 3 8 2 0", false},
      {"a number typed twice and saved: the second is not", std::nullopt,
       MakeList({"1 A", "1 B"}) + "8 2 0", true},
      {"a number typed twice, saved, the second deleted, saved again", std::nullopt,
       MakeList({"1 A", "1 B"}) + "8 2 4 1 2 8 2 0", false},
      {"a loaded file's repeated rows appended again are the file's", R("1", "A") + R("1", "A"),
       "1 4 8 2 0", false},
      {"loaded and destroyed", two, "1 4 7 0", true},
      {"the empty list destroyed", std::nullopt, "7 0", false},
      {"loaded, then an empty list built", two, "1 4 1 2 0 0", true},
      {"loaded, then the file emptied", two, "1 4 8 3 0", true},
      {"loaded, the file emptied, the list saved again", two, "1 4 8 3 8 2 0", false},
      {"typed, then a load without the file empties the list", std::nullopt,
       MakeList({"1 A"}) + "1 4 0", false},
      {"a record refused", std::nullopt, "3 2 1 A x 0", false},
      {"a deletion of a number not there", two, "1 4 4 2 9 0", false},
      {"an append refused", "x\n", MakeList({"1 A"}) + "8 2 0", true},
  };
  for (const Case& c : cases) {
    Start(c.students);
    const std::string plain = RunSession(c.input);
    Start(c.students);
    AtTerminal got = RunSessionAtTerminal(c.input);
    EXPECT_BYTES(plain, got.out) << c.what;
    const std::size_t at = got.status.find(status::kUnsaved);
    EXPECT_EQ(at != std::string::npos, c.unsaved) << c.what << "\n" << Utf8(got.status);
    if (at != std::string::npos) {
      // The last thing on the screen, after everything standard output got.
      const std::string tail = got.out.substr(got.out.size() - 8) + status::kUnsaved;
      EXPECT_EQ(got.screen.compare(got.screen.size() - tail.size(), tail.size(), tail), 0)
          << c.what << "\n"
          << Utf8(got.screen);
    }
  }
}

// Standard error that takes no byte: standard output and both files are
// exactly as without status lines.
TEST_F(StatusLines, AStandardErrorThatFailsChangesNothingElse) {
  const std::string session = "1 4 12 " + MakeList({"3 C", "1 Z"}) + "8 1 8 2 1 4 8 3 8 2 9 0";
  Start(R("1", "A"));
  const std::string plain = RunSession(session);
  const auto txt = GetFile(kTxt);
  const auto csv = GetFile(kCsv);
  Start(R("1", "A"));
  AtTerminal got = RunSessionAtTerminal(session, true);
  EXPECT_EQ(got.status, "");
  EXPECT_BYTES(plain, got.out);
  EXPECT_EQ(GetFile(kTxt), txt);
  EXPECT_EQ(GetFile(kCsv), csv);
}

// A text given fewer pieces than it has places keeps the places left as they
// stand, and reads nothing beyond the pieces it was given.
TEST(FilledTexts, PlacesBeyondThePiecesGivenStayAsTheyAre) {
  const std::string name = Gbk("学生.txt");
  const StatusArg pieces[] = {StatusArg(name), StatusArg(3LL)};
  const struct {
    std::size_t given;
    std::string shown;
  } cases[] = {
      {2, "已从学生.txt载入3条记录"},
      {1, "已从学生.txt载入{}条记录"},
      {0, "已从{}载入{}条记录"},
  };
  for (const auto& c : cases) {
    Output out;
    const text::Id ids[] = {text::kStatusLoaded};
    WriteFilled(out, ids, std::span<const StatusArg>(pieces, c.given));
    EXPECT_EQ(Utf8(out.collected()), c.shown) << c.given << " given";
  }
}

}  // namespace
