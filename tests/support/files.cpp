/*
 * Writes, reads and lists the files the tests work on, and builds a committed journal by running a
 * session with injected faults. That fixture saves the students file, puts its own in place, and
 * restores the old state once the journal is read.
 */
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/faults.h"
#include "support/session.h"

void PutFile(const std::string& path, const std::string& bytes) {
  // The unnamed stream closes at the end of the statement, so the bytes are out before the return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void WaitPastTheStampsResolution() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

std::optional<std::string> GetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string ListDir() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& n : names) all += n + " ";
  return all;
}

std::string CommittedJournal(const std::string& students, const std::string& list) {
  // Nullopt means there was no file; the end then removes the one made here.
  const std::optional<std::string> before = GetFile(kTxt);
  PutFile(kTxt, students);
  {
    // The first write to the file fails, and so does removing the journal
    // that the append gives up: it stays, committed, with the file
    // untouched.
    InjectFaults stop;
    stop.Fail("write students");
    stop.Fail("remove journal");
    RunSession(list + "8 2 0");
  }
  std::optional<std::string> journal = GetFile(kJournal);
  // These checks do not stop the function, so the cleanup below runs even when they fail.
  EXPECT_TRUE(journal.has_value()) << "no journal was left";
  EXPECT_TRUE(GetFile(kTxt) == students) << "the file changed";
  std::remove(kJournal);
  if (before) {
    PutFile(kTxt, *before);
  } else {
    std::remove(kTxt);
  }
  return journal.value_or("");
}
