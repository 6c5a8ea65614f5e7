// Rows are gathered in a buffer and written in large pieces: rows of every
// width, past many of the buffer's ends, reach the export and the students
// file whole and in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/files.h"
#include "support/session.h"

namespace {

class RowWriting : public InTempDir {};

TEST_F(RowWriting, RowsOfEveryWidthReachBothFilesWhole) {
  static const char* const kNames[] = {"A", "ABCDEFGHI", "ABCDEFGHIJKLMNOPQRS"};
  static const char* const kScores[] = {"80", "-99.99", "123456.5", "3.4e38", "-inf"};
  static const int kWide[] = {1, -1000000, 2147483647};
  std::string file;
  std::string rows;
  for (int i = 0; i < 6000; ++i) {
    // Distinct numbers of one to eleven places, so that the append writes
    // every row again.
    const int id = i % 2 == 0 ? i + 1 : -(i * 357913);
    const char* name = kNames[i % 3];
    const int age = kWide[i % 3];
    const char* score = kScores[i % 5];
    char row[256];
    std::snprintf(row, sizeof row, "%d %s %d %d %s\n", id, name, i % 7, age, score);
    file += row;
    std::snprintf(row, sizeof row, "%6d %9s   %6d   %6d   %6.2f\n", id, name, i % 7 % 2, age,
                  static_cast<double>(std::strtof(score, nullptr)));
    rows += row;
  }
  PutFile(kTxt, file);
  RunSession("1 4 8 1 8 3 8 2 0");
  EXPECT_TRUE(GetFile(kCsv) == rows);
  EXPECT_TRUE(GetFile(kTxt) == rows);
}

}  // namespace
