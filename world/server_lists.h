// What the server tells the client about the world beyond the seed: other airships, captured
// sites, the cells it gave a kind, markers, its sites and points of interest, the player's bases,
// contacts and groups, revealed and permitted cells. The message handlers copy each
// message into the tables below (records kept as received where the message says so, read at
// the offsets named here); the queries after them are what every world module asks.
//
// Offline every table is empty, every query answers "none" (0, -1 or null) and the player's id
// is 1 (world_is_own_id).
#pragma once
#include <cstdint>

enum {
  WORLD_SHIPS_MAX = 16,
  WORLD_SHIP_BYTES = 71,          // [0] u32 id, [4] i32 x, [8] i32 y, [12] nick, [36] flags, [37] u16 level, [68] engine, [70] kind
  // The record ends in the pilot's squad summary, laid out as the one the client sends with its
  // own airship: seven 4-byte members, the member count at [67], the engine class (airship type)
  // at [68], then two more bytes.
  WORLD_SHIP_SUMMARY = 39,
  WORLD_SQUAD_SUMMARY_BYTES = 32,
  WORLD_SHIP_NICK_UNITS = 12,
  WORLD_SITES_MAX = 40,
  WORLD_SITE_BYTES = 70,          // [0] i32 x, [4] i32 y, [8] u32 owner, [12] nick, [36] flags
  SERVER_GRID_SIDE = 104,
  SERVER_GRID_CELLS = SERVER_GRID_SIDE * SERVER_GRID_SIDE,
  WORLD_CELL_LIST_MAX = 16384,
  WORLD_MARKER_ENTRIES_MAX = 64,
  WORLD_MARKED_CELLS_MAX = 64,
  WORLD_SIDE_CELLS_MAX = 2048,
  SERVER_PAIRS_MAX = 200,
  WORLD_POIS_MAX = 16,
  WORLD_POI_BYTES = 24,           // [0] i32 x, [4] i32 y, [8] state, [9] radius, [10] kind, [11] flags
  WORLD_NAMED_SITES_MAX = 64,
  WORLD_NAMED_SITE_BYTES = 52,    // [0] i32 x, [4] i32 y, ..., [14] u16 site id, [16] name
  SERVER_SITE_PARTS = 60,
  SERVER_SITES2_MAX = 32,
  OUTPOSTS_MAX = 3,
  WORLD_BASE_CELLS_MAX = 32,
  WORLD_OFFER_CELLS_MAX = 512,
  WORLD_CONTACTS_MAX = 100,
  WORLD_CONTACT_BYTES = 42,       // [0] relation (0 friend), [1] u32 id, [5] nick, [29] online, [30] i32 x, [34] i32 y
  WORLD_PARTY_MAX = 4,
  WORLD_PARTY_MEMBER_BYTES = 40,  // [0] u32 id, [4] nick, [28] online, [29] i32 x, [33] i32 y
  WORLD_REGION_SIDE = 64,
  WORLD_REGION_MAP_BYTES = WORLD_REGION_SIDE * WORLD_REGION_SIDE / 8,
  WORLD_AREA_SIDE = 128,
  WORLD_AREA_MAP_BYTES = WORLD_AREA_SIDE * WORLD_AREA_SIDE / 8,
};

static_assert(WORLD_SHIP_SUMMARY + WORLD_SQUAD_SUMMARY_BYTES == WORLD_SHIP_BYTES, "the summary closes the record");

// Ids from here up belong to no player (bots and world objects); 0xF1 in the top byte is the
// reserved range.
constexpr uint32_t WORLD_NON_PLAYER_ID = 0xF0000000u;

struct WorldCellXY {
  int32_t x, y;
};

// ---- other airships and captured sites (the world update) ----
// The records as received, except that the airship's flags byte keeps only bit 0 (in port) and
// its nick's unit 11 is 0; a site's flags byte keeps only bit 0 (visible) and its nick's unit 11
// (the garrison word) went to world_site_garrison.
extern uint8_t world_ships[WORLD_SHIPS_MAX][WORLD_SHIP_BYTES];
extern int32_t world_ship_count;
extern uint8_t world_ship_status[WORLD_SHIPS_MAX];  // the received flags >> 1
// Where ship i is drawn between updates: its cell, the offset it glides from (cells, each within
// -2..2) and its headings; the world update eases the offsets to 0.
struct WorldShipMotion {
  int32_t id;  // 0: free entry
  int32_t x, y;
  float offset_x, offset_y;
  float target_heading, heading;
};
extern WorldShipMotion world_ship_motion[WORLD_SHIPS_MAX];
extern uint8_t world_sites[WORLD_SITES_MAX][WORLD_SITE_BYTES];
extern int32_t world_site_count;
extern uint16_t world_site_garrison[WORLD_SITES_MAX];  // level low byte, garrison high byte

// ---- the cells the server gave a kind: two windows and two lists, values kind + 1 ----
// One 104 x 104 window (MSG_GRID_A into A, MSG_GRID_B into B), row by row from its corner.
struct ServerGrid {
  int32_t x, y;  // corner cell
  uint8_t kinds[SERVER_GRID_CELLS];  // 0 none, else kind + 1
  int32_t received;
};
struct ServerCell {
  int32_t x, y;
  uint8_t kind;  // kind + 1, 1..8
};
extern ServerGrid server_grid_a, server_grid_b;
// List A is MSG_CELL_LIST's; list B is the second list the server may give.
extern ServerCell world_cell_list_a[WORLD_CELL_LIST_MAX];
extern int32_t world_cell_list_a_count;
extern ServerCell world_cell_list_b[WORLD_CELL_LIST_MAX];
extern int32_t world_cell_list_b_count;

// ---- the marker entries (MSG_MARKERS): bit 0 of the value flags the cell, bit 1 gives it a kind ----
struct ServerMarkerEntry {
  int32_t x, y;
  uint8_t kind;  // 0..7
  uint8_t value;
};
extern ServerMarkerEntry world_marker_entries[WORLD_MARKER_ENTRIES_MAX];
extern int32_t world_marker_entry_count;

// ---- cell lists ----
extern WorldCellXY world_marked_cells[WORLD_MARKED_CELLS_MAX];  // MSG_WORLD_OBJECTS
extern int32_t world_marked_cell_count;
extern WorldCellXY world_side_cells[2][WORLD_SIDE_CELLS_MAX];   // MSG_SIDE_LIST
extern int32_t world_side_cell_count[2];
// The taken caches (MSG_PAIR_LIST): pairs of u32 as received, read as cells (x, y).
struct ServerPair {
  uint32_t a, b;
};
extern ServerPair server_pairs[SERVER_PAIRS_MAX];
extern int32_t server_pair_count;
// Site offer cells (MSG_OFFERS) that belong to no server site.
struct WorldOfferCell {
  int32_t x, y;
  uint8_t value;
};
extern WorldOfferCell world_offer_cells[WORLD_OFFER_CELLS_MAX];
extern int32_t world_offer_cell_count;
// The site bonus entries (`CellBonus`): four parallel arrays of server_site_capacity entries,
// grown with the site array (null until the first growth).
extern int32_t* cell_bonus_x;
extern int32_t* cell_bonus_y;
extern int32_t* cell_bonus_level;
extern int32_t* cell_bonus_percent;
extern int32_t cell_bonus_count;

// ---- the server's sites (records made of parts) ----
// One server site in memory (200 bytes, the form the airship base's sites list reads too).
struct ServerSite {
  int32_t x, y;
  uint8_t kind;        // 0..3
  uint8_t flags;       // bit 0 closed (counted by goal 16), bit 1 counted by goal 17, bit 3 a mark, bit 4 alerted
  uint8_t timer_kind;  // wire [12]; the goal 18/22 mark
  uint8_t level;       // wire [13]; the goal 17 value
  uint8_t part_count;  // 0..60
  uint8_t client_byte; // the income tier the client keeps (carried over from the record of the same cell)
  uint16_t value;      // the timer length in minutes (wire [10])
  int8_t parts[SERVER_SITE_PARTS][2];  // dx, dy from the record cell
  uint8_t part_state[SERVER_SITE_PARTS];
  uint8_t pad[4];
};
static_assert(sizeof(ServerSite) == 200, "a server site is a 200-byte record");
// The current records (server_site_count of them; null until the first list).
extern ServerSite* server_sites;
extern int32_t server_site_count;
// The second list (MSG_LIST108), which the territory drawing and the cell permissions read.
extern ServerSite server_sites2[SERVER_SITES2_MAX];
extern int32_t server_site2_count;

// ---- points of interest, world objects (world/world.h), named sites, bases ----
extern uint8_t world_pois[WORLD_POIS_MAX][WORLD_POI_BYTES];  // MSG_POI_LIST, as received
extern int32_t world_poi_count;
// The named (block) sites of MSG_SITE_LIST, as received except that the state and flags bytes
// keep their low 3 bits and the name's unit 11 is 0.
extern uint8_t world_named_sites[WORLD_NAMED_SITES_MAX][WORLD_NAMED_SITE_BYTES];
extern int32_t world_named_site_count;
// The player's bases (the outposts), filled by MSG_MARKET sub-commands 0 and 4 into the slot
// the message names; a slot is a base while present is set.
enum { OUTPOST_LOG_MAX = 8, OUTPOST_LOG_BYTES = 20, OUTPOST_ROUTE_MAX = 8 };
struct OutpostRoute {
  int32_t x, y;
  float end_time;  // game time
  uint8_t state, byte11;
};
struct Outpost {
  int32_t present;           // [4]
  uint8_t bytes[8];          // [5..12]: the second (bit 7 cleared) the roster rows stationed there
  uint8_t byte14;            // [14]
  int32_t log_count;         // [15], at most 8
  int32_t x, y;              // [16], [20]: the outpost's cell
  float expiry;              // game time at which the [24] seconds run out
  float arrival;             // game time the record arrived (its log's ages count from here)
  uint8_t members[7];        // [28..34]: one byte per roster member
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
// Other players' outposts the server placed on cells, with their kind byte.
struct WorldBaseCell {
  int32_t x, y;
  uint8_t kind;
};
extern WorldBaseCell world_base_cells[WORLD_BASE_CELLS_MAX];
extern int32_t world_base_cell_count;

// ---- players ----
extern uint8_t world_contacts[WORLD_CONTACTS_MAX][WORLD_CONTACT_BYTES];  // MSG_PLAYER_LIST, as received
extern int32_t world_contact_count;
extern uint8_t world_party[WORLD_PARTY_MAX][WORLD_PARTY_MEMBER_BYTES];   // MSG_PARTY_LIST members, as received
extern int32_t world_party_count;
// The small group's header of MSG_PARTY_LIST (its members are world_party).
struct SmallGroup {
  uint32_t leader;
  uint8_t target_flag;
  int32_t target_x, target_y;
};
extern SmallGroup small_group;

// ---- revealed and permitted cells ----
// MSG_REGION_MAP (91): the server's explored map, 64 x 64 bits from its origin.
struct WorldRegionMap {
  int32_t x, y;  // origin
  uint8_t bits[WORLD_REGION_MAP_BYTES];
  int32_t received;
};
extern WorldRegionMap world_region_map;
// MSG_AREA_MAP (112): the cell permission bitmap, 128 x 128 bits from its origin (the message's
// two u32 values, read as signed cells).
struct WorldAreaMap {
  int32_t x, y;  // origin
  uint8_t bits[WORLD_AREA_MAP_BYTES];
  int32_t received;
};
extern WorldAreaMap world_area_map;

// ---- events, action points and the world status ----
extern uint8_t world_event_default_flag;  // bit 0 of MSG_CELL_BYTES [3]
extern int32_t world_points_enabled;      // the action-point feature is on (MSG_STATUS_NOTICE)
extern int32_t world_points_fatigue;      // fatigue percent
extern int32_t world_points_status;
struct WorldStatus {
  int32_t received;
  int32_t managed;  // the server counts the base's timers
  int32_t value;
};
extern WorldStatus world_status;

// ---- queries ---------------------------------------------------------------------------------

// Cell kind and flags.
int32_t world_server_cell_kind(int32_t x, int32_t y);  // 0 none, else kind + 1
int32_t world_is_flagged_marker(int32_t x, int32_t y);
bool world_server_site_of_kind(int32_t k, int32_t* x, int32_t* y);
int32_t world_is_server_marked_cell(int32_t x, int32_t y);
void world_unmark_server_cell(int32_t x, int32_t y);
int32_t world_in_server_cell_lists(int32_t x, int32_t y);
int32_t world_server_managed();
// Rules 1482 + n, with the built-in default for n = 1..15 while the entry is 0.
int32_t world_rules_value(int32_t n);

// Sites, bases and objects.
const ServerSite* world_server_site_at(int32_t x, int32_t y);
bool world_has_kind2_site(int32_t x, int32_t y);
bool world_site_active_part(const ServerSite* s, int32_t* x, int32_t* y, int32_t* mark);
const ServerSite* world_server_site_for_goal(int32_t type);
int32_t world_captured_site_at(int32_t x, int32_t y);  // index or -1
int32_t world_enemy_site_at(int32_t x, int32_t y);
int32_t world_visible_site_at(int32_t x, int32_t y);
const uint8_t* world_block_record_at(int32_t x, int32_t y);  // the named site or null
bool world_is_block_cell(int32_t x, int32_t y);
int32_t world_base_index_at(int32_t x, int32_t y);
bool world_has_base_at(int32_t x, int32_t y);
int32_t world_base_kind_at(int32_t x, int32_t y);
int32_t world_site_state_index_at(int32_t x, int32_t y);
int32_t world_marker_index_at(int32_t x, int32_t y);
bool world_can_act_on_cell(int32_t x, int32_t y);

// Points of interest.
bool world_in_poi_radius(int32_t x, int32_t y);
int32_t world_poi_kind_near(int32_t x, int32_t y);
bool world_nearest_poi(int32_t* x, int32_t* y);
bool world_point_cache_taken(int32_t x, int32_t y);

// Players.
const uint8_t* world_ship_at(int32_t x, int32_t y);  // the airship record or null
bool world_is_reserved_id(uint32_t id);
bool world_is_friend(uint32_t id);
bool world_is_group_member(uint32_t id);
int32_t world_player_kind(uint32_t id);  // 3 non-player, 2 group, 1 friend, 0 other
float world_ship_visibility(int32_t i);
float world_ship_fade(int32_t i);
void world_ship_scene_pos(int32_t i, float* sx, float* sz);
