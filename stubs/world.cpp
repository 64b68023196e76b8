// Stand-ins for the online world until it is built: no world runs, no film plays.
#include "world/cells.h"
#include "world/world.h"

int32_t ship_cell_x = 0, ship_cell_y = 0;
float ship_offset_x = 0.0f, ship_offset_y = 0.0f;
float world_bombard_timer = 0.0f;
int32_t world_popup_open = 0;
int32_t world_travel_set = 0;
int32_t world_travel_x = 0, world_travel_y = 0;
int32_t world_flag = 0;
int32_t world_leave_confirm = 0;
int32_t world_attack_ship = -1;
int32_t world_autopilot_on = 0;
int32_t world_autopilot_interrupted = 0;
int32_t world_recentre_pending = 0;
int32_t film_running = 0;

void world_update(float dt) {}
void world_run_generation() {}
void film_update(float dt) {}
void film_check_trigger() {}
void film_stop() { film_running = 0; }
float film_music_intensity() { return 0.0f; }
float world_music_intensity() { return 0.0f; }
void world_engage_ship(int32_t flag) {}
int32_t world_encounter_state() { return 0; }
// Tests raise it to see the machine variants of dangerous places.
int32_t world_scene_danger_stub = 0;
int32_t world_scene_danger_level() { return world_scene_danger_stub; }
int32_t world_region_site_near(int32_t x, int32_t y) { return 0; }
int32_t world_battle_can_leave() { return 0; }
int32_t world_click_guard() { return 0; }

// ---- owned cells and the explored map: empty tables ----

OwnedCell world_cells[WORLD_CELL_SLOTS];
int32_t world_cell_count = 0;
WorldExploreChunk world_explore_chunks[WORLD_EXPLORE_SLOTS];
uint8_t world_explore_used[WORLD_EXPLORE_SLOTS];
int32_t world_explore_count = 0;
void film_camera(Vec3* eye, Vec3* target) {}

// ---- the sky, map and scene values the frame reads: a clear noon, no map, no ships ----
Vec3 world_sky_light_dir = {0.6202481f, 0.6202481f, -0.4801921f};
float world_sky_night = 0.0f;
float world_sky_rain = 0.0f;
float world_sky_sun[3] = {2.9f, 2.15f, 1.5f};
float world_sky_fog[3] = {0.035f, 0.045f, 0.06f};
float world_sky_ambient[3] = {1.0f, 1.0f, 1.0f};
float world_map_texels[34 * 17 * 4];
float world_map_origin_x = 0.0f, world_map_origin_z = 0.0f;
int32_t world_emblems_on = 0;
float world_fog_puff_x = 11.0f, world_fog_puff_z = 11.0f;
void world_sky_update(float dt) {}
void ship_draw_hull_names() {}
void ship_draw_hull_emblems() {}

// ---- what a world cell shows: open terrain without roads ----
int32_t world_cell_terrain_roads(int32_t x, int32_t y) { return 0; }
uint32_t world_cell_flags_roads(int32_t x, int32_t y) { return 0; }
int32_t world_cell_visual_type(int32_t x, int32_t y) { return 0; }
void film_draw_overlay() {}
