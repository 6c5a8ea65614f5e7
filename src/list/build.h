// Building a list from the keyboard: the entry dialog and its three builders.
#pragma once

#include "console/console.h"
#include "list/node.h"

// Each writes the entry prompt, then reads records (student number first)
// until the number 0, and returns the new list, or nullptr when 0 came first.
// A record whose items do not read is refused with a message and its line is
// dropped; the records before it stay.  At the end of the input the records
// entered so far are returned.  At a terminal, status lines tell of a number
// typed again (which of its records an append writes) and count the new
// list's records; someone typing is told first that 0 ends the entry.
node* CreateListF(Console& io);  // head insertion: reverse order of entry
node* CreateListR(Console& io);  // tail insertion: order of entry
node* CreateListO(Console& io);  // head insertion, then sorted by student number

// Makes `fresh` the list `head` names and releases the one it replaces.
void ReplaceList(node*& head, node* fresh);
