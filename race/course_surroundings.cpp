// What stands around the course: the land kind of the banks in runs, their smoothed blend rows,
// one town stretch, the village spots and the far scenery points beyond the banks; the two
// course queries the scenery needs (the effective half-width along the course and the distance
// from the water's edge); and where the ordinary waterside buildings stand, which the landmarks
// keep clear of.
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"

// Divides the course points into land runs, then derives the blend weights, one town stretch and
// the far scenery from them. race_zones_and_scatter must run its steps in order, since the later
// three read race_land_kind, and the course geometry, flags and hash must be ready before it. The
// random choices come from race_track_hash, so the same course gives the same surroundings. The
// queries at the end read these arrays and the course without changing them.
uint8_t race_land_kind[RACE_MAX_POINTS];
uint8_t race_land_blend[RACE_LAND_KINDS][RACE_MAX_POINTS];
uint8_t race_town_row[RACE_MAX_POINTS];
int32_t race_village_spots[RACE_MAX_VILLAGE_SPOTS];
int32_t race_village_spot_count = 0;
FarScatter race_far_scatter[RACE_MAX_FAR_SCATTER];
int32_t race_far_scatter_count = 0;
int32_t race_zone_generation = 0;

// Runs of one land kind, 48 to 103 points each, never the kind of the run before.
static void land_runs() {
  int32_t n = race_seg_count;
  int32_t dominant = 0, total = 0;
  for (int32_t k = 0; k < RACE_LAND_KINDS; k++) {
    if (race_land_counts[k] > race_land_counts[dominant]) dominant = k;
    total += race_land_counts[k];
  }
  uint32_t state = (race_track_hash * 0x9E3779B1u) ^ 0xB10Eu;
  int32_t f = 0, prev = -1, kind = dominant;
  for (;;) {
    int32_t len = (int32_t)(race_lcg_next(&state) % 56u) + 48;
    if (prev >= 0) {
      int32_t weight[RACE_LAND_KINDS], sum = 0;
      for (int32_t j = 0; j < RACE_LAND_KINDS; j++) {
        // The previous kind weighs nothing, so two runs in a row differ. The added 8 or 3 gives a
        // kind with a zero count a chance and keeps the sum positive. With counts 6 of 12, the
        // dominant kind weighs 6 * 16 / 12 + 8 = 16.
        weight[j] = j == prev ? 0 : race_land_counts[j] * 16 / math_imax(1, total) + (j == dominant ? 8 : 3);
        sum += weight[j];
      }
      int32_t left = (int32_t)(race_lcg_next(&state) % (uint32_t)sum);
      // Kind 4 is what remains when the draw passes the first four weights. After a run of kind 4
      // its weight is zero, so the draw lands among the others.
      kind = 4;
      for (int32_t j = 0; j < 4; j++) {
        if (weight[j] > left) {
          kind = j;
          break;
        }
        left -= weight[j];
      }
    }
    int32_t end = math_imin(n, f + len);
    for (int32_t i = f; i < end; i++) race_land_kind[i] = (uint8_t)kind;
    if (kind == 2 && race_village_spot_count < RACE_MAX_VILLAGE_SPOTS) {
      int32_t m = f + len / 2;
      if (m > 24 && m < n - 30) {
        bool calm = true;
        for (int32_t i = m - 5; i <= m + 5; i++) {
          if (race_seg_flags[i] & (RSF_OBSTACLE_RUN | RSF_BRIDGE | RSF_MOUTH | RSF_RUN_ENTRY)) calm = false;
        }
        if (calm) race_village_spots[race_village_spot_count++] = m;
      }
    }
    f += len;
    if (f >= n) break;
    prev = kind;
  }
}

// Counts the kinds up to 12 points either side, with a shorter window at the ends. At the last
// point before a border the split is 13 to 12, giving 132 and 122; integer division lets a column
// total less than 255.
static void blend_rows() {
  int32_t n = race_seg_count;
  for (int32_t i = 0; i < n; i++) {
    int32_t lo = math_imax(0, i - 12), hi = math_imin(n - 1, i + 12);
    int32_t counts[RACE_LAND_KINDS] = {0, 0, 0, 0, 0};
    for (int32_t q = lo; q <= hi; q++) counts[race_land_kind[q]]++;
    for (int32_t k = 0; k < RACE_LAND_KINDS; k++) race_land_blend[k][i] = (uint8_t)(255 * counts[k] / (hi - lo + 1));
  }
}

// One stretch of 40 calm points in the middle of the course, away from the weir.
static void town_stretch() {
  int32_t n = race_seg_count;
  for (int32_t i = 0; i < n; i++) race_town_row[i] = 0;
  int32_t weir = race_landmark_spot(1) >> 1;
  int32_t town = -1;
  // The first pass wants kind 3 along the whole stretch; the second also takes kinds 0 and 1. If
  // neither finds a place, the rows stay zero.
  for (int32_t pass = 0; pass < 2 && town < 0; pass++) {
    for (int32_t s = n * 35 / 100; s < n * 82 / 100 - 44 && town < 0; s += 3) {
      bool fits = true;
      for (int32_t i = s; i < s + 40 && fits; i++) {
        int32_t k = race_land_kind[i];
        bool kind_ok = pass == 0 ? k == 3 : (k != 2 && k != 4);
        if (!kind_ok || (race_seg_flags[i] & 0x2F) || (weir >= 0 && math_iabs(i - weir) <= 18)) fits = false;
      }
      if (fits) town = s;
    }
  }
  if (town < 0) return;
  for (int32_t i = math_imax(0, town - 6); i < math_imin(n, town + 46); i++) {
    // Fades in and out over the ends: six points before the stretch is 0, its first point about
    // 170, and full strength comes three points later.
    float ramp = math_clamp((float)math_imin(i - town + 6, town - i + 46) / 9.0f, 0.0f, 1.0f);
    race_town_row[i] = (uint8_t)math_trunc_int(255.0f * ramp);
  }
}

static void far_scatter() {
  race_far_scatter_count = 0;
  for (int32_t i = 0; i < race_seg_count && race_far_scatter_count < RACE_MAX_FAR_SCATTER; i += 3) {
    for (int32_t s = -1; s <= 1 && race_far_scatter_count < RACE_MAX_FAR_SCATTER; s += 2) {
      // Separate hash bits set the distance and the shift along the course, so a point keeps its
      // place on every rebuild of the same course.
      uint32_t h = hash_cell((uint32_t)i, (uint32_t)(s + 70), race_track_hash);
      float r = race_seg_half_width[i] + ((race_seg_flags[i] & RSF_MOUTH) ? 122.0f : 92.0f) + 0.9f * (float)(h & 63u);
      float u = (float)((h >> 6) & 7u) - 3.5f;
      float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
      float across = (float)s * r;
      float x = race_seg_x[i] + across * dz + 1.3f * u * dx;
      float z = race_seg_z[i] - across * dx + 1.3f * u * dz;
      int32_t hint = -1;
      // A bend can bring another part of the water close to this point, so it is tested against
      // the whole course and dropped within 24 units.
      if (race_track_distance(x, z, &hint) > 24.0f) {
        FarScatter* e = &race_far_scatter[race_far_scatter_count++];
        e->x = x;
        e->z = z;
        e->land_kind = race_land_kind[i];
        e->hash = h;
      }
    }
  }
}

void race_zones_and_scatter() {
  race_zone_generation += 1;
  race_village_spot_count = 0;
  land_runs();
  blend_rows();
  town_stretch();
  far_scatter();
}

float race_effective_half_width(int32_t point, float progress) {
  int32_t n = race_seg_count;
  if (n < 1) return 0.0f;
  point = math_imax(0, math_imin(n - 1, point));
  // Points lie 4 units apart. At point 10 and progress 42 this is 0.5, so widths of 12 and 16
  // blend to 14.
  float a = progress / 4.0f - (float)point;
  int32_t q = math_imax(0, math_imin(n - 1, a > 0.0f ? point + 1 : point - 1));
  float ep = race_seg_half_width[point] + ((race_seg_flags[point] & RSF_MOUTH) ? 30.0f : 0.0f);
  float eq = race_seg_half_width[q] + ((race_seg_flags[q] & RSF_MOUTH) ? 30.0f : 0.0f);
  return ep + math_clamp(math_fabs(a), 0.0f, 1.0f) * (eq - ep);
}

// Negative over water, positive on land. A negative hint asks for a full search; otherwise the
// search starts near the last point found, which is written back for the next call.
float race_track_distance(float x, float z, int32_t* hint) {
  int32_t n = race_seg_count;
  if (n < 1) return 1e9f;
  int32_t p = *hint < 0 ? race_find_point(x, z) : race_nearest_point(x, z, *hint - 2);
  *hint = p;
  float progress, lateral;
  race_track_coords(x, z, p, &progress, &lateral);
  float d = math_fabs(lateral) - race_effective_half_width(p, progress);
  // Before the start the water is closed off: at progress -5 the distance is at least 14.4.
  if (p == 0 && progress < 0.0f) d = math_fmax(d, (-progress - 0.2f) * 3.0f);
  // The open water beyond the finish: a circle of radius 70, 90 units past the last point.
  int32_t last = n - 1;
  float cx = race_seg_x[last] + 90.0f * race_seg_dir_x[last];
  float cz = race_seg_z[last] + 90.0f * race_seg_dir_z[last];
  float ex = x - cx, ez = z - cz;
  return math_fmin(d, math_sqrt(ex * ex + ez * ez) - 70.0f);
}

int32_t race_zone(int32_t point) {
  static const int32_t zones[RACE_LAND_KINDS] = {1, 0, 0, 2, 2};
  if (race_seg_count < 1) return 1;
  point = math_imax(0, math_imin(race_seg_count - 1, point));
  int32_t k = race_land_kind[point];
  return k < RACE_LAND_KINDS ? zones[k] : 1;
}

// Returns 0 for no building. The answer depends on the point, t and the course alone, so callers
// agree on where buildings stand without a stored list.
int32_t race_building_type(int32_t i, int32_t t) {
  int32_t n = race_seg_count;
  if (i < 8 || i > n - 14 || i % 3 != 0 || race_town_row[i] > 30) return 0;
  for (int32_t q = math_imax(0, i - 3); q <= math_imin(n - 1, i + 3); q++) {
    if (race_seg_flags[q] & (RSF_OBSTACLE_RUN | RSF_BRIDGE | RSF_MOUTH | RSF_RUN_ENTRY | RSF_DROP)) return 0;
  }
  uint32_t h = hash_cell((uint32_t)i, (uint32_t)(t + 9), race_track_hash);
  int32_t k = race_land_kind[i];
  int32_t z = race_zone(i);
  int32_t most = k == 1 ? 8 : k == 2 ? 3 : 2;
  if ((int32_t)(h & 15u) >= most) return 0;
  int32_t f = (int32_t)((h >> 5) % 6u);
  int32_t type = f + 1;
  bool bit9 = (h >> 9) & 1u, bit11 = (h >> 11) & 1u;
  // Later rules override earlier ones, so their order matters. Kind 0 ends with types 2 to 4, kind
  // 1 with 1 to 6, kinds 2 and 3 with 3 or 4, and kind 4 with 2 or 3.
  if (z != 0 && (f == 0 || f == 5)) type = bit9 ? 3 : 2;
  if (type == 5) type = bit11 ? (z != 0 ? 2 : 1) : 5;
  if (k == 0 && type == 5) type = 2;
  if (k == 2 || k == 3) type = bit9 ? 3 : 4;
  if (k == 4) type = bit9 ? 3 : 2;
  return type;
}
