// The game state that decides what each frame does. Every module writes game_state
// directly; there is no transition function.
#pragma once
#include <cstdint>

enum GameState : uint32_t { MENU = 0, PLAY = 1, WIN = 2, LOSE = 3, BASE = 4, WORLD = 5, WMENU = 6, FAC = 7 };

extern uint32_t game_state;  // a GameState

// The state's name for the log lines ("MENU" ... "FAC"); the value is masked with 7.
const char* game_state_name(uint32_t state);
