// The encodings a students file may have.  Inside, the program is GBK.
#pragma once

#include <cstddef>

enum class Encoding {
  kGbk,          // also a file of plain ASCII, and every file the program makes
  kUtf8,         // as an editor saves it, without a byte-order mark
  kUtf8WithBom,  // after the three bytes of the UTF-8 byte-order mark
  kUtf16Le,      // told by its byte-order mark, and not read
  kUtf16Be,
};

// The UTF-8 byte-order mark, and its length.
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
inline constexpr std::size_t kUtf8BomBytes = 3;

inline bool IsUtf8(Encoding e) { return e == Encoding::kUtf8 || e == Encoding::kUtf8WithBom; }
inline bool IsUtf16(Encoding e) { return e == Encoding::kUtf16Le || e == Encoding::kUtf16Be; }
