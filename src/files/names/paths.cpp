#include "files/names/paths.h"

#include <cstdint>

#include "charset/utf8.h"

namespace {

// The longest name of one file that file systems take, in bytes.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kHashDigits = 16;

uint64_t NameHash(std::string_view name) {
  // FNV-1a: names are short, and only need to differ from each other.
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return h;
}

}  // namespace

bool CompanionOf(const char* file, std::string_view suffix, Path* out) {
  const char* base = BaseNameOf(file);
  const std::string_view name(base);
  if (name.size() + suffix.size() <= kLongestName) return out->Join(file, suffix);
  // The start of the name, cut before a byte that continues a UTF-8
  // character, so that what is shown of it stays readable.
  const std::size_t keep =
      charset::Utf8CharacterStart(base, kLongestName - suffix.size() - 1 - kHashDigits);
  char tail[1 + kHashDigits];
  tail[0] = '~';
  const uint64_t h = NameHash(name);
  for (std::size_t i = 0; i < kHashDigits; ++i) {
    tail[1 + i] = "0123456789abcdef"[(h >> (60 - 4 * i)) & 15];
  }
  const std::size_t dir = static_cast<std::size_t>(base - file);
  const std::size_t n = dir + keep;
  if (n + sizeof tail + suffix.size() + 1 > Path::kCapacity) return false;
  std::memmove(out->text, file, n);
  std::memcpy(out->text + n, tail, sizeof tail);
  std::memcpy(out->text + n + sizeof tail, suffix.data(), suffix.size());
  out->text[n + sizeof tail + suffix.size()] = '\0';
  return true;
}
