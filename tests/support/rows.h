// Record rows and typed lists, as the tests build them.
#pragma once

#include <string>

// One record row as the program writes it.
std::string Row(int id, const char* name = "N", int sex = 1, int age = 20, double score = 80);

// Typed input that builds a list of the records numbered first..last (tail
// insertion), then runs `then`.
std::string TypedRecords(int first, int last, const std::string& then);
