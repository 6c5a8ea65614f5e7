// The console of a real run: standard input and output, with the terminal
// conversions that apply decided here, once, and status lines on standard
// error when that is a terminal.
#pragma once

#include "console/console.h"

// Builds it on the first call; the same console afterwards.
Console& StandardConsole();

// Standard error, converted and neutralised as standard output is.
Output& StandardError();

// Standard output for the texts a person reads outside a session (--help,
// --version): in the locale's character set wherever it goes, a pipe or a
// file included, as GNU programs write their help.  Not for a session,
// whose pipes carry GBK.
Output& StandardOutputInLocale();

// Flushes `out`, which writes to standard output.  When any of its writes
// failed, says so in one line on standard error and returns 1; otherwise
// returns `status`.
int FinishStandardOutput(Output& out, int status);
