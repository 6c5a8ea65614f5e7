// Faults injected into the program's system calls, by kind of call and by
// the role of the file (os.h's test seam), and a record of the calls made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "os/os.h"

// Installs the seam for as long as it lives; one at a time.
class InjectFaults {
 public:
  InjectFaults();
  ~InjectFaults();
  InjectFaults(const InjectFaults&) = delete;
  InjectFaults& operator=(const InjectFaults&) = delete;

  // The nth call (1 = the first) named `name` fails with `error`; a name is
  // the kind of call and the role's name (os::RoleName), as in "sync journal".
  void Fail(const std::string& name, long nth = 1, int error = 5 /* EIO */);
  // Every call named `name` moves at most `bytes` bytes.
  void Shorten(const std::string& name, std::size_t bytes);
  // Runs `act` just before the first call named `name` is made: another
  // program at work between two calls of this one.
  void Before(const std::string& name, std::function<void()> act);
  // The numbers drawn for the names of new files, in turn, in place of
  // random ones (then random ones again).
  void Draw(std::vector<uint64_t> numbers);

  // Every call made, by name, in order.
  std::vector<std::string> calls;

 private:
  friend int Hook(os::Call, os::Role, std::size_t*);
  struct Rule {
    std::string name;
    long nth;
    int error;
    std::size_t bytes;
    long seen = 0;
  };
  std::vector<Rule> rules_;
  std::vector<std::pair<std::string, std::function<void()>>> before_;
  std::vector<uint64_t> draws_;
  std::size_t drawn_ = 0;
};

// The calls named `name` among `calls`; with `until`, only those before the
// first call named so.
long CountCalls(const std::vector<std::string>& calls, const std::string& name,
                const std::string& until = "");
