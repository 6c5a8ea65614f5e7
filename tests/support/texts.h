// The program's texts as the tests expect them, written out in UTF-8 so that a
// wrong byte in the program's own table shows up as a failure.
#pragma once

#include <string>
#include <string_view>

#include "support/gbk.h"

namespace want {

// The main menu as written at start: its own final line break and the one
// added in writing it.
inline const std::string kMenu =
    Gbk("*****一级菜单*****\n"
        "0-退出程序\n"
        "1-创建学生记录链表\n"
        "2-打印全部学生记录\n"
        "3-插入一条新的学生记录\n"
        "4-按条件删除一条学生记录\n"
        "5-按学号查找学生记录\n"
        "6-统计\n"
        "7-销毁学生链表\n"
        "8-将学生信息写入磁盘文件\n"
        "******************\n\n");

// The main prompt followed by the line break written after the choice is read.
inline const std::string kAsk = Gbk("请输入菜单序列:\n");
inline const std::string kPromptOnly = Gbk("请输入菜单序列:");

inline const std::string kBuildMenu =
    Gbk("****二级菜单1****\n"
        "1)头插法\n"
        "2)尾插法\n"
        "3)创建按学号有序链表\n"
        "4)打开学生信息文件创建链表\n"
        "0)返回一级菜单\n"
        "******************\n"
        "请输入二级菜单序列:\n");

inline const std::string kInsertMenu =
    Gbk("****二级菜单3****\n"
        "1)按指定位序插入\n"
        "2)在有序链表中插入\n"
        "0)返回一级菜单\n"
        "******************\n"
        "输入二级菜单序列：\n");
inline const std::string kDeleteMenu =
    Gbk("****二级菜单4****\n"
        "1)删除指定位置的记录\n"
        "2)删除指定学号的记录\n"
        "0)返回一级菜单\n"
        "******************\n"
        "输入二级菜单序列：\n");
inline const std::string kStatsMenu =
    Gbk("****二级菜单6****\n"
        "1)统计学生人数\n"
        "2)统计学生的平均成绩和最高分\n"
        "3)统计不及格人数\n"
        "0)返回一级菜单\n"
        "******************\n"
        "输入二级菜单序列：\n");

inline const std::string kFileMenu =
    Gbk("****二级菜单8****\n"
        "1)重写学生文件\n"
        "2)追加学生文件\n"
        "3)清空学生文件\n"
        "0)返回一级菜单\n"
        "******************\n"
        "输入二级菜单序列：\n");

inline const std::string kEntry = Gbk("            [姓名][性别][年龄][成绩]\n[学号]");
inline const std::string kId = Gbk("[学号]");

inline const std::string kNewRecord =
    Gbk("输入新结点\n            [姓名][性别][年龄][成绩]\n[学号]");
inline const std::string kPosPrompt = Gbk("输入插入链表位置的位置：");
inline const std::string kDeletePosPrompt = Gbk("被删除结点所在链表位置：");
inline const std::string kDeleteIdPrompt = Gbk("输入指定学号：");
inline const std::string kEmptyList = Gbk("空链表！");
inline const std::string kNotFound = "Not Found!\n";

inline const std::string kHeader = Gbk("[学号]    [姓名]   [性别]   [年龄]   [成绩]\n");
inline const std::string kNoListYet = Gbk("还未创建链表!\n");
inline const std::string kNoList = Gbk("请先创建链表\n");
inline const std::string kFindPrompt = Gbk("输入想要查找的学号:");
inline const std::string kFound = Gbk("查找到\n[学号]    [姓名]   [性别]   [年龄]   [成绩]\n");
inline const std::string kIdNotFound = Gbk("未找到该学号\n");

// Answers to bad input, chosen by this program.
inline const std::string kNotInteger = Gbk("请输入整数\n");
inline const std::string kOutOfRange = Gbk("整数超出范围\n");
inline const std::string kNameTooLong = Gbk("姓名超过19个字节，该记录未保存\n");
inline const std::string kNameHasNul = Gbk("姓名含有空字符，该记录未保存\n");
inline const std::string kBadSex = Gbk("性别输入无效，该记录未保存\n");
inline const std::string kBadAge = Gbk("年龄输入无效，该记录未保存\n");
inline const std::string kBadScore = Gbk("成绩输入无效，该记录未保存\n");
inline const std::string kNoMemory = Gbk("内存不足，该记录未保存\n");
inline const std::string kBadId = Gbk("学号输入无效，该记录未保存\n");
inline const std::string kBadInsertPos = Gbk("插入位置无效，请重新输入\n");
inline const std::string kBadDeletePos = Gbk("该位置没有记录\n");

// Something at the journal's name that the program does not trust: at the
// start and on loading, on appending, on clearing.
inline const std::string kUntrustedIgnored =
    Gbk("Student_information.txt-journal不是可信的追加日志，未予采用，已原样保留\n");
inline const std::string kUntrustedNotAppended =
    Gbk("Student_information.txt-journal不是可信的追加日志，已原样保留，未追加任何记录\n");
inline const std::string kUntrustedNotCleared =
    Gbk("Student_information.txt-journal不是可信的追加日志，已原样保留，"
        "未清空Student_information.txt\n");

// What stands at one of the names and is not used: what it is, then what
// did not happen (on standard output for an append, a clear or an export;
// after a load, a status line, with the full path).
namespace refused {
inline std::string Link(const std::string& path) {
  return Gbk(path + "是其他用户在共享目录中建立的符号链接，未予跟随");
}
inline std::string TooManyLinks(const std::string& path) {
  return Gbk(path + "的符号链接超过40层");
}
inline std::string LinkLoop(const std::string& path) { return Gbk(path + "的符号链接构成循环"); }
inline std::string NotRegular(const std::string& path) { return Gbk(path + "不是普通文件"); }
inline std::string OthersFile(const std::string& path) {
  return Gbk(path + "属于共享目录中的另一用户，不予改写");
}
inline std::string Denied(const std::string& path) { return Gbk("没有权限读取" + path); }
inline const std::string kNotAppended = Gbk("，未追加任何记录\n");
inline const std::string kNotCleared = Gbk("，未清空Student_information.txt\n");
inline const std::string kNotExported = Gbk("，未导出任何记录\n");
inline const std::string kListEmpty = Gbk("，当前链表为空\n");
}  // namespace refused

// A journal of no more use that cannot be removed: once a session, and when
// it stops an append.  The path of the journal, its directory, its owner.
inline std::string SpentJournal(const std::string& journal, const std::string& dir,
                                const std::string& owner) {
  return Gbk("追加日志" + journal + "已无用处，但无法删除；请目录" + dir + "的所有者" + owner +
             "删除它\n");
}
inline std::string SpentNotAppended(const std::string& journal, const std::string& dir,
                                    const std::string& owner) {
  return Gbk("追加日志" + journal +
             "已无用处但无法删除，占用着追加日志的名称，未追加任何记录；请目录" + dir + "的所有者" +
             owner + "删除它\n");
}
// The file system gave back other bytes than were written.
inline std::string JournalOtherBytes(const std::string& journal) {
  return Gbk("文件系统读回的追加日志" + journal +
             "与写入时不同，Student_information.txt与该日志均未改动\n");
}
inline const std::string kAppendOtherBytes =
    Gbk("文件系统读回的字节与写入的不同，Student_information.txt保持不变，未追加任何记录\n");

// Status lines, on standard error at a terminal, filled in as the program
// fills them; paths are the files' full ones.
namespace status {
inline std::string Loaded(const std::string& path, long rows) {
  return Gbk("已从" + path + "载入" + std::to_string(rows) + "条记录\n");
}
inline std::string NotFound(const std::string& dir,
                            const std::string& name = "Student_information.txt") {
  return Gbk("在目录" + dir + "中没有找到" + name + "，当前链表为空\n");
}
inline std::string NotRead(const std::string& path) {
  return Gbk("无法读取" + path + "，当前链表为空\n");
}
inline std::string NothingLoaded(const std::string& path) {
  return Gbk("没有从" + path + "载入任何记录，当前链表为空\n");
}
inline std::string Exported(long rows, const std::string& path) {
  return Gbk("已把" + std::to_string(rows) + "行写入" + path +
             "；学生文件未改动，保存到学生文件请选8再选2\n");
}
inline std::string Appended(const std::string& path, long rows) {
  return Gbk("已向" + path + "追加" + std::to_string(rows) + "行，没有跳过的记录\n");
}
// The records an append skipped, of each kind: how many, and the numbers
// the line names.
struct Skipped {
  Skipped& Same(long n) {
    same = n;
    return *this;
  }
  Skipped& Changed(long n, const std::string& numbers) {
    changed = n;
    changed_numbers = numbers;
    return *this;
  }
  Skipped& Repeated(long n, const std::string& numbers) {
    repeated = n;
    repeated_numbers = numbers;
    return *this;
  }
  long same = 0;
  long changed = 0;
  std::string changed_numbers;
  long repeated = 0;
  std::string repeated_numbers;
};
inline std::string Appended(const std::string& path, long rows, const Skipped& s) {
  std::string line = "已向" + path + "追加" + std::to_string(rows) + "行";
  if (s.same > 0) line += "，跳过文件中已有的相同记录" + std::to_string(s.same) + "行";
  if (s.changed > 0) {
    line += "，跳过" + std::to_string(s.changed) + "行：学号" + s.changed_numbers +
            "在文件中已有不同的记录";
  }
  if (s.repeated > 0) {
    line += "，跳过" + std::to_string(s.repeated) + "行：学号" + s.repeated_numbers +
            "与链表中前面的记录重复，同一学号只保存第一条";
  }
  if (s.changed > 0) line += "；按链表原样保存：先选8再选3，再选8再选2";
  return Gbk(line + "\n");
}
inline std::string Cleared(const std::string& path) {
  return Gbk("学生文件" + path + "现在是空文件\n");
}
inline const std::string kUnsaved = Gbk("链表自上次载入或保存以来的改动没有保存\n");
inline std::string NoSuchChoice(long long number) {
  return Gbk(
      "一级菜单没有" + std::to_string(number) +
      "；可选：0退出 1创建 2打印 3插入 4删除 5查找 6统计 7销毁 8写入文件 9排序 -1显示菜单\n");
}
// What the list commands did, and which record of a number typed again an
// append writes; names in UTF-8.
inline std::string Built(long records) {
  return Gbk("新链表共有" + std::to_string(records) + "条记录\n");
}
inline std::string Deleted(long id, const std::string& name) {
  return Gbk("已删除学号" + std::to_string(id) + "的记录（" + name + "）\n");
}
inline std::string Sorted(long records) {
  return Gbk("已按学号排序，链表共有" + std::to_string(records) + "条记录\n");
}
inline std::string Destroyed(long records) {
  return Gbk("已销毁链表，删除了" + std::to_string(records) + "条记录\n");
}
inline std::string SameNewFirst(long id, const std::string& name) {
  return Gbk("学号" + std::to_string(id) + "已有记录（" + name +
             "）；追加学生文件时此学号只写入链表中的第一条，即刚输入的这条\n");
}
inline std::string SameOldFirst(long id, const std::string& name) {
  return Gbk("学号" + std::to_string(id) + "已有记录（" + name +
             "）；追加学生文件时此学号只写入链表中的第一条，即已有的那条\n");
}
inline std::string SameSorted(long id, long records, long position, const std::string& name) {
  return Gbk("学号" + std::to_string(id) + "有" + std::to_string(records) +
             "条记录；追加学生文件时此学号只写入链表中的第一条，即第" + std::to_string(position) +
             "条（" + name + "）\n");
}
// Help for someone typing.
inline const std::string kEntryEnds = Gbk("学号输入0结束输入\n");
inline const std::string kSexExpected = Gbk("性别请输入整数，如1或0\n");
inline const std::string kAgeExpected = Gbk("年龄请输入整数，如19\n");
inline const std::string kScoreExpected = Gbk("成绩请输入数字，如88.5\n");
}  // namespace status

// On standard error at the end of a run whose standard output failed.
inline const std::string kOutputFailed = Gbk("student-records：写入标准输出时出错，输出不完整\n");

}  // namespace want
