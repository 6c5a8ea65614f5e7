// The console a session talks to: its input, its output, and the prompts.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "text/catalog.h"

struct Console {
  // Reads from `source` and writes to `sink` (contexts not owned); the
  // output is flushed before every fetch of input.
  Console(Input::Source source, void* source_context, Output::Sink sink, void* sink_context);
  // A session over fixed input whose output is kept in memory.
  explicit Console(std::string_view input);

  // Writes bytes verbatim; Line adds one line break.
  void Write(std::string_view bytes) { out.Write(bytes); }
  void Write(text::Id id) { out.Write(text::Get(id)); }
  void Line(text::Id id) {
    out.Write(text::Get(id));
    out.Put('\n');
  }

  Output out;  // declared before `in`, whose fetch hook flushes it
  Input in;
  // Set when a read met the end of the input: the session is over.
  bool ended = false;
  // Where status lines go (status.h): standard error when it is a terminal;
  // nowhere (null) for pipes, files and captured sessions.  Not owned.
  Output* status = nullptr;
  // A person types the input: standard input is a terminal (a console on
  // Windows).  What only helps someone typing depends on it, never on a pipe.
  bool typed = false;
  // What a session says once only, set once it is said.
  struct Told {
    bool spent_journal = false;              // a journal that cannot be removed
    bool file_system_promises_less = false;  // FAT, exFAT and the like (file_status.h)
  } told;
};

// Whether one line break is written after the number is read: yes at the
// main prompt and the submenu prompts, no anywhere else.
enum class Echo { kNone, kNewline };

// Writes `prompt`, reads a number into *out and returns true.  Text that is
// not a number, or a number out of range, gets one message line, the rest of
// its input line is dropped and the prompt is written again.  At the end of
// the input returns false with `ended` set and *out untouched.
bool AskInt(Console& io, text::Id prompt, Echo echo, int32_t* out);

// Reads a number with the same answers to bad input as AskInt, but after a
// prompt that was already written: a retry writes `retry_prompt`.
bool ReadIntRetrying(Console& io, text::Id retry_prompt, Echo echo, int32_t* out);
