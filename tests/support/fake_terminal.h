// A terminal made of memory: what is typed comes out a few bytes at a time
// (splitting characters), and what is written to it is kept.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

struct FakeTerminal {
  std::string typed;
  std::size_t at = 0;
  std::size_t chunk = 3;  // bytes a read gives at most
  std::string screen;

  // An Input::Source and an Output::Sink; `self` is the FakeTerminal.
  static long Read(void* self, char* buf, std::size_t n) {
    auto* t = static_cast<FakeTerminal*>(self);
    n = std::min({n, t->chunk, t->typed.size() - t->at});
    std::memcpy(buf, t->typed.data() + t->at, n);
    t->at += n;
    return static_cast<long>(n);
  }
  static bool Write(void* self, const char* buf, std::size_t n) {
    static_cast<FakeTerminal*>(self)->screen.append(buf, n);
    return true;
  }
};
