#include "list/order.h"

#include <algorithm>
#include <cstring>

void order(node* head) {
  for (node* p = head; p != nullptr && p->next != nullptr; p = p->next) {
    for (node* q = p->next; q != nullptr; q = q->next) {
      if (p->id > q->id) {
        node t;
        CopyPayload(t, *p);
        CopyPayload(*p, *q);
        CopyPayload(*q, t);
      }
    }
  }
}

void SortCommand(Session& s) { order(s.head); }
