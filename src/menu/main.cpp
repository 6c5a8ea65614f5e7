// student-records: keeps a list of student records and manages it through
// numbered menus on the console.
#include "console/console.h"
#include "menu/menu.h"
#include "os/os.h"
#include "text/charset.h"

namespace {

long ReadStandardInput(void*, char* buf, std::size_t n) {
  return os::ReadStream(os::Stream::kIn, buf, n);
}
bool WriteStandardOutput(void*, const char* buf, std::size_t n) {
  return os::WriteStream(os::Stream::kOut, buf, n);
}

}  // namespace

int main() {
  os::PrepareProcess();
  ChooseTexts();
  static Console io(ReadStandardInput, nullptr, WriteStandardOutput, nullptr);
  return RunMenu(io);
}
