// Small services around the camera: projecting a world point to window pixels, the mouse ray
// onto the battle ground, the focus, the hangar view class of the base tabs, and the scripted
// pose of the landing craft that the intro camera follows and the scene draws.
#include "app/app_main.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/gfx.h"

int32_t gfx_project(Vec3 p, float* sx, float* sy) {
  const float* m = cam_viewproj;
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Behind the camera or too close to it: the caller keeps what it had.
  if (!(w >= 0.1f)) return 0;
  float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
  float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
  *sx = (x * 0.5f + 0.5f) * (float)screen_w;
  *sy = (0.5f - y * 0.5f) * (float)screen_h;
  return 1;
}

int32_t cam_mouse_ground_hit(int32_t* cx, int32_t* cy, float* x, float* z) {
  if (screen_w <= 0 || screen_h <= 0) return 0;
  float sx = (2.0f * (float)mouse_x / (float)screen_w - 1.0f) * cam_tan_x;
  float sy = (1.0f - 2.0f * (float)mouse_y / (float)screen_h) * cam_tan_y;
  Vec3 d = vec3_add(cam_forward, vec3_add(vec3_scale(cam_right, sx), vec3_scale(cam_up, sy)));
  // A ray that does not point down (or barely) meets the ground too far away to pick.
  if (!(d.y < -0.01f)) return 0;
  float t = bmap_pick_ray(cam_eye, d);
  *x = cam_eye.x + t * d.x;
  *z = cam_eye.z + t * d.z;
  *cx = math_floor_int(*x);
  *cy = math_floor_int(*z);
  return bmap_in_bounds(*cx, *cy);
}

void cam_set_focus(float x, float z) {
  cam_focus_x = x;
  cam_focus_z = z;
}

// The part of the battle view that the frame's panels and the start's centre banner leave free,
// in the screen's -1..1 range, of the 1080 units of the screen's height: the squad list takes the
// right 270 units at any width, so the free part ends 307.2 units short of the right edge (0.68 of
// the half-width of a 16:9 screen, 1920 units wide), and as much at the left where the screen is
// that wide or wider; a squarer screen takes what it lacks of the 1920 off the left margin, down to
// 80 units (nothing stands at the left edge between the mission panel and the action bar), so that
// a squad spread over a deck still has room beside the list at the farthest the wheel goes. The centre
// banner that names the battle's goal at its start, and the turn's after it, takes the whole width
// from 216 (a fifth of the height) down to 300, below the mission panel's 180; a label's name
// stands 24 over the label's point (42 with a status word, which nobody has as the battle starts),
// so the points stay under 330; the action bar takes the lowest 150 (its weapon boxes reach higher
// at the right only).
static const float k_free_side_wide = 0.68f, k_free_top = 1.0f - 2.0f * 330.0f / 1080.0f, k_free_bottom = 0.72f;

// The free part's extent right and left of the screen's middle for a screen wu units wide.
static void free_sides(float wu, float* right, float* left) {
  *right = 1.0f - (1.0f - k_free_side_wide) * (1920.0f / wu);
  *left = wu >= 1920.0f ? *right : 1.0f - 2.0f * math_fmax(80.0f, 307.2f - (1920.0f - wu)) / wu;
}

// The battle orbit's view from its target (0.6 over the ground at the focus): the battle's pitch and
// the camera's field of view, at the yaw the camera turns to.
struct BattleView {
  Vec3 target, right, up, forward;
  float tan_x, tan_y;
  float side_right, side_left;  // the free part's extent right and left of the middle, -1..1 range
};

// The distance at which every point stands in the free part, from `nearest` to `farthest`; with
// where the points' extents then stand off the free part's middle, across and up.
static float fit_distance(const BattleView& v, const Vec3* points, int32_t n, float nearest, float farthest,
                          float* off_x, float* off_y) {
  // The eye stands d back from the target along the view: a point at depth c past the target and
  // offsets a (across) and b (up) stays inside while a <= side_right x tan_x x (c + d), and so on.
  float d = nearest;
  for (int32_t i = 0; i < n; i++) {
    Vec3 p = vec3_sub(points[i], v.target);
    float a = vec3_dot(p, v.right), b = vec3_dot(p, v.up), c = vec3_dot(p, v.forward);
    d = math_fmax(d, a > 0.0f ? a / (v.side_right * v.tan_x) - c : -a / (v.side_left * v.tan_x) - c);
    d = math_fmax(d, (b > 0.0f ? b / k_free_top : -b / k_free_bottom) / v.tan_y - c);
  }
  d = math_fmin(d, farthest);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (int32_t i = 0; i < n; i++) {
    Vec3 p = vec3_sub(points[i], v.target);
    float depth = math_fmax(0.5f, vec3_dot(p, v.forward) + d);
    float x = vec3_dot(p, v.right) / (v.tan_x * depth), y = vec3_dot(p, v.up) / (v.tan_y * depth);
    x0 = math_fmin(x0, x), x1 = math_fmax(x1, x), y0 = math_fmin(y0, y), y1 = math_fmax(y1, y);
  }
  // Across, the extents stand in the screen's middle where the free part holds them there, else
  // as near it as the part holds them, else in the part's middle.
  float half = (x1 - x0) * 0.5f, lo = half - v.side_left, hi = v.side_right - half;
  float middle = lo <= hi ? math_clamp(0.0f, lo, hi) : (v.side_right - v.side_left) * 0.5f;
  *off_x = (x0 + x1) * 0.5f - middle;
  *off_y = (y0 + y1) * 0.5f - (k_free_top - k_free_bottom) * 0.5f;
  return d;
}

void cam_frame_battle_points(const Vec3* points, int32_t n, float nearest, float farthest) {
  if (n <= 0) return;
  float x0 = points[0].x, x1 = x0, z0 = points[0].z, z1 = z0;
  for (int32_t i = 1; i < n; i++) {
    x0 = math_fmin(x0, points[i].x), x1 = math_fmax(x1, points[i].x);
    z0 = math_fmin(z0, points[i].z), z1 = math_fmax(z1, points[i].z);
  }
  const float pitch = CAM_BATTLE_PITCH, tan_y = cam_tan_y;
  bool sized = screen_w > 0 && screen_h > 0;
  float aspect = sized ? (float)screen_w / (float)screen_h : 16.0f / 9.0f;
  float wu = sized ? (float)screen_w * 1080.0f / (float)screen_h : 1920.0f;
  float cp = math_cos(pitch), sp = math_sin(pitch);
  BattleView v;
  v.forward = Vec3{-math_sin(cam_yaw_target) * cp, -sp, -math_cos(cam_yaw_target) * cp};
  v.right = vec3_normalize(vec3_cross(v.forward, Vec3{0.0f, 1.0f, 0.0f}));
  v.up = vec3_cross(v.right, v.forward);
  v.tan_y = tan_y, v.tan_x = tan_y * aspect;
  free_sides(wu, &v.side_right, &v.side_left);
  Vec3 ahead = vec3_normalize(Vec3{v.forward.x, 0.0f, v.forward.z});  // the view's way over the ground
  // From the middle of the points on the ground the focus moves until their extents on the
  // screen stand in the free part (across, in the screen's middle where the part allows it):
  // perspective draws the far ones smaller, and the labels stand over the feet.
  float fx = (x0 + x1) * 0.5f, fz = (z0 + z1) * 0.5f, d = nearest;
  for (int32_t k = 0; k < 6; k++) {
    v.target = Vec3{fx, bmap_ground_height(fx, fz) + 0.6f, fz};
    float off_x, off_y;
    d = fit_distance(v, points, n, nearest, farthest, &off_x, &off_y);
    float across = off_x * v.tan_x * d, along = off_y * v.tan_y * d / sp;
    fx += v.right.x * across + ahead.x * along;
    fz += v.right.z * across + ahead.z * along;
  }
  v.target = Vec3{fx, bmap_ground_height(fx, fz) + 0.6f, fz};
  float off_x, off_y;
  cam_set_focus(fx, fz);
  cam_dist = cam_dist_target = fit_distance(v, points, n, nearest, farthest, &off_x, &off_y);
}

int32_t cam_focus_cell(int32_t axis) {
  // One world cell is 1.5 units and the airship sits at 11.
  if (axis == 0) return math_floor_int((cam_focus_x - 11.0f) * (2.0f / 3.0f) + 0.5f);
  if (axis == 1) return math_floor_int((cam_focus_z - 11.0f) * (2.0f / 3.0f) + 0.5f);
  return 0;
}

int32_t cam_base_view(int32_t tab) {
  switch (tab) {
    case 2:
    case 3:
    case 8:
      return 3;
    case 4:
    case 9:
      return 2;
    case 10:
      return 1;
    case 6:
      return 4;
    case 7:
      return 5;
    default:
      return 0;
  }
}

// ---- the landing craft's intro pose -------------------------------------------------------

static float sm(float a, float b, float u) { return math_smoothstep(a, b, u); }

void cam_intro_pose(float u) {
  if (battle_lineup_mode) {
    cam_intro_pose_dropoff(u);
    return;
  }
  float a = sm(0.0f, 3.9f, u);
  float d = 1.0f - a;
  float c = battle_craft_mode == 1 ? 0.0f : sm(8.4f, 11.6f, u);
  float e = sm(7.9f, 9.0f, u);
  float f = sm(3.2f, 4.6f, u);
  float x = 9.0f * d + 12.5f - 26.0f * c * c;
  float z = -3.9f - 27.0f * d * d - 6.0f * c;
  float h = 2.2f * (1.0f - f) + 9.0f * d + 11.0f * c + 1.2f * e;
  float yaw = sm(2.2f, 4.2f, u) * MATH_PI - 0.28f * d + 1.1f * c;
  float pitch = (1.0f - sm(3.0f, 4.0f, u)) * sm(2.2f, 3.0f, u) * 0.07f - math_smoothstep(0.0f, 0.4f, d) * d * 0.1f -
                0.14f * c;
  float roll = (1.0f - sm(3.2f, 4.2f, u)) * sm(2.0f, 3.0f, u) * 0.07f + 0.025f * math_sin(1.1f * u) - 0.1f * c;
  if (battle_vip_rule) {
    pitch -= 0.12f * d;
    roll += (1.0f - sm(3.6f, 4.4f, u)) * 0.16f + sm(3.6f, 4.4f, u) * 0.07f;
    h -= 2.5f * d;
  }
  float engine = sm(4.3f, 5.0f, u) * (1.0f - sm(7.7f, 8.3f, u));
  if (battle_craft_mode == 1) {
    // The extraction craft stays on the map with its engine running.
    engine = sm(4.3f, 5.0f, u);
    h -= 1.2f * e;
  }
  if (u > 4.6f && u < 8.0f) h += 0.012f * math_sin(9.0f * u);
  cam_craft_pose[0] = h;
  cam_craft_pose[1] = x;
  cam_craft_pose[2] = z;
  cam_craft_pose[3] = yaw;
  cam_craft_pose[4] = pitch;
  cam_craft_pose[5] = roll;
  cam_craft_pose[6] = engine;
}

// The cell of the squad member with the given line-up rank (slot order when none has it).
static void member_cell_by_rank(int32_t rank, int32_t n, float* x, float* y) {
  int32_t slot = rank;
  for (int32_t i = 0; i < n; i++) {
    if (unit_lineup_rank(i) == rank) {
      slot = i;
      break;
    }
  }
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) slot = 0;
  *x = (float)battle_units[slot].cell_x;
  *y = (float)battle_units[slot].cell_y;
}

void cam_intro_pose_dropoff(float u) {
  int32_t n = battle_squad_count;
  if (n > BATTLE_UNIT_SLOTS) n = BATTLE_UNIT_SLOTS;
  if (n < 1) n = 1;
  float b = (u - 2.7f) * (float)n / 5.4f;
  if (b < 0.0f) b = 0.0f;
  int32_t k = math_floor_int(b);
  if (k > n - 1) k = n - 1;
  int32_t next = k + 1 < n - 1 ? k + 1 : n - 1;
  float px, py, qx, qy;
  member_cell_by_rank(next, n, &px, &py);
  member_cell_by_rank(k, n, &qx, &qy);
  float s = math_smoothstep(0.62f, 1.0f, b - (float)k);
  float f = sm(0.0f, 2.6f, u);
  float o = 1.0f - f;
  float r = sm(8.5f, 11.6f, u);
  float x = math_lerp(qx, px, s) + 0.5f - 22.0f * o + 30.0f * r * r;
  float z = math_lerp(qy, py, s) + 0.5f + 9.0f * (o + r);
  float h = 0.06f * math_sin(2.0f * u) + 8.0f * r + 4.0f * o + 6.3f;
  float yaw = 0.25f * o + MATH_HALF_PI - 0.5f * r;
  float pitch = 0.06f * math_smoothstep(0.0f, 0.5f, o) - 0.12f * r - (1.0f - sm(2.4f, 3.0f, u)) * sm(1.6f, 2.4f, u) * 0.05f;
  float roll = 0.03f * math_sin(1.3f * u);
  float engine = (1.0f - sm(8.2f, 8.8f, u)) * sm(2.0f, 2.6f, u);
  if (battle_score_mode) {
    // The duel arena: after 8.3 s the craft leaves toward the arena's smoke column.
    if (u > 8.3f) {
      float e = sm(8.3f, 10.3f, u);
      x = math_lerp(px + 0.5f - 22.0f * o, battle_arena_column + 0.5f, e);
      z = math_lerp(py + 0.5f + 9.0f * o, 28.4f, e);
      h = math_lerp(4.0f * o + 6.3f, -0.25f, e * e) + (u < 10.3f ? 0.8f * math_sin(MATH_PI * e) : 0.0f);
      yaw = 5.9124f * e + MATH_HALF_PI;
      roll = 0.12f * math_sin(9.0f * u) * (1.0f - e) + 0.22f * e;
      pitch = 0.18f * math_sin(MATH_PI * e) - 0.1f * e;
    } else {
      roll = 0.07f * math_sin(5.0f * u);
      pitch += 0.04f * math_sin(3.7f * u);
    }
  }
  cam_craft_pose[0] = h;
  cam_craft_pose[1] = x;
  cam_craft_pose[2] = z;
  cam_craft_pose[3] = yaw;
  cam_craft_pose[4] = pitch;
  cam_craft_pose[5] = roll;
  cam_craft_pose[6] = engine;
}
