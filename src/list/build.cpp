#include "list/build.h"

#include "console/reader.h"
#include "console/status.h"
#include "list/delete.h"
#include "list/entry.h"
#include "list/holders.h"
#include "list/order.h"

namespace {

enum class Link { kAtHead, kAtTail };

// The name of a record as a status line shows it.
StatusArg NameOf(const node& r) { return std::string_view(r.name); }

// Reads records until the number 0 and links each as `link` says; *count
// is how many were linked.  With `tell_same`, a record whose number another
// has already is told at the terminal, with which of them an append writes.
node* Enter(Console& io, Link link, bool tell_same, long long* count) {
  node* head = nullptr;
  node* rear = nullptr;
  *count = 0;
  Holders holders;
  tell_same = tell_same && StatusWanted(io);
  // Before the prompt, whose last line the cursor stays on.
  if (TypingHelpWanted(io)) SayStatus(io, text::kStatusEntryEnds, {});
  io.Write(text::kEntryPrompt);
  for (;;) {
    int32_t id;
    if (!ReadIntRetrying(io, text::kIdPrompt, Echo::kNone, &id) || id == 0) return head;
    node* q = NewNode();
    if (q == nullptr) {
      io.Line(text::kNoMemory);
      SkipLine(io.in);
    } else {
      q->id = id;
      EntryResult e = ReadRecordRest(io, q);
      if (e != EntryResult::kOk) {
        FreeNode(q);
        if (e == EntryResult::kEnd) return head;
      } else {
        if (link == Link::kAtHead) {
          q->next = head;
          head = q;
        } else {
          (head == nullptr ? head : rear->next) = q;
          rear = q;
        }
        ++*count;
        const node* first = tell_same ? holders.Note(q, link == Link::kAtHead) : nullptr;
        if (first != nullptr) {
          SayStatus(
              io, link == Link::kAtHead ? text::kStatusSameIdNewFirst : text::kStatusSameIdOldFirst,
              {static_cast<long long>(id), NameOf(*first)});
        }
      }
    }
    io.Write(text::kIdPrompt);
  }
}

// Once the input has ended the session ends with the build, and its own
// line says what matters then.
void SayBuilt(Console& io, long long count) {
  if (!io.ended) SayStatus(io, text::kStatusBuilt, {count});
}

// After an ordered build, each number that several records have, with the
// first of them: the sort decides which that is (records of one number end
// where the exchange sort puts them), so it is told once the list is sorted.
void TellSameSorted(Console& io, const node* head) {
  long long position = 1;
  for (const node* r = head; r != nullptr;) {
    const node* first = r;
    const long long at = position;
    long long same = 0;
    for (; r != nullptr && r->id == first->id; r = r->next, ++position) ++same;
    if (same > 1) {
      SayStatus(io, text::kStatusSameIdSorted,
                {static_cast<long long>(first->id), same, at, NameOf(*first)});
    }
  }
}

}  // namespace

node* CreateListF(Console& io) {
  long long count;
  node* head = Enter(io, Link::kAtHead, true, &count);
  SayBuilt(io, count);
  return head;
}

node* CreateListR(Console& io) {
  long long count;
  node* head = Enter(io, Link::kAtTail, true, &count);
  SayBuilt(io, count);
  return head;
}

node* CreateListO(Console& io) {
  long long count;
  node* head = Enter(io, Link::kAtHead, false, &count);
  // The records typed are kept even when they cannot be sorted; then no line
  // names the first of a number, which the sort was to decide.
  if (!order(head)) {
    io.Line(text::kSortNoMemory);
  } else if (StatusWanted(io)) {
    TellSameSorted(io, head);
  }
  SayBuilt(io, count);
  return head;
}

void ReplaceList(node*& head, node* fresh) {
  // The old nodes are freed first, so `fresh` must share none with them.
  DeleteWhole(head);
  head = fresh;
}
