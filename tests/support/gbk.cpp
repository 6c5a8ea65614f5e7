#include "support/gbk.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string Convert(std::string_view in, const char* to, const char* from, bool strict) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open");
    std::abort();
  }
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    if (strict) {
      std::fprintf(stderr, "no GBK form for: %.*s\n", static_cast<int>(in.size()), in.data());
      std::abort();
    }
    // Not GBK (a name of raw bytes, say): keep the byte as it is.
    *dst++ = *src++;
    --dst_left;
    --src_left;
  }
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

std::string Gbk(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8", true); }

std::string Utf8(std::string_view gbk) { return Convert(gbk, "UTF-8", "GBK", false); }
