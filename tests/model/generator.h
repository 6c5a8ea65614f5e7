// Random sessions for the program and its model.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

struct RandomSession {
  std::vector<std::string> steps;  // the input, one chunk per command
  std::optional<std::string> students;
  std::optional<std::string> exported;

  std::string Input() const;
};

// Well-formed sessions: every kind of command and answer, student numbers
// from a small pool (repeats are common), ASCII and GBK names of 1 to 19
// bytes, varied white space and answers typed ahead, random students files.
RandomSession WellFormedSession(std::mt19937& rng);

// The same, with garbage mixed in: random bytes, zero bytes, huge numbers,
// very long words, records cut short, malformed students files.
RandomSession HostileSession(std::mt19937& rng);
