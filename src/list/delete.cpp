/*
 * Unlinks and releases records of a singly linked list. Each single deletion reports the record
 * before freeing it, since the status line reads its fields, and returns the first record, which
 * the commands store back into the caller's `head`.
 */
#include "list/delete.h"

#include "console/status.h"
#include "list/query.h"

namespace {

// Tells the person at the terminal which record `gone` was, about to be
// released.
void TellDeleted(Console& io, const node& gone) {
  SayStatus(io, text::kStatusDeleted,
            {static_cast<long long>(gone.id), std::string_view(gone.name)});
}

}  // namespace

node* DeletePos(Console& io, node* head, int32_t pos) {
  if (head == nullptr) {
    io.Write(text::kEmptyList);
    return nullptr;
  }
  if (pos == 1) {
    node* second = head->next;
    TellDeleted(io, *head);
    FreeNode(head);
    return second;
  }
  // A position below 1 starts at nullptr and gets the same refusal as one past the end. For `pos`
  // 3 the loop steps once, to record 2, whose successor is then unlinked.
  node* before = pos > 1 ? head : nullptr;
  for (int32_t i = 2; before != nullptr && i < pos; ++i) before = before->next;
  if (before == nullptr || before->next == nullptr) {
    io.Line(text::kBadDeletePos);
    return head;
  }
  node* gone = before->next;
  before->next = gone->next;
  TellDeleted(io, *gone);
  FreeNode(gone);
  return head;
}

node* DeleteId(Console& io, node* head, int32_t id) {
  node* before = nullptr;
  for (node* r = head; r != nullptr; before = r, r = r->next) {
    if (r->id != id) continue;
    // Saved before FreeNode, which overwrites `next` to chain the record into the arena's free
    // list.
    node* rest = r->next;
    TellDeleted(io, *r);
    FreeNode(r);
    if (before == nullptr) return rest;
    before->next = rest;
    return head;
  }
  io.Line(text::kNotFound);
  return head;
}

void DeleteWhole(node* head) { FreeList(head); }

void DeleteAtCommand(Console& io, node*& head) {
  int32_t pos = 0;
  if (AskInt(io, text::kDeletePosPrompt, Echo::kNone, &pos)) head = DeletePos(io, head, pos);
}

void DeleteByIdCommand(Console& io, node*& head) {
  int32_t id = 0;
  if (AskInt(io, text::kDeleteIdPrompt, Echo::kNone, &id)) head = DeleteId(io, head, id);
}

void DestroyCommand(Console& io, node*& head) {
  // Counted while the records still exist; skipped when no status is wanted.
  const long long count = StatusWanted(io) ? Population(head) : 0;
  DeleteWhole(head);
  head = nullptr;
  SayStatus(io, text::kStatusDestroyed, {count});
}
