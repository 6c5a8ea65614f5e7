// Fuzzes the students file: loading it, appending a list to it, loading it
// again.  A file that loaded without complaint and took an append without
// complaint must load again without complaint, holding every record it held
// before.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "files/students_file.h"
#include "list/delete.h"
#include "list/query.h"

namespace {

node* ExtraRecord(node* head) {
  node* r = NewNode();
  if (r == nullptr) return head;
  r->id = 424242;
  r->name[0] = 'Z';
  r->next = head;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (std::filesystem::temp_directory_path() / "students-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    std::ofstream file("Student_information.txt", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Console first("");
  node* loaded = ExtraRecord(ReadFile(first));
  const int32_t before = Population(loaded);
  Console append("");
  FileMemory memory;
  SkippedRows skipped;
  AddFile(append, loaded, memory, &skipped);
  Console again("");
  node* reloaded = ReadFile(again);
  const bool clean = first.out.collected().empty() && append.out.collected().empty();
  if (clean && (!again.out.collected().empty() || Population(reloaded) < before)) abort();
  DeleteWhole(loaded);
  DeleteWhole(reloaded);
  return 0;
}
