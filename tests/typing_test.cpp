// What a person typing at a terminal gets on top of what a pipe gets, in
// process: the full-width forms of a Chinese input method read as meant; the
// status lines of the list commands, of a number typed twice (checked
// against what an append then writes) and the help for typing, each where
// it belongs on the screen; and standard output, with the files, byte for
// byte what it is without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

class Typing : public InTempDir {};

// Removes both files, so that a session starts from none.
void NoFiles() {
  std::remove(kTxt);
  std::remove(kCsv);
}

// A session typed with the full-width forms reads as its ASCII twin piped:
// the same output and the same files.  Piped, the full-width forms are what
// they always were (no number, one name), so the output differs.
TEST_F(Typing, FullWidthFormsReadAsTheirAsciiForms) {
  struct Case {
    const char* what;
    std::string typed;  // UTF-8
    std::string ascii;  // UTF-8
  } const cases[] = {
      {"a whole record parted by ideographic spaces, and the menu numbers",
       "１　２\n1001　张伟　1　19　88.5\n０\n２　８　２　０",
       "1 2\n1001 张伟 1 19 88.5\n0\n2 8 2 0"},
      {"full-width digits, signs and point in every number",
       "１ １\n１００１ 张伟 １ １９ ８８．５\n－２ 李四 ０ ２０ －．５\n＋３ 王五 ＋１ ２１ "
       "＋６０\n０\n２ ８ "
       "２ ０",
       "1 1\n1001 张伟 1 19 88.5\n-2 李四 0 20 -.5\n+3 王五 +1 21 +60\n0\n2 8 2 0"},
      {"an insert at a position, a deletion by position and by number, a find",
       "１ ２ 1 A 1 20 80 2 B 1 20 80 0 ３ １ ３　Ｃ　１　２０　７０ ２ ４ １ １ ４ ２ ２ ５ ３ "
       "２ ８ ２ ０",
       "1 2 1 A 1 20 80 2 B 1 20 80 0 3 1 3 Ｃ 1 20 70 2 4 1 1 4 2 2 5 3 2 8 2 0"},
      {"a name keeps its full-width digits, and ends at an ideographic space",
       "１ ２ 7 王１２　1 20 80 0 ２ ８ ２ ０", "1 2 7 王１２ 1 20 80 0 2 8 2 0"},
      {"the input ends after a number, before its name", "１ ２\n１００１", "1 2\n1001"},
      {"the unlisted menu numbers, statistics and a sort",
       "－１ １ ２ 2 B 1 20 59．５ 1 A 0 20 90 0 ９ ６ ２ ６ ３ ２ ８ ２ ０",
       "-1 1 2 2 B 1 20 59.5 1 A 0 20 90 0 9 6 2 6 3 2 8 2 0"},
  };
  for (const Case& c : cases) {
    NoFiles();
    const std::string piped = RunSession(Gbk(c.ascii));
    const auto txt = GetFile(kTxt);
    NoFiles();
    const AtTerminal typed = RunSessionAtTerminal(Gbk(c.typed), {.typed = true});
    EXPECT_BYTES(piped, typed.out) << c.what;
    EXPECT_EQ(GetFile(kTxt), txt) << c.what;
    // Through a terminal of another character set, converted, alike.
    NoFiles();
    EXPECT_BYTES(piped, RunSessionAtTerminal(Gbk(c.typed), {.typed = true, .marks = true}).out)
        << c.what << ", converted";
    EXPECT_EQ(GetFile(kTxt), txt) << c.what << ", converted";
    NoFiles();
    EXPECT_NE(RunSession(Gbk(c.typed)), piped) << c.what << ": piped, the forms read the same";
  }
}

// A status line and where it must stand: right after the first `after`
// past the line before it ("" right after that line, kAtEnd at the very
// end), right before `before`.
const std::string kAtEnd = "(the end)";
struct Placed {
  std::string after;
  std::string line;
  std::string before;
};

// Standard output with each line placed where it is due; a line whose place
// is not there, or not followed by what must follow it, fails.
std::string Screen(const std::string& out, const std::vector<Placed>& lines,
                   const std::string& what) {
  std::string screen;
  std::size_t from = 0;
  for (const Placed& p : lines) {
    std::size_t at = p.after == kAtEnd ? out.size() : from;
    if (!p.after.empty() && p.after != kAtEnd) {
      at = out.find(p.after, from);
      if (at == std::string::npos) {
        ADD_FAILURE() << what << ": the output lacks, after byte " << from << ", " << Utf8(p.after);
        return screen;
      }
      at += p.after.size();
    }
    EXPECT_EQ(out.compare(at, p.before.size(), p.before), 0)
        << what << ": not followed by " << Utf8(p.before) << ": " << Utf8(p.line);
    screen += out.substr(from, at - from) + p.line;
    from = at;
  }
  return screen + out.substr(from);
}

// Each list command that changes the list, each number typed again and the
// help for typing say their line, each where it belongs, and nothing else;
// the help only for someone typing.  Where a line says which record of a
// number an append writes, the append that follows writes that one.
TEST_F(Typing, StatusLinesOfTheListCommandsAndTheirPlaces) {
  const std::string at_prompt = kPromptOnly;
  // A thousand numbers, more than the table of a build's numbers first
  // holds, then the first and the last of them again.
  std::string thousand = "1 2\n";
  std::string ids_read;
  for (int i = 1; i <= 1000; ++i) {
    thousand += std::to_string(i) + " N" + std::to_string(i) + " 1 20 80\n";
    ids_read += kId;
  }
  thousand += "1 Again 1 20 80\n1000 Last 1 20 80\n0 0";
  // In process nothing typed is echoed: the entry prompt, which ends in
  // "[学号]", then one more "[学号]" for each record read.
  struct Case {
    const char* what;
    bool typed;
    std::string input;
    std::vector<Placed> lines;
    std::optional<std::string> appended;  // the students file after the session
  } const cases[] = {
      {"a build says how it ends, before its prompt, and how many records it made",
       true,
       MakeList({"1 A", "2 B"}) + "8 2 0",
       {{kBuildMenu, status::kEntryEnds, kEntry},
        {kEntry + kId + kId, status::Built(2), at_prompt}},
       std::nullopt},
      {"piped, a build only says how many records it made",
       false,
       MakeList({"1 A", "2 B"}) + "0",
       {{kEntry + kId + kId, status::Built(2), at_prompt}, {kAtEnd, status::kUnsaved, ""}},
       std::nullopt},
      {"a build ended at once makes the empty list, and says so",
       true,
       "1 1 0 0",
       {{kBuildMenu, status::kEntryEnds, kEntry}, {kEntry, status::Built(0), at_prompt}},
       std::nullopt},
      {"a build cut short by the end of the input leaves the end's line alone",
       false,
       "1 2\n1 A 1 20 80\n",
       {{kAtEnd, status::kUnsaved, ""}},
       std::nullopt},
      {"each build of a session says how it ends once",
       true,
       "1 3 5 E 1 20 80 0 1 1 0 0",
       {{kBuildMenu, status::kEntryEnds, kEntry},
        {kEntry + kId, status::Built(1), at_prompt},
        {kBuildMenu, status::kEntryEnds, kEntry},
        {kEntry, status::Built(0), at_prompt}},
       std::nullopt},
      {"a refused sex, age or score in a build says what it takes",
       true,
       "1 2\n1 A x 20 80\n2 B 1 y 80\n3 C 1 20 z\n4 D 1 20 80\n0 8 2 0",
       {{kBuildMenu, status::kEntryEnds, kEntry},
        {kBadSex, status::kSexExpected, kId},
        {kBadAge, status::kAgeExpected, kId},
        {kBadScore, status::kScoreExpected, kId},
        {kId + kId, status::Built(1), at_prompt}},
       std::nullopt},
      {"piped, a refusal says nothing more",
       false,
       "1 2\n1 A x 20 80\n0 0",
       {{kBadSex + kId, status::Built(0), at_prompt}},
       std::nullopt},
      {"a refused field of an insert says what it takes, before the next prompt",
       true,
       "3 2 5 E 1 20 x\n3 1 6 F 1 2147483648 80\n3 2 7 G 1 20 ..5\n0",
       {{kBadScore, status::kScoreExpected, at_prompt},
        {kBadAge, status::kAgeExpected, at_prompt},
        {kBadScore, status::kScoreExpected, at_prompt}},
       std::nullopt},
      {"a refused number, name or position says nothing more",
       true,
       MakeList({"1 A"}) + "3 2 x\n3 2 5 ABCDEFGHIJKLMNOPQRST 1 20 80\n3 1 5 E 1 20 80 9\n2\n8 2 0",
       {{kBuildMenu, status::kEntryEnds, kEntry}, {kEntry + kId, status::Built(1), at_prompt}},
       std::nullopt},
      {"a deletion names the record, by position and by number; one not made says nothing",
       false,
       MakeList({"1 A", "2 B", "3 C"}) + "4 1 2 4 2 3 4 1 5 4 2 9 0",
       {{kId + kId + kId + kId, status::Built(3), at_prompt},
        {kDeletePosPrompt, status::Deleted(2, "B"), at_prompt},
        {kDeleteIdPrompt, status::Deleted(3, "C"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       std::nullopt},
      {"the first record deleted, and a Chinese name",
       false,
       Gbk(MakeList({"1 张伟", "2 B"})) + "4 1 1 4 2 2 0",
       {{kId + kId + kId, status::Built(2), at_prompt},
        {kDeletePosPrompt, status::Deleted(1, "张伟"), at_prompt},
        {kDeleteIdPrompt, status::Deleted(2, "B"), at_prompt}},
       std::nullopt},
      {"a sort counts the records, a destroy those that went",
       false,
       MakeList({"3 C", "1 A"}) + "9 7 9 7 0",
       {{kId + kId + kId, status::Built(2), at_prompt},
        {kAsk, status::Sorted(2), at_prompt},
        {kAsk, status::Destroyed(2), at_prompt},
        {kAsk, status::Sorted(0), at_prompt},
        {kAsk, status::Destroyed(0), at_prompt}},
       std::nullopt},
      // Head insertion: the new record goes in front, so it is the one written.
      // Here and below the others of a number are not, so the end says so.
      {"a thousand numbers, then two of them again",
       false,
       thousand,
       {{kEntry + ids_read, status::SameOldFirst(1, "N1"), kId},
        {kId, status::SameOldFirst(1000, "N1000"), kId},
        {kId, status::Built(1002), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       std::nullopt},
      {"head insertion: the number typed again is first each time",
       false,
       "1 1\n1 A 1 20 80\n1 B 1 20 80\n1 C 1 20 80\n0 8 2 0",
       {{kEntry + kId, status::SameNewFirst(1, "A"), kId},
        {kId, status::SameNewFirst(1, "B"), kId},
        {kId, status::Built(3), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "C")},
      {"tail insertion: the record typed first stays first",
       false,
       "1 2\n1 A 1 20 80\n2 B 1 20 80\n1 C 1 20 80\n1 D 1 20 80\n0 8 2 0",
       {{kEntry + kId + kId, status::SameOldFirst(1, "A"), kId},
        {kId, status::SameOldFirst(1, "A"), kId},
        {kId, status::Built(4), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "A") + R("2", "B")},
      // Typed 2X 1A 2Y 1B 3Z, linked 3Z 1B 2Y 1A 2X, sorted by the exchange
      // sort to 1B 1A 2Y 2X 3Z.
      {"an ordered build: the sort decides, and the lines come after it",
       false,
       "1 3\n2 X 1 20 80\n1 A 1 20 80\n2 Y 1 20 80\n1 B 1 20 80\n3 Z 1 20 80\n0 8 2 0",
       {{kEntry + kId + kId + kId + kId + kId, status::SameSorted(1, 2, 1, "B"), ""},
        {"", status::SameSorted(2, 2, 3, "Y"), ""},
        {"", status::Built(5), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "B") + R("2", "Y") + R("3", "Z")},
      {"an ordered build of three of a number",
       false,
       "1 3 5 P 1 20 80 5 Q 1 20 80 4 R 1 20 80 5 S 1 20 80 0 8 2 0",
       {{kEntry + kId + kId + kId + kId, status::SameSorted(5, 3, 2, "S"), ""},
        {"", status::Built(4), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("4", "R") + R("5", "S")},
      {"an insert at a position in front of the record that has its number",
       false,
       MakeList({"1 A", "2 B"}) + "3 1 2 N 1 20 80 2 8 2 0",
       {{kId + kId + kId, status::Built(2), at_prompt},
        {kPosPrompt, status::SameNewFirst(2, "B"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "A") + R("2", "N")},
      {"an insert at a position behind it",
       false,
       MakeList({"1 A", "2 B"}) + "3 1 2 N 1 20 80 3 8 2 0",
       {{kId + kId + kId, status::Built(2), at_prompt},
        {kPosPrompt, status::SameOldFirst(2, "B"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "A") + R("2", "B")},
      {"an insert between two of its number names the first of them",
       false,
       MakeList({"1 A", "1 B"}) + "3 1 1 N 1 20 80 2 0",
       {{kId + kId, status::SameOldFirst(1, "A"), kId},
        {kId, status::Built(2), at_prompt},
        {kPosPrompt, status::SameOldFirst(1, "A"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       std::nullopt},
      {"an insert at a position asked again is told once linked",
       false,
       MakeList({"1 A"}) + "3 1 1 N 1 20 80 7\n1 8 2 0",
       {{kId + kId, status::Built(1), at_prompt},
        {kBadInsertPos + kPosPrompt, status::SameNewFirst(1, "A"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "N")},
      {"an insert in order goes in front of the equal numbers of an ascending list",
       false,
       MakeList({"1 A", "2 B", "3 C"}) + "3 2 2 N 1 20 80 8 2 0",
       {{kId + kId + kId + kId, status::Built(3), at_prompt},
        {kNewRecord, status::SameNewFirst(2, "B"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("1", "A") + R("2", "N") + R("3", "C")},
      {"an insert in order behind the first record of its number",
       false,
       MakeList({"2 B", "1 A"}) + "3 2 2 N 1 20 80 8 2 0",
       {{kId + kId + kId, status::Built(2), at_prompt},
        {kNewRecord, status::SameOldFirst(2, "B"), at_prompt},
        {kAtEnd, status::kUnsaved, ""}},
       R("2", "B") + R("1", "A")},
      {"an insert into the empty list, or of a new number, says nothing",
       false,
       "3 2 1 A 1 20 80 3 1 2 B 1 20 80 1 8 2 0",
       {},
       R("2", "B") + R("1", "A")},
  };
  for (const Case& c : cases) {
    NoFiles();
    const std::string plain = RunSession(c.input);
    const auto plain_txt = GetFile(kTxt);
    NoFiles();
    const AtTerminal got = RunSessionAtTerminal(c.input, {.typed = c.typed});
    EXPECT_BYTES(plain, got.out) << c.what;
    EXPECT_EQ(GetFile(kTxt), plain_txt) << c.what;
    if (c.appended) {
      EXPECT_EQ(GetFile(kTxt), c.appended) << c.what;
    }
    // The lines of this case, but those of the file commands, whose own
    // tests place them.
    std::vector<Placed> lines;
    std::string said;
    for (const Placed& p : c.lines) {
      if (p.line.empty()) continue;
      lines.push_back(p);
      said += p.line;
    }
    std::string status = got.status;
    std::string screen = got.screen;
    // The file commands' lines are theirs to test: taken out here.
    for (std::string* text : {&status, &screen}) {
      for (const std::string& mark : {Gbk("已向"), Gbk("已把")}) {
        for (std::size_t at = text->find(mark); at != std::string::npos; at = text->find(mark)) {
          text->erase(at, text->find('\n', at) + 1 - at);
        }
      }
    }
    EXPECT_BYTES(said, status) << c.what;
    EXPECT_BYTES(Screen(got.out, lines, c.what), screen) << c.what;
  }
}

// Status lines change nothing else even when they cannot be written, and a
// person typing with the full-width forms gets the same output and files.
TEST_F(Typing, AStandardErrorThatFailsChangesNothingForSomeoneTyping) {
  const std::string session =
      Gbk("１ １ 1 A 1 20 80 1 B x 20 80 1 C 1 20 80 0 ４ １ ２ ３ １ 1 D 1 20 80 １ ９ ７ ３ ２ 5 "
          "E 1 20 80 ８ ２ ０");
  NoFiles();
  const AtTerminal shown = RunSessionAtTerminal(session, {.typed = true});
  const auto txt = GetFile(kTxt);
  NoFiles();
  const AtTerminal failing = RunSessionAtTerminal(session, {.status_fails = true, .typed = true});
  EXPECT_EQ(failing.status, "");
  EXPECT_BYTES(shown.out, failing.out);
  EXPECT_EQ(GetFile(kTxt), txt);
  EXPECT_NE(shown.status, "");
}

}  // namespace
