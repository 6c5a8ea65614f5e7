/*
 * Decides at start-up whether the terminal can show GBK and, if not, converts the whole table of
 * texts with iconv. The new texts are built aside and installed only once all have succeeded, so
 * the program never mixes two encodings.
 */
#include "text/charset.h"

#include <iconv.h>

#include <cctype>
#include <clocale>
#include <string>

#include "os/os.h"
#include "text/catalog.h"

namespace {

bool Convert(iconv_t cd, std::string_view from, std::string* to) {
  // Room for four output bytes per input byte, plus a little for the final reset; the surplus is
  // cut off below.
  to->assign(from.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(from.data());
  std::size_t in_left = from.size();
  char* out = to->data();
  std::size_t out_left = to->size();
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return false;
  }
  to->resize(to->size() - out_left);
  return true;
}

}  // namespace

bool IsGbkCompatible(std::string_view codeset) {
  std::string plain;
  for (char c : codeset) {
    // "euc-cn" becomes "EUCCN" and "gb_2312" becomes "GB2312", so one spelling of each is enough
    // below.
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return plain == "GBK" || plain == "GB2312" || plain == "EUCCN" || plain == "GB18030" ||
         plain == "CP936" || plain == "MS936" || plain == "WINDOWS936";
}

bool ConvertTexts(const char* codeset) {
  // Static, so the strings outlive this call.
  static std::string table[text::kCount];
  iconv_t cd = iconv_open(codeset, "GBK");
  // iconv_open's failure value is (iconv_t)-1.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;  // NOLINT(performance-no-int-to-ptr)
  std::string converted[text::kCount];
  bool ok = true;
  for (int i = 0; ok && i < text::kCount; ++i) {
    ok = Convert(cd, text::GbkText(static_cast<text::Id>(i)), &converted[i]);
  }
  iconv_close(cd);
  if (!ok) return false;
  for (int i = 0; i < text::kCount; ++i) table[i] = std::move(converted[i]);
  text::UseTexts(table);
  return true;
}

void ChooseTexts() {
  if (!os::IsTerminal(os::Stream::kOut)) return;
  const char* codeset = os::LocaleCharset();
  // The result can be ignored: on failure the GBK texts stay in use.
  if (codeset[0] != '\0' && !IsGbkCompatible(codeset)) ConvertTexts(codeset);
}
