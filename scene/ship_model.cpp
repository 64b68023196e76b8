// The airship model's frame, common hull, envelope, engines, propellers, ramp and hit pulse,
// and the name-plate and emblem records that the hull-art pass paints after the instance passes.
// The type parts (superstructures, cannons, the rigid hull) are in ship_types.cpp.
#include "scene/ship_model.h"

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "net/server_tables.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "squad/cards.h"
#include "squad/squad.h"
#include "ui/ui.h"
#include "world/server_lists.h"

// Builds one airship at a time from kit primitives, appended to mdl_instances. ship_draw_model
// picks the type, colours and detail, sets up the model frame from cam_craft_pose and runs the
// part functions inside it; a hit pulse is applied last by rewriting the instances that the ship
// added. Callers steer it through these globals, and several of them (pulse, livery, lanterns,
// label, recoil, boost) are cleared during the draw, so they have to be set again before each
// ship. Name plate and emblem are not drawn here but stored with their matrix in the record
// arrays.
float ship_draw_scale = 1.0f;
// Negative means the player's own ship, whose type comes from profile_airship_type; other values
// are wrapped into the type range.
int32_t ship_draw_type = -1;
// While negative, propellers turn with game_time; from 0 up this value drives them instead.
float ship_prop_clock = -1.0f;
// A draw puts only the first element back to -1; the other two keep their values.
int32_t ship_gear_override[3] = {-1, 0, 0};
int32_t ship_gear_side_off = 0;
int32_t ship_enc_slot = -1;
int32_t ship_livery = 0;
int32_t ship_own_livery = 0;
// Negative is off. From 0 up it replaces the own ship's livery, but only in BASE, and 0 shows the
// plain type colours.
int32_t ship_preview_livery = -1;
// Non-zero forces the wreck look: collapsed envelope, no rigging, gear or superstructure, still
// propellers.
int32_t ship_draw_bare = 0;
float ship_draw_pulse = 0.0f;
// A zero first unit means no name plate. The draw clears just that unit, which is enough to stop
// the next ship from repeating the name.
uint16_t ship_label_nick[SHIP_NICK_UNITS] = {};
float ship_label_colour[3] = {1.0f, 1.0f, 1.0f};
int32_t ship_label_id = -1;
int32_t ship_lanterns = 0;
// Written by ship_draw_model before any part is drawn; ship_draw_envelope_rig reads it to decide
// on the fin stays.
int32_t ship_draw_near = 0;
float ship_gun_recoil = 0.0f;
float ship_boost_glow = 0.0f;
int32_t ship_emblem_for_own = 0;
ShipNamePlate ship_name_plates[SHIP_RECORDS_MAX];
// Counts up with each recorded plate; once it reaches SHIP_RECORDS_MAX further plates are dropped.
int32_t ship_name_plate_count = 0;
ShipEmblem ship_emblems[SHIP_RECORDS_MAX];
int32_t ship_emblem_count = 0;
ShipEncSlot ship_enc_slots[2];

static inline Vec3 ship_model_v3(float x, float y, float z) { return vec3_make(x, y, z); }
static inline void beam(Vec3 a, Vec3 b, float w, float shape, const float* rgb, int32_t mat) {
  mdl_beam(a, &b, w, shape, rgb, mat);
}

// The three colour tables give the envelope colour (A), its trim (B) and the hull (C) by type; a
// livery replaces all three.
static const float TYPE_A[SHIP_TYPES][3] = {
    {0.23f, 0.30f, 0.19f}, {0.62f, 0.46f, 0.07f}, {0.44f, 0.35f, 0.21f}, {0.27f, 0.29f, 0.33f},
    {0.74f, 0.74f, 0.72f}, {0.36f, 0.06f, 0.08f}, {0.03f, 0.03f, 0.035f}};
static const float TYPE_B[SHIP_TYPES][3] = {
    {0.42f, 0.33f, 0.15f}, {0.03f, 0.03f, 0.035f}, {0.20f, 0.15f, 0.09f}, {0.34f, 0.36f, 0.40f},
    {0.62f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.06f}, {0.72f, 0.53f, 0.14f}};
static const float TYPE_C[SHIP_TYPES][3] = {
    {0.12f, 0.13f, 0.12f}, {0.10f, 0.10f, 0.11f}, {0.20f, 0.15f, 0.10f}, {0.14f, 0.16f, 0.20f},
    {0.66f, 0.64f, 0.58f}, {0.09f, 0.07f, 0.08f}, {0.03f, 0.03f, 0.034f}};
// A livery number selects an ordered pair from these eight colours, see ship_livery_colours.
static const float LIVERY[8][3] = {
    {0.07f, 0.07f, 0.08f}, {0.45f, 0.36f, 0.22f}, {0.40f, 0.05f, 0.05f}, {0.62f, 0.62f, 0.60f},
    {0.04f, 0.28f, 0.28f}, {0.09f, 0.20f, 0.07f}, {0.48f, 0.20f, 0.03f}, {0.22f, 0.07f, 0.30f}};

// Envelope per type: radius, half-length, centre height, fins (0 none, 1 cross, 2 diagonal).
// Type 6 is the rigid hull; its rigging takes the type 4 values.
static const float ENV_R[SHIP_TYPES] = {1.46f, 1.12f, 1.16f, 1.46f, 1.46f, 1.34f, 1.46f};
static const float ENV_L[SHIP_TYPES] = {5.0f, 4.6f, 5.0f, 4.7f, 5.0f, 5.0f, 5.0f};
static const float ENV_Y[SHIP_TYPES] = {2.75f, 2.35f, 2.75f, 2.75f, 2.75f, 2.75f, 2.75f};
// Read for types 0, 1, 3, 4 and 5 only: type 2 passes a fixed cross for its twin envelopes and
// type 6 takes another path.
static const int32_t ENV_FINS[SHIP_TYPES] = {0, 2, 1, 1, 1, 2, 1};

static const float WOOD[3] = {0.28f, 0.15f, 0.07f};
static const float SHIP_MODEL_BRASS[3] = {0.70f, 0.45f, 0.08f};
static const float SHIP_MODEL_STEEL[3] = {0.22f, 0.23f, 0.25f};
static const float KEEL[3] = {0.06f, 0.065f, 0.07f};
static const float GLASS[3] = {0.15f, 0.35f, 0.45f};
static const float PROP_WOOD[3] = {0.20f, 0.105f, 0.045f};
static const float ROPE_DARK[3] = {0.015f, 0.015f, 0.018f};
static const float NOSE_GREY[3] = {0.30f, 0.31f, 0.32f};
static const float HUB[3] = {0.095f, 0.1f, 0.105f};
static const float COPPER[3] = {0.46f, 0.22f, 0.085f};

// Glowing box: the kit's glow boxes take plain colour values.
static void glow_box(float x, float y, float z, float hx, float hy, float hz, float r, float g, float b, float glow) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, r, g, b, glow);
  // The glow is state shared by the whole kit, so it is cleared to keep later parts from lighting
  // up.
  mdl_glow = 0.0f;
}

// ---- envelope profile (the hull art bends its strips over the same curve) ----

static const float PROFILE_REAR_T[8] = {0.0f, 0.22f, 0.42f, 0.6f, 0.76f, 0.89f, 0.97f, 1.0f};
static const float PROFILE_REAR_V[8] = {1.0f, 0.988f, 0.925f, 0.793f, 0.589f, 0.337f, 0.119f, 0.0f};
static const float PROFILE_FRONT_T[8] = {0.0f, 0.24f, 0.45f, 0.63f, 0.78f, 0.9f, 0.97f, 1.0f};
static const float PROFILE_FRONT_V[8] = {1.0f, 0.994f, 0.951f, 0.852f, 0.689f, 0.46f, 0.229f, 0.0f};

// Piecewise linear lookup: clamps below the first key and returns beyond past the last one. Keys
// must rise strictly, or the division fails. On the rear profile t = 0.5 lies 0.444 of the way
// from 0.42 to 0.6, giving about 0.866.
static float curve(const float* keys, const float* values, int32_t n, float t, float beyond) {
  if (t <= keys[0]) return values[0];
  if (t > keys[n - 1]) return beyond;
  for (int32_t i = 1; i < n; i++) {
    if (t <= keys[i]) return math_lerp(values[i - 1], values[i], (t - keys[i - 1]) / (keys[i] - keys[i - 1]));
  }
  // Only a NaN t gets here, since it fails each comparison above.
  return values[n - 1];
}

// Skin radius at z along the axis, 0 beyond either tip. The nose tip is at 1.03 L and the tail tip
// at -1.06 L, the same lengths ship_draw_envelope gives its two halves, so change them together.
// With R 1.46 and L 5, z = 1.5 gives t = 0.291 and a radius of about 1.436.
float ship_envelope_radius(float R, float L, float z) {
  if (z > 0.0f) return R * curve(PROFILE_FRONT_T, PROFILE_FRONT_V, 8, z / (1.03f * L), 0.0f);
  return R * curve(PROFILE_REAR_T, PROFILE_REAR_V, 8, -z / (1.06f * L), 0.0f);
}

// Maps 1..56 to the 8 x 7 ordered pairs of different colours; the second index is 1 to 7 steps
// past the first, so the two never match. Livery 10 gives p = 1 and s = (1 + 2 + 1) % 8 = 4.
// Out-of-range numbers are clamped, so 0 would become livery 1 and the caller has to test for 0
// itself.
void ship_livery_colours(int32_t livery, float a[3], float b[3], float c[3]) {
  int32_t h = livery < 1 ? 1 : livery > 56 ? 56 : livery;
  int32_t p = (h - 1) / 7;
  int32_t s = (p + (h - 1) % 7 + 1) % 8;
  for (int32_t k = 0; k < 3; k++) {
    a[k] = LIVERY[p][k];
    b[k] = LIVERY[s][k];
    c[k] = 0.45f * a[k];
  }
}

// ---- small assemblies ----

float ship_prop_angle(float phase, float speed) {
  // A stopped propeller rests at one fixed angle. The -0.0 that the left engine passes when
  // stopped compares equal to 0 and lands here too.
  if (speed == 0.0f) return 0.6f;
  // The factor is 1/16, so at the flying speed of 16 the clock is the angle itself in radians,
  // before the phase.
  if (ship_prop_clock >= 0.0f) return ship_prop_clock * speed * 0.0625f + phase;
  return game_time * speed + phase;
}

// The hub is drawn before the spin is applied and only the blades turn. The x position doubles as
// the phase, so propellers at different x do not show the same blade angle.
void ship_draw_propeller(float x, float y, float z, float r, float speed) {
  static const Vec3 AXIS_Z = {0.0f, 0.0f, 1.0f};
  mdl_push();
  mdl_translate(x, y, z);
  mdl_segment(ship_model_v3(0.0f, 0.0f, 0.0f), &AXIS_Z, 0.07f, 0.09f, HUB, 43);
  mdl_ellipsoid_at(0.0f, 0.0f, -0.07f, 0.085f, 0.085f, 0.13f, SHIP_MODEL_BRASS, 43);
  mdl_rotate_z(ship_prop_angle(x, speed));
  for (int32_t k = 0; k < 3; k++) {
    mdl_push();
    // Three blades a third of a turn apart; each is then moved outward along its own y and twisted
    // by 1.05 radians for pitch.
    mdl_rotate_z(2.0943951f * (float)k);
    mdl_translate(0.0f, 0.52f * r, 0.0f);
    mdl_rotate_y(1.05f);
    mdl_shape_at(79, 0.0f, 0.0f, 0.0f, 0.02f, 0.5f * r, 0.115f, PROP_WOOD, 10);
    mdl_pop();
  }
  mdl_pop();
}

// x is the unsigned distance from the centre line and side (1 or -1) mirrors it.
void ship_draw_porthole(float side, float x, float y, float z, float r, float glow) {
  static const Vec3 AXIS_X = {1.0f, 0.0f, 0.0f};
  float sx = side * x;
  mdl_segment(ship_model_v3(sx, y, z), &AXIS_X, r, 0.035f, SHIP_MODEL_BRASS, 43);
  mdl_glow_ellipsoid_at(sx + side * 0.03f, y, z, 0.012f, 0.72f * r, 0.72f * r, 1.0f, 0.75f, 0.35f, glow);
  mdl_glow = 0.0f;
  // The crossbars reach 0.046 outboard of the ring's centre and the glass only 0.042, so the bars
  // stay visible in front of it.
  mdl_box_at(sx + side * 0.038f, y, z, 0.008f, 0.72f * r, 0.012f, 0.0f, SHIP_MODEL_BRASS, 43);
  mdl_box_at(sx + side * 0.038f, y, z, 0.008f, 0.012f, 0.72f * r, 0.0f, SHIP_MODEL_BRASS, 43);
}

// x arrives already signed; side only pushes the copper pipes to the outer flank. z_front must be
// the larger z, as the ring and intake are placed ahead of it and the pipes behind it.
void ship_draw_engine_pod(float x, float y, float r, float z_front, float z_rear, const float colour[3], float side,
                          int32_t near) {
  static const Vec3 AXIS_Z = {0.0f, 0.0f, 1.0f};
  mdl_push();
  // Centred between both ends: -0.2 and -1.5 give a centre of -0.85 and a half-length of 0.65. The
  // quarter turn lays the upright shape along z.
  mdl_translate(x, y, 0.5f * (z_front + z_rear));
  mdl_rotate_x(1.5707964f);
  mdl_shape_at(81, 0.0f, 0.0f, 0.0f, r, 0.5f * math_fabs(z_front - z_rear), r, colour, 40);
  mdl_pop();
  mdl_segment(ship_model_v3(x, y, z_front - 0.02f), &AXIS_Z, 0.74f * r, 0.05f, SHIP_MODEL_BRASS, 43);
  Vec3 a = ship_model_v3(x, y, z_front + 0.045f), b = ship_model_v3(x, y, z_front - 0.02f);
  mdl_cylinder_beam(a, &b, 0.5f * r, ROPE_DARK, 6);
  if (!near) return;
  for (int32_t i = 0; i < 4; i++) {
    Vec3 p = ship_model_v3(x + 1.22f * r * side, y + 0.1f, z_front - 0.3f - 0.13f * (float)i);
    Vec3 q = ship_model_v3(x + 0.8f * r * side, y + 0.04f, z_front - 0.25f - 0.13f * (float)i);
    mdl_cylinder_beam(p, &q, 0.026f, COPPER, 43);
  }
}

// A ring band around the envelope axis (z) of the given radius and width.
static void envelope_band(float z, float radius, float width, const float* rgb, int32_t material, int32_t shape) {
  mdl_push();
  mdl_translate(0.0f, 0.0f, z);
  mdl_rotate_x(1.5707964f);
  mdl_shape_at(shape, 0.0f, 0.0f, 0.0f, radius, 0.5f * width, radius, rgb, material);
  mdl_pop();
}

// Draws around the current origin with the axis along z, so the caller moves the frame first. Fins
// are 0 none, 1 cross, 2 diagonal; braced adds stays to each fin.
void ship_draw_envelope(float R, float L, const float a[3], const float b[3], int32_t fins, int32_t braced) {
  // The two halves carry the trim colour in their seed for the envelope's painted stripes.
  float seed_was = mdl_seed;
  // Packs the trim as three bytes into one float, red lowest. The largest value, 16777215, is
  // still exact in a float. Trim 0.42, 0.33, 0.15 becomes 107, 84, 38 and packs to 2511979.
  // Components must stay within 0..1 or they spill into the next byte.
  mdl_seed = (float)math_round_int(b[0] * 255.0f) + 256.0f * (float)math_round_int(b[1] * 255.0f) +
             65536.0f * (float)math_round_int(b[2] * 255.0f);
  mdl_push();
  // The front half spans 0 to 1.03 L and the rear half 0 to -1.06 L, so they meet at z = 0 at full
  // radius.
  mdl_translate(0.0f, 0.0f, 0.515f * L);
  mdl_rotate_x(1.5707964f);
  mdl_shape_at(76, 0.0f, 0.0f, 0.0f, R, 0.515f * L, R, a, 44);
  mdl_pop();
  mdl_push();
  mdl_translate(0.0f, 0.0f, -0.53f * L);
  mdl_rotate_x(-1.5707964f);
  mdl_shape_at(77, 0.0f, 0.0f, 0.0f, R, 0.53f * L, R, a, 44);
  mdl_pop();
  // Put back before the bands and fins, which would otherwise carry the packed trim as their seed.
  mdl_seed = seed_was;
  for (int32_t i = -1; i <= 1; i++) {
    float z = 0.3f * L * (float)i;
    // Slightly wider than the skin so the hoop stands proud of it: at z = 0 with R 1.46 the band's
    // radius is about 1.481.
    envelope_band(z, ship_envelope_radius(R, L, z) * 1.006f + 0.012f, 0.04f, SHIP_MODEL_BRASS, 43, 78);
  }
  envelope_band(0.8961f * L, ship_envelope_radius(R, L, 0.8961f * L) + 0.02f, 0.045f, SHIP_MODEL_BRASS, 43, 78);
  // Nose mast and ball.
  Vec3 n0 = ship_model_v3(0.0f, 0.0f, 1.03f * L - 0.06f), n1 = ship_model_v3(0.0f, 0.0f, 1.03f * L + 0.2f);
  mdl_cylinder_beam(n0, &n1, 0.035f, NOSE_GREY, 43);
  mdl_ellipsoid_at(0.0f, 0.0f, 1.03f * L + 0.22f, 0.06f, 0.06f, 0.06f, SHIP_MODEL_BRASS, 43);
  if (fins == 0) return;
  // The diagonal set is the cross turned by 45 degrees.
  float first = fins == 2 ? 0.7853982f : 0.0f;
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    mdl_rotate_z(first + 1.5707964f * (float)k);
    // After the turn, local y points outward from the axis. The fin is centred at 0.9 R with a
    // half-height of 0.62 R, so its root is buried in the envelope and its tip stands at 1.52 R.
    mdl_translate(0.0f, 0.9f * R, -0.78f * L);
    mdl_shape_at(79, 0.0f, 0.0f, 0.0f, 0.075f, 0.62f * R, 0.17f * L, a, 40);
    mdl_shape_at(79, 0.0f, -0.05f * R, -0.185f * L, 0.05f, 0.5f * R, 0.055f * L, b, 40);
    if (braced) {
      // Two stays from the envelope skin up the fin's flanks.
      for (int32_t s = -1; s <= 1; s += 2) {
        Vec3 p = ship_model_v3(0.1f * (float)s, -0.4f * R, 0.06f * L);
        Vec3 q = ship_model_v3(0.03f * (float)s, 0.2f * R, 0.0f);
        mdl_cylinder_beam(p, &q, 0.014f, SHIP_MODEL_BRASS, 43);
      }
    }
    mdl_pop();
  }
  mdl_push();
  // The same 45 degree turn as the first fin, which keeps the tail light at that fin's tip.
  if (fins == 2) mdl_rotate_z(0.7853982f);
  // Bright for half of each cycle of about 1.57 game_time units, dim for the other half.
  float glow = math_sin(4.0f * game_time) > 0.0f ? 6.0f : 0.3f;
  glow_box(0.0f, 1.5f * R, -0.86f * L, 0.05f, 0.05f, 0.05f, 1.0f, 0.1f, 0.05f, glow);
  mdl_pop();
}

// The wreck's envelope lies collapsed in front of the bow, in the model frame (each of the
// twin envelopes keeps its own side).
static void collapsed_envelope(float x, float R, float L, const float a[3], const float b[3]) {
  // Darker shades of the envelope colour for the bulk of the heap and the loose fin; the upper
  // folds keep the full colour.
  float dim[3] = {0.55f * a[0], 0.55f * a[1], 0.55f * a[2]};
  float fin[3] = {0.7f * a[0], 0.7f * a[1], 0.7f * a[2]};
  mdl_push();
  mdl_translate(0.4f + x, -0.72f, 5.6f);
  mdl_rotate_x(-0.06f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 1.25f * R, 0.34f * R, 0.5f * L, 0.33f * R, dim, 6);
  mdl_box_at(0.5f * R, 0.25f * R, -0.12f * L, 0.6f * R, 0.25f * R, 0.3f * L, 0.24f * R, a, 6);
  mdl_box_at(-0.6f * R, 0.16f * R, 0.2f * L, 0.5f * R, 0.22f * R, 0.24f * L, 0.2f * R, a, 6);
  mdl_box_at(0.0f, 0.05f, -0.52f * L, 0.7f * R, 0.2f * R, 0.14f * L, 0.18f * R, b, 6);
  for (int32_t i = 0; i < 5; i++) {
    float z = (0.21f * (float)i - 0.42f) * L;
    // Every second rib stands 0.2 R higher, so the frame looks uneven.
    float lift = 0.2f * (float)(i % 2);
    Vec3 p0 = ship_model_v3(-1.1f * R, 0.0f, z);
    Vec3 p1 = ship_model_v3(-0.75f * R, (0.75f + lift) * R, z + 0.1f);
    Vec3 p2 = ship_model_v3(0.05f * R, (1.05f + lift) * R, z);
    beam(p0, p1, 0.045f, 0.0f, SHIP_MODEL_STEEL, 4);
    beam(p1, p2, 0.045f, 0.0f, SHIP_MODEL_STEEL, 4);
    // The middle rib lacks its third beam and ends broken at the top.
    if (i != 2) beam(p2, ship_model_v3(0.7f * R, 0.75f * R, z - 0.1f), 0.04f, 0.0f, SHIP_MODEL_STEEL, 4);
  }
  beam(ship_model_v3(-0.75f * R, 0.95f * R, 0.42f * L), ship_model_v3(-0.75f * R, 0.8f * R, -0.42f * L), 0.04f, 0.0f, SHIP_MODEL_STEEL, 4);
  mdl_push();
  mdl_translate(0.9f * R, 0.6f * R, 0.45f * L);
  mdl_rotate_z(-0.5f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.05f, 0.6f * R, 0.13f * L, 0.04f, fin, 4);
  mdl_pop();
  mdl_pop();
}

// The x and y offset applies to the standing envelope only. The collapsed one is drawn after the
// pop and takes just x, because it lies on the ground whatever height the envelope had.
void ship_draw_envelope_rig(float x, float y, float R, float L, const float a[3], const float b[3], int32_t fins,
                            int32_t bare) {
  mdl_push();
  mdl_translate(x, y, 0.0f);
  if (!bare) ship_draw_envelope(R, L, a, b, fins, ship_draw_near);
  mdl_pop();
  if (bare) collapsed_envelope(x, R, L, a, b);
}

// ---- the common hull ----

static void common_hull(int32_t type, const float c[3], int32_t near) {
  for (int32_t s = -1; s <= 1; s += 2) {
    float f = (float)s;
    mdl_box_at(0.98f * f, 0.05f, -0.1f, 0.09f, 0.85f, 1.75f, 0.08f, c, 40);
    mdl_box_at(1.06f * f, -0.28f, -0.1f, 0.035f, 0.1f, 1.72f, 0.0f, WOOD, 10);
    mdl_box_at(1.06f * f, 0.62f, -0.1f, 0.03f, 0.05f, 1.72f, 0.0f, SHIP_MODEL_BRASS, 43);
    for (int32_t j = 0; j < 4; j++) {
      // Type 4 skips the porthole at z = 0.24; its smaller extra ones at -0.84 and 0.6 follow
      // below.
      if (type == 4 && j == 2) continue;
      ship_draw_porthole(f, 1.06f, 0.24f, 0.72f * (float)j - 1.2f, 0.2f, 1.1f);
    }
    mdl_box_at(0.7f * f, -0.98f, -0.1f, 0.1f, 0.12f, 1.6f, 0.0f, WOOD, 10);
  }
  mdl_box_at(0.0f, 0.88f, -0.1f, 1.02f, 0.12f, 1.75f, 0.1f, c, 40);
  mdl_box_at(0.0f, -0.85f, -0.1f, 1.0f, 0.08f, 1.75f, 0.0f, KEEL, 4);
  mdl_box_at(0.0f, 1.03f, -0.1f, 0.8f, 0.05f, 1.5f, 0.0f, WOOD, 10);
  // Types 0 to 5 share the side walkways and bow cabin; the rigid type 6 brings its own bow.
  if (type <= 5) {
    for (int32_t s = -1; s <= 1; s += 2) {
      float f = (float)s;
      mdl_box_at(1.25f * f, -0.45f, -0.15f, 0.24f, 0.025f, 1.62f, 0.02f, WOOD, 10);
      if (type == 4) {
        ship_draw_porthole(f, 1.06f, 0.24f, -0.84f, 0.13f, 1.1f);
        ship_draw_porthole(f, 1.06f, 0.24f, 0.6f, 0.13f, 1.1f);
      }
      // The railing costs 22 boxes over both sides, so distant ships go without it.
      if (!near) continue;
      for (int32_t j = 0; j < 9; j++) mdl_box_at(1.46f * f, -0.25f, 0.39f * (float)j - 1.7f, 0.014f, 0.19f, 0.014f, 0.0f, SHIP_MODEL_BRASS, 43);
      mdl_box_at(1.46f * f, -0.05f, -0.15f, 0.02f, 0.018f, 1.6f, 0.0f, SHIP_MODEL_BRASS, 43);
      mdl_box_at(1.46f * f, -0.24f, -0.15f, 0.012f, 0.012f, 1.6f, 0.0f, SHIP_MODEL_BRASS, 43);
    }
    // The bow cabin.
    mdl_push();
    mdl_translate(0.0f, -0.08f, 1.95f);
    mdl_rotate_x(0.1f);
    // The inner push limits the quarter turn to the cabin shell; the window and trim below it need
    // only the slight tilt.
    mdl_push();
    mdl_rotate_x(1.5707964f);
    mdl_shape_at(80, 0.0f, 0.0f, 0.0f, 0.94f, 0.82f, 0.74f, c, 40);
    mdl_pop();
    // mdl_box_at has no glow argument, so the shared glow is set around the window alone and
    // cleared right after.
    mdl_glow = 0.12f;
    mdl_box_at(0.0f, 0.22f, 0.3f, 0.8f, 0.36f, 0.5f, 0.32f, GLASS, 7);
    mdl_glow = 0.0f;
    mdl_box_at(0.0f, -0.25f, 0.62f, 0.5f, 0.06f, 0.12f, 0.0f, SHIP_MODEL_BRASS, 43);
    mdl_pop();
    mdl_box_at(0.4f, 0.18f, 2.66f, 0.025f, 0.34f, 0.03f, 0.0f, SHIP_MODEL_BRASS, 43);
    mdl_box_at(-0.4f, 0.18f, 2.66f, 0.025f, 0.34f, 0.03f, 0.0f, SHIP_MODEL_BRASS, 43);
    glow_box(0.0f, -0.72f, 2.5f, 0.12f, 0.06f, 0.05f, 0.9f, 0.95f, 1.0f, 5.0f);
  } else {
    ship_draw_rigid_bow();
  }
  for (int32_t i = 0; i < 3; i++) glow_box(0.0f, 0.74f, 0.8f * (float)i - 1.3f, 0.5f, 0.015f, 0.05f, 1.0f, 0.6f, 0.3f, 1.8f);
  mdl_box_at(0.0f, 0.0f, 0.9f, 0.9f, 0.8f, 0.06f, 0.0f, KEEL, 4);
}

// ---- engines of types 0..5 ----

static void engines(int32_t type, float R, float y_e, const float a[3], const float c[3], float prop_speed,
                    int32_t near) {
  // These defaults serve types 0, 3, 4 and 5: pod position, pod radius, front and rear z,
  // propeller radius, lamp x and exhaust height.
  float xp = 1.62f, yp = 0.3f, pr = 0.28f, zf = -0.2f, zr = -1.5f, prr = 0.8f, lamp = 1.87f, gh = 0.57f;
  const float* pod = c;
  // The commas keep the whole list under the one if. Type 1 carries larger pods on wings, farther
  // out and in the envelope colour.
  if (type == 1) xp = 2.65f, yp = 0.62f, pr = 0.36f, zf = 0.25f, zr = -1.42f, prr = 0.95f, lamp = 2.9f, gh = 0.89f, pod = a;
  if (type == 2) xp = 1.9f, yp = 0.75f, lamp = 2.15f, gh = 1.02f;
  for (int32_t s = -1; s <= 1; s += 2) {
    float f = (float)s;
    beam(ship_model_v3(xp * f, yp, -0.75f), ship_model_v3(f, 0.35f, -0.75f), 0.06f, 0.0f, SHIP_MODEL_STEEL, 43);
    ship_draw_engine_pod(xp * f, yp, pr, zf, zr, pod, f, near);
    if (type == 1) {
      mdl_box_at(1.85f * f, yp, -0.6f, 0.8f, 0.04f, 0.36f, 0.03f, a, 40);
      mdl_box_at(1.85f * f, 0.665f, -0.6f, 0.8f, 0.015f, 0.04f, 0.01f, ROPE_DARK, 4);
      beam(ship_model_v3(xp * f, 0.92f, -0.75f), ship_model_v3(0.55f * R * f, y_e - 0.8f * R, -0.75f), 0.05f, 0.0f, SHIP_MODEL_STEEL, 43);
    }
    // The sign makes the two propellers turn in opposite directions.
    ship_draw_propeller(xp * f, yp, -1.5f, prr, f * prop_speed);
    // The side lamps go dark for about 30% of each cycle, while the sine is above 0.6.
    float lamp_glow = math_sin(8.0f * game_time) > 0.6f ? 0.0f : 3.0f;
    // Red on the negative x side, green on the positive one.
    if (s < 0) glow_box(lamp * f, yp, -0.7f, 0.03f, 0.03f, 0.05f, 1.0f, 0.1f, 0.1f, lamp_glow);
    else glow_box(lamp * f, yp, -0.7f, 0.03f, 0.03f, 0.05f, 0.1f, 1.0f, 0.1f, lamp_glow);
    // The exhaust glows only with running propellers, so not in BASE or on a wreck; a boost of 1
    // lifts it from 2.5 to 6.5.
    if (prop_speed > 0.0f) glow_box(xp * f, gh, -0.95f, 0.05f, 0.05f, 0.05f, 1.0f, 0.45f, 0.1f, 2.5f + 4.0f * ship_boost_glow);
  }
}

// The twin envelopes' ties and the cargo cage under the hull.
static void twin_ties_and_cage(float y_e, int32_t landed, int32_t near) {
  for (int32_t k = 0; k < 2; k++) mdl_box_at(0.0f, y_e, k == 0 ? 0.8f : -1.4f, 1.1f, 0.1f, 0.5f, 0.05f, SHIP_MODEL_STEEL, 43);
  // Centre and half-height of the cage. Flying, it spans -1.86 to -1.14; landed, it is pulled up
  // to -1.28 to -0.86, because the flying cage would reach about 0.7 below the pose height at
  // scale 1.
  float b = landed ? -1.07f : -1.5f, h = landed ? 0.21f : 0.36f;
  for (int32_t lv = -1; lv <= 1; lv += 2) {
    float y = b + h * (float)lv;
    mdl_box_at(0.0f, y, -1.3f, 0.74f, 0.035f, 0.035f, 0.02f, SHIP_MODEL_BRASS, 43);
    mdl_box_at(0.0f, y, 0.7f, 0.74f, 0.035f, 0.035f, 0.02f, SHIP_MODEL_BRASS, 43);
    mdl_box_at(0.74f, y, -0.3f, 0.035f, 0.035f, 1.0f, 0.02f, SHIP_MODEL_BRASS, 43);
    mdl_box_at(-0.74f, y, -0.3f, 0.035f, 0.035f, 1.0f, 0.02f, SHIP_MODEL_BRASS, 43);
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    for (int32_t j = -1; j <= 1; j += 2) {
      float f = (float)s, z = j < 0 ? -1.3f : 0.7f;
      mdl_box_at(0.74f * f, b, z, 0.04f, h, 0.04f, 0.02f, SHIP_MODEL_BRASS, 43);
      beam(ship_model_v3(0.74f * f, b + h, z), ship_model_v3(0.62f * f, -0.88f, 0.85f * (float)j - 0.3f), 0.028f, 0.0f, SHIP_MODEL_STEEL, 43);
    }
  }
  static const float BALE[3] = {0.5f, 0.38f, 0.05f};
  // The cargo is placed from the cage floor at b - h, so it follows the cage in both positions.
  mdl_box_at(-0.3f, b - h + 0.2f, -0.65f, 0.3f, 0.19f, 0.3f, 0.03f, WOOD, 10);
  mdl_box_at(0.32f, b - h + 0.16f, 0.2f, 0.3f, 0.15f, 0.38f, 0.03f, BALE, 3);
  if (!near) return;
  for (int32_t s = -1; s <= 1; s += 2)
    for (int32_t i = 0; i < 4; i++) mdl_box_at(0.74f * (float)s, b, 0.4f * (float)i - 0.9f, 0.015f, h, 0.015f, 0.01f, SHIP_MODEL_BRASS, 43);
}

// Ropes (or the rigid type's struts) from the deck up to the envelope.
static void rigging(int32_t type, float R, float y_e, int32_t near) {
  for (int32_t s = -1; s <= 1; s += 2) {
    float f = (float)s;
    for (int32_t j = -1; j <= 1; j++) {
      Vec3 p = ship_model_v3(0.9f * f, 0.95f, 1.25f * (float)j), q = ship_model_v3(0.75f * R * f, y_e - 0.62f * R, 1.5f * (float)j);
      // The rigid type gets thick struts. On the others the ropes are brass up close and dark at a
      // distance.
      if (type == 6) beam(p, q, 0.08f, 0.0f, SHIP_MODEL_BRASS, 4);
      else if (near) beam(p, q, 0.022f, 0.0f, SHIP_MODEL_BRASS, 4);
      else beam(p, q, 0.022f, 0.0f, ROPE_DARK, 6);
    }
    if (!near || type == 6) continue;
    // The upper anchor is 0.62 of the envelope's half-length: 4.6 gives 2.852, 4.7 gives 2.914 and
    // 5.0 gives 3.1. A change in ENV_L has to be carried over here.
    float S = type == 1 ? 2.852f : type == 3 ? 2.914f : 3.1f;
    for (int32_t j = -1; j <= 1; j += 2) {
      beam(ship_model_v3(0.85f * f, 0.95f, 1.55f * (float)j - 0.1f), ship_model_v3(0.55f * R * f, y_e - 0.8f * R, S * (float)j), 0.018f, 0.0f,
           SHIP_MODEL_BRASS, 43);
    }
  }
}

// The stern ramp on its hinge: raised and closed at 0, lowered and open at 1.
static void ramp(float open) {
  mdl_push();
  mdl_translate(0.0f, -0.85f, -1.8f);
  // Blends from 1.45 radians up when closed to 0.3 below level when open; half open gives 0.725 -
  // 0.15 = 0.575. The rotation sits between the two translations so that the plate swings about
  // its front edge and not its centre.
  mdl_rotate_x((1.0f - open) * 1.45f - open * 0.3f);
  mdl_translate(0.0f, 0.0f, -0.75f);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.85f, 0.05f, 0.78f, 0.03f, WOOD, 10);
  glow_box(0.78f, 0.06f, 0.0f, 0.02f, 0.01f, 0.7f, 1.0f, 0.75f, 0.2f, 1.6f);
  glow_box(-0.78f, 0.06f, 0.0f, 0.02f, 0.01f, 0.7f, 1.0f, 0.75f, 0.2f, 1.6f);
  mdl_pop();
}

// ---- the hit pulse ----

// A vector in the base frame's axes, with X and Y squeezed and Z stretched.
static Vec3 pulse_vector(Vec3 v, const Vec3 axes[3], const float inv_len2[3], const float k[3]) {
  Vec3 out = ship_model_v3(0.0f, 0.0f, 0.0f);
  // Finds the coordinate of v along each axis, scales it by k and rebuilds the vector. Dividing by
  // the squared length allows scaled axes, but they must be perpendicular to each other.
  for (int32_t i = 0; i < 3; i++) out = vec3_add(out, vec3_scale(axes[i], vec3_dot(v, axes[i]) * inv_len2[i] * k[i]));
  return out;
}

// Reshapes the instances from first_instance to the end of the stream, so it has to run after the
// ship's last part and before anything else is added. pivot_y is in model units along the base's y
// axis. A pulse of 0.5 scales width and height by 0.95 and length by 1.11; zero, negative or NaN
// does nothing.
void ship_pulse_deform(int32_t first_instance, const Mat34* base, float pivot_y, float pulse) {
  if (!(pulse > 0.0f)) return;
  Vec3 axes[3] = {base->x_axis, base->y_axis, base->z_axis};
  float inv[3];
  // The floor avoids a division by zero when the model's scale is 0.
  for (int32_t i = 0; i < 3; i++) inv[i] = 1.0f / math_fmax(vec3_dot(axes[i], axes[i]), 1e-6f);
  float k[3] = {1.0f - 0.1f * pulse, 1.0f - 0.1f * pulse, 1.0f + 0.22f * pulse};
  Vec3 pivot = vec3_add(base->translation, vec3_scale(base->y_axis, pivot_y));
  for (int32_t n = first_instance; n < mdl_instance_count; n++) {
    Instance* in = &mdl_instances[n];
    Vec3 t = ship_model_v3(in->r0[3], in->r1[3], in->r2[3]);
    // Height of the part's origin in model units, with the ship's scale divided out.
    float up = vec3_dot(vec3_sub(t, base->translation), base->y_axis) * inv[1];
    // Parts centred more than 1.25 below the pivot keep their shape: with a pivot of 2.75 that is
    // anything under 1.5, which spares the hull.
    if (up < pivot_y - 1.25f) continue;
    for (int32_t col = 0; col < 4; col++) {
      Vec3 v = ship_model_v3(in->r0[col], in->r1[col], in->r2[col]);
      // Column 3 is the position and is scaled about the pivot; the other three are directions and
      // must not be shifted by it.
      if (col == 3) v = vec3_add(pivot, pulse_vector(vec3_sub(v, pivot), axes, inv, k));
      else v = pulse_vector(v, axes, inv, k);
      in->r0[col] = v.x, in->r1[col] = v.y, in->r2[col] = v.z;
    }
  }
}

// ---- the hull-art records ----

void ship_record_nameplate(int32_t type) {
  // Plates exist only in WORLD and during air combat in FAC.
  int32_t shown = game_state == WORLD || (game_state == FAC && air_combat_active);
  if (!shown || ship_name_plate_count >= SHIP_RECORDS_MAX) return;
  ShipNamePlate* r = &ship_name_plates[ship_name_plate_count++];
  r->matrix = mdl_matrix;
  for (int32_t k = 0; k < 3; k++) r->colour[k] = ship_label_colour[k];
  r->type = type;
  r->index = ship_label_id;
  // The last unit is forced to 0 so that the copy is terminated whatever the label holds.
  for (int32_t k = 0; k < SHIP_NICK_UNITS; k++) r->nick[k] = k < SHIP_NICK_UNITS - 1 ? ship_label_nick[k] : 0;
}

// Stores the emblem codes with the current matrix. An explicit selection wins; otherwise the own
// ship, or one flagged by ship_emblem_for_own, takes its codes from the active cards. Other ships
// get none.
void ship_record_emblem(int32_t type, int32_t bare) {
  uint8_t codes[SHIP_EMBLEM_CODES] = {};
  if (card_emblem_selection_set) {
    for (int32_t k = 0; k < SHIP_EMBLEM_CODES; k++) codes[k] = card_emblem_selection[k];
  } else if ((ship_draw_type < 0 || ship_emblem_for_own) && !ship_draw_bare) {
    int32_t n = 0;
    for (int32_t j = 0; j < card_slot_count && j < CARD_ACTIVE_MAX; j++) {
      // The deck array holds card levels first and, from CARD_COUNT on, the card in each active
      // slot. A number of CARD_COUNT or more is no card and is skipped.
      int32_t a = card_deck[CARD_COUNT + j];
      if (a >= CARD_COUNT) continue;
      int32_t level = card_deck[a];
      if (level <= 0) continue;
      // Combines card and level in one number: card 4 at level 2 gives 14, or 78 once its group is
      // complete.
      int32_t code = level + 3 * a;
      if (card_group_complete(card_group(a))) code += 64;
      // Skipped slots leave no gaps, so a zero first code means there is no emblem at all.
      codes[n++] = (uint8_t)code;
    }
  }
  // Both requests are cleared before the early returns, or an emblem that was not recorded would
  // pass to the next ship.
  card_emblem_selection_set = 0;
  ship_emblem_for_own = 0;
  if (bare || codes[0] == 0 || !card_deck_received || !card_effects_on()) return;
  if (ship_emblem_count >= SHIP_RECORDS_MAX) return;
  ShipEmblem* r = &ship_emblems[ship_emblem_count++];
  r->matrix = mdl_matrix;
  r->type = type;
  for (int32_t k = 0; k < SHIP_EMBLEM_CODES; k++) r->codes[k] = codes[k];
}

// ---- the draw ----

// In the battle, the extraction craft and the duel arena's airship lie wrecked when tilted.
static int32_t draw_is_bare(float roll) {
  if (ship_draw_bare) return 1;
  // Any roll other than exactly 0 counts as tilted, and only once the intro timer has run out.
  return game_state == PLAY && battle_intro_timer <= 0.0f && (battle_craft_mode != 0 || battle_score_mode) &&
         roll != 0.0f;
}

// Draws one ship at cam_craft_pose and uses up its one-shot settings. Order matters: detail and
// base frame first, then the records, then the parts, and the pulse last.
void ship_draw_model() {
  const float* pose = cam_craft_pose;
  float scale = ship_draw_scale;
  int32_t own = ship_draw_type < 0;
  int32_t t = own ? profile_airship_type() : ship_draw_type;
  // The second modulo brings negative numbers into range as well: with seven types 9 becomes 2 and
  // -1 becomes 6.
  int32_t type = ((t % SHIP_TYPES) + SHIP_TYPES) % SHIP_TYPES;
  int32_t bare = draw_is_bare(pose[SHIP_POSE_ROLL]);
  float pulse = ship_draw_pulse;
  ship_draw_pulse = 0.0f;

  float a[3], b[3], c[3];
  for (int32_t k = 0; k < 3; k++) a[k] = TYPE_A[type][k], b[k] = TYPE_B[type][k], c[k] = TYPE_C[type][k];
  int32_t livery = 0;
  if (!bare) {
    // A wreck skips this and keeps its plain type colours.
    livery = own ? ship_own_livery : ship_livery;
    if (own && game_state == BASE && ship_preview_livery >= 0) livery = ship_preview_livery;
  }
  // Cleared even when unused, so another ship's livery does not carry over; the own livery stays
  // set.
  ship_livery = 0;
  if (livery != 0) ship_livery_colours(livery, a, b, c);

  float prop_speed = (bare || game_state == BASE) ? 0.0f : 16.0f;
  int32_t landed = game_state == BASE || pose[SHIP_POSE_Y] < 0.5f;
  Vec3 centre = ship_model_v3(pose[SHIP_POSE_X], pose[SHIP_POSE_Y], pose[SHIP_POSE_Z]);
  // The detail distance grows with the ship: 32 at scale 1, 16 at scale 0.5.
  ship_draw_near = vec3_length(vec3_sub(cam_eye, centre)) < 32.0f * scale;
  int32_t near = ship_draw_near;

  // Marks where this ship's instances begin, for the pulse at the end.
  int32_t first = mdl_instance_count;
  mdl_push();
  mdl_identity();
  // The lift of 1.25 uses the plain scale; the factor for types 1 and 2 on the next line changes
  // their size but not this height.
  mdl_translate(pose[SHIP_POSE_X], pose[SHIP_POSE_Y] + 1.25f * scale, pose[SHIP_POSE_Z]);
  mdl_scale(scale * (type == 1 ? 0.84f : type == 2 ? 1.06f : 1.0f));
  mdl_rotate_y(pose[SHIP_POSE_YAW]);
  mdl_rotate_x(pose[SHIP_POSE_PITCH]);
  mdl_rotate_z(pose[SHIP_POSE_ROLL]);
  // Kept free of the pulse and of the type 6 stretch, since both the records and the final deform
  // start from it.
  Mat34 base = mdl_matrix;

  float R = ENV_R[type], L = ENV_L[type], y_e = ENV_Y[type];
  if (!bare && !own) {
    int32_t n = ship_lanterns;
    // Shows 1 to 5 lantern pairs and starts over after five: 5 gives 5, 6 gives 1, 7 gives 2.
    int32_t count = n == 0 ? 0 : (n - 1) % 5 + 1;
    for (int32_t i = 0; i < count; i++)
      for (int32_t s = -1; s <= 1; s += 2)
        glow_box(1.09f * (float)s, 0.55f, 0.3f * (float)i - 0.7f, 0.025f, 0.15f, 0.1f, 1.0f, 0.65f, 0.18f, 1.8f);
  }
  ship_lanterns = 0;

  // The records take the matrix the pulse bulges the envelope with.
  float u = type == 1 ? 2.35f : 2.75f;
  // The records are not instances, so ship_pulse_deform cannot reach them; the same factors are
  // put into their matrix here.
  if (pulse > 0.0f) {
    Vec3 pivot = vec3_add(base.translation, vec3_scale(base.y_axis, u));
    mdl_matrix.x_axis = vec3_scale(base.x_axis, 1.0f - 0.1f * pulse);
    mdl_matrix.y_axis = vec3_scale(base.y_axis, 1.0f - 0.1f * pulse);
    mdl_matrix.z_axis = vec3_scale(base.z_axis, 1.0f + 0.22f * pulse);
    // Keeps the point u above the origin fixed. With pulse 1 and u 2.75 the y axis shrinks to 0.9,
    // so the origin moves up by 0.275 model units.
    mdl_matrix.translation = vec3_sub(pivot, vec3_scale(mdl_matrix.y_axis, u));
  }
  if (ship_label_nick[0] != 0) {
    if (!bare) ship_record_nameplate(type);
    // Also done for a wreck, which gets no plate, so that its name does not show up on the next
    // ship.
    ship_label_nick[0] = 0;
  }
  ship_record_emblem(type, bare);
  mdl_matrix = base;
  // Lengthens all type 6 parts drawn from here on; the records above were taken without it.
  if (type == 6) mdl_matrix.z_axis = vec3_scale(mdl_matrix.z_axis, 1.45f);

  common_hull(type, c, near);
  // Rigging before the envelope; the rigid type's envelope is its own hull.
  if (!bare) rigging(type, type == 6 ? ENV_R[4] : R, type == 6 ? ENV_Y[4] : y_e, near);
  if (type == 2) {
    ship_draw_envelope_rig(-1.2f, y_e, R, L, a, b, 1, bare);
    ship_draw_envelope_rig(1.2f, y_e, R, L, a, b, 1, bare);
    if (!bare) twin_ties_and_cage(y_e, landed, near);
  } else if (type == 6) {
    // A wrecked rigid ship falls back to the common collapsed envelope, where the fin argument has
    // no effect.
    if (bare) ship_draw_envelope_rig(0.0f, y_e, R, L, a, b, 0, 1);
    else ship_draw_rigid_hull(y_e, prop_speed, livery, a, b);
  } else {
    ship_draw_envelope_rig(0.0f, y_e, R, L, a, b, ENV_FINS[type], bare);
  }
  if (type <= 5) engines(type, R, y_e, a, c, prop_speed, near);
  ship_draw_enc_cannon(type);

  if (!bare && type <= 5) ship_draw_gear(type, own, near);
  // Back to the defaults only now, because the engines above still read the boost glow.
  ship_gear_override[0] = -1;
  ship_gear_side_off = 0;
  ship_gun_recoil = 0.0f;
  ship_boost_glow = 0.0f;
  if (!bare) {
    ship_draw_superstructure(type, R, L, y_e, a, b, near, prop_speed > 0.0f);
    if (game_state == BASE) ship_draw_mooring(type, L, y_e);
  }
  ramp(pose[SHIP_POSE_RAMP]);
  ship_pulse_deform(first, &base, u, pulse);
  mdl_pop();
}

// Prepares the label and lanterns that the next ship_draw_model uses up. A negative index skips
// the lantern and player lookups and leaves the first label colour.
void ship_set_label(int32_t index, const uint16_t* nick, uint32_t player_id, int32_t alt) {
  static const float k_kind_colour[4][3] = {
      {1.0f, 0.5f, 0.4f}, {0.4f, 1.0f, 0.6f}, {0.4f, 0.9f, 1.0f}, {1.0f, 0.35f, 0.3f}};
  ship_lanterns = 0;
  if (index >= 0) {
    int32_t n = world_lantern_count < 0 ? 0 : world_lantern_count > WORLD_LANTERNS_MAX ? WORLD_LANTERNS_MAX : world_lantern_count;
    for (int32_t i = 0; i < n; i++) {
      if (world_lanterns[i].id == player_id) {
        // Dropping the top bit keeps the count non-negative as a signed number. The first entry
        // with a matching id wins.
        ship_lanterns = (int32_t)(world_lanterns[i].value & 0x7FFFFFFFu);
        break;
      }
    }
  }
  // Friends, group members and the server's ships by colour; others (and the own ship) plain.
  int32_t kind = index >= 0 ? world_player_kind(player_id) : 0;
  float rgb[3];
  // The mask keeps any kind inside the four-row table.
  for (int32_t k = 0; k < 3; k++) rgb[k] = k_kind_colour[kind & 3][k];
  if (alt) rgb[0] = 0.5f, rgb[1] = 0.8f, rgb[2] = 1.0f;
  // Runs last and receives pointers, so it can adjust the alternative colour as well.
  ui_theme_color(&rgb[0], &rgb[1], &rgb[2]);
  for (int32_t k = 0; k < 3; k++) ship_label_colour[k] = rgb[k];
  ship_label_id = index;
  int32_t n = 0;
  // A null name copies nothing. The loop after it zeroes the remainder, which ends the text and
  // wipes the tail of a longer earlier name.
  for (; nick && n < SHIP_NICK_UNITS - 1 && nick[n] != 0; n++) ship_label_nick[n] = nick[n];
  for (; n < SHIP_NICK_UNITS; n++) ship_label_nick[n] = 0;
}
