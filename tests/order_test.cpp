// The fast sort against the exchange sort it replaces, and the fast loader
// against the fscanf loop it replaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/heap.h"
#include "console/console.h"
#include "files/students_file.h"
#include "list/delete.h"
#include "list/order.h"
#include "list/row.h"
#include "oracle/literal.h"
#include "support/files.h"
#include "support/parts.h"
#include "support/session.h"

namespace {

// A list whose records carry distinct names, sexes, ages and scores, so that
// a payload torn apart or misplaced shows.
node* Chain(const std::vector<int32_t>& ids) {
  node* head = nullptr;
  node* rear = nullptr;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    node* r = NewNode();
    r->id = ids[i];
    std::string name = "n" + std::to_string(i);
    std::memcpy(r->name, name.c_str(), name.size() + 1);
    r->sex = static_cast<int32_t>(i * 7);
    r->age = static_cast<int32_t>(i * 13);
    r->score = static_cast<float>(i) + 0.25f;
    (head == nullptr ? head : rear->next) = r;
    rear = r;
  }
  return head;
}

// Every payload field of every record, in list order.
std::string Dump(const node* head) {
  std::string all;
  for (const node* r = head; r != nullptr; r = r->next) {
    char row[kMaxRow];
    all.append(row, FormatRow(*r, row));
    all += std::to_string(r->sex) + "\n";  // the row shows only its remainder
  }
  return all;
}

void ExpectSameOrder(const std::vector<int32_t>& ids) {
  node* fast = Chain(ids);
  node* slow = Chain(ids);
  node* first = fast;
  ASSERT_TRUE(order(fast));
  LiteralOrder(slow);
  ASSERT_EQ(fast, first) << "the first record must stay in place";
  std::string got = Dump(fast), want = Dump(slow);
  DeleteWhole(fast);
  DeleteWhole(slow);
  if (got != want) {
    std::string list;
    for (int32_t id : ids) list += std::to_string(id) + " ";
    FAIL() << "ids: " << list << "\nfast:\n" << got << "exchange sort:\n" << want;
  }
}

TEST(Order, MatchesTheExchangeSortOnSmallListsWithFewNumbers) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<int32_t> ids(rng() % 13);
    int32_t distinct = 1 + static_cast<int32_t>(rng() % 5);
    for (int32_t& id : ids) id = 1 + static_cast<int32_t>(rng() % distinct);
    ExpectSameOrder(ids);
  }
}

TEST(Order, MatchesTheExchangeSortOnLargerLists) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<int32_t> ids(200 + rng() % 1800);
    uint32_t distinct = 1 + rng() % (trial % 3 == 0 ? 4 : 600);
    for (int32_t& id : ids) id = static_cast<int32_t>(rng() % distinct) - 100;
    ExpectSameOrder(ids);
  }
  // Positions are counted in blocks of 512: lists of whole blocks, a power
  // of two of them, and one record past.
  for (std::size_t n : {512u, 1024u, 4096u, 4097u, 5000u}) {
    std::vector<int32_t> ids(n);
    for (int32_t& id : ids) id = static_cast<int32_t>(rng() % 300);
    ExpectSameOrder(ids);
  }
}

TEST(Order, ExtremeNumbersAndSpecialShapes) {
  ExpectSameOrder({INT32_MAX, INT32_MIN, 0, -1, INT32_MIN, INT32_MAX});
  ExpectSameOrder(std::vector<int32_t>(500, 42));  // one group of all records
  std::vector<int32_t> descending(700);
  for (std::size_t i = 0; i < descending.size(); ++i) descending[i] = 700 - i / 2;
  ExpectSameOrder(descending);
  ExpectSameOrder({});
  ExpectSameOrder({3});
}

// With distinct numbers the exchange sort is plain sorting, so long lists
// need no quadratic oracle: each record must carry the payload it started
// with.  The shapes give one long cycle, many short ones (more than one
// batch of walks) and a random mix.
TEST(Order, LongListsOfDistinctNumbersKeepEachPayloadWithItsNumber) {
  std::mt19937 rng(5);
  auto shuffled = [&](std::size_t n) {
    std::vector<int32_t> ids(n);
    for (std::size_t i = 0; i < n; ++i) ids[i] = static_cast<int32_t>(i);
    std::shuffle(ids.begin(), ids.end(), rng);
    return ids;
  };
  std::vector<std::pair<const char*, std::vector<int32_t>>> shapes;
  shapes.emplace_back("random", shuffled(300000));
  std::vector<int32_t> pairs(9000), rotated(50000), random_pairs = shuffled(0);
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = static_cast<int32_t>(i ^ 1);
  for (std::size_t i = 0; i < rotated.size(); ++i)
    rotated[i] = static_cast<int32_t>((i + 1) % rotated.size());
  random_pairs.resize(40000);
  for (std::size_t i = 0; i < random_pairs.size(); ++i) random_pairs[i] = static_cast<int32_t>(i);
  std::vector<int32_t> order_of = shuffled(random_pairs.size());
  for (std::size_t i = 0; i + 1 < order_of.size(); i += 2)
    std::swap(random_pairs[order_of[i]], random_pairs[order_of[i + 1]]);
  shapes.emplace_back("neighbours swapped", pairs);
  shapes.emplace_back("one long cycle", rotated);
  shapes.emplace_back("random pairs swapped", random_pairs);
  for (const auto& [shape, ids] : shapes) {
    SCOPED_TRACE(shape);
    std::vector<std::size_t> started_at(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) started_at[static_cast<std::size_t>(ids[i])] = i;
    node* head = Chain(ids);
    ASSERT_TRUE(order(head));
    std::size_t k = 0, wrong = 0;
    for (const node* r = head; r != nullptr; r = r->next, ++k) {
      const std::size_t i = started_at[k];
      if (r->id != static_cast<int32_t>(k) || r->name != "n" + std::to_string(i) ||
          r->sex != static_cast<int32_t>(i * 7) || r->age != static_cast<int32_t>(i * 13) ||
          r->score != static_cast<float>(i) + 0.25f) {
        ++wrong;
      }
    }
    EXPECT_EQ(k, ids.size());
    EXPECT_EQ(wrong, 0u);
    DeleteWhole(head);
  }
}

TEST(Order, AnExhaustedHeapLeavesTheListAsItWas) {
  node* head = Chain({3, 1, 2, 1});
  const std::string before = Dump(head);
  int failures = 0;
  // Fail the first allocation, then the second, ... until the sort needs no
  // more than it is given.
  for (int k = 1;; ++k) {
    heap::FailNth(k);
    bool sorted = order(head);
    heap::FailNth(0);
    if (sorted) break;
    ++failures;
    EXPECT_EQ(Dump(head), before) << "allocation " << k;
  }
  EXPECT_GE(failures, 3) << "each scratch array is a point of failure";
  node* want = Chain({3, 1, 2, 1});
  LiteralOrder(want);
  EXPECT_EQ(Dump(head), Dump(want));
  DeleteWhole(head);
  DeleteWhole(want);
}

// The loader's random files: each part makes every file, from the one
// sequence of random numbers, and reads those that fall to it.
class Loader : public InTempDir, public ::testing::WithParamInterface<int> {};
STUDENTS_IN_PARTS(Loader);

// Random well-formed files with every kind of white space: the one-pass
// loader reads exactly what the fscanf loop reads.
TEST_P(Loader, MatchesTheFscanfLoopOnWellFormedFiles) {
  std::mt19937 rng(3);
  const char* spaces[] = {" ", "\t", "\n", "\r\n", "  \n\n", "\v", "\f"};
  for (int trial = 0; trial < 300; ++trial) {
    std::string file;
    int records = static_cast<int>(rng() % 40);
    for (int i = 0; i < records; ++i) {
      auto sp = [&] { return std::string(spaces[rng() % 7]); };
      int32_t id = static_cast<int32_t>(rng()) >> (rng() % 32);
      std::string name(1 + rng() % 19, static_cast<char>('a' + rng() % 26));
      name[0] = static_cast<char>(0xB0 + rng() % 0x40);  // GBK lead bytes too
      char score[32];
      std::snprintf(score, sizeof score, "%.*f", static_cast<int>(rng() % 4),
                    static_cast<double>(static_cast<int32_t>(rng() % 200000) - 100000) / 97.0);
      file += (rng() % 3 ? sp() : "") + std::to_string(id) + (rng() % 2 ? sp() : "") + name + sp() +
              std::to_string(static_cast<int32_t>(rng()) % 9) + sp() +
              std::to_string(static_cast<int32_t>(rng()) % 100) + sp() + score;
      if (i + 1 < records || rng() % 2) file += sp();
    }
    if (!InPart(trial, GetParam())) continue;
    PutFile(kTxt, file);
    Console io("");
    node* fast = ReadFile(io);
    std::FILE* f = std::fopen(kTxt, "r");
    node* slow = LiteralLoad(f);
    std::fclose(f);
    EXPECT_EQ(Dump(fast), Dump(slow)) << "file:\n" << file;
    EXPECT_EQ(io.out.collected(), file.empty() ? io.out.collected() : "") << file;
    DeleteWhole(fast);
    DeleteWhole(slow);
  }
}

// Whether the fscanf loop ends on the file: each conversion reads a whole
// record, but the last, which may stop at the end of the file.
bool ReadsWhole(const char* path) {
  std::FILE* f = std::fopen(path, "r");
  node r{};
  int got;
  while ((got = std::fscanf(f, "%d%19s %d%d%f\n", &r.id, r.name, &r.sex, &r.age, &r.score)) == 5) {
  }
  const bool ends = got == EOF || std::feof(f) != 0;
  std::fclose(f);
  return ends;
}

// Rows in the program's own layout, read in place, and rows a byte away
// from it (a value wider than its field, a sign, a tab, a CR, a score
// without its decimals), which must read as the fscanf loop reads them.
TEST_P(Loader, RowsInTheProgramsLayoutAndNearItMatchTheFscanfLoop) {
  std::mt19937 rng(9);
  // Numbers past six places push the rest of the row right, up to eight.
  // The first twelve serve for sex and age too, which are mostly one or two
  // digits: three digits, and a blank between two, are a place away from it.
  const char* ids[] = {"1",         "-1",       "99999",     "-99999",    "123456",
                       "+5",        "-0",       "0",         "-",         "1-2",
                       "123",       "1 2",      "1234567",   "-1234567",  "12345678",
                       "-1234567x", "99999999", "-12345678", "123456789", "2147483648"};
  // Names with bytes that end a word, or look as if they might.
  const char* names[] = {"A",
                         "ABCDEFGHI",
                         "ABCDEFGHIJ",
                         "\xB3\xC2\xBE\xB2",
                         "a\xFF"
                         "b",
                         "AB\x01\x0E",
                         "A B",
                         "\x1B]0;x\x07",
                         "\x7F\x1F"};
  const char* scores[] = {"80.00", "-0.50",  "-0.00", "999.99", "1000.00", ".50",   "5",
                          "1e2",   "-99.99", "-.50",  "-",      "1-.00",   "+5.00", "0.00"};
  int compared = 0;
  for (int trial = 0; trial < 8000; ++trial) {
    std::string file;
    int records = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < records; ++i) {
      char row[256];
      std::snprintf(row, sizeof row, "%6s %9s   %6s   %6s   %6s\n", ids[rng() % 20],
                    names[rng() % 9], ids[rng() % 12], ids[rng() % 12], scores[rng() % 14]);
      std::string r = row;
      switch (rng() % 8) {
        case 0:
          r[r.size() / 2] = '\t';
          break;
        case 1:
          r.insert(r.size() - 1, "\r");
          break;
        case 2:
          r[7] = '\v';  // white space other than a blank before a short name
          break;
        case 3:
          r[15] = '\0';  // a zero at the name's end
          break;
        default:
          break;
      }
      file += r;
    }
    if (rng() % 4 == 0) file.pop_back();
    if (!InPart(trial, GetParam())) continue;
    PutFile(kTxt, file);
    Console io("");
    node* fast = ReadFile(io);
    // The fscanf loop never ends on text that does not read, which the
    // program reports: only files it loads silently go to the loop, and
    // those must read whole.
    if (io.out.collected().empty()) {
      ASSERT_TRUE(ReadsWhole(kTxt)) << "loaded silently, but does not read:\n" << file;
      std::FILE* f = std::fopen(kTxt, "r");
      node* slow = LiteralLoad(f);
      std::fclose(f);
      EXPECT_EQ(Dump(fast), Dump(slow)) << "file:\n" << file;
      DeleteWhole(slow);
      ++compared;
    }
    DeleteWhole(fast);
  }
  EXPECT_GT(compared, 600 / kParts);
}

// A file of many buffers in the program's layout, its numbers of every
// width, with now and then a blank line, a CR LF or a row out of layout:
// every row reads as the fscanf loop reads it, wherever a buffer ends.
TEST_F(Loader, LongFilesMatchTheFscanfLoopAcrossBuffers) {
  std::mt19937 rng(12);
  for (int32_t widest : {9, 99999, 999999, 99999999}) {
    std::string file;
    for (int i = 0; i < 6000; ++i) {
      char row[128];
      int32_t id = static_cast<int32_t>(rng() % static_cast<uint32_t>(widest + 1));
      std::snprintf(row, sizeof row, "%6d %9s   %6d   %6d   %6.2f\n", id,
                    rng() % 50 == 0 ? "LongerThanNine" : "Li", static_cast<int>(rng() % 2),
                    static_cast<int>(rng() % 100), (rng() % 10000) / 100.0);
      file += row;
      switch (rng() % 40) {
        case 0:
          file += "\n";
          break;
        case 1:
          file.insert(file.size() - 1, "\r");
          break;
        case 2:
          file += "  \t";
          break;
        default:
          break;
      }
    }
    PutFile(kTxt, file);
    Console io("");
    node* fast = ReadFile(io);
    EXPECT_EQ(io.out.collected(), "");
    std::FILE* f = std::fopen(kTxt, "r");
    node* slow = LiteralLoad(f);
    std::fclose(f);
    EXPECT_EQ(Dump(fast), Dump(slow)) << "numbers up to " << widest;
    DeleteWhole(fast);
    DeleteWhole(slow);
  }
}

}  // namespace
