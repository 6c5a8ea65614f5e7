// The student record and the list it forms.
//
// A list is a chain of records through `next`, known by its first record; the
// empty list is nullptr.  Positions count from 1 at the first record.  Every
// record is taken from the heap by itself with NewNode and belongs to the list
// it is linked into: whoever unlinks a record releases it with FreeNode, and
// an operation that fails leaves the list exactly as it was.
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

// A record with an empty name, zero numbers and no successor, or nullptr when
// the heap is exhausted.
node* NewNode();
void FreeNode(node* r);

// Releases every record of the list at `head`; when they are all the records
// there are, whole blocks go back without a visit to each.
void FreeList(node* head);

// Records made and not yet released (tests check that none leak).
long LiveNodes();

// Copies every field but `next`.
inline void CopyPayload(node& to, const node& from) {
  node* keep = to.next;
  to = from;
  to.next = keep;
}
