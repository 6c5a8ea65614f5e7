/*
 * Watches a running program from outside, through /proc and the files it leaves, so that a test
 * can time a kill and judge what remains. WaitFor polls a condition while the process lives, and
 * TempSize can serve as such a condition by measuring a file through the process's own
 * descriptors. The fixture keeps input files out of the directory being judged.
 */
#include "support/survival.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/files.h"
#include "support/rows.h"

std::string Rows(int first, int last) {
  std::string rows;
  for (int id = first; id <= last; ++id) rows += Row(id);
  return rows;
}

long Size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

int Runs(int fallback) {
  const char* v = std::getenv("STUDENTS_KILLS");
  return v != nullptr ? std::atoi(v) : fallback;
}

namespace {

// Whether `pid` has ended (and waits to be reaped).
bool Ended(pid_t pid) {
  // The third field is the state, Z for a zombie; an entry that cannot be read counts as ended
  // too.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string id, name, state;
  stat >> id >> name >> state;
  return !stat || state == "Z";
}

}  // namespace

bool WaitFor(const std::function<bool()>& ready, pid_t pid) {
  using Clock = std::chrono::steady_clock;
  for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
    if (ready()) return true;
    // Asks once more, since the condition may have come true between the first check and the end
    // of the process.
    if (Ended(pid)) return ready();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

long TempSize(pid_t pid, const std::string& dir) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  DIR* d = opendir(fds.c_str());
  if (d == nullptr) return -1;
  long size = -1;
  while (dirent* e = readdir(d)) {
    const std::string fd = fds + e->d_name;
    char target[4096];
    ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string name(target, static_cast<std::size_t>(n));
    // The slash keeps out a sibling whose name merely begins with that of `dir`.
    if (name.rfind(dir + "/", 0) != 0) continue;
    const std::string base = name.substr(dir.size() + 1);
    if (base == kTxt || base == kCsv) continue;
    // Goes through the descriptor's link, not the name, so a file without a name still has a size.
    size = Size(fd.c_str());
    break;
  }
  closedir(d);
  return size;
}

bool ExportAndAtMostALeftover(const std::string& listing) {
  std::string alone = std::string(kCsv) + " ";
  // The lock file of the export killed, which the next start or export
  // removes.
  const std::string lock = std::string(kCsv) + "-lock ";
  // Each name in the listing is followed by a space, so a lock file directly after the export file
  // becomes part of the accepted beginning.
  if (listing.rfind(alone + lock, 0) == 0) alone += lock;
  if (listing == alone) return true;
  const std::string temp = std::string(kCsv) + ".tmp";
  // The first space after the accepted beginning must be the last byte, which allows one temporary
  // name and nothing after it.
  return listing.rfind(alone + temp, 0) == 0 &&
         listing.find(' ', alone.size()) == listing.size() - 1;
}

std::string Survival::InputFile(const std::string& input) {
  // Appends to the directory's own path, giving siblings such as `dir_`.input0 and then .input1.
  std::string path = dir_ + ".input" + std::to_string(inputs_.size());
  PutFile(path, input);
  inputs_.push_back(path);
  return path;
}

void Survival::TearDown() {
  // These lie outside the directory, so removing it would not take them along.
  for (const std::string& p : inputs_) std::remove(p.c_str());
  InTempDir::TearDown();
}
