#include "menu/menu.h"

#include <cstdint>
#include <span>

#include "console/status.h"
#include "files/export_file.h"
#include "files/numbers/kept_numbers.h"
#include "files/students_file.h"
#include "list/build.h"
#include "list/delete.h"
#include "list/digest.h"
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

// The list as it is now is what the students file holds: loaded from it,
// or saved to it.
void ListSaved(Session& s) {
  if (StatusWanted(s.io)) s.saved_records = RecordsDigest(s.head);
}

// The commands, each handed what it uses of the session.
void ShowMainMenu(Session& s) { s.io.Line(text::kMainMenu); }
void Quit(Session& s) { s.quit = true; }
void BuildHead(Session& s) { ReplaceList(s.head, CreateListF(s.io)); }
void BuildTail(Session& s) { ReplaceList(s.head, CreateListR(s.io)); }
void BuildOrdered(Session& s) { ReplaceList(s.head, CreateListO(s.io)); }
void Load(Session& s) {
  ReplaceList(s.head, ReadFile(s.io));
  ListSaved(s);
}
void Print(Session& s) { PrintList(s.io, s.head); }
void InsertAt(Session& s) { InsertAtCommand(s.io, s.head); }
void InsertInOrder(Session& s) { InsertInOrderCommand(s.io, s.head); }
void DeleteAt(Session& s) { DeleteAtCommand(s.io, s.head); }
void DeleteById(Session& s) { DeleteByIdCommand(s.io, s.head); }
void Find(Session& s) { FindCommand(s.io, s.head); }
void Count(Session& s) { PopulationCommand(s.io, s.head); }
void AverageAndMax(Session& s) { AverageAndMaxCommand(s.io, s.head); }
void Failing(Session& s) { NotPassCommand(s.io, s.head); }
void Destroy(Session& s) { DestroyCommand(s.io, s.head); }
void Export(Session& s) { WriteFile(s.io, s.head); }
// An append after which the file holds every number of the list saves it:
// a record whose number was there already is skipped, and its status line
// says how to save the list as it is.
void Append(Session& s) {
  if (AddFile(s.io, s.head)) ListSaved(s);
}
// Once the file is empty, a list with records holds what no file does.
void Clear(Session& s) {
  if (DeleteFile(s.io)) s.saved_records = RecordsDigest(nullptr);
}
void Sort(Session& s) { SortCommand(s.io, s.head); }

constexpr Choice kBuildChoices[] = {
    {1, BuildHead},
    {2, BuildTail},
    {3, BuildOrdered},
    {4, Load},
};
constexpr Submenu kBuildMenu = {text::kBuildMenu, text::kBuildPrompt, kBuildChoices};

constexpr Choice kInsertChoices[] = {
    {1, InsertAt},
    {2, InsertInOrder},
};
constexpr Submenu kInsertMenu = {text::kInsertMenu, text::kSubPrompt, kInsertChoices};

constexpr Choice kDeleteChoices[] = {
    {1, DeleteAt},
    {2, DeleteById},
};
constexpr Submenu kDeleteMenu = {text::kDeleteMenu, text::kSubPrompt, kDeleteChoices};

constexpr Choice kStatsChoices[] = {
    {1, Count},
    {2, AverageAndMax},
    {3, Failing},
};
constexpr Submenu kStatsMenu = {text::kStatsMenu, text::kSubPrompt, kStatsChoices};

constexpr Choice kFileChoices[] = {
    {1, Export},
    {2, Append},
    {3, Clear},
};
constexpr Submenu kFileMenu = {text::kFileMenu, text::kSubPrompt, kFileChoices};

constexpr MainChoice kMainChoices[] = {
    {-1, false, ShowMainMenu, nullptr},  // not listed: the menu again
    {0, false, Quit, nullptr},           // end the program
    {1, false, nullptr, &kBuildMenu},    // build a list
    {2, false, Print, nullptr},          // print it
    {3, false, nullptr, &kInsertMenu},   // insert a record
    {4, true, nullptr, &kDeleteMenu},    // delete a record
    {5, true, Find, nullptr},            // find a record by student number
    {6, true, nullptr, &kStatsMenu},     // statistics
    {7, false, Destroy, nullptr},        // destroy the list
    {8, false, nullptr, &kFileMenu},     // write the list to the files
    {9, false, Sort, nullptr},           // not listed: sort by student number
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
  // A number that does nothing: the person at the terminal learns the choices.
  SayStatus(s.io, text::kStatusNoSuchChoice, {static_cast<long long>(s.m1)});
}

}  // namespace

int RunMenu(Console& io) {
  Session s(io);
  RecoverAtStart(io);
  RecoverExportAtStart(io);
  io.Line(text::kMainMenu);
  while (!s.quit && AskInt(io, text::kMainPrompt, Echo::kNewline, &s.m1)) {
    Serve(s);
    if (io.ended) break;
  }
  // The end of the input ends the session as choice 0 does, line break included.
  if (io.ended) io.out.Put('\n');
  // A sort changes no record, so it is no change; anything that adds,
  // removes or alters one is, until the list is as it was saved again.
  if (StatusWanted(io) && RecordsDigest(s.head) != s.saved_records) {
    SayStatus(io, text::kStatusUnsaved, {});
  }
  DeleteWhole(s.head);
  known::Forget();
  io.out.Flush();
  return 0;
}
