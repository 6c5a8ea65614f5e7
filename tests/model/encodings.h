// How the model reads a students file's encoding and writes in it, done the
// plain way: the whole file looked at before any of it is read, and each
// character converted by itself through the system's converter.
#pragma once

#include <optional>
#include <string>

struct ModelText {
  enum Kind { kGbk, kUtf8, kUtf8WithBom, kUtf16Le, kUtf16Be };
  Kind kind = kGbk;
  // The text as the program reads it: GBK, with 0xFF for each character of
  // a UTF-8 file that GBK lacks (and, after a byte-order mark, for each run
  // of bytes that are no UTF-8).
  std::string gbk;
  std::size_t bom = 0;  // bytes of byte-order mark before the text
  // After a byte-order mark, the line of the first bytes that are no UTF-8
  // (0: none).
  long first_not_utf8_line = 0;
};

// A UTF-8 byte-order mark: UTF-8; a UTF-16 one: not read; else valid UTF-8
// throughout with a character of three bytes or more: UTF-8; else GBK.
ModelText ReadStudentsText(const std::string& file);

// `gbk` in UTF-8; nullopt when some of it is no GBK character (of two
// bytes: the single byte 0x80 is none).
std::optional<std::string> ToUtf8(const std::string& gbk);
