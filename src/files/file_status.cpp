/*
 * Turns the outcomes of file commands into status lines. Each function picks a text and hands
 * SayStatus the arguments in the order its "{}" places take them. Those that must first count the
 * list or split a path ask StatusWanted before doing so.
 */
#include "files/file_status.h"

#include <string_view>

#include "console/status.h"
#include "files/paths.h"
#include "list/query.h"

namespace {

long long Count(std::size_t n) { return static_cast<long long>(n); }

}  // namespace

void TellLoaded(Console& io, const char* path, std::size_t rows) {
  SayStatus(io, text::kStatusLoaded, {StatusArg::Path(path), Count(rows)});
}

void TellNotLoaded(Console& io, const char* path, bool missing) {
  if (!StatusWanted(io)) return;
  if (!missing) {
    SayStatus(io, text::kStatusNotRead, {StatusArg::Path(path)});
    return;
  }
  Path dir;
  // Without a directory to name, the line is dropped.
  if (!dir.DirectoryOf(path)) return;
  SayStatus(io, text::kStatusNotFound,
            {StatusArg::Path(dir.c_str()), std::string_view(BaseNameOf(path))});
}

void TellExported(Console& io, const char* path, const node* head) {
  if (!StatusWanted(io)) return;
  SayStatus(io, text::kStatusExported, {Count(Population(head)), StatusArg::Path(path)});
}

void TellAppended(Console& io, const char* path, const node* head, std::size_t appended) {
  if (!StatusWanted(io)) return;
  // With 10 in the list and 7 appended, skipped is 3. `appended` must not exceed the population,
  // or the unsigned subtraction wraps.
  const std::size_t skipped = static_cast<std::size_t>(Population(head)) - appended;
  if (skipped == 0) {
    SayStatus(io, text::kStatusAppended, {StatusArg::Path(path), Count(appended)});
  } else {
    SayStatus(io, text::kStatusAppendedSkipped,
              {StatusArg::Path(path), Count(appended), Count(skipped)});
  }
}

void TellCleared(Console& io, const char* path) {
  SayStatus(io, text::kStatusCleared, {StatusArg::Path(path)});
}
