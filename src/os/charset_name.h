// Character-set names as the C library, iconv and the Windows layer spell
// them, told apart once for both the terminal conversions and the Windows
// converter.  Portable: no system header.
#pragma once

#include <string_view>

namespace os {

enum class Charset {
  kGbk,      // GBK, GB2312 (EUC-CN) and code page 936: GBK bytes read right
  kGb18030,  // a superset of GBK: GBK bytes read right, but it is no GBK
  kUtf8,
  kUtf16Le,  // only the Windows console takes it
  kAscii,
  kOther,  // anything else, the empty name included
};

// The set `name` names; case, '-' and '_' do not count ("utf8", "UTF-8",
// "Cp_936").  Never fails: a name it does not know is kOther.
Charset CharsetNamed(std::string_view name);

}  // namespace os
