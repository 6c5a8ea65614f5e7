// Formatted reading and the console's buffering.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/reader.h"
#include "menu/menu.h"
#include "os/os.h"
#include "support/faults.h"
#include "support/fd_console.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

// What a reader left for the next read.
std::string Rest(Input& in) {
  std::string rest;
  for (int c = in.Peek(); c >= 0; c = in.Peek()) {
    rest.push_back(static_cast<char>(c));
    in.Advance();
  }
  return rest;
}

struct IntCase {
  const char* input;
  ReadResult result;
  int32_t value;
  const char* rest;
};

TEST(ReadInt, TakesOneSignedNumberAndLeavesTheRest) {
  const IntCase cases[] = {
      {"42", ReadResult::kOk, 42, ""},
      {" \t\r\n\v\f-17 next", ReadResult::kOk, -17, " next"},
      {"+8", ReadResult::kOk, 8, ""},
      {"12Li", ReadResult::kOk, 12, "Li"},
      {"007", ReadResult::kOk, 7, ""},
      {"2147483647", ReadResult::kOk, 2147483647, ""},
      {"-2147483648", ReadResult::kOk, -2147483647 - 1, ""},
      {"2147483648 x", ReadResult::kOutOfRange, 0, " x"},
      {"-2147483649", ReadResult::kOutOfRange, 0, ""},
      {"99999999999999999999999999999 x", ReadResult::kOutOfRange, 0, " x"},
      {"abc", ReadResult::kNotNumber, 0, "abc"},
      {"- 5", ReadResult::kNotNumber, 0, " 5"},
      {"", ReadResult::kEnd, 0, ""},
      {" \n\n ", ReadResult::kEnd, 0, ""},
  };
  for (const IntCase& c : cases) {
    Input in(c.input);
    int32_t value = 0;
    EXPECT_EQ(ReadInt(in, &value), c.result) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    EXPECT_EQ(Rest(in), c.rest) << c.input;
  }
}

struct FloatCase {
  const char* input;
  ReadResult result;
  float value;
  const char* rest;
};

TEST(ReadFloat, TakesWhatStrtofTakes) {
  const FloatCase cases[] = {
      {"90.5", ReadResult::kOk, 90.5f, ""},
      {" 60\n", ReadResult::kOk, 60.0f, "\n"},
      {"-5", ReadResult::kOk, -5.0f, ""},
      {".5x", ReadResult::kOk, 0.5f, "x"},
      {"1e2 1", ReadResult::kOk, 100.0f, " 1"},
      {"1e", ReadResult::kOk, 1.0f, "e"},
      {"0x1p3", ReadResult::kOk, 8.0f, ""},
      {"inf", ReadResult::kOk, INFINITY, ""},
      {"1e99", ReadResult::kOk, INFINITY, ""},
      {"abc", ReadResult::kNotNumber, 0, "abc"},
      {"", ReadResult::kEnd, 0, ""},
  };
  for (const FloatCase& c : cases) {
    Input in(c.input);
    float value = 0;
    EXPECT_EQ(ReadFloat(in, &value), c.result) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    EXPECT_EQ(Rest(in), c.rest) << c.input;
  }
  Input nan("nan(7) z");
  float value = 0;
  EXPECT_EQ(ReadFloat(nan, &value), ReadResult::kOk);
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(Rest(nan), " z");
}

// Scores are read without strtof where that is exact; random number-like
// words must give strtof's value and leave what strtof leaves.
TEST(ReadFloat, AgreesWithStrtofOnRandomWords) {
  std::mt19937 rng(5);
  const std::string alphabet = "0123456789012345678901234567890123456789..--++eExXpPinfa";
  for (int i = 0; i < 300000; ++i) {
    std::string word(1 + rng() % 14, '0');
    for (char& c : word) c = alphabet[rng() % alphabet.size()];
    if (i % 2) word = std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000);
    char* end = nullptr;
    float want = std::strtof(word.c_str(), &end);
    std::size_t used = static_cast<std::size_t>(end - word.c_str());
    const std::string text = word + " ";
    Input in(text);
    float got = 0;
    ReadResult r = ReadFloat(in, &got);
    if (used == 0) {
      EXPECT_EQ(r, ReadResult::kNotNumber) << word;
      continue;
    }
    ASSERT_EQ(r, ReadResult::kOk) << word;
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << word << ": " << got << " vs " << want;
    ASSERT_EQ(Rest(in), word.substr(used) + " ") << word;
  }
}

// Numbers longer than any buffer: leading zeros by the hundred thousand,
// digits far past those that decide the rounding, and values exactly
// halfway between two floats or a trace away from halfway, where one
// distant non-zero digit decides.  Each must read as strtof reads it.
TEST(ReadFloat, ReadsNumbersOfAnyLengthAsStrtofDoes) {
  std::vector<std::string> words = {
      std::string(5000, '1'),
      std::string(100000, '0') + "5",
      "0." + std::string(5000, '0') + "1",
      std::string(4095, '0'),
      "-" + std::string(9000, '0') + "." + std::string(9000, '0') + "e99999999999999999999",
      "1" + std::string(300, '0') + "e-300",
      "0x" + std::string(3000, '0') + "1." + std::string(3000, 'f') + "p-3",
      "0x1" + std::string(3000, '0') + "p-12000",
      "1e-" + std::string(50, '9'),
  };
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) {
    // Two neighbouring floats and the exact decimal of their midpoint.
    float a =
        std::ldexp(static_cast<float>(rng() % (1u << 24)), static_cast<int>(rng() % 250) - 170);
    float b = std::nextafter(a, std::numeric_limits<float>::infinity());
    char mid[1400];
    std::snprintf(mid, sizeof mid, "%.1100f", (static_cast<double>(a) + b) / 2);
    std::string m = mid;
    m.erase(m.find_last_not_of('0') + 1);
    if (m.back() == '.') m.pop_back();
    const std::string point = m.find('.') == std::string::npos ? "." : "";
    words.push_back(m);                                         // a tie: to even
    words.push_back(m + point + std::string(2000, '0') + "1");  // a trace above
    words.push_back(m + point + std::string(2000, '0'));        // still the tie
    if (m.back() != '0') {
      std::string below = m;
      below.back() = static_cast<char>(below.back() - 1);
      words.push_back(below + point + std::string(2000, '9'));  // a trace below
    }
  }
  for (const std::string& word : words) {
    char* end = nullptr;
    float want = std::strtof(word.c_str(), &end);
    ASSERT_EQ(*end, '\0') << word.substr(0, 80);
    const std::string text = word + " 2";
    Input in(text);
    float got = 7;
    ASSERT_EQ(ReadFloat(in, &got), ReadResult::kOk) << word.substr(0, 40);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << word.substr(0, 60) << "...: " << got << " vs " << want;
    EXPECT_EQ(Rest(in), " 2") << word.substr(0, 40);
  }
}

TEST(ReadName, TakesOneWordOfAtMostNineteenBytes) {
  struct {
    std::string input;
    NameResult result;
    std::string name;
    std::string rest;
  } const cases[] = {
      {"  Li 1", NameResult::kOk, "Li", " 1"},
      {Gbk("张三\t"), NameResult::kOk, Gbk("张三"), "\t"},
      {"ABCDEFGHIJKLMNOPQRS\n", NameResult::kOk, "ABCDEFGHIJKLMNOPQRS", "\n"},
      {"ABCDEFGHIJKLMNOPQRST 1", NameResult::kTooLong, "old", " 1"},
      {Gbk("一二三四五六七八九十"), NameResult::kTooLong, "old", ""},
      {std::string("a\0b c", 5), NameResult::kHasNul, "old", " c"},
      {" \n", NameResult::kEnd, "old", ""},
  };
  for (const auto& c : cases) {
    Input in(c.input);
    char name[kMaxName + 1] = "old";
    EXPECT_EQ(ReadName(in, name), c.result) << c.input;
    EXPECT_EQ(std::string(name), c.name) << c.input;
    EXPECT_EQ(Rest(in), c.rest) << c.input;
  }
}

TEST(SkipLine, DropsThroughTheLineBreakAndCountsIt) {
  Input in("junk 1 2\nnext");
  SkipLine(in);
  EXPECT_EQ(in.line_breaks, 1);
  EXPECT_EQ(Rest(in), "next");
}

// A file of 100,000 ignored choices: output leaves in a handful of writes.
TEST(ConsoleBuffering, APipedSessionWritesInLargeChunks) {
  char path[] = "/tmp/students-input-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "10\n";
  input += "0\n";
  ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  lseek(fd, 0, SEEK_SET);
  int sink = open("/dev/null", O_WRONLY);
  ASSERT_GE(sink, 0);
  long writes;
  {
    FdConsole c(fd, sink);
    EXPECT_EQ(RunMenu(c.io), 0);
    c.io.out.Flush();
    writes = c.io.out.write_calls();
  }
  close(fd);
  close(sink);
  unlink(path);
  EXPECT_LT(writes, 100) << "output of a 2 MB session took " << writes << " writes";
}

// A person at a terminal: the answer is typed only once the prompt is seen.
// If the program read before flushing, neither side would move and the user
// thread gives up, which fails the test instead of hanging it.
TEST(ConsoleBuffering, EveryPromptIsOutBeforeTheProgramWaitsForInput) {
  int to_program[2], from_program[2];
  ASSERT_EQ(pipe(to_program), 0);
  ASSERT_EQ(pipe(from_program), 0);
  std::string seen;
  bool answered_all = true;
  std::thread user([&] {
    const std::string prompt = want::kPromptOnly;
    const char* answers[] = {"-1\n", "2\n", "0\n"};
    std::size_t prompts_seen = 0;
    for (const char* answer : answers) {
      // Wait for one more prompt than answered so far.
      for (;;) {
        std::size_t count = 0;
        for (std::size_t at = seen.find(prompt); at != std::string::npos;
             at = seen.find(prompt, at + 1)) {
          ++count;
        }
        if (count > prompts_seen) break;
        pollfd p{from_program[0], POLLIN, 0};
        char buf[4096];
        if (poll(&p, 1, 5000) <= 0) {
          answered_all = false;
          close(to_program[1]);
          return;
        }
        ssize_t n = read(from_program[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
      }
      ++prompts_seen;
      ASSERT_GT(write(to_program[1], answer, std::strlen(answer)), 0);
    }
    close(to_program[1]);
  });
  {
    FdConsole c(to_program[0], from_program[1]);
    RunMenu(c.io);
  }
  close(from_program[1]);
  user.join();
  char buf[4096];
  for (ssize_t n; (n = read(from_program[0], buf, sizeof buf)) > 0;) {
    seen.append(buf, static_cast<std::size_t>(n));
  }
  close(to_program[0]);
  close(from_program[0]);
  EXPECT_TRUE(answered_all) << "a prompt was not flushed; output so far:\n" << Utf8(seen);
  EXPECT_BYTES(want::kMenu + want::kAsk + want::kMenu + want::kAsk + want::kNoListYet + want::kAsk,
               seen);
}

}  // namespace

namespace {

bool WriteStandardOutput(void*, const char* buf, std::size_t n) {
  return os::WriteStream(os::Stream::kOut, buf, n);
}
long ReadText(void* rest, char* buf, std::size_t n) {
  auto* text = static_cast<std::string_view*>(rest);
  n = std::min(n, text->size());
  std::memcpy(buf, text->data(), n);
  text->remove_prefix(n);
  return static_cast<long>(n);
}

// Standard output that takes a few bytes at a time: every byte arrives once
// and in order.
TEST(ConsoleBuffering, ShortWritesLoseAndRepeatNothing) {
  const std::string session = MakeList({"1 A", "2 B", "3 C"}) + "-1 2 6 2 5 2 0";
  const std::string want = RunSession(session);
  for (std::size_t bytes : {1, 3, 1000}) {
    char path[] = "/tmp/students-output-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string got = InChild([fd] { dup2(fd, 1); },
                              [&] {
                                {
                                  InjectFaults fault;
                                  fault.Shorten("write console", bytes);
                                  std::string_view rest = session;
                                  Console io(ReadText, &rest, WriteStandardOutput, nullptr);
                                  RunMenu(io);
                                }
                                return std::string();
                              });
    EXPECT_EQ(got, "");
    std::string written = *GetFile(path);
    close(fd);
    unlink(path);
    EXPECT_BYTES(want, written) << bytes << " bytes a write";
  }
}

}  // namespace
