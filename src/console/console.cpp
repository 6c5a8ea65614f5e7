/*
 * Sets up a session's streams and asks for a number until one is read or the input ends.
 */
#include "console/console.h"

#include "console/reader.h"

Console::Console(Input::Source source, void* source_context, Output::Sink sink, void* sink_context)
    : out(sink, sink_context), in(source, source_context, &out) {}

Console::Console(std::string_view input) : in(input) {}

bool ReadIntRetrying(Console& io, text::Id retry_prompt, Echo echo, int32_t* out) {
  for (;;) {
    ReadResult r = ReadInt(io.in, out);
    if (r == ReadResult::kEnd) {
      io.ended = true;
      return false;
    }
    if (echo == Echo::kNewline) io.out.Put('\n');
    if (r == ReadResult::kOk) return true;
    io.Line(r == ReadResult::kOutOfRange ? text::kOutOfRange : text::kNotInteger);
    // ReadInt can leave the bad text unread; without this the retry would meet the same bytes
    // again.
    SkipLine(io.in);
    io.Write(retry_prompt);
  }
}

bool AskInt(Console& io, text::Id prompt, Echo echo, int32_t* out) {
  io.Write(prompt);
  return ReadIntRetrying(io, prompt, echo, out);
}
