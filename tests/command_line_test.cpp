// The command line, given to the built program.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"

using namespace want;

namespace {

const char* const kUsage =
    "用法：student-records [--help | --version | --import 文件 | --export 文件]";
const char* const kVersionLine = "student-records 1.0.0";

std::string Refused(const std::string& arg) {
  return "student-records：无法识别的参数“" + arg + "”；用法见 student-records --help";
}

// The program in the locale `lc_all` (the runner's own locale must not
// decide), with standard error joined to standard output so that a refusal
// is seen.
Ran RunIn(const char* lc_all, const std::vector<std::string>& args, const std::string& input = "") {
  return RunProgram(
      input,
      [lc_all] {
        unsetenv("LANG");
        unsetenv("LC_CTYPE");
        setenv("LC_ALL", lc_all, 1);
        dup2(1, 2);
      },
      args);
}

int ExitStatus(const Ran& ran) { return WIFEXITED(ran.status) ? WEXITSTATUS(ran.status) : -1; }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// As GNU's getopt takes them: options in order, the first one decides, the
// words that are no options are looked at only when no option came.
TEST(CommandLine, TheFirstOptionDecides) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_line;  // UTF-8
  } const cases[] = {
      {{"--help"}, 0, kUsage},
      {{"-h"}, 0, kUsage},
      {{"--version"}, 0, kVersionLine},
      {{"--version", "--help"}, 0, kVersionLine},
      {{"--help", "--version"}, 0, kUsage},
      {{"-h", "--bogus"}, 0, kUsage},
      {{"--help", "x"}, 0, kUsage},
      {{"x", "--version"}, 0, kVersionLine},
      {{"--bogus"}, 2, Refused("--bogus")},
      {{"--bogus", "--help"}, 2, Refused("--bogus")},
      {{"x", "-v", "--help"}, 2, Refused("-v")},
      {{"x", "y"}, 2, Refused("x")},
      {{"--"}, 2, Refused("--")},
      {{"-"}, 2, Refused("-")},
      // The dash alone is no option: the option after it decides.
      {{"-", "--help"}, 0, kUsage},
      {{"--he"}, 2, Refused("--he")},
      // Only Windows' programs take a slash for options.
      {{"/?"}, 2, Refused("/?")},
  };
  for (const Case& c : cases) {
    Ran ran = RunIn("C", c.args);
    std::string where = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(ExitStatus(ran), c.status) << where;
    EXPECT_EQ(FirstLine(Utf8(ran.out)), c.first_line) << where;
  }
  std::string help = Utf8(RunIn("C", {"--help"}).out);
  for (const char* part :
       {"Student_information.txt", "Student_information.csv", "  9 ", "  -1 ",
        "先选8再选3清空，再选8再选2追加", "可以是GBK或UTF-8编码", "追加时保持其原有编码",
        "man student-records", "--import 文件", "--export 文件", "另存为", "CSV", "退出状态"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // The manual page is named last; only Windows names what came in its zip.
  EXPECT_TRUE(help.ends_with("\n详见 man student-records。\n")) << help;
  EXPECT_EQ(help.find("LICENSE.txt"), std::string::npos) << help;
  EXPECT_NE(Utf8(RunIn("C", {"--version"}).out).find("MIT"), std::string::npos);
  Ran plain = RunIn("C", {}, "0\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_BYTES(kMenu + kAsk, plain.out);
}

// A refused argument came in the locale's character set and is shown in
// GBK among the program's words, as typed input is converted: '?' for each
// character GBK cannot hold, or each byte the locale does not know.
TEST(CommandLine, ARefusedArgumentIsShownAsGbk) {
  struct Case {
    const char* locale;
    std::string arg;
    std::string shown;  // UTF-8
  } const cases[] = {
      {"C.UTF-8", "--é", "--é"},
      {"C.UTF-8", "--张伟", "--张伟"},
      {"C.UTF-8", "--x😀y", "--x?y"},
      {"C", "--é", "--??"},
      // Where that locale is missing it names no character set, and where
      // it is installed its GBK needs no conversion: either way the bytes
      // are shown as they came.
      {"zh_CN.GBK", Gbk("--张伟"), "--张伟"},
  };
  for (const Case& c : cases) {
    Ran ran = RunIn(c.locale, {c.arg});
    EXPECT_EQ(ExitStatus(ran), 2) << c.locale << " " << c.arg;
    EXPECT_EQ(FirstLine(Utf8(ran.out)), Refused(c.shown)) << c.locale << " " << c.arg;
  }
}

// --help and --version are for people: in a UTF-8 locale they are UTF-8
// on a pipe too, as GNU programs write theirs.  A session is not: its pipe
// carries GBK whatever the locale.
TEST(CommandLine, HelpAndVersionTakeTheLocalesCharacterSetOnAPipe) {
  for (const char* option : {"--help", "--version"}) {
    const std::string gbk = RunIn("C", {option}).out;
    ASSERT_NE(gbk.find('\n'), std::string::npos) << option;
    EXPECT_EQ(RunIn("C.UTF-8", {option}).out, Utf8(gbk)) << option;
    // LANG counts when LC_ALL and LC_CTYPE are not set.
    Ran by_lang = RunProgram("",
                             [] {
                               unsetenv("LC_ALL");
                               unsetenv("LC_CTYPE");
                               setenv("LANG", "C.UTF-8", 1);
                             },
                             {option});
    EXPECT_EQ(by_lang.out, Utf8(gbk)) << option;
  }
  EXPECT_BYTES(kMenu + kAsk, RunIn("C.UTF-8", {}, "0\n").out);
}

// Standard output on a full device: the run says so on standard error and
// ends with status 1, as GNU programs do.  A session still carries out
// every command, so that what the files receive does not hang on whether
// the output could be kept.
class LostOutput : public InTempDir {};

TEST_F(LostOutput, IsReportedInTheExitStatusAndOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } const cases[] = {
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{}, "1 2\n1 Li 1 19 90\n0\n8 2\n0\n"},
  };
  for (const Case& c : cases) {
    const std::string what = c.args.empty() ? "session" : c.args[0];
    for (const char* device : {"/dev/full", "/dev/null"}) {
      std::remove(kTxt);
      // Standard error goes to the pipe that is read; standard output away.
      Ran ran = RunProgram(
          c.input,
          [device] {
            setenv("LC_ALL", "C", 1);
            int fd = open(device, O_WRONLY);
            if (fd < 0 || dup2(1, 2) < 0 || dup2(fd, 1) < 0) _exit(126);
          },
          c.args);
      const bool full = std::string(device) == "/dev/full";
      EXPECT_EQ(ExitStatus(ran), full ? 1 : 0) << what << " on " << device;
      EXPECT_BYTES(full ? kOutputFailed : "", ran.out);
      if (c.args.empty()) {
        EXPECT_EQ(GetFile(kTxt).value_or("(none)"), "     1        Li        1       19    90.00\n")
            << "the session's append, with its output on " << device;
      }
    }
  }
}

// A conversion's own lines on standard error come in the order they
// happened, before the line of its lost output: here the stale lock that
// the export removed before it wrote the sheet.
TEST_F(LostOutput, AConversionsOwnLinesComeBeforeIt) {
  PutFile(kTxt, R("1", "A"));
  const char* lock = "Student_information.txt-lock";
  // Another computer's, older than any command takes.
  PutFile(lock, "far-away 4242\n");
  const timespec then{time(nullptr) - 11 * 60, 0};
  const timespec times[2] = {then, then};
  ASSERT_EQ(utimensat(AT_FDCWD, lock, times, 0), 0);
  Ran ran = RunProgram("",
                       [] {
                         setenv("LC_ALL", "C", 1);
                         int fd = open("/dev/full", O_WRONLY);
                         if (fd < 0 || dup2(1, 2) < 0 || dup2(fd, 1) < 0) _exit(126);
                       },
                       {"--export", "class.csv"});
  EXPECT_EQ(ExitStatus(ran), 1);
  EXPECT_BYTES(
      Gbk(std::string(lock) + "是已结束的会话（主机far-away，进程4242）留下的锁文件，已删除\n") +
          kOutputFailed,
      ran.out);
  EXPECT_TRUE(GetFile("class.csv").has_value());
}

}  // namespace
