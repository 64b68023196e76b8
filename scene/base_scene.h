// The base's own scenes: the rooms of the airship behind the base tabs, and the offline
// base hall. The scene builder calls draw_base_room for the base tab's view classes 2..5 and
// draw_base_hall in BASE for view class 0.
#pragma once
#include <cstdint>

// The room behind the base tabs of view class 2 (armoury), 3 (reactor), 4 (infirmary) and
// 5 (map room); any other view draws nothing.
void draw_base_room(int32_t view);
// The shell every room stands in: walls, ceiling and floor lit in the accent colour c.
void draw_room_shell(const float c[3]);
// The marker colour of a world building kind 0..7 (other kinds wrap).
const float* draw_building_kind_colours(int32_t kind);

// The whole base hall in BASE for view class 0.
void draw_base_hall();
void draw_base_buildings();
void draw_base_fixtures();
void draw_base_deck();
void draw_base_build_marker(float x, float z, float s);
// The tier 0..4 of a base building from its level.
int32_t scene_building_tier(int32_t building);
extern int32_t base_hover_member;  // roster index under the mouse in the hall, -1 none

// ---- the base's crew ----
struct Unit;
enum { BASE_CREW_COUNT = 3 };
// The crew's own unit records (drawing only, never in battle_units) and their eased facings.
extern Unit base_crew_units[BASE_CREW_COUNT];
extern float base_crew_facing[BASE_CREW_COUNT];
// Draws crew member i (0..2) at (x, 0, z), turning toward yaw by at most 0.09 per call, with the
// walk amount gait (0 standing, 1 walking). Runs the member's own pose slot.
void base_crew_walker(int32_t i, float x, float z, float yaw, float gait);
