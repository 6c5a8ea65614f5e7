// The command line: the program takes no arguments but the two that every
// GNU program knows.
#pragma once

// Serves `--help` or `--version` (exit status 0); anything else gets one
// line on standard error and the exit status 2.  For a command line with
// arguments only: without any, the menu runs.
int RunOptions(int argc, const char* const* argv);
