// What stands on a world cell before any player touches it, and what the server adds on top:
// the cell's content class, the building on it and its danger; the fight sites, the block sites
// of 24- and 48-cell blocks and the fallback sites; the small pickups scattered over empty land.
//
// Every answer is a pure function of the cell, world_seed and a few rules values, plus, online,
// the server's lists (world/server_lists.h); offline those lists are empty and every answer is
// the generated one. Block indices are floor divisions, so (-1, -1) lies in block (-1, -1) of
// every block size. What players did to a cell (owned, cleared, visited, seen) is world/cells.h.
#pragma once
#include <cstdint>

enum {
  WORLD_KIND5_CACHE = 64,         // blocks whose one special building is remembered
  WORLD_KIND5_BLOCK_MAX = 128,    // the largest special-building block a rules value may ask for
  WORLD_FALLBACK_CACHE = 256,     // 40 x 40 blocks whose fallback site is remembered
  WORLD_FALLBACK_BLOCK = 40,
  WORLD_REGION_SITE_BLOCK = 24,
  WORLD_SITE_LEVEL_MAX = 40,
};

// Content classes of a cell.
enum { CELL_EMPTY = 0, CELL_OBSTACLE = 1, CELL_SITE_GROUND = 2, CELL_BUILDING = 3 };

// Building kinds of a class-3 cell: what it pays (money, parts, items, resource, training, fuel),
// the one special building of a block, and the special tile near settlements.
enum {
  BUILDING_MONEY = 0,
  BUILDING_PARTS = 1,
  BUILDING_ITEMS = 2,
  BUILDING_RESOURCE = 3,
  BUILDING_TRAINING = 4,
  BUILDING_SPECIAL = 5,
  BUILDING_FUEL = 6,
  BUILDING_SPECIAL_TILE = 7,
};

// Scattered pickups of an empty land cell.
enum { SCATTER_NONE = 0, SCATTER_SUPPLY = 1, SCATTER_FUEL = 2, SCATTER_FIND = 3 };

// ---- the cell model ------------------------------------------------------------------------

// The effective class 0..3: 3 where the server lists a building; else the generated class, with
// everything but a building cleared within 2 cells of its 48-block's site.
int32_t world_cell_class(int32_t x, int32_t y);
// The generated building kind 0..6 by the terrain's weights, and after the one special building
// of each rules-sized block was chosen (the others draw again without kind 5).
int32_t wgen_building_kind_base(int32_t x, int32_t y);
int32_t wgen_building_kind(int32_t x, int32_t y);
// A special tile: settlement-side ground of terrains 6 and 11, and settlement core 14.
bool world_is_special_tile(int32_t x, int32_t y);
// The building kind 0..7 (meaningful on class-3 cells): the server's kind - 1, a special tile,
// else the generated kind.
int32_t world_building_kind(int32_t x, int32_t y);
// The chosen special building of its block, and the danger it adds (rules 2475).
bool world_is_special_site(int32_t x, int32_t y);
int32_t world_special_site_bonus(int32_t x, int32_t y);
// Danger: 1 near home, then growing with the octagonal distance from it, plus 0..2 of jitter;
// 1 on a cell the server flags.
int32_t world_home_danger(int32_t x, int32_t y);
int32_t world_cell_danger(int32_t x, int32_t y);
// Class 1 on peaks (terrain 10): the airship cannot step there.
bool world_is_class1_highland(int32_t x, int32_t y);
// The scene position of a cell given relative to the airship's cell (the airship's sub-cell
// offset taken off, 1.5 units per cell, the airship's cell at (11, 11)).
void world_cell_to_scene(int32_t dx, int32_t dy, float* sx, float* sz);

// A travel destination kept in one profile word: x in the low 16 bits, y in the high 16 bits,
// both signed. Only cells within -32768..32767 on both axes fit; false (and the word untouched)
// for any other, which could not be brought back.
bool world_pack_destination(int32_t x, int32_t y, int32_t* word);
void world_unpack_destination(int32_t word, int32_t* x, int32_t* y);

// ---- sites ---------------------------------------------------------------------------------

// The site value of site ground on the site terrains 15..17 (0: none); a site stands where the
// value is the strict minimum of its 5 x 5 square, ties going to the first cell in reading
// order, or where a 40-block's fallback site lies.
uint32_t world_site_value(int32_t x, int32_t y);
bool world_site_exists(int32_t x, int32_t y);
// The neighbour at (dx, dy) with site value w takes the site from a cell of value v: a smaller
// non-zero value, or the same value earlier in reading order.
bool world_site_value_beaten(uint32_t v, uint32_t w, int32_t dx, int32_t dy);
bool world_fallback_site(int32_t x, int32_t y);
// The level 1..40 of a fight on the cell.
int32_t world_site_level(int32_t x, int32_t y);
// The site of a 24 x 24 block (three blocks in four have one): drawn by the scene, kept free of
// roads.
bool world_region_site(int32_t bx, int32_t by, int32_t* x, int32_t* y);
int32_t world_region_site_near(int32_t x, int32_t y);  // within 1 cell in both axes
bool world_is_region_site_cell(int32_t x, int32_t y);
// The site of a 48 x 48 block: the server's (online; 1 found, -1 none) before the generated one.
int32_t world_server_block_site(int32_t bx, int32_t by, int32_t* x, int32_t* y);
bool world_block_site(int32_t bx, int32_t by, int32_t* x, int32_t* y);
bool world_is_block_site_cell(int32_t x, int32_t y);
int32_t world_near_block_site(int32_t x, int32_t y);  // within 2 cells in both axes

// ---- scattered pickups ---------------------------------------------------------------------

int32_t world_cell_scatter_kind(int32_t x, int32_t y);
// Supplies 1 or 2 (units of the third currency), fuel in whole units, a find.
int32_t world_supply_pickup_at(int32_t x, int32_t y);
int32_t world_fuel_pickup_at(int32_t x, int32_t y);
bool world_find_at(int32_t x, int32_t y);
// The resource cache of an empty cell on terrains 7, 8, 14..16 that holds no other pickup.
int32_t world_cell_resource_amount(int32_t x, int32_t y);
// The resource cache still to be taken online while action points are on (0 otherwise).
int32_t world_point_cache_at(int32_t x, int32_t y);
// The special item 0..7 (item kinds 16..23) a battle on the cell asks for.
int32_t world_cell_gear_need(int32_t x, int32_t y);

// The weight of building kind 0..6 on a terrain kind (the generated kinds' table).
int32_t world_building_weight(int32_t terrain, int32_t kind);

// Forgets the remembered special buildings and fallback sites (the seed changed or a test starts
// afresh); both caches also check the seed themselves.
void world_clear_site_caches();
