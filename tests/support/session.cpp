#include "support/session.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "console/console.h"
#include "menu/menu.h"
#include "support/gbk.h"

std::string RunSession(std::string_view input) {
  Console io(input);
  EXPECT_EQ(RunMenu(io), 0);
  return io.out.collected();
}

void InTempDir::SetUp() {
  old_dir_ = std::filesystem::current_path();
  std::string tmpl = (std::filesystem::temp_directory_path() / "students-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  std::filesystem::current_path(dir_);
}

void InTempDir::TearDown() {
  std::filesystem::current_path(old_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "first difference at byte " << at << "\n--- expected:\n"
                                       << Utf8(expected) << "\n--- actual:\n"
                                       << Utf8(actual) << "\n---";
}
