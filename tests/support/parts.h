// A long run of random cases cut into parts, each a test of its own, so that
// CTest's jobs, or the shards of the Windows suite, spread it over the
// processors.  The cases stay the same: part p takes those whose index is p
// modulo kParts.
#pragma once

#include <gtest/gtest.h>

// Twelve: as many for each of two, three, four or six shards.
inline constexpr int kParts = 12;

// The parts of a parameterised suite, named Part/<suite>.<test>/<p>.
#define STUDENTS_IN_PARTS(suite) INSTANTIATE_TEST_SUITE_P(Part, suite, ::testing::Range(0, kParts))

// Whether case `index` belongs to part `part`.
inline bool InPart(long index, int part) { return index % kParts == part; }
