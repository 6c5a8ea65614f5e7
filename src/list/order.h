// Sorting a list by student number.
#pragma once

#include "list/node.h"
#include "menu/session.h"

// Puts the list into ascending order of student number by exchanging record
// contents; every record keeps its place in the chain, so `head` stays the
// first record.  Records with equal numbers end up exactly where an exchange
// sort (each record in turn swapped with every later one that has a smaller
// number) puts them.
void order(node* head);

// Unlisted main-menu command 9.
void SortCommand(Session& s);
