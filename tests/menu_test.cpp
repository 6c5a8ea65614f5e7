// The main menu loop: start-up, dispatch, the guard, ending, and answers to
// input that is not a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

using namespace want;

// One scripted session: `input` is everything typed, `output` the whole screen text expected for
// it, and `what` labels a failure.
struct SessionCase {
  const char* what;
  std::string input;
  std::string output;
};

// Each case goes through its own RunSession call, so a case that needs a list has to type one in
// its own `input`.
void ExpectSessions(const SessionCase* begin, const SessionCase* end) {
  for (const SessionCase* c = begin; c != end; ++c) {
    EXPECT_BYTES(c->output, RunSession(c->input)) << c->what;
  }
}

TEST(MainMenu, DispatchesEveryChoice) {
  // After the opening menu, each number read at the main prompt leads to one kAsk, so `10 100 -2
  // 0` expects four. In the case with 2, 3, 7, 8 and 9, the first two zeros leave the insert and
  // file menus and the last one ends the session. Nothing is expected between the prompts for 7
  // and 9, as they print no text without a list.
  const SessionCase cases[] = {
      {"0 ends at once after the line break", "0\n", kMenu + kAsk},
      {"only the first 0 counts", "0\n2\n", kMenu + kAsk},
      {"numbers outside -1..9 are ignored without a message", "10\n100\n-2\n0\n",
       kMenu + kAsk + kAsk + kAsk + kAsk},
      {"-1 writes the menu again", "-1\n0\n", kMenu + kAsk + kMenu + kAsk},
      {"4, 5 and 6 need a list", "4\n5\n6\n0\n",
       kMenu + kAsk + kNoList + kAsk + kNoList + kAsk + kNoList + kAsk},
      {"2, 3, 7, 8 and 9 run without a list", "2\n3\n0\n7\n8\n0\n9\n0\n",
       kMenu + kAsk + kNoListYet + kAsk + kInsertMenu + kAsk + kAsk + kFileMenu + kAsk + kAsk},
      {"answers typed ahead on one line", "-1 2 0",
       kMenu + kAsk + kMenu + kAsk + kNoListYet + kAsk},
      {"empty lines before a number are passed over", "\n\n\n  0", kMenu + kAsk},
  };
  ExpectSessions(std::begin(cases), std::end(cases));
}

TEST(MainMenu, EndOfInputEndsTheSessionAsZeroDoes) {
  // Where the input stops decides the tail: at the main prompt it is the bare prompt and a line
  // break, while inside a submenu or a record no further main prompt appears.
  const SessionCase cases[] = {
      {"no input at all", "", kMenu + kPromptOnly + "\n"},
      {"input ends after a command", "2", kMenu + kAsk + kNoListYet + kPromptOnly + "\n"},
      {"input ends inside a submenu", "1", kMenu + kAsk + kBuildMenu},
      {"input ends in the middle of a record", "1 1 5 Li 1",
       kMenu + kAsk + kBuildMenu + kEntry + "\n"},
      {"input ends at the find prompt", "1 1 5 Li 1 19 90 0 5 ",
       kMenu + kAsk + kBuildMenu + kEntry + kId + kAsk + kFindPrompt + "\n"},
  };
  ExpectSessions(std::begin(cases), std::end(cases));
}

TEST(MainMenu, TextThatIsNotANumberIsAnsweredAndAskedAgain) {
  // Refused text takes the rest of its line with it: in `abc 2` the 2 never runs, so kNoListYet is
  // not expected. In the find case the 5 after `x` answers the repeated find prompt and is not
  // read as menu command 5.
  const SessionCase cases[] = {
      {"a word at the main prompt drops its line", "abc 2\n-1\n0\n",
       kMenu + kAsk + kNotInteger + kAsk + kMenu + kAsk},
      {"a number out of range", "99999999999\n0\n", kMenu + kAsk + kOutOfRange + kAsk},
      {"a lone sign", "-\n0\n", kMenu + kAsk + kNotInteger + kAsk},
      {"garbage then the end of input", "\x01\xff",
       kMenu + kAsk + kNotInteger + kPromptOnly + "\n"},
      {"a number glued to a word: the number counts, the word is refused", "2x\n0\n",
       kMenu + kAsk + kNoListYet + kAsk + kNotInteger + kAsk},
      {"a word at the submenu prompt asks the submenu prompt again", "1\nzz\n0\n0\n",
       kMenu + kAsk + kBuildMenu + kNotInteger + Gbk("请输入二级菜单序列:\n") + kAsk},
      {"a word at the find prompt asks again without a line break",
       "1 1 5 Li 1 19 90 0 5 x\n5\n0\n",
       kMenu + kAsk + kBuildMenu + kEntry + kId + kAsk + kFindPrompt + kNotInteger + kFindPrompt +
           kFound + "     5        Li        1       19    90.00\n\n" + kAsk},
  };
  ExpectSessions(std::begin(cases), std::end(cases));
}

}  // namespace
