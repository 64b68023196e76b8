// Start-up, the main loop and shutdown.
#pragma once
#include <cstdint>

// Runs the game from start-up to shutdown; the process exit code.
int32_t app_main();
