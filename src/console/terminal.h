// The console as the program sees it: GBK on every terminal.
//
// Inside, the program handles only GBK: its texts, and names as they are
// typed, stored, compared and written to the files.  Where standard input or
// output is a terminal whose character set is another (UTF-8, mostly), the
// bytes are converted on the way in and on the way out, here and nowhere
// else.  A terminal also never gets the control bytes of the data (a
// students file could otherwise send it escape sequences).  Pipes and files
// carry GBK bytes untouched.
#pragma once

#include <cstddef>
#include <string_view>

#include "charset/gbk.h"
#include "charset/text.h"
#include "console/input.h"
#include "console/output.h"

// What input conversion puts in place of a character that GBK cannot
// represent (or a byte that is no character).
using charset::kUnconvertible;

// True for character sets in which GBK bytes already read right: GBK itself,
// GB2312 (EUC-CN), GB18030 and code page 936, spelled as iconv and the C
// library spell them.
bool IsGbkCompatible(std::string_view codeset);

// Whether `codeset` is a form that only a console takes: UTF-16LE, in which
// the Windows console is read and written.  A pipe or a file never gets it.
bool IsConsoleOnly(std::string_view codeset);

// Which conversions apply; decided once, at start-up.
struct TerminalPlan {
  bool convert_input = false;   // input from a terminal in another character set
  bool convert_output = false;  // output to such a terminal
  bool neutralise = false;      // output to any terminal: no control bytes from the data
};
TerminalPlan PlanFor(bool in_terminal, bool out_terminal, std::string_view codeset);

// Whether the program's Chinese has a form in `codeset`.  A terminal whose
// character set has none (plain ASCII, Latin-1) gets GBK as it is: it could
// show nothing better, and typed GBK bytes stay intact.
using charset::CanShowChinese;

// Reads a terminal's bytes in its character set and hands them on as GBK
// (charset/text.h), a character GBK cannot hold as one kUnconvertible.  A
// character split between two reads waits for the rest.
class TerminalInput {
 public:
  TerminalInput(Input::Source raw, void* raw_context) : raw_(raw), raw_context_(raw_context) {}
  // False when the system cannot convert from `codeset`.
  bool Open(const char* codeset) { return to_gbk_.Open(codeset); }
  // An Input::Source for buffers of at least 4 bytes; `self` is the
  // TerminalInput.
  static long Read(void* self, char* buf, std::size_t n);

 private:
  long Fill(char* buf, std::size_t n);

  Input::Source raw_;
  void* raw_context_;
  charset::ToGbk to_gbk_;
  bool ended_ = false;
  std::size_t pending_ = 0;  // bytes read and not yet converted
  char raw_bytes_[4096];
};

// Takes GBK bytes and writes them in a terminal's character set, with every
// control byte but the line break and the tab shown as '?'.  A byte that is
// no GBK (a name from an older, UTF-8 file) is shown as a replacement
// character.
class TerminalOutput {
 public:
  TerminalOutput(Output::Sink raw, void* raw_context) : raw_(raw), raw_context_(raw_context) {}
  // Converts to `codeset` from now on; false when the system cannot, and the
  // bytes go out as GBK (only neutralised).
  bool Open(const char* codeset) { return converting_ = from_gbk_.Open(codeset); }
  // An Output::Sink; `self` is the TerminalOutput.
  static bool Write(void* self, const char* buf, std::size_t n);

 private:
  bool Put(const char* gbk, std::size_t n);

  Output::Sink raw_;
  void* raw_context_;
  charset::FromGbk from_gbk_;
  bool converting_ = false;
  char carry_ = 0;  // a lead byte whose trail byte is still to come
  bool has_carry_ = false;
};
