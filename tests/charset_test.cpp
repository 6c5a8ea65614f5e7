// Converting the texts for a terminal that does not use GBK.
#include "text/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"
#include "text/catalog.h"

namespace {

TEST(Charset, KnowsTheCharacterSetsThatReadGbkBytes) {
  for (const char* yes :
       {"GBK", "gbk", "GB2312", "gb2312", "EUC-CN", "GB18030", "CP936", "MS936"}) {
    EXPECT_TRUE(IsGbkCompatible(yes)) << yes;
  }
  for (const char* no : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ISO-8859-1", "BIG5", "", "GB"}) {
    EXPECT_FALSE(IsGbkCompatible(no)) << no;
  }
}

class ConvertedTexts : public ::testing::Test {
 protected:
  void TearDown() override { text::UseTexts(nullptr); }
};

// The whole dialog reads the same in UTF-8, but a name stays the bytes typed.
TEST_F(ConvertedTexts, EveryTextIsConvertedAndNamesAreNot) {
  const std::string gbk_name = Gbk("张三");
  const std::string session = "1 2 1 " + gbk_name + " 1 19 90.5 0 2 5 1 6 2 8 0 0";
  const std::string in_gbk = RunSession(session);
  ASSERT_TRUE(ConvertTexts("UTF-8"));
  const std::string in_utf8 = RunSession(session);
  EXPECT_NE(in_utf8.find("*****一级菜单*****\n0-退出程序\n"), std::string::npos);
  EXPECT_NE(in_utf8.find("[学号]    [姓名]   [性别]   [年龄]   [成绩]\n     1      " + gbk_name),
            std::string::npos);
  // Apart from the name, the UTF-8 session is the GBK one converted.
  std::string expected = Utf8(in_gbk);
  const std::string utf8_name = "张三";
  for (std::size_t at = expected.find(utf8_name); at != std::string::npos;
       at = expected.find(utf8_name, at + gbk_name.size())) {
    expected.replace(at, utf8_name.size(), gbk_name);
  }
  EXPECT_EQ(in_utf8, expected);
}

TEST_F(ConvertedTexts, ACharacterSetWithoutChineseLeavesTheTextsInGbk) {
  EXPECT_FALSE(ConvertTexts("ASCII"));
  EXPECT_FALSE(ConvertTexts("no-such-charset"));
  EXPECT_BYTES(want::kMenu + want::kAsk, RunSession("0"));
}

}  // namespace
