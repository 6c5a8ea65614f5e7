// Inserting one record typed at the keyboard.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "list/node.h"

// Links `q` so that it becomes record number `pos` (n + 1 appends) and returns
// the first record afterwards.  Into the empty list `q` goes whatever `pos`
// is.  When `pos` names no place in a non-empty list (below 1 or above n + 1)
// nothing is linked and nullptr is returned: `q` is still the caller's.
node* InsertPos(node* head, node* q, int32_t pos);

// Links `q` in front of the first record, when that record's number is
// greater than q's, or else after the last of the records from the first on
// whose successors have smaller numbers; an ascending list stays ascending.
// Returns the first record afterwards.
node* InsertList(node* head, node* q);

// Insertion-submenu choices 1 (at a position, asked for after it) and 2 (by
// student number): read a record and insert it into the list `head` names.
// A record whose items do not read is answered with one line and nothing is
// inserted; a position with no place is answered with one line and asked
// again, until a valid one or the end of the input.  At a terminal, a record
// whose number the list has already is told with which of them is first,
// the one an append writes.
void InsertAtCommand(Console& io, node*& head);
void InsertInOrderCommand(Console& io, node*& head);
