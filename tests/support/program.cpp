#include "support/program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/process.h"

namespace {

[[noreturn]] void Exec(const std::vector<std::string>& args = {}) {
  // The test runner may ignore signals that the program must meet as users do.
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGXFSZ}) std::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv = {const_cast<char*>(STUDENTS_PROGRAM)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(STUDENTS_PROGRAM, argv.data());
  _exit(127);
}

}  // namespace

Ran RunProgram(const std::string& input, const std::function<void()>& setup,
               const std::vector<std::string>& args) {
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
    Exec(args);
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

pid_t StartProgram(const std::string& input_path, int out_fd, const std::function<void()>& setup) {
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input_path.c_str(), O_RDONLY);
    int out = out_fd >= 0 ? out_fd : open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    if (setup) setup();
    Exec();
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}
