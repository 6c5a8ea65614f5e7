/*
 * Builds lists from typed records: one loop reads a number, fills a fresh node through
 * ReadRecordRest and links it at the head or tail as the builder chose.
 */
#include "list/build.h"

#include "console/reader.h"
#include "list/delete.h"
#include "list/entry.h"
#include "list/order.h"

namespace {

enum class Link { kAtHead, kAtTail };

node* Enter(Console& io, Link link) {
  node* head = nullptr;
  node* rear = nullptr;
  io.Write(text::kEntryPrompt);
  for (;;) {
    int32_t id;
    if (!ReadIntRetrying(io, text::kIdPrompt, Echo::kNone, &id) || id == 0) return head;
    node* q = NewNode();
    if (q == nullptr) {
      io.Line(text::kNoMemory);
      // The rest of this record's line must go, or its name would be read as the next student
      // number.
      SkipLine(io.in);
    } else {
      q->id = id;
      EntryResult e = ReadRecordRest(io, q);
      if (e != EntryResult::kOk) {
        FreeNode(q);
        if (e == EntryResult::kEnd) return head;
      } else if (link == Link::kAtHead) {
        q->next = head;
        head = q;
      } else {
        (head == nullptr ? head : rear->next) = q;
        rear = q;
      }
    }
    io.Write(text::kIdPrompt);
  }
}

}  // namespace

node* CreateListF(Console& io) { return Enter(io, Link::kAtHead); }

node* CreateListR(Console& io) { return Enter(io, Link::kAtTail); }

node* CreateListO(Console& io) {
  node* head = CreateListF(io);
  // The records typed are kept even when they cannot be sorted.
  if (!order(head)) io.Line(text::kSortNoMemory);
  return head;
}

void ReplaceList(node*& head, node* fresh) {
  // The old nodes are freed first, so `fresh` must share none with them.
  DeleteWhole(head);
  head = fresh;
}
