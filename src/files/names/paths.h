// The two files of the program's persistent state, in the working directory,
// and the paths built from them.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "os/os.h"

// Loaded from, appended to and emptied: the students' records.
inline constexpr char kStudentsFile[] = "Student_information.txt";
// Rewritten whole with the current list; never read.
inline constexpr char kExportFile[] = "Student_information.csv";

using os::BaseNameOf;

// A path built in place, without the heap, up to the length a system takes.
struct Path {
  static constexpr std::size_t kCapacity = 4096;
  char text[kCapacity] = "";

  const char* c_str() const { return text; }
  std::size_t size() const { return std::strlen(text); }
  // The directory part of `path` ("." for a bare name).
  bool DirectoryOf(const char* path) { return os::DirectoryOf(path, text, kCapacity); }
  // The file `name` in directory `dir`: the name alone for the working
  // directory ("."), as the program names its files there.
  bool In(const char* dir, std::string_view name) {
    if (dir[0] == '.' && dir[1] == '\0') return Join("", name);
    return Join(dir, "/") && Join(text, name);
  }
  // `path` followed by `tail`; false when it does not fit.
  bool Join(const char* path, std::string_view tail) {
    const std::size_t n = std::strlen(path);
    if (n + tail.size() + 1 > kCapacity) return false;
    std::memmove(text, path, n);
    std::memcpy(text + n, tail.data(), tail.size());
    text[n + tail.size()] = '\0';
    return true;
  }
};

// The path of the file kept beside `file` under its name and `suffix` (the
// journal "-journal", the lock "-lock").  Where that last name would be
// longer than file systems take (255 bytes), its first bytes, '~', sixteen
// hexadecimal digits of a hash of the whole name and `suffix` instead, so
// that a long name still has a companion of its own.  False when the path
// does not fit.
bool CompanionOf(const char* file, std::string_view suffix, Path* out);
