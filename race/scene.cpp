// The race's track scene, built every frame around the player: the bank walk (waterfalls,
// buildings, props and plants point by point), bridges, the lake past the finish, the spin
// zones, objects and sentries on and beside the water, the start pier and banner, the finish
// gantry, grandstands and lighthouse, the land plane, the boats, then the cached far scenery
// and the gulls.
#include "race/scenery.h"

#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "render/model_kit.h"
#include "scene/machine.h"

// Builds one frame of model instances from the course arrays and the racers. race_scene_track
// fills a view from racer 0 and hands it to race_scene_draw, which copies it here; the helpers
// below read the player's position, progress and finish state from this copy. Pieces are placed by
// distance along the course and offset to the side through race_track_point, in race space, and
// race_origin_x and race_origin_z are added when the matrix is set. The model kit's matrix, glow,
// shape and seed are shared state, so a helper that changes glow, shape or seed for a piece puts
// it back afterwards.
RaceSceneView race_view = {};
// Starts each draw at this huge value and is copied to mdl_mark_race_scenery once
// race_scenery_cache has run. While it keeps the value, no practical instance index reaches it, so
// no instance counts as far scenery.
int32_t race_cache_first = 0x40000000;
// Set by boats() for each racer just before race_vehicle_model is called.
int32_t race_model_driver = 0, race_model_colour = 7;

static const float k_lake[3] = {0.012f, 0.042f, 0.05f};
static const float k_spin_water[3] = {0.006f, 0.025f, 0.03f};
static const float k_foam[3] = {0.72f, 0.78f, 0.78f};
static const float k_land[3] = {0.09f, 0.15f, 0.05f};
static const float k_stone[3] = {0.24f, 0.24f, 0.23f};
static const float k_white[3] = {0.82f, 0.83f, 0.85f};
static const float k_red[3] = {0.6f, 0.07f, 0.05f};
static const float k_wood[3] = {0.3f, 0.2f, 0.11f};
static const float k_dark_wood[3] = {0.22f, 0.13f, 0.07f};
static const float k_orange[3] = {1.0f, 0.55f, 0.1f};
static const float k_black[3] = {0.05f, 0.05f, 0.055f};
static const float k_terracotta[3] = {0.55f, 0.24f, 0.11f};
static const float k_brass[3] = {0.78f, 0.56f, 0.2f};
static const float k_lamp[3] = {1.0f, 0.8f, 0.4f};
static const float k_flag_blue[3] = {0.06f, 0.18f, 0.6f};

// ---- small shared pieces ----

float race_player_dist2(float x, float z) {
  // The result is squared to save a root, so compare it with a squared range: 100 for 10 units.
  float dx = x - race_view.x, dz = z - race_view.z;
  return dx * dx + dz * dz;
}

// Moves from (bx, bz) by l to the side and a along the direction (dx, dz), which should have
// length 1. With direction (0, 1), l = 3 and a = 2 the point shifts by +3 in x and +2 in z.
void race_lateral(float bx, float bz, float dx, float dz, float l, float a, float* x, float* z) {
  *x = bx + dz * l + a * dx;
  *z = bz - dx * l + a * dz;
}

float race_water_seed(int32_t point, float angle, int32_t mouth) {
  int32_t p = race_param(9) + ((point >= 0 && point < race_seg_count && (race_seg_flags[point] & RSF_OBSTACLE_RUN))
                                   ? race_param(10)
                                   : 0);
  // Rounds a fifth of the summed parameters to a whole step and caps it at 15; a sum of 30 gives
  // 6.
  int32_t flow = math_imin(15, math_trunc_int((float)p * 0.2f + 0.5f));
  // The factor turns a full circle into 256 steps. Adding 512.5 rounds and keeps the value
  // positive for angles down to about -4 pi, so the truncation goes the same way on both sides of
  // zero.
  int32_t a = math_trunc_int(angle * 40.74357f + 512.5f) & 255;
  // Packs the values into one float seed. Point 2, no mouth, flow 6 and angle 0 give 16384 + 50 +
  // 1536 + 0 = 17970.
  return (float)point * 8192.0f + (mouth ? 4096.0f : 0.0f) + 50.0f + (float)flow * 256.0f + (float)a;
}

// Used for instances whose height already includes the course's drops, such as the land and the
// boats. Callers note mdl_instance_count before placing and pass it as first. The offset is added
// to what is there, so a range must be marked once per frame. A course without drops needs no
// mark.
void race_mark_placed(int32_t first) {
  if (race_drop_count == 0) return;
  for (int32_t i = math_imax(0, first); i < mdl_instance_count; i++) mdl_instances[i].r1[3] += 10000.0f;
}

// Sizes are half extents: a box standing on y = 0 needs y equal to hy. The matrix is reset here,
// so this cannot be used for a part inside a local frame; use the mdl calls or race_rock_local
// there.
void race_box(float x, float y, float z, float yaw, float hx, float hy, float hz, float rounding, const float rgb[3],
              int32_t material) {
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_rotate_y(yaw);
  mdl_box(hx, hy, hz, rounding, rgb[0], rgb[1], rgb[2], material);
}

// Draws in the caller's current frame and leaves that frame as it was. If the matrix stack refuses
// the push, nothing is drawn.
void race_rock_local(float x, float y, float z, float yaw, float hx, float hy, float hz, uint32_t seed,
                     const float rgb[3], float water) {
  if (!mdl_push()) return;
  mdl_translate(x, y, z);
  mdl_rotate_y(yaw);
  // Three seed bits give a fixed tilt between -0.175 and 0.175 radians, so a rock does not change
  // from frame to frame.
  mdl_rotate_z(((float)((seed >> 7) & 7u) - 3.5f) * 0.05f);
  float shape = mdl_shape, saved_seed = mdl_seed;
  mdl_shape = 88.0f;
  // The seed carries two values: the remainder below 97 varies the rock, and the hundreds hold the
  // water level in quarter units above -20. Seed 200 with water 0 gives 6 + 100 * 80 = 8006.
  mdl_seed = (float)(seed % 97u) + 100.0f * (float)math_trunc_int((water + 20.0f) * 4.0f + 0.5f);
  mdl_box(hx, hy, hz, 0.0f, rgb[0], rgb[1], rgb[2], 6);
  mdl_shape = shape;
  mdl_seed = saved_seed;
  mdl_pop();
}

// The race-space form of race_rock_local, with the water level at 0.
void race_rock(float x, float y, float z, float yaw, float hx, float hy, float hz, uint32_t seed, const float rgb[3]) {
  mdl_identity();
  mdl_translate(race_origin_x, 0.0f, race_origin_z);
  race_rock_local(x, y, z, yaw, hx, hy, hz, seed, rgb, 0.0f);
}

// Approximates a circle by n straight beams in the local xy plane, so a level ring needs a quarter
// turn about x first, as the lighthouse railing does.
void race_ring(float radius, float width, int32_t n, const float rgb[3], int32_t material) {
  for (int32_t i = 0; i < n; i++) {
    float a0 = 6.2831855f * (float)i / (float)n, a1 = 6.2831855f * (float)(i + 1) / (float)n;
    Vec3 a = vec3_make(math_cos(a0) * radius, math_sin(a0) * radius, 0.0f);
    Vec3 b = vec3_make(math_cos(a1) * radius, math_sin(a1) * radius, 0.0f);
    mdl_beam(a, &b, width, 0.0f, rgb, material);
  }
}

void race_item_model(float x, float y, float z, float yaw, int32_t kind) {
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_rotate_y(yaw);
  if (kind == 1) {
    Vec3 c = vec3_make(0.0f, 0.0f, 0.0f), f = vec3_make(0.0f, 0.0f, 0.4f), nose = vec3_make(0.0f, 0.0f, 0.62f);
    mdl_beam(c, &f, 0.1f, 0.0f, k_terracotta, 2);
    mdl_beam(f, &nose, 0.1f, -0.9f, k_brass, 2);
    for (int32_t k = 0; k < 4; k++) {
      // The push and pop keep the quarter turns from adding up, so fin k stands at k * 90 degrees.
      mdl_push();
      mdl_rotate_z(1.5707964f * (float)k);
      mdl_box_at(0.0f, 0.14f, -0.42f, 0.01f, 0.1f, 0.12f, 0.01f, k_black, 2);
      mdl_pop();
    }
    float g = mdl_glow;
    mdl_glow = 3.0f;
    mdl_box_at(0.0f, 0.0f, -0.6f, 0.07f, 0.07f, 0.07f, 0.07f, k_lamp, 5);
    mdl_glow = g;
  } else {
    Vec3 a = vec3_make(0.0f, 0.0f, 0.0f), b = vec3_make(0.0f, 0.04f, 0.0f), c = vec3_make(0.0f, 0.08f, 0.0f);
    mdl_beam(a, &b, 0.38f, 0.0f, k_black, 2);
    mdl_beam(b, &c, 0.41f, 0.0f, k_brass, 2);
    for (int32_t k = 0; k < 6; k++) {
      float an = 1.0471976f * (float)k;
      Vec3 p = vec3_make(0.3f * math_sin(an), 0.08f, 0.3f * math_cos(an));
      Vec3 q = vec3_make(0.5f * math_sin(an), 0.3f, 0.5f * math_cos(an));
      mdl_beam(p, &q, 0.03f, 0.0f, k_brass, 2);
    }
    float g = mdl_glow;
    // The sign of the sine switches the lamp between bright and dim, about 0.7 s for a full blink.
    mdl_glow = math_sin(9.0f * game_time) > 0.0f ? 3.0f : 0.3f;
    mdl_box_at(0.0f, 0.42f, 0.0f, 0.05f, 0.05f, 0.05f, 0.04f, k_red, 5);
    mdl_glow = g;
  }
}

// ---- the start ----

void race_start_banner(float distance, float half_span, float height) {
  float x, z, heading;
  // Stepping by 2 visits -1 and 1, one pole on either side, 0.3 outside the span of flags.
  for (int32_t s = -1; s <= 1; s += 2) {
    race_track_point(distance, (float)s * (half_span + 0.3f), &x, &z, &heading);
    race_box(x, height / 2.0f, z, heading, 0.07f, height / 2.0f, 0.07f, 0.03f, k_wood, 10);
  }
  const float* colours[4] = {k_red, k_orange, k_white, k_flag_blue};
  float g = mdl_glow;
  mdl_glow = 0.2f;
  for (int32_t j = 0; j < 26; j++) {
    // u runs from about -0.96 to 0.96 across the water. The sag 0.9 * (1 - u * u) is greatest in
    // the middle, where a flag hangs 1.2 below the top, against about 0.37 at the ends. Adding j
    // to the swing's phase makes the flags sway one after another.
    float u = (float)j / 13.0f - 0.96154f;
    float swing = 0.25f * math_sin(3.0f * game_time + (float)j);
    race_track_point(distance + swing, u * half_span, &x, &z, &heading);
    race_box(x, height - 0.3f - (1.0f - u * u) * 0.9f, z, heading, 0.14f, 0.2f, 0.015f, 0.015f, colours[j & 3], 5);
  }
  mdl_glow = g;
}

static void start_area() {
  // The half width of point 1 is read next, so the course needs at least two points.
  if (race_seg_count < 2) return;
  float L0 = race_seg_half_width[1];
  float x, z, heading;
  // The pier lies on the negative side with its centre 2 units inside the water's edge. It is 14
  // units long around distance 6, and the posts below stand at distances 0, 6 and 12.
  race_track_point(6.0f, -(L0 - 2.0f), &x, &z, &heading);
  race_box(x, 0.45f, z, heading, 2.2f, 0.08f, 7.0f, 0.02f, k_wood, 10);
  for (int32_t s = -1; s <= 1; s += 2)
    for (int32_t a = -1; a <= 1; a++) {
      race_track_point(6.0f + 6.0f * (float)a, -(L0 - 2.0f + 2.0f * (float)s), &x, &z, &heading);
      race_box(x, 0.1f, z, heading, 0.14f, 0.55f, 0.14f, 0.05f, k_wood, 10);
    }
  race_track_point(6.0f, -(L0 + 0.6f), &x, &z, &heading);
  race_box(x, 1.4f, z, heading, 0.06f, 1.4f, 0.06f, 0.02f, k_stone, 4);
  race_track_point(6.4f, -(L0 + 0.6f), &x, &z, &heading);
  float g = mdl_glow;
  mdl_glow = 1.5f;
  // The sign is orange when the view says the start cell is marked and red otherwise.
  race_box(x, 2.5f, z, heading, 0.03f, 0.22f, 0.4f, 0.0f, race_view.marked_cell ? k_orange : k_red, 5);
  mdl_glow = g;
  // The crowd on the pier, facing the course.
  for (int32_t o = -2; o <= 2; o++) {
    uint32_t h = hash_cell((uint32_t)(o + 9), 41u, race_track_hash);
    // The hash leaves out about a third of the places. It depends on the place and the track
    // alone, so the same people stand there every frame, and the middle place is exempt so the
    // pier is never empty.
    if (o != 0 && h % 3u == 0) continue;
    race_track_point(6.0f + 2.6f * (float)o, -(L0 - 2.4f + 0.8f * (float)(o & 1)), &x, &z, &heading);
    race_person_model(x, 0.53f, z, heading + 1.5707964f, h);
  }
  // The cap of 14 keeps the banner from stretching across a very wide start.
  race_start_banner(6.0f, math_fmin(race_seg_half_width[1] + 0.5f, 14.0f), 5.2f);
  race_draw_main_arch();
}

// ---- the finish ----

static int32_t point_at(float distance) {
  // Points lie 4 units apart, so distance 18 gives point 4. The clamp keeps distances before the
  // start or past the last point usable as an index.
  return math_imax(0, math_imin(race_seg_count - 1, math_trunc_int(distance / 4.0f)));
}

// side sets the flag's colour and shifts its flutter, so the two towers do not wave in step; the
// position comes from lateral.
static void finish_tower(float T, float lateral, int32_t side) {
  float x, z, heading;
  race_track_point(T, lateral, &x, &z, &heading);
  race_box(x, 0.2f, z, heading, 0.8f, 0.2f, 0.8f, 0.2f, k_wood, 10);
  race_box(x, 3.5f, z, heading, 0.3f, 3.4f, 0.3f, 0.08f, k_brass, 4);
  for (int32_t r = 0; r < 4; r++) race_box(x, 0.9f + 1.75f * (float)r, z, heading, 0.36f, 0.07f, 0.36f, 0.02f, k_black, 4);
  race_box(x, 7.05f, z, heading, 0.42f, 0.14f, 0.42f, 0.04f, k_terracotta, 4);
  race_box(x, 8.1f, z, heading, 0.03f, 1.0f, 0.03f, 0.0f, k_black, 4);
  float fx, fz;
  race_track_point(T + 0.6f, lateral, &fx, &fz, nullptr);
  float g = mdl_glow;
  mdl_glow = 0.5f;
  race_box(fx, 8.6f, fz, heading + 0.35f * math_sin(4.0f * game_time + (float)side), 0.025f, 0.34f, 0.6f, 0.0f,
           side < 0 ? k_red : k_orange, 5);
  mdl_glow = g;
}

static void finish_gantry(float T) {
  int32_t p = point_at(T);
  // Half the gantry's span: 1.5 inside the water's edge and at most 13. The grandstands repeat
  // this formula to stand clear of the towers, so change both together.
  float H = math_fmin(race_seg_half_width[p] - 1.5f, 13.0f);
  finish_tower(T, -H, -1);
  finish_tower(T, H, 1);
  static const float k_check_black[3] = {0.015f, 0.015f, 0.018f};
  float x, z, heading;
  for (int32_t r = 0; r < 2; r++)
    for (int32_t o = 0; o < 14; o++) {
      // Fourteen panels fill the span without gaps. With H = 7 their centres run from -6.5 to 6.5
      // in steps of 1, and the half width H / 14 is 0.5.
      race_track_point(T, ((float)o + 0.5f) / 7.0f * H - H, &x, &z, &heading);
      race_box(x, 6.45f - 0.56f * (float)r, z, heading, H / 14.0f, 0.28f, 0.08f, 0.0f,
               ((r + o) & 1) == 0 ? k_white : k_check_black, 4);
    }
  const float* colours[4] = {k_red, k_orange, k_white, k_flag_blue};
  for (int32_t o = 0; o < 22; o++) {
    float u = (float)o / 11.0f - 0.9545f;
    race_track_point(T + 0.25f * math_sin(3.0f * game_time + (float)o), u * H, &x, &z, &heading);
    race_box(x, 5.05f - 0.8f * (1.0f - u * u), z, heading, 0.16f, 0.22f, 0.02f, 0.02f, colours[o & 3], 4);
  }
}

static void grandstands(float T) {
  int32_t p = point_at(T - 2.0f);
  // The deck's centre lies 2.9 beyond the tower line; with the deck's half width of 1.9 that
  // leaves one unit between them.
  float G = math_fmin(race_seg_half_width[p] - 1.5f, 13.0f) + 2.9f;
  for (int32_t side = 0; side < 2; side++) {
    float t = side ? 1.0f : -1.0f;
    // The deck stays at least 0.53 above the water and 0.3 above the bank at its centre, whichever
    // is higher.
    float Y = math_fmax(0.53f, race_bank_height(p, side, G) + 0.3f);
    float x, z, heading;
    race_track_point(T - 2.0f, t * G, &x, &z, &heading);
    race_box(x, Y - 0.08f, z, heading, 1.9f, 0.08f, 5.2f, 0.02f, k_wood, 10);
    for (int32_t a = -1; a <= 1; a += 2)
      for (int32_t l = -1; l <= 1; l += 2) {
        race_track_point(T - 2.0f + 4.6f * (float)a, t * (G + 1.6f * (float)l), &x, &z, &heading);
        // The posts reach from y = 0 to the deck's underside at Y - 0.16. At the lowest deck,
        // 0.53, that is a half height of 0.185.
        race_box(x, (Y - 0.16f) * 0.5f, z, heading, 0.1f, math_fmax(0.05f, (Y - 0.16f) * 0.5f), 0.1f, 0.02f,
                 k_wood, 10);
      }
    for (int32_t row = 0; row < 2; row++)
      for (int32_t along = 0; along < 7; along++) {
        uint32_t h = hash_cell((uint32_t)(row + 2 * along + 30), (uint32_t)(side + 43), race_track_hash);
        if (h % 3u == 0) continue;
        // Hash bits shift a spectator by up to 0.35 along the row and 0.3 back, so the rows look
        // less regular but hold still between frames.
        float a = ((float)along - 3.0f) * 1.4f + (float)((h >> 20) & 7u) * 0.05f;
        float l = G + 2.0f + 1.2f * (float)row + (float)((h >> 24) & 3u) * 0.1f;
        race_track_point(T - 2.0f + a, t * l, &x, &z, &heading);
        // The back rows stand on the bank behind the deck where it rises above the deck.
        race_person_model(x, math_fmax(Y, race_bank_height(p, side, l)), z, heading - t * 1.5707964f, h);
      }
  }
}

static void lighthouse(float T) {
  int32_t n = race_seg_count;
  // Stands 34 units past the finish, or at the last point when the course ends sooner.
  float D = math_fmin(T + 34.0f, (float)(n - 1) * 4.0f);
  int32_t p = point_at(D);
  // A bit of the track hash picks the bank, so a given track keeps its lighthouse on the same
  // side.
  float t = (race_track_hash & 8u) ? 1.0f : -1.0f;
  float x, z, heading;
  race_track_point(D, t * (0.55f * math_fmin(race_seg_half_width[p], 40.0f) + 8.0f), &x, &z, &heading);
  // Ground below the water level counts as 0, which keeps the base from sinking out of sight.
  float ground = math_fmax(0.0f, race_ground_height(x, z, nullptr, nullptr));
  static const float stone_a[3] = {0.33f, 0.31f, 0.29f}, stone_b[3] = {0.25f, 0.24f, 0.23f};
  static const float white[3] = {0.86f, 0.84f, 0.8f}, red[3] = {0.6f, 0.09f, 0.07f};
  static const float dark[3] = {0.12f, 0.12f, 0.13f}, glass[3] = {0.55f, 0.7f, 0.75f};
  static const float lamp[3] = {1.0f, 0.82f, 0.45f};
  // From here to the end the parts are placed in this one local frame. A call to race_box in
  // between would reset it and misplace what follows.
  mdl_identity();
  mdl_translate(race_origin_x + x, ground, race_origin_z + z);
  mdl_rotate_y(heading);
  for (int32_t s = 0; s < 7; s++) {
    float a = 0.9f * (float)s + (float)(race_track_hash & 7u);
    float r = 2.6f + 0.9f * (float)(s & 1), hs = 1.9f + 0.5f * (float)(s & 1);
    mdl_ellipsoid_at(r * math_sin(a), 0.0f, r * math_cos(a), hs, hs * 0.6f, hs, (s & 1) ? stone_b : stone_a, 6);
  }
  mdl_box_at(0.0f, 0.4f, 0.0f, 1.7f, 0.5f, 1.7f, 0.2f, stone_b, 6);
  for (int32_t s = 0; s < 6; s++) {
    Vec3 a = vec3_make(0.0f, 0.0f, 0.0f), b = vec3_make(0.0f, 3.6f + 2.2f * (float)s, 0.0f);
    // Each shorter beam is a little wider, so the top of each shows as a band of its colour.
    mdl_beam(a, &b, 1.45f - 0.1f * (float)(5 - s) + 0.01f * (float)s, -0.07f, (s & 1) ? red : white, 6);
  }
  mdl_ellipsoid_at(0.0f, 14.7f, 0.0f, 1.6f, 0.3f, 1.6f, dark, 6);
  // race_ring draws an upright circle; the quarter turn lays it flat as the railing, and the pop
  // brings back the tower's frame for the posts.
  mdl_push();
  mdl_translate(0.0f, 15.25f, 0.0f);
  mdl_rotate_x(1.5707964f);
  race_ring(1.45f, 0.035f, 18, dark, 6);
  mdl_pop();
  for (int32_t k = 0; k < 8; k++) {
    float a = 0.7853982f * (float)k;
    mdl_box_at(1.45f * math_sin(a), 15.0f, 1.45f * math_cos(a), 0.03f, 0.25f, 0.03f, 0.0f, dark, 6);
  }
  mdl_box_at(0.0f, 15.7f, 0.0f, 0.8f, 0.5f, 0.8f, 0.1f, glass, 19);
  float bearing = math_atan2(race_view.x - x, race_view.z - z);
  // The light turns once in about 3.9 s. c is 1 when it points at the player and falls to 0 from a
  // quarter turn away.
  float c = math_fmax(0.0f, math_cos(1.6f * game_time - (bearing - heading)));
  float g = mdl_glow;
  // The cube narrows the flash: the glow is 6.5 head on, about 2.1 at 60 degrees off, and 1.5 when
  // turned away.
  mdl_glow = 1.5f + 5.0f * c * c * c;
  mdl_box_at(0.0f, 15.5f, 0.0f, 0.35f, 0.35f, 0.35f, 0.3f, lamp, 5);
  mdl_glow = g;
  mdl_shape_at(-1, 0.0f, 16.75f, 0.0f, 1.0f, 0.55f, 1.0f, red, 6);
  Vec3 s0 = vec3_make(0.0f, 17.3f, 0.0f), s1 = vec3_make(0.0f, 18.2f, 0.0f);
  mdl_beam(s0, &s1, 0.06f, 0.0f, dark, 6);
  mdl_ellipsoid_at(0.0f, 18.25f, 0.0f, 0.1f, 0.1f, 0.1f, dark, 6);
  mdl_box_at(3.2f, 1.1f, -2.4f, 1.3f, 1.1f, 1.6f, 0.05f, white, 6);
  mdl_box_at(3.2f, 2.4f, -2.4f, 1.45f, 0.25f, 1.75f, 0.1f, k_wood, 10);
}

static void finish_area() {
  float T = race_track_length;
  int32_t pts[2] = {point_at(16.0f), point_at(T)};
  float dists[2] = {16.0f, T};
  // Orange floats mark both edges of the water at distance 16 and at the finish, 1.5 inside the
  // bank.
  for (int32_t b = 0; b < 2; b++)
    for (int32_t s = -1; s <= 1; s += 2) {
      float x, z;
      race_track_point(dists[b], (float)s * (race_seg_half_width[pts[b]] - 1.5f), &x, &z, nullptr);
      race_box(x, 0.25f, z, 0.0f, 0.35f, 0.35f, 0.35f, 0.3f, k_orange, 4);
    }
  finish_gantry(T);
  // The range is measured along the course, not in a straight line, so a bend that passes close to
  // the finish does not bring the stands in early.
  if (math_fabs(race_view.progress - T) < 160.0f) grandstands(T);
  if (math_fabs(race_view.progress - T) < 320.0f) lighthouse(T);
}

// ---- objects on the water ----

static bool near_player(float x, float z, float within) {
  // Tests a square, not a circle, so along a diagonal it reaches about 1.4 times as far as within.
  return math_fabs(x - race_view.x) <= within && math_fabs(z - race_view.z) <= within;
}

static void spin_zones() {
  for (int32_t k = 0; k < race_spin_zone_count; k++) {
    const RaceSpinZone* s = &race_spin_zones[k];
    if (!near_player(s->x, s->z, 200.0f)) continue;
    float r = s->radius;
    race_box(s->x, -0.07f, s->z, game_time, r, 0.01f, r, 0.95f * r, k_spin_water, 20);
    float g = mdl_glow;
    mdl_glow = 0.15f;
    for (int32_t j = 0; j < 3; j++)
      for (int32_t i = 0; i < 9; i++) {
        float fi = (float)i;
        // Three arms lie a third of a turn apart, and 0.55 radians per piece bends them into
        // spirals. Inner pieces turn faster, from 1.6 radians per second at the rim to 2.8 at the
        // innermost.
        float a = 2.094f * (float)j + 0.55f * fi - (0.15f * fi + 1.6f) * game_time;
        float rr = (1.0f - 0.1f * fi) * r, m = 9.0f - fi;
        // Pieces get smaller toward the centre. The extra 0.001 of height per piece keeps
        // overlapping foam from lying in the same plane and flickering.
        race_box(s->x + math_sin(a) * rr, 0.001f * fi - 0.045f, s->z + math_cos(a) * rr, a, 0.12f + 0.005556f * m,
                 0.006f, 0.288f + 0.013333f * m, 0.096f + 0.004444f * m, k_foam, 20);
      }
    mdl_glow = g;
  }
}

static void track_objects() {
  for (int32_t k = 0; k < race_object_count; k++) {
    const TrackObject* o = &race_objects[k];
    if (o->removed || !near_player(o->x, o->z, 260.0f)) continue;
    float sx = math_sin(o->yaw), cz = math_cos(o->yaw);
    float fk = (float)k;
    if (o->kind == TOK_LOG) {
      // The index shifts the phase so logs do not bob together; the two ends move opposite ways,
      // which makes the log rock. length is half of the log, since the ends lie that far on either
      // side of the centre.
      float w = math_sin(1.3f * game_time + fk);
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      Vec3 a = vec3_make(o->x + sx * o->length, 0.1f - 0.03f * w, o->z + cz * o->length);
      Vec3 b = vec3_make(o->x - sx * o->length, 0.08f + 0.03f * w, o->z - cz * o->length);
      mdl_beam(a, &b, o->size, 0.0f, k_wood, 10);
      // A short branch stub starting 30 percent along the log, leaning out sideways and up.
      Vec3 s0 = vec3_lerp(a, &b, 0.3f), s1 = vec3_add(s0, vec3_make(0.25f * cz, 0.2f, -0.25f * sx));
      mdl_beam(s0, &s1, 0.06f, -0.4f, k_wood, 10);
    } else if (o->kind == TOK_FLOATING_LOG) {
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      // One end bobs above the surface while the other stays 0.25 below it, so the log floats at a
      // slant.
      Vec3 a = vec3_make(o->x + sx * o->length, 0.16f + 0.05f * math_sin(1.1f * game_time + fk), o->z + cz * o->length);
      Vec3 b = vec3_make(o->x - sx * o->length, -0.25f, o->z - cz * o->length);
      mdl_beam(a, &b, o->size, -0.1f, k_dark_wood, 10);
    } else if (o->kind == TOK_ROCK) {
      float s = o->size;
      // Multiplying the index by a large odd constant spreads neighbouring indices into unlike
      // seeds, so rocks side by side differ yet stay the same each frame.
      race_rock(o->x, 0.1f, o->z, o->yaw, 1.1f * s, 0.35f * s + 0.4f, 0.95f * s, ((uint32_t)k * 0x9E3779B1u) >> 7,
                k_stone);
    } else if (o->kind == TOK_ISLAND) {
      race_island(o);
    }
  }
}

// The floating pickup crates, the traps laid on the water and the shots in flight.
static void items() {
  for (int32_t k = 0; k < race_pickup_count && k < RACE_PICKUPS; k++) {
    const RacePickup* pk = &race_pickups[k];
    if (!pk->active || !near_player(pk->x, pk->z, 220.0f)) continue;
    float p = pk->phase, b = pk->bob;
    mdl_identity();
    // phase drives a steady gentle float, while bob scales a quicker extra motion that is absent
    // when bob is 0.
    mdl_translate(race_origin_x + pk->x, 0.25f + 0.08f * math_sin(2.2f * p) + 0.12f * b * math_sin(7.0f * p),
                  race_origin_z + pk->z);
    mdl_rotate_y(0.4f * p);
    mdl_rotate_z(0.3f * b * math_sin(6.0f * p) + 0.1f * math_sin(1.7f * p));
    mdl_box(0.42f, 0.32f, 0.42f, 0.04f, k_wood[0], k_wood[1], k_wood[2], 10);
    for (int32_t s = -1; s <= 1; s += 2) {
      mdl_box_at(0.43f * (float)s, 0.0f, 0.0f, 0.02f, 0.34f, 0.44f, 0.02f, k_brass, 4);
      mdl_box_at(0.0f, 0.0f, 0.43f * (float)s, 0.44f, 0.34f, 0.02f, 0.02f, k_brass, 4);
    }
    float g = mdl_glow;
    mdl_glow = 1.5f + 0.8f * math_sin(5.0f * game_time + (float)k);
    mdl_box_at(0.0f, 0.36f, 0.0f, 0.4f, 0.05f, 0.4f, 0.05f, k_lamp, 5);
    mdl_glow = g;
  }
  for (int32_t k = 0; k < RACE_TRAPS; k++) {
    const RaceTrap* t = &race_traps[k];
    if (!t->active) continue;
    // A fresh trap (20 s to live) settles into the water over its first two seconds.
    float age = 20.0f - t->time_left;
    // At age 0 the trap is at y = -0.65, and it reaches -0.05 at age 2. A remote racer's trap is
    // placed with 19.4 s left, so it begins at age 0.6 and y = -0.47.
    race_item_model(t->x, -0.05f - (age < 2.0f ? (2.0f - age) * 0.3f : 0.0f), t->z, game_time, 2);
  }
  for (int32_t k = 0; k < RACE_SHOTS; k++) {
    const RaceShot* s = &race_shots[k];
    if (!s->active) continue;
    if (s->sentry_shot) {
      mdl_identity();
      mdl_translate(race_origin_x, 0.0f, race_origin_z);
      Vec3 a = vec3_make(s->x, s->y, s->z);
      // The tail lies where the shot was 0.02 s ago, so a faster shot draws a longer streak.
      Vec3 b = vec3_make(s->x - 0.02f * s->vx, s->y - 0.02f * s->vy, s->z - 0.02f * s->vz);
      float g = mdl_glow;
      mdl_glow = 3.0f;
      mdl_beam(a, &b, 0.05f, 0.0f, k_red, 5);
      mdl_glow = g;
    } else {
      // Heading 0 points along +z, hence atan2 of x over z; the model's nose follows the flight
      // direction.
      race_item_model(s->x, s->y, s->z, math_atan2(s->vx, s->vz), 1);
    }
  }
}

static void sentries() {
  for (int32_t k = 0; k < race_sentry_count; k++) {
    const RaceSentry* s = &race_sentries[k];
    if (!near_player(s->x, s->z, 200.0f)) continue;
    float h = s->ground_height;
    if (s->active) {
      // The charge beam toward the racer it aims at while its shot is being charged.
      float charge = s->aim_timer;
      // The target's range is checked before it is used as an index into race_racers.
      if (charge > 0.0f && s->target >= 0 && s->target < RACE_SLOTS && race_racer_exists(s->target)) {
        const Racer* r = &race_racers[s->target];
        mdl_identity();
        mdl_translate(race_origin_x, 0.0f, race_origin_z);
        Vec3 a = vec3_make(s->x, h + 1.8f, s->z), b = vec3_make(r->x, r->height + 0.9f, r->z);
        float g = mdl_glow;
        mdl_glow = 3.0f;
        // The beam thickens as the timer runs down, from 0.02 at 0.9 s left to 0.038 just before
        // 0.
        mdl_beam(a, &b, 0.02f + 0.02f * (0.9f - charge), 0.0f, k_red, 5);
        mdl_glow = g;
      }
      mdl_identity();
      // scene_preview_unit takes its ground height from this shared global, so the old value must
      // be put back for its other users.
      float ground = scene_preview_ground_y;
      scene_preview_ground_y = h;
      scene_preview_unit(s->model, race_origin_x + s->x, race_origin_z + s->z, 1.3f, s->yaw);
      scene_preview_ground_y = ground;
    } else {
      race_box(s->x, h + 0.2f, s->z, s->yaw, 0.6f, 0.1f, 0.5f, 0.1f, k_black, 2);
      // Turns the local offset 0.5 to the side and 0.3 back by the sentry's yaw, so the loose
      // piece keeps its place beside the flattened body.
      float x = s->x + 0.5f * math_cos(s->yaw) - 0.3f * math_sin(s->yaw);
      float z = s->z - 0.5f * math_sin(s->yaw) - 0.3f * math_cos(s->yaw);
      race_box(x, h + 0.1f, z, s->yaw + 1.0f, 0.3f, 0.05f, 0.2f, 0.05f, k_stone, 2);
    }
  }
}

// ---- the lake, the bank walk, the land ----

static void lake() {
  int32_t n = race_seg_count;
  float dx = race_seg_dir_x[n - 1], dz = race_seg_dir_z[n - 1];
  // The lake is a 300 by 300 sheet centred 90 units beyond the last point, so it also reaches back
  // under the end of the course.
  float cx = race_seg_x[n - 1] + 90.0f * dx, cz = race_seg_z[n - 1] + 90.0f * dz;
  // The water reads its seed from shared state; it goes back to 0 right after so later pieces do
  // not inherit it.
  mdl_seed = race_water_seed(n - 1, 0.0f, 1);
  race_box(cx, -0.082f, cz, 0.0f, 150.0f, 0.08f, 150.0f, 0.0f, k_lake, 20);
  mdl_seed = 0.0f;
  float back = math_atan2(-dx, -dz);
  for (int32_t i = 0; i < 64; i++) {
    float a = (float)i * 0.0982f;
    uint32_t h = hash_cell((uint32_t)i, 3u, race_track_hash);
    if (!(math_fabs(math_atan2(math_sin(a), math_cos(a)) - back) > 0.45f)) continue;
    // Odd steps get a second plant 12 units farther out. The first stands 74 to 89 units from the
    // centre, depending on the hash.
    for (int32_t j = 0; j < (i & 1) + 1; j++) {
      float d = (float)j * 12.0f + (float)(h & 15u) + 74.0f;
      float x = cx + d * math_sin(a), z = cz + d * math_cos(a);
      race_plant(x, race_ground_height(x, z, nullptr, nullptr), z,
                 hash_cell((uint32_t)i, (uint32_t)(j + 4), race_track_hash));
    }
  }
}

static void bank_walk(int32_t first, int32_t last) {
  // Point i + 1 is read in the body, so last may be at most race_seg_count - 1, as race_scene_draw
  // ensures.
  for (int32_t i = first; i < last; i++) {
    uint8_t flags = race_seg_flags[i];
    if ((flags & RSF_DROP) && race_drop_count != 0) race_waterfall(i);
    float c = 0.5f * (race_seg_x[i] + race_seg_x[i + 1]), b = 0.5f * (race_seg_z[i] + race_seg_z[i + 1]);
    float heading = math_atan2(race_seg_x[i + 1] - race_seg_x[i], race_seg_z[i + 1] - race_seg_z[i]);
    // Takes the wider of the stretch's two ends so the bridge below clears the water along its
    // whole depth.
    float W0 = math_fmax(race_seg_half_width[i], race_seg_half_width[i + 1]);
    mdl_seed = (float)(i & 7);
    int32_t k = race_land_kind[i];
    bool V = k != 2 && race_town_row[i] < 80;
    // Land kinds 3 and 4 replace the tree mix for this stretch. The globals are saved here and
    // restored after both banks, or the next stretch would inherit the change.
    int32_t mix_a = race_tree_mix_a, mix_b = race_tree_mix_b;
    if (k == 3) race_tree_mix_a = 100, race_tree_mix_b = 0;
    if (k == 4) race_tree_mix_a = 30, race_tree_mix_b = 70;
    for (int32_t t = -1; t <= 1; t += 2) {
      uint32_t h = hash_cell((uint32_t)i, (uint32_t)(t + 5), race_track_hash);
      int32_t type = race_building_at(i, t);
      // The last argument of race_bank_vegetation is 1 beside a building, on land kind 2, or where
      // the town row is 80 or more.
      bool blocked = race_building_near(i, t) || !V;
      if (type != 0) race_building(i, t, type, h);
      // A stretch with a drop gets no bank props.
      if (!(flags & RSF_DROP)) race_bank_props(i, t);
      race_bank_vegetation(i, t, blocked ? 1 : 0);
    }
    race_tree_mix_a = mix_a;
    race_tree_mix_b = mix_b;
    mdl_seed = 0.0f;
    if (flags & RSF_BRIDGE) {
      // The deck reaches 6 units past the water on both sides, and the two pillars stand 1 unit
      // outside the water's edge.
      race_box(c, 4.2f, b, heading, W0 + 6.0f, 0.25f, 3.0f, 0.1f, k_stone, 4);
      float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
      for (int32_t s = -1; s <= 1; s += 2) {
        float x, z;
        race_lateral(c, b, dx, dz, (float)s * (W0 + 1.0f), 0.0f, &x, &z);
        race_box(x, 2.0f, z, heading, 0.6f, 2.0f, 0.6f, 0.1f, k_stone, 4);
      }
    }
  }
}

static void land_plane(int32_t s) {
  int32_t n = race_seg_count;
  // Without drops, one plane that follows the player is enough.
  if (race_drop_count == 0) {
    race_box(race_view.x, -0.3f, race_view.z, 0.0f, 330.0f, 0.05f, 330.0f, 0.0f, k_land, 12);
    return;
  }
  int32_t first = mdl_instance_count;
  int32_t a = math_imax(0, s - 60), b = math_imin(n - 2, s + 130);
  float lo = race_seg_height[a];
  // The base plane must lie under the lowest point in the range, or it would cover the water below
  // a drop.
  for (int32_t i = a; i <= b; i++) lo = math_fmin(lo, race_seg_height[i]);
  race_box(race_view.x, lo - 0.3f + race_height_base, race_view.z, 0.0f, 330.0f, 0.05f, 330.0f, 0.0f, k_land, 12);
  for (int32_t i = a; i <= b; i++) {
    if (!(race_seg_flags[i] & RSF_DROP)) continue;
    float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
    // Adds a slab at the height above each drop. Its centre lies 179.6 behind the drop and its
    // half length is 180, so it covers the land upstream and ends 0.4 past the edge.
    race_box(race_seg_x[i] - 179.6f * dx, race_seg_height[i] - 0.3f + race_height_base, race_seg_z[i] - 179.6f * dz,
             math_atan2(dx, dz), 240.0f, 0.05f, 180.0f, 0.0f, k_land, 12);
  }
  race_mark_placed(first);
}

static void boats() {
  for (int32_t k = 0; k < 8; k++) {
    RaceSceneRacer r;
    if (!race_scene_racer(k, &r)) continue;
    int32_t first = mdl_instance_count;
    // On a course with drops the boat's lift is added to the course height at its progress;
    // elsewhere the water is at 0.
    float d = race_drop_count ? race_track_height(r.progress) + race_height_base : 0.0f;
    race_model_driver = r.driver;
    // Slots 1 to 7 get 6, 1, 5, 9, 4, 8 and 3, so no rival shares the player's 7 or another
    // rival's colour.
    race_model_colour = k == 0 ? 7 : ((4 * k + 1) % 9) + 1;
    int32_t close = k == 0 && race_view.close_view;
    int32_t celebrate = k == 0 && race_view.finished && race_view.finish_timer > 0.3f;
    race_vehicle_model(r.x, d + r.lift, r.z, r.heading, r.pitch, r.roll, r.colour, r.kind, r.steer, r.throttle,
                       r.odometer, r.speed, close, celebrate, r.boosting, r.hit_wait);
    // In the close view the player's held item is left out.
    if (r.held_item != 0 && !close)
      race_item_model(r.x - 0.1f * math_sin(r.heading), d + r.lift + 1.0f, r.z - 0.1f * math_cos(r.heading),
                      game_time, r.held_item == 3 ? 2 : 1);
    race_mark_placed(first);
  }
}

void race_scene_draw(const RaceSceneView* view) {
  // A copy is kept, so the helpers do not depend on the caller's struct; the clamped point is
  // written back to it below.
  race_view = *view;
  int32_t n = race_seg_count;
  race_cache_first = 0x40000000;
  if (n < 2) return;
  int32_t s = math_imax(0, math_imin(n - 1, view->point));
  race_view.point = s;
  // The walk covers a window around the player, cut off at both ends of the course.
  int32_t first = math_imax(0, s - RACE_SCENE_BEHIND), last = math_imin(n - 1, s + RACE_SCENE_AHEAD);
  // The lake is built once the window comes within 30 points of the course's end.
  if (last > n - 30) lake();
  bank_walk(first, last);
  spin_zones();
  track_objects();
  items();
  sentries();
  start_area();
  for (int32_t v = 0; v < race_village_spot_count; v++) {
    int32_t main = race_main_arch_point();
    int32_t spot = race_village_spots[v];
    // start_area already drew the main arch, so village arches within 12 points of it are left
    // out. A negative main point switches this check off.
    if (main >= 0 && math_iabs(spot - main) <= 12) continue;
    race_arch(spot);
  }
  finish_area();
  land_plane(s);
  boats();
  // Clears the last boat's matrix before the far scenery and birds are added.
  mdl_identity();
  race_scenery_cache();
  // The cached far scenery casts no shadow: the shadow map covers only the near stretch.
  mdl_mark_race_scenery = race_cache_first;
  race_soaring_birds();
  race_course_birds();
  mdl_identity();
}

void race_scene_track() {
  RaceSceneRacer p;
  // Without racer 0 there is no viewpoint, so nothing is drawn this frame.
  if (!race_scene_racer(0, &p)) return;
  // Starts from the previous view, so fields not set below, such as marked_cell, keep their value.
  RaceSceneView v = race_view;
  v.x = p.x;
  v.z = p.z;
  v.progress = p.progress;
  v.point = p.point;
  v.close_view = race_close_view();
  v.finished = race_state == RACE_FINISHED;
  // The timer is passed on in the finished state alone and is 0 otherwise, which keeps the
  // celebration from starting during the race.
  v.finish_timer = race_state == RACE_FINISHED ? race_timer : 0.0f;
  race_scene_draw(&v);
}
