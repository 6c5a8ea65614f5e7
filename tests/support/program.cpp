#include "support/program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace {

// The program as any user may run it.  The build tree may lie in a directory
// only its owner can enter (a fresh clone in a private temporary directory),
// and some tests run the program as other users; so it runs from a copy in
// a directory of its own, made before the first child is forked.
const std::string& Program() {
  static const std::string path = [] {
    namespace fs = std::filesystem;
    static const fs::path dir =
        fs::temp_directory_path() / ("students-program-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::path copy = dir / "student-records";
    fs::copy_file(STUDENTS_PROGRAM, copy, fs::copy_options::overwrite_existing);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    });
    return copy.string();
  }();
  return path;
}

[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args = {}) {
  // The test runner may ignore signals that the program must meet as users do.
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGXFSZ}) std::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

Ran RunProgram(const std::string& input, const std::function<void()>& setup,
               const std::vector<std::string>& args) {
  const std::string& program = Program();
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {-1, "(no pipe)"};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (setup) setup();
    Exec(program, args);
  }
  close(in[0]);
  close(out[1]);
  // The input is written by a second child so that neither pipe can fill up
  // while the other waits.
  pid_t feeder = fork();
  if (feeder == 0) {
    close(out[0]);
    WriteAllTo(in[1], input);
    _exit(0);
  }
  close(in[1]);
  Ran ran;
  ran.out = ReadAllFrom(out[0]);
  close(out[0]);
  Wait(feeder);
  ran.status = Wait(pid);
  return ran;
}

pid_t StartProgram(const std::string& input_path, int out_fd, const std::function<void()>& setup,
                   const std::vector<std::string>& args) {
  const std::string& program = Program();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input_path.c_str(), O_RDONLY);
    int out = out_fd >= 0 ? out_fd : open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    if (setup) setup();
    Exec(program, args);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}
