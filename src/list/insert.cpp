#include "list/insert.h"

#include "console/reader.h"
#include "console/status.h"
#include "list/entry.h"

node* InsertPos(node* head, node* q, int32_t pos) {
  if (head == nullptr) return q;
  if (pos < 1) return nullptr;
  if (pos == 1) {
    q->next = head;
    return q;
  }
  node* before = head;
  for (int32_t i = 2; i < pos; ++i) {
    before = before->next;
    if (before == nullptr) return nullptr;
  }
  q->next = before->next;
  before->next = q;
  return head;
}

node* InsertList(node* head, node* q) {
  if (head == nullptr) return q;
  if (head->id > q->id) {
    q->next = head;
    return q;
  }
  node* before = head;
  while (before->next != nullptr && before->next->id < q->id) before = before->next;
  q->next = before->next;
  before->next = q;
  return head;
}

namespace {

// Tells the person at the terminal when `q`, just linked into the list at
// `head`, has the number of a record already there, and which of them is
// first, the one an append writes: where `q` went decides.
void TellSameNumber(Console& io, const node* head, const node* q) {
  if (!StatusWanted(io)) return;
  bool q_first = false;
  for (const node* r = head; r != nullptr; r = r->next) {
    if (r == q) {
      q_first = true;
    } else if (r->id == q->id) {
      SayStatus(io, q_first ? text::kStatusSameIdNewFirst : text::kStatusSameIdOldFirst,
                {static_cast<long long>(q->id), std::string_view(r->name)});
      return;
    }
  }
}

// Writes the record prompt and reads a whole record into a new heap record;
// nullptr when it was refused (the reason written) or the input ended.
node* ReadNewRecord(Console& io) {
  io.Write(text::kNewRecordPrompt);
  node typed{};
  if (ReadRecord(io, &typed) != EntryResult::kOk) return nullptr;
  node* q = NewNode();
  if (q == nullptr) {
    // Refused like a record that does not read: the rest of its line goes.
    io.Line(text::kNoMemory);
    SkipLine(io.in);
    return nullptr;
  }
  CopyPayload(*q, typed);
  return q;
}

}  // namespace

void InsertAtCommand(Console& io, node*& head) {
  int32_t pos = 0;
  node* q = ReadNewRecord(io);
  if (q == nullptr) return;
  // The record just typed is kept while the position is asked again.
  io.Write(text::kPosPrompt);
  for (;;) {
    if (!ReadIntRetrying(io, text::kPosPrompt, Echo::kNone, &pos)) {
      FreeNode(q);
      return;
    }
    node* first = InsertPos(head, q, pos);
    if (first != nullptr) {
      head = first;
      TellSameNumber(io, head, q);
      return;
    }
    // As for text that is no number: what else was typed on the line goes.
    io.Line(text::kBadInsertPos);
    SkipLine(io.in);
    io.Write(text::kPosPrompt);
  }
}

void InsertInOrderCommand(Console& io, node*& head) {
  node* q = ReadNewRecord(io);
  if (q == nullptr) return;
  head = InsertList(head, q);
  TellSameNumber(io, head, q);
}
