// The world's queries over the server's lists: which cells the server gave a kind, flags or
// marks, its sites and points of interest, the player's bases, other airships and how well they
// are seen. The lists themselves are filled by the message handlers (world/server_lists.h);
// every count is held to its table's capacity here again, so a query never reads past a table.
#include "world/server_lists.h"

#include <cstring>

#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/gen_local.h"
#include "world/server_index.h"
#include "world/world.h"

// Clamps a count to 0..cap: a negative count reads as an empty list and an oversized one stops at
// the table's last entry.
static int32_t server_lists_held(int32_t count, int32_t cap) { return count < 0 ? 0 : count > cap ? cap : count; }
// The same 32 bits taken as signed, so cells left of or above the origin compare correctly:
// 0xFFFFFFFF is -1.
static int32_t i32_at(const uint8_t* p) { return (int32_t)data_read_u32(p); }

// Chebyshev distance of two cells on the wrapping plane.
static int64_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Kept in 64 bits, since the magnitude of INT32_MIN does not fit an int32_t. Offsets of 3 and -7
  // give a distance of 7.
  int64_t dx = wg_abs64(wg_sub(ax, bx)), dy = wg_abs64(wg_sub(ay, by));
  return dx > dy ? dx : dy;
}

// ---- cell kinds and flags ----------------------------------------------------------------------

static int32_t grid_kind(const ServerGrid& g, int32_t x, int32_t y) {
  // 0 means "no kind here", so the caller goes on to its next source.
  if (!g.received) return 0;
  // Subtracted in 64 bits so that cells at opposite ends of the range cannot overflow into the
  // grid. Unlike chebyshev, this does not wrap.
  int64_t i = (int64_t)x - g.x, j = (int64_t)y - g.y;
  if (i < 0 || j < 0 || i >= SERVER_GRID_SIDE || j >= SERVER_GRID_SIDE) return 0;
  return g.kinds[j * SERVER_GRID_SIDE + i];
}

// The sources are asked in a fixed order and the first nonzero kind wins: grid B, list B, grid A,
// list A, then the marker entries. Reordering them changes the answer on cells that several
// sources cover.
int32_t world_server_cell_kind(int32_t x, int32_t y) {
  if (!online_mode) return 0;
  int32_t k = grid_kind(server_grid_b, x, y);
  if (!k) k = world_index_cell_list_kind(1, x, y);
  if (!k) k = grid_kind(server_grid_a, x, y);
  if (!k) k = world_index_cell_list_kind(0, x, y);
  if (k) return k;
  int32_t n = server_lists_held(world_marker_entry_count, WORLD_MARKER_ENTRIES_MAX);
  for (int32_t i = 0; i < n; i++) {
    const ServerMarkerEntry& m = world_marker_entries[i];
    // Only entries with bit 1 of value count. The low three bits of kind plus one give 1 to 8, so
    // a kind of 0 still differs from "none"; a kind of 9 gives 2.
    if (m.x == x && m.y == y && (m.value & 2)) return (m.kind & 7) + 1;
  }
  return 0;
}

int32_t world_is_flagged_marker(int32_t x, int32_t y) {
  if (!online_mode) return 0;
  int32_t n = server_lists_held(world_marker_entry_count, WORLD_MARKER_ENTRIES_MAX);
  // The flagged entries come first; the first unflagged one ends them.
  for (int32_t i = 0; i < n && (world_marker_entries[i].value & 1); i++) {
    if (world_marker_entries[i].x == x && world_marker_entries[i].y == y) return 1;
  }
  return 0;
}

bool world_server_site_of_kind(int32_t k, int32_t* x, int32_t* y) {
  int32_t n = server_lists_held(world_marker_entry_count, WORLD_MARKER_ENTRIES_MAX);
  // Runs over the whole list and skips unflagged entries, so unlike world_is_flagged_marker it
  // does not depend on the flagged ones coming first. The first match in list order wins, and x
  // and y are left untouched when there is none.
  for (int32_t i = 0; i < n; i++) {
    const ServerMarkerEntry& m = world_marker_entries[i];
    if (!(m.value & 1) || m.kind != k || world_is_own_id(world_cell_owner(m.x, m.y))) continue;
    *x = m.x;
    *y = m.y;
    return true;
  }
  return false;
}

static int32_t cell_index(const WorldCellXY* list, int32_t count, int32_t cap, int32_t x, int32_t y) {
  int32_t n = server_lists_held(count, cap);
  for (int32_t i = 0; i < n; i++) {
    if (list[i].x == x && list[i].y == y) return i;
  }
  return -1;
}

int32_t world_is_server_marked_cell(int32_t x, int32_t y) {
  if (!online_mode) return 0;
  return cell_index(world_marked_cells, world_marked_cell_count, WORLD_MARKED_CELLS_MAX, x, y) >= 0;
}

void world_unmark_server_cell(int32_t x, int32_t y) {
  int32_t i = cell_index(world_marked_cells, world_marked_cell_count, WORLD_MARKED_CELLS_MAX, x, y);
  if (i < 0) return;
  // Taken from the held count, as cell_index does, so a found i guarantees last >= 0. When i is
  // itself the last entry it is copied onto itself and simply drops off the end.
  int32_t last = server_lists_held(world_marked_cell_count, WORLD_MARKED_CELLS_MAX) - 1;
  world_marked_cells[i] = world_marked_cells[last];  // the order of the list is not kept
  world_marked_cell_count = last;
}

int32_t world_in_server_cell_lists(int32_t x, int32_t y) { return world_index_side_cell(x, y) ? 1 : 0; }

// Needs all three: online, a status received, and its managed field set. Until a status arrives
// the answer is 0.
int32_t world_server_managed() { return online_mode && world_status.received && world_status.managed ? 1 : 0; }

int32_t world_rules_value(int32_t n) {
  static const int32_t k_default[15] = {50, 40, 15, 10, 600, 50, 12, 3, 30, 1, 3, 2, 10, 0, 0};
  if (n < 0 || n > 15) return 0;
  int32_t v = data_rules[1482 + n];
  // A stored 0 stands for "use the default", except at n = 0, where it is returned as it is.
  // k_default starts at n = 1, hence the n - 1: a 0 at n = 5 gives k_default[4], 600.
  return v == 0 && n > 0 ? k_default[n - 1] : v;
}

// ---- server sites --------------------------------------------------------------------------

const ServerSite* world_server_site_at(int32_t x, int32_t y) {
  if (!online_mode) return nullptr;
  int32_t i = world_index_server_site(x, y);
  // Points into server_sites itself, not at a copy, so the caller must not hold it across a change
  // of the list.
  return i < 0 ? nullptr : &server_sites[i];
}

bool world_has_kind2_site(int32_t x, int32_t y) {
  const ServerSite* s = world_server_site_at(x, y);
  return s && s->kind == 2;
}

bool world_site_active_part(const ServerSite* s, int32_t* x, int32_t* y, int32_t* mark) {
  if (!online_mode || !s || (s->flags & 1)) return false;
  int32_t parts = server_lists_held(s->part_count, SERVER_SITE_PARTS);
  for (int32_t p = 0; p < parts; p++) {
    // The first part with a nonzero state is taken, the same choice sites_fresh makes for its part
    // blocks, so the two must stay in step. With no such part, the record's own cell is given and
    // mark is bit 3 of flags: flags of 8 give 1.
    if (!s->part_state[p]) continue;
    *x = wg_add(s->x, s->parts[p][0]);
    *y = wg_add(s->y, s->parts[p][1]);
    *mark = 0;
    return true;
  }
  *x = s->x;
  *y = s->y;
  *mark = (s->flags >> 3) & 1;
  return true;
}

const ServerSite* world_server_site_for_goal(int32_t type) {
  // Past this check the list has at least one entry, which the plain return of the first site
  // below relies on.
  if (!server_sites || server_site_count <= 0) return nullptr;
  if (type == 22) {
    for (int32_t i = 0; i < server_site_count; i++) {
      if (server_sites[i].timer_kind) return &server_sites[i];
    }
    return nullptr;
  }
  if (type != 17) return &server_sites[0];
  const ServerSite* best = nullptr;
  int32_t best_score = 0;
  for (int32_t i = 0; i < server_site_count; i++) {
    const ServerSite* s = &server_sites[i];
    // The lowest score wins. A site with bit 0 of flags clear pays 9 more, so a set one of level 5
    // (5) beats a clear one of level 1 (10), but a set one of level 12 loses to it.
    int32_t score = ((s->flags & 1) ? 0 : 9) + s->level;
    if (!best || score < best_score) {  // the first on ties
      best = s;
      best_score = score;
    }
  }
  return best;
}

// ---- captured sites ------------------------------------------------------------------------

int32_t world_captured_site_at(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_site_count, WORLD_SITES_MAX);
  for (int32_t i = 0; i < n; i++) {
    // A record starts with x at byte 0 and y at byte 4; enemy_site reads the owner at byte 8 and a
    // visibility bit in byte 36.
    if (i32_at(world_sites[i]) == x && i32_at(world_sites[i] + 4) == y) return i;
  }
  return -1;
}

static bool enemy_site(int32_t x, int32_t y, bool visible_only) {
  if (!online_mode) return false;
  int32_t i = world_captured_site_at(x, y);
  if (i < 0) return false;
  uint32_t owner = data_read_u32(world_sites[i] + 8);
  // A site with no owner (0) or held by the player is not an enemy's.
  if (owner == 0 || world_is_own_id(owner)) return false;
  if (visible_only && !(world_sites[i][36] & 1)) return false;
  // A record alone is not enough: the world must also still have a site on the cell.
  return world_site_exists(x, y);
}

int32_t world_enemy_site_at(int32_t x, int32_t y) { return enemy_site(x, y, false) ? 1 : 0; }
int32_t world_visible_site_at(int32_t x, int32_t y) { return enemy_site(x, y, true) ? 1 : 0; }

// ---- named (block) sites ------------------------------------------------------------------------

const uint8_t* world_block_record_at(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_named_site_count, WORLD_NAMED_SITES_MAX);
  for (int32_t i = 0; i < n; i++) {
    if (i32_at(world_named_sites[i]) == x && i32_at(world_named_sites[i] + 4) == y) return world_named_sites[i];
  }
  return nullptr;
}

bool world_is_block_cell(int32_t x, int32_t y) {
  // A block site's cell counts only while no record for it is in the named list; once one is
  // there, the cell answers false.
  return online_mode && world_is_block_site_cell(x, y) && !world_block_record_at(x, y);
}

// ---- objects, bases, offers and bonus entries ----------------------------------------------------

int32_t world_object_index_at(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_object_count, WORLD_OBJECTS_MAX);
  for (int32_t i = 0; i < n; i++) {
    // In an object's record x is at byte 4 and y at byte 8; the kind that world_object_name reads
    // is at byte 12.
    if (i32_at(world_objects[i] + 4) == x && i32_at(world_objects[i] + 8) == y) return i;
  }
  return -1;
}

const char16_t* world_object_kind_name(int32_t kind) {
  static const int32_t k_named[6] = {2115, 2116, 2342, 2343, 2344, 2345};
  if (kind >= 0 && kind < 6) return catalog_text[k_named[kind]];
  if (kind == 6) return data_text + WORLD_TEXT_OUTPOST;
  // Kinds 7 to 13 have consecutive texts: kind 9 gives entry 2120.
  if (kind >= 7 && kind <= 13) return catalog_text[2118 + kind - 7];
  return nullptr;
}

const char16_t* world_object_name(int32_t index) {
  // The -1 that world_object_index_at returns for an empty cell may be passed straight in and
  // gives an empty text, never null.
  if (index < 0 || index >= server_lists_held(world_object_count, WORLD_OBJECTS_MAX)) return u"";
  const char16_t* name = world_object_kind_name(world_objects[index][12]);
  return name ? name : u"";
}

int32_t world_base_index_at(int32_t x, int32_t y) {
  for (int32_t i = 0; i < OUTPOSTS_MAX; i++) {
    // The outposts are fixed slots without a count, so present must be tested before a slot's cell
    // means anything.
    if (outposts[i].present && outposts[i].x == x && outposts[i].y == y) return i;
  }
  return -1;
}

bool world_has_base_at(int32_t x, int32_t y) { return world_base_index_at(x, y) >= 0; }

int32_t world_base_kind_at(int32_t x, int32_t y) {
  int32_t i = world_base_index_at(x, y);
  // An own outpost settles the answer, even when the server's list also has an entry on the cell.
  if (i >= 0) return outposts[i].level;  // an own outpost's kind is its level
  int32_t n = server_lists_held(world_base_cell_count, WORLD_BASE_CELLS_MAX);
  for (int32_t j = 0; j < n; j++) {
    if (world_base_cells[j].x == x && world_base_cells[j].y == y) return world_base_cells[j].kind;
  }
  return 0;
}

int32_t world_site_state_index_at(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_offer_cell_count, WORLD_OFFER_CELLS_MAX);
  for (int32_t i = 0; i < n; i++) {
    if (world_offer_cells[i].x == x && world_offer_cells[i].y == y) return i;
  }
  return -1;
}

int32_t world_marker_index_at(int32_t x, int32_t y) {
  // The coordinates lie in two parallel arrays; if either is missing there is nothing to search.
  if (!cell_bonus_x || !cell_bonus_y) return -1;
  for (int32_t i = 0; i < cell_bonus_count; i++) {
    if (cell_bonus_x[i] == x && cell_bonus_y[i] == y) return i;
  }
  return -1;
}

// A record of the second site list covers the cell with its own cell or one of its parts.
static bool second_site_has(int32_t x, int32_t y) {
  int32_t n = server_lists_held(server_site2_count, SERVER_SITES2_MAX);
  for (int32_t i = 0; i < n; i++) {
    const ServerSite& s = server_sites2[i];
    if (s.x == x && s.y == y) return true;
    // A part covers its cell whatever its state, unlike in world_site_active_part. A site at (10,
    // 20) with a part at (1, -1) also covers (11, 19).
    int32_t parts = server_lists_held(s.part_count, SERVER_SITE_PARTS);
    for (int32_t p = 0; p < parts; p++) {
      if (wg_add(s.x, s.parts[p][0]) == x && wg_add(s.y, s.parts[p][1]) == y) return true;
    }
  }
  return false;
}

bool world_can_act_on_cell(int32_t x, int32_t y) {
  // The refusals come first: an unexplored or marked cell, an obstacle or water is turned down
  // before any permission below is looked at.
  if (!world_cell_explored(x, y) || world_is_server_marked_cell(x, y)) return false;
  int32_t cls = world_cell_class(x, y);
  if (cls == CELL_OBSTACLE || wgen_is_water(wgen_cell_terrain(x, y))) return false;
  // Cleared site ground and the player's own buildings are allowed here, before the area map, so
  // the map cannot refuse them.
  if (cls == CELL_SITE_GROUND && world_cell_cleared(x, y)) return true;
  if (cls == CELL_BUILDING && world_is_own_id(world_cell_owner(x, y))) return true;
  const WorldAreaMap& a = world_area_map;
  // Once an area map has been received it decides alone, and a cell outside it is refused. The
  // second site list is asked only without a map.
  if (a.received) {
    int64_t i = (int64_t)x - a.x, j = (int64_t)y - a.y;
    if (i < 0 || j < 0 || i >= WORLD_AREA_SIDE || j >= WORLD_AREA_SIDE) return false;
    // One bit per cell, row by row, lowest bit first: i = 10, j = 0 is bit 2 of byte 1.
    int64_t bit = i + j * WORLD_AREA_SIDE;
    return (a.bits[bit / 8] >> (i % 8)) & 1;
  }
  return second_site_has(x, y);
}

// ---- points of interest ----------------------------------------------------------------------

static int32_t poi_x(int32_t i) { return i32_at(world_pois[i]); }
static int32_t poi_y(int32_t i) { return i32_at(world_pois[i] + 4); }

int32_t world_poi_at(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_poi_count, WORLD_POIS_MAX);
  for (int32_t i = 0; i < n; i++) {
    if (poi_x(i) == x && poi_y(i) == y) return i;
  }
  return -1;
}

bool world_in_poi_radius(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_poi_count, WORLD_POIS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_pois[i];
    // Byte 9 is the radius and bit 0 of byte 11 lets the record count. The distance is the larger
    // axis, so a radius of 3 covers a square of 7 x 7 cells.
    if ((r[11] & 1) && chebyshev(x, y, poi_x(i), poi_y(i)) <= r[9]) return true;
  }
  return false;
}

int32_t world_poi_kind_near(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_poi_count, WORLD_POIS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_pois[i];
    // Bytes 8 and 10 must be set and the two low bits of byte 11 clear, so a record that counts
    // for world_in_poi_radius never counts here.
    if (!r[8] || !r[10] || (r[11] & 3)) continue;
    // Reaches two cells past the radius: a radius of 3 answers up to 5 cells away. The first
    // record in list order wins, not the nearest.
    if (chebyshev(x, y, poi_x(i), poi_y(i)) <= (int64_t)r[9] + 2) return r[10];
  }
  return 0;
}

bool world_nearest_poi(int32_t* x, int32_t* y) {
  int32_t n = server_lists_held(world_poi_count, WORLD_POIS_MAX);
  bool tutorial = profile_level() == 27;
  int64_t best = 0;
  int32_t found = -1;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_pois[i];
    if (tutorial && (!r[8] || (r[11] & 2))) continue;
    // A record with byte 8 set is put 1000 cells farther off, so one without it wins at 900 cells
    // against one with it at 5 (1005). In the tutorial every candidate has the byte set, so the
    // order is by distance alone.
    int64_t d = chebyshev(ship_cell_x, ship_cell_y, poi_x(i), poi_y(i)) + (r[8] ? 1000 : 0);
    if (found < 0 || d < best) {
      found = i;
      best = d;
    }
  }
  if (found < 0) return false;
  *x = poi_x(found);
  *y = poi_y(found);
  return true;
}

bool world_point_cache_taken(int32_t x, int32_t y) {
  int32_t n = server_lists_held(server_pair_count, SERVER_PAIRS_MAX);
  for (int32_t i = 0; i < n; i++) {
    if ((int32_t)server_pairs[i].a == x && (int32_t)server_pairs[i].b == y) return true;
  }
  return false;
}

// ---- players ---------------------------------------------------------------------------------

static uint32_t ship_id(int32_t i) { return data_read_u32(world_ships[i]); }

const uint8_t* world_ship_at(int32_t x, int32_t y) {
  int32_t n = server_lists_held(world_ship_count, WORLD_SHIPS_MAX);
  for (int32_t i = 0; i < n; i++) {
    // In a ship's record the id is at byte 0, x at byte 4 and y at byte 8. The result points into
    // world_ships.
    if (i32_at(world_ships[i] + 4) == x && i32_at(world_ships[i] + 8) == y) return world_ships[i];
  }
  return nullptr;
}

int32_t world_ship_on_cell(int32_t x, int32_t y) { return world_ship_at(x, y) ? 1 : 0; }

int32_t world_ship_cell_of(uint32_t id, int32_t* x, int32_t* y) {
  int32_t n = server_lists_held(world_ship_count, WORLD_SHIPS_MAX);
  for (int32_t i = 0; i < n; i++) {
    // The outputs are written only for a matching id; on 0 the caller's values stand.
    if (ship_id(i) != id) continue;
    *x = i32_at(world_ships[i] + 4);
    *y = i32_at(world_ships[i] + 8);
    return 1;
  }
  return 0;
}

int32_t world_ship_record_at(int32_t x, int32_t y, uint8_t* summary, uint32_t* id, const char16_t** name) {
  // The name is copied out of the record: a record's nick need not lie on a 2-byte boundary.
  static char16_t s_name[WORLD_SHIP_NICK_UNITS + 1];
  const uint8_t* r = world_ship_at(x, y);
  if (!r) return 0;
  // The caller's buffer must hold WORLD_SQUAD_SUMMARY_BYTES. With no ship on the cell none of the
  // outputs is touched.
  std::memcpy(summary, r + WORLD_SHIP_SUMMARY, WORLD_SQUAD_SUMMARY_BYTES);
  *id = data_read_u32(r);
  // Each unit is put together low byte first: 0x41, 0x00 gives 0x0041. The buffer is static, so
  // the next successful call overwrites the name handed out by this one.
  for (int32_t k = 0; k < WORLD_SHIP_NICK_UNITS; k++) s_name[k] = (char16_t)(r[12 + 2 * k] | r[13 + 2 * k] << 8);
  s_name[WORLD_SHIP_NICK_UNITS] = 0;
  *name = s_name;
  return 1;
}

bool world_is_reserved_id(uint32_t id) { return (id >> 24) == 0xF1u; }

bool world_is_friend(uint32_t id) {
  int32_t n = server_lists_held(world_contact_count, WORLD_CONTACTS_MAX);
  for (int32_t i = 0; i < n; i++) {
    // The id starts at byte 1, after a type byte; only entries of type 0 are friends.
    if (world_contacts[i][0] == 0 && data_read_u32(world_contacts[i] + 1) == id) return true;
  }
  return false;
}

bool world_is_group_member(uint32_t id) {
  int32_t n = server_lists_held(world_party_count, WORLD_PARTY_MAX);
  for (int32_t i = 0; i < n; i++) {
    if (data_read_u32(world_party[i]) == id) return true;
  }
  return false;
}

int32_t world_player_kind(uint32_t id) {
  // The order sets the rank: a non-player is 3 whatever the lists say, and a player who is both
  // group member and friend is 2.
  if (id >= WORLD_NON_PLAYER_ID) return 3;
  if (world_is_group_member(id)) return 2;
  return world_is_friend(id) ? 1 : 0;
}

int32_t world_membership_bonus_byte(int32_t) { return 0; }

// The motion offset of ship i (0 when its motion entry belongs to another ship).
static void ship_offset(int32_t i, float* ox, float* oy) {
  const WorldShipMotion& m = world_ship_motion[i];
  // Ships and motions are matched by index, so the id confirms the pair. Without the test for 0, a
  // blank motion entry would match a ship whose id reads 0.
  bool own = m.id != 0 && (uint32_t)m.id == ship_id(i);
  *ox = own ? m.offset_x : 0.0f;
  *oy = own ? m.offset_y : 0.0f;
}

// The position of ship i relative to the own airship's, both with their offsets, in cells.
static void ship_delta(int32_t i, float* dx, float* dy) {
  // The cells are subtracted as integers before the conversion below, because a float cannot hold
  // every large coordinate exactly; the small difference survives.
  float ox, oy;
  ship_offset(i, &ox, &oy);
  *dx = (float)wg_sub(i32_at(world_ships[i] + 4), ship_cell_x) + ox - ship_offset_x;
  *dy = (float)wg_sub(i32_at(world_ships[i] + 8), ship_cell_y) + oy - ship_offset_y;
}

static float ship_distance(int32_t i) {
  float dx, dy;
  ship_delta(i, &dx, &dy);
  // Straight-line distance, so sight is round, while the points of interest use squares.
  return math_sqrt(dx * dx + dy * dy);
}

float world_ship_visibility(int32_t i) {
  if (i < 0 || i >= server_lists_held(world_ship_count, WORLD_SHIPS_MAX)) return 0.0f;
  uint32_t id = ship_id(i);
  if (id < WORLD_NON_PLAYER_ID && (world_is_friend(id) || world_is_group_member(id))) return 1.0f;
  // Full up to the sight radius, then fading out over one cell: with a radius of 5, a distance of
  // 5 gives 1, 5.5 gives 0.5 and 6 gives 0.
  return math_clamp((float)world_sight_radius + 1.0f - ship_distance(i), 0.0f, 1.0f);
}

float world_ship_fade(int32_t i) {
  float v = world_ship_visibility(i);
  // Status bit 0x20 keeps a ship to its plain visibility, without the nearness added below.
  if (v >= 1.0f || (world_ship_status[i] & 0x20)) return v;
  if (!world_cell_explored(i32_at(world_ships[i] + 4), i32_at(world_ships[i] + 8))) return v;
  float dx, dy;
  ship_delta(i, &dx, &dy);
  // On explored ground a ship also shows by nearness on the larger axis: fully up to 7.5 cells,
  // half at 8, not at all from 8.5. The larger of the two values is returned, so this can only
  // raise the visibility.
  float near = math_clamp(8.5f - math_fmax(math_fabs(dx), math_fabs(dy)), 0.0f, 1.0f);
  return math_fmax(v, near);
}

void world_ship_scene_pos(int32_t i, float* sx, float* sz) {
  *sx = *sz = 0.0f;
  if (i < 0 || i >= server_lists_held(world_ship_count, WORLD_SHIPS_MAX)) return;
  world_cell_to_scene(wg_sub(i32_at(world_ships[i] + 4), ship_cell_x), wg_sub(i32_at(world_ships[i] + 8), ship_cell_y),
                      sx, sz);
  // Only the other ship's offset is added, at 1.5 scene units a cell: 0.5 moves it by 0.75. Unlike
  // ship_delta, the own airship's offset is not taken off here.
  float ox, oy;
  ship_offset(i, &ox, &oy);
  *sx += 1.5f * ox;
  *sz += 1.5f * oy;
}

float world_music_intensity() {
  float best = 0.0f;
  // Sight beyond 5 cells adds nothing: a radius of 8 gives a reach of 5.5, a radius of 3 gives
  // 3.5.
  float reach = (float)math_imin(world_sight_radius, 5) + 0.5f;
  int32_t n = server_lists_held(world_ship_count, WORLD_SHIPS_MAX);
  for (int32_t i = 0; i < n; i++) {
    uint32_t id = ship_id(i);
    // The own airship and ships with any status bit of 0x3D are passed over; bit 0x02 alone does
    // not exclude one.
    if (world_is_own_id(id) || (world_ship_status[i] & 0x3D)) continue;
    if (id < WORLD_NON_PLAYER_ID) {
      bool protect = world_ships[i][36] & 1;
      if (protect || world_is_friend(id) || world_is_group_member(id)) continue;
    } else if (world_event_default_flag) {
      // While this flag is set, non-player ships do not count at all.
      continue;
    }
    // The nearest counted ship sets the level, rising over three cells: with a reach of 5.5, a
    // ship at 5.5 gives 0, at 4 gives 0.5 and at 2.5 or less gives 1. Several ships do not add up.
    best = math_fmax(best, math_clamp((reach - ship_distance(i)) / 3.0f, 0.0f, 1.0f));
  }
  return best;
}
