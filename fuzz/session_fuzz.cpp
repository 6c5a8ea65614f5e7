// Fuzzes whole sessions: any students file, any typed input.  The session
// must end (the input always does), and the sanitizers watch memory.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "menu/menu.h"
#include "split.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The file commands work in the current directory.
  std::string dir = (std::filesystem::temp_directory_path() / "students-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzCase c = Split(data, size);
  std::remove("Student_information.txt");
  std::remove("Student_information.csv");
  if (c.students) {
    std::ofstream("Student_information.txt", std::ios::binary) << *c.students;
  }
  Console io(c.typed);
  // As at a terminal: the status lines are worked out and written too.
  Output status;
  io.status = &status;
  if (RunMenu(io) != 0) abort();
  return 0;
}
