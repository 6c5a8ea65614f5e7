#include "menu/menu.h"

#include <cstdint>
#include <span>

#include "files/export_file.h"
#include "files/students_file.h"
#include "list/build.h"
#include "list/delete.h"
#include "list/insert.h"
#include "list/order.h"
#include "list/query.h"
#include "menu/session.h"
#include "stats/stats.h"

namespace {

struct Choice {
  int32_t number;
  Command run;
};

struct Submenu {
  text::Id menu;
  text::Id prompt;
  std::span<const Choice> choices;  // numbers not listed do nothing
};

struct MainChoice {
  int32_t number;
  bool needs_list;         // the no-list guard runs first
  Command run;             // either a command ...
  const Submenu* submenu;  // ... or a submenu
};

void ShowMainMenu(Session& s) { s.io.Line(text::kMainMenu); }
void Quit(Session& s) { s.quit = true; }

constexpr Choice kBuildChoices[] = {
    {1, BuildHeadCommand},
    {2, BuildTailCommand},
    {3, BuildOrderedCommand},
    {4, LoadCommand},
};
constexpr Submenu kBuildMenu = {text::kBuildMenu, text::kBuildPrompt, kBuildChoices};

constexpr Choice kInsertChoices[] = {
    {1, InsertAtCommand},
    {2, InsertInOrderCommand},
};
constexpr Submenu kInsertMenu = {text::kInsertMenu, text::kSubPrompt, kInsertChoices};

constexpr Choice kDeleteChoices[] = {
    {1, DeleteAtCommand},
    {2, DeleteByIdCommand},
};
constexpr Submenu kDeleteMenu = {text::kDeleteMenu, text::kSubPrompt, kDeleteChoices};

constexpr Choice kStatsChoices[] = {
    {1, PopulationCommand},
    {2, AverageAndMaxCommand},
    {3, NotPassCommand},
};
constexpr Submenu kStatsMenu = {text::kStatsMenu, text::kSubPrompt, kStatsChoices};

constexpr Choice kFileChoices[] = {
    {1, ExportCommand},
    {2, AppendCommand},
    {3, ClearCommand},
};
constexpr Submenu kFileMenu = {text::kFileMenu, text::kSubPrompt, kFileChoices};

constexpr MainChoice kMainChoices[] = {
    {-1, false, ShowMainMenu, nullptr},   // not listed: the menu again
    {0, false, Quit, nullptr},            // end the program
    {1, false, nullptr, &kBuildMenu},     // build a list
    {2, false, PrintCommand, nullptr},    // print it
    {3, false, nullptr, &kInsertMenu},    // insert a record
    {4, true, nullptr, &kDeleteMenu},     // delete a record
    {5, true, FindCommand, nullptr},      // find a record by student number
    {6, true, nullptr, &kStatsMenu},      // statistics
    {7, false, DestroyCommand, nullptr},  // destroy the list
    {8, false, nullptr, &kFileMenu},      // write the list to the files
    {9, false, SortCommand, nullptr},     // not listed: sort by student number
};

// Writes the submenu and its prompt, reads the choice and runs it; the main
// prompt follows whatever was chosen.
void RunSubmenu(Session& s, const Submenu& m) {
  s.io.Line(m.menu);
  if (!AskInt(s.io, m.prompt, Echo::kNewline, &s.m2)) return;
  for (const Choice& c : m.choices) {
    if (c.number == s.m2) {
      c.run(s);
      return;
    }
  }
}

void Serve(Session& s) {
  for (const MainChoice& c : kMainChoices) {
    if (c.number != s.m1) continue;
    if (c.needs_list && s.head == nullptr) {
      s.io.Line(text::kNoList);
    } else if (c.submenu != nullptr) {
      RunSubmenu(s, *c.submenu);
    } else {
      c.run(s);
    }
    return;
  }
}

}  // namespace

int RunMenu(Console& io) {
  Session s(io);
  RecoverAtStart(io);
  io.Line(text::kMainMenu);
  while (!s.quit && AskInt(io, text::kMainPrompt, Echo::kNewline, &s.m1)) {
    Serve(s);
    if (io.ended) break;
  }
  // The end of the input ends the session as choice 0 does, line break included.
  if (io.ended) io.out.Put('\n');
  DeleteWhole(s.head);
  io.out.Flush();
  return 0;
}
