// student-records: keeps a list of student records and manages it through
// numbered menus on the console.
#include "console/standard.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "os/os.h"

int main(int argc, char** argv) {
  os::PrepareProcess();
  if (argc > 1) return RunOptions(argc, argv);
  return RunMenu(StandardConsole());
}
