#include "list/digest.h"

#include <cstring>

#include "base/mix.h"

uint64_t RecordHash(const node& r) {
  uint32_t score;
  std::memcpy(&score, &r.score, sizeof score);
  uint64_t h = Mix64((uint64_t{static_cast<uint32_t>(r.id)} << 32) | static_cast<uint32_t>(r.sex));
  h = Mix64(h ^ ((uint64_t{static_cast<uint32_t>(r.age)} << 32) | score));
  // What follows the name's zero is no part of it.
  const std::size_t len = strnlen(r.name, kNameSize);
  for (std::size_t i = 0; i < len; i += 8) {
    uint64_t word = 0;
    for (std::size_t k = 0; k < 8 && i + k < len; ++k) {
      word |= uint64_t{static_cast<unsigned char>(r.name[i + k])} << (8 * k);
    }
    h = Mix64(h ^ word);
  }
  return h;
}

uint64_t RecordsDigest(const node* head) {
  // A sum of the records' hashes: the order does not count, repeats do.
  uint64_t sum = 0;
  for (const node* r = head; r != nullptr; r = r->next) sum += RecordHash(*r);
  return sum;
}
