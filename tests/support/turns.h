// Sessions typed in turns, with the files changed between them.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "menu/menu.h"

// A session typed in turns: before a turn's text is read, its change to the
// files is made, as another program would make it between two commands.
struct Turns {
  struct Turn {
    std::function<void()> before;
    std::string text;
  };
  std::vector<Turn> turns;
  std::size_t at = 0;
  std::size_t pos = 0;
  bool started = false;
  std::string screen;

  static long Read(void* self, char* buf, std::size_t n) {
    auto* t = static_cast<Turns*>(self);
    if (!t->started || (t->at < t->turns.size() && t->pos == t->turns[t->at].text.size())) {
      if (t->started) ++t->at;
      t->started = true;
      t->pos = 0;
      if (t->at == t->turns.size()) return 0;
      if (t->turns[t->at].before) t->turns[t->at].before();
    }
    if (t->at == t->turns.size()) return 0;
    const std::string& text = t->turns[t->at].text;
    n = std::min(n, text.size() - t->pos);
    std::memcpy(buf, text.data() + t->pos, n);
    t->pos += n;
    return static_cast<long>(n);
  }
  static bool Write(void* self, const char* buf, std::size_t n) {
    static_cast<Turns*>(self)->screen.append(buf, n);
    return true;
  }
  void Run() {
    Console io(Read, this, Write, this);
    RunMenu(io);
  }
};
