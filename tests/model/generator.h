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

// Sessions about the students file's numbers, as an append decides from
// them: files of rows laid out as the program writes them or a byte away
// (a name touching the number, a tab, CR LF, a lone CR), of a high number
// first and then low ones, of many short rows typed by hand, or numbers
// scattered over the whole range; numbers drawn from a few around a
// multiple of 64, the file's and the list's alike; mostly a load first,
// then edits and appends.
RandomSession FileNumbersSession(std::mt19937& rng);
