// What happened to world cells: the owned-cell table (owners, cleared sites, visited and
// explored cells) and the explored map of 16 x 16-cell bit chunks. The offline world file
// stores both.
//
// The owned-cell table is open addressing over 16384 slots with linear probing (at most 96
// probes), filled only up to 90 percent; records leave it only when compaction rebuilds it or
// the whole table is reset. The slot hash is taken in unsigned 32-bit arithmetic (a logical
// shift), which fixes where each record sits in the world file. The explored map is a second
// such table of 32768 chunk slots (at most 24576 used, 128 probes); cells whose chunk lies
// outside -32768..32767 cannot be marked there.
#pragma once
#include <cstdint>

enum {
  WORLD_CELL_SLOTS = 16384,
  WORLD_CELL_PROBES = 96,
  WORLD_CELL_INSERT_LIMIT = 14745,  // a create with more records in use than this is refused
  WORLD_CELL_COMPACT_FROM = 12288,  // compaction runs only above this many records
  WORLD_CELL_COMPACT_BELOW = 9831,  // ... and stops at the first radius that keeps fewer
  WORLD_EXPLORE_SLOTS = 32768,
  WORLD_EXPLORE_PROBES = 128,
  WORLD_EXPLORE_MAX = 24576,
  WORLD_REVEAL_RADIUS_MAX = 16,     // the reveal radius, whatever the rules and bonuses add up to
};

// 16 bytes; the table is stored byte for byte in the world file.
struct OwnedCell {
  int32_t x, y;
  uint32_t owner;  // 0 none
  uint8_t explored, cleared, in_use, visited;
};
static_assert(sizeof(OwnedCell) == 16, "OwnedCell is a 16-byte file record");

// One chunk of the explored map: bit (y mod 2) * 16 + (x mod 16) of word (y mod 16) / 2.
struct WorldExploreChunk {
  int16_t cx, cy;
  uint32_t bits[8];
};
static_assert(sizeof(WorldExploreChunk) == 36, "an explored-map record is 36 bytes");

extern OwnedCell world_cells[WORLD_CELL_SLOTS];
extern int32_t world_cell_count;  // slots in use
extern WorldExploreChunk world_explore_chunks[WORLD_EXPLORE_SLOTS];
extern uint8_t world_explore_used[WORLD_EXPLORE_SLOTS];  // occupancy of each slot
extern int32_t world_explore_count;                        // occupied slots

// The first slot a cell's (or a chunk's) key probes: ((c >> 13) ^ c) mod 65536 of
// c = x * 73856093 ^ y * 19349663, all unsigned 32-bit.
uint32_t world_cell_hash(int32_t x, int32_t y);

// The record of a cell; with create, a new record when there is none and the table has room
// (at most 14745 records in use before it). Null otherwise. The first record created in an
// empty table offline also empties the explored map (a fresh world starts unexplored), except
// while compaction fills the table again.
OwnedCell* world_cell_record(int32_t x, int32_t y, int32_t create);
int32_t world_cell_cleared(int32_t x, int32_t y);
// Own records standing on resource buildings (kind 3).
int32_t world_owned_kind3_count();
// Chebyshev distance from the airship to the nearest of home, an own record and a flagged
// server marker.
int32_t world_nearest_own_distance();
// On arrival, above 12288 records: keeps every owned, cleared or visited record and those
// within the first of the radii 96, 48, 24, 12 that keeps fewer than 9831, and rebuilds the
// table from them. A rebuild that could not place every kept record leaves the table as it was.
void world_compact_cells();

// The explored map's record of a chunk, created with create when the map has room. Null for a
// chunk outside -32768..32767 or when there is none.
WorldExploreChunk* world_explore_find(int32_t cx, int32_t cy, int32_t create);
// Empties the explored map.
void world_explore_clear();
// The owned-cell table and the explored chunks as at start-up (part of world_reset).
void world_cells_reset();
int32_t world_cell_explored_bit(int32_t x, int32_t y);
// Marks the cell explored in the explored map (nothing when its chunk cannot be stored or the
// map is full).
void world_explore_mark(int32_t x, int32_t y);
// The cell is revealed: its explored bit, its record's explored byte, or online the server's
// reveal window. Asking never changes what was explored.
int32_t world_cell_explored(int32_t x, int32_t y);
// Reveals the disc around the airship (radius from the resource buildings owned, the
// membership, the radar module, the airship type and the rules, at most 16) and counts the
// newly seen cells toward the exploration goal.
void world_reveal_around();
int32_t world_reveal_radius();
