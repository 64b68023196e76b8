// Server sites, world objects and cell lists: the site array announced by MSG_ARRAY_SIZE and
// filled by MSG_WORLD_OBJECTS (whose site events feed the adviser's radio alerts), the bonus
// entries, the world objects and object list B, the timed notice, the side lists, the flag slots,
// the taken caches, the site offers and the object notices.
#include "net/server_lists.h"

#include <cstdlib>
#include <cstring>

#include "app/update.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/save_blocks.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/server_index.h"
#include "world/world.h"

ServerSite* server_sites = nullptr;
int32_t server_site_count = 0;
int32_t server_sites_present = 0;
float server_sites_time = 0.0f;
int32_t server_site_capacity = 0;
int32_t server_site_expected = 0;
int32_t server_site_to_come = -1;
int32_t* cell_bonus_x = nullptr;
int32_t* cell_bonus_y = nullptr;
int32_t* cell_bonus_level = nullptr;
int32_t* cell_bonus_percent = nullptr;
int32_t cell_bonus_count = 0;
WorldCellXY world_marked_cells[WORLD_MARKED_CELLS_MAX];
int32_t world_marked_cell_count = 0;
ServerPendingItem server_pending_items[SERVER_PENDING_ITEMS_MAX];
int32_t server_pending_item_count = 0;
ServerSite server_sites2[SERVER_SITES2_MAX];
int32_t server_site2_count = 0;
uint8_t world_objects[WORLD_OBJECTS_MAX][WORLD_OBJECT_BYTES];
int32_t world_object_count = 0;
float world_objects_time = 0.0f;
int32_t world_objects_own_sum = 0;
uint8_t world_objects_b[WORLD_OBJECTS_B_MAX][WORLD_OBJECT_B_BYTES];
int32_t world_object_b_count = 0;
WorldCellXY world_side_cells[2][WORLD_SIDE_CELLS_MAX];
int32_t world_side_cell_count[2] = {0, 0};
ServerPair server_pairs[SERVER_PAIRS_MAX];
int32_t server_pair_count = 0;
WorldOfferCell world_offer_cells[WORLD_OFFER_CELLS_MAX];
int32_t world_offer_cell_count = 0;
SiteFlagSlot site_flag_slots[SITE_FLAG_SLOTS];
WorldCellXY site_flag_candidates[SITE_FLAG_CANDIDATES];
int32_t site_flag_candidate_count = 0;
SiteFlagAnswer site_flag_answer;
RadioAlert radio_alerts[RADIO_ALERTS_MAX];
int32_t radio_alert_count = 0;
NetTimedNotice net_timed_notice = {0, u"", 0.0f, 0.0f, 0};

const int16_t net_timed_notice_slots[8] = {0, 2228, 2229, 2230, 2231, 2260, 2261, 2262};
const int16_t net_object_reason_slots[9] = {0, 2153, 2378, 2379, 2380, 2381, 2497, 2498, 2499};

// The staging part the list being received fills, and how many records it holds.
static ServerSite* staging = nullptr;
static int32_t staged = 0;

enum {
  ARRAY_SIZE_BYTES = 11,
  ARRAY_SIZE_MAX = 1000000,  // what the server may announce at most
  TIMED_NOTICE_BYTES = 16,
  SITE_FLAGS_BYTES = 40,
  OBJECT_NOTICE_BYTES = 16,
  WORLD_OBJECT_KIND_MAX = 5,
  OFFER_KIND_MAX = 7,
};

void net_push_alert(int32_t kind, int32_t byte, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (radio_alert_count >= RADIO_ALERTS_MAX) {
    std::memmove(radio_alerts, radio_alerts + 1, sizeof(RadioAlert) * (RADIO_ALERTS_MAX - 1));
    radio_alert_count = RADIO_ALERTS_MAX - 1;
  }
  radio_alerts[radio_alert_count++] = RadioAlert{kind, byte, x1, y1, x2, y2};
}

// ---- the site array ----

int32_t net_grow_sites(int32_t n) {
  if (n < 0 || n > SERVER_SITES_MAX) return 0;
  if (n <= server_site_capacity) return 1;
  int64_t want = 2 * (int64_t)server_site_capacity + 256;
  int32_t cap = (int32_t)(want > n ? want : n);
  if (cap > SERVER_SITES_MAX) cap = SERVER_SITES_MAX;
  ServerSite* cur = (ServerSite*)std::calloc((size_t)cap, sizeof(ServerSite));
  ServerSite* stg = (ServerSite*)std::calloc((size_t)cap, sizeof(ServerSite));
  int32_t* arrays[4];
  bool ok = cur && stg;
  for (int32_t k = 0; k < 4; k++) {
    arrays[k] = (int32_t*)std::calloc((size_t)cap, sizeof(int32_t));
    ok = ok && arrays[k];
  }
  if (!ok) {
    std::free(cur);
    std::free(stg);
    for (int32_t* a : arrays) std::free(a);
    return 0;
  }
  int32_t* old[4] = {cell_bonus_x, cell_bonus_y, cell_bonus_level, cell_bonus_percent};
  if (server_site_capacity > 0) {
    std::memcpy(cur, server_sites, sizeof(ServerSite) * (size_t)server_site_capacity);
    std::memcpy(stg, staging, sizeof(ServerSite) * (size_t)server_site_capacity);
    for (int32_t k = 0; k < 4; k++) std::memcpy(arrays[k], old[k], sizeof(int32_t) * (size_t)server_site_capacity);
  }
  std::free(server_sites);
  std::free(staging);
  for (int32_t* a : old) std::free(a);
  server_sites = cur;
  staging = stg;
  cell_bonus_x = arrays[0];
  cell_bonus_y = arrays[1];
  cell_bonus_level = arrays[2];
  cell_bonus_percent = arrays[3];
  server_site_capacity = cap;
  world_server_lists_changed();
  return 1;
}

// The staged list becomes the current one; the airship base's sites list gets its first records.
static void take_staged_list() {
  int32_t n = server_site_expected;
  if (n > 0) std::memcpy(server_sites, staging, sizeof(ServerSite) * (size_t)n);
  server_site_count = n;
  world_server_lists_changed();
  cell_bonus_count = 0;
  int32_t shown = n < BASE_SITES_MAX ? n : BASE_SITES_MAX;
  for (int32_t i = 0; i < shown; i++) std::memcpy(base_site_records[i], &server_sites[i], BASE_SITE_RECORD_BYTES);
  base_site_count = shown;
  staged = 0;
  server_site_to_come = -1;
}

static int32_t on_array_size(const uint8_t* m, int32_t len) {
  if (len != ARRAY_SIZE_BYTES) return 1;
  uint32_t n = msg_u32(m, 3), to_come = msg_u32(m, 7);
  if (n > ARRAY_SIZE_MAX || to_come > n) return 1;
  if (!net_grow_sites((int32_t)n)) return 1;  // beyond what the readers can use, or no memory
  // The next records go after the ones already received.
  server_site_expected = (int32_t)n;
  server_site_to_come = (int32_t)to_come;
  staged = (int32_t)(n - to_come);
  if (to_come == 0) take_staged_list();
  return 1;
}


static int32_t on_array_entries(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t h = m[3];
  if (len != 10 * h + 4) return 1;
  if (!net_grow_sites(cell_bonus_count + h)) return 1;
  for (int32_t i = 0; i < h; i++) {
    const uint8_t* e = m + 4 + 10 * i;
    int32_t x = msg_i32(e, 0), y = msg_i32(e, 4);
    int32_t k = world_marker_index_at(x, y);
    if (k < 0) {
      k = cell_bonus_count++;
      cell_bonus_x[k] = x;
      cell_bonus_y[k] = y;
    }
    cell_bonus_level[k] = e[8];
    cell_bonus_percent[k] = e[9];
  }
  return 1;
}

// ---- MSG_WORLD_OBJECTS (92) ----

static ServerSite* current_site_at(int32_t x, int32_t y) {
  int32_t i = world_index_server_site(x, y);
  return i < 0 ? nullptr : &server_sites[i];
}

static void read_site(ServerSite* s, const uint8_t* r) {
  std::memset(s, 0, sizeof *s);
  s->x = msg_i32(r, 0);
  s->y = msg_i32(r, 4);
  s->kind = r[8];
  s->flags = r[9];
  s->value = (uint16_t)msg_u16(r, 10);
  s->timer_kind = r[12];
  s->level = r[13];
  s->part_count = r[14];
  for (int32_t k = 0; k < s->part_count; k++) {
    s->parts[k][0] = (int8_t)r[15 + 3 * k];
    s->parts[k][1] = (int8_t)r[16 + 3 * k];
    s->part_state[k] = r[17 + 3 * k];
  }
}

// The alerts of a record against the current record of its cell.
static void compare_site(ServerSite* s) {
  ServerSite* old = current_site_at(s->x, s->y);
  if (!old) return;
  if ((s->flags & 0x10) && !(old->flags & 0x10)) {
    int32_t ax = s->x, ay = s->y;
    for (int32_t i = 0; i < world_marked_cell_count; i++) {
      int64_t dx = (int64_t)world_marked_cells[i].x - s->x, dy = (int64_t)world_marked_cells[i].y - s->y;
      if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) {
        ax = world_marked_cells[i].x;
        ay = world_marked_cells[i].y;
        break;
      }
    }
    net_push_alert(0, s->kind, s->x, s->y, ax, ay);
  }
  if ((old->flags & 1) && !(s->flags & 1)) {
    int32_t ax = s->x, ay = s->y;
    for (int32_t k = 0; k < s->part_count; k++) {
      if (!s->part_state[k]) continue;
      ax = (int32_t)((int64_t)s->x + s->parts[k][0]);
      ay = (int32_t)((int64_t)s->y + s->parts[k][1]);
      break;
    }
    net_push_alert(1, s->kind, s->x, s->y, ax, ay);
  }
  s->client_byte = old->client_byte;
}

// The site event, answered now: the land around its cell is built, or the answer needs none.
static void apply_site_event(int32_t h, int32_t x, int32_t y) {
  if (h >= 3 && h <= 5) {
    net_push_alert(h + 1, h - 3, x, y, x, y);
  } else if (h == 15) {
    server_pending_item_count = 0;
  } else if (h >= 16 && h <= 31) {
    if (server_pending_item_count < SERVER_PENDING_ITEMS_MAX)
      server_pending_items[server_pending_item_count++] = ServerPendingItem{x, y, h - 16};
  } else if (h == 1 || h == 2 || h == 7 || h == 8) {
    // The status of the site: a current record of the cell gives it; only without one is the
    // world's own content asked (a site standing there, else the building), since for a cell far
    // from the airship that first builds its terrain, tens of milliseconds a region.
    int32_t e;
    if (const ServerSite* s = current_site_at(x, y)) {
      e = s->kind;
    } else if (world_site_exists(x, y)) {
      e = 2;
    } else {
      int32_t b = world_building_kind(x, y);
      e = b == 1 ? 1 : b == 7 ? 3 : 0;
    }
    // Only a lost or a taken site changes who owns the cell: the class is asked for those alone.
    bool building = (h == 2 || h == 7) && e != 2 && world_cell_class(x, y) == 3;
    if (h == 1 || h == 2) net_push_alert(h == 1 ? 2 : 3, e, x, y, x, y);
    if (h == 2 && building) {
      OwnedCell* c = world_cell_record(x, y, 0);
      if (c) c->owner = 0;
      world_marker_remove(x, y);
    }
    if (h == 7 || h == 8) {
      MsgLine().add(net_lang(h == 7 ? 55446 : 55500)).add(net_cat(857 + (e & 3))).add(u" [").num(x).add(u", ").num(y)
          .add(u"]").show();
    }
    if (h == 7 && building) {
      OwnedCell* c = world_cell_record(x, y, 1);
      if (c) c->owner = account_id;
      world_block_upload_pending = 1;
    }
  }
}

// ---- site events waiting for the land around their cell ----
// A status event (kinds 1, 2, 7, 8) about a cell without a current record asks the world what
// stands there, which for a cell the world has not built means building its region first: tens
// of milliseconds a cell, and a message may carry 255 events. Such an event waits here instead,
// its cell asked of the generation scheduler, and is answered once the land around it is built
// (net_site_events_step, every frame). The events behind a waiting one wait too, so that the
// alerts and notices keep the server's order.
enum { SITE_EVENTS_WAITING_MAX = 4096, SITE_EVENTS_APPLIED_PER_FRAME = 64 };
struct WaitingSiteEvent {
  int32_t kind, x, y;
};
static WaitingSiteEvent s_waiting[SITE_EVENTS_WAITING_MAX];
static int32_t s_waiting_first = 0, s_waiting_count = 0;

static bool needs_land(int32_t h, int32_t x, int32_t y) {
  return (h == 1 || h == 2 || h == 7 || h == 8) && !current_site_at(x, y) && !wgen_cell_ready(x, y);
}

static void site_event(int32_t h, int32_t x, int32_t y) {
  if (s_waiting_count == 0 && !needs_land(h, x, y)) {
    apply_site_event(h, x, y);
    return;
  }
  // A full queue drops the event: thousands of far events unanswered mean a server that says
  // more than the world can build, and the frame must not pay for it.
  if (s_waiting_count >= SITE_EVENTS_WAITING_MAX) return;
  s_waiting[(s_waiting_first + s_waiting_count) % SITE_EVENTS_WAITING_MAX] = WaitingSiteEvent{h, x, y};
  s_waiting_count++;
  if (needs_land(h, x, y)) wgen_request_cell(x, y);
}

int32_t net_site_events_waiting() { return s_waiting_count; }

void net_site_events_step() {
  for (int32_t n = 0; n < SITE_EVENTS_APPLIED_PER_FRAME && s_waiting_count > 0; n++) {
    const WaitingSiteEvent e = s_waiting[s_waiting_first];
    if (needs_land(e.kind, e.x, e.y)) {
      wgen_request_cell(e.x, e.y);
      return;
    }
    s_waiting_first = (s_waiting_first + 1) % SITE_EVENTS_WAITING_MAX;
    s_waiting_count--;
    apply_site_event(e.kind, e.x, e.y);
  }
}

static int32_t on_world_objects(const uint8_t* m, int32_t len) {
  if (len < 6) return 1;
  int32_t r = m[3], mc = m[4], f = m[5];
  if (mc > WORLD_MARKED_CELLS_MAX) return 1;
  int32_t at = 6;
  for (int32_t i = 0; i < r; i++) {
    if (at + SERVER_SITE_WIRE_HEAD > len) return 1;
    int32_t p = m[at + 14];
    if (p > SERVER_SITE_PARTS || m[at + 8] > 3 || at + SERVER_SITE_WIRE_HEAD + 3 * p > len) return 1;
    at += SERVER_SITE_WIRE_HEAD + 3 * p;
  }
  if (len != at + 8 * mc + 9 * f) return 1;
  // The records go after the ones already received; more than the list still expects, or records
  // without an announced list, are refused with the whole message.
  if (r > 0 && (server_site_to_come < r || staged + r > server_site_capacity)) return 1;

  // 1. The marked cells.
  for (int32_t i = 0; i < mc; i++) world_marked_cells[i] = WorldCellXY{msg_i32(m, at + 8 * i), msg_i32(m, at + 4 + 8 * i)};
  world_marked_cell_count = mc;
  // 2. and 4. The records, compared with the current list, into the staging part.
  at = 6;
  for (int32_t i = 0; i < r; i++) {
    ServerSite* s = &staging[staged + i];
    read_site(s, m + at);
    if (server_sites_present) compare_site(s);
    at += SERVER_SITE_WIRE_HEAD + 3 * s->part_count;
  }
  staged += r;
  if (r > 0) server_site_to_come -= r;
  // 3. The site events.
  const uint8_t* ev = m + at + 8 * mc;
  for (int32_t i = 0; i < f; i++) site_event(ev[9 * i], msg_i32(ev, 9 * i + 1), msg_i32(ev, 9 * i + 5));
  server_sites_time = game_time;
  server_sites_present = 1;
  return 1;
}

// ---- small lists ----

static int32_t on_pair_list(const uint8_t* m, int32_t len) {
  if (len < 5) return 1;
  int32_t n = (int32_t)msg_u16(m, 3);
  if (n > SERVER_PAIRS_MAX || len != 8 * n + 5) return 1;
  for (int32_t i = 0; i < n; i++) server_pairs[i] = ServerPair{msg_u32(m, 5 + 8 * i), msg_u32(m, 9 + 8 * i)};
  server_pair_count = n;
  return 1;
}

static int32_t on_world_entries(const uint8_t* m, int32_t len) {
  if (len < 5) return 1;
  int32_t n = m[3];
  if (n > WORLD_OBJECTS_MAX || len != WORLD_OBJECT_BYTES * n + 5) return 1;
  for (int32_t i = 0; i < n; i++)
    if (m[17 + WORLD_OBJECT_BYTES * i] > WORLD_OBJECT_KIND_MAX) return 1;
  std::memcpy(world_objects, m + 5, (size_t)(WORLD_OBJECT_BYTES * n));
  world_object_count = n;
  world_objects_time = game_time - 6.0f;
  int32_t cap = data_rules[1392] > 1 ? data_rules[1392] : 1;
  int64_t sum = 0;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_objects[i];
    if (msg_u32(r, 0) != account_id) continue;
    if (r[12] == 4) {
      int32_t level = r[13] < cap ? r[13] : cap;
      sum += (int64_t)(level - 1 > 0 ? level - 1 : 0) * data_rules[1393];
    }
    OwnedCell* c = world_cell_record(msg_i32(r, 4), msg_i32(r, 8), 1);
    if (!c) continue;
    c->explored = 1;
    if (r[15]) c->cleared = 1;
  }
  world_objects_own_sum = (int32_t)(sum > 0x7FFFFFFF ? 0x7FFFFFFF : sum < -0x7FFFFFFF ? -0x7FFFFFFF : sum);
  if (m[4]) ui_notify(net_cat(2117));
  return 1;
}

static int32_t on_entry20_list(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  if (n > WORLD_OBJECTS_B_MAX || len != WORLD_OBJECT_B_BYTES * n + 4) return 1;
  std::memcpy(world_objects_b, m + 4, (size_t)(WORLD_OBJECT_B_BYTES * n));
  world_object_b_count = n;
  return 1;
}

static int32_t on_timed_notice(const uint8_t* m, int32_t len) {
  if (len != TIMED_NOTICE_BYTES) return 1;
  int32_t code = m[3];
  if (code < 1 || code > 7) return 1;
  const char16_t* text = net_cat(net_timed_notice_slots[code]);
  ui_notify(text);
  if (code != 1 && code < 5) return 1;
  NetTimedNotice& t = net_timed_notice;
  t.code = code;
  t.text = text;
  t.timed = 1;
  if (game_time >= t.end) t.start = game_time;  // a state still running keeps its start
  ship_dest_x = ship_cell_x;
  ship_dest_y = ship_cell_y;
  ship_dest_set = 0;
  world_substate = 0;
  t.end = game_time + (float)msg_u16(m, 12);
  return 1;
}

static int32_t on_side_list(const uint8_t* m, int32_t len) {
  if (len < 4 || (len - 4) % 8 != 0) return 1;
  int32_t n = (len - 4) / 8, side = m[3];
  if (side > 1 || n > WORLD_SIDE_CELLS_MAX) return 1;
  for (int32_t i = 0; i < n; i++) world_side_cells[side][i] = WorldCellXY{msg_i32(m, 4 + 8 * i), msg_i32(m, 8 + 8 * i)};
  world_side_cell_count[side] = n;
  world_server_lists_changed();
  return 1;
}

void net_site_flags_add_candidate(int32_t x, int32_t y) {
  for (int32_t i = 0; i < site_flag_candidate_count; i++)
    if (site_flag_candidates[i].x == x && site_flag_candidates[i].y == y) return;
  if (site_flag_candidate_count < SITE_FLAG_CANDIDATES) site_flag_candidates[site_flag_candidate_count++] = WorldCellXY{x, y};
}

static int32_t on_site_flags(const uint8_t* m, int32_t len) {
  if (len != SITE_FLAGS_BYTES) return 1;
  int32_t x = msg_i32(m, 4), y = msg_i32(m, 8);
  for (int32_t i = 0; i < site_flag_candidate_count; i++) {
    if (site_flag_candidates[i].x != x || site_flag_candidates[i].y != y) continue;
    for (int32_t j = 0; j < 6; j++)
      if (!site_flag_slots[j].used && m[16 + 4 * j]) site_flag_slots[j] = SiteFlagSlot{x, y, 1};
    if (!site_flag_slots[6].used && m[16]) site_flag_slots[6] = SiteFlagSlot{x, y, 1};
    site_flag_candidates[i] = site_flag_candidates[--site_flag_candidate_count];
    return 1;
  }
  SiteFlagAnswer& a = site_flag_answer;
  if (!a.asked || a.x != x || a.y != y) return 1;
  a.code = m[3];
  a.value = msg_u32(m, 12);
  std::memcpy(a.bytes, m + 16, 24);
  a.received = 1;
  return 1;
}

static int32_t on_offers(const uint8_t* m, int32_t len) {
  if (len < 5) return 1;
  int32_t n = m[3];
  bool longer = len == 9 * n + 16;
  if (len != 9 * n + 5 && !longer) return 1;
  if (longer && m[9 * n + 5] > OFFER_KIND_MAX) return 1;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 5 + 9 * i;
    int32_t x = msg_i32(e, 0), y = msg_i32(e, 4);
    ServerSite* s = current_site_at(x, y);
    if (s) s->client_byte = e[8];
    else if (world_offer_cell_count < WORLD_OFFER_CELLS_MAX) world_offer_cells[world_offer_cell_count++] = WorldOfferCell{x, y, e[8]};
  }
  if (!longer) return 1;
  int32_t kind = m[9 * n + 5], amount = (int32_t)msg_u16(m, 9 * n + 14);
  if (kind >= 4 && amount == 0) return 1;
  static const int32_t k_amount_names[8] = {1169, 1170, 2194, 1171, 1172, 1391, 2220, 2220};
  // Appended to the notice still shown, else a notice of its own; shown for 7 s.
  char16_t* end = ui_notice_text + UI_NOTICE_MAX + 1;
  char16_t* p = ui_notice_text;
  if (ui_notice_time > 0.0f && ui_notice_text[0]) {
    while (*p && p < end - 1) p++;
    p = fmt_int_bounded(wstr_copy_bounded(p, end, u", +"), end, amount);
    wstr_copy_bounded(p, end, catalog_count_unit(k_amount_names[kind], amount));
  } else {
    MsgLine().add(u"+").num(amount).add(catalog_count_unit(k_amount_names[kind], amount)).show();
  }
  ui_notice_time = 7.0f;
  snd_tone(600.0f, 1200.0f, 0.15f, 0.25f, WAVEFORM_SQUARE);
  return 1;
}

static int32_t on_object_notice(const uint8_t* m, int32_t len) {
  if (len != OBJECT_NOTICE_BYTES) return 1;
  int32_t kind = m[3], b = m[4];
  int32_t x = msg_i32(m, 5), y = msg_i32(m, 9);
  if (m[13] != 255) {
    ServerSite* s = current_site_at(x, y);
    if (s) s->client_byte = m[13];
  }
  if (m[14] != 255) {
    int32_t k = world_marker_index_at(x, y);
    if (k >= 0) cell_bonus_level[k] = m[14];
  }
  if (kind == 3) {
    OwnedCell* c = world_cell_record(x, y, 0);
    if (c && c->owner != 0 && world_is_own_id(c->owner)) c->owner = 0;
    world_last_capture_set = 0;
  }
  if (b == 0 || b > 8 || (b == 5 && (kind == 2 || kind == 4))) return 1;
  int32_t lead = kind == 4 ? 55928 : kind == 3 ? 55950 : kind == 2 ? 55988 : 56014;
  MsgLine().add(net_lang(lead)).add(net_cat(net_object_reason_slots[b])).show();
  return 1;
}

int32_t net_on_server_list_message(const uint8_t* m, int32_t len) {
  switch (m[2]) {
    case 150: return on_array_size(m, len);
    case 92: return on_world_objects(m, len);
    case 106: return on_array_entries(m, len);
    case 101: return on_pair_list(m, len);
    case 175: return on_object_notice(m, len);
    case 194: return on_offers(m, len);
    default: return 0;
  }
}

int32_t net_on_world_entry(const uint8_t* m, int32_t len) {
  switch (m[2]) {
    case 151: return on_site_flags(m, len);
    case 189: return net_on_timer(m, len);
    case 149: return on_side_list(m, len);
    case 124: return on_world_entries(m, len);
    case 125: return on_entry20_list(m, len);
    case 126: return on_timed_notice(m, len);
    default: return 0;
  }
}

void net_server_lists_reset() {
  s_waiting_first = s_waiting_count = 0;
  staged = 0;
  server_site_to_come = -1;
  server_site_expected = 0;
}

// A login from the account screen starts a new session: nothing the server said in an earlier
// one is kept (the site array keeps its memory, not its records).
void net_session_reset() {
  world_ship_count = world_site_count = world_site_marker_count = 0;
  server_site_state_count = world_event_state_count = 0;
  world_lantern_count = world_marker_entry_count = 0;
  world_area_map.received = world_region_map.received = 0;
  net_server_lists_reset();
  if (server_sites) std::memset(server_sites, 0, sizeof(ServerSite) * (size_t)server_site_capacity);
  for (int32_t* a : {cell_bonus_x, cell_bonus_y, cell_bonus_level, cell_bonus_percent})
    if (a) std::memset(a, 0, sizeof(int32_t) * (size_t)server_site_capacity);
  cell_bonus_count = 0;
  net_timed_notice = {0, u"", 0.0f, 0.0f, 0};
  radio_alert_count = 0;
  std::memset(radio_alerts, 0, sizeof radio_alerts);
  server_pair_count = 0;
  std::memset(server_pairs, 0, sizeof server_pairs);
  server_pending_item_count = 0;
  std::memset(server_pending_items, 0, sizeof server_pending_items);
  server_site2_count = 0;
  server_site_count = 0;
  server_site_expected = 0;
  server_site_to_come = -1;
  std::memset(server_sites2, 0, sizeof server_sites2);
  server_sites_present = 0;
  server_sites_time = 0.0f;
  site_flag_answer = {};
  site_flag_candidate_count = 0;
  std::memset(site_flag_candidates, 0, sizeof site_flag_candidates);
  world_server_lists_changed();
  for (SiteFlagSlot& s : site_flag_slots) s = SiteFlagSlot{};
  world_marked_cell_count = 0;
  std::memset(world_marked_cells, 0, sizeof world_marked_cells);
  world_object_b_count = 0;
  world_object_count = 0;
  std::memset(world_objects, 0, sizeof world_objects);
  std::memset(world_objects_b, 0, sizeof world_objects_b);
  world_objects_own_sum = 0;
  world_objects_time = 0.0f;
  world_offer_cell_count = 0;
  std::memset(world_offer_cells, 0, sizeof world_offer_cells);
  std::memset(world_side_cells, 0, sizeof world_side_cells);
  world_side_cell_count[0] = world_side_cell_count[1] = 0;
  world_poi_count = 0;
  server_route.count = server_route.next = 0;
  ship_path_active = 0;
  world_contact_count = world_named_site_count = world_party_count = 0;
  small_group = SmallGroup{};
  for (Outpost& o : outposts) o.present = 0;
  market_full_records = 0;
  market_notice_count = 0;
  net_timer = NetTimer{0, 255, 0.0f, 0, 0};
}
