// Queries over a list, and the commands that print and find.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "list/node.h"

// Writes the list header and one row a record; for the empty list, the
// message that no list exists.
void PrintList(Console& io, const node* head);

// The first record in list order whose id is `id`, or nullptr.
node* IdFind(node* head, int32_t id);

// The number of records; 0 for the empty list.
int32_t Population(const node* head);

// Writes the row of `r` (record row format) to the console.
void WriteRow(Console& io, const node& r);

// Main-menu command 5 (after the no-list guard): asks for a student number
// and shows the first record that has it.
void FindCommand(Console& io, node* head);
