#include "list/node.h"

#include <new>

#include "base/heap.h"

node* NewNode() {
  void* p = heap::Allocate(sizeof(node));
  if (p == nullptr) return nullptr;
  return new (p) node{};
}

void FreeNode(node* r) { heap::Release(r); }
