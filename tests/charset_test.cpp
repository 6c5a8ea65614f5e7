// The two character sets every byte of the program passes through: one
// reading of UTF-8 and one rule of what is GBK, asked by the files, the
// terminal and typed input alike.  A second rule would let a name read from
// a file be refused when typed, or shown differently than it is stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "charset/gbk.h"
#include "charset/utf8.h"
#include "support/gbk.h"

namespace {

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Every edge of UTF-8's rule: the lead bytes that start nothing, the
// overlong forms, the surrogates, the top of the range, and text that ends
// inside a character.
TEST(Utf8, EachSequenceIsACharacterOrAPartThatIsNone) {
  struct Case {
    std::string bytes;
    int sequence;   // Utf8Sequence
    uint32_t code;  // DecodeUtf8, for a character
  };
  const Case cases[] = {
      {"\xC2\x80", 2, 0x80},  // the smallest of two bytes
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xE5\xBC\xA0", 3, 0x5F20},  // 张
      {"\xED\x9F\xBF", 3, 0xD7FF},  // just below the surrogates
      {"\xEE\x80\x80", 3, 0xE000},  // just above them
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},   // no two of its trail bytes alike
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},  // the last code point
      {"\xC0\x80", -1, 0},                // overlong NUL
      {"\xC1\xBF", -1, 0},                // overlong
      {"\xE0\x9F\xBF", -1, 0},            // overlong three bytes
      {"\xF0\x8F\xBF\xBF", -1, 0},        // overlong four bytes
      {"\xED\xA0\x80", -1, 0},            // a surrogate
      {"\xF4\x90\x80\x80", -1, 0},        // past U+10FFFF
      {"\xF5\x80\x80\x80", -1, 0},        // a lead byte of the old range
      {"\xF8\x88\x80\x80\x80", -1, 0},    // five bytes, no longer UTF-8
      {"\xFF", -1, 0},
      {"\x80", -1, 0},              // a trail byte alone
      {"\xC3\x7F", -1, 0},          // broken at the second: just below a trail byte
      {"\xC3\xC0", -1, 0},          // and just above
      {"\xE5\xBC\x41", -2, 0},      // broken at the third byte
      {"\xF0\x9F\x98\x20", -3, 0},  // broken at the fourth
      {"\xE5\xBC", 0, 0},           // the text ends inside
      {"\xF0\x9F\x98", 0, 0},
  };
  for (const Case& c : cases) {
    const int got = charset::Utf8Sequence(Bytes(c.bytes), c.bytes.size());
    EXPECT_EQ(got, c.sequence) << ::testing::PrintToString(c.bytes);
    if (got > 0) {
      EXPECT_EQ(charset::DecodeUtf8(Bytes(c.bytes), got), c.code);
      char back[4];
      EXPECT_EQ(std::string(back, charset::EncodeUtf8(c.code, back)), c.bytes);
    }
  }
}

TEST(Utf8, CharacterStartsAndAsciiRunsAreFoundAcrossWords) {
  const std::string text =
      "ab\xE5\xBC\xA0"
      "c";
  EXPECT_EQ(charset::Utf8CharacterStart(text.data(), 4), 2u);
  EXPECT_EQ(charset::Utf8CharacterStart(text.data(), 2), 2u);
  EXPECT_EQ(charset::Utf8CharacterStart(text.data(), 5), 5u);
  const std::string odd_trail = "a\xE4\xB8\xAD";  // 中: its last byte is odd
  EXPECT_EQ(charset::Utf8CharacterStart(odd_trail.data(), 3), 1u);
  // The first byte beyond ASCII at each place of a text long enough for the
  // widest step, and none in an all-ASCII one.
  for (std::size_t at = 0; at < 300; at += 7) {
    std::string s(300, 'a');
    s[at] = '\xE5';
    EXPECT_EQ(charset::SkipAscii(s.data(), 0, s.size()), at);
    EXPECT_EQ(charset::SkipAscii(s.data(), at + 1, s.size()), s.size());
  }
  // Texts that end where a wide step does, in memory of just their length,
  // so that a step reaching past its end is a read out of bounds.
  for (std::size_t n : {128, 136, 256}) {
    const std::unique_ptr<char[]> exact(new char[n]);
    std::memset(exact.get(), 'a', n);
    EXPECT_EQ(charset::SkipAscii(exact.get(), 0, n), n);
  }
}

// Which characters count as GBK: those that convert both ways to
// themselves, outside the private-use area (where one system puts GBK's
// user-defined areas and another refuses them).
TEST(Gbk, GbkIsWhatConvertsBothWaysOutsideThePrivateUseArea) {
  struct Case {
    uint32_t code_point;
    std::string gbk;  // empty: none
  };
  const Case cases[] = {
      {0x5F20, "\xD5\xC5"},  // 张
      {0x00B7, "\xA1\xA4"},  // the middle dot of transliterated names
      {0x00E9, "\xA8\xA6"},  // é, among GBK's pinyin letters
      {0x4E02, "\x81\x40"},  // 丂: the first lead byte, the lowest trail byte
      {0xFA0C, "\xFE\x40"},  // a compatibility ideograph: the last lead byte
      {0x20AC, ""},          // the euro sign, which only some systems read in GBK's byte 0x80
      {0xD55C, ""},          // 한
      {0xE000, ""},          // private use
      {0x30FB, ""},          // katakana middle dot: only a look-alike in GBK
      {0x1F600, ""},         // an emoji, beyond the BMP
  };
  for (const Case& c : cases) {
    unsigned char out[2];
    const charset::Answer a = charset::GbkOf(c.code_point, out);
    EXPECT_EQ(a, c.gbk.empty() ? charset::Answer::kNone : charset::Answer::kFound) << c.code_point;
    if (a == charset::Answer::kFound) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), c.gbk);
    }
  }
  const std::pair<std::string, std::string> texts[] = {
      {Gbk("张伟·A"), "张伟·A"},
      {"\x81\x40\xFE\x40", "丂\xEF\xA8\x8C"},
      {"\x81\x80", "亐"},  // the trail byte above 0x7F, which is none
      {"\x80", ""},
      {"\xAA\xA1", ""},  // GBK's user-defined area
      {"\xD7\xFA", ""},  // unassigned
      {"\xFF", ""},
      {"\xD5", ""},      // a lead byte at the end
      {"\xD5\x20", ""},  // and one before a blank
  };
  for (const auto& [gbk, utf8] : texts) {
    char out[64];
    std::size_t made = 0;
    const charset::Answer a = charset::Utf8Of(gbk, out, &made);
    EXPECT_EQ(a, utf8.empty() ? charset::Answer::kNone : charset::Answer::kFound) << Utf8(gbk);
    if (a == charset::Answer::kFound) {
      EXPECT_EQ(std::string(out, made), utf8);
    }
  }
}

}  // namespace
