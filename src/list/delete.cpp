#include "list/delete.h"

node* DeletePos(Console& io, node* head, int32_t pos) {
  if (head == nullptr) {
    io.Write(text::kEmptyList);
    return nullptr;
  }
  if (pos == 1) {
    node* second = head->next;
    FreeNode(head);
    return second;
  }
  node* before = pos > 1 ? head : nullptr;
  for (int32_t i = 2; before != nullptr && i < pos; ++i) before = before->next;
  if (before == nullptr || before->next == nullptr) {
    io.Line(text::kBadDeletePos);
    return head;
  }
  node* gone = before->next;
  before->next = gone->next;
  FreeNode(gone);
  return head;
}

node* DeleteId(Console& io, node* head, int32_t id) {
  node* before = nullptr;
  for (node* r = head; r != nullptr; before = r, r = r->next) {
    if (r->id != id) continue;
    node* rest = r->next;
    FreeNode(r);
    if (before == nullptr) return rest;
    before->next = rest;
    return head;
  }
  io.Line(text::kNotFound);
  return head;
}

void DeleteWhole(node* head) {
  while (head != nullptr) {
    node* next = head->next;
    FreeNode(head);
    head = next;
  }
}

void DeleteAtCommand(Session& s) {
  if (AskInt(s.io, text::kDeletePosPrompt, Echo::kNone, &s.pos)) {
    s.head = DeletePos(s.io, s.head, s.pos);
  }
}

void DeleteByIdCommand(Session& s) {
  if (AskInt(s.io, text::kDeleteIdPrompt, Echo::kNone, &s.id)) {
    s.head = DeleteId(s.io, s.head, s.id);
  }
}

void DestroyCommand(Session& s) {
  DeleteWhole(s.head);
  s.head = nullptr;
}
