// Formatted reading and the console's buffering.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/reader.h"
#include "menu/menu.h"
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
    Input in(word + " ");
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

// However the word starts, the reader never looks further ahead than its
// window: a run of leading zeros once bypassed it and was buffered whole.
TEST(ReadFloat, RefusesANumberLongerThanItsWindowInsteadOfCuttingIt) {
  for (std::string word : {std::string(5000, '1'), std::string(100000, '0') + "5",
                           "0." + std::string(5000, '0') + "1"}) {
    Input in(word + " 2");
    float value = 7;
    EXPECT_EQ(ReadFloat(in, &value), ReadResult::kNotNumber) << word.substr(0, 20);
    EXPECT_EQ(value, 7);
  }
  Input in(std::string(60, '0') + "12.5 x");
  float value = 0;
  EXPECT_EQ(ReadFloat(in, &value), ReadResult::kOk) << "short zero runs still read";
  EXPECT_EQ(value, 12.5f);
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
    Console io(fd, sink);
    EXPECT_EQ(RunMenu(io), 0);
    io.out.Flush();
    writes = io.out.write_calls();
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
    Console io(to_program[0], from_program[1]);
    RunMenu(io);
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
