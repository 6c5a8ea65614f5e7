// What the tests that start, kill and signal the built program share.  POSIX
// only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/session.h"

// The rows of the records numbered first..last, as the program writes them.
std::string Rows(int first, int last);

// The size of the file at `path` (links followed), or -1.
long Size(const char* path);

// How many runs: STUDENTS_KILLS for a longer run.
int Runs(int fallback);

// Waits until `ready` holds, `pid` ends, or ten seconds pass (a slow
// machine, a sanitizer build); returns whether `ready` held.
bool WaitFor(const std::function<bool()>& ready, pid_t pid);

// The size of the file that `pid` has open in directory `dir` other than
// the two files (its temporary file, named or not); -1 when there is none.
long TempSize(pid_t pid, const std::string& dir);

// Whether `listing` (as ListDir gives it) is the export file alone, or the
// export file and what a kill left beside it: its lock file, one temporary
// file, or both.
bool ExportAndAtMostALeftover(const std::string& listing);

// A test that starts the program on input files of its own.
class Survival : public InTempDir {
 protected:
  // The session's input goes to a file beside the working directory, so
  // that the directory holds only what the program writes.
  std::string InputFile(const std::string& input);
  void TearDown() override;

 private:
  std::vector<std::string> inputs_;
};
