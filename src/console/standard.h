// The console of a real run: standard input and output, with the terminal
// conversions that apply decided here, once, and status lines on standard
// error when that is a terminal.
#pragma once

#include "console/console.h"

// Builds it on the first call; the same console afterwards.
Console& StandardConsole();

// Standard error, converted and neutralised as standard output is.
Output& StandardError();
