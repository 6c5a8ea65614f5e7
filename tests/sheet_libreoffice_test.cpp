// A real spreadsheet program between the conversions: LibreOffice Calc,
// without a display, makes .xlsx class lists of CSV files and saves them as
// CSV again, as a teacher's spreadsheet would (UTF-8 and GBK, commas and
// semicolons, with and without a header, names that need quotes); each is
// read and compared with its records, and imported by the built program's
// --import into a students file of their rows.  And every export, the
// writer's and the program's --export of a students file, goes to .xlsx and
// back, its names that look like formulas among them: its cells are the
// records', and imported again it is the students file it came from.
// POSIX only; skipped when soffice is not installed (Debian:
// libreoffice-calc-nogui).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheet/read_sheet.h"
#include "support/files.h"
#include "support/gbk.h"
#include "support/program.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/sheets.h"

namespace {

std::string FindSoffice() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin";
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    const std::string candidate = dirs.substr(from, to - from) + "/soffice";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return "";
}

// Runs soffice with `args` in its own profile under `dir` (CI's HOME does
// not exist), without standard input, its words in dir/soffice.log; true
// when it ends well within three minutes.
// With `locale`, Calc runs in that locale: a German one writes decimal
// commas, as a teacher's spreadsheet there saves its scores.
bool RunSoffice(const std::string& soffice, const std::string& dir,
                const std::vector<std::string>& args, const char* locale = nullptr) {
  std::vector<std::string> all = {soffice, "-env:UserInstallation=file://" + dir + "/profile",
                                  "--headless", "--norestore"};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("HOME", dir.c_str(), 1);
    if (locale != nullptr) {
      setenv("LANG", locale, 1);
      setenv("LC_ALL", locale, 1);
    }
    const int in = open("/dev/null", O_RDONLY);
    const int log = open((dir + "/soffice.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(in, 0);
    dup2(log, 1);
    dup2(log, 2);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(soffice.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  for (int waited = 0; waited < 1800; ++waited) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usleep(100000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// The class list, its names GBK as the records hold them: Chinese ones, one
// of nine characters, and ASCII ones that need quotes in a CSV.
const std::vector<node>& ClassList() {
  static const std::vector<node> kList = {
      Record(2026001001, Gbk("张伟"), 1, 19, 88.5f),
      Record(2026001002, Gbk("欧阳娜娜"), 0, 20, 59.99f),
      Record(2026001003, Gbk("一二三四五六七八九"), 1, 18, 100),
      Record(2026001004, "Li,Ming", 0, 21, 75.25f),
      Record(2026001005, "Tom\"T\"", 1, -1, 0),
      Record(-7, Gbk("阿依古丽·买买提"), 0, 19, 60.5f),
  };
  return kList;
}

std::string Utf8Field(const std::string& gbk) {
  const std::string utf8 = Utf8(gbk);
  if (utf8.find_first_of(",\"") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The class list as a teacher's CSV: with the Chinese header, with none, or
// with English headings in another order and a remark column.
std::string TeacherCsv(const std::string& shape) {
  std::string csv = "\xEF\xBB\xBF";
  if (shape == "chinese") csv += "学号,姓名,性别,年龄,成绩\n";
  if (shape == "english") csv += "Name,Remark,Score,ID,Age,Sex\n";
  for (const node& r : ClassList()) {
    char score[32];
    std::snprintf(score, sizeof score, "%.2f", static_cast<double>(r.score));
    const std::string id = std::to_string(r.id);
    const std::string sex = std::to_string(r.sex);
    const std::string age = std::to_string(r.age);
    const std::string name = Utf8Field(r.name);
    csv += shape == "english" ? name + ",备注," + score + "," + id + "," + age + "," + sex
                              : id + "," + name + "," + sex + "," + age + "," + score;
    csv += "\n";
  }
  return csv;
}

// Names a spreadsheet takes for a formula, an apostrophe of their own, and
// the rest of the class.
std::vector<node> ExportedList() {
  std::vector<node> list = ClassList();
  for (const char* name : {"=Li", "=1+1", "+1", "-5", "@x", "'Brien", "''x", "'=y"}) {
    list.push_back(Record(static_cast<int32_t>(list.size()), name, 3, 20, 59.995f));
  }
  return list;
}

// The rows of a students file that holds `records` (their names GBK), as
// the program writes them.
std::string StudentsRows(const std::vector<node>& records) {
  std::string rows;
  for (const node& r : records) {
    rows += Row(r.id, r.name, r.sex, r.age, static_cast<double>(r.score));
  }
  return rows;
}

// Runs the built program with `args` in directory `dir` (made if missing):
// its exit status, or -1.
int RunIn(const std::string& dir, const std::vector<std::string>& args) {
  mkdir(dir.c_str(), 0755);
  const Ran ran = RunProgram(
      "",
      [&dir] {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("LC_ALL", "C.UTF-8", 1);
      },
      args);
  return WIFEXITED(ran.status) ? WEXITSTATUS(ran.status) : -1;
}

// The cells of a CSV as RFC 4180 has them, fields split at `sep`.
std::vector<std::vector<std::string>> Cells(const std::string& csv, char sep) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  std::size_t i = csv.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == sep) {
      rows.back().push_back(cell);
      cell.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class SheetLibreOffice : public InTempDir {};

TEST_F(SheetLibreOffice, ClassListsAndExportsThroughXlsx) {
  const std::string soffice = FindSoffice();
  if (soffice.empty()) GTEST_SKIP() << "soffice not found (Debian: libreoffice-calc-nogui)";
  for (const char* shape : {"chinese", "none", "english"}) {
    PutFile(std::string("list_") + shape + ".csv", TeacherCsv(shape));
  }
  node* exported = ListOf(ExportedList());
  PutFile("export.csv", SheetBytes(exported));
  // The program's own export of a students file of those records.
  const std::string students = StudentsRows(ExportedList());
  ASSERT_EQ(mkdir("students", 0755), 0);
  PutFile("students/Student_information.txt", students);
  ASSERT_EQ(RunIn("students", {"--export", "../cli_export.csv"}), 0);
  // A name as a formula, unmarked: what the apostrophes keep away.
  PutFile("unmarked.csv", "\xEF\xBB\xBF学号,姓名,性别,年龄,成绩\n1,=1+1,1,1,1\n");
  ASSERT_TRUE(RunSoffice(
      soffice, dir_,
      {"--infilter=CSV:44,34,76,1", "--convert-to", "xlsx", "--outdir", "xlsx", "list_chinese.csv",
       "list_none.csv", "list_english.csv", "export.csv", "unmarked.csv", "cli_export.csv"}))
      << *GetFile("soffice.log");
  // Saved as CSV: separator, text delimiter, character set (76 UTF-8, 61
  // GBK, as LibreOffice numbers them), first line, cell formats, language,
  // quote all text cells, (import only), save cell contents as shown.
  struct Flavour {
    const char* dir;
    const char* options;
    Encoding encoding;
    const char* locale;  // Calc's, or the tests' own
  };
  const Flavour flavours[] = {
      {"utf8", "44,34,76,1,,0,false,true,true", Encoding::kUtf8, nullptr},
      {"gbk", "44,34,61,1,,0,false,true,true", Encoding::kGbk, nullptr},
      {"semicolons", "59,34,76,1,,0,true,true,true", Encoding::kUtf8, nullptr},
      {"decimal_commas", "59,34,76,1,,0,false,true,true", Encoding::kUtf8, "de_DE.UTF-8"},
  };
  for (const Flavour& f : flavours) {
    ASSERT_TRUE(RunSoffice(
        soffice, dir_,
        {"--convert-to", std::string("csv:Text - txt - csv (StarCalc):") + f.options, "--outdir",
         f.dir, "xlsx/list_chinese.xlsx", "xlsx/list_none.xlsx", "xlsx/list_english.xlsx",
         "xlsx/export.xlsx", "xlsx/unmarked.xlsx", "xlsx/cli_export.xlsx"},
        f.locale))
        << *GetFile("soffice.log");
  }
  std::vector<std::string> class_rows;
  for (const node& r : ClassList()) class_rows.push_back(Shown(r));
  for (const Flavour& f : flavours) {
    if (f.locale != nullptr) {
      // The scores as that locale shows them, or the flavour tests nothing.
      EXPECT_NE(GetFile(std::string(f.dir) + "/list_chinese.csv")->find("88,5"), std::string::npos)
          << *GetFile(std::string(f.dir) + "/list_chinese.csv");
    }
    for (const char* shape : {"chinese", "none", "english"}) {
      const SheetRead got = ReadSheetFile(std::string(f.dir) + "/list_" + shape + ".csv");
      EXPECT_EQ(got.reading.fault, SheetFault::kNone) << f.dir << " " << shape;
      EXPECT_EQ(got.reading.encoding == Encoding::kGbk, f.encoding == Encoding::kGbk) << f.dir;
      EXPECT_EQ(got.records, class_rows) << f.dir << " " << shape;
    }
    // The export comes back as the record rows show it, the names byte for
    // byte: Calc keeps a leading apostrophe read from CSV as the cell's
    // text and writes it out again, and the reading takes one away.
    const std::string path = std::string(f.dir) + "/export.csv";
    os::File file;
    ASSERT_TRUE(file.Open(path.c_str(), os::Mode::kRead, os::Role::kStudents));
    node* back = nullptr;
    ASSERT_EQ(ReadSheet(file, &back).fault, SheetFault::kNone) << f.dir;
    const node* r = back;
    for (const node* want = exported; want != nullptr; want = want->next, r = r->next) {
      ASSERT_NE(r, nullptr) << f.dir;
      EXPECT_EQ(RowOf(*r), RowOf(*want)) << f.dir;
    }
    EXPECT_EQ(r, nullptr) << f.dir;
    FreeList(back);
    const std::string sep = f.options[0] == '5' ? ";" : ",";
    const std::string saved = *GetFile(path);
    for (const char* cell : {"'=Li", "''Brien"}) {
      const std::string quoted = std::string("\"") + cell + "\"";
      EXPECT_TRUE(saved.find(sep + cell + sep) != std::string::npos ||
                  saved.find(sep + quoted + sep) != std::string::npos)
          << cell << " in " << f.dir << ":\n"
          << saved;
    }
    // The class lists as Calc saved them, through the command line into
    // empty directories: the rows of the class.
    for (const char* shape : {"chinese", "none", "english"}) {
      const std::string into = std::string("import_") + f.dir + "_" + shape;
      EXPECT_EQ(RunIn(into, {"--import", "../" + std::string(f.dir) + "/list_" + shape + ".csv"}),
                0)
          << into;
      EXPECT_EQ(GetFile(into + "/Student_information.txt").value_or("(none)"),
                StudentsRows(ClassList()))
          << into;
    }
    // The program's export, one field a column, each cell the record's:
    // the name readable, a formula's apostrophe kept as text by Calc, the
    // numbers as the record row has them.
    const std::string cli = *GetFile(std::string(f.dir) + "/cli_export.csv");
    const auto cells = Cells(f.encoding == Encoding::kGbk ? Utf8(cli) : cli, sep[0]);
    const std::vector<node> list = ExportedList();
    ASSERT_EQ(cells.size(), list.size() + 1) << f.dir << ":\n" << cli;
    EXPECT_EQ(cells[0], (std::vector<std::string>{"学号", "姓名", "性别", "年龄", "成绩"}));
    for (std::size_t i = 0; i < list.size(); ++i) {
      const node& r = list[i];
      const std::vector<std::string>& row = cells[i + 1];
      ASSERT_EQ(row.size(), 5u) << f.dir << " row " << i + 1;
      const char first = r.name[0];
      const bool formula = std::string("=+-@'").find(first) != std::string::npos;
      EXPECT_EQ(row[0], std::to_string(r.id)) << f.dir;
      EXPECT_EQ(row[1], (formula ? "'" : "") + Utf8(r.name)) << f.dir;
      EXPECT_EQ(row[2], std::to_string(r.sex % 2)) << f.dir;
      EXPECT_EQ(row[3], std::to_string(r.age)) << f.dir;
      char score[32];
      std::snprintf(score, sizeof score, "%.2f", static_cast<double>(r.score));
      std::string shown = row[4];
      if (f.locale != nullptr) std::replace(shown.begin(), shown.end(), ',', '.');
      EXPECT_DOUBLE_EQ(std::strtod(shown.c_str(), nullptr), std::strtod(score, nullptr))
          << f.dir << " " << row[4];
    }
    // Imported again, it is the students file it came from.
    const std::string again = std::string("back_") + f.dir;
    EXPECT_EQ(RunIn(again, {"--import", "../" + std::string(f.dir) + "/cli_export.csv"}), 0);
    EXPECT_EQ(GetFile(again + "/Student_information.txt").value_or("(none)"), students) << again;
    // Unmarked, the formula was worked out.
    EXPECT_EQ(ReadSheetFile(std::string(f.dir) + "/unmarked.csv").records,
              std::vector<std::string>{"1|2|1|1|1"})
        << f.dir;
  }
  FreeList(exported);
}

}  // namespace
