/*
 * Holds RowOf to a fixed row layout, byte for byte, in two ways. A table pairs chosen records with
 * rows spelled out as literals, which pins the widths and the edge cases. Then 200,000 generated
 * records go both to RowOf and to Printf, and the two texts must be equal. The table never goes
 * through Printf, so a change to the layout has to be made in the literals and in the format
 * string alike.
 */
#include "list/row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/gbk.h"
#include "support/rows.h"

namespace {

// What the C library writes for the row's format: the definition of a row.
std::string Printf(const node& r) {
  char buf[256];
  // The widths and gaps add up to 6+1+9+3+6+3+6+3+6 = 43 columns before the line break. They are
  // minimums: a longer value widens the row instead of being cut. The remainder takes the sign of
  // sex, so 3 gives 1 and -3 gives -1.
  int n = std::snprintf(buf, sizeof buf, "%6d %9s   %6d   %6d   %6.2f\n", r.id, r.name, r.sex % 2,
                        r.age, static_cast<double>(r.score));
  // n is the length the whole row needs, even if buf were too short, so buf must stay larger than
  // the longest row. The largest float alone takes 39 digits before its point.
  return std::string(buf, static_cast<std::size_t>(n));
}

struct RowCase {
  const char* what;
  node record;
  std::string row;
};

TEST(RecordRow, LaysOutColumnsAsTheTableShows) {
  const RowCase cases[] = {
      {"plain row is 43 columns", Record(1, "Li", 1, 19, 90.5f),
       "     1        Li        1       19    90.50\n"},
      {"sex 3 shows 1", Record(2, "A", 3, 0, 0), "     2         A        1        0     0.00\n"},
      {"sex 2 and -2 show 0", Record(3, "A", -2, 0, 0),
       "     3         A        0        0     0.00\n"},
      {"sex -3 keeps the sign of the remainder", Record(4, "A", -3, 0, 0),
       "     4         A       -1        0     0.00\n"},
      {"two Chinese characters take 4 of the 9 bytes", Record(5, Gbk("张三"), 0, 20, 60),
       "     5      " + Gbk("张三") + "        0       20    60.00\n"},
      {"a name of 19 bytes pushes the rest right", Record(6, "ABCDEFGHIJKLMNOPQRS", 1, 1, 1),
       "     6 ABCDEFGHIJKLMNOPQRS        1        1     1.00\n"},
      {"wide numbers are never cut", Record(-2147483647 - 1, "X", 1, 2147483647, -1000.5f),
       "-2147483648         X        1   2147483647   -1000.50\n"},
      {"score rounds half to even on exact halves", Record(7, "A", 0, 0, 0.125f),
       "     7         A        0        0     0.12\n"},
      {"negative zero keeps its sign", Record(8, "A", 0, 0, -0.0f),
       "     8         A        0        0    -0.00\n"},
      {"tiny negative score rounds to -0.00", Record(9, "A", 0, 0, -0.001f),
       "     9         A        0        0    -0.00\n"},
      {"infinity", Record(10, "A", 0, 0, std::numeric_limits<float>::infinity()),
       "    10         A        0        0      inf\n"},
      {"empty name is nine blanks", Record(11, "", 0, 0, 100),
       "    11                  0        0   100.00\n"},
      {"the widest values that keep the columns", Record(-99999, "ABCDEFGHI", -1, 999999, 999.99f),
       "-99999 ABCDEFGHI       -1   999999   999.99\n"},
      {"a score that rounds past its field", Record(12, "A", 0, 0, 999.996f),
       "    12         A        0        0   1000.00\n"},
      {"a negative score as wide as its field", Record(13, "A", 0, 0, -99.99f),
       "    13         A        0        0   -99.99\n"},
      {"ten digits push the rest right by four", Record(2024010001, Gbk("李雷"), 1, 19, 88.5f),
       "2024010001      " + Gbk("李雷") + "        1       19    88.50\n"},
      {"the highest number, a nine-byte name", Record(2147483647, "ABCDEFGHI", 0, 20, 0),
       "2147483647 ABCDEFGHI        0       20     0.00\n"},
      {"nine digits and the sign", Record(-999999999, "A", 1, 1, 1),
       "-999999999         A        1        1     1.00\n"},
      {"the fewest of ten digits, and of nine", Record(1000000000, "B", 0, 2, 2),
       "1000000000         B        0        2     2.00\n"},
      {"nine digits", Record(100000000, "C", 0, 3, 99.99f),
       "100000000         C        0        3    99.99\n"},
      {"eight digits with the sign", Record(-10000000, "D", 1, 4, 4),
       "-10000000         D        1        4     4.00\n"},
      {"seven places, a sign and six digits", Record(-999999, "E", 1, 5, 5),
       "-999999         E        1        5     5.00\n"},
      {"one place more", Record(-100000, "ABCDEFGHIJ", 0, -100000, -100.0f),
       "-100000 ABCDEFGHIJ        0   -100000   -100.00\n"},
      {"the fewest of seven digits, and the most", Record(1000000, "F", 0, 9999999, 6),
       "1000000         F        0   9999999     6.00\n"},
      {"the fewest of eight digits", Record(10000000, "G", 0, 0, 7),
       "10000000         G        0        0     7.00\n"},
  };
  for (const RowCase& c : cases) {
    // EXPECT lets the remaining cases run after a mismatch, and what tells which one failed.
    EXPECT_EQ(RowOf(c.record), c.row) << c.what;
  }
}

// Every score path (plain, huge, NaN, denormal) and every integer width must
// match the C library byte for byte.
TEST(RecordRow, MatchesPrintfOnRandomRecords) {
  // The fixed seed makes a rerun of the same build draw the same records, so a failure can be
  // repeated.
  std::mt19937 rng(12345);
  // Without arguments the range is the whole of uint32_t, 0 to 4294967295.
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_int_distribution<int> small(-1000, 100000);
  // Numbers and scores on both sides of their fields' widths.
  std::uniform_int_distribution<int32_t> near_six_places(-120000, 1200000);
  // Divided by 100 below, this gives -105.00 to 1005.00, across both -99.99 and 999.99, the last
  // scores that fit six columns.
  std::uniform_int_distribution<int> near_three_places(-10500, 100500);
  // The remainders of i pick the kinds of value. Score kind and name length are tied, as 5 divides
  // 20: case 0 meets lengths 0, 5, 10 and 15. The choice of id by i % 3 runs independently of
  // both.
  for (int i = 0; i < 200000; ++i) {
    // Serves twice: as the score's bits in case 0 and as the age when i is even.
    uint32_t b = bits(rng);
    float score;
    switch (i % 5) {
      case 0:  // any bit pattern at all
        std::memcpy(&score, &b, sizeof score);
        break;
      case 1:  // two decimals, as typed
        score = static_cast<float>(small(rng)) / 100.0f;
        break;
      case 2:  // exact halves of a cent, where rounding direction matters
        // Eighths are exact in binary, so odd multiples are true ties: 0.125 goes to 0.12, but
        // 0.375 to 0.38.
        score = static_cast<float>(small(rng)) / 8.0f;
        break;
      case 3:
        score = static_cast<float>(near_three_places(rng)) / 100.0f;
        break;
      default:
        // Reaches from -1e12 to 1e14, far wider than the score's field.
        score = static_cast<float>(small(rng)) * 1e9f;
    }
    // A third near six places, a third of ten digits or nine, and at the
    // range's ends.
    const int32_t wide[] = {static_cast<int32_t>(bits(rng)), static_cast<int32_t>(bits(rng)) / 10,
                            INT32_MAX - static_cast<int32_t>(bits(rng) % 100),
                            INT32_MIN + static_cast<int32_t>(bits(rng) % 100)};
    const int32_t id = i % 3 ? near_six_places(rng) : wide[bits(rng) % 4];
    node r = Record(id, std::string(i % 20, 'n'), static_cast<int32_t>(bits(rng)),
                    i % 2 ? small(rng) : static_cast<int32_t>(b), score);
    // What lies after a name's end is never shown.
    if (i % 2) std::fill(r.name + i % 20 + 1, r.name + sizeof r.name, '\x7F');
    // ASSERT stops at the first mismatch, which keeps one fault from printing thousands of rows.
    ASSERT_EQ(RowOf(r), Printf(r)) << "score bits " << b;
  }
}

}  // namespace
