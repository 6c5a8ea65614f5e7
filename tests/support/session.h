// Running whole sessions of the program in-process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// The program's output for a session fed `input` (raw bytes).
std::string RunSession(std::string_view input);

// A session run as at a terminal, where status lines are read: what standard
// output received, the status lines, and the screen, which has both in the
// order they came out.
struct AtTerminal {
  std::string out;
  std::string status;
  std::string screen;
};
// How the terminal is: with `status_fails`, every write of a status line
// fails, as on a standard error that is gone; with `typed`, a person types
// the input at it (Console::typed, and the full-width forms an input method
// gives read as meant), where otherwise a pipe brings it.
struct TerminalOptions {
  bool status_fails = false;
  bool typed = false;
  // The input marks what GBK cannot hold, as a terminal of another
  // character set converted does.
  bool marks = false;
};
AtTerminal RunSessionAtTerminal(std::string_view input, TerminalOptions options);
inline AtTerminal RunSessionAtTerminal(std::string_view input, bool status_fails = false) {
  return RunSessionAtTerminal(input, TerminalOptions{status_fails, false});
}

// Input that makes the current list by tail insertion, from records given as
// "id name" (sex 1, age 20, score 80 each) or as whole "id name sex age score".
std::string MakeList(std::initializer_list<const char*> records);

// How many times `what` stands in `text`.
std::size_t CountOf(const std::string& text, const std::string& what);

// The rows written by the last printing of the list in `output`, or
// "(no list)" when the last printing found none.
std::string LastPrint(const std::string& output);

// The row of a record made by MakeList from "id name".
std::string R(const std::string& id, const std::string& name);

// A test that runs in a fresh, empty working directory of its own, removed
// afterwards, so that the students file and the export file are the test's.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string dir_;

 private:
  std::string old_dir_;
};

// Byte equality of console output; a failure shows both sides as UTF-8 and
// the offset of the first difference.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);
#define EXPECT_BYTES(expected, actual) EXPECT_TRUE(SameBytes(expected, actual))
