// Stand-ins for the online world until it is built: no world runs.
#include "world/cells.h"
#include "net/handlers.h"
#include "net/net.h"
#include "app/clock.h"
#include "world/world.h"
#include "world/gen.h"
#include "core/text.h"
#include "squad/squad.h"
#include "squad/airship.h"
#include "app/game_state.h"
#include "render/model_kit.h"
#include "world/film/film.h"
#include "core/rng.h"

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
int32_t world_pod_landing = 0;

// The offline world's update: only the airship construction finishes, in BASE and WORLD, and the
// request cool-down runs out.
void world_update(float dt) {
  if (game_state == BASE || game_state == WORLD) base_airship_construction_tick();
  net_request_cooldown = net_request_cooldown - dt > 0.0f ? net_request_cooldown - dt : 0.0f;
}
float world_music_intensity() { return 0.0f; }
void world_engage_ship(int32_t flag) {}
int32_t world_encounter_state() { return 0; }
// Tests raise it to see the machine variants of dangerous places.
int32_t world_scene_danger_stub = 0;
int32_t world_scene_danger_level() { return world_scene_danger_stub; }
int32_t world_region_site_near(int32_t x, int32_t y) { return 0; }
int32_t world_battle_can_leave() { return 0; }
int32_t world_click_guard() { return 0; }
int32_t world_poi_member_mask() { return 0; }

// ---- owned cells and the explored map: empty tables ----

OwnedCell world_cells[WORLD_CELL_SLOTS];
int32_t world_cell_count = 0;
WorldExploreChunk world_explore_chunks[WORLD_EXPLORE_SLOTS];
uint8_t world_explore_used[WORLD_EXPLORE_SLOTS];
int32_t world_explore_count = 0;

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

// ---- what the road grid asks of the server's lists and the owned cells: the offline answers ----
int32_t world_in_server_cell_lists(int32_t x, int32_t y) { return 0; }
int32_t world_server_cell_kind(int32_t x, int32_t y) { return 0; }
uint32_t world_cell_owner(int32_t x, int32_t y) {
  if (!world_cell_count) return 0;  // the stand-in table is scanned whole: skip it when empty
  const OwnedCell* c = world_cell_record(x, y, 0);
  return c ? c->owner : 0;
}
int32_t world_poi_at(int32_t x, int32_t y) { return -1; }
// Offline the block site is the generated one.
int32_t world_near_block_site(int32_t x, int32_t y) {
  int32_t sx, sy;
  if (!wgen_block_site(math_floor_div(x, 48), math_floor_div(y, 48), &sx, &sy)) return 0;
  int64_t dx = (int64_t)x - sx, dy = (int64_t)y - sy;
  return dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2;
}
// The generated block site is the only one offline; no 24-block site, no site, no base, no mark.
bool world_is_block_site_cell(int32_t x, int32_t y) {
  int32_t sx, sy;
  return wgen_block_site(math_floor_div(x, 48), math_floor_div(y, 48), &sx, &sy) && sx == x && sy == y;
}
bool world_is_region_site_cell(int32_t x, int32_t y) { return false; }
bool world_site_exists(int32_t x, int32_t y) { return false; }
bool world_has_base_at(int32_t x, int32_t y) { return false; }
int32_t world_is_server_marked_cell(int32_t x, int32_t y) { return 0; }

// ---- what the squad's save blocks carry of the world: plain values, a full tank of 100 ----
int32_t world_victories = 0;
int32_t world_activity = 0;
int32_t world_income_ticks = 0;
int64_t world_income_clock = 0;
int32_t world_fuel = 0;
int32_t world_resource = 0;
int32_t world_building_tiers[5];
uint8_t world_module_levels_hi[12];
int32_t world_fuel_capacity() { return 100; }
int32_t world_module_max_level(int32_t b) { return b == 10 ? 7 : 10; }
void world_set_module_level(int32_t b, int32_t level) {
  if (b >= 0 && b < 12) ((uint8_t*)profile_words)[PROFILE_BUILDING_BYTES + b] = (uint8_t)level;
  else if (b >= 12 && b < 24) world_module_levels_hi[b - 12] = (uint8_t)level;
}
void world_update_module_tiers() {
  for (int32_t b = 0; b < 10; b++) {
    int32_t level = base_building_level(b);
    int32_t tier = level >= 10 ? 3 : level >= 6 ? 2 : level >= 3 ? 1 : 0;
    if (b < 5) base_upgrade_levels[b] = tier;
    else world_building_tiers[b - 5] = tier;
  }
}
int32_t world_membership_bonus_byte(int32_t k) { return 0; }
int32_t world_server_managed() { return 0; }
void world_reset_online_state() {}

// ---- owned-cell records: found or taken by a plain scan; the explored map keeps nothing ----
OwnedCell* world_cell_record(int32_t x, int32_t y, int32_t create) {
  OwnedCell* free_slot = nullptr;
  for (int32_t i = 0; i < WORLD_CELL_SLOTS; i++) {
    OwnedCell* c = &world_cells[i];
    if (c->in_use && c->x == x && c->y == y) return c;
    if (!c->in_use && !free_slot) free_slot = c;
  }
  if (!create || !free_slot || world_cell_count > 14745) return nullptr;
  free_slot->in_use = 1;
  free_slot->x = x;
  free_slot->y = y;
  world_cell_count++;
  return free_slot;
}
void world_explore_clear() {
  for (int32_t i = 0; i < WORLD_EXPLORE_SLOTS; i++) world_explore_used[i] = 0;
  world_explore_count = 0;
}
void world_explore_mark(int32_t x, int32_t y) {}
// ---- no world event is engaged ----
int32_t world_engaged_event(uint32_t* id) { return 0; }
const char16_t* world_engaged_event_title() { return u""; }
// ---- construction slots: the profile's words ----
int32_t* world_upgrade_slot(int32_t c) {
  static const int32_t words[3] = {PROFILE_BUILD0_SLOT, PROFILE_BUILD1_SLOT, PROFILE_BUILD2_SLOT};
  return &profile_words[words[c < 0 ? 0 : c > 2 ? 2 : c]];
}
int32_t world_upgrade_seconds_left(int32_t c) {
  int32_t left = (int32_t)((uint32_t)world_upgrade_slot(c)[1] - app_server_clock());
  return left > 0 ? left : 0;
}

// ---- the map room's view of the world: the home at the origin, owner 1 is the player ----
int32_t world_home_x = 0, world_home_y = 0;
int32_t world_is_own_id(uint32_t owner) { return owner == 1; }
int32_t world_building_kind(int32_t x, int32_t y) { return 0; }

// ---- what the workshop reads: no action points spent, no objects, one class on every cell ----
int32_t world_action_points = 0;
int32_t world_action_point_cap = 30;
uint8_t world_objects[WORLD_OBJECTS_MAX][WORLD_OBJECT_BYTES];
int32_t world_object_count = 0;
// Tests raise it to fill every cell around the airship.
int32_t world_cell_stub_class = 0;
int32_t world_cell_class(int32_t x, int32_t y) { return world_cell_stub_class; }
int32_t world_event_on_cell(int32_t x, int32_t y) { return 0; }
int32_t world_ship_on_cell(int32_t x, int32_t y) { return 0; }
int32_t ship_type_class(int32_t t) {
  static const uint8_t k_class[7] = {2, 1, 0, 0, 2, 2, 1};
  return t >= 0 && t < 7 ? k_class[t] : 0;
}
// ---- what the airship screens read: steps of 3 s less a quarter second per type, sped up by
// card 13 as the real step time is, class by type, no server bonuses, no world objects ----
float ship_step_seconds(int32_t t) {
  float s = 3.0f - 0.25f * (float)(t < 0 ? 0 : t > 6 ? 6 : t);
  return s / (1.0f + (float)card_active_value(13) * 0.01f);
}
double world_fuel_efficiency = 0.0;
int32_t world_server_bonus(int32_t k) { return 0; }
int32_t world_object_index_at(int32_t x, int32_t y) { return -1; }
const char16_t* world_object_name(int32_t index) { return u""; }
// ---- the world battle's report and the online stock: none until the world message fills them ----
WorldBattleReport world_battle_report;

// ---- what the airship's state message reads: an empty squad summary, no boost, no step mark ----
void world_squad_summary(uint8_t out[32]) {
  for (int32_t i = 0; i < 32; i++) out[i] = 0;
}
int32_t world_boost_active() { return 0; }
int32_t world_step_pass_through = 0;
int32_t world_battle_deferred = 0;

// ---- the world scene: only a running film, on a plain ground of the cells around it ----
void world_draw_scene() {
  if (!film_running) return;
  for (int32_t dy = -9; dy <= 9; dy++) {
    for (int32_t dx = -9; dx <= 9; dx++) {
      int32_t x = ship_cell_x + dx, y = ship_cell_y + dy;
      bool water = world_cell_is_water(x, y) != 0;
      float shade = (float)(hash_cell((uint32_t)x, (uint32_t)y, 9u) & 15u) * 0.004f;
      mdl_identity();
      mdl_translate(((float)dx - ship_offset_x) * 1.5f + 11.0f, -0.1f, ((float)dy - ship_offset_y) * 1.5f + 11.0f);
      if (water) mdl_box(0.75f, 0.1f, 0.75f, 0.0f, 0.03f, 0.07f, 0.12f, 22);
      else mdl_box(0.75f, 0.1f, 0.75f, 0.0f, 0.11f + shade, 0.15f + shade, 0.07f, 22);
    }
  }
  mdl_identity();
  film_draw_scene();
  film_scene_extras();
}
