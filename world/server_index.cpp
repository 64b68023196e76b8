// The server's long lists looked up by cell in constant time. Each list has an open-addressed
// table keyed by cell, built from the list the first time it is asked after a change, so that
// the scene's per-cell questions cost the same with sixteen thousand entries as with none. The
// handlers that change a list say so (world_server_lists_changed); a list rewritten without that
// is still noticed when its address, its length or its two ends differ from what the table was
// built from.
#include "world/server_index.h"

#include <climits>
#include <cstring>

#include "net/server_tables.h"
#include "world/server_lists.h"

namespace {

struct IndexSlot {
  int32_t x, y;
  int32_t at;  // list position + 1; 0 an empty slot
};

// What a table was built from, to tell when the list has changed since.
struct IndexSource {
  uint32_t stamp;
  const void* base;
  int32_t count;
  int32_t first_x, first_y, last_x, last_y;
  int32_t built;
};

// Twice the entries a table may hold, so that at most half its slots are taken and a search
// stops after a slot or two.
enum {
  CELL_LIST_SLOTS = 2 * WORLD_CELL_LIST_MAX,
  SIDE_SLOTS = 4 * WORLD_SIDE_CELLS_MAX,
  SITE_SLOTS = 2 * SERVER_SITES_MAX,
};
static_assert(CELL_LIST_SLOTS <= SITE_SLOTS && SIDE_SLOTS <= SITE_SLOTS, "the filters are sized by the site table");
static_assert((CELL_LIST_SLOTS & (CELL_LIST_SLOTS - 1)) == 0 && (SIDE_SLOTS & (SIDE_SLOTS - 1)) == 0 &&
                  (SITE_SLOTS & (SITE_SLOTS - 1)) == 0,
              "a table's size is a power of two");

IndexSlot s_list_a[CELL_LIST_SLOTS], s_list_b[CELL_LIST_SLOTS];
IndexSlot s_side[SIDE_SLOTS];
IndexSlot s_sites[SITE_SLOTS];
IndexSource s_list_a_src, s_list_b_src, s_sites_src;
IndexSource s_side_src[2];
// The slots each table uses now: twice its entries rounded up to a power of two, at least 16
// and at most the table's size, so that a short list's table stays small and a lookup in it
// touches memory the frame keeps in the cache.
int32_t s_list_a_used = 16, s_list_b_used = 16, s_side_used = 16, s_sites_used = 16;

// Beside each table a bit per four of its slots, set for the cells it holds by a second hash:
// a cell the list does not hold (most cells in view) is answered from these few kilobytes
// without a visit to the table itself.
struct CellFilter {
  uint64_t bits[2 * SERVER_SITES_MAX / 16];  // 4 bits a slot of the largest table
};
CellFilter s_list_a_filter, s_list_b_filter, s_side_filter, s_sites_filter;

// The sites by 32 x 32-cell block, twice: by their record cell and by the cell of their next part
// (the first part whose state is set), each block's sites chained in list order.
enum { BLOCK_SHIFT = 5 };
struct BlockSlot {
  int32_t bx, by;
  int32_t head, tail;  // site index + 1; 0 an empty slot
};
BlockSlot s_record_blocks[SITE_SLOTS], s_part_blocks[SITE_SLOTS];
int32_t s_record_next[SERVER_SITES_MAX], s_part_next[SERVER_SITES_MAX];
int32_t s_part_x[SERVER_SITES_MAX], s_part_y[SERVER_SITES_MAX];
uint32_t s_stamp = 1;

int32_t held(int32_t count, int32_t cap) { return count < 0 ? 0 : count > cap ? cap : count; }

int32_t slots_for(int32_t entries, int32_t cap) {
  int32_t n = 16;
  while (n < cap && n < 2 * entries) n *= 2;
  return n;
}

uint32_t cell_hash(int32_t x, int32_t y) {
  uint32_t h = (uint32_t)x * 0x9E3779B1u ^ ((uint32_t)y + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return h;
}

// The slot holding the cell, or the empty slot where it would go.
IndexSlot* slot_of(IndexSlot* table, int32_t slots, int32_t x, int32_t y) {
  uint32_t mask = (uint32_t)slots - 1u, i = cell_hash(x, y) & mask;
  while (table[i].at && (table[i].x != x || table[i].y != y)) i = (i + 1u) & mask;
  return &table[i];
}

// The filter bit of a cell in a table of `slots` slots (4 x slots bits).
uint32_t filter_bit(int32_t slots, int32_t x, int32_t y) {
  uint32_t h = ((uint32_t)y * 0x9E3779B1u ^ ((uint32_t)x + 0x165667B1u) * 0xC2B2AE3Du);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h & (4u * (uint32_t)slots - 1u);
}

// The list position of the cell, or -1.
int32_t find(IndexSlot* table, const CellFilter& filter, int32_t slots, int32_t x, int32_t y) {
  uint32_t b = filter_bit(slots, x, y);
  if (!(filter.bits[b >> 6] >> (b & 63u) & 1u)) return -1;
  const IndexSlot* s = slot_of(table, slots, x, y);
  return s->at - 1;
}

// Adds the cell at list position `at` unless an earlier entry holds it (the first entry of a
// cell is the one a scan of the list would find).
void add(IndexSlot* table, CellFilter& filter, int32_t slots, int32_t x, int32_t y, int32_t at) {
  IndexSlot* s = slot_of(table, slots, x, y);
  if (!s->at) *s = IndexSlot{x, y, at + 1};
  uint32_t b = filter_bit(slots, x, y);
  filter.bits[b >> 6] |= (uint64_t)1 << (b & 63u);
}

void clear(IndexSlot* table, CellFilter& filter, int32_t slots) {
  for (int32_t i = 0; i < slots; i++) table[i].at = 0;
  for (int32_t i = 0; i < (4 * slots + 63) / 64; i++) filter.bits[i] = 0;
}

bool current(const IndexSource& src, const void* base, int32_t count, int32_t fx, int32_t fy, int32_t lx, int32_t ly) {
  return src.built && src.stamp == s_stamp && src.base == base && src.count == count && src.first_x == fx &&
         src.first_y == fy && src.last_x == lx && src.last_y == ly;
}

IndexSource source(const void* base, int32_t count, int32_t fx, int32_t fy, int32_t lx, int32_t ly) {
  return IndexSource{s_stamp, base, count, fx, fy, lx, ly, 1};
}

// ---- the two cell lists (entries without a kind are left out: they answer nothing) ----

void cell_list_fresh(IndexSlot* table, CellFilter& filter, int32_t* used, IndexSource* src, const ServerCell* list,
                     int32_t count) {
  int32_t n = held(count, WORLD_CELL_LIST_MAX);
  int32_t fx = n ? list[0].x : 0, fy = n ? list[0].y : 0, lx = n ? list[n - 1].x : 0, ly = n ? list[n - 1].y : 0;
  if (current(*src, list, n, fx, fy, lx, ly)) return;
  *used = slots_for(n, CELL_LIST_SLOTS);
  clear(table, filter, *used);
  for (int32_t i = 0; i < n; i++) {
    if (list[i].kind) add(table, filter, *used, list[i].x, list[i].y, i);
  }
  *src = source(list, n, fx, fy, lx, ly);
}

int32_t block_of(int32_t c) { return c >> BLOCK_SHIFT; }
// Blocks wrap with the cells: a block number keeps 32 - BLOCK_SHIFT bits.
int32_t block_wrap(int64_t b) { return (int32_t)((uint32_t)((uint64_t)b << BLOCK_SHIFT)) >> BLOCK_SHIFT; }

BlockSlot* block_slot(BlockSlot* table, int32_t bx, int32_t by) {
  uint32_t mask = (uint32_t)s_sites_used - 1u, i = cell_hash(bx, by) & mask;
  while (table[i].head && (table[i].bx != bx || table[i].by != by)) i = (i + 1u) & mask;
  return &table[i];
}

void block_add(BlockSlot* table, int32_t* next, int32_t x, int32_t y, int32_t at) {
  BlockSlot* b = block_slot(table, block_of(x), block_of(y));
  next[at] = 0;
  if (!b->head) {
    *b = BlockSlot{block_of(x), block_of(y), at + 1, at + 1};
    return;
  }
  next[b->tail - 1] = at + 1;
  b->tail = at + 1;
}

void block_clear(BlockSlot* table, int32_t slots) {
  for (int32_t i = 0; i < slots; i++) table[i].head = 0;
}

int32_t cell_dist(int32_t a, int32_t b) {
  int32_t d = (int32_t)((uint32_t)a - (uint32_t)b);
  return d < 0 ? (d == INT32_MIN ? INT32_MAX : -d) : d;
}

bool sites_fresh() {
  if (!server_sites) return false;
  int32_t n = held(server_site_count, server_site_capacity < SERVER_SITES_MAX ? server_site_capacity : SERVER_SITES_MAX);
  const ServerSite* s = server_sites;
  int32_t fx = n ? s[0].x : 0, fy = n ? s[0].y : 0, lx = n ? s[n - 1].x : 0, ly = n ? s[n - 1].y : 0;
  if (current(s_sites_src, s, n, fx, fy, lx, ly)) return true;
  // The block tables share the site table's size: a list has no more blocks than sites.
  s_sites_used = slots_for(n, SITE_SLOTS);
  clear(s_sites, s_sites_filter, s_sites_used);
  block_clear(s_record_blocks, s_sites_used);
  block_clear(s_part_blocks, s_sites_used);
  for (int32_t i = 0; i < n; i++) {
    add(s_sites, s_sites_filter, s_sites_used, s[i].x, s[i].y, i);
    block_add(s_record_blocks, s_record_next, s[i].x, s[i].y, i);
    int32_t parts = held(s[i].part_count, SERVER_SITE_PARTS);
    for (int32_t p = 0; p < parts; p++) {
      if (!s[i].part_state[p]) continue;
      s_part_x[i] = (int32_t)((uint32_t)s[i].x + (uint32_t)(int32_t)s[i].parts[p][0]);
      s_part_y[i] = (int32_t)((uint32_t)s[i].y + (uint32_t)(int32_t)s[i].parts[p][1]);
      block_add(s_part_blocks, s_part_next, s_part_x[i], s_part_y[i], i);
      break;
    }
  }
  s_sites_src = source(s, n, fx, fy, lx, ly);
  return true;
}

// The sites of the blocks within reach of (x, y) whose cell (the record's or the next part's)
// lies within reach on both axes; in list order when ordered is set.
int32_t sites_near(BlockSlot* table, const int32_t* next, bool parts, bool ordered, int32_t x, int32_t y,
                   int32_t reach, int32_t* out, int32_t cap) {
  int32_t n = 0;
  int32_t span = (reach >> BLOCK_SHIFT) + 1;
  for (int32_t j = -span; j <= span; j++) {
    for (int32_t i = -span; i <= span; i++) {
      const BlockSlot* b = block_slot(table, block_wrap((int64_t)block_of(x) + i), block_wrap((int64_t)block_of(y) + j));
      for (int32_t at = b->head; at; at = next[at - 1]) {
        int32_t k = at - 1;
        int32_t cx = parts ? s_part_x[k] : server_sites[k].x, cy = parts ? s_part_y[k] : server_sites[k].y;
        if (cell_dist(cx, x) > reach || cell_dist(cy, y) > reach || n >= cap) continue;
        // Kept in list order (the blocks are visited in any order): an insertion into the few found.
        int32_t p = n++;
        while (ordered && p > 0 && out[p - 1] > k) {
          out[p] = out[p - 1];
          p--;
        }
        out[p] = k;
      }
    }
  }
  return n;
}

}  // namespace

void world_server_lists_changed() { s_stamp++; }

void world_server_index_reset() {
  // As at start-up, the cells of emptied slots and the chains too (a rebuild empties a slot by
  // its mark alone): a session leaves nothing of its lists behind.
  std::memset(s_list_a, 0, sizeof s_list_a);
  std::memset(s_list_b, 0, sizeof s_list_b);
  std::memset(s_side, 0, sizeof s_side);
  std::memset(s_sites, 0, sizeof s_sites);
  s_list_a_filter = s_list_b_filter = s_side_filter = s_sites_filter = CellFilter{};
  std::memset(s_record_blocks, 0, sizeof s_record_blocks);
  std::memset(s_part_blocks, 0, sizeof s_part_blocks);
  std::memset(s_record_next, 0, sizeof s_record_next);
  std::memset(s_part_next, 0, sizeof s_part_next);
  std::memset(s_part_x, 0, sizeof s_part_x);
  std::memset(s_part_y, 0, sizeof s_part_y);
  s_list_a_used = s_list_b_used = s_side_used = s_sites_used = 16;
  s_list_a_src = s_list_b_src = s_sites_src = s_side_src[0] = s_side_src[1] = IndexSource{};
  s_stamp = 1;
}

int32_t world_index_sites_near(int32_t x, int32_t y, int32_t reach, int32_t* out, int32_t cap) {
  if (!sites_fresh()) return 0;
  return sites_near(s_record_blocks, s_record_next, false, false, x, y, reach, out, cap);
}

int32_t world_index_site_parts_near(int32_t x, int32_t y, int32_t reach, int32_t* out, int32_t cap) {
  if (!sites_fresh()) return 0;
  return sites_near(s_part_blocks, s_part_next, true, true, x, y, reach, out, cap);
}

int32_t world_index_cell_list_kind(int32_t which, int32_t x, int32_t y) {
  const ServerCell* list = which == 0 ? world_cell_list_a : world_cell_list_b;
  IndexSlot* table = which == 0 ? s_list_a : s_list_b;
  CellFilter& filter = which == 0 ? s_list_a_filter : s_list_b_filter;
  int32_t* used = which == 0 ? &s_list_a_used : &s_list_b_used;
  cell_list_fresh(table, filter, used, which == 0 ? &s_list_a_src : &s_list_b_src, list,
                  which == 0 ? world_cell_list_a_count : world_cell_list_b_count);
  int32_t i = find(table, filter, *used, x, y);
  return i < 0 ? 0 : list[i].kind;
}

bool world_index_side_cell(int32_t x, int32_t y) {
  // The two sides share one table, built again when either side changed.
  IndexSource* s_sources = s_side_src;
  int32_t n[2];
  bool fresh = true;
  for (int32_t side = 0; side < 2; side++) {
    const WorldCellXY* c = world_side_cells[side];
    n[side] = held(world_side_cell_count[side], WORLD_SIDE_CELLS_MAX);
    int32_t k = n[side];
    IndexSource now = source(c, k, k ? c[0].x : 0, k ? c[0].y : 0, k ? c[k - 1].x : 0, k ? c[k - 1].y : 0);
    if (!current(s_sources[side], now.base, now.count, now.first_x, now.first_y, now.last_x, now.last_y)) fresh = false;
    s_sources[side] = now;
  }
  if (!fresh) {
    s_side_used = slots_for(n[0] + n[1], SIDE_SLOTS);
    clear(s_side, s_side_filter, s_side_used);
    for (int32_t side = 0; side < 2; side++) {
      for (int32_t i = 0; i < n[side]; i++) {
        add(s_side, s_side_filter, s_side_used, world_side_cells[side][i].x, world_side_cells[side][i].y, i);
      }
    }
  }
  return find(s_side, s_side_filter, s_side_used, x, y) >= 0;
}

int32_t world_index_server_site(int32_t x, int32_t y) {
  if (!sites_fresh()) return -1;
  return find(s_sites, s_sites_filter, s_sites_used, x, y);
}
