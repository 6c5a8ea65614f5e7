// Statistics over the scores of a list.  All score arithmetic is single
// precision: the running sum, the division and the comparisons.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "list/node.h"

// A score strictly below the pass mark fails; the mark itself passes.
inline constexpr float kPassMark = 60.0f;

// The mean of the scores, a float sum rounded after each addition divided by
// the count.  `head` must not be null.
float Average(const node* head);

// The highest score: the first record's, replaced only by strictly greater
// ones (so a NaN never replaces it).  `head` must not be null.
float Max(const node* head);

// The number of scores below the pass mark (a NaN is not counted).
int32_t NotPass(const node* head);

// Statistics-submenu choices 1 (head count), 2 (average and highest) and 3
// (failing scores).
void PopulationCommand(Console& io, const node* head);
void AverageAndMaxCommand(Console& io, const node* head);
void NotPassCommand(Console& io, const node* head);
