// The factory level's maze: its own generator, the tables and their add routines, the plan of
// rooms joined by a spanning tree, the carving, the distance fields, the obstacle grid and the
// wall image, and the queries every factory module asks of the maze. A test seam keeps the last
// level built, to put back instead of building it again.
#include "factory/level.h"
#include "factory/fight.h"

#include <cstdlib>
#include <cstring>

#include "core/math.h"

uint8_t fac_walk_grid[FAC_GRID_CELLS];
uint8_t fac_room_grid[FAC_GRID_CELLS];
uint8_t fac_explored_grid[FAC_GRID_CELLS];
uint8_t fac_obstacle_grid[FAC_GRID_CELLS];
uint8_t fac_exit_dist[FAC_GRID_CELLS];
uint8_t fac_start_dist[FAC_GRID_CELLS];

FacRoom fac_rooms[FAC_ROOMS];
int32_t fac_room_count = 0;
int32_t fac_start_room = 0, fac_exit_room = 0;
FacBox fac_boxes[FAC_BOXES_MAX];
int32_t fac_box_count = 0;
FacProp fac_props[FAC_PROPS_MAX];
int32_t fac_prop_count = 0;
FacLevelLight fac_level_lights[FAC_LEVEL_LIGHTS_MAX];
int32_t fac_level_light_count = 0;
FacTrap fac_traps[FAC_TRAPS_MAX];
int32_t fac_trap_count = 0;
FacLink fac_links[FAC_LINKS_MAX];
int32_t fac_link_count = 0;
Unit fac_dormant[FAC_DORMANT_MAX];
int32_t fac_dormant_count = 0;
uint8_t fac_dormant_woken[FAC_DORMANT_MAX];
int32_t fac_impact_count = 0;
FacPickup fac_pickups[FAC_PICKUPS_MAX];
int32_t fac_pickup_count = 0;

uint32_t fac_seed = 0;
uint32_t fac_rng_state = 1;
int32_t fac_key_count = 0;
uint8_t fac_weapon_bag[FAC_BAG_SIZE];
int32_t fac_weapon_bag_left = 0;
int32_t fac_last_bag_item = -1;
uint8_t fac_wall_image[FAC_WALL_IMAGE_SIZE * FAC_WALL_IMAGE_SIZE];
int32_t fac_wall_image_changed = 0;
uint32_t fac_wall_texture = 0;

const uint8_t FAC_BAG_ITEMS[FAC_BAG_SIZE] = {0, 5, 4, 30, 6, 27, 8, 26, 9, 31};

// The four directions of the plan and the grid: +x, -x, +z, -z; the opposite of d is d ^ 1.
static const int32_t DIR_DX[4] = {1, -1, 0, 0};
static const int32_t DIR_DZ[4] = {0, 0, 1, -1};

// ---- the generator ----

float fac_rand01() {
  fac_rng_state = fac_rng_state * 1664525u + 1013904223u;
  return (float)(fac_rng_state >> 8) * (1.0f / 16777216.0f);
}

int32_t fac_rand_below(int32_t n) {
  if (n <= 0) return 0;
  float r = fac_rand01();
  return math_trunc_int(r * (float)n) % n;
}

int32_t fac_next_bag_item() {
  if (fac_weapon_bag_left <= 0 || fac_weapon_bag_left > FAC_BAG_SIZE) {
    std::memcpy(fac_weapon_bag, FAC_BAG_ITEMS, sizeof fac_weapon_bag);
    for (int32_t i = FAC_BAG_SIZE - 1; i >= 1; i--) {
      int32_t j = fac_rand_below(i + 1);
      uint8_t t = fac_weapon_bag[i];
      fac_weapon_bag[i] = fac_weapon_bag[j];
      fac_weapon_bag[j] = t;
    }
    // The bag is emptied from its end: its first weapon must not repeat the last one handed out.
    if ((int32_t)fac_weapon_bag[FAC_BAG_SIZE - 1] == fac_last_bag_item) {
      uint8_t t = fac_weapon_bag[FAC_BAG_SIZE - 1];
      fac_weapon_bag[FAC_BAG_SIZE - 1] = fac_weapon_bag[0];
      fac_weapon_bag[0] = t;
    }
    fac_weapon_bag_left = FAC_BAG_SIZE;
  }
  fac_weapon_bag_left--;
  fac_last_bag_item = fac_weapon_bag[fac_weapon_bag_left];
  return fac_last_bag_item;
}

// ---- adding records ----

int32_t fac_add_box(float x, float z, float half_x, float half_z, float top, int32_t type) {
  if (fac_box_count >= FAC_BOXES_MAX) return -1;
  FacBox* b = &fac_boxes[fac_box_count];
  std::memset(b, 0, sizeof *b);
  b->x = x;
  b->z = z;
  b->half_x = half_x;
  b->half_z = half_z;
  b->top = top;
  b->hp = type == FAC_BOX_CRATE ? 45.0f : type == FAC_BOX_BARREL ? 18.0f : type == FAC_BOX_MACHINE ? 260.0f : 1e9f;
  b->type = (uint8_t)type;
  return fac_box_count++;
}

int32_t fac_add_prop(int32_t kind, int32_t variant, float x, float z, float yaw, float scale, int32_t box) {
  if (fac_prop_count >= FAC_PROPS_MAX) return -1;
  FacProp* p = &fac_props[fac_prop_count];
  std::memset(p, 0, sizeof *p);
  p->kind = (uint8_t)kind;
  p->variant = (uint8_t)variant;
  p->box = (int16_t)box;
  p->x = x;
  p->z = z;
  p->yaw = yaw;
  p->scale = scale;
  return fac_prop_count++;
}

int32_t fac_add_light(float x, float y, float z, float radius, float r, float g, float b, float intensity, int32_t kind) {
  if (fac_level_light_count >= FAC_LEVEL_LIGHTS_MAX) return -1;
  FacLevelLight* l = &fac_level_lights[fac_level_light_count];
  l->x = x;
  l->y = y;
  l->z = z;
  l->radius = radius;
  l->r = r;
  l->g = g;
  l->b = b;
  l->intensity = intensity;
  l->kind = kind;
  return fac_level_light_count++;
}

int32_t fac_add_pickup(float x, float z, int32_t kind, int32_t value) {
  if (fac_pickup_count >= FAC_PICKUPS_MAX) return -1;
  FacPickup* p = &fac_pickups[fac_pickup_count];
  std::memset(p, 0, sizeof *p);
  p->x = x;
  p->z = z;
  p->kind = (uint8_t)kind;
  p->value = (uint8_t)value;
  return fac_pickup_count++;
}

int32_t fac_add_trap(float x, float z, float half_x, float half_z, int32_t kind, int32_t param) {
  if (fac_trap_count >= FAC_TRAPS_MAX) return -1;
  FacTrap* t = &fac_traps[fac_trap_count];
  std::memset(t, 0, sizeof *t);
  t->x = x;
  t->z = z;
  t->half_x = half_x;
  t->half_z = half_z;
  float r = fac_rand01();
  t->phase = 6.0f * r;
  t->kind = (uint8_t)kind;
  t->param = (uint8_t)param;
  // A crusher gate blocks through its own box, raised while the gate is closed.
  t->box = kind == FAC_TRAP_GATE ? (int16_t)fac_add_box(x, z, half_x, half_z, 0.0f, FAC_BOX_SOLID) : (int16_t)-1;
  return fac_trap_count++;
}

// ---- queries ----

int32_t fac_walk_cell(float v) { return math_floor_int((v - 5.0f) * 0.4f); }

float fac_cell_to_world(int32_t i) { return ((float)i + 0.5f) * 2.5f + 5.0f; }

int32_t fac_cell_walkable(int32_t x, int32_t z) {
  if (x < 0 || z < 0 || x >= FAC_GRID || z >= FAC_GRID) return 0;
  return fac_walk_grid[z * FAC_GRID + x] != 0;
}

int32_t fac_cell_blocked(float x, float z) { return !fac_cell_walkable(fac_walk_cell(x), fac_walk_cell(z)); }

int32_t fac_is_free(float x, float z, float h, float r) {
  if (fac_cell_blocked(x - r, z - r) || fac_cell_blocked(x + r, z - r) || fac_cell_blocked(x - r, z + r) ||
      fac_cell_blocked(x + r, z + r))
    return 0;
  for (int32_t i = 0; i < fac_box_count; i++) {
    const FacBox* b = &fac_boxes[i];
    if (b->top - 0.3f <= h) continue;  // low enough to step over
    if (math_fabs(x - b->x) < r + b->half_x && math_fabs(z - b->z) < r + b->half_z) return 0;
  }
  return 1;
}

int32_t fac_player_fits(float x, float z, float h) { return fac_is_free(x, z, h, 0.32f); }

float fac_ceiling_at(int32_t x, int32_t z) {
  if (!fac_cell_walkable(x, z)) return 0.0f;
  int32_t room = fac_room_grid[z * FAC_GRID + x];
  if (room > 0 && room <= FAC_ROOMS) return fac_rooms[room - 1].height;
  return 7.0f;
}

int32_t fac_clear_of_aisles(float dx, float dz) { return math_fabs(dx) > 3.3f && math_fabs(dz) > 3.3f; }

float fac_room_x(int32_t room) { return fac_cell_to_world(fac_rooms[room].cx); }
float fac_room_z(int32_t room) { return fac_cell_to_world(fac_rooms[room].cz); }

void fac_distance_field(uint8_t* dist, int32_t from_x, int32_t from_z) {
  std::memset(dist, FAC_DIST_UNREACHED, FAC_GRID_CELLS);
  if (!fac_cell_walkable(from_x, from_z)) return;
  static int16_t queue[FAC_GRID_CELLS];
  int32_t head = 0, tail = 0;
  dist[from_z * FAC_GRID + from_x] = 0;
  queue[tail++] = (int16_t)(from_z * FAC_GRID + from_x);
  while (head < tail) {
    int32_t c = queue[head++];
    int32_t cx = c % FAC_GRID, cz = c / FAC_GRID;
    for (int32_t d = 0; d < 4; d++) {
      int32_t nx = cx + DIR_DX[d], nz = cz + DIR_DZ[d];
      if (!fac_cell_walkable(nx, nz)) continue;
      int32_t n = nz * FAC_GRID + nx;
      if (dist[n] != FAC_DIST_UNREACHED) continue;
      dist[n] = (uint8_t)math_imin(254, dist[c] + 1);
      queue[tail++] = (int16_t)n;  // each cell enters once: tail stays within the grid
    }
  }
}

// ---- generation ----

// The plan: door bits per plan cell (bit d open toward direction d), the start and the exit.
static void make_plan(uint8_t* doors) {
  std::memset(doors, 0, FAC_ROOMS);
  int32_t start = fac_rand_below(FAC_PLAN) * FAC_PLAN;
  // Depth-first spanning tree from the start.
  uint8_t visited[FAC_ROOMS] = {};
  int32_t stack[FAC_ROOMS];
  int32_t top = 0;
  stack[top++] = start;
  visited[start] = 1;
  while (top > 0) {
    int32_t p = stack[top - 1];
    int32_t col = p % FAC_PLAN, row = p / FAC_PLAN;
    int32_t open[4], k = 0;
    for (int32_t d = 0; d < 4; d++) {
      int32_t nc = col + DIR_DX[d], nr = row + DIR_DZ[d];
      if (nc < 0 || nr < 0 || nc >= FAC_PLAN || nr >= FAC_PLAN) continue;
      if (visited[nr * FAC_PLAN + nc]) continue;
      open[k++] = d;
    }
    if (k == 0) {
      top--;
      continue;
    }
    int32_t d = open[fac_rand_below(k)];
    int32_t n = (row + DIR_DZ[d]) * FAC_PLAN + col + DIR_DX[d];
    doors[p] |= (uint8_t)(1 << d);
    doors[n] |= (uint8_t)(1 << (d ^ 1));
    visited[n] = 1;
    stack[top++] = n;  // every cell is pushed once: at most 25 deep
  }
  // A few extra doors make loops.
  for (int32_t p = 0; p < FAC_ROOMS; p++) {
    int32_t col = p % FAC_PLAN, row = p / FAC_PLAN;
    if (col < FAC_PLAN - 1 && !(doors[p] & 1)) {
      float r = fac_rand01();
      if (r < 0.22f) {
        doors[p] |= 1;
        doors[p + 1] |= 2;
      }
    }
    if (row < FAC_PLAN - 1 && !(doors[p] & 4)) {
      float r = fac_rand01();
      if (r < 0.22f) {
        doors[p] |= 4;
        doors[p + FAC_PLAN] |= 8;
      }
    }
  }
  // Breadth-first plan distances from the start; the exit is the farthest, lowest index on a tie.
  int32_t dist[FAC_ROOMS];
  for (int32_t p = 0; p < FAC_ROOMS; p++) dist[p] = -1;
  int32_t queue[FAC_ROOMS], head = 0, tail = 0;
  dist[start] = 0;
  queue[tail++] = start;
  while (head < tail) {
    int32_t p = queue[head++];
    int32_t col = p % FAC_PLAN, row = p / FAC_PLAN;
    for (int32_t d = 0; d < 4; d++) {
      if (!(doors[p] & (1 << d))) continue;
      int32_t n = (row + DIR_DZ[d]) * FAC_PLAN + col + DIR_DX[d];
      if (dist[n] >= 0) continue;
      dist[n] = dist[p] + 1;
      queue[tail++] = n;
    }
  }
  int32_t exit = start;
  for (int32_t p = 0; p < FAC_ROOMS; p++)
    if (dist[p] > dist[exit]) exit = p;
  fac_start_room = start;
  fac_exit_room = exit;
}

static void carve_rooms(const uint8_t* doors) {
  int32_t ec = fac_exit_room % FAC_PLAN, er = fac_exit_room / FAC_PLAN;
  for (int32_t p = 0; p < FAC_ROOMS; p++) {
    int32_t col = p % FAC_PLAN, row = p / FAC_PLAN;
    FacRoom* rm = &fac_rooms[p];
    rm->cx = col * 12 + 6;
    rm->cz = row * 12 + 6;
    if (p == fac_start_room) {
      rm->hx = rm->hz = 1;
      rm->style = FAC_STYLE_START;
      rm->height = 16.0f;
    } else if (p == fac_exit_room) {
      rm->hx = rm->hz = 7;
      rm->style = FAC_STYLE_EXIT;
      rm->height = 22.0f;
    } else {
      float r = fac_rand01();
      if (r >= 0.7f) {
        rm->hx = rm->hz = 0;
        rm->style = FAC_STYLE_JUNCTION;
        rm->height = 7.0f;
      } else {
        // Rooms next to the exit stay small so that the exit room has space around it.
        int32_t n = math_iabs(col - ec) + math_iabs(row - er) == 1 ? 2 : 4;
        rm->hx = 2 + fac_rand_below(n);
        rm->hz = 2 + fac_rand_below(n);
        rm->style = fac_rand_below(4);
        float r2 = fac_rand01();
        rm->height = 8.0f + 2.0f * r2 + 0.8f * (float)(rm->hx + rm->hz);
      }
    }
    rm->hx = math_imin(rm->hx, math_imin(rm->cx - 1, 59 - rm->cx));
    rm->hz = math_imin(rm->hz, math_imin(rm->cz - 1, 59 - rm->cz));
    int32_t ex = math_imax(1, rm->hx), ez = math_imax(1, rm->hz);
    uint8_t floor = rm->style == FAC_STYLE_JUNCTION ? 1 : 2;
    for (int32_t z = rm->cz - ez; z <= rm->cz + ez; z++)
      for (int32_t x = rm->cx - ex; x <= rm->cx + ex; x++) {
        fac_walk_grid[z * FAC_GRID + x] = floor;
        if (floor == 2) fac_room_grid[z * FAC_GRID + x] = (uint8_t)(p + 1);
      }
    // Links and corridors toward +x and +z: each connection is made once, from its lower side.
    for (int32_t d = 0; d < 4; d += 2) {
      if (!(doors[p] & (1 << d))) continue;
      if (fac_link_count < FAC_LINKS_MAX) {
        FacLink* l = &fac_links[fac_link_count++];
        std::memset(l, 0, sizeof *l);
        l->x = fac_cell_to_world(rm->cx) + 15.0f * (float)DIR_DX[d];
        l->z = fac_cell_to_world(rm->cz) + 15.0f * (float)DIR_DZ[d];
        l->half_length = 15.0f;
        l->along_x = d == 0;
      }
    }
    for (int32_t d = 0; d < 4; d += 2) {
      if (!(doors[p] & (1 << d))) continue;
      for (int32_t k = 1; k <= 11; k++)
        for (int32_t w = -1; w <= 1; w++) {
          int32_t x = d == 0 ? rm->cx + k : rm->cx + w;
          int32_t z = d == 0 ? rm->cz + w : rm->cz + k;
          uint8_t* c = &fac_walk_grid[z * FAC_GRID + x];
          if (*c == 0) *c = 1;
        }
    }
  }
  fac_room_count = FAC_ROOMS;
}

// ---- the kept level (test seam) -------------------------------------------------------------
// Every table above as the generator left it, for the seed it was built from: play changes box
// hp and tops, pickups, the explored grid, the woken flags, the lights the start adds and the
// generator's state, so a level put back is a copy of them all. A fuzz target starts a level for
// every input, mostly of one seed and now and then of one its input names. The copies are
// allocated at the first keep: the game, which never turns the seam on, carries none.

int32_t fac_test_keep_level = 0;
int32_t fac_test_level_builds = 0;

namespace {

enum { KEPT_LEVELS = 4 };

struct KeptLevel {
  int32_t held;   // 1 when the rest holds a level
  uint32_t used;  // when it was last built or put back: the least recent makes room
  decltype(fac_walk_grid) walk_grid;
  decltype(fac_room_grid) room_grid;
  decltype(fac_explored_grid) explored_grid;
  decltype(fac_obstacle_grid) obstacle_grid;
  decltype(fac_exit_dist) exit_dist;
  decltype(fac_start_dist) start_dist;
  decltype(fac_rooms) rooms;
  int32_t room_count, start_room, exit_room;
  decltype(fac_boxes) boxes;
  int32_t box_count;
  decltype(fac_props) props;
  int32_t prop_count;
  decltype(fac_level_lights) level_lights;
  int32_t level_light_count;
  decltype(fac_traps) traps;
  int32_t trap_count;
  decltype(fac_links) links;
  int32_t link_count;
  decltype(fac_dormant) dormant;
  int32_t dormant_count;
  decltype(fac_dormant_woken) dormant_woken;
  int32_t impact_count;
  decltype(fac_pickups) pickups;
  int32_t pickup_count;
  uint32_t seed, rng_state;
  int32_t key_count;
  decltype(fac_weapon_bag) weapon_bag;
  int32_t weapon_bag_left, last_bag_item;
  decltype(fac_wall_image) wall_image;
  int32_t wall_image_changed;
};

KeptLevel* s_kept_levels = nullptr;  // KEPT_LEVELS copies once the seam has kept one
uint32_t s_kept_clock = 0;

// The kept copy of the seed, or nullptr.
KeptLevel* kept_level(uint32_t seed) {
  if (!fac_test_keep_level || !s_kept_levels) return nullptr;
  for (int32_t i = 0; i < KEPT_LEVELS; i++)
    if (s_kept_levels[i].held && s_kept_levels[i].seed == seed) return &s_kept_levels[i];
  return nullptr;
}

// The copy a new build goes into: an empty one, else the least recently used; nullptr when the
// copies cannot be allocated (nothing is kept then).
KeptLevel* level_room() {
  if (!s_kept_levels) s_kept_levels = (KeptLevel*)std::calloc(KEPT_LEVELS, sizeof(KeptLevel));
  if (!s_kept_levels) return nullptr;
  KeptLevel* room = &s_kept_levels[0];
  for (int32_t i = 0; i < KEPT_LEVELS; i++) {
    if (!s_kept_levels[i].held) return &s_kept_levels[i];
    if (s_kept_levels[i].used < room->used) room = &s_kept_levels[i];
  }
  return room;
}

template <typename T>
void level_copy(T& to, const T& from) {
  std::memcpy(&to, &from, sizeof to);
}

// Copies every table into the kept level (keep) or back out of it.
void level_tables(KeptLevel& k, bool keep) {
  auto one = [keep](auto& kept, auto& live) { keep ? level_copy(kept, live) : level_copy(live, kept); };
  one(k.walk_grid, fac_walk_grid);
  one(k.room_grid, fac_room_grid);
  one(k.explored_grid, fac_explored_grid);
  one(k.obstacle_grid, fac_obstacle_grid);
  one(k.exit_dist, fac_exit_dist);
  one(k.start_dist, fac_start_dist);
  one(k.rooms, fac_rooms);
  one(k.room_count, fac_room_count);
  one(k.start_room, fac_start_room);
  one(k.exit_room, fac_exit_room);
  one(k.boxes, fac_boxes);
  one(k.box_count, fac_box_count);
  one(k.props, fac_props);
  one(k.prop_count, fac_prop_count);
  one(k.level_lights, fac_level_lights);
  one(k.level_light_count, fac_level_light_count);
  one(k.traps, fac_traps);
  one(k.trap_count, fac_trap_count);
  one(k.links, fac_links);
  one(k.link_count, fac_link_count);
  one(k.dormant, fac_dormant);
  one(k.dormant_count, fac_dormant_count);
  one(k.dormant_woken, fac_dormant_woken);
  one(k.impact_count, fac_impact_count);
  one(k.pickups, fac_pickups);
  one(k.pickup_count, fac_pickup_count);
  one(k.seed, fac_seed);
  one(k.rng_state, fac_rng_state);
  one(k.key_count, fac_key_count);
  one(k.weapon_bag, fac_weapon_bag);
  one(k.weapon_bag_left, fac_weapon_bag_left);
  one(k.last_bag_item, fac_last_bag_item);
  one(k.wall_image, fac_wall_image);
  one(k.wall_image_changed, fac_wall_image_changed);
}

}  // namespace

void fac_generate_level(uint32_t seed) {
  if (KeptLevel* k = kept_level(seed)) {
    k->used = ++s_kept_clock;
    level_tables(*k, false);
    fac_box_index_reset();  // the rays' index is built again from the boxes put back
    return;
  }
  fac_seed = seed;
  fac_weapon_bag_left = 0;
  fac_last_bag_item = -1;
  fac_rng_state = (seed * 0x9E3779B1u) | 1u;
  std::memset(fac_walk_grid, 0, sizeof fac_walk_grid);
  std::memset(fac_room_grid, 0, sizeof fac_room_grid);
  std::memset(fac_explored_grid, 0, sizeof fac_explored_grid);
  fac_dormant_count = 0;
  fac_link_count = 0;
  fac_trap_count = 0;
  fac_impact_count = 0;
  fac_pickup_count = 0;
  fac_level_light_count = 0;
  fac_prop_count = 0;
  fac_box_count = 0;
  fac_box_index_reset();  // the rays' boxes-by-cell index belongs to the old level
  fac_room_count = 0;
  fac_key_count = 0;
  std::memset(fac_dormant_woken, 0, sizeof fac_dormant_woken);
  std::memset(fac_dormant, 0, sizeof fac_dormant);

  uint8_t doors[FAC_ROOMS];
  make_plan(doors);
  carve_rooms(doors);
  for (int32_t p = 0; p < FAC_ROOMS; p++) fac_furnish_room(p);
  fac_place_wall_lights();
  fac_place_corridor_traps();
  const FacRoom* ex = &fac_rooms[fac_exit_room];
  fac_distance_field(fac_exit_dist, ex->cx, ex->cz);
  fac_place_keys(seed);

  for (int32_t z = 0; z < FAC_GRID; z++)
    for (int32_t x = 0; x < FAC_GRID; x++) {
      float wx = fac_cell_to_world(x), wz = fac_cell_to_world(z);
      fac_obstacle_grid[z * FAC_GRID + x] = fac_cell_walkable(x, z) && !fac_is_free(wx, wz, 0.0f, 0.45f);
    }

  std::memset(fac_wall_image, 255, sizeof fac_wall_image);
  for (int32_t z = 0; z < FAC_GRID; z++)
    for (int32_t x = 0; x < FAC_GRID; x++)
      if (fac_walk_grid[z * FAC_GRID + x]) fac_wall_image[(z + 2) * FAC_WALL_IMAGE_SIZE + x + 2] = 0;
  fac_wall_image_changed = 1;
  fac_test_level_builds++;
  if (!fac_test_keep_level) return;
  if (KeptLevel* k = level_room()) {
    k->held = 1;
    k->used = ++s_kept_clock;
    level_tables(*k, true);
  }
}
