// Start-up, the frame loop and shutdown. Until the window and the loop are in place the
// program starts and ends cleanly.
#include "app/app_main.h"

int32_t app_main() { return 0; }
