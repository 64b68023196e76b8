// The endless world's terrain, generated from the world hash alone: integer value noise for
// height and moisture; rivers and lakes traced over a lattice of 8 x 8-cell coarse cells into
// 256-cell regions; 64 x 64 terrain tiles of base kinds; 64 x 64 chunks that lay settlements,
// ponds, rivers and routes over the tiles; the road grid and a cell's visual type on top; and
// the scheduler that builds ahead of the airship a slice of every frame.
//
// Everything is integer arithmetic on the cell coordinates and world_seed, so every client builds
// the same world; the caches below only remember what was built, and a query whose chunk, tile or
// region is missing builds it at once. Cells wrap at 2^31 (world/gen_local.h); every block, tile,
// chunk and region index is a floor division, so (-1, -1) lies in block (-1, -1).
#pragma once
#include <cstdint>

enum {
  WGEN_SEA_LEVEL = 400,  // heights below are water; elevation = height - 400

  WGEN_COARSE = 8,                 // cells per coarse cell
  WGEN_COARSE_SLOTS = 262144,      // coarse-cell cache records
  WGEN_COARSE_PER_GENERATION = 229377,  // inserts before the cache starts a new generation

  WGEN_REGION = 256,         // cells per region side
  WGEN_REGION_MARGIN = 32,   // cells of window around a region on each side
  WGEN_REGION_WINDOW = 320,  // 256 + 2 x 32
  WGEN_REGION_SLOTS = 16,    // the nine around the airship and the four around a cell asked for, and room to spare
  WGEN_REGION_LAKES = 4096,  // lakes kept per region; the rest are dropped and counted

  WGEN_TILE = 64,  // cells per tile side
  WGEN_TILE_SETS = 128,
  WGEN_TILE_WAYS = 4,
  WGEN_TILE_SLOTS = 512,

  WGEN_CHUNK = 64,  // cells per chunk side
  WGEN_CHUNK_SETS = 64,
  WGEN_CHUNK_WAYS = 4,
  WGEN_CHUNK_SLOTS = 256,

  WGEN_SETTLEMENT_BLOCK = 20,
  WGEN_SETTLEMENT_SLOTS = 8192,
  WGEN_POND_BLOCK = 40,
  WGEN_ROAD_BLOCK = 14,
  WGEN_BLOCK_SITE_BLOCK = 48,
  WGEN_BLOCK_SITE_SLOTS = 1024,

  WGEN_SCHEDULE_BUDGET_US = 1500,  // the generation slice of a WORLD frame
  WGEN_REQUESTS_MAX = 16,          // cells asked to be built beside the airship's surroundings
};

// The flag word of a chunk cell.
enum {
  WGEN_FLAG_RIVER = 0x1,
  WGEN_FLAG_ROUTE = 0x2,
  WGEN_FLAG_MAJOR = 0x4,        // a major route (between two large settlements)
  WGEN_FLAG_BRIDGE = 0x8,       // a route over the river
  WGEN_FLAG_FLOW_SHIFT = 4,     // bits 4-5: the river's flow 0 +x, 1 +y, 2 -x, 3 -y
  WGEN_FLAG_RIVER_CELL = 0x80,  // set on every river cell
  WGEN_FLAG_WIDE = 0x100,       // a wide river
  WGEN_FLAG_SOURCE_SHIFT = 9,   // bits 9-10: the source kind at a river's first cell
};

// A cell at an offset from another, and the offset between two cells: modulo 2^32, as the
// generator steps over its edge (the cell after 2^31 - 1 is -2^31), never a signed overflow.
// What the modes build from the world (a race's river trace, its neighbours, the start cells)
// steps with these, so that a start near the edge sees the cells the generator lays there.
inline int32_t wgen_cell_add(int32_t c, int32_t d) { return (int32_t)((uint32_t)c + (uint32_t)d); }
inline int32_t wgen_cell_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

// Terrain kinds 0..20: 0..2 water (deep sea, sea, lakes and inland water), 3 and 4 shore (low and
// high), 5 swamp, 9 hills and 10 peaks, land by moisture from dry to wet 12, 20, 11, 6, 19, 7, 8,
// and 13 small islands; 14..17 settlement ground and 18 ponds are laid by the chunks.

// ---- noise, height and moisture -----------------------------------------------------------

// One noise layer: lattice size in cells and its salt of the world hash.
struct WgenLayer {
  int32_t scale;
  uint32_t salt;
};
constexpr WgenLayer WGEN_CONTINENT = {384, 101};
constexpr WgenLayer WGEN_HILLS = {96, 102};
constexpr WgenLayer WGEN_DETAIL = {24, 103};
constexpr WgenLayer WGEN_FINE = {6, 104};
constexpr WgenLayer WGEN_RIDGE_A = {64, 105};
constexpr WgenLayer WGEN_MOUNTAIN_MASK = {240, 106};
constexpr WgenLayer WGEN_RIDGE_B = {20, 107};
constexpr WgenLayer WGEN_ORIGIN_JITTER = {32, 108};
constexpr WgenLayer WGEN_TEMPERATURE = {512, 111};
constexpr WgenLayer WGEN_TEMPERATURE_DETAIL = {64, 112};
constexpr WgenLayer WGEN_MOISTURE = {448, 113};
constexpr WgenLayer WGEN_MOISTURE_DETAIL = {56, 114};
constexpr WgenLayer WGEN_SWAMP = {40, 115};
constexpr WgenLayer WGEN_SETTLEMENT_SIZE = {256, 202};

// (768 - 2t) t^2 >> 16 for t in 0..255: a smoothstep scaled to 0..256.
int32_t wgen_fade(int32_t t);
// Integer value noise 0..255 on a lattice of scale cells, keyed by salt.
int32_t wgen_noise(int32_t x, int32_t y, int32_t scale, uint32_t salt);
inline int32_t wgen_layer(int32_t x, int32_t y, WgenLayer l) { return wgen_noise(x, y, l.scale, l.salt); }
// 255 - |2v - 255|.
int32_t wgen_ridge(int32_t v);
// The mountain height at a cell whose continent value is continent (0 on low land).
int32_t wgen_mountain(int32_t x, int32_t y, int32_t continent);
// Height without the fine layer (the coarse cells use it), and the full height.
int32_t wgen_base_height(int32_t x, int32_t y);
int32_t wgen_height(int32_t x, int32_t y);
// Elevation is height - 400 in these three.
int32_t wgen_temperature(int32_t x, int32_t y, int32_t elevation);
int32_t wgen_moisture(int32_t x, int32_t y, int32_t elevation);  // 0..255
bool wgen_is_swamp(int32_t x, int32_t y, int32_t elevation, int32_t moisture);

// ---- coarse cells, rivers and lakes --------------------------------------------------------

// One 8 x 8-cell coarse cell: its representative point, heights and the answers found on first
// asking (-2 not yet known; the lake level -1).
struct CoarseCell {
  int32_t cx, cy;
  int32_t px, py;    // the cell inside it that stands for it
  int32_t height16;  // base height x 16 + 0..15 (the low bits break ties)
  int32_t height;    // the point's height
  uint8_t generation;
  uint8_t water;     // the point is below sea level
  int8_t flow;       // -1 a pit, 0..7 the direction to the lowest neighbour
  int8_t lake;       // lake level 0..4
  int8_t source;     // river source kind 0..3
  int8_t reaches;    // the river from here reaches water within one segment: 0/1
  int8_t rainfall;   // 0..4
};

// Directions 0..7 of the coarse lattice: (1, 0), (0, 1), (-1, 0), (0, -1), (1, 1), (-1, 1),
// (-1, -1), (1, -1).
extern const int8_t wgen_coarse_dirs[8][2];

// The coarse cell (a copy: the record may be replaced by the next insert).
CoarseCell wgen_coarse_cell(int32_t cx, int32_t cy);
// Records inserted in the coarse cache's current generation (a new generation starts at 229377).
int32_t wgen_coarse_inserts();
int32_t wgen_flow_dir(int32_t cx, int32_t cy);       // -1 (a pit) or 0..7
int32_t wgen_lake_level(int32_t cx, int32_t cy);     // 0..4
int32_t wgen_rainfall(int32_t cx, int32_t cy);       // 0..4
int32_t wgen_river_source(int32_t cx, int32_t cy);   // 0 none, 1..3 the kind of source
int32_t wgen_reaches_water(int32_t cx, int32_t cy);  // 0/1

struct WorldLake {
  int32_t x, y, radius;
};

// One region: the rivers of 256 x 256 cells with a margin of 32, as a 320 x 320 byte map
// (row-major from the window's corner (origin x, origin y)), and the lakes its rivers end in.
// A river byte: bit 7 set; bits 0-1 the flow (0 +x, 1 +y, 2 -x, 3 -y); bit 2 a wide river;
// bits 3-4 the source kind at a river's first cell.
struct WorldRegion {
  int32_t rx, ry;
  int32_t origin_x, origin_y;  // rx * 256 - 32, ry * 256 - 32
  int32_t complete;
  int32_t lake_count;
  int32_t lakes_dropped;       // lakes past the 4096 kept
  uint32_t stamp;              // last use
  uint8_t cells[WGEN_REGION_WINDOW * WGEN_REGION_WINDOW];
  WorldLake lakes[WGEN_REGION_LAKES];
};

// Meandering river segment and its 4-connected lines: mode 0 tests for water on the way, mode
// 1 draws into the region being built. True when the segment meets water.
bool wgen_meander(int32_t mode, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
bool wgen_line4(int32_t mode, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The scheduler's resumable region build: begin in a slot, then step until the performance
// counter passes deadline (0: to the end); true when the region is complete. Building is the
// slot under construction, -1 when none.
void wgen_region_begin(int32_t slot, int32_t rx, int32_t ry);
bool wgen_region_step(int64_t deadline);
int32_t wgen_region_building();
// The region, built at once when missing; never null.
const WorldRegion* wgen_region_get(int32_t rx, int32_t ry);
// The region is complete in the cache (its stamp refreshed).
bool wgen_region_present(int32_t rx, int32_t ry);
// The slot a new region takes: the first slot neither complete nor under construction, else the
// least recently used complete one.
int32_t wgen_region_slot();
// 0, or the river flow | 0x80 | (wide << 8) of a river cell.
int32_t wgen_river_at(int32_t x, int32_t y);
// The cell lies in the lake of a pit among the 3 x 3 coarse cells around its own.
bool wgen_in_coarse_lake(int32_t x, int32_t y);

// ---- terrain tiles -------------------------------------------------------------------------

// The base terrain kind of 64 x 64 cells, row-major: cell (tx * 64 + i, ty * 64 + j) at j * 64 + i.
struct WorldTile {
  int32_t tx, ty;
  int32_t complete;
  uint32_t stamp;
  uint8_t kind[WGEN_TILE * WGEN_TILE];
};

// The scheduler's resumable tile build (stages: heights, lake mask, kinds).
void wgen_tile_begin(int32_t slot, int32_t tx, int32_t ty);
bool wgen_tile_step(int64_t deadline);
int32_t wgen_tile_building();
// The slot a new tile (tx, ty) takes in its set: the last way neither complete nor under
// construction, else the least recently used complete one.
int32_t wgen_tile_slot(int32_t tx, int32_t ty);
// The tile's 4096 kinds, built at once when missing. Valid until the next tile query.
const uint8_t* wgen_tile_get(int32_t tx, int32_t ty);
bool wgen_tile_present(int32_t tx, int32_t ty);
uint8_t wgen_tile_kind(int32_t x, int32_t y);

// ---- chunks: settlements, ponds, rivers and routes -----------------------------------------

// The final terrain of 64 x 64 cells, row-major like a tile.
struct WorldChunk {
  int32_t cx, cy;
  int32_t valid;
  uint32_t stamp;
  uint8_t terrain[WGEN_CHUNK * WGEN_CHUNK];  // kind 0..20
  uint8_t detail[WGEN_CHUNK * WGEN_CHUNK];   // settlement ring 1..3 (3 core), pond variant 1..4
  uint16_t flags[WGEN_CHUNK * WGEN_CHUNK];   // WGEN_FLAG_*
};

// The settlement of a 20 x 20 block (level 0: none).
struct Settlement {
  int32_t bx, by;
  int32_t x, y;  // centre
  uint8_t valid;
  uint8_t level;  // 0 none, 1 village, 2 town, 3 city
  uint8_t size;
  uint8_t spare;
};

// The chunk, built whole when missing; never null. Valid until the next chunk query.
const WorldChunk* wgen_chunk_get(int32_t cx, int32_t cy);
bool wgen_chunk_present(int32_t cx, int32_t cy);
// A cell's terrain kind, flag word and detail byte, from its chunk.
uint8_t wgen_cell_terrain(int32_t x, int32_t y);
uint16_t wgen_cell_flags(int32_t x, int32_t y);
uint8_t wgen_cell_detail(int32_t x, int32_t y);

Settlement wgen_settlement(int32_t bx, int32_t by);
// Within size + 6 of a settlement of the 3 x 3 blocks around the cell.
bool wgen_near_settlement(int32_t x, int32_t y);
// The pond of a 40 x 40 block: false when there is none.
bool wgen_pond(int32_t bx, int32_t by, int32_t* x, int32_t* y, int32_t* radius, int32_t* variant);
// Settlement ground kind 14..17 for a cell of tile kind t on ring 1..3, or 0 when none fits.
int32_t wgen_settlement_ground(int32_t x, int32_t y, int32_t tile_kind, int32_t ring);
// One straight leg of a route: mode 0 tests it (false on water, swamp or peaks, or at the third
// river cell), mode 1 draws it into the chunk being built.
bool wgen_route_line(int32_t mode, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// ---- what the road grid reads of a cell's generated content --------------------------------

// The generated content class 0..3 of a cell (0 empty, 1 obstacle, 2 site ground, 3 building).
int32_t wgen_cell_class(int32_t x, int32_t y);
// The scattered pickup 0..3 of a cell of the given class (0 none, 1 supplies, 2 fuel, 3 a find).
int32_t wgen_scatter_kind(int32_t x, int32_t y, int32_t cls);
// The generated site of a 48 x 48 block: false when the block has none.
bool wgen_block_site(int32_t bx, int32_t by, int32_t* x, int32_t* y);
// The class percentages of a terrain kind: column 0 obstacles, 1 buildings, 2 site ground.
int32_t wgen_class_percent(int32_t terrain, int32_t column);

// ---- the road grid and visual types --------------------------------------------------------

inline bool wgen_is_open_terrain(int32_t kind) { return kind == 7 || kind == 8 || kind == 9 || kind == 19; }
inline bool wgen_is_water(int32_t kind) { return kind < 3; }
bool wgen_road_cell_ok(int32_t x, int32_t y, bool strict);
bool wgen_road_shoulder_ok(int32_t x, int32_t y);
bool wgen_is_built_cell(int32_t x, int32_t y);
// Walks up to 8 cells: 1 at open land that takes a road, 2 at a built cell, 0 otherwise.
int32_t wgen_bridge_probe(int32_t x, int32_t y, int32_t dx, int32_t dy);
bool wgen_bridge_ok(int32_t x, int32_t y, int32_t dx, int32_t dy);
// The raw road grid: 0 none, 1 road, 2 and 3 a roadside hamlet.
int32_t wgen_road_value(int32_t x, int32_t y);
// The visual type 0..20 of a cell without its river, route and lake-shore overrides.
int32_t wgen_visual_subtype(int32_t x, int32_t y);
// The visual type of a terrain kind that keeps one look (0 for kinds 14, 15, 16 and 18).
int32_t wgen_visual_of_terrain(int32_t terrain);

// ---- the scheduler -------------------------------------------------------------------------

// Builds the missing regions, tiles and chunks nearest (x, y) until budget microseconds have
// passed; false when nothing within range was missing.
bool wgen_schedule(int32_t x, int32_t y, int32_t budget_us);
// The land around a cell is built: the chunks within one chunk of the cell's own are present, so
// that what the world answers about the cell reads what is built instead of building it.
bool wgen_cell_ready(int32_t x, int32_t y);
// Asks the scheduler to build the land around a cell once the airship's surroundings are built
// (the oldest request first); false when WGEN_REQUESTS_MAX cells are already asked for.
bool wgen_request_cell(int32_t x, int32_t y);
void wgen_requests_clear();
// The performance counter the slice is measured with, and its ticks per second.
int64_t wgen_clock();
int64_t wgen_clock_frequency();
// Test seam: a clock of the given frequency in place of the performance counter (null: the
// counter again), so that slicing is tested without depending on time.
void wgen_test_set_clock(int64_t (*clock)(), int64_t frequency);

// Empties every generation cache and abandons the builds under way. The caches are keyed by
// coordinates alone, so this runs by itself whenever world_seed differs from the seed they were
// built with.
void wgen_clear_caches();
// A test seam: while set, world_reset keeps the generated world's caches (they follow world_seed,
// rebuilt when it changes), so that a check that resets the game before each of many states on one
// world does not generate it again each time. 0 in the game.
extern int32_t wgen_test_keep_caches;
