#include "list/query.h"

#include <string_view>

#include "list/row.h"

void WriteRow(Console& io, const node& r) {
  char row[kMaxRow];
  io.Write(std::string_view(row, FormatRow(r, row)));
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

void PrintCommand(Session& s) { PrintList(s.io, s.head); }

void FindCommand(Session& s) {
  if (!AskInt(s.io, text::kFindPrompt, Echo::kNone, &s.id)) return;
  const node* r = IdFind(s.head, s.id);
  if (r == nullptr) {
    s.io.Line(text::kIdNotFound);
    return;
  }
  s.io.Line(text::kFoundHeader);
  WriteRow(s.io, *r);
  s.io.out.Put('\n');
}
