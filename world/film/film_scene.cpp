// The film scenes: what each shot's scene kind stages around the five film points (figures,
// airships, sites, smoke, fire and lights), drawn into the world scene's instance stream. Motion
// is a pure function of the scene clock, the game time and the film points, so a scene replays
// the same way every time; nothing here draws from a random generator.
#include "world/film/film.h"

#include "app/update.h"
#include "core/rng.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/machine.h"
#include "scene/ship_model.h"
#include "squad/squad.h"
#include "world/cells.h"
#include "world/cell_model.h"
#include "world/gen.h"
#include "world/world.h"

// Models lent by the world scene. While they are null, film_site, film_building and film_works
// draw their own simple shapes.
void (*film_world_enemy_site)(float sx, float sz) = nullptr;
void (*film_world_building)(int32_t kind, float sx, float sz) = nullptr;

namespace {

const float k_pi = 3.1415927f;
const float k_stone[3] = {0.42f, 0.44f, 0.45f};
const float k_slab[3] = {0.34f, 0.34f, 0.34f};
const float k_steel[3] = {0.22f, 0.23f, 0.25f};
const float k_dark_steel[3] = {0.1f, 0.11f, 0.12f};
const float k_brick[3] = {0.34f, 0.14f, 0.1f};
const float k_wood[3] = {0.26f, 0.16f, 0.09f};
const float k_cable[3] = {0.16f, 0.15f, 0.13f};

// A blast of a scene kind: where (a film point and an offset) and when.
struct FilmBlast {
  // The scene kind picks the rows for both the fireballs and the screen flash, so the two stay in
  // step. Kinds 2 and 10 add dx and dz straight to the point, while 7 and 8 use dx as a step
  // across the point's direction.
  uint8_t kind;
  uint8_t point;
  float dx, dz;
  float t0;
};
// Kind 10's seven blasts lie around P3 on a turning spiral.
const FilmBlast k_blasts[] = {
    {2, 2, 0.2f, 0.1f, 1.4f},     {2, 2, -0.35f, -0.25f, 2.2f}, {2, 3, 0.0f, 0.0f, 2.9f},
    {7, 1, 0.45f, 0.35f, 2.6f},   {7, 1, -0.4f, 0.5f, 2.75f},   {7, 1, 0.05f, 0.7f, 2.9f},
    {8, 1, -0.6f, 0.9f, 3.0f},    {8, 1, 0.7f, 0.6f, 3.6f},
    {10, 3, 1.6f, 0.0f, 1.2f},    {10, 3, -1.1f, 1.2f, 2.9f},   {10, 3, 0.3f, -1.7f, 4.1f},
    {10, 3, 1.3f, 1.3f, 6.0f},    {10, 3, -1.7f, -0.4f, 8.3f},  {10, 3, 0.9f, -1.4f, 11.2f},
    {10, 3, -0.5f, 1.8f, 14.0f},
};
// Taken from the table itself, so a new row needs no second change. The stagings and
// film_scene_flash walk all rows and pick their own kind.
const int32_t k_blast_count = (int32_t)(sizeof k_blasts / sizeof k_blasts[0]);

int32_t current_kind() { return film_shots[film_shot].scene; }

float px(int32_t i) { return film_points[i].sx; }
float pz(int32_t i) { return film_points[i].sz; }

// The side of film point i: the point moved across its direction to the centre.
void film_point_side(int32_t i, float side, float* x, float* z) {
  // Turns the direction by a quarter, from (dx, dz) to (dz, -dx). With a direction of (0, 1) and a
  // side of 1.1, the point moves 1.1 along x.
  float dx, dz;
  film_point_dir(i, &dx, &dz);
  *x = px(i) + side * dz;
  *z = pz(i) - side * dx;
}

// Heading (turning local +Z toward +X) that faces from (x, z) toward (tx, tz).
float heading_to(float x, float z, float tx, float tz) { return math_atan2(tx - x, tz - z); }

// ---- actors ----

// A standing or walking figure of a unit kind; walk is the gait phase (-1 standing).
void film_figure(int32_t kind, float x, float z, float heading, float walk, int32_t own_side) {
  // The preview settings are shared globals. They are saved here and put back after the draw, and
  // the game time with them, so a film figure leaves no trace in other drawing.
  float saved_walk = scene_preview_walk, saved_seed = scene_preview_seed;
  int32_t saved_side = scene_preview_side;
  float saved_time = game_time;
  scene_preview_walk = walk;
  scene_preview_seed = -1.0f;
  scene_preview_side = own_side ? 0 : 1;
  // People are drawn at 0.18 and the other kinds at 0.204, except kind 24, which towers over both
  // at 0.32. A new person kind has to be added here to get the right size.
  bool person = kind <= 3 || kind == 8 || kind == 17 || (kind >= 18 && kind <= 20) || kind == 25;
  float scale = kind == 24 ? 0.32f : person ? 0.18f : 0.204f;
  scene_preview_unit(kind, x, z, scale, heading);
  game_time = saved_time;
  scene_preview_walk = saved_walk;
  scene_preview_seed = saved_seed;
  scene_preview_side = saved_side;
  mdl_material_remap = 0;
  mdl_identity();
}

// An airship model at film scale; type -1 the player's own.
void film_draw_airship(int32_t type, float x, float y, float z, float heading, float roll, int32_t bare) {
  // The airship model reads its pose from the shared array, so all seven values are kept and
  // returned. Scale and bare flag are not saved: they go back to the fixed values 1 and 0.
  float saved[7];
  for (int32_t i = 0; i < 7; i++) saved[i] = cam_craft_pose[i];
  int32_t saved_type = ship_draw_type;
  cam_craft_pose[SHIP_POSE_Y] = y;
  cam_craft_pose[SHIP_POSE_X] = x;
  cam_craft_pose[SHIP_POSE_Z] = z;
  cam_craft_pose[SHIP_POSE_YAW] = heading;
  cam_craft_pose[SHIP_POSE_PITCH] = 0.0f;
  cam_craft_pose[SHIP_POSE_ROLL] = roll;
  cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
  ship_draw_scale = 0.165f;
  ship_draw_type = type;
  ship_draw_bare = bare;
  ship_draw_model();
  ship_draw_bare = 0;
  ship_draw_scale = 1.0f;
  ship_draw_type = saved_type;
  for (int32_t i = 0; i < 7; i++) cam_craft_pose[i] = saved[i];
  mdl_identity();
}

// Four swaying glowing puffs above a point.
void film_smoke_column(float x, float z, float height) {
  float t = game_time;
  for (int32_t i = 0; i < 4; i++) {
    float fi = (float)i;
    // The sway grows with the puff's number, so the lowest stands still. Using x in the phase
    // keeps two neighbouring columns from swinging together.
    float sway = 0.08f * fi * math_sin(0.9f * t + 1.3f * fi + x);
    float a = 0.12f + 0.05f * fi;
    mdl_identity();
    mdl_glow_ellipsoid_at(x + sway, height + 0.25f + 0.32f * fi, z + 0.5f * sway, a, a * 0.8f, a, 0.42f, 0.4f,
                          0.38f, 0.35f);
  }
}

// Seven puffs rising from a point, looping once a second.
void film_smoke_plume(float x, float z, float s) {
  for (int32_t i = 0; i < 7; i++) {
    // The puffs are spread a seventh of a cycle apart. At s = 0.5 puff 4 has just passed 1 and
    // begins again at about 0.07. Its strength reaches zero at the top, so the jump back down does
    // not show.
    float f = math_fmod(s + (float)i / 7.0f, 1.0f);
    float a = 0.05f + 0.14f * f;
    mdl_identity();
    mdl_glow_ellipsoid_at(x + 0.12f * f * math_sin(2.0f * (float)i), 0.15f + 1.1f * f, z + 0.1f * f, a, a, a,
                          0.5f, 0.48f, 0.45f, 0.5f * (1.0f - f));
  }
}

// An explosion from clock time t0: a fireball that grows over 0.35 s and fades out by 1.1 s.
void film_blast(float x, float z, float t0, float s, int32_t debris) {
  float e = s - t0;
  // Outside its 1.1 s a blast draws nothing, so the stagings can pass every blast of their scene
  // in each frame without checking the time.
  if (e < 0.0f || e > 1.1f) return;
  float grow = math_smoothstep(0.0f, 0.35f, e), fade = 1.0f - math_smoothstep(0.35f, 1.1f, e);
  float r = 0.06f + 0.24f * grow;
  mdl_identity();
  mdl_glow_ellipsoid_at(x, 0.1f + 0.8f * r, z, r, r * 0.85f, r, 1.0f, 0.45f - 0.2f * grow, 0.08f, 3.0f * fade);
  mdl_glow_ellipsoid_at(x, 0.12f + 1.4f * r, z, 0.6f * r, 0.5f * r, 0.6f * r, 0.3f, 0.26f, 0.24f, 0.4f * fade);
  if (!debris) return;
  // Six debris arcs thrown out of the fireball.
  for (int32_t k = 0; k < 6; k++) {
    // Adding the start time turns the pattern, so blasts with different times throw their pieces
    // in different directions.
    float a = (float)k * (k_pi / 3.0f) + t0;
    // A simple throw: the pieces peak at about 0.5 units after 0.46 s and are back on the ground
    // after 0.92 s. From then on they are skipped, while the smoke still fades.
    float d = 0.9f * e, y = 2.2f * e - 2.4f * e * e;
    if (y < 0.0f) continue;
    mdl_identity();
    mdl_translate(x + d * math_sin(a), y + 0.05f, z + d * math_cos(a));
    mdl_rotate_y(7.0f * e + (float)k);
    mdl_box(0.03f, 0.02f, 0.025f, 0.005f, 0.12f, 0.1f, 0.09f, 2);
  }
}

// Flashing bolts between two points, six bursts a second.
void film_tracers(float ax, float az, float bx, float bz, float s) {
  // Each burst shows for the first 45 percent of its sixth of a second, and in that time u0 runs
  // from 0 to 1. The second bolt flies a quarter ahead of the first.
  float burst = math_fmod(6.0f * s, 1.0f);
  if (burst > 0.45f) return;
  float u0 = burst / 0.45f;
  for (int32_t k = 0; k < 2; k++) {
    float u = math_fmin(1.0f, u0 + 0.25f * (float)k);
    Vec3 a = vec3_make(ax + (bx - ax) * (u * 0.8f), 0.22f, az + (bz - az) * (u * 0.8f));
    Vec3 b = vec3_make(ax + (bx - ax) * math_fmin(1.0f, u * 0.8f + 0.18f), 0.2f,
                       az + (bz - az) * math_fmin(1.0f, u * 0.8f + 0.18f));
    const float c[3] = {1.0f, 0.8f, 0.35f};
    mdl_identity();
    // The glow is shared model state, so it is cleared after the beam, or the shapes that follow
    // would shine as well.
    mdl_glow = 3.0f;
    mdl_beam(a, &b, 0.012f, 0.0f, c, 5);
    mdl_glow = 0.0f;
  }
}

// Two rings of 18 glowing blocks around a point.
void film_shock_rings(float x, float y, float z, float s) {
  for (int32_t ring = 0; ring < 2; ring++) {
    // The rings run half a cycle apart, and each takes about 1.4 s to widen from 0.4 to 2 units.
    // The glow is zero at the widest, which hides the restart.
    float phase = math_fmod(0.7f * s + 0.5f * (float)ring, 1.0f);
    float r = 0.4f + 1.6f * phase, glow = 2.5f * (1.0f - phase);
    for (int32_t i = 0; i < 18; i++) {
      float a = (float)i * (2.0f * k_pi / 18.0f);
      mdl_identity();
      mdl_translate(x + r * math_sin(a), y, z + r * math_cos(a));
      mdl_rotate_y(a);
      mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.07f + 0.04f * phase, 0.012f, 0.02f, 0.5f, 0.85f, 1.0f, glow);
    }
  }
}

// Blinking lights scattered around a point; the first shown of them.
void film_beacons(float x, float z, int32_t shown) {
  float t = game_time;
  for (int32_t i = 0; i < 26 && i < shown; i++) {
    // The hash depends only on the index, so a light keeps its place from frame to frame and stays
    // put as the shown count grows.
    uint32_t h = hash_cell((uint32_t)i, 26u, 77u);
    // Different bits of one hash give the angle, from 0 to 6.27, the radius, from 1.5 to 5.28, and
    // the blink phase.
    float a = (float)(h % 628u) * 0.01f, r = 1.5f + (float)((h >> 10) & 63u) * 0.06f;
    float blink = math_sin(3.0f * t + (float)((h >> 16) & 31u)) > 0.0f ? 3.0f : 0.6f;
    mdl_identity();
    mdl_glow_box_at(x + r * math_sin(a), 0.05f, z + r * math_cos(a), 0.03f, 0.03f, 0.03f, 1.0f, 0.75f, 0.3f, blink);
  }
}

// A field of cloud puffs around and below a flying airship, tinted by the time of day.
void film_clouds(float x, float y, float z) {
  // Day times of 0.25 and 0.75 give 0, and 0.5 gives 1. Below 0.25 the sine is negative and is cut
  // off, so the clouds keep their darkest light of 0.35; at noon they reach 0.8.
  float day = math_sin(2.0f * k_pi * (film_day_time - 0.25f));
  float light = 0.35f + 0.45f * math_fmax(0.0f, day);
  float t = game_time;
  for (int32_t i = 0; i < 22; i++) {
    uint32_t h = hash_cell((uint32_t)i, 22u, 57u);
    float a = (float)(h % 628u) * 0.01f, r = 1.2f + (float)((h >> 10) & 63u) * 0.07f;
    // Drift carries each puff 1.2 units along x in 20 s, then it starts over. The hash gives each
    // puff its own starting phase.
    float drift = math_fmod(0.05f * t + (float)((h >> 16) & 255u) * 0.01f, 1.0f);
    float size = 0.3f + (float)((h >> 24) & 15u) * 0.04f;
    mdl_identity();
    mdl_alpha = 0.55f;
    mdl_glow_ellipsoid_at(x + r * math_sin(a) - 0.6f + 1.2f * drift, y - 0.9f - (float)(h & 7u) * 0.12f,
                          z + r * math_cos(a), size * 1.6f, size * 0.5f, size, light, light * 1.02f, light * 1.1f,
                          0.25f);
    mdl_alpha = 1.0f;
  }
}

// ---- props: the world scene's models when it lends them, else the films' own ----

void film_site(float x, float z, int32_t taken) {
  // The lent model has no argument for a taken site, so a taken one is drawn here even when the
  // model is there.
  if (film_world_enemy_site && !taken) {
    film_world_enemy_site(x, z);
    mdl_identity();
    return;
  }
  // A walled hall with a sign: gold while held by machines, green once taken.
  mdl_identity();
  mdl_translate(x, 0.0f, z);
  mdl_box_at(0.0f, 0.03f, 0.0f, 0.43f, 0.03f, 0.4f, 0.012f, k_slab, 22);
  mdl_box_at(0.0f, 0.3f, -0.06f, 0.38f, 0.26f, 0.28f, 0.02f, k_stone, 12);
  mdl_box_at(0.0f, 0.6f, 0.0f, 0.46f, 0.05f, 0.4f, 0.02f, k_slab, 2);
  if (taken) mdl_glow_box_at(0.0f, 0.24f, 0.23f, 0.1f, 0.16f, 0.004f, 0.3f, 1.0f, 0.45f, 1.6f);
  else mdl_glow_box_at(0.0f, 0.24f, 0.23f, 0.1f, 0.16f, 0.004f, 1.0f, 0.75f, 0.2f, 1.6f);
  mdl_translate(0.0f, 1.0f, 0.0f);
  // The turn comes after the move up, so the sign spins about its own axis above the roof.
  mdl_rotate_y(1.6f * game_time);
  if (taken) mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.15f, 0.1f, 0.02f, 0.3f, 1.0f, 0.45f, 2.2f);
  else mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.15f, 0.15f, 0.02f, 1.0f, 0.78f, 0.2f, 2.2f);
  mdl_identity();
}

// A building of the settlements: the world's building model when there is one, else a house.
void film_building(int32_t kind, float x, float z, float heading) {
  // The lent model takes no heading, so the angle the stagings pass affects only the films' own
  // house.
  if (film_world_building) {
    film_world_building(kind, x, z);
    mdl_identity();
    return;
  }
  mdl_identity();
  mdl_translate(x, 0.0f, z);
  mdl_rotate_y(heading);
  mdl_box_at(0.0f, 0.03f, 0.0f, 0.4f, 0.03f, 0.32f, 0.012f, k_slab, 22);
  mdl_box_at(0.0f, 0.22f, 0.0f, 0.3f, 0.18f, 0.22f, 0.02f, kind == 7 ? k_brick : k_stone, 11);
  mdl_box_at(0.0f, 0.44f, 0.0f, 0.34f, 0.05f, 0.26f, 0.03f, k_wood, 10);
  mdl_glow_box_at(0.12f, 0.22f, 0.225f, 0.05f, 0.05f, 0.004f, 1.0f, 0.8f, 0.3f, 1.5f);
  mdl_identity();
}

// The machines' works: a hall under a four-armed frame with a pulsing progress light.
void film_works(float x, float z, float s) {
  // A lent model replaces just the hall. The turning arms and the light are drawn in both cases,
  // which is why the transform is set up afresh afterwards.
  if (film_world_building) film_world_building(22, x, z);
  mdl_identity();
  mdl_translate(x, 0.0f, z);
  if (!film_world_building) {
    mdl_box_at(0.0f, 0.16f, 0.0f, 0.34f, 0.14f, 0.3f, 0.04f, k_dark_steel, 3);
    mdl_box_at(0.0f, 0.34f, 0.0f, 0.38f, 0.05f, 0.34f, 0.04f, k_steel, 4);
  }
  mdl_push();
  mdl_translate(0.0f, 0.9f, 0.0f);
  mdl_rotate_y(0.4f * s);
  for (int32_t k = 0; k < 4; k++) {
    // The quarter turns add up from arm to arm. The push and pop around the loop keep them, and
    // the rise to 0.9, away from the light drawn afterwards.
    mdl_rotate_y(k_pi / 2.0f);
    mdl_box_at(0.0f, 0.0f, 0.35f, 0.03f, 0.03f, 0.35f, 0.01f, k_steel, 4);
    mdl_box_at(0.0f, -0.2f, 0.68f, 0.025f, 0.2f, 0.025f, 0.01f, k_steel, 4);
  }
  mdl_pop();
  float pulse = 0.5f + 0.5f * math_sin(4.0f * s);
  mdl_glow_box_at(0.0f, 1.0f, 0.0f, 0.07f, 0.07f, 0.07f, 1.0f, 0.3f + 0.4f * pulse, 0.1f, 2.0f + 3.0f * pulse);
  mdl_identity();
}

// ---- stagings ----

void stage_settlement(int32_t kind, float s) {
  film_building(7, px(2) - 0.25f, pz(2), 0.3f);
  film_building(0, px(2) + 0.55f, pz(2) - 0.7f, -0.5f);
  film_building(4, px(3), pz(3), 1.1f);
  static const int32_t residents[5] = {8, 8, 1, 8, 8};
  // Scenes 1 and 2 share this staging. Scene 2 adds the flight, the blasts and the smoke, so the
  // same village is seen before and during the attack.
  bool attack = kind == 2;
  for (int32_t i = 0; i < 5; i++) {
    float r = (i & 1) ? 1.0f : 0.75f;
    // From 0.9 s on the ring breaks up at 0.66 units a second, before the first blast at 1.4 s.
    if (attack) r += 0.66f * math_fmax(0.0f, s - 0.9f);
    float a = (float)i * (2.0f * k_pi / 5.0f) + 0.25f * s;
    // A quarter turn past the ring angle faces along the circle, the way the residents walk.
    float heading = a + k_pi * 0.5f;
    if (attack && s > 0.9f) heading = a;  // running out of the ring
    film_figure(residents[i], px(2) + r * math_sin(a), pz(2) + r * math_cos(a), heading, 3.0f * s + (float)i,
                residents[i] <= 3);
  }
  for (int32_t k = 0; k < 3; k++) {
    float x = px(3) - 0.5f + 0.5f * (float)k, z = pz(3) + 0.55f;
    float heading = 0.0f;
    // The three turn toward point 2 between 0.3 and 1 s. The angle is wrapped before it is scaled,
    // so they take the shorter way round.
    if (attack) heading = math_smoothstep(0.3f, 1.0f, s) * math_wrap_angle(heading_to(x, z, px(2), pz(2)));
    film_figure(k + 1, x, z, heading, -1.0f, 1);
  }
  if (!attack) return;
  for (int32_t b = 0; b < k_blast_count; b++)
    if (k_blasts[b].kind == 2)
      film_blast(px(k_blasts[b].point) + k_blasts[b].dx, pz(k_blasts[b].point) + k_blasts[b].dz, k_blasts[b].t0, s, 0);
  // The smoke starts just after the blasts that cause it: 1.5 s follows the one at 1.4 s, and 3 s
  // the one at 2.9 s.
  if (s >= 1.5f) film_smoke_column(px(2), pz(2), 0.0f);
  if (s >= 3.0f) film_smoke_column(px(3), pz(3), 0.0f);
}

void stage_column(float s) {
  static const int32_t kinds[10] = {5, 6, 10, 5, 4, 7, 5, 6, 5, 10};
  float dx, dz;
  film_point_dir(2, &dx, &dz);
  float heading = math_atan2(dx, dz);
  for (int32_t i = 0; i < 10; i++) {
    // Speed and spacing are equal, so one figure passes the point each second. At the start the
    // first is on the point and the tenth is 3.78 units behind.
    float along = 0.42f * s - 0.42f * (float)i;
    float side = (i & 1) ? -0.24f : 0.24f;
    film_figure(kinds[i], px(2) + along * dx + side * dz, pz(2) + along * dz - side * dx, heading, 4.0f * s + (float)i,
                0);
  }
  for (int32_t k = 0; k < 2; k++) {
    float x, z;
    // film_scene_extras uses the same two side positions for its plumes. Change both together, or
    // the smoke leaves the sites.
    film_point_side(2, k ? -1.1f : 1.1f, &x, &z);
    film_site(x, z, 0);
    film_smoke_column(x, z, 0.6f);
  }
}

void stage_circle(float s) {
  for (int32_t i = 0; i < 14; i++) {
    uint32_t h = hash_cell((uint32_t)i, 9u, 21u);
    float r = 1.2f + 0.12f * (float)((h >> 10) & 31u);
    // Every second figure circles the other way. The heading uses the same sign, so they face
    // where they are going.
    float dir = (i & 1) ? -1.0f : 1.0f;
    float a = (float)(h % 628u) / 100.0f + dir * 0.12f * s;
    float x = 11.0f + r * math_sin(a), z = 11.0f + r * math_cos(a);
    film_figure(8, x, z, a + dir * k_pi * 0.5f, 2.0f * s + (float)i, 0);
    // Figures 0, 3, 6, 9 and 12 carry a light.
    if (i % 3 == 0) {
      float flicker = 2.2f + 0.4f * math_sin(9.0f * game_time + (float)i);
      mdl_identity();
      mdl_glow_box_at(x + 0.06f, 0.2f, z, 0.025f, 0.03f, 0.025f, 1.0f, 0.75f, 0.35f, flicker);
    }
  }
}

void stage_sweep(float s) {
  // The radius is in cells, grows by 2.6 a second and stops at 6.3 after about 2.4 s. The corners
  // of the square are never lit: a cell at (6, 1) is 6.08 away and counts, one at (6, 2) is 6.32
  // away and does not.
  float radius = math_fmin(2.6f * s, 6.3f);
  float t = game_time;
  for (int32_t dy = -6; dy <= 6; dy++) {
    for (int32_t dx = -6; dx <= 6; dx++) {
      float d = math_sqrt((float)(dx * dx + dy * dy));
      if (d > radius) continue;
      int32_t x = wgen_cell_add(ship_cell_x, dx), y = wgen_cell_add(ship_cell_y, dy);
      float sx = ((float)dx - ship_offset_x) * 1.5f + 11.0f, sz = ((float)dy - ship_offset_y) * 1.5f + 11.0f;
      // Brightest at the moving front and fading out 2.5 cells behind it, which makes the sweep
      // look like a wave.
      float fade = 1.0f - math_smoothstep(0.0f, 2.5f, radius - d);
      mdl_identity();
      mdl_glow_box_at(sx, 0.012f, sz, 0.7f, 0.004f, 0.7f, 0.3f, 0.85f, 1.0f, 0.2f + 1.2f * fade);
      int32_t listed = world_in_server_cell_lists(x, y);
      if (world_cell_class(x, y) == 3 || listed) {
        mdl_glow_box_at(sx, 0.6f, sz, 0.04f, 0.6f, 0.04f, 0.3f, 1.0f, 0.6f, 2.0f);
      } else if (world_site_exists(x, y)) {
        const OwnedCell* c = world_cell_record(x, y, 0);
        // A cell without a record counts as not cleared, so an untouched site gets the red
        // flicker.
        if (!(c && c->cleared)) {
          float flick = math_sin(11.0f * t + (float)(dx * 3 + dy)) > 0.0f ? 2.5f : 0.8f;
          mdl_glow_box_at(sx, 0.15f, sz, 0.06f, 0.15f, 0.06f, 1.0f, 0.25f, 0.15f, flick);
        }
      }
    }
  }
}

void stage_assault(float s) {
  // The steps follow the clock: tracers from 1.8 to 2.8 s, blasts from 2.6 s, the defenders gone
  // at 2.9 s, and the site taken at 3.4 s. Moving one of them means checking the others, and the
  // cue rows of scene 7 as well.
  film_site(px(1), pz(1), s >= 3.4f);
  float dx, dz;
  film_point_dir(1, &dx, &dz);
  static const int32_t defenders[3] = {5, 4, 6};
  float def_x[3], def_z[3];
  for (int32_t k = 0; k < 3; k++) {
    float side = (float)(k - 1) * 0.45f;
    def_x[k] = px(1) + 0.5f * dx + side * dz;
    def_z[k] = pz(1) + 0.5f * dz - side * dx;
    if (s < 2.9f) film_figure(defenders[k], def_x[k], def_z[k], math_atan2(dx, dz), -1.0f, 0);
  }
  for (int32_t b = 0; b < k_blast_count; b++)
    if (k_blasts[b].kind == 7)
      film_blast(px(1) + k_blasts[b].dx * dz + 0.5f * dx, pz(1) - k_blasts[b].dx * dx + 0.5f * dz, k_blasts[b].t0, s, 0);
  // The squad runs from the landed airship toward the site in a staggered line.
  Vec3 ship;
  float heading;
  film_focus_point(7, s, &ship, &heading);
  for (int32_t j = 0; j < 4; j++) {
    // The runners set off 0.3 s apart. Each covers the half unit from 1.35 to 0.85 in one second,
    // then stands.
    float run = math_fmax(0.0f, s - 0.3f * (float)j);
    float start = 1.35f, stop = 0.85f;
    float along = math_fmax(stop, start - 0.5f * run);
    float side = ((float)j - 1.5f) * 0.22f;
    float x = px(1) + along * dx + side * dz, z = pz(1) + along * dz - side * dx;
    film_figure(j & 3, x, z, math_atan2(-dx, -dz), run > 0.0f && along > stop ? 5.0f * run : -1.0f, 1);
    if (s >= 1.8f && s <= 2.8f) {
      // There are four runners and three defenders, so the fourth fires at the first defender. The
      // small time shift keeps their bursts from flashing together.
      film_tracers(x, z, def_x[j % 3], def_z[j % 3], s + 0.13f * (float)j);
      float muzzle = math_fmod(6.0f * s + 0.3f * (float)j, 1.0f) < 0.4f ? 3.0f : 0.0f;
      if (muzzle > 0.0f) {
        mdl_identity();
        mdl_glow_box_at(x - 0.1f * dx, 0.2f, z - 0.1f * dz, 0.03f, 0.03f, 0.03f, 1.0f, 0.85f, 0.4f, muzzle);
      }
    }
  }
}

void stage_path(float s) {
  film_site(px(1), pz(1), 0);
  float dx = 11.0f - px(1), dz = 11.0f - pz(1);
  float length = math_sqrt(dx * dx + dz * dz);
  // About 2.86 lights to each unit of length, so a path of 4.5 units gets 12. With no lights the
  // loop does not run, and the division by their count is not reached.
  int32_t lights = math_trunc_int(length * 2.86f);
  float pulse = math_fmod(0.8f * s, 1.0f);
  for (int32_t i = 0; i < lights && i < 64; i++) {
    float u = ((float)i + 0.5f) / (float)lights;
    // The glow reaches an eighth of the path to either side of the pulse, which runs from the site
    // to the centre in 1.25 s.
    float near_pulse = 1.0f - math_fmin(1.0f, math_fabs(u - pulse) * 8.0f);
    mdl_identity();
    mdl_glow_box_at(px(1) + u * dx, 0.03f, pz(1) + u * dz, 0.03f, 0.02f, 0.03f, 0.4f, 0.9f, 1.0f,
                    0.8f + 3.0f * near_pulse);
  }
  float ux, uz;
  film_point_dir(1, &ux, &uz);
  // A leader and two behind, walking in from the centre at 0.45 units a second.
  float reach = math_fmax(0.7f, length - 0.45f * s);
  for (int32_t k = 0; k < 3; k++) {
    float back = k == 0 ? 0.0f : 0.35f;
    float side = k == 0 ? 0.0f : (k == 1 ? 0.25f : -0.25f);
    float along = reach + back;
    film_figure(k == 0 ? 0 : k, px(1) + along * ux + side * uz, pz(1) + along * uz - side * ux,
                math_atan2(-ux, -uz), reach > 0.7f ? 4.5f * s + (float)k : -1.0f, 1);
  }
  for (int32_t b = 0; b < k_blast_count; b++)
    if (k_blasts[b].kind == 8)
      film_blast(px(1) + k_blasts[b].dx * uz + (reach + 0.3f) * ux, pz(1) - k_blasts[b].dx * ux + (reach + 0.3f) * uz,
                 k_blasts[b].t0, s, 0);
  film_tracers(px(1), pz(1), px(1) + reach * ux, pz(1) + reach * uz, s);
}

void stage_titan(float s) {
  float dx, dz;
  film_point_dir(3, &dx, &dz);
  // Stands for 4 s, then steps in place. The gait counts from that moment, so it begins at phase 0
  // without a jump.
  film_figure(24, px(3), pz(3), math_atan2(dx, dz), s >= 4.0f ? 1.6f * (s - 4.0f) : -1.0f, 0);
  film_shock_rings(px(3), 0.05f, pz(3), s);
  for (int32_t g = 0; g < 8; g++) {
    float a = (float)g * (k_pi / 4.0f) + 0.3f * s;
    film_figure(g & 1 ? 10 : 12, px(3) + 1.25f * math_sin(a), pz(3) + 1.25f * math_cos(a), a + k_pi * 0.5f,
                3.0f * s + (float)g, 0);
  }
  for (int32_t b = 0; b < k_blast_count; b++)
    if (k_blasts[b].kind == 10)
      film_blast(px(3) + k_blasts[b].dx, pz(3) + k_blasts[b].dz, k_blasts[b].t0, s, 1);
  // The second airship joins only in shots that look at the player's own; shots aimed at the point
  // itself leave it out.
  if (film_shots[film_shot].focus == 5) {
    Vec3 f;
    float heading;
    film_focus_point(10, s, &f, &heading);
    // The direction at right angles to the heading, so the two airships fly side by side 1.4 units
    // apart.
    float sx = math_cos(heading), sz = -math_sin(heading);
    film_draw_airship((profile_airship_type() + 3) % 6, f.x + 1.4f * sx, f.y + 0.1f, f.z + 1.4f * sz, heading, 0.0f, 0);
  }
}

void stage_works(int32_t kind, float s) {
  film_works(px(3), pz(3), s);
  float dx, dz;
  film_point_dir(3, &dx, &dz);
  // The conveyor toward the centre with figures carried along it.
  Vec3 a = vec3_make(px(3) + 0.4f * dx, 0.06f, pz(3) + 0.4f * dz);
  Vec3 b = vec3_make(px(3) + 2.4f * dx, 0.06f, pz(3) + 2.4f * dz);
  mdl_identity();
  mdl_beam(a, &b, 0.12f, 0.0f, k_dark_steel, 4);
  for (int32_t k = 0; k < 4; k++) {
    // Four figures half a unit apart on a belt two units long, so one that leaves the end at 2.4
    // reappears at 0.4 without touching another.
    float along = 0.4f + math_fmod(0.48f * s + 0.5f * (float)k, 2.0f);
    film_figure(k & 1 ? 5 : 4, px(3) + along * dx, pz(3) + along * dz, math_atan2(dx, dz), -1.0f, 0);
  }
  // Scene 13 ends here with the works and its belt; scene 12 goes on to release new machines.
  if (kind != 12) return;
  static const int32_t kinds[6] = {4, 5, 5, 4, 5, 5};
  for (int32_t j = 0; j < 6; j++) {
    // One machine appears every 0.95 s from 0.4 s on, and each waits 0.9 s before it walks off.
    // The sixth comes at 5.15 s, early in the second shot of scene 12, whose clock starts at 5 s.
    float born = 0.4f + 0.95f * (float)j;
    if (s < born) continue;
    float walk = math_fmax(0.0f, s - born - 0.9f);
    float a = 2.4f + 1.3f * (float)j;
    float out = 0.42f * walk;
    film_figure(kinds[j], px(3) + (0.45f + out) * math_sin(a), pz(3) + (0.45f + out) * math_cos(a), a,
                walk > 0.0f ? 4.0f * walk : -1.0f, 0);
  }
}

void stage_downed(float s) {
  float dx, dz;
  film_point_dir(4, &dx, &dz);
  // The player's own airship, bare and rolled by 0.35, lies with its heading away from the centre.
  film_draw_airship(-1, px(4), 0.12f, pz(4), math_atan2(-dx, -dz), 0.35f, 1);
  float sx = dz, sz = -dx;
  film_smoke_column(px(4) + 0.3f * sx, pz(4) + 0.3f * sz, 0.2f);
  film_smoke_column(px(4) - 0.4f * sx, pz(4) - 0.4f * sz, 0.1f);
  film_figure(17, px(4) + 0.5f * sx + 0.3f * dx, pz(4) + 0.5f * sz + 0.3f * dz, math_atan2(dx, dz), -1.0f, 1);
  film_figure(17, px(4) - 0.5f * sx + 0.35f * dx, pz(4) - 0.5f * sz + 0.35f * dz, math_atan2(dx, dz) + 0.6f, -1.0f, 1);
  // The fire starts at 2.2 s and is full grown two seconds later, so it gets worse while the
  // helpers approach.
  if (s > 2.2f) {
    float g = math_fmin(1.0f, (s - 2.2f) * 0.5f);
    mdl_identity();
    mdl_glow_ellipsoid_at(px(4), 0.2f, pz(4), 0.2f + 0.3f * g, 0.1f + 0.15f * g, 0.2f + 0.3f * g, 1.0f, 0.45f, 0.1f,
                          1.0f + 2.5f * g);
  }
  // A leader between two, coming in from the side away from the centre.
  float away = 3.4f - 0.3f * s;
  for (int32_t k = 0; k < 3; k++) {
    float side = (float)(k - 1) * 0.35f, back = k == 1 ? 0.0f : 0.25f;
    float x = px(4) - (away + back) * dx + side * sx, z = pz(4) - (away + back) * dz + side * sz;
    film_figure(k == 1 ? 0 : 1 + k, x, z, math_atan2(dx, dz), 4.5f * s + (float)k, 1);
  }
}

void stage_council(float s) {
  film_site(px(1), pz(1), 1);
  for (int32_t k = 0; k < 4; k++) {
    // The 0.4 turn keeps three of the four from standing in line with a lamp post of the outer
    // ring.
    float a = (float)k * (k_pi / 2.0f) + 0.4f;
    float x = px(1) + 0.75f * math_sin(a), z = pz(1) + 0.75f * math_cos(a);
    film_figure(k, x, z, heading_to(x, z, px(1), pz(1)), -1.0f, 1);
  }
  for (int32_t k = 0; k < 6; k++) {
    float a = (float)k * (k_pi / 3.0f);
    float x = px(1) + 1.3f * math_sin(a), z = pz(1) + 1.3f * math_cos(a);
    mdl_identity();
    mdl_box_at(x, 0.3f, z, 0.018f, 0.3f, 0.018f, 0.01f, k_steel, 4);
    mdl_glow_box_at(x, 0.63f, z, 0.04f, 0.04f, 0.04f, 1.0f, 0.8f, 0.45f, 2.6f + 0.3f * math_sin(5.0f * game_time + a));
  }
}

// The moored airship's height above the ground at clock s.
float mooring_height(float s) { return 0.55f + 2.2f * math_smoothstep(5.2f, 9.0f, s); }

void stage_mooring(float s) {
  float y = mooring_height(s);
  // Counts as held while it has risen less than 0.11, a twentieth of the whole climb. The cables
  // and ground lights therefore vanish at about 5.7 s, just after it starts to lift.
  bool landed = y - 0.55f < 0.05f * 2.2f;
  float dx, dz;
  film_point_dir(2, &dx, &dz);
  // A quarter turn from the direction to the centre, so the airship shows its side.
  float heading = math_atan2(dz, -dx);
  film_draw_airship((profile_airship_type() + 3) % 6, px(2), y, pz(2), heading, 0.0f, 0);
  // Four masts on an ellipse around the airship, their cables down to it while it is held.
  float ch = math_cos(heading), sh = math_sin(heading);
  for (int32_t k = 0; k < 4; k++) {
    float a = (float)k * (k_pi / 2.0f) + k_pi / 4.0f;
    float lx = 0.84f * math_sin(a), lz = 1.365f * math_cos(a);
    // Turns the mast's place from the airship's axes into the scene, so the long side of the
    // ellipse follows the hull at any heading.
    float x = px(2) + lx * ch + lz * sh, z = pz(2) - lx * sh + lz * ch;
    mdl_identity();
    mdl_box_at(x, 0.5f, z, 0.03f, 0.5f, 0.03f, 0.01f, k_wood, 10);
    mdl_glow_box_at(x, 1.03f, z, 0.03f, 0.03f, 0.03f, 1.0f, 0.3f, 0.2f, 2.0f);
    if (landed) {
      // The cable ends at 30 percent of the way from the airship's middle to the mast, which puts
      // it near the hull, and its height follows the airship.
      Vec3 top = vec3_make(x, 0.98f, z), hull = vec3_make(px(2) + 0.3f * (x - px(2)), y + 0.25f, pz(2) + 0.3f * (z - pz(2)));
      mdl_beam(top, &hull, 0.006f, 0.0f, k_cable, 4);
    }
  }
  if (landed) {
    for (int32_t k = 0; k < 8; k++) {
      float a = (float)k * (k_pi / 4.0f);
      float on = math_sin(7.0f * game_time + 1.7f * (float)k) > 0.2f ? 2.5f : 0.3f;
      mdl_identity();
      mdl_glow_box_at(px(2) + 0.95f * math_sin(a), 0.04f, pz(2) + 1.1f * math_cos(a), 0.025f, 0.02f, 0.025f, 1.0f,
                      0.85f, 0.4f, on);
    }
  }
  for (int32_t k = 0; k < 3; k++) {
    float x = px(2) + (0.9f + 0.25f * (float)k) * dx - 0.6f * dz, z = pz(2) + (0.9f + 0.25f * (float)k) * dz + 0.6f * dx;
    film_figure(k == 0 ? 20 : k, x, z, heading_to(x, z, px(2), pz(2)), -1.0f, 1);
  }
}

}  // namespace

// ---- focus points, directions and flashes -----------------------------------------------

void film_point_dir(int32_t i, float* dx, float* dz) {
  float x = 11.0f - film_points[i].sx, z = 11.0f - film_points[i].sz;
  float len = math_sqrt(x * x + z * z);
  // Point 0 coincides with the centre when the airship has no offset. The fixed direction avoids
  // dividing by zero and keeps the result one unit long.
  if (len < 1e-4f) {
    *dx = 0.0f;
    *dz = 1.0f;
    return;
  }
  *dx = x / len;
  *dz = z / len;
}

// Fills in the point and heading in every case. The return value tells film_draw_scene whether the
// airship is to be drawn there; film_camera ignores it and looks at the point anyway.
int32_t film_focus_point(int32_t kind, float s, Vec3* point, float* heading) {
  *point = vec3_make(11.0f, 2.7f + 0.03f * math_sin(2.0f * game_time), 11.0f);
  *heading = 0.6f;
  switch (kind) {
    case 1: case 2: case 3: case 4: case 12: case 13: case 15: case 17:
      return 0;
    // The flying scenes: steady travel at 0.3 units a second along the fixed heading of 0.6, with
    // a slight rise and fall.
    case 5: case 9: case 11:
      *point = vec3_make(11.0f + 0.3f * s * math_sin(0.6f), 3.9f + 0.05f * math_sin(0.9f * s),
                         11.0f + 0.3f * s * math_cos(0.6f));
      return 1;
    // Landed beside the site, 1.35 units toward the centre. stage_assault starts its runners at
    // the same distance, so they seem to step out of the airship.
    case 7: {
      float dx, dz;
      film_point_dir(1, &dx, &dz);
      *point = vec3_make(px(1) + 1.35f * dx, 0.3f, pz(1) + 1.35f * dz);
      *heading = math_atan2(dx, dz);
      return 1;
    }
    case 10: {
      float dx, dz;
      film_point_dir(3, &dx, &dz);
      float dist3 = math_sqrt((px(3) - 11.0f) * (px(3) - 11.0f) + (pz(3) - 11.0f) * (pz(3) - 11.0f));
      // Drifts from the centre toward point 3 and covers 45 percent of the distance in 15 s. With
      // the point 6.7 units away, that is about 3.
      float k = 0.45f * dist3 * math_smoothstep(0.0f, 15.0f, s);
      *point = vec3_make(11.0f - k * dx, 2.9f, 11.0f - k * dz);
      *heading = math_atan2(-dx, -dz);
      return 1;
    }
    default:
      return 1;
  }
}

float film_scene_flash(int32_t kind, float s) {
  float flash = 0.0f;
  for (int32_t b = 0; b < k_blast_count; b++) {
    if (k_blasts[b].kind != kind) continue;
    float e = s - k_blasts[b].t0;
    // Falls from 0.35 to about zero in 0.12 s. film_update keeps the larger of this and its own
    // fading value, so the screen does not go dark in one step.
    if (e >= 0.0f && e < 0.12f) flash = math_fmax(flash, 0.35f - 2.92f * e);
  }
  return flash;
}

// ---- the frame's staging --------------------------------------------------------------------

void film_draw_scene() {
  if (!film_running) return;
  int32_t kind = current_kind();
  float s = film_scene_clock;
  Vec3 focus;
  float heading;
  // Scenes without a flying airship answer 0 here. Some of them, such as 15 and 17, place an
  // airship themselves.
  if (film_focus_point(kind, s, &focus, &heading)) {
    film_draw_airship(-1, focus.x, focus.y, focus.z, heading, 0.0f, 0);
    // The flights of scenes 5 and 11 have no staging of their own below; this lamp and what
    // film_scene_extras adds are all they show.
    if (kind == 5 || kind == 11) {
      mdl_identity();
      mdl_glow_box_at(focus.x, focus.y + 0.75f, focus.z, 0.04f, 0.04f, 0.04f, 1.0f, 0.9f, 0.6f,
                      3.0f + math_sin(4.0f * game_time));
    }
  }
  switch (kind) {
    case 1: case 2: stage_settlement(kind, s); break;
    case 3: stage_column(s); break;
    case 4: stage_circle(s); break;
    case 6: stage_sweep(s); break;
    case 7: stage_assault(s); break;
    case 8: stage_path(s); break;
    case 9: {
      float fx = math_sin(heading), fz = math_cos(heading), sx = math_cos(heading), sz = -math_sin(heading);
      int32_t own = profile_airship_type();
      for (int32_t k = 0; k < 2; k++) {
        float side = k ? -1.5f : 1.5f;
        float bob = 0.05f * math_sin(1.3f * game_time + 2.0f * (float)k);
        // Adding 2 and 4 and wrapping at 6 gives two escorts that differ from the player's type
        // and from each other. They fly 1.5 units to either side and 1.6 behind.
        film_draw_airship((own + (k ? 4 : 2)) % 6, focus.x + side * sx - 1.6f * fx, focus.y + bob,
                          focus.z + side * sz - 1.6f * fz, heading, 0.0f, 0);
      }
      break;
    }
    case 10: stage_titan(s); break;
    case 12: case 13: stage_works(kind, s); break;
    case 14: {
      film_shock_rings(focus.x, focus.y, focus.z, s);
      mdl_identity();
      mdl_glow_ellipsoid_at(focus.x, focus.y, focus.z, 0.5f, 0.3f, 0.5f, 0.4f, 0.8f, 1.0f,
                            0.6f + 0.5f * math_sin(17.0f * game_time));
      break;
    }
    case 15: stage_downed(s); break;
    case 16: stage_council(s); break;
    case 17: stage_mooring(s); break;
    default: break;
  }
  // Glow, alpha, shape and seed are shared by all model drawing, so they go back to neutral before
  // anything else is added to the frame.
  mdl_identity();
  mdl_shape = mdl_glow = mdl_seed = 0.0f;
  mdl_alpha = 1.0f;
}

void film_scene_extras() {
  if (!film_running) return;
  int32_t kind = current_kind();
  float s = film_scene_clock;
  // Begins with the first blast of the scene at 1.4 s, as the plume of scene 7 does with its blast
  // at 2.6 s.
  if (kind == 2 && s > 1.4f) film_smoke_plume(px(2), pz(2), s);
  if (kind == 3) {
    for (int32_t k = 0; k < 2; k++) {
      float x, z;
      film_point_side(2, k ? -1.1f : 1.1f, &x, &z);
      film_smoke_plume(x, z, s);
    }
  }
  if (kind == 12 || kind == 13) film_smoke_plume(px(3), pz(3), s);
  if (kind == 7 && s > 2.6f) film_smoke_plume(px(1), pz(1), s);
  if (kind == 15) film_smoke_plume(px(4), pz(4), s);
  if (kind == 5 || kind == 9 || kind == 11) {
    Vec3 focus;
    float heading;
    film_focus_point(kind, s, &focus, &heading);
    film_clouds(focus.x, focus.y, focus.z);
    if (kind != 9) {
      // In the shot that speaks line 3 the beacons light up one by one with the clock.
      int32_t shown = film_shots[film_shot].line == 3 ? math_trunc_int(s / 0.15f) : 26;
      film_beacons(focus.x, focus.z, shown);
    }
  }
  mdl_identity();
  mdl_shape = mdl_glow = mdl_seed = 0.0f;
  mdl_alpha = 1.0f;
}
