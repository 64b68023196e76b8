// What the server tells the client about the world beyond the seed: other airships, captured
// sites, the cells it gave a kind, markers, its sites and points of interest, the player's bases,
// contacts, group and membership, revealed and permitted cells. The message handlers copy each
// message into the tables below (records kept as received where the message says so, read at
// the offsets named here); the queries after them are what every world module asks.
//
// Offline every table is empty, every query answers "none" (0, -1 or null) and the player's id
// is 1 (world_is_own_id).
#pragma once
#include <cstdint>

enum {
  WORLD_SHIPS_MAX = 16,
  WORLD_SHIP_BYTES = 71,          // [0] u32 id, [4] i32 x, [8] i32 y, [12] nick, [36] flags, [68] engine
  WORLD_SITES_MAX = 40,
  WORLD_SITE_BYTES = 70,          // [0] i32 x, [4] i32 y, [8] u32 owner, [12] nick, [36] flags
  WORLD_GRID_SIDE = 104,
  WORLD_CELL_LIST_MAX = 16384,
  WORLD_MARKER_ENTRIES_MAX = 64,
  WORLD_MARKED_CELLS_MAX = 64,
  WORLD_SIDE_CELLS_MAX = 2048,
  WORLD_PAIRS_MAX = 200,
  WORLD_POIS_MAX = 16,
  WORLD_POI_BYTES = 24,           // [0] i32 x, [4] i32 y, [8] state, [9] radius, [10] kind, [11] flags
  WORLD_NAMED_SITES_MAX = 64,
  WORLD_NAMED_SITE_BYTES = 52,    // [0] i32 x, [4] i32 y, ..., [14] u16 group id, [16] name
  WORLD_SITE_PARTS_MAX = 60,
  WORLD_SECOND_SITES_MAX = 32,
  WORLD_BASES_MAX = 3,
  WORLD_BASE_BYTES = 364,         // [0] u32 kind, [4] u32 flags, ..., [52] i32 x, [56] i32 y
  WORLD_BASE_CELLS_MAX = 32,
  WORLD_OFFER_CELLS_MAX = 512,
  WORLD_CONTACTS_MAX = 100,
  WORLD_CONTACT_BYTES = 42,       // [0] relation (0 friend), [1] u32 id
  WORLD_PARTY_MAX = 4,
  WORLD_PARTY_MEMBER_BYTES = 40,  // [0] u32 id
  WORLD_REVEAL_SIDE = 64,
  WORLD_AREA_SIDE = 128,
};

// Ids from here up belong to no player (bots and world objects); 0xF1 in the top byte is the
// reserved range.
constexpr uint32_t WORLD_NON_PLAYER_ID = 0xF0000000u;

struct WorldCellXY {
  int32_t x, y;
};

// ---- other airships and captured sites (the world update) ----
extern uint8_t world_ships[WORLD_SHIPS_MAX][WORLD_SHIP_BYTES];
extern int32_t world_ship_count;
extern uint8_t world_ship_status[WORLD_SHIPS_MAX];  // the received flags >> 1
// Where ship i is drawn between updates: its cell, the offset it glides from (cells) and its
// headings.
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
struct ServerGrid {
  int32_t x, y;  // corner cell
  int32_t received;
  uint8_t cells[WORLD_GRID_SIDE * WORLD_GRID_SIDE];  // row by row, 0 none
};
struct ServerCell {
  int32_t x, y;
  uint8_t kind;  // kind + 1, 1..8
};
extern ServerGrid world_grid_a, world_grid_b;
extern ServerCell world_cell_list_a[WORLD_CELL_LIST_MAX];
extern int32_t world_cell_list_a_count;
extern ServerCell world_cell_list_b[WORLD_CELL_LIST_MAX];
extern int32_t world_cell_list_b_count;

// ---- the marker entries: bit 0 of the value flags the cell, bit 1 gives it a kind ----
struct ServerMarkerEntry {
  int32_t x, y;
  uint8_t kind;  // 0..7
  uint8_t value;
};
extern ServerMarkerEntry world_marker_entries[WORLD_MARKER_ENTRIES_MAX];
extern int32_t world_marker_entry_count;

// ---- cell lists ----
extern WorldCellXY world_marked_cells[WORLD_MARKED_CELLS_MAX];
extern int32_t world_marked_cell_count;
extern WorldCellXY world_side_cells[2][WORLD_SIDE_CELLS_MAX];
extern int32_t world_side_cell_count[2];
extern WorldCellXY world_taken_caches[WORLD_PAIRS_MAX];  // the pair list read as cells
extern int32_t world_taken_cache_count;
struct WorldOfferCell {
  int32_t x, y;
  uint8_t value;
};
extern WorldOfferCell world_offer_cells[WORLD_OFFER_CELLS_MAX];
extern int32_t world_offer_cell_count;
// The bonus entries of cells (x and y; the growable arrays of the site list).
extern int32_t* world_bonus_x;
extern int32_t* world_bonus_y;
extern int32_t world_bonus_count;

// ---- the server's sites (records made of parts) ----
struct ServerSite {
  int32_t x, y;
  uint8_t kind;         // 0..3
  uint8_t flags;        // bit 0 closed, bit 1 goal 17, bit 3 a mark, bit 4 alert
  uint8_t goal_mark;    // the goal 18/22 mark
  uint8_t goal_value;   // the goal 17 value (the level)
  uint8_t part_count;   // at most 60
  uint8_t client;       // the income tier the client keeps
  uint16_t value;
  int8_t part_offset[WORLD_SITE_PARTS_MAX][2];  // dx, dy from the record's cell
  uint8_t part_state[WORLD_SITE_PARTS_MAX];
  uint8_t spare[4];
};
static_assert(sizeof(ServerSite) == 200, "a server site record is 200 bytes");
extern ServerSite* world_server_sites;  // the current list
extern int32_t world_server_site_count;
// The second list, which the territory drawing and the cell permissions read.
extern ServerSite world_second_sites[WORLD_SECOND_SITES_MAX];
extern int32_t world_second_site_count;

// ---- points of interest, world objects (world/world.h), named sites, bases ----
extern uint8_t world_pois[WORLD_POIS_MAX][WORLD_POI_BYTES];
extern int32_t world_poi_count;
extern uint8_t world_named_sites[WORLD_NAMED_SITES_MAX][WORLD_NAMED_SITE_BYTES];
extern int32_t world_named_site_count;
extern uint8_t world_bases[WORLD_BASES_MAX][WORLD_BASE_BYTES];
extern int32_t world_base_count;
struct WorldBaseCell {
  int32_t x, y;
  uint8_t kind;
};
extern WorldBaseCell world_base_cells[WORLD_BASE_CELLS_MAX];
extern int32_t world_base_cell_count;

// ---- players ----
extern uint8_t world_contacts[WORLD_CONTACTS_MAX][WORLD_CONTACT_BYTES];
extern int32_t world_contact_count;
extern uint8_t world_party[WORLD_PARTY_MAX][WORLD_PARTY_MEMBER_BYTES];
extern int32_t world_party_count;
// The player's membership of a large group: bonus bytes (byte 5 raises sight and reveal), the
// group id and the group's port (open with 0x40, or with 0x20 once the wait has passed).
struct WorldMembership {
  int32_t set;
  int32_t state;  // 2 member
  uint8_t bonus[8];
  uint32_t group_id;
  int32_t port_flags;
  int32_t port_known;
  int32_t port_x, port_y;
  int32_t wait_seconds;
  float wait_start;  // game time
};
extern WorldMembership world_membership;

// ---- revealed and permitted cells ----
struct WorldRevealMap {
  int32_t x, y;  // origin
  int32_t received;
  uint8_t bits[WORLD_REVEAL_SIDE * WORLD_REVEAL_SIDE / 8];
};
struct WorldAreaMap {
  int32_t x, y;  // origin
  int32_t received;
  uint8_t bits[WORLD_AREA_SIDE * WORLD_AREA_SIDE / 8];
};
extern WorldRevealMap world_reveal_map;
extern WorldAreaMap world_area_map;

// ---- events, action points and the world status ----
extern int32_t world_event_default_flag;  // the server's default event flag
extern int32_t world_points_enabled;      // the action-point feature is on
extern int32_t world_points_fatigue;      // fatigue percent
extern int32_t world_points_status;
struct WorldStatus {
  int32_t received;
  int32_t managed;  // the server counts the base's timers
  int32_t value;
};
extern WorldStatus world_status;

// The server's timed question in the world (a distress call, a storm, a raid): its reply goes by
// itself with the default answer when the time runs out; travel waits while it is open and
// until its hold time.
struct WorldEventPrompt {
  int32_t active;
  int32_t kind;            // 1..4
  int32_t duration;        // seconds to answer, 3..30
  int32_t default_option;  // 1 or 2
  uint32_t event_id;
  int32_t x, y;
  float start_time;        // game time
  int32_t notice;          // a notice flag of the question, cleared 5 s after it was set
  float notice_time;
  float hold_until;        // game time before which travel waits
};
extern WorldEventPrompt world_event_prompt;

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
bool world_port_access_ok();
void world_port_step(int32_t x, int32_t y);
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
