// The main menu loop.
#pragma once

#include "console/console.h"

// Runs a whole session on `io`: writes the main menu, then serves choices
// until 0 is chosen or the input ends.  Returns the exit status, always 0.
// The current list is released before it returns.
int RunMenu(Console& io);
