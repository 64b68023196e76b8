// The process entry: everything else starts in app_main. A copy of the game started by the
// crash report only shows the report's message box and ends.
#include "app/app_main.h"
#include "platform/plat.h"

int main() {
  if (plat_crash_box_run()) return 0;
  return app_main();
}
