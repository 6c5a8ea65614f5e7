// Status lines from the built program: on a real terminal (a pseudo-terminal
// for standard error) they come in the terminal's character set with the
// control bytes of a path neutralised, while standard output, redirected,
// keeps its bytes; piped, redirected, closed, full or gone, standard error
// changes nothing else.  Also the full paths they name: through links, and
// in a UTF-8 locale.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/gbk.h"
#include "support/process.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;
namespace fs = std::filesystem;

const std::string kTwo = R("1", "A") + R("2", "B");
// Every kind of status line, and standard output of every kind.
const std::string kSession = "1 4 12 2 8 1 3 2 3 C 1 20 80 8 2 6 1 8 3 0";

// A pseudo-terminal: the program's standard error is its terminal end.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) name = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  // For the child: the terminal as standard error, which does not become the
  // child's controlling terminal; the other end closed.
  void AsStandardError() const {
    int fd = open(name.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) _exit(125);
    dup2(fd, 2);
    close(fd);
    close(master);
  }
  // What the terminal was sent, once nobody has its terminal end open.
  std::string Screen() const {
    std::string seen;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) seen.append(buf, n);
    std::string plain;
    for (char c : seen) {
      if (c != '\r') plain += c;
    }
    return plain;
  }
  int master = -1;
  std::string name;
};

void InUtf8() { setenv("LC_ALL", "C.UTF-8", 1); }

class TerminalStatus : public InTempDir {
 protected:
  // The session in-process, without status lines: what every run must give
  // on standard output and leave in the files.
  void SetUp() override {
    InTempDir::SetUp();
    PutFile(kTxt, kTwo);
    plain_out_ = RunSession(kSession);
    plain_txt_ = GetFile(kTxt);
    plain_csv_ = GetFile(kCsv);
  }
  void Reset() {
    std::remove(kCsv);
    PutFile(kTxt, kTwo);
  }
  void ExpectFilesAsPlain(const std::string& what) {
    EXPECT_EQ(GetFile(kTxt), plain_txt_) << what;
    EXPECT_EQ(GetFile(kCsv), plain_csv_) << what;
  }

  std::string plain_out_;
  std::optional<std::string> plain_txt_, plain_csv_;
};

// Standard output redirected to a file, standard error on a UTF-8 terminal,
// in a directory whose name has Chinese and an escape byte: the file gets
// the bytes it always got; the terminal, each line in UTF-8, the escape as
// '?'.
TEST_F(TerminalStatus, OnATerminalTheLinesComeInItsCharacterSet) {
  const std::string dir = fs::canonical(".").string() + "/班级\033]0;x\007";
  fs::create_directory(dir);
  fs::current_path(dir);
  Reset();
  Pty pty;
  ASSERT_FALSE(pty.name.empty());
  const std::string out_path = dir + "/output";
  Ran ran = RunProgram(kSession, [&] {
    InUtf8();
    pty.AsStandardError();
    int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
  });
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "");
  EXPECT_BYTES(plain_out_, GetFile(out_path).value_or("(none)"));
  ExpectFilesAsPlain("on a terminal");
  const std::string txt = dir + "/" + kTxt;
  const std::string csv = dir + "/" + kCsv;
  std::string lines = status::Loaded(txt, 2) + status::NoSuchChoice(12) + status::Exported(2, csv) +
                      status::Appended(txt, 1, status::Skipped().Same(2)) + status::Cleared(txt) +
                      status::kUnsaved;
  std::string shown = Utf8(lines);
  for (char& c : shown) {
    if (c == '\033' || c == '\007') c = '?';
  }
  EXPECT_EQ(pty.Screen(), shown);
  fs::current_path(dir_);
}

// Standard error piped, in a file, closed or full, all in a UTF-8 locale:
// not a byte of status, and standard output and both files as ever.
TEST_F(TerminalStatus, AnywhereButATerminalNothingChanges) {
  const std::string err_path = dir_ + "/errors";
  struct Case {
    const char* what;
    std::function<void()> setup;
  } const cases[] = {
      {"standard error in a file",
       [&] {
         int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         dup2(fd, 2);
       }},
      {"standard error closed", [] { close(2); }},
      {"standard error full",
       [] {
         int fd = open("/dev/full", O_WRONLY);
         dup2(fd, 2);
       }},
  };
  for (const Case& c : cases) {
    Reset();
    Ran ran = RunProgram(kSession, [&] {
      InUtf8();
      c.setup();
    });
    EXPECT_EQ(ran.status, 0) << c.what;
    EXPECT_BYTES(plain_out_, ran.out) << c.what;
    ExpectFilesAsPlain(c.what);
  }
  EXPECT_EQ(GetFile(err_path), "");
}

// A terminal that goes away once the program runs: the status lines fail to
// be written (the terminal answers EIO), and nothing else changes.
TEST_F(TerminalStatus, ATerminalThatGoesAwayChangesNothingElse) {
  Reset();
  Pty pty;
  ASSERT_FALSE(pty.name.empty());
  const std::string fifo = dir_ + "/typed";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = StartProgram(fifo, out[1], [&] {
    close(out[0]);
    InUtf8();
    pty.AsStandardError();
  });
  close(out[1]);
  int typed = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(typed, 0);
  // The menu is out: the program has looked at its standard error.
  std::string seen;
  char buf[4096];
  while (seen.find(kPromptOnly) == std::string::npos) {
    ssize_t n = read(out[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    seen.append(buf, n);
  }
  close(pty.master);
  pty.master = -1;
  EXPECT_TRUE(WriteAllTo(typed, kSession));
  close(typed);
  seen += ReadAllFrom(out[0]);
  close(out[0]);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_BYTES(plain_out_, seen);
  ExpectFilesAsPlain("a terminal gone");
}

// The full path a line names: the file a link leads to, or the directory it
// would be in; a directory's name converted from the locale's character set,
// with '?' for what GBK cannot hold.
TEST_F(TerminalStatus, TheLinesNameFullPaths) {
  const std::string top = fs::canonical(".").string();
  fs::create_directories("work");
  fs::create_directories("shared");
  PutFile("shared/students", kTwo);
  fs::current_path("work");
  struct Case {
    const char* what;
    const char* link;  // where the students name leads, from work/
    std::string line;
  } const cases[] = {
      {"a link to a file", "../shared/students", status::Loaded(top + "/shared/students", 2)},
      {"a link to a file not there", "../shared/gone", status::NotFound(top + "/shared", "gone")},
      {"a link into a directory not there", "../nowhere/students",
       status::NotFound(top + "/nowhere", "students")},
  };
  for (const Case& c : cases) {
    std::remove(kTxt);
    fs::create_symlink(c.link, kTxt);
    EXPECT_BYTES(c.line, RunSessionAtTerminal("1 4 0").status) << c.what;
  }
  std::remove(kTxt);
  fs::current_path(top);
  const std::string chinese = top + "/班级😀";
  fs::create_directory(chinese);
  fs::current_path(chinese);
  PutFile(kTxt, kTwo);
  struct Locale {
    const char* name;
    std::string shown;  // the directory as the line shows it (UTF-8)
  } const locales[] = {{"C.UTF-8", top + "/班级?"}, {"C", top + "/" + std::string(10, '?')}};
  for (const Locale& l : locales) {
    setenv("LC_ALL", l.name, 1);
    const std::string lines = RunSessionAtTerminal("1 4 0").status;
    unsetenv("LC_ALL");
    std::setlocale(LC_CTYPE, "C");
    EXPECT_BYTES(status::Loaded(l.shown + "/" + kTxt, 2), lines) << l.name;
  }
  fs::current_path(top);
  // A full path as long as a path may be (4095 bytes, and its zero) is still
  // named in full.
  std::string deep;
  std::size_t left = 4095 - top.size() - 1 - std::strlen(kTxt);
  for (; left > 201; left -= 101) deep += "/" + std::string(100, 'd');
  deep += "/" + std::string(left - 1, 'e');
  fs::create_directories(deep.substr(1));
  fs::current_path(deep.substr(1));
  PutFile(kTxt, kTwo);
  const std::string longest = top + deep + "/" + kTxt;
  ASSERT_EQ(longest.size(), 4095u);
  EXPECT_BYTES(status::Loaded(longest, 2), RunSessionAtTerminal("1 4 0").status);
  fs::current_path(top);
  fs::remove_all(deep.substr(1, 100));
}

// The journal's lines on standard output name it as the status lines name
// paths: converted from the locale's character set, so that a directory
// with a Chinese name reads on a UTF-8 terminal, not as its raw bytes.
TEST_F(TerminalStatus, TheJournalsLinesNameItInTheConsolesCharacters) {
  fs::create_directories("学生");
  PutFile("学生/名单.txt", kTwo);
  std::remove(kTxt);
  fs::create_symlink("学生/名单.txt", kTxt);
  // A directory at the journal's name: no journal the program may trust.
  fs::create_directory("学生/名单.txt-journal");
  setenv("LC_ALL", "C.UTF-8", 1);
  const std::string out = RunSession("8 2 0");
  unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, "C");
  EXPECT_NE(out.find(Gbk("学生/名单.txt-journal不是可信的追加日志")), std::string::npos)
      << Utf8(out);
}

}  // namespace
