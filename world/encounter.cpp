// Encounters: the approach between a decision in the world and its battle (a move onto the
// target when it lies next to the airship, then the camera closing in while a sound builds),
// the engagement of another airship with its crew on the battle map, a captured site's battle
// modifiers, the fatigue rule and the arrival notice that offers the way back.
#include "world/encounter.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/setup.h"
#include "battle/start.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "scene/intro.h"
#include "scene/ship_model.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"

int32_t world_encounter_kind = 0;
WorldBattleReport world_battle_report;
int32_t world_encounter_pending = ENC_NONE;
WorldEncounter world_encounter;
WorldArrivalNotice world_arrival_notice;
uint32_t world_last_move_tick = 0;
int32_t world_last_move_x = 0, world_last_move_y = 0;
int32_t world_deck_x = -1, world_deck_y = -1;
int32_t world_local_ship_battle = 0;
int32_t world_ship_battle_variant = 1;
int32_t world_battle_flag = 0;
int32_t world_pod_landing = 0;
int32_t world_ship_battle_retry = 0;
int32_t world_engagement_report = ENGAGEMENT_NONE;

static const char16_t* encounter_cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

static int64_t encounter_chebyshev_to_ship(int32_t x, int32_t y) {
  int64_t dx = (int32_t)((uint32_t)x - (uint32_t)ship_cell_x), dy = (int32_t)((uint32_t)y - (uint32_t)ship_cell_y);
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

// Types that move the airship onto (or next to) the target before their battle.
static bool moving_type(int32_t t) { return t == 1 || t == 2 || t == 12 || t == 13 || t == 15; }

// Seconds since the last encounter move, on the tick clock.
static float since_last_move() { return (float)(plat_tick_count() - world_last_move_tick) * 0.001f; }

int32_t world_encounter_state() { return world_encounter_pending; }

float world_building_scale(int32_t x, int32_t y) {
  if (world_cell_class(x, y) != CELL_BUILDING) return 0.0f;
  int32_t j = (int32_t)((hash_cell((uint32_t)x, (uint32_t)y, 9) >> 7) % 4u);
  float f = 1.0f + (float)j / 8.0f;
  switch (world_building_kind(x, y)) {
    case 0: return 1.092f * f;
    case 1: return 0.768f * f;
    case 2: return math_fmax(0.48f * f, 0.72f);
    case 3: return 1.68f * f;
    case 4: return 0.312f * f;
    case 5: return 0.468f * f;
    case 6: return 0.552f * f;
    default: return 0.6f * f;
  }
}

void world_begin_encounter(int32_t type, int32_t value) {
  WorldEncounter& e = world_encounter;
  if (type == 6 && online_mode && world_points_enabled) {
    world_action_points = math_imax(0, world_action_points - world_event_point_cost(&world_engage_target));
    net_send_status(1, (uint32_t)world_engage_target.x, (uint32_t)world_engage_target.y, world_engage_target.id);
  }
  e.cam_return = cam_dist_target;
  e.type = type;
  e.value = value;
  e.x = world_target_x;
  e.y = world_target_y;
  e.timer = 0.0f;
  e.shaken = 0;
  world_substate = 0;
  ship_dest_set = 0;
  world_arrival_notice.pending = 0;
  bool on_ship = e.x == ship_cell_x && e.y == ship_cell_y;
  if (online_mode && moving_type(type) && !on_ship && since_last_move() < world_step_seconds()) {
    world_encounter_pending = ENC_WAIT;
    return;
  }
  bool straight = online_mode && !moving_type(type);
  if (!straight && moving_type(type) && encounter_chebyshev_to_ship(e.x, e.y) == 1) {
    WorldArrivalNotice& n = world_arrival_notice;
    n.left_x = ship_cell_x;
    n.left_y = ship_cell_y;
    n.move_tick = plat_tick_count();
    n.armed = 1;
    int32_t dx = (int32_t)((uint32_t)e.x - (uint32_t)ship_cell_x), dy = (int32_t)((uint32_t)e.y - (uint32_t)ship_cell_y);
    ship_heading = math_atan2((float)dx, (float)dy);
    ship_cell_x = e.x;
    ship_cell_y = e.y;
    ship_offset_x = (float)-dx;
    ship_offset_y = (float)-dy;
    world_last_move_tick = n.move_tick;
    world_last_move_x = e.x;
    world_last_move_y = e.y;
    net_send_ship_state();
    world_encounter_pending = ENC_MOVING;
  } else {
    world_encounter_pending = ENC_APPROACH;
  }
  float s = world_building_scale(e.x, e.y);
  e.scale = s;
  e.dist_target = math_fmax(0.42f, s + 0.45f);
  e.speed = 0.12f;
  e.big = e.dist_target > 0.95f;
  if (e.big && world_cell_class(e.x, e.y) == CELL_BUILDING && world_building_kind(e.x, e.y) == BUILDING_RESOURCE) {
    e.scale = 0.0f;
    e.speed = 0.32f;
  }
  cam_focus_x = cam_focus_z = 11.0f;
  snd_tone(180.0f, 120.0f, 0.35f, 0.3f, 1);
}

void world_encounter_update(float dt) {
  WorldEncounter& e = world_encounter;
  switch (world_encounter_pending) {
    case ENC_WAIT:
      if (online_mode && since_last_move() < world_step_seconds()) return;
      world_target_x = e.x;
      world_target_y = e.y;
      if (encounter_chebyshev_to_ship(e.x, e.y) <= 1) {
        world_begin_encounter(e.type, e.value);
      } else {
        world_encounter_pending = ENC_NONE;
        ui_notify(encounter_cat(1027));
      }
      return;
    case ENC_MOVING:
      if (math_fabs(ship_offset_x) + math_fabs(ship_offset_y) < 0.02f) {
        world_encounter_pending = ENC_WAIT;
        e.timer = 0.0f;
      }
      return;
    case ENC_APPROACH: {
      e.timer += dt;
      float k = math_smoothstep(0.0f, 1.4f, e.timer);
      cam_dist_target = math_lerp(e.cam_return, 11.5f, k);
      cam_focus_x = cam_focus_z = 11.0f;
      if (e.timer > 0.9f && !e.shaken) {
        e.shaken = 1;
        snd_noise(0.35f, 300.0f, 60.0f, 0.5f);
        cam_shake = math_fmax(cam_shake, 0.15f);
      }
      if (e.timer >= (e.big ? 2.5f : 1.9f)) {
        world_target_x = battle_cell_x = e.x;
        world_target_y = battle_cell_y = e.y;
        cam_dist_target = e.cam_return;
        world_encounter_pending = ENC_NONE;
        world_pod_landing = e.big;
        battle_start(e.type, e.value);
        world_pod_landing = 0;
      }
      return;
    }
    default: return;
  }
}

void world_encounter_restart_wait() {
  if (world_encounter_pending == ENC_NONE || !moving_type(world_encounter.type)) return;
  world_last_move_x = ship_cell_x;
  world_last_move_y = ship_cell_y;
  world_last_move_tick = plat_tick_count();
  world_encounter_pending = ENC_WAIT;
  world_encounter.timer = 0.0f;
  ship_dest_set = 0;
}

void world_delay_arrival_notice(int32_t flag) {
  WorldArrivalNotice& n = world_arrival_notice;
  if (!n.armed) return;
  if (flag) n.armed = 0;
  else n.pending = 1;
}

void world_arrival_notice_update() {
  WorldArrivalNotice& n = world_arrival_notice;
  if (!n.pending || game_state != WORLD || world_substate != 0 || world_encounter_pending != ENC_NONE) return;
  if (plat_tick_count() - n.move_tick < 10000u) return;
  n.pending = 0;
  int64_t dx = (int32_t)((uint32_t)n.left_x - (uint32_t)ship_cell_x), dy = (int32_t)((uint32_t)n.left_y - (uint32_t)ship_cell_y);
  if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && (dx != 0 || dy != 0)) {
    ship_dest_x = n.left_x;
    ship_dest_y = n.left_y;
    ship_dest_set = 1;
    ui_notify(encounter_cat(1028));
  } else {
    n.armed = 0;
  }
}

// ---- another airship -------------------------------------------------------------------------

bool world_free_deck_cell(int32_t* out_x, int32_t* out_y) {
  for (int32_t i = 0; i < 300; i++) {
    int32_t r = i / 40;
    int32_t x = world_deck_x + rng_int(2 * r + 3) - r - 1;
    int32_t y = world_deck_y - rng_int(r + 3) - 1;
    if (!bmap_in_bounds(x, y) || !bmap_cell_free(x, y) || unit_side_within(x, y, 4, 0)) continue;
    *out_x = x;
    *out_y = y;
    return true;
  }
  return false;
}

void world_place_ship_crew(bool move_squad, int32_t enemy_type) {
  static const int8_t k_offsets[10] = {0, -1, 1, -2, 2, -3, 3, -4, 4, -5};
  int32_t found = -1;
  for (int32_t i = 0; i < 30 && found < 0; i++) {
    int32_t x = 12 + k_offsets[i % 10], y = 25 - i / 10;
    if (bmap_in_bounds(x, y) && bmap_cell_free(x, y)) {
      found = i;
      world_deck_x = x;
      world_deck_y = y;
    }
  }
  if (found < 0) return;
  battle_flare = 1;
  battle_flare_x = world_deck_x;
  battle_flare_y = world_deck_y;
  battle_flare_ship_type = ((enemy_type % 7) + 7) % 7;
  cam_shake = math_fmax(cam_shake, 1.0f);
  snd_noise(1.2f, 900.0f, 60.0f, 0.6f);
  if (move_squad) {
    for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
      Unit* u = &battle_units[i];
      if (!u->alive || u->side != 0) continue;
      int32_t x, y;
      if (!world_free_deck_cell(&x, &y)) continue;
      unit_mark_acted(i);
      u->cell_x = u->dest_x = x;
      u->cell_y = u->dest_y = y;
      u->pos_x = (float)x + 0.5f;
      u->pos_z = (float)y + 0.5f;
      // Toward the squad's start area at the near edge.
      u->facing = u->facing_target = MATH_PI;
    }
    // The battle's start aimed the camera at the near rows, where a squad lands; this squad stands
    // spread over the far deck (no two members within 4 cells), so the camera frames all of it:
    // each member from its feet to its label, at the start's distance or as far as the wheel goes.
    Vec3 points[2 * BATTLE_UNIT_SLOTS];
    int32_t n = 0;
    for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || u->side != 0) continue;
      float ground = bmap_ground_height(u->pos_x, u->pos_z);
      float height = unit_kind_height[u->kind < 0 || u->kind > UNIT_KIND_MAX ? 0 : u->kind];
      points[n++] = Vec3{u->pos_x, ground, u->pos_z};
      points[n++] = Vec3{u->pos_x, ground + height, u->pos_z};
    }
    cam_frame_battle_points(points, n, 15.0f, 20.0f);
  }
  if (air_enc_extra_crew) world_place_extra_crew();
  // Every patrol group of the enemy crew keeps to its deck: home and patrol target just inside
  // the deck, and never in the squad's landing rows.
  uint8_t deck_row = (uint8_t)math_imax(6, world_deck_y - 3);
  memset(ai_group_set, 1, sizeof ai_group_set);
  memset(ai_group_home_x, (uint8_t)world_deck_x, sizeof ai_group_home_x);
  memset(ai_group_target_x, (uint8_t)world_deck_x, sizeof ai_group_target_x);
  memset(ai_group_home_y, deck_row, sizeof ai_group_home_y);
  memset(ai_group_target_y, deck_row, sizeof ai_group_target_y);
}

void world_place_extra_crew() {
  // The big airship of no player met in the air carries more crew, still hurt from the volleys:
  // a heavy machine at three quarters of its health, then up to three more at half or more.
  int32_t x, y;
  if (world_free_deck_cell(&x, &y)) {
    Unit* u = unit_spawn(9, x, y, 0, 1);
    if (u) u->hp = math_imax(1, u->max_hp * 3 / 4);
  }
  int32_t budget = battle_difficulty_level() / 3 + 4;
  for (int32_t k = 0; k < 3; k++) {
    if (!world_free_deck_cell(&x, &y)) break;
    Unit* e = unit_spawn(battle_pick_enemy_kind(budget), x, y, 0, 1);
    if (!e) break;
    int32_t percent = 50 + rng_int(26);
    e->hp = math_imax(1, e->max_hp * percent / 100);
  }
}

void world_place_crashed_ship() {
  static const int8_t k_columns[10] = {12, 11, 13, 10, 14, 9, 15, 8, 16, 7};
  if (battle_vip_unit >= 0 || battle_craft_mode || battle_unit_count >= BATTLE_UNIT_SLOTS) return;
  for (int32_t i = 0; i < 10; i++) {
    int32_t x = k_columns[i], y = i / 5;
    if (!bmap_in_bounds(x, y) || !bmap_cell_free(x, y)) continue;
    Unit* u = unit_spawn_special(x, y, 17, nullptr);
    if (!u) return;
    battle_vip_unit = (int32_t)(u - battle_units);
    battle_vip_rule = 1;
    battle_craft_mode = 1;
    // The fallen airship lies beyond the near edge, facing the map and tilted to one side: the
    // waiting craft's pose, which the battle scene draws as a wreck because of its roll.
    scene_craft_pose();
    ship_draw_scale = 1.0f;
    cam_shake = math_fmax(cam_shake, 1.0f);
    snd_noise(1.0f, 900.0f, 60.0f, 0.5f);
    float pos[3] = {(float)x + 0.5f, 0.6f, (float)y + 0.5f};
    fx_particles_spawn(pos, 50, 3.0f, 1.6f, 0.12f, 0.3f, 0.28f, 0.25f, 0.0f, 1.0f);
    return;
  }
}

void world_engage_ship(int32_t value) {
  const BattleRetrySave& retry = battle_retry_save;
  bool again = retry.valid && retry.ship_engagement && world_ship_battle_retry;
  if (!again) {
    int32_t x, y;
    if (world_ship_cell_of(air_enc_id, &x, &y)) {
      world_target_x = x;
      world_target_y = y;
    } else {
      world_target_x = (int32_t)((uint32_t)ship_cell_x + 1u);
      world_target_y = ship_cell_y;
    }
  }
  if (online_mode && !world_local_ship_battle && !net_battle_permitted(11, world_target_x, world_target_y)) {
    net_engagement_request(value, world_target_x, world_target_y);
    return;
  }
  crew_fight_active = 0;
  int32_t variant = world_ship_battle_variant == 2 ? 2 : 1;
  // A retry boards the same airship again, also when the server no longer lists it.
  static int32_t enemy_type = 0;
  if (!again) {
    const uint8_t* ship = world_ship_at(world_target_x, world_target_y);
    enemy_type = ship ? ship[68] : 0;
  }
  battle_cell_x = world_target_x;
  battle_cell_y = world_target_y;
  world_pod_landing = variant == 2;
  battle_start(4, value);
  world_pod_landing = 0;
  if (game_state != PLAY) return;
  battle_retry_save.ship_engagement = 1;
  world_local_ship_battle = 1;
  ui_show_banner(encounter_cat(variant == 2 ? 1995 : air_enc_extra_crew ? 1996 : 1997));
  if (variant == 1) world_place_ship_crew(true, enemy_type);
  else world_place_crashed_ship();
  battle_apply_start_wounds();
  // The landing intro, which the first start plays (a retry cuts it short), would hide them.
  battle_start_banners(encounter_cat(variant == 2 ? 1998 : 1999), encounter_cat(variant == 2 ? 2000 : 2001), 8.0f);
}

// ---- the running world battle ----------------------------------------------------------------

int32_t world_battle_kind() { return world_encounter_kind; }

int32_t world_battle_can_leave() {
  if (!wmode || !world_battle_flag || battle_duel != 0 || battle_special_mode) return 0;
  switch (world_encounter_kind) {
    // The kind-1 lock: a battle the autopilot started is ended by the autopilot itself (a win
    // goes on exploring, a loss stops it), so its end screen offers no leave and retry until
    // the autopilot has let go of it.
    case 1: return !(world_autopilot_on && world_autopilot.auto_battle);
    case 2: {
      uint32_t owner = world_cell_owner(battle_cell_x, battle_cell_y);
      return owner == 0 || world_is_own_id(owner);
    }
    case 4:
    case 6:
    case 15: return 1;
    default: return 0;
  }
}

void world_site_battle_modifiers(int32_t level, int32_t garrison) {
  int64_t c = math_imin(data_rules[236], level);
  int64_t e = (int64_t)math_imin(10, math_imax(0, garrison)) * data_rules[1150] + 100;
  battle_mods[10] = (int32_t)((c * data_rules[239] + 100) * e / 100 - 100);
  battle_mods[11] = (int32_t)((c * data_rules[240] + 100) * e / 100 - 100);
}

void world_apply_fatigue() {
  int32_t p = world_points_fatigue;
  if (!online_mode || !world_points_enabled || p <= 0) return;
  p = math_imin(100, p);
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    if (!u->alive || u->side != 0) continue;
    int32_t cap = (int32_t)((int64_t)(100 - p) * u->max_hp / 100);
    u->hp = math_imax(1, math_imin(u->hp, cap));
  }
  static char16_t banner[UI_NOTICE_MAX + 1];
  char16_t* end = banner + UI_NOTICE_MAX + 1;
  char16_t* q = wstr_copy_bounded(banner, end, encounter_cat(1043));
  q = fmt_int_bounded(q, end, p);
  wstr_copy_bounded(q, end, encounter_cat(1044));
  ui_show_banner(banner);
  ui_banner_time = 7.0f;
}
