// Which river cells of the world a race starts at: a pure function of the world (its seed and
// river network) and a few race numbers, so every client sees the same start cells without
// asking the server. Also the start nearest the airship, the marker the world scene draws at a
// start cell and the race part of the cell's map label.
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "render/model_kit.h"
#include "world/gen.h"
#include "world/ship.h"

// The label of a start cell with no race known there.
enum { RACE_TEXT_LIVE_LABEL = 34447, RACE_TEXT_START_LABEL = 34464, RACE_TEXT_SITE_LABEL = 34483 };

enum {
  RACE_LENGTH_SLOTS = 8192,
  RACE_LENGTH_MAX = 1024,  // longer rivers (or a river that loops) have no length
  RACE_NEAR_RINGS = 48,
};

static const int32_t k_flow_dx[4] = {1, 0, -1, 0};
static const int32_t k_flow_dy[4] = {0, 1, 0, -1};

// The cached river lengths: length + 2 per slot (0 empty). They belong to the world they were
// measured in, so the cache empties when the world seed changes.
struct RiverLengthSlot {
  int32_t x, y;
  int16_t stored;
};
static RiverLengthSlot race_river_length_cache[RACE_LENGTH_SLOTS];
static bool race_river_length_ready = false;
static uint32_t race_river_length_seed = 0;

int32_t race_near_start_found = 0, race_near_start_x = 0, race_near_start_y = 0;
static bool race_near_start_known = false;
static int32_t race_near_start_ship_x = 0, race_near_start_ship_y = 0;
static uint32_t race_near_start_seed = 0;

void race_start_cells_reset() {
  for (int32_t i = 0; i < RACE_LENGTH_SLOTS; i++) race_river_length_cache[i].stored = 0;
  race_river_length_ready = true;
  race_river_length_seed = world_seed;
  race_near_start_known = false;
}

static int32_t flow_of(uint16_t f) { return (f >> WGEN_FLAG_FLOW_SHIFT) & 3; }

int32_t race_start_site(int32_t x, int32_t y) {
  if ((wgen_cell_flags(x, y) & 9) != 1) return 0;
  return hash_cell((uint32_t)x, (uint32_t)y, 77) % (uint32_t)race_param(1) == 0 ? 1 : 0;
}

int32_t race_run_starts_here(int32_t x, int32_t y) {
  if (!race_start_site(x, y)) return 0;
  // Server-tuned run lengths are bounded by the longest river the start cells know of.
  int32_t run = math_imin(race_param(2), RACE_LENGTH_MAX);
  int32_t clear = math_imin(race_param(4), RACE_LENGTH_MAX);
  int32_t steps = math_imax(run, clear + 1);
  for (int32_t i = 0; i < steps; i++) {
    uint16_t f = wgen_cell_flags(x, y);
    if (i < run && !(f & WGEN_FLAG_RIVER)) return 0;
    if (i >= 1 && i <= clear && race_start_site(x, y)) return 0;
    int32_t d = flow_of(f);
    x = wgen_cell_add(x, k_flow_dx[d]);
    y = wgen_cell_add(y, k_flow_dy[d]);
  }
  return 1;
}

static uint32_t length_slot(int32_t x, int32_t y) {
  return (((uint32_t)x * (uint32_t)-2979) ^ ((uint32_t)y * 159u)) & (RACE_LENGTH_SLOTS - 1);
}

int32_t race_river_length(int32_t x, int32_t y) {
  if (!race_river_length_ready || race_river_length_seed != world_seed) race_start_cells_reset();
  static int32_t walked_x[RACE_LENGTH_MAX + 2], walked_y[RACE_LENGTH_MAX + 2];
  int32_t walked = 0, length;
  for (;;) {
    const RiverLengthSlot* s = &race_river_length_cache[length_slot(x, y)];
    if (s->stored != 0 && s->x == x && s->y == y) {
      length = s->stored - 2 + walked;
      if (walked == 0) return length;
      if (length > RACE_LENGTH_MAX) length = -1;
      break;
    }
    uint16_t f = wgen_cell_flags(x, y);
    if (!(f & WGEN_FLAG_RIVER)) {
      length = walked - 1;
      break;
    }
    if (walked > RACE_LENGTH_MAX) {
      length = -1;
      break;
    }
    walked_x[walked] = x;
    walked_y[walked] = y;
    walked++;
    int32_t d = flow_of(f);
    x = wgen_cell_add(x, k_flow_dx[d]);
    y = wgen_cell_add(y, k_flow_dy[d]);
  }
  if (length < 0) return -1;
  for (int32_t j = 0; j < walked; j++) {
    if (length - j > RACE_LENGTH_MAX) continue;
    RiverLengthSlot* s = &race_river_length_cache[length_slot(walked_x[j], walked_y[j])];
    s->x = walked_x[j];
    s->y = walked_y[j];
    s->stored = (int16_t)(length - j + 2);
  }
  return length;
}

int32_t race_upstream_start(int32_t x, int32_t y, int32_t depth) {
  for (int32_t i = 0; i < 4; i++) {
    int32_t nx = wgen_cell_sub(x, k_flow_dx[i]), ny = wgen_cell_sub(y, k_flow_dy[i]);
    uint16_t f = wgen_cell_flags(nx, ny);
    if (!(f & WGEN_FLAG_RIVER) || flow_of(f) != i) continue;  // it does not flow into this cell
    if (race_run_starts_here(nx, ny)) return 1;
    if (depth > 1 && race_upstream_start(nx, ny, depth - 1)) return 1;
  }
  return 0;
}

bool race_is_start_cell(int32_t x, int32_t y) {
  if (race_run_starts_here(x, y)) return true;
  if ((wgen_cell_flags(x, y) & 9) != 1) return false;
  // A long river without proper start sites still gets a start about every 9 cells, but
  // never within 4 cells of a proper one, downstream or upstream.
  int32_t length = race_river_length(x, y);
  if (!(length > 12 && length % 9 == 4)) return false;
  int32_t cx = x, cy = y;
  for (int32_t i = 0; i < 4; i++) {
    int32_t d = flow_of(wgen_cell_flags(cx, cy));
    cx = wgen_cell_add(cx, k_flow_dx[d]);
    cy = wgen_cell_add(cy, k_flow_dy[d]);
    if (race_run_starts_here(cx, cy)) return false;
  }
  return !race_upstream_start(x, y, 4);
}

int32_t race_find_start_near_ship() {
  if (race_near_start_known && race_near_start_ship_x == ship_cell_x && race_near_start_ship_y == ship_cell_y &&
      race_near_start_seed == world_seed)
    return race_near_start_found;
  race_near_start_known = true;
  race_near_start_ship_x = ship_cell_x;
  race_near_start_ship_y = ship_cell_y;
  race_near_start_seed = world_seed;
  race_near_start_found = 0;
  for (int32_t r = 0; r <= RACE_NEAR_RINGS; r++) {
    int32_t best = -1;
    auto consider = [&](int32_t dx, int32_t dy) {
      int32_t x = wgen_cell_add(ship_cell_x, dx), y = wgen_cell_add(ship_cell_y, dy);
      if (!(wgen_cell_flags(x, y) & WGEN_FLAG_RIVER) || !race_is_start_cell(x, y)) return;
      int32_t d = dx * dx + dy * dy;
      if (best < 0 || d < best) {
        best = d;
        race_near_start_x = x;
        race_near_start_y = y;
      }
    };
    if (r == 0) {
      consider(0, 0);
    } else {
      for (int32_t dx = -r; dx <= r; dx++) consider(dx, -r);
      for (int32_t dx = -r; dx <= r; dx++) consider(dx, r);
      for (int32_t dy = -r + 1; dy <= r - 1; dy++) consider(-r, dy);
      for (int32_t dy = -r + 1; dy <= r - 1; dy++) consider(r, dy);
    }
    if (best >= 0) {
      race_near_start_found = 1;
      return 1;
    }
  }
  return 0;
}

int32_t race_marker_block_x = 0, race_marker_block_y = 0, race_marker_block_set = 0;
float race_site_poll_time = -99.0f;

// Online, the markers ask the server about the airship's area: the marked cell and the server's
// start cells once per 64-cell block the airship enters, the race sites at most every 5 s.
static void marker_requests() {
  if (!online_mode || net_state != NET_ONLINE) {
    race_marker_block_set = 0;  // going online again asks afresh at the first marker
    return;
  }
  int32_t size = math_imax(1, race_param(14));
  int32_t bx = math_floor_div(ship_cell_x, size), by = math_floor_div(ship_cell_y, size);
  if (!race_marker_block_set || bx != race_marker_block_x || by != race_marker_block_y) {
    race_marker_block_set = 1;
    race_marker_block_x = bx;
    race_marker_block_y = by;
    race_send_msg(3, ship_cell_x, ship_cell_y);
    race_send_msg(4, ship_cell_x, ship_cell_y);
  }
  float since = game_time - race_site_poll_time;
  if (since > 5.0f || since < 0.0f) {
    race_site_poll_time = game_time;
    race_send_msg(6, ship_cell_x, ship_cell_y);
  }
}

// The boats of a race site drifting down the current through the cell (at most two), their
// hulls coloured by the site's kind. Before the cell's middle they come along the river that
// flows in, so that at a bend they stay on the water.
static void site_boats(int32_t x, int32_t y, const RaceSite& site, float sx, float sz, float dx, float dy) {
  static const float palette[4][3] = {
      {0.78f, 0.2f, 0.14f}, {0.16f, 0.36f, 0.8f}, {0.9f, 0.74f, 0.2f}, {0.88f, 0.88f, 0.85f}};
  static const float cabin[3] = {0.38f, 0.25f, 0.14f};
  float in_x = dx, in_y = dy;
  for (int32_t i = 0; i < 4; i++) {
    uint16_t f = wgen_cell_flags(wgen_cell_sub(x, k_flow_dx[i]), wgen_cell_sub(y, k_flow_dy[i]));
    if ((f & WGEN_FLAG_RIVER) && flow_of(f) == i) {
      in_x = (float)k_flow_dx[i], in_y = (float)k_flow_dy[i];
      break;
    }
  }
  int32_t n = math_imin(2, (int32_t)site.value);
  for (int32_t j = 0; j < n; j++) {
    float along = (math_fmod(0.42f * (float)j + 0.16f * game_time, 1.0f) - 0.5f) * 0.9f;
    float ux = along < 0.0f ? in_x : dx, uy = along < 0.0f ? in_y : dy;
    if (!mdl_push()) return;
    mdl_translate(sx + along * ux, 0.06f, sz + along * uy);
    mdl_rotate_y(math_atan2(ux, uy));  // the hull's length along the flow
    mdl_scale(1.5f);
    mdl_box_at(0.0f, -0.01f, 0.0f, 0.05f, 0.03f, 0.12f, 0.02f, palette[(j + site.kind) & 3], 10);
    mdl_box_at(0.0f, 0.035f, -0.02f, 0.03f, 0.02f, 0.04f, 0.01f, cabin, 10);
    mdl_pop();
  }
}

// A jetty beside the river with a moored boat and a flag, turned along the flow; the boats of a
// race site drifting past, a beacon for a scheduled live race and the server's three lights.
void race_start_marker(int32_t x, int32_t y, float sx, float sz) {
  static const float wood[3] = {0.3f, 0.2f, 0.11f};
  static const float hull[3] = {0.16f, 0.42f, 0.2f};
  static const float cabin[3] = {0.38f, 0.25f, 0.14f};
  static const float pole[3] = {0.55f, 0.56f, 0.58f};
  marker_requests();
  int32_t d = flow_of(wgen_cell_flags(x, y));
  float dx = (float)k_flow_dx[d], dy = (float)k_flow_dy[d];
  if (!mdl_push()) return;
  mdl_translate(sx - 0.42f * dy, 0.06f, sz + 0.42f * dx);
  mdl_rotate_y(math_atan2(-dy, dx));
  mdl_scale(1.3f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.025f, 0.2f, 0.01f, wood, 10);  // the planks
  mdl_box_at(0.0f, -0.06f, 0.17f, 0.02f, 0.07f, 0.02f, 0.005f, wood, 10);
  mdl_box_at(0.0f, -0.06f, -0.17f, 0.02f, 0.07f, 0.02f, 0.005f, wood, 10);
  mdl_box_at(0.16f, -0.01f, 0.0f, 0.05f, 0.03f, 0.12f, 0.02f, hull, 10);  // the moored boat
  mdl_box_at(0.16f, 0.035f, -0.02f, 0.03f, 0.02f, 0.04f, 0.01f, cabin, 10);
  mdl_box_at(-0.06f, 0.16f, 0.14f, 0.008f, 0.16f, 0.008f, 0.0f, pole, 3);  // the pole, 0.32 high
  // The red flag glows brighter at the cell the server marked with its flag set.
  float glow = race_marked_flag && race_marked_x == x && race_marked_y == y ? 2.5f : 1.2f;
  mdl_glow_box_at(-0.06f, 0.29f, 0.19f, 0.004f, 0.03f, 0.05f, 0.6f, 0.07f, 0.05f, glow);
  // A scheduled live race: a beacon that pulses while the race runs or starts within a minute.
  int32_t e = race_schedule_at(x, y);
  if (e >= 0) {
    bool soon = (race_schedule[e].flags & 4) != 0 || race_schedule_secs_left(e) <= 60;
    float light = soon ? 2.0f + math_sin(6.0f * game_time) : 1.0f;
    mdl_box_at(0.06f, 0.12f, -0.17f, 0.01f, 0.12f, 0.01f, 0.0f, pole, 3);
    mdl_glow_ellipsoid_at(0.06f, 0.27f, -0.17f, 0.035f, 0.035f, 0.035f, 1.0f, 0.72f, 0.2f, light);
  }
  // A start cell the server lists: three lights along the jetty.
  if (race_server_cell_at(x, y))
    for (int32_t k = 0; k < 3; k++)
      mdl_glow_box_at(0.07f, 0.04f, -0.15f + 0.15f * (float)k, 0.015f, 0.015f, 0.015f, 0.35f, 0.8f, 1.0f, 1.5f);
  mdl_pop();
  int32_t site = race_site_info_at(x, y);
  if (site >= 0) site_boats(x, y, race_site_list[site], sx, sz, dx, dy);
}

// A live race scheduled at the cell (its name and racer counts) and a race site the server
// lists there (its name and value); a plain start label when neither.
char16_t* race_cell_label(char16_t* dst, int32_t x, int32_t y) {
  int32_t e = race_schedule_at(x, y), site = race_site_info_at(x, y);
  if (e >= 0) {
    dst = wstr_copy(dst, &data_text[RACE_TEXT_LIVE_LABEL]);
    dst = wstr_copy(dst, race_schedule[e].name);
    dst = wstr_copy(dst, u" ");
    dst = fmt_int(dst, race_schedule[e].count_b);
    dst = wstr_copy(dst, u"/");
    dst = fmt_int(dst, race_schedule[e].count_a);
  }
  if (site >= 0) {
    if (e >= 0) dst = wstr_copy(dst, u" ");
    dst = wstr_copy(dst, &data_text[RACE_TEXT_SITE_LABEL]);
    dst = wstr_copy(dst, race_site_list[site].name);
    if (race_site_list[site].value >= 2) {
      dst = wstr_copy(dst, u" +");
      dst = fmt_int(dst, race_site_list[site].value - 1);
    }
  }
  if (e < 0 && site < 0) dst = wstr_copy(dst, &data_text[RACE_TEXT_START_LABEL]);
  return dst;
}
