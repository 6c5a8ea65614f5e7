/*
 * Builds records, their text rows and the typed input that creates them. Row does its own
 * formatting, while RowOf goes through FormatRow.
 */
#include "support/rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "list/row.h"

std::string Row(int id, const char* name, int sex, int age, double score) {
  char row[128];
  std::snprintf(row, sizeof row, "%6d %9s   %6d   %6d   %6.2f\n", id, name, sex % 2, age, score);
  return row;
}

std::string TypedRecords(int first, int last, const std::string& then) {
  std::string in = "1 2\n";
  for (int id = first; id <= last; ++id) in += std::to_string(id) + " N 1 20 80\n";
  return in + "0\n" + then;
}

node Record(int32_t id, std::string_view name, int32_t sex, int32_t age, float score) {
  // Zeroed first, so that the name, of which at most kNameSize - 1 bytes are copied, stays
  // null-terminated.
  node r{};
  r.id = id;
  std::memcpy(r.name, name.data(), std::min(name.size(), std::size_t{kNameSize - 1}));
  r.sex = sex;
  r.age = age;
  r.score = score;
  return r;
}

std::string RowOf(const node& r) {
  char row[kMaxRow];
  return std::string(row, FormatRow(r, row));
}
