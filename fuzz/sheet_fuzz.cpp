// Fuzzes the reading of a spreadsheet's CSV.  A refusal leaves no record
// behind.  A file that reads writes a sheet that reads again into records
// whose record rows are the same, and that writes the same bytes again.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "list/row.h"
#include "sheet/read_sheet.h"
#include "sheet/write_sheet.h"

namespace {

// The stream closes on return, so the bytes are flushed before Read opens the file.
void Put(const char* path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The callback WriteSheet is given: `out` is the string that Written passes, and each piece goes
// on its end.
bool Append(void* out, const char* bytes, std::size_t n) {
  static_cast<std::string*>(out)->append(bytes, n);
  return true;
}

// The caller owns the returned list and gives it to FreeList; after a fault it is null, or the run
// has aborted.
node* Read(const char* path, SheetReading* reading) {
  os::File file;
  if (!file.Open(path, os::Mode::kRead, os::Role::kStudents)) abort();
  node* head = nullptr;
  *reading = ReadSheet(file, &head);
  if (reading->fault != SheetFault::kNone && head != nullptr) abort();
  return head;
}

std::string Written(const node* head) {
  std::string out;
  if (WriteSheet(head, Append, &out).end != SheetWriting::End::kWritten) abort();
  return out;
}

// The list as text, so that two lists compare by their rows and not by node addresses.
std::string Rows(const node* head) {
  std::string rows;
  for (const node* r = head; r != nullptr; r = r->next) {
    char row[kMaxRow];
    rows.append(row, FormatRow(*r, row));
  }
  return rows;
}

}  // namespace

// mkdtemp makes a new directory for each process, so parallel runs do not overwrite each other's
// sheets.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (std::filesystem::temp_directory_path() / "students-fuzz-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Counted before anything is read, so that the check at the end finds nodes this input leaves
  // behind, whatever was alive before.
  const long live = LiveNodes();
  Put("sheet.csv", std::string(reinterpret_cast<const char*>(data), size));
  SheetReading first;
  node* head = Read("sheet.csv", &first);
  if (first.fault == SheetFault::kNone) {
    const std::string sheet = Written(head);
    Put("back.csv", sheet);
    SheetReading again;
    node* back = Read("back.csv", &again);
    if (again.fault != SheetFault::kNone || Rows(back) != Rows(head)) abort();
    if (Written(back) != sheet) abort();
    FreeList(back);
  }
  FreeList(head);
  if (LiveNodes() != live) abort();
  return 0;
}
