// The command line: the program takes no arguments but the options that
// people try for help and for the version, and the two conversions between
// a spreadsheet and the students file.
#pragma once

// Serves the command line as GNU's getopt would: the options are taken in
// order, and the first one decides.  --help (also -h, and /? on Windows) and
// --version write their text and give the exit status 0, or 1 when it could
// not be written; on Windows the help's usage line lists /? and its end names
// the files of the zip instead of the manual page.  --import FILE and
// --export FILE (also --import=FILE, and /import FILE on Windows) run the
// conversion (sheet/sheet_commands.h): its line on standard output, its
// refusals and failures on standard error, the exit status 0 when done and
// 1 when not.  An option not known, a conversion without its file, or
// arguments that are no options at all, get one line on standard error and
// the exit status 2.  For a command line with arguments only: without any,
// the menu runs.
int RunOptions(int argc, const char* const* argv);
