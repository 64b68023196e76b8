// The progression goal in the world: progress where the world decides it, the home goal cell
// placed near home from the player level and the world hash, and the cell the interface points
// to (found by a ring search around the airship, remembered for 3 seconds at the same place).
#include "world/goals.h"

#include "app/app_main.h"
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "factory/run.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"

// Works out how far the goal of the player's level has come and which cell the interface should
// point to. world_goal_cell fetches the goal, asks world_goal_progress whether it is still open,
// and then takes a cell from the server's data, the home goal cell or a world scan, depending on
// the goal type. The scan in world_goal_search tests cells outward from the airship with
// world_goal_cell_fits and keeps its answer in s_memo, which holds only for the same level, ship
// cell and world seed.
static struct {
  int32_t valid;
  int32_t level, ship_x, ship_y;
  uint32_t seed;
  float time;
  int32_t found, x, y;
} s_memo;

void world_goal_forget() { s_memo.valid = 0; }

// Adding as unsigned makes a sum past the int32 range wrap round the cell axis, where signed
// overflow would be undefined.
static int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// The server's word on the story levels comes with its flags message: the story value, bit 0
// the goal of that level is done, bit 1 the server has set the goal's place itself, with the
// cell in its two values.
static bool story_level(int32_t level) { return online_mode && net_flags.story == level; }
static bool server_goal_done() { return net_flags.bit0 != 0; }
static bool server_goal_override() { return net_flags.bit1 != 0; }

// The first matching branch decides, so the order matters: online, levels 21, 22 and 27 go by the
// server whatever the type, while types 23 and 20 are answered before the server's word on levels
// 2 to 11 is looked at.
int32_t world_goal_progress(const LevelGoal* goal) {
  int32_t target = goal->target;
  int32_t type = goal->type;
  int32_t level = profile_level();
  int32_t v;
  if (online_mode && (level == 21 || level == 22 || level == 27)) {
    v = story_level(level) && server_goal_done() ? target : 0;
  } else if (type == 23) {
    v = target;
  } else if (type == 20) {
    v = squad_find_marked() >= 0 ? 1 : 0;
  } else if (level >= 2 && level <= 11 && story_level(level) && (!server_goal_override() || type == 19)) {
    // Once the server has set a place, goals other than type 19 skip this branch and are judged by
    // their type below.
    v = server_goal_done() ? target : 0;
  } else if (type == 21 || type == 22) {
    v = online_mode ? 0 : 1;
  } else if (type >= 16 && type <= 19) {
    // Without the server every goal it decides counts as reached.
    v = online_mode ? 0 : target;
    if (online_mode && type == 19) v = profile_words[PROFILE_GOAL_PROGRESS] != 0 || fac_goal_done();
    int32_t n = online_mode && server_sites ? math_imax(0, server_site_count) : 0;
    // One matching site is enough: v is set to 1, not counted up. Type 19 already has its answer
    // and skips the loop.
    for (int32_t i = 0; i < n && type != 19; i++) {
      const ServerSite& s = server_sites[i];
      if ((type == 16 && (s.flags & 1)) || (type == 17 && (s.flags & 2)) || (type == 18 && s.timer_kind)) v = 1;
    }
  } else if (type == 4) {
    if (!online_mode && goal->param == 5) {
      v = target;
    } else {
      v = 0;
      for (int32_t i = 0; i < WORLD_CELL_SLOTS; i++) {
        const OwnedCell& r = world_cells[i];
        if (r.in_use && world_is_own_id(r.owner) && world_cell_class(r.x, r.y) == CELL_BUILDING &&
            world_building_kind(r.x, r.y) == goal->param)
          v++;
      }
    }
  } else if (type == 8) {
    v = 0;
    for (int32_t b = 0; b < 24; b++) v += base_building_level(b);
  } else if (type == 10) {
    v = 0;
    for (int32_t t = 0; t < 7; t++) v += base_ship_type_unlocked(t) != 0;
  } else {
    v = profile_words[PROFILE_GOAL_PROGRESS];
  }
  // Capped at the target, so 7 buildings for a target of 5 read as 5.
  return v < target ? v : target;
}

void world_goal_home_cell(int32_t* out_x, int32_t* out_y) {
  int32_t level = profile_level();
  // Some neighbouring levels share a k: 4 and 5 give 3, 6 and 7 give 4, 10 and 11 give 7. Since k
  // feeds both the hash and the distance, such a pair aims at the same point.
  int32_t k = math_imax(0, level + (level < 7 ? 1 : 0) - (level > 10 ? 1 : 0) - (level > 4 ? 1 : 0) - 2);
  uint32_t mix = (uint32_t)world_home_y + (uint32_t)world_home_x * 31u;
  // One hash byte serves twice: its low six bits pick the direction, its top two bits add 0 to 3
  // cells. Byte 255 becomes f = -1, which gives direction 63 and 3 extra cells.
  int32_t f = (int8_t)(uint8_t)hash_cell((uint32_t)k, mix, 400u);
  // 0.0982 is about a 64th of a full turn in radians; adding 64 before the second remainder brings
  // a negative f into 0 to 63.
  float angle = (float)(((f % 64) + 64) % 64) * 0.0982f;
  // The distance runs from 5 to 28 cells; k = 7 with f = -1 gives 2 + 3 + 5 = 10.
  int32_t r = math_imin(20, k / 3) + ((f >> 6) & 3) + 5;
  int32_t cx = wrap_add(world_home_x, math_trunc_int((float)r * math_sin(angle)));
  int32_t cy = wrap_add(world_home_y, math_trunc_int((float)r * math_cos(angle)));
  // If none of the 121 cells up to five rings out is empty, the centre itself is returned, so the
  // caller gets a cell in either case.
  for (int32_t ring = 0; ring <= 5; ring++) {
    for (int32_t dy = -ring; dy <= ring; dy++) {
      for (int32_t dx = -ring; dx <= ring; dx++) {
        if (dx != -ring && dx != ring && dy != -ring && dy != ring) continue;
        int32_t x = wrap_add(cx, dx), y = wrap_add(cy, dy);
        if (world_cell_class(x, y) == CELL_EMPTY) {
          *out_x = x;
          *out_y = y;
          return;
        }
      }
    }
  }
  *out_x = cx;
  *out_y = cy;
}

static bool goal_reached(const LevelGoal* g) { return world_goal_progress(g) >= g->target; }

// The cell is worked out anew on each call, so the answer follows changes in the cell classes
// around the chosen point.
bool world_is_goal_home_cell(int32_t x, int32_t y) {
  LevelGoal g;
  profile_goal_for_level(&g);
  if (g.type != 13 || goal_reached(&g)) return false;
  int32_t hx, hy;
  world_goal_home_cell(&hx, &hy);
  return hx == x && hy == y;
}

// These are the types world_goal_search can look for: 5 through the event list, the others through
// world_goal_cell_fits. A type added here needs one of those two, or the search finds nothing.
bool world_goal_type_marked(int32_t type) { return type == 3 || type == 5 || type == 6 || type == 7 || type == 12; }

// Only type 12 uses p, as the lowest site level it accepts.
bool world_goal_cell_fits(int32_t type, int32_t p, int32_t x, int32_t y) {
  switch (type) {
    case 6: {
      if (!world_site_exists(x, y) || world_cell_cleared(x, y) || world_is_server_marked_cell(x, y)) return false;
      if (world_has_kind2_site(x, y)) return false;
      int32_t s = world_captured_site_at(x, y);
      return s < 0 || world_sites[s][36] == 0;
    }
    case 3:
      if (world_cell_class(x, y) != CELL_BUILDING || world_is_server_marked_cell(x, y) || world_poi_at(x, y) >= 0) return false;
      {
        uint32_t owner = world_cell_owner(x, y);
        return owner != 0 && !world_is_own_id(owner);
      }
    case 12:
      return world_cell_class(x, y) == CELL_SITE_GROUND && !world_cell_cleared(x, y) && !world_is_server_marked_cell(x, y) &&
             world_site_level(x, y) >= p;
    case 7: {
      if (world_cell_class(x, y) != CELL_EMPTY) return false;
      const OwnedCell* r = world_cell_record(x, y, 0);
      // A cell without a record counts as not visited.
      if (r && r->visited) return false;
      return world_find_at(x, y) || world_fuel_pickup_at(x, y) > 0 || world_supply_pickup_at(x, y) > 0 ||
             world_point_cache_at(x, y) > 0;
    }
    default: return false;
  }
}

bool world_goal_search(const LevelGoal* goal, int32_t* out_x, int32_t* out_y) {
  if (!world_goal_type_marked(goal->type) || goal_reached(goal)) return false;
  int32_t level = profile_level();
  // The last test rejects a memo dated after game_time; without it a clock that went back would
  // give a negative age and pass the 3-second limit.
  if (s_memo.valid && s_memo.level == level && s_memo.ship_x == ship_cell_x && s_memo.ship_y == ship_cell_y &&
      s_memo.seed == world_seed && game_time - s_memo.time < 3.0f && game_time >= s_memo.time) {
    *out_x = s_memo.x;
    *out_y = s_memo.y;
    return s_memo.found;
  }
  bool found = false;
  int32_t fx = 0, fy = 0;
  if (goal->type == 5) {
    int64_t best = INT64_MAX;
    for (int32_t i = 0; i < world_event_count && i < WORLD_EVENTS_MAX; i++) {
      int64_t dx = (int32_t)((uint32_t)world_events[i].x - (uint32_t)ship_cell_x);
      int64_t dy = (int32_t)((uint32_t)world_events[i].y - (uint32_t)ship_cell_y);
      // The distance is the larger of the two gaps, so 3 across and 5 down count as 5; on a tie
      // the earlier event stays.
      int64_t d = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
      if (d < best) {
        best = d;
        fx = world_events[i].x;
        fy = world_events[i].y;
        found = true;
      }
    }
  } else {
    for (int32_t ring = 0; ring <= 64 && !found; ring++) {
      for (int32_t dy = -ring; dy <= ring && !found; dy++) {
        for (int32_t dx = -ring; dx <= ring && !found; dx++) {
          // Only the rim of the square is tested, as smaller rings covered the inside; the first
          // hit is therefore on the nearest ring.
          if (dx != -ring && dx != ring && dy != -ring && dy != ring) continue;
          int32_t x = wrap_add(ship_cell_x, dx), y = wrap_add(ship_cell_y, dy);
          if (world_goal_cell_fits(goal->type, goal->param, x, y)) {
            found = true;
            fx = x;
            fy = y;
          }
        }
      }
    }
  }
  // A failed search is stored too, so the scan of up to 129 x 129 cells is not repeated on every
  // call.
  s_memo = {1, level, ship_cell_x, ship_cell_y, world_seed, game_time, found, fx, fy};
  *out_x = fx;
  *out_y = fy;
  return found;
}

bool world_goal_cell(int32_t* out_x, int32_t* out_y) {
  LevelGoal g;
  profile_goal_for_level(&g);
  // Type 17 may still be pointed at after it is reached, as long as a server site supplies the
  // cell.
  if (goal_reached(&g) && g.type != 17) return false;
  switch (g.type) {
    case 21:
      if (online_mode && server_goal_override()) {
        *out_x = (int32_t)net_flags.value7;
        *out_y = (int32_t)net_flags.value11;
        return true;
      }
      break;
    case 4: return world_server_site_of_kind(g.param, out_x, out_y);
    case 13:
    case 14: world_goal_home_cell(out_x, out_y); return true;
    case 19:
    case 23: return world_nearest_poi(out_x, out_y);
    case 16:
    case 17:
    case 18:
    case 22:
      if (server_site_count > 0) {
        const ServerSite* s = world_server_site_for_goal(g.type);
        if (!s) return false;
        *out_x = s->x;
        *out_y = s->y;
        return true;
      }
      break;
    default: break;
  }
  // Types outside world_goal_type_marked, such as 21 without a place from the server, end here
  // with false.
  return world_goal_search(&g, out_x, out_y);
}
