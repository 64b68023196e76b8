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
#include "render/model_kit.h"
#include "world/film/film.h"
#include "core/rng.h"

int32_t world_popup_open = 0;
int32_t world_flag = 0;
int32_t world_leave_confirm = 0;
int32_t world_attack_ship = -1;
int32_t world_recentre_pending = 0;


// ---- the map and scene values the frame reads: no map, no ships ----
float world_map_texels[34 * 17 * 4];
float world_map_origin_x = 0.0f, world_map_origin_z = 0.0f;
int32_t world_emblems_on = 0;
float world_fog_puff_x = 11.0f, world_fog_puff_z = 11.0f;
void ship_draw_hull_names() {}
void ship_draw_hull_emblems() {}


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
