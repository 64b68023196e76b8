// The race's boats (a wooden runabout, a cream-trimmed speedboat and a steam launch), their
// drivers behind the ship's wheel and the spectators on the banks: built anew every frame from
// boxes, ellipsoids and beams, with the animated wheel, hands, gauges, throttle, propellers,
// paddle wheel, scarf, celebration and hit shake.
#include "app/update.h"
#include "core/math.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"

// Builds boats, their drivers and the spectators out of model kit pieces. race_vehicle_model sets
// the boat's matrix, draws the hull and the trim for its kind, the cockpit, the driver through
// race_driver_model, and last the engine, all in the boat's own space with z pointing to the bow.
// race_person_model stands alone and sets its own matrix. The pieces share the kit's matrix stack,
// mdl_glow, mdl_shape and mdl_seed, so each change must be undone before the next piece. Animation
// comes from the arguments and game_time, with no state kept here.
const RaceFigurePreset RACE_FIGURE_PRESETS[8] = {
    {4, 5, {0, 0, 0}, {0.05f, 0.3f, 0.32f}, {0.2f, 0.16f, 0.11f}, {0.32f, 0.18f, 0.08f}, {0.85f, 0.62f, 0.08f}},
    {10, 2, {0.5f, 0.3f, 0.1f}, {0.36f, 0.19f, 0.08f}, {0.15f, 0.13f, 0.11f}, {0.07f, 0.05f, 0.03f}, {0.55f, 0.06f, 0.05f}},
    {5, 16, {0.33f, 0.2f, 0.1f}, {0.78f, 0.74f, 0.64f}, {0.1f, 0.12f, 0.2f}, {0.33f, 0.2f, 0.09f}, {0.08f, 0.2f, 0.6f}},
    {3, 5, {0, 0, 0}, {0.06f, 0.09f, 0.2f}, {0.06f, 0.09f, 0.2f}, {0.06f, 0.05f, 0.04f}, {0, 0, 0}},
    {9, 13, {0.5f, 0.06f, 0.08f}, {0.26f, 0.07f, 0.32f}, {0.12f, 0.11f, 0.1f}, {0.1f, 0.07f, 0.05f}, {0.86f, 0.84f, 0.78f}},
    {8, 9, {0, 0, 0}, {0.62f, 0.3f, 0.05f}, {0.2f, 0.17f, 0.14f}, {0.1f, 0.07f, 0.04f}, {0, 0, 0}},
    {12, 16, {0.22f, 0.14f, 0.07f}, {0.12f, 0.25f, 0.1f}, {0.27f, 0.21f, 0.13f}, {0.27f, 0.15f, 0.06f}, {0.6f, 0.07f, 0.05f}},
    {14, 14, {0.2f, 0.2f, 0.22f}, {0.07f, 0.07f, 0.08f}, {0.16f, 0.13f, 0.1f}, {0.06f, 0.05f, 0.04f}, {0.75f, 0.4f, 0.08f}},
};

// The first six colours are for shirts and the last three for trousers. race_person_model relies
// on this split through its % 6 and 6 + % 3, so a new colour must go in the right group and change
// the divisor.
const float RACE_CROWD_COLOURS[9][3] = {
    {0.6f, 0.1f, 0.08f}, {0.1f, 0.3f, 0.6f},    {0.85f, 0.75f, 0.2f},   {0.15f, 0.45f, 0.2f},  {0.8f, 0.8f, 0.78f},
    {0.55f, 0.3f, 0.55f}, {0.08f, 0.08f, 0.12f}, {0.22f, 0.17f, 0.11f}, {0.2f, 0.25f, 0.35f},
};

static const float k_boat_models_dark_wood[3] = {0.24f, 0.13f, 0.05f};
static const float k_varnish[3] = {0.44f, 0.27f, 0.08f};
static const float k_near_black[3] = {0.06f, 0.05f, 0.045f};
static const float k_dark_metal[3] = {0.05f, 0.05f, 0.055f};
static const float k_brown[3] = {0.3f, 0.2f, 0.11f};
static const float k_tan[3] = {0.5f, 0.33f, 0.1f};
static const float k_leather[3] = {0.22f, 0.13f, 0.07f};
static const float k_copper[3] = {0.55f, 0.24f, 0.11f};
static const float k_brass[3] = {0.78f, 0.56f, 0.2f};
static const float k_cream[3] = {0.8f, 0.76f, 0.66f};
static const float k_boat_models_white[3] = {0.9f, 0.88f, 0.8f};
static const float k_red[3] = {0.6f, 0.07f, 0.05f};
static const float k_lamp[3] = {1.0f, 0.8f, 0.4f};
static const float k_boat_models_glass[3] = {0.5f, 0.66f, 0.74f};
static const float k_liveries[4][3] = {
    {0.05f, 0.2f, 0.12f}, {0.36f, 0.05f, 0.04f}, {0.05f, 0.09f, 0.26f}, {0.08f, 0.07f, 0.06f}};
static const float k_skins[4][3] = {
    {0.86f, 0.66f, 0.52f}, {0.72f, 0.52f, 0.38f}, {0.52f, 0.36f, 0.24f}, {0.36f, 0.24f, 0.16f}};
static const float k_hair[5][3] = {
    {0.1f, 0.07f, 0.05f}, {0.3f, 0.18f, 0.08f}, {0.6f, 0.45f, 0.22f}, {0.5f, 0.5f, 0.48f}, {0.45f, 0.16f, 0.06f}};
// Shirt and outfit colours of the colour slots (1..9) that roster drivers wear.
static const float k_slot_colours[10][3] = {
    {0.3f, 0.3f, 0.3f},    {0.6f, 0.1f, 0.08f},  {0.1f, 0.3f, 0.6f},   {0.85f, 0.75f, 0.2f}, {0.15f, 0.45f, 0.2f},
    {0.8f, 0.8f, 0.78f},   {0.55f, 0.3f, 0.55f}, {0.2f, 0.35f, 0.5f},  {0.5f, 0.3f, 0.12f},  {0.25f, 0.25f, 0.28f},
};

// Gives the needle angle in radians: -2.2 at rest, 1.0 at speed 30, and held at 2.28 from speed 42
// upward, so the needle cannot run round the dial.
float race_speed_needle(float speed) { return 3.2f * math_clamp(speed / 30.0f, 0.0f, 1.4f) - 2.2f; }
// Boosting swings the needle far past the normal range: full throttle reads -1.4, and the same
// with boost 1.6.
float race_throttle_needle(float throttle, int32_t boosting) {
  return 0.6f * throttle + 3.0f * (boosting ? 1.0f : 0.0f) - 2.0f;
}
// An extra roll of up to 0.05 radians while hit_wait is above 1.6, and exactly zero otherwise.
float race_hit_shake(float hit_wait) { return hit_wait > 1.6f ? 0.05f * math_sin(40.0f * hit_wait) : 0.0f; }
// Small studs and the like are drawn within 25 of the player (625 is 25 squared) and left out of
// the close view.
bool race_boat_fittings(float d2, int32_t close_view) { return !close_view && d2 < 625.0f; }

// Gives the hull outline at t, from -1 at the stern to 1 at the bow, as shares that the caller
// scales to the boat's size. hull_strips and the side lights use it to sit on the hull. The tables
// hold one column for each kind, and k is clamped so that it stays inside them.
void race_hull_section(int32_t k, float t, float* width, float* deck, float* keel, float* chine) {
  k = math_imax(0, math_imin(2, k));
  // c is where the hull is widest and b stretches the part behind it to a full 0 to 1. For kind 2,
  // t = -1 gives (-0.1 + 1) * 1.1111 = 1.
  float b = k == 2 ? 1.1111112f : 1.0f, c = k == 2 ? -0.1f : 0.0f;
  static const float g[3] = {0.42f, 0.14f, 0.1f};
  static const float e[3] = {1.7f, 1.5f, 1.8f}, p[3] = {0.62f, 0.8f, 0.8f};
  static const float a[3] = {0.12f, 0.35f, 0.72f}, d[3] = {0.62f, 0.3f, 0.25f};
  static const float w[3] = {0.45f, 0.14f, 0.14f}, u[3] = {0.85f, 1.1f, 1.1f}, cc[3] = {-0.2f, -0.35f, -0.45f};
  if (t < c) {
    float q = (c - t) * b;
    *width = 1.0f - g[k] * q * q;
  } else {
    // Ahead of the widest point the width falls from 1 to 0 at the bow. For kind 1 at t = 0.6 it
    // is about 0.61. The clamps to zero keep math_pow from getting a negative base when t strays
    // past 1.
    float r = (t - c) / (1.0f - c);
    *width = math_pow(math_fmax(0.0f, 1.0f - math_pow(math_fmax(0.0f, r), e[k])), p[k]);
  }
  // Behind the middle tp is zero, so the deck is flat there and rises only toward the bow. Kind 0
  // goes from 0.62 to 0.74.
  float tp = math_fmax(t, 0.0f);
  *deck = a[k] * tp * tp + d[k];
  // m lifts the keel at the stern and fades out by t = -0.35; o lifts it toward the bow from t =
  // 0.3. Between them both are zero and the keel lies at -1. The chine runs 0.12 above the keel
  // but not below its floor in cc, which is what counts amidships.
  float m = w[k] * math_pow(1.0f - math_smoothstep(-1.0f, -0.35f, t), 1.5f);
  float o = u[k] * math_pow(math_smoothstep(0.3f, 1.0f, t), 1.4f);
  *keel = m + o - 1.0f;
  *chine = math_fmax(cc[k], m + o - 0.88f);
}

// ---- the figure pieces ----

static void head(float y, float z, float scale, int32_t headgear, const float skin[3], const float hair[3],
                 const float cap[3], const float strap[3]) {
  // y and z place the base of the head in the caller's current space, and scale applies to
  // everything inside the push. Driver and spectators share this code.
  mdl_push();
  mdl_translate(0.0f, y, z);
  mdl_scale(scale);
  mdl_ellipsoid_at(0.0f, 0.12f, 0.0f, 0.1f, 0.125f, 0.11f, skin, 6);
  mdl_ellipsoid_at(0.0f, 0.17f, -0.02f, 0.105f, 0.09f, 0.105f, hair, 6);
  // Value 16 replaces the cap entirely, so the cap colour is not used with goggles.
  if (headgear == 16) {
    // The goggled head: a strap round the head and two rings with faintly glowing lenses.
    mdl_box_at(0.0f, 0.15f, -0.01f, 0.108f, 0.018f, 0.108f, 0.01f, strap, 6);
    for (int32_t s = -1; s <= 1; s += 2) {
      mdl_push();
      mdl_translate(0.045f * (float)s, 0.15f, 0.1f);
      race_ring(0.032f, 0.012f, 8, strap, 6);
      // The glow is raised for the lens alone and put back before the next ring is drawn.
      float g = mdl_glow;
      mdl_glow = 0.3f;
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.026f, 0.026f, 0.006f, 0.01f, k_boat_models_glass, 19);
      mdl_glow = g;
      mdl_pop();
    }
  } else if (headgear > 0 && (cap[0] + cap[1] + cap[2]) > 0.0f) {
    // Reached only with some headgear and a cap colour that is not all zero. A preset with a zero
    // cap colour is therefore bareheaded whatever its headgear number.
    mdl_ellipsoid_at(0.0f, 0.21f, 0.0f, 0.112f, 0.06f, 0.115f, cap, 6);
    mdl_box_at(0.0f, 0.2f, 0.1f, 0.08f, 0.01f, 0.05f, 0.01f, cap, 6);
  }
  mdl_pop();
}

static void limb(Vec3 a, Vec3 b, float w, const float rgb[3]) { mdl_beam(a, &b, w, 0.0f, rgb, 6); }

// The resolved appearance of one driver. The pointers borrow from the constant tables above, so
// nothing is owned or freed. scarf is set even when has_scarf is 0, so test the flag before
// drawing one.
struct Look {
  int32_t headgear;
  const float *cap, *jacket, *trousers, *gloves, *scarf, *skin, *hair;
  int32_t has_scarf;
  float shoulder;
};

// Turns a driver code into colours. Negative codes pick a preset through the inverted bits: -1 is
// preset 0, -8 is preset 7, and -9 wraps to 0. Other codes are packed fields: 32770 is body 2 with
// row 4, which gives the narrower shoulders and colour slot 4 for the jacket.
static Look driver_look(int32_t code) {
  Look l;
  if (code < 0) {
    const RaceFigurePreset* p = &RACE_FIGURE_PRESETS[(~code) & 7];
    l.headgear = p->headgear;
    l.cap = p->cap;
    l.jacket = p->jacket;
    l.trousers = p->trousers;
    l.gloves = p->gloves;
    l.scarf = p->scarf;
    l.has_scarf = (p->scarf[0] + p->scarf[1] + p->scarf[2]) > 0.0f;
    // One hair number sets both skin and hair colour through different divisors: 7 gives skin 3
    // and hair 2.
    l.skin = k_skins[p->hair & 3];
    l.hair = k_hair[p->hair % 5];
    l.shoulder = 0.235f;
  } else {
    // The gear field has four bits and ends at 15, so goggles, which need 16, come only from
    // presets.
    int32_t body = code & 31, hair = (code >> 5) & 15, gear = (code >> 9) & 15;
    int32_t row = (code >> 13) & 15, outfit = (code >> 17) & 15;
    // A row outside 1 to 9 falls back to race_model_colour, and to 1 if that is out of range too,
    // which keeps the index inside k_slot_colours. An outfit out of range simply takes the row's
    // colour.
    if (row < 1 || row > 9) row = race_model_colour >= 1 && race_model_colour <= 9 ? race_model_colour : 1;
    l.headgear = gear;
    l.cap = k_slot_colours[row];
    l.jacket = k_slot_colours[outfit >= 1 && outfit <= 9 ? outfit : row];
    l.trousers = k_slot_colours[9];
    l.gloves = k_near_black;
    l.scarf = k_red;
    l.has_scarf = 0;
    l.skin = k_skins[hair & 3];
    l.hair = k_hair[hair % 5];
    l.shoulder = body == 2 ? 0.2115f : 0.235f;
  }
  return l;
}

// Draws in whatever matrix is current, so the boat's must already be set and no mdl_identity may
// be called in here. Hands are placed first, because both the close view and the full figure build
// their arms to them.
void race_driver_model(float steer, float speed, float phase, int32_t celebrate, int32_t close_view) {
  Look l = driver_look(race_model_driver);
  // The same angle by which race_vehicle_model turns the wheel. If one factor changes, the other
  // must follow, or the hands slide along the rim.
  float w = -1.6f * steer;
  Vec3 hands[2];
  for (int32_t i = 0; i < 2; i++) {
    float s = i ? 1.0f : -1.0f;
    // The hands sit on opposite ends of a circle of radius 0.21 round the wheel's centre (0, 1.0,
    // -0.42), tilted by 0.6 like the wheel itself. At steer 0 they are level at x = -0.21 and
    // 0.21; at steer 1 the second hand has come down to about y = 0.83. When celebrating, both go
    // up to 2.2 instead.
    hands[i] = celebrate ? vec3_make(0.46f * s, 2.2f, -1.02f)
                         : vec3_make(s * 0.21f * math_cos(w), 1.0f + 0.21f * s * math_sin(w) * math_cos(0.6f),
                                     -0.42f - 0.21f * s * math_sin(w) * math_sin(0.6f));
  }
  // The shoulders of the seated body: (0, 0.64, -1.2) of the seat, scaled 1.32, torso tilted.
  float sw = l.shoulder * 1.32f;
  Vec3 shoulders[2] = {vec3_make(-sw, 1.3f, -1.05f), vec3_make(sw, 1.3f, -1.05f)};
  // The close view shows nothing but straight arms and gloves. It uses its own fixed shoulders, so
  // the driver's shoulder width plays no part in it.
  if (close_view) {
    for (int32_t i = 0; i < 2; i++) {
      Vec3 sh = vec3_make(0.26f * (i ? 1.0f : -1.0f), 1.3f, -0.95f);
      limb(sh, hands[i], 0.07f, l.jacket);
      mdl_push();
      mdl_translate(hands[i].x, hands[i].y, hands[i].z);
      mdl_rotate_x(-0.6f);
      mdl_scale(1.45f);
      mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.04f, 0.03f, 0.05f, l.gloves, 6);
      mdl_pop();
    }
    return;
  }
  // Legs in the footwell.
  for (int32_t s = -1; s <= 1; s += 2) {
    Vec3 hip = vec3_make(0.1f * (float)s, 0.72f, -1.15f), knee = vec3_make(0.12f * (float)s, 0.85f, -0.7f);
    Vec3 foot = vec3_make(0.12f * (float)s, 0.6f, -0.5f);
    limb(hip, knee, 0.08f, l.trousers);
    limb(knee, foot, 0.07f, l.trousers);
    mdl_box_at(0.12f * (float)s, 0.6f, -0.44f, 0.05f, 0.04f, 0.09f, 0.02f, k_near_black, 6);
  }
  // The seated body.
  mdl_push();
  mdl_translate(0.0f, 0.64f, -1.2f);
  mdl_scale(1.32f);
  // The body turns a little with the steering, while the shoulders array used for the arms stays
  // fixed. A much larger factor here would pull the arms away from the jacket.
  mdl_rotate_y(-0.15f * steer);
  mdl_rotate_x(-0.32f);
  mdl_box_at(0.0f, 0.27f, 0.0f, l.shoulder * 0.85f, 0.24f, 0.12f, 0.06f, l.jacket, 6);
  mdl_box_at(0.0f, 0.48f, 0.0f, l.shoulder, 0.06f, 0.12f, 0.05f, l.jacket, 6);
  if (l.has_scarf) {
    float f = math_sin(9.0f * game_time + phase);
    mdl_box_at(0.0f, 0.55f, 0.02f, 0.08f, 0.03f, 0.08f, 0.02f, l.scarf, 6);
    Vec3 a = vec3_make(0.05f, 0.55f, -0.05f);
    // The scarf's loose end waves and also streams further back with speed: -0.42 at rest, -0.72
    // at speed 30, before the body's scale and tilt.
    Vec3 b = vec3_make(0.09f + 0.08f * f, 0.16f + 0.032f * f + 0.3f, -0.42f - 0.01f * speed);
    limb(a, b, 0.05f, l.scarf);
  }
  mdl_pop();
  mdl_push();
  // The head has its own push outside the body's, so it does not take on the body's backward lean.
  // The height works out at about 1.41, and it turns more than the body does, 0.35 against 0.15
  // for full steer.
  mdl_translate(0.0f, 0.64f + 0.71f * 1.32f * 0.82f, -1.2f + 0.1f);
  mdl_rotate_y(-0.35f * steer);
  mdl_rotate_x(-0.05f);
  // The glove colour doubles as the goggle strap.
  head(0.0f, 0.0f, 0.92f * 1.32f, l.headgear, l.skin, l.hair, l.cap, l.gloves);
  mdl_pop();
  // Arms from the shoulders to the hands, the elbow halfway and pushed out.
  for (int32_t i = 0; i < 2; i++) {
    float s = i ? 1.0f : -1.0f;
    // Without the outward push the elbow would lie on the straight line from shoulder to hand and
    // the arm would look stiff.
    Vec3 mid = vec3_scale(vec3_add(shoulders[i], hands[i]), 0.5f);
    mid.x += s * (celebrate ? 0.06f : 0.09f);
    limb(shoulders[i], mid, 0.075f, l.jacket);
    limb(mid, hands[i], 0.065f, l.jacket);
    mdl_push();
    mdl_translate(hands[i].x, hands[i].y, hands[i].z);
    // The gloves roll with the wheel so the grip follows the rim. Raised hands have no wheel to
    // follow and skip this.
    if (!celebrate) mdl_rotate_z(w);
    mdl_rotate_x(celebrate ? -1.4f : -0.6f);
    mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.045f, 0.035f, 0.06f, l.gloves, 6);
    mdl_pop();
  }
}

// y is the ground height: the shoes are centred 0.04 up with a half height of 0.04, so the soles
// rest on it. The whole look comes from code, so the same code gives the same person each frame.
// Code 1234 gives preset 2, shirt 4, trouser colour 8 and a bare head.
void race_person_model(float x, float y, float z, float yaw, uint32_t code) {
  const RaceFigurePreset* p = &RACE_FIGURE_PRESETS[code & 7u];
  // The sum is taken as unsigned before % 15, so the result lies in 0 to 14 for any code.
  int32_t hair_style = (int32_t)((code / 4096u + (uint32_t)p->hair) % 15u);
  const float* skin = k_skins[hair_style & 3];
  const float* hair = k_hair[hair_style % 5];
  const float* shirt = RACE_CROWD_COLOURS[(code / 8u) % 6u];
  const float* trousers = RACE_CROWD_COLOURS[6 + (code / 512u) % 3u];
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_rotate_y(yaw);
  mdl_scale(1.18f);
  for (int32_t s = -1; s <= 1; s += 2) {
    float fs = (float)s;
    Vec3 hip = vec3_make(0.1f * fs, 0.74f, 0.0f), knee = vec3_make(0.11f * fs, 0.4f, 0.0f);
    Vec3 foot = vec3_make(0.11f * fs, 0.08f, 0.0f);
    limb(hip, knee, 0.09f, trousers);
    limb(knee, foot, 0.08f, trousers);
    mdl_box_at(0.11f * fs, 0.04f, 0.04f, 0.05f, 0.04f, 0.1f, 0.02f, k_near_black, 6);
  }
  mdl_box_at(0.0f, 0.77f, 0.0f, 0.16f, 0.06f, 0.1f, 0.04f, trousers, 6);
  mdl_box_at(0.0f, 0.82f, 0.0f, 0.165f, 0.015f, 0.105f, 0.0f, k_near_black, 6);
  mdl_box_at(0.0f, 1.03f, 0.0f, 0.17f, 0.23f, 0.1f, 0.06f, shirt, 6);
  mdl_box_at(0.0f, 1.26f, 0.0f, 0.2f, 0.05f, 0.1f, 0.04f, shirt, 6);
  Vec3 n0 = vec3_make(0.0f, 1.28f, 0.0f), n1 = vec3_make(0.0f, 1.4f, 0.0f);
  limb(n0, n1, 0.05f, skin);
  // Two bits decide, so three of the four values put on the preset's headgear and the fourth
  // leaves the head bare.
  bool wears = ((code >> 15) & 3u) != 0;
  head(1.38f, 0.03f, 0.92f, wears ? p->headgear : 0, skin, hair, p->cap, p->gloves);
  // The left arm hangs, the right one waves.
  Vec3 ls = vec3_make(-0.22f, 1.26f, 0.0f), le = vec3_make(-0.3f, 0.98f, 0.02f), lh = vec3_make(-0.3f, 0.76f, 0.06f);
  limb(ls, le, 0.07f, shirt);
  limb(le, lh, 0.06f, shirt);
  mdl_ellipsoid_at(lh.x, lh.y, lh.z, 0.04f, 0.05f, 0.035f, skin, 6);
  // The low two bits set the waving rate, 5 to 8, and six other bits shift the start, so a crowd
  // does not wave in unison. Elbow, hand and wrist below all use this one w and therefore move
  // together.
  float w = math_sin((float)((code & 3u) + 5u) * game_time + (float)((code >> 4) & 63u) * 0.1f);
  Vec3 rs = vec3_make(0.22f, 1.26f, 0.0f), re = vec3_make(0.4f, 1.38f + 0.02f * w, 0.04f);
  Vec3 rh = vec3_make(0.49f + 0.05f * w, 1.705f + 0.025f * w, 0.08f);
  limb(rs, re, 0.07f, shirt);
  limb(re, rh, 0.06f, shirt);
  mdl_push();
  mdl_translate(rh.x, rh.y, rh.z);
  mdl_rotate_y(0.2f * w - 0.1f);
  mdl_rotate_x(-1.4f);
  mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.04f, 0.05f, 0.035f, skin, 6);
  mdl_pop();
}

// A rail of n planks along each side, `drop` below the deck line and `out` outside the hull.
static void hull_strips(int32_t k, float hw, float hl, float drop, float out, float t0, float t1, int32_t n,
                        float width, const float rgb[3], int32_t material, float y0) {
  // Each plank is a straight beam between two samples of the hull outline, so a larger n follows
  // the curve more closely. hw and hl must be the half width and half length of the shell being
  // trimmed, or the rail leaves the hull.
  for (int32_t s = -1; s <= 1; s += 2) {
    for (int32_t j = 0; j < n; j++) {
      Vec3 p[2];
      for (int32_t e = 0; e < 2; e++) {
        // Using j + e makes the end of one plank the start of the next, so there are no gaps. With
        // n = 8 from -0.88 to 0.9 the step is 0.2225.
        float t = t0 + (t1 - t0) * (float)(j + e) / (float)n;
        float wf, deck, keel, chine;
        race_hull_section(k, t, &wf, &deck, &keel, &chine);
        // For kind 0 at t = 0 the width share is 1 and the deck 0.62, which puts the rail at x =
        // 0.628 and y = 0.31 - 0.13 + 0.25 = 0.43.
        p[e] = vec3_make((float)s * (hw * wf + out), y0 + deck * 0.5f - drop + 0.25f, t * hl);
      }
      mdl_beam(p[0], &p[1], width, 0.0f, rgb, material);
    }
  }
}

static void propeller(float y, float z, float hx, float hy, float hz, float odometer) {
  mdl_push();
  mdl_translate(0.0f, y, z);
  // 12.566 is two full turns for each unit of odometer, so the blades turn with distance covered
  // and not with time.
  mdl_rotate_z(12.566f * odometer);
  for (int32_t b = 0; b < 3; b++) {
    mdl_push();
    mdl_rotate_z(2.0943952f * (float)b);
    // hy is both the centre and the half height, so each blade starts on the axis and points
    // outward.
    mdl_box_at(0.0f, hy, 0.0f, hx, hy, hz, 0.01f, k_brass, 4);
    mdl_pop();
  }
  mdl_pop();
}

// The dial is tilted first and the needle turned afterwards about the dial's own axis, so angle
// moves it across the face. The disc, the face and the needle are stacked at 0, 0.021 and 0.027 so
// that each shows above the one before.
static void gauge(float x, float angle) {
  mdl_push();
  mdl_translate(x, 0.82f, -0.2f);
  mdl_rotate_x(-1.0f);
  mdl_cylinder_at(0.0f, 0.0f, 0.0f, 0.07f, 0.02f, 0.07f, k_tan, 4);
  float g = mdl_glow;
  mdl_glow = 0.5f;
  mdl_cylinder_at(0.0f, 0.021f, 0.0f, 0.06f, 0.004f, 0.06f, k_boat_models_white, 5);
  mdl_glow = g;
  mdl_rotate_y(angle);
  mdl_box_at(0.0f, 0.027f, 0.025f, 0.004f, 0.003f, 0.03f, 0.0f, k_red, 5);
  mdl_pop();
}

// Draws one complete boat. The matrix set at the top stays in force to the end, so each part must
// balance its push and pop; a missing pop would displace everything drawn after it. The parts go
// by three kinds, with 2 covering the last else branches.
void race_vehicle_model(float x, float y, float z, float heading, float pitch, float roll, int32_t colour, int32_t kind,
                        float steer, float throttle, float odometer, float speed, int32_t close_view, int32_t celebrate,
                        int32_t boosting, float hit_wait) {
  // kind indexes the shell table and the outline tables, so it is clamped before any use. The
  // livery is masked instead, so any colour number lands on one of the four.
  kind = math_imax(0, math_imin(2, kind));
  const float* livery = k_liveries[colour & 3];
  mdl_identity();
  mdl_translate(x + race_origin_x, y + 0.02f, z + race_origin_z);
  mdl_rotate_y(heading);
  mdl_rotate_x(pitch);
  // The shake is added to the boat's roll, so hull, cockpit and driver all shake together.
  mdl_rotate_z(roll + race_hit_shake(hit_wait));
  bool fittings = race_boat_fittings(race_player_dist2(x, z), close_view);
  // The hull shell: shape 93.5 with the kind in the seed picks the hull form.
  static const float shell[3][6] = {{0.0f, 0.3f, 0.0f, 0.62f, 0.44f, 3.15f},
                                    {0.0f, 0.3f, 0.0f, 0.6f, 0.5f, 3.35f},
                                    {0.0f, 0.34f, 0.1f, 0.66f, 0.55f, 3.15f}};
  const float* sh = shell[kind];
  // Shape and seed are shared by later draws and are put back right after the hull.
  float shape = mdl_shape, seed = mdl_seed;
  mdl_shape = 93.5f;
  mdl_seed = (float)kind;
  mdl_box_at(0.0f, sh[1], sh[2], sh[3], sh[4], sh[5], 0.0f, livery, 28);
  mdl_shape = shape;
  mdl_seed = seed;
  // The normal glow, kept so that each lamp below can raise mdl_glow and then return to it.
  float g = mdl_glow;
  if (kind == 0) {
    mdl_ellipsoid_at(0.0f, 0.5f, 1.55f, 0.44f, 0.2f, 1.7f, k_varnish, 10);
    mdl_ellipsoid_at(0.0f, 0.55f, -2.35f, 0.48f, 0.3f, 0.85f, k_varnish, 10);
    mdl_push();
    mdl_translate(0.0f, 0.3f, 3.05f);
    // An eighth of a turn sets the square plate on its corner. The corner reaches 0.3 * 1.414 =
    // 0.42 forward, to about z = 3.47, past the hull's end at 3.15.
    mdl_rotate_y(0.7853982f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.3f, 0.02f, 0.3f, 0.0f, k_boat_models_dark_wood, 10);
    mdl_pop();
    mdl_box_at(0.0f, 0.575f, -0.85f, 0.42f, 0.03f, 0.72f, 0.0f, k_near_black, 10);
    for (int32_t s = 0; s < 5; s++) mdl_box_at(-0.32f + 0.16f * (float)s, 0.61f, -0.85f, 0.03f, 0.01f, 0.7f, 0.0f, k_boat_models_dark_wood, 10);
    mdl_box_at(0.0f, 0.66f, -0.1f, 0.46f, 0.06f, 0.04f, 0.0f, k_boat_models_dark_wood, 10);
    hull_strips(0, sh[3], sh[5], 0.13f, 0.008f, -0.88f, 0.9f, 8, 0.02f, k_boat_models_dark_wood, 10, 0.0f);
    mdl_glow = 1.0f;
    mdl_box_at(0.0f, 0.67f, 2.92f, 0.04f, 0.04f, 0.04f, 0.03f, k_lamp, 5);
    mdl_glow = g;
    if (fittings)
      for (int32_t s = 0; s < 6; s++) mdl_box_at(0.0f, 0.69f, 0.4f + 0.35f * (float)s, 0.015f, 0.01f, 0.015f, 0.01f, k_brass, 4);
  } else if (kind == 1) {
    mdl_box_at(0.0f, 0.47f, -1.0f, 0.43f, 0.02f, 0.78f, 0.0f, k_near_black, 10);
    for (int32_t s = -1; s <= 1; s += 2) mdl_box_at(0.42f * (float)s, 0.68f, -1.0f, 0.02f, 0.03f, 0.8f, 0.01f, k_cream, 10);
    mdl_box_at(0.0f, 0.68f, -1.8f, 0.44f, 0.03f, 0.02f, 0.01f, k_cream, 10);
    hull_strips(1, sh[3], sh[5], 0.08f, 0.01f, -0.97f, 0.93f, 8, 0.018f, k_cream, 10, 0.0f);
    mdl_push();
    mdl_translate(0.0f, 0.63f, -0.1f);
    mdl_rotate_x(-0.9f);
    mdl_box_at(0.0f, 0.1f, 0.0f, 0.38f, 0.1f, 0.006f, 0.0f, k_boat_models_glass, 19);
    mdl_pop();
    mdl_box_at(0.0f, 0.58f, -0.1f, 0.4f, 0.03f, 0.05f, 0.01f, k_cream, 10);
    float wf, deck, keel, chine;
    // The side lights sit at z = 2.0, which is about 0.6 of the half length 3.35. The width share
    // there is about 0.61, so they land at x = -0.36 and 0.36, red on the negative side and green
    // on the positive.
    race_hull_section(1, 0.6f, &wf, &deck, &keel, &chine);
    mdl_glow = 1.3f;
    mdl_box_at(-0.6f * wf, 0.52f, 2.0f, 0.012f, 0.025f, 0.05f, 0.01f, k_red, 5);
    static const float green[3] = {0.1f, 0.85f, 0.3f};
    mdl_box_at(0.6f * wf, 0.52f, 2.0f, 0.012f, 0.025f, 0.05f, 0.01f, green, 5);
    mdl_glow = g;
    Vec3 f0 = vec3_make(0.0f, 0.45f, -3.05f), f1 = vec3_make(0.0f, 1.15f, -3.2f);
    mdl_beam(f0, &f1, 0.015f, 0.0f, k_dark_metal, 4);
    // The flag flutters by changing its length slightly, between 0.11 and 0.13 in half size. x
    // shifts the phase, so boats side by side differ.
    mdl_box_at(0.0f, 1.05f, -3.33f, 0.006f, 0.07f, 0.12f + 0.01f * math_sin(7.0f * game_time + x), 0.0f, livery, 10);
    if (fittings)
      for (int32_t s = 0; s < 8; s++) mdl_box_at(0.55f, 0.45f, -2.4f + 0.6f * (float)s, 0.01f, 0.01f, 0.01f, 0.01f, k_brass, 4);
  } else {
    hull_strips(2, sh[3], sh[5], 0.1f, 0.018f, -0.97f, 0.96f, 9, 0.032f, k_brown, 10, 0.04f);
    for (int32_t s = -1; s <= 1; s += 2) {
      for (int32_t j = 0; j < 6; j++) {
        // Six posts at steps of 0.8 run from -2.2 to 1.8, the same ends as the rail laid over
        // them. Change the count or the step and the rail's ends must move too.
        Vec3 a = vec3_make(0.6f * (float)s, 0.85f, -2.2f + 0.8f * (float)j), b = vec3_make(0.6f * (float)s, 1.15f, -2.2f + 0.8f * (float)j);
        mdl_beam(a, &b, 0.02f, 0.0f, k_dark_metal, 4);
      }
      Vec3 r0 = vec3_make(0.6f * (float)s, 1.15f, -2.2f), r1 = vec3_make(0.6f * (float)s, 1.15f, 1.8f);
      mdl_beam(r0, &r1, 0.025f, 0.0f, k_brass, 4);
      mdl_cylinder_at(0.3f * (float)s, 0.95f, 2.2f, 0.06f, 0.08f, 0.06f, k_dark_metal, 4);
    }
    mdl_box_at(0.5f, 0.7f, 2.7f, 0.05f, 0.18f, 0.12f, 0.02f, k_dark_metal, 4);
    mdl_push();
    mdl_translate(0.68f, 0.6f, -1.57f);
    // A quarter turn makes the ring lie flat against the side of the boat instead of facing the
    // bow.
    mdl_rotate_y(1.5707964f);
    race_ring(0.15f, 0.05f, 12, k_red, 6);
    mdl_pop();
    mdl_glow = 1.0f;
    mdl_box_at(0.0f, 1.02f, 3.05f, 0.04f, 0.04f, 0.04f, 0.03f, k_lamp, 5);
    mdl_glow = g;
  }
  // Cockpit: seat, wheel column, wheel, gauges, throttle, then the driver.
  mdl_box_at(0.0f, 0.6f, -1.2f, 0.27f, 0.06f, 0.22f, 0.04f, k_leather, 10);
  mdl_box_at(0.0f, 0.9f, -1.47f, 0.27f, 0.25f, 0.05f, 0.04f, k_leather, 10);
  mdl_box_at(0.0f, 0.5f, -1.2f, 0.22f, 0.06f, 0.18f, 0.01f, k_dark_metal, 4);
  Vec3 c0 = vec3_make(0.0f, 0.95f, -0.4f), c1 = vec3_make(0.0f, 0.55f, -0.25f);
  mdl_beam(c0, &c1, 0.03f, 0.0f, k_dark_metal, 4);
  mdl_push();
  // Centre, tilt and turn are repeated in race_driver_model when it works out the hands, and the
  // ring radius 0.21 is the hands' distance from the centre. Keep the two in step.
  mdl_translate(0.0f, 1.0f, -0.42f);
  mdl_rotate_x(-0.6f);
  mdl_rotate_z(-1.6f * steer);
  race_ring(0.21f, 0.022f, 14, k_brown, 10);
  for (int32_t s = 0; s < 6; s++) {
    float a = 1.0471976f * (float)s;
    Vec3 o = vec3_make(0.0f, 0.0f, 0.0f), e = vec3_make(0.27f * math_cos(a), 0.27f * math_sin(a), 0.0f);
    // One red spoke makes the wheel's position readable, as the six would otherwise look alike
    // after each sixth of a turn.
    mdl_beam(o, &e, 0.014f, 0.0f, s == 0 ? k_red : k_brown, 10);
  }
  mdl_cylinder_at(0.0f, 0.0f, 0.0f, 0.035f, 0.035f, 0.035f, k_tan, 10);
  mdl_pop();
  gauge(-0.3f, race_speed_needle(speed));
  gauge(0.3f, race_throttle_needle(throttle, boosting));
  mdl_box_at(0.42f, 0.72f, -1.0f, 0.05f, 0.06f, 0.1f, 0.01f, k_dark_metal, 4);
  mdl_box_at(0.42f, 0.785f, -1.0f, 0.055f, 0.006f, 0.105f, 0.0f, k_tan, 4);
  mdl_push();
  mdl_translate(0.42f, 0.78f, -1.0f);
  // The lever leans from -0.4 radians at no throttle to 0.3 at full, turning about its foot
  // because the move comes first.
  mdl_rotate_x(0.7f * throttle - 0.4f);
  Vec3 l0 = vec3_make(0.0f, 0.0f, 0.0f), l1 = vec3_make(0.0f, 0.28f, 0.0f);
  mdl_beam(l0, &l1, 0.015f, 0.0f, k_brass, 4);
  mdl_ellipsoid_at(0.0f, 0.29f, 0.0f, 0.03f, 0.03f, 0.03f, k_red, 6);
  mdl_pop();
  // x serves as the scarf's phase, so that drivers in different places do not flutter alike.
  race_driver_model(steer, speed, x, celebrate, close_view);
  // Engines and their drives.
  if (kind == 0) {
    for (int32_t s = 0; s < 5; s++) {
      mdl_push();
      // Five slats 0.16 apart, each in its own push so that the tilt turns it in place and does
      // not add up along the row.
      mdl_translate(0.0f, 0.7f, -1.85f - 0.16f * (float)s);
      mdl_rotate_x(0.45f);
      mdl_box_at(0.0f, 0.0f, 0.0f, 0.27f, 0.012f, 0.06f, 0.0f, k_near_black, 4);
      mdl_pop();
    }
    for (int32_t s = -1; s <= 1; s += 2) {
      mdl_box_at(0.47f * (float)s, 0.62f, -2.2f, 0.03f, 0.13f, 0.42f, 0.01f, k_boat_models_dark_wood, 10);
      mdl_glow = 1.2f;
      mdl_box_at(0.32f * (float)s, 0.7f, -3.02f, 0.04f, 0.04f, 0.02f, 0.02f, k_lamp, 5);
      mdl_glow = g;
      Vec3 e0 = vec3_make(0.3f * (float)s, 0.7f, -2.7f), e1 = vec3_make(0.3f * (float)s, 1.6f, -2.9f);
      mdl_beam(e0, &e1, 0.06f, 0.0f, k_copper, 4);
      mdl_box_at(0.3f * (float)s, 1.63f, -2.9f, 0.05f, 0.03f, 0.05f, 0.01f, k_boat_models_dark_wood, 10);
      if (fittings) mdl_box_at(0.2f * (float)s, 0.74f, -2.2f, 0.04f, 0.01f, 0.1f, 0.0f, k_dark_metal, 4);
    }
    mdl_ellipsoid_at(0.0f, 0.42f, -3.06f, 0.4f, 0.26f, 0.07f, k_boat_models_dark_wood, 10);
    mdl_box_at(0.0f, 0.98f, -2.7f, 0.012f, 0.16f, 0.24f, 0.0f, k_boat_models_dark_wood, 10);
    // This call and the one for kind 1 share the same propeller code and differ in place and blade
    // size.
    propeller(0.12f, -3.15f, 0.05f, 0.14f, 0.015f, odometer);
  } else if (kind == 1) {
    mdl_box_at(0.0f, 0.85f, -3.45f, 0.17f, 0.2f, 0.22f, 0.06f, k_cream, 10);
    mdl_box_at(0.0f, 1.06f, -3.45f, 0.15f, 0.03f, 0.2f, 0.03f, k_dark_metal, 4);
    // The leg ends at y = -0.12 and z = -3.6, and the propeller is drawn at the same height just
    // behind it. Move them together.
    Vec3 g0 = vec3_make(0.0f, 0.7f, -3.5f), g1 = vec3_make(0.0f, -0.12f, -3.6f);
    mdl_beam(g0, &g1, 0.06f, 0.0f, k_dark_metal, 4);
    Vec3 t0 = vec3_make(0.0f, 0.9f, -3.25f), t1 = vec3_make(0.0f, 0.85f, -2.75f);
    mdl_beam(t0, &t1, 0.03f, 0.0f, k_cream, 10);
    propeller(-0.12f, -3.62f, 0.04f, 0.11f, 0.012f, odometer);
  } else {
    mdl_box_at(0.0f, 0.9f, -2.05f, 0.27f, 0.36f, 0.27f, 0.25f, k_copper, 4);
    mdl_box_at(0.0f, 0.52f, -2.05f, 0.3f, 0.05f, 0.3f, 0.02f, k_dark_metal, 4);
    for (int32_t b = 0; b < 2; b++) mdl_box_at(0.0f, 0.75f + 0.3f * (float)b, -2.05f, 0.28f, 0.025f, 0.28f, 0.2f, k_tan, 4);
    mdl_box_at(0.0f, 1.27f, -2.05f, 0.2f, 0.03f, 0.2f, 0.1f, k_dark_metal, 4);
    // The funnel starts at 1.2, inside the boiler's top, so no gap shows, and the rim at 2.28
    // closes its upper end.
    Vec3 fu0 = vec3_make(0.0f, 1.2f, -2.05f), fu1 = vec3_make(0.0f, 2.3f, -2.05f);
    mdl_beam(fu0, &fu1, 0.12f, 0.0f, k_dark_metal, 4);
    mdl_cylinder_at(0.0f, 2.28f, -2.05f, 0.08f, 0.03f, 0.08f, k_tan, 4);
    mdl_push();
    mdl_translate(0.0f, 0.36f, -3.42f);
    // One full turn for each unit of odometer. Rings, axle and blades are drawn inside this push
    // and turn as one.
    mdl_rotate_x(-6.2832f * odometer);
    for (int32_t s = -1; s <= 1; s += 2) {
      mdl_push();
      mdl_translate(0.34f * (float)s, 0.0f, 0.0f);
      // The ring is made facing along z, so a quarter turn is needed to set it in the plane in
      // which the wheel rotates.
      mdl_rotate_y(1.5707964f);
      race_ring(0.42f, 0.03f, 12, k_dark_metal, 4);
      mdl_pop();
    }
    Vec3 ax0 = vec3_make(-0.4f, 0.0f, 0.0f), ax1 = vec3_make(0.4f, 0.0f, 0.0f);
    mdl_beam(ax0, &ax1, 0.04f, 0.0f, k_brass, 4);
    for (int32_t a = 0; a < 8; a++) {
      mdl_push();
      // Eight blades an eighth of a turn apart. Each spans 0.32 to 0.44 from the axle, straddling
      // the ring at 0.42, so with the axle at 0.36 the lowest blade dips to -0.08.
      mdl_rotate_x(0.7853982f * (float)a);
      mdl_box_at(0.0f, 0.38f, 0.0f, 0.34f, 0.06f, 0.015f, 0.0f, k_brown, 10);
      mdl_pop();
    }
    mdl_pop();
    for (int32_t s = -1; s <= 1; s += 2) {
      // The struts come after the pop so that they stay still while the wheel turns. They start at
      // the axle's height and depth, near its ends, and must follow if the wheel is moved.
      Vec3 s0 = vec3_make(0.38f * (float)s, 0.36f, -3.42f), s1 = vec3_make(0.45f * (float)s, 0.7f, -2.9f);
      mdl_beam(s0, &s1, 0.04f, 0.0f, k_dark_metal, 4);
    }
  }
}
