// The squad's auto-play: where each soldier heads by objective type, the exit duty, the medic,
// and the hunt that remembers where machines were last seen and searches the map block by block.
#include "battle/ai.h"

#include "app/app_main.h"
#include "app/settings.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/loot.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/rules.h"

// Decides where squad units head when the fight itself doesn't, and keeps the hunt's memory.
// ai_objective_cell turns the objective into a goal cell, and ai_op_step plays the stages of
// objective 15 by way of ai_advance. When no enemy is in view and no other goal applies,
// ai_hunt_step picks the newest remembered sighting or else a search block, then walks or watches
// toward it. All squad units share the one ai_hunt record, so what one of them sees or searches
// changes the target of the next. Helpers that read bmap_reach_cost rely on the reach map made
// last.
AiHunt ai_hunt;

static int32_t ai_squad_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t ai_squad_slot_valid(int32_t i) { return i >= 0 && i < ai_squad_slot_count(); }
static int32_t ai_squad_cheb(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return math_imax(math_iabs(x1 - x2), math_iabs(y1 - y2));
}
static int32_t ai_squad_sq(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}
static int32_t cell_seen(int32_t x, int32_t y) { return bmap_in_bounds(x, y) && battle_seen[y * BATTLE_GRID + x]; }
static int32_t person(const Unit* u) { return unit_kind_is_soldier(u->kind); }

int32_t battle_auto_play = 0;

// ---- goals ----

static int32_t loot_goal(int32_t c, int32_t* x, int32_t* y) {
  const Unit* U = &battle_units[c];
  // Loot is no goal while side 1 is near the unit, and the loop applies the same test to the drop.
  if (unit_side_within(U->cell_x, U->cell_y, 5, 1)) return 0;
  // Starts at 12 with a strict comparison below, so a drop is worth the way only at 11 steps or
  // less, counted without diagonals.
  int32_t best = 12, found = 0;
  for (int32_t k = 0; k < battle_loot_count && k < BATTLE_LOOT_MAX; k++) {
    const LootDrop* l = &battle_loot[k];
    int32_t d = math_iabs(l->cell_x - U->cell_x) + math_iabs(l->cell_y - U->cell_y);
    if (d >= best || unit_side_within(l->cell_x, l->cell_y, 5, 1) || !battle_loot_takeable(k, c)) continue;
    best = d;
    *x = l->cell_x;
    *y = l->cell_y;
    found = 1;
  }
  return found;
}

// ---- the operation (objective 15) ----

static int32_t set_cell(int32_t* x, int32_t* y, int32_t cx, int32_t cy) {
  *x = cx;
  *y = cy;
  // Returns 1 so that a caller can set the goal and report it in one statement.
  return 1;
}

// Leaves x and y untouched and returns 0 when all points are taken.
static int32_t nearest_point(const Unit* U, int32_t* x, int32_t* y) {
  int32_t best = 0x7FFFFFFF, found = 0;
  for (int32_t p = 0; p < battle_point_count && p < BATTLE_POINTS_MAX; p++) {
    const ObjectivePoint* o = &battle_points[p];
    if (o->taken) continue;
    int32_t d = ai_squad_sq(o->cell_x, o->cell_y, U->cell_x, U->cell_y);
    if (d < best) {
      best = d;
      found = set_cell(x, y, o->cell_x, o->cell_y);
    }
  }
  return found;
}

// The goal of a squad unit while a stage of the operation runs.
static int32_t op_goal(int32_t c, int32_t* x, int32_t* y) {
  const Unit* U = &battle_units[c];
  int32_t k = mission_stage_kind();
  if (U->side != 0 || k < 0) return 0;
  if (k == 7) return set_cell(x, y, op_cart_cell[0], op_cart_cell[1]);
  if (k == 0 && !op_stage_flag) {
    if (!ai_squad_slot_valid(op_marked_unit)) return 0;
    const Unit* m = &battle_units[op_marked_unit];
    return set_cell(x, y, m->cell_x, m->cell_y);
  }
  int32_t exit_unit = ai_squad_slot_valid(battle_exit_unit) ? battle_exit_unit : -1;
  if ((k == 8 && op_stage_flag) || (k == 9 && c == exit_unit)) {
    // The low two bits of the slot spread the units over four columns, so they don't all ask for
    // the same exit cell.
    static const int8_t columns[4] = {10, 12, 13, 15};
    return set_cell(x, y, columns[c & 3], battle_exit_mode == 2 ? 24 : 1);
  }
  // Nobody else is the exit unit here, so this one works on the points itself.
  if (exit_unit < 0 || exit_unit == c) {
    int32_t persons = mission_squad_persons(ai_squad_slot_count());
    if (k == 2 && persons > 1 && battle_point_count >= 2) {
      // The parity of the count sends the squad to both points at once. If this unit's point is
      // already taken, it goes on to the nearest free one.
      const ObjectivePoint* o = &battle_points[mission_squad_persons(c) & 1];
      if (!o->taken) return set_cell(x, y, o->cell_x, o->cell_y);
    }
    if (nearest_point(U, x, y)) return 1;
    if (k == 6 && ai_squad_slot_valid(op_shielded_unit)) {
      const Unit* m = &battle_units[op_shielded_unit];
      return set_cell(x, y, m->cell_x, m->cell_y);
    }
    return 0;
  }
  // Someone else is the exit unit: this one goes ahead to the place that unit must reach, and once
  // within a cell of it turns back toward the unit.
  int32_t tx = 12, ty = battle_exit_mode == 2 ? 22 : 4;
  if (k != 9) {
    if (battle_point_count < 1) return 0;
    tx = battle_points[0].cell_x;
    ty = battle_points[0].cell_y;
  }
  if (ai_squad_cheb(U->cell_x, U->cell_y, tx, ty) > 1) return set_cell(x, y, tx, ty);
  const Unit* e = &battle_units[exit_unit];
  return set_cell(x, y, e->cell_x, e->cell_y);
}

// Holding means standing on the cell or one of its eight neighbours. ai_op_step returns 0 for a
// holder, so the unit stays free to fight from there.
int32_t ai_op_hold(int32_t unit) {
  if (!ai_squad_slot_valid(unit) || battle_units[unit].side != 0) return 0;
  const Unit* U = &battle_units[unit];
  int32_t k = mission_stage_kind();
  if (k == 7) return ai_squad_cheb(U->cell_x, U->cell_y, op_cart_cell[0], op_cart_cell[1]) <= 1;
  if (k == 5 && battle_point_count > 0)
    return ai_squad_cheb(U->cell_x, U->cell_y, battle_points[0].cell_x, battle_points[0].cell_y) <= 1;
  return 0;
}

static int32_t op_advance(int32_t unit) {
  // Up only during the advance: ai_must_exit reads it for objective 15, so a flag left standing
  // would give later units the same duty.
  ai_exit_flag = 1;
  int32_t r = ai_advance(unit);
  ai_exit_flag = 0;
  // The exit unit that can't advance hunkers down and reports its turn as done; others return 0
  // and can still do something else.
  if (!r && unit == battle_exit_unit) {
    battle_units[unit].ap = 0;
    battle_units[unit].hunker = 1;
    return 1;
  }
  return r;
}

int32_t ai_op_step(int32_t unit) {
  if (!ai_squad_slot_valid(unit)) return 0;
  Unit* U = &battle_units[unit];
  int32_t k = mission_stage_kind();
  if (k < 0 || U->side != 0 || !person(U) || !U->alive) return 0;
  int32_t since = battle_turn - op_state.stage_start_turn;
  int32_t carrier = unit == battle_exit_unit;
  // After more than 10 turns of the stage, an exit unit still more than a cell away may pass its
  // load to a neighbour nearer to the point.
  if (k == 4 && carrier && since > 10 && battle_point_count > 0) {
    const ObjectivePoint* o = &battle_points[0];
    int32_t mine = ai_squad_cheb(U->cell_x, U->cell_y, o->cell_x, o->cell_y);
    for (int32_t j = 0; j < ai_squad_slot_count() && mine > 1; j++) {
      Unit* P = &battle_units[j];
      if (j == unit || !P->alive || P->side != 0 || !person(P) || ai_squad_cheb(P->cell_x, P->cell_y, U->cell_x, U->cell_y) > 1)
        continue;
      // Strictly nearer, so the load can't go back and forth between two units at equal distance.
      if (ai_squad_cheb(P->cell_x, P->cell_y, o->cell_x, o->cell_y) >= mine) continue;
      // The cargo changes hands: the carrier walks at its own pace again.
      if (op_state.carrier_mobility > 0) U->mobility = op_state.carrier_mobility;
      // The saved value belongs to the old carrier until here; it had to be given back above
      // before the new carrier's own mobility replaces it.
      op_state.carrier_mobility = P->mobility;
      // A percentage with a floor of 3: at 70, a mobility of 10 becomes 7, while 4 would become 2
      // and is raised to 3.
      P->mobility = math_imax(3, P->mobility * data_rules[2911] / 100);
      P->overwatch = 0;
      battle_exit_unit = j;
      // Only the giver ends its turn; the taker keeps its points and can walk on with the load.
      U->ap = 0;
      return 1;
    }
  }
  if (carrier || (k == 8 && op_stage_flag)) {
    // Already in the exit zone with the stage's check passed, the unit waits there instead of
    // advancing; all but the carrier go on overwatch.
    if (mission_stage_objective_check() && bmap_in_exit_zone(U->cell_x, U->cell_y)) {
      U->ap = 0;
      if (!carrier) U->overwatch = 1;
      return 1;
    }
    return op_advance(unit);
  }
  if (ai_op_hold(unit)) return 0;
  int32_t before = mission_squad_persons(unit);
  if (k == 5) {
    // Values 0 to 2 go to the point and the others stay free; stage 7 sends only 0 and 1.
    if (before > 2) return 0;
  } else if (k == 7) {
    if (before > 1) return 0;
  } else if (ai_side_sees_enemy(0) && since <= 6 &&
             !(op_stages[OP_WORD_CONDITION] == 3 && battle_turn_limit < 2 * battle_turn)) {
    return 0;
  }
  return op_advance(unit);
}

int32_t ai_objective_cell(int32_t c, int32_t* x, int32_t* y) {
  if (!ai_squad_slot_valid(c)) return 0;
  const Unit* U = &battle_units[c];
  // Gives columns 10, 12, 14 and 16 by slot. The exit row at the end takes one off for the last
  // two, which makes 10, 12, 13 and 15, the same columns as in op_goal.
  int32_t e = 10 + 2 * (c & 3);
  if ((battle_obj == 0 || battle_obj == 13) && battle_auto_play && !cfg_option_b2 && !(wmode && battle_is_auto) &&
      U->side == 0 && person(U) && loot_goal(c, x, y))
    return 1;
  // The operation has its own goals, and its answer is final even when it is 0.
  if (battle_obj == 15) return op_goal(c, x, y);
  int32_t vip = ai_squad_slot_valid(battle_vip_unit) ? battle_vip_unit : -1;
  if (battle_obj == 2 && vip >= 0 && person(U)) {
    *x = c == vip ? 12 : e;
    *y = c == vip ? 0 : 4;
    return 1;
  }
  if (battle_obj == 6) {
    *x = e;
    *y = 4;
    return 1;
  }
  if ((battle_obj == 9 || battle_obj == 14) && vip >= 0) {
    *x = battle_units[vip].cell_x;
    *y = battle_units[vip].cell_y;
    return 1;
  }
  // Comes before the points, so for these two objectives a flare outranks them.
  if (battle_flare && person(U) && (battle_obj == 0 || battle_obj == 13)) {
    *x = battle_flare_x;
    *y = battle_flare_y;
    return 1;
  }
  int32_t exit_unit = ai_squad_slot_valid(battle_exit_unit) ? battle_exit_unit : -1;
  // This branch returns whatever it found, so with no free point left the unit gets no goal and
  // doesn't fall through to the exit cells.
  if (U->kind != 8 && battle_obj != 7 && battle_obj != 10 && !(battle_obj == 8 && battle_extract_turn) &&
      exit_unit < 0) {
    int32_t best = 0x7FFFFFFF, found = 0;
    for (int32_t p = 0; p < battle_point_count && p < BATTLE_POINTS_MAX; p++) {
      const ObjectivePoint* o = &battle_points[p];
      if (o->taken) continue;
      // Even slots take point 0 and odd slots point 1, without changing over when their own is
      // taken.
      if (battle_obj == 11 && p != (c & 1)) continue;
      // The later points stay closed until point 0 is taken.
      if (battle_mission_type() == 19 && p > 0 && !battle_points[0].taken) continue;
      int32_t d = ai_squad_sq(o->cell_x, o->cell_y, U->cell_x, U->cell_y);
      if (d < best) {
        best = d;
        *x = o->cell_x;
        *y = o->cell_y;
        found = 1;
      }
    }
    return found;
  }
  // Someone else is the exit unit, so this one keeps to its cell as an escort.
  if (exit_unit >= 0 && exit_unit != c) {
    *x = battle_units[exit_unit].cell_x;
    *y = battle_units[exit_unit].cell_y;
    return 1;
  }
  *x = (c & 2) ? e - 1 : e;
  *y = battle_exit_mode != 2 ? 1 : (battle_obj == 7 && U->kind != 8 ? 25 : 23);
  return 1;
}

int32_t ai_must_exit(int32_t unit) {
  if (!ai_squad_slot_valid(unit) || battle_units[unit].side != 0) return 0;
  switch (battle_obj) {
    case 1: case 5: case 8: case 10: case 11: case 12: return 1;
    case 2: return battle_vip_unit < 0 || unit == battle_vip_unit;
    // True only inside op_advance, so a squad unit of the operation is free of the duty at other
    // times.
    case 15: return ai_exit_flag;
    default: return 0;
  }
}

// ---- the medic ----

int32_t ai_medic(int32_t unit) {
  Unit* U = &battle_units[unit];
  if (!battle_auto_play || U->kind != 3 || U->side != 0 || U->charges <= 0 || U->ap <= 0 || unit == battle_exit_unit)
    return 0;
  int32_t pick = -1, pct = 0x7FFFFFFF, bad = -1, bad_pct = 0x7FFFFFFF;
  for (int32_t j = 0; j < ai_squad_slot_count(); j++) {
    const Unit* w = &battle_units[j];
    if (!w->alive || w->side != 0 || (!person(w) && w->kind != 8) || w->max_hp <= 0) continue;
    // Wounded enough means half the health or less, or more than 3 missing: of 10, a unit at 7 is
    // passed over and one at 6 is treated.
    if (!(w->hp < w->max_hp && (w->max_hp >= 2 * w->hp || w->max_hp - w->hp > 3))) continue;
    int32_t p = 100 * w->hp / w->max_hp;
    // Within three cells the worst off by percentage is healed at once; the medic can pick itself.
    if (ai_squad_sq(w->cell_x, w->cell_y, U->cell_x, U->cell_y) <= 9 && p < pct) {
      pct = p;
      pick = j;
    }
    // Only those at half or less are worth a walk, at whatever distance they are.
    if (w->max_hp >= 2 * w->hp && p < bad_pct) {
      bad_pct = p;
      bad = j;
    }
  }
  if (pick >= 0) {
    Action* a = act_push(ACT_HEAL, unit);
    // A full action queue costs neither a charge nor a point.
    if (!a) return 0;
    a->target = pick;
    U->charges--;
    U->ap--;
    return 1;
  }
  // Walking takes one point and healing another, so a medic with a single point doesn't set out.
  if (bad < 0 || U->ap < 2) return 0;
  const Unit* B = &battle_units[bad];
  bmap_reach_map(U, U->mobility);
  int32_t cell = -1, low = 0x7FFFFFFF;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    int32_t cost = bmap_reach_cost[c];
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    // A cost below 1 is the medic's own cell and one above 998 is out of reach. The cell must lie
    // within the same three cells that allow the heal.
    if (cost < 1 || cost > 998 || !bmap_cell_free(x, y) || ai_squad_sq(x, y, B->cell_x, B->cell_y) > 9) continue;
    int32_t v = cost;
    for (int32_t j = 0; j < ai_squad_slot_count(); j++) {
      const Unit* E = &battle_units[j];
      if (E->alive && E->side != 0 && E->alerted && cell_seen(E->cell_x, E->cell_y) &&
          bmap_cover_from(x, y, E->cell_x, E->cell_y) == 0)
        v += 8;
    }
    if (v < low) {
      low = v;
      cell = c;
    }
  }
  if (cell < 0 || !unit_order_walk(unit, cell % BATTLE_GRID, cell / BATTLE_GRID, 0)) return 0;
  U->ap--;
  return 1;
}

// ---- the hunt memory ----

int32_t ai_hunt_objective() { return battle_obj == 0 || battle_obj == 4 || battle_obj == 13; }

// Splits the 26 by 26 cells into four by four blocks, numbered row by row. Column 6 gives 24 / 26
// = 0 and column 7 gives 1, so (7, 13) lies in block 2 * 4 + 1 = 9.
static int32_t block_of(int32_t x, int32_t y) { return (4 * y / 26) * 4 + 4 * x / 26; }

void ai_remember_sighting(int32_t unit) {
  if (!ai_squad_slot_valid(unit)) return;
  const Unit* E = &battle_units[unit];
  ai_hunt.seen_x[unit] = (uint8_t)E->cell_x;
  ai_hunt.seen_y[unit] = (uint8_t)E->cell_y;
  // The turn is stored plus 1 so that a sighting on turn 0 differs from an empty entry.
  ai_hunt.stamp[unit] = battle_turn + 1;
  ai_hunt.last_seen_turn = battle_turn;
  // A fresh sighting outranks the old area and the running search, and its block opens again
  // because a machine is known to be there.
  ai_hunt.area_x = 255;
  ai_hunt.block_current = -1;
  if (bmap_in_bounds(E->cell_x, E->cell_y)) ai_hunt.block_searched[block_of(E->cell_x, E->cell_y)] = 0;
}

static int32_t squad_person_within(int32_t x, int32_t y, int32_t d) {
  for (int32_t j = 0; j < ai_squad_slot_count(); j++) {
    const Unit* s = &battle_units[j];
    if (s->alive && s->side == 0 && person(s) && ai_squad_cheb(s->cell_x, s->cell_y, x, y) <= d) return 1;
  }
  return 0;
}

void ai_update_sight_memory() {
  if (!ai_hunt_objective() || battle_duel == 2) return;
  int32_t n = ai_squad_slot_count();
  for (int32_t j = 0; j < n; j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == 0) {
      // Dead units are forgotten here, or the hunt would go on walking to where they were last
      // seen.
      ai_hunt.stamp[j] = 0;
      continue;
    }
    if (unit_seen_by_side(0, E)) {
      // Nothing is new when turn and cell are the same; leaving here spares a search block chosen
      // in between from being dropped again.
      if (ai_hunt.stamp[j] == battle_turn + 1 && ai_hunt.seen_x[j] == E->cell_x && ai_hunt.seen_y[j] == E->cell_y) continue;
      ai_remember_sighting(j);
    } else if (ai_hunt.stamp[j] && squad_person_within(ai_hunt.seen_x[j], ai_hunt.seen_y[j], 2)) {
      // The squad stands within two cells of the remembered place and the machine isn't in view,
      // so it has moved on. The place becomes the centre of the search and the sighting itself is
      // dropped.
      ai_hunt.area_x = ai_hunt.seen_x[j];
      ai_hunt.area_y = ai_hunt.seen_y[j];
      ai_hunt.block_current = -1;
      ai_hunt.stamp[j] = 0;
    }
  }
  for (int32_t s = 0; s < 16; s++) {
    if (ai_hunt.block_searched[s]) continue;
    int32_t x = ai_hunt.block_x[s], y = ai_hunt.block_y[s];
    int32_t done = squad_person_within(x, y, 2);
    // In the first search, seeing the block's cell from afar is enough. In the close search
    // somebody must come within two cells of it.
    for (int32_t j = 0; j < n && !done && !ai_hunt.close_search; j++) {
      const Unit* p = &battle_units[j];
      done = p->alive && p->side == 0 && person(p) && unit_can_see_cell(p, x, y);
    }
    if (!done) continue;
    ai_hunt.block_searched[s] = 1;
    if (ai_hunt.block_current == s) ai_hunt.block_current = -1;
  }
  // Once set, it stays set for the battle: the flare has done its work as a meeting place, and
  // ai_hunt_step may search beyond it.
  if (battle_flare && squad_person_within(battle_flare_x, battle_flare_y, 3)) ai_hunt.rally = 1;
}

// Chooses the current search block; -1 when none is left unsearched.
static int32_t choose_block(int32_t unit) {
  const Unit* U = &battle_units[unit];
  // ai_reach_nearest and the costs below read this map, so it must be the unit's own and wide
  // enough for the whole field.
  bmap_reach_map(U, 900);
  int32_t pick = -1, low = 0x7FFFFFFF;
  for (int32_t s = 0; s < 16; s++) {
    if (ai_hunt.block_searched[s]) continue;
    // The middles fall on 3, 9, 16 and 22 in both directions.
    int32_t cx = (s & 3) * 26 / 4 + 3, cy = (s >> 2) * 26 / 4 + 3;
    int32_t t = ai_reach_nearest(unit, cx, cy);
    int32_t tx = t % BATTLE_GRID, ty = t / BATTLE_GRID;
    ai_hunt.block_x[s] = (uint8_t)tx;
    ai_hunt.block_y[s] = (uint8_t)ty;
    // The nearest cell the unit can reach is seven or more away, which is outside the block. It is
    // written off as searched, or the hunt would choose it again and again.
    if (ai_squad_cheb(tx, ty, cx, cy) >= 7) {
      ai_hunt.block_searched[s] = 1;
      continue;
    }
    int32_t cost = bmap_reach_cost[t];
    // Without a known area, near blocks and high rows come first: cost 10 in row 16 gives 20 - 48
    // = -28. With one, closeness to it counts four times: the same cost seven rows away gives 10 +
    // 28 = 38.
    int32_t v = ai_hunt.area_x == 255 ? 2 * cost - 3 * ty
                                      : cost + 4 * math_iabs(tx - ai_hunt.area_x) + 4 * math_iabs(ty - ai_hunt.area_y);
    if (v < low) {
      low = v;
      pick = s;
    }
  }
  return pick;
}

static void hunt_target(int32_t unit, int32_t* x, int32_t* y) {
  const Unit* U = &battle_units[unit];
  int32_t pick = -1;
  for (int32_t j = 0; j < ai_squad_slot_count(); j++) {
    if (!ai_hunt.stamp[j]) continue;
    // The newest sighting wins, and among those of the same turn the one nearest to this unit.
    if (pick < 0 || ai_hunt.stamp[j] > ai_hunt.stamp[pick]) {
      pick = j;
    } else if (ai_hunt.stamp[j] == ai_hunt.stamp[pick]) {
      int32_t dj = math_iabs(ai_hunt.seen_x[j] - U->cell_x) + math_iabs(ai_hunt.seen_y[j] - U->cell_y);
      int32_t dp = math_iabs(ai_hunt.seen_x[pick] - U->cell_x) + math_iabs(ai_hunt.seen_y[pick] - U->cell_y);
      if (dj < dp) pick = j;
    }
  }
  if (pick >= 0) {
    *x = ai_hunt.seen_x[pick];
    *y = ai_hunt.seen_y[pick];
    return;
  }
  if (ai_hunt.block_current < 0) {
    ai_hunt.block_current = choose_block(unit);
    if (ai_hunt.block_current < 0) {
      // Every block is done, so all are opened again for the close search, which no longer accepts
      // a look from afar.
      for (int32_t s = 0; s < 16; s++) ai_hunt.block_searched[s] = 0;
      ai_hunt.close_search = 1;
      ai_hunt.block_current = choose_block(unit);
      // Even the second choice can fail when no block is within reach; 0 keeps the index below
      // valid.
      if (ai_hunt.block_current < 0) ai_hunt.block_current = 0;
    }
  }
  *x = ai_hunt.block_x[ai_hunt.block_current];
  *y = ai_hunt.block_y[ai_hunt.block_current];
}

// The hunt target at (x, y) was reached: what was remembered there is forgotten.
static void target_reached(int32_t x, int32_t y) {
  // Several machines may be remembered on one cell. Each entry must go, or hunt_target would
  // return the same cell on the next try.
  for (int32_t j = 0; j < ai_squad_slot_count(); j++)
    if (ai_hunt.stamp[j] && ai_hunt.seen_x[j] == x && ai_hunt.seen_y[j] == y) ai_hunt.stamp[j] = 0;
  int32_t s = ai_hunt.block_current;
  // Compares the cell because the target may have been a sighting, which doesn't finish the
  // current block.
  if (s >= 0 && ai_hunt.block_x[s] == x && ai_hunt.block_y[s] == y) {
    ai_hunt.block_searched[s] = 1;
    ai_hunt.block_current = -1;
  }
}

// The squad person ends its turn watching toward the hunt target.
static void end_turn_watch(int32_t unit, int32_t tx, int32_t ty, int32_t k) {
  Unit* U = &battle_units[unit];
  ai_face_cell(unit, tx, ty);
  // Fans the squad out by rank: one looks straight at the target, the next about 69 degrees to one
  // side, the third as far to the other.
  if (k % 3 == 1) U->facing_target += 1.2f;
  else if (k % 3 == 2) U->facing_target -= 1.2f;
  U->ap = 0;
  U->overwatch = 1;
  unit_hold_fire[unit] = 0;
  battle_update_vision();
  battle_wake_group();
}

int32_t ai_hunt_step(int32_t unit) {
  Unit* U = &battle_units[unit];
  if (!ai_hunt_objective() || U->side != 0 || !person(U) || ai_side_sees_enemy(0)) return 0;
  int32_t ox, oy;
  if (ai_objective_cell(unit, &ox, &oy)) {
    // A goal from the objective goes before the hunt. The exception is the flare cell once the
    // squad has rallied there, since waiting at it would end the search.
    if (!(battle_flare && ox == battle_flare_x && oy == battle_flare_y && ai_hunt.rally)) return 0;
  }
  if (U->ap <= 0 && !ai_is_melee(unit)) return 0;
  // A gap of more than two turns means the hunt was interrupted, so its time starts again.
  if (battle_turn - ai_hunt.asked_turn > 2 || ai_hunt.start_turn == 0) ai_hunt.start_turn = battle_turn;
  ai_hunt.asked_turn = battle_turn;
  // Gives up 30 turns after the start or the last sighting, whichever is later: with a start on 10
  // and a sighting on 14, the last hunting turn is 43.
  if (battle_turn - math_imax(ai_hunt.start_turn, ai_hunt.last_seen_turn) >= 30) return 0;
  ai_update_sight_memory();
  // Filled by ai_goal_map below with the cost from every cell to the target; each call overwrites
  // it, so it holds nothing from one unit to the next.
  static uint16_t to_target[BATTLE_CELLS];
  int32_t tx = U->cell_x, ty = U->cell_y;
  for (int32_t tries = 0; tries < 3; tries++) {
    hunt_target(unit, &tx, &ty);
    ai_goal_map(unit, tx, ty, to_target);
    // A remaining cost of 3 or less counts as arrived: the target is crossed off and another asked
    // for, at most three times.
    if (to_target[U->cell_y * BATTLE_GRID + U->cell_x] > 3) break;
    target_reached(tx, ty);
  }
  int32_t alive = 0, lower = 0;
  for (int32_t j = 0; j < ai_squad_slot_count(); j++) {
    const Unit* p = &battle_units[j];
    if (!p->alive || p->side != 0 || !person(p)) continue;
    alive++;
    if (j < unit) lower++;
  }
  // The squad moves by turns: with three alive on turn 6, those with 0 and 2 living comrades in
  // lower slots advance while the middle one covers; on turn 7 they change over.
  int32_t moves = alive <= 1 || (battle_turn + lower) % 2 == 0;
  int32_t own = U->cell_y * BATTLE_GRID + U->cell_x;
  // One hunting move per turn. A unit whose turn it is to cover may still move if its own cell has
  // no cover.
  int32_t may = ai_hunt.moved_turn[unit] != battle_turn + 1 && (moves || bmap_cell_best_cover(U->cell_x, U->cell_y) == 0);
  if (may && U->ap > 0) {
    int32_t t0 = to_target[own];
    // ai_goal_map left a map of another budget behind, so the unit's reach for one move must be
    // worked out again before the costs are read.
    bmap_reach_map(U, U->mobility);
    int32_t cell = -1;
    float top = -1e30f;
    for (int32_t c = 0; c < BATTLE_CELLS; c++) {
      int32_t cost = bmap_reach_cost[c];
      if (cost < 1 || cost > 998) continue;
      int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
      int32_t t = to_target[c], cover = bmap_cell_best_cover(x, y);
      // An advancing unit must get strictly nearer. A covering one must end behind cover and may
      // lose up to 4 on the way.
      if (moves ? t >= t0 : (cover == 0 || t > t0 + 4)) continue;
      // Distance to the nearest comrade; alone there is nobody to stay close to, and 0 switches
      // that penalty off.
      int32_t d = alive <= 1 ? 0 : 99, crowd = 0;
      for (int32_t j = 0; j < ai_squad_slot_count(); j++) {
        const Unit* p = &battle_units[j];
        if (j == unit || !p->alive || p->side != 0 || !person(p)) continue;
        // Measured to the comrades' destinations, so those still walking count where they will
        // stand.
        int32_t dd = ai_squad_cheb(x, y, p->dest_x, p->dest_y);
        d = math_imin(d, dd);
        crowd += dd <= 1 ? 14 : dd == 2 ? 5 : 0;
      }
      // Cover weighs ten times less for an advance that gains under 4, so the unit doesn't creep
      // from one covered cell to the next.
      float w = moves && t0 - t < 4 ? 40.0f : 400.0f;
      // Straying from the squad costs nothing up to 6 cells, then 150 at 7 and 300 at 8. What is
      // left of the way weighs six times the cost of the move. t0 is the same for each cell and
      // doesn't affect the choice.
      float v = 20.0f * ai_cell_danger(unit, x, y) + (float)cover * w + 6.0f * (float)t0 -
                (d < 7 ? 0.0f : 150.0f * (float)d - 900.0f) - (float)cost - 6.0f * (float)t - (float)crowd;
      if (v > top) {
        top = v;
        cell = c;
      }
    }
    if (cell >= 0 && unit_order_walk(unit, cell % BATTLE_GRID, cell / BATTLE_GRID, 0)) {
      U->ap--;
      ai_hunt.moved_turn[unit] = battle_turn + 1;
      return 1;
    }
  }
  // Reached when the unit may not move, finds no cell or gets no walk order. Its rank among the
  // living decides which way it watches.
  end_turn_watch(unit, tx, ty, lower);
  return 1;
}
