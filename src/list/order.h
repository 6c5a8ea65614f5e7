// Sorting a list by student number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "list/node.h"

// Puts the list into ascending order of student number by exchanging record
// contents; every record keeps its place in the chain, so `head` stays the
// first record.  Records with equal numbers end up exactly where the exchange
// sort (each record in turn swapped with every later one holding a smaller
// number) puts them, although this takes O(n log n).  Returns false, with the
// list untouched, when the heap cannot lend the scratch space.
bool order(node* head);

// Unlisted main-menu command 9: sorts, or says that memory was short; at a
// terminal a status line counts the records sorted.
void SortCommand(Console& io, node* head);

// Whether the list at `head` is in ascending order of student number, which
// no sort changes; its length in *count.
bool InAscendingOrder(const node* head, std::size_t* count);

// The list's keys for sorting by number, in list order: each record's
// student number, biased (base/radix.h), in the upper half, its position in
// the lower; `keys` has room for every record.
void NumberKeys(const node* head, uint64_t* keys);
