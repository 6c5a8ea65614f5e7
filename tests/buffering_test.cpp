// The console's buffering over real descriptors: large writes to a pipe,
// every prompt out before a read, and short writes that lose nothing.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "console/console.h"
#include "menu/menu.h"
#include "os/os.h"
#include "support/faults.h"
#include "support/fd_console.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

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
