// What the server says about the world around the player, as the message handlers keep it: the
// other airships and captured sites, the server's cell layers and markers, the site and event
// state lists, the snapshots a server-site battle reads, the server sites made of parts, the
// world objects, cell lists and offers, the points of interest and the server's route, and the
// social lists the world asks about (friends, the small group, the named sites, the outposts).
//
// Every table here is replaced (or updated) only by its messages, after their lengths and counts
// were checked; offline every count is 0. The tables the world's queries read are declared with
// those queries in world/server_lists.h; the rest follow here. The handlers that fill them live in
// net/world_lists.cpp, net/server_lists.cpp, net/encounters.cpp and net/social.cpp.
#pragma once
#include <cstdint>

#include "world/server_lists.h"

// ---- the markers of captured sites (MSG_WORLD_UPDATE, 11) ----
// Markers of captured sites whose flags byte was 2..17 on a cell without a server-given kind.
enum { SERVER_MARKERS_MAX = 128, SERVER_MARKER_KEEP_RANGE = 8 };
struct ServerMarker {
  int32_t x, y;
  uint8_t kind;  // the site flags byte shifted right by one
};
extern ServerMarker world_site_markers[SERVER_MARKERS_MAX];
extern int32_t world_site_marker_count;
// Removes the marker of a cell (the last entry moves into its place).
void world_marker_remove(int32_t x, int32_t y);
// The cell the player captured last and the game time of that capture: for 15 s a world update
// that no longer lists it does not take it away.
extern int32_t world_last_capture_x, world_last_capture_y;
extern float world_last_capture_time;
extern int32_t world_last_capture_set;

// ---- site and event state lists ----
enum { SERVER_SITE_STATES_MAX = 48, WORLD_EVENT_STATES_MAX = 255 };
// MSG_SITE_STATES (214) and its updates (251). The world events read the same entries as their
// bonus list: kind is then the event id and state a signed level bonus.
struct ServerSiteState {
  uint32_t kind;
  int32_t x, y;
  uint8_t state, bonus;
};
extern ServerSiteState server_site_states[SERVER_SITE_STATES_MAX];
extern int32_t server_site_state_count;
extern int32_t server_site_states_updated;  // set by MSG_SITE_STATE_UPDATE
// MSG_EVENT_STATES (136).
struct WorldEventState {
  uint32_t id;
  int32_t x, y;
  uint8_t state;
  uint8_t state_flagged;  // the state with its flag
};
extern WorldEventState world_event_states[WORLD_EVENT_STATES_MAX];
extern int32_t world_event_state_count;

// ---- snapshots read by the battle set-up of server sites ----
// MSG_SITE_SNAPSHOT (143) is stored once for its two readers: its 8-byte value, 4-byte value,
// 12-byte value and 3392-byte block are the roster's veteran token, seconds, availability words
// and eight 424-byte veteran records (squad/roster.h: squad_veteran_token, squad_veteran_seconds,
// squad_veteran_avail, squad_veteran_records; received flag squad_veteran_received).
enum { SITE_SNAPSHOT_BLOCK = 3392, BASE_SNAPSHOT_BLOCK = 2072 };
const uint8_t* net_site_snapshot_block();  // the 3392 bytes
extern uint32_t net_site_snapshot_item;     // the item the last snapshot reported (0 none)
extern uint32_t net_base_snapshot_value;    // MSG_BASE_SNAPSHOT (145) [4]
extern uint8_t net_base_snapshot[BASE_SNAPSHOT_BLOCK];
extern int32_t net_base_snapshot_received;

// ---- lanterns and the marker flags ----
enum { WORLD_LANTERNS_MAX = 255 };
struct WorldLantern {
  uint32_t id, value;  // player id, lantern value
};
extern WorldLantern world_lanterns[WORLD_LANTERNS_MAX];  // MSG_LANTERN_LIST (148)
extern int32_t world_lantern_count;
// MSG_MARKERS (111) fills world_marker_entries (world/server_lists.h), a list apart from
// world_site_markers; its flags byte is kept here.
extern uint8_t world_marker_flags;  // MSG_MARKERS [3]

// ---- server sites made of parts (MSG_ARRAY_SIZE 150, MSG_WORLD_OBJECTS 92, MSG_ARRAY_ENTRIES 106) ----
// The records are ServerSite (world/server_lists.h); here the staging part and the array's growth.
enum {
  SERVER_SITE_WIRE_HEAD = 15,  // a wire record is 15 + 3 * parts bytes
  // The most records the site array holds. The server may announce up to a million, but each
  // record takes 416 bytes (the current and the staging record, four bonus entries): a million
  // would be 416 MB. 65,536 records take 27 MB, and a larger announcement is refused rather
  // than allowed to take the memory. The world's cell queries find a record through an index
  // (world/server_index.h), so their cost does not grow with the count.
  SERVER_SITES_MAX = 65536,
};
// The current records (server_sites, world/server_lists.h) and the staging part the next list
// fills grow together; neither ever shrinks.
extern int32_t server_sites_present;     // a list has arrived
extern float server_sites_time;          // game time of the last records' arrival
extern int32_t server_site_capacity;     // records each part (and each bonus array) holds
extern int32_t server_site_expected;     // the announced total of the list being received
extern int32_t server_site_to_come;      // records still to come, -1 when no list is being received
// Grows the site array to hold n records: 1 when it does, 0 when n is beyond SERVER_SITES_MAX or
// the memory cannot be had (nothing changes then).
int32_t net_grow_sites(int32_t n);
enum { SERVER_PENDING_ITEMS_MAX = 8 };
// Items waiting on cells (site events 16..31), cleared by a site event of kind 15.
struct ServerPendingItem {
  int32_t x, y;
  int32_t kind;  // 0..15
};
extern ServerPendingItem server_pending_items[SERVER_PENDING_ITEMS_MAX];
extern int32_t server_pending_item_count;

// ---- world objects and cell lists ----
// The world objects (MSG_WORLD_ENTRIES, 124) are world_objects / world_object_count of
// world/world.h: 48-byte records as received ([0] u32 owner, [4] i32 x, [8] i32 y, [12] kind
// 0..5, [13] level, [15] cleared flag).
extern float world_objects_time;      // game time of arrival minus 6 s
extern int32_t world_objects_own_sum; // the income of the player's own objects of kind 4
enum { WORLD_OBJECTS_B_MAX = 64, WORLD_OBJECT_B_BYTES = 20 };
extern uint8_t world_objects_b[WORLD_OBJECTS_B_MAX][WORLD_OBJECT_B_BYTES];  // MSG_ENTRY20_LIST (125)
extern int32_t world_object_b_count;
// The seven flag slots (MSG_SITE_FLAGS, 151), the candidate cells that may fill them, and the
// answer for the cell asked about.
enum { SITE_FLAG_SLOTS = 7, SITE_FLAG_CANDIDATES = 16 };
struct SiteFlagSlot {
  int32_t x, y;
  uint8_t used;
};
extern SiteFlagSlot site_flag_slots[SITE_FLAG_SLOTS];
extern WorldCellXY site_flag_candidates[SITE_FLAG_CANDIDATES];
extern int32_t site_flag_candidate_count;
// Adds a candidate cell (nothing when the list is full or holds the cell).
void net_site_flags_add_candidate(int32_t x, int32_t y);
struct SiteFlagAnswer {
  int32_t asked;   // a cell was asked about
  int32_t x, y;    // that cell
  int32_t received;
  uint8_t code;    // [3]
  uint32_t value;  // [12]
  uint8_t bytes[24];  // from [16]
};
extern SiteFlagAnswer site_flag_answer;

// ---- points of interest and the server's route (encounters and site requests) ----
enum { SERVER_ROUTE_MAX = 16 };
// MSG_POI_LIST (81) fills world_pois (world/server_lists.h; [12] is the time field).
extern float world_pois_time;  // game time of the list's arrival
// MSG_SERVER_ROUTE (107): the cells the server flies the airship along.
struct ServerRoute {
  WorldCellXY cells[SERVER_ROUTE_MAX];
  int32_t count;
  int32_t next;     // index of the next cell
  int32_t step_ms;  // at least 300
};
extern ServerRoute server_route;
