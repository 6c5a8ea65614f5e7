// Statistics: head count, average and highest score, failing scores.
#include <gtest/gtest.h>

#include <string>

#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

// The three reports for a list of records with the given scores.
struct StatsCase {
  const char* what;
  // Kept as text because each score is typed into the session as it stands, so "-0" and "nan" go
  // through the program's own reading of numbers.
  std::initializer_list<const char*> scores;
  // Expected text with its padding: 90, 59.5 and 60 sum to 209.5, and a third of that shows as "
  // 69.83", six characters wide.
  std::string population, average_and_max, not_pass;
};

TEST(Statistics, ReportsInSinglePrecision) {
  const StatsCase cases[] = {
      {"90, 59.5 and 60", {"90", "59.5", "60"}, "3", " 69.83，最高分 90.00", "1"},
      {"one passing record", {"75"}, "1", " 75.00，最高分 75.00", "0"},
      {"one failing record", {"12.5"}, "1", " 12.50，最高分 12.50", "1"},
      {"every score exactly 60", {"60", "60"}, "2", " 60.00，最高分 60.00", "0"},
      {"all negative: highest starts at the first", {"-5", "-2"}, "2", " -3.50，最高分 -2.00", "2"},
      // -0 equals 0, so it does not replace a 0 before it as the highest.
      {"0, then -0: the highest is the first of them",
       {"0", "-0"},
       "2",
       "  0.00，最高分  0.00",
       "2"},
      {"-0, then 0: the same", {"-0", "0"}, "2", "  0.00，最高分 -0.00", "2"},
      {"100 and more fill the field", {"100", "1234.5"}, "2", "667.25，最高分1234.50", "0"},
      {"a NaN never becomes the highest and never fails",
       {"50", "nan", "70"},
       "3",
       "   nan，最高分 70.00",
       "1"},
      // 2^24 + 1 rounds back to 2^24 in a float: the ones are lost.
      {"the float sum beyond 2^24",
       {"16777216", "1", "1", "1"},
       "4",
       "4194304.00，最高分16777216.00",
       "3"},
  };
  for (const StatsCase& c : cases) {
    std::string in = "1 2\n";
    int id = 1;
    // Numbers count up from 1, so no record repeats another's number.
    for (const char* score : c.scores) in += std::to_string(id++) + " N 1 20 " + score + "\n";
    in += "0\n6 1 6 2 6 3 0";
    std::string built = kMenu + kAsk + kBuildMenu + kEntry;
    // One more number prompt follows each record, and the 0 that ends the typing answers the last.
    for (std::size_t i = 0; i < c.scores.size(); ++i) built += kId;
    // The whole output is compared, so the main menu must not come again between reports; the
    // average's line alone is followed by an empty one.
    EXPECT_BYTES(built + kAsk + kStatsMenu + Gbk("链表总人数：" + c.population + "\n") + kAsk +
                     kStatsMenu + Gbk("平均分" + c.average_and_max + "\n\n") + kAsk + kStatsMenu +
                     Gbk("不及格人数：" + c.not_pass + "\n") + kAsk,
                 RunSession(in))
        << c.what;
  }
}

TEST(Statistics, OtherSubChoicesWriteNothing) {
  for (const char* choice : {"0", "4", "-1"}) {
    std::string out = RunSession(MakeList({"1 A"}) + "6 " + choice + " 0");
    // The last menu and prompt together must reach exactly to the end of the output: text between
    // them, or after the prompt, fails the check.
    EXPECT_EQ(out.rfind(kStatsMenu + kAsk), out.size() - kStatsMenu.size() - kAsk.size()) << choice;
  }
}

TEST(Statistics, SubChoiceTypedAheadOnTheMainLine) {
  std::string out = RunSession(MakeList({"1 A", "2 B"}) + "6 1\n0");
  // The submenu is still written although its answer is already waiting on the line.
  EXPECT_NE(out.find(kAsk + kStatsMenu + Gbk("链表总人数：2\n") + kAsk), std::string::npos)
      << Utf8(out);
}

}  // namespace
