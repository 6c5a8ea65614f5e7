// Spreadsheet files read and written by the tests, their records shown as
// readable text.
#pragma once

#include <string>
#include <vector>

#include "list/node.h"
#include "sheet/read_sheet.h"

// What ReadSheet made of a file: its result, and each record as
// "id|name|sex|age|score", the name in UTF-8 and the score as "%g" shows it.
struct SheetRead {
  SheetReading reading;
  std::vector<std::string> records;
};

// Reads the file at `path` with ReadSheet.  Fails the test when a refusal
// leaves a list or records behind, or when records leak.
SheetRead ReadSheetFile(const std::string& path);
// The same for `bytes`, put in a file first.
SheetRead ReadSheetBytes(const std::string& bytes);

// A record shown as SheetRead shows it.
std::string Shown(const node& r);

// The bytes WriteSheet gives for the list at `head`; fails the test when it
// does not write them all.
std::string SheetBytes(const node* head);

// A list of these records, in order (the caller releases it).
node* ListOf(const std::vector<node>& records);
