// The machines away from the fight and the kinds with their own ways: dormant machines sweep
// their gaze, hear noises, walk toward alarms and patrol with their group; the transport with
// its gunners, the lock-on shooter and the barrage walker play by behaviours of their own.
#include "battle/ai.h"

#include <cstring>

#include "app/game_state.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Holds the alarm, patrol and barrage tables and plays the units whose turn is not an ordinary
// fight. Noises and alarms store a cell and turn the unit toward it; the upkeep faces that cell
// once per turn, and the investigation walks there until no walk can be ordered. A patrol group
// shares one home and one target, which its leader renews. Special kinds go through ai_kind_step,
// where a barrage or a lock-on takes two steps: one call stores the target and ends the turn, a
// later call fires. ai_reset clears the flags that say which stored cells count.
uint8_t ai_alarm_flag[40];
uint8_t ai_alarm_x[40], ai_alarm_y[40];
int32_t ai_upkeep_stamp[40];
uint8_t ai_group_home_x[128], ai_group_home_y[128];
uint8_t ai_group_target_x[128], ai_group_target_y[128];
uint8_t ai_group_set[128];
uint8_t ai_barrage_x[40], ai_barrage_y[40];
int32_t ai_exit_flag = 0;

// The clamp keeps loops inside the unit tables even when battle_unit_count is negative or above
// BATTLE_UNIT_SLOTS.
static int32_t ai_kinds_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t ai_kinds_slot_valid(int32_t i) { return i >= 0 && i < ai_kinds_slot_count(); }
static int32_t ai_kinds_sq(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}
// Counts a diagonal step as one, so a result of 1 covers all eight neighbours.
static int32_t ai_kinds_cheb(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return math_imax(math_iabs(x1 - x2), math_iabs(y1 - y2));
}
static Vec3 ai_kinds_over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }

void ai_reset() {
  memset(ai_alarm_flag, 0, sizeof ai_alarm_flag);
  // Stamps start at -1 because turn 0 with side 0 gives the valid stamp 0, which would skip that
  // upkeep.
  for (int32_t i = 0; i < 40; i++) ai_upkeep_stamp[i] = -1;
  memset(ai_group_set, 0, sizeof ai_group_set);
  memset(unit_barrage_announced, 0, sizeof unit_barrage_announced);
  ai_exit_flag = 0;
  memset(&ai_hunt, 0, sizeof ai_hunt);
  // Zero is a real column and a real block, so the two "none" values must be set again after the
  // memset.
  ai_hunt.area_x = 255;
  ai_hunt.block_current = -1;
}

// ---- sight queries ----

int32_t ai_can_be_alarmed(int32_t unit) {
  // Soldiers and the kinds 8 and 17 ignore alarms. ai_turn_upkeep asks the same question, so these
  // units also get no sweep of the gaze.
  if (!ai_kinds_slot_valid(unit)) return 0;
  int32_t k = battle_units[unit].kind;
  return !unit_kind_is_soldier(k) && k != 8 && k != 17;
}

void ai_face_cell(int32_t unit, int32_t x, int32_t y) {
  Unit* U = &battle_units[unit];
  // A unit on the very cell has no direction to turn to and keeps its facing.
  if (U->cell_x == x && U->cell_y == y) return;
  // The x difference comes first, so angle 0 points toward growing y and a quarter turn toward
  // growing x.
  U->facing_target = math_atan2((float)(x - U->cell_x), (float)(y - U->cell_y));
}

int32_t ai_side_sees_enemy(int32_t side) {
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (E->side != side && unit_seen_by_side(side, E)) return 1;
  }
  return 0;
}

int32_t ai_sees_unit(int32_t unit, int32_t i) {
  return ai_kinds_slot_valid(unit) && ai_kinds_slot_valid(i) && unit_seen_by_side(battle_units[unit].side, &battle_units[i]);
}

int32_t ai_remembers_unit(int32_t unit, int32_t i) {
  // Side 0 has no memory of this kind; its sightings are kept in ai_hunt instead.
  return ai_kinds_slot_valid(unit) && ai_kinds_slot_valid(i) && battle_units[unit].side != 0 && !battle_duel &&
         battle_visibility[unit][i] == 2;
}

void battle_share_sighting(int32_t observer, int32_t target) {
  if (!ai_kinds_slot_valid(observer) || !ai_kinds_slot_valid(target)) return;
  battle_visibility_x[observer][target] = (uint8_t)battle_units[target].cell_x;
  battle_visibility_y[observer][target] = (uint8_t)battle_units[target].cell_y;
  // The cell is refreshed in every case, but only an empty entry becomes 2, so an entry that
  // already holds another state is not overwritten by a mere memory.
  if (battle_visibility[observer][target] == 0) battle_visibility[observer][target] = 2;
}

// ---- alarms ----

static void alarm_area(int32_t x, int32_t y, int32_t r, int32_t tx, int32_t ty, int32_t side) {
  if (battle_duel == 2 || game_state == FAC) return;
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* U = &battle_units[j];
    if (!U->alive || U->side != side || !ai_can_be_alarmed(j)) continue;
    // Compares squares, so the area is a disc with its rim included: with r 5 an offset of (3, 4)
    // gives 25 and hears it, (4, 4) gives 32 and does not.
    if (ai_kinds_sq(U->cell_x, U->cell_y, x, y) > r * r) continue;
    unit_heard_bits[j] = 1;
    ai_alarm_flag[j] = 1;
    ai_alarm_x[j] = (uint8_t)tx;
    ai_alarm_y[j] = (uint8_t)ty;
    ai_face_cell(j, tx, ty);
  }
}

void ai_alarm_area(int32_t unit, int32_t r, int32_t x, int32_t y) {
  if (!ai_kinds_slot_valid(unit)) return;
  const Unit* U = &battle_units[unit];
  // The circle is centred on the unit itself, so the unit is alarmed too if it passes the tests.
  alarm_area(U->cell_x, U->cell_y, r, x, y, U->side);
}

void ai_alarm_point(int32_t x, int32_t y, int32_t r, int32_t side) { alarm_area(x, y, r, x, y, side); }

void ai_noise(int32_t x, int32_t y, int32_t r) { ai_alarm_point(x, y, r, 1); }

// ---- upkeep, investigation, patrol ----

static void look_around() {
  battle_update_vision();
  battle_wake_group();
}

// Turns the gaze once per turn of the side and returns 0 on every path, so a caller can't take it
// for an action that used up the step.
int32_t ai_turn_upkeep(int32_t unit) {
  if (!ai_can_be_alarmed(unit)) return 0;
  Unit* U = &battle_units[unit];
  // Turn and side share one number: turn 5 with side 1 gives 11, and the next turn of side 0 gives
  // 12.
  int32_t stamp = battle_turn * 2 + battle_side_to_move;
  if (ai_upkeep_stamp[unit] == stamp) return 0;
  // Stamped before the next test, so an upkeep skipped because an enemy is in view is not made up
  // later in the same turn.
  ai_upkeep_stamp[unit] = stamp;
  if (U->alerted && ai_side_sees_enemy(U->side)) return 0;
  if (ai_alarm_flag[unit]) {
    ai_face_cell(unit, ai_alarm_x[unit], ai_alarm_y[unit]);
  } else {
    // The rule is a turn in degrees. The loops below bring the sum back within plus or minus pi:
    // from 3.0, a rule of 45 gives 3.785, which becomes -2.498. Without them the angle would grow
    // turn after turn.
    float f = U->facing_target + (float)data_rules[1090] * (MATH_PI / 180.0f);
    while (f > MATH_PI) f -= 2.0f * MATH_PI;
    while (f < -MATH_PI) f += 2.0f * MATH_PI;
    U->facing_target = f;
  }
  look_around();
  return 0;
}

int32_t ai_investigate(int32_t unit) {
  if (!ai_kinds_slot_valid(unit) || !ai_alarm_flag[unit]) return 0;
  Unit* U = &battle_units[unit];
  // The alarm is kept, not dropped, while the side sees an enemy, so the unit can take it up again
  // afterwards.
  if (ai_side_sees_enemy(U->side)) return 0;
  if (ai_walk_toward(unit, ai_alarm_x[unit], ai_alarm_y[unit])) return 1;
  // No walk could be ordered, because the unit has arrived or can get no nearer. Dropping the
  // alarm here stops it from trying again forever.
  ai_alarm_flag[unit] = 0;
  return 0;
}

// Walks along the current reach map's path to (x, y), to the last cell within budget.
static int32_t walk_within(int32_t unit, int32_t x, int32_t y, int32_t budget) {
  // Needs a reach map made for this unit just before, since both the path and the costs come from
  // it. With costs 3, 6, 9, 13 and a budget of 10, the walk ends at the cell of cost 9.
  int32_t path[256];
  int32_t n = bmap_path(x, y, path, 256), end = -1;
  for (int32_t k = 0; k < n; k++) {
    if (bmap_reach_cost[path[k]] > budget) break;
    end = path[k];
  }
  // An empty path, or a first cell above the budget, leaves end at -1 and gives 0 without an
  // order.
  return end >= 0 && unit_order_walk(unit, end % BATTLE_GRID, end / BATTLE_GRID, 0);
}

int32_t ai_patrol(int32_t unit) {
  Unit* U = &battle_units[unit];
  // The points go first, so a patrol uses the whole turn whether or not the unit walks, and the
  // function returns 1 on every path.
  U->ap = 0;
  int32_t period = math_imax(1, data_rules[1092]);
  // Spreads the walking over the turns by slot: with a period of 3, unit 4 acts on turns 2 and 5,
  // unit 5 on turns 1 and 4. The lower limit of 1 keeps the remainder from dividing by zero.
  if ((unit + battle_turn) % period != 0) return 1;
  int32_t group = U->look & 0x7F, leader = -1;
  // The leader is the lowest living slot of the group that is not alerted, found anew on each
  // call, so the next one takes over when it dies or is alerted.
  for (int32_t j = 0; j < ai_kinds_slot_count() && leader < 0; j++) {
    const Unit* o = &battle_units[j];
    if (o->alive && !o->alerted && o->side != 0 && (o->look & 0x7F) == group) leader = j;
  }
  // The first unit of the group to get here fixes the home for the whole battle. The target starts
  // on the same cell, so a leader standing there draws a new one at once.
  if (!ai_group_set[group]) {
    ai_group_set[group] = 1;
    ai_group_home_x[group] = ai_group_target_x[group] = (uint8_t)U->cell_x;
    ai_group_home_y[group] = ai_group_target_y[group] = (uint8_t)U->cell_y;
  }
  int32_t walked = 0;
  if (leader == unit) {
    bmap_reach_map(U, 900);
    int32_t tx = ai_group_target_x[group], ty = ai_group_target_y[group];
    // A new target is due when the leader is on or right beside the old one, or can't reach it;
    // otherwise there is a 12 in 100 chance of a change of mind.
    int32_t redraw = math_iabs(U->cell_x - tx) + math_iabs(U->cell_y - ty) < 2 ||
                     bmap_reach_cost[ty * BATTLE_GRID + tx] >= 900;
    if (!redraw) redraw = rng_next() < 0.12f;
    if (redraw) {
      // Draws around the home, not around the leader, so the patrol can't drift away over time. If
      // none of the 40 draws fits, the old target stays.
      for (int32_t k = 0; k < 40; k++) {
        int32_t x = ai_group_home_x[group] + rng_int(11) - 5;
        int32_t y = ai_group_home_y[group] + rng_int(11) - 5;
        // Rows 0 to 5 are barred to patrol targets.
        if (!bmap_in_bounds(x, y) || y < 6) continue;
        int32_t cost = bmap_reach_cost[y * BATTLE_GRID + x];
        // Less than 6 would be too short a walk, and 900 or more lies outside the map made above.
        if (cost < 6 || cost > 899) continue;
        ai_group_target_x[group] = (uint8_t)x;
        ai_group_target_y[group] = (uint8_t)y;
        break;
      }
    }
    tx = ai_group_target_x[group];
    ty = ai_group_target_y[group];
    // The cost is tested again because a failed draw can leave an unreachable target. In about one
    // call in five the leader stands still. A mobility of 12 allows a walk of cost 8.
    if (rng_next() < 0.8f && bmap_reach_cost[ty * BATTLE_GRID + tx] < 900)
      walked = walk_within(unit, tx, ty, 2 * U->mobility / 3);
  } else if (leader >= 0) {
    const Unit* L = &battle_units[leader];
    int32_t budget = 2 * U->mobility / 3;
    bmap_reach_map(U, budget);
    // Followers measure to the leader's destination, so they head for where it is going. An offset
    // of (2, 1) gives 5 and counts as close enough.
    if (ai_kinds_sq(U->cell_x, U->cell_y, L->dest_x, L->dest_y) > 5) {
      int32_t cell = -1, bd = 0x7FFFFFFF;
      for (int32_t c = 0; c < BATTLE_CELLS; c++) {
        int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
        // The leader's own destination is left out, so a follower aims beside it.
        if (bmap_reach_cost[c] >= BMAP_UNREACHED || (x == L->dest_x && y == L->dest_y)) continue;
        int32_t d = ai_kinds_sq(x, y, L->dest_x, L->dest_y);
        if (d < bd) {
          bd = d;
          cell = c;
        }
      }
      if (cell >= 0 && (cell % BATTLE_GRID != U->cell_x || cell / BATTLE_GRID != U->cell_y))
        walked = unit_order_walk(unit, cell % BATTLE_GRID, cell / BATTLE_GRID, 0);
    }
  }
  // A unit that got no walk order refreshes the vision here instead.
  if (!walked) look_around();
  return 1;
}

int32_t ai_confused_attack(int32_t unit) {
  if (!ai_kinds_slot_valid(unit) || !unit_confused[unit]) return 0;
  // Cleared before anything else, so the confusion costs the unit one turn even if it finds nobody
  // to shoot.
  unit_confused[unit] = 0;
  Unit* U = &battle_units[unit];
  int32_t pick = -1, bd = 0x7FFFFFFF;
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* o = &battle_units[j];
    if (j == unit || !o->alive || o->side != U->side) continue;
    // Only units of its own side in the line of fire count; the nearest is taken, and of equals
    // the lower slot.
    if (!bmap_line_of_fire(U, U->cell_x, U->cell_y, o->cell_x, o->cell_y)) continue;
    int32_t d = ai_kinds_sq(U->cell_x, U->cell_y, o->cell_x, o->cell_y);
    if (d < bd) {
      bd = d;
      pick = j;
    }
  }
  fx_text_add(ai_kinds_over(U, 2.2f), data_text + 5100, 0.8f, 0.5f, 1.0f);
  if (pick >= 0 && (U->ammo > 0 || ai_is_melee(unit))) {
    // The flag is up only around the order, which would otherwise be an attack on a friend without
    // any mark; it must be down again before another unit attacks.
    ai_confused_attack_flag = 1;
    battle_attack_order(unit, pick, 0, 0);
    ai_confused_attack_flag = 0;
  }
  U->ap = 0;
  return 1;
}

// ---- the barrage walker, the lock-on shooter and the transport ----

int32_t ai_barrage_aim(int32_t unit) {
  Unit* U = &battle_units[unit];
  int32_t R = data_rules[1166], pick = -1, top = 0;
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == U->side || unit_kind_is_vehicle(E->kind) || !unit_seen_by_side(U->side, E)) continue;
    int32_t d2 = ai_kinds_sq(E->cell_x, E->cell_y, U->cell_x, U->cell_y);
    // Nearer than that the shooter would stand beside its own blast; an offset of (2, 1) is still
    // too near, (2, 2) is allowed.
    if (d2 <= 5 || d2 > R * R) continue;
    int32_t s = 3;
    for (int32_t k = 0; k < ai_kinds_slot_count(); k++) {
      const Unit* o = &battle_units[k];
      if (k == j || !o->alive || ai_kinds_cheb(o->cell_x, o->cell_y, E->cell_x, E->cell_y) > 1) continue;
      // Neighbours weigh the cell: an enemy with one comrade and one machine beside it scores 3 +
      // 2 - 4 = 1 and still qualifies, one with only a machine beside it scores -1 and doesn't.
      s += o->side == U->side ? -4 : 2;
    }
    // Lowers the score of a cell that is already announced, so several walkers tend to spread
    // their fire.
    if (ai_under_barrage(E->cell_x, E->cell_y)) s -= 2;
    if (s > top) {
      top = s;
      pick = j;
    }
  }
  if (pick < 0) return 0;
  const Unit* E = &battle_units[pick];
  unit_barrage_announced[unit] = 1;
  // The cell is stored, not the unit, so the shells go there even if the target walks away.
  ai_barrage_x[unit] = (uint8_t)E->cell_x;
  ai_barrage_y[unit] = (uint8_t)E->cell_y;
  U->ap = 0;
  unit_face_point(U, E->pos_x, E->pos_z);
  U->pulse = 1.0f;
  Vec3 p = ai_kinds_over(U, U->kind == 30 ? 3.8f : 2.2f);
  if (U->kind == 30) {
    p.x += 0.5f;
    p.z += 0.5f;
  }
  fx_text_add(p, data_text + 5148, 1.0f, 0.35f, 0.2f);
  cam_set_focus(E->pos_x, E->pos_z);
  snd_tone(240.0f, 900.0f, 0.35f, 0.25f, 1);
  return 1;
}

int32_t ai_barrage_fire(int32_t unit) {
  if (!unit_barrage_announced[unit]) return 0;
  Unit* U = &battle_units[unit];
  Action* a = act_push(ACT_THROW, unit);
  // With no room for the action nothing is spent and the announcement stays, so the shot can be
  // tried again later.
  if (!a) return 0;
  U->ap--;
  U->cooldown = data_rules[1165] + 1;
  U->pulse = 1.0f;
  a->cell_x = ai_barrage_x[unit];
  a->cell_y = ai_barrage_y[unit];
  a->follow = ACT_THROW_SHELL;
  cam_set_focus((float)a->cell_x + 0.5f, (float)a->cell_y + 0.5f);
  return 1;
}

int32_t ai_lock_on(int32_t unit) {
  Unit* U = &battle_units[unit];
  int32_t pick = -1, top = 0;
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == U->side || !unit_can_attack(U, U->cell_x, U->cell_y, E)) continue;
    // The 8 favours soldiers: one at 45 scores 53 and is taken before a machine at 50.
    int32_t v = battle_hit_chance(unit, U->cell_x, U->cell_y, j, nullptr, 0, 0, 0) + (unit_kind_is_soldier(E->kind) ? 8 : 0);
    if (v > top) {
      top = v;
      pick = j;
    }
  }
  if (pick < 0) return 0;
  const Unit* E = &battle_units[pick];
  U->ap = 0;
  U->overwatch = 0;
  // Stores the slot plus 1, since 0 means no lock. ai_kind_step reads it on the unit's next step
  // and takes the 1 off again.
  unit_lookat_link[unit] = (uint8_t)(pick + 1);
  unit_face_point(U, E->pos_x, E->pos_z);
  U->aim_blend = 1.0f;
  fx_text_add(ai_kinds_over(U, 2.1f), data_text + 5160, 1.0f, 0.25f, 0.25f);
  fx_text_add(ai_kinds_over(E, 2.5f), data_text + 5172, 1.0f, 0.3f, 0.3f);
  snd_tone(1800.0f, 2400.0f, 0.25f, 0.12f, 1);
  return 1;
}

// Picks a cell about R cells from the enemy and returns 1 on every path: the unit walks for a
// point or gives up the rest of its points.
int32_t ai_vehicle_cell(int32_t unit, int32_t R) {
  Unit* U = &battle_units[unit];
  if (!ai_side_sees_enemy(U->side)) {
    if (!ai_advance(unit)) U->ap = 0;
    return 1;
  }
  bmap_reach_map(U, U->mobility);
  int32_t own = U->cell_y * BATTLE_GRID + U->cell_x, cell = -1;
  float top = -1e30f, own_value = 0.0f;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    if (bmap_reach_cost[c] >= BMAP_UNREACHED) continue;
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    float t = ai_cell_danger(unit, x, y) + 4.0f * (float)bmap_cell_best_cover(x, y) + 3.0f * bmap_cell_height(x, y) -
              0.12f * (float)bmap_reach_cost[c];
    float m = 99.0f, o = 0.0f;
    for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
      const Unit* E = &battle_units[j];
      if (!E->alive || E->side == U->side || !unit_seen_by_side(U->side, E)) continue;
      float d = math_sqrt((float)ai_kinds_sq(x, y, E->cell_x, E->cell_y));
      m = math_fmin(m, d);
      int32_t cover = bmap_cover_from(x, y, E->cell_x, E->cell_y);
      // Each enemy in view adds its own cost, so a cell open to two of them loses 28, one with
      // half that shelter from both loses 10.
      t -= cover == 2 ? 0.0f : cover == 1 ? 5.0f : 14.0f;
      // Only kind 28 is paid for a cell it can shoot from: 26 at exactly R, 14 at four cells off,
      // and never below 0.
      if (U->kind == 28 && unit_can_attack(U, x, y, E)) o = math_fmax(o, 26.0f - 3.0f * math_fabs(d - (float)R));
    }
    // Being nearer than R - 2 costs 9 per cell: with R 7 and an enemy at 3, the loss is 18.
    float close = m < (float)(R - 2) ? ((float)(R - 2) - m) * 9.0f : 0.0f;
    float v;
    // The distance is still at its starting 99, so no living enemy in view was counted; low rows
    // are then preferred.
    if (m >= 98.0f) {
      v = -0.4f * (float)y;
    } else {
      // Starts from zero at R + 2 and grows by 2 per cell: with R 7, a distance of 12 costs 6.
      float far = U->kind != 28 && m > (float)(R + 2) ? 2.0f * (m - (float)R) - 4.0f : 0.0f;
      v = o - close - far;
    }
    v += t;
    if (c == own) own_value = v;
    if (v > top) {
      top = v;
      cell = c;
    }
  }
  // A move must gain more than 2 over staying, or the unit would spend points shuffling between
  // cells of nearly equal value.
  if (cell >= 0 && cell != own && top > own_value + 2.0f &&
      unit_order_walk(unit, cell % BATTLE_GRID, cell / BATTLE_GRID, 0)) {
    U->ap--;
    return 1;
  }
  U->ap = 0;
  return 1;
}

int32_t ai_vehicle_fits(int32_t x, int32_t y, int32_t vehicle) {
  // The footprint is two by two, reaching from (x, y) one cell to the right and one row down in y.
  const int32_t cells[4][2] = {{x, y}, {x + 1, y}, {x, y - 1}, {x + 1, y - 1}};
  for (const auto& c : cells) {
    if (!bmap_in_bounds(c[0], c[1])) return 0;
    int32_t i = c[1] * BATTLE_GRID + c[0];
    if (battle_grid.kind[i] != 0 || battle_grid.level[i] != 0 || battle_grid.ramp[i] != 0) return 0;
    for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
      const Unit* o = &battle_units[j];
      // The vehicle and those it carries move along with it, so they don't block the new place.
      if (!o->alive || unit_carrier_link[j] == vehicle + 1 || j == vehicle) continue;
      // The destination counts as well, so the vehicle can't slide onto a cell that someone is
      // walking to.
      if ((o->cell_x == c[0] && o->cell_y == c[1]) || (o->dest_x == c[0] && o->dest_y == c[1])) return 0;
    }
  }
  return 1;
}

int32_t ai_has_rider(int32_t vehicle) {
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* o = &battle_units[j];
    if (o->alive && o->kind == 32 && unit_carrier_link[j] == vehicle + 1) return 1;
  }
  return 0;
}

// The footprint value: about six cells from the nearest seen enemy; further back when none.
static float footprint_value(int32_t unit, int32_t x, int32_t y) {
  const Unit* U = &battle_units[unit];
  float m = 99.0f;
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == U->side || unit_kind_is_vehicle(E->kind) || !unit_seen_by_side(U->side, E)) continue;
    // The four cells meet at the corner (x + 1, y), and the distance is taken from there to the
    // middle of the enemy's cell.
    float dx = (float)(x + 1) - ((float)E->cell_x + 0.5f), dy = (float)y - ((float)E->cell_y + 0.5f);
    m = math_fmin(m, math_sqrt(dx * dx + dy * dy));
  }
  // Best is 0 at six cells; four cells give -2 and nine give -3.
  return m >= 98.0f ? -(float)y : -math_fabs(m - 6.0f);
}

int32_t ai_vehicle_shift(int32_t unit) {
  Unit* U = &battle_units[unit];
  float stay = footprint_value(unit, U->cell_x, U->cell_y), top = -1e30f;
  int32_t dir = -1;
  for (int32_t d = 0; d < 8; d++) {
    int32_t x = U->cell_x + bmap_dirs[d][0], y = U->cell_y + bmap_dirs[d][1];
    if (!ai_vehicle_fits(x, y, unit)) continue;
    float v = footprint_value(unit, x, y);
    if (v > top) {
      top = v;
      dir = d;
    }
  }
  // The step must gain more than half a cell: from -2.0, a best of -1.2 moves and one of -1.6
  // stays.
  if (dir < 0 || stay + 0.5f >= top) return 0;
  int32_t dx = bmap_dirs[dir][0], dy = bmap_dirs[dir][1];
  for (int32_t j = 0; j < ai_kinds_slot_count(); j++) {
    Unit* o = &battle_units[j];
    if (!o->alive || unit_carrier_link[j] != unit + 1) continue;
    // Cell and destination shift by the same step, so those on board keep their places and none is
    // left with a walk to its old cell.
    o->cell_x += dx;
    o->cell_y += dy;
    o->dest_x += dx;
    o->dest_y += dy;
    if (!act_push(ACT_SLIDE, j)) {  // no room to show the slide: the unit lands at once
      o->pos_x = (float)o->cell_x + 0.5f;
      o->pos_z = (float)o->cell_y + 0.5f;
    }
  }
  U->ap--;
  snd_noise(0.5f, 260.0f, 40.0f, 0.5f);
  snd_tone(55.0f, 30.0f, 0.5f, 0.5f, 0);
  cam_shake = math_fmax(cam_shake, 0.35f);
  // Must come after all the cells have changed, or sight would be worked out from the old places.
  battle_update_vision();
  return 1;
}

// Returns 1 when the kind has played its step and 0 to leave the unit to the general behaviour, as
// happens for other kinds and for 28 and 29 before they are alerted.
int32_t ai_kind_step(int32_t unit) {
  Unit* U = &battle_units[unit];
  int32_t k = U->kind;
  if (unit_kind_is_vehicle(k)) {
    // Kind 32 has no action of its own, but while one lives aboard, ai_has_rider lets its vehicle
    // slide.
    if (!U->alerted || k == 32) {
      U->ap = 0;
      return 1;
    }
    if (k == 31) {
      if (U->ammo <= 0) {
        U->ammo = unit_ammo_max(U);
        U->ap--;
        return 1;
      }
      int32_t target = ai_pick_target(unit);
      if (target >= 0) {
        // A refused order ends the turn; with the points left, the next call would choose the same
        // target again.
        if (!battle_attack_order(unit, target, 0, 0)) U->ap = 0;
      } else {
        U->overwatch = 1;
        unit_hold_fire[unit] = 0;
        U->ap = 0;
      }
      return 1;
    }
    // A barrage that finds nobody to announce on leaves the turn to the slide, as for the walker.
    if (!ai_barrage_fire(unit) && !(U->ap >= 2 && U->cooldown == 0 && ai_barrage_aim(unit)) && ai_has_rider(unit))
      ai_vehicle_shift(unit);
    // Shot, announcement and slide exclude each other, as the condition above stops at the first
    // that succeeds. The turn ends even if none did.
    U->ap = 0;
    return 1;
  }
  if (k == 29 && U->alerted) {
    // An announced barrage comes before a new one, or the stored cell would be overwritten before
    // the shells were sent.
    if (ai_barrage_fire(unit)) return 1;
    if (U->cooldown == 0 && ai_barrage_aim(unit)) return 1;
    return ai_vehicle_cell(unit, 7);
  }
  if (k == 28 && U->alerted) {
    if (unit_lookat_link[unit]) {
      int32_t t = unit_lookat_link[unit] - 1;
      // The lock is used up before the test, so it serves for one attempt. If the target is gone
      // or can't be attacked, the unit goes on below and may lock on again.
      unit_lookat_link[unit] = 0;
      if (ai_kinds_slot_valid(t) && battle_units[t].alive && U->ammo > 0 &&
          unit_can_attack(U, U->cell_x, U->cell_y, &battle_units[t])) {
        if (!battle_attack_order(unit, t, 0, 0)) U->ap = 0;
        return 1;
      }
      fx_text_add(ai_kinds_over(U, 2.2f), data_text + 5184, 1.0f, 0.8f, 0.4f);
    }
    if (U->ammo <= 0) {
      U->ammo = unit_ammo_max(U);
      U->ap--;
      return 1;
    }
    // Set when the unit can attack some enemy against whom its own cell gives cover.
    int32_t covered = 0;
    for (int32_t j = 0; j < ai_kinds_slot_count() && !covered; j++) {
      const Unit* E = &battle_units[j];
      if (E->alive && E->side != U->side && unit_can_attack(U, U->cell_x, U->cell_y, E) &&
          bmap_cover_from(U->cell_x, U->cell_y, E->cell_x, E->cell_y) > 0)
        covered = 1;
    }
    // With two points and no cover it looks for a better cell first. After that walk one point is
    // left, and the next call tries the lock from the new place.
    if ((U->ap < 2 || covered) && ai_lock_on(unit)) return 1;
    if (U->ap >= 2) return ai_vehicle_cell(unit, data_rules[1159]);
    if (!ai_advance(unit)) U->ap = 0;
    return 1;
  }
  return 0;
}
