#include "menu/options.h"

#include <cstring>
#include <string_view>

#include "console/standard.h"
#include "console/status.h"
#include "console/terminal.h"
#include "os/os.h"
#include "sheet/sheet_commands.h"

namespace {

struct Option {
  const char* name;
  text::Id text;
};
constexpr Option kOptions[] = {
    {"--help", text::kHelp}, {"-h", text::kHelp}, {"--version", text::kVersion}};

bool OnWindows() { return os::ThisSystem() == os::System::kWindows; }

const Option* Find(const char* arg) {
  // Windows' own programs take "/?" for help.
  static constexpr Option kSlashHelp = {"/?", text::kHelp};
  if (OnWindows() && std::strcmp(arg, kSlashHelp.name) == 0) return &kSlashHelp;
  for (const Option& o : kOptions) {
    if (std::strcmp(arg, o.name) == 0) return &o;
  }
  return nullptr;
}

// As getopt has it: a word that starts with a dash, but not the dash alone
// (which names standard input in other programs).
bool LooksLikeOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

long ReadText(void* rest, char* buf, std::size_t n) {
  auto* text = static_cast<std::string_view*>(rest);
  n = n < text->size() ? n : text->size();
  std::memcpy(buf, text->data(), n);
  text->remove_prefix(n);
  return static_cast<long>(n);
}

// The argument came in the locale's character set; the texts around it are
// GBK, as everything the program writes.  It is converted as typed input
// is, with '?' for what GBK cannot hold.
void WriteArgument(Output& err, std::string_view arg) {
  const char* codeset = os::LocaleCharset();
  std::string_view rest = arg;
  TerminalInput to_gbk(ReadText, &rest);
  if (codeset[0] == '\0' || IsGbkCompatible(codeset) || !to_gbk.Open(codeset)) {
    err.Write(arg);
    return;
  }
  char buf[256];
  for (long n; (n = TerminalInput::Read(&to_gbk, buf, sizeof buf)) > 0;) {
    for (long i = 0; i < n; ++i) {
      err.Put(static_cast<unsigned char>(buf[i]) == kUnconvertible ? '?' : buf[i]);
    }
  }
}

// A Windows user has the program from its zip, with a guide beside it and
// no manual page, and may ask with "/?": the usage line and the end say so.
void WriteHelp(Output& out) {
  out.Write(text::Get(OnWindows() ? text::kHelpUsageWindows : text::kHelpUsage));
  out.Write(text::Get(text::kHelp));
  out.Write(text::Get(OnWindows() ? text::kHelpEndWindows : text::kHelpEnd));
}

// The conversions, which take a file: "--import FILE" or "--import=FILE",
// as getopt takes an option's required argument, and on Windows also
// "/import FILE".
struct Conversion {
  const char* name;
  const char* windows_name;
  int (*run)(Console& io, Output& out, const char* path);
};
constexpr Conversion kConversions[] = {{"--import", "/import", ImportSheet},
                                       {"--export", "/export", ExportSheet}};

// The conversion `arg` asks for, with its file in *inline_file when the
// option holds it after "="; nullptr when it is none.
const Conversion* FindConversion(const char* arg, const char** inline_file) {
  const std::string_view word(arg);
  for (const Conversion& c : kConversions) {
    const std::string_view name(c.name);
    if (word == name || (OnWindows() && word == c.windows_name)) {
      *inline_file = nullptr;
      return &c;
    }
    if (word.size() > name.size() && word.substr(0, name.size()) == name &&
        word[name.size()] == '=') {
      *inline_file = arg + name.size() + 1;
      return &c;
    }
  }
  return nullptr;
}

int NeedsFile(const char* arg) {
  Output& err = StandardError();
  const std::string_view word(arg);
  const std::string_view option = word.substr(0, word.find('='));
  WriteFilled(err, {text::kOptionNeedsFile}, {option});
  err.Put('\n');
  err.Flush();
  return 2;
}

// The file commands' own lines go to standard error, as the command line's
// refusals do; there is no input to read.
long NoInput(void*, char*, std::size_t) { return 0; }
bool ToStandardError(void*, const char* buf, std::size_t n) {
  StandardError().Write(std::string_view(buf, n));
  return true;
}

int Convert(const Conversion& conversion, const char* path) {
  Console io(NoInput, nullptr, ToStandardError, nullptr);
  Output& out = StandardOutputInLocale();
  const int status = conversion.run(io, out, path);
  io.out.Flush();
  StandardError().Flush();
  return FinishStandardOutput(out, status);
}

int Refuse(const char* arg) {
  Output& err = StandardError();
  err.Write(text::Get(text::kBadArgumentStart));
  WriteArgument(err, arg);
  err.Write(text::Get(text::kBadArgumentEnd));
  err.Put('\n');
  err.Flush();
  return 2;
}

}  // namespace

int RunOptions(int argc, const char* const* argv) {
  // The options first, in order, skipping the other words as getopt does:
  // the first option known is served, an unknown one before it refused.
  for (int i = 1; i < argc; ++i) {
    if (const Option* option = Find(argv[i])) {
      Output& out = StandardOutputInLocale();
      if (option->text == text::kHelp) {
        WriteHelp(out);
      } else {
        out.Write(text::Get(option->text));
      }
      return FinishStandardOutput(out, 0);
    }
    const char* file = nullptr;
    if (const Conversion* conversion = FindConversion(argv[i], &file)) {
      if (file == nullptr && i + 1 < argc) file = argv[i + 1];
      if (file == nullptr || file[0] == '\0') return NeedsFile(argv[i]);
      return Convert(*conversion, file);
    }
    if (LooksLikeOption(argv[i])) return Refuse(argv[i]);
  }
  // No option at all, only words the program does not take.
  return Refuse(argv[1]);
}
