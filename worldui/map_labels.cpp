// The labels the WORLD screen writes over the 3D map: what lies on the cells around the camera
// focus, who flies the other airships, where the world events wait, the world objects, bases and
// named sites nearby, and the large label over the engaged event. Every label is projected from
// its scene point each frame; nothing is kept.
//
// Cell distances are taken in 64-bit: a list entry may name a cell billions of cells away, and a
// 32-bit difference of two far cells wraps round to a small, wrong distance.
#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/gen.h"
#include "world/scene/airships.h"
#include "world/scene/world_reads.h"
#include "world/scene/world_scene.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/world_hud.h"

namespace {

// A label joins at most two catalogue texts, a name and a few numbers.
enum { LABEL_UNITS = 3 * CATALOG_SLOT_UNITS };
enum { TEXT_SEPARATOR = 17979, TEXT_NAME_NUMBER = 16743, TEXT_OUTPOST = 16822 };
enum { CELL_LABEL_REACH = 8, LIST_LABEL_REACH = 24 };

const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// Cell arithmetic that wraps like the world's own (x - airship x as the world scene takes it).
int32_t cell_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
int32_t cell_rel(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

int64_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = (int64_t)ax - bx, dy = (int64_t)ay - by;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

// The scene point of a world cell on the ground.
Vec3 cell_point(int32_t x, int32_t y) {
  float sx, sz;
  world_cell_to_scene(cell_rel(x, ship_cell_x), cell_rel(y, ship_cell_y), &sx, &sz);
  return vec3_make(sx, 0.0f, sz);
}

// The camera focus cell: the airship's cell plus the focus offset.
void focus_cell(int32_t* x, int32_t* y) {
  *x = cell_add(ship_cell_x, cam_focus_cell(0));
  *y = cell_add(ship_cell_y, cam_focus_cell(1));
}

// Projects a scene point; false behind the camera or inside the minimap's block.
bool place(Vec3 p, float scale, float* px, float* py) {
  if (!gfx_project(p, px, py)) return false;
  return !wui_in_minimap_area(*px, *py, scale);
}

// A text centred on x (pixels) with its top at y (pixels), size in units. A label that would show
// on the screen, whole or in part, is moved in so that it is read whole, not cut at an edge (a far
// event's cell just above the top edge leaves its title's lower half on the screen); one wholly
// off the screen stays there.
void label(float x, float y, float size, float scale, const char16_t* text, float r, float g, float b, float a = 1.0f) {
  float W = (float)screen_w, H = (float)screen_h;
  float half = ui_text_width(size * scale, text) / 2.0f, margin = 4.0f * scale, line = (size + 4.0f) * scale;
  if (x + half > 0.0f && x - half < W && y + line > 0.0f && y < H) {
    x = math_fmax(half + margin, math_fmin(x, W - half - margin));
    y = math_fmax(margin, math_fmin(y, H - line));
  }
  ui_text(x, y, size * scale, text, r, g, b, a, 1);
}

// Appends the separator when something stands before it.
char16_t* join(char16_t* p, char16_t* start, char16_t* end) {
  return p == start ? p : wstr_copy_bounded(p, end, data_text + TEXT_SEPARATOR);
}

// ---- cells -----------------------------------------------------------------------------------

// A race start on the cell: its race label (a live race, a race site, or the plain start) at the
// cell, above the cell's own label when it has one.
void race_start_label(int32_t x, int32_t y, float scale, bool labelled) {
  float px, py;
  if (!place(cell_point(x, y), scale, &px, &py)) return;
  char16_t text[LABEL_UNITS];
  text[0] = 0;
  race_cell_label(text, x, y);
  label(px, py - (labelled ? 50.0f : 26.0f) * scale, 18.0f, scale, text, 0.6f, 0.85f, 1.0f);
}

void cell_labels(float scale) {
  int32_t fx, fy;
  focus_cell(&fx, &fy);
  char16_t text[LABEL_UNITS];
  char16_t* end = text + LABEL_UNITS;
  for (int32_t oy = -CELL_LABEL_REACH; oy <= CELL_LABEL_REACH; oy++) {
    for (int32_t ox = -CELL_LABEL_REACH; ox <= CELL_LABEL_REACH; ox++) {
      if (ox * ox + oy * oy > CELL_LABEL_REACH * CELL_LABEL_REACH) continue;
      int32_t x = cell_add(fx, ox), y = cell_add(fy, oy);
      if (!world_cell_explored(x, y)) continue;
      int32_t marked = world_is_server_marked_cell(x, y);
      bool kind2 = world_has_kind2_site(x, y);
      bool uncleared = world_cell_class(x, y) == CELL_SITE_GROUND && !world_cell_cleared(x, y);
      if ((wgen_cell_flags(x, y) & WGEN_FLAG_RIVER) && race_is_start_cell(x, y))
        race_start_label(x, y, scale, marked || kind2 || uncleared);
      if (!marked && !kind2 && !uncleared) continue;
      bool site = world_site_exists(x, y);
      Vec3 p = cell_point(x, y);
      if (!kind2 && !site) {
        float ddx, ddz;
        world_cell_decor_offset(x, y, &ddx, &ddz);
        p.x += 1.5f * ddx;
        p.z += 1.5f * ddz;
      }
      float px, py;
      if (!place(p, scale, &px, &py)) continue;
      float lift = 26.0f;
      float r = 1.0f, g = 0.8f, b = 0.45f;
      if (marked) {
        fmt_int_bounded(wstr_copy_bounded(text, end, cat(1190)), end, world_site_level(x, y));
        r = 1.0f, g = 0.5f, b = 0.4f;
      } else if (kind2) {
        wstr_copy_bounded(text, end, cat(1191));
        r = 0.55f, g = 0.85f, b = 1.0f;
      } else if (site) {
        fmt_int_bounded(wstr_copy_bounded(text, end, cat(1192)), end, world_site_level(x, y));
      } else {
        // Uncleared site ground around a site: only its danger, on the cell itself.
        fmt_int_bounded(text, end, world_cell_danger(x, y));
        lift = 0.0f;
        r = 0.9f, g = 0.88f, b = 0.8f;
      }
      label(px, py - lift * scale, 18.0f, scale, text, r, g, b);
    }
  }
}

// ---- other airships --------------------------------------------------------------------------

// The status text of an airship's state bits (0 none).
int32_t ship_status_text(uint32_t bits) {
  if (bits & 4u) return 1195;                      // shot down
  if (bits & 8u) return (bits & 16u) ? 1196 : 1197;  // anchored at a site / anchored
  if (bits & 32u) return 1198;                     // parked
  if (bits & 1u) return 1199;                      // landed
  if (bits & 2u) return 1200;                      // fighting
  return 0;
}

void ship_colour(int32_t i, uint32_t id, float rgb[3]) {
  if (world_is_reserved_id(id)) {
    wui_rank_colour(net_player_rank(id), rgb);
    return;
  }
  static const float k_friend[3] = {0.4f, 1.0f, 0.6f}, k_group[3] = {0.4f, 0.9f, 1.0f}, k_npc[3] = {1.0f, 0.35f, 0.3f},
                     k_protected[3] = {0.5f, 0.8f, 1.0f}, k_open[3] = {1.0f, 0.5f, 0.4f};
  const float* c = world_ships[i][36] ? k_protected : k_open;
  switch (world_player_kind(id)) {
    case 1: c = k_friend; break;
    case 2: c = k_group; break;
    case 3: c = k_npc; break;
    default: break;
  }
  rgb[0] = c[0], rgb[1] = c[1], rgb[2] = c[2];
}

void ship_labels(float scale) {
  int32_t n = math_imax(0, math_imin(world_ship_count, WORLD_SHIPS_MAX));
  char16_t text[LABEL_UNITS];
  char16_t* end = text + LABEL_UNITS;
  for (int32_t i = 0; i < n; i++) {
    if (!(world_ship_fade(i) > 0.0f)) continue;
    const uint8_t* s = world_ships[i];
    uint32_t id = data_read_u32(s);
    int32_t level = s[37] | s[38] << 8;
    char16_t* p = text;
    *p = 0;
    if (level != 0) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1194)), end, level);
    int32_t status = ship_status_text(world_ship_status[i]);
    if (status) p = wstr_copy_bounded(join(p, text, end), end, cat(status));
    if (world_is_reserved_id(id)) p = wstr_copy_bounded(join(p, text, end), end, cat(2643));
    if (p == text) continue;
    Vec3 at;
    if (i < WORLD_SHIP_POINTS) {
      at = vec3_make(world_ship_point_x[i], world_ship_point_y[i], world_ship_point_z[i]);
    } else {
      world_ship_scene_pos(i, &at.x, &at.z);
      at.y = 2.5f;
    }
    at.y += 0.66f;
    at = vec3_add(at, vec3_scale(cam_up, 0.34f));
    float px, py;
    if (!place(at, scale, &px, &py)) continue;
    float rgb[3];
    ship_colour(i, id, rgb);
    label(px, py - 16.0f * scale, 16.0f, scale, text, rgb[0], rgb[1], rgb[2]);
  }
}

// ---- world events ----------------------------------------------------------------------------

void event_labels(float scale) {
  if (world_substate != 0) return;
  int32_t n = math_imax(0, math_imin(world_event_count, WORLD_EVENTS_MAX));
  for (int32_t i = 0; i < n; i++) {
    const WorldEvent* e = &world_events[i];
    if (world_is_engaged_event(e)) continue;
    float px, py;
    if (!place(cell_point(e->x, e->y), scale, &px, &py)) continue;
    // The events list at the top left covers the rest.
    if (!(px > 520.0f * scale || py > 420.0f * scale)) continue;
    const char16_t* title = world_event_title(e);
    label(px, py, 17.0f, scale, title, 1.0f, 0.8f, 0.35f);
    if (wui_event_has_skull(e)) {
      float half = ui_text_width(17.0f * scale, title) / 2.0f;
      wui_skull_mark((px - half) / scale - 14.0f, py / scale + 10.0f, 2.1f);
    }
  }
}

// ---- world objects and bases -------------------------------------------------------------------

// The name of a world object kind 0..13; null for another kind.
const char16_t* object_kind_name(int32_t kind) { return world_object_kind_name(kind); }

// A label of a listed cell near the focus: its name and, when number >= 0, the second separator
// and the number.
void list_label(int32_t x, int32_t y, const char16_t* name, int32_t number, float scale, float r, float g, float b) {
  int32_t fx, fy;
  focus_cell(&fx, &fy);
  if (chebyshev(x, y, fx, fy) > LIST_LABEL_REACH || !world_cell_explored(x, y)) return;
  float px, py;
  if (!place(cell_point(x, y), scale, &px, &py)) return;
  char16_t text[LABEL_UNITS];
  char16_t* end = text + LABEL_UNITS;
  char16_t* p = wstr_copy_bounded(text, end, name);
  if (number >= 0) fmt_int_bounded(wstr_copy_bounded(p, end, data_text + TEXT_NAME_NUMBER), end, number);
  label(px, py - 26.0f * scale, 18.0f, scale, text, r, g, b);
}

void object_labels(float scale) {
  int32_t n = math_imax(0, math_imin(world_object_count, WORLD_OBJECTS_MAX));
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* o = world_objects[i];
    int32_t kind = o[12];
    const char16_t* name = object_kind_name(kind);
    if (!name) continue;
    int32_t x = (int32_t)data_read_u32(o + 4), y = (int32_t)data_read_u32(o + 8);
    list_label(x, y, name, kind <= 1 ? o[13] : -1, scale, 0.75f, 0.95f, 0.8f);
  }
}

void base_labels(float scale) {
  for (int32_t k = 0; k < OUTPOSTS_MAX; k++) {
    if (outposts[k].present) list_label(outposts[k].x, outposts[k].y, data_text + TEXT_OUTPOST, k + 1, scale, 0.7f, 0.85f, 1.0f);
  }
  int32_t n = math_imax(0, math_imin(world_base_cell_count, WORLD_BASE_CELLS_MAX));
  for (int32_t j = 0; j < n; j++) {
    list_label(world_base_cells[j].x, world_base_cells[j].y, data_text + TEXT_OUTPOST, j + 1, scale, 0.7f, 0.85f, 1.0f);
  }
}

// ---- the engaged event -------------------------------------------------------------------------

bool engaged_running() { return net_engaged_event.state == 1 && world_engaged_event_seconds_left() > 0; }

// The engaged event as a world event (its id and cell), for the bonus list.
WorldEvent engaged_as_event() {
  WorldEvent e{};
  e.x = net_engaged_event.x;
  e.y = net_engaged_event.y;
  e.id = net_engaged_event.id;
  e.kind = 10;
  return e;
}

// The point above the cell that the engaged label hangs from: over the top of its beacon.
const float ENGAGED_MARK_HEIGHT = 5.5f;

}  // namespace

// ---- public --------------------------------------------------------------------------------------

void wui_rank_colour(int32_t rank, float rgb[3]) {
  static const float k_base[8][3] = {
      {0.07f, 0.07f, 0.08f}, {0.45f, 0.36f, 0.22f}, {0.4f, 0.05f, 0.05f},  {0.62f, 0.62f, 0.6f},
      {0.04f, 0.28f, 0.28f}, {0.09f, 0.2f, 0.07f},  {0.48f, 0.2f, 0.03f},  {0.22f, 0.07f, 0.3f},
  };
  if (rank < 1 || rank > 56) {
    rgb[0] = 1.0f, rgb[1] = 0.85f, rgb[2] = 0.5f;
    return;
  }
  const float* v = k_base[(rank - 1) / 7];
  for (int32_t c = 0; c < 3; c++) rgb[c] = math_fmin(1.0f, v[c] * 1.4f + 0.35f);
}

bool wui_event_has_skull(const WorldEvent* e) {
  int32_t i = world_site_index(e);
  return i >= 0 && (int32_t)server_site_states[i].bonus < data_rules[1534];
}

void wui_skull_mark(float x, float y, float c) {
  static const char k_rows[7][8] = {".#####.", "#######", "#..#..#", "#..#..#", "###.###", ".#####.", ".#.#.#."};
  float s = ui_scale;
  ui_fill_rect((x - 5.0f * c) * s, (y - 5.0f * c) * s, 10.0f * c * s, 10.0f * c * s, 0.05f, 0.03f, 0.03f, 0.78f);
  ui_fill_rect((x - 5.0f * c) * s, (y - 3.5f * c + 8.2f * c) * s, 10.0f * c * s, 0.3f * c * s, 0.75f, 0.2f, 0.15f, 0.9f);
  float side = (c + 0.3f) * s;
  for (int32_t row = 0; row < 7; row++) {
    for (int32_t col = 0; col < 7; col++) {
      if (k_rows[row][col] != '#') continue;
      ui_fill_rect((x - 3.5f * c + (float)col * c) * s, (y - 3.5f * c + (float)row * c) * s, side, side, 0.93f, 0.89f,
                   0.78f, 1.0f);
    }
  }
}

void wui_map_labels(float scale, float W) {
  cell_labels(scale);
  ship_labels(scale);
  event_labels(scale);
  object_labels(scale);
  base_labels(scale);
}

void wui_site_list_labels(float scale, float W) {
  int32_t n = math_imax(0, math_imin(world_named_site_count, WORLD_NAMED_SITES_MAX));
  char16_t text[LABEL_UNITS];
  char16_t* end = text + LABEL_UNITS;
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = world_named_sites[i];
    int32_t x = (int32_t)data_read_u32(r), y = (int32_t)data_read_u32(r + 4);
    if (chebyshev(x, y, ship_cell_x, ship_cell_y) > CELL_LABEL_REACH) continue;
    float px, py;
    if (!gfx_project(cell_point(x, y), &px, &py)) continue;
    // The name: 12 UTF-16 units as received, the last one already 0.
    char16_t* p = text;
    for (int32_t k = 0; k < 12 && p < end - 1; k++) {
      char16_t ch = (char16_t)(r[16 + 2 * k] | r[17 + 2 * k] << 8);
      if (!ch) break;
      *p++ = ch;
    }
    *p = 0;
    int32_t state = r[9], flags = r[10];
    if (state == 1) p = wstr_copy_bounded(p, end, cat(1825));
    else if (flags & 3) p = wstr_copy_bounded(p, end, cat(1826));
    else if (flags & 4) p = wstr_copy_bounded(p, end, cat(1827));
    // The group's colour: the first emblem colour of the record.
    const float* c = WORLD_GROUP_COLOURS[r[50] & 7u];
    label(px, py, 16.0f, scale, text, c[0], c[1], c[2]);
  }
}

void wui_engaged_event_label(float scale, float W) {
  if (!engaged_running() || world_substate != 0) return;
  const NetEngagedEvent& g = net_engaged_event;
  if (chebyshev(g.x, g.y, ship_cell_x, ship_cell_y) > CELL_LABEL_REACH) return;
  Vec3 ground = cell_point(g.x, g.y);
  float gx, gy;
  if (!gfx_project(ground, &gx, &gy)) return;
  if (gx < 0.0f || gy < 0.0f || gx >= (float)screen_w || gy >= (float)screen_h) return;
  float x, y;
  Vec3 mark = vec3_make(ground.x, ENGAGED_MARK_HEIGHT, ground.z);
  if (!gfx_project(mark, &x, &y) || y < 180.0f * scale) {
    x = gx;
    y = math_fmax(180.0f * scale, gy - 70.0f * scale);
  }
  if (wui_in_minimap_area(x, y, scale)) return;
  float dim = (g.byte4 & 1) ? 0.5f : 1.0f;
  label(x, y - 30.0f * scale, 21.0f, scale, g.name, 1.0f, 0.45f, 0.35f, dim);
  char16_t text[LABEL_UNITS];
  fmt_duration(text, world_engaged_event_seconds_left());
  label(x, y - 6.0f * scale, 17.0f, scale, text, 1.0f, 0.9f, 0.8f);
  text[0] = 0;
  wui_engaged_event_title(text);
  label(x, y - 54.0f * scale, 15.0f, scale, text, 1.0f, 0.75f, 0.6f);
  WorldEvent e = engaged_as_event();
  if (wui_event_has_skull(&e)) {
    float half = ui_text_width(21.0f * scale, g.name) / 2.0f;
    wui_skull_mark((x - half) / scale - 16.0f, y / scale - 17.0f, 2.3f);
  }
}
