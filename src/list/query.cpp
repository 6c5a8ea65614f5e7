#include "list/query.h"

#include "list/row.h"

void WriteRow(Console& io, const node& r) {
  // Laid out straight into the output's buffer: a list of a million rows
  // would otherwise copy each one again.
  io.out.Took(FormatRow(r, io.out.Room(kMaxRow)));
}

void PrintList(Console& io, const node* head) {
  if (head == nullptr) {
    io.Line(text::kNoListYet);
    return;
  }
  io.Line(text::kListHeader);
  for (const node* r = head; r != nullptr; r = r->next) WriteRow(io, *r);
}

node* IdFind(node* head, int32_t id) {
  for (node* r = head; r != nullptr; r = r->next) {
    if (r->id == id) return r;
  }
  return nullptr;
}

int32_t Population(const node* head) {
  int32_t n = 0;
  for (const node* r = head; r != nullptr; r = r->next) ++n;
  return n;
}

void FindCommand(Console& io, node* head) {
  int32_t id = 0;
  if (!AskInt(io, text::kFindPrompt, Echo::kNone, &id)) return;
  const node* r = IdFind(head, id);
  if (r == nullptr) {
    io.Line(text::kIdNotFound);
    return;
  }
  io.Line(text::kFoundHeader);
  WriteRow(io, *r);
  io.out.Put('\n');
}
