// The factory's furniture as the scene draws it each frame: the props the level generator placed
// (columns, crates, conveyors, tanks, furnaces, the exit machine, consoles, racks, cabinets,
// alcoves and the machines of the room styles), the cargo carts and overhead monorails on the
// links between plan cells, the dormant machines, the route markers of offline levels and the
// traps. The moving parts run on game time; smoke, sparks and the press's blow are started here.
#include "factory/scene.h"

#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "factory/factory.h"
#include "factory/level.h"
#include "factory/run.h"
#include "render/model_kit.h"
#include "scene/unit_draw.h"
#include "sound/sound.h"

// Shared by the pillar body and the ceiling lamp's shade, so a change here recolours both.
static const float METAL[3] = {0.26f, 0.27f, 0.29f};

static void beam(float ax, float ay, float az, float bx, float by, float bz, float w, float shape, const float* rgb,
                 int32_t material) {
  // mdl_beam takes its end point by address, so both ends are built as Vec3 here and callers can
  // pass plain coordinates.
  Vec3 a = {ax, ay, az}, b = {bx, by, bz};
  mdl_beam(a, &b, w, shape, rgb, material);
}

static void model_at(int32_t n, float size, float x, float y, float z) {
  // When the push fails nothing is drawn and no pop follows, which keeps the matrix stack
  // balanced.
  if (!mdl_push()) return;
  mdl_translate(x, y, z);
  fac_draw_compact_model(FAC_MODELS[n], size);
  mdl_pop();
}

// Adds the two axis distances without a square root, so draw ranges are diamonds rather than
// circles: a prop 30 away in x and 40 in z counts as 70, not 50. The result is never below the
// straight-line distance.
static float manhattan(float x, float z) { return math_fabs(x - fac_player_x) + math_fabs(z - fac_player_z); }

// ---- props ----

static void draw_rubble(const FacProp* p, float L) {
  // The seed comes from the prop's own x, so it is the same every frame. It is a global of the
  // model kit and must go back to 0 before other props draw.
  mdl_seed = p->x;
  fac_emit_coded_box(0.0f, 0.06f, 0.0f, 1.1f * L, 0.06f, 0.9f * L, p->kind == 10 ? 0x4a : 0x41);
  fac_emit_coded_box(0.4f * L, 0.1f, 0.3f * L, 0.5f * L, 0.08f, 0.2f * L, p->kind == 2 ? 0x14f : 0x4a);
  mdl_seed = 0.0f;
}

static void draw_pillar(float L) {
  // Box sizes are half extents: a centre at L / 2 with half height L / 2 fills the pillar from the
  // floor to its full height L.
  mdl_box_at(0.0f, L / 2.0f, 0.0f, 0.55f, L / 2.0f, 0.55f, 0.5f, METAL, 16);
  fac_emit_coded_box(0.58f, L / 2.0f, 0.0f, 0.06f, L / 2.0f, 0.1f, 0x81);
  fac_emit_coded_box(0.0f, L / 2.0f, 0.58f, 0.1f, L / 2.0f, 0.06f, 0x81);
  fac_emit_coded_box(0.0f, 0.3f, 0.0f, 0.75f, 0.3f, 0.75f, 0x81);
  fac_emit_coded_box(0.0f, L - 0.3f, 0.0f, 0.75f, 0.3f, 0.75f, 0x81);
  const float band[3] = {1.0f, 0.72f, 0.42f};
  mdl_box_at(0.0f, L / 3.0f, 0.0f, 0.62f, 0.1f, 0.62f, 0.1f, band, 5);
  mdl_box_at(0.0f, 2.0f * L / 3.0f, 0.0f, 0.62f, 0.1f, 0.62f, 0.1f, band, 5);
}

static void draw_crates(const FacProp* p, float L) {
  // The collision box's top decides how many crates are stacked, so the drawing follows what the
  // player bumps into. Without a valid box the height of one crate, 2L, is assumed.
  float top = p->box >= 0 && p->box < fac_box_count ? fac_boxes[p->box].top : 2.0f * L;
  // Rounds to whole crates of height 2L: top 2.4 with L 0.6 gives 2.4 / 1.2 + 0.5 = 2.5, truncated
  // to 2, centred at 0.6 and 1.8. The test on L avoids a division by zero.
  int32_t n = L > 0.0f ? math_trunc_int(top / (2.0f * L) + 0.5f) : 0;
  mdl_seed = p->x;
  for (int32_t k = 0; k < n; k++)
    fac_emit_coded_box(0.0f, (float)(2 * k + 1) * L, 0.0f, L, L, L, k % 2 == 0 ? 0x6e : 0x64);
  fac_emit_coded_box(0.0f, 0.04f, 0.0f, L + 0.08f, 0.04f, L + 0.08f, 0x14f);
  mdl_seed = 0.0f;
}

static void draw_conveyor(float L, float t) {
  // Two belt halves leave a gap from -1.6 to 1.6 in the middle. With L = 5, half is 1.7 and the
  // centres lie at 3.3 either side, so each half covers 1.6 to 5.
  float half = (L - 1.6f) / 2.0f;
  for (int32_t s = -1; s <= 1; s += 2) {
    float bx = (float)s * (half + 1.6f);
    fac_emit_coded_box(bx, 0.5f, 0.0f, half, 0.08f, 0.42f, 0xc1);
    fac_emit_coded_box(bx, 0.9f, -0.48f, half, 0.05f, 0.03f, 0x82);
  }
  // Legs stand every 0.5 along the belt, left out where the gap is.
  for (float q = 0.25f - L; q < L; q += 0.5f)
    if (math_fabs(q) > 1.6f) fac_emit_coded_box(q, 0.35f, 0.0f, 0.05f, 0.35f, 0.38f, 0x80);
  // The loop below takes a remainder by 2L, which needs a positive length.
  if (L <= 0.0f) return;
  for (int32_t k = 0; k < 4; k++) {
    // Four loads share a loop of length 2L, half an L apart, moving at 0.25 units per second and
    // wrapping from +L back to -L. With L = 5 at t = 0 they are at -5, -2.5, 0 and 2.5.
    float p = math_fmod(0.25f * t + 0.5f * L * (float)k, 2.0f * L) - L;
    // A load within 1.7 of the centre is not drawn, so it disappears at one edge of the gap and
    // shows again at the other.
    if (math_fabs(p) >= 1.7f) model_at(2, 1.0f, p, 0.62f, 0.0f);
  }
}

static void draw_tank(int32_t v, float t) {
  const float body[3] = {0.18f, 0.2f, 0.22f};
  mdl_box_at(0.0f, 1.55f, 0.0f, 0.7f, 1.5f, 0.7f, 0.65f, body, 4);
  // The ring number and the variant shift the phase, so the rings pulse one after another and
  // tanks of different variants differ. The glow stays between 0.8 and 3.2.
  for (int32_t j = 0; j < 3; j++)
    mdl_glow_box_at(0.0f, 0.8f + 0.7f * (float)j, 0.0f, 0.72f, 0.04f, 0.72f, 0.3f, 1.0f, 0.85f,
                    2.0f + 1.2f * math_sin(3.0f * t + (float)j + (float)v));
  fac_emit_coded_box(0.0f, 3.2f, 0.0f, 0.3f, 0.12f, 0.3f, 0x80);
  beam(0.0f, 3.3f, 0.0f, 0.0f, 7.0f, 0.0f, 0.08f, 0.0f, FAC_PALETTE[1], 4);
}

static void draw_furnace(const FacProp* p, float t) {
  fac_draw_compact_model(FAC_MODELS[4], 1.0f);
  mdl_glow_box_at(0.81f, 0.65f, 0.0f, 0.02f, 0.35f, 0.5f, 1.0f, 0.35f, 0.05f, 4.0f + 1.5f * math_sin(9.0f * t));
  // Particles take world positions and ignore the model matrix, so the side of the mouth is chosen
  // from the yaw by hand. The chance is rolled per drawn frame: at 60 frames per second 0.05 gives
  // about three bursts a second.
  if (rng_next() < 0.05f) fac_particle_burst(12, p->yaw == 0.0f ? p->x + 0.9f : p->x - 0.9f, 1.1f, p->z);
}

static void draw_exit_machine(const FacProp* p, float L, float t) {
  float x = p->x;
  // Everything after this is in model units; L = 1.5 gives scale 1.
  mdl_scale(2.0f * L / 3.0f);
  fac_draw_compact_model(FAC_MODELS[0], 1.0f);
  // A machine with a non-zero variant shows just its first model, without lamp or sparks, as long
  // as fac_boss_slot holds anything but -1.
  if (p->variant != 0 && fac_boss_slot != -1) return;
  fac_draw_compact_model(FAC_MODELS[1], 1.0f);
  mdl_glow_box_at(0.0f, 2.4f, 0.19f, 0.1f, 0.025f, 0.006f, 1.0f, 0.15f, 0.05f, 3.0f + 2.0f * math_sin(2.0f * t));
  // The product of two sines of different speeds passes 0.55 at uneven moments, which gives an
  // irregular flicker without random numbers. Adding x keeps machines at different places out of
  // step.
  if (math_sin(3.7f * x + 23.0f * t) * math_sin(7.1f * t + x) > 0.55f) {
    mdl_glow_box_at(0.4f * math_sin(5.0f * t), 2.1f, 0.3f, 0.06f, 0.06f, 0.06f, 0.7f, 0.85f, 1.0f, 12.0f);
    // The burst needs world units, so the glow box's local offsets are multiplied by the scale
    // 2L/3: 0.4 becomes 0.2667L, 2.1 becomes 1.4L and 0.3 becomes 0.2L.
    if (rng_next() < 0.5f) fac_particle_burst(11, x + 0.2667f * L * math_sin(5.0f * t), 1.4f * L, p->z + 0.2f * L);
  }
}

static void draw_console(int32_t v, float t) {
  float fv = (float)v;
  fac_emit_coded_box(0.0f, 0.3f, 0.0f, 0.35f, 0.3f, 0.35f, 0x62);
  // The base box above is already drawn and stays still; the arm and head that follow swing up to
  // 0.6 radians each way.
  mdl_rotate_y(0.6f * math_sin(0.7f * t + fv));
  // The arm's reach, 1.5 to 1.9, is used both as the upper beam's end and as the head's position,
  // so the two stay joined.
  float tz = 1.7f + 0.2f * math_sin(t + fv);
  beam(0.0f, 0.6f, 0.0f, 0.0f, 2.4f, 0.4f, 0.14f, -0.2f, FAC_PALETTE[2], 4);
  beam(0.0f, 2.4f, 0.4f, 0.0f, 2.9f, tz, 0.1f, -0.2f, FAC_PALETTE[2], 4);
  mdl_translate(0.0f, 2.9f, tz);
  fac_emit_coded_box(0.0f, -0.15f, 0.0f, 0.12f, 0.15f, 0.12f, 0x81);
  mdl_glow_box_at(0.0f, -0.33f, 0.0f, 0.03f, 0.03f, 0.03f, 0.5f, 0.8f, 1.0f,
                  math_sin(9.0f * t + 2.0f * fv) > 0.7f ? 6.0f : 0.0f);
}

static void draw_lift_shaft() {
  for (int32_t sx = -1; sx <= 1; sx += 2)
    for (int32_t sz = -1; sz <= 1; sz += 2)
      beam(1.7f * (float)sx, 0.0f, 1.7f * (float)sz, 1.7f * (float)sx, 12.0f, 1.7f * (float)sz, 0.06f, 0.0f,
           FAC_PALETTE[0], 4);
  fac_emit_coded_box(0.0f, 0.05f, 0.0f, 1.6f, 0.05f, 1.6f, 0x62);
  for (int32_t s = -1; s <= 1; s += 2) beam(0.4f * (float)s, 4.2f, 0.0f, 0.4f * (float)s, 12.0f, 0.0f, 0.02f, 0.0f, FAC_PALETTE[1], 4);
  fac_emit_coded_box(0.0f, 4.2f, 0.0f, 0.9f, 0.06f, 0.9f, 0x80);
}

static void draw_barrel() {
  const float red[3] = {0.42f, 0.08f, 0.05f};
  mdl_box_at(0.0f, 0.52f, 0.0f, 0.3f, 0.52f, 0.3f, 0.29f, red, 4);
  fac_draw_compact_model(FAC_MODELS[5], 1.0f);
}

static void draw_crane(int32_t v, float L, float t) {
  float fv = (float)v, H = L - 1.2f;
  // The bridge runs up to 11 units either way, inside rails that reach 14, so it does not leave
  // them.
  float bz = 11.0f * math_sin(0.12f * t + 2.3f * fv);
  for (int32_t s = -1; s <= 1; s += 2) fac_emit_coded_box(14.0f * (float)s, H, 0.0f, 0.2f, 0.2f, 14.0f, 0x80);
  fac_emit_coded_box(0.0f, L - 1.4f, bz, 14.0f, 0.25f, 0.3f, 0x62);
  // From here on coordinates are relative to the trolley. Its own travel of 9 stays within the
  // bridge's half length of 14.
  mdl_translate(9.0f * math_sin(0.21f * t + fv), L - 1.8f, bz);
  fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.5f, 0.25f, 0.5f, 0x80);
  mdl_glow_box_at(0.0f, -0.3f, 0.51f, 0.05f, 0.05f, 0.01f, 1.0f, 0.55f, 0.1f, math_sin(3.0f * t + fv) > 0.0f ? 4.0f : 0.5f);
  // One sway value moves both the cable's lower end and the hanging model, so the load stays on
  // its cable.
  float w = math_sin(0.8f * t + fv);
  beam(0.0f, -0.2f, 0.0f, 0.12f * w, -5.0f, 0.06f * w, 0.02f, 0.0f, FAC_PALETTE[1], 4);
  model_at(3, 1.0f, 0.12f * w, -5.3f, 0.06f * w);
}

static void draw_hot_floor(int32_t v, float L, float t) {
  fac_emit_coded_box(0.0f, 0.02f, 0.0f, L, 0.04f, 0.75f, 0x8b);
  for (int32_t s = -1; s <= 1; s += 2) fac_emit_coded_box(0.0f, 0.12f, 0.72f * (float)s, L, 0.12f, 0.06f, 0x81);
  // Plates of half length 0.42 sit 0.8 apart and overlap slightly, leaving no dark seams. The
  // brightness is a wave over q and t that runs along the strip; its two sines together swing by
  // 2.0 around 2.2, so it stays positive.
  for (float q = 0.4f - L; q < L; q += 0.8f)
    mdl_glow_box_at(q, 0.06f, 0.0f, 0.42f, 0.02f, 0.62f, 1.0f, 0.38f + 0.1f * math_sin(q + t), 0.05f,
                    2.2f + 1.4f * math_sin(2.3f * q - 3.2f * t) + 0.6f * math_sin(1.7f * t + 5.1f * q));
  // Five slabs spaced 0.4L apart exactly fill the loop of length 2L, so their spacing holds across
  // the wrap. A zero L would make the remainder's divisor zero.
  if (L > 0.0f) {
    for (int32_t k = 0; k < 5; k++) {
      float fk = (float)k;
      fac_emit_coded_box(math_fmod(0.9f * t + 0.4f * fk * L, 2.0f * L) - L, 0.085f, 0.3f * math_sin(2.1f * fk), 0.18f,
                         0.015f, 0.12f, 0x4b);
    }
  }
  if (v != 0) return;
  // The exit strip's furnace block overhead with its lamp and the chute down to the strip.
  fac_emit_coded_box(-L - 0.6f, 7.0f, 0.0f, 0.9f, 0.9f, 0.9f, 0x41);
  mdl_glow_box_at(-L - 0.1f, 6.3f, 0.0f, 0.06f, 0.05f, 0.06f, 1.0f, 0.5f, 0.1f, 4.0f);
  beam(-L, 6.2f, 0.0f, 0.06f - L, 0.1f, 0.0f, 0.12f, -0.5f, FAC_PALETTE[8], 5);
}

static void draw_ceiling_lamp(float L) {
  // Height at which the lamp hangs under a ceiling of height L: 6 for L = 10, capped at 7.5 from L
  // = 12.5 on, and 9 for ceilings above 20.
  float I = L > 20.0f ? 9.0f : math_fmin(7.5f, 0.6f * L);
  beam(0.0f, L, 0.0f, 0.0f, I + 0.2f, 0.0f, 0.04f, 0.0f, FAC_PALETTE[1], 4);
  if (mdl_push()) {
    mdl_translate(0.0f, I + 0.35f, 0.0f);
    mdl_scale(1.5f);
    // mdl_shape is global kit state, so it is put back to 0 before the glow box below is drawn.
    mdl_shape = -0.5f;
    mdl_box(0.55f, 0.22f, 0.55f, 0.2f, METAL[0], METAL[1], METAL[2], 4);
    mdl_shape = 0.0f;
    mdl_pop();
  }
  mdl_glow_box_at(0.0f, I + 0.12f, 0.0f, 0.62f, 0.02f, 0.62f, 1.0f, 0.85f, 0.65f, 5.0f);
}

static void draw_rack(const FacProp* p) {
  int32_t v = p->variant;
  fac_draw_compact_model(FAC_MODELS[6], 2.0f);
  for (int32_t j = 0; j < 6; j++) {
    // Empties one whole column: 7j leaves the same remainder by 3 as j, and j and j + 3 share a
    // column. With x = 4 and variant 0, slots 2 and 5 are skipped. The choice rests on position
    // and variant, so it is the same every frame.
    if ((7 * j + math_trunc_int(p->x) + v) % 3 == 0) continue;
    // j % 3 picks the column and j / 3 the shelf.
    fac_emit_coded_box(0.95f * (float)(j % 3 - 1), 1.85f + 1.65f * (float)(j / 3), 0.0f, 0.35f, 0.3f, 0.4f,
                       (j + v) % 2 == 0 ? 0x80 : 0x6e);
  }
}

static void draw_cabinet_lights(float x, float t) {
  fac_draw_compact_model(FAC_MODELS[7], 1.0f);
  for (int32_t j = 0; j < 8; j++) {
    float fj = (float)j;
    // Each lamp blinks at its own rate, from 5 to 12 radians per second, so the panel does not
    // flash as one; x sets cabinets apart.
    float glow = math_sin((fj + 5.0f) * t + x + fj) > 0.0f ? 4.0f : 0.3f;
    mdl_glow_box_at(0.2f * (float)(j % 4) - 0.3f, 0.6f + 1.1f * (float)(j / 4) + 0.3f * (float)(j % 2), 0.42f, 0.04f,
                    0.03f, 0.006f, j % 2 == 0 ? 1.0f : 0.2f, 1.0f, 0.3f, glow);
  }
}

static void draw_cabinet_screen(float x, float t) {
  fac_draw_compact_model(FAC_MODELS[8], 1.0f);
  // Moving first and tilting second makes the panel and its screen turn together about the panel's
  // centre.
  mdl_translate(0.0f, 1.25f, 0.2f);
  mdl_rotate_x(-0.6f);
  fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.55f, 0.01f, 0.3f, 0x10d);
  mdl_glow_box_at(0.0f, 0.012f, 0.0f, 0.5f, 0.003f, 0.26f, 0.2f, 0.75f, 1.0f, 0.7f + 0.2f * math_sin(t + x));
}

static void draw_alcove(int32_t v, float x, float t) {
  fac_draw_compact_model(FAC_MODELS[9], 1.0f);
  // The variant is the index of the dormant machine that belongs to this alcove; it is checked
  // against the array size before the lookup. A woken machine turns the light from a slow blue
  // pulse to a blinking red.
  if (v < FAC_DORMANT_MAX && fac_dormant_woken[v])
    mdl_glow_box_at(0.0f, 3.05f, 0.1f, 0.55f, 0.03f, 0.3f, 1.0f, 0.12f, 0.06f, math_sin(6.0f * t) > 0.0f ? 4.0f : 1.5f);
  else
    mdl_glow_box_at(0.0f, 3.05f, 0.1f, 0.55f, 0.03f, 0.3f, 0.3f, 0.6f, 1.0f, 2.5f + 0.8f * math_sin(1.3f * t + x));
  beam(0.0f, 2.3f, 0.45f, 0.0f, 3.0f, 0.3f, 0.03f, 0.0f, FAC_PALETTE[1], 4);
}

static void draw_press(const FacProp* p, float t) {
  fac_draw_compact_model(FAC_MODELS[10], 2.0f);
  // Phase 0 to 1 of a stroke lasting 1 / 0.7, about 1.43 seconds; the variant staggers the
  // presses.
  float ph = math_fmod(0.7f * t + 0.37f * (float)p->variant, 1.0f);
  // The head falls from 2.4 to 1.3 in the first 0.12 of the cycle (9.166668 * 0.12 = 1.1) and
  // climbs back over the other 0.88 (1.25 * 0.88 = 1.1). Both pieces meet at either end; change
  // one slope and the head jumps.
  float r = ph < 0.12f ? 2.4f - 9.166668f * ph : 1.3f + 1.25f * (ph - 0.12f);
  fac_emit_coded_box(0.0f, r + 0.6f, 0.0f, 0.7f, 0.3f, 0.55f, 0x62);
  beam(0.0f, r + 0.9f, 0.0f, 0.0f, 3.1f, 0.0f, 0.14f, 0.0f, FAC_PALETTE[0], 16);
  // A narrow window around 0.12, the lowest point of the stroke, about 29 ms long.
  if (ph > 0.11f && ph < 0.13f) {
    // The blow: sparks and the thump, quieter with distance.
    fac_particle_burst(11, p->x, 1.2f, p->z);
    // snd_gain applies to voices started after it is set, so the old value is kept and restored to
    // leave other sounds at their own volume.
    float gain = snd_gain;
    snd_gain = 0.7f * fac_sound_falloff(p->x, p->z);
    snd_voice_start(WAVEFORM_SINE, 70.0f, 35.0f, 0.25f, 0.4f, 0.0f, 0.0f, 0.0f);
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.12f, 0.3f, 1400.0f, 300.0f, 0.0f);
    snd_gain = gain;
  }
}

static void draw_tube_machine(int32_t v, float t) {
  fac_draw_compact_model(FAC_MODELS[11], 2.0f);
  for (int32_t j = 0; j < 3; j++) {
    float x = 0.6f * (float)j - 0.6f;
    beam(x, 2.5f, 0.0f, x, 3.2f, 0.0f, 0.09f, 0.0f, FAC_PALETTE[12], 4);
    mdl_glow_box_at(x, 1.4f, 0.95f, 0.12f, 0.5f, 0.02f, 0.3f, 0.7f, 1.0f, 1.2f + 0.6f * math_sin(2.0f * t + (float)j + (float)v));
  }
}

static void draw_hot_plate_machine(const FacProp* p, float t) {
  fac_draw_compact_model(FAC_MODELS[12], 2.0f);
  mdl_glow_box_at(0.0f, 1.62f, 0.0f, 0.78f, 0.03f, 0.78f, 1.0f, 0.45f, 0.08f, 3.0f + 0.8f * math_sin(1.5f * t + (float)p->variant));
  if (rng_next() < 0.04f) fac_particle_burst(12, p->x, 1.8f, p->z);
}

static void draw_prop(const FacProp* p, float t) {
  float L = p->scale;
  int32_t v = p->variant;
  // A prop whose collision box has no hit points left is drawn as rubble, whatever its kind. A box
  // index out of range means there is nothing to destroy, and the prop keeps its normal look.
  if (p->box >= 0 && p->box < fac_box_count && fac_boxes[p->box].hp <= 0.0f) {
    draw_rubble(p, L);
    return;
  }
  switch (p->kind) {
    case 0: draw_pillar(L); break;
    case 2: draw_crates(p, L); break;
    case 3: draw_conveyor(L, t); break;
    case 5: draw_tank(v, t); break;
    case 6: draw_furnace(p, t); break;
    case 7: draw_exit_machine(p, L, t); break;
    case 8: draw_console(v, t); break;
    case 9: draw_lift_shaft(); break;
    case 10: draw_barrel(); break;
    case 11: draw_crane(v, L, t); break;
    case 12: draw_hot_floor(v, L, t); break;
    case 13: draw_ceiling_lamp(L); break;
    case 14: draw_rack(p); break;
    case 15: draw_cabinet_lights(p->x, t); break;
    case 16: draw_cabinet_screen(p->x, t); break;
    case 17: draw_alcove(v, p->x, t); break;
    case 19: draw_press(p, t); break;
    case 20: draw_tube_machine(v, t); break;
    case 21: draw_hot_plate_machine(p, t); break;
    default: break;
  }
}

void fac_draw_props() {
  float t = game_time;
  for (int32_t i = 0; i < fac_prop_count && i < FAC_PROPS_MAX; i++) {
    const FacProp* p = &fac_props[i];
    if (manhattan(p->x, p->z) > FAC_PROP_RANGE) continue;
    // Several prop functions move or turn the matrix without undoing it, so each prop must start
    // from identity. They all draw in local space, with the floor at y = 0.
    mdl_identity();
    mdl_translate(p->x, 0.0f, p->z);
    mdl_rotate_y(p->yaw);
    draw_prop(p, t);
    mdl_shape = 0.0f;
  }
  mdl_identity();
  mdl_seed = 0.0f;
}

// ---- the links: carts, dormant machines, monorails and route markers ----

void fac_cart_place(int32_t link, float half_length, float t, float* s, int32_t* back) {
  float h = half_length;
  // A link without length would make the remainder's divisor zero, so the cart rests at the start.
  if (h <= 0.0f) {
    *s = 0.0f;
    *back = 0;
    return;
  }
  // A there-and-back path as a pure function of time: no state is stored, and equal arguments give
  // equal places. One round trip is 4h at 1.6 units per second. With h = 10, u = 25 is past 20, so
  // the cart is on its way back at s = 40 - 25 = 15. The link number staggers the carts.
  float u = math_fmod(1.6f * t + 9.1f * (float)link, 4.0f * h);
  *back = u > 2.0f * h;
  *s = *back ? 4.0f * h - u : u;
}

static void draw_carts(float t) {
  for (int32_t i = 0; i < fac_link_count && i < FAC_LINKS_MAX; i++) {
    const FacLink* k = &fac_links[i];
    if (manhattan(k->x, k->z) > FAC_CART_RANGE || k->half_length <= 0.0f) continue;
    float s;
    int32_t back;
    fac_cart_place(i, k->half_length, t, &s, &back);
    mdl_identity();
    mdl_translate(k->x, 0.0f, k->z);
    // Links are modelled along local x; those that run along z get a quarter turn, and the offsets
    // below then work for both.
    if (!k->along_x) mdl_rotate_y(MATH_HALF_PI);
    // s counts from one end of the link, so half the length is taken off to measure from its
    // centre. The cart keeps 1.5 to one side.
    mdl_translate(s - k->half_length, 0.0f, 1.5f);
    // Turning after the move spins the cart on the spot to face its way back.
    if (back) mdl_rotate_y(MATH_PI);
    fac_draw_compact_model(FAC_MODELS[13], 1.0f);
    mdl_glow_box_at(0.0f, 0.62f, 0.0f, 0.06f, 0.04f, 0.06f, 1.0f, 0.6f, 0.1f,
                    math_sin(8.0f * t + (float)i) > 0.0f ? 6.0f : 0.5f);
  }
}

static void draw_dormant() {
  for (int32_t i = 0; i < fac_dormant_count && i < FAC_DORMANT_MAX; i++) {
    // The same woken flag that turns the alcove's light red removes the sleeping machine from this
    // pass.
    if (fac_dormant_woken[i] || manhattan(fac_dormant[i].pos_x, fac_dormant[i].pos_z) > FAC_LAMP_RANGE) continue;
    mdl_identity();
    draw_unit(&fac_dormant[i]);
  }
}

static void draw_monorails(float t) {
  for (int32_t i = 0; i < fac_link_count && i < FAC_LINKS_MAX; i++) {
    const FacLink* k = &fac_links[i];
    float h = k->half_length;
    if (manhattan(k->x, k->z) > FAC_MONORAIL_RANGE || h <= 0.0f) continue;
    mdl_identity();
    mdl_translate(k->x, 6.3f, k->z);
    if (!k->along_x) mdl_rotate_y(MATH_HALF_PI);
    fac_emit_coded_box(0.0f, 0.0f, 0.0f, h, 0.09f, 0.14f, 0x200);
    for (float q = 2.0f - h; q < h; q += 5.0f) fac_emit_coded_box(q, 0.35f, 0.0f, 0.06f, 0.3f, 0.06f, 0x81);
    for (int32_t n = 0; n < 2; n++) {
      // Same there-and-back motion as the carts, at 2.2 units per second, with the second trolley
      // a quarter of the loop ahead. For link 0 with h = 10 at t = 0, they stand at s = 0 and s =
      // 10.
      float u = math_fmod((float)n * h + 2.2f * t + 3.7f * (float)i, 4.0f * h);
      float s = u < 2.0f * h ? u : 4.0f * h - u;
      if (!mdl_push()) continue;
      mdl_translate(s - h, -0.2f, 0.0f);
      fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.45f, 0.14f, 0.24f, 0x62);
      mdl_glow_box_at(0.46f, 0.0f, 0.0f, 0.01f, 0.05f, 0.05f, 1.0f, 0.5f, 0.1f, math_sin(6.0f * t + (float)i) > 0.0f ? 5.0f : 1.0f);
      beam(0.0f, -0.1f, 0.0f, 0.0f, -1.1f, 0.0f, 0.02f, 0.0f, FAC_PALETTE[1], 4);
      model_at(3, 0.7f, 0.0f, -1.4f, 0.0f);
      mdl_pop();
    }
  }
}

// The three tables share one index: 0 and 1 are the x directions, 2 and 3 the z directions.
// fac_route_marker_dir relies on this split, and MARK_ANGLE turns local +z to the matching
// direction.
static const int32_t MARK_DX[4] = {1, -1, 0, 0};
static const int32_t MARK_DZ[4] = {0, 0, 1, -1};
static const float MARK_ANGLE[4] = {MATH_HALF_PI, -MATH_HALF_PI, 0.0f, MATH_PI};

static int32_t walk_value(int32_t x, int32_t z) {
  // Cells outside the grid read as 0, so callers can ask about neighbours at the edge.
  return x < 0 || z < 0 || x >= FAC_GRID || z >= FAC_GRID ? 0 : fac_walk_grid[z * FAC_GRID + x];
}

// Returns the MARK table index of the neighbour nearest the exit, or -1 where no marker belongs.
// Markers go on room centres and on every second cell of straight corridors; room_centre is
// written in either case.
int32_t fac_route_marker_dir(int32_t x, int32_t z, int32_t* room_centre) {
  *room_centre = 0;
  if (!fac_cell_walkable(x, z)) return -1;
  int32_t d = fac_exit_dist[z * FAC_GRID + x];
  // At distance 0 there is no nearer cell to point to; values above 254 get no marker either.
  if (d < 1 || d > 254) return -1;
  int32_t room = fac_room_grid[z * FAC_GRID + x];
  int32_t first = 0, last = 3;
  // The room grid stores room numbers from 1, with 0 for no room, hence the - 1 on the array.
  if (room > 0 && room <= FAC_ROOMS && fac_rooms[room - 1].cx == x && fac_rooms[room - 1].cz == z) {
    *room_centre = 1;
  } else if (room != 0 || (x + z) % 2 != 0) {
    return -1;
  } else if (walk_value(x - 1, z) == 1 && walk_value(x + 1, z) == 1 && !fac_cell_walkable(x, z - 2) &&
             !fac_cell_walkable(x, z + 2)) {
    // Testing two cells to each side accepts corridors up to three cells wide but marks just their
    // middle row, and rejects junctions that open sideways. The search is then limited to the two
    // x directions.
    last = 1;  // a straight corridor along x
  } else if (walk_value(x, z - 1) == 1 && walk_value(x, z + 1) == 1 && !fac_cell_walkable(x - 2, z) &&
             !fac_cell_walkable(x + 2, z)) {
    first = 2;  // along z
  } else {
    return -1;
  }
  // Starting from the cell's own distance means a neighbour must be strictly nearer to be chosen;
  // on a tie the earlier direction wins. From 12 with neighbours at 13 and 11, the one at 11 is
  // taken.
  int32_t best = d, dir = -1;
  for (int32_t k = first; k <= last; k++) {
    int32_t nx = x + MARK_DX[k], nz = z + MARK_DZ[k];
    if (!fac_cell_walkable(nx, nz)) continue;
    int32_t nd = fac_exit_dist[nz * FAC_GRID + nx];
    if (nd < best) {
      best = nd;
      dir = k;
    }
  }
  return dir;
}

static void draw_route_markers(float t) {
  if (fac_variant < 2) return;  // online and co-operative levels show no way
  int32_t x0, x1, z0, z1;
  int32_t px = fac_walk_cell(fac_player_x), pz = fac_walk_cell(fac_player_z);
  // The scan is clamped to 1 and FAC_GRID - 2, leaving out the outermost cells so direct
  // neighbours stay inside the grid.
  x0 = math_imax(1, px - FAC_MARKER_RANGE_CELLS);
  x1 = math_imin(FAC_GRID - 2, px + FAC_MARKER_RANGE_CELLS);
  z0 = math_imax(1, pz - FAC_MARKER_RANGE_CELLS);
  z1 = math_imin(FAC_GRID - 2, pz + FAC_MARKER_RANGE_CELLS);
  for (int32_t z = z0; z <= z1; z++) {
    for (int32_t x = x0; x <= x1; x++) {
      int32_t centre;
      int32_t dir = fac_route_marker_dir(x, z, &centre);
      if (dir < 0) continue;
      float d = (float)fac_exit_dist[z * FAC_GRID + x];
      // The distance shifts the phase, so the glow passes along the route as a wave instead of all
      // markers pulsing together.
      float p = math_sin(3.0f * t - 0.8f * d);
      float wx = fac_cell_to_world(x), wz = fac_cell_to_world(z);
      mdl_identity();
      mdl_translate(wx, 0.03f, wz);
      mdl_rotate_y(MARK_ANGLE[dir]);
      mdl_scale(centre ? 2.2f : 1.0f);
      // Two strokes, set apart and turned against each other, meet at the front to form an arrow
      // head along local +z.
      for (int32_t b = -1; b <= 1; b += 2) {
        if (!mdl_push()) continue;
        mdl_translate(0.28f * (float)b, 0.0f, 0.0f);
        mdl_rotate_y(-0.75f * (float)b);
        mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.06f, 0.008f, 0.42f, 0.25f, 1.0f, 0.45f, centre ? p + 1.5f : 1.08f + 0.72f * p);
        mdl_pop();
      }
      if (!centre) continue;
      // A sign over the room's door the way leads through.
      const FacRoom* r = &fac_rooms[fac_room_grid[z * FAC_GRID + x] - 1];
      int32_t dx = MARK_DX[dir], dz = MARK_DZ[dir];
      // Ceiling of the first cell past the room's edge on the way out; hx and hz are half sizes in
      // cells.
      float beyond = fac_ceiling_at(x + (r->hx + 1) * dx, z + (r->hz + 1) * dz);
      // The sign hangs 0.8 above that ceiling but at least 0.6 below the room's own. With 4
      // beyond, a room of height 10 gives 4.8 and one of height 5 gives 4.4.
      float y = math_fmin(beyond + 0.8f, r->height - 0.6f);
      mdl_identity();
      // One of dx and dz is zero, so the sign moves from the centre along a single axis: a half
      // size of 3 cells puts it 8.65 away.
      mdl_translate(wx + (2.5f * (float)r->hx + 1.15f) * (float)dx, y, wz + (2.5f * (float)r->hz + 1.15f) * (float)dz);
      // The extra half turn faces the sign back into the room, with its glowing bars just in front
      // of the board.
      mdl_rotate_y(MARK_ANGLE[dir] + MATH_PI);
      fac_emit_coded_box(0.0f, 0.0f, 0.0f, 1.4f, 0.45f, 0.06f, 0x8d);
      for (int32_t b = -1; b <= 1; b += 2) {
        if (!mdl_push()) continue;
        mdl_translate(0.25f * (float)b, 0.0f, 0.07f);
        mdl_rotate_z(0.75f * (float)b);
        mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.3f, 0.06f, 0.01f, 0.25f, 1.0f, 0.45f, p + 1.5f);
        mdl_pop();
      }
    }
  }
}

void fac_draw_links() {
  float t = game_time;
  draw_carts(t);
  draw_dormant();
  draw_monorails(t);
  draw_route_markers(t);
  mdl_identity();
}

// ---- traps ----

void fac_crusher_state(float u, float* closed, float* drop, float* depth) {
  // Expects u from 0 to 7: open until 4.2, closing for 0.6 s, shut for 1.5 s, opening for 0.7 s.
  // The slopes make neighbouring pieces meet, and depth is half of drop throughout. At u = 4.5
  // closed is 0.5, drop 3.5 and depth 1.75.
  if (u < 4.2f) {
    *closed = *drop = *depth = 0.0f;
  } else if (u < 4.8f) {
    *closed = (u - 4.2f) * 1.666667f;
    *drop = (u - 4.2f) * 11.66667f;
    *depth = (u - 4.2f) * 5.833333f;
  } else if (u < 6.3f) {
    *closed = 1.0f;
    *drop = 7.0f;
    *depth = 3.5f;
  } else {
    *closed = 1.0f - 1.428571f * (u - 6.3f);
    *drop = 7.0f - 10.0f * (u - 6.3f);
    *depth = 3.5f - 5.0f * (u - 6.3f);
  }
}

static void draw_jets(const FacTrap* r, float t) {
  static const float TURN[4] = {0.0f, MATH_PI, -MATH_HALF_PI, MATH_HALF_PI};
  // A param past the table falls back to the first direction.
  int32_t param = r->param < 4 ? r->param : 0;
  mdl_rotate_y(TURN[param]);
  // After the turn local x runs along the blowing axis, so params 0 and 1 use the x extent and 2
  // and 3 the z extent. The nozzle sits at the local -e end.
  float e = param < 2 ? r->half_x : r->half_z;
  fac_emit_coded_box(-e, 1.2f, 0.0f, 0.2f, 0.2f, 0.2f, 0x96);
  // Blows for the last 0.9 s of each 4.5 s cycle; the trap's phase offsets it from the others.
  int32_t blowing = math_fmod(t + r->phase, 4.5f) > 3.6f;
  mdl_glow_box_at(0.2f - e, 1.2f, 0.0f, 0.05f, 0.05f, 0.05f, 1.0f, 0.4f, 0.1f, blowing ? 5.0f : 1.0f);
}

static void draw_crusher(const FacTrap* r, float t) {
  float u = math_fmod(t + r->phase, 7.0f);
  float f, g, k;
  fac_crusher_state(u, &f, &g, &k);
  if (r->param == 0) mdl_rotate_y(MATH_HALF_PI);
  // depth serves as both half height and offset, so the top stays near 7 while the lower edge
  // comes down by drop: with depth 1.75 the gate reaches from 7 to about 3.5.
  fac_emit_coded_box(0.0f, 7.0f - k, 0.0f, 0.15f, k + 0.02f, 3.75f, 0x77);
  if (f > 0.05f) {
    for (int32_t b = 0; b < 12; b++)
      fac_emit_coded_box(0.0f, 7.12f - g, 0.62f * ((float)b - 5.5f), 0.16f, 0.1f, 0.3f, b % 2 == 0 ? 0x82 : 0x8d);
  }
  // The lamp starts blinking 0.8 s before the gate moves at 4.2 and stops when it begins to open
  // at 6.3.
  int32_t warn = u > 3.4f && u < 6.3f && math_fmod(t, 0.4f) < 0.2f;
  mdl_glow_box_at(0.0f, 6.6f, 3.5f, 0.07f, 0.07f, 0.07f, 1.0f, 0.1f, 0.05f, warn ? 7.0f : 0.4f);
}

void fac_draw_traps() {
  float t = game_time;
  for (int32_t i = 0; i < fac_trap_count && i < FAC_TRAPS_MAX; i++) {
    const FacTrap* r = &fac_traps[i];
    if (manhattan(r->x, r->z) > FAC_LAMP_RANGE) continue;
    mdl_identity();
    mdl_translate(r->x, 0.0f, r->z);
    if (r->kind == FAC_TRAP_JETS) draw_jets(r, t);
    else if (r->kind == FAC_TRAP_GATE) draw_crusher(r, t);
    // Hot floors are drawn as their strip props.
  }
  // Leaves the matrix at identity, since the last trap's placement would otherwise carry over into
  // later drawing.
  mdl_identity();
}
