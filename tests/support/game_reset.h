// What every test starts from (game_reset.cpp runs it before each test): the game's subsystems
// reset by their own resets, the platform's test seams put back.
#pragma once

void game_reset_for_test();
