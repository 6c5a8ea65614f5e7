/*
 * Builds the digits backwards from the end of a scratch buffer, then copies them out.
 */
#include "base/decimal.h"

#include <cstring>

std::size_t DecimalOf(long long n, char* out) {
  char tmp[24];
  char* end = tmp + sizeof tmp;
  char* p = end;
  // Negating as unsigned keeps LLONG_MIN from overflowing.
  unsigned long long m =
      n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  if (n < 0) *--p = '-';
  const std::size_t len = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, len);
  return len;
}
