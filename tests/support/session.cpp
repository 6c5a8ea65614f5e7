/*
 * Feeds whole sessions to RunMenu in-process and picks results out of the text they give. A
 * session gets its input either as one string or, as at a terminal, through callbacks that share
 * one Terminal; both ways compare the count of live nodes before and after. The text helpers build
 * such input and search the output, and the fixture moves a test into a directory of its own and
 * back.
 */
#include "support/session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "console/console.h"
#include "list/node.h"
#include "menu/menu.h"
#include "support/gbk.h"
#include "support/texts.h"

std::string RunSession(std::string_view input) {
  const long live = LiveNodes();
  Console io(input);
  EXPECT_EQ(RunMenu(io), 0);
  // Records come from an arena, where the leak checker cannot see a record
  // that was never released; the count can.
  EXPECT_EQ(LiveNodes(), live) << "records leaked by the session";
  return io.out.collected();
}

namespace {

// The state behind the three callbacks, each of which gets it as its void pointer. `typed` is a
// view of what is still unread, so the caller's input must outlive the session.
struct Terminal {
  AtTerminal seen;
  std::string_view typed;
  bool status_fails = false;
};

// Hands over at most `n` bytes and drops them from the front of the view; once nothing is left it
// returns 0.
long Typed(void* t, char* buf, std::size_t n) {
  std::string_view& rest = static_cast<Terminal*>(t)->typed;
  n = std::min(n, rest.size());
  std::memcpy(buf, rest.data(), n);
  rest.remove_prefix(n);
  return static_cast<long>(n);
}
bool ToOutput(void* t, const char* buf, std::size_t n) {
  AtTerminal& seen = static_cast<Terminal*>(t)->seen;
  seen.out.append(buf, n);
  seen.screen.append(buf, n);
  return true;
}
bool ToStatus(void* t, const char* buf, std::size_t n) {
  auto* terminal = static_cast<Terminal*>(t);
  if (terminal->status_fails) return false;
  terminal->seen.status.append(buf, n);
  // Both sinks append to `screen` as their bytes arrive, so its order is that of the writes
  // reaching them.
  terminal->seen.screen.append(buf, n);
  return true;
}

}  // namespace

AtTerminal RunSessionAtTerminal(std::string_view input, TerminalOptions options) {
  const long live = LiveNodes();
  Terminal t{{}, input, options.status_fails};
  {
    // The Console lives in an inner block, so it is gone before the nodes are counted and the
    // result is copied.
    Console io(Typed, &t, ToOutput, &t);
    Output status(ToStatus, &t);
    io.status = &status;
    // As the standard console sets them for a person typing.
    io.typed = options.typed;
    io.in.full_width_forms = options.typed;
    io.in.marks_unconvertible = options.marks;
    EXPECT_EQ(RunMenu(io), 0);
    io.out.Flush();
  }
  EXPECT_EQ(LiveNodes(), live) << "records leaked by the session";
  return t.seen;
}

std::string MakeList(std::initializer_list<const char*> records) {
  std::string in = "1 2\n";
  // A single space means only id and name were given: "7 Li" becomes "7 Li 1 20 80", while a whole
  // record just gets its line break.
  for (const char* r : records) {
    in += r;
    in += std::count(r, r + std::strlen(r), ' ') == 1 ? " 1 20 80\n" : "\n";
  }
  return in + "0\n";
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one byte after each match, so overlapping matches count: "aa" stands twice
  // in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string LastPrint(const std::string& output) {
  std::size_t header = output.rfind(want::kHeader);
  std::size_t none = output.rfind(want::kNoListYet);
  // Whichever text stands later in the output belongs to the last printing.
  if (none != std::string::npos && (header == std::string::npos || none > header)) {
    return "(no list)";
  }
  if (header == std::string::npos) return "(never printed)";
  std::size_t rows = header + want::kHeader.size();
  // The rows end at the next main prompt; without one, the rest of the output is taken.
  return output.substr(rows, output.find(want::kPromptOnly, rows) - rows);
}

std::string R(const std::string& id, const std::string& name) {
  // Pads to the right-aligned columns: "7" gets five spaces before it and "Li" seven. The id may
  // have at most 6 bytes and the name 9, or the subtraction wraps.
  return std::string(6 - id.size(), ' ') + id + " " + std::string(9 - name.size(), ' ') + name +
         "        1       20    80.00\n";
}

void InTempDir::SetUp() {
  old_dir_ = std::filesystem::current_path().string();
  std::random_device random;
  for (;;) {
    auto dir = std::filesystem::temp_directory_path() / ("students-" + std::to_string(random()));
    // False means the directory already exists, so another number is drawn.
    if (std::filesystem::create_directory(dir)) {
      dir_ = dir.string();
      break;
    }
  }
  std::filesystem::current_path(dir_);
}

void InTempDir::TearDown() {
  // Leaves the directory before removing it.
  std::filesystem::current_path(old_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // When one side is a prefix of the other, this ends at the shorter one's length.
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "first difference at byte " << at << "\n--- expected:\n"
                                       << Utf8(expected) << "\n--- actual:\n"
                                       << Utf8(actual) << "\n---";
}
