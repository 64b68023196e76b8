// The factory machines' minds: the list of positions they hunt (the player, team mates, rival
// soldiers), a breadth-first distance field from those positions over the walk grid, and per
// machine the choice of target, the walk through the maze or the keeping of distance, the
// separation from neighbours, footsteps, and the melee strike or the shot with its hit roll.
#include <cstring>

#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Indexed by the same slot as battle_units, like the four arrays after it. A nonzero fac_rival_tag
// keeps fac_update_enemies from moving that slot.
FacEnemyAi fac_enemy_ai[BATTLE_UNIT_SLOTS];
uint8_t fac_enemy_group[BATTLE_UNIT_SLOTS];
uint8_t fac_enemy_net_id[BATTLE_UNIT_SLOTS];
uint8_t fac_rival_tag[BATTLE_UNIT_SLOTS];
// Set to 1 by a melee strike and lowered by 1.7 a second, so it is back at 0 after about 0.6 s,
// before the next strike at 0.9 s.
float unit_strike[BATTLE_UNIT_SLOTS];

// The first fac_target_count entries of the arrays below are valid. Machines keep an index into
// them between frames, so after a regather the same index can mean another target until the
// machine chooses again.
int32_t fac_target_count = 0;
float fac_target_x[FAC_TARGETS_MAX], fac_target_z[FAC_TARGETS_MAX], fac_target_y[FAC_TARGETS_MAX];
// -1 is this client's player, 0 and up another player's index, -2 and below a rival soldier
// numbered -2 - tag: tag -4 is rival 2.
int8_t fac_target_tag[FAC_TARGETS_MAX];

// Walking steps from each cell to the nearest target: 0 at a target, capped at 254, 255 where the
// search did not arrive.
uint8_t fac_bfs_field[FAC_GRID_CELLS];
// A cell enters the queue at most once, because it is marked in the field when it is queued, so
// one entry per grid cell is enough.
uint16_t fac_bfs_queue[FAC_GRID_CELLS];

static const int32_t NX[4] = {1, -1, 0, 0}, NZ[4] = {0, 0, 1, -1};

// ---- targets ----

void fac_gather_targets() {
  // The own player's entry sets the count to 1 instead of adding to it, so it has to come before
  // the team mates and rivals. Outside state 0 the own player is not hunted and entry 0 may be
  // somebody else.
  fac_target_count = 0;
  if (fac_state == 0) {
    Vec3 eye = fac_eye_pos();
    fac_target_x[0] = fac_player_x;
    fac_target_z[0] = fac_player_z;
    fac_target_y[0] = eye.y;
    fac_target_tag[0] = -1;
    fac_target_count = 1;
  }
  fac_add_coop_targets();
  fac_add_rival_targets();
}

Vec3 fac_target_pos(int32_t i) {
  if (i < 0 || i >= fac_target_count) i = 0;
  return vec3_make(fac_target_x[i], fac_target_y[i], fac_target_z[i]);
}

// The player index noted when a machine attacks a rival, who has none of its own. Index 3 is free
// for this unless four players take part; then the host's index is used, with a negative one
// raised to 0.
int32_t fac_rival_credit() {
  if (fac_coop_on && fac_player_count == 4) return math_imax(0, fac_host_index);
  return 3;
}

int32_t fac_target_player(int32_t i) {
  if (i < 0 || i >= fac_target_count) return fac_own_index;
  int32_t tag = fac_target_tag[i];
  if (tag >= 0) return tag;
  if (tag <= -2) return fac_rival_credit();
  return fac_own_index;
}

// Sends the damage to whoever owns the target's health, chosen by the tag; an index outside the
// list counts as the own player. from_x and from_z are the attacker's position.
void fac_damage_target(int32_t i, float amount, float from_x, float from_z) {
  int32_t tag = i >= 0 && i < fac_target_count ? fac_target_tag[i] : -1;
  if (tag <= -2) {
    fac_damage_rival(-2 - tag, amount, from_x, from_z);
  } else if (tag >= 0) {
    // A team mate's damage travels as a whole number, rounded and capped at 255: 12.6 becomes 13,
    // and anything below 0.5 becomes 0.
    fac_coop_send_damage(tag, math_imin(255, math_trunc_int(amount + 0.5f)), from_x, from_z);
  } else {
    fac_damage_player(amount, from_x, from_z);
  }
}

// ---- the distance field ----

void fac_update_bfs() {
  // The key mixes the target count with each target's cell, so the search runs again when a target
  // changes cell, not at every small move. A change in fac_obstacle_grid alone leaves the key as
  // it was; refreshing the field then needs fac_bfs_key changed.
  uint32_t key = (uint32_t)fac_target_count;
  for (int32_t t = 0; t < fac_target_count; t++)
    key = key * 4099u + (uint32_t)(fac_walk_cell(fac_target_z[t]) * FAC_GRID + fac_walk_cell(fac_target_x[t]));
  if ((int32_t)key == fac_bfs_key) return;
  fac_bfs_key = (int32_t)key;
  std::memset(fac_bfs_field, 255, sizeof fac_bfs_field);
  int32_t head = 0, tail = 0;
  for (int32_t t = 0; t < fac_target_count; t++) {
    int32_t x = fac_walk_cell(fac_target_x[t]), z = fac_walk_cell(fac_target_z[t]);
    // A target on an unwalkable cell seeds nothing. Machines that find no lower neighbour then
    // head straight for their target.
    if (!fac_cell_walkable(x, z)) continue;
    int32_t c = z * FAC_GRID + x;
    if (fac_bfs_field[c] == 0) continue;  // two targets in one cell seed it once
    fac_bfs_field[c] = 0;
    fac_bfs_queue[tail++] = (uint16_t)c;
  }
  // All seeds start at 0 and the queue is first in, first out, so the first visit to a cell comes
  // from the nearest target and its value needs no later correction.
  while (head < tail) {
    int32_t c = fac_bfs_queue[head++];
    int32_t x = c % FAC_GRID, z = c / FAC_GRID;
    for (int32_t d = 0; d < 4; d++) {
      int32_t nx = x + NX[d], nz = z + NZ[d];
      if (!fac_cell_walkable(nx, nz)) continue;
      int32_t n = nz * FAC_GRID + nx;
      if (fac_obstacle_grid[n] || fac_bfs_field[n] != 255) continue;
      // The cap keeps 255 free to mean unreached. Beyond 254 steps the field is flat and gives no
      // direction.
      fac_bfs_field[n] = (uint8_t)math_imin(254, fac_bfs_field[c] + 1);
      if (tail < FAC_GRID_CELLS) fac_bfs_queue[tail++] = (uint16_t)n;
    }
  }
}

// ---- helpers ----

void fac_unstick_unit(Unit* u) {
  float r = fac_unit_radius(u->kind);
  if (fac_is_free(u->pos_x, u->pos_z, 0.0f, r)) return;
  // Tries points on a widening spiral, turning 2.4 radians and going 0.15 further out each time,
  // up to 3.45 away. The first free point wins, which keeps the shift small; if none is free the
  // unit stays put.
  for (int32_t i = 1; i <= 23; i++) {
    float a = 2.4f * (float)i, d = 0.15f * (float)i;
    float x = u->pos_x + math_sin(a) * d, z = u->pos_z + math_cos(a) * d;
    if (fac_is_free(x, z, 0.0f, r)) {
      u->pos_x = x;
      u->pos_z = z;
      return;
    }
  }
}

// Returns 1 when nothing blocks the way from the unit, at the given height, to the point. The ray
// ends at the point, so a wall behind it does not count; the length test avoids dividing by zero.
int32_t fac_clear_line(const Unit* u, float height, Vec3 point) {
  Vec3 o = vec3_make(u->pos_x, height, u->pos_z);
  Vec3 d = vec3_sub(point, o);
  float len = vec3_length(d);
  if (len < 0.001f) return 1;
  Vec3 hit, normal;
  return !fac_ray_cast(o, vec3_scale(d, 1.0f / len), len, &hit, &normal);
}

Vec3 fac_boss_part_pos(const Unit* boss, int32_t p) {
  // Two shoulder plates and one on the chest, turning with the boss.
  static const float SIDE[FAC_BOSS_PLATES] = {-0.85f, 0.85f, 0.0f};
  static const float AHEAD[FAC_BOSS_PLATES] = {0.35f, 0.35f, 0.75f};
  static const float UP[FAC_BOSS_PLATES] = {0.78f, 0.78f, 0.55f};
  if (p < 0 || p >= FAC_BOSS_PLATES) p = 2;
  float s = math_sin(boss->facing), c = math_cos(boss->facing);
  float h = fac_kind_height(boss->kind);
  // Facing 0 looks along +z. There plate 0 sits at x - 0.85, z + 0.35 and 0.78 of the height; a
  // quarter turn to +x moves it to x + 0.35, z + 0.85.
  return vec3_make(boss->pos_x + s * AHEAD[p] + c * SIDE[p], h * UP[p], boss->pos_z + c * AHEAD[p] - s * SIDE[p]);
}

// The fighting figures of a weapon class: attack range and the shot delay after a shot.
static float class_range(int32_t cls) {
  switch (cls) {
    case 1: return 5.0f;
    case 2: return 18.0f;
    case 3: return 0.9f;
    default: return 11.0f;
  }
}

static float class_delay(int32_t cls, float u) {
  switch (cls) {
    case 1: return 1.52f + 0.95f * u;
    case 2: return 2.24f + 1.4f * u;
    case 3: return 0.9f;
    default: return 0.84f + 0.525f * u;
  }
}

static float class_damage_factor(int32_t cls, float d) {
  // Class 1 weakens with distance: 2.8 at the muzzle, 1.8 at 4 units, and the floor of 0.5 from
  // 9.2 on.
  if (cls == 1) return math_clamp(2.8f - 0.25f * d, 0.5f, 2.8f);
  return 2.1f;
}

float fac_enemy_hit_damage(int32_t item, float roll, float d, int32_t boss) {
  const ItemType* it = &data_item_types[item >= 0 && item < ITEM_TYPE_COUNT ? item : 4];
  float g = boss ? 0.00014f : 0.0001f;
  // The roll spreads over the item's damage range plus one. With damage 10 to 20, roll 0.5 and
  // both rule 265 and the difficulty at 100, a flat-class weapon deals 15.5 x 2.1 = 32.55; the
  // boss deals 1.4 times that.
  return ((float)it->damage_min + roll * (float)(it->damage_max - it->damage_min + 1)) *
         class_damage_factor(it->item_class, d) * g * (float)fac_rule_at_least(265, 0) * (float)fac_difficulty_percent(2);
}

// The field's value at a cell, 255 for blocked or outside.
static int32_t field_at(int32_t x, int32_t z) {
  if (!fac_cell_walkable(x, z)) return 255;
  return fac_bfs_field[z * FAC_GRID + x];
}

// ---- one machine ----

static void footstep(const Unit* u, float h) {
  // snd_gain is shared by every sound started after it is set, so it is saved and put back here
  // and around the shots below.
  float saved = snd_gain;
  snd_gain = saved * 0.6f * fac_sound_falloff(u->pos_x, u->pos_z);
  snd_tone(70.0f + 10.0f * h, 40.0f, 0.1f, 0.2f, WAVEFORM_SINE);
  snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.03f, 0.06f, 2400.0f, 1500.0f, 0.0f);
  snd_gain = saved;
}

static void ranged_attack(int32_t slot, Unit* u, FacEnemyAi* ai, int32_t target, float d, float h, int32_t cls,
                          float accuracy, int32_t boss, float dt) {
  // Class 2 shows its aim building up during the last 0.9 s before the shot. The timer runs only
  // while this function is called, so losing sight pauses the delay, while update_machine drops
  // the aim to 0.
  if (cls == 2 && ai->attack_timer < 0.9f) ai->aim = math_fmin(1.0f, ai->aim + dt / 0.9f);
  ai->attack_timer -= dt;
  if (ai->attack_timer > 0.0f) return;
  float u0 = rng_next();
  ai->attack_timer = class_delay(cls, u0) * (boss ? 0.45f : 1.0f);
  ai->aim = 0.0f;
  float f = u->facing;
  Vec3 muzzle = vec3_make(u->pos_x + 0.45f * math_sin(f) + 0.12f * math_cos(f), 0.68f * h,
                          u->pos_z + 0.45f * math_cos(f) - 0.12f * math_sin(f));
  // Running and jumping make only this client's player harder to hit, since the keys and the
  // height read below are its own.
  bool local = fac_target_tag[target] == -1;
  float a = boss && fac_boss_exposed ? 0.25f : 1.0f;
  bool moving = input_keys[0x57] || input_keys[0x41] || input_keys[0x53] || input_keys[0x44];
  float b = local && moving ? 0.007f : 0.01f;
  float c = local && fac_player_h > 0.2f ? 0.6f : 1.0f;
  // Distance costs nothing up to 7.2 units and bottoms out at 0.15 from 27.6. Accuracy 60 at 12
  // units gives 0.8 x 60 x 0.01 = 0.48; running lowers it to 0.336, and being off the floor as
  // well to about 0.2.
  float p = math_clamp(1.3f - d / 24.0f, 0.15f, 1.0f) * accuracy * a * b * c;
  bool hit = p > rng_next();
  float s = hit ? 0.2f : 1.6f, v = hit ? 0.2f : 0.9f;
  Vec3 eye = fac_target_pos(target);
  // Separate statements fix the order of the random draws, which C++ leaves open between the
  // arguments of one call.
  float ux = rng_next();
  float uy = rng_next();
  float uz = rng_next();
  Vec3 aim = vec3_make(eye.x + s * (ux - 0.5f), eye.y + v * (uy - 0.5f) - 0.3f, eye.z + s * (uz - 0.5f));
  Vec3 dir = vec3_normalize(vec3_sub(aim, muzzle));
  int32_t weapon = u->weapon;
  int32_t style = fac_shot_style(weapon);
  Vec3 end = aim;
  if (!hit) {
    Vec3 normal;
    fac_ray_cast(muzzle, dir, 50.0f, &end, &normal);
    fac_shot_impact(end, normal, style);
    if (style < 3 && local) {
      float r = rng_next();
      float saved = snd_gain;
      // The sound of a miss starts later the further away it lands: 30 units give 0.05 s.
      // snd_delay is shared too and must return to 0, or later sounds would lag.
      snd_delay = vec3_length(vec3_sub(end, muzzle)) / 600.0f;
      snd_gain = saved * 0.5f;
      snd_voice_start(WAVEFORM_SINE, 3800.0f + 1500.0f * r, 700.0f, 0.14f, 0.14f, 0.0f, 0.0f, 0.004f);
      snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.06f, 0.2f, 5000.0f, 2500.0f, 0.0f);
      snd_gain = saved;
      snd_delay = 0.0f;
    }
  }
  fac_shot_trail(muzzle, end, style, weapon, 1.0f, 0.45f, 0.2f);
  fx_muzzle_start(slot, weapon, 1, 0.1f);
  u->pulse = 1.0f;
  // Player index plus one, so an attack on player 0 still leaves a nonzero mark.
  ai->attack_mark = fac_target_player(target) + 1;
  float saved = snd_gain;
  snd_gain = saved * fac_sound_falloff(u->pos_x, u->pos_z);
  snd_weapon_fire(weapon);
  snd_gain = saved;
  // The hit was rolled above, but style 5 does damage only within 7 units.
  if (hit && (style != 5 || d < 7.0f)) {
    float r = rng_next();
    fac_damage_target(target, fac_enemy_hit_damage(weapon, r, d, boss), u->pos_x, u->pos_z);
  }
  // Makes the boss choose its target anew on the next frame instead of waiting out the usual
  // interval.
  if (boss) ai->retarget_timer = 0.0f;
}

static void update_machine(int32_t slot, float dt) {
  Unit* u = &battle_units[slot];
  FacEnemyAi* ai = &fac_enemy_ai[slot];
  if (fac_target_count == 0) {
    u->move_blend = 0.0f;
    return;
  }
  // The list may have shrunk since this index was stored.
  if (ai->target < 0 || ai->target >= fac_target_count) ai->target = 0;
  int32_t target = ai->target;
  float Tx = fac_target_x[target], Tz = fac_target_z[target];
  float Dx = Tx - u->pos_x, Dz = Tz - u->pos_z;
  float d = math_sqrt(Dx * Dx + Dz * Dz);
  int32_t kind = u->kind >= 0 && u->kind < UNIT_KIND_COUNT ? u->kind : 0;
  int32_t weapon = u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? u->weapon : 4;
  int32_t cls = data_item_types[weapon].item_class;
  float h = fac_kind_height(kind);
  float mobility = (float)data_unit_types[kind].mobility, accuracy = (float)data_unit_types[kind].accuracy;
  int32_t boss = slot == fac_boss_slot;
  float R = class_range(cls);

  // A quarter-second window every 2 s, staggered by slot, frees a machine pushed into a wall.
  if ((slot + math_trunc_int(4.0f * game_time)) % 8 == 0) fac_unstick_unit(u);

  // The chance scales with dt, giving about five bursts a second at any frame rate once health is
  // below half.
  if (2 * u->hp < u->max_hp && rng_next() < 5.0f * dt) {
    float u1 = rng_next();
    float x = u->pos_x + 0.4f * (u1 - 0.5f);
    float u2 = rng_next();
    float y = h * (0.5f + 0.3f * u2);
    float u3 = rng_next();
    float z = u->pos_z + 0.4f * (u3 - 0.5f);
    fac_particle_burst(rng_next() < 0.4f ? 5 : 12, x, y, z);
  }

  ai->retarget_timer -= dt;
  if (ai->retarget_timer < 0.0f) {
    // Target and sight line are renewed every 0.15 to 0.25 s and reused in between, which saves a
    // ray per machine per frame; the random part spreads the machines over different frames.
    ai->retarget_timer = 0.15f + 0.1f * rng_next();
    int32_t best = 0;
    float best_d2 = 1e30f;
    for (int32_t t = 0; t < fac_target_count; t++) {
      float ex = fac_target_x[t] - u->pos_x, ez = fac_target_z[t] - u->pos_z;
      float d2 = ex * ex + ez * ez;
      if (d2 < best_d2) best_d2 = d2, best = t;
    }
    ai->target = best;
    ai->sees = (float)fac_line_of_sight(u->pos_x, u->pos_z, 0.75f * h, fac_target_pos(best));
  }
  bool sees = ai->sees == 1.0f;

  // Where the machine wants to go.
  float Mx = 0.0f, Mz = 0.0f;
  // In sight and near its range, a machine keeps its distance rather than following the field.
  // With range 11 it backs off below 6.05 units and otherwise strafes at half speed, changing
  // sides about every 4.5 s. Melee machines close in to 1.1, inside their strike reach of 1.4.
  if (sees && d < R + 1.5f) {
    // Standing right on the target there is no direction to back away or strafe in.
    if (cls == 3) {
      if (d > 1.1f) Mx = Dx / d, Mz = Dz / d;
    } else if (d < 1e-4f) {
      Mx = Mz = 0.0f;
    } else if (d < 0.55f * R) {
      Mx = -Dx / d, Mz = -Dz / d;
    } else if (math_sin(2.1f * (float)slot + 0.7f * game_time) > 0.0f) {
      Mx = -Dz * 0.5f / d, Mz = Dx * 0.5f / d;
    } else {
      Mx = Dz * 0.5f / d, Mz = -Dx * 0.5f / d;
    }
  } else {
    int32_t cx = fac_walk_cell(u->pos_x), cz = fac_walk_cell(u->pos_z);
    // On a blocked spot the machine's own value counts as 255, so any neighbour the search reached
    // is an improvement and leads it out.
    int32_t cur = fac_cell_blocked(u->pos_x, u->pos_z) ? 255 : field_at(cx, cz);
    int32_t best = -1, best_v = cur;
    for (int32_t k = 0; k < 4; k++) {
      int32_t v = field_at(cx + NX[k], cz + NZ[k]);
      if (fac_cell_walkable(cx + NX[k], cz + NZ[k]) && v < best_v) best_v = v, best = k;
    }
    if (best >= 0) {
      float ex = fac_cell_to_world(cx + NX[best]) - u->pos_x, ez = fac_cell_to_world(cz + NZ[best]) - u->pos_z;
      float len = math_sqrt(ex * ex + ez * ez) + 0.01f;
      Mx = ex / len, Mz = ez / len;
    } else if (d > 0.8f) {
      Mx = Dx / d, Mz = Dz / d;
    }
  }

  // Neighbours push each other apart.
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t j = 0; j < n; j++) {
    if (j == slot || !battle_units[j].alive) continue;
    float px = u->pos_x - battle_units[j].pos_x, pz = u->pos_z - battle_units[j].pos_z;
    float s = px * px + pz * pz;
    // Pushes within about 0.84 units, harder when closer: 0.5 at half a unit apart. The lower
    // bound avoids dividing by zero when two units share a point.
    if (s > 0.001f && s < 0.7f) Mx += px * 0.25f / s, Mz += pz * 0.25f / s;
  }

  float m = math_sqrt(Mx * Mx + Mz * Mz);
  if (m > 0.05f) {
    float k = boss ? 0.24f : 0.33f;
    // Dividing by the length caps the speed when steering and pushes add up, while a half-strength
    // strafe stays slow.
    float v = k * mobility * dt / math_fmax(1.0f, m);
    float r = fac_unit_radius(kind);
    float ox = u->pos_x, oz = u->pos_z;
    // Each axis is tested alone, so a machine slides along a wall instead of stopping at it. The z
    // test already uses the new x.
    if (fac_is_free(u->pos_x + v * Mx, u->pos_z, 0.0f, r)) u->pos_x += v * Mx;
    if (fac_is_free(u->pos_x, u->pos_z + v * Mz, 0.0f, r)) u->pos_z += v * Mz;
    if (u->pos_x == ox && u->pos_z == oz) {
      // Blocked on both axes, it tries a sidestep. The side swaps every 4 s and differs between
      // even and odd slots, so neighbours do not all press the same way.
      bool left = (slot & 1) == ((math_trunc_int(game_time) >> 2) & 1);
      float sx = left ? -Mz : Mz, sz = left ? Mx : -Mx;
      if (fac_is_free(u->pos_x + v * sx, u->pos_z + v * sz, 0.0f, r)) u->pos_x += v * sx, u->pos_z += v * sz;
    }
    u->move_blend = 1.0f;
    float before = u->track_phase;
    u->track_phase += k * 2.4f * mobility * dt;
    u->facing_target = math_atan2(Mx, Mz);
    // One footstep per full turn of the phase, at the moment its sine falls through zero.
    if (math_sin(before) > 0.0f && math_sin(u->track_phase) <= 0.0f && d < 14.0f) footstep(u, h);
  } else {
    u->move_blend = 0.0f;
  }
  u->cell_x = u->dest_x = fac_walk_cell(u->pos_x);
  u->cell_y = u->dest_y = fac_walk_cell(u->pos_z);

  if (sees) {
    // Replaces the walking direction set above, so a machine that sees its target faces it while
    // backing off or strafing.
    u->facing_target = math_atan2(Dx, Dz);
    u->aim_blend = 1.0f;
  }
  unit_strike[slot] = math_fmax(0.0f, unit_strike[slot] - 1.7f * dt);

  if (cls == 3) {
    if (d >= 1.4f) return;
    // The own player cannot be struck while at least as high above the floor as the machine is
    // tall. These checks come before the countdown, so the strike delay runs only while a strike
    // is possible.
    if (fac_target_tag[target] == -1 && fac_player_h >= h) return;
    if (!fac_clear_line(u, 0.75f * h, fac_target_pos(target))) return;
    ai->attack_timer -= dt;
    if (ai->attack_timer >= 0.0f) return;
    ai->attack_timer = 0.9f;
    unit_strike[slot] = 1.0f;
    ai->attack_mark = fac_target_player(target) + 1;
    const ItemType* it = &data_item_types[weapon];
    float r = rng_next();
    float dmg = ((float)it->damage_min + r * (float)(it->damage_max - it->damage_min + 1)) * 0.00016f *
                (float)fac_rule_at_least(265, 0) * (float)fac_difficulty_percent(2);
    fac_damage_target(target, dmg, u->pos_x, u->pos_z);
    snd_reload();
    return;
  }
  // Shooting starts well before the holding distance: with range 11 the machine fires from 23.8
  // units while still walking closer.
  if (sees && d <= 1.8f * R + 4.0f)
    ranged_attack(slot, u, ai, target, d, h, cls, accuracy, boss, dt);
  else
    ai->aim = 0.0f;
}

// Needs fac_gather_targets to have filled the list. The field is brought up to date before the
// first machine moves, so all of them follow the same one; dead units and rival soldiers are
// passed over.
void fac_update_enemies(float dt) {
  fac_update_bfs();
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t slot = 0; slot < n; slot++) {
    if (!battle_units[slot].alive || fac_rival_tag[slot] != 0) continue;
    update_machine(slot, dt);
  }
}
