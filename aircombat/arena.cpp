// Builds the air combat arena from its seed: the hash and noise, the open landscape, the cave
// network with its spanning tree, the cave heights and ceilings, the sky factor, the terrain and
// ceiling meshes (kept in memory; the scene uploads them), the navigation grid, the clouds and
// the pickup spots. Every step draws in a fixed order from the mode's own generators, and the
// folder is compiled without fused multiply-add, so every client builds the same arena. A test
// seam keeps the last two arenas built, to put back instead of building them again.
#include "aircombat/arena.h"
#include "aircombat/pickups.h"

#include <cstdlib>
#include <cstring>

#include "aircombat/match.h"
#include "aircombat/missiles.h"
#include "aircombat/pools.h"
#include "app/update.h"
#include "data/rules.h"

// Row-major grid, index r * AIR_GRID + c, with c along x and r along z and 16/3 units between
// neighbours. Collisions, both meshes, the navigation grid, the clouds and the pickups all read
// these heights.
float air_heights[AIR_GRID_POINTS];
// 999 stands for open sky; the mesh code tests for it with > 900. A ceiling lower than the ground
// marks solid rock.
float air_ceilings[AIR_GRID_POINTS];
// 1 under open sky and 0 under a low ceiling at first; with caves, blur_sky turns that into a
// light factor from 0.2 to 1, which the meshes bake in.
float air_sky[AIR_GRID_POINTS];
// air_terrain_height flattens the ground around these points, so they have to be set before the
// terrain is built.
float air_spawn_x[2], air_spawn_z[2];
AirCloud air_clouds[AIR_CLOUDS];
AirCaveNode air_cave_nodes[AIR_CAVE_NODES];
AirCaveEdge air_cave_edges[AIR_CAVE_EDGES_MAX];
int32_t air_cave_edge_count = 0;
// Union-find forest over the chambers: a root is its own parent, and two chambers are connected
// when their roots are equal.
int32_t air_cave_parent[AIR_CAVE_NODES];
uint8_t air_nav_free[AIR_NAV_CELLS];
// Steps from the start cell of the last air_nav_bfs, -1 where the search did not get to.
int16_t air_nav_dist[AIR_NAV_CELLS];
// A cell is queued at most once per search, because it gets its distance when it is queued; one
// slot per cell is therefore enough.
int16_t air_nav_queue[AIR_NAV_CELLS];
// Six floats per point: the normal scaled by the light factor, then the position in thousandths.
float air_terrain_vertices[AIR_GRID_POINTS * 6];
uint16_t air_terrain_indices[AIR_TERRAIN_INDICES];
float air_ceiling_vertices[AIR_CEILING_VERTICES_MAX * 6];
uint16_t air_ceiling_indices[AIR_CEILING_INDICES_MAX];
// Entries of the ceiling arrays past these counts are leftovers of earlier builds and must not be
// read.
int32_t air_ceiling_vertex_count = 0, air_ceiling_index_count = 0;
// Goes up with each air_build_world, also when the arena was standing or put back, so a changed
// value tells a reader to take the contents anew.
uint32_t air_arena_serial = 0;

// The arena angle of the current seed: it turns the spawn line and the cave lattice.
static float s_angle = 0.0f;
// The edges in spanning-tree order (weight, then canonical pair).
static int32_t s_order[AIR_CAVE_EDGES_MAX];
// Vertex of each grid point in the ceiling mesh, -1 none.
static int32_t s_ceiling_vertex_of[AIR_GRID_POINTS];
// Holds a blur step's results until the whole grid is done, so that the step reads unblurred
// neighbours.
static float s_blur[AIR_GRID_POINTS];

// ---- hash and noise ----------------------------------------------------------------------

uint32_t air_hash3(int32_t a, int32_t b, int32_t c) {
  // Unsigned arithmetic wraps by definition, which keeps the result equal on every platform. The
  // seed is mixed in here, so air_seed must be set before any noise or cave roll; c keeps the
  // different uses apart, such as 12 for tunnel weights and 13 for widths.
  uint32_t h = (uint32_t)a * 0x165667B1u + (uint32_t)b * 0x27D4EB2Fu + (uint32_t)c * 0x85EBCA77u -
               air_seed * 0x3D4D51C3u;
  h ^= h >> 15;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  h *= 0xC2B2AE3Du;
  h ^= h >> 16;
  return h;
}

// Dividing by 65535 makes both 0 and 1 possible results, so callers must not count on a value
// below 1.
float air_hash01(int32_t a, int32_t b, int32_t c) { return (float)(air_hash3(a, b, c) & 0xFFFFu) / 65535.0f; }

// Blends the hashed values of the four surrounding lattice corners, so the result stays within 0
// to 1. Flooring instead of truncating keeps the cells in step for negative coordinates, which the
// cave code passes in.
float air_value_noise(float x, float z, int32_t salt) {
  int32_t i = math_floor_int(x), j = math_floor_int(z);
  float fx = x - (float)i, fz = z - (float)j;
  // This weight has zero slope at both ends, so no crease shows at cell borders: fx 0.25 gives
  // 0.156, 0.5 gives 0.5.
  float ux = fx * fx * (3.0f - 2.0f * fx);
  float uz = fz * fz * (3.0f - 2.0f * fz);
  float a = air_hash01(i, j, salt);
  float b = air_hash01(i + 1, j, salt);
  float c = air_hash01(i, j + 1, salt);
  float d = air_hash01(i + 1, j + 1, salt);
  float top = a + (b - a) * ux;
  float bottom = c + (d - c) * ux;
  return top + (bottom - top) * uz;
}

float air_ridge_noise(float x, float z, int32_t salt) {
  float n = air_value_noise(x, z, salt);
  // Folds the noise around 0.5, which becomes the crest. The 0.006 rounds that crest: n = 0.5
  // gives about 0.85 instead of a sharp 1, while n = 0 or 1 gives almost 0.
  float k = 2.0f * n - 1.0f;
  float r = 1.0f - math_sqrt(k * k + 0.006f);
  return r * r;
}

static float dist2d(float ax, float az, float bx, float bz) {
  float dx = ax - bx, dz = az - bz;
  return math_sqrt(dx * dx + dz * dz);
}

// ---- the open landscape --------------------------------------------------------------------

float air_terrain_height(float x, float z) {
  // Distance from the arena's centre; the square is 1280 units wide.
  float R = dist2d(x, z, 640.0f, 640.0f);
  float d = air_ridge_noise(x / 240.0f, z / 240.0f, 1);
  float e = air_ridge_noise(x / 115.0f + 3.7f, z / 115.0f - 1.3f, 2);
  float f = air_value_noise(x / 30.0f, z / 30.0f, 3);
  float g = air_value_noise(x / 420.0f, z / 420.0f, 4);
  // The broad noise g scales the large ridges d, and d in turn strengthens the small ridges e, so
  // rough ground gathers on high ground. The two branches of the next step meet at 12 when h is
  // 38, which leaves no cliff between lowland and hills.
  float h = (163.8f * g + 102.96f) * d + (54.054f * d + 19.8f) * e + 9.0f * f;
  // Flat lowlands below 38.
  h = h >= 38.0f ? h - 26.0f : (h - 38.0f) * 0.25f + 12.0f;
  // The ring of mountains.
  h += math_smoothstep(440.0f, 640.0f, R) * (110.0f * e + 250.0f + 25.0f * f - h);
  // The spawn areas are flattened toward 40.
  for (int32_t t = 0; t < 2; t++) {
    // Lowers ground above 40 and leaves valleys as they are. Within 70 units the ground becomes
    // exactly 40, beyond 160 nothing changes; halfway, at 115, a height of 100 becomes 70.
    if (h > 40.0f) h += (1.0f - math_smoothstep(70.0f, 160.0f, dist2d(x, z, air_spawn_x[t], air_spawn_z[t]))) * (40.0f - h);
  }
  return h;
}

// ---- the cave network ----------------------------------------------------------------------

static int32_t node_at(int32_t q, int32_t r) {
  // Gives -1 for coordinates outside the hexagon, which the edge builder uses to find the
  // lattice's rim.
  for (int32_t i = 0; i < AIR_CAVE_NODES; i++)
    if (air_cave_nodes[i].q == q && air_cave_nodes[i].r == r) return i;
  return -1;
}

static int32_t find_set(int32_t n) {
  while (air_cave_parent[n] != n) n = air_cave_parent[n];
  return n;
}

// Joins an edge: it and its mirror become tunnels, their chambers gain a tunnel each and their
// sets are united.
static void join_edge(int32_t e) {
  const AirCaveEdge* j = &air_cave_edges[e];
  // An edge and its mirror share the canonical pair (ca, cb), so one pass over the list finds
  // both; an edge that is its own mirror is found once.
  for (int32_t i = 0; i < air_cave_edge_count; i++) {
    AirCaveEdge* k = &air_cave_edges[i];
    if (k->used || k->ca != j->ca || k->cb != j->cb) continue;
    k->used = 1;
    air_cave_nodes[k->a].degree++;
    air_cave_nodes[k->b].degree++;
    // The dead-end passes also join chambers that are connected already. The roots are then equal
    // and just the degrees change.
    int32_t ra = find_set(k->a), rb = find_set(k->b);
    if (ra != rb) air_cave_parent[ra] = rb;
  }
}

static int32_t used_between(int32_t a, int32_t b) {
  for (int32_t i = 0; i < air_cave_edge_count; i++) {
    const AirCaveEdge* k = &air_cave_edges[i];
    if (k->used && ((k->a == a && k->b == b) || (k->a == b && k->b == a))) return 1;
  }
  return 0;
}

// Looks for a third chamber with tunnels to both ends, so that a new tunnel between a and b would
// complete a loop of three.
static int32_t closes_triangle(int32_t a, int32_t b) {
  for (int32_t n = 0; n < AIR_CAVE_NODES; n++)
    if (n != a && n != b && used_between(n, a) && used_between(n, b)) return 1;
  return 0;
}

// Weight first, then the canonical pair. An edge and its mirror compare equal, so neither comes
// before the other.
static bool edge_before(const AirCaveEdge* x, const AirCaveEdge* y) {
  if (x->weight != y->weight) return x->weight < y->weight;
  if (x->ca != y->ca) return x->ca < y->ca;
  return x->cb < y->cb;
}

// Lays out mirrored chambers, lists the possible tunnels between neighbours, joins all chambers by
// the lightest ones, adds second exits to dead ends and last rolls the width, crack and roof of
// each edge. Needs air_seed and s_angle.
void air_build_caves() {
  std::memset(air_cave_nodes, 0, sizeof air_cave_nodes);
  std::memset(air_cave_edges, 0, sizeof air_cave_edges);
  int32_t n = 0;
  // Keeping q, r and q + r within -3 to 3 gives 37 chambers in rows of 4, 5, 6, 7, 6, 5 and 4. In
  // this order chambers i and 36 - i lie opposite each other: 16 is (-2, 0), 20 is (2, 0) and 18
  // is the centre. The mirroring below depends on it.
  for (int32_t r = -3; r <= 3; r++)
    for (int32_t q = -3; q <= 3; q++) {
      int32_t s = q + r;
      if (s < -3 || s > 3) continue;
      air_cave_nodes[n].q = q;
      air_cave_nodes[n].r = r;
      n++;
    }
  float ca = math_cos(s_angle), sa = math_sin(s_angle);
  // Half the chambers are rolled and the others copied from them by mirroring. At j = 18 both
  // pointers name the centre, whose offset is 0, so the two writes agree.
  for (int32_t j = 0; j <= 18; j++) {
    AirCaveNode* a = &air_cave_nodes[j];
    AirCaveNode* m = &air_cave_nodes[36 - j];
    // The centre and the spawn chambers are not shifted: (-2, 0) stays 290 units from the centre
    // along the arena angle, which is where air_build_world puts the second spawn point.
    float g = (j == 18 || (a->q == -2 && a->r == 0)) ? 0.0f : 25.0f;
    // Axial to plane coordinates with 145 units between neighbours, plus a shift of up to 25 on
    // either axis.
    float B = 145.0f * (float)a->q + 72.5f * (float)a->r + (2.0f * air_hash01(j, 0, 11) - 1.0f) * g;
    float C = 125.573685f * (float)a->r + (2.0f * air_hash01(j, 1, 11) - 1.0f) * g;
    float len = math_sqrt(B * B + C * C);
    // Corner chambers lie 435 units out before their shift; anything beyond 436 is pulled back,
    // short of the mountain ring that starts at 476.
    float f = len > 436.0f ? 436.0f / len : 1.0f;
    float E = (B * ca - C * sa) * f, F = (B * sa + C * ca) * f;
    a->x = 640.0f + E;
    a->z = 640.0f + F;
    // A point mirror through the centre gives both teams the same layout.
    m->x = 640.0f - E;
    m->z = 640.0f - F;
    float radius;
    int32_t big, tall;
    if (a->q == -2 && a->r == 0) {
      // The radius of exactly 60 also serves as the mark of a spawn chamber in later tests. The
      // other cases give 20 to 26, 38 to 58, 52 or 62, and must keep clear of 60.
      radius = 60.0f, big = 0, tall = 0;
    } else if (j == 18) {
      big = 1;
      tall = air_hash01(18, 4, 11) < 0.62f;
      radius = tall ? 62.0f : 52.0f;
    } else {
      float H = air_hash01(j, 2, 11);
      big = air_hash01(j, 3, 11) < 0.24f;
      tall = big && air_hash01(j, 4, 11) < 0.62f;
      // With H = 0.5 the radius is 53 for a big roofed chamber, 43 for a big open one and 23 for a
      // small one.
      radius = big && tall ? 48.0f + 10.0f * H : big ? 38.0f + 10.0f * H : 20.0f + 6.0f * H;
    }
    a->radius = m->radius = radius;
    a->big = m->big = big;
    a->tall = m->tall = tall;
  }
  // The lattice's edges, but never node 18 to its two side neighbours on row 0.
  air_cave_edge_count = 0;
  // Three of the six directions, so that each neighbouring pair is listed once and not from both
  // ends.
  static const int32_t k_dir[3][2] = {{1, 0}, {0, 1}, {-1, 1}};
  for (int32_t i = 0; i < AIR_CAVE_NODES; i++) {
    for (const auto& d : k_dir) {
      int32_t q = air_cave_nodes[i].q + d[0], r = air_cave_nodes[i].r + d[1];
      int32_t b = node_at(q, r);
      if (b < 0) continue;
      // Without this the chambers 16 to 20 could form one straight corridor through the centre
      // from spawn to spawn.
      if (air_cave_nodes[i].r == 0 && r == 0 && (i == 18 || b == 18)) continue;
      AirCaveEdge* e = &air_cave_edges[air_cave_edge_count++];
      e->a = i;
      e->b = b;
      int32_t lo = i < b ? i : b, hi = i < b ? b : i;
      // Of an edge and its mirror (36 - hi, 36 - lo), the pair with the smaller first chamber
      // names both. Edge 20-21 has the mirror 15-16, so both get ca 15 and cb 16.
      if (lo < 36 - hi || (lo == 36 - hi && 36 - lo >= hi)) {
        e->ca = lo, e->cb = hi;
      } else {
        e->ca = 36 - hi, e->cb = 36 - lo;
      }
      // Hashing the canonical pair gives mirrored edges the same weight, and so the same fate in
      // the steps below.
      e->weight = air_hash3(e->ca, e->cb, 12) >> 8;
    }
  }
  // Spanning tree by weight (an insertion sort keeps the build order among equal keys).
  for (int32_t i = 0; i < air_cave_edge_count; i++) {
    int32_t k = i;
    while (k > 0 && edge_before(&air_cave_edges[i], &air_cave_edges[s_order[k - 1]])) {
      s_order[k] = s_order[k - 1];
      k--;
    }
    s_order[k] = i;
  }
  for (int32_t i = 0; i < AIR_CAVE_NODES; i++) air_cave_parent[i] = i;
  for (int32_t i = 0; i < air_cave_edge_count; i++) {
    const AirCaveEdge* e = &air_cave_edges[s_order[i]];
    if (e->used) continue;
    // An edge between separate sets is joined together with its mirror, even if the mirror then
    // closes a loop. The result connects all chambers and stays symmetric, but need not be a
    // strict tree.
    if (find_set(e->a) != find_set(e->b)) join_edge(s_order[i]);
  }
  // Dead ends get a second way out: first only where no triangle closes, then anywhere.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t i = 0; i < air_cave_edge_count; i++) {
      const AirCaveEdge* e = &air_cave_edges[s_order[i]];
      if (e->used) continue;
      // Degrees are read as they stand now, so a chamber that has just gained its second tunnel no
      // longer counts as a dead end.
      if (air_cave_nodes[e->a].degree > 1 && air_cave_nodes[e->b].degree > 1) continue;
      if (pass == 0 && closes_triangle(e->a, e->b)) continue;
      join_edge(s_order[i]);
    }
  }
  for (int32_t i = 0; i < air_cave_edge_count; i++) {
    AirCaveEdge* e = &air_cave_edges[i];
    const AirCaveNode* A = &air_cave_nodes[e->a];
    const AirCaveNode* B = &air_cave_nodes[e->b];
    // Measured from the centre line to the wall, 20 to 26 units, so the passage is twice as wide.
    // The rolls use the canonical pair again to keep mirrored tunnels alike.
    e->width = e->used ? air_hash01(e->ca, e->cb, 13) * 6.0f + 20.0f : 0.0f;
    // About a fifth of the closed edges become cracks, where air_cave_height lowers the rock
    // between two chambers without opening a tunnel.
    e->crack = !e->used && air_hash01(e->ca, e->cb, 14) < 0.22f;
    float chance = (A->tall || B->tall) ? 0.5f : 0.14f;
    // Roofed tunnels are likelier next to a roofed chamber, and none touches a spawn chamber,
    // recognised by its radius of 60.
    e->tall = e->used && air_hash01(e->ca, e->cb, 15) < chance && A->radius != 60.0f && B->radius != 60.0f;
  }
}

static float segment_dist(float px, float pz, const AirCaveEdge* e) {
  const AirCaveNode* A = &air_cave_nodes[e->a];
  const AirCaveNode* B = &air_cave_nodes[e->b];
  float bx = B->x - A->x, bz = B->z - A->z;
  float len2 = bx * bx + bz * bz;
  // Clamping keeps the nearest point between the two chambers; the length test avoids a division
  // by zero if they coincide.
  float t = len2 > 0.0f ? math_clamp(((px - A->x) * bx + (pz - A->z) * bz) / len2, 0.0f, 1.0f) : 0.0f;
  return dist2d(px, pz, A->x + bx * t, A->z + bz * t);
}

// Height from 0 to just under 1 of the tallest bump covering the point. A cell has at most one
// bump, whose centre stays 4.8 to 19.2 units into the cell and whose radius is at most 13, so the
// bump reaches no farther than the next cell and a 3 by 3 search is enough.
float air_cave_bumps(float x, float z, int32_t s) {
  int32_t ci = math_floor_int(x / 24.0f), cj = math_floor_int(z / 24.0f);
  float best = 0.0f;
  for (int32_t j = cj - 1; j <= cj + 1; j++) {
    for (int32_t i = ci - 1; i <= ci + 1; i++) {
      float h = air_hash01(i, j, s);
      // The same roll decides whether there is a bump and how high it is: h = 0 peaks at 0.45 and
      // h = 0.62 at about 0.996, so the cut also keeps peaks below 1.
      if (h > 0.62f) continue;
      float bx = 24.0f * (float)i + 4.8f + 14.4f * air_hash01(i, j, s + 10);
      float bz = 24.0f * (float)j + 4.8f + 14.4f * air_hash01(i, j, s + 20);
      float radius = 8.0f + 5.0f * air_hash01(i, j, s + 30);
      float q = dist2d(x, z, bx, bz) / radius;
      if (q >= 1.0f) continue;
      float v = math_sqrt(1.0f - q) * (1.0f - q) * (0.88f * h + 0.45f);
      if (v > best) best = v;
    }
  }
  return best;
}

// Returns the ground and, if asked, the ceiling. It measures the distance to the nearest open
// space, blends from floor to rock by it, and adds a roof near tall spaces. air_build_caves must
// have run first.
float air_cave_height(float x, float z, float* ceiling_out) {
  float dx = x - 640.0f, dz = z - 640.0f;
  float n5a = air_value_noise(dx / 95.0f, dz / 95.0f, 5), n5b = air_value_noise(-dx / 95.0f, -dz / 95.0f, 5);
  float n6a = air_value_noise(dx / 95.0f, dz / 95.0f, 6), n6b = air_value_noise(-dx / 95.0f, -dz / 95.0f, 6);
  // The noise difference changes sign at the mirrored point, so mirrored points are warped by
  // opposite amounts and the passages stay symmetric while their walls bend.
  float wx = x + 22.0f * (n5a - n5b);
  float wz = z + 22.0f * (n6a - n6b);
  // Distances to the nearest open space of any kind (o), the nearest roofed one (t) and the
  // nearest crack (k). For o and t, negative is inside and positive is in the rock; 999 means none
  // was found.
  float o = 999.0f, t = 999.0f, k = 999.0f;
  for (int32_t i = 0; i < air_cave_edge_count; i++) {
    const AirCaveEdge* e = &air_cave_edges[i];
    if (e->used) {
      float d = segment_dist(wx, wz, e) - e->width;
      if (d < o) o = d;
      if (e->tall && d < t) t = d;
    } else if (e->crack) {
      float d = segment_dist(wx, wz, e);
      if (d < k) k = d;
    }
  }
  for (int32_t i = 0; i < AIR_CAVE_NODES; i++) {
    const AirCaveNode* nd = &air_cave_nodes[i];
    float d = dist2d(wx, wz, nd->x, nd->z) - nd->radius;
    if (d < o) o = d;
    if (nd->tall && d < t) t = d;
  }
  float u = air_value_noise(x / 30.0f, z / 30.0f, 3);
  float v = air_value_noise(x / 170.0f, z / 170.0f, 4);
  float w0 = air_value_noise(x / 13.0f, z / 13.0f, 7);
  // 0 within 14 units of a crack, 1 beyond 34.
  float A = math_smoothstep(14.0f, 34.0f, k);
  // Roughens the walls by moving the distance up to 5 units either way. From here on w tells how
  // deep the point is in the rock.
  float w = 3.0f * (w0 - 0.5f) + 7.0f * (u - 0.5f) + o;
  float B = math_smoothstep(9.0f, 14.0f, w);
  float C = math_smoothstep(-2.0f, 10.0f, w);
  float D = math_smoothstep(13.0f, 24.0f, w);
  // Rises from 0 at w = -26 to 1 at w = -2 and lifts the floor by up to 10 toward the foot of the
  // wall.
  float E = math_clamp(w / 24.0f + 1.0833334f, 0.0f, 1.0f);
  float F = 22.0f * v + 14.0f + 7.0f * u;
  float G = 60.0f * v + 206.0f + 22.0f * u;
  // At a crack this brings the rock top from G, at least 206, down to 118 plus up to 16; away from
  // cracks it is 0.
  float H = (1.0f - A) * (16.0f * u + 118.0f - G);
  // Share of rock: 0 up to w = -2, 1 from w = 24. The three weights add up to 1, and their
  // different ranges make the wall rise in stages.
  float I = 0.06f * B + 0.52f * C + 0.42f * D;
  float J = 10.0f * E - E * (0.6f * B + 5.2f * C + 4.2f * D) + (H + G - F) * I + F;
  float ceiling = 999.0f;
  // Roofs exist near tall chambers and tunnels; farther than 44 units from them the ceiling stays
  // at 999, open sky.
  if (t < 44.0f) {
    // Used to halve the bumps of floor and roof near the walls; deep inside, where w is below -34,
    // they keep their full height.
    float K = math_smoothstep(-34.0f, -18.0f, w);
    float L = math_smoothstep(-2.0f, 14.0f, t);
    float M = air_cave_bumps(x, z, 21);
    float Nb = air_cave_bumps(x, z, 22);
    float O = math_smoothstep(-30.0f, 8.0f, w);
    float P = math_smoothstep(12.0f, 26.0f, t);
    float Q = 1.0f - L;
    // The roof hangs at 152 to 166, comes down by up to 34 toward the walls and carries hanging
    // bumps of up to 58.
    float R = 14.0f * u + 152.0f - 34.0f * O - (58.0f * Nb - 29.0f * Nb * K) * Q;
    // Between 12 and 26 units outside the roofed space the roof climbs to 14 above the rock top G
    // + H.
    float Hc = P * (H + 60.0f * v + 22.0f * u + 220.0f - R) + R;
    J += (62.0f * M - 31.0f * M * K) * Q * (1.0f - I);
    // Keeps a gap of at least 46 where the ground is below 100, taking half from each side: a roof
    // at 100 over ground at 70 becomes 108 over 62.
    if (Hc - J < 46.0f && J < 100.0f) {
      float s = (46.0f - Hc + J) / 2.0f;
      Hc += s;
      J -= s;
    }
    ceiling = math_fmin(Hc, J - 8.0f + 400.0f * (1.0f - I));
  }
  if (ceiling_out) *ceiling_out = ceiling;
  // The mountain ring raises the ground after the ceiling has been settled, from 476 units out and
  // in full from 520.
  return J + math_smoothstep(476.0f, 520.0f, dist2d(x, z, 640.0f, 640.0f)) * (45.0f * v + 250.0f + 25.0f * u - J);
}

// ---- heights and collisions ----------------------------------------------------------------

static float grid_sample(const float* grid, float x, float z) {
  // 0.1875 is 3/16, the inverse of the point spacing: x = 100 gives 18.75, so column 18 and
  // fraction 0.75. Positions outside the arena take the edge's height, and stopping short of 240
  // keeps the right and lower neighbours inside the grid.
  float gx = math_clamp(x * 0.1875f, 0.0f, 239.999f);
  float gz = math_clamp(z * 0.1875f, 0.0f, 239.999f);
  int32_t c = math_floor_int(gx), r = math_floor_int(gz);
  float fx = gx - (float)c, fz = gz - (float)r;
  const float* p = grid + r * AIR_GRID + c;
  float top = p[0] + (p[1] - p[0]) * fx;
  float bottom = p[AIR_GRID] + (p[AIR_GRID + 1] - p[AIR_GRID]) * fx;
  return top + (bottom - top) * fz;
}

float air_ground_height(float x, float z) { return grid_sample(air_heights, x, z); }

float air_ceiling_height(float x, float z) {
  if (!air_caves_on) return 999.0f;
  float c = grid_sample(air_ceilings, x, z);
  // Between a roofed point and an open one the sample mixes in the 999, so high results count as
  // open sky. From 160 to 999, a tenth of the way gives 244, still a ceiling, and a quarter gives
  // 370, open.
  return c > 320.0f ? 999.0f : c;
}

int32_t air_collides(Vec3 p, float margin) {
  if (p.y < air_ground_height(p.x, p.z) + margin) return 1;
  return air_caves_on && p.y > air_ceiling_height(p.x, p.z) - margin;
}

int32_t air_blocked(float x, float y, float z, float margin) {
  // Takes 0.6 of the margin, unlike air_collides: a margin of 20 asks for 12 units above the
  // ground and below the ceiling.
  return y < air_ground_height(x, z) + 0.6f * margin || y > air_ceiling_height(x, z) - 0.6f * margin;
}

// ---- the grids and meshes ------------------------------------------------------------------

static float grid_x(int32_t c) { return (float)c * 16.0f / 3.0f; }

static int32_t clamp_grid(int32_t i) { return i < 0 ? 0 : i > AIR_GRID - 1 ? AIR_GRID - 1 : i; }

// Two rounds of a seven-point average along x and then z, which spread light into the cave mouths.
// Points beyond the border repeat the border point.
static void blur_sky() {
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t axis = 0; axis < 2; axis++) {
      for (int32_t r = 0; r < AIR_GRID; r++)
        for (int32_t c = 0; c < AIR_GRID; c++) {
          float sum = 0.0f;
          for (int32_t k = -3; k <= 3; k++) {
            int32_t rr = axis ? clamp_grid(r + k) : r, cc = axis ? c : clamp_grid(c + k);
            sum += air_sky[rr * AIR_GRID + cc];
          }
          s_blur[r * AIR_GRID + c] = sum / 7.0f;
        }
      std::memcpy(air_sky, s_blur, sizeof air_sky);
    }
  }
  // Darkens the middle and keeps a minimum: 0 becomes 0.2, 0.5 becomes 0.4, and 1 stays 1.
  for (float& v : air_sky) v = 0.8f * v * v + 0.2f;
}

static void build_terrain_mesh() {
  for (int32_t r = 0; r < AIR_GRID; r++) {
    for (int32_t c = 0; c < AIR_GRID; c++) {
      int32_t g = r * AIR_GRID + c;
      float hl = air_heights[r * AIR_GRID + clamp_grid(c - 1)], hr = air_heights[r * AIR_GRID + clamp_grid(c + 1)];
      float hd = air_heights[clamp_grid(r - 1) * AIR_GRID + c], hu = air_heights[clamp_grid(r + 1) * AIR_GRID + c];
      // 0.09375 is 3/32, one over twice the point spacing, so the height differences become
      // slopes.
      Vec3 n = vec3_normalize(vec3_make((hl - hr) * 0.09375f, 1.0f, (hd - hu) * 0.09375f));
      float* v = &air_terrain_vertices[g * 6];
      // The normal's length carries the light factor, so whoever uses these vertices must not
      // normalize it before reading the light.
      v[0] = n.x * air_sky[g];
      v[1] = n.y * air_sky[g];
      v[2] = n.z * air_sky[g];
      v[3] = grid_x(c) / 1000.0f;
      v[4] = air_heights[g] / 1000.0f;
      v[5] = grid_x(r) / 1000.0f;
    }
  }
  int32_t k = 0;
  for (int32_t r = 0; r < AIR_GRID - 1; r++) {
    for (int32_t c = 0; c < AIR_GRID - 1; c++) {
      uint16_t g = (uint16_t)(AIR_GRID * r + c);
      uint16_t g1 = (uint16_t)(g + 1), gd = (uint16_t)(g + AIR_GRID), gd1 = (uint16_t)(g + AIR_GRID + 1);
      const uint16_t even[6] = {g, gd, g1, g1, gd, gd1};
      const uint16_t odd[6] = {g, gd, gd1, g1, g, gd1};
      // The diagonal alternates like a chessboard, which avoids a visible grain along one
      // direction.
      const uint16_t* t = ((r + c) & 1) == 0 ? even : odd;
      for (int32_t i = 0; i < 6; i++) air_terrain_indices[k++] = t[i];
    }
  }
}

static float ceiling_or_self(int32_t r, int32_t c, float self) {
  float v = air_ceilings[clamp_grid(r) * AIR_GRID + clamp_grid(c)];
  // An open neighbour would put 999 into the slope, so the point's own height stands in and that
  // side counts as level.
  return v > 900.0f ? self : v;
}

static int32_t ceiling_vertex(int32_t r, int32_t c) {
  int32_t g = r * AIR_GRID + c;
  // Neighbouring cells share their corner vertices. A vertex is made at its first use, so the
  // table must be all -1 before a build.
  if (s_ceiling_vertex_of[g] >= 0) return s_ceiling_vertex_of[g];
  float C = air_ceilings[g];
  Vec3 n = vec3_normalize(vec3_make((ceiling_or_self(r, c + 1, C) - ceiling_or_self(r, c - 1, C)) * 0.09375f, -1.0f,
                                    (ceiling_or_self(r + 1, c, C) - ceiling_or_self(r - 1, c, C)) * 0.09375f));
  // Takes the brighter of the sky light and a light by height, which is 0.2 for ceilings up to 165
  // and 1 from 200.
  float shade = math_fmax(air_sky[g], 0.8f * math_smoothstep(165.0f, 200.0f, C) + 0.2f);
  float* v = &air_ceiling_vertices[air_ceiling_vertex_count * 6];
  v[0] = n.x * shade;
  v[1] = n.y * shade;
  v[2] = n.z * shade;
  v[3] = grid_x(c) / 1000.0f;
  v[4] = C / 1000.0f;
  v[5] = grid_x(r) / 1000.0f;
  s_ceiling_vertex_of[g] = air_ceiling_vertex_count;
  return air_ceiling_vertex_count++;
}

static void build_ceiling_mesh() {
  air_ceiling_vertex_count = 0;
  air_ceiling_index_count = 0;
  // The counts are already zero here, so an open arena has an empty ceiling mesh and not the last
  // cave's.
  if (!air_caves_on) return;
  for (int32_t& v : s_ceiling_vertex_of) v = -1;
  for (int32_t r = 0; r < AIR_GRID - 1; r++) {
    for (int32_t c = 0; c < AIR_GRID - 1; c++) {
      const int32_t corners[4] = {r * AIR_GRID + c, r * AIR_GRID + c + 1, (r + 1) * AIR_GRID + c, (r + 1) * AIR_GRID + c + 1};
      bool all = true, any = false;
      for (int32_t g : corners) {
        if (air_ceilings[g] > 900.0f) all = false;
        if (air_ceilings[g] > air_heights[g] - 4.0f) any = true;
      }
      // A cell is drawn if all four corners have a ceiling and at least one of them is not buried
      // more than 4 below the ground.
      if (!all || !any) continue;
      // Tested before a cell adds up to 4 vertices and 6 indices; cells past the limit are left
      // out.
      if (air_ceiling_vertex_count > 19990 || air_ceiling_index_count > 119980) continue;
      uint16_t g = (uint16_t)ceiling_vertex(r, c);
      uint16_t g1 = (uint16_t)ceiling_vertex(r, c + 1);
      uint16_t gd = (uint16_t)ceiling_vertex(r + 1, c);
      uint16_t gd1 = (uint16_t)ceiling_vertex(r + 1, c + 1);
      const uint16_t even[6] = {g, g1, gd, g1, gd1, gd};
      // The same diagonals as the terrain but the opposite winding, because the ceiling is seen
      // from below.
      const uint16_t odd[6] = {g, gd1, gd, g1, gd1, g};
      const uint16_t* t = ((r + c) & 1) == 0 ? even : odd;
      for (int32_t i = 0; i < 6; i++) air_ceiling_indices[air_ceiling_index_count++] = t[i];
    }
  }
}

static void build_terrain() {
  // The caves come first because the height of each grid point is measured against them.
  if (air_caves_on) air_build_caves();
  for (int32_t r = 0; r < AIR_GRID; r++) {
    for (int32_t c = 0; c < AIR_GRID; c++) {
      int32_t g = r * AIR_GRID + c;
      float x = grid_x(c), z = grid_x(r);
      if (air_caves_on) {
        air_heights[g] = air_cave_height(x, z, &air_ceilings[g]);
      } else {
        air_heights[g] = air_terrain_height(x, z);
        air_ceilings[g] = 999.0f;
      }
    }
  }
  for (int32_t g = 0; g < AIR_GRID_POINTS; g++)
    air_sky[g] = (air_caves_on && air_ceilings[g] < 188.0f && air_ceilings[g] > air_heights[g]) ? 0.0f : 1.0f;
  // The blur has to finish before the meshes are built, as they copy the light into their
  // vertices.
  if (air_caves_on) blur_sky();
  build_terrain_mesh();
  build_ceiling_mesh();
}

// ---- navigation ----------------------------------------------------------------------------

static float nav_centre(int32_t i) { return 32.0f * (float)i / 3.0f + 16.0f / 3.0f; }

// Marks the cells where a ship can fly at altitude 86: within 490 units of the centre, with 12
// units of room at the middle and 7.2 at eight points 12 units around it.
static void build_nav() {
  for (int32_t r = 0; r < AIR_NAV; r++) {
    for (int32_t c = 0; c < AIR_NAV; c++) {
      float x = nav_centre(c), z = nav_centre(r);
      uint8_t ok = dist2d(x, z, 640.0f, 640.0f) <= 490.0f && !air_blocked(x, 86.0f, z, 20.0f);
      for (int32_t k = 0; ok && k < 8; k++) {
        float a = (float)k * 0.7854f;
        if (air_blocked(x + math_sin(a) * 12.0f, 86.0f, z + math_cos(a) * 12.0f, 12.0f)) ok = 0;
      }
      air_nav_free[r * AIR_NAV + c] = ok;
    }
  }
}

// Floods from the start and stops on reaching the goal, so distances are complete just up to that
// point. Returns 1 if the goal was reached, 0 if not or if an index is out of range. The start
// cell itself is not tested for being free.
int32_t air_nav_bfs(int32_t goal, int32_t start) {
  for (int16_t& d : air_nav_dist) d = -1;
  if (goal < 0 || start < 0 || goal >= AIR_NAV_CELLS || start >= AIR_NAV_CELLS) return 0;
  int32_t head = 0, tail = 0;
  air_nav_dist[start] = 0;
  air_nav_queue[tail++] = (int16_t)start;
  static const int32_t k_step[4] = {1, -1, AIR_NAV, -AIR_NAV};
  while (head < tail) {
    int32_t cell = air_nav_queue[head++];
    if (cell == goal) return 1;
    for (int32_t s : k_step) {
      // A step of 1 could run over the end of a row into the next one. It does not, because
      // build_nav leaves the outer columns blocked: they lie more than 490 units from the centre.
      int32_t n = cell + s;
      if (n < 0 || n >= AIR_NAV_CELLS || !air_nav_free[n] || air_nav_dist[n] >= 0) continue;
      air_nav_dist[n] = (int16_t)(air_nav_dist[cell] + 1);
      air_nav_queue[tail++] = (int16_t)n;
    }
  }
  return 0;
}

// Searches 7 cells each way around the point's cell and returns the free cell whose centre is
// nearest, or -1 if there is none.
int32_t air_nav_nearest(float x, float z) {
  int32_t cx = math_trunc_int(math_clamp(x * 0.09375f, 0.0f, 119.0f));
  int32_t cz = math_trunc_int(math_clamp(z * 0.09375f, 0.0f, 119.0f));
  int32_t best = -1;
  float best_d = 0.0f;
  for (int32_t r = cz - 7; r <= cz + 7; r++) {
    for (int32_t c = cx - 7; c <= cx + 7; c++) {
      if (r < 0 || c < 0 || r >= AIR_NAV || c >= AIR_NAV || !air_nav_free[r * AIR_NAV + c]) continue;
      float dx = nav_centre(c) - x, dz = nav_centre(r) - z;
      float d = dx * dx + dz * dz;
      if (best < 0 || d < best_d) best = r * AIR_NAV + c, best_d = d;
    }
  }
  return best;
}

// ---- clouds and pickups --------------------------------------------------------------------

static void build_clouds() {
  for (int32_t i = 0; i < AIR_CLOUDS; i++) {
    AirCloud* c = &air_clouds[i];
    // The four draws are made for every cloud, also for those hidden below; skipping one would
    // shift all later draws and change the other clouds.
    float u1 = air_rng_next();
    float u2 = air_rng_next();
    // The square root spreads the clouds evenly over the disc instead of crowding the middle: u2 =
    // 0.25 gives a radius of 215, half of 430.
    float angle = u1 * 6.2832f, radius = math_sqrt(u2) * 430.0f;
    c->x = 640.0f + math_cos(angle) * radius;
    c->z = 640.0f + math_sin(angle) * radius;
    float u3 = air_rng_next();
    c->size = u3 * 18.0f + 14.0f;
    float u4 = air_rng_next();
    // The first bound keeps the cloud above the ground by 0.6 of its size, so the heights must be
    // built before the clouds.
    c->y = math_fmax(air_ground_height(c->x, c->z) + u3 * 10.8f + 8.4f, u4 * 80.0f + 55.0f);
    if (air_caves_on) {
      // With caves, even-numbered clouds at 150 or lower under open sky stay, at 0.6 of their
      // size; the others are put far below the ground.
      if ((i & 1) == 0 && c->y <= 150.0f && air_ceiling_height(c->x, c->z) >= 900.0f) {
        c->size = u3 * 10.8f + 8.4f;
      } else {
        c->y = -900.0f;
      }
    }
  }
}

// The clearance of a point at pickup altitude 86, looked for around (x, z); its score is the
// clearance less half the distance searched.
static float pickup_spot(float x, float z, float* ox, float* oz) {
  float best = -1e30f;
  *ox = x, *oz = z;
  for (int32_t i = -4; i <= 4; i++) {
    for (int32_t j = -4; j <= 4; j++) {
      float px = x + 6.0f * (float)j, pz = z + 6.0f * (float)i;
      // The cap makes roomy spots equal, so among them the one nearest to the wanted point wins.
      float clear = 30.0f;
      for (int32_t k = -1; k < 8; k++) {
        float sx = px, sz = pz;
        if (k >= 0) {
          float a = (float)k * 0.7854f;
          sx += math_sin(a) * 12.0f;
          sz += math_cos(a) * 12.0f;
        }
        float g = air_ground_height(sx, sz), c = air_ceiling_height(sx, sz);
        clear = math_fmin(clear, math_fmin(86.0f - g, c - 86.0f));
      }
      // The distance counts in search steps of 6 units: clearance 20 at 3 and 4 steps scores 20 -
      // 2.5 = 17.5.
      float score = clear - 0.5f * math_sqrt((float)(i * i + j * j));
      if (score > best) best = score, *ox = px, *oz = pz;
    }
  }
  return best;
}

// Adds a pickup and its mirror or neither, which keeps the count even. Both spots need a score
// above 4 and 110 units between them, and the first must be as far from the pickups already
// placed.
static void add_pickup_pair(int32_t max, float x, float z) {
  if (air_pickup_count + 2 > max) return;
  float x1, z1, x2, z2;
  float s1 = pickup_spot(x, z, &x1, &z1);
  float s2 = pickup_spot(1280.0f - x, 1280.0f - z, &x2, &z2);
  if (s1 <= 4.0f || s2 <= 4.0f) return;
  if (dist2d(x1, z1, x2, z2) < 110.0f) return;
  for (int32_t i = 0; i < air_pickup_count; i++)
    if (dist2d(x1, z1, air_pickups[i].x, air_pickups[i].z) < 110.0f) return;
  air_pickups[air_pickup_count++] = AirPickup{x1, 86.0f, z1, 0.0f, 0};
  air_pickups[air_pickup_count++] = AirPickup{x2, 86.0f, z2, 0.0f, 0};
}

// Tunnels of one kind by weight, lightest first, each once for its mirror pair.
static void add_tunnel_pickups(int32_t max, bool tall) {
  // Each round takes the lightest tunnel heavier than the last one, so no sorted list is needed.
  // The 64-bit type lets -1 lie below every 32-bit weight.
  int64_t prev = -1;
  for (;;) {
    int32_t pick = -1;
    for (int32_t i = 0; i < air_cave_edge_count; i++) {
      const AirCaveEdge* e = &air_cave_edges[i];
      int32_t lo = e->a < e->b ? e->a : e->b, hi = e->a < e->b ? e->b : e->a;
      // An edge that is its own canonical pair stands for its mirror too, as add_pickup_pair
      // places the mirrored pickup itself.
      if (!e->used || lo != e->ca || hi != e->cb || (int64_t)e->weight <= prev) continue;
      // The round for open tunnels leaves out those that touch a spawn chamber, marked by the
      // radius of 60.
      if (tall ? !e->tall : (e->tall || air_cave_nodes[e->a].radius == 60.0f || air_cave_nodes[e->b].radius == 60.0f))
        continue;
      if (pick < 0 || e->weight < air_cave_edges[pick].weight) pick = i;
    }
    if (pick < 0) return;
    const AirCaveEdge* e = &air_cave_edges[pick];
    prev = e->weight;
    add_pickup_pair(max, (air_cave_nodes[e->a].x + air_cave_nodes[e->b].x) * 0.5f,
                    (air_cave_nodes[e->a].z + air_cave_nodes[e->b].z) * 0.5f);
  }
}

// Clears the old pickups and blast records in every mode, but places new ones just offline, with
// caves and with the rule on. Roofed tunnels come first, then roofed chambers, then open tunnels,
// until the maximum is reached.
void air_place_pickups() {
  std::memset(air_pickups, 0, sizeof air_pickups);
  air_pickup_count = 0;
  std::memset(air_blast_records, 0, sizeof air_blast_records);
  air_ref_hp = 0.0f;
  air_lcg_state = air_seed ^ 0x51AB7u;
  if (!air_caves_on || air_online || data_rules[2963] == 0) return;
  int32_t max = data_rules[2964] < 12 ? data_rules[2964] : 12;
  add_tunnel_pickups(max, true);
  // The first 18 chambers cover each mirror pair once. The centre is left out because its mirror
  // is itself, so a pair there could not stand 110 units apart.
  for (int32_t j = 0; j < 18; j++)
    if (air_cave_nodes[j].tall) add_pickup_pair(max, air_cave_nodes[j].x, air_cave_nodes[j].z);
  add_tunnel_pickups(max, false);
  int32_t k = air_rand_below(4);
  // Both pickups of a pair get the same kind, and the kinds follow one another from a random
  // start: k = 2 gives the pairs 3, 4, 1, 2.
  for (int32_t j = 0; j < air_pickup_count; j++) air_pickups[j].kind = ((k + j / 2) % 4) + 1;
}

// ---- kept arenas (test seam) ---------------------------------------------------------------
// What a build makes of the seed and the cave choice alone, which nothing in a match changes: the
// ground, the caves, the navigation grid and the meshes. The clouds drift and the pickups are
// taken, so every start places them again; the terrain's index pattern is the same for every
// arena. A fuzz target starts a match for every input, mostly in one arena of either cave
// choice and now and then in one its input names. The copies take about 2.8 MB each, so they
// are allocated at the first keep: the game, which never turns the seam on, carries none.

int32_t air_test_keep_arena = 0;
// Counts arenas really built; standing and put-back ones do not raise it.
int32_t air_test_arena_builds = 0;

namespace {

enum { KEPT_ARENAS = 4 };

struct KeptArena {
  uint32_t seed;
  int32_t held;  // 0: nothing kept, else the cave choice + 1
  uint32_t used;  // when it was last built or put back: the least recent makes room
  float heights[AIR_GRID_POINTS], ceilings[AIR_GRID_POINTS], sky[AIR_GRID_POINTS];
  AirCaveNode nodes[AIR_CAVE_NODES];
  AirCaveEdge edges[AIR_CAVE_EDGES_MAX];
  int32_t edge_count;
  int32_t parent[AIR_CAVE_NODES];
  uint8_t nav_free[AIR_NAV_CELLS];
  float terrain_vertices[AIR_GRID_POINTS * 6];
  float ceiling_vertices[AIR_CEILING_VERTICES_MAX * 6];
  uint16_t ceiling_indices[AIR_CEILING_INDICES_MAX];
  int32_t ceiling_vertex_count, ceiling_index_count;
};

KeptArena* s_kept = nullptr;  // KEPT_ARENAS copies once the seam has kept one
uint32_t s_kept_clock = 0;
// The arena the grids hold now, built or put back since the last clear (caves -1: none).
uint32_t s_standing_seed = 0;
// -1 matches neither cave choice, so the first build after a clear cannot take the grids as
// standing.
int32_t s_standing_caves = -1;

// The copy a new build goes into: an empty one, else the least recently used; nullptr when the
// copies cannot be allocated (nothing is kept then).
KeptArena* arena_room() {
  // Zeroed memory makes every copy start with held at 0, which means empty.
  if (!s_kept) s_kept = (KeptArena*)std::calloc(KEPT_ARENAS, sizeof(KeptArena));
  if (!s_kept) return nullptr;
  KeptArena* room = &s_kept[0];
  for (int32_t i = 0; i < KEPT_ARENAS; i++) {
    if (!s_kept[i].held) return &s_kept[i];
    if (s_kept[i].used < room->used) room = &s_kept[i];
  }
  return room;
}

void keep_arena(KeptArena* k) {
  k->used = ++s_kept_clock;
  k->seed = air_seed;
  // Adding 1 keeps 0 free for an empty copy, so an open arena is stored as 1 and a cave arena as
  // 2. air_caves_on must be 0 or 1 for this.
  k->held = air_caves_on + 1;
  std::memcpy(k->heights, air_heights, sizeof air_heights);
  std::memcpy(k->ceilings, air_ceilings, sizeof air_ceilings);
  std::memcpy(k->sky, air_sky, sizeof air_sky);
  std::memcpy(k->nodes, air_cave_nodes, sizeof air_cave_nodes);
  std::memcpy(k->edges, air_cave_edges, sizeof air_cave_edges);
  k->edge_count = air_cave_edge_count;
  std::memcpy(k->parent, air_cave_parent, sizeof air_cave_parent);
  std::memcpy(k->nav_free, air_nav_free, sizeof air_nav_free);
  std::memcpy(k->terrain_vertices, air_terrain_vertices, sizeof air_terrain_vertices);
  // Copies just the part of the ceiling mesh in use; put_back_arena relies on the stored counts
  // for the same sizes.
  std::memcpy(k->ceiling_vertices, air_ceiling_vertices, sizeof(float) * 6 * (size_t)air_ceiling_vertex_count);
  std::memcpy(k->ceiling_indices, air_ceiling_indices, sizeof(uint16_t) * (size_t)air_ceiling_index_count);
  k->ceiling_vertex_count = air_ceiling_vertex_count;
  k->ceiling_index_count = air_ceiling_index_count;
}

// An open arena's build leaves the cave network as it was, and so does putting one back.
void put_back_arena(const KeptArena* k) {
  std::memcpy(air_heights, k->heights, sizeof air_heights);
  std::memcpy(air_ceilings, k->ceilings, sizeof air_ceilings);
  std::memcpy(air_sky, k->sky, sizeof air_sky);
  if (k->held == 2) {
    std::memcpy(air_cave_nodes, k->nodes, sizeof air_cave_nodes);
    std::memcpy(air_cave_edges, k->edges, sizeof air_cave_edges);
    air_cave_edge_count = k->edge_count;
    std::memcpy(air_cave_parent, k->parent, sizeof air_cave_parent);
  }
  std::memcpy(air_nav_free, k->nav_free, sizeof air_nav_free);
  std::memcpy(air_terrain_vertices, k->terrain_vertices, sizeof air_terrain_vertices);
  std::memcpy(air_ceiling_vertices, k->ceiling_vertices, sizeof(float) * 6 * (size_t)k->ceiling_vertex_count);
  std::memcpy(air_ceiling_indices, k->ceiling_indices, sizeof(uint16_t) * (size_t)k->ceiling_index_count);
  air_ceiling_vertex_count = k->ceiling_vertex_count;
  air_ceiling_index_count = k->ceiling_index_count;
}

// With the seam: the arena of air_seed and air_caves_on in the grids, standing or put back from a
// kept copy; false when it has to be built.
bool take_kept_arena() {
  if (!air_test_keep_arena || !s_kept) return false;
  bool standing = s_standing_caves == air_caves_on && s_standing_seed == air_seed;
  for (int32_t i = 0; i < KEPT_ARENAS; i++) {
    KeptArena* k = &s_kept[i];
    if (k->held != air_caves_on + 1 || k->seed != air_seed) continue;
    // Renewed even if the arena is standing and nothing is copied, so that an arena in steady use
    // is not the one to make room.
    k->used = ++s_kept_clock;
    if (!standing) put_back_arena(k);
    return true;
  }
  return standing;
}

}  // namespace

// ---- the build -----------------------------------------------------------------------------

void air_arena_clear() {
  // Has to go with the zeroing below; otherwise the next build of the same arena would take the
  // empty grids for a standing one.
  s_standing_caves = -1;
  std::memset(air_heights, 0, sizeof air_heights);
  std::memset(air_ceilings, 0, sizeof air_ceilings);
  std::memset(air_sky, 0, sizeof air_sky);
  air_spawn_x[0] = air_spawn_x[1] = air_spawn_z[0] = air_spawn_z[1] = 0.0f;
  std::memset(air_clouds, 0, sizeof air_clouds);
  std::memset(air_cave_nodes, 0, sizeof air_cave_nodes);
  std::memset(air_cave_edges, 0, sizeof air_cave_edges);
  air_cave_edge_count = 0;
  std::memset(air_cave_parent, 0, sizeof air_cave_parent);
  std::memset(air_nav_free, 0, sizeof air_nav_free);
  air_ceiling_vertex_count = air_ceiling_index_count = 0;
  s_angle = 0.0f;
}

// Sets up the arena and the match state around it. The order matters: seed, angle and spawn points
// feed the terrain, and the clouds and pickups read the finished heights.
void air_build_world(uint32_t seed) {
  air_seed = seed;
  // The lowest bit keeps the generator's state from being 0. Seeds 6 and 7 share this state but
  // differ in the hash, which uses the seed itself.
  rng_air_state = seed | 1u;
  // The seed picks one of 6283 angles in thousandths of a radian, just under a full turn: seed
  // 10000 leaves 3717, so 3.717.
  s_angle = (float)(seed % 6283u) * 0.001f;
  float ca = math_cos(s_angle), sa = math_sin(s_angle);
  air_spawn_x[0] = 640.0f + 290.0f * ca;
  air_spawn_z[0] = 640.0f + 290.0f * sa;
  air_spawn_x[1] = 640.0f - 290.0f * ca;
  air_spawn_z[1] = 640.0f - 290.0f * sa;
  if (!take_kept_arena()) {
    build_terrain();
    if (air_caves_on) build_nav();
    else std::memset(air_nav_free, 0, sizeof air_nav_free);
    air_test_arena_builds++;
    if (air_test_keep_arena)
      if (KeptArena* k = arena_room()) keep_arena(k);
  }
  s_standing_seed = air_seed;
  s_standing_caves = air_caves_on;
  // The terrain build draws nothing from the generator, so the clouds are the same whether the
  // arena was built or put back.
  build_clouds();
  air_pools_clear();
  air_match_start_time = game_time;
  air_own_hits = air_own_shots = 0;
  // The launch counter picks each shell's launch side: every match counts from zero, so a
  // match plays the same whatever the last one fired.
  air_shot_seq = 0;
  air_result_sent = 0;
  air_match_result = 0;
  air_match_end_time = 0.0f;
  air_notice_time = -10.0f;
  air_cam_kick = air_mouse_steer_x = air_mouse_steer_y = air_incoming_beep = air_cam_roll = 0.0f;
  air_team_kills[0] = air_team_kills[1] = 0;
  air_countdown = air_send_timer = 0.0f;
  air_result_extra = -1;
  air_encounter_mode = 0;
  air_place_pickups();
  air_arena_serial++;
}

// Lines up each team in its spawn chamber, facing the lightest tunnel, in rows across that
// direction. The cave network must be built, since the chambers are looked up in it.
void air_place_ships_in_caves() {
  int32_t counts[2] = {0, 0}, seen[2] = {0, 0};
  for (int32_t i = 0; i < air_ship_count; i++) counts[air_ships[i].team & 1]++;
  // Ships in server-list order.
  for (int32_t k = 0; k < air_ship_count; k++) {
    int32_t slot = air_slot_of[k];
    if (slot < 0 || slot >= air_ship_count) continue;
    CombatShip* s = &air_ships[slot];
    int32_t team = s->team & 1;
    // These are the chambers at the first and the second spawn point of air_build_world.
    int32_t chamber = team == 0 ? node_at(2, 0) : node_at(-2, 0);
    const AirCaveNode* c = &air_cave_nodes[chamber];
    int32_t lightest = -1;
    for (int32_t i = 0; i < air_cave_edge_count; i++) {
      const AirCaveEdge* e = &air_cave_edges[i];
      if (!e->used || (e->a != chamber && e->b != chamber)) continue;
      // Mirrored tunnels have equal weights, so the two teams face along mirrored directions.
      if (lightest < 0 || e->weight < air_cave_edges[lightest].weight) lightest = i;
    }
    float h = 0.0f;
    if (lightest >= 0) {
      const AirCaveEdge* e = &air_cave_edges[lightest];
      const AirCaveNode* o = &air_cave_nodes[e->a == chamber ? e->b : e->a];
      // Headings are measured from +z toward +x, so the x difference is the first argument.
      h = math_atan2(o->x - c->x, o->z - c->z);
    }
    int32_t m = counts[team], n = seen[team]++;
    float o, shift = 0.0f, lift = 0.0f;
    if (n <= 2) {
      // Centres the front row of up to three ships: two ships stand at -0.5 and 0.5, three at -1,
      // 0 and 1, in steps of 30 units.
      o = (float)n - (float)((m < 3 ? m : 3) - 1) * 0.5f;
    } else {
      // The fourth ship and later ones form a second row, centred by its own count, 32 units
      // behind and 12.8 higher. In a team of five the last two stand at -0.5 and 0.5.
      o = (float)(n - 3) - (float)(m - 4) * 0.5f;
      shift = 32.0f;
      lift = 12.8f;
    }
    float sh = math_sin(h), ch = math_cos(h);
    // (sh, ch) points forward and (ch, -sh) sideways, so o moves a ship along its row and shift
    // moves it back.
    s->x = c->x + ch * 30.0f * o - sh * shift;
    s->z = c->z - sh * 30.0f * o - ch * shift;
    // At least 85 and at least 30 above the ground under the ship; the second row's lift comes on
    // top.
    s->alt = math_fmax(85.0f, air_ground_height(s->x, s->z) + 30.0f) + lift;
    s->heading = h;
  }
}
