// A second, deliberately simple account of what the program does, for
// checking it on random sessions: a vector of records, the algorithms as
// first written (exchange sort, step-by-step walks), the texts written out in
// UTF-8, and formatted reading redone character by character.  It reads the
// same input the program reads and says what the output and both files must
// be afterwards.
#pragma once

#include <optional>
#include <string>

struct ModelResult {
  std::string output;
  std::optional<std::string> students;  // nullopt: the file does not exist
  std::optional<std::string> exported;
  // At a terminal: the output with each status line where it comes.
  std::string screen;
};

// The whole session for `input`, starting from the given files.  With
// `dir`, the full path of the working directory, also what a terminal
// shows, status lines included; with `typed`, a person types the input
// there, with the full-width forms of an input method.
ModelResult RunModel(const std::string& input, std::optional<std::string> students,
                     std::optional<std::string> exported,
                     std::optional<std::string> dir = std::nullopt, bool typed = false);
