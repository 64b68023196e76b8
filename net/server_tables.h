// What the server says about the world around the player, as the message handlers keep it: the
// other airships and captured sites, the server's cell layers and markers, the site and event
// state lists, the snapshots a server-site battle reads, the server sites made of parts, the
// world objects, cell lists and offers, the points of interest and the server's route, and the
// social lists the world asks about (friends, the small group, the named sites, the outposts).
//
// Every table here is replaced (or updated) only by its messages, after their lengths and counts
// were checked; offline every count is 0. The world model reads these tables through its queries;
// the handlers that fill them live in net/world_lists.cpp, net/server_lists.cpp,
// net/encounters.cpp and net/social.cpp.
#pragma once
#include <cstdint>

// ---- other airships and captured sites (MSG_WORLD_UPDATE, 11) ----
enum {
  WORLD_SHIPS_MAX = 16,
  WORLD_SHIP_BYTES = 71,      // one airship on the wire
  WORLD_SITES_MAX = 40,
  WORLD_SITE_BYTES = 70,      // one captured site on the wire
  WORLD_SHIP_UNREAD = 29,     // wire bytes 39..67, the server's
  WORLD_SITE_REST = 33,       // wire bytes 37..69, kept as received
};
// Ids from here on belong to no player (bots, world objects).
constexpr uint32_t WORLD_FOREIGN_ID = 0xF0000000u;

// Another player's airship near the player.
struct WorldShip {
  uint32_t id;           // player id
  int32_t x, y;          // cell
  char16_t nick[12];     // unit 11 always 0
  uint8_t flags;         // bit 0 only: the airship is in port (the other bits went to world_ship_status)
  uint16_t level;
  uint8_t unread[WORLD_SHIP_UNREAD];
  uint8_t engine_class;  // the airship type is engine_class mod 7
  uint8_t byte69;
  uint8_t kind;          // 1 marks a large server airship
};
// The drawn motion of an airship between updates: offsets in cells (each within -2..2) that the
// world update eases to 0, and a heading that turns towards the target heading.
struct WorldShipMotion {
  int32_t id;  // 0 = free entry
  int32_t x, y;
  float offset_x, offset_y;
  float target_heading, heading;
};
extern WorldShip world_ships[WORLD_SHIPS_MAX];
extern int32_t world_ship_count;
// The received flags byte shifted right by one, per airship (the status bits the labels, the
// pop-up and the music read).
extern uint8_t world_ship_status[WORLD_SHIPS_MAX];
extern WorldShipMotion world_ship_motion[WORLD_SHIPS_MAX];

// A captured site near the player.
struct CapturedSite {
  int32_t x, y;
  uint32_t owner;
  char16_t nick[12];  // the owner's nick; unit 11 always 0 (its wire value went to world_site_garrison)
  uint8_t flags;      // bit 0 only: the site is visible
  uint8_t rest[WORLD_SITE_REST];  // wire bytes 37..69 as received (rest[i] is wire byte 37 + i)
};
extern CapturedSite world_sites[WORLD_SITES_MAX];
extern int32_t world_site_count;
// Per captured site: level (low byte) and garrison (high byte).
extern uint16_t world_site_garrison[WORLD_SITES_MAX];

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

// ---- server cell layers ----
enum { SERVER_GRID_SIDE = 104, SERVER_GRID_CELLS = SERVER_GRID_SIDE * SERVER_GRID_SIDE, SERVER_CELLS_MAX = 16384 };
// One 104 x 104 window of cell kinds 0..8, row by row from its corner.
struct ServerGrid {
  int32_t x, y;  // corner cell
  uint8_t kinds[SERVER_GRID_CELLS];
  int32_t received;
};
extern ServerGrid server_grid_a;  // MSG_GRID_A (140)
extern ServerGrid server_grid_b;  // MSG_GRID_B (142)
// MSG_CELL_LIST (141): cells with a kind 1..8.
struct ServerCell {
  int32_t x, y;
  uint8_t kind;
};
extern ServerCell server_cells[SERVER_CELLS_MAX];
extern int32_t server_cell_count;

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
extern uint8_t world_event_default_flag;  // bit 0 of MSG_CELL_BYTES [3]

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

// ---- lanterns, marker entries, the area map and the server's explored map ----
enum { WORLD_LANTERNS_MAX = 255, WORLD_MARKER_ENTRIES_MAX = 64, WORLD_AREA_MAP_BYTES = 2048, WORLD_REGION_MAP_BYTES = 512 };
struct WorldLantern {
  uint32_t id, value;  // player id, lantern value
};
extern WorldLantern world_lanterns[WORLD_LANTERNS_MAX];  // MSG_LANTERN_LIST (148)
extern int32_t world_lantern_count;
// MSG_MARKERS (111): a list apart from world_site_markers.
struct WorldMarkerEntry {
  int32_t x, y;
  uint8_t kind;   // 0..7
  uint8_t value;  // bit 0 flagged, bit 1 carries a cell kind
};
extern WorldMarkerEntry world_marker_entries[WORLD_MARKER_ENTRIES_MAX];
extern int32_t world_marker_entry_count;
extern uint8_t world_marker_flags;  // MSG_MARKERS [3]
// MSG_AREA_MAP (112): the cell permission bitmap (128 x 128 bits) and its two values.
struct WorldAreaMap {
  uint32_t a, b;
  uint8_t bits[WORLD_AREA_MAP_BYTES];
  int32_t received;
};
extern WorldAreaMap world_area_map;
// MSG_REGION_MAP (91): the server's explored map, 64 x 64 bits from its origin.
struct WorldRegionMap {
  int32_t x, y;
  uint8_t bits[WORLD_REGION_MAP_BYTES];
  int32_t received;
};
extern WorldRegionMap world_region_map;

// ---- server sites made of parts (MSG_ARRAY_SIZE 150, MSG_WORLD_OBJECTS 92, MSG_ARRAY_ENTRIES 106) ----
enum {
  SERVER_SITE_PARTS = 60,
  SERVER_SITE_WIRE_HEAD = 15,  // a wire record is 15 + 3 * parts bytes
  // The most records the site array holds. The server may announce up to a million; the
  // readers (the sites list of the airship base keeps 256, the world's cell queries scan the
  // records) use far fewer, so a larger announcement is refused instead of taking hundreds of
  // megabytes.
  SERVER_SITES_MAX = 4096,
};
// One server site in memory (200 bytes, the form the airship base's sites list reads too).
struct ServerSite {
  int32_t x, y;
  uint8_t kind;        // 0..3
  uint8_t flags;       // bit 0 closed, bit 1, bit 3 a mark, bit 4 alerted
  uint8_t timer_kind;  // wire [12]
  uint8_t level;       // wire [13]
  uint8_t part_count;  // 0..60
  uint8_t client_byte; // the income tier the client keeps (carried over from the record of the same cell)
  uint16_t value;      // the timer length in minutes (wire [10])
  int8_t parts[SERVER_SITE_PARTS][2];  // dx, dy from the record cell
  uint8_t part_state[SERVER_SITE_PARTS];
  uint8_t pad[4];
};
static_assert(sizeof(ServerSite) == 200, "a server site is a 200-byte record");
// The current records the world reads (server_site_count of them; null until the first list) and
// the staging part the next list fills. Both grow together; neither ever shrinks.
extern ServerSite* server_sites;
extern int32_t server_site_count;
extern int32_t server_sites_present;     // a list has arrived
extern float server_sites_time;          // game time of the last records' arrival
extern int32_t server_site_capacity;     // records each part (and each bonus array) holds
extern int32_t server_site_expected;     // the announced total of the list being received
extern int32_t server_site_to_come;      // records still to come, -1 when no list is being received
// Grows the site array to hold n records: 1 when it does, 0 when n is beyond SERVER_SITES_MAX or
// the memory cannot be had (nothing changes then).
int32_t net_grow_sites(int32_t n);
// The site bonus entries (`CellBonus`): four parallel arrays of server_site_capacity entries.
extern int32_t* cell_bonus_x;
extern int32_t* cell_bonus_y;
extern int32_t* cell_bonus_level;
extern int32_t* cell_bonus_percent;
extern int32_t cell_bonus_count;
// The marked cells of the last MSG_WORLD_OBJECTS.
enum { SERVER_MARKED_CELLS_MAX = 64, SERVER_PENDING_ITEMS_MAX = 8 };
struct ServerCellXY {
  int32_t x, y;
};
extern ServerCellXY server_marked_cells[SERVER_MARKED_CELLS_MAX];
extern int32_t server_marked_cell_count;
// Items waiting on cells (site events 16..31), cleared by a site event of kind 15.
struct ServerPendingItem {
  int32_t x, y;
  int32_t kind;  // 0..15
};
extern ServerPendingItem server_pending_items[SERVER_PENDING_ITEMS_MAX];
extern int32_t server_pending_item_count;
// The second site list (MSG_LIST108: at most 32 records in the same 200-byte form, parts only).
enum { SERVER_SITES2_MAX = 32 };
extern ServerSite server_sites2[SERVER_SITES2_MAX];
extern int32_t server_site2_count;

// ---- world objects and cell lists ----
// The world objects (MSG_WORLD_ENTRIES, 124) are world_objects / world_object_count of
// world/world.h: 48-byte records as received ([0] u32 owner, [4] i32 x, [8] i32 y, [12] kind
// 0..5, [13] level, [15] cleared flag).
extern float world_objects_time;      // game time of arrival minus 6 s
extern int32_t world_objects_own_sum; // the income of the player's own objects of kind 4
enum { WORLD_OBJECTS_B_MAX = 64, WORLD_OBJECT_B_BYTES = 20 };
extern uint8_t world_objects_b[WORLD_OBJECTS_B_MAX][WORLD_OBJECT_B_BYTES];  // MSG_ENTRY20_LIST (125)
extern int32_t world_object_b_count;
// The two side lists (MSG_SIDE_LIST, 149).
enum { SERVER_SIDE_CELLS_MAX = 2048 };
extern ServerCellXY server_side_cells[2][SERVER_SIDE_CELLS_MAX];
extern int32_t server_side_cell_count[2];
// The taken caches (MSG_PAIR_LIST, 101): pairs read as cells.
enum { SERVER_PAIRS_MAX = 200 };
struct ServerPair {
  uint32_t a, b;
};
extern ServerPair server_pairs[SERVER_PAIRS_MAX];
extern int32_t server_pair_count;
// Site offer cells (MSG_OFFERS, 194) that belong to no server site.
enum { SERVER_OFFER_CELLS_MAX = 512 };
struct ServerOfferCell {
  int32_t x, y;
  uint8_t value;
};
extern ServerOfferCell server_offer_cells[SERVER_OFFER_CELLS_MAX];
extern int32_t server_offer_cell_count;
// The seven flag slots (MSG_SITE_FLAGS, 151), the candidate cells that may fill them, and the
// answer for the cell asked about.
enum { SITE_FLAG_SLOTS = 7, SITE_FLAG_CANDIDATES = 16 };
struct SiteFlagSlot {
  int32_t x, y;
  uint8_t used;
};
extern SiteFlagSlot site_flag_slots[SITE_FLAG_SLOTS];
extern ServerCellXY site_flag_candidates[SITE_FLAG_CANDIDATES];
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
enum { WORLD_POIS_MAX = 16, WORLD_POI_BYTES = 24, SERVER_ROUTE_MAX = 16 };
// MSG_POI_LIST (81): records as received ([0] i32 x, [4] i32 y, [8] state, [9] radius, [10] kind,
// [11] flags: bit 0 radius applies, bit 1 done; [12] time field).
extern uint8_t world_pois[WORLD_POIS_MAX][WORLD_POI_BYTES];
extern int32_t world_poi_count;
extern float world_pois_time;  // game time of the list's arrival
// MSG_SERVER_ROUTE (107): the cells the server flies the airship along.
struct ServerRoute {
  ServerCellXY cells[SERVER_ROUTE_MAX];
  int32_t count;
  int32_t next;     // index of the next cell
  int32_t step_ms;  // at least 300
};
extern ServerRoute server_route;

// ---- social lists the world asks about (filled by net/social.cpp) ----
enum { CONTACTS_MAX = 100, SMALL_GROUP_MAX = 4, NAMED_SITES_MAX = 64 };
// MSG_PLAYER_LIST (41).
struct ContactEntry {
  uint8_t kind;  // 0 friend, 1 incoming request, 2 blocked
  uint32_t id;
  char16_t nick[12];
  uint8_t online;  // 0 offline, 1 online, 2 online but occupied
  int32_t x, y;
  uint32_t seen_seconds;
};
extern ContactEntry contacts[CONTACTS_MAX];
extern int32_t contact_count;
// MSG_PARTY_LIST (45).
struct SmallGroupMember {
  uint32_t id;
  char16_t nick[12];
  uint8_t online;
  int32_t x, y;
  uint8_t activity, condition, busy;
};
struct SmallGroup {
  int32_t count;  // 0..4
  uint32_t leader;
  uint8_t target_flag;
  int32_t target_x, target_y;
  SmallGroupMember members[SMALL_GROUP_MAX];
};
extern SmallGroup small_group;
// MSG_SITE_LIST (74): the named sites (block sites held by groups).
struct NamedSite {
  int32_t x, y;
  uint8_t level;
  uint8_t state;   // low 3 bits
  uint8_t flags;   // low 3 bits
  uint8_t value;
  uint8_t window_hour;
  uint8_t byte13;
  uint32_t id;     // wire u16 [14]
  char16_t name[12];
  uint8_t extra[9];  // wire [40..48]
  uint8_t byte49, byte50, byte51;
  uint8_t raw[52];   // the record as received (state, flags and the name's unit 11 as stored)
};
extern NamedSite named_sites[NAMED_SITES_MAX];
extern int32_t named_site_count;
// The player's outposts (the world's bases), filled by MSG_MARKET sub-commands 0 and 4.
enum { OUTPOSTS_MAX = 3, OUTPOST_LOG_MAX = 8, OUTPOST_LOG_BYTES = 20, OUTPOST_ROUTE_MAX = 8 };
struct OutpostRoute {
  int32_t x, y;
  float end_time;  // game time
  uint8_t state, byte11;
};
struct Outpost {
  int32_t present;           // [4]
  uint8_t bytes[8];          // [5..12]: the second (bit 7 cleared) the roster members stationed there
  uint8_t byte14;            // [14]
  int32_t log_count;         // [15], at most 8
  uint32_t value16, value20; // [16], [20]
  float expiry;              // game time at which the [24] seconds run out
  uint8_t bytes28[7];        // [28..34]
  uint8_t byte35;            // [35]
  uint8_t log[OUTPOST_LOG_MAX][OUTPOST_LOG_BYTES];  // rows as received: u32 x, u32 y, u32 seconds, value, member, result, u16, u16
  // Sub-command 4 only:
  int32_t level;             // 0..3
  int32_t limit, limit2;     // at least 1
  uint8_t byte_after;        // the byte after the two limits
  int32_t route_count;       // 0..8
  uint8_t route_bytes[2];
  OutpostRoute routes[OUTPOST_ROUTE_MAX];
};
extern Outpost outposts[OUTPOSTS_MAX];
