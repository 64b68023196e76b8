// What sets the seven airship types apart: the superstructure of each type, the side cannons that
// grow with the ship class and the module tiers, the air encounter's side cannon and damage
// patches, the mooring lines in the base, and the rigid hull of type 6.
#include "aircombat/aircombat.h"
#include "app/update.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "squad/airship.h"
#include "world/world.h"

// Builds airship parts by issuing model-kit shapes under the matrix current at the call, with x
// across the ship, y up and z toward the bow, so the caller must place the hull first. The gear
// and encounter cannon take their inputs from globals and reset the ones that apply to a single
// draw, while the encounter cannon also writes matrices back into its slot. The superstructure
// switch hands the envelope's size and colours to one builder per type, and those that need it ask
// the shared radius function where the skin lies. The rigid hull draws its envelope first, whose
// hoops sample the profile tables, then hangs its fittings on fixed offsets. Local transforms sit
// between a push and a pop, so the caller's matrix comes back unchanged.
static inline Vec3 ship_types_v3(float x, float y, float z) { return vec3_make(x, y, z); }
static inline void ship_types_beam(Vec3 a, Vec3 b, float w, float shape, const float* rgb, int32_t mat) {
  mdl_beam(a, &b, w, shape, rgb, mat);
}
// Clears mdl_glow after the box because the glow is shared state: left set, it would carry over to
// ordinary parts drawn next.
static void ship_types_glow_box(float x, float y, float z, float hx, float hy, float hz, float r, float g, float b, float glow) {
  mdl_glow_box_at(x, y, z, hx, hy, hz, r, g, b, glow);
  mdl_glow = 0.0f;
}

static const float SHIP_TYPES_BRASS[3] = {0.70f, 0.45f, 0.08f};
static const float SHIP_TYPES_STEEL[3] = {0.22f, 0.23f, 0.25f};
static const float SHIP_TYPES_DARK_STEEL[3] = {0.10f, 0.11f, 0.12f};
static const float RED[3] = {0.6f, 0.07f, 0.05f};
static const float SHIP_TYPES_GLASS[3] = {0.15f, 0.35f, 0.45f};
static const float HALF_PI = 1.5707964f;

// ---- side cannons ----

struct StoreSize {
  // Dimensions of the store under a side cannon. y_off is its drop below the gun axis, m the
  // body's base thickness and l the height of the rail above the body's axis. back is measured aft
  // from z 0.1, while front and nose are plain z positions. tip is the length of the nose piece,
  // span0 the base reach of the tail vanes and vane their extent along z.
  float y_off, m, l, rail, back, front, nose, tip, span0, vane;
};
// Row 0 serves class 0 and row 1 the other classes. In both rows nose lies 0.02 behind front, so
// the nose piece starts inside the body and leaves no gap.
static const StoreSize STORE[2] = {
    {0.72f, 0.17f, 0.22f, 0.525f, 0.875f, 0.975f, 0.955f, 0.42f, 0.357f, 0.21f},
    {0.62f, 0.085f, 0.135f, 0.3f, 0.5f, 0.6f, 0.58f, 0.28f, 0.1785f, 0.12f},
};

// Turns three module tiers into barrels, brass rings and store size, then draws both sides from
// the same numbers mirrored in x. The override wins over the player's own modules. A ship with
// neither keeps tiers of zero, which still gives one barrel and a store of the smallest size, but
// no rings.
void ship_draw_gear(int32_t type, int32_t own, int32_t near) {
  int32_t t0 = 0, t1 = 0, t2 = 0;
  if (ship_gear_override[0] >= 0) {
    t0 = ship_gear_override[0], t1 = ship_gear_override[1], t2 = ship_gear_override[2];
    // Element 0 alone marks the override as present, so resetting it is enough; the other two are
    // not read again until it is set.
    ship_gear_override[0] = -1;
  } else if (own && type >= 0 && type < AIRSHIP_TYPES) {
    t0 = base_airship_modules[type][0], t1 = base_airship_modules[type][1], t2 = base_airship_modules[type][2];
  }
  // Taken and cleared before drawing, so the recoil applies to this ship alone. It only pulls in
  // the front end zu: a value of 0.4 shortens the barrels by 0.2 while the housing stays put.
  float recoil = ship_gun_recoil;
  ship_gun_recoil = 0.0f;
  // The inverse of the type's scale keeps the guns in place and size on every hull.
  float k = type == 1 ? 1.1905f : type == 2 ? 0.9434f : 1.0f;
  float xg = 2.4117646f * k, yg = 0.29411763f * k, zu = 2.9411764f * k - 0.5f * recoil;
  int32_t cls = ship_type_class(type);
  float t = cls == 1 ? 0.28f : cls == 2 ? 0.2f : 0.16f;
  float r = cls == 1 ? 1.4f : cls == 2 ? 1.0f : 0.8f;
  int32_t light = t0 < 4;
  // Tiers 0 to 3 give one barrel, 4 to 7 two, and 8 upward three.
  int32_t barrels = t0 < 4 ? 1 : t0 < 8 ? 2 : 3;
  // Up close there is one ring for every two tiers, up to four, so tier 5 shows two. From afar a
  // single ring stands in for them from tier 4 on.
  int32_t rings = near ? math_imin(4, t1 / 2) : (t1 > 3 ? 1 : 0);
  // Integer division makes the store grow in steps of three tiers and stop at 3: tier 7 gives 2,
  // which widens the body and the vanes by 20 percent.
  int32_t store_size = math_imin(3, t2 / 3);
  const StoreSize* st = &STORE[cls == 0 ? 0 : 1];
  for (int32_t s = -1; s <= 1; s += 2) {
    // Skips the whole side, its bracket and store included. A value of 0 matches neither -1 nor 1,
    // so both sides are drawn.
    if (s == ship_gear_side_off) continue;
    float f = (float)s;
    ship_types_beam(ship_types_v3(0.95f * f, -0.35f, 0.35f), ship_types_v3(xg * f, yg - 0.05f, 0.35f), 0.07f, 0.0f, SHIP_TYPES_DARK_STEEL, 43);
    mdl_box_at(xg * f, yg, 0.25f, t, 0.95f * t, 0.42f, 0.05f, SHIP_TYPES_DARK_STEEL, 43);
    if (near) mdl_box_at((xg + t) * f, yg - 0.12f, 0.15f, 0.1f, 0.15f, 0.2f, 0.03f, SHIP_TYPES_BRASS, 43);
    // A single barrel lies on the gun axis; several are spread on a circle of this radius around
    // it.
    float o = light ? 0.0f : 0.5f * t;
    for (int32_t j = 0; j < barrels; j++) {
      // The quarter turn puts the first barrel on top. Two barrels then stand one above the other,
      // and three form a triangle with its point up.
      float ang = 6.2831853f * (float)j / (float)barrels + HALF_PI;
      float bx = xg * f + o * math_cos(ang), by = yg + o * math_sin(ang);
      ship_types_beam(ship_types_v3(bx, by, 0.5f), ship_types_v3(bx, by, zu), light ? 0.095f * r : 0.075f * r, 0.0f, SHIP_TYPES_STEEL, 43);
    }
    // The muzzle collar is placed from zu, so it travels with the recoil. It is thick enough to
    // enclose the barrel group: for class 1 the barrels reach 0.14 + 0.105 = 0.245 from the axis
    // against 0.28 here.
    ship_types_beam(ship_types_v3(xg * f, yg, zu + 0.05f), ship_types_v3(xg * f, yg, zu - 0.2f), light ? 0.14f * r : 0.2f * r, 0.0f, SHIP_TYPES_DARK_STEEL, 43);
    for (int32_t i = 0; i < rings; i++) {
      ship_types_beam(ship_types_v3(xg * f, yg, 0.83f + 0.24f * (float)i), ship_types_v3(xg * f, yg, 0.75f + 0.24f * (float)i), light ? 0.15f * r : 0.21f * r,
           0.0f, SHIP_TYPES_BRASS, 43);
    }
    // The underslung store: never on type 4, only on the right side of class 1 hulls.
    if (type == 4 || (cls == 1 && s < 0)) continue;
    float S = (float)store_size;
    float xt = (xg - 0.25f) * f, yt = yg - st->y_off;
    float w = st->m * (1.0f + 0.1f * S);
    ship_types_beam(ship_types_v3(xg * f, yg - 0.1f, 0.1f), ship_types_v3(xt, yt + 0.2f, 0.1f), 0.06f, 0.0f, SHIP_TYPES_DARK_STEEL, 43);
    // The rail rises by the same 0.1 * m * S that the body gains in thickness, so the distance
    // between the two stays the same at every store size.
    mdl_box_at(xt, yt + st->l + 0.1f * st->m * S, 0.1f, 0.045f, 0.07f, st->rail, 0.02f, SHIP_TYPES_DARK_STEEL, 43);
    ship_types_beam(ship_types_v3(xt, yt, 0.1f - st->back), ship_types_v3(xt, yt, st->front), w, 0.0f, SHIP_TYPES_STEEL, 43);
    ship_types_beam(ship_types_v3(xt, yt, st->nose), ship_types_v3(xt, yt, st->nose + st->tip), w, 0.9f, RED, 4);
    float span = st->span0 * (1.0f + 0.1f * S);
    mdl_box_at(xt, yt, 0.18f - st->back, 0.025f, span, st->vane, 0.01f, RED, 4);
    mdl_box_at(xt, yt, 0.18f - st->back, span, 0.025f, st->vane, 0.01f, RED, 4);
    // 0.1836 is 1.08 times the class 0 body thickness, and it grows by the same factor, so the
    // band stays just outside the body.
    if (cls == 0) ship_types_beam(ship_types_v3(xt, yt, 0.4f), ship_types_v3(xt, yt, 0.28f), 0.1836f * (1.0f + 0.1f * S), 0.0f, SHIP_TYPES_BRASS, 43);
  }
}

// ---- the air encounter's side cannon ----

void ship_draw_enc_cannon(int32_t type) {
  // Draws the one side cannon of an encounter ship and reports where its shots begin. It relies on
  // the hull matrix being current at the call, since that matrix is stored as the mount before
  // anything is moved.
  int32_t n = ship_enc_slot;
  // Cleared before the range check, so even an out-of-range slot number does not linger into the
  // next draw.
  ship_enc_slot = -1;
  if (n < 0 || n > 1) return;
  ShipEncSlot* slot = &ship_enc_slots[n];
  slot->drawn = 1;
  slot->type = type;
  slot->mount = mdl_matrix;
  float f = air_enc_class_factor(type);
  mdl_push();
  mdl_translate(-1.06f, 0.05f, 0.5f);
  mdl_rotate_y(-HALF_PI);
  // After the quarter turn the barrel's axis is local z, so a negative shift slides the cannon
  // inboard: recoil 1 moves it by 0.45. The shift comes before the parts and before the muzzle is
  // stored, so both follow it.
  mdl_translate(0.0f, 0.0f, -0.45f * slot->recoil);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.24f * f, 0.23f * f, 0.28f, 0.04f, SHIP_TYPES_DARK_STEEL, 43);
  Vec3 breech = ship_types_v3(0.0f, 0.0f, 0.2f), mouth = ship_types_v3(0.0f, 0.0f, 0.2f + 1.1f * f);
  mdl_cylinder_beam(breech, &mouth, 0.11f * f, SHIP_TYPES_STEEL, 43);
  mdl_box_at(0.0f, 0.0f, 0.2f + 1.1f * f, 0.16f * f, 0.16f * f, 0.16f * f, 0.03f, SHIP_TYPES_DARK_STEEL, 43);
  mdl_translate(0.0f, 0.0f, 1.24f * f);
  // Must be read before the pop, while the matrix still holds the turn, the recoil and the step
  // along the barrel.
  slot->muzzle = mdl_matrix;
  mdl_pop();
  static const float PATCH[3] = {0.02f, 0.018f, 0.016f};
  for (int32_t i = 0; i < 3; i++) {
    // The thresholds are 0.02, 0.30 and 0.58, so damage 0.4 shows two pairs of patches. They rise
    // with i, which is why the first one missed can end the loop. The negated test also stops on a
    // NaN.
    if (!(slot->damage > 0.28f * (float)i + 0.02f)) break;
    for (int32_t s = -1; s <= 1; s += 2) {
      float x = 1.08f * (float)s, z = 0.6f * (float)i - 0.2f;
      mdl_ellipsoid_at(x, 0.48f, z, 0.025f, 0.23f, 0.3f, PATCH, 4);
      ship_types_beam(ship_types_v3(x + 0.02f * (float)s, 0.3f, z - 0.2f), ship_types_v3(x + 0.04f * (float)s, 0.62f, z + 0.15f), 0.03f, 0.0f, SHIP_TYPES_STEEL, 43);
    }
  }
}

// ---- superstructures ----

static void ring_band(float z, float radius, float width, const float* rgb, int32_t material, int32_t shape) {
  mdl_push();
  mdl_translate(0.0f, 0.0f, z);
  mdl_rotate_x(HALF_PI);
  mdl_shape_at(shape, 0.0f, 0.0f, 0.0f, radius, 0.5f * width, radius, rgb, material);
  mdl_pop();
}

// Makes the cross from two bars, long one way and then the other. A nonzero across_x makes it thin
// along x, for a side wall; zero makes it thin along y, for a plate lying flat.
static void red_cross(float x, float y, float z, float thick, int32_t across_x) {
  static const float CROSS[3] = {0.75f, 0.04f, 0.04f};
  if (across_x) {
    mdl_box_at(x, y, z, thick, 0.31f, 0.1f, 0.0f, CROSS, 40);
    mdl_box_at(x, y, z, thick, 0.1f, 0.31f, 0.0f, CROSS, 40);
  } else {
    mdl_box_at(x, y, z, 0.31f, thick, 0.1f, 0.0f, CROSS, 40);
    mdl_box_at(x, y, z, 0.1f, thick, 0.31f, 0.0f, CROSS, 40);
  }
}

// Builds two tail fans: five fins spread sideways and four spread up and down. Each fin is turned
// about a common pivot at the stern and then moved out along its own direction, so swapping those
// two steps would spoil the fan.
static void superstructure_0(float y_e, const float a[3], const float b[3]) {
  for (int32_t i = -2; i <= 2; i++) {
    mdl_push();
    mdl_translate(0.0f, y_e, -3.8f);
    mdl_rotate_y(0.36f * (float)i);
    // The outer fins sit closer to the pivot: the middle one is 1.15 away and the two outermost
    // 0.91, which rounds off the fan.
    mdl_translate(0.0f, 0.0f, -(1.15f - 0.12f * (float)math_iabs(i)));
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.03f, 0.025f, 0.95f, 0.0f, b, 40);
    // Lay the fin flat: its thin side up, its length aft.
    mdl_rotate_x(-HALF_PI);
    mdl_rotate_y(-HALF_PI);
    mdl_shape_at(79, 0.0f, 0.0f, 0.0f, 0.04f, 1.15f, 0.32f, a, 40);
    mdl_pop();
  }
  for (int32_t i = 0; i < 4; i++) {
    mdl_push();
    mdl_translate(0.0f, y_e, -3.9f);
    // Half steps give -0.675, -0.225, 0.225 and 0.675 radians, so the fan is symmetric with no fin
    // in the level plane, where the sideways fan already has its own.
    mdl_rotate_x(((float)i - 1.5f) * 0.45f);
    mdl_translate(0.0f, 0.0f, -1.05f);
    mdl_rotate_x(-HALF_PI);
    mdl_shape_at(79, 0.0f, 0.0f, 0.0f, 0.04f, 1.05f, 0.28f, a, 40);
    mdl_pop();
  }
}

static void superstructure_1(float R, float L, float y_e) {
  static const float BLACK[3] = {0.015f, 0.015f, 0.018f};
  mdl_push();
  mdl_translate(0.0f, y_e, 0.0f);
  for (int32_t i = -2; i <= 2; i++) {
    float z = 0.95f * (float)i + 0.2f;
    // The band follows the envelope's radius at its own z and adds a small margin, since a band
    // lying exactly on the skin would fight with it for visibility. A radius of 1.5 gives 1.518.
    ring_band(z, ship_envelope_radius(R, L, z) * 1.004f + 0.012f, 0.17f, BLACK, 42, 78);
  }
  mdl_pop();
  ship_types_beam(ship_types_v3(0.0f, y_e, 6.5f), ship_types_v3(0.0f, y_e, 4.3f), 0.035f, 0.85f, SHIP_TYPES_BRASS, 43);
}

// Covers the top of the envelope with five rows of five plates, then adds side armour and a cabin
// on the roof. The mast and its lamp are drawn only when near is set.
static void superstructure_3(float R, float L, float y_e, const float a[3], const float b[3], int32_t near) {
  for (int32_t i = 0; i < 5; i++) {
    float z = (float)i - 2.0f;
    for (int32_t j = -2; j <= 2; j++) {
      mdl_push();
      mdl_translate(0.0f, y_e, z);
      mdl_rotate_z(0.42f * (float)j);
      // The plate is lifted to the envelope's radius at this z before the roll takes effect, so it
      // stays square to the surface at each angle up to 0.84 radians either way.
      mdl_box_at(0.0f, ship_envelope_radius(R, L, z) + 0.03f, 0.0f, 0.27f, 0.05f, 0.42f, 0.03f, b, 40);
      mdl_pop();
    }
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    float f = (float)s;
    mdl_box_at(1.16f * f, 0.05f, -0.1f, 0.06f, 0.62f, 1.4f, 0.02f, SHIP_TYPES_STEEL, 43);
    for (int32_t j = -1; j <= 1; j++) mdl_box_at(1.24f * f, 0.05f, 0.85f * (float)j, 0.05f, 0.5f, 0.28f, 0.02f, SHIP_TYPES_DARK_STEEL, 43);
  }
  // The cabin's height comes from R alone and not from y_e, so moving the envelope's centre
  // elsewhere does not carry the cabin along.
  float yc = 1.02f * R + 3.03f;
  mdl_box_at(0.0f, yc, 0.5f, 0.48f, 0.32f, 0.7f, 0.05f, a, 40);
  // Slightly wider and longer than the cabin, 0.5 against 0.48 and 0.72 against 0.7, so the lit
  // strip shows on all four walls.
  ship_types_glow_box(0.0f, yc + 0.1f, 0.5f, 0.5f, 0.06f, 0.72f, 1.0f, 0.72f, 0.3f, 1.4f);
  mdl_box_at(0.0f, yc + 0.36f, 0.5f, 0.54f, 0.05f, 0.76f, 0.03f, SHIP_TYPES_BRASS, 43);
  mdl_box_at(0.0f, yc + 0.44f, 0.5f, 0.3f, 0.04f, 0.5f, 0.03f, b, 40);
  if (!near) return;
  ship_types_beam(ship_types_v3(0.0f, yc + 0.45f, 0.9f), ship_types_v3(0.0f, yc + 1.25f, 0.9f), 0.025f, 0.0f, SHIP_TYPES_DARK_STEEL, 43);
  mdl_box_at(0.0f, yc + 1.3f, 0.9f, 0.06f, 0.06f, 0.06f, 0.02f, SHIP_TYPES_BRASS, 43);
  ship_types_glow_box(0.0f, yc + 1.3f, 0.9f, 0.035f, 0.035f, 0.035f, 1.0f, 0.8f, 0.4f, 2.0f);
}

// Puts crosses on white plates at the envelope's flanks, on the hull's side walls and on top. The
// flank plates are rolled 1.25 radians from the top and set at 0.99 of R, which sinks them
// slightly into the curve.
static void superstructure_4(float R, float y_e) {
  static const float WHITE[3] = {0.75f, 0.76f, 0.77f};
  static const float PLATE[3] = {0.8f, 0.8f, 0.78f};
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_push();
    mdl_translate(0.0f, y_e, 0.3f);
    mdl_rotate_z(1.25f * (float)s);
    mdl_translate(0.0f, 0.99f * R, 0.0f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.8f, 0.03f, 0.8f, 0.02f, WHITE, 40);
    red_cross(0.0f, 0.0f, 0.0f, 0.04f, 0);
    mdl_pop();
    mdl_box_at(1.1f * (float)s, 0.2f, 0.2f, 0.02f, 0.3f, 0.3f, 0.0f, WHITE, 40);
    // The cross reaches 1.115 + 0.012 = 1.127 while its plate ends at 1.12, so it stands just
    // clear of the plate and is not hidden by it.
    red_cross(1.115f * (float)s, 0.2f, 0.2f, 0.012f, 1);
  }
  mdl_box_at(0.0f, R + 2.78f, 1.3f, 0.5f, 0.03f, 0.5f, 0.02f, PLATE, 40);
  red_cross(0.0f, R + 2.8f, 1.3f, 0.02f, 0);
}

// Places three pipes raked aft along the envelope's top, a small wing with two tubes on each side,
// and fittings at the bow. Here glowing affects only the pipe mouths; the lamp at the envelope's
// nose is lit regardless.
static void superstructure_5(float R, float L, float y_e, const float a[3], int32_t glowing) {
  static const float SPINE[3] = {0.05f, 0.05f, 0.06f};
  for (int32_t i = 0; i < 3; i++) {
    float z = 1.15f * (float)i - 1.9f;
    float top = y_e + ship_envelope_radius(R, L, z);
    // Starts 0.1 below the skin so the foot is buried, and the upper piece begins short of this
    // one's end, so neither joint opens.
    ship_types_beam(ship_types_v3(0.0f, top - 0.1f, z + 0.3f), ship_types_v3(0.0f, top + 0.45f, z - 0.25f), 0.13f, 0.0f, SPINE, 43);
    ship_types_beam(ship_types_v3(0.0f, top + 0.4f, z - 0.2f), ship_types_v3(0.0f, top + 0.75f, z - 0.55f), 0.165f, 0.8f, SPINE, 43);
    if (glowing) ship_types_glow_box(0.0f, top + 0.78f, z - 0.58f, 0.04f, 0.04f, 0.04f, 1.0f, 0.45f, 0.12f, 2.0f);
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    float f = (float)s;
    mdl_box_at(1.5f * f, -0.72f, -0.1f, 0.5f, 0.04f, 0.34f, 0.03f, a, 40);
    for (int32_t j = 0; j < 2; j++) {
      float x = (0.52f * (float)j + 1.22f) * f;
      ship_types_beam(ship_types_v3(x, -1.0f, 0.52f), ship_types_v3(x, -1.0f, -0.28f), 0.075f, 0.0f, SHIP_TYPES_STEEL, 43);
      ship_types_beam(ship_types_v3(x, -1.0f, 0.12f), ship_types_v3(0.9f * f, -0.7f, 0.12f), 0.025f, 0.0f, SHIP_TYPES_STEEL, 43);
    }
  }
  ship_types_beam(ship_types_v3(0.0f, -1.0f, 3.5f), ship_types_v3(0.0f, -0.9f, 2.2f), 0.08f, 0.0f, SHIP_TYPES_BRASS, 43);
  mdl_box_at(0.0f, -0.8f, 2.2f, 0.3f, 0.25f, 0.4f, 0.2f, a, 40);
  ship_types_glow_box(0.0f, y_e, 1.03f * L + 0.05f, 0.08f, 0.08f, 0.05f, 1.0f, 0.2f, 0.1f, 3.0f);
}

// Types 2 and 6 fall to the default and get nothing here. near matters only for types 3 and 5, and
// type 5 needs the engines running as well before its pipes glow.
void ship_draw_superstructure(int32_t type, float R, float L, float y_e, const float a[3], const float b[3],
                              int32_t near, int32_t engines_on) {
  switch (type) {
    case 0: superstructure_0(y_e, a, b); break;
    case 1: superstructure_1(R, L, y_e); break;
    case 3: superstructure_3(R, L, y_e, a, b, near); break;
    case 4: superstructure_4(R, y_e); break;
    case 5: superstructure_5(R, L, y_e, a, engines_on && near); break;
    default: break;
  }
}

// The ropes' lower ends lie at a fixed y of -1.2 in model space, so they meet the ground only for
// a ship moored at the matching height. The bow line runs to the envelope's nose through L and
// y_e; the other two hold the hull from opposite sides.
void ship_draw_mooring(int32_t type, float L, float y_e) {
  static const float ROPE[3] = {0.42f, 0.32f, 0.18f};
  float zm = type == 1 ? 5.5f : type == 3 ? 5.6f : 5.9f;
  ship_types_beam(ship_types_v3(0.6f, -1.2f, zm), ship_types_v3(0.0f, y_e - 0.3f, L), 0.025f, 0.0f, ROPE, 6);
  ship_types_beam(ship_types_v3(1.7f, -1.2f, -2.6f), ship_types_v3(0.8f, 0.4f, -1.6f), 0.022f, 0.0f, ROPE, 6);
  ship_types_beam(ship_types_v3(-1.8f, -1.2f, 2.2f), ship_types_v3(-0.8f, 0.4f, 1.4f), 0.022f, 0.0f, ROPE, 6);
}

// ---- the rigid hull of type 6 ----

static const float RIGID_KEYS[2][7] = {{0.0f, 0.2f, 0.4f, 0.55f, 0.7f, 0.85f, 1.0f},
                                       {0.0f, 0.29f, 0.43f, 0.57f, 0.71f, 0.86f, 1.0f}};
// Radius factors at the matching RIGID_KEYS. Both rows begin at 1, so the two hull halves have
// equal radius where they join.
static const float RIGID_VALUES[2][7] = {{1.0f, 1.0f, 0.98f, 0.93f, 0.84f, 0.70f, 0.50f},
                                         {1.0f, 1.0f, 0.93f, 0.80f, 0.62f, 0.42f, 0.28f}};

// Interpolates the hull's relative radius at t, from 0 at the joint to 1 at the tip, with row 0
// for the rear and any other row for the front. In row 1, t = 0.5 falls midway between 0.43 and
// 0.57 and gives 0.865. Values past the tip keep the last entry, and negative ones give 1 because
// the first two entries are equal.
float ship_rigid_profile(float t, int32_t row) {
  const float* k = RIGID_KEYS[row != 0];
  const float* v = RIGID_VALUES[row != 0];
  if (t >= k[6]) return v[6];
  for (int32_t i = 1; i < 7; i++) {
    if (t < k[i]) return math_lerp(v[i - 1], v[i], (t - k[i - 1]) / (k[i] - k[i - 1]));
  }
  // Only a NaN gets here, as it fails every comparison above.
  return v[6];
}

// Draws two halves that meet at z = -0.765: the front spans 2.485 plus or minus 3.25 and the rear
// -3.09 plus or minus 2.325. Opposite quarter turns about x point them away from each other. The
// halves and the hoops share the same 22.5 degree turn about their axis, so a change to it must be
// made in all three places.
void ship_draw_rigid_envelope(float y, const float colour[3], const float trim[3], int32_t material) {
  mdl_push();
  mdl_translate(0.0f, y, 2.485f);
  mdl_rotate_x(HALF_PI);
  mdl_rotate_y(0.3926991f);
  mdl_shape_at(82, 0.0f, 0.0f, 0.0f, 1.21f, 3.25f, 1.21f, colour, material);
  mdl_pop();
  mdl_push();
  mdl_translate(0.0f, y, -3.09f);
  mdl_rotate_x(-HALF_PI);
  mdl_rotate_y(0.3926991f);
  mdl_shape_at(83, 0.0f, 0.0f, 0.0f, 1.21f, 2.325f, 1.21f, colour, material);
  mdl_pop();
  // The hoops follow each half's own curve: the blunt rear (row 0) and the long front (row 1).
  mdl_push();
  mdl_translate(0.0f, y, 0.0f);
  for (int32_t i = 0; i < 12; i++) {
    float z = 0.98f * (float)i - 5.34f;
    // Turns z into a fraction of its half, 6.5 long in front and 4.65 behind, so these numbers
    // must change together with the scales and offsets above. The first hoop, at z = -5.34, gives
    // t of about 0.984 and a factor near 0.52, hence a radius of about 0.67 with the 0.035 margin.
    float p = z >= -0.765f ? ship_rigid_profile((z + 0.765f) / 6.5f, 1) : ship_rigid_profile((-0.765f - z) / 4.65f, 0);
    mdl_push();
    mdl_translate(0.0f, 0.0f, z);
    mdl_rotate_x(HALF_PI);
    mdl_rotate_y(0.3926991f);
    mdl_shape_at(84, 0.0f, 0.0f, 0.0f, 1.21f * p + 0.035f, 0.02f, 1.21f * p + 0.035f, trim, material);
    mdl_pop();
  }
  mdl_pop();
}

void ship_draw_rigid_bow() {
  static const float BLACK[3] = {0.045f, 0.045f, 0.05f};
  static const float GOLD[3] = {0.78f, 0.57f, 0.16f};
  mdl_push();
  mdl_translate(0.0f, -0.04f, 2.52f);
  mdl_rotate_x(HALF_PI);
  mdl_rotate_y(0.3926991f);
  mdl_shape_at(82, 0.0f, 0.0f, 0.0f, 0.85f, 0.6f, 0.42f, BLACK, 40);
  mdl_pop();
  mdl_push();
  mdl_translate(0.0f, 0.42f, 2.55f);
  mdl_rotate_x(-0.38f);
  mdl_glow = 0.12f;
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.62f, 0.22f, 0.42f, 0.18f, SHIP_TYPES_GLASS, 7);
  // Cleared before the gold frame, which would otherwise glow like the glass.
  mdl_glow = 0.0f;
  mdl_box_at(0.0f, 0.0f, 0.2f, 0.64f, 0.025f, 0.03f, 0.0f, GOLD, 43);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.025f, 0.24f, 0.44f, 0.0f, GOLD, 43);
  mdl_pop();
  ship_types_glow_box(0.0f, -0.45f, 2.1f, 0.14f, 0.08f, 0.05f, 1.0f, 0.8f, 0.4f, 4.0f);
}

// Draws the envelope and everything fixed to it, with most heights taken from y so the fittings
// move along with it. Without a livery it uses its own black and gold and ignores a and b; the
// livery colours reach only the envelope and its hoops, not the fittings.
void ship_draw_rigid_hull(float y, float prop_speed, int32_t livery, const float a[3], const float b[3]) {
  static const float BLACK[3] = {0.045f, 0.045f, 0.05f};
  static const float GOLD[3] = {0.78f, 0.57f, 0.16f};
  static const float VERY_DARK[3] = {0.022f, 0.022f, 0.026f};
  static const float HULL_STEEL[3] = {0.13f, 0.13f, 0.14f};
  if (livery != 0) ship_draw_rigid_envelope(y, a, b, 40);
  else ship_draw_rigid_envelope(y, BLACK, GOLD, 43);
  // Swings between 0.26 and 1.30, so the side light strips dim but never go dark.
  float pulse = 0.78f + 0.52f * math_sin(3.0f * game_time);
  for (int32_t s = -1; s <= 1; s += 2) {
    ship_types_glow_box(1.035f * (float)s, y + 0.2f, -0.3f, 0.012f, 0.012f, 4.2f, 1.0f, 0.75f, 0.3f, pulse);
    ship_types_glow_box(0.2f * (float)s, y - 0.05f, 5.95f, 0.07f, 0.03f, 0.03f, 1.0f, 0.12f, 0.05f, 3.5f);
  }
  // The nose spike.
  mdl_push();
  mdl_translate(0.0f, y - 0.12f, 6.1f);
  mdl_box_at(0.0f, 0.0f, -0.25f, 0.26f, 0.2f, 0.3f, 0.08f, BLACK, 40);
  ship_types_beam(ship_types_v3(0.0f, 0.0f, 0.0f), ship_types_v3(0.0f, 0.0f, 2.6f), 0.1f, 0.0f, VERY_DARK, 40);
  for (int32_t i = 0; i < 4; i++) mdl_box_at(0.0f, 0.0f, 0.6f * (float)i + 0.4f, 0.12f, 0.12f, 0.03f, 0.02f, GOLD, 43);
  mdl_box_at(0.0f, 0.0f, 2.7f, 0.16f, 0.16f, 0.14f, 0.04f, BLACK, 40);
  mdl_box_at(0.17f, 0.0f, 2.7f, 0.02f, 0.1f, 0.08f, 0.0f, VERY_DARK, 40);
  mdl_box_at(-0.17f, 0.0f, 2.7f, 0.02f, 0.1f, 0.08f, 0.0f, VERY_DARK, 40);
  ship_types_glow_box(0.0f, 0.0f, 2.85f, 0.05f, 0.05f, 0.01f, 1.0f, 0.6f, 0.2f, 1.5f);
  mdl_pop();
  for (int32_t k = 0; k < 4; k++) {
    mdl_push();
    mdl_translate(0.0f, y, -4.5f);
    // Quarter turns offset by 45 degrees set the four fins in an X. The outward shift and the tilt
    // follow the roll, so each fin leans back in its own plane.
    mdl_rotate_z(HALF_PI * (float)k + 0.7853982f);
    mdl_translate(0.0f, 0.575f, 0.0f);
    mdl_rotate_x(-0.42f);
    mdl_box_at(0.0f, 0.7f, -0.35f, 0.035f, 0.72f, 0.95f, 0.02f, VERY_DARK, 40);
    mdl_box_at(0.0f, 1.42f, -0.75f, 0.045f, 0.04f, 0.62f, 0.01f, GOLD, 43);
    mdl_box_at(0.0f, 0.7f, -1.3f, 0.045f, 0.7f, 0.03f, 0.01f, GOLD, 43);
    mdl_pop();
  }
  for (int32_t s = -1; s <= 1; s += 2) {
    float f = (float)s;
    mdl_box_at(1.23f * f, y - 0.26f, 0.2f, 0.14f, 0.035f, 2.5f, 0.02f, GOLD, 43);
    for (int32_t m = 0; m < 4; m++) {
      float Lm = 1.3f * (float)m, x = 1.45f * f, yp = y - 0.42f;
      mdl_box_at(x, y - 0.29f, Lm - 1.9f, 0.03f, 0.08f, 0.14f, 0.0f, BLACK, 40);
      ship_types_beam(ship_types_v3(x, yp, Lm - 1.4f), ship_types_v3(x, yp, Lm - 2.6f), 0.11f, 0.0f, HULL_STEEL, 43);
      ship_types_beam(ship_types_v3(x, yp, Lm - 1.05f), ship_types_v3(x, yp, Lm - 1.4f), 0.11f, 1.0f, GOLD, 43);
      mdl_box_at(x, yp, Lm - 1.65f, 0.115f, 0.115f, 0.02f, 0.0f, GOLD, 43);
      for (int32_t k = 0; k < 4; k++) {
        mdl_push();
        mdl_translate(x, yp, Lm - 2.5f);
        // The same 45 degree offset gives these small vanes an X layout about the tube's own axis.
        mdl_rotate_z(0.7853982f + HALF_PI * (float)k);
        mdl_box_at(0.0f, 0.17f, 0.0f, 0.014f, 0.09f, 0.12f, 0.0f, GOLD, 43);
        mdl_pop();
      }
      ship_types_glow_box(x, yp, Lm - 2.64f, 0.05f, 0.05f, 0.01f, 1.0f, 0.3f, 0.08f, 1.6f);
    }
    float xm = 2.05f * f, ym = y - 0.35f;
    ship_types_beam(ship_types_v3(0.92f * f, y - 0.3f, -3.5f), ship_types_v3(xm, ym, -3.2f), 0.11f, 0.0f, VERY_DARK, 40);
    ship_types_beam(ship_types_v3(xm, ym, -2.5f), ship_types_v3(xm, ym, -3.9f), 0.3f, 0.12f, BLACK, 40);
    mdl_box_at(xm, ym, -3.2f, 0.32f, 0.04f, 0.04f, 0.0f, GOLD, 43);
    ship_draw_propeller(xm, ym, -4.05f, 1.0f, f * prop_speed);
    // Two propellers share one shaft. The factor f mirrors the direction of turn between port and
    // starboard, and 0.9 keeps the rear one from turning in step with the front one.
    ship_draw_propeller(xm, ym, -4.4f, 1.0f, 0.9f * f * prop_speed);
    ship_types_beam(ship_types_v3(xm, ym, -3.9f), ship_types_v3(xm, ym, -4.6f), 0.07f, 0.5f, GOLD, 43);
    // The engine glow depends on the propeller speed being above zero, so a ship at rest shows
    // none. When lit it varies between 0.4 and 2.0, in time with the side strips.
    if (prop_speed > 0.0f) {
      ship_types_glow_box(xm, ym, -2.45f, 0.12f, 0.12f, 0.02f, 1.0f, 0.55f, 0.15f, 1.2f + 0.8f * math_sin(3.0f * game_time));
    }
  }
}
