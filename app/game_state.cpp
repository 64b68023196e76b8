// The game state; the program starts on the main menu.
#include "app/game_state.h"

uint32_t game_state = MENU;

static const char* const s_state_names[8] = {"MENU", "PLAY", "WIN", "LOSE", "BASE", "WORLD", "WMENU", "FAC"};

const char* game_state_name(uint32_t state) { return s_state_names[state & 7u]; }
