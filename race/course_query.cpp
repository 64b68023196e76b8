// The small pure queries every race piece uses on the course: between world and course
// coordinates (progress along the centre line, lateral offset from it), the nearest point, the
// water surface and the land beside it, the two landmark spots, the drivers' codes and colours
// from names and squad members, and the time and speed texts.
#include "app/settings.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "race/course.h"
#include "race/race.h"
#include "squad/squad.h"

// The queries only read what the generators left in the course arrays; the state written here is
// the landmark cache. A position search runs in two stages, a coarse one over even points and then
// a short walk over each point around its result, and race_track_coords turns the point found into
// progress and lateral offset. The land height builds on the same search: it takes the edge
// distance and nearest point, then layers bank, hills, weir plateau, town and ridges by the land
// shares of that point. Driver codes come either from a soldier's packed looks, zero or above, or
// from a name, below zero.
float race_ground_cap = 1e9f;

// Texts of the language block: the eight AI drivers' names (one every 14 units), the name of a
// player without a nick, and the unit after a speed or length.
enum {
  RACE_TEXT_AI_NAMES = 34100,
  RACE_TEXT_AI_NAME_STRIDE = 14,
  RACE_TEXT_PLAYER_NAME = 34220,
  RACE_TEXT_KM_UNIT = 35758,
};

// ---- course coordinates ----

void race_track_point(float t, float s, float* x, float* z, float* heading) {
  // Progress outside the course is clamped, so the position stops at the first or last point
  // instead of running on past it.
  int32_t c = race_seg_count;
  if (c < 1) {
    *x = 0.0f;
    *z = 0.0f;
    if (heading) *heading = 0.0f;
    return;
  }
  float f = math_clamp(t / 4.0f, 0.0f, (float)(c - 1));
  // Capping i at c - 2 lets the last point be reached as the end of a span. Progress 10 gives f =
  // 2.5, i = 2, u = 0.5, halfway between points 2 and 3.
  int32_t i = math_imax(0, math_imin(c - 2, math_trunc_int(f)));
  int32_t j = math_imin(c - 1, i + 1);  // a course of one point has no span: both ends are point 0
  float u = f - (float)i;
  float px = race_seg_x[i] + (race_seg_x[j] - race_seg_x[i]) * u;
  float pz = race_seg_z[i] + (race_seg_z[j] - race_seg_z[i]) * u;
  // The blended tangent is not made unit length again, so in a bend the lateral offset comes out
  // slightly short between points. Positive s goes toward (dz, -dx): on a course running along +z
  // that is +x.
  float dx = race_seg_dir_x[i] + (race_seg_dir_x[j] - race_seg_dir_x[i]) * u;
  float dz = race_seg_dir_z[i] + (race_seg_dir_z[j] - race_seg_dir_z[i]) * u;
  *x = px + s * dz;
  *z = pz - s * dx;
  if (heading) *heading = math_atan2(dx, dz);
}

void race_track_coords(float x, float z, int32_t i, float* progress, float* lateral) {
  // Projects onto the tangent of point i alone, with the side sign of race_track_point; i must be
  // a valid index. At point 5 with tangent (0, 1), an offset of (2, 1) gives progress 21 and
  // lateral 2.
  float ex = x - race_seg_x[i], ez = z - race_seg_z[i];
  *progress = 4.0f * (float)i + ex * race_seg_dir_x[i] + ez * race_seg_dir_z[i];
  *lateral = ex * race_seg_dir_z[i] - ez * race_seg_dir_x[i];
}

static float dist2(float x, float z, int32_t i) {
  float dx = race_seg_x[i] - x, dz = race_seg_z[i] - z;
  return dx * dx + dz * dz;
}

int32_t race_nearest_point(float x, float z, int32_t guess) {
  int32_t c = race_seg_count;
  if (c < 1) return 0;
  // Clamping the start keeps the answer a valid index even when a wild guess leaves the window
  // below empty.
  int32_t best = math_imax(0, math_imin(c - 1, guess));
  float best_d = dist2(x, z, best);
  // The window reaches further downstream than upstream, and a point outside it is not found, so
  // the guess has to be close already.
  int32_t lo = math_imax(0, guess - 4), hi = math_imin(c - 1, guess + 10);
  for (int32_t i = lo; i <= hi; i++) {
    float d = dist2(x, z, i);
    // The lower index wins a tie, which keeps the answer independent of the starting guess within
    // the window.
    if (d < best_d || (d == best_d && i < best)) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Branch and bound over the two circle levels: bound is a distance within which some point surely
// lies, since a circle's points are no farther than its centre distance plus its radius. The
// circles must match the current points; race_find_point checks the count before calling.
int32_t race_coarse_nearest(float x, float z) {
  float bound = 1e9f;
  float super_d[RACE_MAX_SUPER_GROUPS];
  for (int32_t s = 0; s < race_super_bound_count; s++) {
    float dx = race_super_bounds[s].x - x, dz = race_super_bounds[s].z - z;
    super_d[s] = math_sqrt(dx * dx + dz * dz);
    bound = math_fmin(bound, super_d[s] + race_super_bounds[s].radius);
  }
  int32_t listed[RACE_MAX_GROUPS];
  float group_d[RACE_MAX_GROUPS];
  int32_t count = 0;
  for (int32_t s = 0; s < race_super_bound_count; s++) {
    // The nearest a circle's points can be is centre distance minus radius. With radius 16 and
    // centres at 50 and 120, bound is 66 and the second circle, starting at 104, is skipped. The
    // 0.05 leaves room for rounding.
    if (super_d[s] - race_super_bounds[s].radius > bound + 0.05f) continue;
    for (int32_t k = 8 * s; k < math_imin(race_bound_count, 8 * s + 8); k++) {
      float dx = race_bounds[k].x - x, dz = race_bounds[k].z - z;
      float d = math_sqrt(dx * dx + dz * dz);
      bound = math_fmin(bound, d + race_bounds[k].radius);
      group_d[count] = d;
      listed[count++] = k;
    }
  }
  int32_t best = 0;
  float best_d = 0.0f;
  bool found = false;
  for (int32_t l = 0; l < count; l++) {
    int32_t k = listed[l];
    // Tested again because bound may have shrunk after this circle was listed.
    if (group_d[l] - race_bounds[k].radius > bound + 0.05f) continue;
    for (int32_t i = 8 * k; i < math_imin(race_seg_count, 8 * k + 8); i += 2) {
      float d = dist2(x, z, i);
      if (!found || d < best_d || (d == best_d && i < best)) {
        found = true;
        best_d = d;
        best = i;
      }
    }
  }
  return best;
}

int32_t race_find_point(float x, float z) {
  int32_t c = race_seg_count;
  if (c < 1) return 0;
  int32_t r;
  // Circles built for another point count would index the wrong points, so a plain scan of the
  // even points takes over.
  if (race_bounds_points == c) {
    r = race_coarse_nearest(x, z);
  } else {
    r = 0;
    float best = dist2(x, z, 0);
    for (int32_t i = 2; i < c; i += 2) {
      float d = dist2(x, z, i);
      if (d < best) {
        best = d;
        r = i;
      }
    }
  }
  // Starting 2 below r puts the window at r - 6 to r + 8, which covers the odd neighbours that the
  // coarse stage skipped.
  return race_nearest_point(x, z, r - 2);
}

float race_track_height(float t) {
  int32_t c = race_seg_count;
  if (race_drop_count == 0 || c < 1) return 0.0f;
  float f = t / 4.0f;
  if (!(f > 0.0f)) return race_seg_height[0];  // before the start, or a progress not a number
  int32_t i = math_trunc_int(f);
  // Stops before the interpolation would read a height past the last point.
  if (i >= c - 1) return race_seg_height[c - 1];
  // A drop at point i thus becomes a ramp over the 4 units to point i + 1, not a vertical step.
  float u = f - (float)i;
  return race_seg_height[i] + (race_seg_height[i + 1] - race_seg_height[i]) * u;
}

float race_side_density(int32_t kind, int32_t point) {
  if (kind < 0 || kind >= RACE_LAND_KINDS || race_seg_count < 1) return 0.0f;
  point = math_imax(0, math_imin(race_seg_count - 1, point));
  return (float)race_land_blend[kind][point] / 255.0f;
}

float race_value_noise(float x, float z, uint32_t salt) {
  // Floor, not truncation, keeps the fraction in 0..1 for negative positions: x = -0.25 gives cell
  // -1 and fraction 0.75.
  int32_t ix = math_floor_int(x), iz = math_floor_int(z);
  float fx = x - (float)ix, fz = z - (float)iz;
  float v00 = (float)(hash_cell((uint32_t)ix, (uint32_t)iz, salt) & 0x3FFu) / 1023.0f;
  float v10 = (float)(hash_cell((uint32_t)(ix + 1), (uint32_t)iz, salt) & 0x3FFu) / 1023.0f;
  float v01 = (float)(hash_cell((uint32_t)ix, (uint32_t)(iz + 1), salt) & 0x3FFu) / 1023.0f;
  float v11 = (float)(hash_cell((uint32_t)(ix + 1), (uint32_t)(iz + 1), salt) & 0x3FFu) / 1023.0f;
  // The smooth weights have zero slope at the cell borders, so neighbouring cells join without a
  // crease.
  float wx = fx * fx * (3.0f - 2.0f * fx);
  float wz = fz * fz * (3.0f - 2.0f * fz);
  float a = v00 + (v10 - v00) * wx;
  float b = v01 + (v11 - v01) * wx;
  return a + (b - a) * wz;
}

// ---- the land beside the course ----

float race_ground_height(float x, float z, int32_t* point_out, float* distance_out) {
  int32_t p = -1;
  float d = race_seg_count >= 1 ? race_track_distance(x, z, &p) : 1e9f;
  // The cap must come before the lambda below, which copies d when it is created.
  d = math_fmin(d, race_ground_cap);
  uint32_t hash = race_track_hash;
  auto S = [d](float a, float b) { return math_smoothstep(a, b, d); };
  // Each k selects a separate noise field, and f sets its grain: 0.021 gives cells about 48 units
  // wide.
  auto N = [x, z, hash](float f, uint32_t k) { return race_value_noise(f * x, f * z, hash + k); };
  float far = S(66.0f, 86.0f), g = 1.0f - far;
  float n = 0.6f * N(0.065f, 5) + 2.1f * N(0.021f, 0) - 0.5f;
  if (point_out) *point_out = p;
  if (distance_out) *distance_out = d;
  // Without a course and with the cap at 1e9, far is 1 and g is 0, so the land lies flat at -0.27.
  if (p < 0) {
    return g * (0.3f * S(0.5f, 2.6f) + 0.5f * S(-1.2f, 0.5f) - 0.35f + S(3.2f, 24.0f) * math_fmax(0.0f, n)) - 0.27f * far;
  }
  float k0 = race_side_density(0, p), k1 = race_side_density(1, p), k2 = race_side_density(2, p);
  float k3 = race_side_density(3, p), k4 = race_side_density(4, p);
  // The S terms stack up the bank profile from -0.42 on the water. At d = 24 with no share of
  // kinds 2 and 4 they add up to 0.45, plus whatever noise is above zero.
  float base = S(3.2f, 24.0f) * math_fmax(0.0f, n * (1.0f - 0.85f * math_fmin(1.0f, k1 + k2) - 0.6f * k4)) +
               0.44f * S(-1.4f, 0.2f) + 0.1f * S(0.2f, 1.45f) + 0.33f * S(1.5f, 2.3f) - 0.42f -
               0.24f * k4 * S(1.0f, 5.0f) + 0.62f * k2 * S(0.15f, 0.9f);
  float h = g * base - 0.27f * far;
  if (k3 > 0.01f) {  // hills
    float hills = (26.0f * N(0.013f, 13) + 9.0f) * S(7.0f, 62.0f) + (6.0f * N(0.045f, 9) + 4.5f) * S(0.3f, 6.5f) +
                  1.8f * N(0.12f, 17) * S(2.0f, 10.0f);
    // Hills keep 45 percent of their height in the far zone, where the base profile fades out
    // completely.
    h += k3 * (1.0f - 0.55f * far) * hills;
  }
  int32_t spot = race_landmark_spot(1);
  if (spot >= 0) {  // the weir's plateau
    int32_t q = spot >> 1;
    float ex = x - race_seg_x[q], ez = z - race_seg_z[q];
    float a = math_fabs(ex * race_seg_dir_x[q] + ez * race_seg_dir_z[q]);
    // The low bit of the spot becomes a sign, so side is positive only on the bank the weir stands
    // on.
    float side = (ex * race_seg_dir_z[q] - ez * race_seg_dir_x[q]) * (float)(2 * (spot & 1) - 1);
    if (side > 0.0f && a < 26.0f) {
      float t1 = h + (7.5f - h) * S(0.15f, 2.3f);
      t1 -= 0.95f * (1.0f - math_smoothstep(1.2f, 4.2f, a)) * S(1.7f, 2.9f);
      float w = S(26.0f, 42.0f);
      // Beyond 26 units from the water the plateau gives way to the higher of itself and the land,
      // so it no longer cuts into hills there.
      float t2 = w * math_fmax(t1, h) + (1.0f - w) * t1;
      // The fade ends at 24 along the course, inside the 26 limit above, so the plateau leaves no
      // step at its edge.
      h += (1.0f - math_smoothstep(10.0f, 24.0f, a)) * (t2 - h);
    }
  }
  float u = (float)race_town_row[p] / 255.0f;
  if (u > 0.01f && d > 0.3f) {  // the town rises from the bank
    h += u * g * ((8.0f * N(0.03f, 29) + 5.0f) * S(4.0f, 22.0f) + (7.0f * N(0.09f, 23) + 10.0f) * S(0.3f, 3.0f));
  }
  float v = (k0 + 0.25f * k1) * (1.0f - k4);
  // Both fades below reach zero at 9 and 64, so skipping the noise outside that range causes no
  // jump.
  if (v > 0.01f && d > 9.0f && d < 64.0f) {  // ridges
    h += v * g * (21.0f * math_fmax(0.0f, N(0.016f, 31) - 0.22f) + 3.0f * N(0.041f, 37)) * S(9.0f, 30.0f) *
         (1.0f - S(42.0f, 64.0f));
  }
  return h;
}

// The cached landmark spots: the key they were found for and the answer.
static uint32_t race_landmark_cache_key[2];
static int32_t race_landmark_cache_value[2];
static bool race_landmark_cache_set[2];

static bool landmark_fits(int32_t j, int32_t k, int32_t* spot) {
  int32_t c = race_seg_count;
  // The margins also keep the 5 points on either side, read below, inside the arrays.
  if (j <= 19 || j > c - 24) return false;
  int32_t side_bit = (int32_t)(hash_cell((uint32_t)j, (uint32_t)(k + 61), race_track_hash) & 1u);
  int32_t side = side_bit ? 1 : -1;
  for (int32_t q = j - 5; q <= j + 5; q++) {
    // 0x2F covers every point flag except RSF_ISLANDS, so a landmark may stand beside islands.
    if (race_seg_flags[q] & 0x2F) return false;
    if (race_building_type(q, side) != 0) return false;
  }
  *spot = 2 * j + side_bit;
  return true;
}

int32_t race_landmark_spot(int32_t k) {
  if (k < 0 || k > 1) return -1;
  int32_t c = race_seg_count;
  // An answer, -1 included, holds until this key changes. The flags, land kinds and buildings must
  // therefore be final before the first question about a course.
  uint32_t key = race_track_hash + 7919u * (uint32_t)race_village_spot_count + (uint32_t)c;
  if (race_landmark_cache_set[k] && race_landmark_cache_key[k] == key) return race_landmark_cache_value[k];
  int32_t spot = -1;
  // Pass 1: on the land kind that suits the building (meadow for the mill, rock for the weir).
  int32_t from = c * (k == 0 ? 15 : 55) / 100, to = c * (k == 0 ? 40 : 92) / 100;
  int32_t want = k == 0 ? 1 : 3;
  // Starts at the next multiple of 3: for the weir on 800 points, from = 440 gives 441, 444 and so
  // on below 736.
  for (int32_t j = (from + 2) / 3 * 3; j < to && spot < 0; j += 3) {
    if (race_land_kind[j] == want) landmark_fits(j, k, &spot);
  }
  // Pass 2: anywhere in a narrower band.
  from = c * (k == 0 ? 18 : 70) / 100;
  to = c * (k == 0 ? 32 : 86) / 100;
  for (int32_t j = from; j <= to && spot < 0; j++) landmark_fits(j, k, &spot);
  race_landmark_cache_key[k] = key;
  race_landmark_cache_value[k] = spot;
  race_landmark_cache_set[k] = true;
  return spot;
}

// ---- drivers and names ----

const char16_t* race_ai_name(int32_t i) { return &data_text[RACE_TEXT_AI_NAMES + RACE_TEXT_AI_NAME_STRIDE * (i & 7)]; }

const char16_t* race_default_player_name() { return &data_text[RACE_TEXT_PLAYER_NAME]; }

static bool same_text(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}

// Codes run from -1 to -8. A built-in name gets its own index; another is hashed, so "A" gives h =
// 428, index 2, code -3.
int32_t race_driver_of_name(const char16_t* name) {
  for (int32_t i = 0; i < RACE_AI_NAMES; i++) {
    if (same_text(name, race_ai_name(i))) return ~i;
  }
  uint32_t h = 11;
  for (const char16_t* p = name; *p; p++) h = 33u * h + (uint32_t)*p;
  return ~(int32_t)((h >> 4) & 7u);
}

// The marked soldier comes first, then the first squad member. Kind fills bits 0 to 4, the name
// index bits 5 to 8 and the look bits 9 to 20; a member who is no soldier falls back to the nick.
int32_t race_player_driver() {
  int32_t m = squad_find_marked();
  if (m < 0 && squad_count > 0) m = 0;
  if (m >= 0 && m < SQUAD_ROSTER_MAX) {
    const Unit* u = &squad_roster[m];
    if (unit_kind_is_soldier(u->kind))
      return u->kind | (u->name_index & 15) << 5 | (u->look & 0xFFF) << 9;
  }
  return race_driver_of_name(acct_nick[0] ? acct_nick : race_default_player_name());
}

int32_t race_pack_look(const uint8_t* e) {
  // Rebuilds the bit layout of race_player_driver from scattered half bytes, so the two must
  // change together.
  return (e[15] - 1) | (e[21] & 0x0F) << 5 | (e[19] & 0xF0) << 5 | (e[12] & 0xF0) << 9 | (e[21] & 0xF0) << 13;
}

int32_t race_name_colour(const char16_t* name) {
  uint32_t h = 7;
  for (const char16_t* p = name; *p; p++) h = 31u * h + (uint32_t)*p;
  return (int32_t)((h >> 3) & 3u);
}

// ---- texts ----

char16_t* race_fmt_km(char16_t* out, float v) {
  // Counts tenths after a factor of 3.6: v = 12.34 gives 444, written as 44.4.
  int32_t a = math_trunc_int(36.0f * v + 0.5f);
  if (a < 0) {
    *out++ = u'-';
    a = -a;
  }
  out = fmt_int(out, a / 10);
  *out++ = *fmt_decimal_mark(cfg_language);
  *out++ = (char16_t)(u'0' + a % 10);
  return wstr_copy(out, &data_text[RACE_TEXT_KM_UNIT]);
}

char16_t* race_fmt_time(char16_t* out, float seconds) {
  // Digits past the hundredths are cut, not rounded, and minutes do not roll over into hours:
  // 83.25 reads 1:23.25 and 3600 reads 60:00.00.
  int32_t m = math_trunc_int(1000.0f * seconds);
  if (m < 0) m = 0;  // a clock never runs below zero; a negative one reads as 0:00.00
  out = fmt_int(out, m / 60000);
  int32_t s = m / 1000 % 60, hundredths = m / 10 % 100;
  *out++ = u':';
  *out++ = (char16_t)(u'0' + s / 10);
  *out++ = (char16_t)(u'0' + s % 10);
  *out++ = u'.';
  *out++ = (char16_t)(u'0' + hundredths / 10);
  *out++ = (char16_t)(u'0' + hundredths % 10);
  *out = 0;
  return out;
}
