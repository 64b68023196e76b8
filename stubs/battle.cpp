// Stand-ins for the tactical battle until it is built: nothing is ever decided, leaving a
// result goes back to the menu or the world, weapons reach any cell their line reaches, and
// the set-up's levels follow the campaign or world level.
#include "app/app_main.h"
#include "net/handlers.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle/ai.h"
#include "battle/mapgen.h"
#include "core/math.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "data/datafile.h"
#include "battle/abilities.h"
#include "battle/orders.h"
#include "ui/ui.h"
#include "data/tables.h"

#include <cstring>

int32_t battle_flare = 0;
int32_t battle_flare_x = 0, battle_flare_y = 0;
int32_t battle_flare_ship_type = 0;

// ---- what the map generator reads of the battle start: no world site, the battle cell ----

float unit_use_pulse[BATTLE_UNIT_SLOTS];
float unit_swing_timer[BATTLE_UNIT_SLOTS];



// ---- what the unit, grid and vision rules read of set-up, combat, perks and the AI ----
int32_t battle_burning_cell_count = 0;

int32_t battle_enemy_squad_modifiers(int32_t row, double* out) { return 0; }



// ---- the world battle's start, missions, the landing and the alarms: none of them yet ----
// ---- what the roster screen uses: no hangar line-up is rebuilt, a battle begins by entering
// PLAY with the set-up as it stands ----
int32_t battle_world_kind = 0;
int32_t battle_mapgen_override = -1;
int32_t battle_slot_counters[40];
int32_t battle_trial_flags[2];
int32_t battle_trial_member = -1;
int32_t battle_trial_start_kills = 0;

