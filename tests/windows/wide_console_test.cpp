// The Windows console spoken to in UTF-16 (WriteConsoleW): a piece that the
// console takes only in part, here made short by the fault seam, is written
// again from where it stopped, so that nothing shown is lost; a piece that
// fails is reported.  What the console shows is read back from its screen.
//
// It needs a console, which Wine gives a program started on a terminal: the
// test windows_wide_console runs these there (on_console.sh), with
// STUDENTS_NEEDS_CONSOLE set.  Without a console they skip, unless that is
// set.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "os/os.h"
#include "support/faults.h"

namespace {

constexpr SHORT kWidth = 100;
constexpr SHORT kHeight = 300;

class WideConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) {
      if (std::getenv("STUDENTS_NEEDS_CONSOLE") != nullptr) FAIL() << "no console to write to";
      GTEST_SKIP() << "no console here (windows_wide_console runs this on one)";
    }
    ASSERT_TRUE(SetConsoleScreenBufferSize(screen_, COORD{kWidth, kHeight}));
    // The program speaks UTF-16 to a console whose code page is not GBK's.
    if (GetConsoleOutputCP() == 936) {
      ASSERT_TRUE(SetConsoleOutputCP(65001));
    }
    saved_ = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, screen_);
  }
  void TearDown() override {
    if (screen_ == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_ERROR_HANDLE, saved_);
    CloseHandle(screen_);
  }

  // Row `y` of the screen, without the blanks that fill it out.
  std::wstring Row(SHORT y) const {
    wchar_t cells[kWidth];
    DWORD got = 0;
    if (!ReadConsoleOutputCharacterW(screen_, cells, kWidth, COORD{0, y}, &got)) return L"(unread)";
    std::wstring row(cells, got);
    return row.erase(row.find_last_not_of(L' ') + 1);
  }

  HANDLE screen_ = INVALID_HANDLE_VALUE;
  HANDLE saved_ = nullptr;
};

// Lines of Chinese and ASCII, more UTF-16 units than one piece holds.
std::vector<std::wstring> Lines() {
  std::vector<std::wstring> lines;
  for (int i = 0; i < 200; ++i) {
    lines.push_back(L"\u5B66\u53F7" + std::to_wstring(i) + L" " +
                    std::wstring(static_cast<std::size_t>(i % 37), L'x') +
                    L" \u9648\u9759 abcdefghij");
  }
  return lines;
}

// Writes `text` (UTF-16LE bytes) to standard error in pieces of `piece`
// bytes, odd ones splitting the units between calls.
bool WriteInPieces(const std::wstring& text, std::size_t piece) {
  const char* bytes = reinterpret_cast<const char*>(text.data());
  const std::size_t n = text.size() * sizeof(wchar_t);
  for (std::size_t at = 0; at < n; at += piece) {
    if (!os::WriteStream(os::Stream::kErr, bytes + at, std::min(piece, n - at))) return false;
  }
  return true;
}

TEST_F(WideConsole, ShortWritesLoseNothing) {
  const std::vector<std::wstring> lines = Lines();
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\n";
  InjectFaults fault;
  // Every piece the console takes is one unit, or one and a half bytes' worth.
  fault.Shorten("write stderr", 3);
  ASSERT_TRUE(WriteInPieces(text, 4097));
  // Each unit went through the seam by itself.
  EXPECT_GE(CountCalls(fault.calls, "write stderr"), static_cast<long>(text.size()));
  for (SHORT y = 0; y < static_cast<SHORT>(lines.size()); ++y) {
    ASSERT_EQ(Row(y), lines[static_cast<std::size_t>(y)]) << "row " << y;
  }
}

TEST_F(WideConsole, AFailedPieceIsReported) {
  const std::wstring text = L"\u9648\u9759 " + std::wstring(5000, L'y') + L"\n";
  InjectFaults fault;
  fault.Fail("write stderr", 3);
  EXPECT_FALSE(WriteInPieces(text, text.size() * sizeof(wchar_t)));
  EXPECT_EQ(CountCalls(fault.calls, "write stderr"), 3);
}

}  // namespace
