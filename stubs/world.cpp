// Stand-ins for the online world until it is built: no world runs, no film plays.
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

int32_t ship_cell_x = 0, ship_cell_y = 0;
float ship_offset_x = 0.0f, ship_offset_y = 0.0f;
float world_bombard_timer = 0.0f;
int32_t world_popup_open = 0;
int32_t ship_dest_set = 0;
int32_t ship_dest_x = 0, ship_dest_y = 0;
int32_t world_flag = 0;
int32_t world_leave_confirm = 0;
int32_t world_attack_ship = -1;
int32_t world_autopilot_on = 0;
int32_t world_autopilot_interrupted = 0;
int32_t world_recentre_pending = 0;
int32_t world_pod_landing = 0;
int32_t film_running = 0;

// The offline world's update: only the airship construction finishes, in BASE and WORLD, and the
// request cool-down runs out.
void world_update(float dt) {
  if (game_state == BASE || game_state == WORLD) base_airship_construction_tick();
  net_request_cooldown = net_request_cooldown - dt > 0.0f ? net_request_cooldown - dt : 0.0f;
}
void film_update(float dt) {}
void film_check_trigger() {}
void film_stop() { film_running = 0; }
float film_music_intensity() { return 0.0f; }
void world_engage_ship(int32_t flag) {}
int32_t world_encounter_state() { return 0; }
int32_t world_battle_can_leave() { return 0; }
int32_t world_poi_member_mask() { return 0; }

void film_camera(Vec3* eye, Vec3* target) {}

// ---- the map and scene values the frame reads: no map, no ships ----
float world_map_texels[34 * 17 * 4];
float world_map_origin_x = 0.0f, world_map_origin_z = 0.0f;
int32_t world_emblems_on = 0;
float world_fog_puff_x = 11.0f, world_fog_puff_z = 11.0f;
void ship_draw_hull_names() {}
void ship_draw_hull_emblems() {}

void film_draw_overlay() {}

// ---- what the squad's save blocks carry of the world: plain values, a full tank of 100 ----
int32_t world_victories = 0;
int32_t world_activity = 0;
int32_t world_income_counter = 0;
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
uint8_t world_objects[WORLD_OBJECTS_MAX][WORLD_OBJECT_BYTES];
int32_t world_object_count = 0;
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

// ---- the world's dialog state and sight: no dialog, no ambush, the sight of a bare airship ----
int32_t world_substate = 0;
float world_ambush_timer = 0.0f;
int32_t world_sight_radius = 0;
// ---- a login reply during play: no arrival state, no remembered destination, no encounter ----
void world_arrival_clear() {}
void world_restore_destination() {}
void world_encounter_restart_wait() {}
