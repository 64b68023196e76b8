// The route planner and the exploration step. The planner is Dial's algorithm over a 95 x 95-cell
// window around the airship (costs are small integers, so six buckets of cost mod 6 replace a
// heap); exploration is a shortest-path relaxation over a 49 x 49 window toward the cheapest
// reachable cell next to unrevealed land.
#include "world/route.h"

#include "app/settings.h"
#include "core/math.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"

#include <cstring>

// Finds the airship's way in two forms: a path to a chosen cell, and a single step toward
// unrevealed land. world_plan_route runs world_route_search once or more and leaves the result in
// the route_path arrays, from which world_route_view_plan copies it for display. Exploration keeps
// its own arrays and cell classes and returns only the next cell. Both work on static tables
// centred on the ship's cell, so a search must finish before the next one starts, and each search
// overwrites the last result.
int32_t route_path_x[ROUTE_PATH_MAX], route_path_y[ROUTE_PATH_MAX];
int32_t route_path_len = 0;
// Set to 1 only when the risk option is off and the plan still had to fall back on risky cells to
// get nearer; with the option on it stays 0.
int32_t route_risky = 0;

enum {
  ROUTE_CELLS = ROUTE_WINDOW * ROUTE_WINDOW,
  ROUTE_BLOCKED = 0xFFFF,
  CLASS_UNKNOWN = 0xFF,
  EXPLORE_CELLS = EXPLORE_WINDOW * EXPLORE_WINDOW,
};

// The eight neighbours in the order every search expands them.
static const int8_t k_dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// A cell of the window at offset (i, j) from its corner, on the wrapping cell axis.
static int32_t cell_at(int32_t base, int32_t i, int32_t centre) {
  // With centre 0 this is a plain wrapping add, which the exploration step uses for neighbours.
  return (int32_t)((uint32_t)base + (uint32_t)(i - centre));
}

// ---- cell classes ----------------------------------------------------------------------------

int32_t world_site_pass_allowed(int32_t x, int32_t y) {
  if (!online_mode || !world_site_pass_flag || world_rules_value(0) == 0) return 0;
  if (world_cell_class(x, y) != CELL_SITE_GROUND || world_cell_cleared(x, y) || world_in_poi_radius(x, y)) return 0;
  return !world_site_exists(x, y) && !world_is_server_marked_cell(x, y);
}

// The destination itself is excluded, so the pass covers only cells crossed on the way.
int32_t world_passable_site(int32_t x, int32_t y) {
  if (!ship_dest_set || (x == ship_dest_x && y == ship_dest_y)) return 0;
  return world_site_pass_allowed(x, y);
}

// Gives 0 for blocked, 1 for free and 2 for risky. Unexplored cells count as free before anything
// else about them is asked, except for a ship seen online, so the plan does not depend on what
// lies hidden there.
int32_t world_route_cell_class(int32_t x, int32_t y) {
  if (online_mode && world_ship_at(x, y)) return 0;
  if (!world_cell_explored(x, y)) return 1;
  if (world_is_class1_highland(x, y)) return 0;
  int32_t c = world_cell_class(x, y);
  if (c == CELL_SITE_GROUND && !world_cell_cleared(x, y)) return 2;
  if (world_site_pass_allowed(x, y)) return 2;
  if (c == CELL_BUILDING && !world_is_own_id(world_cell_owner(x, y))) return 2;
  if (world_event_at(x, y) || world_is_block_cell(x, y) || world_is_server_marked_cell(x, y))
    return 2;
  return 1;
}

// ---- the planner ---------------------------------------------------------------------------

// The window's costs (0 unvisited, 0xFFFF blocked), the step each cell was entered with, its
// class once asked, and the six buckets of cell indices. A cell is appended only when its cost
// improves; the step into a cell depends on that cell alone, so costs only ever improve once and
// each bucket holds at most one entry per window cell.
static uint16_t s_cost[ROUTE_CELLS];
static uint8_t s_step[ROUTE_CELLS];
static uint8_t s_class[ROUTE_CELLS];
static uint16_t s_bucket[ROUTE_BUCKETS][ROUTE_CELLS];
static int32_t s_bucket_len[ROUTE_BUCKETS];
static uint16_t s_chain[ROUTE_CELLS];

// The cap at 2^24 keeps each gap below 2^25, so the two gaps can share one 64-bit key without
// running into each other.
static int64_t axis_gap(int32_t a, int32_t b) {
  int64_t d = (int64_t)a - (int64_t)b;
  if (d < 0) d = -d;
  return d > (1 << 24) ? (1 << 24) : d;
}

// Returns 0 when the target was reached, otherwise the distance key of the nearest cell the search
// could reach; the path then leads to that cell. Mode 0 uses free cells only, mode 1 also risky
// ones. The start cell is not part of the path, so a ship with nowhere better to go gets length 0.
int64_t world_route_search(int32_t tx, int32_t ty, int32_t mode) {
  const int32_t sx = ship_cell_x, sy = ship_cell_y;
  std::memset(s_cost, 0, sizeof s_cost);
  std::memset(s_class, CLASS_UNKNOWN, sizeof s_class);
  for (int32_t b = 0; b < ROUTE_BUCKETS; b++) s_bucket_len[b] = 0;
  const int32_t centre = ROUTE_CENTRE * ROUTE_WINDOW + ROUTE_CENTRE;
  // The start costs 1, not 0, because 0 marks an unvisited cell.
  s_cost[centre] = 1;
  s_step[centre] = 0;
  s_bucket[1][s_bucket_len[1]++] = (uint16_t)centre;
  int64_t best_key = INT64_MAX;
  int32_t best = centre;
  int32_t live = 1;
  for (int32_t o = 1; live > 0 && o < ROUTE_BLOCKED; o++) {
    int32_t b = o % ROUTE_BUCKETS;
    int32_t n = s_bucket_len[b];
    // The bucket can be emptied before its entries are read: steps cost 1 to 5, so with six
    // buckets a new entry lands in one of the other five and never overwrites the list being
    // walked.
    s_bucket_len[b] = 0;
    live -= n;
    for (int32_t e = 0; e < n; e++) {
      int32_t k = s_bucket[b][e];
      if (s_cost[k] != o) continue;  // a stale entry
      int32_t i = k % ROUTE_WINDOW, j = k / ROUTE_WINDOW;
      int32_t cx = cell_at(sx, i, ROUTE_CENTRE), cy = cell_at(sy, j, ROUTE_CENTRE);
      int64_t gx = axis_gap(cx, tx), gy = axis_gap(cy, ty);
      // The larger gap decides and the smaller one breaks ties: gaps of 3 and 5 give 5 * 2^25 + 3,
      // which beats 5 and 4. On equal keys the cell settled first, and so the cheaper one, stays.
      int64_t key = (gx > gy ? gx : gy) * ((int64_t)1 << 25) + (gx < gy ? gx : gy);
      if (key < best_key) {
        best_key = key;
        best = k;
      }
      if (key == 0) {
        // Clearing live ends the outer loop as well; entries left in the buckets are dropped when
        // the next search resets their lengths.
        live = 0;
        break;
      }
      for (int32_t d = 0; d < 8; d++) {
        int32_t ni = i + k_dirs[d][0], nj = j + k_dirs[d][1];
        if (ni < 0 || nj < 0 || ni >= ROUTE_WINDOW || nj >= ROUTE_WINDOW) continue;
        int32_t nk = nj * ROUTE_WINDOW + ni;
        if (nk == centre || s_cost[nk] == ROUTE_BLOCKED) continue;
        int32_t nx = cell_at(sx, ni, ROUTE_CENTRE), ny = cell_at(sy, nj, ROUTE_CENTRE);
        int32_t c;
        if (nx == tx && ny == ty) {
          // The target counts as free whatever stands on it; otherwise a route to a hostile
          // building or a site could never arrive in mode 0.
          c = 1;
        } else {
          // The class is asked at most once per cell and search, and only for cells the search
          // touches.
          if (s_class[nk] == CLASS_UNKNOWN) s_class[nk] = (uint8_t)world_route_cell_class(nx, ny);
          c = s_class[nk];
        }
        // In mode 1 a free cell costs 4 and a risky one 5, so four risky steps (20) tie with five
        // free ones, and risk is taken only where it shortens the way enough.
        int32_t step = mode == 0 ? (c == 1 ? 1 : 0) : (c == 0 ? 0 : c + 3);
        if (step == 0) {
          // The mark keeps later neighbours from asking again and keeps the walk back from
          // entering this cell.
          s_cost[nk] = ROUTE_BLOCKED;
          continue;
        }
        int32_t cost = o + step;
        if (cost >= ROUTE_BLOCKED) continue;
        if (s_cost[nk] != 0 && cost >= s_cost[nk]) continue;
        int32_t nb = cost % ROUTE_BUCKETS;
        if (s_bucket_len[nb] >= ROUTE_CELLS) continue;  // cannot happen: one entry per cell
        s_cost[nk] = (uint16_t)cost;
        s_step[nk] = (uint8_t)step;
        s_bucket[nb][s_bucket_len[nb]++] = (uint16_t)nk;
        live++;
      }
    }
  }
  // Walk back from the best cell along costs that add up; the costs fall at every step.
  int32_t chain = 0;
  int32_t k = best;
  while (k != centre && chain < ROUTE_CELLS) {
    s_chain[chain++] = (uint16_t)k;
    int32_t i = k % ROUTE_WINDOW, j = k / ROUTE_WINDOW;
    int32_t prev = -1;
    for (int32_t d = 0; d < 8 && prev < 0; d++) {
      int32_t ni = i + k_dirs[d][0], nj = j + k_dirs[d][1];
      if (ni < 0 || nj < 0 || ni >= ROUTE_WINDOW || nj >= ROUTE_WINDOW) continue;
      int32_t nk = nj * ROUTE_WINDOW + ni;
      int32_t c = s_cost[nk];
      // Any neighbour whose cost fits will do, even if it is not the one that entered k; the total
      // is the same. Straight neighbours come first in k_dirs, so they win ties.
      if (c >= 1 && c <= 0xFFFE && c + s_step[k] == s_cost[k]) prev = nk;
    }
    if (prev < 0) break;
    k = prev;
  }
  // The chain runs from the best cell back toward the centre: its last entries are the first
  // steps. A chain longer than the path keeps its first 256 steps.
  route_path_len = chain < ROUTE_PATH_MAX ? chain : ROUTE_PATH_MAX;
  for (int32_t n = 0; n < route_path_len; n++) {
    // Reads the chain from its end: with 300 entries and room for 256, steps 0 to 255 come from
    // entries 299 down to 44.
    int32_t c = s_chain[chain - 1 - n];
    route_path_x[n] = cell_at(sx, c % ROUTE_WINDOW, ROUTE_CENTRE);
    route_path_y[n] = cell_at(sy, c / ROUTE_WINDOW, ROUTE_CENTRE);
  }
  return best_key;
}

// The inputs of the last plan.
static struct {
  int32_t valid;
  int32_t ship_x, ship_y, x, y, risk;
  uint32_t tick;
} s_memo;

WorldRouteView world_route_view;

// Both stores must go together. Their checks compare ship, target and risk option but not the
// cells, so a change on the map goes unnoticed until this is called; the view has no time limit at
// all.
void world_route_forget() {
  s_memo.valid = 0;
  world_route_view.valid = 0;
}

bool world_route_view_kept(int32_t x, int32_t y) {
  const WorldRouteView& v = world_route_view;
  return v.valid && v.to_x == x && v.to_y == y && v.from_x == ship_cell_x && v.from_y == ship_cell_y &&
         v.risk == (cfg_world_option != 0);
}

void world_route_view_plan(int32_t x, int32_t y) {
  if (world_route_view_kept(x, y)) return;
  // The plan may be answered from its memo without a search, so the route_path arrays must still
  // hold that plan's path when they are copied below.
  world_plan_route(x, y);
  WorldRouteView& v = world_route_view;
  int32_t n = route_path_len < 0 ? 0 : route_path_len > ROUTE_PATH_MAX ? ROUTE_PATH_MAX : route_path_len;
  v.valid = 1;
  v.to_x = x;
  v.to_y = y;
  v.from_x = ship_cell_x;
  v.from_y = ship_cell_y;
  v.risk = cfg_world_option != 0;
  v.len = n;
  std::memcpy(v.x, route_path_x, sizeof(int32_t) * (size_t)n);
  std::memcpy(v.y, route_path_y, sizeof(int32_t) * (size_t)n);
}

void world_plan_route(int32_t x, int32_t y) {
  uint32_t now = plat_tick_count();
  int32_t risk = cfg_world_option != 0;
  // Unsigned subtraction keeps the age right when the tick counter wraps past zero.
  if (s_memo.valid && s_memo.ship_x == ship_cell_x && s_memo.ship_y == ship_cell_y && s_memo.x == x && s_memo.y == y &&
      s_memo.risk == risk && now - s_memo.tick < 1000u)
    return;
  s_memo = {1, ship_cell_x, ship_cell_y, x, y, risk, now};
  route_risky = 0;
  if (risk) {
    world_route_search(x, y, 1);
    return;
  }
  int64_t safe = world_route_search(x, y, 0);
  if (safe == 0) return;
  int64_t risky = world_route_search(x, y, 1);
  // Risk is accepted only if it ends strictly nearer to the target, not because it is cheaper.
  if (risky < safe) {
    route_risky = 1;
    return;
  }
  // The risky search has overwritten the path arrays, so the first search is run again to restore
  // its path.
  world_route_search(x, y, 0);
}

// ---- exploration -----------------------------------------------------------------------------

int32_t world_squad_strength() {
  static const int32_t k_strength[8] = {2, 5, 9, 13, 17, 22, 27, 33};
  int32_t sum = 0, n = 0;
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
    if (!squad_selected[i] || squad_recovery_left(i) > 0) continue;
    sum += math_imin(7, math_imax(0, squad_roster[i].level));
    n++;
  }
  // The average is rounded down: levels 2, 3 and 3 give 8 / 3 = 2 and a strength of 9. With nobody
  // selected and fit, index 0 gives 2.
  return k_strength[n > 0 ? sum / n : 0];
}

// Here an unexplored cell is closed, unlike in world_route_cell_class, since exploration walks on
// known land up to its edge. Result 2 is uncleared ground whose level the squad's strength
// matches.
int32_t world_explore_cell_class(int32_t x, int32_t y, int32_t strength) {
  if (!world_cell_explored(x, y)) return 0;
  if (online_mode && world_ship_at(x, y)) return 0;
  int32_t c = world_cell_class(x, y);
  if (c == CELL_OBSTACLE || world_event_at(x, y) || world_poi_at(x, y) >= 0 || world_is_block_cell(x, y) ||
      world_is_server_marked_cell(x, y) || world_server_site_at(x, y) || world_in_server_cell_lists(x, y))
    return 0;
  if (c == CELL_BUILDING) return world_is_own_id(world_cell_owner(x, y)) ? 1 : 0;
  if (c == CELL_EMPTY) return 1;
  if (world_cell_cleared(x, y) || world_in_poi_radius(x, y)) return 1;
  if (world_site_exists(x, y)) return 0;
  return strength >= world_site_level(x, y) ? 2 : 0;
}

static uint8_t s_xclass[EXPLORE_CELLS];
static uint16_t s_xcost[EXPLORE_CELLS];
static int16_t s_xpred[EXPLORE_CELLS];
static uint8_t s_xqueued[EXPLORE_CELLS];
static uint16_t s_xring[EXPLORE_RING];

bool world_plan_explore_step(int32_t* out_x, int32_t* out_y) {
  const int32_t sx = ship_cell_x, sy = ship_cell_y;
  const int32_t centre = EXPLORE_CENTRE * EXPLORE_WINDOW + EXPLORE_CENTRE;
  int32_t strength = world_squad_strength();
  for (int32_t k = 0; k < EXPLORE_CELLS; k++) {
    int32_t x = cell_at(sx, k % EXPLORE_WINDOW, EXPLORE_CENTRE), y = cell_at(sy, k / EXPLORE_WINDOW, EXPLORE_CENTRE);
    s_xclass[k] = (uint8_t)world_explore_cell_class(x, y, strength);
    s_xcost[k] = EXPLORE_COST_NONE;
    s_xpred[k] = -1;
    s_xqueued[k] = 0;
  }
  // With the option off, a class 2 cell costs as much as five free ones, so a detour of up to
  // three extra free cells is cheaper.
  int32_t risky_cost = cfg_world_option ? 1 : 5;
  s_xcost[centre] = 0;
  int32_t head = 0, tail = 0, queued = 0;
  s_xring[tail] = (uint16_t)centre;
  tail = (tail + 1) % EXPLORE_RING;
  queued = 1;
  s_xqueued[centre] = 1;
  while (queued > 0) {
    int32_t k = s_xring[head];
    head = (head + 1) % EXPLORE_RING;
    queued--;
    s_xqueued[k] = 0;
    int32_t i = k % EXPLORE_WINDOW, j = k / EXPLORE_WINDOW;
    for (int32_t d = 0; d < 8; d++) {
      int32_t ni = i + k_dirs[d][0], nj = j + k_dirs[d][1];
      if (ni < 0 || nj < 0 || ni >= EXPLORE_WINDOW || nj >= EXPLORE_WINDOW) continue;
      int32_t nk = nj * EXPLORE_WINDOW + ni;
      int32_t c = s_xclass[nk];
      if (c == 0) continue;
      int32_t cost = s_xcost[k] + (c == 2 ? risky_cost : 1);
      // Only a strict improvement goes on, which makes the loop end, as every step costs at least
      // 1.
      if (cost >= s_xcost[nk]) continue;
      s_xcost[nk] = (uint16_t)cost;
      s_xpred[nk] = (int16_t)k;
      // At most every window cell is queued at once, so the ring of 2402 never overflows.
      if (!s_xqueued[nk] && queued < EXPLORE_RING) {
        s_xqueued[nk] = 1;
        s_xring[tail] = (uint16_t)nk;
        tail = (tail + 1) % EXPLORE_RING;
        queued++;
      }
    }
  }
  int32_t goal = -1;
  for (int32_t k = 0; k < EXPLORE_CELLS; k++) {
    if (k == centre || s_xclass[k] == 0 || s_xcost[k] >= EXPLORE_COST_NONE) continue;
    // Testing the cost first saves the eight neighbour lookups for cells that cannot win; on equal
    // cost the lower index stays.
    if (goal >= 0 && s_xcost[k] >= s_xcost[goal]) continue;
    int32_t x = cell_at(sx, k % EXPLORE_WINDOW, EXPLORE_CENTRE), y = cell_at(sy, k / EXPLORE_WINDOW, EXPLORE_CENTRE);
    bool open = false;
    for (int32_t d = 0; d < 8 && !open; d++) {
      // Neighbours are looked up in the world, not the window, so cells on the window's rim can
      // qualify too.
      open = !world_cell_explored(cell_at(x, k_dirs[d][0], 0), cell_at(y, k_dirs[d][1], 0));
    }
    if (open) goal = k;
  }
  if (goal < 0) return false;
  // Follows the predecessors back to the cell entered straight from the centre; that first step is
  // returned, not the goal, unless the goal is next to the ship.
  int32_t k = goal;
  while (s_xpred[k] != centre && s_xpred[k] >= 0) k = s_xpred[k];
  *out_x = cell_at(sx, k % EXPLORE_WINDOW, EXPLORE_CENTRE);
  *out_y = cell_at(sy, k / EXPLORE_WINDOW, EXPLORE_CENTRE);
  return true;
}
