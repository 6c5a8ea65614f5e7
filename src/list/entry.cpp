#include "list/entry.h"

#include "console/reader.h"
#include "console/status.h"

// A word the reader takes always fits a record's name.
static_assert(kMaxName + 1 == kNameSize);

namespace {

EntryResult Refuse(Console& io, text::Id why) {
  io.Line(why);
  // Drops the rest of the line, so its leftover items are not taken for the next record.
  SkipLine(io.in);
  return EntryResult::kRefused;
}

EntryResult Ended(Console& io) {
  io.ended = true;
  return EntryResult::kEnd;
}

// What reading one number makes of the record; `why` names it if refused.
EntryResult Judge(Console& io, ReadResult r, text::Id why) {
  if (r == ReadResult::kOk) return EntryResult::kOk;
  return r == ReadResult::kEnd ? Ended(io) : Refuse(io, why);
}

// A field's refusal leaves someone typing to guess what it takes: `expected`
// tells them.
[[gnu::cold, gnu::noinline]] EntryResult RefuseField(Console& io, ReadResult r, text::Id why,
                                                     text::Id expected) {
  const EntryResult e = Judge(io, r, why);
  if (e == EntryResult::kRefused && TypingHelpWanted(io)) SayStatus(io, expected, {});
  return e;
}

// What reading one field makes of the record.
EntryResult JudgeField(Console& io, ReadResult r, text::Id why, text::Id expected) {
  return r == ReadResult::kOk ? EntryResult::kOk : RefuseField(io, r, why, expected);
}

}  // namespace

EntryResult ReadRecordRest(Console& io, node* r) {
  switch (ReadName(io.in, r->name)) {
    case NameResult::kOk:
      break;
    case NameResult::kEnd:
      return Ended(io);
    case NameResult::kTooLong:
      return Refuse(io, text::kNameTooLong);
    case NameResult::kHasNul:
      return Refuse(io, text::kNameHasNul);
    case NameResult::kNotGbk:
      return Refuse(io, text::kNameNotGbk);
  }
  EntryResult e = JudgeField(io, ReadInt(io.in, &r->sex), text::kBadSex, text::kStatusSexExpected);
  if (e == EntryResult::kOk) {
    e = JudgeField(io, ReadInt(io.in, &r->age), text::kBadAge, text::kStatusAgeExpected);
  }
  if (e == EntryResult::kOk) {
    e = JudgeField(io, ReadFloat(io.in, &r->score), text::kBadScore, text::kStatusScoreExpected);
  }
  return e;
}

EntryResult ReadRecord(Console& io, node* r) {
  EntryResult e = Judge(io, ReadInt(io.in, &r->id), text::kBadId);
  return e == EntryResult::kOk ? ReadRecordRest(io, r) : e;
}
