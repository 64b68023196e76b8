// The owned-cell table and the explored map: what the airship and the server did to cells. Both
// are plain open-addressing tables of fixed size; see world/cells.h for their rules.
#include "world/cells.h"

#include <cstring>

#include "core/math.h"
#include "data/rules.h"
#include "net/net.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/gen_local.h"
#include "world/server_lists.h"
#include "world/world.h"

OwnedCell world_cells[WORLD_CELL_SLOTS];
int32_t world_cell_count = 0;
WorldExploreChunk world_explore_chunks[WORLD_EXPLORE_SLOTS];
uint8_t world_explore_used[WORLD_EXPLORE_SLOTS];
int32_t world_explore_count = 0;

// Set while compaction fills the table again, so that its first insert does not empty the
// explored map; left set when compaction kept nothing, until the next record is made.
static int32_t s_rebuild = 0;

uint32_t world_cell_hash(int32_t x, int32_t y) {
  uint32_t c = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u;
  return ((c >> 13) ^ c) & 0xFFFFu;
}

// ---- owned cells -----------------------------------------------------------------------------

int32_t world_is_own_id(uint32_t id) { return id != 0 && id == (online_mode ? account_id : 1u); }

OwnedCell* world_cell_record(int32_t x, int32_t y, int32_t create) {
  uint32_t d = world_cell_hash(x, y);
  for (uint32_t i = 0; i < WORLD_CELL_PROBES; i++) {
    OwnedCell* c = &world_cells[(d + i) & (WORLD_CELL_SLOTS - 1)];
    if (c->in_use) {
      if (c->x == x && c->y == y) return c;
      continue;
    }
    if (!create || world_cell_count > WORLD_CELL_INSERT_LIMIT) return nullptr;
    if (world_cell_count == 0 && !s_rebuild && net_state != NET_ONLINE) world_explore_clear();
    std::memset(c, 0, sizeof *c);
    c->in_use = 1;
    c->x = x;
    c->y = y;
    world_cell_count++;
    s_rebuild = 0;
    return c;
  }
  return nullptr;
}

uint32_t world_cell_owner(int32_t x, int32_t y) {
  const OwnedCell* c = world_cell_record(x, y, 0);
  return c ? c->owner : 0;
}

int32_t world_cell_cleared(int32_t x, int32_t y) {
  const OwnedCell* c = world_cell_record(x, y, 0);
  return c && c->cleared ? 1 : 0;
}

int32_t world_owned_kind3_count() {
  int32_t n = 0;
  for (const OwnedCell& c : world_cells) {
    if (c.in_use && world_is_own_id(c.owner) && world_building_kind(c.x, c.y) == BUILDING_RESOURCE) n++;
  }
  return n;
}

static int64_t chebyshev_to_ship(int32_t x, int32_t y) {
  int64_t dx = wg_abs64(wg_sub(x, ship_cell_x)), dy = wg_abs64(wg_sub(y, ship_cell_y));
  return dx > dy ? dx : dy;
}

int32_t world_nearest_own_distance() {
  int64_t best = chebyshev_to_ship(world_home_x, world_home_y);
  for (const OwnedCell& c : world_cells) {
    if (!c.in_use || !world_is_own_id(c.owner)) continue;
    int64_t d = chebyshev_to_ship(c.x, c.y);
    if (d < best) best = d;
  }
  int32_t n = world_marker_entry_count < WORLD_MARKER_ENTRIES_MAX ? world_marker_entry_count : WORLD_MARKER_ENTRIES_MAX;
  for (int32_t i = 0; i < n; i++) {
    const ServerMarkerEntry& m = world_marker_entries[i];
    if (!(m.value & 1)) continue;
    int64_t d = chebyshev_to_ship(m.x, m.y);
    if (d < best) best = d;
  }
  return best > INT32_MAX ? INT32_MAX : (int32_t)best;
}

// Compaction's working copies: the records kept and the table as it was.
static OwnedCell s_kept[WORLD_CELL_SLOTS];
static OwnedCell s_before[WORLD_CELL_SLOTS];

static bool kept_for_good(const OwnedCell& c) { return c.cleared || c.visited || c.owner != 0; }

void world_compact_cells() {
  if (world_cell_count <= WORLD_CELL_COMPACT_FROM) return;
  static const int32_t k_radii[4] = {96, 48, 24, 12};
  int32_t n = 0;
  for (int32_t r : k_radii) {
    n = 0;
    // Records kept whatever the radius first, then the near ones, each in slot order, so that
    // the records that must stay are placed while the table is emptiest.
    for (int32_t pass = 0; pass < 2; pass++) {
      for (const OwnedCell& c : world_cells) {
        if (!c.in_use) continue;
        bool good = kept_for_good(c);
        if (pass == 0 ? good : !good && chebyshev_to_ship(c.x, c.y) <= r) s_kept[n++] = c;
      }
    }
    if (n < WORLD_CELL_COMPACT_BELOW) break;
  }
  std::memcpy(s_before, world_cells, sizeof world_cells);
  int32_t count_before = world_cell_count;
  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  s_rebuild = 1;
  for (int32_t i = 0; i < n; i++) {
    OwnedCell* c = world_cell_record(s_kept[i].x, s_kept[i].y, 1);
    s_rebuild = 1;
    if (!c) {
      // A kept record found no slot in the new order: keep the table as it was rather than
      // lose an owned, cleared or visited cell.
      std::memcpy(world_cells, s_before, sizeof world_cells);
      world_cell_count = count_before;
      s_rebuild = 0;
      return;
    }
    *c = s_kept[i];
  }
  s_rebuild = world_cell_count == 0 ? 1 : 0;
}

// ---- the explored map ----------------------------------------------------------------------

// The last chunk asked for and its slot (-1: it has no record). INT32_MIN is no chunk's key.
static int32_t s_memo_cx = INT32_MIN, s_memo_cy = INT32_MIN;
static int32_t s_memo_slot = -1;

void world_explore_clear() {
  std::memset(world_explore_used, 0, sizeof world_explore_used);
  world_explore_count = 0;
  s_memo_cx = s_memo_cy = INT32_MIN;
  s_memo_slot = -1;
}

WorldExploreChunk* world_explore_find(int32_t cx, int32_t cy, int32_t create) {
  if (cx < -32768 || cx > 32767 || cy < -32768 || cy > 32767) return nullptr;
  if (cx == s_memo_cx && cy == s_memo_cy) {
    if (s_memo_slot >= 0) {
      WorldExploreChunk* r = &world_explore_chunks[s_memo_slot];
      // The slot is checked again: a table emptied behind the memo's back must not answer.
      if (world_explore_used[s_memo_slot] && r->cx == cx && r->cy == cy) return r;
    } else if (!create) {
      return nullptr;
    }
  }
  WorldExploreChunk* answer = nullptr;
  int32_t slot = -1;
  uint32_t d = world_cell_hash(cx, cy);
  for (uint32_t i = 0; i < WORLD_EXPLORE_PROBES; i++) {
    uint32_t s = (d + i) & (WORLD_EXPLORE_SLOTS - 1);
    WorldExploreChunk* r = &world_explore_chunks[s];
    if (world_explore_used[s]) {
      if (r->cx == cx && r->cy == cy) {
        answer = r;
        slot = (int32_t)s;
        break;
      }
      continue;
    }
    if (create && world_explore_count < WORLD_EXPLORE_MAX) {
      world_explore_used[s] = 1;
      r->cx = (int16_t)cx;
      r->cy = (int16_t)cy;
      std::memset(r->bits, 0, sizeof r->bits);
      world_explore_count++;
      answer = r;
      slot = (int32_t)s;
    }
    break;
  }
  s_memo_cx = cx;
  s_memo_cy = cy;
  s_memo_slot = slot;
  return answer;
}

// The word and bit of a cell in its chunk record.
static void explore_bit(int32_t x, int32_t y, int32_t* word, uint32_t* mask) {
  int32_t mx = x & 15, my = y & 15;  // floor modulo 16, negative cells included
  *word = my / 2;
  *mask = 1u << ((my & 1) * 16 + mx);
}

int32_t world_cell_explored_bit(int32_t x, int32_t y) {
  const WorldExploreChunk* r = world_explore_find(x >> 4, y >> 4, 0);
  if (!r) return 0;
  int32_t w;
  uint32_t m;
  explore_bit(x, y, &w, &m);
  return (r->bits[w] & m) ? 1 : 0;
}

void world_explore_mark(int32_t x, int32_t y) {
  WorldExploreChunk* r = world_explore_find(x >> 4, y >> 4, 1);
  if (!r) return;
  int32_t w;
  uint32_t m;
  explore_bit(x, y, &w, &m);
  r->bits[w] |= m;
}

int32_t world_cell_explored(int32_t x, int32_t y) {
  if (world_cell_explored_bit(x, y)) return 1;
  const OwnedCell* c = world_cell_record(x, y, 0);
  if (c && c->explored) return 1;
  const WorldRegionMap& m = world_region_map;
  if (!online_mode || !m.received) return 0;
  int64_t ix = (int64_t)x - m.x, iy = (int64_t)y - m.y;
  if (ix < 0 || iy < 0 || ix >= WORLD_REGION_SIDE || iy >= WORLD_REGION_SIDE) return 0;
  int64_t bit = ix + iy * WORLD_REGION_SIDE;
  return (m.bits[bit / 8] >> (ix % 8)) & 1;
}

int32_t world_reveal_radius() {
  int64_t kind3 = math_imin(world_owned_kind3_count(), 2);
  int64_t base = kind3 + world_membership_bonus_byte(5) / math_imax(1, data_rules[1147]) + world_building_tiers[2] +
                 (profile_airship_type() == 1 ? 1 : 0) + (int64_t)data_rules[502];
  if (base < 0) base = 0;
  if (base > WORLD_REVEAL_RADIUS_MAX) base = WORLD_REVEAL_RADIUS_MAX;
  int32_t r = math_percent_bonus((int32_t)base, squad_equipment_bonus(27) / 10000.0);
  return r < 0 ? 0 : r > WORLD_REVEAL_RADIUS_MAX ? WORLD_REVEAL_RADIUS_MAX : r;
}

void world_reveal_around() {
  int32_t r = world_reveal_radius();
  int32_t fresh = 0;
  for (int32_t dy = -r; dy <= r; dy++) {
    for (int32_t dx = -r; dx <= r; dx++) {
      if (dx * dx + dy * dy > r * r + 1) continue;
      int32_t x = wg_add(ship_cell_x, dx), y = wg_add(ship_cell_y, dy);
      OwnedCell* c = world_cell_record(x, y, 1);
      bool seen = (c && c->explored) || world_cell_explored_bit(x, y);
      if (c) c->explored = 1;
      world_explore_mark(x, y);
      if (!seen) fresh++;
    }
  }
  profile_goal_advance(0, fresh, 0);
}

void world_cells_reset() {
  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  std::memset(s_kept, 0, sizeof s_kept);
  std::memset(s_before, 0, sizeof s_before);
  s_rebuild = 0;
  std::memset(world_explore_chunks, 0, sizeof world_explore_chunks);
  world_explore_clear();
}
