// The race course: a chain of points 4 units apart down a water course, with a tangent, a
// half-width, flag bits and a surface height per point, plus the track objects, spin zones and
// bank sentries that stand on it, and the per-course tables the banks are dressed from.
//
// A course is generated, never stored: traced down the world's river cells from a start cell,
// or laid out from a 32-bit track seed. Either way it is a pure function of the start cell,
// the world seed and the track seed (own generators, a fixed order of draws, the game's own
// math), so every client of a live race builds the same course.
#pragma once
#include <cstdint>

enum {
  RACE_MAX_POINTS = 1100,     // course points
  RACE_MAX_CELLS = 80,        // traced river cells (the trace stops at 78)
  RACE_TRACE_CAP = 78,        // most cells a trace takes, whatever the race parameter says
  RACE_MAX_OBJECTS = 260,     // track object slots
  RACE_OBJECT_LIMIT = 200,    // the generators add no object once this many exist
  RACE_MAX_SPIN_ZONES = 3,
  RACE_MAX_SENTRIES = 4,
  RACE_MAX_GROUPS = 140,      // level-1 bounding circles: one per 8 points
  RACE_MAX_SUPER_GROUPS = 20, // level-2 bounding circles: one per 8 level-1 circles
  RACE_MAX_PIECES = 96,       // pieces of a seeded course
  RACE_LAND_KINDS = 5,
  RACE_MAX_VILLAGE_SPOTS = 8,
  RACE_MAX_FAR_SCATTER = 800,
  RACE_AI_NAMES = 8,
};

// Flag bits of a course point (race_seg_flags).
enum {
  RSF_OBSTACLE_RUN = 1,  // a narrowed stretch with rocks
  RSF_BRIDGE = 2,        // a bridge spans the water here
  RSF_MOUTH = 4,         // the water opens out: +30 effective half-width
  RSF_RUN_ENTRY = 8,     // the first point of an obstacle run
  RSF_ISLANDS = 16,      // islands split the water (a wide bend)
  RSF_DROP = 32,         // the surface steps down after this point
};

// Track object kinds.
enum { TOK_LOG = 0, TOK_ROCK = 1, TOK_SHALLOWS = 2, TOK_FLOATING_LOG = 3, TOK_ISLAND = 4 };

// One thing in or on the water.
struct TrackObject {
  float x, z;
  float yaw;               // heading angle of the object
  float length;            // half-length along the yaw (logs, shallows)
  float size;              // radius (rocks, islands), thickness (logs), half-width across (shallows)
  float drift_x, drift_z;  // drift given by pushes of racers; 0 at creation
  float spin;              // spin rate; 0 at creation
  int32_t point;           // course point the object belongs to
  uint8_t kind;            // TOK_*
  uint8_t removed;         // knocked away; 0 at creation
};

// A whirl that turns and drags a boat around.
struct RaceSpinZone {
  float x, z, radius;
};

// A sentry on the bank that fires at passing racers and can be rammed.
struct RaceSentry {
  float x, z;
  float yaw;            // facing the water
  float reload;         // 1.0 at creation
  float aim_timer;      // 0 at creation
  float ground_height;  // land height under it, at least 0
  int32_t point;
  int32_t side;         // +1 on the positive-lateral bank, -1 on the other
  int32_t model;        // unit type its figure is drawn as: 6 or 15
  int32_t active;       // 1 at creation
  int32_t target;       // target racer, 0 at creation
};

// A bounding circle of the point searches: level 1 over 8 points, level 2 over 8 level-1 circles.
struct RaceBoundCircle {
  float x, z;
  float radius;
  float reach;  // level 1: largest effective half-width of its points
};

// Pieces of a seeded course.
enum {
  TP_STRAIGHT = 0,
  TP_BEND = 1,
  TP_S_BEND = 2,
  TP_NARROWS = 3,
  TP_WIDE_BEND = 4,
  TP_OBSTACLE_RUN = 5,
  TP_POOL = 6,
  TP_FINISH = 7,
};

struct TrackPiece {
  uint8_t kind;    // TP_*
  int16_t length;  // in points
  uint32_t word1, word2;  // random words that fix the piece's turn, side and features
};

// One far scenery point beyond the banks.
struct FarScatter {
  float x, z;
  uint8_t land_kind;  // of the course point it was cast from
  uint32_t hash;      // picks and varies the model
};

// ---- the course points (indices 0 .. race_seg_count - 1) ----
// Point 0 lies at (0, 0); world cell x runs along course x, cell y along course z.
extern float race_seg_x[RACE_MAX_POINTS], race_seg_z[RACE_MAX_POINTS];
// Unit tangent: (point i + 1 - point i - 1) / (its length + 0.0001), indices clamped at the ends.
extern float race_seg_dir_x[RACE_MAX_POINTS], race_seg_dir_z[RACE_MAX_POINTS];
extern float race_seg_half_width[RACE_MAX_POINTS];
extern uint8_t race_seg_flags[RACE_MAX_POINTS];  // RSF_*
// Water surface height: 0 on a level course; with drops the sum of the drops at or after the point.
extern float race_seg_height[RACE_MAX_POINTS];
// Free distance beside the point, 0..200: [i][0] on the negative-lateral side, [i][1] the positive.
extern uint8_t race_seg_clearance[RACE_MAX_POINTS][2];

// ---- the course as a whole ----
extern int32_t race_seg_count;     // points, 1..1100 once a course is built
extern float race_track_length;    // (points - 1) x 4 - 12: the progress of the finish line
extern int32_t race_track_seed;    // 0: trace the river cells; else the seed (odd when drawn)
extern int32_t race_seed_tag;      // (epoch & 0x7F) | 0x80 for the live epoch seed, else 0
extern uint32_t race_track_hash;   // per-course hash: weather, spin zones, scene variety
extern int32_t race_cell_count;    // traced cells (seeded: min(255, points / 8))
extern int32_t race_cells_x[RACE_MAX_CELLS], race_cells_y[RACE_MAX_CELLS];  // downstream order
// How the trace ended: 0 the cell limit (or the point table) was reached, 1 the river left
// onto land, 2 it ran into water (a seeded course always counts as 2).
extern int32_t race_track_end;
extern int32_t race_drop_count;
extern int32_t race_land_counts[RACE_LAND_KINDS];  // land kinds around the traced cells
extern int32_t race_tree_mix_a, race_tree_mix_b;   // tree family percentages of the scenery

extern TrackObject race_objects[RACE_MAX_OBJECTS];
extern int32_t race_object_count;
extern RaceSpinZone race_spin_zones[RACE_MAX_SPIN_ZONES];
extern int32_t race_spin_zone_count;
extern RaceSentry race_sentries[RACE_MAX_SENTRIES];
extern int32_t race_sentry_count;

extern RaceBoundCircle race_bounds[RACE_MAX_GROUPS];
extern RaceBoundCircle race_super_bounds[RACE_MAX_SUPER_GROUPS];
extern int32_t race_bound_count, race_super_bound_count;
extern int32_t race_bounds_points;  // the point count the circles were built for

// ---- the seeded course ----
extern TrackPiece race_pieces[RACE_MAX_PIECES];
extern int32_t race_piece_count;
extern int32_t race_keep_seed;  // the next start keeps the current seed
// A scheduled live race as the server announced it: its epoch of two-minute periods and the
// tick count at which that epoch arrived (its start cell is race_live_cell_x/y, race/race.h).
extern int32_t race_live_scheduled;
extern int32_t race_live_epoch;
extern uint32_t race_live_epoch_tick;

// ---- the surroundings ----
extern uint8_t race_land_kind[RACE_MAX_POINTS];                   // land kind 0..4 of the banks
extern uint8_t race_land_blend[RACE_LAND_KINDS][RACE_MAX_POINTS];  // 255 x share of kind within 12 points
extern uint8_t race_town_row[RACE_MAX_POINTS];                    // town intensity 0..255
extern int32_t race_village_spots[RACE_MAX_VILLAGE_SPOTS];
extern int32_t race_village_spot_count;
extern FarScatter race_far_scatter[RACE_MAX_FAR_SCATTER];
extern int32_t race_far_scatter_count;
extern int32_t race_zone_generation;  // grows at every build; scene caches key on it
// 1e9, except while the bank mesh builder samples a known edge distance profile.
extern float race_ground_cap;

// ---- parameters and generators ----
// Server-tunable race number i: the rules value 1202 + i when it is not 0, else the built-in default.
int32_t race_param(int32_t i);
// state = state x 1664525 + 1013904223; returns state >> 8.
uint32_t race_lcg_next(uint32_t* state);
// (hash_cell(h, i, 91) & 1023) / 1023: a value in [0, 1] from a course hash and an index.
float race_hash01(uint32_t h, uint32_t i);

// ---- generation ----
// Builds the whole course for a start cell from race_track_seed (chosen first).
void race_gen_track(int32_t cell_x, int32_t cell_y);
// Test seam: the last course built stays, and a build of the same start cell, world seed and
// track seed puts its objects and sentries back as built instead of building it again (the fuzz
// targets start a race for every input). The rules values must not change in between. The copy
// of the moving parts is allocated when the seam first keeps a course. Courses actually built
// count in race_test_course_builds, with the seam on or off.
extern int32_t race_test_keep_course;
extern int32_t race_test_course_builds;
// Forgets the last course (no points, drops, objects or bounds): the queries answer as before
// the first race.
void race_course_clear();
void race_build_bounds();
// Shared by the generator files: the unit tangents of every point from its neighbours, and a
// track object appended at a lateral offset of a point with no check but the table's room.
void race_course_tangents();
void race_put_object(int32_t kind, int32_t point, float lateral, float half_length, float size, float yaw);
// Sentries a traced course of this many cells carries: 0 below 23 cells, at most 4.
int32_t race_sentry_count_for(int32_t cell_x, int32_t cell_y, int32_t cells);

// Seeded course: the seed choice, the piece list and the layout.
void race_choose_seed(int32_t cell_x, int32_t cell_y, int32_t keep);
uint32_t race_seed_from_epoch(int32_t cell_x, int32_t cell_y, int32_t epoch);
// Fills race_pieces; returns the point count the course will have before the 1100 cap.
int32_t race_make_pieces(uint32_t seed);
void race_gen_from_seed(int32_t cells);
float race_bump_turn(int32_t i, int32_t n, float total);
void race_add_object(int32_t kind, int32_t point, float lateral, float half_length, float size, float yaw);
int32_t race_track_crosses_itself(int32_t count);

// Surroundings.
void race_zones_and_scatter();
float race_effective_half_width(int32_t point, float progress);
// Signed distance from the water's edge, negative on the water; hint < 0 asks for a full search.
float race_track_distance(float x, float z, int32_t* hint);
// Zone 0..2 of a point's land kind, and the ordinary waterside building 0..6 at a point and
// side (+1 / -1); the landmarks keep clear of them.
int32_t race_zone(int32_t point);
int32_t race_building_type(int32_t point, int32_t side);

// ---- queries ----
// float race_track_point(...) and race_track_height(...) are declared in race/race.h.
void race_track_coords(float x, float z, int32_t i, float* progress, float* lateral);
int32_t race_nearest_point(float x, float z, int32_t guess);
int32_t race_find_point(float x, float z);
int32_t race_coarse_nearest(float x, float z);
float race_side_density(int32_t kind, int32_t point);
float race_value_noise(float x, float z, uint32_t salt);
// Land height at (x, z); point and distance (either may be null) get the nearest point and
// the edge distance used.
float race_ground_height(float x, float z, int32_t* point, float* distance);
// 2 x point + side bit (1: positive side) of landmark 0 (the mill) or 1 (the weir), or -1.
int32_t race_landmark_spot(int32_t k);

// ---- drivers, names and texts ----
// The i-th built-in AI driver name (language block).
const char16_t* race_ai_name(int32_t i);
// The language block's name of a player without a nick.
const char16_t* race_default_player_name();
int32_t race_driver_of_name(const char16_t* name);
int32_t race_player_driver();
int32_t race_pack_look(const uint8_t* entry);  // the 46-byte relayed racer entry
int32_t race_name_colour(const char16_t* name);
// "a.b" ("a,b" in Russian) and the unit text; returns the end (its terminating zero).
char16_t* race_fmt_km(char16_t* out, float v);
// "m:ss.hh"; returns the end (its terminating zero).
char16_t* race_fmt_time(char16_t* out, float seconds);

// ---- start cells in the world ----
int32_t race_start_site(int32_t x, int32_t y);
int32_t race_run_starts_here(int32_t x, int32_t y);
// Steps from the cell to the last river cell downstream; -1 off the river or beyond 1024 cells.
int32_t race_river_length(int32_t x, int32_t y);
int32_t race_upstream_start(int32_t x, int32_t y, int32_t depth);
// bool race_is_start_cell(x, y) is declared in race/race.h.
extern int32_t race_near_start_found, race_near_start_x, race_near_start_y;
int32_t race_find_start_near_ship();
// Empties the river length cache and the near-start answer (also done by itself when the
// world seed changes).
void race_start_cells_reset();
