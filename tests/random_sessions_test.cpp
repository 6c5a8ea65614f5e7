// Random sessions run in the program and in the model: output and both files
// must agree byte for byte.  On a mismatch the session is shrunk to a
// minimal one and printed.
//
// A longer run: STUDENTS_SESSIONS=200000 build/release/bin/students_tests
//               --gtest_filter='*RandomSessions.*'   (STUDENTS_SEED picks the seeds)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "model/generator.h"
#include "model/model.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/parts.h"
#include "support/session.h"

namespace {

long FromEnv(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v ? std::atol(v) : fallback;
}

// Runs the session in a directory that holds the given files and nothing
// else.  Only the two files can be left from the session before: anything
// else fails that session's check and is removed there.  (Listing the
// directory twice a session would double the cost under Wine, where each
// file call is a round trip to its server.)
ModelResult RunProgram(const std::string& input, const std::optional<std::string>& students,
                       const std::optional<std::string>& exported, bool typed = false) {
  if (students) {
    PutFile(kTxt, *students);
  } else {
    std::filesystem::remove(kTxt);
  }
  if (exported) {
    PutFile(kCsv, *exported);
  } else {
    std::filesystem::remove(kCsv);
  }
  ModelResult got;
  AtTerminal seen = RunSessionAtTerminal(input, {.typed = typed});
  got.output = seen.out;
  got.screen = seen.screen;
  got.students = GetFile(kTxt);
  got.exported = GetFile(kCsv);
  std::string expected_dir;
  if (got.exported) expected_dir += std::string(kCsv) + " ";
  if (got.students) expected_dir += std::string(kTxt) + " ";
  const std::string dir = ListDir();
  if (dir != expected_dir) {
    ADD_FAILURE() << "stray files: " << dir << "(expected: " << expected_dir << ")";
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e);
  }
  return got;
}

// Sessions run as at a terminal: the model says where each status line comes.
ModelResult RunModelAtTerminal(const std::string& input, const RandomSession& s,
                               bool typed = false) {
  // The working directory as the system names it, without a look at the
  // file system, which costs much under Wine.
  return RunModel(input, s.students, s.exported, std::filesystem::current_path().string(), typed);
}

bool Agree(const RandomSession& s, const std::string& input, bool typed = false) {
  ModelResult want = RunModelAtTerminal(input, s, typed);
  ModelResult got = RunProgram(input, s.students, s.exported, typed);
  return want.output == got.output && want.students == got.students &&
         want.exported == got.exported && want.screen == got.screen;
}

std::string Escape(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\\' || c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Drops steps while the session still disagrees, then reports it.
void ShrinkAndReport(RandomSession s, unsigned seed, bool typed = false) {
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = s.steps.size(); i-- > 0;) {
      RandomSession smaller = s;
      smaller.steps.erase(smaller.steps.begin() + static_cast<long>(i));
      if (!Agree(smaller, smaller.Input(), typed)) {
        s = smaller;
        progress = true;
      }
    }
  }
  const std::string input = s.Input();
  ModelResult want = RunModelAtTerminal(input, s, typed);
  ModelResult got = RunProgram(input, s.students, s.exported, typed);
  ADD_FAILURE() << "seed " << seed << (typed ? " (typed)" : "")
                << ": program and model disagree on this session\n"
                << "--- students file at start:\n"
                << (s.students ? Escape(*s.students) : "(missing)") << "\n--- input:\n"
                << Escape(input) << "\n--- model output:\n"
                << Utf8(want.output) << "\n--- program output:\n"
                << Utf8(got.output) << "\n--- students file after, model / program:\n"
                << (want.students ? Escape(*want.students) : "(missing)") << "\n/\n"
                << (got.students ? Escape(*got.students) : "(missing)")
                << "\n--- export after, model / program:\n"
                << (want.exported ? Escape(*want.exported) : "(missing)") << "\n/\n"
                << (got.exported ? Escape(*got.exported) : "(missing)")
                << "\n--- at a terminal, model / program:\n"
                << Utf8(want.screen) << "\n/\n"
                << Utf8(got.screen);
}

class RandomSessions : public InTempDir, public ::testing::WithParamInterface<int> {};
STUDENTS_IN_PARTS(RandomSessions);

TEST_P(RandomSessions, ProgramAgreesWithTheModel) {
  const long count = FromEnv("STUDENTS_SESSIONS", 3000);
  const unsigned base = static_cast<unsigned>(FromEnv("STUDENTS_SEED", 1));
  for (long i = GetParam(); i < count; i += kParts) {
    unsigned seed = base + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    RandomSession s = WellFormedSession(rng);
    if (!Agree(s, s.Input())) {
      ShrinkAndReport(s, seed);
      return;
    }
  }
}

// The students file's numbers, as an append decides from them: laid-out
// and hand-typed rows, numbers at 64-bit words' edges, loads then appends.
TEST_P(RandomSessions, ProgramAgreesWithTheModelOnTheFilesNumbers) {
  const long count = FromEnv("STUDENTS_SESSIONS", 3000) / 10;
  const unsigned base = static_cast<unsigned>(FromEnv("STUDENTS_SEED", 1)) + 3000000;
  for (long i = GetParam(); i < count; i += kParts) {
    unsigned seed = base + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    RandomSession s = FileNumbersSession(rng);
    if (!Agree(s, s.Input())) {
      ShrinkAndReport(s, seed);
      return;
    }
  }
}

// The input may end anywhere: the program ends as the model says, every time.
// The parts share out the cuts of every session, which differ in length.
TEST_P(RandomSessions, EndOfInputAtEveryByte) {
  const long count = FromEnv("STUDENTS_SESSIONS", 3000) / 100;
  const unsigned base = static_cast<unsigned>(FromEnv("STUDENTS_SEED", 1)) + 1000000;
  for (long i = 0; i < count; ++i) {
    std::mt19937 rng(base + static_cast<unsigned>(i));
    RandomSession s = WellFormedSession(rng);
    const std::string input = s.Input();
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
      if (!InPart(static_cast<long>(cut), GetParam())) continue;
      if (!Agree(s, input.substr(0, cut))) {
        ADD_FAILURE() << "session " << base + i << " cut after " << cut << " bytes:\n"
                      << Escape(input.substr(0, cut));
        return;
      }
    }
  }
}

std::size_t LongestWord(const std::string& text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = (c == ' ' || (c >= '\t' && c <= '\r')) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// Garbage anywhere: the program must end with status 0 (RunSession checks)
// and leave no stray file.  It must also agree with the model, which answers
// bad input by the same rules, except on words long enough to reach the
// program's limit for deciding a number (4096 bytes), which the model lacks.
TEST_P(RandomSessions, HostileInputNeverBreaksTheProgram) {
  const long count = FromEnv("STUDENTS_SESSIONS", 3000) / 2;
  const unsigned base = static_cast<unsigned>(FromEnv("STUDENTS_SEED", 1)) + 2000000;
  long compared = 0, tried = 0;
  for (long i = GetParam(); i < count; i += kParts) {
    ++tried;
    unsigned seed = base + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    RandomSession s = HostileSession(rng);
    const std::string input = s.Input();
    if (LongestWord(input) >= 4000 || LongestWord(s.students.value_or("")) >= 4000) {
      RunProgram(input, s.students, s.exported);
      continue;
    }
    ++compared;
    if (!Agree(s, input)) {
      ShrinkAndReport(s, seed);
      return;
    }
  }
  // About half the sessions hold a word of 10,000 bytes; a part of 125 tries
  // lands on either side of one half by chance.
  EXPECT_GE(compared * 5, tried * 2)
      << "two in five hostile sessions or more are compared with the model";
}

// What an input method gives someone typing: now and then a digit, a sign or
// a point of the session in its full-width form, and a blank as the
// ideographic space, in numbers and names alike.  No byte below 0x40 is a
// GBK trail byte, so no character of the session is split.
RandomSession Widened(RandomSession s, std::mt19937& rng) {
  static const std::string kWide[] = {Gbk("０"), Gbk("１"), Gbk("２"), Gbk("３"), Gbk("４"),
                                      Gbk("５"), Gbk("６"), Gbk("７"), Gbk("８"), Gbk("９")};
  static const std::string kPlus = Gbk("＋"), kMinus = Gbk("－"), kPoint = Gbk("．"),
                           kSpace = Gbk("　");
  for (std::string& step : s.steps) {
    std::string wide;
    for (char c : step) {
      const bool now = rng() % 3 == 0;
      if (now && c >= '0' && c <= '9') {
        wide += kWide[c - '0'];
      } else if (now && c == '+') {
        wide += kPlus;
      } else if (now && c == '-') {
        wide += kMinus;
      } else if (now && c == '.') {
        wide += kPoint;
      } else if (now && c == ' ') {
        wide += kSpace;
      } else {
        wide += c;
      }
    }
    step = wide;
  }
  return s;
}

// Typed with full-width forms, at a terminal: the program reads them as the
// model does, and tells someone typing what the model says, where it says.
TEST_P(RandomSessions, TypedSessionsAgreeWithTheModel) {
  const long count = FromEnv("STUDENTS_SESSIONS", 3000) / 3;
  const unsigned base = static_cast<unsigned>(FromEnv("STUDENTS_SEED", 1)) + 4000000;
  for (long i = GetParam(); i < count; i += kParts) {
    unsigned seed = base + static_cast<unsigned>(i);
    std::mt19937 rng(seed);
    RandomSession s = i % 4 == 3 ? HostileSession(rng) : WellFormedSession(rng);
    s = Widened(s, rng);
    const std::string input = s.Input();
    if (LongestWord(input) >= 4000 || LongestWord(s.students.value_or("")) >= 4000) continue;
    if (!Agree(s, input, true)) {
      ShrinkAndReport(s, seed, true);
      return;
    }
  }
}

}  // namespace
