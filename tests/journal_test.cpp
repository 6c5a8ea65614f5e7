// The journal of an append, as the next session finds it: completed when
// the students file is as the append left it, left alone with a message when
// it does not match, removed when it was never committed.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"
#include "support/turns.h"

namespace {

using namespace want;

const std::string kOldStudents = "     1         X        1       20    80.00\n";
const std::string kStale =
    Gbk("Student_information.txt与中断的追加日志Student_information.txt-journal不符，"
        "两者均未改动，请检查后删除该日志\n");

std::string TypedList(int records) {
  std::string in = "1 2\n";
  for (int i = 1; i <= records; ++i) in += std::to_string(i) + " N 1 20 80\n";
  return in + "0\n";
}

class Journal : public InTempDir {};

// A journal left behind: completed when the file is as it left it, left
// alone with a message when the file has changed since, and removed when it
// was never committed.
TEST_F(Journal, ALeftJournalIsCompletedOrLeftAlone) {
  const std::string list = TypedList(3000);
  // The append stopped between writing the rows and cutting the file back.
  PutFile(kTxt, kOldStudents);
  {
    InjectFaults fault;
    fault.Fail("write students", 2);
    fault.Fail("truncate students");
    RunSession(list + "8 2 0");
  }
  ASSERT_TRUE(GetFile(kJournal).has_value());
  const std::string partial = *GetFile(kTxt);
  RunSession("0");
  EXPECT_EQ(GetFile(kJournal), std::nullopt);
  const std::string complete = *GetFile(kTxt);
  EXPECT_GT(complete.size(), partial.size());
  PutFile(kTxt, kOldStudents);
  RunSession(list + "8 2 0");
  EXPECT_TRUE(*GetFile(kTxt) == complete) << "the completed append is the uninterrupted one";

  // The journal outlived a finished append, and the file changed since.
  PutFile(kTxt, kOldStudents);
  {
    InjectFaults fault;
    fault.Fail("remove journal");
    RunSession(list + "8 2 0");
  }
  ASSERT_TRUE(GetFile(kJournal).has_value());
  const std::string journal = *GetFile(kJournal);
  // An edit of the appended rows, of the same length.
  std::string edited = *GetFile(kTxt);
  edited.replace(edited.rfind("     N  "), 8, "Edited  ");
  PutFile(kTxt, edited);
  for (const char* command : {"1 4 2 0", "8 2 0", "8 3 0"}) {
    std::string out = RunSession(list + command);
    EXPECT_NE(out.find(kStale), std::string::npos) << command << Utf8(out);
    EXPECT_TRUE(*GetFile(kTxt) == edited) << command;
    EXPECT_TRUE(*GetFile(kJournal) == journal) << command;
  }
  std::string out = RunSession("1 4 2 0");
  EXPECT_NE(LastPrint(out).find("Edited"), std::string::npos) << "the load goes on";
  // Longer than the journal says: left alone too.
  PutFile(kTxt, edited + R("9999", "More"));
  EXPECT_NE(RunSession("8 2 0").find(kStale), std::string::npos);
  EXPECT_TRUE(*GetFile(kJournal) == journal);
}

// A journal of the program's whose append never committed (killed while it
// was made or written) goes, and the file, never touched, stays.  What is
// not recognisably the program's own at the name (another program's journal
// there, or zeros where the header belongs) is left as it is, and said.
TEST_F(Journal, OnlyTheProgramsOwnUncommittedJournalIsRemoved) {
  const std::string committed = CommittedJournal(kOldStudents, TypedList(3));
  const std::string header = committed.substr(0, 16);
  const std::string row = R("2", "N");
  struct Case {
    const char* what;
    std::string journal;
    bool removed;
    std::string students = kOldStudents;
  } const cases[] = {
      {"an empty file of the user's", "", true},
      {"a part of the header", header.substr(0, 5), true},
      // No rows follow a part of a header, whatever the file starts with.
      {"a part of the header, the file starting with its bytes after the first",
       header.substr(0, 5), true, header.substr(1, 4) + kOldStudents},
      {"the header alone", header, true},
      {"the header and rows, no trailer", header + row, true},
      {"the header, rows and a part of the trailer", committed.substr(0, committed.size() - 5),
       true},
      {"zeros where a header belongs", std::string(32, '\0') + row, false},
      {"another program's journal", std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + row,
       false},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, c.students);
    PutFile(kJournal, c.journal);
    std::string out = RunSession("0");
    EXPECT_EQ(GetFile(kTxt), c.students) << c.what;
    EXPECT_EQ(GetFile(kJournal).has_value(), !c.removed) << c.what;
    EXPECT_EQ(out.find(kUntrustedIgnored) != std::string::npos, !c.removed) << c.what << Utf8(out);
  }
}

// A committed journal cut short from outside no longer says what the append
// wrote.  While the file holds a part of its rows (the append had begun on
// it), both files stay as they are for every command, and the load goes on;
// while the file has none of them, the file is whole and the journal goes.
TEST_F(Journal, ACommittedJournalCutShortIsKeptWhileTheFileHoldsItsRows) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(50));
  const std::string rows = journal.substr(16, journal.size() - 16 - 32);
  for (std::size_t cut : {std::size_t{1}, std::size_t{44}, journal.size() - 60}) {
    const std::string damaged = journal.substr(0, journal.size() - cut);
    const std::string begun = kOldStudents + rows.substr(0, 30);
    PutFile(kJournal, damaged);
    PutFile(kTxt, begun);
    for (const char* command : {"0", "8 2 0", "8 3 0", "1 4 2 0"}) {
      // Said at the start, and again by the command.
      std::string out = RunSession(TypedList(3) + command);
      EXPECT_EQ(CountOf(out, kStale), command[0] == '0' ? 1u : 2u)
          << cut << " bytes cut, " << command << Utf8(out);
      EXPECT_EQ(GetFile(kTxt), begun) << cut << " bytes cut, " << command;
      EXPECT_EQ(GetFile(kJournal), damaged) << cut << " bytes cut, " << command;
    }
    PutFile(kTxt, kOldStudents);
    RunSession("0");
    EXPECT_EQ(GetFile(kTxt), kOldStudents) << cut << " bytes cut";
    EXPECT_EQ(GetFile(kJournal), std::nullopt) << cut << " bytes cut";
  }
}

// Only a trailer whose check word matches the lengths and the sum commits
// the rows.  A journal without one (its mark changed) was never committed:
// the file was not touched, and it goes.  A trailer whose numbers disagree
// was written whole, and so was damaged since, or read back wrong; and rows
// that differ from their sum are what a file system gave back other than it
// was given.  Neither is ever applied: both files stay, and one line says
// why, for every command that meets them.
TEST_F(Journal, OnlyRowsThatMatchTheirCommittedSumAreApplied) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(5));
  const std::size_t trailer = journal.size() - 32;
  std::string unmarked = journal;
  unmarked[trailer] = static_cast<char>(unmarked[trailer] ^ 0x10);
  PutFile(kJournal, unmarked);
  PutFile(kTxt, kOldStudents);
  RunSession("0");
  EXPECT_EQ(GetFile(kTxt), kOldStudents);
  EXPECT_EQ(GetFile(kJournal), std::nullopt);
  const struct {
    const char* what;
    std::size_t at;
  } wrong[] = {
      {"the old length", 8},
      {"a row", 20},
      {"the rows' length", trailer + 8},
      {"the rows' sum", trailer + 16},
      {"the check word", trailer + 24},
      {"the check word's last byte", trailer + 31},
  };
  for (const auto& w : wrong) {
    std::string other = journal;
    other[w.at] = static_cast<char>(other[w.at] ^ 0x10);
    PutFile(kJournal, other);
    PutFile(kTxt, kOldStudents);
    for (const char* command : {"0", "8 2 0"}) {
      std::string out = RunSession(TypedList(2) + command);
      EXPECT_NE(out.find(JournalOtherBytes(kJournal)), std::string::npos)
          << w.what << ", " << command << Utf8(out);
      EXPECT_EQ(GetFile(kTxt), kOldStudents) << w.what << ", " << command;
      EXPECT_EQ(GetFile(kJournal), other) << w.what << ", " << command;
    }
  }
  // The same journal, whole, is applied: the tests above are not vacuous.
  PutFile(kJournal, journal);
  RunSession("0");
  EXPECT_EQ(GetFile(kTxt), kOldStudents + R("2", "N") + R("3", "N") + R("4", "N") + R("5", "N"));
}

// A journal that appears while a session runs (another session was killed
// meanwhile) is completed by the next command, which then reads the file as
// completed: an append does not write the journal's numbers again, and a
// load has them.
TEST_F(Journal, ACommandThatCompletesAJournalReadsTheCompletedFile) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(5));
  const std::string complete = kOldStudents + R("2", "N") + R("3", "N") + R("4", "N") + R("5", "N");
  struct Case {
    const char* command;
    std::string file_after;
  } const cases[] = {
      {"8 2 0\n", complete + R("6", "N")},
      {"1 4 2 0\n", complete},
  };
  for (const Case& c : cases) {
    PutFile(kTxt, kOldStudents);
    Turns session;
    session.turns = {{nullptr, TypedList(6)}, {[&] { PutFile(kJournal, journal); }, c.command}};
    session.Run();
    EXPECT_EQ(GetFile(kTxt), c.file_after) << c.command;
    EXPECT_EQ(GetFile(kJournal), std::nullopt) << c.command;
    if (c.command[0] == '1') {
      EXPECT_BYTES(complete, LastPrint(session.screen));
    }
  }
}

// A name taken between the look for a journal left behind and the creation
// of the new one stops the append: it never goes on without a journal.
TEST_F(Journal, ANameTakenWhenTheJournalIsMadeStopsTheAppend) {
  PutFile(kTxt, kOldStudents);
  InjectFaults fault;
  fault.Fail("open journal", 1, EEXIST);
  std::string out = RunSession(TypedList(3) + "8 2 0");
  EXPECT_NE(out.find(kFileMenu + kUntrustedNotAppended + kAsk), std::string::npos) << Utf8(out);
  EXPECT_EQ(GetFile(kTxt), kOldStudents);
  EXPECT_EQ(CountCalls(fault.calls, "write students"), 0);
}

// A journal that cannot be completed now stays, and so does the file: an
// append or a clear then changes nothing, while a load still reads.
TEST_F(Journal, AJournalThatCannotBeCompletedKeepsTheFileFromChanges) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(3));
  for (const char* command : {"8 2 0", "8 3 0"}) {
    PutFile(kTxt, kOldStudents);
    PutFile(kJournal, journal);
    std::string out;
    {
      InjectFaults fault;
      // Each rule fails the first call the rules before it let through.
      for (int i = 0; i < 8; ++i) fault.Fail("write students");
      out = RunSession(TypedList(5) + command);
    }
    EXPECT_EQ(GetFile(kTxt), kOldStudents) << command << Utf8(out);
    EXPECT_TRUE(GetFile(kJournal).has_value()) << command;
  }
}

// Rows that do not reach the file: the journal goes once the file is seen
// to be as long as before, with no cut that could fail, and the file is as
// it was.  Where the file cannot even be looked at, the journal stays, and
// the next session completes the append.
TEST_F(Journal, AnAppendWhoseRowsMissTheFileKeepsItsJournalOnlyWhileTheFileIsUnknown) {
  const std::string failed = Gbk("无法写入文件Student_information.txt，原文件保持不变\n");
  const std::string list = TypedList(3);
  std::vector<std::string> calls;
  PutFile(kTxt, kOldStudents);
  {
    InjectFaults fault;
    fault.Fail("write students");
    fault.Fail("truncate students");
    EXPECT_EQ(CountOf(RunSession(list + "8 2 0"), failed), 1u);
    calls = fault.calls;
  }
  EXPECT_EQ(GetFile(kTxt), kOldStudents);
  EXPECT_EQ(GetFile(kJournal), std::nullopt);
  // The look at the file that follows the failed write.
  const long look = CountCalls(calls, "info students", "write students") + 1;
  {
    InjectFaults fault;
    fault.Fail("write students");
    fault.Fail("info students", look);
    EXPECT_EQ(CountOf(RunSession(list + "8 2 0"), failed), 1u);
  }
  EXPECT_EQ(GetFile(kTxt), kOldStudents);
  ASSERT_TRUE(GetFile(kJournal).has_value());
  RunSession("0");
  EXPECT_EQ(GetFile(kTxt), kOldStudents + R("2", "N") + R("3", "N"));
  EXPECT_EQ(GetFile(kJournal), std::nullopt);
}

// At the start, a journal left beside a students file that does not open
// stays, and one line says it waits for the next session.  Without any file
// there, it is the append that makes the file which completes it: nothing
// is said then.
TEST_F(Journal, AJournalTheStartCannotCompleteIsSaidToWait) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(3));
  const std::string waits =
      Gbk("无法完成上次中断的追加，Student_information.txt-journal留待下次\n");
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* fail;  // an injected fault, or null
    bool said;
    long nth = 1;  // which of the calls `fail` names fails
  } const cases[] = {
      {"no students file", [] {}, nullptr, false},
      {"a file that fails to open", [] { PutFile(kTxt, kOldStudents); }, "open students", true},
      {"a directory at the name", [] { std::filesystem::create_directory(kTxt); }, nullptr, true},
      // Not the look for a journal, the look at what has its name.
      {"a journal that cannot be looked at", [] { PutFile(kTxt, kOldStudents); }, "stat journal",
       true, 2},
  };
  for (const Case& c : cases) {
    c.make();
    PutFile(kJournal, journal);
    std::string out;
    {
      InjectFaults fault;
      if (c.fail != nullptr) fault.Fail(c.fail, c.nth);
      out = RunSession("0");
    }
    EXPECT_EQ(CountOf(out, waits), c.said ? 1u : 0u) << c.what << Utf8(out);
    EXPECT_TRUE(GetFile(kJournal) == journal) << c.what;
    std::filesystem::remove_all(kTxt);
    std::filesystem::remove(kJournal);
  }
}

// A load that cannot look at the journal beside the file cannot tell
// whether an append was left unfinished: it says the journal waits, and
// loads the file as it stands, the journal kept for a later session.
TEST_F(Journal, ALoadThatCannotLookAtTheJournalSaysItWaits) {
  const std::string journal = CommittedJournal(kOldStudents, TypedList(3));
  PutFile(kTxt, kOldStudents);
  PutFile(kJournal, journal);
  std::string out;
  {
    InjectFaults fault;
    fault.Fail("stat journal", 1);  // the start's look
    fault.Fail("stat journal", 2);  // the load's, after its look for one
    out = RunSession("1 4 2 0");
  }
  EXPECT_EQ(CountOf(out, Gbk("无法完成上次中断的追加，Student_information.txt-journal留待下次\n")),
            1u)
      << Utf8(out);
  EXPECT_EQ(LastPrint(out), kOldStudents);
  EXPECT_TRUE(GetFile(kJournal) == journal);
  EXPECT_EQ(GetFile(kTxt), kOldStudents);
}

// A journal of the format before it (its magic word, the file's old length,
// the rows' length and a check word of the two, then the rows), as an
// earlier build left it: complete, it is applied; with another check word
// it stood for an append that had not touched the file, and goes.
TEST_F(Journal, AJournalOfTheFormatBeforeIsAppliedOnlyWhenWhole) {
  const std::string rows = R("2", "N") + R("3", "N");
  const std::string head = std::string("SRJOURN1") + std::string("\x2C\0\0\0\0\0\0\0", 8) +
                           std::string("\x58\0\0\0\0\0\0\0", 8);
  struct Case {
    const char* what;
    std::string check;
    std::string file_after;
  } const cases[] = {
      {"whole", std::string("\x91\xA9\x46\x4A\x83\x88\xB8\xB1", 8), kOldStudents + rows},
      {"another check word", std::string("\x90\xA9\x46\x4A\x83\x88\xB8\xB1", 8), kOldStudents},
  };
  for (const Case& c : cases) {
    PutFile(kJournal, head + c.check + rows);
    PutFile(kTxt, kOldStudents);
    RunSession("0");
    EXPECT_EQ(GetFile(kTxt), c.file_after) << c.what;
    EXPECT_EQ(GetFile(kJournal), std::nullopt) << c.what;
  }
}

// Journals as this format has them on disk, byte for byte: the header (its
// magic word and the file's old length, 44), the rows, and the trailer (its
// magic word, the rows' length, their sum and the check word).  The rows of
// 2 to 9 are 352 bytes, eleven whole steps of the rows' sum; those of 2 and
// 3, 88 bytes, end in 24 that fill no step and are summed one by one.  A
// journal that a killed earlier build left must be completed by the next
// one, so the writer writes these bytes, and the reader applies them.
TEST_F(Journal, AJournalOfThisFormatIsWrittenAndReadByteForByte) {
  struct Case {
    int last;             // rows 2 to this
    std::string trailer;  // after its magic word
  } const cases[] = {
      {9, std::string("\x60\x01\0\0\0\0\0\0", 8) +
              std::string("\x57\x72\x2F\xFB\xF9\x84\x05\x00", 8) +
              std::string("\x1A\x2D\x79\x7A\x87\x20\x5B\x9F", 8)},
      {3, std::string("\x58\0\0\0\0\0\0\0", 8) +
              std::string("\x2A\x9E\x58\x9E\xD2\xD6\x92\xC7", 8) +
              std::string("\xFC\xC7\x74\xE0\x66\xD8\xA3\xBC", 8)},
  };
  for (const Case& c : cases) {
    std::string rows;
    for (int id = 2; id <= c.last; ++id) rows += R(std::to_string(id), "N");
    const std::string on_disk = std::string("SRJOURN2") + std::string("\x2C\0\0\0\0\0\0\0", 8) +
                                rows + std::string("SRJDONE2") + c.trailer;
    EXPECT_BYTES(on_disk, CommittedJournal(kOldStudents, TypedList(c.last)));
    PutFile(kJournal, on_disk);
    PutFile(kTxt, kOldStudents);
    RunSession("0");
    EXPECT_EQ(GetFile(kTxt), kOldStudents + rows) << "rows 2 to " << c.last;
    EXPECT_EQ(GetFile(kJournal), std::nullopt) << "rows 2 to " << c.last;
  }
}

}  // namespace
