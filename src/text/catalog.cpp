// Compiled with -fexec-charset=GBK: the literals below are UTF-8 in this file
// and GBK in the program.
#include "text/catalog.h"

#include <iterator>

namespace text {
namespace {

// One row of the table: a text and the id it belongs to. The id is there for the compile-time
// checks below, since a lookup goes by the row's position and never compares ids. Rows own
// nothing: the table is constexpr and its views point at string literals, so there is nothing to
// set up at start-up and nothing to free.
struct Entry {
  // Must equal the row's index in kTexts. The enumerators have no values of their own, so they
  // count up from 0: kMainMenu is row 0, kMainPrompt row 1, kNoList row 2.
  Id id;
  // A view of a string literal, which lives as long as the program. Its size is in bytes, not
  // characters, and leaves out the closing NUL: the two-character name of the student number
  // column counts 4 in GBK, so column widths and buffer sizes must not be taken from the number of
  // characters. The length is found by looking for the first NUL, so a text cannot hold one in its
  // middle.
  std::string_view bytes;
};

// In the order of Id; the check below keeps it so.
constexpr Entry kTexts[] = {
    {kMainMenu,
     "*****一级菜单*****\n"
     "0-退出程序\n"
     "1-创建学生记录链表\n"
     "2-打印全部学生记录\n"
     "3-插入一条新的学生记录\n"
     "4-按条件删除一条学生记录\n"
     "5-按学号查找学生记录\n"
     "6-统计\n"
     "7-销毁学生链表\n"
     "8-将学生信息写入磁盘文件\n"
     "******************\n"},
    {kMainPrompt, "请输入菜单序列:"},
    {kNoList, "请先创建链表"},
    {kBuildMenu,
     "****二级菜单1****\n"
     "1)头插法\n"
     "2)尾插法\n"
     "3)创建按学号有序链表\n"
     "4)打开学生信息文件创建链表\n"
     "0)返回一级菜单\n"
     "******************"},
    {kInsertMenu,
     "****二级菜单3****\n"
     "1)按指定位序插入\n"
     "2)在有序链表中插入\n"
     "0)返回一级菜单\n"
     "******************"},
    {kDeleteMenu,
     "****二级菜单4****\n"
     "1)删除指定位置的记录\n"
     "2)删除指定学号的记录\n"
     "0)返回一级菜单\n"
     "******************"},
    {kStatsMenu,
     "****二级菜单6****\n"
     "1)统计学生人数\n"
     "2)统计学生的平均成绩和最高分\n"
     "3)统计不及格人数\n"
     "0)返回一级菜单\n"
     "******************"},
    {kFileMenu,
     "****二级菜单8****\n"
     "1)重写学生文件\n"
     "2)追加学生文件\n"
     "3)清空学生文件\n"
     "0)返回一级菜单\n"
     "******************"},
    {kBuildPrompt, "请输入二级菜单序列:"},
    {kSubPrompt, "输入二级菜单序列："},

    {kNoListYet, "还未创建链表!"},
    {kListHeader, "[学号]    [姓名]   [性别]   [年龄]   [成绩]"},
    {kFindPrompt, "输入想要查找的学号:"},
    {kFoundHeader, "查找到\n[学号]    [姓名]   [性别]   [年龄]   [成绩]"},
    {kIdNotFound, "未找到该学号"},

    {kEntryPrompt, "            [姓名][性别][年龄][成绩]\n[学号]"},
    {kIdPrompt, "[学号]"},
    {kNewRecordPrompt, "输入新结点\n            [姓名][性别][年龄][成绩]\n[学号]"},
    {kPosPrompt, "输入插入链表位置的位置："},

    {kEmptyList, "空链表！"},
    {kNotFound, "Not Found!"},
    {kDeletePosPrompt, "被删除结点所在链表位置："},
    {kDeleteIdPrompt, "输入指定学号："},

    {kPopulationLabel, "链表总人数："},
    {kAverageLabel, "平均分"},
    {kMaxLabel, "，最高分"},
    {kNotPassLabel, "不及格人数："},

    {kNoFile, "找不到文件"},
    {kEmptyFile, "空文件！"},

    {kNotInteger, "请输入整数"},
    {kOutOfRange, "整数超出范围"},
    {kBadId, "学号输入无效，该记录未保存"},
    {kBadSex, "性别输入无效，该记录未保存"},
    {kBadAge, "年龄输入无效，该记录未保存"},
    {kBadScore, "成绩输入无效，该记录未保存"},
    {kNameTooLong, "姓名超过19个字节，该记录未保存"},
    {kNameHasNul, "姓名含有空字符，该记录未保存"},
    {kNameNotGbk, "姓名含有GBK无法表示的字符，该记录未保存"},
    {kNoMemory, "内存不足，该记录未保存"},
    {kSortNoMemory, "内存不足，链表未能排序"},
    {kBadInsertPos, "插入位置无效，请重新输入"},
    {kBadDeletePos, "该位置没有记录"},

    {kBadLine, "学生文件第"},
    {kBadLineLoaded, "行无法读取，只载入了此前的记录"},
    {kBadLineNotAppended, "行无法读取，未追加任何记录"},
    {kCommasLoaded, "行无法读取（各字段之间应以空格分隔，而不是逗号），只载入了此前的记录"},
    {kCommasNotAppended, "行无法读取（各字段之间应以空格分隔，而不是逗号），未追加任何记录"},
    {kNameNotGbkLoaded, "行的姓名含有GBK无法表示的字符，只载入了此前的记录"},
    {kNameNotGbkNotAppended, "行的姓名含有GBK无法表示的字符，未追加任何记录"},
    {kMarkedNotUtf8Loaded, "行不是UTF-8编码，文件开头却有UTF-8的BOM标记，只载入了此前的记录"},
    {kMarkedNotUtf8NotAppended, "行不是UTF-8编码，文件开头却有UTF-8的BOM标记，未追加任何记录"},
    {kAfterRecordLoaded, "行在一条记录之后的内容无法读取，只载入了到那条记录为止的记录"},
    {kAfterRecordNotAppended, "行在一条记录之后的内容无法读取，未追加任何记录"},
    {kNameNoUtf8, "学号为"},
    {kNameNoUtf8End, "的记录的姓名不是有效的GBK文字，无法写入UTF-8编码的学生文件，未追加任何记录"},
    {kUtf16File, "Student_information.txt是UTF-16 "},
    {kUtf16NotLoaded, "编码，无法载入，请用编辑器将其另存为UTF-8或GBK编码"},
    {kUtf16NotAppended, "编码，未追加任何记录，请用编辑器将其另存为UTF-8或GBK编码"},
    {kCutShortNotAppended, "学生文件的最后一条记录不完整，未追加任何记录"},
    {kLoadReadFailed, "读取文件Student_information.txt时出错，只载入了此前的记录"},
    {kAppendReadFailed, "读取文件Student_information.txt时出错，未追加任何记录"},
    {kLoadNoMemory, "内存不足，只载入了此前的记录"},
    {kAppendNoMemory, "内存不足，未追加任何记录"},
    {kExportFailed, "无法写入文件Student_information.csv，原文件保持不变"},
    {kAppendFailed, "无法写入文件Student_information.txt，原文件保持不变"},
    {kClearFailed, "无法清空文件Student_information.txt"},
    {kExportNotCreated, "无法创建文件Student_information.csv，未导出任何记录"},
    {kAppendNotCreated, "无法创建文件Student_information.txt，未追加任何记录"},
    {kClearNotCreated, "无法创建文件Student_information.txt"},
    {kExportInPlaceFailed, "写入文件Student_information.csv时出错，该文件可能不完整"},
    {kStudentsBusy, "Student_information.txt正被另一个会话使用，等待其完成…"},
    {kExportBusy, "Student_information.csv正被另一个会话使用，等待其完成…"},
    {kStaleLock, "{}是已结束的会话（主机{}，进程{}）留下的锁文件，已删除"},
    {kJournalStale, "Student_information.txt与中断的追加日志"},
    {kJournalStaleEnd, "不符，两者均未改动，请检查后删除该日志"},
    {kRecoveryFailed, "无法完成上次中断的追加，"},
    {kRecoveryFailedEnd, "留待下次"},
    {kUntrustedIgnored, "不是可信的追加日志，未予采用，已原样保留"},
    {kUntrustedNotAppended, "不是可信的追加日志，已原样保留，未追加任何记录"},
    {kUntrustedNotCleared, "不是可信的追加日志，已原样保留，未清空Student_information.txt"},
    {kSpentJournal, "追加日志{}已无用处，但无法删除；请目录{}的所有者{}删除它"},
    {kSpentNotAppended,
     "追加日志{}已无用处但无法删除，占用着追加日志的名称，未追加任何记录；请目录{}的所有者{}"
     "删除它"},
    {kJournalOtherBytes,
     "文件系统读回的追加日志{}与写入时不同，Student_information.txt与该日志均未改动"},
    {kAppendOtherBytes,
     "文件系统读回的字节与写入的不同，Student_information.txt保持不变，未追加任何记录"},
    {kRefusedLink, "{}是其他用户在共享目录中建立的符号链接，未予跟随"},
    {kRefusedTooManyLinks, "{}的符号链接超过40层"},
    {kRefusedLinkLoop, "{}的符号链接构成循环"},
    {kRefusedNotRegular, "{}不是普通文件"},
    {kRefusedOthersFile, "{}属于共享目录中的另一用户，不予改写"},
    {kRefusedDenied, "没有权限读取{}"},
    {kEndNotAppended, "，未追加任何记录"},
    {kEndNotCleared, "，未清空Student_information.txt"},
    {kEndNotExported, "，未导出任何记录"},
    {kEndListEmpty, "，当前链表为空"},

    {kStatusLoaded, "已从{}载入{}条记录"},
    {kStatusNotFound, "在目录{}中没有找到{}，当前链表为空"},
    {kStatusNotRead, "无法读取{}，当前链表为空"},
    {kStatusNothingLoaded, "没有从{}载入任何记录，当前链表为空"},
    {kStatusExported, "已把{}行写入{}；学生文件未改动，保存到学生文件请选8再选2"},
    {kStatusAppended, "已向{}追加{}行，没有跳过的记录"},
    {kStatusAppendedSkipped,
     "已向{}追加{}行，跳过{}行：其学号已在文件中，或与链表中前面的记录重复"},
    {kStatusAppendedPart, "已向{}追加{}行"},
    {kSkippedSame, "，跳过文件中已有的相同记录{}行"},
    {kSkippedChanged, "，跳过{}行：学号{}在文件中已有不同的记录"},
    {kSkippedRepeated, "，跳过{}行：学号{}与链表中前面的记录重复，同一学号只保存第一条"},
    {kSaveListWhole, "；按链表原样保存：先选8再选3，再选8再选2"},
    {kNumbersComma, "、"},
    {kNumbersMore, "等"},
    {kStatusCleared, "学生文件{}现在是空文件"},
    {kStatusFileSystem, "{}所在的{}文件系统不能保证断电或直接拔出时改动完整，拔出前请先安全弹出"},
    {kStatusUnsaved, "链表自上次载入或保存以来的改动没有保存"},
    {kUnsavedRecords, "链表中有{}条记录不在学生文件中：学号{}"},
    {kUnsavedAlsoGone, "；另有{}条删除的记录仍在学生文件中"},
    {kUnsavedOnlyGone, "链表中删除的{}条记录仍在学生文件中"},
    {kQuitAgain, "；再输入0即退出，不保存"},
    {kStatusNoSuchChoice,
     "一级菜单没有{}；可选：0退出 1创建 2打印 3插入 4删除 5查找 6统计 7销毁 8写入文件 9排序 "
     "-1显示菜单"},
    {kStatusBuilt, "新链表共有{}条记录"},
    {kStatusDeleted, "已删除学号{}的记录（{}）"},
    {kStatusSorted, "已按学号排序，链表共有{}条记录"},
    {kStatusDestroyed, "已销毁链表，删除了{}条记录"},
    {kStatusSameIdNewFirst,
     "学号{}已有记录（{}）；追加学生文件时此学号只写入链表中的第一条，即刚输入的这条"},
    {kStatusSameIdOldFirst,
     "学号{}已有记录（{}）；追加学生文件时此学号只写入链表中的第一条，即已有的那条"},
    {kStatusSameIdSorted,
     "学号{}有{}条记录；追加学生文件时此学号只写入链表中的第一条，即第{}条（{}）"},
    {kStatusEntryEnds, "学号输入0结束输入"},
    {kStatusSexExpected, "性别请输入整数，如1或0"},
    {kStatusAgeExpected, "年龄请输入整数，如19"},
    {kStatusScoreExpected, "成绩请输入数字，如88.5"},

    {kHelpUsage, "用法：student-records [--help | --version | --import 文件 | --export 文件]\n"},
    {kHelpUsageWindows,
     "用法：student-records [--help | /? | --version | --import 文件 | /import 文件 | --export "
     "文件 "
     "| /export 文件]\n"},
    {kHelp,
     "用数字菜单管理一个学生记录链表（学号、姓名、性别、年龄、成绩）。\n"
     "程序把两个文件保存在当前目录中：\n"
     "  Student_information.txt  学生文件：1-4载入，8-2追加，8-3清空\n"
     "  Student_information.csv  导出文件：8-1重写；程序不会读取它\n"
     "学生文件可以是GBK或UTF-8编码（带不带BOM均可），追加时保持其原有编码；\n"
     "导出文件总是GBK编码。\n"
     "一级菜单（在“请输入菜单序列:”处输入数字）：\n"
     "  0   退出程序（不保存）\n"
     "  1   创建学生记录链表：1头插法 2尾插法 3按学号有序 4打开学生信息文件\n"
     "  2   打印全部学生记录\n"
     "  3   插入一条新的学生记录：1按指定位序 2按学号顺序\n"
     "  4   按条件删除一条学生记录：1按位置 2按学号\n"
     "  5   按学号查找学生记录\n"
     "  6   统计：1人数 2平均分和最高分 3不及格人数\n"
     "  7   销毁学生链表\n"
     "  8   将学生信息写入磁盘文件：1重写导出文件 2追加学生文件 3清空学生文件\n"
     "  9   按学号排序（菜单中未列出）\n"
     "  -1  再次显示菜单（菜单中未列出）\n"
     "追加只比较学号。要把整个链表存为学生文件：先选8再选3清空，再选8再选2追加。\n"
     "在终端上，追加后会说明跳过了哪些记录；退出会丢失记录时先提示，再选0才退出。\n"
     "与电子表格交换班级名单（不进入菜单，用当前目录中的学生文件）：\n"
     "  --import 文件  把电子表格存成的CSV文件加入学生文件，与8-2相同，只加入学生文件中\n"
     "                 还没有的学号；有一行不能成为记录时，说明它的行和列，什么也不加入\n"
     "  --export 文件  把学生文件写成电子表格可以直接打开的CSV文件（UTF-8编码）\n"
     "在电子表格程序中用“另存为”选CSV格式（逗号或分号分隔，UTF-8或GBK编码均可），\n"
     "表头可以是学号、姓名、性别、年龄、成绩，次序不限，其他列不用；没有表头时按这个次序。\n"
     "退出状态：0完成，1被拒绝或失败（文件保持不变），2命令行有误。\n"},
    {kHelpEnd, "详见 man student-records。\n"},
    {kHelpEndWindows,
     "压缩包中的三个文件放在同一个文件夹里：\n"
     "  student-records.exe  本程序\n"
     "  使用说明.txt         详细的使用说明\n"
     "  LICENSE.txt          许可证（MIT）\n"},
    {kVersion, "student-records " STUDENTS_VERSION "\n"
               "Copyright (c) 2026 The student-records authors\n"
               "MIT许可证：可自由使用、复制、修改和分发，不提供任何担保。\n"},
    {kBadArgumentStart, "student-records：无法识别的参数“"},
    {kBadArgumentEnd, "”；用法见 student-records --help"},
    {kOptionNeedsFile,
     "student-records：选项“{}”后面要有一个文件名；用法见 student-records --help"},
    {kImported, "已从{}向{}加入{}条记录"},
    {kImportSkippedNone, "，没有跳过的行"},
    {kImportSkippedSame, "，跳过{}行：学号{}的记录已在学生文件中"},
    {kImportSkippedChanged, "，跳过{}行：学号{}在学生文件中已有不同的记录，未改动"},
    {kImportSkippedRepeated, "，跳过{}行：学号{}与表中前面的行重复，同一学号只加入第一行"},
    {kImportedUntold, "已从{}向{}加入学号还不在其中的记录；内存不足，无法细数加入和跳过的行"},
    {kImportAt, "{}第{}行{}列（{}）"},
    {kImportEmptyCell, "是空的，未导入任何记录"},
    {kImportNotNumber, "不是数字，未导入任何记录"},
    {kImportOutOfRange, "超出范围，未导入任何记录"},
    {kImportTwoWords, "中有空格：姓名只能是一个词，未导入任何记录"},
    {kImportNameHasNul, "中有零字节，未导入任何记录"},
    {kImportNameNotGbk, "中有GBK无法表示的字符，未导入任何记录"},
    {kImportNameTooLong, "超过19个字节（GBK编码，一个汉字两个字节），未导入任何记录"},
    {kImportColumnTwice, "在表头中出现了第二次，未导入任何记录"},
    {kImportMissingColumn, "{}第{}行的表头中没有“{}”一列，未导入任何记录"},
    {kImportBadSeparator,
     "{}第1行sep=指定的分隔符是数字、字母、引号或+-.，会与数字混淆，未导入任何记录"},
    {kImportUtf16,
     "{}是UTF-16 {}编码，未导入任何记录，请在电子表格程序中另存为UTF-8或GBK编码的CSV"},
    {kImportReadFailed, "读取{}时出错，未导入任何记录"},
    {kImportNoMemory, "内存不足，未导入任何记录"},
    {kImportNoFile, "找不到{}，未导入任何记录"},
    {kImportNotRead, "无法读取{}，未导入任何记录"},
    {kEndNotImported, "，未导入任何记录"},
    {kColumnId, "学号"},
    {kColumnName, "姓名"},
    {kColumnSex, "性别"},
    {kColumnAge, "年龄"},
    {kColumnScore, "成绩"},
    {kSheetExported, "已把{}中的{}条记录写入{}"},
    {kSheetNotLoaded, "学生文件没有完整载入，未导出任何记录"},
    {kSheetBusy, "同一目录中的另一个导出正在进行，等待其完成…"},
    {kSheetFailed, "无法写入{}，原文件保持不变"},
    {kSheetNotCreated, "无法创建{}，未导出任何记录"},
    {kSheetInPlaceFailed, "写入{}时出错，该文件可能不完整"},
    {kSheetNameNoUtf8, "学号为{}的记录的姓名不是有效的GBK文字，无法写成UTF-8"},
    {kOutputFailed, "student-records：写入标准输出时出错，输出不完整"},
};

// kCount stands last in Id and so equals the number of ids before it, while kTexts takes its size
// from its rows. An id added without a text, or a text without an id, therefore stops the build.
// The order check below relies on this one: it looks at the first kCount rows only, so it would
// not notice a surplus row at the end, and with a row too few it would index past the table.
static_assert(std::size(kTexts) == kCount, "one text for every id");

// Tells whether each row stands at the index its id names. It is constexpr, and kTexts is too, so
// the static_assert below can run the whole loop while compiling; the program spends no time on it
// when it runs.
constexpr bool InIdOrder() {
  // Goes by kCount rather than by the table's size, which comes to the same once the assertion
  // above holds.
  for (int i = 0; i < kCount; ++i) {
    // Id is an unscoped enum over int, so it compares with the index directly. With the rows of
    // kMainPrompt and kNoList exchanged, i = 1 would find id 2 and the answer would be false; the
    // count alone would still be right, and the main prompt would be written as the message that
    // no list exists.
    if (kTexts[i].id != i) return false;
  }
  return true;
}
// Together with the count, this proves that the table holds each id exactly once, at its own
// index, which is what Get rests on. It also catches a row entered twice in place of another,
// where the count still fits. To add a text, put its enumerator before kCount and its row at the
// same place among the rows; moving an enumerator means moving its row as well.
static_assert(InIdOrder(), "texts are listed in the order of their ids");

}  // namespace

// Uses the id as the index, so a lookup takes the same time for every text. The id must be one of
// the texts': kCount is one past the last row, and nothing here tests for it or for an integer
// cast to Id. The view stays valid for the whole run and may be kept. The text comes back just as
// the table has it, with each "{}" still to be filled in and no line break added: Get(kNoList)
// reads row 2 and gives six Chinese characters, 12 bytes, while kMainMenu brings its own final
// line break.
std::string_view Get(Id id) { return kTexts[id].bytes; }

}  // namespace text
