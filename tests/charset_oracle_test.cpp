// The GBK rule and its cache against the C library's iconv, asked directly
// for every character of the Basic Multilingual Plane and every GBK pair:
// the first answer is learnt from the system, the second comes from the
// cache, and text converted in bulk takes the fast path through it.  Each
// must be what iconv says, by the rule: a character is GBK when it converts
// both ways to itself, outside the private-use area.
#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "charset/gbk.h"
#include "charset/text.h"
#include "charset/utf8.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole of `in` converted, or "" when any of it does not convert.
  std::string operator()(const std::string& in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string copy = in;
    char out[16];
    char* src = copy.data();
    char* dst = out;
    std::size_t left = copy.size(), room = sizeof out;
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0)
      return "";
    return std::string(out, dst);
  }

 private:
  iconv_t cd_;
};

bool PrivateUse(uint32_t u) { return u >= 0xE000 && u <= 0xF8FF; }

std::string Encoded(uint32_t u) {
  char b[4];
  return std::string(b, static_cast<std::size_t>(charset::EncodeUtf8(u, b)));
}

// What the rule makes of each code point: its two GBK bytes, or "".
std::vector<std::string> GbkByTheRule() {
  Iconv to_gbk("GBK", "UTF-8"), from_gbk("UTF-8", "GBK");
  EXPECT_TRUE(to_gbk.ok() && from_gbk.ok());
  std::vector<std::string> gbk(0x10000);
  for (uint32_t u = 0x80; u <= 0xFFFF; ++u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || PrivateUse(u)) continue;
    const std::string g = to_gbk(Encoded(u));
    if (g.size() == 2 && from_gbk(g) == Encoded(u)) gbk[u] = g;
  }
  return gbk;
}

TEST(GbkAgainstIconv, EveryCharacterAndEveryPairTwice) {
  const std::vector<std::string> gbk = GbkByTheRule();
  std::vector<uint32_t> code_of(0x10000, 0);
  long found = 0;
  for (uint32_t u = 0x80; u <= 0xFFFF; ++u) {
    if (!gbk[u].empty()) {
      code_of[static_cast<unsigned char>(gbk[u][0]) << 8 | static_cast<unsigned char>(gbk[u][1])] =
          u;
      ++found;
    }
  }
  ASSERT_GT(found, 21000) << "iconv knows GBK";
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t u = 0x80; u <= 0xFFFF; ++u) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      unsigned char out[2];
      const charset::Answer a = charset::GbkOf(u, out);
      ASSERT_EQ(a, gbk[u].empty() ? charset::Answer::kNone : charset::Answer::kFound)
          << "U+" << std::hex << u << ", pass " << pass;
      if (a == charset::Answer::kFound) {
        ASSERT_EQ(std::string(reinterpret_cast<char*>(out), 2), gbk[u]) << std::hex << u;
      }
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const unsigned char g[2] = {static_cast<unsigned char>(lead),
                                    static_cast<unsigned char>(trail)};
        uint32_t u = 0;
        const charset::Answer a = charset::CodeOf(g, &u);
        const uint32_t want = code_of[lead << 8 | trail];
        ASSERT_EQ(a, want == 0 ? charset::Answer::kNone : charset::Answer::kFound)
            << std::hex << lead << " " << trail << ", pass " << pass;
        if (want != 0) {
          ASSERT_EQ(u, want) << std::hex << lead << " " << trail;
        }
      }
    }
  }
}

// A UTF-8 text of every character, converted to GBK in pieces, twice: once
// learning, once through the fast path of characters known.  Each character
// becomes its GBK bytes, or one mark when it has none.
TEST(GbkAgainstIconv, TextOfEveryCharacterConvertsAsEachOneDoes) {
  const std::vector<std::string> gbk = GbkByTheRule();
  std::string text;
  std::string want;
  for (uint32_t u = 0x20; u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    text += Encoded(u);
    want += u < 0x80         ? std::string(1, static_cast<char>(u))
            : gbk[u].empty() ? std::string(1, static_cast<char>(charset::kUnconvertible))
                             : gbk[u];
  }
  for (int pass = 0; pass < 2; ++pass) {
    charset::ToGbk to_gbk;
    ASSERT_TRUE(to_gbk.Open("UTF-8"));
    std::string got;
    char out[4096];
    for (std::size_t at = 0; at < text.size();) {
      // Pieces of an odd size, so that characters are cut between them.
      const std::size_t n = std::min<std::size_t>(1001, text.size() - at);
      std::size_t used = 0, made = 0;
      to_gbk.Convert(text.data() + at, n, &used, out, sizeof out, &made, at + n == text.size());
      got.append(out, made);
      ASSERT_GT(used + made, 0u) << "no progress at byte " << at;
      at += used;
    }
    ASSERT_EQ(got.size(), want.size()) << "pass " << pass;
    for (std::size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got[i], want[i]) << "byte " << i << ", pass " << pass;
    }
  }
}

// A students file saved in UTF-8 whose names are every Chinese character
// GBK has, four to a name, loaded twice: once learning, once through the
// fast path of characters known.  Each name prints as its GBK bytes.
class GbkAgainstIconvInFiles : public InTempDir {};

TEST_F(GbkAgainstIconvInFiles, EveryChineseCharacterOfAUtf8FileLoadsAsItsGbk) {
  const std::vector<std::string> gbk = GbkByTheRule();
  std::string file = "\xEF\xBB\xBF";
  std::string want;
  std::string name_utf8, name_gbk;
  int id = 0;
  for (uint32_t u = 0x4E00; u <= 0x9FFF; ++u) {
    if (gbk[u].empty()) continue;
    name_utf8 += Encoded(u);
    name_gbk += gbk[u];
    if (name_gbk.size() < 8) continue;
    const std::string number = std::to_string(++id);
    file += number + " " + name_utf8 + " 1 20 80\n";
    want += R(number, name_gbk);
    name_utf8.clear();
    name_gbk.clear();
  }
  ASSERT_GT(id, 5000);
  PutFile(kTxt, file);
  const std::string out = RunSession("1 4 2 1 4 2 0");
  const std::size_t second = out.rfind(want::kHeader);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(LastPrint(out.substr(0, second)), want) << "learning";
  EXPECT_EQ(LastPrint(out), want) << "known";
}

// Three bytes that would make a known character but for a byte that
// continues none: no character, however well its look-alike is known.
// 偀 (U+5040) is E5 81 80, 偁 (U+5041) E5 81 81; E5 41 80 takes the 41 for
// the 81's last six bits, E5 81 41 for the 81's.
TEST_F(GbkAgainstIconvInFiles, BytesThatAreNoCharacterAreNoneThoughALookAlikeIsKnown) {
  const std::string known = R("1", "\x82\x9F\x82\xA0");  // 偀偁 in GBK
  for (const std::string bad : {"\xE5\x41\x80", "\xE5\x81\x41"}) {
    PutFile(kTxt,
            "\xEF\xBB\xBF"
            "1 \xE5\x81\x80\xE5\x81\x81 1 20 80\n2 " +
                bad + " 1 20 80\n");
    const std::string out = RunSession("1 4 2 1 4 2 0");
    EXPECT_EQ(LastPrint(out), known) << Utf8(bad);
    EXPECT_EQ(CountOf(out, Gbk("学生文件第2行不是UTF-8编码")), 2u) << Utf8(out);
  }
}

// Terminals of other character sets, which iconv converts: a GBK character
// with no form there is a mark for each of its bytes, so that the columns
// stay; the Windows console's UTF-16 gets its own mark; and a character cut
// between two pieces of typed input comes once, whole.
TEST(TerminalSets, WhatHasNoFormIsAMarkAndACutCharacterComesOnce) {
  struct Case {
    const char* codeset;
    std::string gbk;
    std::string shown;
  } const cases[] = {
      {"BIG5",
       "\xD6\xD0\xD5\xC5"
       "A",
       "\xA4\xA4??A"},                                       // 中 has a form in Big5, 张 none
      {"UTF-16LE", "A\x80", std::string("A\0\xFD\xFF", 4)},  // 0x80 is no GBK character
  };
  for (const Case& c : cases) {
    charset::FromGbk from_gbk;
    ASSERT_TRUE(from_gbk.Open(c.codeset)) << c.codeset;
    char out[64];
    std::size_t used = 0, made = 0;
    from_gbk.Convert(c.gbk.data(), c.gbk.size(), &used, out, sizeof out, &made, true);
    EXPECT_EQ(used, c.gbk.size()) << c.codeset;
    EXPECT_EQ(std::string(out, made), c.shown) << c.codeset;
  }
  charset::ToGbk to_gbk;
  ASSERT_TRUE(to_gbk.Open("BIG5"));
  const std::string typed = "A\xA4\xA4";  // A中
  std::string got;
  char out[16];
  std::size_t used = 0, made = 0;
  to_gbk.Convert(typed.data(), 2, &used, out, sizeof out, &made, false);
  got.append(out, made);
  EXPECT_EQ(used, 1u) << "the cut character waits";
  to_gbk.Convert(typed.data() + used, typed.size() - used, &used, out, sizeof out, &made, true);
  got.append(out, made);
  EXPECT_EQ(got, "A\xD6\xD0");
}

}  // namespace
