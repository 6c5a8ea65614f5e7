// student-records: keeps a list of student records and manages it through
// numbered menus on the console.
#include <unistd.h>

#include "console/console.h"
#include "menu/menu.h"
#include "text/charset.h"

int main() {
  ChooseTextsFor(STDOUT_FILENO);
  Console io(STDIN_FILENO, STDOUT_FILENO);
  return RunMenu(io);
}
