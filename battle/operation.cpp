// The scripted operation (objective type 15): a chain of one to three stages built from a
// contract, each with its goal on the map, a condition that shapes the whole battle and a twist
// when the last stage begins. The set-up places the targets and traps, the turn starts run the
// stage rules, the point action carries out a stage's objective, and the result check decides
// when a stage is done and when the operation is won or lost.
#include "battle/operation.h"

#include <cstring>

#include "app/app_main.h"
#include "app/update.h"
#include "battle/ai.h"
#include "battle/actions.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "ui/notify.h"

// Contract words. mission_reset fills them from battle_op_contract and may then lower the count;
// the stage kinds start at OP_WORD_STAGE0 and are read through stage_kind_at.
int32_t op_stages[2 + OP_STAGES_MAX];
int32_t op_stage_index = 0;
// Meaning depends on the stage kind: for 0 the marked machine is gone and its point is set, for 4
// and 9 a soldier is carrying the object, for 8 the charge is set. mission_begin_stage clears it.
int32_t op_stage_flag = 0;
// For stage kind 5 the turns the beacon has stood on its present cell; for kind 8 the turn counter
// of the zone, which starts below zero.
int32_t op_progress = 0;
int32_t op_hold_goal = 0;
int32_t op_cart_steps = 0;
// Depth of the zone in tenths of a map row, so 35 covers three full rows; zone_turn stops it at
// 240, which is 24 rows.
int32_t op_fire_level = 0;
int32_t op_fire_step = 0;
int32_t op_cart_cell[2];
float op_cart_pos[2];
float op_fire_rows = 0.0f;
// Indexed by stage, then target, then x and y. The cells of every stage are chosen at set-up, and
// battle_points receives copies when a stage begins, so a point can move without losing the plan.
int8_t op_stage_cells[3][OP_STAGE_CELLS][2];
uint8_t op_stage_cell_count[3];
OpDevice op_devices[OP_DEVICES_MAX];
int32_t op_device_count = 0;
// Unit slots, -1 for none: the machine to destroy in stage kind 0, the hunter of condition 4, the
// loot carrier of twist 4 and the held machine of stage kind 6.
int32_t op_marked_unit = -1, op_target_unit = -1, op_alt_target_unit = -1, op_shielded_unit = -1;
OpState op_state;
uint32_t battle_op_contract = 0;

// The operation's own texts of the language block.
enum {
  // Character positions in data_text, not message numbers: text_at only adds them to the block's
  // start.
  OPT_MARKED_NAME = 14945,
  OPT_HELD_NAME = 13676,
  OPT_STAGE_DONE = 5250,
  OPT_OTHER_POINT = 5265,
  OPT_RELEASED = 5285,
  OPT_HOLD_DONE = 5300,
  OPT_BEACON_MOVED = 5313,
  OPT_WRECK = 5330,
  OPT_DROPPED = 5347,
  OPT_CHARGE_SET = 5361,
  OPT_HUNTER = 5383,
  OPT_HUNTER_NAME = 5402,
  OPT_WAVE = 5410,
  OPT_DEFECT = 5426,
  OPT_DEFECT_NAME = 5450,
  OPT_FAR_EXIT = 5461,
  OPT_LOOT = 5488,
  OPT_LOOT_NAME = 5512,
  OPT_SUPPLY = 5522,
  OPT_SUPPLY_BANNER = 5544,
  OPT_STALL = 5561,
  OPT_STALL_BANNER = 5568,
};

// Target object codes (layer B) by stage kind; 0 places none (kind 4 puts 104 on its second
// target, kind 8 code 5 in operations of kind 1).
static const int32_t k_target_code[10] = {0, 101, 100, 102, 103, 0, 105, 106, 39, 40};

static int32_t slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t slot_valid(int32_t i) { return i >= 0 && i < slot_count(); }
// Distance in king's steps, so diagonal neighbours are at 1: from (3, 4) to (5, 9) it is max(2, 5)
// = 5.
static int32_t cheb(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return math_imax(math_iabs(x1 - x2), math_iabs(y1 - y2));
}
static const char16_t* text_at(int32_t pos) { return data_text + pos; }
static void centre_banner(int32_t pos) { ui_show_center_banner(text_at(pos)); }
static void top_banner(int32_t pos, float seconds) {
  ui_show_banner(text_at(pos));
  ui_banner_time = seconds;
}
static int32_t is_person(const Unit* u) { return unit_kind_is_soldier(u->kind); }
static int32_t own_person(const Unit* u) { return u->alive && u->side == 0 && is_person(u); }
// Needs a living unit on a side other than 0, so a machine that twist 2 has turned to side 0 no
// longer counts here.
static int32_t is_machine(const Unit* u) { return u->alive && u->side != 0 && !is_person(u); }
static Vec3 over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }
static void burst_at(float x, float z, int32_t n, float r, float g, float b) {
  Vec3 p = bmap_ground_point(x, z, 0.8f);
  float at[3] = {p.x, p.y, p.z};
  fx_particles_spawn(at, n, 2.5f, 0.8f, 0.06f, r, g, b, 2.0f, 3.0f);
}
static void focus_cell(int32_t x, int32_t y) { cam_set_focus((float)x + 0.5f, (float)y + 0.5f); }
// Held to 0..3 because op_stage_cells and op_stage_cell_count have room for three stages.
static int32_t op_count() { return math_imax(0, math_imin(3, op_stages[OP_WORD_COUNT])); }
static int32_t op_condition() { return op_stages[OP_WORD_CONDITION]; }
static int32_t op_twist() { return op_stages[OP_WORD_TWIST]; }
static int32_t stage_kind_at(int32_t n) { return n >= 0 && n < op_count() ? op_stages[OP_WORD_STAGE0 + n] : -1; }
static int32_t points_taken() {
  int32_t n = 0;
  for (int32_t p = 0; p < math_imin(battle_point_count, BATTLE_POINTS_MAX); p++) n += battle_points[p].taken != 0;
  return n;
}
static int32_t carrier_percent() { return data_rules[2911]; }
// Null for -1, for a slot out of range and for a dead unit, so callers can test a stored slot and
// use the unit in one step.
static Unit* living(int32_t slot) { return slot_valid(slot) && battle_units[slot].alive ? &battle_units[slot] : nullptr; }

// ---- queries ----

int32_t mission_stage_kind() {
  // Gives -1 outside an operation and also once op_stage_index has reached the stage count;
  // mission_check_result takes that -1 as the end of the chain.
  if (battle_obj != 15 || op_stage_index < 0 || op_stage_index >= op_stages[OP_WORD_COUNT] ||
      op_stage_index >= OP_STAGES_MAX)
    return -1;
  return op_stages[OP_WORD_STAGE0 + op_stage_index];
}

// True in the stages that are finished in the exit zone: the cart of kind 7, the carrier of kind
// 9, and the squad in kind 8 once the charge is set.
int32_t mission_stage_objective_check() {
  int32_t k = mission_stage_kind();
  return k == 7 || k == 9 || (k == 8 && op_stage_flag);
}

// Looks at the point's cell and its eight neighbours. One machine there gives -1 whoever else is
// near, otherwise 1 with an own soldier and 0 with nobody; a stage of kind 5 scores only on 1.
int32_t mission_point_holder(int32_t i) {
  if (i < 0 || i >= math_imin(battle_point_count, BATTLE_POINTS_MAX)) return 0;
  const ObjectivePoint* p = &battle_points[i];
  int32_t person = 0;
  for (int32_t j = 0; j < slot_count(); j++) {
    const Unit* u = &battle_units[j];
    if (!u->alive || cheb(u->cell_x, u->cell_y, p->cell_x, p->cell_y) > 1) continue;
    if (is_machine(u)) return -1;
    if (own_person(u)) person = 1;
  }
  return person;
}

int32_t mission_squad_persons(int32_t n) {
  int32_t c = 0;
  for (int32_t i = 0; i < math_imin(n, slot_count()); i++) c += own_person(&battle_units[i]);
  return c;
}

// Mode 2 is the far exit, columns 9 to 16 of the last three rows. Every other mode, 0 included,
// means the first two rows.
int32_t bmap_in_exit_zone(int32_t x, int32_t y) {
  if (battle_exit_mode == 2) return y >= 23 && y <= 25 && x >= 9 && x <= 16;
  return y >= 0 && y <= 1;
}

// The same zones chosen by an argument, so that set-up can test both exits before battle_exit_mode
// is decided.
static int32_t exit_rows(int32_t rule, int32_t x, int32_t y) {
  if (rule == 2) return y >= 23 && y <= 25 && x >= 9 && x <= 16;
  return y >= 0 && y <= 1;
}

// Breadth-first search to the nearest exit cell, written without the start cell. The result is the
// full length even when it exceeds max, so callers must cap it before reading out. A start already
// in the zone gives 1 with the start itself as the path, and no route gives 0.
int32_t mission_objective_path(int32_t x, int32_t y, int32_t rule, int16_t* out, int32_t max) {
  if (!bmap_in_bounds(x, y)) return 0;
  if (exit_rows(rule, x, y)) {
    if (max > 0 && out) out[0] = (int16_t)(y * BATTLE_GRID + x);
    return 1;
  }
  static int16_t from[BATTLE_CELLS];
  static int16_t queue[BATTLE_CELLS];
  // Serves as visited mark and as way back: -1 is unvisited, and the start points to itself so
  // that the search does not enter it again.
  for (int32_t c = 0; c < BATTLE_CELLS; c++) from[c] = -1;
  int32_t start = y * BATTLE_GRID + x, head = 0, tail = 0, goal = -1;
  from[start] = (int16_t)start;
  queue[tail++] = (int16_t)start;
  while (head < tail && goal < 0) {
    int32_t c = queue[head++];
    int32_t cx = c % BATTLE_GRID, cy = c / BATTLE_GRID;
    for (int32_t d = 0; d < 8; d++) {
      int32_t dx = bmap_dirs[d][0], dy = bmap_dirs[d][1];
      int32_t nx = cx + dx, ny = cy + dy;
      // Only the cells stepped onto must be open. The start is not tested, since the cart blocks
      // its own cell.
      if (!bmap_cell_open(nx, ny)) continue;
      // A diagonal step needs both straight neighbours free.
      if (dx && dy && (bmap_cell_kind(cx + dx, cy) != 0 || bmap_cell_kind(cx, cy + dy) != 0)) continue;
      int32_t n = ny * BATTLE_GRID + nx;
      if (from[n] >= 0) continue;
      from[n] = (int16_t)c;
      if (exit_rows(rule, nx, ny)) {
        goal = n;
        break;
      }
      queue[tail++] = (int16_t)n;
    }
  }
  if (goal < 0) return 0;
  int32_t len = 0;
  for (int32_t c = goal; c != start; c = from[c]) len++;
  // Written first step first: walk back and fill from the end of the written part.
  int32_t k = len;
  // With a length of 5 and max 3, k runs 4, 3, 2, 1, 0 and only 2, 1 and 0 are stored, so a short
  // buffer keeps the steps nearest the start.
  for (int32_t c = goal; c != start; c = from[c]) {
    k--;
    if (k < max && out) out[k] = (int16_t)c;
  }
  return len;
}

// Holds for the held machine of stage kind 6 until both of its points are taken. The pointer is
// compared with the array slot, so a copy of the unit would not match.
int32_t mission_is_shielded_unit(const Unit* unit) {
  if (battle_obj != 15 || !unit || mission_stage_kind() != 6 || !slot_valid(op_shielded_unit)) return 0;
  if (unit != &battle_units[op_shielded_unit]) return 0;
  return !(battle_point_count >= 2 && battle_points[0].taken && battle_points[1].taken);
}

int32_t mission_objective_row(int32_t slot) {
  return slot_valid(slot) && mission_is_shielded_unit(&battle_units[slot]);
}

int32_t mission_unit_unharmable(int32_t slot) { return mission_objective_row(slot); }

// ---- cells ----

// Reach map of the first living soldier (the squad's reach for the placement tests).
static void squad_reach(int32_t budget) {
  // Writes the shared bmap_reach_cost, replacing any map made before. Without a living soldier
  // every cell is set to unreached, so reached fails everywhere and does not read an old map.
  for (int32_t i = 0; i < slot_count(); i++) {
    if (own_person(&battle_units[i])) {
      bmap_reach_map(&battle_units[i], budget);
      return;
    }
  }
  for (int32_t c = 0; c < BATTLE_CELLS; c++) bmap_reach_cost[c] = BMAP_UNREACHED;
}

// Reads whichever reach map was built last, so squad_reach has to run first and nothing may build
// another map in between.
static int32_t reached(int32_t x, int32_t y) {
  return bmap_in_bounds(x, y) && bmap_reach_cost[y * BATTLE_GRID + x] < 900;
}

static int32_t open_reached_neighbours(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t d = 0; d < 8; d++) {
    int32_t nx = x + bmap_dirs[d][0], ny = y + bmap_dirs[d][1];
    n += bmap_cell_open(nx, ny) && reached(nx, ny);
  }
  return n;
}

static int32_t reached_neighbours(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t d = 0; d < 8; d++) n += reached(x + bmap_dirs[d][0], y + bmap_dirs[d][1]);
  return n;
}

// A point's cell for a unit to walk to: the cell itself when it is open, free and reached, else
// the nearest such cell by rings (the squad's reach).
static void nearest_open_reached(int32_t* x, int32_t* y) {
  squad_reach(900);
  for (int32_t r = 0; r < BATTLE_GRID; r++) {
    for (int32_t dy = -r; dy <= r; dy++) {
      for (int32_t dx = -r; dx <= r; dx++) {
        // Skips the inside of the square, which smaller rings have already tried: ring 2 tests 16
        // of its 25 cells. If no ring has a fitting cell, x and y stay as they were.
        if (math_imax(math_iabs(dx), math_iabs(dy)) != r) continue;
        int32_t cx = *x + dx, cy = *y + dy;
        if (bmap_cell_open(cx, cy) && bmap_cell_free(cx, cy) && reached(cx, cy)) {
          *x = cx;
          *y = cy;
          return;
        }
      }
    }
  }
}

static int32_t spawn_cell_ok(int32_t x, int32_t y) {
  return bmap_cell_free(x, y) && !unit_vehicle_covers(x, y, -1);
}

static int32_t person_within(int32_t x, int32_t y, int32_t d) {
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (own_person(u) && cheb(u->cell_x, u->cell_y, x, y) <= d) return 1;
  }
  return 0;
}

static void make_elite(Unit* u) {
  // A unit that already has a level keeps its values, so the bonus is never added on top of an
  // earlier one. Hit points grow by half, rounded down: 11 becomes 16.
  if (u->level > 0) return;
  u->level = 1;
  u->accuracy += 8;
  u->max_hp = u->max_hp + u->max_hp / 2;
  u->hp = u->max_hp;
}

// A machine brought in at the edge band (any cell after 700 tries) away from the squad; the
// slot, -1 when none could be placed.
static int32_t bring_machine(int32_t budget, int32_t elite) {
  for (int32_t t = 0; t < 900; t++) {
    // Two statements keep the order of the two draws fixed; as arguments of one call their order
    // would be open, and the same generator state could give another cell.
    int32_t x = rng_int(26);
    int32_t y = rng_int(26);
    // For 700 tries only columns 0 to 2 and 23 to 25 or rows 22 to 25 count. The distance to the
    // squad is relaxed earlier: at least 8 cells up to try 599, then at least 5.
    if (t < 700 && !(x < 3 || x > 22 || y > 21)) continue;
    if (!spawn_cell_ok(x, y) || person_within(x, y, t < 600 ? 7 : 4)) continue;
    Unit* u = unit_spawn(battle_pick_enemy_kind(budget), x, y, 93, 1);
    if (!u) return -1;
    if (elite) make_elite(u);
    burst_at(u->pos_x, u->pos_z, 24, 0.45f, 0.85f, 1.0f);
    return unit_index_of(u);
  }
  return -1;
}

// ---- the plan ----

void mission_reset() {
  std::memset(op_stages, 0, sizeof op_stages);
  std::memset(op_stage_cells, 0, sizeof op_stage_cells);
  std::memset(op_stage_cell_count, 0, sizeof op_stage_cell_count);
  std::memset(op_devices, 0, sizeof op_devices);
  std::memset(&op_state, 0, sizeof op_state);
  op_device_count = 0;
  op_stage_index = op_stage_flag = op_progress = op_hold_goal = op_cart_steps = 0;
  op_fire_level = op_fire_step = 0;
  op_cart_cell[0] = op_cart_cell[1] = 0;
  op_cart_pos[0] = op_cart_pos[1] = 0.5f;
  op_fire_rows = 0.0f;
  op_marked_unit = op_target_unit = op_alt_target_unit = op_shielded_unit = -1;
  battle_exit_unit = -1;
  bmap_vision_reduction = 0;
  // The state is cleared before this test, so that a battle with another objective does not
  // inherit stages, an exit unit or reduced vision from an operation.
  if (battle_obj != 15) return;
  int32_t d[CONTRACT_WORDS];
  contract_generate(d, battle_op_contract);
  for (int32_t i = 0; i < CONTRACT_WORDS; i++) op_stages[i] = d[i];
  op_stages[OP_WORD_CONTRACT] = (int32_t)battle_op_contract;
  // A stage kind outside 0..9 would index nothing: such a stage list is cut there.
  int32_t n = op_count();
  for (int32_t i = 0; i < n; i++) {
    if (op_stages[OP_WORD_STAGE0 + i] < 0 || op_stages[OP_WORD_STAGE0 + i] > 9) {
      // Kinds 2, 12, 4 leave a count of 1. A bad first kind leaves 0, and the first
      // mission_begin_stage then marks the battle as achieved.
      op_stages[OP_WORD_COUNT] = i;
      break;
    }
  }
  if (op_condition() == 1) bmap_vision_reduction = data_rules[2902];
  op_cart_steps = math_imin(16, math_imax(1, data_rules[2898]));
  op_hold_goal = math_imax(1, data_rules[2896]);
}

int32_t mission_far_exit_planned() { return battle_obj == 15 && op_twist() == 3; }

void mission_budget(int32_t* budget, int32_t* alerted) {
  if (op_condition() == 5) {
    *budget = *budget * data_rules[2908] / 100;
    *alerted = 1;
  }
  // The break applies the reduction once however many stages are of kind 6. It follows the
  // condition's change, and both round down: with percentages of 150 and 80, a budget of 15
  // becomes 22 and then 17.
  for (int32_t i = 0; i < op_count(); i++) {
    if (stage_kind_at(i) == 6) {
      *budget = *budget * data_rules[2962] / 100;
      break;
    }
  }
}

// ---- target placement ----

static int32_t target_count(int32_t kind) {
  // Kind 0 needs no cell because its target is a machine. Kind 4 needs a pick-up and a delivery
  // cell, and kind 5 four cells for its beacon to move between.
  switch (kind) {
    case 0: return 0;
    case 2: case 4: case 6: return 2;
    case 3: return math_imax(2, math_imin(4, data_rules[2894]));
    case 5: return 4;
    default: return 1;
  }
}

// One try at every stage's targets; 0 when some target found no cell.
static int32_t choose_targets() {
  // Room for three stages of four cells, the most that target_count can ask for. Distances are
  // kept across stages too, not only within one.
  int8_t placed[12][2];
  int32_t np = 0;
  std::memset(op_stage_cell_count, 0, sizeof op_stage_cell_count);
  for (int32_t s = 0; s < op_count(); s++) {
    int32_t kind = stage_kind_at(s), n = target_count(kind);
    // The points of kinds 2 and 3 start with a wider spacing, which spreads them over the map; the
    // others begin at 5.
    int32_t spacing = kind == 2 || kind == 3 ? 8 : 5;
    op_stage_cell_count[s] = 0;
    for (int32_t k = 0; k < n; k++) {
      int32_t found = 0;
      for (int32_t t = 0; t < 2400 && !found; t++) {
        int32_t x = 2 + rng_int(22);
        int32_t y = 7 + rng_int(14);
        if (!bmap_cell_open(x, y) || !bmap_cell_free(x, y) || !reached(x, y)) continue;
        // The demand for open ground falls as tries run out: 7 of the 8 neighbours up to try 799,
        // 6 up to 1599, then 5.
        if (open_reached_neighbours(x, y) < 7 - t / 800) continue;
        int32_t far = 1;
        // The spacing gives way by one every 500 tries: with 8 at the start, try 1200 asks for 8 -
        // 2 = 6.
        for (int32_t j = 0; j < np && far; j++) far = cheb(x, y, placed[j][0], placed[j][1]) >= spacing - t / 500;
        if (!far) continue;
        // Later cells of these kinds must lie within a band around the stage's first cell, 8 to 13
        // away for kind 4 and 6 to 11 for kinds 5 and 6. The last 600 tries drop the band rather
        // than fail.
        if (k > 0 && t < 1800 && (kind == 4 || kind == 5 || kind == 6)) {
          int32_t d = cheb(x, y, op_stage_cells[s][0][0], op_stage_cells[s][0][1]);
          int32_t lo = kind == 4 ? 8 : 6, hi = kind == 4 ? 13 : 11;
          if (d < lo || d > hi) continue;
        }
        op_stage_cells[s][k][0] = (int8_t)x;
        op_stage_cells[s][k][1] = (int8_t)y;
        // Raised with each cell, so after a failed try the count still tells how many entries are
        // valid.
        op_stage_cell_count[s] = (uint8_t)(k + 1);
        placed[np][0] = (int8_t)x;
        placed[np][1] = (int8_t)y;
        np++;
        found = 1;
      }
      if (!found) return 0;
    }
  }
  return 1;
}

static void place_objects() {
  for (int32_t s = 0; s < op_count(); s++) {
    int32_t kind = stage_kind_at(s);
    if (kind == 5) continue;
    for (int32_t k = 0; k < op_stage_cell_count[s]; k++) {
      int32_t code = k_target_code[kind];
      if (kind == 4 && k == 1) code = 104;
      if (kind == 8 && op_stages[OP_WORD_KIND] == 1) code = 5;
      // The target becomes an obstacle, and soldiers act on it from a neighbouring cell.
      if (code) bmap_set_cell(op_stage_cells[s][k][0], op_stage_cells[s][k][1], BMAP_HIGH, code);
    }
  }
}

static int32_t targets_accepted() {
  // Measured again after place_objects, because the new obstacles can close a passage that was
  // open when the cells were chosen.
  squad_reach(900);
  for (int32_t s = 0; s < op_count(); s++) {
    int32_t kind = stage_kind_at(s);
    for (int32_t k = 0; k < op_stage_cell_count[s]; k++) {
      int32_t x = op_stage_cells[s][k][0], y = op_stage_cells[s][k][1];
      if (reached_neighbours(x, y) < 3) return 0;
      // Kind 5 has no object on its cell, so the beacon's cell itself must be reachable and not
      // just three cells around it.
      if (kind == 5 && !reached(x, y)) return 0;
      if (kind == 7) {
        if (!mission_objective_path(x, y, 1, nullptr, 0)) return 0;
        // With twist 3 the exit may change before the cart sets off, so a route must exist to both
        // zones.
        if (op_twist() == 3 && !mission_objective_path(x, y, 2, nullptr, 0)) return 0;
      }
    }
  }
  // (12, 23) lies in the far exit zone and stands for it here; a map that cuts it off is refused
  // for any stage kind when twist 3 is planned.
  return op_twist() != 3 || reached(12, 23);
}

// The reach cost from (x, y) to (tx, ty) and its 8 neighbours (the lowest), or to (tx, ty) only.
static int32_t chain_cost(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t with_neighbours) {
  // A throwaway unit of slot 0's kind lets the path be measured from a cell where nobody stands.
  // The call overwrites bmap_reach_cost.
  Unit probe;
  std::memset(&probe, 0, sizeof probe);
  probe.kind = slot_valid(0) ? battle_units[0].kind : 0;
  probe.cell_x = probe.dest_x = x;
  probe.cell_y = probe.dest_y = y;
  bmap_reach_map(&probe, 900);
  int32_t best = bmap_in_bounds(tx, ty) ? bmap_reach_cost[ty * BATTLE_GRID + tx] : (int32_t)BMAP_UNREACHED;
  // A target with an object on it is blocked, so the cheapest neighbour stands for arriving there.
  if (with_neighbours) {
    for (int32_t d = 0; d < 8; d++) {
      int32_t nx = tx + bmap_dirs[d][0], ny = ty + bmap_dirs[d][1];
      if (bmap_in_bounds(nx, ny)) best = math_imin(best, bmap_reach_cost[ny * BATTLE_GRID + nx]);
    }
  }
  return best;
}

// Rounds up, since a started turn counts in full: 25 over 12 gives 3. A divisor of zero or less
// gives 0.
static int32_t ceil_div(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }

static void turn_limit() {
  // The slowest living squad member sets the pace, with no mobility below 4 counted; 4 is also
  // used when nobody qualifies.
  int32_t m = 0x7FFFFFFF;
  for (int32_t i = 0; i < battle_squad_count && i < slot_count(); i++)
    if (own_person(&battle_units[i])) m = math_imin(m, math_imax(4, battle_units[i].mobility));
  if (m == 0x7FFFFFFF) m = 4;
  int32_t px = slot_valid(0) ? battle_units[0].cell_x : 12, py = slot_valid(0) ? battle_units[0].cell_y : 1;
  int32_t T = 0;
  for (int32_t s = 0; s < op_count(); s++) {
    int32_t kind = stage_kind_at(s);
    // Stages with a carrier are reckoned at the carrier's reduced mobility, with the same floor of
    // 3 as in make_carrier.
    int32_t step = math_imax(3, kind == 4 || kind == 9 ? m * carrier_percent() / 100 : m);
    T += kind == 0 ? 4 : 1;
    for (int32_t k = 0; k < op_stage_cell_count[s]; k++) {
      int32_t tx = op_stage_cells[s][k][0], ty = op_stage_cells[s][k][1];
      // One turn is worth twice the mobility in path cost: cost 25 at step 6 takes ceil(25 / 12) =
      // 3 turns. Each leg starts where the last one ended, so the whole chain is walked.
      T += ceil_div(chain_cost(px, py, tx, ty, 1), 2 * step);
      px = tx;
      py = ty;
    }
    if (kind == 9) {
      int32_t e = chain_cost(px, py, 12, 1, 0);
      if (e >= BMAP_UNREACHED) e = 52;
      // The longer of the two exit routes counts, because the exit may have moved by then; a far
      // exit without a route is ignored.
      if (op_twist() == 3) {
        int32_t f = chain_cost(px, py, 12, 23, 0);
        if (f < BMAP_UNREACHED && f > e) e = f;
      }
      T += ceil_div(e, 2 * step);
    }
    // The cart is given a trip of 26 cells plus two turns: at 3 cells a turn that is 8 + 2 = 10.
    if (kind == 7) T += 26 / math_imax(1, data_rules[2898]) + 2;
  }
  battle_turn_limit = T * data_rules[2905] / 100 + data_rules[2906];
}

static void place_traps() {
  squad_reach(900);
  int32_t want = math_imin(OP_DEVICES_MAX, data_rules[2903]);
  op_device_count = 0;
  for (int32_t t = 0; t < 900 && op_device_count < want; t++) {
    int32_t x = 1 + rng_int(24);
    int32_t y = 5 + rng_int(17);
    if (!bmap_cell_open(x, y) || !bmap_cell_free(x, y) || !reached(x, y)) continue;
    int32_t ok = 1;
    for (int32_t s = 0; s < op_count() && ok; s++)
      for (int32_t k = 0; k < op_stage_cell_count[s] && ok; k++)
        ok = cheb(x, y, op_stage_cells[s][k][0], op_stage_cells[s][k][1]) > 1;
    // Counted in straight steps, so traps at offset (1, 1) are too close with 2, while (2, 1)
    // passes with 3.
    for (int32_t i = 0; i < op_device_count && ok; i++)
      ok = math_iabs(op_devices[i].x - x) + math_iabs(op_devices[i].y - y) >= 3;
    if (!ok) continue;
    op_devices[op_device_count++] = OpDevice{(uint8_t)x, (uint8_t)y, 0};
  }
}

void mission_place_targets() {
  if (battle_obj != 15) return;
  // The untouched map. Each attempt writes objects into battle_grid, so without this copy the
  // targets of refused attempts would pile up.
  static BattleGrid generated;
  std::memcpy(&generated, &battle_grid, sizeof generated);
  for (int32_t attempt = 0; attempt < 40; attempt++) {
    std::memcpy(&battle_grid, &generated, sizeof generated);
    // Has to follow the restored map: targets_accepted left a reach map that had the previous
    // attempt's objects in it.
    squad_reach(900);
    int32_t whole = choose_targets();
    place_objects();
    if (whole && targets_accepted()) break;
  }
  battle_turn_limit = 0;
  // The limit and the traps are worked out from the final target cells, so both come after the
  // placement loop.
  if (op_condition() == 3) turn_limit();
  if (op_condition() == 2) place_traps();
  // Leaves slot 0's reach in the shared map, which the steps above have overwritten with their own
  // measurements.
  if (slot_valid(0)) bmap_reach_map(&battle_units[0], 900);
}

// ---- traps ----

static void traps_seen() {
  // State 0 is hidden, 1 seen and 2 spent. Soldiers of kinds 18 and 20 notice a trap from 5 cells,
  // others from 3, and one observer is enough.
  for (int32_t i = 0; i < op_device_count; i++) {
    OpDevice* d = &op_devices[i];
    if (d->state != 0) continue;
    for (int32_t j = 0; j < slot_count(); j++) {
      const Unit* u = &battle_units[j];
      int32_t r = u->kind == 18 || u->kind == 20 ? 5 : 3;
      if (own_person(u) && cheb(u->cell_x, u->cell_y, d->x, d->y) <= r) {
        d->state = 1;
        break;
      }
    }
  }
}

// A trap that has been seen still goes off; only a spent one is passed over. Any living unit of
// side 0 triggers it, a turned machine included, and one call sets off at most one trap.
void mission_trap_step(int32_t slot) {
  if (battle_obj != 15 || !slot_valid(slot)) return;
  Unit* u = &battle_units[slot];
  if (!u->alive || u->side != 0) return;
  for (int32_t i = 0; i < op_device_count; i++) {
    OpDevice* d = &op_devices[i];
    if (d->state == 2 || d->x != u->cell_x || d->y != u->cell_y) continue;
    d->state = 2;
    Vec3 p = bmap_ground_point((float)d->x + 0.5f, (float)d->y + 0.5f, 0.5f);
    float at[3] = {p.x, p.y, p.z};
    fx_particles_spawn(at, 40, 4.0f, 0.7f, 0.07f, 1.0f, 0.5f, 0.15f, 3.0f, 6.0f);
    fx_light_add(&p, 0.4f, 1.0f, 0.5f, 0.2f, 8.0f, 5.0f);
    snd_noise(0.4f, 3000.0f, 300.0f, 0.4f);
    cam_shake = math_fmax(cam_shake, 0.5f);
    ai_noise(d->x, d->y, 9);
    // The trap leaves at least one hit point: the damage rule's floor of one must not kill.
    int32_t damage = math_imin(data_rules[2904], u->hp - 1);
    // With 3 hit points and a rule of 5 the damage is 2. A unit on its last point gets 0, and the
    // call is left out.
    if (damage > 0) battle_apply_damage(slot, damage, 0, -1);
    return;
  }
}

// ---- stages ----

static void release_exit_unit() {
  // Gives a living carrier its old mobility back. A dead one is only forgotten, and the stored
  // value is cleared so that it cannot reach another unit.
  if (Unit* e = living(battle_exit_unit)) {
    if (op_state.carrier_mobility > 0) e->mobility = op_state.carrier_mobility;
  }
  battle_exit_unit = -1;
  op_state.carrier_mobility = 0;
}

// The earlier carrier must be released first, as there is one slot for the saved mobility. At 70
// percent a mobility of 10 drops to 7, and it does not drop below 3.
static void make_carrier(int32_t slot) {
  Unit* u = &battle_units[slot];
  op_state.carrier_mobility = u->mobility;
  u->mobility = math_imax(3, u->mobility * carrier_percent() / 100);
  u->overwatch = 0;
  battle_exit_unit = slot;
}

static int32_t markable(const Unit* u) {
  return is_machine(u) && !unit_kind_is_vehicle(u->kind) && u->kind != 8 && u->kind != 9 && u->kind != 13 &&
         u->kind != 17 && u->kind != 22;
}

static void mark_machine() {
  int32_t best = 0x7FFFFFFF;
  op_marked_unit = -1;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (!markable(u)) continue;
    // Prefers machines near the map's middle and adds 12 to costly ones, so a cheap machine 11
    // steps out beats a costly one on (13, 13). On a tie the lower slot wins.
    int32_t d = math_iabs(u->cell_y - 13) + math_iabs(u->cell_x - 13) + (unit_kind_cost(u->kind) >= 5 ? 12 : 0);
    if (d < best) {
      best = d;
      op_marked_unit = i;
    }
  }
  if (op_marked_unit < 0) op_marked_unit = bring_machine(4, 0);
  if (op_marked_unit >= 0) battle_units[op_marked_unit].name = text_at(OPT_MARKED_NAME);
}

static int32_t bring_held_machine() {
  // Needs battle_points already set for the stage, because the machine is placed around the middle
  // between the two points.
  const ObjectivePoint* a = &battle_points[0];
  const ObjectivePoint* b = &battle_points[battle_point_count >= 2 ? 1 : 0];
  int32_t mx = (a->cell_x + b->cell_x) / 2, my = (a->cell_y + b->cell_y) / 2;
  int32_t el = battle_enemy_level();
  for (int32_t t = 0; t < 900; t++) {
    // The search square starts at 5 x 5 cells and grows by one cell on every side each 60 tries,
    // reaching a half-width of 16 at the end.
    int32_t h = 2 + t / 60;
    int32_t x = mx - h + rng_int(2 * h + 1);
    int32_t y = my - h + rng_int(2 * h + 1);
    if (!spawn_cell_ok(x, y) || person_within(x, y, t < 500 ? 6 : 2)) continue;
    Unit* u = unit_spawn(el < 3 ? 11 : el < 7 ? 7 : 16, x, y, 94, 1);
    if (!u) return -1;
    u->level = 1;
    u->name = text_at(OPT_HELD_NAME);
    u->max_hp = u->hp = math_imax(1, (el + 11) * data_rules[2909] / 100);
    // The mobility is put aside before it is set to 0: the machine cannot leave its place until
    // mission_point_action gives the value back.
    op_state.held_mobility = u->mobility;
    u->mobility = 0;
    return unit_index_of(u);
  }
  return -1;
}

static void set_points(int32_t stage, int32_t n) {
  battle_point_count = 0;
  for (int32_t k = 0; k < n && k < op_stage_cell_count[stage] && k < BATTLE_POINTS_MAX; k++)
    battle_points[battle_point_count++] =
        ObjectivePoint{op_stage_cells[stage][k][0], op_stage_cells[stage][k][1], 0, 0};
}

// Drops everything tied to the old stage, the carrier's slowdown included, before it builds the
// new one. A number past the last stage ends the operation by setting battle_achieved.
void mission_begin_stage(int32_t n) {
  op_state.stage_start_turn = battle_turn;
  op_stage_flag = op_state.counter = op_progress = 0;
  battle_point_count = 0;
  release_exit_unit();
  op_stage_index = n;
  if (n >= op_count()) {
    op_stage_index = op_count();
    battle_achieved = 1;
    return;
  }
  int32_t k = stage_kind_at(n);
  battle_exit_mode = k >= 7 && k <= 9 ? (op_state.far_exit ? 2 : 1) : 0;
  switch (k) {
    case 0:
      mark_machine();
      // With nothing to hunt the stage could not be finished, so it counts as done, and
      // mission_stage_done begins the next one from inside this call.
      if (op_marked_unit < 0) mission_stage_done();
      return;
    case 3:
      set_points(n, OP_STAGE_CELLS);
      op_state.right_point = rng_int(math_imax(1, battle_point_count));
      std::memset(op_state.hints, 0, sizeof op_state.hints);
      return;
    case 4:
    // One point is active at a time; the further cells stay in op_stage_cells until the object is
    // delivered or the beacon moves.
    case 5: set_points(n, 1); return;
    case 7:
      op_cart_cell[0] = op_stage_cells[n][0][0];
      op_cart_cell[1] = op_stage_cells[n][0][1];
      op_cart_pos[0] = (float)op_cart_cell[0] + 0.5f;
      op_cart_pos[1] = (float)op_cart_cell[1] + 0.5f;
      op_state.cart_moved = 0;
      return;
    case 6:
      set_points(n, 2);
      // Must follow set_points, whose two points decide where the machine appears.
      op_shielded_unit = bring_held_machine();
      if (op_shielded_unit < 0) mission_stage_done();
      return;
    default: set_points(n, OP_STAGE_CELLS); return;
  }
}

void mission_first_turn() {
  if (battle_obj != 15) return;
  int32_t turn = battle_turn;
  // The turn counter reads 1 while the first stage is built and is then restored, so rules that
  // wait for a turn after the stage start count from turn 1.
  battle_turn = 1;
  mission_begin_stage(0);
  op_state.stage_start_turn = 1;
  battle_turn = turn;
  traps_seen();
}

static void apply_twist();

void mission_stage_done() {
  snd_tone(660.0f, 990.0f, 0.2f, 0.2f, 0);
  snd_tone(990.0f, 1320.0f, 0.2f, 0.2f, 0);
  int32_t next = op_stage_index + 1;
  // The twist comes before the last stage begins, because mission_begin_stage reads far_exit to
  // choose the exit.
  if (next == op_count() - 1) apply_twist();
  mission_begin_stage(next);
  // Twist 2 has just turned the camera to the machine that changed sides, so it is left there and
  // not moved to the new target.
  if (op_twist() == 2 && next == op_count() - 1) return;
  int32_t k = mission_stage_kind();
  if (k == 7) focus_cell(op_cart_cell[0], op_cart_cell[1]);
  else if (battle_point_count > 0) focus_cell(battle_points[0].cell_x, battle_points[0].cell_y);
}

// ---- twists ----

static int32_t hack_target() {
  // Takes the machine closest to any living unit of side 0, leaving out the held machine, the
  // hunter and those already hacked. If none qualifies, a new one is brought in.
  int32_t best = 0x7FFFFFFF, pick = -1;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* m = &battle_units[i];
    if (!markable(m) || i == op_shielded_unit || i == op_target_unit || unit_hacked[i]) continue;
    for (int32_t j = 0; j < slot_count(); j++) {
      const Unit* s = &battle_units[j];
      if (!s->alive || s->side != 0) continue;
      int32_t d = cheb(s->cell_x, s->cell_y, m->cell_x, m->cell_y);
      if (d < best) {
        best = d;
        pick = i;
      }
    }
  }
  return pick >= 0 ? pick : bring_machine(4, 0);
}

static void apply_twist() {
  int32_t D = battle_difficulty_level();
  switch (op_twist()) {
    case 1:
      for (int32_t i = 0; i < data_rules[2910]; i++) bring_machine(D / 4 + 2, 0);
      centre_banner(OPT_WAVE);
      cam_shake = math_fmax(cam_shake, 0.5f);
      snd_noise(0.6f, 2000.0f, 200.0f, 0.35f);
      top_banner(OPT_WAVE, 5.0f);
      break;
    case 2: {
      int32_t h = hack_target();
      if (Unit* m = living(h)) {
        unit_hacked[h] = 1;
        unit_hacked_turns[h] = 99;
        m->side = 0;
        m->alerted = 1;
        // Without action points or overwatch the machine cannot act at once on its new side.
        m->ap = 0;
        m->overwatch = 0;
        m->name = text_at(OPT_DEFECT_NAME);
        fx_text_add(over(m, 2.0f), text_at(OPT_DEFECT_NAME), 0.5f, 1.0f, 0.5f);
        burst_at(m->pos_x, m->pos_z, 24, 0.4f, 1.0f, 0.5f);
        centre_banner(OPT_DEFECT);
        cam_set_focus(m->pos_x, m->pos_z);
      }
      break;
    }
    case 3:
      op_state.far_exit = 1;
      centre_banner(OPT_FAR_EXIT);
      top_banner(OPT_FAR_EXIT, 6.0f);
      break;
    case 4:
      op_alt_target_unit = bring_machine(D / 3 + 5, 1);
      if (Unit* m = living(op_alt_target_unit)) m->name = text_at(OPT_LOOT_NAME);
      top_banner(OPT_LOOT, 5.0f);
      break;
    case 5:
      for (int32_t i = 0; i < slot_count(); i++) {
        Unit* u = &battle_units[i];
        if (!own_person(u)) continue;
        u->grenades++;
        u->charges++;
        fx_text_add(over(u, 2.0f), text_at(OPT_SUPPLY), 0.5f, 1.0f, 0.5f);
      }
      top_banner(OPT_SUPPLY_BANNER, 5.0f);
      break;
    case 6:
      // Only noted here; mission_machine_turn carries it out and clears it, so it costs the
      // machines a single turn.
      op_state.lost_turn = 1;
      for (int32_t i = 0; i < slot_count(); i++)
        if (is_machine(&battle_units[i])) fx_text_add(over(&battle_units[i], 2.0f), text_at(OPT_STALL), 0.55f, 0.85f, 1.0f);
      top_banner(OPT_STALL_BANNER, 5.0f);
      break;
    default: break;
  }
  // Twists can add machines or change a side, so sight is worked out again for all of them.
  battle_update_vision();
}

// ---- the point action ----

// The most turns a living soldier needs to reach the exit zone.
static int32_t turns_to_exit() {
  // The slowest soldier decides: cost 30 at mobility 6 is ceil(30 / 12) = 3 turns. Every soldier's
  // measurement replaces the shared reach map.
  int32_t most = 0;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (!own_person(u)) continue;
    bmap_reach_map(u, 900);
    int32_t best = BMAP_UNREACHED;
    for (int32_t c = 0; c < BATTLE_CELLS; c++)
      if (bmap_in_exit_zone(c % BATTLE_GRID, c / BATTLE_GRID)) best = math_imin(best, bmap_reach_cost[c]);
    most = math_imax(most, ceil_div(best, 2 * math_imax(3, u->mobility)));
  }
  return most;
}

void mission_point_action(int32_t unit, int32_t point) {
  int32_t k = mission_stage_kind();
  if (!slot_valid(unit) || point < 0 || point >= math_imin(battle_point_count, BATTLE_POINTS_MAX) || k < 0) return;
  ObjectivePoint* p = &battle_points[point];
  burst_at((float)p->cell_x + 0.5f, (float)p->cell_y + 0.5f, 25, 0.4f, 1.0f, 0.6f);
  switch (k) {
    case 0:
      p->taken = 1;
      centre_banner(OPT_STAGE_DONE);
      mission_stage_done();
      break;
    case 1:
      p->taken = 1;
      ai_noise(p->cell_x, p->cell_y, 10);
      centre_banner(OPT_STAGE_DONE);
      mission_stage_done();
      break;
    case 2:
      p->taken = 1;
      if (points_taken() >= 2) {
        centre_banner(OPT_STAGE_DONE);
        mission_stage_done();
      } else {
        centre_banner(OPT_OTHER_POINT);
      }
      break;
    case 3:
      p->taken = 1;
      if (point == op_state.right_point) {
        centre_banner(OPT_STAGE_DONE);
        mission_stage_done();
      } else {
        const ObjectivePoint* r = &battle_points[op_state.right_point];
        // A wrong point tells how far the right one is from it, so two or more hints narrow the
        // choice.
        op_state.hints[point] = (int8_t)cheb(p->cell_x, p->cell_y, r->cell_x, r->cell_y);
        ai_noise(p->cell_x, p->cell_y, 7);
      }
      break;
    case 4:
      if (!op_stage_flag) {
        int32_t s = op_stage_index;
        // The object is removed only if it still stands there: after a carrier has fallen, the
        // point lies on another cell without one.
        if (bmap_in_bounds(p->cell_x, p->cell_y) && battle_grid.object[p->cell_y * BATTLE_GRID + p->cell_x] == 103)
          bmap_set_cell(p->cell_x, p->cell_y, 0, 0);
        make_carrier(unit);
        op_stage_flag = 1;
        // The same point record now marks the delivery cell. With only one cell chosen, the
        // delivery is at the pick-up cell.
        p->cell_x = op_stage_cells[s][op_stage_cell_count[s] > 1 ? 1 : 0][0];
        p->cell_y = op_stage_cells[s][op_stage_cell_count[s] > 1 ? 1 : 0][1];
        p->taken = 0;
        battle_update_vision();
      } else {
        p->taken = 1;
        release_exit_unit();
        centre_banner(OPT_STAGE_DONE);
        mission_stage_done();
      }
      break;
    case 6:
      p->taken = 1;
      ai_noise(p->cell_x, p->cell_y, 8);
      // Taking both points does not finish the stage. It lifts the protection and lets the machine
      // move again; the stage ends when mission_check_result finds it destroyed.
      if (points_taken() >= 2) {
        if (Unit* m = living(op_shielded_unit)) {
          m->mobility = op_state.held_mobility;
          burst_at(m->pos_x, m->pos_z, 24, 0.1f, 0.4f, 1.0f);
          cam_set_focus(m->pos_x, m->pos_z);
        }
      } else {
        centre_banner(OPT_OTHER_POINT);
      }
      break;
    case 8: {
      p->taken = 1;
      op_stage_flag = 1;
      fx_markers_burst();
      battle_point_count = 0;
      op_fire_level = 0;
      int32_t A = turns_to_exit();
      // Spreads 240 tenths of a row over the waiting turns plus a share of the squad's way out:
      // waiting 2, way 8 and 150 percent give 240 / 14 = 17 a turn. The step stays between 10 and
      // 60.
      op_fire_step = math_imax(10, 240 / math_imax(4, data_rules[2900] + A * data_rules[2901] / 100));
      // Counts up from minus the waiting turns, so the zone grows only once the value is above
      // zero.
      op_progress = -data_rules[2900];
      op_fire_rows = 0.0f;
      centre_banner(OPT_CHARGE_SET);
      break;
    }
    case 9:
      p->taken = 1;
      if (bmap_in_bounds(p->cell_x, p->cell_y) && battle_grid.object[p->cell_y * BATTLE_GRID + p->cell_x] == 40)
        bmap_set_cell(p->cell_x, p->cell_y, 0, 0);
      // The exit is the goal from here on. The point stays taken, so no other soldier is offered
      // it unless the carrier falls.
      make_carrier(unit);
      op_stage_flag = 1;
      battle_update_vision();
      break;
    default: break;
  }
}

int32_t mission_action_point(int32_t unit) {
  int32_t k = mission_stage_kind();
  // These two stages advance at turn starts from who stands near the beacon or the cart, so they
  // have no point action.
  if (!slot_valid(unit) || k < 0 || k == 5 || k == 7) return -1;
  const Unit* u = &battle_units[unit];
  if (!own_person(u) || u->ap <= 0) return -1;
  if (k == 0 && !op_stage_flag) return -1;
  // Once the object is picked up, only its carrier can deliver it.
  if (k == 4 && op_stage_flag && unit != battle_exit_unit) return -1;
  for (int32_t p = 0; p < math_imin(battle_point_count, BATTLE_POINTS_MAX); p++) {
    const ObjectivePoint* o = &battle_points[p];
    if (o->taken || cheb(o->cell_x, o->cell_y, u->cell_x, u->cell_y) > 1) continue;
    if (k == 2 && battle_auto_play && battle_point_count >= 2) {
      // A lone point is released at the next turn: the squad waits until the other point is
      // taken or a second soldier stands ready at it (a lone soldier goes ahead).
      const ObjectivePoint* other = &battle_points[p == 0 ? 1 : 0];
      int32_t ready = other->taken || mission_squad_persons(slot_count()) <= 1;
      for (int32_t j = 0; j < slot_count() && !ready; j++) {
        const Unit* s = &battle_units[j];
        ready = j != unit && own_person(s) && s->ap > 0 && cheb(s->cell_x, s->cell_y, other->cell_x, other->cell_y) <= 1;
      }
      if (!ready) continue;
    }
    return p;
  }
  return -1;
}

// ---- turn starts ----

static void move_cart() {
  // The cart needs an escort beside it and stays put while an opposing unit is that close.
  if (!unit_side_within(op_cart_cell[0], op_cart_cell[1], 1, 0) || unit_side_within(op_cart_cell[0], op_cart_cell[1], 1, 1))
    return;
  int16_t path[16];
  int32_t len = mission_objective_path(op_cart_cell[0], op_cart_cell[1], battle_exit_mode, path, 16);
  // The returned length can exceed the buffer, so it is capped at the 16 cells that were written.
  int32_t steps = math_imin(math_imin(16, len), data_rules[2898]);
  int32_t moved = 0;
  for (int32_t i = 0; i < steps; i++) {
    int32_t nx = path[i] % BATTLE_GRID, ny = path[i] / BATTLE_GRID;
    if (nx == op_cart_cell[0] && ny == op_cart_cell[1]) break;
    int32_t on = unit_at_cell(nx, ny), blocked = 0;
    for (int32_t j = 0; j < slot_count() && !blocked; j++) {
      const Unit* u = &battle_units[j];
      if (!u->alive) continue;
      // A unit's destination counts as well as its cell, or the cart could enter a cell that a
      // walking unit is about to reach. A resting soldier does not block and changes places with
      // the cart.
      int32_t there = (u->cell_x == nx && u->cell_y == ny) || (u->dest_x == nx && u->dest_y == ny);
      int32_t moving = u->dest_x != u->cell_x || u->dest_y != u->cell_y;
      blocked = there && (is_machine(u) || moving || u->side != 0);
    }
    if (blocked) break;
    int32_t px = op_cart_cell[0], py = op_cart_cell[1];
    // The old cell is cleared before the swap, so the soldier is moved onto free ground and not
    // onto the cart.
    bmap_set_cell(px, py, 0, 0);
    if (Unit* o = living(on)) {
      // A soldier on the cart's way is pushed back onto the cell the cart leaves.
      o->cell_x = o->dest_x = px;
      o->cell_y = o->dest_y = py;
      if (!act_push(ACT_SLIDE, on)) {
        o->pos_x = (float)px + 0.5f;
        o->pos_z = (float)py + 0.5f;
      }
    }
    op_cart_cell[0] = nx;
    op_cart_cell[1] = ny;
    bmap_set_cell(nx, ny, BMAP_HIGH, 106);
    moved++;
  }
  op_state.cart_moved = moved;
  if (moved == 0) return;
  snd_noise(0.5f, 400.0f, 80.0f, 0.3f);
  snd_tone(90.0f, 70.0f, 0.5f, 0.3f, 0);
  battle_update_vision();
  battle_wake_group();
}

static void zone_turn() {
  // Starting from -2 the turns read -1, 0, 1, so the zone first grows on the third.
  op_progress++;
  // The zone holds while the stage turns are below zero (the warning line shows where it will
  // stand), then grows each turn.
  if (op_progress > 0) op_fire_level = math_imin(240, op_fire_level + op_fire_step);
  snd_noise(0.6f, 1200.0f, 150.0f, 0.3f);
  cam_shake = math_fmax(cam_shake, 0.4f);
  // Only full rows burn: a level of 17 reaches one row, 34 reaches three.
  int32_t rows = op_fire_level / 10;
  for (int32_t i = 0; i < slot_count(); i++) {
    Unit* u = &battle_units[i];
    if (!u->alive || bmap_in_exit_zone(u->cell_x, u->cell_y)) continue;
    // Rows are counted from the edge opposite the exit, so the zone drives units towards it: from
    // row 0 for the far exit, otherwise from row 25. Units of both sides are hit, except inside
    // the exit zone.
    int32_t depth = battle_exit_mode == 2 ? u->cell_y : 25 - u->cell_y;
    if (depth >= rows) continue;
    burst_at(u->pos_x, u->pos_z, 12, 1.0f, 0.45f, 0.1f);
    battle_apply_damage(i, data_rules[2899], 0, -1);
  }
}

void mission_player_turn() {
  if (battle_obj != 15) return;
  int32_t k = mission_stage_kind();
  int32_t after_first = battle_turn > op_state.stage_start_turn;
  // Both points must be taken within one turn, so a single one is released here. A last surviving
  // soldier is spared this, as he could not be at both.
  if (k == 2 && battle_point_count >= 2 && points_taken() == 1 && mission_squad_persons(slot_count()) > 1) {
    for (int32_t p = 0; p < 2; p++) {
      ObjectivePoint* o = &battle_points[p];
      if (!o->taken) continue;
      o->taken = 0;
      fx_text_add(bmap_ground_point((float)o->cell_x + 0.5f, (float)o->cell_y + 0.5f, 1.6f), text_at(OPT_RELEASED), 1.0f,
                  0.5f, 0.3f);
      snd_tone(200.0f, 120.0f, 0.3f, 0.2f, 1);
    }
  } else if (k == 5 && after_first && battle_point_count > 0) {
    ObjectivePoint* o = &battle_points[0];
    if (mission_point_holder(0) == 1) {
      // Held turns add up over the whole stage; the beacon's move resets op_progress but not this
      // counter.
      op_state.counter++;
      fx_text_add(bmap_ground_point((float)o->cell_x + 0.5f, (float)o->cell_y + 0.5f, 1.6f), u"+1", 0.5f, 1.0f, 0.5f);
      snd_tone(660.0f, 990.0f, 0.2f, 0.2f, 0);
    }
    if (op_state.counter >= data_rules[2895]) {
      centre_banner(OPT_HOLD_DONE);
      mission_stage_done();
    } else if (++op_progress >= op_hold_goal) {
      int32_t s = op_stage_index, n = op_stage_cell_count[s], at = -1;
      for (int32_t i = 0; i < n; i++)
        if (op_stage_cells[s][i][0] == o->cell_x && op_stage_cells[s][i][1] == o->cell_y) at = i;
      // Goes round the stage's cells: with four cells, index 3 is followed by 0. A point that
      // matches none starts again at 0.
      int32_t next = at < 0 || n == 0 ? 0 : (at + 1) % n;
      o->cell_x = op_stage_cells[s][next][0];
      o->cell_y = op_stage_cells[s][next][1];
      op_progress = 0;
      centre_banner(OPT_BEACON_MOVED);
      focus_cell(o->cell_x, o->cell_y);
    }
  } else if (k == 7 && after_first) {
    move_cart();
  } else if (k == 8 && op_stage_flag) {
    zone_turn();
  }
  // If no cell was found, op_target_unit is still -1 and the next turn tries again; hunter_done
  // stops a second hunter once one has arrived.
  if (op_condition() == 4 && !op_state.hunter_done && op_target_unit < 0 && battle_turn >= data_rules[2907]) {
    op_target_unit = bring_machine(battle_difficulty_level() / 3 + 4, 1);
    if (Unit* h = living(op_target_unit)) {
      op_state.hunter_done = 1;
      h->name = text_at(OPT_HUNTER_NAME);
      centre_banner(OPT_HUNTER);
      cam_set_focus(h->pos_x, h->pos_z);
    }
  }
}

void mission_machine_turn() {
  if (battle_obj != 15) return;
  int32_t k = mission_stage_kind();
  if (Unit* m = living(op_shielded_unit)) {
    // While protected, the held machine has at most one action a turn.
    if (mission_is_shielded_unit(m)) m->ap = math_imin(m->ap, 1);
  }
  if (op_state.lost_turn) {
    // Runs before the reinforcements below are called, so those are not in this loop.
    for (int32_t i = 0; i < slot_count(); i++) {
      Unit* m = &battle_units[i];
      if (!is_machine(m)) continue;
      m->ap = 0;
      m->overwatch = 0;
    }
    op_state.lost_turn = 0;
  }
  int32_t since = battle_turn - op_state.stage_start_turn;
  // Comes on the first, third and fifth turn after the stage began, and not on its starting turn.
  if (k == 5 && since > 0 && since % 2 == 1) battle_reinforce_edge(data_rules[2897]);
  if (k == 9 && op_stage_flag) battle_reinforce_edge(data_rules[2912]);
  if (k == 7 && op_state.cart_moved > 0 && (battle_turn & 1)) battle_reinforce_edge(1);
  if (Unit* h = living(op_target_unit)) {
    int32_t best = 0x7FFFFFFF, near = -1;
    for (int32_t j = 0; j < slot_count(); j++) {
      const Unit* s = &battle_units[j];
      if (!own_person(s)) continue;
      int32_t d = math_iabs(s->cell_x - h->cell_x) + math_iabs(s->cell_y - h->cell_y);
      if (d < best) {
        best = d;
        near = j;
      }
    }
    // Gives the hunter the cell of the nearest soldier even without sight of him. An entry of 1 is
    // left alone so that it is not overwritten.
    if (near >= 0 && battle_visibility[op_target_unit][near] != 1) {
      battle_visibility[op_target_unit][near] = 2;
      battle_visibility_x[op_target_unit][near] = (uint8_t)battle_units[near].cell_x;
      battle_visibility_y[op_target_unit][near] = (uint8_t)battle_units[near].cell_y;
    }
  }
}

// ---- the result ----

int32_t mission_check_result(int32_t outside) {
  // Returns 1 for a won operation, -1 for a lost one and 0 while it goes on. It also moves stages
  // along, so calling it changes the state.
  traps_seen();
  int32_t k = mission_stage_kind();
  if (k < 0) return battle_achieved ? 1 : 0;
  if (slot_valid(op_target_unit) && !battle_units[op_target_unit].alive) op_target_unit = 40;
  if (slot_valid(op_alt_target_unit) && !battle_units[op_alt_target_unit].alive) {
    const Unit* c = &battle_units[op_alt_target_unit];
    if (battle_loot_count < BATTLE_LOOT_MAX)
      battle_loot[battle_loot_count++] = LootDrop{c->cell_x, c->cell_y, LOOT_BONUS, 1, game_time};
    // Forgetting the slot makes the loot drop only once, since the dead unit would match again at
    // the next check.
    op_alt_target_unit = -1;
  }
  if (k == 0 && !op_stage_flag) {
    const Unit* m = slot_valid(op_marked_unit) ? &battle_units[op_marked_unit] : nullptr;
    // A marked machine that has changed to side 0 counts as dealt with too. Without a unit to go
    // by, the search for the point starts from (13, 13).
    if (!m || !m->alive || m->side == 0) {
      op_stage_flag = 1;
      int32_t x = m ? m->cell_x : 13, y = m ? m->cell_y : 13;
      nearest_open_reached(&x, &y);
      battle_points[0] = ObjectivePoint{x, y, 0, 0};
      battle_point_count = 1;
      centre_banner(OPT_WRECK);
      focus_cell(x, y);
    }
  }
  if ((k == 4 || k == 9) && op_stage_flag && !living(battle_exit_unit)) {
    // The carrier fell: what it carried lies where it fell (the dying carrier's cell is point 0).
    battle_exit_unit = -1;
    // The stage returns to its pick-up half, so any soldier can take the object up again.
    op_stage_flag = 0;
    op_state.carrier_mobility = 0;
    if (battle_point_count < 1) battle_point_count = 1;
    ObjectivePoint* p = &battle_points[0];
    p->taken = 0;
    nearest_open_reached(&p->cell_x, &p->cell_y);
    centre_banner(OPT_DROPPED);
  }
  // The goal tests only set this mark, so one check finishes at most one stage by them;
  // mission_stage_done replaces the stage data they read.
  int32_t done = 0;
  if (k == 6) done = !living(op_shielded_unit);
  if (k == 9 && op_stage_flag) {
    const Unit* c = living(battle_exit_unit);
    done = c && bmap_in_exit_zone(c->cell_x, c->cell_y);
  }
  if (k == 7) done = bmap_in_exit_zone(op_cart_cell[0], op_cart_cell[1]);
  if (k == 8 && op_stage_flag) done = outside == 0;
  if (done) {
    centre_banner(OPT_STAGE_DONE);
    mission_stage_done();
  }
  // Tested before the turn limit, so finishing the last stage wins even when the limit has passed.
  if (battle_achieved) return 1;
  // The limit turn itself may still be played; the operation is lost on the turn after it.
  if (op_condition() == 3 && battle_turn > battle_turn_limit) return -1;
  return 0;
}
