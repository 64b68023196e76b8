// The online world: what the update step and the window procedure read and call of it.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "world/encounter.h"
#include "world/route.h"
#include "world/ship.h"
#include "world/sky.h"

extern float world_bombard_timer;   // a bombardment runs while positive
extern int32_t world_popup_open;    // a world popup is open
extern int32_t world_flag;          // the player's world flag (H)
extern int32_t world_leave_confirm; // the leave confirmation is showing
extern int32_t world_attack_ship;   // the airship selected for attack, -1 none
extern int32_t world_recentre_pending;  // the camera should go back to the airship
extern int32_t world_pod_landing;       // the next battle opens with the pod landing

void world_update(float dt);
void world_run_generation();
extern int32_t film_running;
void film_update(float dt);
void film_check_trigger();
void film_stop();
float film_music_intensity();
float world_music_intensity();
// The danger level of the scene being shown (0 outside dangerous places).
int32_t world_scene_danger_level();
int32_t world_region_site_near(int32_t x, int32_t y);
int32_t world_click_guard();
// The squad member mask (bit r: roster row r) of the last point-of-interest details message;
// those members are shown highlighted.
int32_t world_poi_member_mask();
// While a story film runs in WORLD: rewrites the camera's eye and target with the shot's pose.
void film_camera(Vec3* eye, Vec3* target);

// ---- what the frame reads of the WORLD map and scene (the sky: world/sky.h) ----
// The WORLD map around the airship: 34 x 17 RGBA floats, land colour in the left 17 x 17
// half and the four biome weights in the right one, and its origin (x, z) in scene units.
extern float world_map_texels[34 * 17 * 4];
extern float world_map_origin_x, world_map_origin_z;
// Set by the WORLD scene: the airship emblems are painted this frame, and the centre of the
// fading fog puffs ((11, 11) at start).
extern int32_t world_emblems_on;
extern float world_fog_puff_x, world_fog_puff_z;
// The name plates and emblems of the airships drawn this frame, with the main pass's depth.
void ship_draw_hull_names();
void ship_draw_hull_emblems();
// The terrain kind of a world cell with the road grid laid over it, its flag word with the
// road bit added, and its visual type (the battle map kind 0..20 it shows).
int32_t world_cell_terrain_roads(int32_t x, int32_t y);
uint32_t world_cell_flags_roads(int32_t x, int32_t y);
int32_t world_cell_visual_type(int32_t x, int32_t y);
// The road grid at a cell (0 none, 1 road, 2 and 3 a roadside hamlet), 0 on a cell the player or
// the server has marked: the home cell, the server's side lists and cell kinds, an owned cell, a
// world object or point of interest, and the cells around block sites (world/gen.h holds the raw
// grid and the rest of the generated terrain).
int32_t world_road_value(int32_t x, int32_t y);
// Where the decoration of a river cell sits in it: (dx, dz) in cells, (0, 0) off the river.
void world_cell_decor_offset(int32_t x, int32_t y, float* dx, float* dz);
// What the road grid asks of the server's lists and the owned cells: the cell lies in one of
// the server's side lists; the server's building kind + 1 on it (0 none); its owner (0 none); the
// point of interest standing on it (-1 none); the site of its 48-block lies within 2 cells.
int32_t world_in_server_cell_lists(int32_t x, int32_t y);
int32_t world_server_cell_kind(int32_t x, int32_t y);
uint32_t world_cell_owner(int32_t x, int32_t y);
int32_t world_poi_at(int32_t x, int32_t y);
int32_t world_near_block_site(int32_t x, int32_t y);
// The story film's overlay (letterbox and subtitles) while it runs in WORLD.
void film_draw_overlay();

// ---- what the squad's save blocks carry of the world ----
extern int32_t world_victories;         // battles won in the world
extern int32_t world_activity;          // arrivals and some battle results
extern int32_t world_income_counter;    // income ticks paid so far
extern int64_t world_income_clock;      // income accrues from this time (UTC seconds since 1601)
extern int32_t world_fuel;              // whole units
extern int32_t world_resource;          // the world resource amount
extern int32_t world_building_tiers[5]; // tiers 0..3 of base buildings 5..9
extern uint8_t world_module_levels_hi[12];  // levels of base buildings 12..23
int32_t world_fuel_capacity();
// 7 for building 10, 10 for every other building.
int32_t world_module_max_level(int32_t b);
// The level byte of base building b: 0..11 in the profile, 12..23 in world_module_levels_hi.
void world_set_module_level(int32_t b, int32_t level);
// Tiers of buildings 0..9 from their levels (10+ -> 3, 6..9 -> 2, 3..5 -> 1): 0..4 into the
// base upgrade levels, 5..9 into world_building_tiers.
void world_update_module_tiers();
// Byte k of the bonus record of a large group's member (1 shortens recovery, 3 lowers shop
// prices, 4 lowers module costs, 5 raises sight and reveal): 0, since no message of the server
// makes the player a member.
int32_t world_membership_bonus_byte(int32_t k);
// Online with both server flags of the base status set: the server runs the base's timers.
int32_t world_server_managed();
// Clears what the online world keeps for the player (the server cell-kind state, the
// autopilot, other airships, captured and server sites, the home cell, the online stock
// record) and the world event state: the first step of a fresh online profile.
void world_reset_online_state();
// Puts the whole world of a session back as at start-up: the online state above, the airship and
// its trip, the cells, income and events, the encounter under way, the sky. The generation
// caches stay (they answer for world_seed alone). A fresh profile and logging out call it.
void world_reset();
// The id of the world event the player has engaged, and its fixed title (null when none).
int32_t world_engaged_event(uint32_t* id);
const char16_t* world_engaged_event_title();
// Construction slot c (0..2): two profile words, building + 1 (0 free) and the end time on the
// game clock; and the seconds left of it (at least 0).
int32_t* world_upgrade_slot(int32_t c);
int32_t world_upgrade_seconds_left(int32_t c);

// ---- what the base's map room reads of the world ----
extern int32_t world_home_x, world_home_y;  // the player's home cell
// 1 when an owner id of the owned-cell table is the player's: account_id online, 1 offline.
int32_t world_is_own_id(uint32_t owner);
// The building kind 0..7 standing on a class-3 cell (world/cell_model.h).
int32_t world_building_kind(int32_t x, int32_t y);

// ---- what the workshop's stocks and crate pages read of the world ----
extern int32_t world_action_points;     // the airship's action points
extern int32_t world_action_point_cap;  // their cap, 30 at start
// The world objects near the airship as the server sends them: 48-byte records ([0] u32 owner
// id, [4] i32 cell x, [8] i32 cell y, [12] kind, [14] ready byte, [20] seven i32 counters).
enum { WORLD_OBJECTS_MAX = 64, WORLD_OBJECT_BYTES = 48 };
extern uint8_t world_objects[WORLD_OBJECTS_MAX][WORLD_OBJECT_BYTES];
extern int32_t world_object_count;
// What lies on a world cell: its class (0 empty, 1, 2 site, 3 building), water, a world event,
// another airship.
int32_t world_cell_class(int32_t x, int32_t y);
int32_t world_cell_is_water(int32_t x, int32_t y);
int32_t world_event_on_cell(int32_t x, int32_t y);
int32_t world_ship_on_cell(int32_t x, int32_t y);
// The cell of the airship of player id among those the world knows; 0 when it is not known.
int32_t world_ship_cell_of(uint32_t id, int32_t* x, int32_t* y);
// The record of another player's airship on a cell: its 32-byte squad summary, the player's id
// and name; 0 when no airship stands there.
int32_t world_ship_record_at(int32_t x, int32_t y, uint8_t* summary, uint32_t* id, const char16_t** name);
// The class 0..2 of an airship type.
int32_t ship_type_class(int32_t t);
// ---- what the airship screens read of the world ----
// The server's fuel-efficiency value (divides fuel use by 1 + value / 1000000).
extern double world_fuel_efficiency;
// Entry k of the server's table of percentage bonuses (x 10000), 0 when none.
int32_t world_server_bonus(int32_t k);
// The world object standing on a cell (-1 none) and its kind's name ("" for a kind without one).
int32_t world_object_index_at(int32_t x, int32_t y);
const char16_t* world_object_name(int32_t index);
// The name of world object kind 0..13 (kind 6 the outposts); null for another kind.
const char16_t* world_object_kind_name(int32_t kind);
enum { WORLD_TEXT_OUTPOST = 16822 };
// ---- what the battle's end screen reads of the world ----
// The world battle's report, from the counters the server sends while an online battle runs
// (its answer to the battle's report among them): shown while flagged; its kind (1 the server
// pays the battle: fuel, supplies and parts, then money, glory and resource as the further
// amounts), three reward amounts, three further amounts, and the six-amount table with its own
// flag (no message fills the table). Cleared when a battle begins.
struct WorldBattleReport {
  int32_t shown;
  int32_t kind;
  int32_t rewards[3];
  int32_t further[3];
  int32_t has_table;
  int32_t table[6];
};
extern WorldBattleReport world_battle_report;

// ---- the world's dialog state, encounters and sight ----
// The WORLD screen's dialog sub-state (0 none, 1 site, 2 foreign building, 3 airship, 4 raid,
// 6 engaged event, 8 block cell, 9 the group's port, 10 point of interest, 11 server-marked
// cell, 12 race panel). No server message names a special-mission cell, so 7 never opens.
extern int32_t world_substate;
// Seconds of the ambush that runs after a first visit went wrong; 0 none.
extern float world_ambush_timer;
// Set when an ambush lands: machines raid the own airship, and the kind-4 battle fought against
// them (and every retry of it) is that raid, not the boarding of another airship. It holds until
// the world is quiet again: no dialog open, no encounter under way, nothing asked of the server.
extern int32_t world_raid_alarm;
// The radius within which other airships are seen (recomputed by the world update).
extern int32_t world_sight_radius;

// ---- bases, training, popups and guards ----
struct Unit;
// Training points for a soldier below level 8: at most 100 in all.
void world_add_training(Unit* soldier, int32_t n);
// The selected base (an index into the server's base list, the outposts; 0 when the list has no
// such base) and a copy of its record that the WORLD screen shows.
struct Outpost;
extern int32_t world_base_selected;
extern Outpost world_base_view;
void world_select_base(int32_t n);
// Sets the selected base's flag word (bit j: roster row j is stationed there) and recomputes the
// union over all bases, which locks those rows for battle (net_roster_lock_mask).
void world_set_base_flags(uint32_t flags);
// Recomputes that union after the bases changed (net_roster_lock_mask).
void world_bases_lock_update();
// Unselects the selected members whose roster row is locked by a base.
void world_unselect_busy_members();
// The popup cool-down (game time of its start and end) with the centre message shown meanwhile,
// and the last world popup: the game time it appeared (-1 none) and its rectangle in window
// pixels (x, y, w, h).
extern float world_popup_cooldown_start, world_popup_cooldown_end;
extern const char16_t* world_center_text;
extern float world_popup_time;
extern float world_popup_rect[4];
// A world popup must wait: not in WORLD, a dialog, encounter, server route, air encounter,
// ambush or crew fight runs, the cool-down has not passed, or the interface is modal.
int32_t world_popup_blocked();
// The server's world-event question: its default answer goes once its time has run out; 1 while
// travel must wait for it.
int32_t world_event_reply_wait();
// The danger level the world scene set for the cells it draws.
extern int32_t world_scene_danger;
// a - trunc(a / b) * b (a for b = 0).
float world_fmod(float a, float b);
