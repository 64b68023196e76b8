// Stand-ins for the online world until it is built: no world runs, no film plays.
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

int32_t world_popup_open = 0;
int32_t world_flag = 0;
int32_t world_leave_confirm = 0;
int32_t world_attack_ship = -1;
int32_t world_recentre_pending = 0;
int32_t film_running = 0;

void film_update(float dt) {}
void film_check_trigger() {}
void film_stop() { film_running = 0; }
float film_music_intensity() { return 0.0f; }

void film_camera(Vec3* eye, Vec3* target) {}

// ---- the map and scene values the frame reads: no map, no ships ----
float world_map_texels[34 * 17 * 4];
float world_map_origin_x = 0.0f, world_map_origin_z = 0.0f;
int32_t world_emblems_on = 0;
float world_fog_puff_x = 11.0f, world_fog_puff_z = 11.0f;
void ship_draw_hull_names() {}
void ship_draw_hull_emblems() {}

void film_draw_overlay() {}

// ---- what the squad's save blocks carry of the world: plain values ----
int32_t world_victories = 0;
int32_t world_activity = 0;
int32_t world_resource = 0;
void world_reset_online_state() {}

// ---- what the workshop reads: no action points spent, no objects ----
int32_t world_action_points = 0;
int32_t world_action_point_cap = 30;
int32_t world_ship_cell_of(uint32_t id, int32_t* x, int32_t* y) { return 0; }
int32_t world_ship_record_at(int32_t x, int32_t y, uint8_t* summary, uint32_t* id, const char16_t** name) { return 0; }
// ---- what the airship screens read: no server bonuses, no world objects ----
double world_fuel_efficiency = 0.0;
int32_t world_server_bonus(int32_t k) { return 0; }
const char16_t* world_object_name(int32_t index) { return u""; }
// ---- the world battle's report and the online stock: none until the world message fills them ----
WorldBattleReport world_battle_report;

