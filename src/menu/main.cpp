// student-records: keeps a list of student records and manages it through
// numbered menus on the console.
#include "console/standard.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "os/os.h"

int main(int argc, char** argv) {
  os::PrepareProcess();
  if (argc > 1) return RunOptions(argc, argv);
  // A session whose output was lost (a full disk under a redirect) still
  // carries out every command it was given, then says so in its status.
  Console& io = StandardConsole();
  return FinishStandardOutput(io.out, RunMenu(io));
}
