// The marks on the world's ground that belong to single cells: the outline of the territory the
// player's server sites reach (a flood over the cells he may act on, cached and redone four
// times a second), the pulsing square on each site's next part to take, and per cell the site
// action cells, scorch patches, world objects and outposts as small models, the range ring of a
// focused object and the outlines of the hovered, highlighted and focused cells.
#include "world/scene/overlays.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/world_lists.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/map_kit.h"
#include "world/cell_model.h"
#include "world/scene/world_scene.h"
#include "world/server_index.h"
#include "world/server_lists.h"
#include "world/sky.h"
#include "world/world.h"

// Holds two grids of equal size around the camera's focus cell. The flood grid is the cached
// result of the breadth-first search from the first site list, and the cells grid is a fresh copy
// of it each frame with the second site list's cells added. The outline is read from cells alone,
// so the cache never picks up marks that belong to a single frame.
TerritoryGrid world_territory;

namespace {

// The side covers offsets from -(reach + 1) to reach + 1, so the longest reach of 60 needs 2 * 60
// + 3 = 123 cells. world_territory_reach clamps to the same 60, which keeps the flood inside both
// scratch arrays.
enum { FLOOD_REACH_MAX = 60, FLOOD_SIDE_MAX = 2 * FLOOD_REACH_MAX + 3 };

// The flood's scratch: the distance of each tested cell from the site (-1 untested, -2 refused)
// and the breadth-first queue of cells (indices into the scratch).
int16_t s_flood_dist[FLOOD_SIDE_MAX * FLOOD_SIDE_MAX];
// A cell gets its distance before it is queued and is queued only once, so one slot per scratch
// cell is enough.
int32_t s_flood_queue[FLOOD_SIDE_MAX * FLOOD_SIDE_MAX];
// Where world_territory_mark writes: the cached flood while it is rebuilt, else this frame's grid.
uint8_t* s_mark_target = world_territory.flood;

// The server sites near the territory's grid, found through the sites' block index.
int32_t s_near_sites[SERVER_SITES_MAX];

// World cells of the pending site parts, filled by world_site_action_cells_refresh; only the first
// s_action_count entries are current.
int32_t s_action_x[SITE_ACTION_CELLS_MAX], s_action_y[SITE_ACTION_CELLS_MAX];
int32_t s_action_count = 0;
float s_action_time = -1.0e9f;
int32_t s_action_built = 0;

const float k_block_grey[3] = {0.22f, 0.23f, 0.25f};
const float k_territory_dark_steel[3] = {0.1f, 0.11f, 0.12f};
const float k_plate_grey[3] = {0.34f, 0.34f, 0.34f};
const float k_post[3] = {0.36f, 0.31f, 0.19f};
const float k_house[3] = {0.19f, 0.21f, 0.11f};
const float k_door[3] = {0.05f, 0.045f, 0.04f};
const float k_scorch[3] = {0.012f, 0.014f, 0.012f};

// Cells wrap at 2^31 like the rest of the world.
int32_t territory_cell_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
// The sum goes through unsigned because signed overflow is undefined: 2147483647 + 1 becomes
// -2147483648, and territory_cell_sub of the two gives 1 again.
int32_t cell_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// The scene point of a world cell.
void scene_of(int32_t x, int32_t y, float* sx, float* sz) {
  // The scene is laid out relative to the airship, so the wrapped difference goes in and not the
  // world cell itself.
  world_cell_to_scene(territory_cell_sub(x, ship_cell_x), territory_cell_sub(y, ship_cell_y), sx, sz);
}

// Row-major index for offsets from the grid centre; (-TERRITORY_REACH, -TERRITORY_REACH) is 0. It
// checks nothing, so callers must test the range first.
int32_t grid_index(int32_t gx, int32_t gy) { return (gy + TERRITORY_REACH) * TERRITORY_SIDE + gx + TERRITORY_REACH; }

// A cell beyond the grid counts as outside the territory, which lets the outline ask for
// neighbours without a range test of its own.
bool grid_inside(int32_t gx, int32_t gy) {
  if (gx < -TERRITORY_REACH || gx > TERRITORY_REACH || gy < -TERRITORY_REACH || gy > TERRITORY_REACH) return false;
  return world_territory.cells[grid_index(gx, gy)] != 0;
}

// The count is clamped to the capacity before it bounds a loop; a missing list or a negative count
// reads as empty.
int32_t server_site_records() {
  if (!server_sites) return 0;
  return server_site_count < 0 ? 0 : server_site_count > server_site_capacity ? server_site_capacity : server_site_count;
}

int32_t second_site_records() {
  return server_site2_count < 0 ? 0 : server_site2_count > SERVER_SITES2_MAX ? SERVER_SITES2_MAX : server_site2_count;
}

// Only the upper end is clamped, to the size of the part arrays. A negative count passes through
// and makes the loops over parts run zero times.
int32_t part_total(const ServerSite& s) { return s.part_count > (int32_t)SERVER_SITE_PARTS ? (int32_t)SERVER_SITE_PARTS : s.part_count; }

// A world object (the objects the player and others place on cells) of kind 0..5 at (sx, sz).
void world_object_model(float sx, float sz, int32_t kind, float t) {
  mdl_box_at(sx, 0.18f, sz, 0.3f, 0.18f, 0.25f, 0.03f, k_block_grey, 4);
  switch (kind) {
    case 0:
      for (int32_t j = -1; j <= 1; j += 2) {
        float x = sx + 0.12f * (float)j;
        map_beam(x, 0.65f, sz + 0.25f, x, 0.3f, sz, 0.04f, k_territory_dark_steel, 4);
      }
      break;
    case 1:
      mdl_box_at(sx, 0.4f, sz, 0.27f, 0.04f, 0.23f, 0.02f, k_territory_dark_steel, 4);
      break;
    case 3: {
      map_beam(sx, 0.3f, sz, sx, 1.1f, sz, 0.035f, k_block_grey, 4);
      for (int32_t i = 0; i < 3; i++) {
        // 2.094 radians is a third of a turn, so the three arms stay evenly spaced while t turns
        // them together.
        float a = t + 2.094f * (float)i;
        map_beam(sx, 1.1f, sz, sx + 0.4f * math_sin(a), 1.1f, sz + 0.4f * math_cos(a), 0.025f, k_block_grey, 4);
      }
      break;
    }
    case 4:
      for (int32_t j = -1; j <= 1; j += 2) {
        float x = sx + 0.28f * (float)j;
        map_beam(x, 0.0f, sz, x, 0.95f, sz, 0.035f, k_territory_dark_steel, 4);
      }
      mdl_box_at(sx, 0.7f, sz, 0.28f, 0.035f, 0.12f, 0.01f, k_block_grey, 4);
      break;
    default:  // kind 2, and above it in grey
      mdl_box_at(sx, 0.27f, sz, 0.4f, 0.03f, 0.38f, 0.02f, kind == 2 ? k_territory_dark_steel : k_block_grey, 4);
      break;
  }
}

// One watchtower of a base at (x, z): four legs up to `top`, a platform, a dark roof and a lamp.
void watchtower(float x, float z, float top, float roof) {
  for (int32_t i = 0; i < 4; i++) {
    // Bits 0 and 1 of i pick the corner: i = 2 gives (-0.05, 0.05). The feet stand 1.3 times as
    // far out as the tops, so the legs lean inward.
    float ox = (i & 1) ? 0.05f : -0.05f, oz = (i & 2) ? 0.05f : -0.05f;
    map_beam(x + 1.3f * ox, 0.0f, z + 1.3f * oz, x + ox, top, z + oz, 0.016f, k_territory_dark_steel, 4);
  }
  mdl_box_at(x, top, z, 0.08f, 0.015f, 0.08f, 0.01f, k_plate_grey, 4);
  mdl_box_at(x, roof, z, 0.09f, 0.018f, 0.09f, 0.01f, k_territory_dark_steel, 4);
  mdl_glow_box_at(x, 0.5f * (top + roof), z, 0.025f, 0.025f, 0.025f, 1.0f, 0.85f, 0.4f, 1.4f);
}

}  // namespace

// Draws four glowing bars at distance off from the centre, one per straight direction. The bars on
// the x sides run along z and those on the z sides along x, which is why along and across change
// places between the two calls.
void world_draw_cell_frame(float sx, float y, float sz, float off, float along, float across, float hy, float r,
                           float g, float b, float glow) {
  for (int32_t k = 0; k < 4; k++) {
    float dx = (float)WORLD_DIRS[k][0], dz = (float)WORLD_DIRS[k][1];
    if (k < 2) mdl_glow_box_at(sx + off * dx, y, sz, across, hy, along, r, g, b, glow);
    else mdl_glow_box_at(sx, y, sz + off * dz, along, hy, across, r, g, b, glow);
  }
}

// ---- territory --------------------------------------------------------------------------------

int32_t world_territory_reach() {
  // The rule value is held to 1..60. The upper limit protects the flood's scratch arrays, whose
  // used side is worked out from this result.
  int32_t r = data_rules[200];
  return r < 1 ? 1 : r > FLOOD_REACH_MAX ? FLOOD_REACH_MAX : r;
}

// Marks outside the grid are dropped, so callers may pass cells of sites that only partly overlap
// it. The grid centre and s_mark_target must be set before the first mark.
void world_territory_mark(int32_t x, int32_t y) {
  int32_t gx = territory_cell_sub(x, world_territory.centre_x), gy = territory_cell_sub(y, world_territory.centre_y);
  if (gx < -TERRITORY_REACH || gx > TERRITORY_REACH || gy < -TERRITORY_REACH || gy > TERRITORY_REACH) return;
  s_mark_target[grid_index(gx, gy)] = 1;
}

// Marks the site's own cell even when limit is 0, then the leading parts up to the smallest of
// count, limit and SERVER_SITE_PARTS.
void world_territory_mark_parts(int32_t x, int32_t y, int32_t count, const int8_t (*offsets)[2], int32_t limit) {
  world_territory_mark(x, y);
  int32_t n = count < limit ? count : limit;
  if (n > SERVER_SITE_PARTS) n = SERVER_SITE_PARTS;
  for (int32_t i = 0; i < n; i++) world_territory_mark(cell_add(x, offsets[i][0]), cell_add(y, offsets[i][1]));
}

// A nonzero state means pending, so the result is the number of finished parts at the front:
// states 0, 0, 1 give 2. With nothing pending it is the count, capped at the reach: 8 parts with a
// reach of 5 give 5. The cap does not apply when a pending part is found.
int32_t world_site_first_pending(int32_t count, const uint8_t* states) {
  if (count > SERVER_SITE_PARTS) count = SERVER_SITE_PARTS;
  for (int32_t i = 0; i < count; i++) {
    if (states[i]) return i;
  }
  int32_t r = world_territory_reach();
  return count < r ? count : r;
}

// With flag bit 0 set, all parts count whatever their states; otherwise only those before the
// first pending one.
int32_t world_site_part_count(const ServerSite* site) {
  if (site->flags & 1) return part_total(*site);
  return world_site_first_pending(part_total(*site), site->part_state);
}

// Breadth-first search over eight neighbours, so a diagonal step costs the same as a straight one.
// It marks cells up to R steps away that can be reached through cells the player may act on;
// blocked cells stop it, and it can go round them if the steps suffice.
void world_territory_flood(int32_t x, int32_t y) {
  int32_t R = world_territory_reach();
  int32_t dx = territory_cell_sub(x, world_territory.centre_x), dy = territory_cell_sub(y, world_territory.centre_y);
  // A step moves at most one cell per axis, so a site farther than R + TERRITORY_REACH on either
  // axis cannot touch the grid and is skipped before the costly part.
  int32_t far = R + TERRITORY_REACH;
  if (dx < -far || dx > far || dy < -far || dy > far) return;
  int32_t side = 2 * R + 3, o = R + 1;
  // Only the side * side cells in use are cleared. The row length follows R, so distances from an
  // earlier flood would mean nothing here.
  for (int32_t i = 0; i < side * side; i++) s_flood_dist[i] = -1;
  int32_t head = 0, tail = 0;
  int32_t start = o * side + o;
  // The site's own cell starts the search without asking world_can_act_on_cell, so it is marked
  // even if that would refuse it.
  s_flood_dist[start] = 0;
  world_territory_mark(x, y);
  s_flood_queue[tail++] = start;
  while (head < tail) {
    int32_t c = s_flood_queue[head++];
    int32_t d = s_flood_dist[c];
    // Cells at distance R are already marked but do not spread further.
    if (d >= R) continue;
    int32_t ci = c % side - o, cj = c / side - o;
    for (int32_t k = 0; k < 8; k++) {
      int32_t i = ci + WORLD_DIRS[k][0], j = cj + WORLD_DIRS[k][1];
      if (i < -o || i > o || j < -o || j > o) continue;  // beyond R + 1 of the site
      int32_t n = (j + o) * side + i + o;
      // Refused cells are skipped here as well as reached ones, so the permission test runs at
      // most once per cell in a flood.
      if (s_flood_dist[n] != -1) continue;
      int32_t nx = cell_add(x, i), ny = cell_add(y, j);
      if (!world_can_act_on_cell(nx, ny)) {
        s_flood_dist[n] = -2;
        continue;
      }
      // Set before queueing so no other neighbour can queue the cell again. The queue hands cells
      // out in order of distance, so this first value is also the shortest.
      s_flood_dist[n] = (int16_t)(d + 1);
      world_territory_mark(nx, ny);
      s_flood_queue[tail++] = n;
    }
  }
}

// Takes offsets from the camera focus cell. Cells of the innermost ring pass without projection,
// those beyond the outermost ring fail, and only the ones between are projected.
bool world_cell_visible(int32_t dx, int32_t dy) {
  int32_t d2 = dx * dx + dy * dy;
  if (d2 <= WORLD_RING_BOUNDS[1]) return true;
  if (d2 > WORLD_RING_BOUNDS[WORLD_RINGS]) return false;
  float sx, sz;
  world_cell_to_scene(cell_add(cam_focus_cell(0), dx), cell_add(cam_focus_cell(1), dy), &sx, &sz);
  float px, py;
  if (!gfx_project(vec3_make(sx, 0.0f, sz), &px, &py)) return false;
  float w = (float)screen_w, h = (float)screen_h;
  // The window is widened by a tenth on each side because only the cell's centre is tested, and
  // its edge may still show when the centre is just outside.
  return px > -0.1f * w && px < 1.1f * w && py > -0.1f * h && py < 1.1f * h;
}

// A cell is 1.5 units wide, so 0.72 lies just inside its border at 0.75 and the edges of two
// neighbours do not coincide. Only the four straight directions have an edge.
void world_draw_cell_edge(float sx, float sz, int32_t k, float r, float g, float b, float glow) {
  if (k < 0 || k > 3) return;
  float x = sx + 0.72f * (float)WORLD_DIRS[k][0], z = sz + 0.72f * (float)WORLD_DIRS[k][1];
  if (k < 2) mdl_glow_box_at(x, 0.014f, z, 0.02f, 0.004f, 0.74f, r, g, b, glow);
  else mdl_glow_box_at(x, 0.014f, z, 0.74f, 0.004f, 0.02f, r, g, b, glow);
}

// Considers only the first pending part: if that one is out of view, nothing is drawn, and no
// later part takes its place. The view test measures from the territory grid's centre, so
// world_draw_territory sets the centre before calling this.
void world_draw_site_next_part(int32_t x, int32_t y, int32_t count, const int8_t (*offsets)[2], const uint8_t* states) {
  if (count > SERVER_SITE_PARTS) count = SERVER_SITE_PARTS;
  for (int32_t i = 0; i < count; i++) {
    if (!states[i]) continue;
    int32_t px = cell_add(x, offsets[i][0]), py = cell_add(y, offsets[i][1]);
    if (!world_cell_visible(territory_cell_sub(px, world_territory.centre_x), territory_cell_sub(py, world_territory.centre_y))) return;
    float sx, sz;
    scene_of(px, py, &sx, &sz);
    // The glow swings between 0.15 and 0.75.
    float glow = 0.45f + 0.3f * math_sin(3.2f * game_time);
    for (int32_t k = 0; k < 4; k++) world_draw_cell_edge(sx, sz, k, 1.0f, 0.42f, 0.36f, glow);
    return;
  }
}

// Works in a fixed order: refresh the cached flood if needed, copy it, add the second site list,
// draw the outline, then the next parts. The outline looks at neighbours, so all marks must be in
// place before it starts.
void world_draw_territory() {
  if (!online_mode) return;
  TerritoryGrid& g = world_territory;
  int32_t cx = cell_add(ship_cell_x, cam_focus_cell(0)), cy = cell_add(ship_cell_y, cam_focus_cell(1));
  float t = game_time;
  // Besides age, a moved centre forces a rebuild because grid offsets count from it, and so does a
  // clock that has gone backwards, which would otherwise keep the old flood until time caught up.
  if (!g.valid || g.centre_x != cx || g.centre_y != cy || t < world_territory_timer || t - world_territory_timer > 0.25f) {
    g.centre_x = cx;
    g.centre_y = cy;
    g.valid = 1;
    world_territory_timer = t;
    for (uint8_t& c : g.flood) c = 0;
    s_mark_target = g.flood;
    // Only sites within the flood's reach of the grid can mark it (the floods add up in any order).
    int32_t n = world_index_sites_near(cx, cy, world_territory_reach() + TERRITORY_REACH, s_near_sites, SERVER_SITES_MAX);
    for (int32_t i = 0; i < n; i++) world_territory_flood(server_sites[s_near_sites[i]].x, server_sites[s_near_sites[i]].y);
  }
  // Copied every frame, so second-list marks from the last frame vanish without a new flood.
  for (int32_t i = 0; i < TERRITORY_SIDE * TERRITORY_SIDE; i++) g.cells[i] = g.flood[i];
  s_mark_target = g.cells;
  int32_t n2 = second_site_records();
  // These sites are not flooded; they add just their own cell and their leading parts.
  for (int32_t i = 0; i < n2; i++) {
    const ServerSite& s = server_sites2[i];
    world_territory_mark_parts(s.x, s.y, part_total(s), s.parts, world_site_part_count(&s));
  }
  // Marks go to the cached grid again once the frame's copy is complete.
  s_mark_target = g.flood;

  mdl_identity();
  float glow = 0.55f + 0.08f * world_sky_night;
  int32_t fx = cam_focus_cell(0), fy = cam_focus_cell(1);
  for (int32_t gy = -TERRITORY_OUTLINE_REACH; gy <= TERRITORY_OUTLINE_REACH; gy++) {
    for (int32_t gx = -TERRITORY_OUTLINE_REACH; gx <= TERRITORY_OUTLINE_REACH; gx++) {
      if (!grid_inside(gx, gy)) continue;
      int32_t open = 0;
      // Bit k is set where the neighbour in direction k is not territory. Open sides at +x and -y
      // give 1 + 8 = 9; a cell enclosed on all four sides gives 0 and draws nothing.
      for (int32_t k = 0; k < 4; k++) open |= grid_inside(gx + WORLD_DIRS[k][0], gy + WORLD_DIRS[k][1]) ? 0 : 1 << k;
      // The mask is tested first so that inner cells never cost a projection.
      if (!open || !world_cell_visible(gx, gy)) continue;
      float sx, sz;
      world_cell_to_scene(fx + gx, fy + gy, &sx, &sz);
      for (int32_t k = 0; k < 4; k++) {
        if (open & (1 << k)) world_draw_cell_edge(sx, sz, k, 0.42f, 0.9f, 0.48f, glow);
      }
    }
  }
  // Only a next part within the drawn outline can be shown: those sites, in list order.
  int32_t n = world_index_site_parts_near(cx, cy, TERRITORY_OUTLINE_REACH, s_near_sites, SERVER_SITES_MAX);
  for (int32_t i = 0; i < n; i++) {
    const ServerSite& s = server_sites[s_near_sites[i]];
    world_draw_site_next_part(s.x, s.y, part_total(s), s.parts, s.part_state);
  }
  // This list is walked in full, without the block index; the view test in the callee drops
  // distant parts.
  for (int32_t i = 0; i < n2; i++) {
    const ServerSite& s = server_sites2[i];
    world_draw_site_next_part(s.x, s.y, part_total(s), s.parts, s.part_state);
  }
}

// ---- site action cells ------------------------------------------------------------------------

void world_site_action_cells_refresh() {
  // world_is_site_action_cell calls this for one cell after another, so the list is built once per
  // game_time value and reused. The built flag makes the first call build it whatever the clock
  // says.
  if (s_action_built && s_action_time == game_time) return;
  s_action_built = 1;
  s_action_time = game_time;
  s_action_count = 0;
  int32_t n = server_site_records();
  if (n > SITE_ACTION_RECORDS_MAX) n = SITE_ACTION_RECORDS_MAX;
  // Both loops stop once the cell arrays are full, so sites late in the list may add nothing.
  for (int32_t i = 0; i < n && s_action_count < SITE_ACTION_CELLS_MAX; i++) {
    const ServerSite& s = server_sites[i];
    int32_t parts = part_total(s);
    for (int32_t p = 0; p < parts && s_action_count < SITE_ACTION_CELLS_MAX; p++) {
      if (!s.part_state[p]) continue;
      s_action_x[s_action_count] = cell_add(s.x, s.parts[p][0]);
      s_action_y[s_action_count] = cell_add(s.y, s.parts[p][1]);
      s_action_count++;
    }
  }
}

// Answers false, without building the list, unless the alerts are open or the look period is still
// running.
bool world_is_site_action_cell(int32_t x, int32_t y) {
  if (!alerts_open && !(game_time < wui_look_until)) return false;
  world_site_action_cells_refresh();
  for (int32_t i = 0; i < s_action_count; i++) {
    if (s_action_x[i] == x && s_action_y[i] == y) return true;
  }
  return false;
}

// ---- the marks of one cell --------------------------------------------------------------------

void world_draw_base_model(float sx, float sz, int32_t kind, int32_t has_base) {
  // The kind is the server's byte: the palisade and the towers grow with it up to a size that
  // still fits the cell.
  int32_t k = kind < 1 ? 1 : kind > 10 ? 10 : kind;
  float fk = (float)k, t = game_time;
  mdl_identity();
  mdl_box_at(sx, 0.02f, sz, 0.638f, 0.02f, 0.638f, 0.01f, k_plate_grey, 2);
  // The palisade has 14 post positions at size 1 and 32 at size 10.
  int32_t n = 2 * k + 12;
  for (int32_t i = 0; i < n; i++) {
    float h = 2.0f * MATH_PI * (float)i / (float)n;
    // Leaves out the posts within about 0.38 radians of angle 0.8. At size 1 the posts are 0.449
    // apart, so those at 0.449 and 0.898 fall away and the one at 1.346 stays.
    if (math_cos(h - 0.8f) > 0.93f) continue;  // the gate
    // Scoped to one post, around its translate and rotate: each position is absolute and must not
    // build on the previous post's.
    MapFrame fr;
    mdl_translate(sx + 0.5655f * math_sin(h), 0.05f, sz + 0.5655f * math_cos(h));
    mdl_rotate_y(h);
    mdl_box(0.087f, 0.04f, 0.0435f, 0.02f, k_post[0], k_post[1], k_post[2], 10);
  }
  mdl_box_at(sx - 0.145f, 0.12f, sz + 0.087f, 0.29f, 0.11f, 0.2175f, 0.05f, k_house, 2);
  mdl_box_at(sx - 0.145f, 0.07f, sz + 0.087f + 0.2175f, 0.05f, 0.07f, 0.006f, 0.01f, k_door, 2);
  mdl_box_at(sx + 0.203f, 0.1f, sz + 0.2755f, 0.145f, 0.09f, 0.1305f, 0.03f, k_house, 2);
  mdl_box_at(sx + 0.203f, 0.205f, sz + 0.2755f, 0.16f, 0.02f, 0.145f, 0.01f, k_territory_dark_steel, 4);
  // The roof keeps 0.13 above the platform at every size, as both rise by the same 0.05 per step.
  watchtower(sx - 0.3915f, sz + 0.3915f, 0.62f + 0.05f * fk, 0.75f + 0.05f * fk);
  if (k > 2) watchtower(sx + 0.377f, sz - 0.377f, 0.62f + 0.05f * fk, 0.75f + 0.05f * fk);
  float px = sx - 0.435f, pz = sz - 0.435f;
  map_beam(px, 0.0f, pz, px, 0.78f + 0.06f * fk, pz, 0.013f, k_territory_dark_steel, 4);
  {
    MapFrame fr;
    // Adding sx shifts the phase, so flags in different columns do not wave in step.
    float s = math_sin(3.0f * t + sx);
    mdl_translate(px, 0.71f + 0.06f * fk, pz + 0.03f * s);
    mdl_rotate_y(0.12f * s);
    // The flag is red with has_base set and grey without; nothing else in the model depends on it.
    if (has_base) mdl_box(0.11f, 0.08f, 0.006f, 0.0f, 0.72f, 0.12f, 0.07f, 40);
    else mdl_box(0.11f, 0.08f, 0.006f, 0.0f, 0.42f, 0.4f, 0.38f, 40);
  }
  if (k >= 5) mdl_box_at(sx + 0.29f, 0.08f, sz - 0.0725f, 0.12f, 0.08f, 0.1f, 0.02f, k_block_grey, 4);
}

// Decides for one cell whether it lies on the ring, so the ring appears as the cells are drawn one
// by one. It is a square outline: with a rule value of 3, offset (3, -1) is lit and (2, 2) is not.
// Only a focused object of kind 0 has one.
void world_draw_focus_ring(int32_t x, int32_t y, float sx, float sz, int32_t fx, int32_t fy) {
  int32_t fo = world_object_index_at(fx, fy);
  if (fo < 0 || world_objects[fo][12] != 0) return;
  // Widened to 64 bits so that negating the lowest 32-bit value cannot overflow.
  int64_t a = territory_cell_sub(x, fx), b = territory_cell_sub(y, fy);
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  if ((a > b ? a : b) == (int64_t)data_rules[511]) mdl_glow_box_at(sx, 0.04f, sz, 0.65f, 0.004f, 0.65f, 0.3f, 0.7f, 1.0f, 0.25f);
}

// Draws the marks independently of each other, so one cell can carry several. The slightly
// different heights keep most of the flat ones from sharing a plane.
void world_draw_cell_marks(int32_t x, int32_t y, float sx, float sz) {
  float t = game_time;
  mdl_identity();
  if (world_is_site_action_cell(x, y)) {
    mdl_glow_box_at(sx, 0.03f, sz, 0.5f, 0.004f, 0.5f, 1.0f, 0.2f, 0.1f, 0.585f + 0.315f * math_sin(6.0f * t));
    world_draw_cell_frame(sx, 0.03f, sz, 0.66f, 0.66f, 0.02f, 0.01f, 1.0f, 0.25f, 0.1f, 3.0f);
  }
  if (world_in_server_cell_lists(x, y)) {
    // Each row holds a patch's size, then its x and z offset from the cell centre.
    static const float k_patch[3][3] = {{0.42f, 0.0f, 0.0f}, {0.23f, -0.3f, 0.15f}, {0.19f, 0.26f, -0.21f}};
    for (const float* p : k_patch) mdl_ellipsoid_at(sx + p[1], 0.008f, sz + p[2], p[0], 0.004f, p[0], k_scorch, 20);
  }
  int32_t o = world_object_index_at(x, y);
  if (o >= 0) world_object_model(sx, sz, world_objects[o][12], t);
  int32_t base = world_base_kind_at(x, y);
  if (base != 0) world_draw_base_model(sx, sz, base, world_has_base_at(x, y) ? 1 : 0);
  // Sets the identity again after the models, since the flat marks below are placed in plain scene
  // coordinates.
  mdl_identity();
  int32_t fx, fy;
  bool focus = wui_focus_target(&fx, &fy);
  if (focus) world_draw_focus_ring(x, y, sx, sz, fx, fy);
  if (world_hover_valid && world_hover_x == x && world_hover_y == y)
    world_draw_cell_frame(sx, 0.02f, sz, 0.7f, 0.7f, 0.008f, 0.01f, 0.75f, 0.9f, 1.0f, 1.8f);
  const WuiHighlightRequest& hl = wui_highlight_request;
  // The card value in x marks a request that is not for a cell, so it is ruled out before the
  // coordinates are compared.
  if (hl.x != WUI_HIGHLIGHT_CARD && hl.x == x && hl.y == y && t < hl.end_time)
    mdl_glow_box_at(sx, 0.05f, sz, 0.6f, 0.004f, 0.6f, 1.0f, 0.8f, 0.3f, 0.55f + 0.25f * math_sin(6.0f * t));
  if (focus && fx == x && fy == y) world_draw_cell_frame(sx, 0.03f, sz, 0.66f, 0.66f, 0.008f, 0.01f, 1.0f, 0.9f, 0.65f, 2.0f);
}
