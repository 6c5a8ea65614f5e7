#include "model/model.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>
#include <vector>

#include "model/encodings.h"
#include "support/gbk.h"

namespace {

struct Rec {
  int32_t id;
  std::string name;
  int32_t sex, age;
  float score;
};

// The range '\t' to '\r' is tab, LF, VT, FF and CR. Fixed here rather than taken from the locale,
// so high bytes of GBK names never split a word.
bool Space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Formatted reading over a string, one character at a time.  Typed, a GBK
// character of two bytes is one character, the full-width forms of digits,
// signs and the point are those characters in a number, and the ideographic
// space is white space.
struct Reader {
  const std::string& s;
  std::size_t pos = 0;
  bool typed = false;

  // Int and Name store a value only with kOk. kEnd means nothing but white space was left before
  // the field.
  enum Got { kOk, kBad, kRange, kEnd, kLong, kNul, kNotGbk };

  unsigned char At(std::size_t i) const { return static_cast<unsigned char>(s[i]); }
  // Bytes of the character at `i`: two for a lead byte and a trail byte.
  std::size_t Width(std::size_t i) const {
    if (!typed || i + 1 >= s.size()) return 1;
    const unsigned lead = At(i), trail = At(i + 1);
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
  }
  // The character at `i` as a number sees it.
  char Narrow(std::size_t i) const {
    if (Width(i) == 1) return s[i];
    const unsigned lead = At(i), trail = At(i + 1);
    if (lead == 0xA1 && trail == 0xA1) return ' ';
    if (lead == 0xA3 && trail >= 0xB0 && trail <= 0xB9)
      return static_cast<char>('0' + trail - 0xB0);
    if (lead == 0xA3 && trail == 0xAB) return '+';
    if (lead == 0xA3 && trail == 0xAD) return '-';
    if (lead == 0xA3 && trail == 0xAE) return '.';
    return s[i];
  }
  bool IdeographicSpace(std::size_t i) const {
    return typed && i + 1 < s.size() && At(i) == 0xA1 && At(i + 1) == 0xA1;
  }

  void SkipWs() {
    for (;;) {
      while (pos < s.size() && Space(s[pos])) ++pos;
      if (!IdeographicSpace(pos)) return;
      pos += 2;
    }
  }
  void SkipLine() {
    while (pos < s.size() && s[pos++] != '\n') {
    }
  }
  long LineHere() const {  // 1 + line ends before pos: LF, CR LF and a lone CR each end one
    long n = 1;
    for (std::size_t i = 0; i < pos; ++i) {
      n += s[i] == '\r' || (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'));
    }
    return n;
  }
  // A comma on the line from pos, within the 8192 bytes a reader may look
  // ahead.
  bool CommaAhead() const {
    std::size_t end = s.find_first_of(",\r\n", pos);
    return end != std::string::npos && s[end] == ',' && end - pos < 8192;
  }
  Got Int(int32_t* v) {
    SkipWs();
    if (pos == s.size()) return kEnd;
    bool neg = false;
    if (Narrow(pos) == '-' || Narrow(pos) == '+') {
      neg = Narrow(pos) == '-';
      pos += Width(pos);
    }
    if (pos == s.size() || Narrow(pos) < '0' || Narrow(pos) > '9') return kBad;
    long double x = 0;
    for (; pos < s.size() && Narrow(pos) >= '0' && Narrow(pos) <= '9'; pos += Width(pos)) {
      x = x * 10 + (Narrow(pos) - '0');
    }
    if (neg) x = -x;
    if (x < INT32_MIN || x > INT32_MAX) return kRange;
    *v = static_cast<int32_t>(x);
    return kOk;
  }
  // With `marks`, 0xFF stands for a character that GBK lacks.
  Got Name(std::string* name, bool marks = false) {
    SkipWs();
    if (pos == s.size()) return kEnd;
    std::size_t start = pos;
    while (pos < s.size() && !Space(s[pos]) && !IdeographicSpace(pos)) pos += Width(pos);
    std::string word = s.substr(start, pos - start);
    if (marks && word.find('\xFF') != std::string::npos) return kNotGbk;
    if (word.size() > 19) return kLong;
    if (word.find('\0') != std::string::npos) return kNul;
    *name = word;
    return kOk;
  }
  Got Float(float* v) {
    SkipWs();
    if (pos == s.size()) return kEnd;
    // The word as a number sees it, and where each of its characters starts.
    std::string rest;
    std::vector<std::size_t> starts;
    std::size_t i = pos;
    for (; i < s.size() && !Space(Narrow(i)); i += Width(i)) {
      rest += Narrow(i);
      starts.push_back(i);
    }
    starts.push_back(i);
    char* end;
    *v = std::strtof(rest.c_str(), &end);
    if (end == rest.c_str()) return kBad;
    pos = starts[static_cast<std::size_t>(end - rest.c_str())];
    return kOk;
  }
};

// Widths are minimums counted in bytes, so longer names and numbers push the columns right. Sex is
// reduced only in print: 3 shows as 1, while the record keeps 3.
std::string Row(const Rec& r) {
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "%6d %9s   %6d   %6d   %6.2f\n", r.id, r.name.c_str(),
                        r.sex % 2, r.age, static_cast<double>(r.score));
  return std::string(buf, static_cast<std::size_t>(n));
}

struct Texts {
  std::string menu =
      Gbk("*****一级菜单*****\n0-退出程序\n1-创建学生记录链表\n2-打印全部学生记录\n"
          "3-插入一条新的学生记录\n4-按条件删除一条学生记录\n5-按学号查找学生记录\n6-统计\n"
          "7-销毁学生链表\n8-将学生信息写入磁盘文件\n******************\n\n");
  std::string prompt = Gbk("请输入菜单序列:");
  std::string sub1 = Gbk(
      "****二级菜单1****\n1)头插法\n2)尾插法\n3)创建按学号有序链表\n4)打开学生信息文件创建链表\n"
      "0)返回一级菜单\n******************\n");
  std::string sub3 =
      Gbk("****二级菜单3****\n1)按指定位序插入\n2)在有序链表中插入\n0)返回一级菜单\n"
          "******************\n");
  std::string sub4 =
      Gbk("****二级菜单4****\n1)删除指定位置的记录\n2)删除指定学号的记录\n0)返回一级菜单\n"
          "******************\n");
  std::string sub6 =
      Gbk("****二级菜单6****\n1)统计学生人数\n2)统计学生的平均成绩和最高分\n3)统计不及格人数\n"
          "0)返回一级菜单\n******************\n");
  std::string sub8 =
      Gbk("****二级菜单8****\n1)重写学生文件\n2)追加学生文件\n3)清空学生文件\n0)返回一级菜单\n"
          "******************\n");
  std::string prompt1 = Gbk("请输入二级菜单序列:");
  std::string prompt2 = Gbk("输入二级菜单序列：");
  std::string no_list = Gbk("请先创建链表\n");
  std::string not_yet = Gbk("还未创建链表!\n");
  std::string header = Gbk("[学号]    [姓名]   [性别]   [年龄]   [成绩]\n");
  std::string find = Gbk("输入想要查找的学号:");
  std::string found = Gbk("查找到\n");
  std::string missing = Gbk("未找到该学号\n");
  std::string entry = Gbk("            [姓名][性别][年龄][成绩]\n[学号]");
  std::string id = Gbk("[学号]");
  std::string new_rec = Gbk("输入新结点\n            [姓名][性别][年龄][成绩]\n[学号]");
  std::string pos = Gbk("输入插入链表位置的位置：");
  std::string empty_list = Gbk("空链表！");
  std::string not_found = "Not Found!\n";
  std::string del_pos = Gbk("被删除结点所在链表位置：");
  std::string del_id = Gbk("输入指定学号：");
  std::string population = Gbk("链表总人数：%d\n");
  std::string average = Gbk("平均分%6.2f，最高分%6.2f\n\n");
  std::string not_pass = Gbk("不及格人数：%d\n");
  std::string no_file = Gbk("找不到文件\n");
  std::string empty_file = Gbk("空文件！\n");
  std::string not_integer = Gbk("请输入整数\n");
  std::string out_of_range = Gbk("整数超出范围\n");
  std::string bad_id = Gbk("学号输入无效，该记录未保存\n");
  std::string bad_sex = Gbk("性别输入无效，该记录未保存\n");
  std::string bad_age = Gbk("年龄输入无效，该记录未保存\n");
  std::string bad_score = Gbk("成绩输入无效，该记录未保存\n");
  std::string too_long = Gbk("姓名超过19个字节，该记录未保存\n");
  std::string has_nul = Gbk("姓名含有空字符，该记录未保存\n");
  std::string bad_insert = Gbk("插入位置无效，请重新输入\n");
  std::string bad_delete = Gbk("该位置没有记录\n");
  std::string bad_line = Gbk("学生文件第%ld行无法读取，只载入了此前的记录\n");
  std::string bad_line_append = Gbk("学生文件第%ld行无法读取，未追加任何记录\n");
  std::string commas =
      Gbk("学生文件第%ld行无法读取（各字段之间应以空格分隔，而不是逗号），只载入了此前的记录\n");
  std::string commas_append =
      Gbk("学生文件第%ld行无法读取（各字段之间应以空格分隔，而不是逗号），未追加任何记录\n");
  std::string not_gbk = Gbk("学生文件第%ld行的姓名含有GBK无法表示的字符，只载入了此前的记录\n");
  std::string not_gbk_append = Gbk("学生文件第%ld行的姓名含有GBK无法表示的字符，未追加任何记录\n");
  std::string not_utf8 =
      Gbk("学生文件第%ld行不是UTF-8编码，文件开头却有UTF-8的BOM标记，只载入了此前的记录\n");
  std::string not_utf8_append =
      Gbk("学生文件第%ld行不是UTF-8编码，文件开头却有UTF-8的BOM标记，未追加任何记录\n");
  std::string after_record =
      Gbk("学生文件第%ld行在一条记录之后的内容无法读取，只载入了到那条记录为止的记录\n");
  std::string after_record_append =
      Gbk("学生文件第%ld行在一条记录之后的内容无法读取，未追加任何记录\n");
  std::string no_utf8 =
      Gbk("学号为%d的记录的姓名不是有效的GBK文字，无法写入UTF-8编码的学生文件，未追加任何记录\n");
  std::string utf16 =
      Gbk("Student_information.txt是UTF-16 %s编码，无法载入，请用编辑器将其另存为UTF-8或GBK编码\n");
  std::string utf16_append =
      Gbk("Student_information.txt是UTF-16 "
          "%s编码，未追加任何记录，请用编辑器将其另存为UTF-8或GBK编码\n");
  std::string cut_short = Gbk("学生文件的最后一条记录不完整，未追加任何记录\n");
  // Status lines, without their line break; %s and %d as named.
  std::string loaded = "已从%s载入%d条记录";
  std::string nothing_loaded = "没有从%s载入任何记录，当前链表为空";
  std::string not_here = "在目录%s中没有找到Student_information.txt，当前链表为空";
  std::string exported = "已把%d行写入%s；学生文件未改动，保存到学生文件请选8再选2";
  std::string appended = "已向%s追加%d行，没有跳过的记录";
  std::string appended_part = "已向%s追加%d行";
  std::string skipped_same = "，跳过文件中已有的相同记录%d行";
  std::string skipped_changed = "，跳过%d行：学号%s在文件中已有不同的记录";
  std::string skipped_repeated = "，跳过%d行：学号%s与链表中前面的记录重复，同一学号只保存第一条";
  std::string save_whole = "；按链表原样保存：先选8再选3，再选8再选2";
  std::string cleared = "学生文件%s现在是空文件";
  std::string unsaved = "链表自上次载入或保存以来的改动没有保存";
  std::string unsaved_records = "链表中有%d条记录不在学生文件中：学号%s";
  std::string also_gone = "；另有%d条删除的记录仍在学生文件中";
  std::string only_gone = "链表中删除的%d条记录仍在学生文件中";
  std::string quit_again = "；再输入0即退出，不保存";
  std::string no_such =
      "一级菜单没有%d；可选：0退出 1创建 2打印 3插入 4删除 5查找 6统计 7销毁 8写入文件 9排序 "
      "-1显示菜单";
  std::string built = "新链表共有%d条记录";
  std::string sorted = "已按学号排序，链表共有%d条记录";
  std::string destroyed = "已销毁链表，删除了%d条记录";
  // With a name, which is GBK already: the text before it and after it.
  std::string deleted = "已删除学号%d的记录（";
  std::string same = "学号%d已有记录（";
  std::string same_new = "）；追加学生文件时此学号只写入链表中的第一条，即刚输入的这条";
  std::string same_old = "）；追加学生文件时此学号只写入链表中的第一条，即已有的那条";
  std::string same_sorted =
      "学号%d有%d条记录；追加学生文件时此学号只写入链表中的第一条，即第%d条（";
  std::string name_end = "）";
  // Help for someone typing.
  std::string entry_ends = "学号输入0结束输入";
  std::string sex_expected = "性别请输入整数，如1或0";
  std::string age_expected = "年龄请输入整数，如19";
  std::string score_expected = "成绩请输入数字，如88.5";
};

const Texts& T() {
  static const Texts* t = new Texts;
  return *t;
}

template <typename... A>
std::string Format(const std::string& format, A... args) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, format.c_str(), args...);
  return std::string(buf, static_cast<std::size_t>(n));
}

// The literal exchange sort.
void ExchangeSort(std::vector<Rec>& v) {
  // Written as p + 1 < size() because size() - 1 would wrap around for an empty vector.
  for (std::size_t p = 0; p + 1 < v.size(); ++p) {
    for (std::size_t q = p + 1; q < v.size(); ++q) {
      // Equal numbers are not swapped with each other but can still change order: 2a, 2b, 1
      // becomes 1, 2b, 2a. A stable sort would therefore give a different list.
      if (v[p].id > v[q].id) std::swap(v[p], v[q]);
    }
  }
}

// kCutShort means the text ended inside a record. Load accepts that, Append refuses it.
enum class FileRead { kAll, kBadLine, kCutShort };

// Where and why a record did not read.
struct BadRecord {
  long line = 0;  // where it starts
  bool commas = false;
  bool not_gbk = false;
  bool not_utf8 = false;      // not_gbk for bytes that are no UTF-8 after a mark
  bool after_record = false;  // on the line where a record ended
};

// Reads records from a students file's text as the loader does.
FileRead ParseStudents(const ModelText& text, std::vector<Rec>* recs, BadRecord* why) {
  Reader r{text.gbk};
  const bool marks = text.kind == ModelText::kUtf8 || text.kind == ModelText::kUtf8WithBom;
  long ended_on = 0;  // the line the last record's score is on
  for (;;) {
    Rec rec{0, "", 0, 0, 0.0f};
    r.SkipWs();
    const long line = r.LineHere();
    const bool commas = r.CommaAhead();
    long name_line = 0;
    Reader::Got g = r.Int(&rec.id);
    if (g == Reader::kEnd) return FileRead::kAll;
    auto bad = [&] {
      const bool not_gbk = g == Reader::kNotGbk;
      *why = {
          line, commas, not_gbk,
          not_gbk && text.kind == ModelText::kUtf8WithBom && text.first_not_utf8_line == name_line,
          line == ended_on};
      return FileRead::kBadLine;
    };
    if (g != Reader::kOk) return bad();
    r.SkipWs();
    name_line = r.LineHere();
    g = r.Name(&rec.name, marks);
    if (g == Reader::kOk) g = r.Int(&rec.sex);
    if (g == Reader::kOk) g = r.Int(&rec.age);
    if (g == Reader::kOk) g = r.Float(&rec.score);
    if (g == Reader::kEnd) {
      recs->push_back(rec);
      return FileRead::kCutShort;
    }
    if (g != Reader::kOk) return bad();
    recs->push_back(rec);
    ended_on = r.LineHere();
    r.SkipWs();
  }
}

// A record as the end of a session compares it: every field, the score by
// its bits.
using Key = std::tuple<int32_t, std::string, int32_t, int32_t, uint32_t>;

// The records of a list, in no order.
std::vector<Key> Keys(const std::vector<Rec>& list) {
  std::vector<Key> keys;
  for (const Rec& r : list) {
    uint32_t bits;
    // Comparing bits lets a NaN score equal itself, which == on floats would not.
    std::memcpy(&bits, &r.score, sizeof bits);
    keys.emplace_back(r.id, r.name, r.sex, r.age, bits);
  }
  // Sorting makes the comparison ignore order, so a list that was only rearranged does not count
  // as changed. Duplicates stay, so their number matters.
  std::sort(keys.begin(), keys.end());
  return keys;
}

class Session {
 public:
  Session(const std::string& input, std::optional<std::string> txt, std::optional<std::string> csv,
          std::optional<std::string> dir, bool typed)
      : in{input, 0, typed},
        txt_(std::move(txt)),
        csv_(std::move(csv)),
        dir_(std::move(dir)),
        typed_(typed) {}

  ModelResult Run() {
    const Texts& t = T();
    out_ += t.menu;
    for (;;) {
      int32_t m1;
      if (!Ask(t.prompt, true, &m1)) break;
      if (m1 == 0) {
        if (AskedBeforeQuit()) continue;
        return End(quit_asked_);
      }
      quit_asked_ = false;
      Dispatch(m1);
      if (ended_) break;
    }
    out_ += "\n";
    return End(false);
  }

 private:
  // The session over: the list's records unlike those last loaded or saved,
  // unless the person quit after being told so.
  ModelResult End(bool told) {
    if (!told && Keys(list_) != saved_) Say(T().unsaved);
    std::string screen;
    std::size_t from = 0;
    for (const auto& [at, line] : status_) {
      screen += out_.substr(from, at - from) + line;
      from = at;
    }
    return {out_, txt_, csv_, screen + out_.substr(from)};
  }

  // A 0 typed while the list holds what the file does not is asked about
  // once: the records the file lacks, by their numbers in list order, and
  // those it holds that the list has lost.
  bool AskedBeforeQuit() {
    if (!typed_ || !dir_ || quit_asked_) return false;
    std::vector<Key> saved = saved_;
    std::vector<int32_t> missing;
    for (const Rec& r : list_) {
      const Key key = Keys({r})[0];
      auto at = std::find(saved.begin(), saved.end(), key);
      if (at == saved.end()) {
        missing.push_back(r.id);
      } else {
        saved.erase(at);
      }
    }
    const auto gone = static_cast<int>(saved.size());
    if (missing.empty() && gone == 0) return false;
    const Texts& t = T();
    std::string line;
    if (missing.empty()) {
      line = Format(t.only_gone, gone);
    } else {
      line = Format(t.unsaved_records, static_cast<int>(missing.size()), Named(missing).c_str());
      if (gone > 0) line += Format(t.also_gone, gone);
    }
    Say(line + t.quit_again);
    quit_asked_ = true;
    return true;
  }

  // A status line, at a terminal, after everything written so far.
  void Say(const std::string& line) {
    if (dir_) status_.emplace_back(out_.size(), Gbk(line) + "\n");
  }
  // One with a record's name in it: `before` (filled in), the name's bytes,
  // `after`.
  void SayNamed(const std::string& before, const std::string& name, const std::string& after) {
    if (dir_) status_.emplace_back(out_.size(), Gbk(before) + name + Gbk(after) + "\n");
  }
  // `rec` was just put at `at` in the list: the first other record of its
  // number, and whether `rec` comes before it.
  void SaySame(std::size_t at) {
    const Rec& rec = list_[at];
    for (std::size_t i = 0; i < list_.size(); ++i) {
      if (i != at && list_[i].id == rec.id) {
        SayNamed(Format(T().same, rec.id), list_[i].name, at < i ? T().same_new : T().same_old);
        return;
      }
    }
  }
  std::string PathOf(const char* name) const {
    return *dir_ + static_cast<char>(std::filesystem::path::preferred_separator) + name;
  }

  // A prompt and a number, asked again after text that is not a number.
  bool Ask(const std::string& prompt, bool echo, int32_t* v, const std::string* retry = nullptr) {
    // `retry` replaces the prompt on later rounds: Build passes an empty prompt because it has
    // already written the first one itself.
    out_ += prompt;
    for (;;) {
      Reader::Got g = in.Int(v);
      if (g == Reader::kEnd) {
        ended_ = true;
        return false;
      }
      // A refused number gets its line break too, before the message; the end of input gets none.
      if (echo) out_ += "\n";
      if (g == Reader::kOk) return true;
      out_ += g == Reader::kRange ? T().out_of_range : T().not_integer;
      // Without this the same bad text would be read again. After "abc 5" the 5 is dropped as
      // well.
      in.SkipLine();
      out_ += retry ? *retry : prompt;
    }
  }

  // Name, sex, age and score typed at the keyboard; false when refused or ended.
  bool RecordRest(Rec* rec) {
    const Texts& t = T();
    Reader::Got g = in.Name(&rec->name);
    const std::string* why = g == Reader::kLong ? &t.too_long : &t.has_nul;
    const std::string* expected = nullptr;  // what the field takes, for someone typing
    if (g == Reader::kOk) {
      g = in.Int(&rec->sex);
      why = &t.bad_sex;
      expected = &t.sex_expected;
    }
    if (g == Reader::kOk) {
      g = in.Int(&rec->age);
      why = &t.bad_age;
      expected = &t.age_expected;
    }
    if (g == Reader::kOk) {
      g = in.Float(&rec->score);
      why = &t.bad_score;
      expected = &t.score_expected;
    }
    if (g == Reader::kOk) return true;
    if (g == Reader::kEnd) {
      ended_ = true;
    } else {
      out_ += *why;
      in.SkipLine();
      if (typed_ && expected != nullptr) Say(*expected);
    }
    return false;
  }

  void Build(int how) {
    const Texts& t = T();
    std::vector<Rec> typed;
    if (typed_) Say(t.entry_ends);
    out_ += t.entry;
    for (;;) {
      int32_t id;
      if (!Ask("", false, &id, &t.id) || id == 0) break;
      Rec rec{id, "", 0, 0, 0.0f};
      if (RecordRest(&rec)) {
        typed.push_back(rec);
        // Head insertion puts it in front of the latest typed of its number,
        // tail insertion behind the earliest.
        if (how != 3) {
          std::vector<Rec> listed = typed;
          if (how == 1) std::reverse(listed.begin(), listed.end());
          std::swap(list_, listed);
          SaySame(how == 1 ? 0 : list_.size() - 1);
          std::swap(list_, listed);
        }
      }
      if (ended_) break;
      out_ += t.id;
    }
    if (how != 2) std::reverse(typed.begin(), typed.end());
    if (how == 3) ExchangeSort(typed);
    list_ = typed;
    if (how == 3) {
      for (std::size_t i = 0; i < list_.size();) {
        std::size_t j = i;
        while (j < list_.size() && list_[j].id == list_[i].id) ++j;
        if (j - i > 1) {
          SayNamed(
              Format(t.same_sorted, list_[i].id, static_cast<int>(j - i), static_cast<int>(i + 1)),
              list_[i].name, t.name_end);
        }
        i = j;
      }
    }
    if (!ended_) Say(Format(t.built, static_cast<int>(list_.size())));
  }

  void Load() {
    const Texts& t = T();
    list_.clear();
    saved_.clear();
    if (!txt_) {
      out_ += t.no_file;
      if (dir_) Say(Format(t.not_here, dir_->c_str()));
      return;
    }
    const ModelText text = ReadStudentsText(*txt_);
    if (text.kind == ModelText::kUtf16Le || text.kind == ModelText::kUtf16Be) {
      out_ += Format(t.utf16, text.kind == ModelText::kUtf16Le ? "LE" : "BE");
      saved_ = Keys(list_);
      if (dir_) Say(Format(t.nothing_loaded, PathOf(kStudents).c_str()));
      return;
    } else if (text.gbk.empty()) {
      out_ += t.empty_file;
    } else {
      BadRecord why;
      if (ParseStudents(text, &list_, &why) == FileRead::kBadLine) {
        out_ += Format(why.not_utf8       ? t.not_utf8
                       : why.not_gbk      ? t.not_gbk
                       : why.commas       ? t.commas
                       : why.after_record ? t.after_record
                                          : t.bad_line,
                       why.line);
      }
    }
    saved_ = Keys(list_);
    if (dir_) Say(Format(t.loaded, PathOf(kStudents).c_str(), static_cast<int>(list_.size())));
  }

  // What a students file is written in.
  struct Form {
    ModelText::Kind kind;
    bool crlf;
  };

  // Whether the last line break among the last 4096 bytes of the text of
  // `file`, after its mark, is a CR LF.
  static bool LastLineEndIsCrLf(const std::string& file, std::size_t bom) {
    const std::size_t from = file.size() - bom > 4096 ? file.size() - 4096 : bom;
    const std::size_t nl = file.rfind('\n');
    return nl != std::string::npos && nl >= from && nl > bom && file[nl - 1] == '\r';
  }

  // The encoding and line ends of a file that reads whole, if it holds text.
  static std::optional<Form> FormOf(const std::string& file) {
    const ModelText text = ReadStudentsText(file);
    if (text.kind == ModelText::kUtf16Le || text.kind == ModelText::kUtf16Be) return std::nullopt;
    std::vector<Rec> recs;
    BadRecord why;
    if (ParseStudents(text, &recs, &why) != FileRead::kAll || file.size() <= text.bom) {
      return std::nullopt;
    }
    return Form{text.kind, LastLineEndIsCrLf(file, text.bom)};
  }

  // The numbers of up to three records, as a status line names them.
  static std::string Named(const std::vector<int32_t>& ids) {
    std::string s;
    for (std::size_t i = 0; i < ids.size() && i < 3; ++i) {
      if (i > 0) s += "、";
      s += std::to_string(ids[i]);
    }
    return ids.size() > 3 ? s + "等" : s;
  }

  void Append() {
    const Texts& t = T();
    if (!txt_) txt_ = "";
    std::vector<Rec> in_file;
    // An empty list is appended before the file is read.
    ModelText text;
    BadRecord why;
    FileRead f = FileRead::kAll;
    if (!list_.empty()) {
      text = ReadStudentsText(*txt_);
      if (text.kind == ModelText::kUtf16Le || text.kind == ModelText::kUtf16Be) {
        out_ += Format(t.utf16_append, text.kind == ModelText::kUtf16Le ? "LE" : "BE");
        return;
      }
      f = ParseStudents(text, &in_file, &why);
    }
    if (f == FileRead::kBadLine) {
      out_ += Format(why.not_utf8       ? t.not_utf8_append
                     : why.not_gbk      ? t.not_gbk_append
                     : why.commas       ? t.commas_append
                     : why.after_record ? t.after_record_append
                                        : t.bad_line_append,
                     why.line);
      return;
    }
    if (f == FileRead::kCutShort) {
      out_ += t.cut_short;
      return;
    }
    std::set<int32_t> ids;
    for (const Rec& r : in_file) ids.insert(r.id);
    // At a terminal, a file this session emptied gets what it was written
    // in, and rows end as the file's own do.
    ModelText::Kind kind = text.kind;
    bool crlf = dir_ && LastLineEndIsCrLf(*txt_, text.bom);
    const bool refill = dir_ && cleared_ && txt_->empty();
    if (refill) {
      kind = cleared_->kind;
      crlf = cleared_->crlf;
    }
    std::string rows;
    // A UTF-8 file gets UTF-8 rows, or none when a name has no UTF-8 form.
    const bool utf8 = kind == ModelText::kUtf8 || kind == ModelText::kUtf8WithBom;
    std::optional<int32_t> no_utf8;
    int appended = 0;
    std::vector<Rec> written;
    std::vector<bool> held;
    for (const Rec& r : list_) {
      if (!ids.insert(r.id).second) {
        held.push_back(false);
        continue;
      }
      held.push_back(true);
      written.push_back(r);
      ++appended;
      std::string row = Row(r);
      if (crlf) row.insert(row.size() - 1, "\r");
      if (!utf8) {
        rows += row;
      } else if (std::optional<std::string> u = ToUtf8(row)) {
        rows += *u;
      } else if (!no_utf8) {
        no_utf8 = r.id;
      }
    }
    if (no_utf8) {
      out_ += Format(t.no_utf8, *no_utf8);
      return;
    }
    if (!rows.empty()) {
      if (txt_->size() > text.bom && !Space(txt_->back())) *txt_ += crlf ? "\r\n" : "\n";
      if (refill && kind == ModelText::kUtf8WithBom) *txt_ += "\xEF\xBB\xBF";
      *txt_ += rows;
      if (refill) cleared_.reset();
    }
    if (!dir_) return;
    // What was skipped, told apart: a row the file holds after the append;
    // a number another record has in the file; a repeat of an earlier one.
    std::set<std::string> file_rows;
    for (const Rec& r : in_file) file_rows.insert(Row(r));
    for (const Rec& r : written) file_rows.insert(Row(r));
    int same = 0;
    std::vector<int32_t> changed, repeated;
    std::set<int32_t> seen;
    std::vector<Rec> kept;
    for (std::size_t i = 0; i < list_.size(); ++i) {
      const Rec& r = list_[i];
      const bool first = seen.insert(r.id).second;
      if (held[i]) {
        kept.push_back(r);
      } else if (file_rows.count(Row(r)) > 0) {
        ++same;
        kept.push_back(r);
      } else if (first) {
        changed.push_back(r.id);
      } else {
        repeated.push_back(r.id);
      }
    }
    saved_ = Keys(kept);
    const int skipped = static_cast<int>(list_.size()) - appended;
    const std::string path = PathOf(kStudents);
    if (skipped == 0) {
      Say(Format(t.appended, path.c_str(), appended));
      return;
    }
    std::string line = Format(t.appended_part, path.c_str(), appended);
    if (same > 0) line += Format(t.skipped_same, same);
    if (!changed.empty()) {
      line += Format(t.skipped_changed, static_cast<int>(changed.size()), Named(changed).c_str());
    }
    if (!repeated.empty()) {
      line +=
          Format(t.skipped_repeated, static_cast<int>(repeated.size()), Named(repeated).c_str());
    }
    if (!changed.empty()) line += t.save_whole;
    Say(line);
  }

  void Insert(int how) {
    const Texts& t = T();
    out_ += t.new_rec;
    Rec rec{0, "", 0, 0, 0.0f};
    Reader::Got g = in.Int(&rec.id);
    if (g == Reader::kEnd) {
      ended_ = true;
      return;
    }
    if (g != Reader::kOk) {
      out_ += t.bad_id;
      in.SkipLine();
      return;
    }
    if (!RecordRest(&rec)) return;
    if (how == 2) {
      std::size_t at = 0;
      if (!list_.empty() && !(list_[0].id > rec.id)) {
        at = 1;
        while (at < list_.size() && list_[at].id < rec.id) ++at;
      }
      list_.insert(list_.begin() + static_cast<long>(at), rec);
      SaySame(at);
      return;
    }
    int32_t pos;
    for (;;) {
      if (!Ask(t.pos, false, &pos)) return;
      if (list_.empty()) {
        list_.push_back(rec);
        return;
      }
      if (pos >= 1 && static_cast<std::size_t>(pos) <= list_.size() + 1) {
        list_.insert(list_.begin() + (pos - 1), rec);
        SaySame(static_cast<std::size_t>(pos - 1));
        return;
      }
      out_ += t.bad_insert;
      in.SkipLine();
    }
  }

  void Delete(int how) {
    const Texts& t = T();
    int32_t v;
    if (how == 1) {
      if (!Ask(t.del_pos, false, &v)) return;
      if (v < 1 || static_cast<std::size_t>(v) > list_.size()) {
        out_ += t.bad_delete;
      } else {
        const Rec& gone = list_[v - 1];
        SayNamed(Format(t.deleted, gone.id), gone.name, t.name_end);
        list_.erase(list_.begin() + (v - 1));
      }
      return;
    }
    if (!Ask(t.del_id, false, &v)) return;
    for (std::size_t i = 0; i < list_.size(); ++i) {
      if (list_[i].id == v) {
        SayNamed(Format(t.deleted, v), list_[i].name, t.name_end);
        list_.erase(list_.begin() + static_cast<long>(i));
        return;
      }
    }
    out_ += t.not_found;
  }

  void Stats(int how) {
    const Texts& t = T();
    if (how == 1) out_ += Format(t.population, static_cast<int>(list_.size()));
    if (how == 2) {
      // Dispatch turns choice 6 away when the list is empty, so a first record exists and the
      // division below is not by zero.
      float best = list_[0].score;
      // Summed as float in list order; a wider type or another order could round to a different
      // printed mean.
      float sum = 0.0f;
      for (const Rec& r : list_) {
        if (r.score > best) best = r.score;
        sum += r.score;
      }
      float mean = sum / static_cast<float>(list_.size());
      out_ += Format(t.average, static_cast<double>(mean), static_cast<double>(best));
    }
    if (how == 3) {
      int fails = 0;
      // A score of exactly 60 passes.
      for (const Rec& r : list_) fails += r.score < 60.0f;
      out_ += Format(t.not_pass, fails);
    }
  }

  // Writes a submenu and reads its choice; false when the input ended.
  bool Sub(const std::string& menu, const std::string& prompt, int32_t* m2) {
    out_ += menu;
    return Ask(prompt, true, m2);
  }

  void Dispatch(int32_t m1) {
    const Texts& t = T();
    int32_t m2;
    if (m1 < -1 || m1 > 9) {
      Say(Format(t.no_such, m1));
      return;
    }
    if ((m1 == 4 || m1 == 5 || m1 == 6) && list_.empty()) {
      out_ += t.no_list;
      return;
    }
    switch (m1) {
      case -1:
        out_ += t.menu;
        break;
      case 1:
        if (!Sub(t.sub1, t.prompt1, &m2)) return;
        if (m2 >= 1 && m2 <= 3) Build(m2);
        if (m2 == 4) Load();
        break;
      case 2:
        if (list_.empty()) {
          out_ += t.not_yet;
          break;
        }
        out_ += t.header;
        for (const Rec& r : list_) out_ += Row(r);
        break;
      case 3:
        if (Sub(t.sub3, t.prompt2, &m2) && (m2 == 1 || m2 == 2)) Insert(m2);
        break;
      case 4:
        if (Sub(t.sub4, t.prompt2, &m2) && (m2 == 1 || m2 == 2)) Delete(m2);
        break;
      case 5: {
        int32_t id;
        if (!Ask(t.find, false, &id)) return;
        for (const Rec& r : list_) {
          if (r.id == id) {
            out_ += t.found + t.header + Row(r) + "\n";
            return;
          }
        }
        out_ += t.missing;
        break;
      }
      case 6:
        if (Sub(t.sub6, t.prompt2, &m2) && m2 >= 1 && m2 <= 3) Stats(m2);
        break;
      case 7:
        Say(Format(t.destroyed, static_cast<int>(list_.size())));
        list_.clear();
        break;
      case 8:
        if (!Sub(t.sub8, t.prompt2, &m2)) return;
        if (m2 == 1) {
          csv_ = "";
          for (const Rec& r : list_) *csv_ += Row(r);
          if (dir_) {
            Say(Format(t.exported, static_cast<int>(list_.size()), PathOf(kExported).c_str()));
          }
        }
        if (m2 == 2) Append();
        if (m2 == 3) {
          // At a terminal the next append writes what the file was written in.
          if (dir_ && txt_ && !txt_->empty()) cleared_ = FormOf(*txt_);
          txt_ = "";
          saved_.clear();
          if (dir_) Say(Format(t.cleared, PathOf(kStudents).c_str()));
        }
        break;
      case 9:
        ExchangeSort(list_);
        Say(Format(t.sorted, static_cast<int>(list_.size())));
        break;
    }
  }

  static constexpr char kStudents[] = "Student_information.txt";
  static constexpr char kExported[] = "Student_information.csv";

  Reader in;
  std::optional<std::string> txt_, csv_;
  std::optional<std::string> dir_;
  std::string out_;
  std::vector<Rec> list_;
  std::vector<Key> saved_;  // the records the file holds as they are, as last seen
  // What the file was written in when this session emptied it, if it read.
  std::optional<Form> cleared_;
  std::vector<std::pair<std::size_t, std::string>> status_;  // where in out_, and the line
  bool typed_;
  bool ended_ = false;
  bool quit_asked_ = false;  // the last choice was a 0 that asked
};

}  // namespace

ModelResult RunModel(const std::string& input, std::optional<std::string> students,
                     std::optional<std::string> exported, std::optional<std::string> dir,
                     bool typed) {
  return Session(input, std::move(students), std::move(exported), std::move(dir), typed).Run();
}
