// The machines' turn step and the cell and target score: one call picks the next unit of the
// side to move that still has points and tries its behaviours in a fixed order until one acts;
// the score weighs a cell's cover, height and danger against the best attack from it.
#include "battle/ai.h"

#include "app/settings.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"

// Both sides share these routines, which communicate through the global unit array, the slot
// cursor and a single reach map. The turn step finds a unit with points left and runs its
// behaviours, which score cells, then push an action or change the unit directly. Points are the
// loop's brake: the cursor stays on a unit until its points are gone, so a behaviour that reports
// success without spending any gets the same unit again. Walk orders follow whichever reach map
// was built last, so the map has to be rebuilt with the right limit before cells are chosen or a
// walk is ordered.
static int32_t ai_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
// The count is clamped to the array size, so a slot that passes here can index battle_units and
// the per-slot arrays.
static int32_t ai_slot_valid(int32_t i) { return i >= 0 && i < ai_slot_count(); }
// Distance in king's moves: a diagonal neighbour is 1 away, and (3, 4) to (5, 5) is max(2, 1) = 2.
static int32_t cheb(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return math_imax(math_iabs(x1 - x2), math_iabs(y1 - y2));
}
// Squared distance keeps range tests in whole numbers; a diagonal neighbour gives 2, and a limit
// of 36 means six cells.
static int32_t sq(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}
static float dist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return math_sqrt((float)sq(x1, y1, x2, y2)); }
static Vec3 ai_over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }

// A unit without a valid weapon item counts as not melee, so the turn step sends it to
// ranged_combat.
int32_t ai_is_melee(int32_t unit) {
  if (!ai_slot_valid(unit)) return 0;
  int32_t w = battle_units[unit].weapon;
  return w >= 0 && w < ITEM_TYPE_COUNT && data_item_types[w].item_class == 3;
}

static int32_t weapon_min_damage(const Unit* u) {
  return u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? data_item_types[u->weapon].damage_min : 0;
}

// ---- danger, barrages and the knock-back ----

int32_t ai_under_barrage(int32_t x, int32_t y) {
  for (int32_t j = 0; j < ai_slot_count(); j++) {
    // An announced barrage threatens the 3 by 3 block around its cell, and stops counting once the
    // unit that announced it is dead.
    if (battle_units[j].alive && unit_barrage_announced[j] && cheb(ai_barrage_x[j], ai_barrage_y[j], x, y) <= 1) return 1;
  }
  return 0;
}

// The result is zero or negative and is added to the cell score. The barrage part counts once, the
// watcher part per enemy: a cell under a barrage and in sight of two linked enemies gives -45 - 25
// - 25 = -95.
float ai_cell_danger(int32_t unit, int32_t x, int32_t y) {
  float d = ai_under_barrage(x, y) ? -45.0f : 0.0f;
  const Unit* U = &battle_units[unit];
  for (int32_t j = 0; j < ai_slot_count(); j++) {
    const Unit* e = &battle_units[j];
    // The link holds a slot number plus one, hence the comparison with unit + 1.
    if (!e->alive || e->side == U->side || unit_lookat_link[j] != unit + 1) continue;
    if (bmap_sight_line(e->cell_x, e->cell_y, x, y)) d -= 25.0f;
  }
  return d;
}

// Values a shove by the cover the target would lose against one member of the attacker's side.
// Going from cover 2 to cover 0 gives 20 * (2 - 0) = 40. The best single shooter counts, not the
// sum, and a shove into better cover gives 0 rather than a penalty.
int32_t ai_knockback_bonus(int32_t s, int32_t x, int32_t y, int32_t t) {
  int32_t lx, ly;
  if (!act_knockback_cell(s, t, &lx, &ly)) return 0;
  const Unit* S = &battle_units[s];
  const Unit* T = &battle_units[t];
  int32_t best = 0;
  for (int32_t q = 0; q < ai_slot_count(); q++) {
    const Unit* Q = &battle_units[q];
    if (!Q->alive || Q->side != S->side || q == t) continue;
    // The attacker is judged from the candidate cell, its allies from where they stand.
    int32_t qx = q == s ? x : Q->cell_x, qy = q == s ? y : Q->cell_y;
    if (!bmap_line_of_fire(Q, qx, qy, lx, ly)) continue;
    int32_t v = 20 * (bmap_cover_from(T->cell_x, T->cell_y, qx, qy) - bmap_cover_from(lx, ly, qx, qy));
    best = math_imax(best, v);
  }
  return best;
}

// ---- the cell score ----

float ai_cell_score(int32_t unit, int32_t x, int32_t y, int32_t* best_out, int32_t* target_out) {
  int32_t best = -1, target = -1;
  // The outputs are set to -1 before the slot check, so a caller reads "no target" even when the
  // unit is invalid.
  if (best_out) *best_out = -1;
  if (target_out) *target_out = -1;
  if (!ai_slot_valid(unit)) return 0.0f;
  Unit* U = &battle_units[unit];
  // Despite its name this is a running sum: the exposure to each attackable enemy and the cell's
  // danger are taken from it further down.
  float height = bmap_cell_height(x, y) * (float)data_rules[1101];
  // Stands in as the distance when no enemy is seen or remembered, which makes all cells equally
  // far.
  float near = 99.0f;
  int32_t melee = ai_is_melee(unit);
  for (int32_t j = 0; j < ai_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == U->side) continue;
    if (unit_seen_by_side(U->side, E)) {
      near = math_fmin(near, dist(x, y, E->cell_x, E->cell_y));
      // Side 0 does not target a unit on a cell it cannot see, a concealed one or a mission
      // objective. The distance was updated just before, so such a unit can still draw the squad
      // closer.
      if (U->side == 0 && (!bmap_in_bounds(E->cell_x, E->cell_y) ||
                           !battle_seen[E->cell_y * BATTLE_GRID + E->cell_x] || unit_concealed(E) ||
                           mission_objective_row(j)))
        continue;
      if (!unit_can_attack(U, x, y, E)) continue;
      if (melee) {
        // The limit of 1.5 admits diagonal neighbours (1.41) but not a cell two steps away. With
        // several neighbours the highest slot wins, and melee units skip the exposure cost below.
        if (dist(x, y, E->cell_x, E->cell_y) < 1.5f) {
          best = U->accuracy;
          target = j;
        }
        continue;
      }
      int32_t c = 0;
      int32_t h = battle_hit_chance(unit, x, y, j, &c, 0, 0, 0);
      double expected;
      if (battle_ambush_ready(unit, j, 0))
        expected = battle_attack_damage(unit, j, unit_weapon_damage(U), c == 100, 0, 0) - battle_armor_vs(unit, j);
      else
        expected = weapon_min_damage(U);
      // An attack is worth its hit chance, plus 25 if the expected damage kills, plus half the
      // critical chance: 60 to hit, 30 critical and a kill give 60 + 25 + 15 = 100. Outside an
      // ambush the expected damage is the weapon's minimum, so the kill bonus is cautious.
      int32_t kill = expected >= (double)E->hp ? 25 : 0;
      int32_t A = h + kill + c / 2;
      if (item_weapon_special(U)) {
        int32_t K = ai_knockback_bonus(unit, x, y, j);
        // The shove bonus is scaled by the hit chance: a bonus of 40 at 60 percent adds 24.
        A = h + kill + c / 2 + h * K / 100;
        int32_t cells[6];
        bmap_fire_line_cells(x, y, E->cell_x, E->cell_y, cells);
        // Each entry is an x, y pair; the search covers the second and third of the three.
        for (int32_t k = 1; k < 3; k++) {
          int32_t v = unit_at_cell(cells[2 * k], cells[2 * k + 1]);
          if (v < 0 || v == unit) continue;
          const Unit* V = &battle_units[v];
          if (!V->alive || (V->side != U->side && !unit_seen_by_side(U->side, V))) continue;
          if (!bmap_line_of_fire(U, x, y, V->cell_x, V->cell_y)) continue;
          // A friend in the line sets the value to -1, which cannot beat the initial best of -1,
          // so this target is dropped. The A >= 0 test keeps an enemy in the next cell from
          // raising it again.
          if (V->side == U->side) A = -1;
          else if (A >= 0) A += battle_rule_const[15];
        }
      }
      // The strict comparison leaves a tie with the lower slot.
      if (A > best) {
        best = A;
        target = j;
      }
      int32_t cover = bmap_cover_from(x, y, E->cell_x, E->cell_y);
      // Every enemy this unit could attack from the cell costs something, according to the cover
      // against it: one facing the open side and one facing cover 1 take off 30 + 9 = 39.
      height -= cover == 0 ? 30.0f : cover == 1 ? 9.0f : 3.0f;
    } else if (ai_remembers_unit(unit, j)) {
      // A remembered enemy affects the distance alone; it can be neither target nor exposure.
      near = math_fmin(near, dist(x, y, battle_visibility_x[unit][j], battle_visibility_y[unit][j]));
    }
  }
  height += ai_cell_danger(unit, x, y);
  float score;
  if (U->side == 0) {
    int32_t gx, gy;
    // An objective replaces the distance to the enemy, so without a shot the squad is drawn to the
    // objective.
    if (ai_objective_cell(unit, &gx, &gy)) near = dist(x, y, gx, gy);
    float crowd = 0.0f;
    for (int32_t j = 0; j < ai_slot_count(); j++) {
      const Unit* o = &battle_units[j];
      if (j == unit || !o->alive || o->side != 0 || o->kind == 17) continue;
      int32_t ox = o->cell_x, oy = o->cell_y;
      // Slots act in rising order, so a lower slot may already have a walk ordered; its
      // destination is used to keep two soldiers from choosing the same spot.
      if (j < unit && (o->dest_x != o->cell_x || o->dest_y != o->cell_y)) {
        ox = o->dest_x;
        oy = o->dest_y;
      }
      int32_t d = cheb(ox, oy, x, y);
      crowd += d < 2 ? 14.0f : d == 2 ? 5.0f : 0.0f;
    }
    // With an attack worth at least 1 the distance drops out: a best of 50 adds 30. Without one, a
    // distance of 10 costs the squad 12 and the other side 30, so machines press forward harder,
    // while cover weighs 7 per level for the squad against 2 for them.
    float near2 = best < 1 ? -1.2f * near : 0.6f * (float)best;
    score = 7.0f * (float)bmap_cell_best_cover(x, y) + height - crowd + near2;
  } else {
    float near2 = best < 1 ? -3.0f * near : 0.6f * (float)best;
    score = 2.0f * (float)bmap_cell_best_cover(x, y) + height + near2;
  }
  if (best_out) *best_out = best;
  if (target_out) *target_out = target;
  return score;
}

float ai_cell_score(int32_t unit, int32_t x, int32_t y) { return ai_cell_score(unit, x, y, nullptr, nullptr); }

int32_t ai_pick_target(int32_t unit) {
  if (!ai_slot_valid(unit)) return -1;
  int32_t best, target;
  ai_cell_score(unit, battle_units[unit].cell_x, battle_units[unit].cell_y, &best, &target);
  return target;
}

// ---- moves ----

int32_t ai_reach_nearest(int32_t unit, int32_t x, int32_t y) {
  const Unit* U = &battle_units[unit];
  // The search starts from the unit's own cell, so the caller gets a valid cell even when nothing
  // else can be reached.
  int32_t found = U->cell_y * BATTLE_GRID + U->cell_x, best = 0x7FFFFFFF;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    if (bmap_reach_cost[c] >= 900) continue;
    // Closeness dominates and walking cost settles near ties: a cell two columns off the goal at
    // cost 10 scores 8 * 4 + 10 = 42 and beats the goal itself at cost 50. It reads the reach map
    // built by the caller.
    int32_t v = 8 * sq(c % BATTLE_GRID, c / BATTLE_GRID, x, y) + bmap_reach_cost[c];
    if (v < best) {
      best = v;
      found = c;
    }
  }
  return found;
}

int32_t ai_walk_toward(int32_t unit, int32_t gx, int32_t gy) {
  Unit* U = &battle_units[unit];
  // The map reaches far beyond one move so that the route can lead around obstacles; the loop
  // below then cuts it to this move's mobility.
  bmap_reach_map(U, 900);
  int32_t goal = ai_reach_nearest(unit, gx, gy);
  int32_t path[256];
  int32_t n = bmap_path(goal % BATTLE_GRID, goal / BATTLE_GRID, path, 256);
  int32_t end = -1;
  for (int32_t k = 0; k < n; k++) {
    if (bmap_reach_cost[path[k]] > U->mobility) break;
    end = path[k];
  }
  // Nothing is ordered when the path is empty or its first cell already costs more than the
  // mobility.
  if (end < 0) return 0;
  if (!unit_order_walk(unit, end % BATTLE_GRID, end / BATTLE_GRID, 0)) return 0;
  // The point is paid after the order was accepted, so a refused walk costs nothing and the caller
  // can try something else.
  U->ap--;
  return 1;
}

int32_t ai_advance(int32_t unit) {
  Unit* U = &battle_units[unit];
  // Once the squad sees an enemy its members stop advancing and leave the choice to the combat
  // behaviours, except those who must exit and kind 8.
  if (U->side == 0 && !ai_must_exit(unit) && U->kind != 8 && ai_side_sees_enemy(0)) return 0;
  int32_t gx = -1, gy = -1;
  int32_t have = U->side == 0 && ai_objective_cell(unit, &gx, &gy);
  if (!have) {
    int32_t bd = 0x7FFFFFFF;
    for (int32_t j = 0; j < ai_slot_count(); j++) {
      const Unit* E = &battle_units[j];
      if (!E->alive || E->side == U->side) continue;
      int32_t ex, ey;
      if (unit_seen_by_side(U->side, E)) {
        ex = E->cell_x;
        ey = E->cell_y;
      } else if (ai_remembers_unit(unit, j)) {
        ex = battle_visibility_x[unit][j];
        ey = battle_visibility_y[unit][j];
      } else {
        continue;
      }
      // Seen and remembered enemies compete on equal terms; the nearest position wins.
      int32_t d = sq(U->cell_x, U->cell_y, ex, ey);
      if (d < bd) {
        bd = d;
        gx = ex;
        gy = ey;
        have = 1;
      }
    }
  }
  // This comes after the search on purpose: it replaces any goal found above for this unit.
  if (battle_obj == 9 && unit == battle_vip_unit) {
    gx = 12;
    gy = 25;
    have = 1;
  }
  if (!have) {
    // The fallback goals are for alerted units of the other side, and not in a duel.
    if (U->side == 0 || !U->alerted || battle_duel) return 0;
    if (battle_flare) {
      gx = battle_flare_x;
      // The goal lies two rows before the flare but not below row 6: a flare at row 20 gives 18,
      // one at row 3 gives 6.
      gy = math_imax(6, battle_flare_y - 2);
    } else if (!ai_slot_valid(battle_vip_unit) || !battle_units[battle_vip_unit].alive ||
               battle_units[battle_vip_unit].side != 0) {
      gx = 12;
      gy = 2;
    } else {
      gx = battle_units[battle_vip_unit].cell_x;
      gy = battle_units[battle_vip_unit].cell_y;
    }
    int32_t manhattan = math_iabs(U->cell_x - gx) + math_iabs(U->cell_y - gy);
    // A unit already near a fallback goal stays put, which leaves its points for the behaviours
    // after this one. Goals from an objective or an enemy skip this test.
    if (manhattan < (battle_vip_rule ? 2 : 3)) return 0;
  }
  return ai_walk_toward(unit, gx, gy);
}

void ai_goal_map(int32_t unit, int32_t x, int32_t y, uint16_t* out) {
  Unit* U = &battle_units[unit];
  // This overwrites the shared reach map with a limit of 900, so a caller that needs the cells of
  // one move must build its own map afterwards.
  bmap_reach_map(U, 900);
  bmap_cost_to_map(U, ai_reach_nearest(unit, x, y), 900, out);
}

// Returns 0 when nothing was done, 1 when the unit walked or went on watch, and 2 when a covered
// cell exists but no walk was ordered. The turn step treats only 1 as acted, so 2 lets the soldier
// go on to shoot.
int32_t ai_take_cover(int32_t unit) {
  Unit* U = &battle_units[unit];
  int32_t seen = 0, nearest = -1, nd = 0x7FFFFFFF;
  for (int32_t j = 0; j < ai_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == 0 || !unit_seen_by_side(0, E)) continue;
    int32_t d = math_iabs(E->cell_x - U->cell_x) + math_iabs(E->cell_y - U->cell_y);
    if (d < nd) {
      nd = d;
      nearest = j;
    }
  }
  seen = nearest >= 0;
  // The contents survive between calls, so the map may be read only when use_goal says this call
  // filled it.
  static uint16_t goal_map[BATTLE_CELLS];
  int32_t use_goal = 0;
  if (!seen) {
    int32_t gx, gy;
    int32_t have = ai_objective_cell(unit, &gx, &gy);
    // With no enemy in sight and no objective, the nearest living enemy gives the direction, seen
    // or not. A hunt objective rules this out, and the function then gives up.
    if (!have && !ai_hunt_objective()) {
      int32_t bd = 0x7FFFFFFF;
      for (int32_t j = 0; j < ai_slot_count(); j++) {
        const Unit* E = &battle_units[j];
        if (!E->alive || E->side == 0) continue;
        int32_t d = math_iabs(E->cell_x - U->cell_x) + math_iabs(E->cell_y - U->cell_y);
        if (d < bd) {
          bd = d;
          gx = E->cell_x;
          gy = E->cell_y;
          have = 1;
        }
      }
    }
    if (!have) {
      if (ai_hunt_objective()) return 0;
    } else {
      ai_goal_map(unit, gx, gy, goal_map);
      use_goal = 1;
    }
  }
  // Built after ai_goal_map, which left its own wide map behind. The loop below also relies on
  // ai_cell_score leaving this map untouched.
  bmap_reach_map(U, U->mobility);
  int32_t own = U->cell_y * BATTLE_GRID + U->cell_x;
  int32_t best_cell = -1, best_e = -1;
  float best_v = -1e30f;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    if (bmap_reach_cost[c] >= BMAP_UNREACHED) continue;
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    if (bmap_cell_best_cover(x, y) == 0) continue;
    int32_t e = 2;
    if (seen) {
      for (int32_t j = 0; j < ai_slot_count(); j++) {
        const Unit* E = &battle_units[j];
        if (!E->alive || E->side == 0 || !unit_seen_by_side(0, E)) continue;
        // A cell is as good as its worst side: cover 2 against one enemy and 1 against another
        // counts as 1, and 0 against any seen enemy rejects it.
        e = math_imin(e, bmap_cover_from(x, y, E->cell_x, E->cell_y));
      }
      if (e == 0) continue;
    }
    // While heading for a goal, a cell must be strictly closer to it than the present one, so the
    // unit cannot shuffle between equally distant cells.
    if (use_goal && goal_map[c] >= goal_map[own]) continue;
    float v = ai_cell_score(unit, x, y) - 0.15f * (float)bmap_reach_cost[c];
    // Cover level decides first and the score breaks ties, so a cell with cover 2 beats a
    // higher-scoring one with cover 1.
    if (e > best_e || (e == best_e && v > best_v)) {
      best_e = e;
      best_v = v;
      best_cell = c;
    }
  }
  // With enemies in sight the last point is not spent on walking; it is kept for an attack.
  if (!seen || U->ap > 1) {
    if (best_cell >= 0 && best_cell != own) {
      if (unit_order_walk(unit, best_cell % BATTLE_GRID, best_cell / BATTLE_GRID, 0)) {
        U->ap--;
        return 1;
      }
    }
    if (!seen) return 0;
  }
  if (best_cell >= 0) return 2;
  // Enemies are in sight and no reachable cell has cover against all of them, so the unit goes on
  // watch where it stands.
  U->ap = 0;
  U->overwatch = 1;
  unit_hold_fire[unit] = 0;
  return 1;
}

// ---- the turn step ----

static void reload(int32_t unit) {
  Unit* U = &battle_units[unit];
  U->ammo = unit_ammo_max(U);
  // With the skill the reload is free, so the next step picks the same unit with all its points.
  if (squad_skill_bonus(U, 27) <= 0) U->ap--;
  if (U->ammo <= 0) U->ap = 0;  // nothing to load: a free reload would be asked for again and again
  voice_unit_line(unit, 7);
}

// Points 0 and overwatch: always the plain one, so the hold-fire mark goes.
static void stand_watch(Unit* U) {
  U->ap = 0;
  U->overwatch = 1;
  unit_hold_fire[unit_index_of(U)] = 0;
}

static void throw_at(int32_t unit, int32_t x, int32_t y, int32_t ability) {
  Action* a = act_push(ACT_THROW, unit);
  if (!a) return;
  a->cell_x = x;
  a->cell_y = y;
  // Grenades and kind 12 and 24 launches pass 0 here; the kind 18 charge passes 1.
  a->mode = ability;
}

static int32_t attack(int32_t unit, int32_t target) {
  // A refused order ends the unit's turn; otherwise the next step would choose the same attack
  // again without end.
  if (!battle_attack_order(unit, target, 0, 0)) battle_units[unit].ap = 0;
  return 1;
}

// The bomber, the grenade, the throwers, the spawner and the repair unit; 1 when one acted.
static int32_t kind_combat(int32_t u) {
  Unit* U = &battle_units[u];
  int32_t n = ai_slot_count();
  // Kind 13 has no normal attack: with a living enemy on a neighbouring cell it applies 99 damage
  // to its own slot.
  if (U->kind == 13) {
    for (int32_t j = 0; j < n; j++) {
      const Unit* E = &battle_units[j];
      if (E->alive && E->side != U->side && cheb(E->cell_x, E->cell_y, U->cell_x, U->cell_y) <= 1) {
        U->ap = 0;
        battle_apply_damage(u, 99, 0, -1);
        return 1;
      }
    }
  }
  if (U->side != 0 && !unit_kind_is_soldier(U->kind) && U->grenades >= 1 && rng_next() < 0.5f) {
    // The score must exceed 2. A lone target in cover scores 3 and is worth a grenade, one in the
    // open scores 1 and is not, unless a second squad unit close by lifts it to 3. A machine near
    // the target takes off 4.
    int32_t best = -1, bs = 2;
    for (int32_t j = 0; j < n; j++) {
      const Unit* T = &battle_units[j];
      if (!T->alive || T->side != 0 || !unit_seen_by_side(U->side, T)) continue;
      int32_t d2 = sq(T->cell_x, T->cell_y, U->cell_x, U->cell_y);
      // The squared range of 10 to 64 means a little over 3 up to 8 cells.
      if (d2 < 10 || d2 > 64 || !bmap_sight_line(U->cell_x, U->cell_y, T->cell_x, T->cell_y)) continue;
      int32_t s = bmap_cover_from(T->cell_x, T->cell_y, U->cell_x, U->cell_y) == 0 ? 1 : 3;
      for (int32_t k = 0; k < n; k++) {
        const Unit* o = &battle_units[k];
        // A squared distance of 5 takes in offsets up to two cells by one; two by two gives 8 and
        // is outside.
        if (k == j || !o->alive || sq(o->cell_x, o->cell_y, T->cell_x, T->cell_y) > 5) continue;
        if (o->side == 0) s += 2;
        else s -= 4;
      }
      if (s > bs) {
        bs = s;
        best = j;
      }
    }
    if (best >= 0) {
      const Unit* T = &battle_units[best];
      U->grenades--;
      U->ap = 0;
      throw_at(u, T->cell_x, T->cell_y, 0);
      cam_set_focus(T->pos_x, T->pos_z);
      fx_text_add(ai_over(U, 2.2f), data_text + 5112, 1.0f, 0.5f, 0.2f);
      return 1;
    }
  }
  if ((U->kind == 12 || U->kind == 24) && U->cooldown == 0) {
    int32_t best = -1, bs = 0;
    for (int32_t j = 0; j < n; j++) {
      const Unit* T = &battle_units[j];
      if (!T->alive || T->side == U->side || !unit_seen_by_side(U->side, T)) continue;
      int32_t d2 = sq(T->cell_x, T->cell_y, U->cell_x, U->cell_y);
      // Unlike the grenade, this launch asks for no sight line, just a target seen by the side at
      // roughly 3.5 to 10.5 cells. A lone target scores 2 and passes; one friend beside it makes
      // -1 and fails.
      if (d2 < 12 || d2 > 110) continue;
      int32_t s = 2;
      for (int32_t k = 0; k < n; k++) {
        const Unit* o = &battle_units[k];
        if (k == j || !o->alive || sq(o->cell_x, o->cell_y, T->cell_x, T->cell_y) > 5) continue;
        if (o->side == U->side) s -= 3;
        else s += 2;
      }
      if (s > bs) {
        bs = s;
        best = j;
      }
    }
    if (best >= 0) {
      const Unit* T = &battle_units[best];
      U->ap = 0;
      U->cooldown = 2;
      U->pulse = 1.0f;
      throw_at(u, T->cell_x, T->cell_y, 0);
      cam_set_focus(T->pos_x, T->pos_z);
      fx_text_add(ai_over(U, 2.2f), data_text + 5124, 1.0f, 0.5f, 0.2f);
      return 1;
    }
  }
  if (U->kind == 26 && U->cooldown == 0) {
    int32_t bombers = 0;
    for (int32_t j = 0; j < n; j++) {
      const Unit* b = &battle_units[j];
      // The look field marks which spawner a bomber belongs to: slot 4 tags its own with 304. Each
      // spawner counts just these and stops at two alive.
      if (b->alive && b->kind == 13 && b->look == 300 + u) bombers++;
    }
    if (bombers < 2) {
      for (int32_t d = 0; d < 8; d++) {
        int32_t x = U->cell_x + bmap_dirs[d][0], y = U->cell_y + bmap_dirs[d][1];
        if (!bmap_cell_free(x, y) || !bmap_same_level(x, y, U->cell_x, U->cell_y)) continue;
        Unit* b = unit_spawn(13, x, y, 300 + u, 1);
        if (!b) break;
        // The spawn adds to the unit array, so U is taken again before anything is written through
        // it.
        U = &battle_units[u];
        b->side = U->side;
        // The new unit may sit in a slot the cursor has yet to reach; without points it waits for
        // a later turn.
        b->ap = 0;
        U->ap--;
        U->cooldown = 2;
        Vec3 p = ai_over(b, 0.6f);
        float pos[3] = {p.x, p.y, p.z};
        fx_particles_spawn(pos, 12, 3.0f, 0.6f, 0.12f, 0.6f, 0.7f, 0.8f, 0.0f, 1.0f);
        fx_text_add(ai_over(U, 2.2f), data_text + 5136, 1.0f, 0.5f, 0.2f);
        return 1;
      }
    }
  }
  if (U->kind == 14) {
    for (int32_t j = 0; j < n; j++) {
      const Unit* o = &battle_units[j];
      // The first wounded friend by slot is healed, not the worst hurt, and the healer leaves
      // itself out.
      if (j == u || !o->alive || o->side != U->side || o->hp >= o->max_hp) continue;
      if (sq(o->cell_x, o->cell_y, U->cell_x, U->cell_y) > 36) continue;
      Action* a = act_push(ACT_HEAL, u);
      // A full stack costs no point, and the unit goes on to its weapon.
      if (!a) return 0;
      a->target = j;
      U->ap--;
      return 1;
    }
  }
  return 0;
}

static int32_t ranged_combat(int32_t u) {
  Unit* U = &battle_units[u];
  if (U->ammo <= 0) {
    reload(u);
    return 1;
  }
  int32_t best, target;
  float s0 = ai_cell_score(u, U->cell_x, U->cell_y, &best, &target);
  // Machines with two or more points look for a better firing cell first; the squad has done its
  // moving in ai_take_cover.
  if (U->side != 0 && U->ap >= 2) {
    bmap_reach_map(U, U->mobility);
    int32_t own = U->cell_y * BATTLE_GRID + U->cell_x, cell = -1;
    // A move must gain more than 6 after its cost, which prevents pacing for small gains. From a
    // score of 20, a cell at cost 20 loses 3 and so needs more than 29.
    float top = s0 + 6.0f;
    for (int32_t c = 0; c < BATTLE_CELLS; c++) {
      if (c == own || bmap_reach_cost[c] >= BMAP_UNREACHED) continue;
      int32_t b, t;
      float v = ai_cell_score(u, c % BATTLE_GRID, c / BATTLE_GRID, &b, &t);
      if (t < 0) continue;
      v -= 0.15f * (float)bmap_reach_cost[c];
      if (v > top) {
        top = v;
        cell = c;
      }
    }
    if (cell < 0 && target < 0 && ai_advance(u)) return 1;
    // One point is left whether or not a walk follows, so the next step skips this search and
    // shoots or watches.
    U->ap = 1;
    if (cell >= 0) {
      bmap_reach_map(U, U->mobility);
      unit_order_walk(u, cell % BATTLE_GRID, cell / BATTLE_GRID, 0);
    }
    return 1;
  }
  ai_cell_score(u, U->cell_x, U->cell_y, &best, &target);
  // An attack worth less than 26 is passed over for overwatch: 20 to hit with 10 critical makes 25
  // and waits, 21 to hit makes 26 and fires.
  if (target < 0) {
    if ((U->side != 0 || !ai_side_sees_enemy(0)) && ai_advance(u)) return 1;
  } else if (best >= 26) {
    if (U->side == 0 && U->grenades >= 1 && rng_next() < 0.3f) {
      U->grenades = 0;
      U->ap = 0;
      throw_at(u, battle_units[target].cell_x, battle_units[target].cell_y, 0);
      return 1;
    }
    return attack(u, target);
  }
  stand_watch(U);
  return 1;
}

static int32_t melee_combat(int32_t u) {
  Unit* U = &battle_units[u];
  if (U->side != 0 && !ai_side_sees_enemy(U->side) && ai_advance(u)) return 1;
  int32_t best, target;
  ai_cell_score(u, U->cell_x, U->cell_y, &best, &target);
  if (target >= 0 && U->kind != 13) return attack(u, target);
  // The budget covers all remaining points, so a charge can go further than one move.
  int32_t budget = U->mobility * math_imax(1, U->ap);
  bmap_reach_map(U, budget);
  int32_t cell = -1;
  float low = 1e30f;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    if (bmap_reach_cost[c] >= BMAP_UNREACHED) continue;
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    for (int32_t j = 0; j < ai_slot_count(); j++) {
      const Unit* E = &battle_units[j];
      if (!E->alive || E->side == U->side || !unit_seen_by_side(U->side, E)) continue;
      float d = dist(x, y, E->cell_x, E->cell_y);
      // Lower is better here. A cell from which the enemy can be struck costs nothing for
      // distance, others 4 per cell: three cells away at walking cost 10 gives 12 + 2 = 14. Going
      // beyond one move adds 3.
      float v = d < 1.5f && bmap_line_of_fire(U, x, y, E->cell_x, E->cell_y) ? 0.0f : 4.0f * d;
      v += 0.2f * (float)bmap_reach_cost[c];
      if (bmap_reach_cost[c] > U->mobility) v += 3.0f;
      if (v < low) {
        low = v;
        cell = c;
      }
    }
  }
  if (cell >= 0 && (cell % BATTLE_GRID != U->cell_x || cell / BATTLE_GRID != U->cell_y)) {
    int32_t x = cell % BATTLE_GRID, y = cell / BATTLE_GRID;
    int32_t zone = bmap_move_zone(x, y, U->mobility);
    if (unit_order_walk(u, x, y, 0)) {
      // A cell in zone 2 takes two points, and the result is held at 0 or above.
      U->ap = math_imax(0, U->ap - (zone == 2 ? 2 : 1));
      return 1;
    }
  }
  // No useful walk was possible, so the points are dropped to let the cursor move on.
  U->ap = 0;
  return 1;
}

// A dormant unit that may not patrol wanders a little now and then.
static int32_t idle(int32_t u) {
  Unit* U = &battle_units[u];
  // The points go first, so every way out of this function ends the unit's turn, walk or no walk.
  U->ap = 0;
  if (rng_next() >= 0.5f) return 1;
  bmap_reach_map(U, 6);
  for (int32_t k = 0; k < 20; k++) {
    int32_t x = U->cell_x + rng_int(7) - 3;
    int32_t y = U->cell_y + rng_int(7) - 3;
    if (!bmap_in_bounds(x, y) || y < 6 || (battle_obj == 9 && u == battle_vip_unit)) continue;
    int32_t cost = bmap_reach_cost[y * BATTLE_GRID + x];
    // A cost below 1 rules out the cell the unit stands on; up to 20 random cells are tried before
    // it stays put.
    if (cost < 1 || cost > 6) continue;
    unit_order_walk(u, x, y, 0);
    break;
  }
  return 1;
}

// A living machine standing on a cell that side 0 sees.
static int32_t enemy_on_seen_cell(const Unit* E) {
  return E->alive && E->side != 0 && bmap_in_bounds(E->cell_x, E->cell_y) &&
         battle_seen[E->cell_y * BATTLE_GRID + E->cell_x];
}

// The squad's barrage call, class throws and deployables while auto-play is on.
static int32_t squad_abilities(int32_t u) {
  Unit* U = &battle_units[u];
  int32_t n = ai_slot_count();
  if (battle_barrage_calls >= 1 && unit_kind_is_soldier(U->kind)) {
    int32_t pick = -1;
    for (int32_t j = 0; j < n; j++) {
      const Unit* E = &battle_units[j];
      if (!enemy_on_seen_cell(E)) continue;
      int32_t clear = 1;
      for (int32_t k = 0; k < n && clear; k++) {
        const Unit* o = &battle_units[k];
        // A squad unit fewer than 4 rows and fewer than 6 columns away blocks the target: 3 rows
        // and 5 columns off blocks, 6 columns off does not.
        if (o->alive && o->side == 0 && math_iabs(o->cell_y - E->cell_y) < 4 && math_iabs(o->cell_x - E->cell_x) < 6)
          clear = 0;
      }
      if (clear) pick = j;
    }
    if (pick >= 0) {
      Action* a = act_push(ACT_BARRAGE, u);
      if (a) {
        // The call is used up once the action is on the stack. No point is spent, so the soldier
        // can still act afterwards.
        battle_barrage_calls--;
        a->cell_x = battle_units[pick].cell_x;
        a->cell_y = battle_units[pick].cell_y;
        return 1;
      }
    }
  }
  if ((U->kind == 18 || U->kind == 19 || U->kind == 20) && U->charges >= 1 && U->ap >= 1 && u != battle_exit_unit) {
    int32_t pick = -1;
    for (int32_t j = 0; j < n; j++) {
      const Unit* E = &battle_units[j];
      if (!enemy_on_seen_cell(E)) continue;
      int32_t d2 = sq(E->cell_x, E->cell_y, U->cell_x, U->cell_y);
      // The range is about 3.6 to 11.8 cells, and the last matching slot is taken rather than the
      // nearest.
      if (d2 >= 13 && d2 <= 139) pick = j;
    }
    if (U->kind == 18 && pick >= 0) {
      U->ap = 0;
      U->charges--;
      throw_at(u, battle_units[pick].cell_x, battle_units[pick].cell_y, 1);
      return 1;
    }
    // Kind 19 deploys without needing an enemy in range; kind 20 waits for one.
    if (U->kind == 19 || (U->kind == 20 && pick >= 0)) {
      for (int32_t d = 0; d < 8; d++) {
        int32_t x = U->cell_x + bmap_dirs[d][0], y = U->cell_y + bmap_dirs[d][1];
        if (!bmap_cell_free(x, y) || (U->kind == 20 && !bmap_same_level(x, y, U->cell_x, U->cell_y))) continue;
        // When the spawn fails the search ends, with neither point nor charge spent.
        if (!unit_spawn_deployable(U->kind == 19 ? 21 : 22, x, y, u)) break;
        U = &battle_units[u];
        U->ap--;
        U->charges--;
        return 1;
      }
    }
  }
  return 0;
}

// Turns without a hit on either side after which the squad stops watching machines it sees but
// has no shot at, and closes in on them.
static const int32_t AI_QUIET_TURNS = 4;

// A squad soldier who sees machines but has no shot worth taking from its cell while the fight
// has gone quiet walks toward the nearest one it sees: machines that do not come (asleep, or
// waiting where they last knew of the squad) would otherwise be watched for ever.
static int32_t close_in(int32_t u) {
  Unit* U = &battle_units[u];
  if (U->side != 0 || U->ap <= 0 || (U->ammo <= 0 && !ai_is_melee(u))) return 0;
  // With the last hit on turn 5 the squad holds through turn 8 and closes in from turn 9.
  if (battle_turn - ai_hunt.hit_turn < AI_QUIET_TURNS) return 0;
  int32_t best, target;
  ai_cell_score(u, U->cell_x, U->cell_y, &best, &target);
  // The same threshold of 26 at which ranged_combat fires, so a soldier with a usable shot does
  // not walk away from it.
  if (target >= 0 && best >= 26) return 0;
  int32_t gx = -1, gy = -1, bd = 0x7FFFFFFF;
  for (int32_t j = 0; j < ai_slot_count(); j++) {
    const Unit* E = &battle_units[j];
    if (!E->alive || E->side == 0 || !unit_seen_by_side(0, E)) continue;
    int32_t d = sq(U->cell_x, U->cell_y, E->cell_x, E->cell_y);
    if (d < bd) {
      bd = d;
      gx = E->cell_x;
      gy = E->cell_y;
    }
  }
  return gx >= 0 && ai_walk_toward(u, gx, gy);
}

int32_t ai_turn_step_unit() {
  int32_t n = ai_slot_count();
  // The cursor is not moved on after an action, so a unit with points left is picked again by the
  // next call, and a killed or spent one is skipped.
  while (ai_unit_cursor < n) {
    const Unit* c = &battle_units[ai_unit_cursor];
    if (c->side == battle_side_to_move && c->alive && c->ap > 0) break;
    ai_unit_cursor++;
  }
  if (ai_unit_cursor >= n) {
    battle_begin_side_turn(battle_side_to_move == 0 ? 1 : 0);
    return 1;
  }
  int32_t u = ai_unit_cursor;
  Unit* U = &battle_units[u];
  int32_t squad = U->side == 0;
  int32_t person = unit_kind_is_soldier(U->kind);
  if (ai_confused_attack(u)) return 1;
  if (ai_kind_step(u)) return 1;
  ai_turn_upkeep(u);
  // Upkeep may have queued an action; it has to play out before the unit decides on the resulting
  // state.
  if (battle_action_count > 0) return 1;
  if (ai_investigate(u)) return 1;
  // When set, the unit holds its place: advancing, closing in, taking cover and hunting are all
  // skipped, while attacks remain open to it.
  int32_t g = 0, gx, gy;
  if (battle_obj == 15) g = ai_op_hold(u);
  else if (squad && battle_obj == 11 && ai_objective_cell(u, &gx, &gy) && cheb(U->cell_x, U->cell_y, gx, gy) <= 1) g = 1;
  if (squad && mission_point_next_to(u) >= 0) {
    battle_point_action(u);
    return 1;
  }
  if (ai_medic(u)) return 1;
  if (battle_obj == 15 && ai_op_step(u)) return 1;
  if (ai_must_exit(u)) {
    int32_t waits = battle_obj == 10 || (battle_obj == 8 && battle_extract_turn) || u == battle_exit_unit ||
                    (battle_obj == 2 && u == battle_vip_unit);
    // A unit that waits for the others goes on watch inside the zone; outside it, the advance
    // below takes it there.
    if (waits && battle_in_exit_zone(U->cell_x, U->cell_y)) {
      stand_watch(U);
      return 1;
    }
    if (!g && ai_advance(u)) return 1;
  }
  // A ready ambush comes before cover and movement, which could give the chance away.
  if (squad && U->ammo > 0) {
    int32_t best, target;
    ai_cell_score(u, U->cell_x, U->cell_y, &best, &target);
    if (target >= 0 && best >= 26 && battle_ambush_ready(u, target, 0)) return attack(u, target);
  }
  if (!g && squad && person && ai_side_sees_enemy(0) && close_in(u)) return 1;
  // Results 0 and 2 fall through, so a soldier already well placed goes on to the attack code.
  if (!g && squad && person && ai_take_cover(u) == 1) return 1;
  if (squad && battle_auto_play && squad_abilities(u)) return 1;
  if (!g && ai_hunt_step(u)) return 1;
  if (squad && U->kind == 8) {
    int32_t stop = battle_in_exit_zone(U->cell_x, U->cell_y);
    // In exit mode 2 before turn 12, kind 8 also halts while an alerted machine stands on a seen
    // cell; otherwise it halts just in the zone.
    if (!stop && battle_exit_mode == 2 && battle_turn < 12) {
      for (int32_t j = 0; j < n && !stop; j++) {
        const Unit* E = &battle_units[j];
        stop = E->alive && E->side != 0 && E->alerted && bmap_in_bounds(E->cell_x, E->cell_y) &&
               battle_seen[E->cell_y * BATTLE_GRID + E->cell_x];
      }
    }
    if (stop) {
      U->ap = 0;
      U->hunker = 1;
      return 1;
    }
    // A blocked advance gives up the points, or this unit would be picked for ever.
    if (!ai_advance(u)) U->ap = 0;
    return 1;
  }
  if (squad && person && (battle_obj == 10 || u == battle_exit_unit || (battle_obj == 8 && battle_extract_turn)) &&
      !battle_in_exit_zone(U->cell_x, U->cell_y)) {
    if (!ai_advance(u)) stand_watch(U);
    return 1;
  }
  if (u == battle_exit_unit) {
    U->ap = 0;
    U->hunker = 1;
    return 1;
  }
  // This unit runs while it has two points or more, which leaves the last one for the combat code
  // below.
  if (battle_obj == 9 && u == battle_vip_unit && U->alerted && U->ap >= 2 && ai_advance(u)) return 1;
  if (!U->alerted) {
    if (!battle_ai_allowed() || (battle_obj == 9 && u == battle_vip_unit)) return idle(u);
    ai_patrol(u);
    return 1;
  }
  // The special attacks go first; when none applies, the weapon decides, and both weapon routines
  // finish the step whatever they find.
  if (kind_combat(u)) return 1;
  if (ai_is_melee(u)) return melee_combat(u);
  return ranged_combat(u);
}

void ai_turn_step() { ai_turn_step_unit(); }
