// Stand-ins for the online world until it is built: no world runs.
#include "world/cells.h"
#include "net/world_calls.h"
#include "net/handlers.h"
#include "net/net.h"
#include "app/clock.h"
#include "world/world.h"
#include "world/gen.h"
#include "core/text.h"
#include "squad/squad.h"
#include "squad/airship.h"
#include "app/game_state.h"
#include "world/scene/world_reads.h"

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
void world_engage_ship(int32_t flag) {}
int32_t world_encounter_state() { return 0; }
int32_t world_battle_can_leave() { return 0; }


// ---- the sky, map and scene values the frame reads: a clear noon, no map, no ships ----
Vec3 world_sky_light_dir = {0.6202481f, 0.6202481f, -0.4801921f};
float world_sky_night = 0.0f;
float world_sky_rain = 0.0f;
float world_sky_sun[3] = {2.9f, 2.15f, 1.5f};
float world_sky_fog[3] = {0.035f, 0.045f, 0.06f};
float world_sky_ambient[3] = {1.0f, 1.0f, 1.0f};
int32_t world_emblems_on = 0;
void world_sky_update(float dt) {}
void ship_draw_hull_names() {}
void ship_draw_hull_emblems() {}


// ---- what the squad's save blocks carry of the world: plain values, a full tank of 100 ----
int32_t world_victories = 0;
int32_t world_activity = 0;
int32_t world_income_ticks = 0;
int64_t world_income_clock = 0;
int32_t world_fuel = 0;
int32_t world_resource = 0;
int32_t world_fuel_capacity() { return 100; }
void world_reset_online_state() {}

// ---- no world event is engaged ----
int32_t world_engaged_event(uint32_t* id) { return 0; }
const char16_t* world_engaged_event_title() { return u""; }
// ---- what the workshop reads: no action points spent, no objects, no world event ----
int32_t world_action_points = 0;
int32_t world_action_point_cap = 30;
int32_t world_event_on_cell(int32_t x, int32_t y) { return 0; }
int32_t world_ship_cell_of(uint32_t id, int32_t* x, int32_t* y) { return 0; }
int32_t world_ship_record_at(int32_t x, int32_t y, uint8_t* summary, uint32_t* id, const char16_t** name) { return 0; }
// ---- what the airship screens read: steps of 3 s less a quarter second per type, sped up by
// card 13 as the real step time is, no server bonuses, no world objects ----
float ship_step_seconds(int32_t t) {
  float s = 3.0f - 0.25f * (float)(t < 0 ? 0 : t > 6 ? 6 : t);
  return s / (1.0f + (float)card_active_value(13) * 0.01f);
}
double world_fuel_efficiency = 0.0;
int32_t world_server_bonus(int32_t k) { return 0; }
const char16_t* world_object_name(int32_t index) { return u""; }
// ---- the world battle's report and the online stock: none until the world message fills them ----
WorldBattleReport world_battle_report;

// ---- what the airship's state message reads: no boost, no step mark ----
int32_t world_boost_active() { return 0; }
int32_t world_step_pass_through = 0;
int32_t world_battle_deferred = 0;

// ---- the world's dialog state and sight: no dialog, no ambush, the sight of a bare airship; no
// encounter starts ----
int32_t world_substate = 0;
float world_ambush_timer = 0.0f;
int32_t world_sight_radius = 0;
// ---- a login reply during play: no arrival state, no remembered destination, no encounter ----
void world_arrival_clear() {}
void world_restore_destination() {}
void world_encounter_restart_wait() {}
void world_begin_encounter(int32_t type, int32_t value) {}

// ---- what the world scene reads of the airship's travel, its encounter, the events and the goal:
// the airship stands still facing north, nothing is pending, no event or goal is near ----
float ship_heading = 0.0f;
int32_t world_boost_in_use = 0;
int32_t world_encounter_pending = 0;
void world_path_step_dir(int32_t* a, int32_t* b) { *a = *b = 0; }
void world_approach_values(float* timer, int32_t* big, float* height, float* scale, float* side) {
  *timer = 0.0f;
  *big = 0;
  *height = 0.42f;
  *scale = 0.0f;
  *side = 0.12f;
}
bool world_poi_target(int32_t* x, int32_t* y) { return false; }
int32_t world_events_count() { return 0; }
bool world_event_view(int32_t i, int32_t* x, int32_t* y, int32_t* seconds_left, int32_t* engaged) { return false; }
bool world_goal_cell(int32_t* x, int32_t* y) { return false; }
// ---- the world scene's other drawers draw nothing yet ----
void world_draw_cell_marks(int32_t x, int32_t y, float sx, float sz) {}
void world_draw_route(int32_t pass) {}
void world_draw_overlays() {}
void world_draw_order_lines() {}
void world_draw_other_ship(int32_t i) {}
void ship_draw_trail(float m) {}
void world_draw_incoming_shell() {}
void world_draw_event_object() {}
void world_draw_pickup_burst(float y) {}
void world_draw_bombing() {}
void ship_draw_dock(float x, float y, float z, float yaw) {}
