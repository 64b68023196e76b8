// What every test starts from (game_reset.cpp runs it before each test): the game's subsystems
// reset by their own resets, the platform's test seams put back.
#pragma once
#include <cstdint>

// Runs first: a radio voice bank loader an earlier case left running is waited for, and the case
// fails, naming it, when it has not ended within game_reset_loader_wait_ms.
void game_reset_for_test();
extern int32_t game_reset_loader_wait_ms;
