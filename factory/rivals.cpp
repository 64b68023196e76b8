// The rival squad event: the server's set-up, the entry in the room farthest from the start,
// the squad's goal (a key or the exit), key pick-up, the escape, a soldier's death or escape and
// the damage the machines deal to a soldier. Only the host (or a player alone) places and runs
// the squad; a guest registers the host's soldiers as they arrive.
#include "factory/rivals.h"

#include <cstring>

#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/run.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"

// Runs the squad from the server's message to its result. fac_on_rival_setup stores the
// description, and fac_rival_reset decides whether it applies to the level being started. From
// then on fac_update_rivals drives the event each frame: the countdown and entry, key pick-up, the
// goal, the hold in the exit room, the escape, and the soldiers' own updates. A soldier is a Unit
// in some slot plus the FacRival numbered k, joined by fac_rival_tag, which holds k + 1. Killing
// and escaping both go through fac_kill_enemy, and fac_rival_down tells them apart by the enemy
// group.
enum {
  // Language block texts: the 16 soldier names (one every 14 units) and the squad's notices.
  FAC_TEXT_RIVAL_NAMES = 23870,
  FAC_TEXT_RIVAL_NAME_STRIDE = 14,
  FAC_TEXT_SQUAD_ENTERED = 22710,
  FAC_TEXT_KEY_TAKEN = 22740,
  FAC_TEXT_SOLDIER_KILLED = 22760,
  FAC_TEXT_SQUAD_ESCAPED = 22780,
  FAC_TEXT_SQUAD_WIPED_OUT = 22810,
  FAC_TEXT_SQUAD_SOME_ESCAPED = 24130,
};

FacRivalSetup fac_rival_setup[FAC_RIVALS_MAX];
int32_t fac_rival_count = 0;
int32_t fac_rival_value = 1;
int32_t fac_rival_delay = 0;
uint32_t fac_rival_words[2];
// Raised by a valid set-up and lowered once a level has used it.
int32_t fac_rival_received = 0;

FacRival fac_rivals[FAC_RIVALS_MAX];
int32_t fac_rivals_active = 0, fac_rivals_entered = 0;
float fac_rivals_countdown = 0.0f;
int32_t fac_rivals_killed = 0, fac_rivals_escaped = 0;
// Seconds the exit room has been held; it drains at half speed while the hold is broken.
float fac_rivals_progress = 0.0f;
int32_t fac_rivals_escaping = 0;
float fac_rivals_escape_timer = 0.0f, fac_rivals_tick = 0.0f;
// Either -1 for none, FAC_GOAL_EXIT, or FAC_GOAL_KEY plus a pickup index. Setting it to -1 makes
// the next pick rebuild the goal field.
int32_t fac_rival_goal = -1;
// Steps to the goal for each cell, with 255 for cells not reached. During entry it briefly holds
// distances from the start room instead.
uint8_t fac_rival_goal_field[FAC_GRID_CELLS];
uint8_t fac_rival_seek_field[FAC_GRID_CELLS];
// The early time keeps a new level from looking as if something had just been seen: at time 0 the
// sighting is already 100 seconds old.
float fac_rival_seen_time = -100.0f, fac_rival_seen_x = 0.0f, fac_rival_seen_z = 0.0f;
int32_t fac_rival_kill_flag = 0;
int32_t fac_rival_placed = 0;

// Both cell searches share this queue, so neither may run inside the other. Cell numbers must fit
// in 16 bits.
static uint16_t s_queue[FAC_GRID_CELLS];
static const int32_t RIVALS_NX[4] = {1, -1, 0, 0}, RIVALS_NZ[4] = {0, 0, 1, -1};

// Reads the lowest byte first, one byte at a time, so neither alignment nor the machine's byte
// order matters.
static uint32_t get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static const char16_t* lang_text(int32_t pos) { return data_text + pos; }

static void notice(const char16_t* a, const char16_t* b, float seconds) {
  char16_t* end = fac_notice_text + FAC_NOTICE_UNITS;
  // The second text starts where the first one ended, and both stop at the buffer's end, so a long
  // pair is cut short. A null text counts as empty.
  char16_t* p = wstr_copy_bounded(fac_notice_text, end, a ? a : u"");
  wstr_copy_bounded(p, end, b ? b : u"");
  fac_notice_time = seconds;
}

static void flash(float x, float y, float z, float life, float r, float g, float b, float peak, float radius) {
  Vec3 p = vec3_make(x, y, z);
  fx_light_add(&p, life, r, g, b, peak, radius);
}

const char16_t* fac_rival_name(int32_t i) {
  // The mask wraps the index, which works because the number of names is a power of two: 18
  // becomes 2 and reads 28 units past the first name.
  return lang_text(FAC_TEXT_RIVAL_NAMES + FAC_TEXT_RIVAL_NAME_STRIDE * (i & (FAC_RIVAL_NAMES - 1)));
}

// ---- the set-up ----

int32_t fac_on_rival_setup(const uint8_t* m, int32_t len) {
  // A message of the wrong length or with a bad count leaves the earlier set-up untouched. The
  // result is 1 either way.
  if (len != FAC_RIVAL_SETUP_BYTES) return 1;
  int32_t n = m[3];
  if (n < 1 || n > FAC_RIVALS_MAX) return 1;
  fac_rival_count = n;
  fac_rival_value = math_imax(1, math_imin(4, m[4]));
  fac_rival_delay = m[5];
  fac_rival_words[0] = get_u32(m + 6);
  fac_rival_words[1] = get_u32(m + 10);
  // Every entry is read, not just the first n, so the fixed message length must cover
  // FAC_RIVALS_MAX entries of 4 bytes after the 14 bytes before them.
  for (int32_t i = 0; i < FAC_RIVALS_MAX; i++) {
    const uint8_t* e = m + 14 + 4 * i;
    FacRivalSetup* s = &fac_rival_setup[i];
    // Bad fields are replaced rather than refused: kind and weapon fall back to 1, the level is
    // held to 3 and the name keeps its low four bits.
    s->kind = unit_kind_is_soldier(e[0]) ? e[0] : 1;
    s->weapon = e[1] < ITEM_TYPE_COUNT && item_is_stockable(e[1]) ? e[1] : 1;
    s->level = (uint8_t)math_imin(3, e[2]);
    s->name = (uint8_t)(e[3] & 15);
  }
  fac_rival_received = 1;
  return 1;
}

void fac_rival_reset() {
  std::memset(fac_rivals, 0, sizeof fac_rivals);
  // Zero would read as a cover spot at x = 0, so the cleared records need -1 here.
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) fac_rivals[k].cover_x = -1.0f;
  fac_rivals_entered = 0;
  fac_rivals_killed = fac_rivals_escaped = 0;
  fac_rivals_progress = 0.0f;
  fac_rivals_escaping = 0;
  fac_rivals_escape_timer = 0.0f;
  fac_rivals_tick = 0.0f;
  fac_rival_goal = -1;
  fac_rival_seen_time = -100.0f;
  fac_rival_kill_flag = 0;
  fac_rival_placed = 0;
  std::memset(fac_rival_goal_field, 255, sizeof fac_rival_goal_field);
  std::memset(fac_rival_seek_field, 255, sizeof fac_rival_seek_field);
  // A squad is meant for one level: the site the set-up names, entered online, not survival.
  const SiteSession* s = &fac_site_session;
  fac_rivals_active = fac_rival_received && fac_rival_count > 0 && s->online && s->kind == 1 &&
                      fac_rival_words[0] == (uint32_t)s->x && fac_rival_words[1] == (uint32_t)s->y;
  fac_rivals_countdown = (float)fac_rival_delay;
  // Used up by the level it matched, so it cannot start a second squad. A set-up for another site
  // stays waiting.
  if (fac_rivals_active) fac_rival_received = 0;
}

// Packs the result and ends the event. The kill count, held to 7, sits above two empty bits, with
// a further bit for a full wipe-out: 3 of 3 killed gives (3 | 8) << 2 = 44, and 2 of 4 gives 8.
int32_t fac_rival_close() {
  int32_t r = 0;
  if (fac_rivals_active || fac_rivals_entered) {
    // Taking the larger number means that soldiers who found no place still count, so killing a
    // partly placed squad is not a full wipe-out.
    int32_t size = math_imax(fac_rival_placed, fac_rival_count);
    r = (math_imin(7, fac_rivals_killed) | (fac_rivals_killed > 0 && fac_rivals_killed >= size ? 8 : 0)) << 2;
  }
  fac_rivals_killed = fac_rivals_escaped = 0;
  fac_rivals_active = 0;
  fac_rivals_entered = 0;
  return r;
}

// ---- queries ----

int32_t fac_rival_slot(int32_t k) {
  // The slot is looked up by tag on each call. A dead soldier gives -1, which is how the callers
  // skip those out of play.
  if (k < 0 || k >= FAC_RIVALS_MAX) return -1;
  int32_t n = math_imin(battle_unit_count, BATTLE_UNIT_SLOTS);
  for (int32_t s = 0; s < n; s++)
    if (battle_units[s].alive && fac_rival_tag[s] == k + 1) return s;
  return -1;
}

// Adds the living soldiers to the target list after whatever it already holds, stopping when the
// list is full.
void fac_add_rival_targets() {
  if (!fac_rivals_active && !fac_rivals_entered) return;
  for (int32_t k = 0; k < FAC_RIVALS_MAX && fac_target_count < FAC_TARGETS_MAX; k++) {
    int32_t s = fac_rival_slot(k);
    // Escaping soldiers have another group and are left out of the list.
    if (s < 0 || fac_enemy_group[s] != FAC_GROUP_RIVAL) continue;
    int32_t t = fac_target_count++;
    fac_target_x[t] = battle_units[s].pos_x;
    fac_target_z[t] = battle_units[s].pos_z;
    fac_target_y[t] = 1.5f;
    // Soldier 0 becomes -2 and soldier 3 becomes -5, clear of the local player's -1 and the co-op
    // players' numbers from 0.
    fac_target_tag[t] = (int8_t)(-2 - k);
  }
}

// The nearest walkable cell no box covers, by steps over walkable cells from (x, z); the cell
// itself when free, -1 when none.
static int32_t nearest_free_cell(uint8_t* seen, int32_t x, int32_t z) {
  // Unlike spread, this search passes through covered cells, since it starts under a box and has
  // to find a way out.
  int32_t c0 = z * FAC_GRID + x;
  if (!fac_obstacle_grid[c0]) return c0;
  std::memset(seen, 0, FAC_GRID_CELLS);
  int32_t head = 0, tail = 0;
  seen[c0] = 1;
  s_queue[tail++] = (uint16_t)c0;
  while (head < tail) {
    int32_t c = s_queue[head++];
    // Cells leave the queue in order of steps, so the first uncovered one is the nearest.
    if (!fac_obstacle_grid[c]) return c;
    int32_t cx = c % FAC_GRID, cz = c / FAC_GRID;
    for (int32_t d = 0; d < 4; d++) {
      int32_t nx = cx + RIVALS_NX[d], nz = cz + RIVALS_NZ[d];
      // Walkability is tested first because nx and nz may lie off the grid, where the lookup in
      // seen would be out of bounds.
      if (!fac_cell_walkable(nx, nz) || seen[nz * FAC_GRID + nx]) continue;
      seen[nz * FAC_GRID + nx] = 1;
      if (tail < FAC_GRID_CELLS) s_queue[tail++] = (uint16_t)(nz * FAC_GRID + nx);
    }
  }
  return -1;
}

// Steps from the seed over walkable cells no box covers (the seed itself may lie under one);
// returns the number of cells reached, the seed included.
static int32_t spread(uint8_t* field, int32_t seed) {
  // The field must be all 255 beforehand, since that value also marks a cell as not yet visited.
  int32_t head = 0, tail = 0;
  field[seed] = 0;
  s_queue[tail++] = (uint16_t)seed;
  while (head < tail) {
    int32_t c = s_queue[head++];
    int32_t cx = c % FAC_GRID, cz = c / FAC_GRID;
    for (int32_t d = 0; d < 4; d++) {
      int32_t nx = cx + RIVALS_NX[d], nz = cz + RIVALS_NZ[d];
      if (!fac_cell_walkable(nx, nz)) continue;
      int32_t n = nz * FAC_GRID + nx;
      if (fac_obstacle_grid[n] || field[n] != 255) continue;
      // The cap keeps distant cells from reading as unreached; all cells more than 254 steps away
      // hold 254.
      field[n] = (uint8_t)math_imin(254, field[c] + 1);
      if (tail < FAC_GRID_CELLS) s_queue[tail++] = (uint16_t)n;
    }
  }
  return tail;
}

void fac_bfs_distances(uint8_t* field, int32_t x, int32_t z) {
  std::memset(field, 255, FAC_GRID_CELLS);
  if (!fac_cell_walkable(x, z)) return;
  int32_t goal = z * FAC_GRID + x;
  // One reached cell with no box over the seed means there is nothing to step out from, so the
  // field stays as it is.
  if (spread(field, goal) > 1 || !fac_obstacle_grid[goal]) return;
  // A box closes the goal in on every side (the exit room's centre stands under the exit
  // machine): the field would hold the goal alone and a squad walking there would stand still
  // for good, so the nearest cell no box covers stands in for it.
  int32_t free = nearest_free_cell(field, x, z);
  // The search above used the field as its visited map, so it has to be filled again before the
  // second spread.
  std::memset(field, 255, FAC_GRID_CELLS);
  if (free >= 0) spread(field, free);
}

// ---- entry ----

void fac_make_rival(int32_t slot, int32_t k) {
  // Turns the unit in the slot into soldier k with full health, so a caller that knows the real
  // health must restore it afterwards.
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS || k < 0 || k >= FAC_RIVALS_MAX) return;
  const FacRivalSetup* s = &fac_rival_setup[k];
  Unit* u = &battle_units[slot];
  fac_rival_tag[slot] = (uint8_t)(k + 1);
  u->kind = s->kind;
  u->weapon = s->weapon;
  u->side = 2;
  u->name = fac_rival_name(s->name);
  unit_slot_gear_grade[slot] = s->level;
  // With level 2, rule values 50 and 200, and 150 percent, health is (2 * 50 + 200) * 150 / 100 =
  // 450. The result is held between 1 and a million.
  int64_t hp = math_mul_held(fac_coop_percent(1), (int64_t)s->level * fac_rule(1440) + fac_rule(1439)) / 100;
  u->hp = u->max_hp = hp < 1 ? 1 : hp > 1000000 ? 1000000 : (int32_t)hp;
  FacRival* r = &fac_rivals[k];
  // A second call for the same k refreshes the unit but gives no new medkit and does not count the
  // soldier twice.
  if (!r->appeared) {
    r->appeared = 1;
    r->medkit = 1;
    r->cover_x = -1.0f;
    fac_rival_placed++;
  }
  fac_rivals_entered = 1;
}

// Gives an arriving unit the first set-up entry of its kind that has not appeared yet, so soldiers
// of one kind are matched in set-up order.
void fac_rival_adopt(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  for (int32_t k = 0; k < fac_rival_count && k < FAC_RIVALS_MAX; k++) {
    if (fac_rivals[k].appeared || fac_rival_setup[k].kind != battle_units[slot].kind) continue;
    // fac_make_rival fills health to the maximum, so the arriving value is kept and put back, held
    // to that maximum.
    int32_t hp = battle_units[slot].hp;
    fac_make_rival(slot, k);
    battle_units[slot].hp = math_imin(hp, battle_units[slot].max_hp);
    return;
  }
}

// The room the squad enters in: the farthest from the start, preferring rooms well away from
// the exit; -1 none.
static int32_t entry_room() {
  // The first pass wants at least 10 steps to the exit; the second drops that wish so that a small
  // level still gets an entry room.
  for (int32_t pass = 0; pass < 2; pass++) {
    int32_t best = -1, best_d = -1;
    for (int32_t r = 0; r < fac_room_count && r < FAC_ROOMS; r++) {
      if (r == fac_start_room || r == fac_exit_room) continue;
      const FacRoom* room = &fac_rooms[r];
      if (!fac_cell_walkable(room->cx, room->cz)) continue;
      int32_t c = room->cz * FAC_GRID + room->cx;
      // Here the field must hold distances from the start room, which fac_rivals_enter writes just
      // before the call.
      int32_t d = fac_rival_goal_field[c];
      if (d == 255) continue;
      if (pass == 0 && fac_exit_dist[c] < 10) continue;
      if (d > best_d) best_d = d, best = r;
    }
    if (best >= 0) return best;
  }
  return -1;
}

void fac_rivals_enter() {
  const FacRoom* st = &fac_rooms[fac_start_room];
  fac_bfs_distances(fac_rival_goal_field, st->cx, st->cz);
  int32_t room = entry_room();
  if (room < 0) {
    // With no room to enter by, the event is off for the rest of the level.
    fac_rivals_active = 0;
    return;
  }
  const FacRoom* r = &fac_rooms[room];
  // A half size of 1 gives a spread of 1.5, while 3 gives 5.5 + 1 - 1 and is cut to 3.5.
  float sx = math_clamp(2.5f * (float)r->hx - 1.0f, 1.2f, 3.5f);
  float sz = math_clamp(2.5f * (float)r->hz - 1.0f, 1.2f, 3.5f);
  float cx = fac_cell_to_world(r->cx), cz = fac_cell_to_world(r->cz);
  int32_t placed = 0;
  // The 80 tries are shared by the whole squad, so a crowded room may hold fewer soldiers. Only a
  // success advances placed, so the set-up entries are used in order without gaps.
  for (int32_t t = 0; t < 80 && placed < fac_rival_count; t++) {
    float u1 = rng_next();
    float u2 = rng_next();
    float x = cx + (2.0f * u1 - 1.0f) * sx, z = cz + (2.0f * u2 - 1.0f) * sz;
    if (!fac_is_free(x, z, 0.0f, 0.55f)) continue;
    int32_t slot = fac_spawn_enemy(fac_rival_setup[placed].kind, x, z, FAC_GROUP_RIVAL);
    if (slot < 0) break;
    fac_make_rival(slot, placed);
    Unit* u = &battle_units[slot];
    float u3 = rng_next();
    u->facing = u->facing_target = 6.28f * u3;
    float u4 = rng_next();
    fac_enemy_ai[slot].attack_timer = 1.0f + u4;
    flash(x, 2.5f, z, 0.4f, 1.0f, 0.6f, 0.25f, 8.0f, 8.0f);
    placed++;
  }
  fac_rivals_entered = 1;
  // The goal field still holds distances from the start room, so the goal is cleared to have it
  // rebuilt before it guides anyone.
  fac_rival_goal = -1;
  char16_t count[8];
  fmt_int_bounded(count, count + 8, placed);
  notice(lang_text(FAC_TEXT_SQUAD_ENTERED), count, 5.0f);
  snd_tone(300.0f, 200.0f, 0.4f, 0.3f, WAVEFORM_SQUARE);
  snd_tone(450.0f, 300.0f, 0.4f, 0.3f, WAVEFORM_SQUARE);
}

// ---- goals and keys ----

void fac_rivals_pick_goal() {
  int32_t held = 0, first = -1;
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
    uint32_t b = (uint32_t)fac_rivals[k].keys & 0xFFFF;
    while (b) held += (int32_t)(b & 1), b >>= 1;
    if (first < 0) first = fac_rival_slot(k);
  }
  if (first < 0) return;
  int32_t goal = FAC_GOAL_EXIT;
  // Keys are sought while the squad holds less than half: of 3 keys, 1 held goes on seeking and 2
  // held heads for the exit. With no keys in the level none is found, so the exit is chosen.
  if (2 * held < math_imax(1, fac_key_count)) {
    const Unit* u = &battle_units[first];
    // Distances are measured from the first living soldier, who stands in for the whole squad.
    fac_bfs_distances(fac_rival_seek_field, fac_walk_cell(u->pos_x), fac_walk_cell(u->pos_z));
    int32_t best = -1, best_d = 255;
    for (int32_t p = 0; p < fac_pickup_count && p < FAC_PICKUPS_MAX; p++) {
      const FacPickup* q = &fac_pickups[p];
      if (q->kind != FAC_PICKUP_KEY || q->taken) continue;
      int32_t x = fac_walk_cell(q->x), z = fac_walk_cell(q->z);
      int32_t d = fac_cell_walkable(x, z) ? fac_rival_seek_field[z * FAC_GRID + x] : 255;
      // The start value of 255 rules out unreachable keys, which also read 255.
      if (d < best_d) best_d = d, best = p;
    }
    if (best >= 0) goal = FAC_GOAL_KEY + best;
  }
  // Filling the field searches the whole grid, so it is done only when the goal has changed.
  if (goal == fac_rival_goal) return;
  fac_rival_goal = goal;
  if (goal == FAC_GOAL_EXIT) {
    const FacRoom* e = &fac_rooms[fac_exit_room];
    fac_bfs_distances(fac_rival_goal_field, e->cx, e->cz);
  } else {
    const FacPickup* q = &fac_pickups[goal - FAC_GOAL_KEY];
    fac_bfs_distances(fac_rival_goal_field, fac_walk_cell(q->x), fac_walk_cell(q->z));
  }
}

void fac_rivals_take_keys() {
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
    int32_t s = fac_rival_slot(k);
    if (s < 0) continue;
    const Unit* u = &battle_units[s];
    for (int32_t p = 0; p < fac_pickup_count && p < FAC_PICKUPS_MAX; p++) {
      FacPickup* q = &fac_pickups[p];
      if (q->kind != FAC_PICKUP_KEY || q->taken) continue;
      // The reach is the sum of both axis distances, so a key 0.6 away on each axis is just out of
      // reach.
      if (math_fabs(q->x - u->pos_x) + math_fabs(q->z - u->pos_z) > 1.1f) continue;
      q->taken = 1;
      if (q->value < 16) fac_rivals[k].keys |= 1 << q->value;
      // The key may have been the squad's goal, so a new one is chosen at the next pick.
      fac_rival_goal = -1;
      notice(u->name, lang_text(FAC_TEXT_KEY_TAKEN), 3.0f);
      snd_tone(330.0f, 250.0f, 0.2f, 0.2f, WAVEFORM_SQUARE);
    }
  }
}

// ---- leaving play ----

void fac_rival_down(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  Unit* u = &battle_units[slot];
  // A unit already down is ignored, so a repeated call cannot count a soldier twice or drop its
  // things again.
  if (!u->alive) return;
  int32_t k = fac_rival_tag[slot] - 1;
  if (k < 0 || k >= FAC_RIVALS_MAX) return;
  FacRival* r = &fac_rivals[k];
  u->alive = 0;
  u->hp = 0;
  u->dead_time = 0.01f;
  float x = u->pos_x, z = u->pos_z;
  if (fac_enemy_group[slot] == FAC_GROUP_ESCAPING) {
    fac_rivals_escaped++;
    r->fate = 2;
    // An escaped soldier is moved far off the map and leaves no loot; the flash uses the position
    // saved above.
    u->pos_x = u->pos_z = -999.0f;
    u->dead_time = 99.0f;
    flash(x, 2.0f, z, 0.4f, 0.7f, 0.85f, 1.0f, 8.0f, 8.0f);
    fac_particle_burst(11, x, 1.0f, z);
    return;
  }
  fac_rivals_killed++;
  r->fate = 1;
  float saved = snd_gain;
  snd_gain = saved * fac_sound_falloff(x, z);
  snd_tone(90.0f, 40.0f, 0.25f, 0.35f, WAVEFORM_SINE);
  snd_noise(0.3f, 200.0f, 1200.0f, 0.2f);
  snd_gain = saved;
  fac_add_pickup(x + 0.7f, z, FAC_PICKUP_WEAPON, u->weapon >= 0 && u->weapon < 256 ? u->weapon : 1);
  if (r->medkit) fac_add_pickup(x - 0.7f, z, FAC_PICKUP_HEALTH, 0);
  r->medkit = 0;
  fac_add_pickup(x, z + 0.7f, FAC_PICKUP_AMMO, 0);
  int32_t j = 0;
  for (int32_t i = 0; i < 16; i++) {
    if (!(r->keys & (1 << i))) continue;
    // Keys are dropped on a circle of radius 1.1, 2.1 radians apart: three lie at 0.5, 2.6 and
    // 4.7, so they do not stack.
    float a = 0.5f + 2.1f * (float)j++;
    fac_add_pickup(x + 1.1f * math_sin(a), z + 1.1f * math_cos(a), FAC_PICKUP_KEY, i);
  }
  r->keys = 0;
  notice(u->name, lang_text(FAC_TEXT_SOLDIER_KILLED), 4.0f);
  int32_t size = math_imax(1, fac_rival_placed);
  // For the last soldier this replaces the notice of its own death with the squad's outcome.
  if (fac_rivals_killed + fac_rivals_escaped >= size && fac_rivals_killed > 0)
    notice(lang_text(fac_rivals_escaped > 0 ? FAC_TEXT_SQUAD_SOME_ESCAPED : FAC_TEXT_SQUAD_WIPED_OUT), u"", 4.0f);
}

void fac_damage_rival(int32_t k, float amount, float from_x, float from_z) {
  int32_t s = fac_rival_slot(k);
  if (s < 0) return;
  Unit* u = &battle_units[s];
  u->hit_flash = 1.0f;
  // A hit takes up to a million points and never gives any: a machine's damage that the rules
  // make negative or of any size stays a whole number the soldier's health can lose.
  u->hp -= math_trunc_int(math_fmin(math_fmax(amount + 0.5f, 0.0f), 1.0e6f));
  fx_hit_note(s, math_atan2(u->pos_x - from_x, u->pos_z - from_z), 1.1f);
  // A hit restarts the quiet time that a retreating soldier needs before it can heal.
  fac_rivals[k].since_hit = 0.0f;
  if (u->hp <= 0) fac_kill_enemy(s);
}

// ---- the frame ----

void fac_update_rivals(float dt) {
  if (!fac_rivals_active) return;
  if (!fac_rivals_entered) {
    fac_rivals_countdown -= dt;
    // The countdown runs for guests too, but only the host places the squad; on a guest the
    // entered flag is raised by fac_make_rival.
    if (fac_rivals_countdown <= 0.0f && fac_is_host()) fac_rivals_enter();
    return;
  }
  // This comes before the host check, so guests also mark the keys that soldiers take.
  fac_rivals_take_keys();
  if (!fac_is_host()) return;
  int32_t living = 0, in_exit = 0, all_clear = 1;
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
    int32_t s = fac_rival_slot(k);
    if (s < 0) continue;
    living++;
    const Unit* u = &battle_units[s];
    int32_t x = fac_walk_cell(u->pos_x), z = fac_walk_cell(u->pos_z);
    // The grid stores the room number plus one.
    if (fac_cell_walkable(x, z) && fac_room_grid[z * FAC_GRID + x] == fac_exit_room + 1) in_exit++;
    if (fac_rivals[k].sight_kind != 0) all_clear = 0;
  }
  if (living == 0) return;
  if (fac_rivals_escaping) {
    fac_rivals_escape_timer -= dt;
    // For the 1.2 seconds of the escape the soldiers' own updates are skipped, so they neither
    // walk nor shoot.
    if (fac_rivals_escape_timer > 0.0f) return;
    int32_t before = fac_rivals_escaped;
    for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
      int32_t s = fac_rival_slot(k);
      if (s >= 0) fac_kill_enemy(s);
    }
    if (fac_rivals_escaped > before) notice(lang_text(FAC_TEXT_SQUAD_ESCAPED), u"", 4.0f);
    fac_rivals_escaping = 0;
    return;
  }
  fac_rivals_tick -= dt;
  if (fac_rivals_tick <= 0.0f) {
    fac_rivals_tick = 1.0f;
    fac_rivals_pick_goal();
  }
  // One soldier in the exit room is enough, but a target seen by any soldier breaks the hold. Four
  // seconds gained take eight to drain away.
  if (fac_rival_goal == FAC_GOAL_EXIT && in_exit > 0 && all_clear)
    fac_rivals_progress += dt;
  else
    fac_rivals_progress = math_fmax(0.0f, fac_rivals_progress - 0.5f * dt);
  // A hold of no seconds still needs the exit room held for a frame: the squad never escapes
  // from wherever it stands.
  if (fac_rivals_progress > 0.0f && fac_rivals_progress >= (float)fac_rule(1445)) {
    fac_rivals_escaping = 1;
    fac_rivals_escape_timer = 1.2f;
    for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
      int32_t s = fac_rival_slot(k);
      if (s < 0) continue;
      // The new group takes the soldiers off the target list and makes fac_rival_down count them
      // as escaped.
      fac_enemy_group[s] = FAC_GROUP_ESCAPING;
      flash(battle_units[s].pos_x, 2.5f, battle_units[s].pos_z, 0.5f, 0.7f, 0.85f, 1.0f, 8.0f, 8.0f);
    }
    return;
  }
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
    int32_t s = fac_rival_slot(k);
    if (s >= 0) fac_update_rival(k, s, dt);
  }
}
