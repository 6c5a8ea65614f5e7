#include "support/gbk.h"

#include <cstdio>
#include <cstdlib>

#include "os/os.h"

namespace {

// The tests' own conversions go through the program's converter, which the
// terminal tests check against the system's on every platform.
std::string Convert(std::string_view in, const char* to, const char* from, bool strict) {
  os::Converter c;
  if (!c.Open(to, from)) {
    std::fprintf(stderr, "no conversion from %s to %s\n", from, to);
    std::abort();
  }
  std::string out;
  char buf[4096];
  while (!in.empty()) {
    std::size_t used, made;
    auto r = c.Convert(in.data(), in.size(), &used, buf, sizeof buf, &made);
    out.append(buf, made);
    in.remove_prefix(used);
    if (r == os::Converter::Result::kInvalid || r == os::Converter::Result::kIncomplete) {
      if (strict) {
        std::fprintf(stderr, "no %s form for: %.*s\n", to, static_cast<int>(in.size()), in.data());
        std::abort();
      }
      // Not GBK (a name of raw bytes, say): keep the byte as it is.
      out.push_back(in[0]);
      in.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

std::string Gbk(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8", true); }

std::string Utf8(std::string_view gbk) { return Convert(gbk, "UTF-8", "GBK", false); }
