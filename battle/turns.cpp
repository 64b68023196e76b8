// Side turns, alarms and reinforcements.
#include "battle/turns.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/duel.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/encounter.h"

// Opens the turn of one side and holds what lasts between turns. battle_begin_side_turn runs the
// steps in a fixed order: marks age, hacks and noise are settled, the score point and the escort
// are counted, then each unit of the side gets its action points and suffers its effects, and
// machines_turn or player_turn finishes the opening. The later steps read what the earlier ones
// left, so units killed by fire are already dead when a selection or a count of living machines is
// made. Reinforcements end in battle_wake_group, which alerts whole groups. The steps share
// battle_units and the tables indexed by the same slot.
int32_t battle_side_to_move = 0;
// Counted up in player_turn, so the machines' turn that follows a player turn runs under the same
// number. The turn limits and the odd or even reinforcement rules below depend on that.
int32_t battle_turn = 0;
int32_t battle_vip_rule = 0;
int32_t battle_score_mode = 0;
int32_t ai_unit_cursor = 0;
int32_t battle_first_turn_bonus = 0;
uint8_t unit_hacked[40];
uint8_t unit_hacked_turns[40];
int32_t battle_alarm = 0;
int32_t battle_failed = 0;
int32_t battle_achieved = 0;
int32_t battle_held_turns = 0;
int32_t battle_extract_turn = 0;
int32_t battle_vip_progress = 0, battle_vip_needed = 0, battle_vip_skip = 0;
int32_t battle_score_x = 0, battle_score_y = 0, battle_score_hold_count = 0, battle_score = 0,
        battle_score_target = 8, battle_score_start_turn = 8;
uint8_t unit_blind_state[40];
uint8_t unit_suppress_state[40];

// Bit 2 of unit_turn_bits: the unit's side is in its turn.
enum { TURN_BIT_STEADY = 1, TURN_BIT_ACTED = 2, TURN_BIT_IN_TURN = 4 };

// Clamps the count to 0..BATTLE_UNIT_SLOTS, so the loops stay inside battle_units whatever the
// count holds. The loops ask it again on every pass and therefore follow a count that changes
// while they run.
static int32_t slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static const char16_t* text_at(int32_t pos) { return data_text + pos; }
static Vec3 over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }
// A hacked machine fights on side 0 and so stops counting as a machine here, as does a soldier of
// the other side. The waking, the limits on reinforcements and the escort's danger test follow
// this rule.
static int32_t is_machine(const Unit* u) { return u->side != 0 && !unit_kind_is_soldier(u->kind); }
// Distance in king's moves: from (2,3) to (4,4) it is 2, the larger of the two differences. A
// distance of at most 1 is thus the block of 3 by 3 cells around a point.
static int32_t chebyshev(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return math_imax(math_iabs(x1 - x2), math_iabs(y1 - y2));
}
static void centre_banner(int32_t pos) { ui_show_center_banner(text_at(pos)); }

// The turn number, the side to move, the VIP rule and the score point's cell, target and start
// turn keep their values through this reset.
void battle_turns_reset() {
  // The first-turn bonus is not cleared here: the world battle's start sets it before the set-up
  // runs this reset, and the first player turn spends it.
  ai_unit_cursor = 0;
  std::memset(unit_hacked, 0, sizeof unit_hacked);
  std::memset(unit_hacked_turns, 0, sizeof unit_hacked_turns);
  std::memset(unit_blind_state, 0, sizeof unit_blind_state);
  std::memset(unit_suppress_state, 0, sizeof unit_suppress_state);
  battle_alarm = battle_failed = battle_achieved = battle_held_turns = battle_extract_turn = 0;
  battle_vip_progress = battle_vip_needed = battle_vip_skip = 0;
  battle_score_hold_count = battle_score = 0;
}

int32_t battle_ai_allowed() { return !battle_duel && !battle_special_mode; }

int32_t battle_in_exit_zone(int32_t x, int32_t y) {
  // Mode 1 is the near edge over its full width, mode 2 a part of the far edge. With another mode
  // there is no zone and every cell answers 0.
  if (battle_exit_mode == 1) return y >= 0 && y <= 1;
  if (battle_exit_mode == 2) return y >= 23 && y <= 25 && x >= 9 && x <= 16;
  return 0;
}

// ---- reinforcements ----

static int32_t living_machines() {
  int32_t n = 0;
  for (int32_t i = 0; i < slot_count(); i++) n += battle_units[i].alive && is_machine(&battle_units[i]);
  return n;
}

static void arrival_sparks(const Unit* u, int32_t n) {
  Vec3 p = over(u, 0.6f);
  float at[3] = {p.x, p.y, p.z};
  fx_particles_spawn(at, n, 3.0f, 0.6f, 0.06f, 0.45f, 0.85f, 1.0f, 2.0f, 3.0f);
}

// Unlike the edge arrivals, these have no cap on living machines and keep no distance from the
// squad. A machine that finds no free cell in 200 draws is given up and the next one begins; a
// failed unit_spawn is not tried again either. The kind is picked with D / 4 + 2, so difficulty 10
// asks with 4.
void battle_reinforce_far(int32_t n) {
  int32_t D = battle_difficulty_level();
  for (int32_t k = 0; k < n; k++) {
    for (int32_t t = 0; t < 200; t++) {
      int32_t x = rng_int(26);
      int32_t y = 25 - rng_int(3);
      if (!bmap_cell_free(x, y)) continue;
      Unit* u = unit_spawn(battle_pick_enemy_kind(D / 4 + 2), x, y, 90, 1);
      if (u) arrival_sparks(u, 14);
      break;
    }
  }
  // Wakes at once those arrivals that already meet the waking test, instead of leaving them idle
  // until another call.
  battle_wake_group();
}

void battle_reinforce_edge(int32_t n) {
  int32_t D = battle_difficulty_level();
  int32_t L = living_machines();
  // L is counted once before the loop and j stands for the arrivals so far. With 7 living machines
  // and n = 3, j = 0 and j = 1 pass and j = 2 fails, so two arrive and 9 stand. A machine that
  // found no place still uses up its j.
  for (int32_t j = 0; j < n && L + j <= 8; j++) {
    for (int32_t t = 0; t < 300; t++) {
      int32_t x = rng_int(26);
      int32_t y = rng_int(26);
      // The band is three columns wide at the left and the right (0..2 and from 23) and three rows
      // deep at the near edge, but begins at row 22 on the far side. Cells of the exit zone are
      // refused so that arrivals do not land on the squad's way out.
      if (!(x < 3 || x > 22 || y < 3 || y > 21) || !bmap_cell_free(x, y) || battle_in_exit_zone(x, y)) continue;
      int32_t near = 0;
      for (int32_t i = 0; i < slot_count() && !near; i++) {
        const Unit* u = &battle_units[i];
        int32_t dx = u->cell_x - x, dy = u->cell_y - y;
        // Squared distance to a living unit of side 0: an offset of (5,4) gives 41 and is too
        // near, (6,3) gives 45 and is allowed.
        near = u->alive && u->side == 0 && dx * dx + dy * dy < 42;
      }
      if (near) continue;
      Unit* u = unit_spawn(battle_pick_enemy_kind(D / 4 + 2), x, y, 90, 1);
      if (u) arrival_sparks(u, 14);
      break;
    }
  }
  battle_wake_group();
}

// ---- waking ----

static int32_t has_action(int32_t slot) {
  for (int32_t k = 0; k < battle_action_count; k++)
    if (battle_actions[k].actor == slot) return 1;
  return 0;
}

// A woken machine moves at once to the best cell within two thirds of its reach.
static void wake_move(int32_t slot) {
  Unit* u = &battle_units[slot];
  // Whole-number division: a mobility of 7 gives 14 / 3 = 4, and a mobility of 1 gives 0, which
  // means no move. bmap_reach_map then fills the shared bmap_reach_cost, so the costs must be read
  // before another reach map is made.
  int32_t budget = 2 * u->mobility / 3;
  if (budget <= 0) return;
  bmap_reach_map(u, budget);
  float best = -1e9f;
  int32_t bx = -1, by = -1;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    int32_t cost = bmap_reach_cost[c];
    if (cost > budget) continue;
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    // The unit's own cell is exempt from the free test, so staying put can win; in that case no
    // walk is ordered below.
    if ((x != u->cell_x || y != u->cell_y) && !bmap_cell_free(x, y)) continue;
    // Each step of cost takes 0.15 off the score, and the random part lets cells of similar worth
    // change places. One number is drawn for each candidate cell, so a change in which cells get
    // this far shifts the random sequence that a replayed battle relies on.
    float s = ai_cell_score(slot, x, y) - 0.15f * (float)cost + rng_next();
    if (s > best) {
      best = s;
      bx = x;
      by = y;
    }
  }
  if (bx >= 0 && (bx != u->cell_x || by != u->cell_y)) unit_order_walk(slot, bx, by, 1);
}

// When the machines play by their own turn, a machine wakes if it sees a living unit of side 0
// other than kind 17. In a duel or a battle with given enemies it wakes when its own cell is
// marked in battle_seen. Concealed and already alerted machines do not wake in either case.
static int32_t wakes(int32_t i) {
  const Unit* m = &battle_units[i];
  if (!m->alive || !is_machine(m) || m->alerted || unit_concealed(m)) return 0;
  if (battle_ai_allowed()) {
    for (int32_t j = 0; j < slot_count(); j++) {
      const Unit* s = &battle_units[j];
      if (s->alive && s->side == 0 && s->kind != 17 && unit_can_see_unit(m, j)) return 1;
    }
    return 0;
  }
  return bmap_in_bounds(m->cell_x, m->cell_y) && battle_seen[m->cell_y * BATTLE_GRID + m->cell_x];
}

void battle_wake_group() {
  // The group's machines become alerted inside the loop, the waking one included, so a later
  // member of the same group fails wakes() and the banner, the sound and the camera move come once
  // per group.
  for (int32_t i = 0; i < slot_count(); i++) {
    if (!wakes(i)) continue;
    Unit* m = &battle_units[i];
    // Under objective 13 one waking group raises the alarm for the whole map; machines_turn
    // spreads it to the other machines.
    if (battle_obj == 13) battle_alarm = 1;
    centre_banner(824);
    snd_tone(700.0f, 180.0f, 0.7f, 0.3f, 1);
    for (int32_t j = 0; j < slot_count(); j++) {
      const Unit* s = &battle_units[j];
      // Among the soldiers who see this machine, the one in the lowest slot calls it out, and the
      // others stay silent.
      if (s->alive && s->side == 0 && unit_kind_is_soldier(s->kind) && battle_visibility[j][i] == 1) {
        voice_unit_line(j, 0);
        break;
      }
    }
    cam_set_focus(m->pos_x, m->pos_z);
    // Machines that share this look value form one group, wherever they stand.
    int32_t tag = m->look;
    for (int32_t j = 0; j < slot_count(); j++) {
      Unit* g = &battle_units[j];
      if (!g->alive || !is_machine(g) || g->look != tag || g->alerted) continue;
      g->alerted = 1;
      // A machine that already has an action queued is alerted but gets no extra walk on top of
      // it.
      if (!has_action(j)) wake_move(j);
    }
    // Pushed after the group's walk orders and before the overwatch shots, and skipped when the
    // queue gives no entry.
    Action* pause = act_push(ACT_PAUSE, i);
    if (pause) pause->wait = 0.7f;
    for (int32_t j = 0; j < slot_count(); j++) {
      const Unit* s = &battle_units[j];
      // Every unit of side 0 on overwatch gets at most one shot here, at the first group member
      // that is visible and can be attacked from where the unit stands. Units told to hold fire or
      // without ammunition are passed over.
      if (!s->alive || s->side != 0 || !s->overwatch || unit_hold_fire[j] || s->ammo <= 0) continue;
      for (int32_t k = 0; k < slot_count(); k++) {
        const Unit* g = &battle_units[k];
        if (!g->alive || !is_machine(g) || g->look != tag || !unit_visible_to_player(g)) continue;
        if (!unit_can_attack(s, s->cell_x, s->cell_y, g)) continue;
        battle_attack_order(j, k, 1, 0);
        break;
      }
    }
  }
}

// ---- the arena and the escort ----

static int32_t arena_owner() { return battle_duel == 5 ? 1 : 0; }

// Counts living soldiers near a cell, with one radius for the owner's side and another for the
// opponents. Machines do not count for either, and every side other than 0 is treated as side 1.
static void count_near(int32_t x, int32_t y, int32_t owner, int32_t d_own, int32_t d_other, int32_t* own, int32_t* other) {
  *own = *other = 0;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive || !unit_kind_is_soldier(u->kind)) continue;
    int32_t d = chebyshev(u->cell_x, u->cell_y, x, y);
    if ((u->side == 0) == (owner == 0)) *own += d <= d_own;
    else *other += d <= d_other;
  }
}

void battle_score_hold() {
  int32_t k, j;
  count_near(battle_score_x, battle_score_y, arena_owner(), 1, 1, &k, &j);
  Vec3 p = bmap_ground_point((float)battle_score_x + 0.5f, (float)battle_score_y + 0.5f, 1.6f);
  // Three outcomes: the owner alone adds one, no owner within one cell resets the count to 0, and
  // a contested point leaves it as it is. A count of 2 thus survives a contested turn and becomes
  // 3 when the owner next stands alone.
  if (k > 0 && j == 0) {
    battle_score_hold_count++;
    fx_text_add(p, text_at(13353), 0.5f, 1.0f, 0.5f);
    snd_tone(660.0f, 990.0f, 0.2f, 0.2f, 0);
  } else if (k == 0) {
    battle_score_hold_count = 0;
  }
}

void battle_score_tick() {
  int32_t i, j;
  count_near(battle_score_x, battle_score_y, arena_owner(), 1, 2, &i, &j);
  // The attackers get one point for being within two cells and one for the owner being absent from
  // the point. Both give 2, an empty point gives 1, a contested one gives 1, and an owner alone
  // gives 0. The sum is capped at the target: 7 of 8 plus 2 stays at 8.
  int32_t gain = (j > 0 ? 1 : 0) + (i == 0 ? 1 : 0);
  battle_score = math_imin(battle_score_target, battle_score + gain);
  Vec3 p = bmap_ground_point((float)battle_score_x + 0.5f, (float)battle_score_y + 0.5f, 1.6f);
  int32_t held = i > 0 && j == 0;
  fx_text_add(p, text_at(held ? 13340 : gain >= 2 ? 13320 : 13330), 1.0f, 0.6f, 0.3f);
  if (!held) snd_tone(1400.0f, 900.0f, 0.1f, 0.15f, 2);
}

static void vip_escort() {
  if (!battle_vip_rule || battle_duel || battle_vip_unit < 0 || battle_vip_unit >= slot_count()) return;
  const Unit* v = &battle_units[battle_vip_unit];
  if (!v->alive) return;
  // The mark is spent on one turn in which nothing is counted, neither gain nor danger.
  if (battle_vip_skip) {
    battle_vip_skip = 0;
    return;
  }
  int32_t danger = 0, escort = 0;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive) continue;
    int32_t d = chebyshev(u->cell_x, u->cell_y, v->cell_x, v->cell_y);
    if (is_machine(u) && d <= 1) danger = 1;
    if (u->side == 0 && unit_kind_is_soldier(u->kind) && u->kind != 17 && d <= 2) escort = 1;
  }
  // One point for a soldier within two cells and one for no machine within one cell. With the VIP
  // at (10,10), a soldier at (12,9) and a machine at (11,11), the escort counts but the danger
  // costs the second point, so progress grows by 1.
  int32_t gain = escort + (danger ? 0 : 1);
  battle_vip_progress = math_imin(battle_vip_needed, battle_vip_progress + gain);
  fx_text_add(over(v, 2.0f), text_at(gain == 2 ? 13320 : gain == 1 ? 13330 : 13340), 0.5f, 1.0f, 0.5f);
  if (battle_vip_progress >= battle_vip_needed) {
    battle_achieved = 1;
    centre_banner(13460);
    ui_show_banner(text_at(13478));
    ui_banner_time = 5.0f;
  }
}

// ---- the objective's turn bookkeeping ----

static int32_t point_held_by_player(const ObjectivePoint* p) {
  // One machine beside the point is enough to deny it, however many soldiers stand there.
  int32_t person = 0, machine = 0;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive || chebyshev(u->cell_x, u->cell_y, p->cell_x, p->cell_y) > 1) continue;
    if (u->side == 0 && unit_kind_is_soldier(u->kind)) person = 1;
    if (is_machine(u)) machine = 1;
  }
  return person && !machine;
}

void battle_objective_turn() {
  // The branches exclude each other, so one objective rule runs per player turn. player_turn has
  // already raised battle_turn, so every comparison below sees the number of the turn that is
  // opening.
  int32_t n = math_imin(battle_point_count, BATTLE_POINTS_MAX);
  if (battle_obj == 15) {
    mission_player_turn();
  } else if (battle_obj == 11 && battle_turn >= 2) {
    for (int32_t k = 0; k < n; k++) {
      if (!point_held_by_player(&battle_points[k])) continue;
      // Each held point adds one, so three points held in the same turn add 3.
      battle_held_turns++;
      fx_text_add(bmap_ground_point((float)battle_points[k].cell_x + 0.5f, (float)battle_points[k].cell_y + 0.5f, 1.6f),
                  u"+1", 0.5f, 1.0f, 0.5f);
      snd_tone(660.0f, 990.0f, 0.2f, 0.2f, 0);
    }
  } else if (battle_obj == 10 && battle_turn == 5) {
    // The test is for turn 5 exactly, so the mode is set and announced once and not again on later
    // turns.
    battle_craft_mode = 2;
    centre_banner(13281);
    snd_tone(1200.0f, 1200.0f, 0.15f, 0.15f, 2);
  } else if (battle_obj == 9 && battle_vip_unit >= 0 && battle_vip_unit < slot_count()) {
    const Unit* m = &battle_units[battle_vip_unit];
    // Here the VIP slot holds the unit the squad must stop: it escapes, and the objective fails,
    // on reaching row 24.
    if (m->alive && m->cell_y >= 24) {
      battle_failed = 1;
      centre_banner(13300);
    }
  } else if (battle_obj == 5 && battle_turn > battle_turn_limit) {
    // With a limit of 6 this is reached at the opening of turn 7, so the sixth turn can still be
    // used in full. With no points at all the value stays 1 and nothing fails.
    int32_t all = 1;
    for (int32_t k = 0; k < n; k++) all &= battle_points[k].taken != 0;
    if (!all) {
      battle_failed = 1;
      fx_markers_burst();
      centre_banner(13314);
    }
  } else if (battle_obj == 8 && battle_extract_turn > 0 && battle_extract_turn < battle_turn) {
    // An extraction called in turn 4 is settled at the opening of turn 5. Units of side 0 outside
    // the exit zone take 99 damage, and a single unit inside is enough for success.
    fx_markers_burst();
    int32_t inside = 0;
    for (int32_t i = 0; i < slot_count(); i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || u->side != 0) continue;
      if (battle_in_exit_zone(u->cell_x, u->cell_y)) inside++;
      else battle_apply_damage(i, 99, 0, -1);
    }
    if (inside > 0) battle_achieved = 1;
    else battle_failed = 1;
    centre_banner(13314);
  }
}

// ---- opening a side's turn ----

static void age_marks(int32_t side) {
  // Covers all slots and not just those in use, so that an unused slot gets 255 as its start cell
  // and keeps no old one.
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    int32_t mine = i < slot_count() && u->side == side;
    uint8_t bits = unit_turn_bits[i];
    if (mine) {
      // A unit entering its turn loses the acted bit and keeps the steady one. When the other
      // side's turn opens, a unit that did not act becomes steady and one that did is cleared:
      // bits 4 turn to 1, bits 6 turn to 0.
      unit_turn_bits[i] = (uint8_t)((bits & TURN_BIT_STEADY) | TURN_BIT_IN_TURN);
    } else if (bits & TURN_BIT_IN_TURN) {
      unit_turn_bits[i] = (bits & TURN_BIT_ACTED) ? 0 : TURN_BIT_STEADY;
    }
    unit_turn_start_x[i] = i < slot_count() ? (uint8_t)u->cell_x : 255;
    unit_turn_start_y[i] = i < slot_count() ? (uint8_t)u->cell_y : 255;
    if (i >= slot_count()) continue;
    if (mine) {
      // A penalty laid on the unit becomes active at the start of its own turn and is lifted when
      // the other side's turn opens, so it weighs on one full turn of the marked unit. Suppression
      // follows the same steps.
      if (unit_blind_penalty[i] && unit_blind_state[i] == 0) unit_blind_state[i] = 2;
      if (unit_suppressed[i] && unit_suppress_state[i] == 0) unit_suppress_state[i] = 2;
      if (unit_overheat[i] > 0) unit_overheat[i]--;
    } else {
      if (unit_blind_state[i] == 2) {
        unit_blind_state[i] = 0;
        unit_blind_penalty[i] = 0;
      }
      if (unit_suppress_state[i] == 2) {
        unit_suppress_state[i] = 0;
        unit_suppressed[i] = 0;
      }
    }
  }
}

static void turn_unit(int32_t i, int32_t first_bonus) {
  Unit* u = &battle_units[i];
  // Kinds 17 and 22 get no action points; kind 22 is a turret and fires from machines_turn and
  // player_turn instead. Stun, a lost turn and death below can lower the value again, so it must
  // be set first.
  if (!u->alive || u->kind == 17 || u->kind == 22) u->ap = 0;
  else u->ap = (first_bonus && unit_kind_is_soldier(u->kind)) ? 3 : 2;
  u->overwatch = 0;
  u->hunker = 0;
  if (u->cooldown > 0) u->cooldown--;
  if (!u->alive) return;
  // A skill bonus of 2 with a modifier of 50 gives 1.5 * 2 = 3 points. The result is capped by the
  // missing hit points, and it comes before the burning, so a nearly dead unit may heal first and
  // outlast the fire.
  double regen = (1.0 + unit_modifier(u, 15) / 100.0) * (double)squad_skill_bonus(u, 26);
  int32_t h = math_imin(unit_carry_int(i, 2, regen), u->max_hp - u->hp);
  if (h > 0) {
    u->hp += h;
    char16_t text[16];
    text[0] = u'+';
    fmt_int(text + 1, h);
    fx_text_add(over(u, 1.9f), text, 0.4f, 1.0f, 0.4f);
  }
  if (u->burning > 0) {
    u->burning--;
    Vec3 p = over(u, 0.8f);
    float at[3] = {p.x, p.y, p.z};
    fx_particles_spawn(at, 16, 1.0f, 1.2f, 0.2f, 0.15f, 0.14f, 0.13f, 0.0f, -0.6f);
    // The damage can kill, so the unit is tested again before the stun and the other effects touch
    // it.
    battle_apply_damage(i, 1, 0, -1);
    if (!u->alive) {
      u->ap = 0;
      return;
    }
  }
  if (u->stunned) {
    u->stunned = 0;
    // Stun leaves at most one action point, whether the unit had 2 or 3. A lost turn is handled
    // after it and takes that one as well.
    u->ap = math_imin(u->ap, 1);
    fx_text_add(over(u, 2.0f), text_at(13523), 1.0f, 0.9f, 0.3f);
  }
  if (unit_lost_turn[i]) {
    unit_lost_turn[i] = 0;
    u->ap = 0;
    fx_text_add(over(u, 2.0f), text_at(671), 0.55f, 0.85f, 1.0f);
  }
  // One byte packs both values: the high four bits are the turns left, the low four the damage.
  // 0x32 means three turns of 2 damage and becomes 0x22. The last turn, 0x12, clears the byte but
  // still hurts, because the damage was read beforehand.
  int32_t left = unit_dot_mark[i] >> 4, dmg = unit_dot_mark[i] & 15;
  if (left > 0) {
    left--;
    unit_dot_mark[i] = (uint8_t)(left > 0 ? (left << 4 | dmg) : 0);
    fx_text_add(over(u, 2.2f), text_at(11478), 0.6f, 1.0f, 0.3f);
    battle_apply_damage(i, dmg, 0, -1);
  }
  if (!u->alive) u->ap = 0;
}

// The first target a turret finds (the machines' target choice when it lands).
static void turret_fire(int32_t i) {
  int32_t t = ai_pick_target(i);
  if (t >= 0) battle_attack_order(i, t, 0, 0);
}

static void machines_turn() {
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* u = &battle_units[i];
    if (u->kind != 22 || !u->alive) continue;
    // Turrets are refilled at the opening of either side's turn. Those of side 1 fire now, while
    // those of side 0 go on overwatch against the machines' moves; their own side's next opening
    // clears that overwatch in turn_unit.
    u->ammo = 9;
    if (u->side == 1) turret_fire(i);
    else u->overwatch = 1;
  }
  if (wmode && world_encounter_kind == 6 && !battle_special_mode) {
    // The lower bound of 1 protects the division. With an interval of 3 and a limit of 2, waves
    // come at turns 3 and 6, and turn 9 brings none.
    int32_t every = math_imax(1, data_rules[194]);
    if (battle_turn % every == 0 && battle_turn / every <= data_rules[196]) {
      battle_reinforce_edge(battle_difficulty_level() / 10 + data_rules[195]);
      centre_banner(13539);
      ui_show_banner(text_at(13558));
    }
  }
  int32_t D = battle_difficulty_level(), turn = battle_turn;
  switch (battle_obj) {
    case 15: mission_machine_turn(); break;
    case 14: if (turn < battle_turn_limit) battle_reinforce_edge(1); break;
    case 13:
      if (battle_alarm) {
        // Repeated at each machines' turn, so machines that joined after the alarm are alerted
        // too.
        for (int32_t i = 0; i < slot_count(); i++)
          if (battle_units[i].alive && is_machine(&battle_units[i])) battle_units[i].alerted = 1;
      }
      break;
    // Odd turns bring one more than even ones. At difficulty 7 this gives 1 + 1 + 1 = 3 on turn 3
    // and 2 on turn 4; nothing comes once the limit is reached.
    case 6: if (turn < battle_turn_limit) battle_reinforce_far((D + 2) / 9 + (turn & 1) + 1); break;
    case 10: if (turn >= 2) battle_reinforce_edge(1); break;
    case 11: if (turn >= 3 && (turn & 1)) battle_reinforce_edge(2); break;
    case 8: if (battle_extract_turn > 0) battle_reinforce_edge(1); break;
    case 12: if (battle_exit_unit >= 0) battle_reinforce_edge(1); break;
    case 3: if (turn < battle_turn_limit) battle_reinforce_far((D + 2) / 8 + (turn & 1) + 1); break;
    default: break;
  }
  for (int32_t b = 0; b < slot_count(); b++) {
    const Unit* boss = &battle_units[b];
    if (!boss->alive || boss->kind != 9 || !boss->alerted) continue;
    // The first living and alerted machine of kind 9 calls one helper to within two cells of
    // itself while at most four machines live, itself included. The helper takes the caller's look
    // and so joins its group. The break after this block keeps a second caller from acting.
    if (living_machines() <= 4) {
      for (int32_t t = 0; t < 60; t++) {
        int32_t dx = rng_int(5) - 2;
        int32_t dy = rng_int(5) - 2;
        int32_t x = boss->cell_x + dx, y = boss->cell_y + dy;
        if (!bmap_cell_free(x, y)) continue;
        Unit* u = unit_spawn(battle_pick_enemy_kind(4), x, y, battle_units[b].look, 1);
        if (u) arrival_sparks(u, 20);
        break;
      }
    }
    break;
  }
  for (int32_t i = 0; i < slot_count(); i++) {
    // The turn is announced when at least one living machine is alerted, so sleeping machines do
    // not give themselves away.
    if (battle_units[i].alive && is_machine(&battle_units[i]) && battle_units[i].alerted) {
      centre_banner(battle_duel ? 13609 : 13623);
      snd_tone(200.0f, 120.0f, 0.4f, 0.25f, 1);
      break;
    }
  }
}

static void player_turn() {
  // Raised before everything else here, because the objective rules and the turret test below read
  // the new number.
  battle_turn++;
  centre_banner(13531);
  battle_objective_turn();
  snd_tone(330.0f, 660.0f, 0.25f, 0.2f, 0);
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (u->alive && u->side == 0) {
      battle_selected_unit = i;
      cam_set_focus(u->pos_x, u->pos_z);
      break;
    }
  }
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* u = &battle_units[i];
    if (u->kind != 22 || !u->alive) continue;
    u->ammo = 9;
    if (u->side != 0) u->overwatch = 1;
    else if (battle_turn >= 2) turret_fire(i);
  }
}

void battle_begin_side_turn(int32_t side) {
  // Must run once per side change: a second call for the same opening would cool weapons twice.
  age_marks(side);
  battle_perk_turn(side);
  int32_t first_bonus = 0;
  if (side == 0 && battle_first_turn_bonus) {
    battle_first_turn_bonus = 0;
    first_bonus = 1;
    ui_show_banner(text_at(13374));
  }
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* u = &battle_units[i];
    if (!unit_hacked[i]) continue;
    if (!u->alive) {
      unit_hacked[i] = 0;
    } else if (side == 0) {
      // The hack counts down at player turns and ends at a machines' turn. With 2 left, two player
      // turns bring it to 0 and the next machines' turn takes the machine back. Its side changes
      // before the action points are given out, so it can act in that same turn.
      if (unit_hacked_turns[i] > 0) unit_hacked_turns[i]--;
    } else if (unit_hacked_turns[i] == 0) {
      unit_hacked[i] = 0;
      u->side = 1;
      u->alerted = 1;
      u->overwatch = 0;
      fx_text_add(over(u, 2.0f), text_at(13426), 1.0f, 0.5f, 0.3f);
    }
  }
  if (side != 0) {
    int32_t woke = 0;
    for (int32_t i = 0; i < slot_count(); i++) {
      if (!unit_heard_bits[i]) continue;
      // A noise alerts the listener alone: its group sleeps on, it makes no wake move and it
      // raises no alarm. The mark is cleared for dead or alerted units as well.
      unit_heard_bits[i] = 0;
      Unit* u = &battle_units[i];
      if (u->alive && !u->alerted) {
        u->alerted = 1;
        woke = 1;
      }
    }
    if (woke) ui_show_banner(text_at(13441));
  }
  // The arena's work at the start of side 1's turn is side 1's own (its capture, or its hold in a
  // guest's battle alone): a squad whose player left does neither.
  if (battle_score_mode && !(side == 1 && duel_side1_left())) {
    if (side == arena_owner()) battle_score_hold();
    else if (battle_duel != 2) battle_score_tick();
  }
  if (side == 0) vip_escort();
  battle_side_to_move = side;
  ai_unit_cursor = 0;
  // An order armed or the overwatch choice opened in the last turn ends with it: the next turn
  // (of the next battle, too) starts with none.
  battle_order_mode = 0;
  battle_overwatch_menu = 0;
  battle_target_unit = -1;
  duel_reset_turn_clock();
  // Comes before the last step because fire or poison may kill here, and both player_turn and
  // machines_turn pick from the living.
  for (int32_t i = 0; i < slot_count(); i++)
    if (battle_units[i].side == side) turn_unit(i, first_bonus);
  if (side != 0) machines_turn();
  else player_turn();
}

// ---- selection and the turn's gates ----

void battle_select_next_unit(int32_t step) {
  int32_t n = slot_count();
  if (n <= 0) return;
  int32_t s = step < 0 ? -1 : 1;
  int32_t at = battle_selected_unit;
  for (int32_t k = 1; k <= n; k++) {
    // The double remainder wraps steps below zero: from slot 0 of 4 going back, -1 becomes 3. The
    // search ends with the current slot itself, and if no unit has points left the selection
    // stays.
    int32_t i = ((at + s * k) % n + n) % n;
    const Unit* u = &battle_units[i];
    if (u->alive && u->side == 0 && u->ap > 0) {
      // As a click on another soldier: what was armed or opened for the last one is not his.
      if (i != at) {
        battle_order_mode = 0;
        battle_overwatch_menu = 0;
      }
      battle_selected_unit = i;
      cam_set_focus(u->pos_x, u->pos_z);
      snd_tone(600.0f, 700.0f, 0.05f, 0.08f, 2);
      return;
    }
  }
}

int32_t battle_orders_allowed() {
  // An order is accepted when all these gates are open, among them an empty action queue, so it
  // cannot overlap a walk or shot still being played out.
  return game_state == PLAY && !ui_menu_open && battle_side_to_move == 0 && battle_action_count == 0 &&
         !battle_auto_play && battle_result_countdown == 0 && battle_intro_timer <= 0.0f && !duel_waiting_for_host() &&
         !battle_deploy_phase;
}

int32_t battle_crit_film_active() {
  return battle_crit_film && game_state == PLAY && !cfg_no_crit_film && !battle_auto_play && !battle_hold_state() &&
         battle_intro_timer <= 0.0f && game_time - battle_crit_film_start < 2.0f;
}
