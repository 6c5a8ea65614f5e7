// The command line's conversions, given to the built program: --import adds
// a spreadsheet's CSV to the students file as 8 2 appends a list, and
// refuses the whole sheet at a row that cannot become a record; --export
// writes the students file as a spreadsheet opens it; a round trip through
// both changes nothing.  POSIX: the program runs as its own process.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/output.h"
#include "list/node.h"
#include "sheet/sheet_commands.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/rows.h"
#include "support/session.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = "学号,姓名,性别,年龄,成绩\n";
// A path longer than the system takes (4096 bytes), of names it would take.
const std::string kTooLong = [] {
  std::string path;
  while (path.size() <= 4096) path += "x/";
  return path + "class.csv";
}();

struct Converted {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out;  // standard output, in the locale's UTF-8
  std::string err;  // standard error, a file here, so GBK: shown as UTF-8
};

class SheetCommands : public InTempDir {
 protected:
  // The program with `args` in a UTF-8 locale, standard error kept in a
  // file beside the working directory, so that the directory holds only
  // what the program leaves.  An alarm ends a program that would wait.
  Converted Run(const std::vector<std::string>& args, const std::string& input = "") {
    const std::string err_path = dir_ + ".err";
    Ran ran = RunProgram(
        input,
        [&err_path] {
          unsetenv("LANG");
          unsetenv("LC_CTYPE");
          setenv("LC_ALL", "C.UTF-8", 1);
          const int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
          alarm(20);
        },
        args);
    Converted c;
    c.status = WIFEXITED(ran.status) ? WEXITSTATUS(ran.status) : -1;
    c.out = ran.out;
    c.err = Utf8(GetFile(err_path).value_or(""));
    std::remove(err_path.c_str());
    return c;
  }
};

// As GNU's getopt takes an option's required argument: after "=" or as the
// next word, whatever that word is; the first option decides, and words
// that are no options are passed over.
TEST_F(SheetCommands, TakeTheirFileAsGetoptTakesAnOptionsArgument) {
  PutFile("a.csv", kHeader + "1,Li,1,19,80\n2,Wang,0,20,90\n");
  const std::string added = "已从a.csv向Student_information.txt加入2条记录，没有跳过的行\n";
  const std::string needs =
      "student-records：选项“--import”后面要有一个文件名；用法见 "
      "student-records --help\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // UTF-8
    std::string err;  // UTF-8
    bool imported;
  } const cases[] = {
      {{"--import", "a.csv"}, 0, added, "", true},
      {{"--import=a.csv"}, 0, added, "", true},
      {{"x", "--import", "a.csv"}, 0, added, "", true},
      {{"--import", "a.csv", "--export", "b.csv"}, 0, added, "", true},
      {{"--import", "--help"}, 1, "", "找不到--help，未导入任何记录\n", false},
      {{"--help", "--import", "a.csv"}, 0, "用法", "", false},
      {{"--import"}, 2, "", needs, false},
      {{"--import="}, 2, "", needs, false},
      // A file given after "=" is the option's whole argument: the next word
      // is not taken in its place, even when "=" leaves it empty.
      {{"--import=a.csv", "b.csv"}, 0, added, "", true},
      {{"--import=", "a.csv"}, 2, "", needs, false},
      {{"--export"},
       2,
       "",
       "student-records：选项“--export”后面要有一个文件名；用法见 student-records --help\n",
       false},
      {{"--bogus", "--import", "a.csv"},
       2,
       "",
       "student-records：无法识别的参数“--bogus”；用法见 student-records --help\n",
       false},
      {{"--importa.csv"},
       2,
       "",
       "student-records：无法识别的参数“--importa.csv”；用法见 student-records --help\n",
       false},
      // Only Windows' programs take a slash for options.
      {{"/import", "a.csv"},
       2,
       "",
       "student-records：无法识别的参数“/import”；用法见 student-records --help\n",
       false},
  };
  for (const Case& c : cases) {
    std::remove(kTxt);
    std::string where;
    for (const std::string& a : c.args) where += a + " ";
    const Converted got = Run(c.args);
    EXPECT_EQ(got.status, c.status) << where;
    if (c.out == "用法") {
      EXPECT_TRUE(got.out.starts_with("用法：student-records")) << where << got.out;
    } else {
      EXPECT_EQ(got.out, c.out) << where;
    }
    EXPECT_EQ(got.err, c.err) << where;
    EXPECT_EQ(GetFile(kTxt).has_value(), c.imported) << where;
    if (c.imported) {
      EXPECT_EQ(GetFile(kTxt).value_or(""), Row(1, "Li", 1, 19) + Row(2, "Wang", 0, 20, 90))
          << where;
    }
    EXPECT_FALSE(GetFile("b.csv").has_value()) << where;
  }
}

// An import is 8 2's append of the sheet's records: the students file
// gets the bytes that a session typing them and appending gets, in the
// file's own encoding, and the line names what was skipped, by kind, up to
// three numbers of each.
TEST_F(SheetCommands, AnImportAppendsAs8_2DoesAndSaysWhatItSkipped) {
  struct Case {
    const char* what;
    std::string students;            // the students file before, GBK or UTF-8; "-" for none
    std::string sheet;               // UTF-8 unless GBK
    std::vector<std::string> typed;  // the same records, as a session types them (UTF-8)
    std::string line;
  } const cases[] = {
      {"a class into no file",
       "-",
       kBom + "学号,姓名,性别,年龄,成绩\r\n2026001001,张伟,1,19,88.5\r\n2026001002,欧阳娜娜,0,20,"
              "59.99\r\n",
       {"2026001001 张伟 1 19 88.5", "2026001002 欧阳娜娜 0 20 59.99"},
       "已从class.csv向Student_information.txt加入2条记录，没有跳过的行"},
      {"each kind of skipped row, English headings in another order",
       Gbk(Row(2026001001, "张伟", 1, 19, 88.5) + Row(2026001002, "李娜", 0, 20, 70)),
       "Name,Remark,Score,ID,Age,Sex\n张伟,,88.50,2026001001,19,1\n李娜,补考,75,2026001002,20,0\n"
       "王芳,,91,2026001003,19,0\n赵强,,60,2026001003,19,1\n陈明,,82,2026001004,21,1\n",
       {"2026001001 张伟 1 19 88.5", "2026001002 李娜 0 20 75", "2026001003 王芳 0 19 91",
        "2026001003 赵强 1 19 60", "2026001004 陈明 1 21 82"},
       "已从class.csv向Student_information."
       "txt加入2条记录，跳过1行：学号2026001001的记录已在学生文件"
       "中，跳过1行：学号2026001002在学生文件中已有不同的记录，未改动，跳过1行：学号2026001003与表"
       "中"
       "前面的行重复，同一学号只加入第一行"},
      {"more than three of a kind, semicolons, into a UTF-8 file",
       Row(1, "张伟") + Row(2, "李娜"),
       "sep=;\n1;张伟;1;20;80\n2;李娜;1;20;80\n3;王芳;1;20;80\n1;张伟;1;20;80\n3;赵强;1;20;80\n"
       "3;陈明;1;20;80\n3;刘洋;1;20;80\n3;周杰;1;20;80\n",
       {"1 张伟", "2 李娜", "3 王芳", "1 张伟", "3 赵强", "3 陈明", "3 刘洋", "3 周杰"},
       "已从class.csv向Student_information.txt加入1条记录，跳过3行：学号1、2、1的记录已在学生文件"
       "中，跳过4行：学号3、3、3等与表中前面的行重复，同一学号只加入第一行"},
      {"a GBK sheet with quoted names, nothing new",
       Gbk(Row(7, "Li,Ming") + Row(8, "Tom\"T\"")),
       Gbk("7,\"Li,Ming\",1,20,80\r\n8,\"Tom\"\"T\"\"\",1,20,80\r\n"),
       {"7 Li,Ming", "8 Tom\"T\""},
       "已从class.csv向Student_information.txt加入0条记录，跳过2行：学号7、8的记录已在学生文件中"},
  };
  for (const Case& c : cases) {
    // The session's file, in a directory of its own.
    ASSERT_EQ(mkdir("session", 0755), 0);
    ASSERT_EQ(chdir("session"), 0);
    if (c.students != "-") PutFile(kTxt, c.students);
    std::string typed = "1 2\n";
    for (const std::string& r : c.typed) {
      // "id name" stands for sex 1, age 20, score 80, as MakeList has it.
      const bool short_form = r.find(' ') == r.rfind(' ');
      typed += Gbk(short_form ? r + " 1 20 80" : r) + "\n";
    }
    ASSERT_EQ(RunProgram(typed + "0\n8 2\n0\n").status, 0) << c.what;
    const std::optional<std::string> appended = GetFile(kTxt);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    std::filesystem::remove_all("session");

    std::remove(kTxt);
    if (c.students != "-") PutFile(kTxt, c.students);
    PutFile("class.csv", c.sheet);
    const Converted got = Run({"--import", "class.csv"});
    EXPECT_EQ(got.status, 0) << c.what;
    EXPECT_EQ(got.out, c.line + "\n") << c.what;
    EXPECT_EQ(got.err, "") << c.what;
    EXPECT_BYTES(appended.value_or("(none)"), GetFile(kTxt).value_or("(none)"));
    EXPECT_EQ(ListDir(), std::string("Student_information.txt class.csv ")) << c.what;
  }
}

// Every row that cannot become a record is refused by its line and its
// column as the spreadsheet shows them, and why; so is a sheet that is no
// class list.  Nothing at all is added: the students file keeps its bytes,
// and nothing is left beside it.
TEST_F(SheetCommands, ARefusedRowAddsNothingAndSaysWhereAndWhy) {
  const std::string good = "1,张伟,1,19,80\n";
  struct Case {
    std::string sheet;
    std::string err;  // after "class.csv"
  } const cases[] = {
      {kHeader + good + "2,张 伟,1,19,80\n", "第3行B列（姓名）中有空格：姓名只能是一个词"},
      {kHeader + good + "2,一二三四五六七八九十,1,19,80\n",
       "第3行B列（姓名）超过19个字节（GBK编码，一个汉字两个字节）"},
      {kHeader + good + "2,张😀,1,19,80\n", "第3行B列（姓名）中有GBK无法表示的字符"},
      {kHeader + good + "2,李" + std::string(1, '\0') + "娜,1,19,80\n",
       "第3行B列（姓名）中有零字节"},
      {kHeader + good + "99999999999,李娜,1,19,80\n", "第3行A列（学号）超出范围"},
      {kHeader + good + "2,李娜,男,19,80\n", "第3行C列（性别）不是数字"},
      {kHeader + good + "2,李娜,1,十九,80\n", "第3行D列（年龄）不是数字"},
      {kHeader + good + "2,李娜,1,19,优\n", "第3行E列（成绩）不是数字"},
      {kHeader + good + "2,,1,19,80\n", "第3行B列（姓名）是空的"},
      {kHeader + good + "2,李娜,1\n", "第3行D列（年龄）是空的"},
      {kHeader + good + ",李娜,1,19,80\n", "第3行A列（学号）是空的"},
      // A line break inside quotes moves the lines after it on.
      {"Name,Remark,ID,Sex,Age,Score\n李娜,\"补考\n两次\",2,1,19,80\n王芳,,3,1,19,x\n",
       "第4行F列（成绩）不是数字"},
      {"sep=;\n学号;姓名;性别;年龄;成绩\n1;张伟;1;19;80\n2;李娜;1;19;8,5,0\n",
       "第4行E列（成绩）不是数字"},
      {Gbk(kHeader + good + "2,李 娜,1,19,80\n"), "第3行B列（姓名）中有空格：姓名只能是一个词"},
      {good + "2,李娜,1,-,80\n", "第2行D列（年龄）不是数字"},
      {"学号,姓名,性别,年龄\n" + good, "第1行的表头中没有“成绩”一列"},
      {"学号,姓名,性别,年龄,成绩,Name\n" + good, "第1行F列（姓名）在表头中出现了第二次"},
      {"sep=1\n" + good, "第1行sep=指定的分隔符是数字、字母、引号或+-.，会与数字混淆"},
      {std::string("\xFF\xFE"
                   "1\0,\0",
                   6),
       "是UTF-16 LE编码"},
  };
  const std::string old = Gbk(Row(9, "老"));
  for (const Case& c : cases) {
    PutFile(kTxt, old);
    PutFile("class.csv", c.sheet);
    const Converted got = Run({"--import", "class.csv"});
    const std::string end = c.err.starts_with("是UTF-16")
                                ? "，未导入任何记录，请在电子表格程序中另存为UTF-8或GBK编码的CSV\n"
                                : "，未导入任何记录\n";
    EXPECT_EQ(got.status, 1) << c.err;
    EXPECT_EQ(got.err, "class.csv" + c.err + end);
    EXPECT_EQ(got.out, "") << c.err;
    EXPECT_BYTES(old, *GetFile(kTxt));
    EXPECT_EQ(ListDir(), std::string("Student_information.txt class.csv ")) << c.err;
  }
  // A file that is no sheet is not read, and a pipe is not waited on; a
  // students file that was not there is not made.
  std::remove(kTxt);
  std::remove("class.csv");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  ASSERT_EQ(mkdir("folder", 0755), 0);
  ASSERT_EQ(symlink("pipe", "link"), 0);
  const struct {
    std::string path;
    std::string err;
  } files[] = {
      {"none.csv", "找不到none.csv，未导入任何记录\n"},
      // Longer than any path the system takes: there, but not to be read.
      {kTooLong, "无法读取" + kTooLong + "，未导入任何记录\n"},
      {"pipe", "pipe不是普通文件，未导入任何记录\n"},
      {"link", "pipe不是普通文件，未导入任何记录\n"},
      {"folder", "folder不是普通文件，未导入任何记录\n"},
      {"/dev/null", "/dev/null不是普通文件，未导入任何记录\n"},
  };
  for (const auto& f : files) {
    const Converted got = Run({"--import", f.path});
    EXPECT_EQ(got.status, 1) << f.path;
    EXPECT_EQ(got.err, f.err) << f.path;
    EXPECT_FALSE(GetFile(kTxt).has_value()) << f.path;
  }
  // A good sheet whose append the students file refuses fails as well.
  PutFile("class.csv", kHeader + good);
  ASSERT_EQ(mkdir(kTxt, 0755), 0);
  const Converted refused = Run({"--import", "class.csv"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Student_information.txt不是普通文件，未追加任何记录\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(rmdir(kTxt), 0) << "the students file was made after all";
}

// Both conversions give back every record they read, the import's list
// once appended and the export's once written; the program goes on to exit
// at once, but a conversion made from elsewhere must not hold them.
TEST_F(SheetCommands, TheConversionsGiveBackTheirRecords) {
  PutFile(kTxt, Gbk(Row(1, "张伟") + Row(2, "李娜")));
  PutFile("class.csv", kHeader + "3,王芳,1,19,80\n4,Li,0,20,90\n");
  const long before = LiveNodes();
  const struct {
    const char* what;
    int (*run)(Console& io, Output& out, const char* path);
  } conversions[] = {{"--import", ImportSheet}, {"--export", ExportSheet}};
  for (const auto& c : conversions) {
    Console io("");
    Output out;
    EXPECT_EQ(c.run(io, out, "class.csv"), 0) << c.what << ": " << Utf8(io.out.collected());
    EXPECT_EQ(LiveNodes(), before) << c.what;
  }
  // Both were done: the two new rows appended, then four rows exported.
  EXPECT_EQ(CountOf(*GetFile("class.csv"), "\r\n"), 5u);
}

// The export is the students file as a spreadsheet opens it, byte for byte:
// a byte-order mark, the Chinese headings, CR LF, the fields as the record
// row shows them without its padding, quotes where a name needs them and an
// apostrophe before a name a spreadsheet would take for a formula.  It
// replaces the file whole, keeping its permission bits.
TEST_F(SheetCommands, AnExportIsTheStudentsFileAsASpreadsheetOpensIt) {
  PutFile(kTxt,
          Gbk(Row(2026001001, "张伟", 3, 19, 88.5) + Row(-7, "=1+1", 0, -1, 59.995) +
              Row(3, "Li,Ming", 1, 20, 100) + Row(4, "Tom\"T\"", 0, 20, 0) +
              Row(5, "@x", 1, 20, 60) + Row(6, "-5", 1, 20, 60) + Row(7, "'Brien", 1, 20, 60)));
  PutFile("class.csv", "an old sheet, longer than the new one will be" + std::string(4096, '.'));
  ASSERT_EQ(chmod("class.csv", 0640), 0);
  const Converted got = Run({"--export", "class.csv"});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.out, "已把Student_information.txt中的7条记录写入class.csv\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(*GetFile("class.csv"), kBom +
                                       "学号,姓名,性别,年龄,成绩\r\n"
                                       "2026001001,张伟,1,19,88.50\r\n"
                                       "-7,'=1+1,0,-1,59.99\r\n"
                                       "3,\"Li,Ming\",1,20,100.00\r\n"
                                       "4,\"Tom\"\"T\"\"\",0,20,0.00\r\n"
                                       "5,'@x,1,20,60.00\r\n"
                                       "6,'-5,1,20,60.00\r\n"
                                       "7,''Brien,1,20,60.00\r\n");
  struct stat st;
  ASSERT_EQ(stat("class.csv", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListDir(), std::string("Student_information.txt class.csv "));

  // A students file that does not load whole exports nothing, and neither
  // does a missing one; the sheet keeps its bytes.
  const std::string before = *GetFile("class.csv");
  const struct {
    const char* students;  // nullptr: none
    std::string err;
  } refused[] = {
      {"1 Li 1 20 80\n2 Wang x 20 80\n",
       "学生文件第2行无法读取，只载入了此前的记录\n学生文件没有完整载入，未导出任何记录\n"},
      {nullptr, "找不到文件\n学生文件没有完整载入，未导出任何记录\n"},
  };
  for (const auto& r : refused) {
    std::remove(kTxt);
    if (r.students != nullptr) PutFile(kTxt, r.students);
    const Converted no = Run({"--export", "class.csv"});
    EXPECT_EQ(no.status, 1) << r.err;
    EXPECT_EQ(no.err, r.err);
    EXPECT_EQ(no.out, "");
    EXPECT_EQ(*GetFile("class.csv"), before);
  }
  // Where the sheet cannot be, or is no file, nothing is written.
  PutFile(kTxt, Row(1, "Li"));
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  const struct {
    std::string path;
    std::string err;
  } places[] = {
      {"no/such/class.csv", "无法创建no/such/class.csv，未导出任何记录\n"},
      {kTooLong, "无法写入" + kTooLong + "，原文件保持不变\n"},
      {"pipe", "pipe不是普通文件，未导出任何记录\n"},
  };
  for (const auto& p : places) {
    const Converted no = Run({"--export", p.path});
    EXPECT_EQ(no.status, 1) << p.path;
    EXPECT_EQ(no.err, p.err);
  }
  // An empty students file is a class of none: the headings alone.
  PutFile(kTxt, "");
  EXPECT_EQ(Run({"--export", "empty.csv"}).status, 0);
  EXPECT_EQ(*GetFile("empty.csv"), kBom + "学号,姓名,性别,年龄,成绩\r\n");
}

// A students file exported and imported into an empty directory gives the
// same records: a load and 8 1 write the same bytes in both directories.
TEST_F(SheetCommands, ARoundTripChangesNothing) {
  std::string typed = "1 2\n";
  for (const char* r :
       {"2026001001 张伟 1 19 88.5", "2026001002 一二三四五六七八九 0 20 59.99",
        "-7 =1+1 3 -1 59.995", "4 +1 1 20 100", "5 -5 0 20 0", "6 @x 1 20 60.125",
        "7 'Brien 1 20 60", "8 ''x 1 20 60", "9 Tom\"T\" 1 20 60",
        "2147483647 阿依古丽·买买提 1 2147483647 1e9", "-2147483648 Z -4 -2147483648 -0.004"}) {
    typed += Gbk(r) + "\n";
  }
  ASSERT_EQ(RunProgram(typed + "0\n8 2\n0\n").status, 0);
  ASSERT_EQ(RunProgram("1 4 8 1 0").status, 0);
  const std::string students = *GetFile(kTxt);
  const std::string exported = *GetFile(kCsv);
  ASSERT_EQ(Run({"--export", "class.csv"}).status, 0);
  ASSERT_EQ(mkdir("empty", 0755), 0);
  ASSERT_EQ(chdir("empty"), 0);
  const Converted got = Run({"--import", "../class.csv"});
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, "已从../class.csv向Student_information.txt加入11条记录，没有跳过的行\n");
  EXPECT_BYTES(students, *GetFile(kTxt));
  ASSERT_EQ(RunProgram("1 4 8 1 0").status, 0);
  EXPECT_BYTES(exported, *GetFile(kCsv));
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

}  // namespace
