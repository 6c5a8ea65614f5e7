#include "support/rows.h"

#include <cstdio>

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
