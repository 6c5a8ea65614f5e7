#include "menu/menu.h"

#include <cstdint>
#include <span>

#include "console/status.h"
#include "files/export_file.h"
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

// The commands, each handed what it uses of the session.
void ShowMainMenu(Session& s) { s.io.Line(text::kMainMenu); }

// Says what a quit would lose, if anything, in one status line ending in
// `ending`; true when it said so.
bool TellUnsaved(Session& s, text::Id ending) {
  if (!StatusWanted(s.io)) return false;
  const SavedRecords::Unsaved u = s.saved.Compare(s.head);
  if (!u.any) return false;
  if (!u.named || (u.records == 0 && u.gone == 0)) {
    SayStatus(s.io, {text::kStatusUnsaved, ending}, {});
    return true;
  }
  const auto records = static_cast<long long>(u.records);
  const auto gone = static_cast<long long>(u.gone);
  const StatusArg named = StatusArg::Numbers(u.first, u.records);
  if (u.records == 0) {
    SayStatus(s.io, {text::kUnsavedOnlyGone, ending}, {gone});
  } else if (u.gone == 0) {
    SayStatus(s.io, {text::kUnsavedRecords, ending}, {records, named});
  } else {
    SayStatus(s.io, {text::kUnsavedRecords, text::kUnsavedAlsoGone, ending},
              {records, named, gone});
  }
  return true;
}

// A person typing who would lose records is asked once: a second 0 at once
// ends the program.  Input that is not typed ends at the first, as ever.
void Quit(Session& s) {
  if (s.io.typed && !s.quit_asked && TellUnsaved(s, text::kQuitAgain)) {
    s.quit_asked = true;
    return;
  }
  s.quit = true;
}
void BuildHead(Session& s) { ReplaceList(s.head, CreateListF(s.io)); }
void BuildTail(Session& s) { ReplaceList(s.head, CreateListR(s.io)); }
void BuildOrdered(Session& s) { ReplaceList(s.head, CreateListO(s.io)); }
void Load(Session& s) {
  ReplaceList(s.head, ReadFile(s.io));
  if (StatusWanted(s.io)) s.saved.Take(s.head);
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
// After an append the file holds the records it wrote and those it found
// there as they are; not one whose number it holds with another record,
// nor a repeat of a number, which it skipped.
void Append(Session& s) {
  SkippedRows skipped;
  if (AddFile(s.io, s.head, s.files, &skipped) && StatusWanted(s.io)) s.saved.Take(s.head, skipped);
}
// Once the file is empty, a list with records holds what no file does.
void Clear(Session& s) {
  if (DeleteFile(s.io, s.files)) s.saved.Clear();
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
  // Only a 0 right after the question ends the program.
  if (s.m1 != 0) s.quit_asked = false;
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
  // removes or alters one is, until the file holds the list as it is.  A
  // person who was asked and quit knows already.
  const bool told = s.quit && s.quit_asked;
  if (StatusWanted(io) && !told && s.saved.Changed(s.head)) SayStatus(io, text::kStatusUnsaved, {});
  DeleteWhole(s.head);
  io.out.Flush();
  return 0;
}
