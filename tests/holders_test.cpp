// The table of a build's numbers: for every number the record that holds it
// first, however many numbers it has grown to hold.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "list/holders.h"
#include "list/node.h"

namespace {

// Each number three times over, in front of the records before (head
// insertion) or behind them: the first holder is the newest in front, the
// oldest behind.  Numbers spread over the range, its ends included, and
// enough of them to grow the table many times.
TEST(Holders, FindTheFirstHolderOfEveryNumberAcrossGrowths) {
  constexpr int kNumbers = 5000;
  std::vector<int32_t> ids;
  for (int i = 0; i < kNumbers - 3; ++i) ids.push_back(i * 7919 - 2000000);
  for (int32_t edge : {INT32_MIN, INT32_MAX, 0}) ids.push_back(edge);
  for (bool in_front : {false, true}) {
    std::vector<node> first(ids.size()), again(ids.size()), third(ids.size());
    Holders holders;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      first[i].id = again[i].id = third[i].id = ids[i];
      EXPECT_EQ(holders.Note(&first[i], in_front), nullptr) << ids[i];
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(holders.Note(&again[i], in_front), &first[i]) << ids[i];
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(holders.Note(&third[i], in_front), in_front ? &again[i] : &first[i]) << ids[i];
    }
  }
}

}  // namespace
