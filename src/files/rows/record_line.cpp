#include "files/rows/record_line.h"

#include "console/reader.h"

namespace {

// What one field after the student number makes of the record line.
LineResult AfterField(ReadResult r) {
  if (r == ReadResult::kOk) return LineResult::kRecord;
  return r == ReadResult::kEnd ? LineResult::kCutShort : LineResult::kBad;
}
LineResult AfterField(NameResult r) {
  if (r == NameResult::kOk) return LineResult::kRecord;
  return r == NameResult::kEnd ? LineResult::kCutShort : LineResult::kBad;
}

// Whether the line ahead, up to its end or as far as a reader may look,
// holds a comma: a file whose fields a spreadsheet separated so.
bool CommaAhead(Input& in) {
  for (std::size_t i = 0; i < Input::kMaxLookAhead; ++i) {
    const int c = in.Peek(i);
    if (c < 0 || c == '\n' || c == '\r') return false;
    if (c == ',') return true;
  }
  return false;
}

}  // namespace

LineResult ReadRecordFields(Input& in, node* r, RecordStart* start) {
  // A record that does not read is told by the line it starts on.
  const long breaks = in.line_breaks;
  SkipSpace(in);
  if (start != nullptr) {
    start->line = in.line_breaks + 1;
    start->commas = CommaAhead(in);
    // Text after a record's score on its line (a score of "6x"): that line
    // gave its record, and only the rest of it does not read.
    start->after_record = in.inside_line && in.line_breaks == breaks;
  }
  ReadResult id = ReadInt(in, &r->id);
  if (id == ReadResult::kEnd) return LineResult::kEnd;
  if (id != ReadResult::kOk) return LineResult::kBad;
  const NameResult name = ReadName(in, r->name);
  if (name == NameResult::kNotGbk) {
    if (start != nullptr) start->name_line = in.line_breaks + 1;
    return LineResult::kNameNotGbk;
  }
  LineResult res = AfterField(name);
  if (res == LineResult::kRecord) res = AfterField(ReadInt(in, &r->sex));
  if (res == LineResult::kRecord) res = AfterField(ReadInt(in, &r->age));
  if (res == LineResult::kRecord) res = AfterField(ReadFloat(in, &r->score));
  if (res == LineResult::kRecord) {
    const long before = in.line_breaks;
    SkipSpaceThroughLine(in);
    in.inside_line = in.line_breaks == before;
  }
  return res;
}
