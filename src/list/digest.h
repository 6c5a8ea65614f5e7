// A list's records as one number, for telling whether they have changed.
#pragma once

#include <cstdint>

#include "list/node.h"

// A number shared by lists that hold the same records (every field but
// `next`: the name up to its zero, the numbers, the score's bits), each as
// often, in any order; lists that hold other records almost never share it.
// 0 for the empty list.  One walk of the list.
uint64_t RecordsDigest(const node* head);

// One record's part of the digest: the digest is the sum of its records'.
uint64_t RecordHash(const node& r);
