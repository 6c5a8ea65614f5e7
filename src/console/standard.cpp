/*
 * Builds the run's standard output, standard error and console, each on its first call as a
 * function-local static, so that the locale and terminal checks are made once and later calls
 * return the same object. PlanFor's answer picks the path of the bytes: straight to the os stream,
 * or through a TerminalInput or TerminalOutput set in between. StandardConsole takes StandardError
 * for its status lines, and FinishStandardOutput reports lost output there.
 */
#include "console/standard.h"

#include "console/terminal.h"
#include "os/os.h"
#include "text/catalog.h"

namespace {

long ReadStandardInput(void*, char* buf, std::size_t n) {
  return os::ReadStream(os::Stream::kIn, buf, n);
}
bool WriteStandardOutput(void*, const char* buf, std::size_t n) {
  return os::WriteStream(os::Stream::kOut, buf, n);
}

bool WriteStandardError(void*, const char* buf, std::size_t n) {
  return os::WriteStream(os::Stream::kErr, buf, n);
}

// Converts what goes to `terminal` when the plan says so and the character
// set has the program's Chinese.
void ConvertOutput(const TerminalPlan& plan, const char* codeset, TerminalOutput& terminal) {
  // A failed Open needs no handling: the terminal then passes GBK on and still replaces control
  // bytes.
  if (plan.convert_output && CanShowChinese(codeset)) terminal.Open(codeset);
}

}  // namespace

Output& StandardError() {
  // Static because the Output below keeps its address after the lambda returns.
  static TerminalOutput terminal(WriteStandardError, nullptr);
  static Output* err = [] {
    const char* codeset = os::LocaleCharset();
    TerminalPlan plan = PlanFor(false, os::IsTerminal(os::Stream::kErr), codeset);
    ConvertOutput(plan, codeset, terminal);
    static Output out(plan.neutralise ? TerminalOutput::Write : WriteStandardError,
                      plan.neutralise ? &terminal : nullptr);
    return &out;
  }();
  return *err;
}

Output& StandardOutputInLocale() {
  static TerminalOutput converted(WriteStandardOutput, nullptr);
  static Output* out = [] {
    const char* codeset = os::LocaleCharset();
    const bool terminal = os::IsTerminal(os::Stream::kOut);
    // What a terminal in this locale would get, on a pipe as well.
    const TerminalPlan plan = PlanFor(false, true, codeset);
    // In a UTF-8 locale a pipe is converted too; in a UTF-16LE one only a terminal is, and a pipe
    // gets GBK. Open comes last, so it runs only when the other conditions hold.
    const bool convert = plan.convert_output && (terminal || !IsConsoleOnly(codeset)) &&
                         CanShowChinese(codeset) && converted.Open(codeset);
    // A terminal goes through `converted` even without conversion, for its control bytes to be
    // replaced.
    const bool through = convert || terminal;
    static Output o(through ? TerminalOutput::Write : WriteStandardOutput,
                    through ? &converted : nullptr);
    return &o;
  }();
  return *out;
}

int FinishStandardOutput(Output& out, int status) {
  // Flushed before the check, so that a failure in writing the last buffered bytes counts too.
  out.Flush();
  if (!out.failed()) return status;
  Output& err = StandardError();
  err.Write(text::Get(text::kOutputFailed));
  err.Put('\n');
  err.Flush();
  // A status that already tells of an error, say 2, is kept; only 0 becomes 1.
  return status != 0 ? status : 1;
}

Console& StandardConsole() {
  static TerminalInput terminal_in(ReadStandardInput, nullptr);
  static TerminalOutput terminal_out(WriteStandardOutput, nullptr);
  static Console* io = [] {
    const char* codeset = os::LocaleCharset();
    TerminalPlan plan =
        PlanFor(os::IsTerminal(os::Stream::kIn), os::IsTerminal(os::Stream::kOut), codeset);
    // Open's result counts here, unlike for output: without a converter the input is read raw.
    const bool convert_in =
        plan.convert_input && CanShowChinese(codeset) && terminal_in.Open(codeset);
    ConvertOutput(plan, codeset, terminal_out);
    static Console console(convert_in ? TerminalInput::Read : ReadStandardInput,
                           convert_in ? &terminal_in : nullptr,
                           plan.neutralise ? TerminalOutput::Write : WriteStandardOutput,
                           plan.neutralise ? &terminal_out : nullptr);
    // ReadName takes a 0xFF byte for an unconvertible character only under this flag, so it is set
    // only when the conversion runs.
    console.in.marks_unconvertible = convert_in;
    console.typed = os::IsTerminal(os::Stream::kIn);
    // What an input method gives someone typing Chinese reads as meant.
    console.in.full_width_forms = console.typed;
    // Status lines are for a person: only a terminal gets them.
    if (os::IsTerminal(os::Stream::kErr)) console.status = &StandardError();
    return &console;
  }();
  return *io;
}
