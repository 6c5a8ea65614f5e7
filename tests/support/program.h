// Running the built program as a separate process, the way a person or a
// script starts it, so that kills, signals, limits, users and descriptors
// act on a real process.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Ran {
  int status = 0;   // as waitpid gives it
  std::string out;  // everything written to standard output
};

// The program, started in the current directory with `input` as its standard
// input.  `setup` runs in the child before the program starts (limits,
// users, descriptors).
Ran RunProgram(const std::string& input, const std::function<void()>& setup = {},
               const std::vector<std::string>& args = {});

// The same, in the background: the program's standard input is the file
// `input_path`; its output goes to `out_fd` (or /dev/null when -1).
pid_t StartProgram(const std::string& input_path, int out_fd = -1,
                   const std::function<void()>& setup = {},
                   const std::vector<std::string>& args = {});

// Waits for `pid`; returns its status.
int Wait(pid_t pid);

#include "support/rows.h"
