// The part of the air combat's head-up display that follows objects of the world: the crosshair
// and hit marker, the lead reticle of the shell gun, the markers, brackets, outlines and labels
// of the other ships, the arrows to ships and missiles off screen, the incoming-missile warning,
// the pickup icons, the held-ability box and the minimap of cave arenas; and the small drawing
// routines the whole display uses.
#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/flight.h"
#include "aircombat/hud.h"
#include "aircombat/match.h"
#include "aircombat/missiles.h"
#include "aircombat/pickups.h"
#include "aircombat/pools.h"
#include "aircombat/weapons.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "ui/hud_shapes.h"
#include "ui/ui.h"

// Draws the marks laid over the 3D view for ships, projectiles and pickups, plus the cave map.
// World points pass through air_hud_project into window pixels, are divided by MARKERS_S where the
// layout works in units, and are multiplied back just before drawing. air_draw_markers sets up
// that scale with begin_frame, hands the crosshair's centre to the lead reticle, then marks the
// other ships and the incoming missiles. Lesser ship labels compete for room through
// air_label_place, whose table must be emptied each frame before the first label, or old
// rectangles would keep blocking new ones.
AirLabelRect air_label_rects[AIR_LABELS];
int32_t air_label_count = 0;
// incoming_missiles refills this whenever air_draw_markers runs, so code that reads it earlier in
// a frame sees the previous frame's result.
AirIncoming air_incoming = {0, -1, 0.0f};

namespace {

// Language-block texts (byte positions).
enum {
  MARKERS_L_SEP = 33486,
  MARKERS_L_METRES = 69752,
  L_OUT_OF_RANGE = 75054,
  L_TOO_CLOSE = 75074,
  L_NO_SIGHT = 75116,
  L_LOCKED = 75136,
  MARKERS_L_FIRE = 75178,
  L_CLOUDED = 75208,
  L_LOCKS_YOU = 75252,
  L_MISSILE = 75264,
  L_IMPACT = 75280,
};

// Halving turns the byte position into an index of 16-bit characters, so positions must be even:
// 75054 becomes index 37527.
const char16_t* markers_lang(int32_t byte_at) { return data_text + byte_at / 2; }

// Kind colours of pickups and abilities, kinds 0..4.
const float k_kind_colour[5][3] = {
    {1.0f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.45f}, {1.0f, 0.42f, 0.2f}, {0.6f, 0.6f, 1.0f}, {1.0f, 0.85f, 0.25f}};

// The cave map: an arena unit is this many design units, around the arena's centre (640, 640).
const float k_map_scale = 0.2336634f;

// These three hold good only after begin_frame, which is why each public step that lays out in
// units calls it first. The pixel routines further down read ui_scale themselves and don't depend
// on it.
float MARKERS_S = 1.0f;            // pixels per unit this frame
float MARKERS_W = 0.0f, MARKERS_H = 0.0f;  // the screen in units

// A scale of zero or less falls back to 1, which keeps the divisions valid. A 1920 pixel wide
// window at ui_scale 1.5 is 1280 units wide.
void begin_frame() {
  MARKERS_S = ui_scale > 0.0f ? ui_scale : 1.0f;
  MARKERS_W = (float)screen_w / MARKERS_S;
  MARKERS_H = (float)screen_h / MARKERS_S;
}

void markers_rect(float x, float y, float w, float h, float r, float g, float b, float a) {
  ui_fill_rect(x * MARKERS_S, y * MARKERS_S, w * MARKERS_S, h * MARKERS_S, r, g, b, a);
}

// A text of parts, bounded by its buffer.
struct MarkersLine {
  // Parts are chained: each call continues at p and passes b + 95, the last element, as the limit.
  // Because p points into the object's own buffer, a copied MarkersLine would go on writing into
  // the original, so keep it a local that is never copied.
  char16_t b[96];
  char16_t* p = b;
  MarkersLine() { b[0] = 0; }
  MarkersLine& s(const char16_t* t) {
    p = wstr_copy_bounded(p, b + 95, t);
    return *this;
  }
  MarkersLine& n(int32_t v) {
    p = fmt_int_bounded(p, b + 95, v);
    return *this;
  }
};

// Swings between base - amp and base + amp at f radians per second. pulse(14, 0.6, 0.4) runs from
// 0.2 to 1.0 about 2.2 times a second; keep base + amp at or below 1 when it serves as an alpha.
float pulse(float f, float base, float amp) { return base + amp * math_sin(f * game_time); }

const CombatShip* markers_own() { return &air_ships[0]; }

// The own ship's live target, or -1.
int32_t markers_live_target() {
  // Slot 0 is the own ship, so the test t > 0 rules out both "no target" and the ship itself.
  int32_t t = markers_own()->target;
  return t > 0 && air_ship_alive(t) ? t : -1;
}

// Looks up a rule for the own ship's type. Here rule 6 is used as the gun range, rule 10 as the
// reach of the special weapon, and rule 9 as the speed that turns a distance into a flight time.
float own_rule(int32_t k) { return air_type_rule(markers_own()->type, k); }

// A band between two points, half w wide across the line.
void band(float x0, float y0, float x1, float y1, float w, float r, float g, float b, float a) {
  // The normal is scaled to length w and applied to both sides, so the band is 2w wide. From (0,0)
  // to (10,0) with w = 2 the corners are (0,2), (10,2), (10,-2) and (0,-2).
  float dx = x1 - x0, dy = y1 - y0, len = math_sqrt(dx * dx + dy * dy);
  // Too short a line has no direction to divide by. The negated form also rejects a NaN length.
  if (!(len > 1.0e-4f)) return;
  float nx = -dy / len * w, ny = dx / len * w;
  float q[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny};
  ui_polygon(q, 4, r, g, b, a);
}

// ---- the crosshair, the hit marker and the lead reticle ----

void crosshair(float* cx, float* cy) {
  // The crosshair sits where a point 150 arena units ahead of the nose projects. If that
  // projection fails, it rests at mid-width, 45 percent down the screen.
  const CombatShip* o = markers_own();
  Vec3 p = vec3_add(air_ship_pos(o), vec3_scale(air_ship_nose_dir(o), 150.0f));
  float sx, sy, x = MARKERS_W / 2.0f, y = 0.45f * MARKERS_H;
  // Only y is clamped, to leave 130 units free at the top and 160 at the bottom; x follows the
  // nose.
  if (gfx_project(air_to_scene(p), &sx, &sy)) x = sx / MARKERS_S, y = math_clamp(sy / MARKERS_S, 130.0f, MARKERS_H - 160.0f);
  int32_t hot = air_match_result == 0 && air_enemy_in_sights();
  float r = hot ? 1.0f : 0.9f, g = hot ? 0.28f : 0.95f, b = hot ? 0.2f : 0.9f;
  float t = hot ? 3.0f : 2.0f, l = hot ? 13.5f : 9.0f;
  markers_rect(x - 5.0f - l, y - t / 2.0f, l, t, r, g, b, 0.9f);
  markers_rect(x + 5.0f, y - t / 2.0f, l, t, r, g, b, 0.9f);
  markers_rect(x - t / 2.0f, y - 5.0f - l, t, l, r, g, b, 0.9f);
  markers_rect(x - t / 2.0f, y + 5.0f, t, l, r, g, b, 0.9f);
  if (hot) markers_rect(x - 2.0f, y - 2.0f, 4.0f, 4.0f, r, g, b, 1.0f);
  // The hit marker lasts 0.22 s after the last hit and fades linearly, so 0.11 s after it the
  // alpha is 0.5. A hit time later than now draws nothing.
  float h = game_time - air_last_hit_tone;
  if (h >= 0.0f && h < 0.22f) {
    for (int32_t k = 0; k < 4; k++) {
      // The two low bits of k pick the diagonal. The product xs * ys flips the base's slant so
      // that it stays square to its diagonal: for k = 3 the base runs from (7.4, 10.6) to (10.6,
      // 7.4) and the tip is at (20, 20).
      float xs = (k & 1) ? 1.0f : -1.0f, ys = (k & 2) ? 1.0f : -1.0f;
      air_hud_triangle((x + 9.0f * xs - 1.6f * xs * ys) * MARKERS_S, (y + 9.0f * ys + 1.6f) * MARKERS_S,
                       (x + 9.0f * xs + 1.6f * xs * ys) * MARKERS_S, (y + 9.0f * ys - 1.6f) * MARKERS_S, (x + 20.0f * xs) * MARKERS_S,
                       (y + 20.0f * ys) * MARKERS_S, 1.0f, 0.45f, 0.25f, 1.0f - h / 0.22f);
    }
  }
  *cx = x, *cy = y;
}

// Drawn only for a class 2 ship with its special weapon, while the match is undecided and a live
// target is in sight and within rule 10.
void lead_reticle(float cx, float cy) {
  const CombatShip* o = markers_own();
  int32_t t = markers_live_target();
  if (o->type_class != 2 || !air_has_special(o) || t < 0 || air_match_result != 0 || !o->in_sight || !air_ship_alive(0))
    return;
  const CombatShip* T = &air_ships[t];
  float d = vec3_length(vec3_sub(air_ship_pos(T), air_ship_pos(o)));
  if (!(d < own_rule(10))) return;
  // The floor of 1 keeps the division below valid when the rule is zero.
  float shell_speed = math_fmax(own_rule(9), 1.0f);
  float sx, sy;
  // The flight time comes from the target's present distance, so 300 units at a shell speed of 150
  // asks for its position 2 s ahead. Nothing is drawn if that point is off screen.
  if (!air_hud_project(air_predict_pos(T, d / shell_speed), &sx, &sy)) return;
  float x = sx / MARKERS_S, y = sy / MARKERS_S;
  // Squared distances are compared, so no root is needed. Within 34 units of the crosshair the
  // frame thickens from 3 to 4.5 units and reddens; without ammunition it is dimmed.
  int32_t near = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 34.0f * 34.0f;
  float R = near ? 21.5f : 20.0f, g = near ? 0.35f : 0.62f, a = o->special_ammo > 0 ? 1.0f : 0.4f;
  // Each quarter is a single quad with straight sides, so the four together form a diamond-shaped
  // frame with its corners at right, bottom, left and top.
  for (int32_t k = 0; k < 4; k++) {
    float a0 = (float)k * MATH_HALF_PI, a1 = (float)(k + 1) * MATH_HALF_PI;
    float c0 = math_cos(a0), s0 = math_sin(a0), c1 = math_cos(a1), s1 = math_sin(a1);
    float q[8] = {(x + 17.0f * c0) * MARKERS_S, (y + 17.0f * s0) * MARKERS_S, (x + R * c0) * MARKERS_S,     (y + R * s0) * MARKERS_S,
                  (x + R * c1) * MARKERS_S,     (y + R * s1) * MARKERS_S,     (x + 17.0f * c1) * MARKERS_S, (y + 17.0f * s1) * MARKERS_S};
    ui_polygon(q, 4, 1.0f, g, 0.12f, a);
  }
  markers_rect(x - 2.0f, y - 2.0f, 4.0f, 4.0f, 1.0f, g, 0.12f, a);
}

// ---- the ship markers ----

void unit_text(float x, float y, float size, const char16_t* t, float r, float g, float b, float a) {
  ui_text(x * MARKERS_S, y * MARKERS_S, size * MARKERS_S, t, r, g, b, a, 1);
}

// Takes the projected position and the half size q in units, and the distance d in arena units.
// The brackets' branches are tested in order: lost sight overrides even a full lock, and a partial
// lock overrides the plain cone state.
void target_marker(int32_t i, float sx, float sy, float d, float q) {
  const CombatShip* o = markers_own();
  const CombatShip* T = &air_ships[i];
  float h = q;
  if (!o->in_sight) {
    air_hud_brackets(sx * MARKERS_S, sy * MARKERS_S, h * MARKERS_S, h * MARKERS_S, 2.0f * MARKERS_S, 0.45f * h * MARKERS_S, 0.55f, 0.55f, 0.55f, 0.6f);
  } else if (o->lock >= 1.0f) {
    air_hud_brackets(sx * MARKERS_S, sy * MARKERS_S, h * MARKERS_S, h * MARKERS_S, 4.0f * MARKERS_S, 0.45f * h * MARKERS_S, 1.0f, 0.25f, 0.2f, 1.0f);
  } else if (o->lock > 0.0f) {
    // The brackets close in as the lock builds, from 1.6 h at the start to h at full lock. With h
    // = 50 and a lock of 0.5 they stand 65 units out.
    float k = h * (1.6f - 0.6f * o->lock);
    air_hud_brackets(sx * MARKERS_S, sy * MARKERS_S, k * MARKERS_S, k * MARKERS_S, 2.0f * MARKERS_S, 0.45f * k * MARKERS_S, 1.0f, 0.85f, 0.3f, 0.95f);
  } else if (o->in_cone) {
    air_hud_brackets(sx * MARKERS_S, sy * MARKERS_S, h * MARKERS_S, h * MARKERS_S, 2.0f * MARKERS_S, 0.45f * h * MARKERS_S, 0.95f, 0.95f, 0.95f, 0.7f);
  } else {
    float k = 0.6f * h;
    air_hud_brackets(sx * MARKERS_S, sy * MARKERS_S, k * MARKERS_S, k * MARKERS_S, 2.0f * MARKERS_S, 0.2f * h * MARKERS_S, 0.9f, 0.9f, 0.9f, 0.45f);
  }
  // Distance, and whether the special weapon reaches.
  float R = o->type_class == 0 && air_has_special(o) ? own_rule(10) : own_rule(6);
  // The reach is rule 10 for a class 0 ship with its special weapon and rule 6 otherwise. A target
  // exactly at the limit counts as inside.
  int32_t inside = !(d > R);
  MarkersLine dist;
  dist.n(math_trunc_int(d)).s(markers_lang(MARKERS_L_METRES));
  if (!inside) dist.s(markers_lang(L_OUT_OF_RANGE));
  else if (o->type_class == 0 && d < (float)data_rules[3062]) dist.s(markers_lang(L_TOO_CLOSE));
  // Green needs both reach and sight; the smaller 14 unit text is for targets out of reach, whose
  // line is longer.
  if (inside && o->in_sight) unit_text(sx, sy + h + 4.0f, 16.0f, dist.b, 0.45f, 1.0f, 0.5f, 0.95f);
  else unit_text(sx, sy + h + 4.0f, inside ? 16.0f : 14.0f, dist.b, 0.75f, 0.76f, 0.78f, 0.95f);
  // Sight and lock.
  if (!o->in_sight) {
    unit_text(sx, sy - h - 22.0f, 15.0f, markers_lang(L_NO_SIGHT), 0.75f, 0.75f, 0.75f, 1.0f);
  } else if (o->lock >= 1.0f) {
    // A full lock alone isn't enough for the fire prompt: the special weapon must also be reloaded
    // and have ammunition left.
    const char16_t* t = o->special_reload <= 0.0f && o->special_ammo > 0 ? markers_lang(MARKERS_L_FIRE) : markers_lang(L_LOCKED);
    unit_text(sx, sy - h - 26.0f, 20.0f, t, 1.0f, 0.3f, 0.25f, pulse(14.0f, 0.6f, 0.4f));
  } else if (o->lock > 0.0f) {
    // The lock bar is a dark track as wide as the brackets at full lock, with a fill growing from
    // the left: h = 60 and a lock of 0.25 give 30 of 120 units.
    markers_rect(sx - h, sy + h + 22.0f, 2.0f * h, 5.0f, 0.1f, 0.1f, 0.1f, 0.7f);
    markers_rect(sx - h, sy + h + 22.0f, o->lock * 2.0f * h, 5.0f, 1.0f, 0.85f, 0.3f, 1.0f);
    if (o->clouded) unit_text(sx, sy - h - 22.0f, 14.0f, markers_lang(L_CLOUDED), 0.8f, 0.9f, 1.0f, 1.0f);
  }
  // With two ships or fewer there is just one possible opponent, so the name is left out. It moves
  // to 46 units above the brackets when the locked or no-sight text takes the row beneath.
  if (air_ship_count > 2) {
    float r, g, b;
    air_team_colour(i, &r, &g, &b);
    float y = o->lock >= 1.0f || !o->in_sight ? sy - h - 46.0f : sy - h - 22.0f;
    unit_text(sx, y, 13.0f, T->name, r, g, b, 0.9f);
  }
}

void ship_markers() {
  if (air_ship_count <= 1) return;
  const CombatShip* o = markers_own();
  Vec3 at = air_ship_pos(o);
  int32_t t = markers_live_target();
  // The camera eye is in scene coordinates. Taking off the scene offset brings it back to arena
  // coordinates, which the ship positions and the line-of-sight test use.
  Vec3 eye = vec3_make(cam_eye.x - air_scene_offset_x, cam_eye.y, cam_eye.z - air_scene_offset_z);
  for (int32_t i = 1; i < air_ship_count; i++) {
    if (!air_ship_alive(i)) continue;
    const CombatShip* s = &air_ships[i];
    int32_t hostile = air_ships_hostile(0, i);
    // The reveal rule hides hostile ships only; friendly ones are marked whether revealed or not.
    if (hostile && !air_ship_revealed(i)) continue;
    Vec3 p = air_ship_pos(s);
    float d = vec3_length(vec3_sub(p, at));
    float r, g, b, px, py;
    air_team_colour(i, &r, &g, &b);
    int32_t on = air_hud_project(vec3_add(p, vec3_make(0.0f, 2.0f, 0.0f)), &px, &py);
    float sx = px / MARKERS_S, sy = py / MARKERS_S;
    if (!hostile) {
      // Friendly ships get no arrow when they are off screen.
      if (!on) continue;
      air_hud_triangle((sx - 7.0f) * MARKERS_S, (sy - 30.0f) * MARKERS_S, (sx + 7.0f) * MARKERS_S, (sy - 30.0f) * MARKERS_S, sx * MARKERS_S, (sy - 20.0f) * MARKERS_S,
                       r, g, b, 0.85f);
      // Lower slots are placed first and win the room. A friendly ship whose name is refused keeps
      // its triangle.
      if (air_label_place(px, (sy - 50.0f) * MARKERS_S, 13.0f * MARKERS_S, s->name))
        unit_text(sx, sy - 50.0f, 13.0f, s->name, r, g, b, 0.85f);
      continue;
    }
    int32_t is_t = i == t;
    if (on) {
      // Sight is tested from the camera, not from the own ship, as the outline concerns what the
      // player can see. The triangle and brackets are drawn even without it.
      if (air_line_of_sight(eye, p)) air_draw_ship_outline(i, 1.0f, 0.3f, 0.2f, 0.9f);
      // The half size shrinks with distance: at 50 it is 52 for the target and 28 for others, and
      // at 200 the lower limits of 26 and 12 apply. The floor of 30 on d prevents a division by
      // zero.
      float q = is_t ? math_clamp(2600.0f / math_fmax(d, 30.0f), 26.0f, 120.0f)
                     : math_clamp(1400.0f / math_fmax(d, 30.0f), 12.0f, 50.0f);
      float top = is_t ? q + 30.0f : q + 14.0f, tip = is_t ? q + 19.0f : q + 3.0f;
      air_hud_triangle((sx - 8.0f) * MARKERS_S, (sy - top) * MARKERS_S, (sx + 8.0f) * MARKERS_S, (sy - top) * MARKERS_S, sx * MARKERS_S, (sy - tip) * MARKERS_S, 1.0f,
                       0.3f, 0.22f, 0.95f);
      if (is_t) {
        target_marker(i, sx, sy, d, q);
      } else {
        air_hud_brackets(px, py, q * MARKERS_S, q * MARKERS_S, 2.0f * MARKERS_S, 0.4f * q * MARKERS_S, r, g, b, 0.7f);
        MarkersLine label;
        label.s(s->name).s(markers_lang(MARKERS_L_SEP)).n(math_trunc_int(d)).s(markers_lang(MARKERS_L_METRES));
        // The brackets are drawn before this test, so a crowded screen loses text but not ships.
        if (air_label_place(px, (sy + q + 3.0f) * MARKERS_S, 12.0f * MARKERS_S, label.b))
          unit_text(sx, sy + q + 3.0f, 12.0f, label.b, r, g, b, 0.8f);
      }
      // A target of 0 means the ship aims at the player; the warning waits until its lock has
      // passed 0.3. For the current target the line is pushed below the brackets by using q.
      if (s->target == 0 && s->lock > 0.3f)
        unit_text(sx, sy + 18.0f + (is_t ? q + 6.0f : 18.0f), 13.0f, markers_lang(L_LOCKS_YOU), 1.0f, 0.3f, 0.25f,
                  pulse(12.0f, 0.7f, 0.3f));
    } else {
      // The bearing is measured from the +z axis, from the own ship rather than the camera, and
      // then taken relative to the camera's yaw.
      float bearing = math_wrap_angle(math_atan2(p.x - at.x, p.z - at.z) - air_cam_yaw), x, y, angle;
      air_hud_edge_point(bearing, is_t ? 0.36f : 0.33f, &x, &y, &angle);
      air_hud_arrow(x, y, angle, 0.0f, (is_t ? 24.0f : 17.0f) * MARKERS_S, 1.0f, 0.3f, 0.2f, is_t ? 1.0f : 0.9f);
      if (is_t) {
        MarkersLine dist;
        dist.n(math_trunc_int(d)).s(markers_lang(MARKERS_L_METRES));
        // Stepping back against the arrow's direction puts the distance on its inner side, towards
        // the screen's middle.
        ui_text(x - 34.0f * MARKERS_S * math_cos(angle), y - (34.0f * math_sin(angle) + 8.0f) * MARKERS_S, 14.0f * MARKERS_S, dist.b, 1.0f,
                0.75f, 0.6f, 1.0f, 1);
      }
    }
  }
}

// ---- incoming missiles ----

void incoming_missiles() {
  Vec3 at = air_ship_pos(markers_own());
  // Two passes are needed: the nearest missile must be known before drawing, since it alone gets
  // the distance text and the impact bar. Both loops must keep the same filter, or count and
  // nearest would disagree with what is drawn.
  air_incoming = {0, -1, 0.0f};
  for (int32_t k = 0; k < AIR_PROJECTILES; k++) {
    const AirProjectile* p = &air_projectiles[k];
    if (!p->active || p->target != 0 || (p->guidance != AIR_GUIDE_HOMING && p->guidance != AIR_GUIDE_COMMITTED))
      continue;
    float d = vec3_length(vec3_sub(p->pos, at));
    air_incoming.count++;
    // On equal distances the lower slot stays the nearest, because the comparison is strict.
    if (air_incoming.nearest < 0 || d < air_incoming.nearest_dist)
      air_incoming.nearest = k, air_incoming.nearest_dist = d;
  }
  for (int32_t k = 0; k < AIR_PROJECTILES; k++) {
    const AirProjectile* p = &air_projectiles[k];
    if (!p->active || p->target != 0 || (p->guidance != AIR_GUIDE_HOMING && p->guidance != AIR_GUIDE_COMMITTED))
      continue;
    float d = vec3_length(vec3_sub(p->pos, at));
    int32_t nearest = k == air_incoming.nearest;
    MarkersLine label;
    label.s(markers_lang(L_MISSILE)).n(math_trunc_int(d)).s(markers_lang(MARKERS_L_METRES));
    float sx, sy;
    if (air_hud_project(p->pos, &sx, &sy)) {
      air_hud_brackets(sx, sy, 14.0f * MARKERS_S, 14.0f * MARKERS_S, 2.0f * MARKERS_S, 6.0f * MARKERS_S, 1.0f, 0.25f, 0.2f, pulse(20.0f, 0.7f, 0.3f));
      if (nearest) ui_text(sx, sy + 17.0f * MARKERS_S, 14.0f * MARKERS_S, label.b, 1.0f, 0.35f, 0.3f, 1.0f, 1);
    } else {
      float bearing = math_wrap_angle(math_atan2(p->pos.x - at.x, p->pos.z - at.z) - air_cam_yaw), x, y, angle;
      // The factor 0.22 puts missile arrows on a smaller ellipse than the ship arrows' 0.33 and
      // 0.36, which keeps the two sets apart.
      air_hud_edge_point(bearing, 0.22f, &x, &y, &angle);
      air_hud_arrow(x, y, angle, 0.0f, 38.0f * MARKERS_S, 1.0f, 0.2f, 0.15f, pulse(18.0f, 0.65f, 0.35f));
      if (nearest)
        ui_text(x - 44.0f * MARKERS_S * math_cos(angle), y - (44.0f * math_sin(angle) + 9.0f) * MARKERS_S, 16.0f * MARKERS_S, label.b, 1.0f,
                0.35f, 0.3f, 1.0f, 1);
    }
    if (nearest && p->guidance == AIR_GUIDE_COMMITTED) {
      // f is the share of the predicted time that has passed since the missile committed, and the
      // bar drains as it grows. Committed at age 2.0 with 1.5 s to go, at age 2.5 f is 0.33 and
      // 213 of 320 units remain. The floor of 0.1 guards the division.
      float f = math_clamp((p->age - p->commit_age) / math_fmax(p->commit_tgo, 0.1f), 0.0f, 1.0f);
      unit_text(MARKERS_W / 2.0f, 0.25f * MARKERS_H, 46.0f, markers_lang(L_IMPACT), 1.0f, 0.3f, 0.2f, 1.0f);
      markers_rect(MARKERS_W / 2.0f - 160.0f, 0.25f * MARKERS_H + 56.0f, 320.0f, 8.0f, 0.05f, 0.05f, 0.1f, 0.8f);
      markers_rect(MARKERS_W / 2.0f - 160.0f, 0.25f * MARKERS_H + 56.0f, (1.0f - f) * 320.0f, 8.0f, 1.0f, 0.35f, 0.2f, 1.0f);
    }
  }
}

}  // namespace

// ---- the drawing routines ----

void air_hud_triangle(float x0, float y0, float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  float q[6] = {x0, y0, x1, y1, x2, y2};
  ui_polygon(q, 3, r, g, b, a);
}

// A is the thickness and B the arm length. With cx = 100, hw = 20 and B = 8 the top bars cover 80
// to 88 and 112 to 120; an arm longer than hw would make opposite bars overlap.
void air_hud_brackets(float cx, float cy, float hw, float hh, float A, float B, float r, float g, float b, float a) {
  float l = cx - hw, t = cy - hh, rr = cx + hw, bb = cy + hh;
  ui_fill_rect(l, t, B, A, r, g, b, a);
  ui_fill_rect(l, t, A, B, r, g, b, a);
  ui_fill_rect(rr - B, t, B, A, r, g, b, a);
  ui_fill_rect(rr - A, t, A, B, r, g, b, a);
  ui_fill_rect(l, bb - A, B, A, r, g, b, a);
  ui_fill_rect(l, bb - B, A, B, r, g, b, a);
  ui_fill_rect(rr - B, bb - A, B, A, r, g, b, a);
  ui_fill_rect(rr - A, bb - B, A, B, r, g, b, a);
}

// The angle is in window space, where y grows downwards: 0 points right and half pi points down.
// At the origin with angle 0, len 0 and w 10, the base runs from (0, 6) to (0, -6) and the tip is
// (10, 0).
void air_hud_arrow(float x, float y, float angle, float len, float w, float r, float g, float b, float a) {
  float c = math_cos(angle), s = math_sin(angle);
  float bx = x + len * c, by = y + len * s, half = 0.6f * w;
  air_hud_triangle(bx - s * half, by + c * half, bx + s * half, by - c * half, bx + w * c, by + w * s, r, g, b, a);
}

// Positive bearings lie to the left. The ellipse is centred 42 percent down the screen: at 1920 x
// 1080, bearing 0 and f 0.33 give (960, 97.2) with the arrow pointing up. The angle uses the
// unclamped bearing, so it keeps turning for things behind while the position stays put.
void air_hud_edge_point(float bearing, float f, float* x, float* y, float* angle) {
  // The clamp stops the arrows short of the bottom of the ellipse: at 2.25 with f = 0.36 the point
  // is about 65 percent down the screen.
  float b = math_clamp(bearing, -2.25f, 2.25f), sw = (float)screen_w, sh = (float)screen_h;
  float s = ui_scale > 0.0f ? ui_scale : 1.0f;
  *x = sw / 2.0f - math_sin(b) * sw * f;
  *y = math_fmax(0.42f * sh - math_cos(b) * sh * f, 72.0f * s);
  *angle = math_atan2(-math_cos(bearing), -math_sin(bearing));
}

// Adds 2 pixels of padding on each side of the text. On one row, labels with half widths 40 and 30
// clash when 69 pixels apart but not at 70, since touching edges are allowed.
int32_t air_label_place(float x, float y, float size, const char16_t* text) {
  float half = 0.5f * ui_text_width(size, text) + 2.0f;
  for (int32_t k = 0; k < air_label_count && k < AIR_LABELS; k++) {
    const AirLabelRect* e = &air_label_rects[k];
    if (math_fabs(x - e->x) < half + e->half_w && y < e->y + e->h && y + size > e->y) return 0;
  }
  // With the table full the label is still accepted but not remembered, so later labels may
  // overlap it. A refused label leaves no entry.
  if (air_label_count >= 0 && air_label_count < AIR_LABELS) air_label_rects[air_label_count++] = {x, y, half, size};
  return 1;
}

// The outputs are written on success only, so callers must check the result before using them.
int32_t air_hud_project(Vec3 p, float* sx, float* sy) {
  float x, y;
  if (!gfx_project(air_to_scene(p), &x, &y)) return 0;
  if (!(x > 0.0f && x < (float)screen_w && y > 0.0f && y < (float)screen_h)) return 0;
  *sx = x, *sy = y;
  return 1;
}

int32_t air_enemy_in_sights() {
  if (!air_ship_alive(0)) return 0;
  const CombatShip* o = markers_own();
  Vec3 at = air_ship_pos(o), nose = air_ship_nose_dir(o);
  float range = own_rule(6);
  for (int32_t j = 1; j < air_ship_count; j++) {
    if (!air_ship_alive(j) || !air_ships_hostile(0, j)) continue;
    Vec3 to = vec3_sub(air_ship_pos(&air_ships[j]), at);
    float d = vec3_length(to);
    // The lower limit of 5 keeps the division by d below well away from zero.
    if (!(d > 5.0f && d < range)) continue;
    // For unit vectors this is the chord between them, close to the angle in radians when small.
    // The clamp at 0 absorbs rounding that would put a negative number under the root.
    float e = math_sqrt(math_fmax(2.0f - 2.0f * vec3_dot(vec3_scale(to, 1.0f / d), nose), 0.0f));
    // The tolerance is 4 degrees plus 5 / d, which widens for near ships: at 100 units it is about
    // 0.12 rad, or 6.9 degrees. The line-of-sight test runs last, for ships that already pass the
    // rest.
    if (e < 5.0f / d + 0.06981317f && air_line_of_sight(at, air_ship_pos(&air_ships[j]))) return 1;
  }
  return 0;
}

int32_t air_ship_revealed(int32_t slot) {
  if (!air_caves_on || air_ship_count <= 2) return 1;
  if (slot < 0 || slot >= air_ship_count) return 0;
  float seen = air_ships[slot].reveal_time;
  // A reveal time of zero or less counts as never seen.
  if (seen > 0.0f && game_time - seen < 3.0f) return 1;
  // This window doesn't depend on the slot, so ships appear together: 43 s into the match the
  // remainder is 13 and they show, at 40 s it is 10 and they don't.
  return math_fmod(game_time - air_match_start_time, 15.0f) > 12.0f;
}

// A kind outside 0..4 takes the first colour, and one that matches none of the three named
// abilities is drawn as a pair of right-pointing triangles.
void air_draw_kind_icon(float x, float y, float sz, int32_t kind, float alpha) {
  int32_t k = kind >= 0 && kind <= 4 ? kind : 0;
  float r = k_kind_colour[k][0], g = k_kind_colour[k][1], b = k_kind_colour[k][2];
  if (kind == AIR_ABILITY_REPAIR) {
    ui_fill_rect(x - 0.22f * sz, y - 0.7f * sz, 0.44f * sz, 1.4f * sz, r, g, b, alpha);
    ui_fill_rect(x - 0.7f * sz, y - 0.22f * sz, 1.4f * sz, 0.44f * sz, r, g, b, alpha);
  } else if (kind == AIR_ABILITY_ROCKETS) {
    race_draw_icon(x - 0.42f * sz, y, 1.1f * sz, RACE_ITEM_SHOT, alpha);
    race_draw_icon(x + 0.42f * sz, y, 1.1f * sz, RACE_ITEM_SHOT, alpha);
  } else if (kind == AIR_ABILITY_STRIKE) {
    // The bars are at least 2 units thick, so they stay visible on small icons.
    float A = math_fmax(2.0f * (ui_scale > 0.0f ? ui_scale : 1.0f), 0.12f * sz);
    air_hud_brackets(x, y, 0.7f * sz, 0.7f * sz, A, 0.4f * sz, r, g, b, alpha);
    ui_fill_rect(x - A / 2.0f, y - 0.45f * sz, A, 0.9f * sz, r, g, b, alpha);
    ui_fill_rect(x - 0.45f * sz, y - A / 2.0f, 0.9f * sz, A, r, g, b, alpha);
  } else {
    for (int32_t c = 0; c < 2; c++) {
      float x0 = x - 0.6f * sz + 0.6f * sz * (float)c;
      air_hud_triangle(x0, y - 0.6f * sz, x0 + 0.62f * sz, y, x0, y + 0.6f * sz, r, g, b, alpha);
    }
  }
}

void air_draw_pickup_hud() {
  begin_frame();
  // Leaving here once the match is decided hides the held-ability box as well as the pickup icons.
  if (air_match_result != 0) return;
  const CombatShip* o = markers_own();
  Vec3 at = air_ship_pos(o);
  for (int32_t k = 0; k < air_pickup_count && k < AIR_PICKUPS; k++) {
    const AirPickup* p = &air_pickups[k];
    if (p->kind == 0) continue;
    Vec3 pos = vec3_make(p->x, p->y, p->z);
    float d = vec3_length(vec3_sub(pos, at)), sx, sy;
    // Icons show from 25 to 230 arena units; nearer or farther pickups go unmarked.
    if (d < 25.0f || d > 230.0f) continue;
    Vec3 above = vec3_add(pos, vec3_make(0.0f, 17.0f, 0.0f));
    // Projection and sight both use the point 17 above the pickup, and sight runs from the own
    // ship rather than the camera.
    if (!air_hud_project(above, &sx, &sy) || !air_line_of_sight(at, above)) continue;
    air_draw_kind_icon(sx, sy - 12.0f * MARKERS_S, 15.0f * MARKERS_S, p->kind, 0.9f);
  }
  // This check follows the loop, so pickup icons still appear while the own ship is dead and only
  // the box is dropped.
  if (o->ability == 0 || !air_ship_alive(0)) return;
  ui_panel((MARKERS_W - 128.0f) * MARKERS_S, (MARKERS_H - 128.0f) * MARKERS_S, 104.0f * MARKERS_S, 104.0f * MARKERS_S, 0.85f);
  // Rockets and the strike need a target for slot 0 before the icon shows at full strength; other
  // abilities count as usable at once.
  int32_t usable = o->ability == AIR_ABILITY_ROCKETS  ? air_ability_target_aimed(0) >= 0
                   : o->ability == AIR_ABILITY_STRIKE ? air_ability_target_cone(0) >= 0
                                                      : 1;
  air_draw_kind_icon((MARKERS_W - 76.0f) * MARKERS_S, (MARKERS_H - 90.0f) * MARKERS_S, 27.0f * MARKERS_S, o->ability, usable ? 1.0f : 0.45f);
  unit_text(MARKERS_W - 76.0f, MARKERS_H - 54.0f, 15.0f, u"X", 0.95f, 0.9f, 0.8f, 1.0f);
}

// The outline hugs the ship's hull on screen: 40 points on five rings along the hull and the
// eight corners of a box around it, the convex hull of their projections found by gift
// wrapping, drawn as a band 2 pixels wide just outside it.
void air_draw_ship_outline(int32_t slot, float r, float g, float b, float a) {
  if (slot < 0 || slot >= air_ship_count) return;
  const CombatShip* s = &air_ships[slot];
  // The double remainder keeps the index in 0..6 for negative types too: -1 becomes 6.
  const AirHull* hull = &air_hulls[((s->type % 7) + 7) % 7];
  float k = (s->big ? 2.89f : 1.7f) * (s->type == 1 ? 0.84f : s->type == 2 ? 1.06f : 1.0f);
  float sc = ui_scale > 0.0f ? ui_scale : 1.0f;
  float cp = math_cos(s->pitch), sp = math_sin(s->pitch), ch = math_cos(s->heading), sh = math_sin(s->heading);
  Vec3 at = air_ship_pos(s);
  float px[48], py[48];
  for (int32_t i = 0; i < 48; i++) {
    float across, up, along;
    if (i < 40) {
      float ring = (float)(i / 8 - 2), ang = (float)(i % 8) * (MATH_PI / 4.0f);
      // The rings taper towards the ends: the factor is 1 in the middle, 0.88 at rings -1 and 1,
      // and 0.32 at -2 and 2.
      float f = math_sqrt(math_fmax(1.0f - 0.225f * ring * ring, 0.0f));
      across = math_cos(ang) * hull->w * f;
      up = math_sin(ang) * hull->w * f + hull->h;
      // The end rings lie at the hull length l either side of the middle, stretching to 1.22 l
      // when boost_glow is 1.
      along = ring * hull->l * (0.5f + 0.11f * s->boost_glow);
    } else {
      int32_t c = i - 40;
      across = c & 1 ? 1.2f : -1.2f, up = c & 2 ? 0.9f : -0.9f, along = c & 4 ? 1.8f : -1.8f;
    }
    // Pitch turns the nose up about the across axis, the heading about the vertical.
    float up2 = up * cp + along * sp, along2 = along * cp - up * sp;
    // Heading 0 points along +z and a quarter turn along +x; k scales the shape about the ship's
    // position.
    Vec3 w = vec3_make(at.x + k * (across * ch + along2 * sh), at.y + k * up2, at.z + k * (along2 * ch - across * sh));
    // One point that can't be projected drops the whole outline, as a hull of the remaining points
    // would have the wrong shape.
    if (!gfx_project(air_to_scene(w), &px[i], &py[i])) return;
  }
  float mx = 0.0f, my = 0.0f;
  int32_t start = 0;
  for (int32_t i = 0; i < 48; i++) {
    mx += px[i], my += py[i];
    // The leftmost point, with the smaller y on a tie, is certain to be a corner of the hull,
    // which the wrapping needs as its start.
    if (px[i] < px[start] || (px[i] == px[start] && py[i] < py[start])) start = i;
  }
  mx /= 48.0f, my /= 48.0f;
  // Gift wrapping: from the leftmost point, each next hull point is the one with every other
  // point on the same side of the edge; at most 50 steps.
  int32_t hull_pts[50], n = 0, p = start;
  do {
    // The limit of 50 in the loop condition matches the size of hull_pts, and ends the walk if
    // rounding keeps it from returning to the start.
    hull_pts[n++] = p;
    int32_t q = p == 0 ? 1 : 0;
    for (int32_t i = 0; i < 48; i++) {
      if (i == p) continue;
      // A negative cross product means point i lies outside the edge from p to q, so it replaces
      // q. On zero the farther point wins, which skips points along an edge and also replaces a q
      // that coincides with p.
      float cr = (px[q] - px[p]) * (py[i] - py[p]) - (py[q] - py[p]) * (px[i] - px[p]);
      float dq = (px[q] - px[p]) * (px[q] - px[p]) + (py[q] - py[p]) * (py[q] - py[p]);
      float di = (px[i] - px[p]) * (px[i] - px[p]) + (py[i] - py[p]) * (py[i] - py[p]);
      if (cr < 0.0f || (cr == 0.0f && di > dq)) q = i;
    }
    p = q;
  } while (p != start && n < 50);
  // Fewer than three corners enclose no area, as when the points fall on one line.
  if (n < 3) return;
  float ix[50], iy[50], ox[50], oy[50];
  for (int32_t i = 0; i < n; i++) {
    // Corners are pushed away from the mean of the 48 points, which lies within the hull: the
    // band's inner edge by 3 units and its outer edge by 5.
    float dx = px[hull_pts[i]] - mx, dy = py[hull_pts[i]] - my, len = math_sqrt(dx * dx + dy * dy);
    float ux = len > 1.0e-4f ? dx / len : 0.0f, uy = len > 1.0e-4f ? dy / len : 0.0f;
    ix[i] = px[hull_pts[i]] + ux * 3.0f * sc, iy[i] = py[hull_pts[i]] + uy * 3.0f * sc;
    ox[i] = ix[i] + ux * 2.0f * sc, oy[i] = iy[i] + uy * 2.0f * sc;
  }
  for (int32_t i = 0; i < n; i++) {
    // The remainder joins the last corner back to the first, closing the band.
    int32_t j = (i + 1) % n;
    air_hud_triangle(ix[i], iy[i], ox[i], oy[i], ox[j], oy[j], r, g, b, a);
    air_hud_triangle(ix[i], iy[i], ox[j], oy[j], ix[j], iy[j], r, g, b, a);
  }
}

void air_draw_cave_map() {
  begin_frame();
  ui_panel(16.0f * MARKERS_S, (MARKERS_H - 252.0f) * MARKERS_S, 236.0f * MARKERS_S, 236.0f * MARKERS_S, 0.78f);
  // The centre is the middle of the 236 unit panel: 16 + 118 = 134 from the left and from the
  // bottom.
  float Cx = 134.0f, Cy = MARKERS_H - 134.0f, cs = math_cos(air_cam_yaw), sn = math_sin(air_cam_yaw);
  // Turns the arena by the camera's yaw so that the view direction is up, about the arena's centre
  // rather than the ship. At yaw 0, +x goes left, and the point (640, 740) lands 23.4 units above
  // the middle.
  auto map = [&](float x, float z, float* mx, float* my) {
    *mx = (Cx - ((x - 640.0f) * cs - (z - 640.0f) * sn) * k_map_scale) * MARKERS_S;
    *my = (Cy - ((z - 640.0f) * cs + (x - 640.0f) * sn) * k_map_scale) * MARKERS_S;
  };
  static const float k_colour[2][3] = {{0.5f, 0.46f, 0.36f}, {0.2f, 0.42f, 0.62f}};
  // Tall passages wait for the second pass, so they lie over the others where they cross.
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t e = 0; e < air_cave_edge_count && e < AIR_CAVE_EDGES_MAX; e++) {
      const AirCaveEdge* t = &air_cave_edges[e];
      if (!t->used || (t->tall ? 1 : 0) != pass) continue;
      if (t->a < 0 || t->a >= AIR_CAVE_NODES || t->b < 0 || t->b >= AIR_CAVE_NODES) continue;
      float x0, y0, x1, y1;
      map(air_cave_nodes[t->a].x, air_cave_nodes[t->a].z, &x0, &y0);
      map(air_cave_nodes[t->b].x, air_cave_nodes[t->b].z, &x1, &y1);
      const float* c = k_colour[pass];
      band(x0, y0, x1, y1, (t->width + 8.0f) * k_map_scale * MARKERS_S, c[0], c[1], c[2], 1.0f);
    }
  }
  // Nodes come after the passages so that their octagons cover the bands' ends.
  for (int32_t i = 0; i < AIR_CAVE_NODES; i++) {
    const AirCaveNode* c = &air_cave_nodes[i];
    float x, y, oct[16];
    map(c->x, c->z, &x, &y);
    ui_ring_points(oct, 8, x, y, (c->radius + 6.0f) * k_map_scale * MARKERS_S, (c->radius + 6.0f) * k_map_scale * MARKERS_S, 0.0f,
                   MATH_PI / 4.0f);
    const float* col = k_colour[c->tall ? 1 : 0];
    ui_polygon(oct, 8, col[0], col[1], col[2], 1.0f);
  }
  // Counting down draws slot 0, the own ship, last and therefore on top.
  for (int32_t i = air_ship_count - 1; i >= 0; i--) {
    if (!air_ship_alive(i)) continue;
    // Hostile ships follow the same reveal rule as the markers, so the map can't give away one
    // that is hidden there.
    if (air_ships_hostile(0, i) && !air_ship_revealed(i)) continue;
    const CombatShip* s = &air_ships[i];
    // A ship heading the same way as the camera gives th = 0 and the direction (0, -1), straight
    // up, in keeping with the turned map.
    float th = math_wrap_angle(air_cam_yaw - s->heading), size = (i == 0 ? 9.0f : 7.0f) * MARKERS_S, x, y;
    map(s->x, s->z, &x, &y);
    float dx = math_sin(th), dy = -math_cos(th);
    float r = 1.0f, g = 1.0f, b = 1.0f;
    if (i != 0) air_team_colour(i, &r, &g, &b);
    // The tip is 1.3 sizes ahead and the base 1 size behind, so the own ship's mark is 20.7 units
    // long and 14.4 wide.
    float bx = x - size * dx, by = y - size * dy, half = 0.8f * size;
    air_hud_triangle(x + 1.3f * size * dx, y + 1.3f * size * dy, bx - dy * half, by + dx * half, bx + dy * half,
                     by - dx * half, r, g, b, 1.0f);
  }
}

void air_draw_markers() {
  begin_frame();
  float cx, cy;
  crosshair(&cx, &cy);
  lead_reticle(cx, cy);
  ship_markers();
  incoming_missiles();
}
