#include "menu/options.h"

#include <cstring>
#include <string_view>

#include "console/standard.h"
#include "console/terminal.h"
#include "os/os.h"

namespace {

struct Option {
  const char* name;
  text::Id text;
};
constexpr Option kOptions[] = {{"--help", text::kHelp}, {"--version", text::kVersion}};

const Option* Find(const char* arg) {
  for (const Option& o : kOptions) {
    if (std::strcmp(arg, o.name) == 0) return &o;
  }
  return nullptr;
}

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

}  // namespace

int RunOptions(int argc, const char* const* argv) {
  const Option* option = Find(argv[1]);
  if (option != nullptr && argc == 2) {
    Console& io = StandardConsole();
    io.Write(option->text);
    io.out.Flush();
    return 0;
  }
  // Name the argument that is in the way: a second one after a known option.
  const char* bad = option != nullptr ? argv[2] : argv[1];
  Output& err = StandardError();
  err.Write(text::Get(text::kBadArgumentStart));
  WriteArgument(err, bad);
  err.Write(text::Get(text::kBadArgumentEnd));
  err.Put('\n');
  err.Flush();
  return 2;
}
