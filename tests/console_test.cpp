// Formatted reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/reader.h"
#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

// What a reader left for the next read.
std::string Rest(Input& in) {
  std::string rest;
  for (int c = in.Peek(); c >= 0; c = in.Peek()) {
    rest.push_back(static_cast<char>(c));
    in.Advance();
  }
  return rest;
}

struct IntCase {
  const char* input;
  ReadResult result;
  int32_t value;
  const char* rest;
};

TEST(ReadInt, TakesOneSignedNumberAndLeavesTheRest) {
  const IntCase cases[] = {
      {"42", ReadResult::kOk, 42, ""},
      {" \t\r\n\v\f-17 next", ReadResult::kOk, -17, " next"},
      {"+8", ReadResult::kOk, 8, ""},
      {"12Li", ReadResult::kOk, 12, "Li"},
      {"007", ReadResult::kOk, 7, ""},
      {"2147483647", ReadResult::kOk, 2147483647, ""},
      {"-2147483648", ReadResult::kOk, -2147483647 - 1, ""},
      {"2147483648 x", ReadResult::kOutOfRange, 0, " x"},
      {"-2147483649", ReadResult::kOutOfRange, 0, ""},
      // Past the range by a digit, where the magnitude stops growing: the
      // saturated value must not pass for the range's end.
      {"-21474836480 x", ReadResult::kOutOfRange, 0, " x"},
      {"21474836480", ReadResult::kOutOfRange, 0, ""},
      {"-21474836489", ReadResult::kOutOfRange, 0, ""},
      {"-0000000000002147483648", ReadResult::kOk, -2147483647 - 1, ""},
      {"99999999999999999999999999999 x", ReadResult::kOutOfRange, 0, " x"},
      {"abc", ReadResult::kNotNumber, 0, "abc"},
      {"- 5", ReadResult::kNotNumber, 0, " 5"},
      {"", ReadResult::kEnd, 0, ""},
      {" \n\n ", ReadResult::kEnd, 0, ""},
  };
  for (const IntCase& c : cases) {
    Input in(c.input);
    int32_t value = 0;
    EXPECT_EQ(ReadInt(in, &value), c.result) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    EXPECT_EQ(Rest(in), c.rest) << c.input;
  }
}

struct FloatCase {
  const char* input;
  ReadResult result;
  float value;
  const char* rest;
};

TEST(ReadFloat, TakesWhatStrtofTakes) {
  const FloatCase cases[] = {
      {"90.5", ReadResult::kOk, 90.5f, ""},
      {" 60\n", ReadResult::kOk, 60.0f, "\n"},
      {"-5", ReadResult::kOk, -5.0f, ""},
      {".5x", ReadResult::kOk, 0.5f, "x"},
      {"1e2 1", ReadResult::kOk, 100.0f, " 1"},
      {"1e", ReadResult::kOk, 1.0f, "e"},
      {"0x1p3", ReadResult::kOk, 8.0f, ""},
      {"0xa.8", ReadResult::kOk, 10.5f, ""},  // hex digits of either case
      {"0XF.Cp-1", ReadResult::kOk, 7.875f, ""},
      {"inf", ReadResult::kOk, INFINITY, ""},
      {"infinity 1", ReadResult::kOk, INFINITY, " 1"},
      {"-INFINITY", ReadResult::kOk, -INFINITY, ""},
      {"+Infinityx", ReadResult::kOk, INFINITY, "x"},
      {"infinit", ReadResult::kOk, INFINITY, "init"},
      {"infx", ReadResult::kOk, INFINITY, "x"},
      {"1e99", ReadResult::kOk, INFINITY, ""},
      {"abc", ReadResult::kNotNumber, 0, "abc"},
      {"", ReadResult::kEnd, 0, ""},
  };
  for (const FloatCase& c : cases) {
    Input in(c.input);
    float value = 0;
    EXPECT_EQ(ReadFloat(in, &value), c.result) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
    EXPECT_EQ(Rest(in), c.rest) << c.input;
  }
  Input nan("nan(7) z");
  float value = 0;
  EXPECT_EQ(ReadFloat(nan, &value), ReadResult::kOk);
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(Rest(nan), " z");
}

// Scores are read without strtof where that is exact; random number-like
// words must give strtof's value and leave what strtof leaves.
TEST(ReadFloat, AgreesWithStrtofOnRandomWords) {
  std::mt19937 rng(5);
  const std::string alphabet = "0123456789012345678901234567890123456789..--++eExXpPinfa";
  for (int i = 0; i < 300000; ++i) {
    std::string word(1 + rng() % 14, '0');
    for (char& c : word) c = alphabet[rng() % alphabet.size()];
    if (i % 2) word = std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000);
    char* end = nullptr;
    float want = std::strtof(word.c_str(), &end);
    std::size_t used = static_cast<std::size_t>(end - word.c_str());
    const std::string text = word + " ";
    Input in(text);
    float got = 0;
    ReadResult r = ReadFloat(in, &got);
    if (used == 0) {
      EXPECT_EQ(r, ReadResult::kNotNumber) << word;
      continue;
    }
    ASSERT_EQ(r, ReadResult::kOk) << word;
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << word << ": " << got << " vs " << want;
    ASSERT_EQ(Rest(in), word.substr(used) + " ") << word;
  }
}

// Plain decimals are read without strtof up to ten decimals and 2^24 in
// their digits, and by strtof past either edge: on both sides of each edge
// the value is strtof's and the same bytes are taken.
TEST(ReadFloat, PlainDecimalsOnBothSidesOfTheFastReadersLimits) {
  std::vector<std::string> words;
  for (const char* whole : {"0", "1", "7", "99", "16777"}) {
    for (char fill : {'0', '1', '5', '9'}) {
      for (std::size_t decimals = 0; decimals <= 14; ++decimals) {
        const std::string fraction(decimals, fill);
        words.push_back(std::string(whole) + "." + fraction);
        words.push_back("-" + std::string(whole) + "." + fraction + "7");
      }
    }
  }
  for (uint32_t digits = (1u << 24) - 3; digits <= (1u << 24) + 3; ++digits) {
    const std::string d = std::to_string(digits);
    for (std::size_t point = 1; point <= d.size(); ++point) {
      words.push_back(d.substr(0, point) + "." + d.substr(point));
    }
  }
  for (const std::string& word : words) {
    const float want = std::strtof(word.c_str(), nullptr);
    for (const std::string& text : {word + " 2", word}) {
      Input in(text);
      float got = 7;
      ASSERT_EQ(ReadFloat(in, &got), ReadResult::kOk) << text;
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << got << " vs " << want;
      EXPECT_EQ(Rest(in), text.substr(word.size())) << text;
    }
  }
}

// Numbers longer than any buffer: leading zeros by the hundred thousand,
// digits far past those that decide the rounding, and values exactly
// halfway between two floats or a trace away from halfway, where one
// distant non-zero digit decides.  Each must read as strtof reads it.
TEST(ReadFloat, ReadsNumbersOfAnyLengthAsStrtofDoes) {
  std::vector<std::string> words = {
      std::string(5000, '1'),
      std::string(100000, '0') + "5",
      "0." + std::string(5000, '0') + "1",
      std::string(4095, '0'),
      "-" + std::string(9000, '0') + "." + std::string(9000, '0') + "e99999999999999999999",
      "1" + std::string(300, '0') + "e-300",
      "0x" + std::string(3000, '0') + "1." + std::string(3000, 'f') + "p-3",
      "0x1" + std::string(3000, '0') + "p-12000",
      "1e-" + std::string(50, '9'),
  };
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) {
    // Two neighbouring floats and the exact decimal of their midpoint.
    float a =
        std::ldexp(static_cast<float>(rng() % (1u << 24)), static_cast<int>(rng() % 250) - 170);
    float b = std::nextafter(a, std::numeric_limits<float>::infinity());
    char mid[1400];
    std::snprintf(mid, sizeof mid, "%.1100f", (static_cast<double>(a) + b) / 2);
    std::string m = mid;
    m.erase(m.find_last_not_of('0') + 1);
    if (m.back() == '.') m.pop_back();
    const std::string point = m.find('.') == std::string::npos ? "." : "";
    words.push_back(m);                                         // a tie: to even
    words.push_back(m + point + std::string(2000, '0') + "1");  // a trace above
    // The trace well inside the dropped digits, zeros after it.
    words.push_back(m + point + std::string(300, '0') + "1" + std::string(300, '0'));
    words.push_back(m + point + std::string(2000, '0'));  // still the tie
    if (m.back() != '0') {
      std::string below = m;
      below.back() = static_cast<char>(below.back() - 1);
      words.push_back(below + point + std::string(2000, '9'));  // a trace below
    }
  }
  for (const std::string& word : words) {
    char* end = nullptr;
    float want = std::strtof(word.c_str(), &end);
    ASSERT_EQ(*end, '\0') << word.substr(0, 80);
    const std::string text = word + " 2";
    Input in(text);
    float got = 7;
    ASSERT_EQ(ReadFloat(in, &got), ReadResult::kOk) << word.substr(0, 40);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << word.substr(0, 60) << "...: " << got << " vs " << want;
    EXPECT_EQ(Rest(in), " 2") << word.substr(0, 40);
  }
}

TEST(ReadName, TakesOneWordOfAtMostNineteenBytes) {
  struct {
    std::string input;
    NameResult result;
    std::string name;
    std::string rest;
  } const cases[] = {
      {"  Li 1", NameResult::kOk, "Li", " 1"},
      {Gbk("张三\t"), NameResult::kOk, Gbk("张三"), "\t"},
      {"ABCDEFGHIJKLMNOPQRS\n", NameResult::kOk, "ABCDEFGHIJKLMNOPQRS", "\n"},
      {"ABCDEFGHIJKLMNOPQRST 1", NameResult::kTooLong, "old", " 1"},
      {Gbk("一二三四五六七八九十"), NameResult::kTooLong, "old", ""},
      {std::string("a\0b c", 5), NameResult::kHasNul, "old", " c"},
      {" \n", NameResult::kEnd, "old", ""},
  };
  for (const auto& c : cases) {
    Input in(c.input);
    char name[kMaxName + 1] = "old";
    EXPECT_EQ(ReadName(in, name), c.result) << c.input;
    EXPECT_EQ(std::string(name), c.name) << c.input;
    EXPECT_EQ(Rest(in), c.rest) << c.input;
  }
}

// One read of `reader` from `in`, said as text: what it read, or why not.
enum class Reader { kInt, kFloat, kName };
std::string ReadOne(Reader reader, Input& in) {
  auto said = [](ReadResult r, const std::string& value) -> std::string {
    switch (r) {
      case ReadResult::kOk:
        return value;
      case ReadResult::kNotNumber:
        return "not a number";
      case ReadResult::kOutOfRange:
        return "out of range";
      case ReadResult::kEnd:
        return "end";
    }
    return "?";
  };
  if (reader == Reader::kInt) {
    int32_t v = 0;
    ReadResult r = ReadInt(in, &v);
    return said(r, "int " + std::to_string(v));
  }
  if (reader == Reader::kFloat) {
    float v = 0;
    ReadResult r = ReadFloat(in, &v);
    char shown[32];
    std::snprintf(shown, sizeof shown, "float %.9g", static_cast<double>(v));
    return said(r, shown);
  }
  char name[kMaxName + 1] = "old";
  switch (ReadName(in, name)) {
    case NameResult::kOk:
      return "name " + Utf8(name);
    case NameResult::kTooLong:
      return "too long";
    case NameResult::kHasNul:
      return "has a zero byte";
    case NameResult::kNotGbk:
      return "not GBK";
    case NameResult::kEnd:
      return "end";
  }
  return "?";
}

// A person typing through a Chinese input method gets full-width digits,
// signs, point and blank: typed, a number takes them as their ASCII forms
// and every reader takes the ideographic space as white space, while a name
// keeps what was typed; where a character starts, and only there.  A file's
// bytes (the flag off) mean what they always meant.
TEST(FullWidthForms, ReadAsTheirAsciiFormsOnlyWhenTyped) {
  std::string wide_zeros;
  for (int i = 0; i < 100000; ++i) wide_zeros += "０";
  struct Case {
    std::string input;  // UTF-8, read in GBK
    Reader reader;
    bool typed;
    std::string read;
    std::string rest;  // UTF-8
  } const cases[] = {
      {"１", Reader::kInt, true, "int 1", ""},
      {"１２３４５６７８９ ０", Reader::kInt, true, "int 123456789", " ０"},
      {"９０", Reader::kInt, true, "int 90", ""},
      {"－１７　x", Reader::kInt, true, "int -17", "　x"},
      {"＋８", Reader::kInt, true, "int 8", ""},
      {"1２3", Reader::kInt, true, "int 123", ""},
      {"　\n　 42", Reader::kInt, true, "int 42", ""},
      {"２１４７４８３６４８ x", Reader::kInt, true, "out of range", " x"},
      {"－２１４７４８３６４８", Reader::kInt, true, "int -2147483648", ""},
      {wide_zeros + "１", Reader::kInt, true, "int 1", ""},
      {"Ａ1", Reader::kInt, true, "not a number", "Ａ1"},
      {"－ ５", Reader::kInt, true, "not a number", " ５"},
      {"１。", Reader::kInt, true, "int 1", "。"},
      {"　", Reader::kInt, true, "end", ""},
      // 、 is A1 A2: a lead byte of the ideographic space's, and no blank.
      {"、1", Reader::kInt, true, "not a number", "、1"},
      {" 、、 x", Reader::kName, true, "name 、、", " x"},
      {"８８．５", Reader::kFloat, true, "float 88.5", ""},
      {"９．０９", Reader::kFloat, true, "float 9.09000015", ""},
      {"－．２５　1", Reader::kFloat, true, "float -0.25", "　1"},
      {"1２．２5e1", Reader::kFloat, true, "float 122.5", ""},
      {"1e２", Reader::kFloat, true, "float 100", ""},
      {"0x１p３", Reader::kFloat, true, "float 8", ""},
      {wide_zeros + "．５", Reader::kFloat, true, "float 0.5", ""},
      {"８８。５", Reader::kFloat, true, "float 88", "。５"},
      {"１ｅ２", Reader::kFloat, true, "float 1", "ｅ２"},
      {"ｉｎｆ", Reader::kFloat, true, "not a number", "ｉｎｆ"},
      {"张伟　1", Reader::kName, true, "name 张伟", "　1"},
      {"　张伟", Reader::kName, true, "name 张伟", ""},
      {"Li１２ x", Reader::kName, true, "name Li１２", " x"},
      {"一二三四五六七八九　x", Reader::kName, true, "name 一二三四五六七八九", "　x"},
      {"１２３４５６７８９０", Reader::kName, true, "too long", ""},
      // 啊 is B0 A1 and 、 A1 A2: the A1 A1 across them is no blank.
      {"啊　1", Reader::kName, true, "name 啊", "　1"},
      {"啊、 1", Reader::kName, true, "name 啊、", " 1"},
      {"１", Reader::kInt, false, "not a number", "１"},
      {"　42", Reader::kInt, false, "not a number", "　42"},
      {"８８．５", Reader::kFloat, false, "not a number", "８８．５"},
      {"张　伟 1", Reader::kName, false, "name 张　伟", " 1"},
  };
  for (const Case& c : cases) {
    const std::string gbk = Gbk(c.input);
    const std::string what = c.input.substr(0, 40) + (c.typed ? " (typed)" : " (a file's)");
    Input whole(gbk);
    // As a terminal gives it, too: a byte a read, so that every byte comes
    // at the end of what was fetched.
    std::string_view left = gbk;
    Input bytewise(
        [](void* context, char* buf, std::size_t) -> long {
          auto& rest = *static_cast<std::string_view*>(context);
          if (rest.empty()) return 0;
          buf[0] = rest[0];
          rest.remove_prefix(1);
          return 1;
        },
        &left, nullptr);
    for (Input* in : {&whole, &bytewise}) {
      in->full_width_forms = c.typed;
      EXPECT_EQ(ReadOne(c.reader, *in), c.read) << what;
      EXPECT_EQ(Utf8(Rest(*in)), c.rest) << what;
    }
  }
}

// A typed name is refused for what refuses any name: too long (a full-width
// digit is two bytes), a zero byte, or the mark a terminal's conversion puts
// for a character GBK lacks, wherever it stands.
TEST(FullWidthForms, ATypedNameIsRefusedAsAnyName) {
  struct Case {
    std::string input;  // GBK
    bool marks;         // the source marks characters GBK lacks
    NameResult result;
  } const cases[] = {
      {Gbk("一二三四五六七八九１"), false, NameResult::kTooLong},
      {Gbk("一二三四五六七八九1"), false, NameResult::kOk},
      {std::string("A\0B 1", 5), false, NameResult::kHasNul},
      {Gbk("张") + "\xFF" + Gbk("　1"), true, NameResult::kNotGbk},
      {"\xFF" + Gbk("张"), true, NameResult::kNotGbk},
      {"A\xFF", false, NameResult::kOk},
  };
  for (const Case& c : cases) {
    Input in(c.input);
    in.full_width_forms = true;
    in.marks_unconvertible = c.marks;
    char name[kMaxName + 1] = "old";
    EXPECT_EQ(ReadName(in, name), c.result) << Utf8(c.input);
    if (c.result != NameResult::kOk) {
      EXPECT_STREQ(name, "old") << Utf8(c.input);
    }
  }
}

// The ideographic space between a CR and an LF parts them: two line ends,
// as a blank there makes.
TEST(FullWidthForms, TheIdeographicSpaceCountsAsABlankBetweenLineEnds) {
  for (const char* blank : {" ", "　"}) {
    const std::string gbk = Gbk(std::string("\r") + blank + "\n5");
    Input in(gbk);
    in.full_width_forms = true;
    int32_t v = 0;
    EXPECT_EQ(ReadInt(in, &v), ReadResult::kOk) << blank;
    EXPECT_EQ(v, 5);
    EXPECT_EQ(in.line_breaks, 2) << blank;
  }
}

TEST(SkipLine, DropsThroughTheLineBreakAndCountsIt) {
  Input in("junk 1 2\nnext");
  SkipLine(in);
  EXPECT_EQ(in.line_breaks, 1);
  EXPECT_EQ(Rest(in), "next");
}

}  // namespace
