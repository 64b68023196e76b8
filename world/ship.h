// The own airship in the world: the cell it stands on and the offset it eases in from, its
// destination, fuel and boost, the server's path, and the step that moves it one cell (with
// what the target cell means), the travel toward a destination and the arrival on a cell.
// The world scene reads the state below to pose the airship; nothing here draws.
#pragma once
#include <cstdint>

// ---- where the airship is ----
// The airship's cell. Right after a step the cell already holds the new cell and the offset
// holds old minus new (cells); the offset eases back to 0 over the step time, which is the
// visible travel.
extern int32_t ship_cell_x, ship_cell_y;
extern float ship_offset_x, ship_offset_y;
// atan2(dx, dy) of the last step (radians).
extern float ship_heading;
// Set by a step, cleared by the arrival once the offset has settled.
extern int32_t ship_arrival_pending;

// ---- where it is going ----
extern int32_t ship_dest_x, ship_dest_y;
extern int32_t ship_dest_set;
// The cell a step was aimed at (the dialogs and the battle start read it).
extern int32_t world_target_x, world_target_y;
// The pass-through mark: the last step passed over a site on the way (the ship state carries it).
extern int32_t world_step_pass_through;

// ---- fuel and boost ----
// world_fuel (whole units, world/world.h) and its tenths 0..9.
extern int32_t world_fuel_tenth;
extern int32_t world_boost_on;       // the player's switch
extern int32_t world_boost_allowed;  // the server allows boosting (offline needs no permission)
extern int32_t world_boost_in_use;   // the last step was boosted
// The fuel capacity the server adds (whole units).
extern int32_t world_fuel_bonus;

// ---- the server's path (net/server_tables.h holds its cells) ----
// Set while a path the server sent is flown, one cell per step time, with the direction of the
// step being flown (the scene's exhaust points against it).
enum { SHIP_PATH_MIN_MS = 300 };
extern int32_t ship_path_active;
extern int32_t ship_path_dir_x, ship_path_dir_y;

// ---- times and fuel ----
// Seconds an airship type's engine takes per cell (8 beyond type 6).
float ship_engine_time(int32_t type);
// Seconds per cell of airship type (mod 8), with the engine module, the speed bonus and card 13.
float ship_step_seconds(int32_t type);
// The own airship's step time, boosted when the last step was.
float world_step_seconds();
float world_boost_time_factor(int32_t boosted);
int32_t world_fuel_tenths();
// Tenths of fuel per step of the current airship type, and boosted.
int32_t world_base_fuel_cost();
int32_t world_step_fuel_cost(int32_t boosted);
int32_t world_boost_available();
int32_t world_boost_active();
// Appends the wait text of the out-of-fuel creep ("a minute" or the duration and its suffix).
char16_t* world_timer_text(char16_t* out, char16_t* end);

// ---- steps ----
// Tries to step the airship to (x, y), one of the eight neighbours of its cell.
void world_step(int32_t x, int32_t y);
// One travel step toward the destination when the airship is idle.
void world_travel_update();
// The airship, its fuel, boost and destination as at start-up (part of world_reset).
void world_travel_reset();
// Takes the next cell of the server path, and the path's step time in milliseconds.
void world_path_next();
int32_t world_path_step_ms();
// Starts the battle a pending record held back once none waits (online).
void world_deferred_start_update();
// The destination kept in the profile while the airship waits for fuel, back into ship_dest_*.
void world_restore_destination();

// ---- the last pickup collected on arrival (the scene sends its sparkles up to the airship) ----
// Game time of the pickup (far in the past until the first), its cell, and its kind: 1 a find,
// 2 a fuel cache, 3 an action-point cache, 4 a supply crate.
struct WorldPickupBurst {
  float time;
  int32_t x, y;
  int32_t kind;
};
extern WorldPickupBurst world_pickup_burst;

// ---- arrival ----
// The arrival on the airship's cell once its offset has settled.
void world_arrive();
// Picks up what lies on a cell that was not visited before (nothing for null).
struct OwnedCell;
void world_arrival_pickup(OwnedCell* record);
// Forgets the arrival state (a login reply during play).
void world_arrival_clear();
