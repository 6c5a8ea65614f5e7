#include "menu/options.h"

#include <cstring>
#include <string_view>

#include "console/standard.h"
#include "console/terminal.h"
#include "os/os.h"

namespace {

// The argument came in the locale's character set; the texts around it are
// GBK, as everything the program writes.
void WriteArgument(Output& err, std::string_view arg) {
  const char* codeset = os::LocaleCharset();
  os::Converter to_gbk;
  if (IsGbkCompatible(codeset) || codeset[0] == '\0' || !to_gbk.Open("GBK", codeset)) {
    err.Write(arg);
    return;
  }
  while (!arg.empty()) {
    char out[256];
    std::size_t used, made;
    auto r = to_gbk.Convert(arg.data(), arg.size(), &used, out, sizeof out, &made);
    err.Write(std::string_view(out, made));
    arg.remove_prefix(used);
    if (r == os::Converter::Result::kInvalid || r == os::Converter::Result::kIncomplete) {
      err.Put('?');
      arg.remove_prefix(1);
    }
  }
}

}  // namespace

int RunOptions(int argc, const char* const* argv) {
  const bool alone = argc == 2;
  if (alone && std::strcmp(argv[1], "--help") == 0) {
    Console& io = StandardConsole();
    io.Write(text::kHelp);
    io.out.Flush();
    return 0;
  }
  if (alone && std::strcmp(argv[1], "--version") == 0) {
    Console& io = StandardConsole();
    io.Write(text::kVersion);
    io.out.Flush();
    return 0;
  }
  // Name the argument that is in the way: a second one after a known option.
  const char* bad = argv[1];
  if (!alone && (std::strcmp(bad, "--help") == 0 || std::strcmp(bad, "--version") == 0))
    bad = argv[2];
  Output& err = StandardError();
  err.Write(text::Get(text::kBadArgumentStart));
  WriteArgument(err, bad);
  err.Write(text::Get(text::kBadArgumentEnd));
  err.Put('\n');
  err.Flush();
  return 2;
}
