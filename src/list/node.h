// The student record and the list it forms.
//
// A list is a chain of records through `next`, known by its first record; the
// empty list is nullptr.  Positions count from 1 at the first record.  Every
// record is taken by itself with NewNode, from the arena of the session (a
// RecordArena, below), and belongs to the list it is linked into: whoever
// unlinks a record releases it with FreeNode, and an operation that fails
// leaves the list exactly as it was.
#pragma once

#include <cstdint>

// The bytes of a name with its terminating zero: at most 19 of text.
inline constexpr int kNameSize = 20;

struct node {
  char name[kNameSize];  // one word, zero-terminated, bytes as typed (GBK)
  int32_t id;            // student number: the key; not unique
  int32_t sex;           // as typed; rows show its remainder by 2
  int32_t age;
  float score;  // below 60 fails
  node* next;
};

// Where records come from: blocks of 2 MiB carved into records, with a free
// list for records given back.  A record then costs its 48 bytes, a million
// of them fault in a few hundred pages, and a list that holds every record
// of the arena goes back block by block (all but one, kept for the next
// list).  Each session has its own (menu/session.h), which gives back every
// block when it ends; code outside a session takes records from one of the
// process's.
class RecordArena {
 public:
  RecordArena() = default;
  ~RecordArena();
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;

  // The records of this arena made and not yet released.
  long live() const { return live_; }

 private:
  friend node* NewNode();
  friend void FreeNode(node* r);
  friend void FreeList(node* head);

  void Carve(void* block);
  bool Grow();
  void ReleaseBlocks(bool all);

  void* blocks_ = nullptr;
  char* next_ = nullptr;  // the next record never handed out, in the newest block
  char* end_ = nullptr;
  node* free_ = nullptr;  // records given back, linked through `next`
  long live_ = 0;
};

// Makes `arena` the one that NewNode, FreeNode and FreeList take records from
// and give them back to while it lives; then the one before it again.
class ArenaInUse {
 public:
  explicit ArenaInUse(RecordArena& arena);
  ~ArenaInUse();
  ArenaInUse(const ArenaInUse&) = delete;
  ArenaInUse& operator=(const ArenaInUse&) = delete;

 private:
  RecordArena* before_;
};

// A record with an empty name, zero numbers and no successor, from the
// arena in use, or nullptr when the heap is exhausted.
node* NewNode();
void FreeNode(node* r);

// Releases every record of the list at `head`; when they are all the records
// of the arena, whole blocks go back without a visit to each.
void FreeList(node* head);

// Records made and not yet released, in every arena (tests check that none
// leak).
long LiveNodes();

// Copies every field but `next`.
inline void CopyPayload(node& to, const node& from) {
  node* keep = to.next;
  to = from;
  to.next = keep;
}
