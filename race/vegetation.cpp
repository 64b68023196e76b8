// The plants of the race banks: the rules that set rocks, bushes, grass, plants, trees and reeds
// beside each point and side, the race's own plant, bush, reed and tree models, the islands in
// wide reaches, and the ducks on the water and the gulls overhead. Every placement is a pure
// function of the point, the side and the course hash, so the banks look the same every frame.
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/vegetation.h"

// Read by race_plant alone. race_bank_vegetation changes it for its zone clusters and puts it back
// to 1, which its ordinary plants count on.
float race_plant_scale = 1.0f;

// Per species: base, step, radius bottom and top, half-width bottom and top, half-depth bottom
// and top, tilt; then trunk height and width, trunk colour, leaf colour and card shape.
struct LeafSpecies {
  // Lengths are in model units; race_leaf_tree scales the whole by size / 5.6. Each pair of bottom
  // and top values is interpolated over the tiers of leaf cards.
  float base, step, r0, r1, w0, w1, d0, d1, tilt;
  float trunk_h, trunk_w;
  float trunk[3], leaf[3];
  float shape;
};
static const LeafSpecies k_species[4] = {
    {1.2f, 1.05f, 1.15f, 0.3f, 1.5f, 0.55f, 1.75f, 0.6f, 0.38f, 3.2f, 0.12f, {0.26f, 0.16f, 0.09f}, {0.04f, 0.115f, 0.09f}, 94.0f},
    {3.7f, 0.55f, 0.8f, 0.55f, 1.25f, 0.9f, 1.25f, 0.9f, -0.15f, 4.5f, 0.11f, {0.36f, 0.18f, 0.085f}, {0.065f, 0.14f, 0.085f}, 94.0f},
    {2.4f, 0.85f, 0.55f, 0.5f, 0.95f, 0.8f, 1.45f, 1.2f, 0.7f, 4.4f, 0.11f, {0.72f, 0.73f, 0.66f}, {0.24f, 0.33f, 0.12f}, 95.0f},
    {2.3f, 0.85f, 1.0f, 0.75f, 1.55f, 1.2f, 1.65f, 1.3f, -0.2f, 3.3f, 0.17f, {0.26f, 0.16f, 0.09f}, {0.14f, 0.26f, 0.075f}, 95.0f},
};

static const float k_stone[3] = {0.24f, 0.24f, 0.23f};

static int32_t bit(uint32_t h, int32_t n) { return (int32_t)((h >> n) & 1u); }

// Tells whether a spot lies more than margin outside the water at its nearest point. With
// half-width 9 and margin 1.5, a lateral of 10.4 fails and 10.6 passes. A missing course, no point
// found or a mouth point counts as clear.
bool race_clear_of_course(float x, float z, float margin) {
  if (race_seg_count < 2) return true;
  int32_t i = race_find_point(x, z);
  if (i < 0) return true;
  if (race_seg_flags[i] & RSF_MOUTH) return true;
  float progress, lateral;
  race_track_coords(x, z, i, &progress, &lateral);
  return math_fabs(lateral) > margin + race_seg_half_width[i];
}

// ---- the models ----

static void grass_tuft(float x, float y, float z, float scale, int32_t a, int32_t b) {
  // Starts a fresh transform, so a caller must finish its own model before adding a tuft.
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_scale(scale);
  draw_grass_tuft(a, b);
}

// Drops the plant if it stands within 1.5 of the water, so callers needn't test that themselves.
void race_plant(float x, float y, float z, uint32_t h) {
  if (!race_clear_of_course(x, z, 1.5f)) return;
  mdl_identity();
  mdl_translate(race_origin_x + x, y - 0.05f, race_origin_z + z);
  mdl_scale((1.5f + 0.07f * (float)((h >> 9) & 7u)) * race_plant_scale);
  int32_t m = (int32_t)(h % 100u);
  // Splits 0 to 99 by the two mix values. With 40 and 20, m = 25 gives kind 1, m = 60 gives 2, m =
  // 61 gives 3 and m = 85 gives 4.
  int32_t kind = m < race_tree_mix_a ? (m & 1) : m < 100 - race_tree_mix_b ? ((m & 1) | 2) : 4;
  // The detail flag is shared with the other scenes' plants, so it is set for this one draw, low
  // beyond 60 units, and then restored.
  int32_t low = scene_plant_low_detail;
  scene_plant_low_detail = race_player_dist2(x, z) > 3600.0f ? 1 : 0;
  draw_plant((int32_t)(h & 1023u), (int32_t)((h >> 10) & 1023u), kind);
  scene_plant_low_detail = low;
  // Both bits must be zero, so about one plant in four gets a tuft. It comes last because it
  // replaces the transform.
  if (!(h & 0x300000u)) grass_tuft(x + 1.3f, y + 0.02f, z, 2.2f, (int32_t)(h & 255u), (int32_t)((h >> 8) & 255u));
}

// One ellipsoid in the middle with tilted boxes around it. Within 55 units a further box may join
// and a layer of flat leaf cards is added.
void race_bush(float x, float y, float z, float s, uint32_t h) {
  bool near = race_player_dist2(x, z) < 55.0f * 55.0f;
  mdl_identity();
  mdl_translate(race_origin_x + x, y - 0.06f * s, race_origin_z + z);
  mdl_rotate_y((float)(h & 63u) * 0.1f);
  mdl_scale(s);
  // Three to five parts, the fifth only when near.
  int32_t count = 3 + bit(h, 6) + (near ? bit(h, 7) : 0);
  float red = 0.06f + 0.008f * (float)((h >> 4) & 7u);
  for (int32_t i = 0; i < count; i++) {
    float rgb[3];
    if (i == 0) {
      rgb[0] = red * 1.054f, rgb[1] = 0.1581f, rgb[2] = 0.04743f;
      mdl_ellipsoid_at(0.0f, 0.56f, 0.0f, 0.45f, 0.369f, 0.45f, rgb, 6);
      continue;
    }
    float odd = (float)(i & 1);
    rgb[0] = red * (0.838f + 0.09f * odd), rgb[1] = 0.1257f + 0.0135f * odd, rgb[2] = 0.03771f + 0.00405f * odd;
    // Steps of 2.4 radians spread the boxes round the centre without lining up; the low hash bits
    // turn the whole ring.
    float a = 2.4f * (float)i + (float)(h & 7u);
    float r = 0.4f + 0.12f * (float)bit(h, i + 8);
    float u = (float)bit(h, i + 13);
    float v = 0.36f + 0.07f * u;
    mdl_push();
    mdl_translate(r * math_sin(a), 0.32f + 0.1f * odd, r * math_cos(a));
    mdl_rotate_y(1.7f * a);
    mdl_rotate_x(0.5f);
    mdl_rotate_z(0.6f);
    mdl_box(v, 0.2952f + 0.0574f * u, v, 0.1512f + 0.0294f * u, rgb[0], rgb[1], rgb[2], 6);
    mdl_pop();
  }
  if (near) {
    // Shape and seed are shared by all model calls, so they are saved here and restored after the
    // cards.
    float shape = mdl_shape, seed = mdl_seed;
    mdl_shape = 95.0f;
    static const float leaf[3] = {0.07f, 0.15f, 0.05f};
    for (int32_t j = 0; j < 11; j++) {
      float a = 2.39996f * (float)j + (float)(h & 15u);
      // Three rings of 3, 4 and 4 cards, each wider and lower than the one before, follow the
      // rounded outline of the bush.
      float r = j < 3 ? 0.2f : j < 7 ? 0.42f : 0.54f;
      float y0 = j < 3 ? 0.9f : j < 7 ? 0.7028f : 0.5404f;
      float tilt = j < 3 ? -0.2f : j < 7 ? 0.548f : 0.464f;
      mdl_seed = (float)((h >> 4) & 63u) + 3.0f * (float)j;
      mdl_push();
      mdl_translate(r * math_sin(a), y0, r * math_cos(a));
      mdl_rotate_y(a);
      mdl_rotate_x(tilt);
      mdl_box(0.4f, 0.002f, 0.48f, 0.0f, leaf[0], leaf[1], leaf[2], 23);
      mdl_pop();
    }
    mdl_shape = shape;
    mdl_seed = seed;
  }
}

// Seven arching leaves and two or three stalks with heads. Nothing is drawn beyond 70 units.
void race_flowers(float x, float y, float z, uint32_t h) {
  if (race_player_dist2(x, z) > 70.0f * 70.0f) return;
  static const float leaf[3] = {0.1f, 0.2f, 0.06f}, head[3] = {0.28f, 0.18f, 0.08f};
  mdl_identity();
  mdl_translate(race_origin_x + x, y, race_origin_z + z);
  mdl_rotate_y((float)(h & 63u) * 0.1f);
  Vec3 o = vec3_make(0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < 7; i++) {
    float a = 2.39996f * (float)i + (float)(h & 7u);
    float reach = 0.45f + 0.15f * (float)(i % 3), height = 0.36f + 0.12f * (float)(i % 3);
    Vec3 mid = vec3_make(0.5f * reach * math_sin(a), height, 0.5f * reach * math_cos(a));
    // The tip sinks to 55% of the middle's height, which bends each leaf over in two beams.
    Vec3 tip = vec3_make(reach * math_sin(a), height * 0.55f, reach * math_cos(a));
    mdl_beam(o, &mid, 0.035f, -0.75f, leaf, 6);
    mdl_beam(mid, &tip, 0.025f, -0.9f, leaf, 6);
  }
  int32_t stalks = 2 + bit(h, 8);
  for (int32_t j = 0; j < stalks; j++) {
    float a = (float)((h >> 10) & 7u) + 2.1f * (float)j, out = 0.25f + 0.1f * (float)j;
    float top = 1.48f + 0.08f * (float)j + 0.3f * (float)bit(h, j + 12);
    // Only the top of a stalk is moved by this. The base stays fixed, and the head is placed at
    // the moved top so that it stays attached.
    float sway = 0.044f * math_sin(1.1f * game_time + (float)j + (float)(h & 15u));
    Vec3 b0 = vec3_make(out * math_sin(a), 0.0f, out * math_cos(a));
    Vec3 b1 = vec3_make(b0.x + sway * top, top, b0.z);
    mdl_beam(b0, &b1, 0.022f, -0.5f, leaf, 6);
    mdl_box_at(b1.x, top, b1.z, 0.045f, 0.15f, 0.045f, 0.04f, head, 6);
  }
}

// Height of the highest leaf tier, in model units before the size scaling. The tier count and
// stretch repeat those in race_leaf_tree and must change with them.
float race_leaf_crown_top(int32_t species, int32_t detail) {
  if (species < 0 || species > 3) return 0.0f;
  const LeafSpecies* sp = &k_species[species];
  int32_t count = species == 0 ? (detail == 0 ? 4 : detail == 1 ? 3 : 2) : species == 1 ? 2 : (detail == 0 ? 3 : 2);
  // Fewer tiers are spread further apart, so species 0 keeps its height at every detail: 4, 3 and
  // 2 tiers all end at 1.2 + 3 * 1.05 = 4.35.
  float f = species == 0 ? 3.0f / (float)math_imax(1, count - 1) : 1.0f;
  return sp->base + (float)(count - 1) * sp->step * f;
}

// Builds a trunk and tiers of three flat leaf cards. A larger detail number means fewer tiers. A
// species outside 0 to 3 draws nothing, and a null tint keeps the species' own leaf colour.
void race_leaf_tree(float x, float y, float z, float size, uint32_t h, int32_t species, int32_t detail,
                    const float* tint) {
  if (species < 0 || species > 3) return;
  const LeafSpecies* sp = &k_species[species];
  float yaw = (float)(h & 31u) * 0.2f;
  mdl_identity();
  mdl_translate(race_origin_x + x, y - 0.1f, race_origin_z + z);
  mdl_rotate_y(yaw);
  // A size of 14 scales by 2.5, which makes a trunk of 4.5 come out 11.25 high.
  mdl_scale(size / 5.6f);
  // In far mode species 0 and 3 go without a trunk; the other two keep theirs.
  if (!(race_far_mode && (species == 0 || species == 3))) {
    Vec3 a = vec3_make(0.0f, 0.0f, 0.0f), b = vec3_make(0.0f, sp->trunk_h, 0.0f);
    mdl_beam(a, &b, sp->trunk_w, -0.6f, sp->trunk, 10);
  }
  if (species == 2 && detail == 0) {
    static const float mark[3] = {0.1f, 0.11f, 0.12f};
    for (int32_t k = 0; k < 3; k++) mdl_box_at(0.0f, 0.7f + 0.8f * (float)k, 0.0f, 0.12f, 0.03f, 0.12f, 0.02f, mark, 10);
  }
  int32_t count = species == 0 ? (detail == 0 ? 4 : detail == 1 ? 3 : 2) : species == 1 ? 2 : (detail == 0 ? 3 : 2);
  float f = species == 0 ? 3.0f / (float)math_imax(1, count - 1) : 1.0f;
  const float* leaf = tint ? tint : sp->leaf;
  float q = (float)((h >> 5) & 7u);
  float shape = mdl_shape, seed = mdl_seed;
  mdl_shape = sp->shape;
  for (int32_t r = 0; r < count; r++) {
    // Runs from 0 at the lowest tier to 1 at the highest. The test avoids dividing by zero with a
    // single tier.
    float w = count > 1 ? (float)r / (float)(count - 1) : 0.0f;
    float radius = math_lerp(sp->r0, sp->r1, w), hw = math_lerp(sp->w0, sp->w1, w), hd = math_lerp(sp->d0, sp->d1, w);
    if (species == 3) hw *= 0.85f, hd *= 0.85f;
    float height = sp->base + (float)r * sp->step * f;
    for (int32_t j = 0; j < 3; j++) {
      // Three cards a third of a turn apart, and every tier turned 1.1 radians from the one below
      // so that its cards cover the gaps.
      float a = 2.0944f * (float)j + 1.1f * (float)r;
      float tilt = sp->tilt;
      // Species 3 tips its top tier the other way and drops the middle card of the lower tiers
      // more steeply, which rounds the crown.
      if (species == 3) tilt = r == count - 1 ? -0.45f : (j & 1) ? 0.95f : sp->tilt;
      // Higher tiers are brighter, from 0.8 up to 1.12, and the hash varies trees by its own
      // factor, with the middle card lighter than its neighbours.
      float k = (0.8f + 0.32f * w) * ((j & 1) ? 0.9288f + 0.0432f * q : 0.817f + 0.038f * q);
      mdl_seed = (float)(h % 97u) + 3.1f * (float)r + 1.73f * (float)j;
      mdl_push();
      mdl_translate(radius * math_sin(a), height, radius * math_cos(a));
      mdl_rotate_y(a);
      mdl_rotate_x(tilt);
      mdl_box(hw, 0.002f, hd, 0.0f, leaf[0] * k, leaf[1] * k, leaf[2] * k, 23);
      mdl_pop();
    }
  }
  // A nearly level card closes the crown from above, except at the lowest detail. With three tiers
  // it sits at 3 * 0.85 + 2.3 - 0.25 = 4.6.
  if (species == 3 && detail <= 1) {
    float k = 0.946f + 0.044f * q;
    mdl_shape = 95.0f;
    mdl_box_at(0.0f, (float)count * sp->step + sp->base - 0.25f, 0.0f, 1.0f, 0.002f, 1.1f, 0.0f, leaf, 23);
    // The card was given the plain leaf colour, so its brightness is applied to the newest
    // instance. This has to follow the mdl_box_at call directly.
    Instance* last = mdl_instance_count > 0 ? &mdl_instances[mdl_instance_count - 1] : nullptr;
    if (last) last->ic[0] *= k, last->ic[1] *= k, last->ic[2] *= k;
  }
  mdl_shape = shape;
  mdl_seed = seed;
}

// Variant 2 is a bare trunk with two branches; the others choose a leaf species and a detail and
// pass them to race_leaf_tree. There is no clearance test here, so callers near the water make
// their own.
void race_tree(float x, float y, float z, float size, uint32_t h, int32_t variant) {
  if (variant == 2) {
    static const float bark[3] = {0.3f, 0.25f, 0.19f};
    mdl_identity();
    // Only the race origin goes into the transform, so the beam ends below are in race
    // coordinates, height included.
    mdl_translate(race_origin_x, 0.0f, race_origin_z);
    Vec3 a = vec3_make(x, y - 0.2f, z);
    // The top leans by -0.2 to 0.22 on either axis, from separate hash bits.
    Vec3 b = vec3_make(x + 0.06f * (float)(h & 7u) - 0.2f, y + size, z + 0.06f * (float)((h >> 4) & 7u) - 0.2f);
    mdl_beam(a, &b, 0.05f + 0.022f * size, 0.0f, bark, 10);
    // The branches leave the trunk at 55% and 40% of its length and grow with the size.
    Vec3 r0 = vec3_lerp(a, &b, 0.55f), r1 = vec3_lerp(a, &b, 0.4f);
    Vec3 e0 = vec3_add(r0, vec3_scale(vec3_make(0.2f, 0.16f, 0.05f), size));
    Vec3 e1 = vec3_add(r1, vec3_scale(vec3_make(-0.13f, 0.2f, -0.09f), size));
    mdl_beam(r0, &e0, 0.02f + 0.012f * size, 0.0f, bark, 10);
    mdl_beam(r1, &e1, 0.02f + 0.011f * size, 0.0f, bark, 10);
    return;
  }
  float d2 = race_player_dist2(x, z);
  // Full detail within 70 units, less up to 150 and least beyond. Far mode rules out full detail
  // even close by.
  int32_t detail = d2 > 150.0f * 150.0f ? 2 : (d2 > 70.0f * 70.0f || race_far_mode) ? 1 : 0;
  bool low_bits_clear = ((h >> 11) & 3u) == 0;
  // One hash in four takes the rarer species: 1 in place of 0 for variant 0, and 2 in place of 3
  // otherwise.
  int32_t species = variant == 0 ? (low_bits_clear ? 1 : 0) : (low_bits_clear ? 2 : 3);
  race_leaf_tree(x, y, z, size, h, species, detail, nullptr);
}

// Flattened mounds with a rock, bushes and plants according to size. Past 240 units only the
// mounds are drawn.
void race_island(const TrackObject* o) {
  float a = o->size;
  // The hash comes from the position in quarter units, so an island keeps its planting from frame
  // to frame without storing it.
  uint32_t g = hash_cell((uint32_t)math_trunc_int(4.0f * o->x), (uint32_t)math_trunc_int(4.0f * o->z), race_track_hash);
  static const float earth[3] = {0.2f, 0.2f, 0.1f}, grass[3] = {0.1f, 0.17f, 0.06f}, crown[3] = {0.12f, 0.2f, 0.07f};
  mdl_identity();
  mdl_translate(race_origin_x + o->x, 0.0f, race_origin_z + o->z);
  mdl_rotate_y(o->yaw);
  mdl_push();
  mdl_translate(0.0f, -0.4f, 0.0f);
  mdl_scale_y(0.2f);
  mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 1.14f * a, 1.14f * a, 1.4f * a, earth, 3);
  mdl_pop();
  mdl_push();
  mdl_translate(0.0f, -0.4f, 0.0f);
  mdl_scale_y(0.34f);
  mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, a, a, 1.25f * a, grass, 3);
  mdl_pop();
  if (a > 2.4f) {
    mdl_push();
    mdl_translate(0.0f, -0.2f, 0.4f);
    mdl_rotate_y(0.4f);
    mdl_scale_y(0.42f);
    mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.6f * a, 0.6f * a, 0.75f * a, crown, 3);
    mdl_pop();
  }
  if (race_player_dist2(o->x, o->z) > 240.0f * 240.0f) return;
  // race_rock and race_bush take race coordinates, so offsets on the island are turned by its yaw
  // here by hand.
  float sx = math_sin(o->yaw), cz = math_cos(o->yaw);
  if (g & 0x1000u) race_rock(o->x + 0.8f * a * cz, 0.1f, o->z - 0.8f * a * sx, o->yaw, 0.6f, 0.45f, 0.5f, g >> 3, k_stone);
  int32_t bushes = a > 3.5f ? 3 : a > 2.0f ? 1 : 0;
  for (int32_t i = 0; i < bushes; i++) {
    float an = 2.3f * (float)i + (float)(g & 7u);
    float r = (0.45f + 0.2f * (float)(i & 1)) * a;
    float lx = r * math_sin(an), lz = r * math_cos(an) * 1.1f;
    // Follows the dome of the grass mound and sinks the bush 0.05 into it. For a = 4 the first
    // bush has r = 1.8 and stands at about 0.76, the second has r = 2.6 and stands at about 0.58.
    // The lower limit of 0 keeps the root defined.
    float hgt = 0.34f * a * math_sqrt(math_fmax(0.0f, 1.0f - (r * r) / (a * a))) - 0.45f;
    race_bush(o->x + lx * cz + lz * sx, hgt, o->z - lx * sx + lz * cz, 0.8f + 0.4f * (float)bit(g, i + 3), g >> (4 * i));
  }
  int32_t plants = a > 4.2f ? 2 : a > 2.6f ? 1 : 0;
  for (int32_t i = 0; i < plants; i++) {
    float along = i == 0 ? 0.6f : -1.2f;
    uint32_t w = g >> (5 * i);
    float px = o->x + along * sx, pz = o->z + along * cz;
    // Drawn without race_plant, whose clearance test would refuse a plant standing over the
    // course's water. race_plant_scale and the extra tuft therefore don't apply, while the choice
    // of kind is the same and must be kept in step.
    mdl_identity();
    mdl_translate(race_origin_x + px, 0.33f * a - 0.5f, race_origin_z + pz);
    mdl_scale(1.5f + 0.07f * (float)((w >> 9) & 7u));
    int32_t m = (int32_t)(w % 100u);
    int32_t kind = m < race_tree_mix_a ? (m & 1) : m < 100 - race_tree_mix_b ? ((m & 1) | 2) : 4;
    int32_t low = scene_plant_low_detail;
    scene_plant_low_detail = race_player_dist2(px, pz) > 3600.0f ? 1 : 0;
    draw_plant((int32_t)(w & 1023u), (int32_t)((w >> 10) & 1023u), kind);
    scene_plant_low_detail = low;
  }
}

// ---- the rules of one point and side ----

void race_bank_vegetation(int32_t i, int32_t t, int32_t blocked) {
  int32_t n = race_seg_count;
  // The last point is left out because the rules use the stretch between i and i + 1.
  if (i < 0 || i >= n - 1) return;
  uint32_t H = race_track_hash;
  // The sign of t gives the outward direction, and sd the matching side of the bank profile.
  float ft = t > 0 ? 1.0f : -1.0f;
  int32_t sd = t > 0 ? 1 : 0;
  float c = 0.5f * (race_seg_x[i] + race_seg_x[i + 1]), b = 0.5f * (race_seg_z[i] + race_seg_z[i + 1]);
  float dx = race_seg_dir_x[i], dz = race_seg_dir_z[i];
  float W0 = math_fmax(race_seg_half_width[i], race_seg_half_width[i + 1]);
  bool mouth = (race_seg_flags[i] & RSF_MOUTH) != 0;
  // At a mouth everything measured from W moves 30 units further out. The reeds use W0 and stay at
  // the water's edge.
  float W = W0 + (mouth ? 30.0f : 0.0f);
  int32_t k = race_land_kind[i];
  bool V = k != 2 && race_town_row[i] < 80;
  // Land kind 2 and town rows of 80 or more block the side whatever the caller passed. The reverse
  // doesn't hold: edge rocks and far trees test V, so a side blocked only by the caller still gets
  // them.
  if (!V) blocked = 1;
  int32_t zone = race_zone(i);
  // Three hashes with different second keys, so the rules draw on separate bits. Moving a shift or
  // a key replants every course.
  uint32_t h = hash_cell((uint32_t)i, (uint32_t)(t + 5), H);
  uint32_t h2 = hash_cell((uint32_t)i, (uint32_t)t, H);
  uint32_t h3 = hash_cell((uint32_t)i, (uint32_t)(t + 20), H);
  float heading = math_atan2(dx, dz);
  int32_t s = race_view.point;
  // Takes a distance L outward on this side and a distance A along the course, both from the
  // middle of the stretch.
  auto at = [&](float L, float A, float* x, float* z) { race_lateral(c, b, dx, dz, ft * L, A, x, z); };
  float x, z;
  // 1. Edge rock.
  if (!bit(h, 28) && !bit(h, 29) && V) {
    at(W + 0.2f, 1.1f * ((float)((h >> 14) & 3u) - 1.5f), &x, &z);
    // Four sizes, from 1 to 1.75 times the base rock.
    float q = (float)((h >> 4) & 3u);
    float m = 1.0f + 0.25f * q;
    race_rock(x, race_bank_height(i, sd, W + 0.2f) + 0.05f, z, (float)((h >> 8) & 63u) * 0.1f + heading, 0.44f * m,
              0.304f * m, 0.368f * m, h >> 3, k_stone);
  }
  // 2. Two bushes with grass.
  for (int32_t j = 0; j < 2 && !blocked; j++) {
    // Each bush has its own bit, so a side gets none, one or both.
    if (!bit(h, j + 6)) continue;
    float L = W + 2.3f + 0.5f * (float)((h >> (3 * j + 9)) & 7u);
    float A = 1.2f * ((float)((h >> (2 * j + 16)) & 3u) - 1.5f);
    at(L, A, &x, &z);
    // L is measured from this stretch alone; where the course bends back, the spot may lie on
    // another part of the water.
    if (!race_clear_of_course(x, z, 0.5f)) continue;
    float u = (float)bit(h, j + 20);
    float y = race_bank_height(i, sd, L);
    race_bush(x, y, z, 0.65f + 0.52f * u, h >> (3 * j));
    if (bit(h, j + 24)) {
      // The tuft moves along the course by more than the bush's scale and reuses its ground
      // height.
      at(L, A + 0.8f + 0.64f * u, &x, &z);
      grass_tuft(x, y + 0.02f, z, 1.9f, (int32_t)(h & 255u), (int32_t)((h >> 8) & 255u) + j);
    }
  }
  // 3. Plant.
  int32_t wave = math_trunc_int(5.5f * (math_sin(2.0f * ft + 0.09f * (float)i + (float)(H % 7u)) + 1.0f));
  if (!blocked && (zone != 0 || bit(h2, 30)) && (int32_t)(h2 & 15u) < 4 + wave) {
    float L = W + 3.5f + 1.3f * (float)((h2 >> 3) & 15u);
    at(L, 0.6f * ((float)((h2 >> 8) & 7u) - 3.5f), &x, &z);
    race_plant(x, race_bank_height(i, sd, L), z, h2);
  }
  // 4. Far tree.
  if (bit(h2, 12) && !mouth && V && (k != 1 || bit(h2, 28))) {
    // Between 22 and 37 units beyond W, behind the other planting.
    float L = W + 22.0f + (float)((h2 >> 13) & 15u);
    at(L, 0.0f, &x, &z);
    if (race_clear_of_course(x, z, 1.5f)) {
      // Land kind 4 always gets the bare tree. Elsewhere seven hash bits are compared with the
      // mix: with race_tree_mix_a at 40, values from 55 to 127 give variant 1.
      int32_t variant = k == 4 ? 2 : (int32_t)((h2 >> 20) & 127u) >= race_tree_mix_a + 15 ? 1 : 0;
      race_tree(x, race_bank_height(i, sd, L), z, 13.0f + 1.6f * (float)((h2 >> 17) & 3u), h2 >> 5, variant);
    }
  }
  // 5. Reeds.
  if (!blocked && k != 3 && (int32_t)((h2 >> 18) & 7u) < (k == 4 ? 6 : 3)) {
    at(W0 + 0.15f, 0.5f * ((float)((h2 >> 21) & 7u) - 3.5f), &x, &z);
    // The floor of -0.12 keeps the reeds from starting deep under water where the bank falls away.
    race_flowers(x, math_fmax(race_bank_height(i, sd, W0 + 0.15f), -0.12f), z, h2 >> 3);
  }
  // 6. Zone clusters near the player.
  if (!blocked && (zone == 1 || zone == 2) && i < s + 40) {
    int32_t count = zone == 1 ? 2 : 1;
    for (int32_t j = 0; j < count; j++) {
      // In zone 1 the plant passes for two hash values of four and the tree for one; in zone 2 the
      // plant passes for one.
      if ((int32_t)((h3 >> (4 * j)) & 3u) >= (zone == 1 ? 2 - j : 1)) continue;
      float L = W + 7.0f + 9.0f * (float)j + 0.7f * (float)((h3 >> (4 * j + 8)) & 15u);
      at(L, 1.2f * ((float)((h3 >> (2 * j + 16)) & 3u) - 1.5f), &x, &z);
      float y = race_bank_height(i, sd, L);
      // Scales from 0.62 to 1.16. Set only after the skip above, so no path leaves the loop with a
      // changed scale.
      race_plant_scale = 0.62f + 0.18f * (float)((h3 >> (2 * j + 20)) & 3u);
      if (j == 0) {
        // race_plant tests clearance itself, but race_tree doesn't, hence the test on the other
        // branch.
        race_plant(x, y, z, h3);
      } else if (race_clear_of_course(x, z, 1.5f)) {
        race_tree(x, y, z, 11.0f + 1.5f * (float)((h3 >> 26) & 3u), h3 >> 3,
                  (int32_t)((h3 >> 9) & 127u) >= race_tree_mix_a + 15 ? 1 : 0);
      }
      race_plant_scale = 1.0f;
    }
  }
  // 7. Zone-1 bushes.
  if (!blocked && zone == 1 && i < s + 40) {
    for (int32_t j = 0; j < 2; j++) {
      if (!bit(h3, j + 24)) continue;
      float L = W + 5.5f + 3.0f * (float)j + 2.6f * (float)((h3 >> (2 * j + 26)) & 3u);
      // The two bushes stand 0.8 either side of the middle, and the second also starts 3 units
      // further out.
      float A = 1.6f * ((float)j - 0.5f);
      at(L, A, &x, &z);
      if (!race_clear_of_course(x, z, 0.8f)) continue;
      float y = race_bank_height(i, sd, L);
      race_bush(x, y, z, 0.45f + 0.2f * (float)j, h3 >> (5 * j));
      // Only the first, smaller bush gets grass beside it.
      if (j == 0) {
        at(L, A + 1.0f, &x, &z);
        grass_tuft(x, y + 0.02f, z, 1.6f, (int32_t)(h3 & 255u), (int32_t)((h3 >> 8) & 255u));
      }
    }
  }
}

// ---- birds ----

void race_course_birds() {
  // Groups of three ducks that rest on the water and take off as the player comes near. Their
  // flight is worked out from the player's progress, so nothing is stored, and they advance only
  // as the player does.
  int32_t n = race_seg_count, s = race_view.point;
  static const float body[3] = {0.35f, 0.3f, 0.24f}, green[3] = {0.05f, 0.25f, 0.12f};
  static const float brown[3] = {0.3f, 0.2f, 0.12f}, beak[3] = {1.0f, 0.6f, 0.1f};
  for (int32_t i = math_imax(8, s - 6); i < math_imin(n - 8, s + 60); i++) {
    uint32_t f = hash_cell((uint32_t)i, 31u, race_track_hash);
    // One point in 23 on average holds a group, and points with any of the low four flags set are
    // passed over.
    if (f % 23u != 0 || (race_seg_flags[i] & 15u)) continue;
    // Positive once the player is within 22 units of the group's point.
    float g = race_view.progress - (4.0f * (float)i - 22.0f);
    for (int32_t j = 0; j < 3; j++) {
      float height, ahead = 0.0f, spread = 0.0f;
      if (g <= 0.0f) {
        height = 0.02f * math_sin(2.0f * game_time + (float)j);
      } else {
        // At g = 10 the first duck is 1.2 + 3.2 = 4.4 high and 9 units further on, with the third
        // 0.4 lower. Above 30, reached after about 38 units, they are no longer drawn.
        height = 0.012f * g * g + 0.32f * g - 0.2f * (float)j;
        ahead = 0.9f * g;
        spread = ((float)j - 1.0f) * 0.15f * g;
      }
      if (height > 30.0f) continue;
      // The resting places lie within 0.6 of the half-width on either side of the centre line; the
      // spread opens in flight.
      float lat = ((float)((f >> (3 * j + 4)) & 7u) - 3.5f) * 0.17143f * race_seg_half_width[i] + spread;
      float x, z, heading;
      race_track_point(4.0f * (float)i + 1.3f * (float)j + ahead, lat, &x, &z, &heading);
      mdl_identity();
      // Just after take-off the second and third ducks come out below zero, and the clamp holds
      // them at the surface.
      mdl_translate(race_origin_x + x, math_fmax(height, 0.0f), race_origin_z + z);
      mdl_rotate_y(heading);
      mdl_scale(1.7f);
      mdl_ellipsoid_at(0.0f, 0.1f, 0.0f, 0.13f, 0.11f, 0.32f * 0.5f + 0.06f, body, 6);
      mdl_ellipsoid_at(0.0f, 0.24f, 0.17f, 0.07f, 0.07f, 0.08f, bit(f, j) ? green : brown, 6);
      mdl_box_at(0.0f, 0.23f, 0.26f, 0.025f, 0.012f, 0.04f, 0.01f, beak, 6);
      // Resting ducks bob by 0.02 at most, so this shows wings only in flight.
      if (height > 0.05f) {
        for (int32_t sgn = -1; sgn <= 1; sgn += 2) {
          mdl_push();
          mdl_translate(0.1f * (float)sgn, 0.16f, 0.0f);
          mdl_rotate_z((float)sgn * 0.9f * math_sin(17.0f * game_time + 2.0f * (float)j));
          mdl_box_at(0.2f * (float)sgn, 0.0f, 0.0f, 0.2f, 0.015f, 0.1f, 0.01f, body, 6);
          mdl_pop();
        }
      }
    }
  }
}

// Six gulls circling over points ahead of the player. The circles travel with the player's
// progress, while the turning and the wing beat run on game_time.
void race_soaring_birds() {
  int32_t n = race_seg_count;
  static const float white[3] = {0.9f, 0.9f, 0.88f}, grey[3] = {0.55f, 0.57f, 0.6f};
  static const float tips[3] = {0.08f, 0.08f, 0.09f}, beak[3] = {0.9f, 0.68f, 0.15f};
  float glow = mdl_glow;
  mdl_glow = 0.1f;
  for (int32_t i = 0; i < 6; i++) {
    uint32_t f = hash_cell((uint32_t)i, 97u, race_track_hash);
    float e = (f & 0x200u) ? 1.0f : -1.0f;
    // Between 16 and 73 units ahead; a gull whose centre would pass the end of the course is left
    // out.
    float d = race_view.progress + 16.0f + 10.0f * (float)i + (float)(f & 7u);
    if (d > (float)(n - 2) * 4.0f) continue;
    float cx, cz;
    race_track_point(d, 0.0f, &cx, &cz, nullptr);
    float radius = 4.0f + 0.7f * (float)((f >> 4) & 7u);
    float ang = e * (0.32f + 0.06f * (float)((f >> 7) & 3u)) * game_time + 1.7f * (float)i;
    float y = 4.2f + 0.7f * (float)((f >> 10) & 3u) + 0.6f * math_sin(0.7f * game_time + (float)i);
    // Each gull slips in and out of gliding at its own time. Gliding barely moves the wings, and
    // flapping swings them with 0.4 on the inner part. The outer angle is 0.7 of the inner one in
    // both cases.
    bool glide = math_sin(2.1f * (float)i + 0.45f * game_time) > 0.25f;
    float inner = glide ? 0.12f + 0.05f * math_sin(3.0f * game_time + (float)i)
                        : 0.1f + 0.4f * math_sin(2.0f * (float)i + 9.0f * game_time);
    float outer = glide ? 0.084f + 0.035f * math_sin(3.0f * game_time + (float)i)
                        : 0.07f + 0.28f * math_sin(2.0f * (float)i + 9.0f * game_time);
    mdl_identity();
    mdl_translate(race_origin_x + cx + radius * math_sin(ang), y, race_origin_z + cz + radius * math_cos(ang));
    // A quarter turn from the radius faces the gull along its circle, in the direction e gives.
    // The roll below takes its sign from e too, so the lean suits the turn.
    mdl_rotate_y(ang + e * 1.5707964f);
    mdl_rotate_z(-e * 0.28f);
    mdl_scale(1.7f);
    mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.09f, 0.08f, 0.3f, white, 6);
    mdl_box_at(0.0f, 0.02f, 0.32f, 0.02f, 0.015f, 0.05f, 0.01f, beak, 6);
    for (int32_t s = -1; s <= 1; s += 2) {
      mdl_push();
      mdl_rotate_z((float)s * inner);
      mdl_box_at(0.28f * (float)s, 0.0f, 0.0f, 0.28f, 0.012f, 0.1f, 0.01f, grey, 6);
      // Moves to the end of the inner wing, twice its half-length of 0.28, before turning again,
      // so the outer part hinges there and adds its angle to the inner one.
      mdl_translate(0.56f * (float)s, 0.0f, 0.0f);
      mdl_rotate_z((float)s * outer);
      mdl_box_at(0.22f * (float)s, 0.0f, -0.02f, 0.22f, 0.01f, 0.08f, 0.01f, tips, 6);
      mdl_pop();
    }
  }
  // The glow is shared by later models, so the caller's value is put back.
  mdl_glow = glow;
}
