// The airship cabin behind the menus: sky, clouds and hills through a wide window, the window
// frame with its sight marks, wooden walls, the map table with its glowing relief, the console
// desk and levers, and the fittings along the window. Emitted anew every frame; nothing is
// loaded.
#include "scene/backdrop.h"

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "squad/squad.h"

// Placement and highlight of the map table, read only in the BASE state. The starting values match
// the fixed placement used in other states.
float backdrop_table_x = 11.0f, backdrop_table_h = 0.35f, backdrop_table_s = 0.6f;
int32_t backdrop_table_hover = 0;

namespace {

const float kDarkWood[3] = {0.06f, 0.045f, 0.035f};
const float kFrame[3] = {0.16f, 0.12f, 0.09f};
const float kWood[3] = {0.26f, 0.16f, 0.09f};
const float kBrass[3] = {0.45f, 0.3f, 0.1f};
const float kCopper[3] = {0.45f, 0.2f, 0.09f};
const float kIron[3] = {0.12f, 0.13f, 0.15f};
const float kCord[3] = {0.03f, 0.035f, 0.04f};
const float kTracery[3] = {0.09f, 0.075f, 0.06f};

// Keeps the remainder in the range from 0 to b for negative input too: -1 with b = 26 gives 25.
float fmod_pos(float a, float b) {
  float m = math_fmod(a, b);
  return m < 0.0f ? m + b : m;
}

void draw_sky(float t) {
  // The sky is built from flat layers at slightly different depths. The sun's disc at -9.6 sits in
  // front of its halo at -9.65, which sits in front of the haze bands and the blue.
  mdl_glow_box_at(11.0f, 3.0f, -10.0f, 30.0f, 8.0f, 0.1f, 0.2f, 0.38f, 0.62f, 0.55f);
  mdl_glow_box_at(11.0f, 0.4f, -9.9f, 30.0f, 1.1f, 0.1f, 0.78f, 0.55f, 0.42f, 0.55f);
  mdl_glow_box_at(11.0f, 1.3f, -9.95f, 30.0f, 0.5f, 0.1f, 0.55f, 0.5f, 0.55f, 0.45f);
  mdl_glow_box_at(14.8f, 1.15f, -9.6f, 0.45f, 0.45f, 0.05f, 1.0f, 0.82f, 0.55f, 3.5f);
  mdl_glow_box_at(14.8f, 1.15f, -9.65f, 1.1f, 0.9f, 0.05f, 1.0f, 0.6f, 0.35f, 0.5f);
  for (int32_t i = 0; i < 9; i++) {
    // Each cloud drifts along a loop 26 long and starts 3.7 after the one before. Subtracting 2
    // below centres the loop on the window at x = 11.
    float d = fmod_pos(3.7f * i + 0.35f * t, 26.0f);
    float e = (float)(i % 4);
    // The limit is at most 9.95, while the loop wraps 13 from the centre, so a cloud's jump back
    // to the start is never drawn.
    if (math_fabs(d - 13.0f) > 8.9f + 0.35f * e) continue;
    for (int32_t j = 0; j < 5; j++) {
      // Half-height factor of the five puffs: 0.22, 0.34, 0.37, 0.34, 0.22, tallest in the middle.
      // The small depth step per puff below keeps overlapping faces apart.
      float q = 0.22f + (j % 2 ? 0.12f : 0.0f) + (j == 2 ? 0.15f : 0.0f);
      mdl_glow_box_at(d - 2.0f + (j - 2) * (0.44f + 0.1925f * e), 0.9f + 1.1f * (i % 3) + q * (0.4f + 0.175f * e),
                      -9.5f + (i % 2 ? 0.3f : 0.0f) + 0.01f * j, 0.4f + 0.175f * e, q * (0.8f + 0.35f * e), 0.05f,
                      0.9f, 0.93f, 0.97f, 0.5f);
    }
  }
  for (int32_t j = 0; j < 16; j++) {
    float x = 2.1f * j - 4.0f + 0.6f * (j % 3);
    // Scatters the hill sizes without random numbers: the first five get 0, 2, 4, 1 and 3, and the
    // pattern repeats.
    float e = (float)((7 * j) % 5);
    // The limit grows with the hill's half-diagonal, so a large hill is kept while its edge may
    // still show.
    if (math_fabs(x - 11.0f) > 9.236f + 0.639f * e) continue;
    float h = 0.8f + 0.45f * e;
    mdl_push();
    mdl_translate(x, 0.135f * e - 1.36f, -9.3f + (j % 2 ? 0.2f : 0.0f));
    // An eighth of a turn stands the square on its corner; the upper corner forms the peak.
    mdl_rotate_z(0.785f);
    mdl_glow_box_at(0.0f, 0.0f, 0.0f, h, h, 0.05f, 0.1f + (j % 2 ? 0.03f : 0.0f), 0.14f, 0.2f, 0.55f);
    mdl_pop();
  }
}

// Three airships pass behind the window, the nearest the smallest; the scale and roll go back
// to 1 and 0 after them.
void draw_passing_airships(float t) {
  // This is the shared pose itself, not a copy. Position, yaw and pitch keep the third airship's
  // values when the function returns.
  float* pose = cam_craft_pose;
  for (int32_t j = 0; j < 3; j++) {
    // Speeds differ per airship, so their spacing keeps changing. The loop of 30 wraps 15 from the
    // window's centre, well past the cull limit below.
    float f = fmod_pos((0.5f + 0.17f * j) * t + 9.0f * j, 30.0f);
    pose[SHIP_POSE_X] = f - 4.0f;
    pose[SHIP_POSE_Y] = 1.4f + 0.9f * j;
    pose[SHIP_POSE_Z] = -8.2f - 0.4f * j;
    // A quarter turn points the hull along x, the direction of travel.
    pose[SHIP_POSE_YAW] = 0.5f * MATH_PI;
    pose[SHIP_POSE_PITCH] = 0.0f;
    pose[SHIP_POSE_ROLL] = 0.05f * math_sin(j + t);
    if (math_fabs(pose[SHIP_POSE_X] - 11.0f) > 9.626f + 0.164f * j) continue;
    // From the first airship to the third, z goes from -8.2 to -9.0 and the scale from 0.22 to
    // 0.14. Types come out as 1, 3 and 5.
    ship_draw_scale = 0.22f - 0.04f * j;
    ship_draw_type = (2 * j + 1) % 6;
    ship_draw_model();
    // Puts the type override back to -1 after each draw, so later ship models do not inherit it.
    ship_draw_type = -1;
  }
  ship_draw_scale = 1.0f;
  pose[SHIP_POSE_ROLL] = 0.0f;
}

void draw_frame_and_marks(float t) {
  mdl_box_at(11.0f, 0.5f, 3.2f, 3.0f, 0.5f, 0.08f, 0.03f, kFrame, 4);
  mdl_box_at(11.0f, 3.12f, 3.2f, 3.0f, 0.14f, 0.08f, 0.03f, kFrame, 4);
  // Both sides are built from one description, mirrored about x = 11.
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_box_at(11.0f + 2.85f * s, 2.0f, 3.2f, 0.14f, 1.05f, 0.08f, 0.03f, kFrame, 4);
    mdl_box_at(11.0f + 1.4f * s, 2.0f, 3.2f, 0.025f, 1.0f, 0.04f, 0.01f, kDarkWood, 4);
  }
  // The marks lie at z = 3.3, just in front of the frame, whose front face is at 3.28.
  mdl_glow_box_at(11.0f, 1.95f, 3.3f, 2.4f, 0.004f, 0.004f, 0.95f, 0.7f, 0.35f, 0.9f);
  mdl_glow_box_at(11.0f, 1.95f, 3.3f, 0.004f, 0.25f, 0.004f, 0.95f, 0.7f, 0.35f, 0.9f);
  for (int32_t k = 0; k < 4; k++) {
    // Four dashes a quarter turn apart circle the cross. Each is moved out to radius 0.32 first
    // and then turned a further quarter, so it lies along the circle instead of pointing outwards.
    float a = k * 1.5707963f + 0.3f * t;
    mdl_push();
    mdl_translate(11.0f + 0.32f * math_cos(a), 1.95f + 0.32f * math_sin(a), 3.3f);
    mdl_rotate_z(a + 1.5707963f);
    mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.07f, 0.004f, 0.004f, 0.95f, 0.7f, 0.35f, 1.2f);
    mdl_pop();
  }
  for (int32_t m = 0; m < 6; m++)
    mdl_glow_box_at(8.8f + 0.1f * m, 1.2f + 0.16f * m, 3.3f, 0.03f, 0.004f, 0.004f, 0.95f, 0.7f, 0.35f, 0.7f);
}

void draw_cabin() {
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_box_at(11.0f + 3.02f * s, 1.6f, 6.2f, 0.08f, 1.6f, 3.1f, 0.02f, kDarkWood, 4);
    // Panels are 1.4 deep at a spacing of 1.5, leaving gaps of 0.1. Each light strip falls inside
    // such a gap, the first at z = 4.62 between 4.6 and 4.7.
    for (int32_t m = 0; m < 4; m++) {
      mdl_box_at(11.0f + 2.9f * s, 1.6f, 3.9f + 1.5f * m, 0.06f, 1.5f, 0.7f, 0.0f, kWood, 10);
      mdl_glow_box_at(11.0f + 2.83f * s, 1.6f, 4.62f + 1.5f * m, 0.01f, 1.4f, 0.015f, 1.0f, 0.62f, 0.28f, 1.4f);
    }
    mdl_glow_box_at(11.0f + 2.83f * s, 0.12f, 6.2f, 0.01f, 0.015f, 3.0f, 1.0f, 0.62f, 0.28f, 2.0f);
  }
  mdl_box_at(11.0f, 3.28f, 6.2f, 3.05f, 0.06f, 3.1f, 0.0f, kDarkWood, 4);
  for (int32_t k = -1; k <= 1; k++)
    mdl_glow_box_at(11.0f + 1.4f * k, 3.21f, 6.4f, 0.05f, 0.01f, 2.4f, 1.0f, 0.82f, 0.55f, 2.2f);
  mdl_box_at(11.0f, 0.02f, 6.2f, 3.0f, 0.02f, 3.1f, 0.0f, kWood, 4);
  for (int32_t k = -2; k <= 2; k++)
    mdl_glow_box_at(11.0f + 1.1f * k, 0.045f, 6.4f, 0.01f, 0.004f, 2.8f, 0.7f, 0.42f, 0.15f, 0.8f);
}

void draw_map_table(float t, float p) {
  float x = 11.0f, h = 0.35f, s = 0.6f;
  int32_t hover = 0;
  // Outside BASE the table stays at its fixed place and is never highlighted, whatever the globals
  // hold.
  if (game_state == BASE) {
    x = backdrop_table_x;
    h = backdrop_table_h;
    s = backdrop_table_s;
    hover = backdrop_table_hover;
  }
  mdl_push();
  mdl_translate(x, 0.0f, 5.2f);
  // A table standing almost on the floor gets no plinth. The plinth is drawn before the scale is
  // applied, so its sizes are multiplied by s by hand.
  if (h > 0.01f) {
    const float c[3] = {0.1f, 0.11f, 0.12f};
    mdl_box_at(0.0f, h / 2.0f, 0.0f, s / 2.0f, h / 2.0f, 0.32f * s, 0.0f, c, 4);
    mdl_glow_box_at(0.0f, h / 2.0f, 0.33f * s, 0.3f * s, 0.006f, 0.004f, 0.2f, 0.8f, 1.0f, 1.6f);
  }
  // The lift comes before the scale, so h is in room units; all that follows is in the table's own
  // units.
  mdl_translate(0.0f, h, 0.0f);
  mdl_scale(s);
  const float body[3] = {0.1f, 0.11f, 0.12f};
  mdl_box_at(0.0f, 0.42f, 0.0f, 0.95f, 0.42f, 0.6f, 0.08f, body, 4);
  mdl_box_at(0.0f, 0.86f, 0.0f, 1.02f, 0.04f, 0.68f, 0.0f, kFrame, 4);
  // With p between -1 and 1 the surface breathes between 0.8 and 1.3. Hovering replaces that with
  // a steady, brighter glow, and the edges below follow the same rule.
  mdl_glow_box_at(0.0f, 0.905f, 0.0f, 0.85f, 0.008f, 0.52f, 0.1f, 0.6f, 0.75f, hover ? 2.4f : 1.05f + 0.25f * p);
  float edge = hover ? 4.0f : 1.85f + 0.65f * p;
  for (int32_t sgn = -1; sgn <= 1; sgn += 2) {
    mdl_glow_box_at(1.03f * sgn, 0.87f, 0.0f, 0.012f, 0.012f, 0.68f, 0.3f, 0.9f, 1.0f, edge);
    mdl_glow_box_at(0.0f, 0.87f, 0.69f * sgn, 1.02f, 0.012f, 0.012f, 0.3f, 0.9f, 1.0f, edge);
  }
  // The campaign level shapes the relief, so it stays the same from frame to frame and changes
  // with the level.
  int32_t level = base_campaign_level;
  for (int32_t g = 0; g < 60; g++) {
    // Adding the divisor before the second remainder keeps the result non-negative even for a
    // negative level. About a third of the cells stay flat; at level 0, cell 1 gives 37 % 11 = 4
    // and so o = 0.088.
    float o = (((7 * g + level) % 3) + 3) % 3 > 0 ? 0.022f * (float)((((37 * g + 13 * level) % 11) + 11) % 11) : 0.0f;
    mdl_push();
    // Ten columns by six rows. Because o raises the centre and the half-height alike, each block's
    // base stays at 0.93 and only its top rises.
    mdl_translate(0.15f * (g % 10) - 0.68f, 0.95f + o, 0.15f * (g / 10) - 0.38f);
    // mdl_glow is shared drawing state, so it is set for this one box and cleared again; otherwise
    // the brightness would carry over.
    mdl_glow = hover ? 2.2f : 0.9f;
    mdl_box(0.05f, 0.02f + o, 0.05f, 0.005f, 0.1f, 0.55f, 0.8f, 5);
    mdl_glow = 0.0f;
    mdl_pop();
  }
  mdl_push();
  mdl_translate(0.0f, 1.6f + 0.03f * math_sin(2.0f * t), 0.0f);
  // The spin comes before the tilt, so the cube turns about the vertical while balanced on an
  // edge.
  mdl_rotate_y(t);
  mdl_rotate_z(0.785f);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.06f, 0.06f, 0.06f, 1.0f, 0.4f, 0.1f, 4.0f);
  mdl_pop();
  mdl_pop();
}

void draw_desk(float t, float p) {
  for (int32_t g = -2; g <= 2; g++) {
    mdl_push();
    // The five consoles form a shallow arc: each step from the middle moves back 0.12 and turns by
    // 0.16.
    mdl_translate(11.0f + g, 0.8f, 3.95f + 0.12f * (float)(g < 0 ? -g : g));
    mdl_rotate_y(-0.16f * g);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.48f, 0.07f, 0.42f, 0.03f, kFrame, 4);
    // The screen and its bars share this raised, tilted frame inside the console's own, so they
    // follow each console's turn.
    mdl_translate(0.0f, 0.075f, -0.05f);
    mdl_rotate_x(-0.25f);
    if (g == 0) {
      mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.4f, 0.006f, 0.3f, 0.3f, 0.32f, 0.1f, 1.1f);
    } else {
      mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.4f, 0.006f, 0.3f, 0.4f, 0.28f, 0.1f, 1.1f);
    }
    // Adding 2 keeps the operand non-negative, as -1 % 2 would give -1 and miss the test. It
    // alternates the bar colours between neighbouring consoles.
    int32_t odd = (g + 2) % 2 == 1;
    for (int32_t h = 0; h < 5; h++) {
      float v = 0.14f * math_sin((0.4f * h + 1.3f) * t + 2.0f * g + h);
      // The centre and the half-width both move with v, so the left end stays at -0.30 and only
      // the right end travels. The half-width ranges from 0.08 to 0.36 and never collapses.
      mdl_glow_box_at(v - 0.08f, 0.008f, 0.11f * h - 0.22f, 0.22f + v, 0.003f, 0.025f, odd ? 1.0f : 0.4f,
                      odd ? 0.7f : 1.0f, odd ? 0.2f : 0.3f, 2.2f);
    }
    mdl_pop();
  }
  mdl_box_at(11.0f, 0.4f, 4.32f, 2.6f, 0.4f, 0.05f, 0.02f, kDarkWood, 4);
  mdl_glow_box_at(11.0f, 0.78f, 4.38f, 2.55f, 0.008f, 0.01f, 1.0f, 0.65f, 0.25f, 2.5f);
  for (int32_t g = -1; g <= 1; g += 2) {
    mdl_box_at(11.0f + 0.75f * g, 0.45f, 4.75f, 0.12f, 0.45f, 0.12f, 0.0f, kFrame, 4);
    mdl_push();
    // The origin is moved to the top of the pedestal before the rotations, so the lever rocks
    // about its foot. The knob and lamp are placed in the same frame and swing with it.
    mdl_translate(11.0f + 0.75f * g, 0.86f, 4.75f);
    mdl_rotate_x(0.08f * math_sin(0.7f * t + g) - 0.2f);
    mdl_rotate_z(0.06f * g * math_sin(0.5f * t));
    const float stick[3] = {0.42f, 0.3f, 0.12f};
    mdl_box_at(0.0f, 0.2f, 0.0f, 0.035f, 0.2f, 0.035f, 0.02f, stick, 4);
    mdl_translate(0.0f, 0.42f, 0.0f);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.06f, 0.08f, 0.05f, 0.03f, kDarkWood, 4);
    if (g < 0) {
      mdl_glow_box_at(0.0f, 0.09f, 0.03f, 0.02f, 0.01f, 0.02f, 1.0f, 0.3f, 0.2f, 4.0f + p);
    } else {
      mdl_glow_box_at(0.0f, 0.09f, 0.03f, 0.02f, 0.01f, 0.02f, 0.2f, 1.0f, 0.2f, 4.0f + p);
    }
    mdl_pop();
  }
}

}  // namespace

// Runs along x with the given point as its middle, so the full length is twice half_length.
void scene_backdrop_pipe(float x, float y, float z, float half_length, float radius, const float colour[3]) {
  mdl_box_at(x, y, z, half_length, radius, radius, radius, colour, 4);
}

// The first rivet sits at the given point and the last at n - 1 steps from it; n of 0 or less
// draws nothing.
void scene_backdrop_rivets(float x0, float y0, float z, float dx, float dy, int32_t n) {
  const float c[3] = {0.3f, 0.31f, 0.34f};
  for (int32_t i = 0; i < n; i++) mdl_box_at(x0 + i * dx, y0 + i * dy, z, 0.016f, 0.016f, 0.012f, 0.016f, c, 4);
}

void scene_backdrop_cable(float x0, float x1, float y, float z, float sag) {
  Vec3 prev = {x0, y, z};
  for (int32_t k = 1; k <= 4; k++) {
    float kf = (float)k;
    // Four straight pieces follow a parabola: the drop is 0 at both ends, 0.75 sag at the quarter
    // points and exactly sag in the middle.
    Vec3 next = {x0 + (x1 - x0) * kf / 4.0f, y - sag * kf * (1.0f - kf / 4.0f), z};
    mdl_cylinder_beam(prev, &next, 0.012f, kCord, 4);
    prev = next;
  }
}

// Reads game_time itself, so callers only supply a phase to keep neighbouring needles from moving
// together.
void scene_backdrop_gauge(float x, float y, float z, float phase) {
  mdl_box_at(x, y, z, 0.065f, 0.065f, 0.02f, 0.065f, kBrass, 4);
  mdl_push();
  mdl_translate(x, y, z + 0.02f);
  // Lights the dial face only; the glow is cleared before the needle is drawn.
  mdl_glow = 0.5f;
  mdl_box(0.052f, 0.052f, 0.004f, 0.052f, 0.85f, 0.8f, 0.65f, 5);
  mdl_glow = 0.0f;
  mdl_pop();
  mdl_push();
  mdl_translate(x, y, z + 0.026f);
  // The needle swings between 0.10 and 0.60 radians. Its box is shifted up by nearly its
  // half-length, so it turns about its lower end.
  mdl_rotate_z(0.35f - 0.25f * math_sin(0.7f * game_time + phase));
  const float red[3] = {0.4f, 0.04f, 0.03f};
  mdl_box_at(0.0f, 0.022f, 0.0f, 0.004f, 0.024f, 0.003f, 0.0f, red, 4);
  mdl_pop();
}

void scene_backdrop_handwheel(float x, float y, float z, float r, const float colour[3]) {
  mdl_push();
  mdl_translate(x, y, z);
  // Eight straight pieces make the rim. Half an eighth of a turn has a tangent of about 0.414, so
  // a half-length of 0.42 r just closes the corners.
  for (int32_t i = 0; i < 8; i++) {
    mdl_push();
    mdl_rotate_z(i * 0.785f);
    mdl_box_at(0.0f, r, 0.0f, 0.42f * r, 0.013f, 0.013f, 0.0f, colour, 4);
    mdl_pop();
  }
  // Two full-width bars crossed at right angles give four spokes.
  for (int32_t j = 0; j < 2; j++) {
    mdl_push();
    mdl_rotate_z(0.4f + j * 1.571f);
    mdl_box_at(0.0f, 0.0f, 0.0f, r, 0.008f, 0.008f, 0.0f, colour, 4);
    mdl_pop();
  }
  mdl_pop();
}

// X is the window's middle and Z its plane; the fittings are placed relative to these, while
// heights are absolute. pulse drives only the two indicator lights, and the other motion comes
// from game_time.
void scene_backdrop_window(float X, float Z, float pulse) {
  float t = game_time;
  // Thirteen rivets at 0.45 span exactly from X - 2.7 to X + 2.7.
  scene_backdrop_rivets(X - 2.7f, 3.03f, Z + 0.085f, 0.45f, 0.0f, 13);
  for (int32_t k = -2; k <= 2; k++)
    mdl_box_at(X + 0.6f + 1.2f * k, 3.12f, Z + 0.083f, 0.005f, 0.13f, 0.004f, 0.0f, kCord, 4);
  scene_backdrop_pipe(X, 2.92f, Z + 0.2f, 2.85f, 0.045f, kCopper);
  for (int32_t k = -2; k <= 2; k++) mdl_box_at(X + 1.25f * k, 2.92f, Z + 0.2f, 0.022f, 0.062f, 0.062f, 0.0f, kCopper, 4);
  scene_backdrop_pipe(X, 2.83f, Z + 0.16f, 2.85f, 0.022f, kBrass);
  mdl_box_at(X + 0.75f, 2.92f, Z + 0.3f, 0.014f, 0.014f, 0.07f, 0.0f, kIron, 4);
  const float red[3] = {0.5f, 0.06f, 0.04f};
  scene_backdrop_handwheel(X + 0.75f, 2.92f, Z + 0.37f, 0.075f, red);
  mdl_box_at(X + 1.55f, 2.83f, Z + 0.22f, 0.01f, 0.01f, 0.05f, 0.0f, kIron, 4);
  scene_backdrop_handwheel(X + 1.55f, 2.83f, Z + 0.27f, 0.05f, kBrass);
  Vec3 ra = {X + 0.25f, 2.88f, Z + 0.2f}, rb = {X + 0.25f, 2.78f, Z + 0.22f};
  mdl_cylinder_beam(ra, &rb, 0.012f, kCopper, 4);
  scene_backdrop_gauge(X + 0.25f, 2.72f, Z + 0.23f, 0.0f);
  scene_backdrop_cable(X - 2.7f, X - 0.2f, 2.78f, Z + 0.26f, 0.16f);
  scene_backdrop_cable(X + 0.3f, X + 2.7f, 2.76f, Z + 0.3f, 0.11f);
  for (int32_t k = -1; k <= 1; k += 2) {
    float x = k < 0 ? X - 0.3f : X + 1.1f, z = Z + 0.32f;
    // The product of two sines at different rates gives an uneven flicker within -1 and 1, with k
    // setting the lamps apart. Bulb and light pool both vary by about 8.7 percent, so they dim
    // together.
    float f = math_sin(3.0f * k + 13.0f * t) * math_sin(3.1f * t + k);
    Vec3 a = {x, 2.98f, z}, b = {x, 2.62f, z};
    mdl_cylinder_beam(a, &b, 0.008f, kCord, 4);
    mdl_box_at(x, 2.62f, z, 0.075f, 0.06f, 0.075f, 0.06f, kBrass, 4);
    mdl_glow_ellipsoid_at(x, 2.52f, z, 0.04f, 0.05f, 0.04f, 1.0f, 0.72f, 0.38f, 2.944f + 0.256f * f);
    mdl_glow_box_at(x, 1.008f, Z + 0.3f, 0.3f, 0.003f, 0.16f, 1.0f, 0.7f, 0.4f, 0.414f + 0.036f * f);
  }
  for (int32_t k = -1; k <= 1; k += 2) {
    float x0 = k < 0 ? X - 0.35f : X + 1.4f;
    mdl_box_at(x0, 1.08f, Z + 0.2f, 0.16f, 0.08f, 0.05f, 0.02f, kIron, 4);
    // The two dials in one box get phases two radians apart, so their needles differ.
    scene_backdrop_gauge(x0 - 0.075f, 1.08f, Z + 0.25f, (float)k);
    scene_backdrop_gauge(x0 + 0.075f, 1.08f, Z + 0.25f, (float)(k + 2));
    if (k < 0) {
      mdl_glow_box_at(x0 + 0.14f * k, 1.14f, Z + 0.255f, 0.008f, 0.008f, 0.004f, 0.2f, 1.0f, 0.2f, 2.0f + 2.0f * pulse);
    } else {
      mdl_glow_box_at(x0 + 0.14f * k, 1.14f, Z + 0.255f, 0.008f, 0.008f, 0.004f, 1.0f, 0.5f, 0.2f, 2.0f + 2.0f * pulse);
    }
  }
  scene_backdrop_pipe(X, 1.24f, Z + 0.42f, 2.75f, 0.016f, kBrass);
  const float posts[3] = {X - 2.7f, X, X + 2.7f};
  for (float x : posts) {
    // Each post leans out from the sill to meet the rail, so its upper end must match the rail's
    // height and depth.
    Vec3 a = {x, 1.0f, Z + 0.2f}, b = {x, 1.24f, Z + 0.42f};
    mdl_cylinder_beam(a, &b, 0.012f, kBrass, 4);
  }
  mdl_push();
  mdl_translate(X + 1.3f, 3.1f, Z + 0.1f);
  // The hub and its teeth share one rotating frame, so the teeth need only fixed angles an eighth
  // of a turn apart.
  mdl_rotate_z(0.25f * t);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.1f, 0.1f, 0.015f, 0.0f, kBrass, 4);
  for (int32_t i = 0; i < 8; i++) {
    float a = i * 0.785398f;
    mdl_box_at(0.115f * math_cos(a), 0.115f * math_sin(a), 0.0f, 0.022f, 0.022f, 0.014f, 0.006f, kBrass, 4);
  }
  mdl_pop();
  mdl_push();
  mdl_translate(X, 1.0f, Z + 0.1f);
  for (int32_t i = 0; i < 5; i++) {
    // The five spokes run from 0.35 to 2.79 radians, evenly about the vertical. The sine stays
    // positive throughout, which the division below depends on.
    float a = 0.35f + 0.61f * i;
    // Length to whichever comes first, the side at 2.8 or the top at 1.95. The first spoke stops
    // at the side at about 2.98; the middle one is nearly vertical, so 0.01 guards its cosine and
    // the top limits it to 1.95.
    float L = math_fmin(2.8f / math_fmax(math_fabs(math_cos(a)), 0.01f), 1.95f / math_sin(a));
    // Longer spokes get more pieces: a length of 1.95 gives 4. The extra 0.002 on each half makes
    // neighbours overlap and hides the seams.
    int32_t n = 1 + (int32_t)(2.5f * (L - 0.5f));
    float half = (L - 0.5f) / (2.0f * n) + 0.002f;
    for (int32_t k = 0; k < n; k++) {
      float r = 0.5f + (L - 0.5f) * (k + 0.5f) / n;
      mdl_push();
      mdl_translate(r * math_cos(a), r * math_sin(a), 0.0f);
      mdl_rotate_z(a);
      mdl_box_at(0.0f, 0.0f, 0.0f, half, 0.016f, 0.018f, 0.01f, kTracery, 4);
      mdl_pop();
    }
  }
  // Six pieces approximate the half circle where the spokes begin. At 30 degrees apart and radius
  // 0.5 they need a half-length of about 0.134, so 0.135 just joins them.
  for (int32_t k = 0; k < 6; k++) {
    float a = 0.2618f + 0.5236f * k;
    mdl_push();
    mdl_translate(0.5f * math_cos(a), 0.5f * math_sin(a), 0.0f);
    mdl_rotate_z(a);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.02f, 0.135f, 0.022f, 0.015f, kBrass, 4);
    mdl_pop();
  }
  // The outer arc works the same way with nine pieces 20 degrees apart at radius 1.6, needing
  // about 0.282.
  for (int32_t k = 0; k < 9; k++) {
    float a = 0.1745f + 0.349f * k;
    mdl_push();
    mdl_translate(1.6f * math_cos(a), 1.6f * math_sin(a), 0.0f);
    mdl_rotate_z(a);
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.022f, 0.285f, 0.022f, 0.012f, kTracery, 4);
    mdl_pop();
  }
  mdl_pop();
}

void scene_backdrop_room() {
  float t = game_time;
  float p = math_sin(2.2f * t);
  // Clears whatever transform was left current, because the drawing functions place things in
  // absolute room coordinates.
  mdl_identity();
  draw_sky(t);
  draw_passing_airships(t);
  draw_frame_and_marks(t);
  draw_cabin();
  draw_map_table(t, p);
  draw_desk(t, p);
  // Maps the sine to the range 0 to 1, so the indicator lights vary between 2 and 4 and never go
  // dark. X and Z match the window frame drawn above.
  scene_backdrop_window(11.0f, 3.2f, 0.5f + 0.5f * p);
}

// Uses the model matrix stack as a calculator. The identity makes the result independent of the
// current transform, and the push and pop leave the caller's matrix as it was, so the copy must
// happen before the pop. out must hold 12 floats.
void anim_joint_frame(float out[12], Vec3 pos, float yaw, float pitch, float roll) {
  mdl_push();
  mdl_identity();
  mdl_translate(pos.x, pos.y, pos.z);
  mdl_rotate_y(yaw);
  mdl_rotate_x(pitch);
  mdl_rotate_z(roll);
  std::memcpy(out, &mdl_matrix, sizeof(float) * 12);
  mdl_pop();
}

Vec3 anim_point_in_frame(const Mat34* m, float x, float y, float z) { return vec3_transform_point(m, x, y, z); }

// Codes without a case of their own get the default width of 0.24, so no character is rejected.
float anim_bone_width(char code) {
  switch (code) {
    case '(': case ')': case '4': return 0.02f;
    case '0': return 0.15f;
    case '*': return 0.17f;
    case '.': case '/': return 0.3f;
    default: return 0.24f;
  }
}

void scene_flare_ship() {
  // Nothing is drawn or touched unless a battle is being played and its flare is set.
  if (game_state != PLAY || !battle_flare) return;
  float saved[7];
  // The model is drawn from the shared craft pose, which is borrowed here. All seven values set
  // below are saved first and written back at the end, as is the ship type.
  for (int32_t i = 0; i < 7; i++) saved[i] = cam_craft_pose[i];
  int32_t saved_type = ship_draw_type;
  float* pose = cam_craft_pose;
  pose[SHIP_POSE_Y] = 0.0f;
  // Half a cell is added to reach the middle of the flare's column. The grid's y becomes z in the
  // scene, with the ship set a further 4.4 beyond the cell's middle.
  pose[SHIP_POSE_X] = (float)battle_flare_x + 0.5f;
  pose[SHIP_POSE_Z] = (float)battle_flare_y + 4.9f;
  pose[SHIP_POSE_YAW] = 0.0f, pose[SHIP_POSE_PITCH] = 0.04f, pose[SHIP_POSE_ROLL] = -0.09f;
  pose[SHIP_POSE_RAMP] = 1.0f;
  ship_draw_type = battle_flare_ship_type;
  ship_draw_model();
  ship_draw_type = saved_type;
  for (int32_t i = 0; i < 7; i++) cam_craft_pose[i] = saved[i];
}
