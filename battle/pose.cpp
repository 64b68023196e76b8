// The pose values the animation reads beside each unit (crouch, lean, twist toward the nearest
// seen enemy), riders that follow their carrier, the side a destroyed unit falls to, the
// squad's landing line-up, the start and snap of the landing intro, and the fast-forward of a
// battle the player leaves.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/anim.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "core/rng.h"
#include "net/catalogue.h"
#include "ui/notify.h"
#include "world/world.h"

#include <cstring>

// Keeps pose values for each battle slot and eases them from frame to frame, and also holds the
// landing intro, the automatic finish, starting wounds and smoke. unit_update_pose turns cover and
// the nearest seen enemy into crouch, lean and twist, while unit_update_riders writes positions
// and facings into the units themselves. The arrays share the index of battle_units, so they must
// be cleared along with a battle or a slot. battle_landing_start may take the squad off its cells
// and battle_landing_snap puts it back, which battle_auto_resolve does before it steps the game.
float unit_crouch_blend[BATTLE_UNIT_SLOTS];
float unit_lean_blend[BATTLE_UNIT_SLOTS];
float unit_aim_twist[BATTLE_UNIT_SLOTS];
float unit_fall_offset[BATTLE_UNIT_SLOTS];
float unit_use_pulse[BATTLE_UNIT_SLOTS];
float unit_swing_timer[BATTLE_UNIT_SLOTS];
// game_time of the slot's last search for an enemy; 0 forces a new one.
static float aim_scan_time[BATTLE_UNIT_SLOTS];
static int8_t aim_target[BATTLE_UNIT_SLOTS];

int32_t battle_lineup_mode = 0;
int32_t battle_hold = 0;
int32_t battle_landing_intro_on = 1;  // the built-in switch of the landing intro
static int32_t auto_resolve_running = 0;

int32_t battle_hold_state() { return battle_hold; }

void battle_pose_reset() {
  // Nobody crouched, leaning, aiming, falling or swinging; the intro's line-up off.
  std::memset(unit_crouch_blend, 0, sizeof unit_crouch_blend);
  std::memset(unit_lean_blend, 0, sizeof unit_lean_blend);
  std::memset(unit_aim_twist, 0, sizeof unit_aim_twist);
  std::memset(unit_fall_offset, 0, sizeof unit_fall_offset);
  std::memset(unit_use_pulse, 0, sizeof unit_use_pulse);
  std::memset(unit_swing_timer, 0, sizeof unit_swing_timer);
  std::memset(aim_scan_time, 0, sizeof aim_scan_time);
  // Zero would name slot 0 here, not nobody, but the zeroed scan times force a search before
  // aim_target is read.
  std::memset(aim_target, 0, sizeof aim_target);
  battle_lineup_mode = 0;
  auto_resolve_running = 0;
  anim_poses_reset();
}

// Brings an angle into the range from -pi to pi: 3.5 becomes about -2.78.
static float wrap(float a) { return math_atan2(math_sin(a), math_cos(a)); }

void unit_pose_clear(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  unit_crouch_blend[slot] = unit_lean_blend[slot] = unit_aim_twist[slot] = 0.0f;
  unit_fall_offset[slot] = 9.0f;
  aim_scan_time[slot] = 0.0f;
  aim_target[slot] = -1;
}

// Finds the cover and the direction to look in, then eases the three blends toward them. For a
// unit that is dead, moving or off its cell's centre the goals are all 0, so the stance fades out
// instead of snapping.
void unit_update_pose(int32_t slot, float dt) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  Unit* u = &battle_units[slot];
  int32_t cover = 0, aiming = 0;
  float yaw = 0.0f;
  if (game_state == PLAY && u->alive && u->move_blend < 0.1f &&
      math_fabs(u->pos_x - ((float)u->cell_x + 0.5f)) < 0.04f && math_fabs(u->pos_z - ((float)u->cell_y + 0.5f)) < 0.04f) {
    cover = bmap_cell_best_cover(u->cell_x, u->cell_y);
    if (u->aim_blend > 0.5f) {
      aiming = 1;
      yaw = u->facing_target;
    } else {
      float t = aim_scan_time[slot];
      // The search over all units runs about five times a second, not each frame. A stored time
      // ahead of game_time, after the clock was set back, also starts one.
      if (t == 0.0f || t > game_time || game_time - t > 0.2f) {
        aim_scan_time[slot] = game_time;
        int32_t best = -1, best_d = 0x7fffffff;
        for (int32_t j = 0; j < battle_unit_count && j < BATTLE_UNIT_SLOTS; j++) {
          const Unit* e = &battle_units[j];
          if (!e->alive || e->side == u->side || !unit_seen_by_side(u->side, e)) continue;
          int32_t dx = e->cell_x - u->cell_x, dy = e->cell_y - u->cell_y, d = dx * dx + dy * dy;
          if (d < best_d) best_d = d, best = j;
        }
        aim_target[slot] = (int8_t)best;
      }
      int32_t t_slot = aim_target[slot];
      // Checked again because the enemy may have died since the last search.
      if (t_slot >= 0 && battle_units[t_slot].alive && battle_units[t_slot].side != u->side) {
        aiming = 1;
        yaw = math_atan2(battle_units[t_slot].pos_x - u->pos_x, battle_units[t_slot].pos_z - u->pos_z);
      }
    }
  }
  int32_t leaning = 0;
  if (cover == 2) {
    static const int32_t dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int32_t k = 0; k < 4; k++) {
      int32_t dx = dirs[k][0], dy = dirs[k][1];
      int32_t x = u->cell_x, y = u->cell_y;
      if (bmap_edge(x, y, x + dx, y + dy) != 2) continue;
      int32_t sx = 0, sy = 0, take = 0;
      if (!aiming) {
        take = 2;
      } else {
        // f is the part of the aim that points at the wall, l the part along it. With a wall at
        // (1, 0) and a yaw of 60 degrees the aim is (0.87, 0.5), so f is 0.87 and l is -0.5, and
        // the lean goes to (0, 1), the side the aim tends to.
        float f = (float)dx * math_sin(yaw) + (float)dy * math_cos(yaw);
        float l = (float)dy * math_sin(yaw) - (float)dx * math_cos(yaw);
        if ((f > 0.8f || math_fabs(l) > 0.94f) && math_fabs(l) > 0.05f) {
          take = 1;
          if (l >= 0.0f) sx = dy, sy = -dx; else sx = -dy, sy = dx;
        } else if (math_fabs(l) <= 0.05f && f > 0.8f) {
          take = 2;
        }
      }
      if (!take) continue;
      if (take == 2) {  // the free side
        sx = dy, sy = -dx;
        // With no side given by the aim, the first is kept unless it is blocked and the other is
        // open.
        if (bmap_edge(x, y, x + sx, y + sy) != 0 && bmap_edge(x, y, x - dy, y + dx) == 0) sx = -dy, sy = dx;
      }
      // From here the twist turns to the lean side instead of the enemy. The first wall that fits
      // ends the search.
      yaw = math_atan2((float)sx, (float)sy);
      leaning = 1;
      break;
    }
  }
  float tw = unit_aim_twist[slot];
  // Wrapping the difference takes the short way round: from 3.0 to -3.0 the step is about 0.28,
  // not -6.
  float target = (aiming || leaning) ? tw + wrap(yaw - u->facing - tw) : 0.0f;
  // The exponential makes the easing independent of the frame rate: 0.1 seconds cover about 63
  // percent of the way, in one step or in several.
  float k = 1.0f - math_exp(-10.0f * dt);
  unit_aim_twist[slot] = wrap(tw + (target - tw) * k);
  unit_crouch_blend[slot] += ((cover == 1 ? 1.0f : 0.0f) - unit_crouch_blend[slot]) * k;
  unit_lean_blend[slot] += ((cover == 2 ? 1.0f : 0.0f) - unit_lean_blend[slot]) * k;
}

void unit_update_riders(float dt) {
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    // Links hold the slot plus one, so 0 means no link and becomes -1 here.
    int32_t b = unit_carrier_link[i] - 1;
    if (u->alive && b >= 0 && b < battle_unit_count && b != i) {
      const Unit* c = &battle_units[b];
      // The rider keeps its cell offset while the carrier glides: one cell to the right of a
      // carrier at 5.2, it stands at 6.2.
      u->pos_x = (float)(u->cell_x - c->cell_x) + c->pos_x;
      u->pos_z = (float)(u->cell_y - c->cell_y) + c->pos_z;
    }
    if ((u->kind == 30 || u->kind == 32) && unit_carrier_link[i]) u->facing = u->facing_target = MATH_PI;
    if (u->alive && u->kind == 30) {
      // Kind 30 is judged by its position alone: off its cell's centre it counts as moving, and
      // once there the blend runs out in half a second.
      if (math_fabs(u->pos_x - (float)u->cell_x - 0.5f) + math_fabs(u->pos_z - (float)u->cell_y - 0.5f) > 0.01f) {
        u->move_blend = 1.0f;
        u->track_phase += 5.0f * dt;
      } else {
        u->move_blend = math_fmax(0.0f, u->move_blend - 2.0f * dt);
      }
    }
    int32_t l = unit_lookat_link[i] - 1;
    if (u->alive && unit_lookat_link[i]) {
      if (l >= 0 && l < battle_unit_count && battle_units[l].alive) {
        u->facing_target = math_atan2(battle_units[l].pos_x - u->pos_x, battle_units[l].pos_z - u->pos_z);
        u->aim_blend = 1.0f;
      } else {
        // A dead or invalid target ends the link for good; the facing and aim already set are left
        // as they are.
        unit_lookat_link[i] = 0;
      }
    }
  }
}

int32_t unit_fall_on_map(float x, float z) {
  int32_t cx = math_floor_int(x), cy = math_floor_int(z);
  return bmap_in_bounds(cx, cy) && bmap_cell_kind(cx, cy) == 0;
}

// Tries up to three directions and keeps the first with room for the body. Relative to the facing
// these are the side the hit pushes to, straight, and the opposite side; straight comes first when
// the hit runs within 60 degrees of the facing and the unit has a variant.
void unit_fall_direction_yaw(int32_t slot, float hit_yaw, UnitFallGround ground) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  Unit* u = &battle_units[slot];
  float d = hit_yaw - u->facing;
  int32_t side = math_sin(d) > 0.0f ? 1 : -1;
  int32_t variant = data_unit_variant(u);
  int32_t straight = variant >= 0 && math_cos(d) > 0.5f;
  // Stops any turn under way, since the fall angle is measured from the present facing.
  u->facing_target = u->facing;
  unit_fall_offset[slot] = 9.0f;
  int32_t kind = u->kind < 0 || u->kind > UNIT_KIND_MAX ? 0 : u->kind;
  float L = 0.7f * unit_kind_height[kind];
  for (int32_t k = 0; k < 3; k++) {
    int32_t s = k == 2 ? -side : (k == straight ? side : 0);
    // Units without a variant have no straight fall, so only the two sides are tried.
    if (s == 0 && variant < 0) continue;
    int32_t ok = 1;
    if (L > 0.3f) {
      float a = u->facing + (float)s * MATH_PI * 0.5f;
      // Tests the ground every 0.3 along the body: a height of 1.8 gives a length of 1.26 and
      // points at 0.3, 0.6, 0.9 and 1.2.
      for (float h = 0.3f; h < L && ok; h += 0.3f) {
        if (!ground(u->pos_x + h * math_sin(a), u->pos_z + h * math_cos(a))) ok = 0;
      }
    }
    if (ok) {
      unit_fall_offset[slot] = (float)s * MATH_PI * 0.5f;
      return;
    }
  }
}

// The hit travels from the attacker to the fallen unit; without an attacker it comes head-on.
void unit_fall_direction(int32_t slot, int32_t attacker) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  const Unit* u = &battle_units[slot];
  float yaw = u->facing + MATH_PI;
  if (attacker >= 0 && attacker < BATTLE_UNIT_SLOTS && attacker != slot) {
    const Unit* a = &battle_units[attacker];
    yaw = math_atan2(u->pos_x - a->pos_x, u->pos_z - a->pos_z);
  }
  unit_fall_direction_yaw(slot, yaw, unit_fall_on_map);
}

// Ranks the squad by column, with ties broken by slot, so no two share a rank: columns 7, 4, 7
// give ranks 1, 0, 2.
int32_t unit_lineup_rank(int32_t i) {
  int32_t r = 0;
  for (int32_t j = 0; j < battle_squad_count && j < BATTLE_UNIT_SLOTS; j++) {
    if (j == i) continue;
    if (battle_units[j].cell_x < battle_units[i].cell_x || (battle_units[j].cell_x == battle_units[i].cell_x && j < i)) r++;
  }
  return r;
}

float unit_lineup_offset(int32_t i) {
  int32_t n = battle_squad_count;
  if (battle_lineup_mode) return 5.4f * (float)unit_lineup_rank(i) / (float)math_imax(1, n) + 2.7f;
  // Up to four stand 0.6 apart; a larger squad shares a width of 2.4, so seven stand 0.4 apart.
  return 5.0f + (float)i * (n <= 4 ? 0.6f : 2.4f / (float)math_imax(1, n - 1));
}

void battle_crit_film_clear() {
  battle_crit_film = 0;
  std::memset(battle_hit_records, 0, sizeof battle_hit_records);
}

void battle_landing_start() {
  battle_crit_film_clear();
  battle_lineup_mode = 0;
  battle_start_banners_drop();
  if (!battle_landing_intro_on) return;
  // Just above 0, because battle_landing_snap takes a timer above 0 as a running intro.
  battle_intro_timer = 0.001f;
  // The airship that brings the squad flies for as long as the intro runs.
  battle_intro_ship = 1;
  ui_center_banner_time = 0.0f;
  ui_center_banner_next = nullptr;
  // The duel guest's view and the world's pod landing drop the squad in a row onto its cells;
  // otherwise the squad waits behind the near edge to walk out of the landed craft.
  if (battle_duel == 2 || world_pod_landing) battle_lineup_mode = 1;
  cam_intro_pose(0.0f);
  if (battle_lineup_mode) return;
  for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    u->pos_x = 12.5f;
    u->pos_z = -1.7f;
    u->facing = u->facing_target = 0.0f;
  }
}

void battle_landing_snap() {
  battle_crit_film_clear();
  // Without a running intro the positions stay alone, so a soldier in the middle of a walk is not
  // thrown onto his cell.
  if (battle_intro_timer > 0.0f) {
    for (int32_t i = 0; i < battle_squad_count && i < BATTLE_UNIT_SLOTS; i++) {
      Unit* u = &battle_units[i];
      u->move_blend = 0.0f;
      u->pos_x = (float)u->cell_x + 0.5f;
      u->pos_z = (float)u->cell_y + 0.5f;
    }
  }
  battle_intro_timer = 0.0f;
  battle_intro_ship = 0;
  battle_lineup_mode = 0;
  battle_start_banners_show();
}

void battle_auto_resolve() {
  // app_update runs inside the loop below, so a second call from within it must return at once.
  if (auto_resolve_running) return;
  auto_resolve_running = 1;
  snd_mute = 1;
  battle_landing_snap();
  battle_auto_play = 1;
  int32_t steps = 0;
  // The limit of 40000 steps of 1/30 second is about 22 minutes of battle and keeps the loop from
  // running forever.
  while (game_state == PLAY && steps < 40000) {
    app_update(1.0f / 30.0f);
    steps++;
  }
  snd_mute = 0;
  battle_auto_play = 0;
  auto_resolve_running = 0;
  battle_hold = 0;
  // A battle still undecided at the limit counts as lost, so the caller never returns to a running
  // one.
  if (game_state == PLAY) game_state = LOSE;
  fx_light_count = fx_tracer_count = fx_text_count = fx_particle_count = 0;
}

int32_t air_start_wounds_mode = 0;

void battle_apply_start_wounds() {
  int32_t mode = air_start_wounds_mode;
  if (mode != 1 && mode != 2) return;
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    // Mode 1 wounds the units of the other sides, mode 2 those of side 0.
    if (!u->alive || (mode == 1 ? u->side == 0 : u->side != 0)) continue;
    int32_t r = rng_int(26);
    int32_t share = (50 + r) * u->max_hp / 100;
    // The share only lowers health and leaves at least 1: with r at 10 and a maximum of 12 it is
    // 60 * 12 / 100 = 7, and a unit already at 5 keeps 5.
    u->hp = math_imax(1, math_imin(u->hp, share));
  }
  ui_notify(catalog_text[mode == 2 ? 1993 : 1994]);
  // Cleared so that the wounds strike one battle only.
  air_start_wounds_mode = 0;
}

// Grey smoke rising from the perk smoke zones, twice a frame per zone. Every u is a fresh draw
// of the effects generator, taken in the order written: smoke is only for looks.
void battle_update_smoke(float dt) {
  float r = (float)unit_perk_param(4, 2);
  for (int32_t z = 0; z < battle_smoke_zones && z < PERK_SMOKE_MAX; z++) {
    const SmokeZone* s = &battle_smoke[z];
    for (int32_t k = 0; k < 2; k++) {
      // Scaling the chance by dt keeps the smoke equally dense at different frame rates: at 1/60
      // second each try passes with about 0.43, some 52 puffs a second per zone.
      if (!(rng_fx_next() < 26.0f * dt)) continue;
      float spread = r + 0.4f;
      float pos[3], vel[3];
      float u = rng_fx_next();
      pos[0] = (float)s->x + 0.5f + spread * (2.0f * u - 1.0f);
      u = rng_fx_next();
      pos[1] = 0.2f + 0.6f * u;
      u = rng_fx_next();
      pos[2] = (float)s->y + 0.5f + spread * (2.0f * u - 1.0f);
      u = rng_fx_next();
      vel[0] = (u - 0.5f) * 0.2f;
      u = rng_fx_next();
      vel[1] = 0.25f + 0.2f * u;
      u = rng_fx_next();
      vel[2] = (u - 0.5f) * 0.2f;
      u = rng_fx_next();
      float size = 0.55f + 0.3f * u;
      float cr = 0.38f + 0.14f * rng_fx_next();
      float cg = 0.418f + 0.154f * rng_fx_next();
      float cb = 0.361f + 0.133f * rng_fx_next();
      fx_particle_add(pos, vel, 3.5f, size, cr, cg, cb, 0.0f, -0.02f);
    }
  }
}
