// Other airships, captured sites and the server's cell layers: the handlers that copy the world
// update, the grids, the cell list, the site and event state lists, the snapshots, lanterns,
// markers and maps into the tables of net/server_tables.h, keeping the owned cells in step with
// the server and the other airships gliding between updates.
#include "net/world_lists.h"

#include <cstring>

#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "net/handlers.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/world_calls.h"
#include "world/server_index.h"
#include "world/server_lists.h"
#include "sound/sound.h"
#include "squad/roster.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/world.h"

uint8_t world_ships[WORLD_SHIPS_MAX][WORLD_SHIP_BYTES];
int32_t world_ship_count = 0;
uint8_t world_ship_status[WORLD_SHIPS_MAX];
WorldShipMotion world_ship_motion[WORLD_SHIPS_MAX];
uint8_t world_sites[WORLD_SITES_MAX][WORLD_SITE_BYTES];
int32_t world_site_count = 0;
uint16_t world_site_garrison[WORLD_SITES_MAX];
ServerMarker world_site_markers[SERVER_MARKERS_MAX];
int32_t world_site_marker_count = 0;
int32_t world_last_capture_x = 0, world_last_capture_y = 0;
float world_last_capture_time = 0.0f;
int32_t world_last_capture_set = 0;

ServerGrid server_grid_a;
ServerGrid server_grid_b;
ServerCell world_cell_list_a[WORLD_CELL_LIST_MAX];
int32_t world_cell_list_a_count = 0;
// The second cell-kind list: no message of this protocol fills it, so it stays empty.
ServerCell world_cell_list_b[WORLD_CELL_LIST_MAX];
int32_t world_cell_list_b_count = 0;

ServerSiteState server_site_states[SERVER_SITE_STATES_MAX];
int32_t server_site_state_count = 0;
int32_t server_site_states_updated = 0;
WorldEventState world_event_states[WORLD_EVENT_STATES_MAX];
int32_t world_event_state_count = 0;
uint8_t world_event_default_flag = 0;

uint32_t net_site_snapshot_item = 0;
uint32_t net_base_snapshot_value = 0;
uint8_t net_base_snapshot[BASE_SNAPSHOT_BLOCK];
int32_t net_base_snapshot_received = 0;

WorldLantern world_lanterns[WORLD_LANTERNS_MAX];
int32_t world_lantern_count = 0;
ServerMarkerEntry world_marker_entries[WORLD_MARKER_ENTRIES_MAX];
int32_t world_marker_entry_count = 0;
uint8_t world_marker_flags = 0;
WorldAreaMap world_area_map;
WorldRegionMap world_region_map;
float world_territory_timer = 0.0f;

enum {
  WORLD_UPDATE_HEAD = 7,
  LOST_CELL_RANGE = 7,      // the world update's complete list covers 15 x 15 cells around the airship
  MOTION_GLIDE_RANGE = 3,   // an airship that moved less than this keeps gliding from where it was drawn
  CELL_TAKEN_BYTES = 35,
  GRID_BYTES = 10827,
  SITE_SNAPSHOT_BYTES = 3428,
  BASE_SNAPSHOT_BYTES = 2080,
  AREA_MAP_BYTES_MSG = 2059,
  REGION_MAP_BYTES_MSG = 523,
};
static const float k_capture_protection_s = 15.0f;
static const float k_motion_offset_max = 2.0f;

// Chebyshev distance of two cells, without overflow for any coordinates.
static int64_t cell_distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = (int64_t)ax - bx, dy = (int64_t)ay - by;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

const uint8_t* net_site_snapshot_block() { return &squad_veteran_records[0][0]; }

void world_marker_remove(int32_t x, int32_t y) {
  for (int32_t i = 0; i < world_site_marker_count; i++) {
    if (world_site_markers[i].x != x || world_site_markers[i].y != y) continue;
    world_site_markers[i] = world_site_markers[--world_site_marker_count];
    return;
  }
}

// ---- MSG_WORLD_UPDATE (11) ----

// The new motion of one airship: from the previous table when it was there, so that it turns
// towards its new cell and glides from where it was drawn.
static WorldShipMotion ship_motion(const uint8_t* ship, const WorldShipMotion* old_table) {
  uint32_t id = msg_u32(ship, 0);
  WorldShipMotion m;
  m.id = (int32_t)id;
  m.x = msg_i32(ship, 4);
  m.y = msg_i32(ship, 8);
  m.offset_x = m.offset_y = 0.0f;
  m.heading = m.target_heading = (float)(id % 7u) * 0.9f;
  for (int32_t j = 0; j < WORLD_SHIPS_MAX; j++) {
    const WorldShipMotion& o = old_table[j];
    if (o.id == 0 || o.id != m.id) continue;
    m.heading = o.heading;
    m.target_heading = o.target_heading;
    int64_t dx = (int64_t)m.x - o.x, dy = (int64_t)m.y - o.y;
    if (dx != 0 || dy != 0) m.target_heading = math_atan2((float)dx, (float)dy);
    if (dx > -MOTION_GLIDE_RANGE && dx < MOTION_GLIDE_RANGE && dy > -MOTION_GLIDE_RANGE && dy < MOTION_GLIDE_RANGE) {
      m.offset_x = math_clamp((float)-dx + o.offset_x, -k_motion_offset_max, k_motion_offset_max);
      m.offset_y = math_clamp((float)-dy + o.offset_y, -k_motion_offset_max, k_motion_offset_max);
    }
    break;
  }
  return m;
}

static bool site_listed_at(int32_t x, int32_t y) {
  for (int32_t i = 0; i < world_site_count; i++)
    if (msg_i32(world_sites[i], 0) == x && msg_i32(world_sites[i], 4) == y) return true;
  return false;
}

// With a complete list (fewer than 40 sites), a building cell of the player near the airship that
// the server no longer lists as captured has been lost, unless it was captured a moment ago.
static void lose_unlisted_cells() {
  if (world_cell_count == 0) return;  // no cell is owned at all
  for (int32_t dy = -LOST_CELL_RANGE; dy <= LOST_CELL_RANGE; dy++) {
    for (int32_t dx = -LOST_CELL_RANGE; dx <= LOST_CELL_RANGE; dx++) {
      int64_t x64 = (int64_t)ship_cell_x + dx, y64 = (int64_t)ship_cell_y + dy;
      if (x64 < INT32_MIN || x64 > INT32_MAX || y64 < INT32_MIN || y64 > INT32_MAX) continue;
      int32_t x = (int32_t)x64, y = (int32_t)y64;
      OwnedCell* c = world_cell_record(x, y, 0);
      if (!c || c->owner == 0 || !world_is_own_id(c->owner)) continue;
      if (world_cell_class(x, y) != 3 || site_listed_at(x, y)) continue;
      if (world_last_capture_set && x == world_last_capture_x && y == world_last_capture_y &&
          game_time - world_last_capture_time < k_capture_protection_s)
        continue;
      c->owner = 0;
    }
  }
}

static int32_t on_world_update(const uint8_t* m, int32_t len) {
  if (len < WORLD_UPDATE_HEAD) return 1;
  int32_t a = (int32_t)msg_u16(m, 3), b = (int32_t)msg_u16(m, 5);
  if (a > WORLD_SHIPS_MAX || b > WORLD_SITES_MAX) return 1;
  if (len != WORLD_UPDATE_HEAD + WORLD_SHIP_BYTES * a + WORLD_SITE_BYTES * b) return 1;

  // 1. and 5. The airships as received: the flags byte keeps only bit 0, the rest goes to the
  // status bytes; the nick ends at unit 11.
  for (int32_t i = 0; i < a; i++) {
    uint8_t* s = world_ships[i];
    std::memcpy(s, m + WORLD_UPDATE_HEAD + WORLD_SHIP_BYTES * i, WORLD_SHIP_BYTES);
    world_ship_status[i] = (uint8_t)(s[36] >> 1);
    s[36] &= 1;
    s[34] = s[35] = 0;
  }
  world_ship_count = a;

  // 2. Motion, built from the previous table, then replacing it.
  WorldShipMotion motion[WORLD_SHIPS_MAX] = {};
  for (int32_t i = 0; i < a; i++) motion[i] = ship_motion(world_ships[i], world_ship_motion);
  std::memcpy(world_ship_motion, motion, sizeof motion);

  // 3. and 5. The captured sites as received, their garrison word taken out of the nick.
  const uint8_t* sites = m + WORLD_UPDATE_HEAD + WORLD_SHIP_BYTES * a;
  for (int32_t j = 0; j < b; j++) {
    uint8_t* c = world_sites[j];
    std::memcpy(c, sites + WORLD_SITE_BYTES * j, WORLD_SITE_BYTES);
    world_site_garrison[j] = (uint16_t)msg_u16(c, 34);
    c[34] = c[35] = 0;
  }
  world_site_count = b;

  // 4. Markers: far ones survive, near ones are rebuilt from the sites.
  int32_t kept = 0;
  for (int32_t i = 0; i < world_site_marker_count; i++) {
    const ServerMarker& k = world_site_markers[i];
    if (cell_distance(k.x, k.y, ship_cell_x, ship_cell_y) > SERVER_MARKER_KEEP_RANGE) world_site_markers[kept++] = k;
  }
  world_site_marker_count = kept;
  for (int32_t j = 0; j < b; j++) {
    uint8_t* c = world_sites[j];
    int32_t x = msg_i32(c, 0), y = msg_i32(c, 4);
    uint8_t flags = c[36];
    if (flags >= 2 && flags <= 17 && world_server_cell_kind(x, y) == 0 && world_site_marker_count < SERVER_MARKERS_MAX)
      world_site_markers[world_site_marker_count++] = ServerMarker{x, y, (uint8_t)(flags >> 1)};
    c[36] = flags & 1;
  }

  // 6. Ownership follows the server.
  if (online_mode) {
    for (int32_t j = 0; j < b; j++) {
      OwnedCell* cell = world_cell_record(msg_i32(world_sites[j], 0), msg_i32(world_sites[j], 4), 1);
      if (cell) cell->owner = msg_u32(world_sites[j], 8);
    }
  }
  // 7. Lost cells, only from a complete list.
  if (online_mode && net_state == NET_ONLINE && b < WORLD_SITES_MAX) lose_unlisted_cells();
  return 1;
}

// ---- MSG_CELL_TAKEN_NOTICE (13) ----

static int32_t on_cell_taken(const uint8_t* m, int32_t len) {
  if (len != CELL_TAKEN_BYTES) return 1;
  int32_t x = msg_i32(m, 3), y = msg_i32(m, 7);
  char16_t nick[12];
  msg_copy_nick(nick, m + 11);
  OwnedCell* c = world_cell_record(x, y, 1);
  if (c) c->owner = 2;  // taken by another player
  MsgLine().server_text(m + 11, 11).add(net_cat(2181)).show();
  snd_tone(300.0f, 120.0f, 0.5f, 0.3f, WAVEFORM_SAW);
  return 1;
}

// ---- maps and chunk bits ----

static int32_t on_area_map(const uint8_t* m, int32_t len) {
  if (len != AREA_MAP_BYTES_MSG) return 1;
  world_area_map.x = msg_i32(m, 3);
  world_area_map.y = msg_i32(m, 7);
  std::memcpy(world_area_map.bits, m + 11, WORLD_AREA_MAP_BYTES);
  world_area_map.received = 1;
  world_territory_timer = -9.0f;
  return 1;
}

static int32_t on_region_map(const uint8_t* m, int32_t len) {
  if (len != REGION_MAP_BYTES_MSG) return 1;
  world_region_map.x = msg_i32(m, 3);
  world_region_map.y = msg_i32(m, 7);
  std::memcpy(world_region_map.bits, m + 11, WORLD_REGION_MAP_BYTES);
  world_region_map.received = 1;
  return 1;
}

static int32_t on_chunk_bits(const uint8_t* m, int32_t len) {
  if (len < 6) return 1;
  int32_t n = (int32_t)msg_u16(m, 4);
  if (len != 6 + 36 * n) return 1;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 6 + 36 * i;
    WorldExploreChunk* c = world_explore_find(msg_i16(e, 0), msg_i16(e, 2), 1);
    if (!c) continue;  // the explored map is full: this chunk stays as it was
    for (int32_t w = 0; w < 8; w++) c->bits[w] |= msg_u32(e, 4 + 4 * w);
  }
  return 1;
}

static int32_t on_markers(const uint8_t* m, int32_t len) {
  if (len < 5) return 1;
  int32_t n = m[4];
  if (n > WORLD_MARKER_ENTRIES_MAX || len != 5 + 10 * n) return 1;
  world_marker_flags = m[3];
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 5 + 10 * i;
    world_marker_entries[i] = ServerMarkerEntry{msg_i32(e, 0), msg_i32(e, 4), (uint8_t)(e[8] & 7), e[9]};
  }
  world_marker_entry_count = n;
  if (m[3] & 1) {
    ui_notify(net_cat(2122));
    snd_tone(520.0f, 1040.0f, 0.5f, 0.25f, WAVEFORM_SINE);
  }
  return 1;
}

int32_t net_on_world_list(const uint8_t* m, int32_t len) {
  switch (m[2]) {
    case 11: return on_world_update(m, len);
    case 13: return on_cell_taken(m, len);
    case 91: return on_region_map(m, len);
    case 112: return on_area_map(m, len);
    case 206: return on_chunk_bits(m, len);
    case 111: return on_markers(m, len);
    default: return 0;
  }
}

// ---- grids, the cell list and the cell bytes ----

int32_t net_on_server_grid(const uint8_t* m, int32_t len) {
  if (len != GRID_BYTES || (m[2] != 140 && m[2] != 142)) return 1;
  const uint8_t* kinds = m + 11;
  for (int32_t i = 0; i < SERVER_GRID_CELLS; i++)
    if (kinds[i] > 8) return 1;  // one bad cell drops the whole window
  ServerGrid& g = m[2] == 140 ? server_grid_a : server_grid_b;
  g.x = msg_i32(m, 3);
  g.y = msg_i32(m, 7);
  std::memcpy(g.kinds, kinds, SERVER_GRID_CELLS);
  g.received = 1;
  return 1;
}

int32_t net_on_cell_list(const uint8_t* m, int32_t len) {
  if (len < 4 || (len - 4) % 9 != 0) return 1;
  int32_t n = (len - 4) / 9;
  if (m[3]) world_cell_list_a_count = 0;
  for (int32_t i = 0; i < n && world_cell_list_a_count < WORLD_CELL_LIST_MAX; i++) {
    const uint8_t* e = m + 4 + 9 * i;
    if (e[8] < 1 || e[8] > 8) continue;
    world_cell_list_a[world_cell_list_a_count++] = ServerCell{msg_i32(e, 0), msg_i32(e, 4), e[8]};
  }
  world_server_lists_changed();
  return 1;
}

// The server site standing on a cell, among the current records.
static ServerSite* site_on_cell(int32_t x, int32_t y) {
  int32_t i = world_index_server_site(x, y);
  return i < 0 ? nullptr : &server_sites[i];
}

// 4 + 9n bytes. The 15-byte form the dispatcher also admits is read the same way: the flag byte
// and one entry; its last two bytes are not read.
int32_t net_on_cell_bytes(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = (len - 4) / 9;
  if (len != 15 && len != 4 + 9 * n) return 1;
  world_event_default_flag = m[3] & 1;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 4 + 9 * i;
    ServerSite* s = site_on_cell(msg_i32(e, 0), msg_i32(e, 4));
    if (s) s->client_byte = e[8];
  }
  return 1;
}

// ---- site and event state lists (214, 251, 136) ----

int32_t net_on_state_list(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  if (len != 4 + 14 * n) return 1;
  const uint8_t* e0 = m + 4;
  switch (m[2]) {
    case 214: {
      int32_t keep = n < SERVER_SITE_STATES_MAX ? n : SERVER_SITE_STATES_MAX;
      for (int32_t i = 0; i < keep; i++) {
        const uint8_t* e = e0 + 14 * i;
        server_site_states[i] = ServerSiteState{msg_u32(e, 0), msg_i32(e, 4), msg_i32(e, 8), e[12], e[13]};
      }
      server_site_state_count = keep;
      return 1;
    }
    case 251:
      server_site_states_updated = 1;
      for (int32_t i = 0; i < n; i++) {
        const uint8_t* e = e0 + 14 * i;
        uint32_t kind = msg_u32(e, 0);
        int32_t x = msg_i32(e, 4), y = msg_i32(e, 8);
        for (int32_t k = 0; k < server_site_state_count; k++) {
          ServerSiteState& s = server_site_states[k];
          if (s.kind != kind || s.x != x || s.y != y) continue;
          s.state = e[12];
          s.bonus = e[13];
        }
      }
      return 1;
    case 136:
      for (int32_t i = 0; i < n; i++) {
        const uint8_t* e = e0 + 14 * i;
        world_event_states[i] = WorldEventState{msg_u32(e, 0), msg_i32(e, 4), msg_i32(e, 8), e[12], e[13]};
      }
      world_event_state_count = n;
      return 1;
    default:
      return 0;
  }
}

// ---- snapshots and lanterns ----

int32_t net_on_site_snapshot(const uint8_t* m, int32_t len) {
  if (len != SITE_SNAPSHOT_BYTES) return 0;
  std::memcpy(squad_veteran_token, m + 4, 8);
  squad_veteran_seconds = msg_i32(m, 12);
  for (int32_t i = 0; i < 3; i++) squad_veteran_avail[i] = msg_i32(m, 16 + 4 * i);
  std::memcpy(squad_veteran_records, m + 36, SITE_SNAPSHOT_BLOCK);
  squad_veteran_received = 1;
  uint32_t item = msg_u32(m, 28);
  if (item) {
    // The item joins the result line while that line is still shown, and shows for 5 s.
    net_site_snapshot_item = item;
    char16_t* end = ui_result_text + UI_RESULT_MAX + 1;
    char16_t* p = ui_result_text;
    if (ui_result_time > 0.0f && ui_result_text[0]) {
      while (*p && p < end - 1) p++;
      p = wstr_copy_bounded(p, end, net_lang(33486));
    }
    p = wstr_copy_bounded(p, end, net_cat(2525));
    fmt_int_bounded(p, end, (int32_t)(item > 0x7FFFFFFFu ? 0x7FFFFFFFu : item));
    ui_result_time = 5.0f;
  }
  return 1;
}

int32_t net_on_base_snapshot(const uint8_t* m, int32_t len) {
  if (len != BASE_SNAPSHOT_BYTES) return 0;
  net_base_snapshot_value = msg_u32(m, 4);
  std::memcpy(net_base_snapshot, m + 8, BASE_SNAPSHOT_BLOCK);
  net_base_snapshot_received = 1;
  return 1;
}

int32_t net_on_lantern_list(const uint8_t* m, int32_t len) {
  if (len < 4) return 0;
  int32_t n = m[3];
  if (len != 4 + 8 * n) return 0;
  for (int32_t i = 0; i < n; i++) world_lanterns[i] = WorldLantern{msg_u32(m, 4 + 8 * i), msg_u32(m, 8 + 8 * i)};
  world_lantern_count = n;
  return 1;
}

// ---- the connection's life ----

void net_snapshots_clear() {
  std::memset(squad_veteran_records, 0, sizeof squad_veteran_records);
  squad_veteran_received = 0;
  net_site_snapshot_item = 0;
  std::memset(net_base_snapshot, 0, sizeof net_base_snapshot);
  net_base_snapshot_value = 0;
  net_base_snapshot_received = 0;
}

void net_world_lists_on_close() {
  world_event_state_count = 0;
  world_ship_count = 0;
}

void net_grids_clear() {
  server_grid_a.received = 0;
  server_grid_b.received = 0;
  world_cell_list_a_count = 0;
  world_server_lists_changed();
  server_site_states_updated = 0;
}

// ---- the veteran records the squad reads ----

int32_t net_veteran_stat_changes(int32_t row, int32_t* kind, double* changes) {
  if (!squad_veteran_received || row < 0 || row >= VETERAN_ROWS) return 0;
  const uint8_t* r = squad_veteran_records[row];
  *kind = msg_i32(r, 0);
  for (int32_t i = 0; i < 3; i++) {
    double v;
    std::memcpy(&v, r + 136 + 8 * i, 8);
    changes[i] = v == v ? v : 0.0;  // a NaN from the wire counts as 0
  }
  return 1;
}
