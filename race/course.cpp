// The course generator: the trace down the world's river cells, its smoothing, resampling and
// weave, the cell features, and the stages every course shares (the mouth, run entries, the
// bounding circles, clearance, spin zones and sentries). The seeded layout is course_seeded.cpp,
// the surroundings course_surroundings.cpp. A test seam keeps the last course built, to put back
// instead of building it again.
#include "race/course.h"

#include <cstdlib>
#include <cstring>

#include "core/math.h"
#include "core/rng.h"
#include "data/rules.h"
#include "race/race.h"
#include "race/scenery.h"
#include "world/gen.h"
#include "world/world.h"

float race_seg_x[RACE_MAX_POINTS], race_seg_z[RACE_MAX_POINTS];
float race_seg_dir_x[RACE_MAX_POINTS], race_seg_dir_z[RACE_MAX_POINTS];
float race_seg_half_width[RACE_MAX_POINTS];
uint8_t race_seg_flags[RACE_MAX_POINTS];
float race_seg_height[RACE_MAX_POINTS];
uint8_t race_seg_clearance[RACE_MAX_POINTS][2];

int32_t race_seg_count = 0;
float race_track_length = 0.0f;
int32_t race_track_seed = 0;
int32_t race_seed_tag = 0;
uint32_t race_track_hash = 0;
int32_t race_cell_count = 0;
int32_t race_cells_x[RACE_MAX_CELLS], race_cells_y[RACE_MAX_CELLS];
int32_t race_track_end = 0;
int32_t race_drop_count = 0;
int32_t race_land_counts[RACE_LAND_KINDS];
int32_t race_tree_mix_a = 20, race_tree_mix_b = 10;

TrackObject race_objects[RACE_MAX_OBJECTS];
int32_t race_object_count = 0;
RaceSpinZone race_spin_zones[RACE_MAX_SPIN_ZONES];
int32_t race_spin_zone_count = 0;
RaceSentry race_sentries[RACE_MAX_SENTRIES];
int32_t race_sentry_count = 0;

RaceBoundCircle race_bounds[RACE_MAX_GROUPS];
RaceBoundCircle race_super_bounds[RACE_MAX_SUPER_GROUPS];
int32_t race_bound_count = 0, race_super_bound_count = 0;
int32_t race_bounds_points = -1;

// The built-in race numbers, used where the rules value is 0.
static const int16_t k_race_param_defaults[44] = {
    1,  10, 30, 64, 16, 32, 300, 110, 55, 20, 45, 650, 500, 5,   64, 60, 40, 25, 10, 25, 3, 250,
    200, 5, 40, 12, 10, 100, 70, 40, 20, 50, 20, 15,  5,  10, 30, 2,  4,  1,  6,  140, 5, 8};

int32_t race_param(int32_t i) {
  if (i < 0 || i >= 44) return 0;
  int32_t v = data_rules[1202 + i];
  return v != 0 ? v : k_race_param_defaults[i];
}

uint32_t race_lcg_next(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

float race_hash01(uint32_t h, uint32_t i) { return (float)(hash_cell(h, i, 91) & 1023u) / 1023.0f; }

int32_t race_sentry_count_for(int32_t cell_x, int32_t cell_y, int32_t cells) {
  int32_t by_hash = (int32_t)(hash_cell((uint32_t)cell_x, (uint32_t)cell_y, 81) % 3u) + 2;
  return math_imax(0, math_imin(by_hash, (cells - 8) / 15));
}

// The downstream step of flow direction d: +x, +y, -x, -y.
static const int32_t k_flow_dx[4] = {1, 0, -1, 0};
static const int32_t k_flow_dy[4] = {0, 1, 0, -1};

// ---- shared helpers of the stages ----

static float effective_half_width(int32_t i) {
  return race_seg_half_width[i] + ((race_seg_flags[i] & RSF_MOUTH) ? 30.0f : 0.0f);
}

static float course_heading(int32_t i) { return math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]); }

// Unit tangents of every point from its neighbours, the ends clamped.
void race_course_tangents() {
  int32_t n = race_seg_count;
  for (int32_t i = 0; i < n; i++) {
    int32_t a = math_imax(0, i - 1), b = math_imin(n - 1, i + 1);
    float dx = race_seg_x[b] - race_seg_x[a];
    float dz = race_seg_z[b] - race_seg_z[a];
    float len = math_sqrt(dx * dx + dz * dz) + 0.0001f;
    race_seg_dir_x[i] = dx / len;
    race_seg_dir_z[i] = dz / len;
  }
}

// Appends a track object at a lateral offset of a point (no checks but the table's room).
void race_put_object(int32_t kind, int32_t point, float lateral, float half_length, float size, float yaw) {
  if (race_object_count >= RACE_MAX_OBJECTS) return;
  TrackObject* o = &race_objects[race_object_count++];
  o->x = race_seg_x[point] + lateral * race_seg_dir_z[point];
  o->z = race_seg_z[point] - lateral * race_seg_dir_x[point];
  o->yaw = yaw;
  o->length = half_length;
  o->size = size;
  o->drift_x = 0.0f;
  o->drift_z = 0.0f;
  o->spin = 0.0f;
  o->point = point;
  o->kind = (uint8_t)kind;
  o->removed = 0;
}

void race_build_bounds() {
  int32_t n = race_seg_count;
  race_bound_count = math_imin(RACE_MAX_GROUPS, (n + 7) / 8);
  for (int32_t g = 0; g < race_bound_count; g++) {
    int32_t first = 8 * g, last = math_imin(n, 8 * g + 8);
    float sx = 0.0f, sz = 0.0f;
    for (int32_t i = first; i < last; i++) {
      sx += race_seg_x[i];
      sz += race_seg_z[i];
    }
    float k = (float)(last - first);
    RaceBoundCircle* c = &race_bounds[g];
    c->x = sx / k;
    c->z = sz / k;
    float r = 0.0f, reach = 0.0f;
    for (int32_t i = first; i < last; i++) {
      float dx = race_seg_x[i] - c->x, dz = race_seg_z[i] - c->z;
      r = math_fmax(r, math_sqrt(dx * dx + dz * dz));
      reach = math_fmax(reach, effective_half_width(i));
    }
    c->radius = r + 0.01f;
    c->reach = reach;
  }
  race_super_bound_count = (race_bound_count + 7) / 8;
  for (int32_t s = 0; s < race_super_bound_count; s++) {
    int32_t first = 8 * s, last = math_imin(race_bound_count, 8 * s + 8);
    float sx = 0.0f, sz = 0.0f;
    for (int32_t g = first; g < last; g++) {
      sx += race_bounds[g].x;
      sz += race_bounds[g].z;
    }
    float k = (float)(last - first);
    RaceBoundCircle* c = &race_super_bounds[s];
    c->x = sx / k;
    c->z = sz / k;
    float r = 0.0f;
    for (int32_t g = first; g < last; g++) {
      float dx = race_bounds[g].x - c->x, dz = race_bounds[g].z - c->z;
      r = math_fmax(r, math_sqrt(dx * dx + dz * dz) + race_bounds[g].radius);
    }
    c->radius = r + 0.01f;
    c->reach = 0.0f;
  }
  race_bounds_points = n;
}

// ---- the trace ----

// Follows the river downstream from the start cell; N traced cells.
static int32_t trace_cells(int32_t cell_x, int32_t cell_y) {
  int32_t limit = math_imin(race_param(3), RACE_TRACE_CAP);
  int32_t x = cell_x, y = cell_y, n = 0;
  race_track_end = 0;
  race_cells_x[0] = cell_x;  // cell 0 is the start cell even when it carries no river
  race_cells_y[0] = cell_y;
  while (n < limit) {
    uint16_t f = wgen_cell_flags(x, y);
    if (!(f & WGEN_FLAG_RIVER)) {
      race_track_end = wgen_is_water(wgen_cell_terrain(x, y)) ? 2 : 1;
      break;
    }
    race_cells_x[n] = x;
    race_cells_y[n] = y;
    n++;
    int32_t d = (f >> WGEN_FLAG_FLOW_SHIFT) & 3;
    x = wgen_cell_add(x, k_flow_dx[d]);
    y = wgen_cell_add(y, k_flow_dy[d]);
  }
  return n;
}

static void tree_mix(int32_t n) {
  int32_t a = 0, b = 0, examined = 0;
  for (int32_t l = 0; l < n; l += 2) {
    examined++;
    for (int32_t d = 0; d < 4; d++) {
      int32_t t = world_cell_visual_type(wgen_cell_add(race_cells_x[l], k_flow_dx[d]),
                                         wgen_cell_add(race_cells_y[l], k_flow_dy[d]));
      if (t == 17) a++;
      if (t == 18) b++;
    }
  }
  int32_t s = math_imax(1, 4 * examined);
  race_tree_mix_a = 3 * a > s ? 70 : 20 + 40 * a / s;
  race_tree_mix_b = 3 * b > s ? 35 : 10;
}

static void land_counts(int32_t n) {
  static const int32_t dirs[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int32_t k = 0; k < RACE_LAND_KINDS; k++) race_land_counts[k] = 0;
  for (int32_t l = 0; l < n; l++) {
    for (int32_t d = 0; d < 8; d++) {
      int32_t t = wgen_cell_terrain(wgen_cell_add(race_cells_x[l], 2 * dirs[d][0]),
                                    wgen_cell_add(race_cells_y[l], 2 * dirs[d][1]));
      if (t == 7 || t == 8 || t == 19) race_land_counts[0]++;
      else if (t == 4 || t == 9 || t == 10) race_land_counts[3]++;
      else if (t == 5) race_land_counts[4]++;
      else if (t >= 14 && t <= 18) race_land_counts[2]++;
      else if (t == 3 || t == 6 || t == 11 || t == 12 || t == 20) race_land_counts[1]++;
    }
  }
}

// Control points of the traced cells, smoothed, then the Catmull-Rom curve through them
// resampled every 4 units. Returns how many traced cells the points cover: all of them, unless
// the point table filled up first.
static int32_t resample(int32_t cell_x, int32_t cell_y, int32_t cells) {
  enum { MAX_CONTROL = RACE_MAX_CELLS + 1 };
  float px[MAX_CONTROL], pz[MAX_CONTROL], qx[MAX_CONTROL], qz[MAX_CONTROL];
  float size = (float)race_param(5);
  int32_t e = 0;
  for (int32_t i = 0; i < cells; i++) {
    px[e] = (float)wgen_cell_sub(race_cells_x[i], cell_x) * size;
    pz[e] = (float)wgen_cell_sub(race_cells_y[i], cell_y) * size;
    e++;
  }
  if (race_track_end == 2 && cells >= 2) {
    // One more control point beyond the last, so the course runs on into the open water.
    px[e] = 2.0f * px[cells - 1] - px[cells - 2];
    pz[e] = 2.0f * pz[cells - 1] - pz[cells - 2];
    e++;
  }
  race_seg_x[0] = 0.0f;
  race_seg_z[0] = 0.0f;
  race_seg_count = 1;
  if (e == 0) return 0;
  for (int32_t pass = 0; pass < 3; pass++) {
    for (int32_t i = 0; i < e; i++) {
      qx[i] = px[i];
      qz[i] = pz[i];
    }
    for (int32_t i = 1; i < e - 1; i++) {
      px[i] = 0.5f * qx[i] + 0.25f * (qx[i - 1] + qx[i + 1]);
      pz[i] = 0.5f * qz[i] + 0.25f * (qz[i - 1] + qz[i + 1]);
    }
  }
  race_seg_x[0] = px[0];
  race_seg_z[0] = pz[0];
  float run = 0.0f, lx = px[0], lz = pz[0];
  int32_t n = 1;
  for (int32_t s = 0; s + 1 < e; s++) {
    int32_t i0 = math_imax(s - 1, 0), i1 = s, i2 = s + 1, i3 = math_imin(s + 2, e - 1);
    for (int32_t k = 1; k <= 64; k++) {
      float t = (float)k / 64.0f;
      float t2 = t * t, t3 = t2 * t;
      float w0 = -0.5f * t + t2 - 0.5f * t3;
      float w1 = 1.0f - 2.5f * t2 + 1.5f * t3;
      float w2 = 0.5f * t + 2.0f * t2 - 1.5f * t3;
      float w3 = 0.5f * (t3 - t2);
      float x = w0 * px[i0] + w1 * px[i1] + w2 * px[i2] + w3 * px[i3];
      float z = w0 * pz[i0] + w1 * pz[i1] + w2 * pz[i2] + w3 * pz[i3];
      float dx = x - lx, dz = z - lz;
      run += math_sqrt(dx * dx + dz * dz);
      lx = x;
      lz = z;
      if (run >= 4.0f) {
        race_seg_x[n] = x;
        race_seg_z[n] = z;
        n++;
        run -= 4.0f;
        if (n == RACE_MAX_POINTS) {
          // The table is full: the course ends here, inside span s. It covers the cells up to
          // the span's far end; the river goes on beyond it, so it has no mouth.
          race_seg_count = n;
          race_track_end = 0;
          return math_imin(cells, s + 2);
        }
      }
    }
  }
  race_seg_count = n;
  return cells;
}

// Sideways weave and the half-width of every point.
static void weave(int32_t cell_x, int32_t cell_y) {
  static float nx[RACE_MAX_POINTS], nz[RACE_MAX_POINTS];
  int32_t n = race_seg_count;
  uint32_t h = race_track_hash;
  float r1 = race_hash01(h, 1), r2 = race_hash01(h, 2), r3 = race_hash01(h, 3);
  float a1 = 6.3f * r1, a2 = 6.3f * r2, a3 = 6.3f * r3, a4 = 10.71f * r3;
  float base = (wgen_cell_flags(cell_x, cell_y) & WGEN_FLAG_WIDE) ? 13.0f : 9.5f;
  race_course_tangents();  // of the unshifted line
  for (int32_t k = 0; k < n; k++) {
    float kf = (float)k;
    float w = 3.0f * math_sin(0.4f * kf + a3) + 5.5f * math_sin(0.104f * kf + a1) + 8.0f * math_sin(0.2f * kf + a2);
    float fade = math_fmin(1.0f, (float)math_imin(4 * k, 4 * (n - 1 - k)) / 60.0f);
    w = w * fade;
    nx[k] = race_seg_x[k] + w * race_seg_dir_z[k];
    nz[k] = race_seg_z[k] - w * race_seg_dir_x[k];
    float hw = base + 2.2f * math_sin(0.052f * kf + a3) + 1.2f * math_sin(0.188f * kf + a1) +
               1.5f * math_sin(0.48f * kf + a4);
    race_seg_half_width[k] = math_fmax(7.5f, hw);
    race_seg_flags[k] = 0;
  }
  for (int32_t k = 0; k < n; k++) {
    race_seg_x[k] = nx[k];
    race_seg_z[k] = nz[k];
  }
  race_course_tangents();
}

// Bridges, obstacle runs with rocks, logs and shallows from each traced cell's hash.
static void cell_features(int32_t cells) {
  int32_t n = race_seg_count;
  int32_t per = math_imax(1, cells);
  for (int32_t l = 0; l < cells; l++) {
    int32_t a = l * (n - 1) / per, b = (l + 1) * (n - 1) / per;
    int32_t cx = race_cells_x[l], cy = race_cells_y[l];
    uint32_t hc = hash_cell((uint32_t)cx, (uint32_t)cy, 78);
    if (wgen_cell_flags(cx, cy) & WGEN_FLAG_BRIDGE) race_seg_flags[(a + b) / 2] |= RSF_BRIDGE;
    if (l < 2 || l >= cells - 1 || race_object_count > RACE_OBJECT_LIMIT) continue;
    switch (hc % 7u) {
      case 0: {  // an obstacle run: narrowed, with rocks that leave a free lane
        for (int32_t i = a; i < b; i++) {
          race_seg_flags[i] |= RSF_OBSTACLE_RUN;
          race_seg_half_width[i] = math_fmax(8.0f, 0.9f * race_seg_half_width[i]);
        }
        int32_t rocks = 3 + (int32_t)((hc >> 4) & 1u);
        float lane = 5.0f * race_hash01(hc, 9) - 2.5f;
        int32_t span = math_imax(1, b - a - 4);
        for (int32_t j = 0; j < rocks; j++) {
          int32_t p = a + (int32_t)((hc >> (3 * j + 6)) % (uint32_t)span) + 3;
          if (p >= n) continue;  // a cell of very few points (a tiny cell size) has no room
          float w = race_seg_half_width[p];
          float lat = w * (1.6f * race_hash01(hc, (uint32_t)(j + 10)) - 0.8f);
          if (math_fabs(lat - lane) < 5.2f) lat = lat > lane ? lane + 5.4f : lane - 5.4f;
          if (math_fabs(lat) <= w - 0.6f) {
            float size = 0.55f + 0.6f * race_hash01(hc, (uint32_t)(j + 20));
            float yaw = 6.0f * race_hash01(hc, (uint32_t)(j + 30));
            race_put_object(TOK_ROCK, p, lat, 0.0f, size, yaw);
          }
        }
        break;
      }
      case 1: {  // a log across the current
        int32_t p = a + math_trunc_int((0.3f + 0.4f * race_hash01(hc, 40)) * (float)(b - a));
        float lat = (race_seg_half_width[p] - 3.0f) * (2.0f * race_hash01(hc, 41) - 1.0f);
        float yaw = course_heading(p) + 1.5708f + 1.6f * (race_hash01(hc, 42) - 0.5f);
        race_put_object(TOK_LOG, p, lat, 1.8f + 1.4f * race_hash01(hc, 43), 0.32f, yaw);
        break;
      }
      case 2: {  // shallows along one bank
        int32_t p = (a + b) / 2;
        float w = race_seg_half_width[p];
        float lat = (hc & (1u << 12)) ? 0.6f * w : -0.6f * w;
        race_put_object(TOK_SHALLOWS, p, lat, 9.0f + 7.0f * race_hash01(hc, 50), 0.36f * w, course_heading(p));
        break;
      }
      default:
        break;
    }
  }
}

// ---- the stages every course shares ----

static void mouth() {
  if (race_track_end != 2) return;
  int32_t n = race_seg_count;
  float c = 0.25f * (float)race_param(5);
  for (int32_t i = math_imax(0, n - math_trunc_int(c) - 1); i < n; i++) {
    race_seg_flags[i] |= RSF_MOUTH;
    float open = ((float)i - ((float)(n - 1) - c)) * 3.5f + 10.0f;
    race_seg_half_width[i] = math_fmax(race_seg_half_width[i], open);
  }
}

static void run_entries() {
  for (int32_t i = 1; i < race_seg_count; i++) {
    if ((race_seg_flags[i] & RSF_OBSTACLE_RUN) && !(race_seg_flags[i - 1] & RSF_OBSTACLE_RUN))
      race_seg_flags[i] |= RSF_RUN_ENTRY;
  }
}

static void clearance() {
  int32_t n = race_seg_count;
  bool seeded = race_track_seed != 0;
  for (int32_t j = 0; j < n; j++) {
    float jx = race_seg_x[j], jz = race_seg_z[j];
    float tx = race_seg_dir_x[j], tz = race_seg_dir_z[j];
    for (int32_t s = 0; s < 2; s++) {
      float sx = s == 0 ? -tz : tz;
      float sz = s == 0 ? tx : -tx;
      float d_free = 200.0f;
      for (int32_t g = 0; g < race_bound_count; g++) {
        const RaceBoundCircle* c = &race_bounds[g];
        float cx = c->x - jx, cz = c->z - jz;
        if (math_sqrt(cx * cx + cz * cz) - c->radius - 2.0f * c->reach - 8.0f >= d_free) continue;
        int32_t last = math_imin(n, 8 * g + 8);
        for (int32_t l = 8 * g; l < last; l++) {
          if (math_iabs(l - j) <= 3) continue;
          float dx = race_seg_x[l] - jx, dz = race_seg_z[l] - jz;
          float across = dx * sx + dz * sz;
          if (across <= 0.0f) continue;
          float eff = effective_half_width(l);
          if (math_fabs(dx * tx + dz * tz) >= eff + 6.0f) continue;
          if (seeded && math_iabs(l - j) <= 30) {
            float reach = race_seg_half_width[l] + race_seg_half_width[j] + 2.0f;
            if (dx * dx + dz * dz <= reach * reach) continue;
          }
          d_free = math_fmin(d_free, across - eff - 2.0f);
        }
      }
      int32_t v = math_trunc_int(d_free);
      race_seg_clearance[j][s] = (uint8_t)math_imax(0, math_imin(200, v));
    }
  }
}

static void spin_zones() {
  int32_t n = race_seg_count;
  uint32_t h = race_track_hash;
  int32_t windows = (int32_t)((h >> 3) % 3u) + 1;
  race_spin_zone_count = 0;
  for (int32_t w = 0; w < windows; w++) {
    int32_t lo = math_imax(30, w * n / windows), hi = math_imin(n - 30, (w + 1) * n / windows) - 1;
    float best = -1.0f;
    int32_t winner = -1;
    for (int32_t i = lo; i <= hi; i++) {
      float score;
      if (race_seg_flags[i] & (RSF_OBSTACLE_RUN | RSF_ISLANDS)) {
        score = -1.0f;
      } else {
        score = math_fabs(race_seg_dir_z[i - 3] * race_seg_dir_x[i + 3] - race_seg_dir_z[i + 3] * race_seg_dir_x[i - 3]);
        if (race_seg_flags[i - 5] & RSF_OBSTACLE_RUN) score += 2.0f;
      }
      if (score > best) {
        best = score;
        winner = i;
      }
    }
    if (winner < 0) continue;
    int32_t p = winner;
    float turn = race_seg_dir_z[p + 3] * race_seg_dir_x[p - 3] - race_seg_dir_z[p - 3] * race_seg_dir_x[p + 3];
    float side = turn > 0.0f ? -0.38f : 0.38f;
    float lat = side * race_seg_half_width[p];
    RaceSpinZone* z = &race_spin_zones[race_spin_zone_count++];
    z->x = race_seg_x[p] + lat * race_seg_dir_z[p];
    z->z = race_seg_z[p] - lat * race_seg_dir_x[p];
    z->radius = math_fmin(5.0f + 1.5f * race_hash01(h, (uint32_t)(w + 70)), 0.62f * race_seg_half_width[p]);
  }
}

static void sentries(int32_t cell_x, int32_t cell_y) {
  int32_t n = race_seg_count;
  int32_t c = race_cell_count;
  int32_t count = race_sentry_count_for(cell_x, cell_y, c);
  race_sentry_count = 0;
  if (count <= 0) return;  // a short course has no sentries (and no spacing to divide by)
  int32_t r = (c - 8) / count;
  int32_t spread = math_imax(1, r - 14);
  int32_t j = math_imax(1, c);
  for (int32_t l = 0; l < count; l++) {
    uint32_t hs = hash_cell((uint32_t)cell_x + (uint32_t)l, (uint32_t)cell_y, 82);
    int32_t along = r * l + 4 + (int32_t)(hs % (uint32_t)spread);
    int32_t p = math_imin(n - 2, ((n - 1) * along + (n - 1) / 2) / j);
    p = math_imax(0, p);
    int32_t s = (hs & (1u << 8)) ? 1 : -1;
    float lat = (float)s * (race_seg_half_width[p] + 3.4f);
    RaceSentry* e = &race_sentries[race_sentry_count++];
    e->x = race_seg_x[p] + lat * race_seg_dir_z[p];
    e->z = race_seg_z[p] - lat * race_seg_dir_x[p];
    e->yaw = math_atan2(-(float)s * race_seg_dir_z[p], (float)s * race_seg_dir_x[p]);
    e->reload = 1.0f;
    e->aim_timer = 0.0f;
    e->ground_height = 0.0f;
    e->point = p;
    e->side = s;
    e->model = (hs & (1u << 9)) ? 15 : 6;
    e->active = 1;
    e->target = 0;
  }
}

// ---- the kept course (test seam) ------------------------------------------------------------
// A course is a pure function of its start cell, the world seed and the track seed; in a race
// only its objects (pushed, knocked away, the floating logs added at the start) and its sentries
// change. A fuzz target starts a race for every input, mostly on the same course. The copy is
// allocated at the first keep: the game, which never turns the seam on, carries none.

int32_t race_test_keep_course = 0;
int32_t race_test_course_builds = 0;

namespace {

struct KeptCourse {
  int32_t held;  // 1 when the rest describes the course standing
  int32_t cell_x, cell_y, track_seed;
  uint32_t world;
  TrackObject objects[RACE_MAX_OBJECTS];
  int32_t object_count;
  RaceSentry sentries[RACE_MAX_SENTRIES];
  int32_t sentry_count;
};

KeptCourse* s_kept_course = nullptr;

// With the seam: the course of the cell and seeds is standing, its moving parts put back as built.
bool take_kept_course(int32_t cell_x, int32_t cell_y) {
  if (!race_test_keep_course || !s_kept_course) return false;
  const KeptCourse& k = *s_kept_course;
  if (!k.held || k.cell_x != cell_x || k.cell_y != cell_y ||
      k.track_seed != race_track_seed || k.world != world_seed)
    return false;
  std::memcpy(race_objects, k.objects, sizeof race_objects);
  race_object_count = k.object_count;
  std::memcpy(race_sentries, k.sentries, sizeof race_sentries);
  race_sentry_count = k.sentry_count;
  return true;
}

// The course just built kept (with the seam), or the copy of the one it replaced let go.
void keep_course(int32_t cell_x, int32_t cell_y) {
  if (s_kept_course) s_kept_course->held = 0;
  if (!race_test_keep_course) return;
  if (!s_kept_course) s_kept_course = (KeptCourse*)std::calloc(1, sizeof(KeptCourse));
  if (!s_kept_course) return;
  KeptCourse& k = *s_kept_course;
  k.held = 1;
  k.cell_x = cell_x;
  k.cell_y = cell_y;
  k.track_seed = race_track_seed;
  k.world = world_seed;
  std::memcpy(k.objects, race_objects, sizeof race_objects);
  k.object_count = race_object_count;
  std::memcpy(k.sentries, race_sentries, sizeof race_sentries);
  k.sentry_count = race_sentry_count;
}

}  // namespace

void race_course_clear() {
  if (s_kept_course) s_kept_course->held = 0;
  race_seg_count = 0;
  race_cell_count = 0;
  race_track_end = 0;
  race_drop_count = 0;
  for (int32_t i = 0; i < RACE_MAX_POINTS; i++) race_seg_height[i] = 0.0f;
  race_object_count = 0;
  race_spin_zone_count = 0;
  race_sentry_count = 0;
  race_bound_count = race_super_bound_count = 0;
  race_bounds_points = -1;
  // The weather was picked from the course: clear skies until the next course picks its own.
  race_set_weather(0);
}

void race_gen_track(int32_t cell_x, int32_t cell_y) {
  if (take_kept_course(cell_x, cell_y)) return;
  race_test_course_builds++;
  int32_t cells = trace_cells(cell_x, cell_y);
  tree_mix(cells);
  land_counts(cells);
  race_drop_count = 0;
  for (int32_t i = 0; i < RACE_MAX_POINTS; i++) race_seg_height[i] = 0.0f;

  if (race_track_seed != 0) {
    race_gen_from_seed(cells);
    race_track_hash = hash_cell((uint32_t)cell_x, (uint32_t)cell_y, (uint32_t)race_track_seed);
  } else {
    race_track_hash = hash_cell((uint32_t)cell_x, (uint32_t)cell_y, 79);
    race_cell_count = resample(cell_x, cell_y, cells);
    weave(cell_x, cell_y);
    race_object_count = 0;
    race_track_length = (float)(race_seg_count - 1) * 4.0f - 12.0f;
    cell_features(race_cell_count);
  }

  mouth();
  run_entries();
  race_build_bounds();
  clearance();
  race_zones_and_scatter();
  spin_zones();
  sentries(cell_x, cell_y);
  for (int32_t l = 0; l < race_sentry_count; l++) {
    RaceSentry* e = &race_sentries[l];
    e->ground_height = math_fmax(0.0f, race_ground_height(e->x, e->z, nullptr, nullptr));
  }
  // The scene's static meshes: the banks first, whose height profile the scenery stands on.
  race_build_bank_mesh();
  race_build_water_mesh();
  keep_course(cell_x, cell_y);
}
