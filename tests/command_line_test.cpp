// The command line, given to the built program.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"

using namespace want;

namespace {

// The command line: --help and --version as GNU programs have them, one
// line and status 2 for anything else, and without arguments the session.
TEST(CommandLine, HelpVersionAndArgumentsNotKnown) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_line;  // UTF-8
  } const cases[] = {
      {{"--help"}, 0, "用法：student-records [--help | --version]"},
      {{"--version"}, 0, "student-records 1.0.0"},
      {{"--bogus"}, 2, "student-records：无法识别的参数“--bogus”；用法见 student-records --help"},
      {{"--help", "x"}, 2, "student-records：无法识别的参数“x”；用法见 student-records --help"},
      {{"-h"}, 2, "student-records：无法识别的参数“-h”；用法见 student-records --help"},
  };
  for (const Case& c : cases) {
    // Standard error joins standard output here, so that the line is seen.
    Ran ran = RunProgram(
        "0\n", [] { dup2(1, 2); }, c.args);
    EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == c.status) << c.args[0];
    std::string out = Utf8(ran.out);
    EXPECT_EQ(out.substr(0, out.find('\n')), c.first_line) << c.args[0];
  }
  std::string help = Utf8(RunProgram("", {}, {"--help"}).out);
  for (const char* part : {"Student_information.txt", "Student_information.csv", "  9 ", "  -1 ",
                           "先选8再选3清空，再选8再选2追加", "可以是GBK或UTF-8编码",
                           "追加时保持其原有编码", "man student-records"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  EXPECT_NE(Utf8(RunProgram("", {}, {"--version"}).out).find("MIT"), std::string::npos);
  Ran plain = RunProgram("0\n");
  EXPECT_EQ(plain.status, 0);
  EXPECT_BYTES(kMenu + kAsk, plain.out);
}

}  // namespace
