// Fuzz inputs that carry a students file and a session: the bytes before the
// first "\n===\n" are the students file (none: no file), the rest is typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct FuzzCase {
  std::optional<std::string_view> students;
  std::string_view typed;
};

inline FuzzCase Split(const uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::size_t at = all.find("\n===\n");
  if (at == std::string_view::npos) return {std::nullopt, all};
  return {all.substr(0, at), all.substr(at + 5)};
}
