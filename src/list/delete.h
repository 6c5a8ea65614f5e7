// Removing records from a list.  Every record unlinked here is released at
// once.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "list/node.h"

// Deletes record number `pos` and returns the first record afterwards.  The
// empty list gets the message "empty list" (verbatim, no line break); a
// position with no record gets one line and nothing is deleted, on a
// one-record list as on any other.  At a terminal a status line names the
// record deleted (its number and name), here and in DeleteId.
node* DeletePos(Console& io, node* head, int32_t pos);

// Deletes the first record, in list order, whose number is `id`, and returns
// the first record afterwards; when there is none, writes "Not Found!" as a
// line and the list is untouched.
node* DeleteId(Console& io, node* head, int32_t id);

// Releases every record of the list; the caller drops `head`.
void DeleteWhole(node* head);

// Deletion-submenu choices 1 (by position) and 2 (by student number): ask
// for the position or number and delete from the list `head` names.
void DeleteAtCommand(Console& io, node*& head);
void DeleteByIdCommand(Console& io, node*& head);

// Main-menu command 7: releases every record of the list `head` names,
// which is empty afterwards; at a terminal a status line counts them.
void DestroyCommand(Console& io, node*& head);
