// student-records: keeps a list of student records and manages it through
// numbered menus on the console.
#include "console/standard.h"
#include "menu/menu.h"
#include "os/os.h"

int main() {
  os::PrepareProcess();
  return RunMenu(StandardConsole());
}
