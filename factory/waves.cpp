// The factory's machines arrive: standard waves around the exit room, the boss with its plates
// and escorts once the player found the exit and held out long enough, survival waves that grow
// without end, and dormant machines that wake in their wall alcoves. Every machine is a battle
// unit in one of the 40 slots; when all are used the slots are compacted and everything kept per
// slot moves with its unit.
#include <cstring>

#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "net/catalogue.h"
#include "net/pump.h"
#include "scene/anim.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Seconds until the standing boss calls two more machines of kind 4. spawn_boss sets it to 12;
// update_boss runs it down and reloads 14, or 9 once the boss is under half health.
float fac_boss_spawn_timer = 0.0f;

// One row per standard wave, dealt out in a circle as machines are placed: a first wave of six
// gets 5, 4, 6, 5, 5, 4. Waves past the sixth keep using the last row.
const uint8_t FAC_WAVE_KINDS[6][4] = {
    {5, 4, 6, 5}, {5, 4, 7, 6}, {7, 4, 28, 10}, {10, 7, 11, 6}, {11, 10, 14, 7}, {14, 7, 10, 15},
};
// The order matters: survival wave n draws only from the first n + 2 entries, up to all eight, so
// wave 1 knows three kinds and wave 6 the whole list.
const uint8_t FAC_SURV_KIND_LIST[FAC_SURV_KINDS] = {5, 4, 6, 7, 10, 11, 14, 15};

static const char16_t* waves_cat(int32_t slot) { return catalog_text[slot]; }

// The two arrays run side by side: a null text marks the place where the number of the same index
// is written, and the numbers beside real texts are ignored.
static void notice_parts(const char16_t* const* parts, const int32_t* numbers, int32_t n, float seconds) {
  char16_t* p = fac_notice_text;
  char16_t* end = fac_notice_text + FAC_NOTICE_UNITS;
  *p = 0;
  for (int32_t i = 0; i < n; i++) {
    if (parts[i])
      p = wstr_copy_bounded(p, end, parts[i]);
    else
      p = fmt_int_bounded(p, end, numbers[i]);
  }
  fac_notice_time = seconds;
}

static void notice_one(int32_t slot, float seconds) {
  const char16_t* parts[1] = {waves_cat(slot)};
  int32_t nums[1] = {0};
  notice_parts(parts, nums, 1, seconds);
}

static void light_flash(float x, float y, float z, float life, float r, float g, float b, float intensity,
                        float radius) {
  Vec3 p = vec3_make(x, y, z);
  fx_light_add(&p, life, r, g, b, intensity, radius);
}

// The count held to 0..40, so the loops below stay inside the arrays kept per slot.
static int32_t used_slots() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }

static int32_t online_site() { return fac_site_session.kind != 0 && fac_site_session.online; }

// ---- percentages and sizes ----

// The rules values come from the server, any size: the percents are worked out in 64 bits, and
// the sizes and health they scale through products held at its ends (math_mul_held), so each is
// what its formula gives in whole numbers, held to its own bounds.
int64_t fac_difficulty_percent(int32_t i) { return (int64_t)(fac_difficulty - 1) * fac_rule(1126 + i) + 100; }

// 100 for a lone player, plus the rule's value for each further one: three players with a rule of
// 50 give 200.
int64_t fac_coop_percent(int32_t i) {
  if (!fac_coop_on) return 100;
  return (int64_t)(fac_player_count - 1) * fac_rule(1181 + i) + 100;
}

// A wave of no machines could never be wiped out, and one larger than the slots could never
// start: every size is kept within 1..40.
static int32_t size_bounded(int64_t n) { return n < 1 ? 1 : n > BATTLE_UNIT_SLOTS ? BATTLE_UNIT_SLOTS : (int32_t)n; }

// Rule 263 is in tenths of a machine per wave and w counts from 0. With rules 262 = 4 and 263 =
// 15, wave 3 has 45 / 10 + 4 = 8 machines, and a difficulty of 150 percent makes it 12. Each
// division drops its fraction.
int32_t fac_wave_size(int32_t w) {
  int64_t n = (int64_t)w * fac_rule(263) / 10 + fac_rule(262);
  n = math_mul_held(fac_difficulty_percent(1), n) / 100;
  n = math_mul_held(n, fac_coop_percent(2)) / 100;
  return size_bounded(n);
}

// Here n counts from 1, so the first wave has exactly rule 277's size unless the cap is lower.
// With 277 = 5 and 278 = 12, wave 4 has 36 / 10 + 5 = 8.
int32_t fac_surv_wave_size(int32_t n) {
  int64_t s = (int64_t)(n - 1) * fac_rule(278) / 10 + fac_rule(277);
  int64_t cap = fac_rule(279);
  return size_bounded(s < cap ? s : cap);
}

// Counts what fac_compact_units would keep: the living and those fallen less than three seconds
// ago. The waves test their size against this, so slots that compaction can win back already count
// as free. Keep the three seconds equal in both.
int32_t fac_occupied_slots() {
  int32_t n = 0;
  for (int32_t i = 0; i < used_slots(); i++) {
    const Unit* u = &battle_units[i];
    n += u->alive || u->dead_time < 3.0f;
  }
  return n;
}

// Living machines of the waves (groups 1..8).
static int32_t wave_machines_alive() {
  int32_t n = 0;
  for (int32_t i = 0; i < used_slots(); i++)
    n += battle_units[i].alive && fac_enemy_group[i] >= 1 && fac_enemy_group[i] <= 8;
  return n;
}

// ---- spawning ----

void fac_copy_unit_extras(int32_t to, int32_t from) {
  if (to < 0 || from < 0 || to >= BATTLE_UNIT_SLOTS || from >= BATTLE_UNIT_SLOTS) return;
  // The pose array has its own length, so a slot beyond it has no pose to move.
  if (to < ANIM_POSE_SLOTS && from < ANIM_POSE_SLOTS) anim_poses[to] = anim_poses[from];
  fx_hit_memory.direction[to] = fx_hit_memory.direction[from];
  fx_hit_memory.strength[to] = fx_hit_memory.strength[from];
  fx_hit_memory.time[to] = fx_hit_memory.time[from];
}

// Closes the gaps in order: with slot 1 long dead, slot 2 moves to 1. A unit only ever moves down,
// so no slot is overwritten before it was read. Slot numbers and Unit pointers taken before the
// call may name another machine afterwards. Any new array kept per slot must be copied here too.
int32_t fac_compact_units() {
  int32_t n = used_slots(), kept = 0;
  int32_t boss = -1;
  for (int32_t i = 0; i < n; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive && u->dead_time >= 3.0f) continue;
    if (i == fac_boss_slot) boss = kept;
    if (kept != i) {
      battle_units[kept] = battle_units[i];
      fx_muzzle_slots[kept] = fx_muzzle_slots[i];
      fac_rival_tag[kept] = fac_rival_tag[i];
      unit_shred[kept] = unit_shred[i];
      fac_enemy_ai[kept] = fac_enemy_ai[i];
      fac_enemy_net_id[kept] = fac_enemy_net_id[i];
      fac_enemy_group[kept] = fac_enemy_group[i];
      battle_unit_flash[kept] = battle_unit_flash[i];
      unit_strike[kept] = unit_strike[i];
      unit_fall_offset[kept] = unit_fall_offset[i];
      fac_shot_damage[kept] = fac_shot_damage[i];  // a shot that wakes a sleeper is still counting
      fac_copy_unit_extras(kept, i);
    }
    kept++;
  }
  // Only a real slot is rewritten; the -1 of a boss yet to come stays. A boss whose unit was
  // dropped becomes -2, the same mark fac_kill_enemy leaves, so he is not spawned again.
  if (fac_boss_slot >= 0) fac_boss_slot = boss >= 0 ? boss : -2;
  // The slots given up still hold the shots of units that moved down or were dropped.
  for (int32_t i = kept; i < n; i++) fx_muzzle_slots[i].shots = 0;
  battle_unit_count = kept;
  return kept;
}

// Returns the new slot, or -1 for an unknown kind or when 40 units still hold their slots. Group 0
// is for machines outside the waves: the boss, his escorts and woken sleepers. The call may
// compact the slots, so callers must fetch other Unit pointers again after it.
int32_t fac_spawn_enemy(int32_t kind, float x, float z, int32_t group) {
  if (kind < 0 || kind >= UNIT_KIND_COUNT) return -1;
  // Compaction runs only when the last slot is used, as it moves units about.
  if (used_slots() >= BATTLE_UNIT_SLOTS && fac_compact_units() >= BATTLE_UNIT_SLOTS) return -1;
  int32_t slot = used_slots();
  Unit* u = &battle_units[slot];
  std::memset(u, 0, sizeof *u);
  u->side = 1;
  u->kind = kind;
  u->pos_x = x;
  u->pos_z = z;
  u->cell_x = u->dest_x = fac_walk_cell(x);
  u->cell_y = u->dest_y = fac_walk_cell(z);
  u->alerted = 1;
  u->alive = 1;
  u->weapon = unit_type_weapon_item(kind);
  u->item2 = -1;
  u->name = data_unit_types[kind].name;
  u->name_index = fac_rand_below(15);
  // With x before z, an angle of 0 looks along +z, which matches the sine and cosine step in
  // fac_wake_machine.
  u->facing = u->facing_target = math_atan2(fac_player_x - x, fac_player_z - z);
  u->accuracy = data_unit_types[kind].accuracy;
  u->mobility = data_unit_types[kind].mobility;
  // Health: the boss by its own percent, the others growing with their wave.
  int64_t h = kind == FAC_BOSS_KIND ? fac_rule(256)
                                    : ((int64_t)math_imax(0, group - 1) * fac_rule(264) * 11 + 1100) / 100;
  // The percent is not divided out, so h = 11 means eleven times the table's health: 100 * 50 * 11
  // / 100 = 550 in group 1 at 100 percent. In group 3 with rule 264 = 20, h is 1540 / 100 = 15 and
  // the health 750. Group 0 counts as group 1.
  int64_t hp = math_mul_held(math_mul_held(fac_difficulty_percent(0), data_unit_types[kind].hp), h) / 100;
  hp = math_mul_held(fac_coop_percent(1), hp) / 100;
  if (hp > 1000000) hp = 1000000;
  u->hp = u->max_hp = hp < 1 ? 1 : (int32_t)hp;  // a machine with no health could never die
  FacEnemyAi* ai = &fac_enemy_ai[slot];
  std::memset(ai, 0, sizeof *ai);
  ai->net_x = x;
  ai->net_z = z;
  // The random part spreads the first attacks of machines that arrive in the same frame.
  ai->attack_timer = 1.0f + 1.5f * fac_rand01();
  fac_enemy_group[slot] = (uint8_t)group;
  fac_rival_tag[slot] = 0;
  // The id is one byte and skips 0: after 255 comes 1.
  fac_next_net_id = (uint8_t)(fac_next_net_id + 1);
  if (fac_next_net_id == 0) fac_next_net_id = 1;
  fac_enemy_net_id[slot] = fac_next_net_id;
  // The slot may have belonged to another machine, whose flash, strike, fall, damage and pose must
  // not carry over to this one.
  battle_unit_flash[slot] = 0.0f;
  unit_strike[slot] = 0.0f;
  unit_fall_offset[slot] = 0.0f;
  fac_shot_damage[slot] = 0.0f;
  unit_shred[slot] = 0;
  fx_muzzle_slots[slot].shots = 0;
  fx_hit_memory.time[slot] = 0.0f;
  unit_pose_clear(slot);
  if (slot < ANIM_POSE_SLOTS) anim_poses[slot].valid = 0;
  fac_particle_burst(8, x, 0.4f, z);
  battle_unit_count = slot + 1;
  return slot;
}

// ---- death ----

// A fallen machine lies where a circle of half a unit on the maze's floor is clear of its walls and boxes.
static int32_t fall_in_maze(float x, float z) { return fac_is_free(x, z, 0.0f, 0.5f); }

// Safe to call twice on a slot as far as the counts go: the second call finds the unit dead and
// leaves. Units with a rival tag take their own path before anything here is touched.
void fac_kill_enemy(int32_t slot) {
  if (slot < 0 || slot >= used_slots()) return;
  if (fac_rival_tag[slot] != 0) {
    fac_rival_down(slot);
    return;
  }
  Unit* u = &battle_units[slot];
  if (!u->alive) return;
  u->alive = 0;
  u->hp = 0;
  // Starts the count that keeps the slot until it reaches three seconds.
  u->dead_time = 0.01f;
  // The shot came from the player: the machine falls away from him, to a side its maze leaves free.
  unit_fall_direction_yaw(slot, math_atan2(u->pos_x - fac_player_x, u->pos_z - fac_player_z), fall_in_maze);
  if (!fac_rival_kill_flag) fac_kills++;
  float x = u->pos_x, z = u->pos_z, h = fac_kind_height(u->kind);
  // Gain and delay are shared by all sounds. The falloff covers only this machine's noises; both
  // are put back before the tones that go with the notices.
  float saved = snd_gain;
  snd_gain = saved * fac_sound_falloff(x, z);
  snd_noise(0.5f, 300.0f, 2400.0f, 0.35f);
  snd_tone(200.0f, 50.0f, 0.6f, 0.3f, WAVEFORM_SAW);
  snd_thump(0.0f, 0.45f, 900.0f);
  snd_tone(55.0f, 25.0f, 0.5f, 0.5f, WAVEFORM_SINE);
  for (int32_t i = 0; i < 6; i++) {
    float r = rng_next();
    float r2 = rng_next();
    // Six ticks spread over about 0.15 to 0.55 seconds after the blast.
    snd_delay = 0.15f + 0.07f * (float)i + 0.05f * r;
    // Using r2 for both pitches ends each tick at 97 percent of its start, as 1800 falls to 1746.
    snd_voice_start(WAVEFORM_SINE, 1800.0f + 2500.0f * r2, 1746.0f + 2425.0f * r2, 0.12f, 0.05f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_HISS, 0.0f, 0.0f, 0.015f, 0.12f, 4000.0f, 2500.0f, 0.0f);
  }
  snd_delay = 0.0f;
  snd_gain = saved;
  fac_particle_burst(0, x, 0.55f * h, z);
  fac_particle_burst(1, x, 0.55f * h, z);
  light_flash(x, 1.2f, z, 0.25f, 1.0f, 0.55f, 0.2f, 6.0f, 7.0f);
  // The boss leaves here, before the wave count and the chance of a pickup. The -2 also keeps
  // fac_update_waves from starting further waves.
  if (slot == fac_boss_slot) {
    fac_boss_slot = -2;
    if (fac_state != 2) {
      fac_state = 1;
      fac_end_time = 0.0f;
    }
    notice_one(2387, 6.0f);
    snd_tone(80.0f, 40.0f, 3.0f, 0.6f, WAVEFORM_SAW);
    return;
  }
  int32_t g = fac_enemy_group[slot];
  if (g >= 1 && g <= 8) {
    // The eight groups are used again in turn, so a ninth wave shares its count with the first,
    // and the group is cleared only when both are down.
    int32_t* alive = &fac_group_alive[g - 1];
    if (*alive > 0) --*alive;
    if (*alive == 0) {
      fac_waves_cleared++;
      if (online_site() && fac_is_host())
        net_send_world_action(6, fac_site_session.x, fac_site_session.y, math_imin(255, fac_waves_cleared), 0, 0);
      // In survival the group alone does not tell the wave, so its number was stored when the wave
      // started.
      int32_t number = fac_surv ? fac_surv_waves[g] : g;
      const char16_t* parts[3] = {waves_cat(2388), nullptr, waves_cat(2389)};
      int32_t nums[3] = {0, number, 0};
      notice_parts(parts, nums, 3, 3.0f);
      snd_tone(500.0f, 750.0f, 0.25f, 0.25f, WAVEFORM_SINE);
    }
  }
  // Four kills in ten leave something: about 26 percent of all leave ammunition and 14 percent
  // health.
  if (rng_next() < 0.4f) {
    int32_t kind = rng_next() >= 0.35f ? FAC_PICKUP_AMMO : FAC_PICKUP_HEALTH;
    fac_add_pickup(x, z, kind, 0);
  }
}

// ---- the waves ----

// Up to 60 attempts around the exit room's centre; kind_of(k) gives the k-th machine's kind.
// Returns the number placed.
template <typename KindOf>
static int32_t place_wave(int32_t size, int32_t group, KindOf kind_of) {
  const FacRoom* ex = &fac_rooms[fac_exit_room];
  float X = fac_cell_to_world(ex->cx), Z = fac_cell_to_world(ex->cz);
  int32_t placed = 0;
  for (int32_t a = 0; a < 60 && placed < size; a++) {
    float r1 = fac_rand01();
    float r2 = fac_rand01();
    // The two low bits of the attempt choose one of four corners, 8 units out on each axis.
    // Attempt 1 lands 5.6 to 10.4 units to +x, and either 5.6 or 10.4 to -z.
    float x = X + ((a & 1) ? 8.0f : -8.0f) + (4.8f * r1 - 2.4f);
    float z = Z + ((a & 2) ? 8.0f : -8.0f) + (r2 >= 0.5f ? 2.4f : -2.4f);
    // A blocked spot costs an attempt but not a turn in the kinds, as kind_of is given the number
    // already placed.
    if (!fac_is_free(x, z, 0.0f, 0.7f)) continue;
    int32_t slot = fac_spawn_enemy(kind_of(placed), x, z, group);
    if (slot < 0) break;
    placed++;
    // Counted machine by machine, so the group can still be cleared when fewer than the wanted
    // size found a place.
    fac_group_alive[group - 1]++;
    light_flash(x, 2.0f, z, 0.3f, 0.7f, 0.85f, 1.0f, 8.0f, 8.0f);
    fac_particle_burst(11, x, 1.0f, z);
    fac_particle_burst(11, x, 1.0f, z);
  }
  return placed;
}

static void wave_tones() {
  snd_tone(400.0f, 300.0f, 0.5f, 0.3f, WAVEFORM_SQUARE);
  snd_tone(400.0f, 300.0f, 0.5f, 0.3f, WAVEFORM_SQUARE);
}

// Needs three free slots, which fac_update_waves checks first. All three machines are in group 0,
// so their deaths clear no wave.
static void spawn_boss() {
  if (online_site()) net_send_world_action(7, fac_site_session.x, fac_site_session.y, 0, 0, 0);
  const FacRoom* ex = &fac_rooms[fac_exit_room];
  float bx = fac_cell_to_world(ex->cx), bz = fac_cell_to_world(ex->cz + ex->hz - 1);
  fac_boss_slot = fac_spawn_enemy(FAC_BOSS_KIND, bx, bz, 0);
  fac_spawn_enemy(7, fac_cell_to_world(ex->cx - 3), bz, 0);
  fac_spawn_enemy(7, fac_cell_to_world(ex->cx + 3), bz, 0);
  fac_boss_exposed = 0;
  fac_boss_alarm = 0;
  for (int32_t p = 0; p < FAC_BOSS_PLATES; p++) fac_boss_armour[p] = (float)fac_rule_at_least(260, 1);
  fac_boss_spawn_timer = 12.0f;
  for (int32_t k = -1; k <= 1; k++)
    fac_add_pickup(bx + 4.5f * (float)k, fac_cell_to_world(ex->cz - 3), FAC_PICKUP_AMMO, 0);
  notice_one(2404, 4.0f);
  snd_tone(60.0f, 30.0f, 2.5f, 0.6f, WAVEFORM_SAW);
  snd_noise(1.5f, 50.0f, 250.0f, 0.3f);
}

static void update_boss(float dt) {
  Unit* b = &battle_units[fac_boss_slot];
  // Happens once per boss. Multiplying instead of dividing loses nothing: with rule 261 = 40 and
  // 1000 health it starts below 400.
  if (!fac_boss_alarm && (int64_t)b->hp * 100 < (int64_t)fac_rule(261) * b->max_hp) {
    fac_boss_alarm = 1;
    fac_boss_exposed = 0;
    for (int32_t p = 0; p < FAC_BOSS_PLATES; p++) fac_boss_armour[p] = (float)fac_rule_at_least(260, 1);
    float x = b->pos_x, z = b->pos_z;
    fac_spawn_enemy(7, x + 3.0f, z - 2.0f, 0);
    fac_spawn_enemy(7, x - 3.0f, z - 2.0f, 0);
    fac_add_pickup(x - 5.0f, z - 6.0f, FAC_PICKUP_AMMO, 0);
    fac_add_pickup(x + 5.0f, z - 6.0f, FAC_PICKUP_HEALTH, 0);
    light_flash(x, 4.0f, z, 0.5f, 1.0f, 0.5f, 0.2f, 12.0f, 9.0f);
    fac_particle_burst(2, x, 4.0f, z);
    notice_one(2405, 4.0f);
    snd_tone(70.0f, 35.0f, 1.5f, 0.5f, WAVEFORM_SAW);
  }
  if (fac_boss_slot < 0) return;  // the escorts' spawn compacted the slots under a dead boss
  // The spawns above may have moved the boss to a lower slot, so the pointer is taken again.
  b = &battle_units[fac_boss_slot];
  fac_boss_spawn_timer -= dt;
  if (fac_boss_spawn_timer < 0.0f) {
    fac_boss_spawn_timer = 2 * b->hp < b->max_hp ? 9.0f : 14.0f;
    // Copied before spawning, because b may point at another machine after the first call.
    float x = b->pos_x, z = b->pos_z;
    fac_spawn_enemy(4, x + 1.5f, z - 1.5f, 0);
    fac_spawn_enemy(4, x - 1.5f, z - 1.5f, 0);
  }
}

// fac_boss_slot steers the whole function: at -1 the waves run and the boss may come, from 0 up he
// is updated, and at -2 he is gone. Waves start only at -1.
void fac_update_waves(float dt) {
  fac_level_time += dt;
  int32_t pcx = fac_walk_cell(fac_player_x), pcz = fac_walk_cell(fac_player_z);
  // Keeps the nearest the player has ever been to the exit, so walking back does not undo
  // progress.
  if (fac_cell_walkable(pcx, pcz)) fac_best_exit_dist = math_imin(fac_best_exit_dist, fac_exit_dist[pcz * FAC_GRID + pcx]);
  if (fac_boss_slot == -1) fac_wave_time += dt;
  int32_t alive = wave_machines_alive(), occupied = fac_occupied_slots();
  // After the last wave has started, stragglers hold the boss back for 60 seconds at most; the
  // other conditions have to be met in any case.
  if (fac_boss_slot == -1 && fac_waves_cleared > 1 && fac_exit_found && fac_wave >= fac_wave_count &&
      fac_level_time >= 303.0f && (alive == 0 || fac_wave_time > 60.0f) && occupied + 3 <= BATTLE_UNIT_SLOTS) {
    spawn_boss();
    return;
  }
  if (fac_boss_slot >= 0 && fac_boss_slot < used_slots() && battle_units[fac_boss_slot].alive) update_boss(dt);
  if (fac_boss_slot != -1 || fac_wave >= fac_wave_count) return;
  int32_t w = fac_wave;
  // The earliest time of each wave, whatever the progress: wave 3 with a delay of 10 waits until
  // 85 seconds.
  if (fac_level_time < 25.0f * (float)w + fac_wave_delay) return;
  bool ready = w == 0;
  // Before the exit is found, wave w waits for (w + 1) sevenths of the way. From a distance of 70,
  // wave 1 comes once the player got within 50, or after 50 seconds without that.
  if (!ready && !fac_exit_found)
    ready = fac_wave_time >= 50.0f ||
            (int64_t)(fac_start_exit_dist - fac_best_exit_dist) * 7 >= (int64_t)fac_start_exit_dist * (w + 1);
  if (!ready && fac_exit_found) ready = fac_wave_time >= 25.0f;
  // The wave before w has group w. Once it is wiped out, the next may come six seconds after that
  // wave's start.
  if (!ready && w >= 1 && w <= 8 && fac_group_alive[w - 1] == 0 && fac_wave_time >= 6.0f) ready = true;
  int32_t size = fac_wave_size(w);
  // Nothing has been changed yet, so a wave that lacks room is simply tried again next frame.
  if (!ready || occupied + size > BATTLE_UNIT_SLOTS) return;
  fac_wave = w + 1;
  fac_wave_time = 0.0f;
  const uint8_t* kinds = FAC_WAVE_KINDS[w < 6 ? w : 5];
  int32_t group = (w % 8) + 1;
  place_wave(size, group, [kinds](int32_t k) { return (int32_t)kinds[k % 4]; });
  const char16_t* parts[5] = {waves_cat(2406), nullptr, waves_cat(2338), nullptr, waves_cat(fac_exit_found ? 2407 : 2408)};
  int32_t nums[5] = {0, fac_wave, 0, fac_wave_count, 0};
  notice_parts(parts, nums, 5, 3.0f);
  wave_tones();
}

// Entry 0 of fac_surv_waves holds the number of the run's first wave, entries 1..8 the wave each
// group stands for. Starting at 5 with two waves begun, n is 7.
void fac_update_survival_waves(float dt) {
  fac_level_time += dt;
  fac_wave_time += dt;
  int32_t n = fac_surv_waves[0] + fac_wave;
  int32_t size = fac_surv_wave_size(n);
  int32_t g = (fac_wave % 8) + 1;
  // The group is still held by the wave eight before; mixing them would spoil its count and give
  // the older machines new health below.
  if (fac_group_alive[g - 1] > 0) return;
  // Adding 7 instead of taking 1 avoids a negative remainder: at fac_wave 8 the group is 1 and the
  // one before it 8.
  int32_t prev = ((fac_wave + 7) % 8) + 1;
  // With rules 274 = 10 and 275 = 20 the third wave may start at 52 seconds.
  float start = (float)fac_wave * (float)fac_rule(275) + (float)fac_rule(274) + 2.0f;
  if (fac_level_time < start) return;
  bool ready = fac_wave == 0 || (fac_group_alive[prev - 1] == 0 && fac_wave_time >= 6.0f) ||
               fac_wave_time >= (float)fac_rule(281);
  if (!ready || size + fac_occupied_slots() > BATTLE_UNIT_SLOTS) return;
  fac_wave_time = 0.0f;
  fac_wave++;
  fac_surv_waves[g] = n;
  fac_group_alive[g - 1] = 0;
  int32_t mod = math_imin(8, n + 2);
  int32_t growth = fac_rule(280);
  // Steps through the allowed kinds by three: wave 2 has four of them and takes places 2, 1, 0, 3,
  // which are kinds 6, 4, 5, 7.
  int32_t placed = place_wave(size, g, [n, mod](int32_t j) { return (int32_t)FAC_SURV_KIND_LIST[(n + 3 * j) % mod]; });
  // Survival health grows with the wave alone: no difficulty or co-operation percent.
  for (int32_t i = 0; i < used_slots(); i++) {
    Unit* u = &battle_units[i];
    if (!u->alive || fac_enemy_group[i] != g || u->dead_time != 0.0f || fac_rival_tag[i]) continue;
    // Replaces the health fac_spawn_enemy gave. The division comes last, so no growth is lost
    // early: wave 3 with growth 20 and a table health of 50 gives 1540 * 50 / 100 = 770.
    int64_t hp = ((int64_t)(n - 1) * growth * 11 + 1100) * data_unit_types[u->kind].hp / 100;
    if (hp > 1000000) hp = 1000000;
    u->hp = u->max_hp = hp < 1 ? 1 : (int32_t)hp;
  }
  const char16_t* parts[4] = {waves_cat(2409), nullptr, waves_cat(2410), nullptr};
  int32_t nums[4] = {0, n, 0, placed};
  notice_parts(parts, nums, 4, 3.0f);
  wave_tones();
}

// ---- dormant machines ----

int32_t fac_wake_machine(int32_t i, int32_t shot) {
  // The result -1 means no such sleeper, one already awake, or, further down, no free slot.
  if (i < 0 || i >= fac_dormant_count || i >= FAC_DORMANT_MAX || fac_dormant_woken[i]) return -1;
  const Unit* d = &fac_dormant[i];
  float x = d->pos_x, z = d->pos_z;
  // Unless a shot woke it, the machine steps 1.3 units out along its facing; a shot one stays
  // where it was hit.
  if (!shot) {
    x += 1.3f * math_sin(d->facing);
    z += 1.3f * math_cos(d->facing);
  }
  int32_t slot = fac_spawn_enemy(d->kind, x, z, 0);
  if (slot < 0) return -1;
  Unit* u = &battle_units[slot];
  // The spawn turned it to the player and drew a new name; both go back to the sleeper's own, so
  // it stays the same machine to the eye.
  u->facing = u->facing_target = d->facing;
  u->name_index = d->name_index;
  // Marked only after the spawn succeeded, so a sleeper that found no slot can be woken later.
  fac_dormant_woken[i] = 1;
  fac_enemy_ai[slot].attack_timer = 1.2f + rng_next();
  fac_particle_burst(12, d->pos_x, 1.0f, d->pos_z);
  fac_particle_burst(12, d->pos_x, 1.5f, d->pos_z);
  light_flash(d->pos_x, 3.0f, d->pos_z, 0.4f, 1.0f, 0.15f, 0.08f, 6.0f, 7.0f);
  float saved = snd_gain;
  snd_gain = saved * fac_sound_falloff(d->pos_x, d->pos_z);
  snd_tone(880.0f, 660.0f, 0.18f, 0.2f, WAVEFORM_SQUARE);
  snd_delay = 0.22f;
  snd_tone(880.0f, 660.0f, 0.18f, 0.2f, WAVEFORM_SQUARE);
  snd_delay = 0.0f;
  snd_noise(0.6f, 400.0f, 3000.0f, 0.25f);
  snd_gain = saved;
  return slot;
}

// A target within 7 units wakes a sleeper even through a wall, one within 18 only in line of
// sight. The distances are compared squared, and the costlier sight test is made only between the
// two.
void fac_wake_dormant() {
  for (int32_t i = 0; i < fac_dormant_count && i < FAC_DORMANT_MAX; i++) {
    if (fac_dormant_woken[i]) continue;
    const Unit* d = &fac_dormant[i];
    for (int32_t t = 0; t < fac_target_count; t++) {
      float dx = fac_target_x[t] - d->pos_x, dz = fac_target_z[t] - d->pos_z;
      float dist2 = dx * dx + dz * dz;
      bool near = dist2 < 49.0f;
      if (!near && dist2 < 324.0f) near = fac_line_of_sight(d->pos_x, d->pos_z, 1.6f, fac_target_pos(t));
      if (!near) continue;
      if (fac_wake_machine(i, 0) < 0) return;  // every slot is taken: try again next frame
      break;
    }
  }
}
