// The mind of one rival soldier, run on the host (or a player alone): every fraction of a second
// it looks for the nearest machine or player in sight, fights it from cover or keeps its range,
// runs and heals once when badly hurt, joins a fight the squad has seen, and otherwise walks the
// squad's goal field to a key or the exit.
#include <cstring>

#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/tables.h"
#include "factory/coop.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Each frame fac_update_rival takes one soldier through a timed scan, then retreat, fight or idle
// walking. The scan stores the sighted target in the soldier's FacRival, and the cover search, the
// footwork and the shooting all read it from there, so they depend on a scan having run first.
// Every branch that moves goes through fac_rival_step, and shots go through fac_rival_fire, which
// also sets the wait until the next shot. Sightings are copied to the squad-wide fac_rival_seen
// values, which draw in soldiers without a target. With no fight near, the soldier walks down
// fac_rival_goal_field toward smaller step counts.
static const int32_t NX[4] = {1, -1, 0, 0}, NZ[4] = {0, 0, 1, -1};

// An out-of-range weapon counts as item 1, so the table lookups made with the result stay in
// bounds.
static int32_t weapon_of(const Unit* u) { return u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? u->weapon : 1; }
static int32_t class_of(int32_t item) { return data_item_types[item].item_class; }
static float range_of(int32_t cls) { return cls == 2 ? 15.0f : cls == 1 ? 5.0f : 10.0f; }
static int32_t kind_of(const Unit* u) { return u->kind >= 0 && u->kind < UNIT_KIND_COUNT ? u->kind : 1; }

// With u from 0 to 1 the wait grows linearly, so class 2 waits 1.955 to 2.875 seconds and item 30
// waits 0.272 to 0.4.
float fac_rival_shot_delay(int32_t item, float u) {
  switch (class_of(item)) {
    case 0: return item == 30 ? 0.272f + 0.128f * u : 0.425f + 0.2f * u;
    case 1: return 1.19f + 0.56f * u;
    case 2: return 1.955f + 0.92f * u;
    default: return 0.425f + 0.2f * u;
  }
}

float fac_rival_machine_factor(int32_t item, float d) {
  switch (class_of(item)) {
    case 0: return item == 30 ? 1.0f : 1.5625f;
    // Class 1 fades with distance: at 1 the factor is 1.3 * 2.0 = 2.6, and from 9 onward it stays
    // at 1.3 * 0.4 = 0.52.
    case 1: return 1.3f * math_clamp(2.2f - 0.2f * d, 0.4f, 2.2f);
    case 2: return 4.8f;
    default: return 0.0f;
  }
}

float fac_rival_player_factor(int32_t item, float d) {
  switch (class_of(item)) {
    case 0: return 1.6f;
    case 1: return math_clamp(2.8f - 0.25f * d, 0.5f, 2.8f);
    case 2: return 3.2f;
    default: return 0.0f;
  }
}

// ---- sight ----

// The point a sighted thing is aimed at: a player's eye, or 0.6 of a machine's height.
static Vec3 sight_point(int32_t kind, int32_t index) {
  // For kind 2 the index counts targets; otherwise it is a unit slot.
  if (kind == 2) return fac_target_pos(index);
  const Unit* m = &battle_units[index];
  return vec3_make(m->pos_x, 0.6f * fac_kind_height(m->kind), m->pos_z);
}

// Collects everything within 30 units, then tests sight on the nearest candidates until one is
// visible. When none is, sight_kind stays 0 but sight_x and sight_z keep the last known point,
// which flee still uses.
void fac_rival_scan(int32_t k, int32_t slot) {
  FacRival* r = &fac_rivals[k];
  const Unit* u = &battle_units[slot];
  r->sight_kind = r->sight_fresh = 0;
  int32_t cand[48];
  float cand_d[48];
  int32_t n = 0, machines = 0;
  int32_t units = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  // Stopping at 40 machines leaves at least 8 of the 48 entries for players.
  for (int32_t s = 0; s < units && machines < 40; s++) {
    const Unit* m = &battle_units[s];
    if (!m->alive || fac_rival_tag[s] != 0) continue;
    float dx = m->pos_x - u->pos_x, dz = m->pos_z - u->pos_z, d2 = dx * dx + dz * dz;
    if (d2 >= 900.0f) continue;
    cand[n] = s, cand_d[n] = d2, n++, machines++;
  }
  for (int32_t t = 0; t < fac_target_count && n < 48; t++) {
    // Tags below -1 are the squad's own entries, written as -2 - k by fac_add_rival_targets, so
    // soldiers do not target each other.
    if (fac_target_tag[t] < -1) continue;
    float dx = fac_target_x[t] - u->pos_x, dz = fac_target_z[t] - u->pos_z, d2 = dx * dx + dz * dz;
    if (d2 >= 900.0f) continue;
    cand[n] = 100 + t, cand_d[n] = d2, n++;  // players are coded apart from the unit slots
  }
  // At most three sight tests are made per scan, so a soldier behind a wall does not cast a ray at
  // every candidate.
  for (int32_t tries = 0; tries < 3 && n > 0; tries++) {
    int32_t best = 0;
    for (int32_t i = 1; i < n; i++)
      if (cand_d[i] < cand_d[best]) best = i;
    int32_t c = cand[best];
    // The last candidate fills the gap. The order is lost, which is harmless because each try
    // searches for the nearest again.
    cand[best] = cand[n - 1], cand_d[best] = cand_d[n - 1], n--;
    int32_t kind = c >= 100 ? 2 : 1, index = c >= 100 ? c - 100 : c;
    Vec3 p = sight_point(kind, index);
    if (!fac_line_of_sight(u->pos_x, u->pos_z, 1.5f, p)) continue;
    r->sight_kind = kind;
    r->sight_index = index;
    r->sight_fresh = 1;
    r->sight_x = p.x;
    r->sight_z = p.z;
    r->since_sight = 0.0f;
    if (kind == 1) {
      const Unit* m = &battle_units[index];
      r->sight_health = (float)m->hp / (float)math_imax(1, m->max_hp);
    } else {
      int32_t tag = fac_target_tag[index];
      // Tag -1 is the local player and tags from 0 index the co-op players; any other tag counts
      // as full health.
      float h = tag == -1 ? fac_health
                          : tag >= 0 && tag < FAC_COOP_PLAYERS ? (float)fac_coop_players[tag].health : 100.0f;
      r->sight_health = h / 100.0f;
    }
    fac_rival_seen_time = game_time;
    fac_rival_seen_x = p.x;
    fac_rival_seen_z = p.z;
    return;
  }
}

// ---- cover ----

void fac_rival_find_cover(int32_t k, int32_t slot) {
  // Each candidate spot lies behind a box, on the line from the sighted point through the box's
  // centre. With the target at (0, 0) and a box at (4, 0) of half size 1, the offset is 1.55 and
  // the spot is about (5.55, 0).
  FacRival* r = &fac_rivals[k];
  const Unit* u = &battle_units[slot];
  float R = range_of(class_of(weapon_of(u)));
  // A negative cover_x means no cover, so the search clears it first and an unsuccessful search
  // leaves the soldier without any.
  r->cover_x = -1.0f;
  float best = 1e30f;
  for (int32_t b = 0; b < fac_box_count && b < FAC_BOXES_MAX; b++) {
    const FacBox* box = &fac_boxes[b];
    if (box->top < 1.2f || box->hp <= 0.0f) continue;
    if (math_fabs(box->x - u->pos_x) > 8.0f || math_fabs(box->z - u->pos_z) > 8.0f) continue;
    float ex = box->x - r->sight_x, ez = box->z - r->sight_z;
    float el = math_sqrt(ex * ex + ez * ez) + 0.01f;
    float off = math_fmax(box->half_x, box->half_z) + 0.55f;
    float cx = box->x + ex / el * off, cz = box->z + ez / el * off;
    float ds = math_sqrt((cx - u->pos_x) * (cx - u->pos_x) + (cz - u->pos_z) * (cz - u->pos_z));
    float dS = math_sqrt((cx - r->sight_x) * (cx - r->sight_x) + (cz - r->sight_z) * (cz - r->sight_z));
    // The spot must be a short walk away and neither on top of the target nor far out of range:
    // with R = 10 it may be 3 to 20 units from the target.
    if (ds > 7.5f || dS < 3.0f || dS > 1.7f * R + 3.0f || !fac_is_free(cx, cz, 0.0f, 0.35f)) continue;
    bool taken = false;
    for (int32_t j = 0; j < FAC_RIVALS_MAX && !taken; j++) {
      if (j == k) continue;
      const FacRival* o = &fac_rivals[j];
      // Spots claimed by another soldier are refused as well as spots where one stands, so two
      // soldiers do not head for the same box side.
      if (o->cover_x >= 0.0f && math_fabs(o->cover_x - cx) < 1.1f && math_fabs(o->cover_z - cz) < 1.1f) taken = true;
      int32_t os = fac_rival_slot(j);
      if (os >= 0 && math_fabs(battle_units[os].pos_x - cx) < 0.9f && math_fabs(battle_units[os].pos_z - cz) < 0.9f)
        taken = true;
    }
    if (taken) continue;
    // The lowest score wins: a spot 4 away and 15 from the target, with R = 10, scores 4 + 0.3 * 5
    // = 5.5.
    float score = ds + 0.3f * math_fabs(dS - R);
    if (score < best) best = score, r->cover_x = cx, r->cover_z = cz;
  }
}

// ---- movement ----

void fac_rival_step(Unit* u, int32_t slot, float mx, float mz, float speed, float dt) {
  // Adds a push away from close neighbours to the wanted direction, then moves by what the walls
  // allow.
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t j = 0; j < n; j++) {
    if (j == slot || !battle_units[j].alive) continue;
    float px = u->pos_x - battle_units[j].pos_x, pz = u->pos_z - battle_units[j].pos_z;
    float s = px * px + pz * pz;
    // The push grows as units close in: at 0.5 apart it is 0.3 / 0.5 = 0.6. The lower bound avoids
    // an enormous push when two units share a point.
    if (s > 0.001f && s < 0.8f) mx += px * 0.3f / s, mz += pz * 0.3f / s;
  }
  float m = math_sqrt(mx * mx + mz * mz);
  if (m < 0.05f) return;
  // Only wishes longer than 1 are shortened, so a wish of length 0.5 walks at half speed.
  float v = speed * dt / math_fmax(1.0f, m);
  float r = fac_unit_radius(kind_of(u));
  float ox = u->pos_x, oz = u->pos_z;
  // Each axis is tested alone, so a soldier meeting a wall at an angle slides along it.
  if (fac_is_free(u->pos_x + v * mx, u->pos_z, 0.0f, r)) u->pos_x += v * mx;
  if (fac_is_free(u->pos_x, u->pos_z + v * mz, 0.0f, r)) u->pos_z += v * mz;
  if (u->pos_x == ox && u->pos_z == oz) {
    // Blocked on both axes, the soldier tries a step sideways. The side flips every 4 seconds and
    // differs between odd and even slots, so two soldiers stuck face to face do not mirror each
    // other for good.
    bool left = (slot & 1) == ((math_trunc_int(game_time) >> 2) & 1);
    float sx = left ? -mz : mz, sz = left ? mx : -mx;
    if (fac_is_free(u->pos_x + v * sx, u->pos_z + v * sz, 0.0f, r)) u->pos_x += v * sx, u->pos_z += v * sz;
  }
  u->move_blend = 1.0f;
  u->track_phase += 2.4f * speed * dt;
  u->facing_target = math_atan2(mx, mz);
  u->cell_x = u->dest_x = fac_walk_cell(u->pos_x);
  u->cell_y = u->dest_y = fac_walk_cell(u->pos_z);
}

// ---- firing ----

void fac_rival_fire(int32_t k, int32_t slot) {
  // Whether the shot hits is rolled first and the trail is then drawn to match, so damage does not
  // depend on the ray. Callers must have a current target in sight_kind and sight_index.
  FacRival* r = &fac_rivals[k];
  Unit* u = &battle_units[slot];
  FacEnemyAi* ai = &fac_enemy_ai[slot];
  int32_t weapon = weapon_of(u), cls = class_of(weapon);
  float u0 = rng_next();
  // The timer is set before any return, so class 3, which fires nothing, also waits its turn. A
  // target under 30% health is shot at after 75% of the usual wait.
  ai->attack_timer = fac_rival_shot_delay(weapon, u0) * (r->sight_health < 0.3f ? 0.75f : 1.0f);
  if (cls == 3) return;
  bool player = r->sight_kind == 2;
  Vec3 aim = sight_point(r->sight_kind, r->sight_index);
  float dx = aim.x - u->pos_x, dz = aim.z - u->pos_z;
  float d = math_sqrt(dx * dx + dz * dz);
  bool local = player && fac_target_tag[r->sight_index] == -1;
  bool moving = input_keys[0x57] || input_keys[0x41] || input_keys[0x53] || input_keys[0x44];
  // Key state and height are known here for the local player only. Moving cuts the chance to 70%
  // and being above 0.2 cuts it to 60%, together 42%.
  float b = local && moving ? 0.00007f : 0.0001f;
  float c = local && fac_player_h > 0.2f ? 0.6f : 1.0f;
  float L = cls == 2 ? 60.0f : 24.0f;
  int32_t kind = kind_of(u);
  // At distance 12 with L = 24 the first term is 0.8; with accuracy 80 and a rule value of 100 the
  // chance is 0.8 * 80 * 100 * 0.0001 = 0.64.
  float p = math_clamp(1.3f - d / L, 0.15f, 1.0f) * (float)data_unit_types[kind].accuracy *
            (float)fac_rule(1441) * b * c;
  bool hit = p > rng_next();
  float f = u->facing, h = fac_kind_height(kind);
  Vec3 muzzle = vec3_make(u->pos_x + 0.45f * math_sin(f) + 0.12f * math_cos(f), 0.68f * h,
                          u->pos_z + 0.45f * math_cos(f) - 0.12f * math_sin(f));
  float s = hit ? 0.2f : 1.6f, v = hit ? 0.2f : 0.9f;
  // The three draws are separate statements because C++ does not fix the order in which function
  // arguments are evaluated.
  float ux = rng_next();
  float uy = rng_next();
  float uz = rng_next();
  Vec3 end = vec3_make(aim.x + s * (ux - 0.5f), aim.y + v * (uy - 0.5f) - 0.25f, aim.z + s * (uz - 0.5f));
  int32_t style = fac_shot_style(weapon);
  if (!hit) {
    Vec3 dir = vec3_normalize(vec3_sub(end, muzzle));
    Vec3 normal;
    // A missed shot flies on past its scatter point, so the ray supplies the end used by the
    // impact and the trail.
    fac_ray_cast(muzzle, dir, 50.0f, &end, &normal);
    fac_shot_impact(end, normal, style);
  }
  fac_shot_trail(muzzle, end, style, weapon, 1.0f, 0.7f, 0.3f);
  fx_muzzle_start(slot, weapon, 1, 0.1f);
  u->pulse = 1.0f;
  ai->attack_mark = 1 + (player ? fac_target_player(r->sight_index) : fac_rival_credit());
  float saved = snd_gain;
  // snd_gain is shared by all sounds, so it is lowered for this one and put back afterwards.
  snd_gain = saved * fac_sound_falloff(u->pos_x, u->pos_z);
  snd_weapon_fire(weapon);
  snd_gain = saved;
  if (!hit || (style == 5 && d > 7.0f)) return;
  const ItemType* it = &data_item_types[weapon];
  float dmin = (float)it->damage_min, dmax = (float)it->damage_max;
  if (player) {
    float ur = rng_next();
    // Three percentages are multiplied in, hence the 0.000001. Damage 10 to 19 with ur = 0.5 gives
    // 15, times 1.6 for class 0 is 24 when all three are 100.
    float dmg = (dmin + ur * (dmax - dmin + 1.0f)) * fac_rival_player_factor(weapon, d) *
                (float)fac_difficulty_percent(2) * (float)fac_rule_at_least(265, 0) *
                (float)fac_rule_at_least(1442, 0) * 0.000001f;
    fac_damage_target(r->sight_index, dmg, u->pos_x, u->pos_z);
    return;
  }
  int32_t ms = r->sight_index;
  Unit* m = &battle_units[ms];
  if (!m->alive) return;
  float factor = fac_rival_machine_factor(weapon, d);
  float scale = (float)fac_rule_at_least(1450, 0);
  // Machines take a fixed amount without a roll: 10 + 20 at factor 1.5625 and scale 100 gives
  // 63.28, so 63 after rounding. An unexposed boss has rule 257 applied as a further percentage.
  float dmg = ms == fac_boss_slot && !fac_boss_exposed
                  ? (dmin + dmax) * 1.35f * (float)fac_rule_at_least(257, 0) * factor * scale * 0.0001f
                  : (dmin + dmax) * 0.0135f * factor * scale;
  m->hp -= math_trunc_int(math_fmin(dmg + 0.5f, 1.0e6f));
  m->hit_flash = 1.0f;
  fx_hit_note(ms, math_atan2(m->pos_x - u->pos_x, m->pos_z - u->pos_z), 1.1f);
  fac_enemy_ai[ms].attack_timer += 0.1f;
  fac_particle_burst(7, end.x, end.y, end.z);
  if (m->hp <= 0) {
    // The flag is up only during this call, so that other deaths are not taken for a soldier's
    // kill.
    fac_rival_kill_flag = 1;
    fac_kill_enemy(ms);
    fac_rival_kill_flag = 0;
  }
}

// ---- the soldier's frame ----

static float goal_value(int32_t x, int32_t z) {
  return fac_cell_walkable(x, z) ? (float)fac_rival_goal_field[z * FAC_GRID + x] : 255.0f;
}

// Walks toward a point: the unit vector toward it when farther than 0.25, else no wish.
static void toward(const Unit* u, float x, float z, float* mx, float* mz) {
  float ex = x - u->pos_x, ez = z - u->pos_z, l = math_sqrt(ex * ex + ez * ez);
  // Closer than 0.25 the outputs keep the caller's values, which stops jitter around the point and
  // keeps the division off zero.
  if (l > 0.25f) *mx = ex / l, *mz = ez / l;
}

// Runs to the neighbour cell farthest from the goal that also leads away from the target; without
// one, it runs straight away from the target.
static void flee(int32_t k, int32_t slot, float Dx, float Dz, float dist, float dt) {
  Unit* u = &battle_units[slot];
  FacRival* r = &fac_rivals[k];
  int32_t cx = fac_walk_cell(u->pos_x), cz = fac_walk_cell(u->pos_z);
  float cur = fac_cell_blocked(u->pos_x, u->pos_z) ? 255.0f : goal_value(cx, cz);
  float last = cur;
  int32_t pick = -1;
  for (int32_t d = 0; d < 4; d++) {
    int32_t nx = cx + NX[d], nz = cz + NZ[d];
    if (!fac_cell_walkable(nx, nz)) continue;
    float v = goal_value(nx, nz);
    float ex = fac_cell_to_world(nx) - u->pos_x, ez = fac_cell_to_world(nz) - u->pos_z;
    // The negative dot product rules out cells on the target's side. From a blocked cell last is
    // 255, so no neighbour qualifies.
    if (v > last && v < 255.0f && ex * Dx + ez * Dz < 0.0f) {
      pick = d;
      last = v;
    }
  }
  float mx, mz;
  if (pick >= 0) {
    float ex = fac_cell_to_world(cx + NX[pick]) - u->pos_x, ez = fac_cell_to_world(cz + NZ[pick]) - u->pos_z;
    float l = math_sqrt(ex * ex + ez * ez) + 0.01f;
    mx = ex / l, mz = ez / l;
  } else {
    mx = -Dx / dist, mz = -Dz / dist;
  }
  float m = (float)data_unit_types[kind_of(u)].mobility;
  fac_rival_step(u, slot, mx, mz, 0.345f * m, dt);
  FacEnemyAi* ai = &fac_enemy_ai[slot];
  ai->attack_timer -= dt;
  if (r->sight_kind != 0 && r->sight_fresh && ai->attack_timer <= 0.0f) {
    // The step has turned the soldier the way it runs, so it must be turned back to the target
    // before firing.
    u->facing_target = math_atan2(Dx, Dz);
    u->aim_blend = 1.0f;
    fac_rival_fire(k, slot);
  }
}

// mode is 2 while retreating, 1 while fighting and 0 otherwise.
void fac_update_rival(int32_t k, int32_t slot, float dt) {
  Unit* u = &battle_units[slot];
  FacRival* r = &fac_rivals[k];
  FacEnemyAi* ai = &fac_enemy_ai[slot];
  int32_t weapon = weapon_of(u);
  float R = range_of(class_of(weapon));
  float m = (float)data_unit_types[kind_of(u)].mobility;
  // The clock counts quarter seconds, so each slot gets one quarter in every two seconds and
  // neighbouring slots take different ones.
  if ((slot + math_trunc_int(4.0f * game_time)) % 8 == 0) fac_unstick_unit(u);
  // 1. Look around.
  r->scan_timer -= dt;
  if (r->scan_timer < 0.0f) {
    float uu = rng_next();
    r->scan_timer = 0.2f + 0.1f * uu;
    int32_t before = r->sight_kind;
    fac_rival_scan(k, slot);
    if (r->sight_kind == 0 && before != 0) r->since_sight = 0.0f;
    if (r->sight_kind != 0) {
      float was = r->cover_timer;
      // The timer counts scans with a target, not seconds: 1.2, 0.95, 0.7, 0.45, 0.2, so cover is
      // searched again on every fifth one.
      r->cover_timer -= 0.25f;
      if (was < 0.25f) {
        r->cover_timer = 1.2f;
        fac_rival_find_cover(k, slot);
      }
    }
  }
  // A scan's result is used for several frames, in which the machine may die or the target list
  // shrink, so the index is checked again each frame.
  if (r->sight_kind == 1 && (r->sight_index < 0 || r->sight_index >= BATTLE_UNIT_SLOTS ||
                             !battle_units[r->sight_index].alive))
    r->sight_kind = 0;
  if (r->sight_kind == 2 && (r->sight_index < 0 || r->sight_index >= fac_target_count)) r->sight_kind = 0;
  r->since_sight += dt;
  r->since_hit += dt;
  float Dx = r->sight_x - u->pos_x, Dz = r->sight_z - u->pos_z;
  float dist = math_sqrt(Dx * Dx + Dz * Dz) + 0.01f;
  // 2. Retreat and heal.
  if (r->mode == 2) {
    // Healing takes 1.2 seconds without a hit and 1.5 without a sighting. After 5 seconds without
    // a hit it happens even in sight of a target.
    if (r->since_hit > 1.2f && (r->since_sight > 1.5f || r->since_hit > 5.0f)) {
      // A medkit of a negative percent takes health, as the rules give it, but never more than the
      // soldier has: a server value of any size leaves a health between none and full.
      int64_t hp = (int64_t)u->hp + (int64_t)u->max_hp * fac_rule(1444) / 100;
      u->hp = (int32_t)(hp > u->max_hp ? u->max_hp : hp < 0 ? 0 : hp);
      r->mode = 0;
      r->medkit = 0;
      Vec3 p = vec3_make(u->pos_x, 1.5f, u->pos_z);
      fx_light_add(&p, 0.3f, 0.3f, 1.0f, 0.5f, 4.0f, 4.0f);
    } else {
      flee(k, slot, Dx, Dz, dist, dt);
      return;
    }
  } else if (r->medkit && 100 * u->hp / math_imax(1, u->max_hp) < fac_rule(1443)) {
    r->mode = 2;
    // Clearing since_hit makes the soldier run for at least 1.2 seconds even when its last hit was
    // long ago.
    r->since_hit = 0.0f;
    flee(k, slot, Dx, Dz, dist, dt);
    return;
  }
  float mx = 0.0f, mz = 0.0f;
  if (r->sight_kind != 0) {
    // 3. Fight.
    r->mode = 1;
    float speed = 0.3f * m;
    if (r->sight_health < 0.3f) {
      speed = 0.33f * m;
      if (dist > 0.5f * R + 1.0f) toward(u, r->sight_x, r->sight_z, &mx, &mz);
    } else if (r->cover_x >= 0.0f) {
      // The soldier waits behind cover while the next shot is at least 0.35 seconds off, then
      // steps 1.1 to the side to fire. Odd and even k lean opposite ways, and a blocked side is
      // swapped for the other.
      if (ai->attack_timer >= 0.35f) {
        toward(u, r->cover_x, r->cover_z, &mx, &mz);
      } else {
        float nx = r->cover_x - r->sight_x, nz = r->cover_z - r->sight_z;
        float nl = math_sqrt(nx * nx + nz * nz) + 0.0001f;
        nx /= nl, nz /= nl;
        float side = (k & 1) ? 1.1f : -1.1f;
        float px = r->cover_x + side * -nz, pz = r->cover_z + side * nx;
        if (!fac_is_free(px, pz, 0.0f, 0.35f)) px = r->cover_x - side * -nz, pz = r->cover_z - side * nx;
        toward(u, px, pz, &mx, &mz);
      }
    } else if (dist < 0.55f * R) {
      mx = -Dx / dist, mz = -Dz / dist;
    } else if (dist > R + 2.0f) {
      mx = Dx / dist, mz = Dz / dist;
    } else if (math_sin(2.1f * (float)k + 0.8f * game_time) > 0.0f) {
      // Inside the band the soldier circles at half speed, changing direction about every 3.9
      // seconds, with k shifting the phase between soldiers.
      mx = -Dz * 0.5f / dist, mz = Dx * 0.5f / dist;
    } else {
      mx = Dz * 0.5f / dist, mz = -Dx * 0.5f / dist;
    }
    fac_rival_step(u, slot, mx, mz, speed, dt);
    u->facing_target = math_atan2(Dx, Dz);
    u->aim_blend = 1.0f;
    ai->attack_timer -= dt;
    if (r->sight_fresh && dist < 1.8f * R + 6.0f && ai->attack_timer <= 0.0f) fac_rival_fire(k, slot);
    return;
  }
  // 4. Idle: join the squad's fight, or walk the goal field.
  ai->attack_timer = math_fmax(0.0f, ai->attack_timer - dt);
  r->mode = 0;
  float sx = fac_rival_seen_x - u->pos_x, sz = fac_rival_seen_z - u->pos_z;
  float sd = math_sqrt(sx * sx + sz * sz);
  // The lower limit stops soldiers gathering on the very point; within it they go back to the goal
  // field.
  if (game_time - fac_rival_seen_time < 4.0f && sd < 22.0f && sd > 2.99f &&
      fac_line_of_sight(u->pos_x, u->pos_z, 1.5f, vec3_make(fac_rival_seen_x, 1.5f, fac_rival_seen_z))) {
    toward(u, fac_rival_seen_x, fac_rival_seen_z, &mx, &mz);
  } else {
    int32_t cx = fac_walk_cell(u->pos_x), cz = fac_walk_cell(u->pos_z);
    float cur = fac_cell_blocked(u->pos_x, u->pos_z) ? 255.0f : goal_value(cx, cz);
    int32_t best = -1;
    // Only a strictly smaller count is accepted. A blocked cell starts at 255, so any reached
    // neighbour leads the soldier off it.
    float best_v = cur;
    for (int32_t d = 0; d < 4; d++) {
      float v = goal_value(cx + NX[d], cz + NZ[d]);
      if (v < best_v) best_v = v, best = d;
    }
    if (best >= 0) {
      float ex = fac_cell_to_world(cx + NX[best]) - u->pos_x, ez = fac_cell_to_world(cz + NZ[best]) - u->pos_z;
      float l = math_sqrt(ex * ex + ez * ez) + 0.01f;
      mx = ex / l, mz = ez / l;
    } else if (fac_rival_goal >= FAC_GOAL_KEY && fac_rival_goal < FAC_GOAL_EXIT &&
               fac_rival_goal - FAC_GOAL_KEY < fac_pickup_count) {
      // No neighbour is nearer than the key's own cell, so the last stretch goes straight to the
      // key until fac_rivals_take_keys can reach it.
      const FacPickup* q = &fac_pickups[fac_rival_goal - FAC_GOAL_KEY];
      float ex = q->x - u->pos_x, ez = q->z - u->pos_z;
      float l = math_sqrt(ex * ex + ez * ez) + 0.01f;
      mx = ex / l, mz = ez / l;
    } else if (fac_rival_goal == FAC_GOAL_EXIT) {
      return;  // no better cell toward the exit: the soldier holds its ground, unpushed
    }
  }
  // With no goal the wish is zero, but the step still lets close neighbours push the soldier
  // aside.
  fac_rival_step(u, slot, mx, mz, 0.3f * m, dt);
}
