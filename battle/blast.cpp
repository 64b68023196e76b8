// Blasts, hit feedback and death effects: the explosion of a cell that knocks walls down a
// class at a time and hurts everything close, the heavy shell, the hit record and the slow
// replay of a critical shot, revealing a unit that fires or is hit, the alarm of a hit and what
// some deaths set off. All draws come from the game generator, so a retried battle repeats them.
#include "battle/combat.h"

#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Turns blasts, hits and deaths into state changes and feedback. A blast first lowers the cells
// around it, then sends damage through battle_apply_damage in slot order, which may kill a unit
// and come back here for its death effects or for a second blast. Combat code reports each hit so
// that a record, a flinch and, for a critical shot, a film can be started. The blast point, the
// film fields and the per-slot marks are shared globals, so resets and the order of writes matter.
int32_t battle_crit_film = 0;
// Extra damage battle_blast adds for each victim, before any difficulty scaling.
int32_t battle_blast_power = 0;
// Any value from 0 up makes battle_blast apply the source unit's modifier 3 and its fraction
// carry; -1 leaves the damage as scaled.
int32_t battle_blast_source_code = -1;
// While this is set, battle_apply_damage turns the flinch away from the point below instead of
// away from the attacker.
int32_t battle_blast_point_on = 0;
float battle_blast_point_x = 0.0f, battle_blast_point_z = 0.0f;
UnitHitRecord battle_hit_records[40];
float battle_crit_film_start = 0.0f;
int32_t battle_crit_film_shooter = -1, battle_crit_film_target = -1, battle_crit_film_weapon = 0;
// The film's two camera points: the shooter and the target at 0.7 of their kind's model height.
static Vec3 s_film_shooter, s_film_target;
// The barrage announcement of a kind-29 machine (cleared by its shell and its death).
uint8_t unit_barrage_announced[40];

void battle_crit_film_reset() {
  battle_crit_film = 0;
  battle_crit_film_start = 0.0f;
  // Slot 0 is a real unit, so no shooter and no target must be written as -1.
  battle_crit_film_shooter = battle_crit_film_target = -1;
  battle_crit_film_weapon = 0;
  s_film_shooter = s_film_target = Vec3{};
}

static int32_t blast_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t blast_slot_valid(int32_t i) { return i >= 0 && i < blast_slot_count(); }
static Vec3 blast_over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }

static void spawn_at(Vec3 p, int32_t n, float speed, float life, float size, float r, float g, float b, float glow,
                     float gravity) {
  float at[3] = {p.x, p.y, p.z};
  fx_particles_spawn(at, n, speed, life, size, r, g, b, glow, gravity);
}

// Keeps the stronger of the running and the new shake, so a small blast never damps a big one. The
// mirrored duel stream gets the raw amount, lowest byte first, built by shifts so that the byte
// order does not depend on the machine.
static void shake(float amount) {
  cam_shake = math_fmax(cam_shake, amount);
  uint8_t p[4];
  uint32_t bits;
  __builtin_memcpy(&bits, &amount, 4);
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(bits >> (8 * i));
  if (snd_duel_mirror) fx_duel_stream_put(FX_EV_SHAKE, p, 4);
}

int32_t bmap_damaged_code(int32_t code) {
  if (code == BMAP_OBJ_TREE || code == 48) return 20;
  if (code == 91) return 0;
  return 9;
}

// The 3 x 3 cells around (x, y) lose one kind level each, except the objective markers, deep
// water and multi-cell pieces (codes 100 and up).
static void knock_down(int32_t x, int32_t y) {
  for (int32_t dy = -1; dy <= 1; dy++) {
    for (int32_t dx = -1; dx <= 1; dx++) {
      int32_t cx = x + dx, cy = y + dy;
      if (!bmap_in_bounds(cx, cy)) continue;
      int32_t c = cy * BATTLE_GRID + cx;
      int32_t kind = battle_grid.kind[c], code = battle_grid.object[c];
      // Cells of kind 0 have nothing left to lose. A cell of kind 2 drops to 1 now and to 0 at the
      // next blast.
      if (kind == 0 || code >= 100) continue;
      if (code == 5 || code == 6 || code == 38 || code == 39 || code == 40 || code == BMAP_OBJ_DEEP_WATER) continue;
      bmap_set_cell(cx, cy, kind - 1, bmap_damaged_code(code));
      spawn_at(bmap_ground_point((float)cx + 0.5f, (float)cy + 0.5f, 0.5f), 6, 2.0f, 0.5f, 0.06f, 0.45f, 0.42f, 0.38f,
               0.0f, 8.0f);
    }
  }
}

static void blast_noise(int32_t x, int32_t y) {
  ai_noise(x, y, 12);
  ai_alarm_point(x, y, 12, 0);
}

// Damages every living unit near the cell whatever its side, the source included. A source of -2
// means a blast with no unit behind it: it uses the machine base and credits nobody.
void battle_blast(int32_t x, int32_t y, int32_t source) {
  blast_noise(x, y);
  Vec3 p = bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 0.4f);
  shake(1.0f);
  fx_light_add(&p, 0.6f, 1.0f, 0.6f, 0.25f, 18.0f, 8.0f);
  spawn_at(p, 60, 9.0f, 0.7f, 0.08f, 1.0f, 0.5f, 0.12f, 5.0f, 7.0f);
  spawn_at(p, 40, 4.0f, 1.4f, 0.3f, 0.12f, 0.11f, 0.1f, 0.0f, -0.5f);
  spawn_at(p, 25, 7.0f, 1.2f, 0.07f, 0.3f, 0.28f, 0.25f, 0.0f, 9.0f);
  snd_noise(0.9f, 1800.0f, 60.0f, 0.6f);
  snd_tone(90.0f, 30.0f, 0.7f, 0.5f, 0);
  knock_down(x, y);
  // The point is saved because a dying kind-13 victim calls battle_blast again from inside the
  // loop below. The inner blast puts the outer point back, so the remaining victims still flinch
  // from the right centre.
  int32_t saved_on = battle_blast_point_on;
  float saved_x = battle_blast_point_x, saved_z = battle_blast_point_z;
  battle_blast_point_on = 1;
  battle_blast_point_x = (float)x + 0.5f;
  battle_blast_point_z = (float)y + 0.5f;
  int32_t machine_source = source == -2 || (blast_slot_valid(source) && battle_units[source].side != 0 && !battle_duel);
  // Machines start from 2 damage, or 3 from difficulty level 12 on; other sources start from 3.
  int32_t base = machine_source ? (battle_difficulty_level() > 11) + 2 : 3;
  for (int32_t j = 0; j < blast_slot_count(); j++) {
    Unit* u = &battle_units[j];
    // Checked afresh for each slot, since a nested blast may have killed a later unit while this
    // loop was running.
    if (!u->alive) continue;
    int32_t dx = u->cell_x - x, dy = u->cell_y - y;
    // The squared distance must stay below 6: an offset of (2, 1) gives 5 and is hit, (2, 2) gives
    // 8 and is not.
    if (dx * dx + dy * dy >= 6) continue;
    // One draw per living unit in reach, in slot order, so changing the loop order or the reach
    // changes later random results.
    int32_t roll = rng_int(2);
    int32_t d = unit_difficulty_scaled(source, base + roll + battle_blast_power);
    // With a 15 percent modifier, damage of 3 becomes 3.45: 3 is dealt and 0.45 waits in carry
    // slot 3 for the next victim or blast.
    if (blast_slot_valid(source) && battle_blast_source_code >= 0)
      d = unit_carry_int(source, 3, (1.0 + unit_modifier(&battle_units[source], 3) / 100.0) * (double)d);
    battle_apply_damage(j, d, 0, source == -2 ? -1 : source);
  }
  battle_blast_point_on = saved_on;
  battle_blast_point_x = saved_x;
  battle_blast_point_z = saved_z;
  bmap_fix_multi_cell();
  // Needed even when nobody died, because the lowered cells may have opened new lines of sight.
  battle_update_vision();
}

// Hits the 3 x 3 square around the cell, on both sides. Only the centre damage is scaled by
// difficulty; the ring takes its rules value as it is.
void battle_shell_blast(int32_t x, int32_t y, int32_t source) {
  // The mark is cleared whether or not the shell hits anyone, so the same slot can announce again.
  if (source >= 0 && source < 40) unit_barrage_announced[source] = 0;
  blast_noise(x, y);
  Vec3 p = bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 0.4f);
  shake(1.0f);
  fx_light_add(&p, 0.7f, 1.0f, 0.55f, 0.2f, 22.0f, 9.0f);
  spawn_at(p, 70, 10.0f, 0.8f, 0.09f, 1.0f, 0.5f, 0.1f, 5.0f, 7.0f);
  spawn_at(p, 45, 4.5f, 1.5f, 0.32f, 0.12f, 0.11f, 0.1f, 0.0f, -0.5f);
  snd_noise(1.1f, 1500.0f, 50.0f, 0.7f);
  snd_tone(80.0f, 25.0f, 0.8f, 0.6f, 0);
  knock_down(x, y);
  for (int32_t j = 0; j < blast_slot_count(); j++) {
    Unit* u = &battle_units[j];
    if (!u->alive || math_iabs(u->cell_x - x) > 1 || math_iabs(u->cell_y - y) > 1) continue;
    int32_t centre = u->cell_x == x && u->cell_y == y;
    int32_t d = centre ? unit_difficulty_scaled(source, data_rules[1163]) : data_rules[1164];
    battle_apply_damage(j, d, 0, blast_slot_valid(source) ? source : -1);
  }
  bmap_fix_multi_cell();
  battle_update_vision();
}

// Works in two phases: with at_hit set it records the hit and its flinch, without it a critical
// shot may start the film. The event goes to the mirrored stream before the visibility tests, so
// it is sent even when nothing is shown on this screen.
void battle_hit_feedback(int32_t a, int32_t t, int32_t critical, int32_t at_hit) {
  if (!blast_slot_valid(a) || !blast_slot_valid(t) || a == t) return;
  uint8_t payload[4] = {(uint8_t)a, (uint8_t)t, (uint8_t)(critical != 0), (uint8_t)(at_hit != 0)};
  if (snd_duel_mirror) fx_duel_stream_put(FX_EV_HIT, payload, 4);
  if (game_state != PLAY) return;
  const Unit* A = &battle_units[a];
  const Unit* T = &battle_units[t];
  if (!unit_visible_to_player(A) || !unit_visible_to_player(T)) return;
  if (at_hit) {
    UnitHitRecord* r = &battle_hit_records[t];
    // The old time has to be read before it is overwritten, as the test below compares against it.
    float last = r->time;
    r->time = game_time;
    r->direction = math_atan2(T->pos_x - A->pos_x, T->pos_z - A->pos_z);
    r->flag = (uint8_t)(critical != 0);
    // A critical hit uses variant 0. Others alternate between 1 and 2 without a random draw:
    // attacker 2, turn 3 and target 4 add up to 9, which is odd, so variant 2.
    r->variant = (uint8_t)(critical ? 0 : 1 + ((a + battle_turn + t) & 1));
    // Hits on the same target within 0.05 of each other give one flinch note. A stored time later
    // than game_time means the clock was set back, and then the note must not be held up.
    if (game_time - last > 0.05f || last > game_time) fx_hit_note(t, r->direction, critical ? 1.7f : 1.1f);
    int32_t k = T->kind;
    if (unit_kind_is_vehicle(k) || k == 18 || k == 24 || k == 26 || k == 29) r->shake = 0.08f;
    else if (item_weapon_special(A) && bmap_adjacent(A->cell_x, A->cell_y, T->cell_x, T->cell_y)) r->shake = 0.32f;
    else r->shake = 0.12f;
    return;
  }
  if (!critical || !A->alive || !T->alive || cfg_no_crit_film || battle_auto_play || battle_hold_state() ||
      battle_intro_timer > 0.0f)
    return;
  battle_crit_film = 1;
  battle_crit_film_start = game_time;
  battle_crit_film_shooter = a;
  battle_crit_film_target = t;
  battle_crit_film_weapon = A->weapon;
  // The points are fixed when the film starts, so later movement of the units does not shift it. A
  // kind outside the table falls back to height entry 0.
  s_film_shooter = blast_over(A, 0.7f * unit_kind_height[A->kind >= 0 && A->kind <= UNIT_KIND_MAX ? A->kind : 0]);
  s_film_target = blast_over(T, 0.7f * unit_kind_height[T->kind >= 0 && T->kind <= UNIT_KIND_MAX ? T->kind : 0]);
  if (A->weapon >= 0 && A->weapon < ITEM_TYPE_COUNT && data_item_types[A->weapon].item_class == 2 &&
      unit_kind_is_soldier(A->kind))
    snd_tone(1200.0f, 300.0f, 0.5f, 0.12f, 0);
}

// Marks u as revealed and, if observer o can see it, stores the cell where it was seen. With o at
// -1 the nearest living enemy becomes the observer.
void unit_reveal(int32_t u, int32_t o) {
  if (!blast_slot_valid(u)) return;
  const Unit* U = &battle_units[u];
  if (o == -1) {
    int32_t best = -1, best_d = 0;
    for (int32_t j = 0; j < blast_slot_count(); j++) {
      const Unit* w = &battle_units[j];
      if (!w->alive || w->side == U->side) continue;
      int32_t dx = w->cell_x - U->cell_x, dy = w->cell_y - U->cell_y;
      int32_t d = dx * dx + dy * dy;
      // Squared distances are enough for comparing, and the strict test leaves ties with the lower
      // slot.
      if (best < 0 || d < best_d) {
        best = j;
        best_d = d;
      }
    }
    o = best;
  }
  // Set before the observer is checked, so the unit counts as revealed even if no enemy is left to
  // see it.
  unit_reveal_bits[u] |= 3;
  if (!blast_slot_valid(o)) return;
  const Unit* O = &battle_units[o];
  if (O->alive && unit_in_sight_radius(O->cell_x, O->cell_y, U)) {
    battle_visibility[o][u] = 1;
    battle_visibility_x[o][u] = (uint8_t)U->cell_x;
    battle_visibility_y[o][u] = (uint8_t)U->cell_y;
  }
}

void battle_hit_alarm(int32_t t, int32_t a) {
  if (!blast_slot_valid(t)) return;
  const Unit* T = &battle_units[t];
  if (T->kind == 8 || T->kind == 17 || !ai_can_be_alarmed(t)) return;
  // The alarm points at the target's own cell unless an enemy attacker is known, so a blast
  // without a source or a hit from its own side does not lead to the shooter.
  int32_t x = T->cell_x, y = T->cell_y;
  if (blast_slot_valid(a) && battle_units[a].side != T->side) {
    x = battle_units[a].cell_x;
    y = battle_units[a].cell_y;
  }
  ai_alarm_area(t, data_rules[1091], x, y);
}

void unit_hit_reaction(int32_t u) {
  if (!blast_slot_valid(u)) return;
  Unit* U = &battle_units[u];
  // battle_apply_damage calls this before death(), so alive is still set here even when the blow
  // was fatal.
  if (unit_lookat_link[u] && U->alive) {
    unit_lookat_link[u] = 0;
    fx_text_add(blast_over(U, 2.2f), data_text + 14016, 1.0f, 0.8f, 0.3f);
  }
  if (U->alive && unit_kind_is_vehicle(U->kind) && unit_carrier_link[u]) {
    for (int32_t j = 0; j < blast_slot_count(); j++) {
      // Units with the same non-zero link value form one group, and a hit on the vehicle alerts
      // all its living members.
      if (unit_carrier_link[j] == unit_carrier_link[u] && battle_units[j].alive) battle_units[j].alerted = 1;
    }
  }
}

// death() calls this once the unit is already marked dead. The position is still valid and is used
// to place the texts and lights.
void unit_death_effects(int32_t u) {
  if (!blast_slot_valid(u)) return;
  Unit* U = &battle_units[u];
  unit_lookat_link[u] = 0;
  unit_barrage_announced[u] = 0;
  if (U->kind == 31) fx_text_add(blast_over(U, 2.2f), data_text + 14028, 1.0f, 0.8f, 0.3f);
  if (U->kind == 32) {
    fx_text_add(blast_over(U, 2.2f), data_text + 14045, 1.0f, 0.8f, 0.3f);
    fx_text_add(blast_over(U, 2.6f), data_text + 14066, 1.0f, 0.6f, 0.3f);
    shake(0.6f);
  }
  if (U->kind == 30 && unit_carrier_link[u]) {
    for (int32_t j = 0; j < blast_slot_count(); j++) {
      Unit* w = &battle_units[j];
      if (j == u || !w->alive || unit_carrier_link[j] != unit_carrier_link[u]) continue;
      // The linked units are put down directly, not through battle_apply_damage, so they bring no
      // kill credit, loot or death effects of their own.
      w->alive = 0;
      w->overwatch = 0;
      w->hp = 0;
      w->dead_time = 0.001f;
      unit_barrage_announced[j] = 0;
    }
    Vec3 p = blast_over(U, 0.8f);
    fx_light_add(&p, 0.9f, 1.0f, 0.55f, 0.2f, 26.0f, 11.0f);
    spawn_at(p, 90, 11.0f, 0.9f, 0.09f, 1.0f, 0.5f, 0.1f, 5.0f, 7.0f);
    spawn_at(p, 50, 4.0f, 1.6f, 0.35f, 0.1f, 0.1f, 0.1f, 0.0f, -0.5f);
    snd_noise(1.2f, 1600.0f, 40.0f, 0.8f);
    snd_tone(70.0f, 22.0f, 1.0f, 0.7f, 0);
    shake(1.0f);
    fx_text_add(blast_over(U, 2.6f), data_text + 14079, 1.0f, 0.5f, 0.2f);
  }
}

void battle_miss_sound(int32_t loud) {
  if (loud) {
    snd_voice_start(4, 0.0f, 0.0f, 0.22f, 0.12f, 6500.0f, 1800.0f, 0.01f);
    snd_voice_start(0, 520.0f, 260.0f, 0.2f, 0.04f, 0.0f, 0.0f, 0.01f);
    return;
  }
  float r = rng_fx_next();
  // One draw moves both pitches together: 0 gives 2600 and 910, values near 1 approach 4000 and
  // 1400, so their ratio stays at 0.35.
  snd_voice_start(0, 2600.0f + 1400.0f * r, 910.0f + 490.0f * r, 0.3f, 0.07f, 0.0f, 0.0f, 0.003f);
  snd_voice_start(4, 0.0f, 0.0f, 0.02f, 0.2f, 5000.0f, 3000.0f, 0.003f);
}

// Returns 0 and leaves out untouched when no film is running, so the caller must test the result
// before reading it.
int32_t battle_crit_film_view(CamCritFilm* out) {
  if (!battle_crit_film_active()) return 0;
  out->shooter = s_film_shooter;
  out->target = s_film_target;
  out->elapsed = game_time - battle_crit_film_start;
  out->weapon = battle_crit_film_weapon;
  out->shot_style = act_tracer_look(battle_crit_film_weapon);
  return 1;
}
