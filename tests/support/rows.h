// Record rows and typed lists, as the tests build them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "list/node.h"

// One record row as the program writes it.
std::string Row(int id, const char* name = "N", int sex = 1, int age = 20, double score = 80);

// Typed input that builds a list of the records numbered first..last (tail
// insertion), then runs `then`.
std::string TypedRecords(int first, int last, const std::string& then);

// A record of these fields, its name cut to the longest that fits.
node Record(int32_t id, std::string_view name, int32_t sex, int32_t age, float score);

// The row the program writes for `r`.
std::string RowOf(const node& r);
