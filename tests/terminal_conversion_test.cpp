// The conversions at the terminal boundary: which apply, and what a session
// typed on a UTF-8 terminal reads, stores and shows.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "menu/menu.h"
#include "os/charset_name.h"
#include "support/fake_terminal.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/session.h"
#include "support/texts.h"

namespace {

// The one reading of character-set names that the terminal and the Windows
// converter share: spellings as locales, iconv and code pages give them.
TEST(CharsetNames, EachSpellingNamesItsSet) {
  using os::Charset;
  struct Case {
    const char* name;
    Charset set;
  } const cases[] = {
      {"UTF-8", Charset::kUtf8},
      {"utf8", Charset::kUtf8},
      {"Utf_8", Charset::kUtf8},
      {"UTF--8", Charset::kUtf8},
      {"GBK", Charset::kGbk},
      {"gbk", Charset::kGbk},
      {"GB2312", Charset::kGbk},
      {"EUC-CN", Charset::kGbk},
      {"CP936", Charset::kGbk},
      {"cp936", Charset::kGbk},
      {"MS936", Charset::kGbk},
      {"windows-936", Charset::kGbk},
      {"GB18030", Charset::kGb18030},
      {"gb-18030", Charset::kGb18030},
      {"UTF-16LE", Charset::kUtf16Le},
      {"utf16le", Charset::kUtf16Le},
      {"ANSI_X3.4-1968", Charset::kAscii},
      {"ASCII", Charset::kAscii},
      {"US-ASCII", Charset::kAscii},
      // Near misses: a prefix, a longer name, another set.
      {"", Charset::kOther},
      {"-", Charset::kOther},
      {"UTF", Charset::kOther},
      {"UTF-16", Charset::kOther},
      {"UTF-16BE", Charset::kOther},
      {"UTF-8X", Charset::kOther},
      {"GB", Charset::kOther},
      {"GBKK", Charset::kOther},
      {"CP9360", Charset::kOther},
      {"ISO-8859-1", Charset::kOther},
      {"BIG5", Charset::kOther},
      {"ANSI_X3.4", Charset::kOther},
      {"UTF8_______________________________________________X", Charset::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::CharsetNamed(c.name), c.set) << '"' << c.name << '"';
  }
  const std::string long_utf8 = "UTF" + std::string(100, '-') + "8";
  EXPECT_EQ(os::CharsetNamed(long_utf8), Charset::kUtf8);
}

TEST(TerminalPlan, ConvertsOnlyTerminalsOfAnotherCharacterSet) {
  for (const char* yes :
       {"GBK", "gbk", "GB2312", "gb2312", "EUC-CN", "GB18030", "CP936", "MS936"}) {
    EXPECT_TRUE(IsGbkCompatible(yes)) << yes;
  }
  for (const char* no : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ISO-8859-1", "BIG5", "", "GB"}) {
    EXPECT_FALSE(IsGbkCompatible(no)) << no;
  }
  struct Case {
    bool in_tty, out_tty;
    const char* codeset;
    bool convert_in, convert_out, neutralise;
  } const cases[] = {
      {true, true, "UTF-8", true, true, true},       // a desktop terminal
      {false, true, "UTF-8", false, true, true},     // input piped, screen a terminal
      {true, false, "UTF-8", true, false, false},    // output into a file
      {false, false, "UTF-8", false, false, false},  // all piped: GBK bytes, untouched
      {true, true, "GBK", false, false, true},       // a GBK console: only neutralised
      {true, true, "GB18030", false, false, true},
      {true, true, "", false, false, true},  // a character set that cannot be told
  };
  for (const Case& c : cases) {
    TerminalPlan p = PlanFor(c.in_tty, c.out_tty, c.codeset);
    EXPECT_EQ(p.convert_input, c.convert_in) << c.codeset << c.in_tty << c.out_tty;
    EXPECT_EQ(p.convert_output, c.convert_out) << c.codeset << c.in_tty << c.out_tty;
    EXPECT_EQ(p.neutralise, c.neutralise) << c.codeset << c.in_tty << c.out_tty;
  }
  EXPECT_TRUE(CanShowChinese("UTF-8"));
  EXPECT_FALSE(CanShowChinese("ANSI_X3.4-1968"));
  EXPECT_FALSE(CanShowChinese("ISO-8859-1"));
}

// Runs `typed` (UTF-8) as a session on a UTF-8 terminal; returns the screen.
std::string OnUtf8Terminal(const std::string& typed, std::size_t chunk = 3) {
  FakeTerminal t;
  t.typed = typed;
  t.chunk = chunk;
  TerminalInput in(FakeTerminal::Read, &t);
  TerminalOutput out(FakeTerminal::Write, &t);
  EXPECT_TRUE(in.Open("UTF-8"));
  EXPECT_TRUE(out.Open("UTF-8"));
  {
    Console io(TerminalInput::Read, &in, TerminalOutput::Write, &out);
    io.in.marks_unconvertible = true;
    RunMenu(io);
  }
  return t.screen;
}

class Utf8Terminal : public InTempDir {};

// Names typed in UTF-8 are stored in GBK, limited to 19 GBK bytes (nine
// Chinese characters), and refused when GBK cannot hold them; the screen
// shows the whole dialog in UTF-8, byte for byte the GBK one converted.
TEST_F(Utf8Terminal, NamesAreGbkInsideAndUtf8OnTheScreen) {
  const std::string typed =
      "1 2\n"
      "1 陈静 0 20 90\n"
      "2 一二三四五六七八九 1 19 80\n"
      "3 一二三四五六七八九十 1 19 80\n"  // ten characters: 20 GBK bytes
      "4 笑😀 1 19 80\n"                   // no GBK form
      "5 Li 1 19 70\n"
      "0\n8 2 2 0\n";
  for (std::size_t chunk : {1, 2, 3, 7, 4096}) {
    std::remove(kTxt);
    std::string screen = OnUtf8Terminal(typed, chunk);
    const std::string rows =
        "     1      陈静        0       20    90.00\n"
        "     2 一二三四五六七八九        1       19    80.00\n"
        "     5        Li        1       19    70.00\n";
    EXPECT_EQ(GetFile(kTxt), Gbk(rows)) << "chunk " << chunk;
    EXPECT_NE(screen.find("[学号]姓名超过19个字节，该记录未保存\n[学号]"
                          "姓名含有GBK无法表示的字符，该记录未保存\n"),
              std::string::npos)
        << "chunk " << chunk << ":\n"
        << screen;
    EXPECT_NE(screen.find("[学号]    [姓名]   [性别]   [年龄]   [成绩]\n" + rows),
              std::string::npos)
        << screen;
    // The same session typed in GBK into a pipe gives the same file, and
    // its output converted is the screen.
    std::string file = *GetFile(kTxt);
    std::remove(kTxt);
    std::string piped_in =
        Gbk("1 2\n1 陈静 0 20 90\n2 一二三四五六七八九 1 19 80\n"
            "3 一二三四五六七八九十 1 19 80\n5 Li 1 19 70\n0\n8 2 2 0\n");
    std::string piped = RunSession(piped_in);
    EXPECT_EQ(GetFile(kTxt), file);
    EXPECT_NE(Utf8(piped).find(rows), std::string::npos);
  }
}

// A students file cannot drive the terminal: control bytes in a name are
// shown as '?', never sent; bytes that are no GBK are shown as U+FFFD.  The
// file itself is written back unchanged.
TEST_F(Utf8Terminal, DataNeverReachesTheTerminalRaw) {
  const std::string name = "A\x1b]0;pwned\x07Z";
  const std::string utf8_name = "\xE9\x99\x88\xFF";  // old UTF-8 bytes, and one no GBK has
  PutFile(kTxt, "1 " + name + " 1 20 80\n2 " + utf8_name + " 1 20 80\n");
  std::string screen = OnUtf8Terminal("1 4 2 7 8 3 0\n");
  EXPECT_EQ(screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(screen.find('\x07'), std::string::npos);
  EXPECT_NE(screen.find("A?]0;pwned?Z"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\xEF\xBF\xBD"), std::string::npos) << screen;
  // Piped, the same bytes go out raw, as the record row lays them out.
  PutFile(kTxt, "1 " + name + " 1 20 80\n");
  std::string piped = RunSession("1 4 2 0");
  EXPECT_NE(piped.find(name), std::string::npos);
  // Loaded and appended back, the names are unchanged.
  PutFile(kTxt, "1 " + name + " 1 20 80\n2 " + utf8_name + " 1 20 80\n");
  OnUtf8Terminal("1 4 8 3 8 2 0\n");
  EXPECT_EQ(*GetFile(kTxt), Row(1, name.c_str()) + Row(2, utf8_name.c_str()));
}

// A GBK character split between two flushes of the output is converted
// whole.
TEST(TerminalOutputPieces, ACharacterSplitBetweenWritesIsConvertedWhole) {
  FakeTerminal t;
  TerminalOutput out(FakeTerminal::Write, &t);
  ASSERT_TRUE(out.Open("UTF-8"));
  const std::string gbk = Gbk("学号王芳");
  for (std::size_t i = 0; i < gbk.size(); ++i) TerminalOutput::Write(&out, &gbk[i], 1);
  EXPECT_EQ(t.screen, "学号王芳");
}

const std::string kMark = "\xEF\xBF\xBD";  // U+FFFD

// What a UTF-8 terminal is sent for GBK bytes: the line break and the tab as
// they are and every other control byte as '?'; for bytes that are no GBK
// character, a mark for each column they would take, so that the columns
// of a row stay where they are: two for a lead byte and a trail byte that
// make no character, one for a byte that pairs with nothing.
TEST(TerminalOutputPieces, ControlBytesAndBytesThatAreNoGbkAreShownColumnForColumn) {
  // Windows's table of code page 936 gives every pair a character (those
  // GBK leaves free, one of private use); glibc's leaves them out.
  os::Converter probe;
  ASSERT_TRUE(probe.Open("UTF-8", "GBK"));
  char out[8];
  std::size_t used, made;
  const bool unassigned = probe.Convert("\xA1\x40", 2, &used, out, sizeof out, &made) ==
                          os::Converter::Result::kInvalid;
  struct {
    const char* what;
    std::string gbk;
    std::string shown;
    bool needs_unassigned;
  } const cases[] = {
      {"a tab and a line break stay", "a\tb\n", "a\tb\n", false},
      {"escape, bell, CR, backspace, DEL", "\x1b[1m\x07\r\x08\x7F.", "?[1m????.", false},
      {"the last control byte below the blank, and the first", std::string("\x1F\0.", 3), "??.",
       false},
      {"a pair GBK does not assign: two marks", "A\xA1\x40Z", "A" + kMark + kMark + "Z", true},
      {"another", "\xD7\xFA" + Gbk("王"), kMark + kMark + "王", true},
      {"the last lead byte, a trail byte that alone is a letter", "\xFE\x50.", kMark + kMark + ".",
       true},
      {"a lead byte before a blank: one mark, the blank kept", "\xB0 Z", kMark + " Z", false},
      {"a lead byte before a control byte", "\xB0\x1bZ", kMark + "?Z", false},
      {"0xFF pairs with nothing",
       "\xFF"
       "A",
       kMark + "A", false},
  };
  for (const auto& c : cases) {
    if (c.needs_unassigned && !unassigned) continue;
    FakeTerminal t;
    TerminalOutput out(FakeTerminal::Write, &t);
    ASSERT_TRUE(out.Open("UTF-8"));
    TerminalOutput::Write(&out, c.gbk.data(), c.gbk.size());
    EXPECT_EQ(t.screen, c.shown) << c.what;
  }
}

// A lead byte held back from one write joins the next, however long that
// one is.
TEST(TerminalOutputPieces, ALeadByteHeldBackJoinsALongNextWrite) {
  const std::string text = Gbk("学号") + std::string(5000, 'x') + Gbk("王");
  for (std::size_t first : {1, 3}) {
    FakeTerminal t;
    TerminalOutput out(FakeTerminal::Write, &t);
    ASSERT_TRUE(out.Open("UTF-8"));
    TerminalOutput::Write(&out, text.data(), first);
    TerminalOutput::Write(&out, text.data() + first, text.size() - first);
    EXPECT_EQ(t.screen, "学号" + std::string(5000, 'x') + "王") << first;
  }
}

// A character set the system cannot convert to: the terminal says so and
// gets the GBK bytes as they are, control bytes still neutralised.
TEST(TerminalOutputPieces, ACharacterSetTheSystemCannotConvertToGetsTheGbkBytes) {
  FakeTerminal t;
  TerminalOutput out(FakeTerminal::Write, &t);
  EXPECT_FALSE(out.Open("NO-SUCH-CHARACTER-SET"));
  const std::string gbk = Gbk("学号") + "\x1b[1m";
  EXPECT_TRUE(TerminalOutput::Write(&out, gbk.data(), gbk.size()));
  EXPECT_BYTES(Gbk("学号") + "?[1m", t.screen);
}

// A terminal write that fails is reported, even when the rest of the same
// piece gets through after it.  In UTF-32, four bytes a character after a
// byte-order mark, one piece of text takes two writes.
TEST(TerminalOutputPieces, AFailedWriteIsReportedThoughTheRestOfThePieceGetsThrough) {
  struct FailsFirst {
    int writes = 0;
    std::string screen;
    static bool Write(void* self, const char* buf, std::size_t n) {
      auto* f = static_cast<FailsFirst*>(self);
      if (++f->writes == 1) return false;
      f->screen.append(buf, n);
      return true;
    }
  };
  for (std::size_t length : {5000, 4097}) {
    FailsFirst f;
    TerminalOutput out(FailsFirst::Write, &f);
    // Windows converts to no UTF-32.
    if (!out.Open("UTF-32")) GTEST_SKIP() << "the system converts to no UTF-32";
    const std::string text(length, 'x');
    EXPECT_FALSE(TerminalOutput::Write(&out, text.data(), text.size())) << length;
    EXPECT_GE(f.writes, 2) << length;
    EXPECT_FALSE(f.screen.empty()) << length;
  }
}

// What a UTF-8 terminal's bytes become: GBK, with one mark (kUnconvertible)
// for each character GBK has no form for, and one for each byte that is no
// UTF-8, an overlong form's bytes each, wherever the reads split them.
TEST(TerminalInputPieces, EachCharacterWithoutAGbkFormAndEachStrayByteGetsOneMark) {
  const std::string mark(1, static_cast<char>(kUnconvertible));
  struct {
    const char* what;
    std::string typed;
    std::string read;
  } const cases[] = {
      {"Chinese becomes GBK", "王 Li\n", Gbk("王 Li\n")},
      {"an overlong zero byte: a mark a byte", "A\xC0\x80Z", "A" + mark + mark + "Z"},
      {"an overlong slash", "\xC1\xAF.", mark + mark + "."},
      {"a stray continuation byte", "A\x80Z", "A" + mark + "Z"},
      {"a character GBK cannot hold: one mark", "\xF0\x9F\x98\x80!", mark + "!"},
      {"a lead byte before a blank", "\xE4 Z", mark + " Z"},
      {"a character broken off before a letter: one mark", "A\xE4\xB8Z", "A" + mark + "Z"},
      {"a character cut off by the end", "A\xE4\xB8", "A" + mark},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {1, 2, 64}) {
      FakeTerminal t;
      t.typed = c.typed;
      t.chunk = chunk;
      TerminalInput in(FakeTerminal::Read, &t);
      ASSERT_TRUE(in.Open("UTF-8"));
      std::string read;
      char buf[64];
      for (long n; (n = TerminalInput::Read(&in, buf, sizeof buf)) > 0;) {
        read.append(buf, static_cast<std::size_t>(n));
      }
      EXPECT_EQ(read, c.read) << c.what << ", reads of " << chunk;
      EXPECT_EQ(TerminalInput::Read(&in, buf, sizeof buf), 0) << c.what << ": ended, it stays so";
    }
  }
}

// A read of the terminal that fails is a failure of the input, with nothing
// made of the bytes before it that wait for their character's end.
TEST(TerminalInputPieces, AFailedReadIsTheInputsFailure) {
  struct Failing {
    int reads = 0;
    static long Read(void* self, char* buf, std::size_t) {
      if (static_cast<Failing*>(self)->reads++ > 0) return -1;
      buf[0] = '\xE4';  // a character's first byte
      return 1;
    }
  } source;
  TerminalInput in(Failing::Read, &source);
  ASSERT_TRUE(in.Open("UTF-8"));
  char buf[64];
  EXPECT_EQ(TerminalInput::Read(&in, buf, sizeof buf), -1);
}

}  // namespace
