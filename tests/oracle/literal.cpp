/*
 * Sorts, loads and frees linked lists of records by plain node-by-node walks. A list built by
 * LiteralLoad can be ordered in place and is released with LiteralDeleteWhole.
 */
#include "oracle/literal.h"

#include <cstdlib>

void LiteralOrder(node* head) {
  node* t = static_cast<node*>(std::malloc(sizeof(node)));
  for (node* p = head; p != nullptr && p->next != nullptr; p = p->next) {
    for (node* q = p->next; q != nullptr; q = q->next) {
      // Swaps the contents field by field and leaves the links alone, so `head` stays valid.
      if (p->id > q->id) {
        t->id = p->id;
        t->sex = p->sex;
        t->age = p->age;
        t->score = p->score;
        p->id = q->id;
        p->sex = q->sex;
        p->age = q->age;
        p->score = q->score;
        q->id = t->id;
        q->sex = t->sex;
        q->age = t->age;
        q->score = t->score;
        for (int i = 0; i < 20; ++i) {
          t->name[i] = p->name[i];
          p->name[i] = q->name[i];
          q->name[i] = t->name[i];
        }
      }
    }
  }
  std::free(t);
}

node* LiteralLoad(std::FILE* file) {
  // Reads one byte to detect an empty file; rewind then gives it back.
  if (std::fgetc(file) == EOF) return nullptr;
  std::rewind(file);
  node* head = nullptr;
  node* rear = nullptr;
  while (!std::feof(file)) {
    node* r = NewNode();
    // The closing "\n" skips white space after the score, so feof becomes true after the last
    // record.
    if (std::fscanf(file, "%d%19s %d%d%f\n", &r->id, r->name, &r->sex, &r->age, &r->score) == EOF) {
      FreeNode(r);
      break;
    }
    (head == nullptr ? head : rear->next) = r;
    rear = r;
  }
  return head;
}

namespace {

// Releases the last record of a list of at least two.
void DeleteLast(node* head) {
  node* before = head;
  node* last = head->next;
  while (last->next != nullptr) {
    before = last;
    last = last->next;
  }
  FreeNode(last);
  before->next = nullptr;
}

}  // namespace

void LiteralDeleteWhole(node* head) {
  if (head == nullptr) return;
  // DeleteLast needs two records, so the final two are freed here.
  if (head->next != nullptr) {
    while (head->next->next != nullptr) DeleteLast(head);
    FreeNode(head->next);
  }
  FreeNode(head);
}
