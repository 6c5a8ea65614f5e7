/*
 * Answers the os layer's calls for the one live InjectFaults, reached through `current`. Hook
 * names the call by kind and role, records it, runs an action waiting for it, hands out a fixed
 * number if one is left, then goes through the rules. It returns 0, or the error of the rule that
 * is due.
 */
#include "support/faults.h"

#include <algorithm>
#include <utility>

namespace {

InjectFaults* current = nullptr;

// A console write is named "write" too, so only the role tells it from a file's.
const char* Kind(os::Call call) {
  switch (call) {
    case os::Call::kOpen:
      return "open";
    case os::Call::kRead:
      return "read";
    case os::Call::kWrite:
      return "write";
    case os::Call::kSync:
      return "sync";
    case os::Call::kTruncate:
      return "truncate";
    case os::Call::kLock:
      return "lock";
    case os::Call::kClose:
      return "close";
    case os::Call::kRemove:
      return "remove";
    case os::Call::kReplace:
      return "replace";
    case os::Call::kSyncDir:
      return "syncdir";
    case os::Call::kLink:
      return "link";
    case os::Call::kRandom:
      return "random";
    case os::Call::kConsoleWrite:
      return "write";
    case os::Call::kInfo:
      return "info";
    case os::Call::kStat:
      return "stat";
    case os::Call::kReadLink:
      return "readlink";
    case os::Call::kSetOwner:
      return "chown";
    case os::Call::kSetMode:
      return "chmod";
    case os::Call::kSeek:
      return "seek";
    case os::Call::kList:
      return "list";
    case os::Call::kRefresh:
      return "refresh";
    case os::Call::kMark:
      return "mark";
  }
  return "?";
}

}  // namespace

int Hook(os::Call call, os::Role role, std::size_t* bytes) {
  std::string name = std::string(Kind(call)) + " " + os::RoleName(role);
  current->calls.push_back(name);
  for (auto& [at, act] : current->before_) {
    // Emptied before it runs, so the action happens once, even if it makes calls of the same name
    // that come back here.
    if (at == name && act) std::exchange(act, nullptr)();
  }
  if (call == os::Call::kRandom && current->drawn_ < current->draws_.size()) {
    *bytes = static_cast<std::size_t>(current->draws_[current->drawn_++]);
  }
  for (InjectFaults::Rule& r : current->rules_) {
    if (r.name != name) continue;
    if (r.bytes > 0 && *bytes > r.bytes) *bytes = r.bytes;
    // Shorten stores nth 0 and so never fails a call. With nth 2, `seen` goes 1, 2, 3: only the
    // second match fails.
    if (r.nth > 0 && ++r.seen == r.nth) return r.error;
  }
  return 0;
}

InjectFaults::InjectFaults() {
  // Set before the hook goes in, and cleared after it comes out, since Hook uses it unchecked.
  current = this;
  os::SetFaultHook(Hook);
}

InjectFaults::~InjectFaults() {
  os::SetFaultHook(nullptr);
  current = nullptr;
}

void InjectFaults::Fail(const std::string& name, long nth, int error) {
  rules_.push_back({name, nth, error, 0});
}

void InjectFaults::Before(const std::string& name, std::function<void()> act) {
  before_.emplace_back(name, std::move(act));
}

void InjectFaults::Shorten(const std::string& name, std::size_t bytes) {
  rules_.push_back({name, 0, 0, bytes});
}

long CountCalls(const std::vector<std::string>& calls, const std::string& name,
                const std::string& until) {
  long n = 0;
  for (const std::string& c : calls) {
    // The call that matches `until` is not counted, even when it is also `name`.
    if (!until.empty() && c == until) break;
    if (c == name) ++n;
  }
  return n;
}

void InjectFaults::Draw(std::vector<uint64_t> numbers) {
  draws_ = std::move(numbers);
  drawn_ = 0;
}
