#include "list/entry.h"

#include "console/reader.h"

namespace {

EntryResult Refuse(Console& io, text::Id why) {
  io.Line(why);
  SkipLine(io.in);
  return EntryResult::kRefused;
}

EntryResult ReadNumber(Console& io, int32_t* field, text::Id why) {
  switch (ReadInt(io.in, field)) {
    case ReadResult::kOk:
      return EntryResult::kOk;
    case ReadResult::kEnd:
      io.ended = true;
      return EntryResult::kEnd;
    default:
      return Refuse(io, why);
  }
}

}  // namespace

EntryResult ReadRecordRest(Console& io, node* r) {
  switch (ReadName(io.in, r->name)) {
    case NameResult::kOk:
      break;
    case NameResult::kEnd:
      io.ended = true;
      return EntryResult::kEnd;
    case NameResult::kTooLong:
      return Refuse(io, text::kNameTooLong);
    case NameResult::kHasNul:
      return Refuse(io, text::kNameHasNul);
  }
  for (auto [field, why] : {std::pair{&r->sex, text::kBadSex}, std::pair{&r->age, text::kBadAge}}) {
    EntryResult e = ReadNumber(io, field, why);
    if (e != EntryResult::kOk) return e;
  }
  switch (ReadFloat(io.in, &r->score)) {
    case ReadResult::kOk:
      return EntryResult::kOk;
    case ReadResult::kEnd:
      io.ended = true;
      return EntryResult::kEnd;
    default:
      return Refuse(io, text::kBadScore);
  }
}
