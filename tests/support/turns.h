// A session typed in turns, with something done between them (a file
// changed by another program, a record of calls cleared): each turn's
// `before` runs when the program first asks for that turn's text.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "menu/menu.h"
#include "support/faults.h"
#include "support/files.h"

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

// What an append after a load met: `loaded` is loaded as the students file,
// 7 inserted in front of the list, `change` run (another program at work on
// the file, or nothing), and the list appended.
struct AfterAppend {
  std::optional<std::string> file;
  std::string screen;
  bool read_again;  // the append read more of the file than its last byte
};

inline AfterAppend AppendAfterLoad(const std::string& loaded, const std::function<void()>& change) {
  PutFile(kTxt, loaded);
  WaitPastTheStampsResolution();
  InjectFaults faults;
  Turns session;
  session.turns = {{nullptr, "1 4 3 1 7 N 1 20 80 1\n"},
                   {[&] {
                      if (change) change();
                      faults.calls.clear();
                    },
                    "8 2 0\n"}};
  session.Run();
  // What the append read to decide, before its rows: reading the rows back
  // once written is no reading of the file's numbers.
  return {GetFile(kTxt), session.screen,
          CountCalls(faults.calls, "read students", "write journal") > 1};
}
