// The student numbers an append decides from: the file's, read from it, or
// kept from the load while the file is unchanged.  However the numbers lie
// (at the edges of 64-bit words, the file's lowest and highest, a high one
// first and then low ones, far apart, more than the file's size suggests),
// the append finds every number the file holds and writes each new one once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/files.h"
#include "support/rows.h"
#include "support/session.h"
#include "support/turns.h"

namespace {

struct Layout {
  const char* what;
  std::vector<int32_t> ids;  // the file's numbers, in file order
  bool by_hand = false;      // short rows, as typed into an editor, not the program's
};

std::vector<int32_t> Run(int64_t first, int64_t last, int64_t step = 1) {
  std::vector<int32_t> ids;
  for (int64_t id = first; id <= last; id += step) ids.push_back(static_cast<int32_t>(id));
  return ids;
}

std::vector<int32_t> operator+(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Layout> Layouts() {
  constexpr int32_t kMin = INT32_MIN;
  constexpr int32_t kMax = INT32_MAX;
  std::vector<int32_t> scattered;
  for (uint32_t i = 1; i <= 3000; ++i) scattered.push_back(static_cast<int32_t>(i * 2654435761u));
  return {
      {"the lowest a multiple of 64", {64, 100, 127, 128, 191, 192}},
      {"the lowest 0, the highest at a word's end", {0, 5, 63}},
      {"around zero, from -64", {-64, -1, 0, 1, 63}},
      {"the lowest number there is", {kMin, kMin + 63, kMin + 64, kMin + 1000}},
      {"the highest number there is", {kMax - 64, kMax - 63, kMax}},
      {"both ends of the range", {kMin, 0, kMax}},
      {"a high number first, then low ones", Run(1000, 1000) + Run(1, 999)},
      {"high ones 2^16 and more above, then low ones", Run(70000, 70100) + Run(0, 1200)},
      {"a low number first, then high ones 2^16 and more above",
       Run(0, 0) + Run(65536, 66600) + Run(1, 400)},
      {"several growths downwards", Run(6400, 6400) + Run(3200, 3200) + Run(64, 64) + Run(1, 900)},
      {"far apart", {kMin, -1000000000, 1, 1000000000, kMax}},
      {"far apart, each twice or more", {kMax, kMin, 7, kMax, -7, kMin, 7, kMax}},
      {"more rows by hand than their bytes suggest, close", Run(1, 3000), true},
      {"more rows by hand than their bytes suggest, far apart", scattered, true},
      {"every other number, by hand", Run(-2000, 2000, 2), true},
  };
}

std::string FileOf(const Layout& l) {
  std::string file;
  for (int32_t id : l.ids) {
    file += l.by_hand ? std::to_string(id) + " F 1 1 1\n" : Row(id, "F");
  }
  return file;
}

// Numbers the file lacks, beside its lowest and highest, at the edges of
// their words, and 2^16 past the lowest.
std::vector<int32_t> NewNumbers(const std::vector<int32_t>& ids) {
  const std::set<int32_t> in_file(ids.begin(), ids.end());
  const int64_t low = *in_file.begin();
  const int64_t high = *in_file.rbegin();
  const int64_t word = low - (low % 64 + 64) % 64;
  std::vector<int32_t> fresh;
  for (int64_t id :
       {low - 1, high + 1, low + 1, high - 1, low + 64, low - 64, high + 64, int64_t{0},
        int64_t{INT32_MIN}, int64_t{INT32_MAX}, word + 65536, word + 65600, word + 65664}) {
    if (id < INT32_MIN || id > INT32_MAX || in_file.count(static_cast<int32_t>(id)) != 0) continue;
    if (std::find(fresh.begin(), fresh.end(), id) == fresh.end()) {
      fresh.push_back(static_cast<int32_t>(id));
    }
  }
  return fresh;
}

std::string Typed(int32_t id) { return std::to_string(id) + " T 1 20 80\n"; }
std::string TypedRow(int32_t id) { return Row(id, "T"); }

class AppendNumbers : public InTempDir {};

// Loaded and appended back: nothing to add, and however the numbers are
// spread the append takes them from the load, reading nothing.  New numbers put in
// front of the loaded list are appended, each once, in list order.
TEST_F(AppendNumbers, AfterALoadEveryNumberOfTheFileIsFound) {
  for (const Layout& l : Layouts()) {
    const std::string file = FileOf(l);
    const std::vector<int32_t> fresh = NewNumbers(l.ids);
    for (bool with_new : {false, true}) {
      PutFile(kTxt, file);
      WaitPastTheStampsResolution();
      std::string inserts;
      std::string appended;
      if (with_new) {
        // Each at the front, the first typed again last: the list starts
        // fresh[0], fresh[n-1], ..., fresh[1], fresh[0].
        for (int32_t id : fresh) inserts += "3 1 " + Typed(id) + "1\n";
        inserts += "3 1 " + Typed(fresh[0]) + "1\n";
        appended = TypedRow(fresh[0]);
        for (std::size_t i = fresh.size() - 1; i > 0; --i) appended += TypedRow(fresh[i]);
      }
      InjectFaults faults;
      Turns session;
      session.turns = {{nullptr, "1 4 " + inserts}, {[&] { faults.calls.clear(); }, "8 2 0\n"}};
      session.Run();
      EXPECT_TRUE(GetFile(kTxt) == file + appended) << l.what << (with_new ? ", new numbers" : "");
      // At most its last byte, to see whether a line break is due, before
      // the rows (which are read back once written).
      EXPECT_LE(CountCalls(faults.calls, "read students", "write journal"), 1) << l.what;
    }
  }
}

// After a load the list changes at its end, or in its middle with as many
// records as before, or is sorted and gains new numbers in order, each
// typed twice: only the new numbers are appended, once each, in list order.
TEST_F(AppendNumbers, AfterALoadAChangedOrSortedListAppendsOnlyItsNewNumbers) {
  for (const Layout& l : Layouts()) {
    const std::string file = FileOf(l);
    std::vector<int32_t> fresh = NewNumbers(l.ids);
    const std::string at_end = std::to_string(l.ids.size() + 1);
    std::string in_order;
    for (int32_t id : fresh) in_order += "3 2 " + Typed(id) + "3 2 " + Typed(id);
    std::sort(fresh.begin(), fresh.end());
    std::string sorted_rows;
    for (int32_t id : fresh) sorted_rows += TypedRow(id);
    const struct {
      const char* what;
      std::string session;
      std::string appended;
    } cases[] = {
        {"one record more at the end", "1 4 3 1 " + Typed(fresh[0]) + at_end + "\n8 2 0\n",
         TypedRow(fresh[0])},
        {"the second record replaced", "1 4 4 1 2 3 1 " + Typed(fresh[0]) + "2\n8 2 0\n",
         TypedRow(fresh[0])},
        {"sorted, then new numbers in order", "1 4 9 " + in_order + "8 2 0\n", sorted_rows},
    };
    for (const auto& c : cases) {
      PutFile(kTxt, file);
      RunSession(c.session);
      EXPECT_TRUE(GetFile(kTxt) == file + c.appended) << l.what << ", " << c.what;
    }
  }
}

// After a load, a list of as many records as the file, none of whose
// numbers the file holds: every one of them is appended.  The shortcut for a
// list that is still the one loaded must find the numbers the same, not
// merely as many.
TEST_F(AppendNumbers, AfterALoadAsManyOtherNumbersAreAllAppended) {
  const std::string file = TypedRow(1) + TypedRow(2);
  PutFile(kTxt, file);
  WaitPastTheStampsResolution();
  RunSession("1 4 3 1 " + Typed(3) + "1\n3 1 " + Typed(4) + "2\n4 1 3\n4 1 3\n8 2 0\n");
  EXPECT_EQ(GetFile(kTxt), file + TypedRow(3) + TypedRow(4));
}

// Without a load the append reads the file's numbers, into an array sized
// from the file's bytes, which rows typed by hand outgrow.
TEST_F(AppendNumbers, WithoutALoadEveryNumberOfTheFileIsFound) {
  for (const Layout& l : Layouts()) {
    const std::string file = FileOf(l);
    const std::vector<int32_t> fresh = NewNumbers(l.ids);
    // The list: new numbers around the file's, each twice, and the file's
    // (0 would end the typing).
    std::string list = "1 2\n";
    std::string appended;
    for (int32_t id : fresh) {
      if (id == 0) continue;
      list += Typed(id);
      appended += TypedRow(id);
    }
    for (int32_t id : l.ids) list += id != 0 ? Typed(id) : "";
    for (int32_t id : fresh) list += id != 0 ? Typed(id) : "";
    PutFile(kTxt, file);
    RunSession(list + "0\n8 2 0\n");
    EXPECT_TRUE(GetFile(kTxt) == file + appended) << l.what;
  }
}

}  // namespace
