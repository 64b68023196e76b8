// The WORLD scene after its cell pass: the beacons over the cells that ask for attention (the
// workshop's crate target, the world events, the current goal), the rain, the other airships,
// and the own airship with its hover, landing, rope descent, exhaust, tether light and the ring
// under it. Ends by storing the overlay mark.
#include "world/scene/world_scene.h"

#include "aircombat/aircombat.h"
#include "app/update.h"
#include "core/math.h"
#include "net/net.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/map_kit.h"
#include "scene/ship_model.h"
#include "squad/workshop.h"
#include "world/cell_model.h"
#include "world/scene/world_reads.h"
#include "world/server_lists.h"
#include "world/world.h"

// Adds markers, rain and airships to a scene whose own airship stands fixed at (11, 11), with
// cells placed relative to it by cell_scene. world_draw_beacons_and_ship runs the steps in order.
// They share globals: the model kit's matrix, mdl_glow and mdl_alpha, plus cam_craft_pose and
// ship_draw_scale, which set up the next ship drawn. A step that changes one of these has to put
// it back, or the change leaks into the next model. While film_running is set, film_draw_scene
// replaces the beacons, overlays and ships, but the rain still falls.
const float WORLD_RAIN_COLOUR[3] = {0.7f, 0.78f, 0.9f};

namespace {

// Works from the cell's offset to the airship's cell. Subtracting in unsigned lets extreme
// coordinates wrap, where signed overflow would be undefined.
void cell_scene(int32_t x, int32_t y, float* sx, float* sz) {
  world_cell_to_scene((int32_t)((uint32_t)x - (uint32_t)ship_cell_x), (int32_t)((uint32_t)y - (uint32_t)ship_cell_y),
                      sx, sz);
}

// A glowing gem over a cell: at height y, turned by yaw (and tipped by tilt), glow, half sizes.
void gem(float sx, float y, float sz, float yaw, float tilt, float glow, float hx, float hy, float hz, float round,
         const float rgb[3]) {
  mdl_identity();
  mdl_translate(sx, y, sz);
  mdl_rotate_y(yaw);
  if (tilt != 0.0f) mdl_rotate_x(tilt);
  mdl_glow = glow;
  mdl_box(hx, hy, hz, round, rgb[0], rgb[1], rgb[2], 5);
  // mdl_glow stays set until it is changed, so a plain box drawn next would glow too.
  mdl_glow = 0.0f;
}

void workshop_beacon(float t) {
  const CrateDelivery& d = base_crate_delivery;
  if (d.crate == 0 || film_running) return;
  float sx, sz;
  cell_scene(d.x, d.y, &sx, &sz);
  float s = math_sin(3.0f * t);
  static const float k_red[3] = {0.9f, 0.25f, 0.2f};
  mdl_identity();
  mdl_glow_box_at(sx, 1.2f, sz, 0.03f, 1.1f, 0.03f, 1.0f, 0.3f, 0.25f, s + 3.0f);
  gem(sx, 0.53f + 0.03f * s, sz, 1.3f * t, 0.0f, 2.3f + 0.5f * s, 0.2f, 0.14f, 0.16f, 0.03f, k_red);
}

void event_beacons(float t) {
  if (film_running) return;
  int32_t n = world_events_count();
  for (int32_t i = 0; i < n; i++) {
    int32_t x, y, left, engaged;
    if (!world_event_view(i, &x, &y, &left, &engaged) || engaged) continue;
    float sx, sz;
    cell_scene(x, y, &sx, &sz);
    float s = math_sin(3.0f * t + (float)i);
    // Yellow while left is 300 or more, red from 299 down.
    const float c[3] = {1.0f, left >= 300 ? 0.8f : 0.25f, 0.15f};
    mdl_identity();
    mdl_glow_box_at(sx, 1.1f, sz, 0.025f, 1.0f, 0.025f, c[0], c[1], c[2], s + 3.0f);
    mdl_translate(sx, 0.42f, sz);
    mdl_rotate_y(t);
    for (int32_t k = 0; k < 6; k++) {
      // The turns add up outside the push, 60 degrees a pass, while the pop undoes just the step
      // out to radius 0.5; six passes close the ring.
      mdl_rotate_y(MATH_PI / 3.0f);
      mdl_push();
      mdl_translate(0.0f, 0.0f, 0.5f);
      mdl_glow = 2.0f + 0.5f * s;
      mdl_box(0.16f, 0.012f, 0.02f, 0.008f, c[0], c[1], c[2], 5);
      mdl_pop();
    }
    mdl_glow = 0.0f;
    gem(sx, 1.6f + 0.05f * s, sz, 1.5f * t, 0.78f, 2.5f, 0.13f, 0.13f, 0.13f, 0.02f, c);
  }
}

void goal_beacon(float t) {
  int32_t x, y;
  if (film_running || !world_goal_cell(&x, &y)) return;
  int64_t a = (int64_t)x - ship_cell_x, b = (int64_t)y - ship_cell_y;
  // Shown within eight cells in a straight line, edge included: an offset of (8, 0) gives 64 and
  // is drawn, (6, 6) gives 72 and is not.
  if (a * a + b * b > 64) return;
  float sx, sz;
  cell_scene(x, y, &sx, &sz);
  float s = math_sin(3.0f * t);
  static const float k_blue[3] = {0.2f, 0.7f, 1.0f};
  mdl_identity();
  mdl_glow_box_at(sx, 1.0f, sz, 0.025f, 0.9f, 0.025f, 0.2f, 0.7f, 1.0f, s + 3.0f);
  gem(sx, 0.53f + 0.03f * s, sz, t, 0.0f, 2.0f + 0.5f * s, 0.18f, 0.12f, 0.14f, 0.03f, k_blue);
}

// The approach of a pending encounter: the airship sinks toward the target, lowers its ramp or,
// over a big target, lets two ropes down with soldiers sliding on them; dust rises under it.
void approach(float t, float* y, float yaw) {
  float e, H, G, W;
  int32_t R;
  world_approach_values(&e, &R, &H, &G, &W);
  // k is the progress of the descent from 0 to 1, complete at e = 1.1 with ropes and at 1.5 with
  // the ramp. By then the height has gone from 2.5 to H and the scale has halved to 0.0825.
  float k = math_smoothstep(0.0f, R ? 1.1f : 1.5f, e);
  *y = 2.5f - (2.5f - H) * k + 0.02f * math_sin(2.0f * t);
  ship_draw_scale = 0.165f - 0.0825f * k;
  cam_craft_pose[SHIP_POSE_RAMP] = R ? 0.0f : math_smoothstep(0.8f, 1.6f, e);
  cam_craft_pose[SHIP_POSE_PITCH] = -0.05f * math_sin(MATH_PI * k);
  if (R) {
    static const float k_rope[3] = {0.75f, 0.68f, 0.5f};
    static const float k_body[3] = {0.1f, 0.11f, 0.12f};
    static const float k_helmet[3] = {0.22f, 0.23f, 0.25f};
    float top = *y - 0.1f, drop = top - (G + 0.02f);
    mdl_identity();
    for (int32_t j = -1; j <= 1; j += 2) {
      // The ropes hang W to either side, across the heading: at yaw 0 they are at x = 11 - W and
      // 11 + W.
      float px = 11.0f + math_cos(yaw) * (float)j * W, pz = 11.0f - math_sin(yaw) * (float)j * W;
      float y_end = top - math_smoothstep(0.9f, 1.25f, e) * drop;
      map_beam(px, top, pz, px, y_end, pz, 0.011f, k_rope, 4);
      for (int32_t n = 0; n < 2; n++) {
        // A slide lasts 0.45. The starts are staggered, 1.25 and 1.55 on the first rope, 1.40 and
        // 1.70 on the second, so none begins before the rope is fully down at 1.25.
        float u = (e - 1.25f - 0.3f * (float)n - (j > 0 ? 0.15f : 0.0f)) / 0.45f;
        if (u < 0.0f || u > 1.0f) continue;
        float h = top - drop * u * u;
        mdl_box_at(px, h - 0.05f, pz, 0.03f, 0.05f, 0.03f, 0.012f, k_body, 4);
        mdl_box_at(px, h + 0.015f, pz, 0.022f, 0.02f, 0.022f, 0.014f, k_helmet, 4);
        mdl_glow_box_at(px, h + 0.02f, pz + 0.025f, 0.008f, 0.006f, 0.004f, 0.3f, 1.0f, 0.6f, 3.0f);
      }
    }
  }
  if (k > 0.35f) {
    float a = math_fmin(1.0f, (k - 0.35f) * 3.0f);
    for (int32_t p = 0; p < 14; p++) {
      float fp = (float)p;
      // Steps of 0.071 spread the 14 puffs almost evenly over one cycle, so they restart one after
      // another. f runs from 0 to 1 and carries a puff outward from radius 0.3 to 1.0.
      float u = 0.071f * fp + 0.9f * e;
      float f = u - (float)math_floor_int(u);
      float r = 0.7f * f + 0.3f;
      mdl_identity();
      mdl_translate(11.0f + math_cos(2.4f * fp) * r, 0.18f * f + 0.05f, 11.0f + math_sin(2.4f * fp) * r);
      mdl_rotate_y(2.4f * fp);
      mdl_box(a * (0.09f * f + 0.04f), a * (0.063f * f + 0.028f), a * (0.09f * f + 0.04f), a * (0.045f * f + 0.02f),
              0.42f, 0.38f, 0.3f, 2);
    }
  }
}

// The own airship: its pose, exhaust or trail, approach, rocking, the model, the effects around
// it, the dock or the tether light, and the ring under it.
void own_airship(float t) {
  float y;
  // A running cooldown wins over the dock: the airship sinks from 2.5 to 0.15 over three units of
  // game_time. Otherwise it rests at 0.32, or hovers within 0.04 of 2.5.
  if (game_time < world_popup_cooldown_end) {
    y = 2.5f - 2.35f * math_smoothstep(0.0f, 3.0f, t - world_popup_cooldown_start);
  } else if (world_flag && !air_enc_active) {
    y = 0.32f;
  } else {
    y = 2.5f + 0.04f * math_sin(2.0f * t);
  }
  float m = math_fmin(1.0f, math_fabs(ship_offset_x) + math_fabs(ship_offset_y));
  float yaw = ship_heading;
  cam_craft_pose[SHIP_POSE_X] = 11.0f;
  cam_craft_pose[SHIP_POSE_Z] = 11.0f;
  cam_craft_pose[SHIP_POSE_PITCH] = 0.08f * m;
  cam_craft_pose[SHIP_POSE_YAW] = yaw;
  cam_craft_pose[SHIP_POSE_Y] = y;  // the trail hangs behind this height

  if (ship_path_active) {
    int32_t a, b;
    world_path_step_dir(&a, &b);
    float len = math_sqrt((float)(a * a + b * b));
    // A step of (0, 0) would divide by zero; a zero direction instead gathers the puffs right
    // under the airship.
    float an = len > 0.0f ? (float)a / len : 0.0f, bn = len > 0.0f ? (float)b / len : 0.0f;
    mdl_identity();
    for (int32_t i = 0; i < 6; i++) {
      float fi = (float)i;
      float d = 0.55f + 0.22f * fi, q = math_sin(1.7f * fi + 31.0f * t);
      float hxz = 0.054f - 0.0072f * fi + 0.036f * q - 0.0048f * q * fi;
      float hy = 0.0378f - 0.00504f * fi + 0.0252f * q - 0.00336f * q * fi;
      mdl_glow_box_at(11.0f - d * an, y - 0.02f, 11.0f - d * bn, hxz, hy, hxz, 1.0f, 0.55f - 0.06f * fi, 0.15f,
                      3.0f - 0.4f * fi);
    }
  } else if (world_boost_in_use && m > 0.02f) {
    ship_draw_trail(m);
  }
  // approach changes y through the pointer and overwrites scale, ramp and pitch, so it has to run
  // before the height is stored again and the model drawn.
  if (world_encounter_pending == 2) approach(t, &y, yaw);
  // The airship rocks under the shell's hit, which comes as the shelling timer passes 0.8 s.
  float v = world_ambush_timer;
  // The factor v is zero at one end and the sine at the other, so the roll joins level flight
  // without a jump.
  cam_craft_pose[SHIP_POSE_ROLL] = (v > 0.0f && v < 0.8f) ? 0.55f * 1.25f * v * math_sin((0.8f - v) * 22.0f) : 0.0f;
  cam_craft_pose[SHIP_POSE_Y] = y;

  air_enc_ship_pose(0);
  if (online_mode && !world_flag && acct_nick[0]) ship_set_label(-1, (const uint16_t*)acct_nick, 0, 0);
  ship_draw_type = -1;
  mdl_identity();
  ship_draw_model();
  cam_craft_pose[SHIP_POSE_ROLL] = 0.0f;
  cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
  ship_draw_scale = 1.0f;

  mdl_identity();
  world_draw_incoming_shell();
  world_draw_event_object();
  world_draw_pickup_burst(y);
  world_draw_bombing();
  mdl_identity();
  if (world_flag && !air_enc_active) ship_draw_dock(11.0f, y, 11.0f, yaw);
  else mdl_glow_box_at(11.0f, 1.25f, 11.0f, 0.007f, 1.0f, 0.007f, 0.25f, 0.9f, 1.0f, 0.8f);

  mdl_identity();
  mdl_translate(11.0f, 0.02f, 11.0f);
  mdl_rotate_y(t);
  for (int32_t i = 0; i < 8; i++) {
    mdl_rotate_y(MATH_PI / 4.0f);
    mdl_push();
    mdl_translate(0.0f, 0.0f, 0.45f);
    mdl_glow = 1.6f;
    mdl_box(0.1f, 0.008f, 0.015f, 0.006f, 0.25f, 0.9f, 1.0f, 5);
    mdl_pop();
  }
  mdl_glow = 0.0f;
}

}  // namespace

void world_draw_rain(float weight) {
  if (weight <= 0.05f) return;
  int32_t n = math_trunc_int(700.0f * weight);
  float t = game_time;
  mdl_identity();
  for (int32_t i = 0; i < n; i++) {
    // The multiplier scatters the bits of the index, and separate groups of ten bits give x, z and
    // phase. A drop thus keeps its column from frame to frame with nothing stored; x and z span
    // 3.5 to 18.5, centred on the airship.
    uint32_t k = (uint32_t)i * 0x9E3779B1u;
    float x = 3.5f + (float)((k >> 10) & 1023u) * (15.0f / 1023.0f);
    float z = 3.5f + (float)((k >> 20) & 1023u) * (15.0f / 1023.0f);
    float phase = (float)(k & 1023u) / 1023.0f + 1.6f * t;
    // f is the distance fallen, starting over at 4.3. Up to 4.12 the drop is a streak sinking from
    // 4.2 to 0.08; the last 0.18 of the cycle shows the splash on the ground.
    float f = (phase - (float)math_floor_int(phase)) * 4.3f;
    if (f < 4.12f) {
      float y = 4.2f - f;
      map_beam(x - 0.04f, y + 0.22f, z, x, y, z, 0.007f, WORLD_RAIN_COLOUR, 4);
    } else {
      mdl_glow_box_at(x, 0.03f, z, 0.03f, 0.004f, 0.03f, 0.7f, 0.8f, 1.0f, 1.2f);
    }
  }
}

void world_draw_beacons_and_ship() {
  float t = game_time;
  workshop_beacon(t);
  event_beacons(t);
  goal_beacon(t);

  world_cell_draw.peace = 1.0f;
  // own_airship and the film branch leave the scale at 1, so it is set anew on each call, and
  // approach shrinks from this same value.
  ship_draw_scale = 0.165f;
  cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
  mdl_identity();
  if (!film_running) world_draw_overlays();
  world_draw_rain(world_sky_rain);
  if (!film_running) {
    mdl_identity();
    world_draw_order_lines();
    // The count is clamped to the list's bounds before it is used as a loop limit; a negative one
    // draws nothing.
    int32_t n = world_ship_count < 0 ? 0 : world_ship_count > WORLD_SHIPS_MAX ? WORLD_SHIPS_MAX : world_ship_count;
    for (int32_t i = 0; i < n; i++) {
      mdl_alpha = world_ship_fade(i);
      mdl_identity();
      world_draw_other_ship(i);
    }
    // Without this the own airship would be drawn with the fade of the last ship in the list.
    mdl_alpha = 1.0f;
  }
  cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
  cam_craft_pose[SHIP_POSE_PITCH] = 0.0f;
  cam_craft_pose[SHIP_POSE_ROLL] = 0.0f;
  if (film_running) {
    mdl_identity();
    film_draw_scene();
    cam_craft_pose[SHIP_POSE_ROLL] = 0.0f;
    cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
    ship_draw_scale = 1.0f;
  } else {
    own_airship(t);
  }
  // Taken after the ships and before the volleys, so the mark is the index of the first instance
  // added from here on.
  world_overlay_mark = mdl_instance_count;
  mdl_identity();
  air_enc_draw_volleys();
  mdl_identity();
}
