#include "list/delete.h"

void DeleteWhole(node* head) {
  while (head != nullptr) {
    node* next = head->next;
    FreeNode(head);
    head = next;
  }
}
