// The WORLD scene's frame: the rings of cells around the camera focus, each cell's tile and what
// stands on it, the world-map texture, the fog of war and its boundary. The models of the cells
// are the other files of this folder; the beacons and the own airship are beacons.cpp.
#include "world/scene/world_scene.h"

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "net/net.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/machine.h"
#include "scene/map.h"
#include "scene/ship_model.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/scene/overlays.h"
#include "world/scene/world_reads.h"
#include "world/server_lists.h"
#include "world/world.h"

// Each frame world_draw_scene clears the shared lists and the map texture, then scans the window
// around the camera focus ring by ring, nearest first, and hands each chosen cell to draw_cell.
// That function reads the world's state, fills world_cell_draw for the drawers it calls and, in
// the inner ring, two map texels. The outer texels, the beacons with the airship, and the fog
// follow. The model kit's matrix, shape, glow and alpha are global, so helpers put back what they
// change. The bounds are squared cell distances: ring 1 holds 71 to 144, out to 12 cells.
const int32_t WORLD_RING_BOUNDS[WORLD_RINGS + 1] = {0, 70, 144, 256, 400, 576};
int32_t world_ring_instances = 0;
int32_t world_ring_first = 0;
int32_t world_ring_last_start = 0;
// Directions 0 to 3 come in opposite pairs, so k ^ 1 turns one around; world_cell_links relies on
// that. It does not hold for the diagonals: the opposite of 4 is 7. The road and river masks use
// these indices as bit numbers.
const int32_t WORLD_DIRS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// A black row means that the terrain has no colour of its own, and draw_cell then takes the colour
// of the cell's visual subtype.
const float WORLD_TERRAIN_COLOURS[WORLD_TERRAINS][3] = {
    {0.012f, 0.035f, 0.08f}, {0.02f, 0.06f, 0.12f},  {0.025f, 0.07f, 0.11f}, {0.3f, 0.25f, 0.16f},
    {0.16f, 0.15f, 0.14f},   {0.0f, 0.0f, 0.0f},     {0.1f, 0.16f, 0.055f},  {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f},      {0.1f, 0.13f, 0.06f},   {0.17f, 0.165f, 0.16f}, {0.17f, 0.15f, 0.07f},
    {0.33f, 0.26f, 0.13f},   {0.11f, 0.17f, 0.07f},  {0.0f, 0.0f, 0.0f},     {0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f},      {0.0f, 0.0f, 0.0f},     {0.0f, 0.0f, 0.0f},     {0.09f, 0.15f, 0.055f},
    {0.25f, 0.2f, 0.11f},
};
const float WORLD_SUBTYPE_COLOURS[WORLD_SUBTYPES][3] = {
    {0.24f, 0.24f, 0.25f}, {0.08f, 0.14f, 0.05f}, {0.22f, 0.17f, 0.09f},  {0.11f, 0.115f, 0.13f},
    {0.2f, 0.2f, 0.21f},   {0.3f, 0.33f, 0.35f},  {0.15f, 0.07f, 0.04f},  {0.06f, 0.11f, 0.12f},
    {0.17f, 0.16f, 0.15f}, {0.19f, 0.19f, 0.2f},  {0.07f, 0.15f, 0.05f},  {0.16f, 0.16f, 0.18f},
    {0.12f, 0.15f, 0.06f}, {0.09f, 0.16f, 0.07f}, {0.14f, 0.11f, 0.09f},  {0.07f, 0.13f, 0.05f},
    {0.07f, 0.13f, 0.06f}, {0.04f, 0.09f, 0.035f}, {0.07f, 0.08f, 0.04f},
};
// Indexed by half the site level, limited to 0 to 8: level 9 gives index 4, type 10, and levels
// from 16 up give type 24.
const int32_t WORLD_GUARDIAN_TYPES[9] = {5, 4, 6, 7, 10, 12, 15, 16, 24};

// Shared by the cell drawers and rewritten cell by cell. The masks are fresh from the tile onward,
// but the hostile, peace and decor fields are set only after the water, point-of-interest and
// obstacle returns; a drawer called earlier sees a previous cell's values.
WorldCellDraw world_cell_draw;
int32_t world_overlay_mark = 0;
// Two 17 x 17 maps side by side, four floats a texel: columns 0 to 16 hold the ground colour and a
// water flag, columns 17 to 33 hold terrain masks for the same cells.
float world_map_texels[34 * 17 * 4];
float world_map_origin_x = 0.0f, world_map_origin_z = 0.0f;
// Overwritten each frame with the scene position of the camera's focus cell.
float world_fog_puff_x = 11.0f, world_fog_puff_z = 11.0f;

namespace {

struct ShipSeen {
  uint32_t id;
  float start;
};
ShipSeen s_ship_seen[WORLD_SHIP_SEEN_SLOTS];

// Cells wrap at 2^31 like the rest of the world.
int32_t cell_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

// The direction index of a chunk flag word's river outflow code (0 +x, 1 +y, 2 -x, 3 -y).
int32_t outflow_dir(uint32_t f) {
  // The flag's codes go round the compass while WORLD_DIRS pairs opposites, hence the swap of the
  // middle two: code 1 (+y) is direction 2, code 2 (-x) is direction 1.
  static const int32_t k_map[4] = {0, 2, 1, 3};
  return k_map[(f >> WGEN_FLAG_FLOW_SHIFT) & 3u];
}

float* texel(int32_t col, int32_t row) { return &world_map_texels[(row * 34 + col) * 4]; }

// The glowing ring of n short bars around the current matrix at radius r (beacons, guardians).
void bar_ring(int32_t n, float step, float r, float hx, float hy, float hz, float round, const float rgb[3],
              float glow) {
  for (int32_t i = 0; i < n; i++) {
    // The turn lies outside the push and pop, so it adds up from bar to bar while the shift to
    // radius r does not. The caller's matrix is left turned by n steps, a full circle for the
    // guardian's six steps of 60 degrees.
    mdl_rotate_y(step);
    mdl_push();
    mdl_translate(0.0f, 0.0f, r);
    mdl_glow = glow;
    mdl_box(hx, hy, hz, round, rgb[0], rgb[1], rgb[2], 5);
    mdl_pop();
  }
  mdl_glow = 0.0f;
}

// The grass tufts and pebbles at two corners of a river or road cell.
void ground_tufts(float sx, float sz, uint32_t h) {
  // 307 and 308 only salt the hash to give two independent draws; both may pick the same corner.
  for (int32_t i = 307; i <= 308; i++) {
    uint32_t g = scene_cell_hash((int32_t)h, i);
    float ox = (g & 1u) ? 0.58f : -0.58f, oz = (g & 2u) ? 0.57f : -0.57f;
    // The corner's signs are turned into its diagonal index in WORLD_DIRS, so that nothing stands
    // on a diagonal road leaving through that corner. The road mask must already be this cell's,
    // which draw_cell ensures by calling world_cell_links first.
    int32_t diag = (g & 1u) ? ((g & 2u) ? 4 : 5) : ((g & 2u) ? 6 : 7);
    if (world_cell_draw.road_mask & (1u << diag)) continue;
    mdl_identity();
    mdl_translate(sx + ox, 0.015f, sz + oz);
    mdl_rotate_y((float)((g >> 5) & 7u) * 0.4f);
    if (g & 8u) {
      mdl_shape = -0.35f;
      mdl_box(0.045f, 0.03f, 0.032f, 0.018f, 0.22f, 0.205f, 0.16f, 22);
    } else {
      mdl_shape = 95.0f;
      mdl_seed = (float)(g & 255u);
      mdl_rotate_x(0.8f);
      mdl_box(0.065f, 0.002f, 0.09f, 0.0f, 0.19f, 0.24f, 0.07f, 23);
      mdl_shape = 0.0f;
      // One tuft in four also gets a small coloured box. The shape goes back to 0 first, or the
      // box would be drawn with the tuft's shape.
      if ((g & 0x30u) == 0) mdl_box(0.018f, 0.018f, 0.018f, 0.01f, 0.56f, 0.38f, 0.16f, 22);
    }
    mdl_shape = 0.0f;
    mdl_seed = 0.0f;
  }
}

// The marks painted over the tile of subtypes 3, 6 and 7.
void tile_marks(int32_t s, float sx, float sz, uint32_t h) {
  mdl_identity();
  if (s == 7) {
    mdl_glow_box_at(sx, 0.001f, sz, 0.72f, 0.003f, 0.012f, 0.1f, 0.8f, 0.7f, 0.9f);
  } else if (s == 6 && (h & 1u)) {
    mdl_glow_box_at(sx, 0.001f, sz, 0.5f, 0.003f, 0.03f, 1.0f, 0.3f, 0.03f, 1.6f);
  } else if (s == 3) {
    // Only the +x and +z edges are painted, each with three short lights; the neighbours on the
    // other two sides paint theirs if they share the subtype.
    static const float k_edge[3] = {0.035f, 0.036f, 0.04f};
    mdl_translate(sx, 0.003f, sz);
    mdl_box_at(0.6f, 0.0f, 0.0f, 0.13f, 0.004f, 0.75f, 0.002f, k_edge, 2);
    mdl_box_at(0.0f, 0.0f, 0.6f, 0.75f, 0.004f, 0.13f, 0.002f, k_edge, 2);
    for (int32_t i = -1; i <= 1; i++) {
      float o = 0.42f * (float)i;
      mdl_glow_box_at(0.6f, 0.006f, o, 0.012f, 0.002f, 0.1f, 0.8f, 0.75f, 0.5f, 0.35f);
      mdl_glow_box_at(o, 0.006f, 0.6f, 0.1f, 0.002f, 0.012f, 0.8f, 0.75f, 0.5f, 0.35f);
    }
  }
}

// The guardian machine and its red ring on hostile ground; the red square on a marked cell.
void guardian(int32_t x, int32_t y, float sx, float sz, uint32_t h, int32_t marked) {
  int32_t exists = world_site_exists(x, y) ? 1 : 0;
  float t = game_time;
  if (marked) mdl_glow_box_at(sx, 0.02f, sz, 0.64f, 0.008f, 0.64f, 1.0f, 0.12f, 0.08f, 0.7f + 0.6f * math_sin(4.0f * t));
  // A standing site gets a guardian only when the cell is marked; hostile ground without a site
  // gets one either way.
  if (exists && !marked) return;
  int32_t level = world_site_level(x, y);
  int32_t k = level / 2 < 8 ? level / 2 : 8;
  if (k < 0) k = 0;
  // Beside a site the guardian keeps to a fixed corner; on open ground it follows the cell's decor
  // offset, so world_cell_decor_offset must have run before.
  float dx = exists ? 0.3f : world_cell_draw.decor_x, dz = exists ? 0.3f : world_cell_draw.decor_z;
  float p = (float)((h >> 4) & 255u);
  // Two slow sways around one of eight base headings. The phase p comes from the cell's hash,
  // which keeps neighbouring guardians from turning in step.
  float heading = 0.45f * math_sin(0.2f * p + 0.17f * t) + 0.7f * math_sin(0.45f * t + 0.1f * p) +
                  (float)((h >> 12) & 7u) * 0.785f;
  // The clock is saved around the preview drawing and restored, so the rest of the frame runs on
  // the same time. The danger level and preview seed are likewise set for this one call and then
  // reset.
  float saved_time = game_time;
  world_scene_danger = level;
  scene_preview_seed = 0.1f * p;
  scene_preview_unit(WORLD_GUARDIAN_TYPES[k], sx + dx, sz + dz, 0.204f, heading);
  world_scene_danger = 0;
  scene_preview_seed = -1.0f;
  game_time = saved_time;
  if (film_running) return;
  static const float k_red[3] = {1.0f, 0.2f, 0.1f};
  mdl_identity();
  float rx = exists ? 0.0f : 0.6f * world_cell_draw.decor_x, rz = exists ? 0.0f : 0.6f * world_cell_draw.decor_z;
  mdl_translate(sx + rx, 0.025f, sz + rz);
  bar_ring(6, MATH_PI / 3.0f, exists ? 0.64f : 0.5f, 0.14f, 0.008f, 0.015f, 0.006f, k_red, 1.0f);
}

// Up to three defender figures on their green pads.
void defenders(int32_t x, int32_t y, float sx, float sz, uint32_t h) {
  static const int32_t k_types[3] = {5, 5, 11};
  static const float k_pad[3][2] = {{0.4f, 0.4f}, {-0.4f, 0.4f}, {0.4f, -0.4f}};
  int32_t n = world_cell_garrison(x, y);
  // The type and pad tables have three entries, so a larger garrison still shows three figures.
  // Offline the garrison is 0 and nothing is drawn.
  if (n > 3) n = 3;
  for (int32_t i = 0; i < n; i++) {
    float px = sx + k_pad[i][0], pz = sz + k_pad[i][1];
    mdl_identity();
    mdl_glow_box_at(px, 0.012f, pz, 0.1f, 0.004f, 0.1f, 0.3f, 1.0f, 0.45f, 0.55f);
    scene_preview_seed = (float)((h >> (3 * i + 4)) & 255u) * 0.1f + (float)i;
    // The side applies to the defenders only; it goes back to 1 after each figure so that later
    // previews are not drawn as side 0.
    scene_preview_side = 0;
    scene_preview_unit(k_types[i], px, pz, 0.18f, (float)((h >> (3 * i + 8)) & 7u) * 0.785f);
    scene_preview_seed = -1.0f;
    scene_preview_side = 1;
  }
}

// The supply, fuel and find pickups wait on cells the airship has not visited; the action-point
// cache shows whenever it is there.
void pickups(int32_t x, int32_t y, float sx, float sz) {
  const OwnedCell* rec = world_cell_record(x, y, 0);
  // Without a cell record none of these three pickups is drawn.
  if (rec && rec->visited == 0) {
    int32_t n = world_supply_pickup_at(x, y);
    if (n > 0) world_draw_supply(sx, sz, n);
    if (world_fuel_pickup_at(x, y) > 0) world_draw_fuel_cache(sx, sz);
    if (world_find_at(x, y)) world_draw_find(sx, sz);
  }
  if (world_point_cache_at(x, y) > 0) world_draw_point_cache(sx, sz);
}

// One cell of the cell pass; ring 0 also fills its two texels.
void draw_cell(int32_t dx, int32_t dy, int32_t cx, int32_t cy, int32_t d2) {
  int32_t x = cell_add(ship_cell_x, dx), y = cell_add(ship_cell_y, dy);
  float sx, sz;
  world_cell_to_scene(dx, dy, &sx, &sz);
  bool shown = world_cell_shown(x, y);
  // Beyond the inner ring a cell is skipped when it is unrevealed, off the screen, or the instance
  // budget is used up. The budget is tested before drawing, so the last cell may overshoot it.
  // Inner cells are never skipped, because the map texture needs their texels.
  if (d2 > WORLD_RING_BOUNDS[1]) {
    if (!shown || mdl_instance_count > WORLD_RING_BUDGET || !world_cell_on_screen(sx, sz)) return;
    world_ring_last_start = mdl_instance_count;
  }
  // An unrevealed inner cell is just a dark slab; its texels keep the zeros written at the start
  // of the frame.
  if (!shown) {
    mdl_identity();
    mdl_translate(sx, -0.086f, sz);
    mdl_glow = 1.0f;
    mdl_shape = 94.0f;
    mdl_box(0.752f, 0.08f, 0.752f, 0.002f, 0.03f, 0.034f, 0.043f, 5);
    mdl_shape = 0.0f;
    mdl_glow = 0.0f;
    return;
  }
  uint32_t h = hash_cell((uint32_t)x, (uint32_t)y, 9);
  int32_t t = world_cell_terrain_roads(x, y);
  if (t < 0 || t >= WORLD_TERRAINS) t = 0;
  uint32_t f = world_cell_flags_roads(x, y);
  bool own_colour = world_terrain_has_colour(t);
  bool water = wgen_is_water(t);
  int32_t s = wgen_visual_subtype(x, y);
  if (s < 0 || s >= WORLD_SUBTYPES) s = 0;
  int32_t c = world_cell_class(x, y);
  int32_t cleared = world_cell_cleared(x, y);
  int32_t marked = world_is_server_marked_cell(x, y);
  const float* rgb = own_colour ? WORLD_TERRAIN_COLOURS[t] : WORLD_SUBTYPE_COLOURS[s];

  if (d2 <= WORLD_RING_BOUNDS[1]) {
    // Within squared distance 70 neither offset exceeds 8, so the column and row stay in 0 to 16.
    // The focus cell lands on texel (8, 8), and its masks on (25, 8).
    float* left = texel(dx - (cx - 8), dy - (cy - 8));
    float* right = texel(17 + dx - (cx - 8), dy - (cy - 8));
    float k = (t == 7 || t == 8 || t == 19) ? 0.64f : 0.7f;
    for (int32_t i = 0; i < 3; i++) left[i] = water ? 0.24f : rgb[i] * k;
    left[3] = water ? 1.0f : 0.0f;
    right[0] = t == 5 ? 1.0f : 0.0f;
    right[1] = (t == 6 || t == 11) ? 1.0f : 0.0f;
    right[2] = wgen_is_open_terrain(t) ? 1.0f : 0.0f;
    right[3] = t == 11 ? 1.0f : 0.0f;
  }

  WorldCellDraw& cd = world_cell_draw;
  // Cleared even when world_cell_links is not called, or a plain cell would inherit the previous
  // cell's roads and rivers.
  cd.road_mask = cd.river_mask = 0;
  if (f & (WGEN_FLAG_RIVER | WGEN_FLAG_ROUTE)) world_cell_links(x, y);
  uint32_t roads = (f & (WGEN_FLAG_MAJOR | WGEN_FLAG_BRIDGE)) ? 0u : cd.road_mask;
  // The tile's links packed into one number: roads in the low eight bits, rivers in the next four,
  // the wide flag above. River mask 3, road mask 1 and the wide flag give 4096 + 768 + 1 = 4865,
  // which a float holds exactly. Major and bridge cells leave their roads out here, though
  // cd.road_mask keeps them.
  uint32_t seed = ((f & WGEN_FLAG_WIDE) ? 4096u : 0u) + cd.river_mask * 256u + roads;
  // Remembered before the tile is added, so that its instance can be changed below once it is
  // known what stands on the cell. The later check against the count avoids writing to an instance
  // that was not added.
  int32_t tile = mdl_instance_count;
  mdl_identity();
  mdl_translate(sx, -0.1f, sz);
  mdl_seed = (float)seed;
  mdl_box(0.75f, 0.1f, 0.75f, 0.0f, rgb[0], rgb[1], rgb[2], 30);
  mdl_seed = 0.0f;

  if (water) {
    world_draw_cell_marks(x, y, sx, sz);
    return;
  }
  int32_t poi = world_poi_at(x, y);
  bool block_site = world_is_block_site_cell(x, y);
  bool region_site = world_is_region_site_cell(x, y);
  bool site_stands = world_site_exists(x, y) && (!cleared || marked);
  bool kind2 = world_has_kind2_site(x, y);
  int32_t object = world_object_index_at(x, y);
  int32_t base_kind = world_base_kind_at(x, y);
  if (poi < 0 && !block_site &&
      (c == CELL_BUILDING || site_stands || kind2 || region_site || object >= 0 || base_kind != 0) &&
      tile < mdl_instance_count) {
    mdl_instances[tile].ie[2] = -0.66f;  // built-over ground
  }
  if (film_running && film_hides_cell(x, y, sx, sz)) return;
  if (poi >= 0) {
    int32_t tx, ty;
    // tx and ty are compared only when world_poi_target returned true, since nothing sets them
    // before.
    int32_t targeted = world_poi_target(&tx, &ty) && tx == x && ty == y;
    world_draw_poi(poi, sx, sz, targeted);
    return;
  }
  tile_marks(s, sx, sz, h);
  if (c == CELL_OBSTACLE) {
    // Terrain 10 picks variant 1 on cells whose hash divides by five and 0 elsewhere; other
    // terrains pass -1.
    world_draw_hill_cell(sx, sz, h, t == 10 ? (h % 5u == 0 ? 1 : 0) : -1, 0);
    return;
  }
  cd.site_cell = (region_site || block_site) ? 1 : 0;
  // Peace and hostile are not opposites: a cleared cell that the server marks has peace 1 and
  // hostile 1.
  cd.peace = (c != CELL_SITE_GROUND || cleared) ? 1.0f : 0.0f;
  cd.hash = h;
  cd.hostile = ((c == CELL_SITE_GROUND && !cleared) || marked) ? 1 : 0;
  cd.decor_x = cd.decor_z = 0.0f;

  if (f & (WGEN_FLAG_RIVER | WGEN_FLAG_ROUTE)) {
    world_draw_route_props(f, sx, sz, h);
    if ((f & WGEN_FLAG_RIVER) && race_is_start_cell(x, y)) {
      mdl_identity();
      race_start_marker(x, y, sx, sz);
    }
    if ((cfg_graphics_high & 1) && !cd.hostile && !block_site && c != CELL_BUILDING) ground_tufts(sx, sz, h);
  }
  world_cell_decor_offset(x, y, &cd.decor_x, &cd.decor_z);
  if (region_site) world_draw_region_site(sx, sz);
  if (block_site) world_draw_block_site(x, y, sx, sz);
  // One thing takes the cell, in this order: a building, then a site, then props and pickups.
  // Cells in the server's lists lose only the props; their pickups still show.
  if (c == CELL_BUILDING) {
    uint32_t owner = world_cell_owner(x, y);
    world_draw_building(world_building_kind(x, y), sx, sz, owner, owner != 0 && world_is_own_id(owner));
  } else if (site_stands || kind2) {
    world_draw_enemy_site(sx, sz);
  } else {
    if (!world_in_server_cell_lists(x, y)) {
      if (world_road_value(x, y) >= 2) {
        world_draw_ground_props(12, sx, sz, h);
        static const float k_board[3] = {0.26f, 0.16f, 0.09f};
        mdl_identity();
        mdl_translate(sx, 0.0f, sz);
        for (int32_t i = 0; i < 3; i++) mdl_box_at((float)i * 0.12f - 0.36f, 0.07f, 0.42f, 0.05f, 0.07f, 0.22f, 0.02f, k_board, 10);
      } else if (object < 0 && base_kind == 0 && !(f & (WGEN_FLAG_RIVER | WGEN_FLAG_ROUTE))) {
        if (own_colour) world_draw_terrain_props(t, x, y, sx, sz, h);
        else if (!(cd.hostile && s >= 2 && s <= 6)) world_draw_ground_props(s, sx, sz, h);
      }
    }
    pickups(x, y, sx, sz);
  }
  if (cd.hostile) guardian(x, y, sx, sz, h, marked);
  else defenders(x, y, sx, sz, h);
  mdl_identity();
  world_draw_cell_marks(x, y, sx, sz);
}

// Texels outside the circle of radius sqrt(70) repeat the texel on the circle of radius 7.5 in
// the same direction.
void fill_outer_texels() {
  for (int32_t row = 0; row < WORLD_MAP_SIDE; row++) {
    for (int32_t col = 0; col < WORLD_MAP_SIDE; col++) {
      int32_t a = col - 8, b = row - 8;
      if (a * a + b * b <= WORLD_RING_BOUNDS[1]) continue;
      float r = math_sqrt((float)(a * a + b * b));
      // Adding 8.5 before truncation rounds to the nearest texel around centre 8. The corner a = b
      // = 8 has r = 11.31, giving 5.30 + 8.5 = 13.8, so texel 13. Rounding moves the point at most
      // 0.71 from radius 7.5, so the source lies inside the circle and is never itself a filled
      // texel; the loop's order does not matter.
      int32_t sc = math_trunc_int((float)a * 7.5f / r + 8.5f), sr = math_trunc_int((float)b * 7.5f / r + 8.5f);
      for (int32_t i = 0; i < 4; i++) {
        texel(col, row)[i] = texel(sc, sr)[i];
        texel(17 + col, row)[i] = texel(17 + sc, sr)[i];
      }
    }
  }
}

// The soft fog along the edges between revealed and unrevealed cells, and the slow puffs that
// drift over unrevealed cells, within the inner circle.
void fog_boundary(int32_t cx, int32_t cy) {
  float t = game_time;
  // The sky's ambient light relative to a reference colour: the fog keeps its base colour at
  // exactly that light and brightens or darkens with the sky.
  float ar = world_sky_ambient[0] / 0.085f, ag = world_sky_ambient[1] / 0.115f, ab = world_sky_ambient[2] / 0.15f;
  for (int32_t dy = cy - 8; dy <= cy + 8; dy++) {
    for (int32_t dx = cx - 8; dx <= cx + 8; dx++) {
      if ((dx - cx) * (dx - cx) + (dy - cy) * (dy - cy) > WORLD_RING_BOUNDS[1]) continue;
      int32_t x = cell_add(ship_cell_x, dx), y = cell_add(ship_cell_y, dy);
      float sx, sz;
      world_cell_to_scene(dx, dy, &sx, &sz);
      mdl_shape = 94.0f;
      mdl_glow = 1.0f;
      if (world_cell_shown(x, y)) {
        mdl_alpha = 0.65f;
        for (int32_t k = 0; k < 8; k++) {
          int32_t ex = WORLD_DIRS[k][0], ey = WORLD_DIRS[k][1];
          int32_t nx = dx + ex - cx, ny = dy + ey - cy;
          if (nx * nx + ny * ny > WORLD_RING_BOUNDS[1]) continue;
          if (world_cell_shown(cell_add(x, ex), cell_add(y, ey))) continue;
          // A corner puff is needed only when both cells beside the diagonal are revealed;
          // otherwise the fog along their edges already covers the corner.
          if (k >= 4 && (!world_cell_shown(cell_add(x, ex), y) || !world_cell_shown(x, cell_add(y, ey)))) continue;
          int32_t m = k < 4 ? 3 : 1;
          // Tripling the coordinates before adding the direction gives each of a cell's eight
          // directions its own hash input, without clashing with a neighbour's.
          uint32_t g = hash_cell((uint32_t)x * 3u + (uint32_t)ex, (uint32_t)y * 3u + (uint32_t)ey, 31);
          for (int32_t p = 0; p < m; p++) {
            float j = ((float)((g >> 8) & 63u) - 31.5f) * (k < 4 ? 0.016f : 0.004f);
            float reach = 0.72f - (float)((g >> 14) & 15u) * 0.018f;
            // The height and size use the same three hash bits, keeping y0 at 0.42 times a, the
            // vertical scale below: 0.6 gives 0.252 and 0.88 gives 0.3696. Changing one without
            // the other lifts the puffs off the ground or sinks them.
            float y0 = (float)((g >> 18) & 7u) * 0.0168f + (k < 4 ? 0.252f : 0.294f);
            float a = (float)((g >> 18) & 7u) * 0.04f + (k < 4 ? 0.6f : 0.7f);
            float q = (float)((g >> 22) & 3u);
            mdl_identity();
            mdl_translate(sx + (float)ex * reach + (ex == 0 ? j : 0.0f), y0, sz + (float)ey * reach + (ey == 0 ? j : 0.0f));
            mdl_scale_y(0.42f);
            mdl_box(a, a, a, a, (q * 0.006f + 0.058f) * ar, (q * 0.00678f + 0.06554f) * ag, (q * 0.00852f + 0.08236f) * ab,
                    5);
            // Steps the hash to fresh bits for the next puff on the same edge; the unsigned
            // product wraps harmlessly.
            g = g * 1664525u + 1013904223u;
          }
        }
      } else {
        mdl_alpha = 0.1f;
        uint32_t g = hash_cell((uint32_t)x, (uint32_t)y, 9);
        float fx = (float)x, fy = (float)y;
        // The wave depends on the cell's coordinates and on time, so height, size and brightness
        // swell across neighbouring cells together. It stays within -2 to 2.
        float w = math_sin(0.75f * fx + 0.3f * fy + 0.9f * t) + math_sin(0.85f * fy - 0.25f * fx - 0.65f * t);
        for (int32_t i = 0; i < 5; i++) {
          // Each puff reads the same hash five bits further on, which gives five different paths
          // without hashing again.
          uint32_t b = g >> (5 * i);
          float u = ((float)(b & 3u) * 0.07f + 0.3f) * t + (float)(b & 127u) * 0.05f;
          float s17 = math_sin(1.7f * u);
          float px = sx + 0.5f * s17 + ((float)((b >> 2) & 3u) - 1.5f) * 0.22f;
          float py = 0.1f * s17 + 0.07f * (float)i - ((float)((b >> 3) & 7u) * 0.0702f + 0.663f + 0.0468f * w) + 0.07f * w;
          float pz = sz + 0.5f * math_cos(0.9f * u) + ((float)((b >> 4) & 3u) - 1.5f) * 0.22f;
          float a = (float)((b >> 3) & 7u) * 0.09f + 0.85f + 0.06f * w;
          float c = (float)((b >> 5) & 3u) * (0.009f + 0.00252f * w) + 0.014f * w + 0.05f;
          mdl_identity();
          mdl_translate(px, py, pz);
          mdl_box(a, a, a, a, c * ar, 1.13f * c * ag, 1.42f * c * ab, 5);
        }
      }
      // Restored after each cell, because these settings apply to whatever is drawn next.
      mdl_shape = 0.0f;
      mdl_glow = 0.0f;
      mdl_alpha = 1.0f;
    }
  }
}

}  // namespace

bool world_terrain_has_colour(int32_t t) {
  if (t < 0 || t >= WORLD_TERRAINS) return false;
  // Red plus green decides, so a row with blue alone would count as having no colour.
  return WORLD_TERRAIN_COLOURS[t][0] + WORLD_TERRAIN_COLOURS[t][1] > 0.0f;
}

bool world_cell_shown(int32_t x, int32_t y) {
  if (world_cell_explored(x, y)) return true;
  if (!film_running) return false;
  // During a film, cells around its focus count as revealed too: an offset of (4, 2) gives 20 and
  // shows, (4, 3) gives 25 and does not. The subtraction is done in 64 bits so that it cannot
  // overflow.
  int64_t a = (int64_t)x - film_focus_cell_x, b = (int64_t)y - film_focus_cell_y;
  return a * a + b * b <= 22;
}

bool world_cell_on_screen(float sx, float sz) {
  float w = (float)screen_w, h = (float)screen_h;
  // Tests a ground point and one 0.8 above it, so a cell whose ground has left the screen still
  // counts while its upper part is in view. The margin is a tenth of the screen on each side: at
  // 1000 pixels wide, x may run from -100 to 1100.
  for (int32_t i = 0; i < 2; i++) {
    float px, py;
    if (!gfx_project(vec3_make(sx, i ? 0.8f : 0.0f, sz), &px, &py)) continue;
    if (px > -0.1f * w && px < 1.1f * w && py > -0.1f * h && py < 1.1f * h) return true;
  }
  return false;
}

void world_cell_links(int32_t x, int32_t y) {
  WorldCellDraw& cd = world_cell_draw;
  cd.road_mask = cd.river_mask = 0;
  uint32_t f = world_cell_flags_roads(x, y);
  if (f & WGEN_FLAG_RIVER) {
    cd.river_mask = 1u << outflow_dir(f);
    for (int32_t k = 0; k < 4; k++) {
      uint32_t n = world_cell_flags_roads(cell_add(x, WORLD_DIRS[k][0]), cell_add(y, WORLD_DIRS[k][1]));
      // A neighbour joins when its outflow points back here: the one at +x (direction 0) must flow
      // along -x (direction 1). The cell's own outflow is linked whatever lies there.
      if ((n & WGEN_FLAG_RIVER) && outflow_dir(n) == (k ^ 1)) cd.river_mask |= 1u << k;
    }
  }
  if (f & WGEN_FLAG_ROUTE) {
    bool road[8];
    for (int32_t k = 0; k < 8; k++) {
      road[k] = (world_cell_flags_roads(cell_add(x, WORLD_DIRS[k][0]), cell_add(y, WORLD_DIRS[k][1])) &
                 WGEN_FLAG_ROUTE) != 0;
    }
    for (int32_t k = 0; k < 8; k++) {
      if (!road[k]) continue;
      if (k >= 4) {
        // The orthogonal neighbours on the diagonal's two sides: (dx, 0) is direction 0 or 1,
        // (0, dy) direction 2 or 3.
        int32_t side_x = WORLD_DIRS[k][0] > 0 ? 0 : 1, side_y = WORLD_DIRS[k][1] > 0 ? 2 : 3;
        // A diagonal link is dropped when a road cell lies on either side of it, since the road
        // already goes round through that cell. Diagonal 4 (+x, +y) needs directions 0 and 2 both
        // without a road.
        if (road[side_x] || road[side_y]) continue;
      }
      cd.road_mask |= 1u << k;
    }
  }
}

// The first match wins: a server site whoever holds it, then an own world object, then an own
// captured site. An object of another owner does not end the search but falls through to the
// building test.
int32_t world_cell_garrison(int32_t x, int32_t y) {
  if (!online_mode) return 0;
  const ServerSite* site = world_server_site_at(x, y);
  if (site) return ((const uint8_t*)site)[11];
  int32_t o = world_object_index_at(x, y);
  if (o >= 0) {
    const uint8_t* r = world_objects[o];
    uint32_t owner = (uint32_t)r[0] | (uint32_t)r[1] << 8 | (uint32_t)r[2] << 16 | (uint32_t)r[3] << 24;
    if (world_is_own_id(owner)) return r[14];
  }
  if (world_cell_class(x, y) == CELL_BUILDING && world_is_own_id(world_cell_owner(x, y))) {
    int32_t i = world_captured_site_at(x, y);
    if (i >= 0) return world_sites[i][37];
  }
  return 0;
}

float world_ship_seen_seconds(uint32_t id) {
  float t = game_time;
  for (int32_t i = 0; i < WORLD_SHIP_SEEN_SLOTS; i++) {
    ShipSeen& s = s_ship_seen[i];
    if (s.id != id) continue;
    // The count restarts after 15 seconds: a ship first seen at 100 gives 12 at time 112 and 0 at
    // time 116.
    if (t - s.start > 15.0f) s.start = t;
    return t - s.start;
  }
  // An unknown ship takes the slot with the earliest start. Ships still being asked about have
  // their start renewed by the restart above, so ids long gone are the ones replaced.
  int32_t oldest = 0;
  for (int32_t i = 1; i < WORLD_SHIP_SEEN_SLOTS; i++) {
    if (s_ship_seen[i].start < s_ship_seen[oldest].start) oldest = i;
  }
  s_ship_seen[oldest].id = id;
  s_ship_seen[oldest].start = t;
  return 0.0f;
}

void world_ship_seen_reset() {
  // A start far in the past makes the empty slots the first to be taken.
  for (int32_t i = 0; i < WORLD_SHIP_SEEN_SLOTS; i++) s_ship_seen[i] = ShipSeen{0, -1.0e9f};
}

// A film's building is the world's own model, unowned.
static void film_building(int32_t kind, float sx, float sz) { world_draw_building(kind, sx, sz, 0, 0); }

void world_draw_scene() {
  // The films stage the world's own enemy site and building models from here on.
  film_world_enemy_site = world_draw_enemy_site;
  film_world_building = film_building;
  ship_name_plate_count = 0;
  // The world paints the card emblems on the hulls from now on; records left from the frames
  // before (other scenes draw airships too) are dropped.
  ship_emblem_count = 0;
  world_emblems_on = 1;
  int32_t cx = cam_focus_cell(0), cy = cam_focus_cell(1);
  world_cell_to_scene(cx, cy, &world_fog_puff_x, &world_fog_puff_z);
  // Cleared before the cells are drawn, because unrevealed cells write no texels and would
  // otherwise keep the last frame's.
  for (float& v : world_map_texels) v = 0.0f;
  world_cell_to_scene(cx - 8, cy - 8, &world_map_origin_x, &world_map_origin_z);

  world_squad_label_count = 0;  // the squads list their labels again below
  world_draw_massifs(cx, cy);
  // Taken after the massifs, so the ring counters leave their instances out.
  world_ring_first = world_ring_last_start = mdl_instance_count;
  for (int32_t r = 0; r < WORLD_RINGS; r++) {
    // The first ring starts at -1 because the lower bound is exclusive; with 0 the focus cell
    // itself would be left out. Going outward ring by ring spends the instance budget on the
    // nearest cells first.
    int32_t lo = r == 0 ? -1 : WORLD_RING_BOUNDS[r], hi = WORLD_RING_BOUNDS[r + 1];
    for (int32_t dy = cy - WORLD_WINDOW_REACH; dy <= cy + WORLD_WINDOW_REACH; dy++) {
      int32_t ry = (dy - cy) * (dy - cy);
      if (ry > hi) continue;
      for (int32_t dx = cx - WORLD_WINDOW_REACH; dx <= cx + WORLD_WINDOW_REACH; dx++) {
        int32_t d2 = (dx - cx) * (dx - cx) + ry;
        if (d2 > lo && d2 <= hi) draw_cell(dx, dy, cx, cy, d2);
      }
    }
  }
  world_ring_instances = mdl_instance_count;
  // Must follow the rings, as it copies texels that draw_cell has written.
  fill_outer_texels();
  world_draw_beacons_and_ship();
  fog_boundary(cx, cy);
  mdl_identity();
  mdl_shape = 0.0f;
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  if (film_running) film_scene_extras();
  else world_draw_route(1);
}
