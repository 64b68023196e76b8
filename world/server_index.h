// Constant-time lookups by cell over the server's long lists (the two cell lists, the side
// lists and the server's sites), for the queries of world/server_lists.h, and the server's sites
// near a cell by 32 x 32-cell blocks, for the territory the scene draws. The tables follow the
// lists by themselves; a handler that changes a list calls world_server_lists_changed.
#pragma once
#include <cstdint>

// A list changed: every table is built again before its next answer.
void world_server_lists_changed();
// Forgets every table, as at start-up (a new session): each is built again when first asked.
void world_server_index_reset();
// The kind + 1 of the first entry of cell list A (which 0) or B (which 1) on the cell with a
// kind, 0 when none.
int32_t world_index_cell_list_kind(int32_t which, int32_t x, int32_t y);
// The cell is in one of the two side lists.
bool world_index_side_cell(int32_t x, int32_t y);
// The position of the first current server site on the cell, -1 when none.
int32_t world_index_server_site(int32_t x, int32_t y);
// The sites whose record cell lies within reach of (x, y) on both axes (in no particular order),
// and those whose next part (the first part whose state is set) does (in list order): their
// positions in the list, at most cap of them; the count.
int32_t world_index_sites_near(int32_t x, int32_t y, int32_t reach, int32_t* out, int32_t cap);
int32_t world_index_site_parts_near(int32_t x, int32_t y, int32_t reach, int32_t* out, int32_t cap);
