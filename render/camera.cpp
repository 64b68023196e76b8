// The camera of the frame. The battle and world cameras orbit a focus on the ground; the
// hangar views, the landing intro, the crit film and the story films replace or bend that
// orbit; the FAC modes bring their own cameras (camera_modes.cpp). The picking and the frame
// both call cam_update, so it touches nothing but the camera's own values and the shake's
// random draws, which come from the effects generator: how often frames are drawn never changes
// a battle.
#include "render/camera.h"

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "race/race.h"
#include "squad/base.h"
#include "squad/campaign_base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "world/world.h"

Vec3 cam_eye = {0.0f, 0.0f, 0.0f};
Vec3 cam_forward = {0.0f, 0.0f, -1.0f};
Vec3 cam_right = {1.0f, 0.0f, 0.0f};
Vec3 cam_up = {0.0f, 1.0f, 0.0f};
float cam_tan_y = 0.36f;
float cam_tan_x = 0.64f;
float cam_near = 0.5f;
float cam_far = 90.0f;
float cam_viewproj[16];
float cam_viewproj_plain[16];

float cam_focus_x = 13.0f;
float cam_focus_z = 13.0f;
float cam_focus_eased_x = 13.0f;
float cam_focus_eased_z = 13.0f;
float cam_yaw = 0.6f;
float cam_yaw_target = 0.6f;
float cam_dist = 15.0f;
float cam_dist_target = 15.0f;
float cam_shake = 0.0f;
float cam_world_pitch = 0.9f;
float fac_cam_zoom = 1.0f;
int32_t cam_jitter_index = 0;
float cam_craft_pose[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// The sub-pixel offsets of the temporal accumulation, repeating every 8 frames.
void cam_reset() {
  // The orbit over the middle of the battle map that the program starts with.
  cam_eye = {0.0f, 0.0f, 0.0f};
  cam_forward = {0.0f, 0.0f, -1.0f};
  cam_right = {1.0f, 0.0f, 0.0f};
  cam_up = {0.0f, 1.0f, 0.0f};
  cam_tan_y = 0.36f;
  cam_tan_x = 0.64f;
  cam_near = 0.5f;
  cam_far = 90.0f;
  for (int32_t i = 0; i < 16; i++) cam_viewproj[i] = cam_viewproj_plain[i] = 0.0f;
  cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 13.0f;
  cam_yaw = cam_yaw_target = 0.6f;
  cam_dist = cam_dist_target = 15.0f;
  cam_shake = 0.0f;
  cam_world_pitch = 0.9f;
  fac_cam_zoom = 1.0f;
  cam_jitter_index = 0;
  for (float& v : cam_craft_pose) v = 0.0f;
}

static const float k_jitter_x[8] = {0.0f, -0.25f, 0.25f, -0.375f, 0.125f, -0.125f, 0.375f, -0.4375f};
static const float k_jitter_y[8] = {0.167f, -0.167f, -0.389f, -0.056f, 0.278f, 0.389f, -0.278f, 0.056f};

static Vec3 lerp3(Vec3 a, Vec3 b, float t) { return vec3_lerp(a, &b, t); }

void cam_mat4_mul(float* out, const float* a, const float* b) {
  for (int32_t c = 0; c < 4; c++) {
    for (int32_t r = 0; r < 4; r++) {
      float s = 0.0f;
      for (int32_t k = 0; k < 4; k++) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
  }
}

// ---- the landing intro --------------------------------------------------------------------

// The mean cell centre of the squad (slots 0 .. squad count - 1).
static Vec3 squad_centre() {
  int32_t n = battle_squad_count;
  if (n > battle_unit_count) n = battle_unit_count;
  if (n > BATTLE_UNIT_SLOTS) n = BATTLE_UNIT_SLOTS;
  Vec3 q = vec3_make(0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < n; i++) {
    q.x += (float)battle_units[i].cell_x + 0.5f;
    q.z += (float)battle_units[i].cell_y + 0.5f;
  }
  float div = n > 1 ? (float)n : 1.0f;
  return vec3_make(q.x / div, 0.0f, q.z / div);
}

void cam_intro_film(Vec3* eye, Vec3* target) {
  float u = battle_intro_timer;
  Vec3 craft = vec3_make(cam_craft_pose[1], cam_craft_pose[0] + 1.2f, cam_craft_pose[2]);
  if (battle_lineup_mode) {
    // The drop-off landing: the view follows the craft along the squad's line.
    Vec3 q = squad_centre();
    if (u < 2.4f) {
      *eye = vec3_add(q, vec3_make(7.0f - 0.5f * u, 2.6f, 13.0f));
      *target = lerp3(vec3_add(craft, vec3_make(0.0f, 2.0f, 0.0f)), vec3_add(q, vec3_make(0.0f, 5.0f, 0.0f)),
                      0.2f * u + 0.2f);
    } else if (u <= 10.7f) {
      float d = u - 2.4f;
      *eye = vec3_add(q, vec3_make(0.8f * d - 8.0f, 5.2f, 0.3f * d - 18.0f));
      *target = vec3_add(lerp3(q, vec3_make(craft.x, 0.0f, craft.z), 0.35f), vec3_make(0.0f, 4.4f, 0.0f));
    }
    return;
  }
  if (u < 3.0f) {
    *eye = vec3_make(9.4f + 0.5f * u, 1.1f, 2.2f);
    *target = craft;
  } else if (u < 4.9f) {
    float d = u - 3.0f;
    *eye = vec3_make(23.5f - 1.1f * d, 1.7f + 0.15f * d, 4.6f - 0.4f * d);
    *target = vec3_make(math_lerp(craft.x, 12.6f, 0.4f), 0.7f * cam_craft_pose[0] + 2.3f, -2.6f);
  } else if (u < 7.6f) {
    float d = u - 4.9f;
    *eye = vec3_make(6.9f + d / 3.0f, 1.0f + d / 6.0f, 0.5556f * d - 2.2f);
    *target = vec3_make(12.7f - 0.18518f * d, 1.15f, 0.5556f * d - 1.3f);
  } else {
    // The hand-over to the orbit camera, which eye and target hold on entry.
    float d = u - 7.6f;
    float w = math_smoothstep(8.6f, 11.2f, u);
    Vec3 film_eye = vec3_make(19.2f - 0.2f * d, 1.6f + 0.9f * d, -0.9f - 0.3f * d);
    float k = (1.0f - math_smoothstep(9.0f, 10.4f, u)) * math_smoothstep(7.8f, 9.0f, u) * 0.3f;
    Vec3 film_target = lerp3(vec3_make(12.5f, 1.1f, 0.6f), craft, k);
    *eye = lerp3(film_eye, *eye, w);
    *target = lerp3(film_target, *target, w);
  }
}

void cam_film_shot(Vec3* eye, Vec3* target) {
  if (game_state == WORLD && film_running) film_camera(eye, target);
}

// ---- the crit film ------------------------------------------------------------------------

void cam_crit_film_apply(const CamCritFilm* film, Vec3* eye, Vec3* target) {
  Vec3 s = film->shooter, g = film->target;
  float e = film->elapsed;
  int32_t cls = film->weapon >= 0 && film->weapon < ITEM_TYPE_COUNT ? data_item_types[film->weapon].item_class : 0;
  float dx = g.x - s.x, dz = g.z - s.z;
  float len = math_sqrt(dx * dx + dz * dz);
  Vec3 d = len < 0.01f ? vec3_make(0.0f, 0.0f, 1.0f) : vec3_make(dx / len, 0.0f, dz / len);
  Vec3 n = vec3_make(d.z, 0.0f, -d.x);
  float back = -2.8f, side = 0.65f, far_side = 1.8f;
  if (cls == 1 || cls == 3) back = -1.7f;
  if (cls == 3) {
    side = 1.8f;
    far_side = 2.3f;
  }
  Vec3 a = vec3_add(vec3_add(vec3_sub(s, vec3_scale(d, 1.6f)), vec3_scale(n, side)), vec3_make(0.0f, 0.28f, 0.0f));
  Vec3 b = vec3_add(vec3_add(vec3_add(g, vec3_scale(d, back)), vec3_scale(n, far_side)), vec3_make(0.0f, 0.55f, 0.0f));
  float blend = math_smoothstep(0.57f, 0.76f, e);
  Vec3 crit = lerp3(a, b, blend);
  crit.y += 0.025f * math_sin(5.0f * e) * (1.0f - blend);
  float kick = 1.0f - 12.5f * math_fabs(e - 0.59f);
  if (kick < 0.0f) kick = 0.0f;
  crit = vec3_add(crit, vec3_scale(d, (cls == 1 ? -0.24f : -0.07f) * kick));
  if (cls == 3) crit = vec3_add(crit, vec3_scale(n, 0.12f * math_sin(5.0f * e)));
  if (film->shot_style == 0 && e > 0.55f && e < 0.9f) crit.y += 0.025f * math_sin(90.0f * e);
  // Keep the line from the target to the eye above the ground and the raised platforms.
  for (int32_t i = 1; i <= 8; i++) {
    Vec3 p = lerp3(g, crit, (float)i / 8.0f);
    int32_t level = bmap_level(math_floor_int(p.x), math_floor_int(p.z));
    float floor_y = bmap_ground_height(p.x, p.z) + (level != 0 ? 1.1f : 0.0f) + 0.25f;
    if (p.y < floor_y) crit.y += (floor_y - p.y) * 8.0f / (float)i;
  }
  float w = (1.0f - math_smoothstep(1.25f, 2.0f, e)) * math_smoothstep(0.0f, 0.13f, e);
  *eye = lerp3(*eye, crit, w);
  *target = lerp3(*target, g, w);
}

void cam_crit_film(Vec3* eye, Vec3* target) {
  CamCritFilm film;
  if (battle_crit_film_view(&film)) cam_crit_film_apply(&film, eye, target);
}

// ---- the offline base's hangar -------------------------------------------------------------

// The offline base's view of the hangar as it opens (the line-up's middle in focus, yaw 0):
// target height, pitch, distance and the sway of the target across.
static const float k_hangar_x = CAM_HANGAR_FOCUS_X, k_hangar_z = CAM_HANGAR_FOCUS_Z, k_hangar_y = 1.08f,
                   k_hangar_pitch = 0.19f, k_hangar_dist = CAM_HANGAR_DIST, k_hangar_sway = 0.12f, k_hangar_tan_y = 0.36f;

// The offline base stands the squad between its two side columns: the name tags over the heads,
// the selection buttons under the feet and each soldier's own click area. On a screen narrower
// than 16:9 that space shrinks while the line-up keeps its width, so the view widens just enough
// that the line-up as the base opens it, swaying, stays 20 units clear of both columns; a larger
// squad on any screen the same. Where it fits (a squad of four at 16:9 and wider) the view is as
// it always was. Sizes in interface units, the screen 1080 high.
static float base_hangar_tan_y() {
  if (screen_w <= 0 || screen_h <= 0) return k_hangar_tan_y;
  float W = 1080.0f * (float)screen_w / (float)screen_h;
  float room = 0.5f * W - (float)BASE_COLUMN_WIDTH - 20.0f;
  // A selection button keeps its size whatever the view (the roster gives the space between the
  // columns, less 20 at each side, to its buttons), and so does a name tag, as wide as its name:
  // each soldier's reach beside his middle is the wider of the two on each side. The badge of
  // unspent picks on a tag's right is left out, so that the view holds still as it comes and goes
  // (the roster keeps it clear of the column within the 20 units); framed with it, a 4:3 or 5:4
  // screen would put the selection buttons over each other.
  int32_t n = math_imax(1, math_imin(squad_count, SQUAD_ROSTER_MAX));
  float roster = W - 2.0f * (float)BASE_COLUMN_WIDTH - 40.0f;
  float button = math_fmin((float)SQUAD_TOGGLE_MAX_WIDTH, roster / (float)n - 8.0f);
  float sp = math_sin(k_hangar_pitch), cp = math_cos(k_hangar_pitch);
  Vec3 eye = vec3_make(k_hangar_x, k_hangar_y + k_hangar_dist * sp, k_hangar_z + k_hangar_dist * cp);
  Vec3 forward = vec3_make(0.0f, -sp, -cp), up = vec3_make(0.0f, cp, -sp);
  // Units on the screen per unit of the view's tangent at the opening field of view.
  float units = 540.0f / k_hangar_tan_y;
  float scale = 1.0f;
  int32_t count = math_imin(battle_unit_count, math_imin(n, BATTLE_UNIT_SLOTS));
  for (int32_t i = 0; i < count; i++) {
    const Unit& u = battle_units[i];
    if (u.pos_x < -50.0f) continue;  // recovering, out of sight
    float ground = bmap_ground_height(u.pos_x, u.pos_z);
    int32_t kind = u.kind >= 0 && u.kind <= UNIT_KIND_MAX ? u.kind : 0;
    Vec3 head = vec3_sub(vec3_make(u.pos_x, ground + 0.93f * unit_kind_height[kind], u.pos_z), eye);
    Vec3 foot = vec3_sub(vec3_make(u.pos_x, ground, u.pos_z), eye);
    float dh = vec3_dot(head, forward), df = vec3_dot(foot, forward);
    if (dh < 0.1f || df < 0.1f) continue;
    // Its middle's distance from the screen's middle, the sway added, and half its click area
    // (a quarter of its height), at the opening field of view.
    float centre = units * (math_fabs(u.pos_x - k_hangar_x) + k_hangar_sway) / dh;
    float half = units * (vec3_dot(head, up) / dh - vec3_dot(foot, up) / df) / 4.0f;
    if (centre + half > room) scale = math_fmin(scale, room / (centre + half));
    // The tag and the button on each side: the middle swayed toward that side's column.
    float tag_left, tag_right;
    squad_name_tag_reach(i, &tag_left, &tag_right);
    float reach[2] = {math_fmax(tag_left, 0.5f * button), math_fmax(tag_right, 0.5f * button)};
    float toward[2] = {units * (k_hangar_x - u.pos_x + k_hangar_sway) / dh, units * (u.pos_x - k_hangar_x + k_hangar_sway) / dh};
    for (int32_t side = 0; side < 2; side++)
      if (toward[side] > 0.0f && toward[side] + reach[side] > room)
        scale = math_fmin(scale, (room - reach[side]) / toward[side]);
  }
  return k_hangar_tan_y / math_fmax(0.3f, scale);
}

// ---- the frame's camera -------------------------------------------------------------------

// The far plane of the current mode (outside FAC 90).
static void near_far(float* n, float* f) {
  *n = 0.5f;
  *f = 90.0f;
  if (game_state != FAC) return;
  int32_t mode = fac_sub_mode();
  if (mode == FAC_MODE_RACE) {
    *n = 0.08f;
    *f = 300.0f;
  } else if (mode == FAC_MODE_AIR) {
    *n = 0.4f;
    *f = 800.0f;
  } else {
    *n = 0.04f;
  }
}

void cam_update() {
  float t = game_time;
  uint32_t state = game_state;
  // 1. The target with the shake; the three draws (effects generator) happen even when there is
  // no shake.
  float s = 0.12f * cam_shake;
  float r1 = rng_fx_next();
  float r2 = rng_fx_next();
  float r3 = rng_fx_next();
  Vec3 target = vec3_make(cam_focus_eased_x + s * (r3 - 0.5f),
                          bmap_ground_height(cam_focus_eased_x, cam_focus_eased_z) + 0.6f + s * (r2 - 0.5f),
                          cam_focus_eased_z + s * (r1 - 0.5f));
  // 2. Pitch.
  float pitch = state == MENU ? 0.5f : state == WORLD ? cam_world_pitch : CAM_BATTLE_PITCH;
  if (state == BASE) {
    pitch = k_hangar_pitch;
    target.y = k_hangar_y;
    target.x += k_hangar_sway * math_sin(0.25f * t);
  }
  // 3. The orbit eye; on relief it never sinks into a hill.
  float cp = math_cos(pitch);
  Vec3 eye = vec3_add(target, vec3_scale(vec3_make(math_sin(cam_yaw) * cp, math_sin(pitch), math_cos(cam_yaw) * cp),
                                         cam_dist));
  if (state == PLAY && bmap_relief_on) {
    float floor_y = bmap_ground_height(eye.x, eye.z) + 1.0f;
    if (eye.y < floor_y) eye.y = floor_y;
  }
  // 4. Fixed views.
  if (state == WMENU) {
    eye = vec3_make(11.0f + 0.05f * math_sin(0.23f * t), 1.95f, 10.2f);
    target = vec3_make(11.0f, 2.05f + 0.02f * math_sin(0.4f * t), 3.2f);
  } else if (state == BASE) {
    int32_t view = cam_base_view(base_view_tab());
    if (view != 0) {
      eye = vec3_make(10.9f + 0.03f * math_sin(0.3f * t), 1.8f, 9.4f);
      target = vec3_make(view == 1 ? 10.9f : 11.5f, 1.55f + 0.015f * math_sin(0.5f * t), 3.2f);
    }
  }
  // 5. The films and the FAC cameras.
  if (battle_intro_timer > 0.0f) cam_intro_film(&eye, &target);
  cam_film_shot(&eye, &target);
  cam_crit_film(&eye, &target);
  float roll = 0.0f;
  if (state == FAC) {
    cam_mode_fac(&eye, &target);
    int32_t mode = fac_sub_mode();
    if (mode == FAC_MODE_RACE) {
      CamRaceView rv;
      if (race_camera_view(&rv)) roll = rv.roll;
    } else if (mode == FAC_MODE_AIR) {
      CamAirView av;
      if (air_camera_view(&av)) roll = av.roll;
    }
  }
  // 6. The gunfire of an air encounter shakes the world view.
  if (state == WORLD) {
    float a = cam_air_enc_shake(target);
    target.x += a * math_sin(71.0f * t);
    target.y += 0.7f * a * math_cos(59.0f * t);
  }
  // 7. The basis.
  Vec3 f = vec3_normalize(vec3_sub(target, eye));
  Vec3 r = vec3_normalize(vec3_cross(f, vec3_make(0.0f, 1.0f, 0.0f)));
  Vec3 u = vec3_cross(r, f);
  if (roll != 0.0f) {
    r = vec3_add(vec3_scale(u, math_sin(roll)), vec3_scale(r, math_cos(roll)));
    u = vec3_cross(r, f);
  }
  cam_eye = eye;
  cam_forward = f;
  cam_right = r;
  cam_up = u;
  // 8. Field of view.
  float aspect = screen_h > 0 ? (float)screen_w / (float)screen_h : 1.0f;
  if (state == FAC) {
    float zoom = fac_cam_zoom > 0.01f ? fac_cam_zoom : 1.0f;
    cam_tan_y = 0.58f / zoom + fac_recoil_kick;
  } else if (state == BASE && !wmode && cam_base_view(base_view_tab()) == 0) {
    cam_tan_y = base_hangar_tan_y();
  } else {
    cam_tan_y = 0.36f;
  }
  cam_tan_x = cam_tan_y * aspect;
  // 9. Near and far.
  float n, fr;
  near_far(&n, &fr);
  cam_near = n;
  cam_far = fr;
  // 10. Projection and view.
  float p[16] = {};
  p[0] = 1.0f / cam_tan_x;
  p[5] = 1.0f / cam_tan_y;
  p[10] = -(fr + n) / (fr - n);
  p[11] = -1.0f;
  p[14] = -2.0f * fr * n / (fr - n);
  float v[16] = {};
  v[0] = r.x;
  v[4] = r.y;
  v[8] = r.z;
  v[12] = -vec3_dot(r, eye);
  v[1] = u.x;
  v[5] = u.y;
  v[9] = u.z;
  v[13] = -vec3_dot(u, eye);
  v[2] = -f.x;
  v[6] = -f.y;
  v[10] = -f.z;
  v[14] = vec3_dot(f, eye);
  v[15] = 1.0f;
  cam_mat4_mul(cam_viewproj_plain, p, v);
  // 11. The sub-pixel jitter of the temporal accumulation.
  if (cfg_graphics_high) {
    int32_t k = cam_jitter_index & 7;
    float w = screen_w > 0 ? (float)screen_w : 1.0f;
    float h = screen_h > 0 ? (float)screen_h : 1.0f;
    p[8] = k_jitter_x[k] * 2.0f / w;
    p[9] = k_jitter_y[k] * 2.0f / h;
  }
  cam_mat4_mul(cam_viewproj, p, v);
}
