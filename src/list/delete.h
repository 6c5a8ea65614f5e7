// Removing records from a list.
#pragma once

#include "list/node.h"

// Releases every record of the list; the caller drops `head`.
void DeleteWhole(node* head);
