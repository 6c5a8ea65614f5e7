// The record line: one record of the students file, as "%d%s %d%d%f\n"
// reads it: student number, name (one word), sex, age and score, separated by
// any white space, the white space after the score included.  Rows laid out
// as the program writes them are read in place (record_scan.h); anything else
// by the general readers, field by field.
#pragma once

#include "console/input.h"
#include "files/rows/record_scan.h"
#include "list/node.h"

enum class LineResult {
  kRecord,      // all five fields read
  kCutShort,    // the input ended after the student number and before the score
  kEnd,         // only white space was left
  kBad,         // a field does not read
  kNameNotGbk,  // the name holds a kUnconvertible of the source (charset/gbk.h)
};

// Where a record that did not read starts.
struct RecordStart {
  long line = 0;              // its line, from 1
  bool commas = false;        // that line holds a comma from the record's start on
  bool after_record = false;  // a record read whole ends on that line before it
  long name_line = 0;         // kNameNotGbk: the line of the name
};

// ReadRecordLine without the in-place row reader in front: the general
// readers, field by field, which take every line that reader declines.
LineResult ReadRecordFields(Input& in, node* r, RecordStart* start = nullptr);

// Reads one record line into the payload of `r`.  On kCutShort the fields
// not reached keep the values they had; on kBad and kNameNotGbk, `start`
// (when given) says where the record starts.  Inline, so that a load's
// loop runs the in-place reader without a call in between for each of its
// million rows.
inline LineResult ReadRecordLine(Input& in, node* r, RecordStart* start = nullptr) {
  if (ScanRecordLine(in, r)) {
    in.inside_line = false;
    return LineResult::kRecord;
  }
  return ReadRecordFields(in, r, start);
}
