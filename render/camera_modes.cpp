// The cameras of the FAC modes (air combat, crew fight, race, factory) and the shake of a
// WORLD air encounter. They keep only a little state of their own: the air camera's eased free
// fraction against cave walls and the race camera's swing side during a jump.
#include "aircombat/aircombat.h"
#include "app/update.h"
#include "core/rng.h"
#include "factory/factory.h"
#include "race/race.h"
#include "render/camera.h"
#include "scene/effects.h"
#include "scene/anim.h"

static Vec3 camera_modes_lerp3(Vec3 a, Vec3 b, float t) { return vec3_lerp(a, &b, t); }

// ---- air combat ---------------------------------------------------------------------------

static float s_air_free = 1.0f;       // eased fraction of the way to the eye that is free
static float s_air_free_time = -1.0f;  // game time of its last update, -1 never

void cam_air(const CamAirView* view, Vec3* eye, Vec3* target) {
  float t = game_time;
  float x = view->ship.x, y = view->ship.y, z = view->ship.z;
  float b = view->boost;
  float a = view->yaw;
  float h = view->dying ? 17.6f : 11.0f;
  float l = view->dying ? 8.0f * b + 40.0f : 5.0f * b + 25.0f;
  Vec3 e = vec3_make(x - l * math_sin(a), y + h, z - l * math_cos(a));
  float k = 0.035f * b + 1.2f * view->kick * view->kick;
  if (view->caves) {
    // Walk from above the ship toward the eye; the eye stops at the last free step.
    Vec3 p0 = vec3_add(view->ship, vec3_make(0.0f, 4.0f, 0.0f));
    float f = 0.0f;
    for (int32_t i = 1; i <= 12; i++) {
      float frac = (float)i / 12.0f;
      if (air_collides(camera_modes_lerp3(p0, e, frac), 1.5f)) break;
      f = frac;
    }
    float dt = t - s_air_free_time;
    if (s_air_free_time < 0.0f || dt > 0.5f || dt < 0.0f) {
      s_air_free = f;
    } else if (f < s_air_free) {
      s_air_free = f > s_air_free - 5.0f * dt ? f : s_air_free - 5.0f * dt;
    } else {
      s_air_free = f < s_air_free + 1.2f * dt ? f : s_air_free + 1.2f * dt;
    }
    s_air_free_time = t;
    e = camera_modes_lerp3(p0, e, s_air_free > 0.4f ? s_air_free : 0.4f);
  } else {
    float floor_y = air_ground_height(e.x, e.z) + 4.0f;
    if (e.y < floor_y) e.y = floor_y;
  }
  float r1 = air_rng_next();
  float r2 = air_rng_next();
  e.x += k * (r1 - 0.5f);
  e.y += k * (r2 - 0.5f);
  float m = view->hit_flash;
  e.x -= 1.1f * m * math_sin(a);
  e.z -= 1.1f * m * math_cos(a);
  e.y += 0.25f * m;
  Vec3 tg = vec3_make(x + 60.0f * math_sin(a), y + 0.25f * view->vspeed + 8.0f, z + 60.0f * math_cos(a));
  *eye = air_to_scene(e);
  *target = air_to_scene(tg);
}

// ---- crew fight ---------------------------------------------------------------------------

void cam_crew(Vec3* eye, Vec3* target) {
  float t = game_time;
  int32_t a = crew_side_count(0), b = crew_side_count(1);
  int32_t most = a > b ? a : b;
  float g = 1.0f + 0.072f * (float)(most - 4 > 0 ? most - 4 : 0);
  float y = anim_sway(0);
  *eye = vec3_make(g * -2.2f + 13.0f + 0.12f * math_sin(0.17f * t), g * 6.6f + y + 1.44f, g * -8.0f + 13.0f);
  *target = vec3_make(-0.6f + 13.0f, y + 1.0f + 1.44f, 0.5f + 13.0f);
  fac_cam_zoom = 1.55f;
}

// ---- race ---------------------------------------------------------------------------------

static int32_t s_race_in_jump = 0;
static float s_race_swing_side = 1.0f;

static float race_h(const CamRaceView* v, float progress) { return race_track_height(progress) + v->height_offset; }

// The sideways part of a unit step back from the racer along camera heading hc, measured
// across the racer's own heading (the road's direction where it drives).
static float sideways_reach(float hc, float road_heading) {
  return -(math_sin(hc) * math_cos(road_heading) - math_cos(hc) * math_sin(road_heading));
}

void cam_race(const CamRaceView* v, Vec3* eye, Vec3* target) {
  if (v->finish_timer > 0.0f) {
    // Photo finish: a fixed view across the line between the two racers it shows.
    float m = (v->lateral + v->finish_lateral) * 0.5f;
    float side = m > 0.0f ? m - 8.0f : m + 8.0f;
    float lim = v->finish_half_width - 1.5f;
    if (lim < 0.0f) lim = 0.0f;
    side = math_clamp(side, -lim, lim);
    float ex = 0.0f, ez = 0.0f, tx = 0.0f, tz = 0.0f;
    race_track_point(v->finish_distance, side, &ex, &ez, nullptr);
    race_track_point(v->finish_distance, m, &tx, &tz, nullptr);
    *eye = vec3_make(ex + v->origin_x, 1.5f, ez + v->origin_z);
    *target = vec3_make(tx + v->origin_x, 0.9f, tz + v->origin_z);
    s_race_in_jump = 0;
    return;
  }
  float speed_shake = v->airborne ? 0.0f : math_clamp((v->speed - 12.0f) / 18.0f, 0.0f, 1.0f);
  float u = v->shake;
  // The shake's draws come from the effects generator, so the frame rate never reaches the race.
  float r1 = rng_fx_next();
  float r2 = rng_fx_next();
  float shx = (r1 - 0.5f) * (0.03f * speed_shake + 0.25f * u * u);
  float shy = (r2 - 0.5f) * (0.035f * speed_shake + 0.2f * u * u);
  float kick = v->boost_kick;
  float hh = race_h(v, v->progress);
  if (race_close_view()) {
    float h = v->heading;
    float bob = math_sin(v->bob_phase) * (v->on_bonus ? 0.1f : 0.03f);
    *eye = vec3_make(v->x + v->origin_x - (0.45f * kick + 1.2f) * math_sin(h) + v->impact.x + shx,
                     v->height + hh + 1.5f + v->impact.y + shy + bob,
                     v->z + v->origin_z - 1.2f * math_cos(h) + v->impact.z);
    *target = vec3_add(*eye, vec3_make(math_sin(h), 0.0f, math_cos(h)));
    s_race_in_jump = 0;
    return;
  }
  // The chase view.
  float hc = v->cam_heading;
  float e = 9.0f, g = 3.5f, lift = 1.1f, f = 0.0f;
  if (v->state == 2) {
    float k = v->timer < 2.8f ? v->timer : 2.8f;
    e = 11.0f - 0.8f * k;
    g = 2.4f + 0.5f * k;
    hc += 2.3f + 0.55f * k;
    lift = 3.3f;
    s_race_in_jump = 0;
  } else if (v->state == 1) {
    float m = math_smoothstep(10.0f, 30.0f, v->speed);
    g -= 1.05f * m + 0.3f * kick;
    e += 1.6f * kick - 1.2f * m;
    float j = v->jump_timer;
    if (j > 0.0f) {
      if (!s_race_in_jump) {
        // The swing goes to the side whose sideways reach stays nearer the road centre.
        float plus = v->lateral + e * sideways_reach(hc + 2.1f, v->heading);
        float minus = v->lateral + e * sideways_reach(hc - 2.1f, v->heading);
        s_race_swing_side = math_fabs(plus) <= math_fabs(minus) ? 1.0f : -1.0f;
        s_race_in_jump = 1;
      }
      f = math_smoothstep(0.0f, 0.15f, 0.95f - j) * math_smoothstep(0.0f, 0.28f, j);
      hc += math_smoothstep(0.0f, 1.0f, 1.0f - j / 0.95f) * s_race_swing_side * 2.1f * f;
      e = math_lerp(e, 7.0f, f);
      // Shorten the distance so that the eye stays 2.6 inside the road edge.
      float reach = sideways_reach(hc, v->heading);
      float room = v->half_width - 2.6f;
      if (math_fabs(reach) > 1e-4f) {
        float edge = (reach > 0.0f ? room : -room) - v->lateral;
        float most = edge / reach;
        if (most < e) e = most > 2.5f ? most : 2.5f;
      }
      g = math_lerp(g, 0.4f * v->height + 1.4f, f);
    } else {
      s_race_in_jump = 0;
    }
  }
  float ground = race_h(v, v->progress - 9.0f);
  if (hh > ground) ground = hh;
  float above = v->height + hh;
  float rise = v->track_ready ? 0.85f : 0.6f;
  *eye = vec3_make(v->x + v->origin_x - e * math_sin(hc) + v->impact.x + shx,
                   g + ground + rise * (above - ground) + v->impact.y + shy,
                   v->z + v->origin_z - e * math_cos(hc) + v->impact.z);
  float ty = v->track_ready ? ground + 0.95f * (above - ground) : 0.8f * above;
  *target = vec3_make(v->x + v->origin_x + 5.0f * (1.0f - f) * math_sin(hc), ty + lift,
                      v->z + v->origin_z + 5.0f * (1.0f - f) * math_cos(hc));
}

// ---- the FAC dispatch ---------------------------------------------------------------------

void cam_mode_fac(Vec3* eye, Vec3* target) {
  int32_t mode = fac_sub_mode();
  if (mode == FAC_MODE_AIR) {
    CamAirView view;
    if (air_camera_view(&view)) cam_air(&view, eye, target);
  } else if (mode == FAC_MODE_CREW) {
    cam_crew(eye, target);
  } else if (mode == FAC_MODE_RACE) {
    CamRaceView view;
    if (race_camera_view(&view)) cam_race(&view, eye, target);
  } else {
    *eye = fac_eye_pos();
    *target = vec3_add(*eye, fac_view_dir());
  }
}

// ---- the WORLD air encounter --------------------------------------------------------------

float cam_air_enc_shake_of(const CamAirEncounter* enc, Vec3 target, float t) {
  if (!enc->shows_fire) return 0.0f;
  float a = 0.022f * air_enc_volley_pulse(t - enc->volley_start, enc->own_guns);
  for (int32_t i = 0; i < 2; i++) {
    if (!enc->ship_fires[i]) continue;
    float near = math_clamp(1.0f - vec3_length(vec3_sub(enc->ship_pos[i], target)) / 9.0f, 0.0f, 1.0f);
    a += 0.045f * near * air_enc_volley_pulse(t - enc->volley_start - 0.3f, enc->ship_guns[i]);
  }
  if ((enc->hit_state == 1 || enc->hit_state == 2) && enc->hit_ship >= 0 && enc->hit_ship < 2) {
    float near = math_clamp(1.0f - vec3_length(vec3_sub(enc->ship_pos[enc->hit_ship], target)) / 9.0f, 0.0f, 1.0f);
    a += 0.055f * near * air_enc_volley_pulse(t - enc->hit_time - 2.6f, 1);
  }
  return a < 0.065f ? a : 0.065f;
}

float cam_air_enc_shake(Vec3 target) {
  if (fx_shot_flashes_off || !air_enc_active) return 0.0f;
  CamAirEncounter enc;
  if (!air_enc_camera_view(&enc)) return 0.0f;
  return cam_air_enc_shake_of(&enc, target, game_time);
}
