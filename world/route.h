// Travel to a distant cell and the autopilot. The route planner runs a uniform-cost search over a
// 95 x 95-cell window around the airship, avoiding dangerous cells when it can; the autopilot
// explores on its own toward unrevealed land within a 49 x 49 window, announces what it sees,
// fights weak sites by itself and stops with a reason when it cannot go on.
#pragma once
#include <cstdint>

enum {
  ROUTE_PATH_MAX = 256,
  ROUTE_WINDOW = 95,              // cells on a side of the planner's window
  ROUTE_CENTRE = 47,
  ROUTE_BUCKETS = 6,              // costs mod 6: a step costs at most 5
  // Entries one bucket holds. Every cell enters a bucket at most once per cost it improves to,
  // and a cell's cost improves at most twice (a step costs 4 or 5 in the risky mode), so three
  // entries per window cell is room enough; a bucket that still fills drops the entry, which
  // only loses a worse path.
  ROUTE_BUCKET_CAP = ROUTE_WINDOW * ROUTE_WINDOW * 3,
  EXPLORE_WINDOW = 49,
  EXPLORE_CENTRE = 24,
  EXPLORE_RING = 2402,
  EXPLORE_COST_NONE = 30000,
  AUTOPILOT_ANNOUNCED = 256,
  AUTOPILOT_MAX_BATTLES = 5,
};

// The planned path: the first cell is the next step.
extern int32_t route_path_x[ROUTE_PATH_MAX], route_path_y[ROUTE_PATH_MAX];
extern int32_t route_path_len;
// The path crosses dangerous cells (the interface warns).
extern int32_t route_risky;

// 0 blocked, 1 free, 2 dangerous.
int32_t world_route_cell_class(int32_t x, int32_t y);
// Fills the path toward (x, y) in mode 0 (free cells only) or 1 (dangerous cells cost more);
// returns the distance key of the best cell reached, 0 when the target was reached. The key is
// max(|dx|, |dy|) * 2^25 + min(|dx|, |dy|) with both distances capped at 2^24: a 64-bit value.
int64_t world_route_search(int32_t x, int32_t y, int32_t mode);
// Plans toward (x, y) unless the same plan was made within the last second.
void world_plan_route(int32_t x, int32_t y);
// Forgets the last plan and the drawn one, so that the next ones are made afresh.
void world_route_forget();
// The route the WORLD scene draws, kept from frame to frame: planned again only when its
// target, the airship's cell or the risk setting changes, and never while the scene is drawn.
struct WorldRouteView {
  int32_t valid;
  int32_t to_x, to_y;      // the target
  int32_t from_x, from_y;  // the airship's cell it was planned from
  int32_t risk;            // the risk setting it was planned with
  int32_t len;             // cells in x, y; the first is the next step
  int32_t x[ROUTE_PATH_MAX], y[ROUTE_PATH_MAX];
};
extern WorldRouteView world_route_view;
// Plans the drawn route toward (x, y) unless the kept one already leads there from the
// airship's cell with the current risk setting.
void world_route_view_plan(int32_t x, int32_t y);
// The drawn route leads to (x, y) from the airship's cell with the current risk setting.
bool world_route_view_kept(int32_t x, int32_t y);
// The server lets the airship pass over free site ground on the way (online).
extern int32_t world_site_pass_flag;
int32_t world_passable_site(int32_t x, int32_t y);
int32_t world_site_pass_allowed(int32_t x, int32_t y);

// ---- the autopilot ----
extern int32_t world_autopilot_on;
// A stop request raised by the player's clicks and keys.
extern int32_t world_autopilot_interrupted;
struct WorldAutopilot {
  int32_t battles;           // battles started since it was switched on
  int32_t auto_battle;       // a battle the autopilot started is out
  int32_t auto_battle_played;
  float auto_battle_timer;
  int32_t planned;           // a planned step is under way
  int32_t planned_x, planned_y;
  int32_t announced_x[AUTOPILOT_ANNOUNCED], announced_y[AUTOPILOT_ANNOUNCED];
  int32_t announced_count;
};
extern WorldAutopilot world_autopilot;

void world_autopilot_update(float dt);
// Switches the autopilot off with a reason shown as a notice (null or empty: no notice).
void world_autopilot_stop(const char16_t* reason);
// The reason the autopilot cannot go on, null when it can.
const char16_t* world_autopilot_stop_reason();

int32_t world_explore_cell_class(int32_t x, int32_t y, int32_t strength);
int32_t world_squad_strength();
bool world_plan_explore_step(int32_t* x, int32_t* y);
const char16_t* world_find_interesting_cell();
int32_t world_hostile_ship_near();
