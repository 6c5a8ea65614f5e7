// A session typed in turns, with something done between them (a file
// changed by another program, a record of calls cleared): each turn's
// `before` runs when the program first asks for that turn's text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "menu/menu.h"

struct Turns {
  struct Turn {
    std::function<void()> before;
    std::string text;
  };
  std::vector<Turn> turns;
  std::string screen;

  // Runs the whole session in-process.
  void Run() {
    Console io(Read, this, Write, this);
    RunMenu(io);
  }

 private:
  static long Read(void* self, char* buf, std::size_t n) {
    auto* t = static_cast<Turns*>(self);
    while (t->at_ < t->turns.size() && t->pos_ == t->turns[t->at_].text.size()) {
      ++t->at_;
      t->pos_ = 0;
      t->begun_ = false;
    }
    if (t->at_ == t->turns.size()) return 0;
    Turn& turn = t->turns[t->at_];
    if (!t->begun_) {
      t->begun_ = true;
      if (turn.before) turn.before();
    }
    n = std::min(n, turn.text.size() - t->pos_);
    std::memcpy(buf, turn.text.data() + t->pos_, n);
    t->pos_ += n;
    return static_cast<long>(n);
  }
  static bool Write(void* self, const char* buf, std::size_t n) {
    static_cast<Turns*>(self)->screen.append(buf, n);
    return true;
  }

  std::size_t at_ = 0;
  std::size_t pos_ = 0;
  bool begun_ = false;
};
