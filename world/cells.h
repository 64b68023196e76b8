// What happened to world cells: the owned-cell table (owners, cleared sites, visited and
// explored cells) and the explored map of 16 x 16-cell bit chunks. The offline world file
// stores both.
#pragma once
#include <cstdint>

enum { WORLD_CELL_SLOTS = 16384, WORLD_EXPLORE_SLOTS = 32768, WORLD_EXPLORE_MAX = 24576 };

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

// The record of a cell; with create, a new record when there is none and the table has room
// (at most 14745 records). Null otherwise.
OwnedCell* world_cell_record(int32_t x, int32_t y, int32_t create);
// Empties the explored map.
void world_explore_clear();
// Marks the cell explored in the explored map.
void world_explore_mark(int32_t x, int32_t y);
