// What the WORLD scene reads of the airship's world state and of the world scene's other
// drawers, gathered in one place: the airship's travel, its pending encounter and the world
// events belong to the world model (travel, encounters, events, goals); the other airships, the
// cell marks, the overlays, the effects around the airship and the films are drawers of their own.
#pragma once
#include "world/film/film.h"  // the film the scene stages: focus cell, hidden cells, scene and extras
#include <cstdint>

// ---- the airship in the world ----
extern float ship_heading;          // atan2(dx, dy) of the last step
extern int32_t ship_path_active;    // a server route is being flown (net/handlers.h)
extern int32_t world_boost_in_use;  // the last step was boosted
extern int32_t world_encounter_pending;  // 0 none, 1 moving onto the target, 2 approach, 3 wait
// The direction (two whole cells) of the route's current step; 0, 0 without a route.
void world_path_step_dir(int32_t* a, int32_t* b);
// The pending encounter's approach: its timer, the big-target flag, the height the airship sinks
// to (max(0.42, building scale + 0.45)), the target building's scale (0 for a resource building)
// and the side offset of the ropes (0.12, 0.32 for a resource building).
void world_approach_values(float* timer, int32_t* big, float* height, float* scale, float* side);
// The current point-of-interest target of the airship: false when none is set.
bool world_poi_target(int32_t* x, int32_t* y);
// The world events around the airship (at most 24): cell, seconds left in its epoch, and whether
// it is the one the player has engaged.
int32_t world_events_count();
bool world_event_view(int32_t i, int32_t* x, int32_t* y, int32_t* seconds_left, int32_t* engaged);
// The cell of the current progression goal: false when it has none.
bool world_goal_cell(int32_t* x, int32_t* y);

// ---- the world scene's other drawers ----
void world_draw_cell_marks(int32_t x, int32_t y, float sx, float sz);
void world_draw_route(int32_t pass);
void world_draw_overlays();
void world_draw_order_lines();
void world_draw_other_ship(int32_t i);
// The point (scene x, pose height, z) at which the airship scene drew list slot i of the other
// airships; false when it keeps none for that slot (slots 64 and above keep none).
bool world_ship_point(int32_t i, float* x, float* y, float* z);
void ship_draw_trail(float m);
void world_draw_incoming_shell();
void world_draw_event_object();
void world_draw_pickup_burst(float y);
void world_draw_bombing();
void ship_draw_dock(float x, float y, float z, float yaw);

// ---- the world interface: the cell the camera was turned to ----
bool wui_focus_target(int32_t* x, int32_t* y);
