// The squads the player sends from his bases: each walks to its target cell, stays there a few
// seconds fighting, and walks home in half the time. From the base records alone (the outbound
// routes and the finished log) the squads of this frame are collected, drawn with a dotted path,
// small soldier figures, a banner and flashes, and their label anchors listed for the world
// interface.
#include "world/scene/overlays.h"

#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/net.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/machine.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "world/world.h"

// Each frame world_draw_base_squads has world_collect_base_squads turn the base records into a
// list of squads with a phase (0 outbound, 1 at the target, 2 returning) and a progress, then
// draws path, figures and banner for each and appends its label here. No squad state is kept
// between frames, since positions follow from game_time and the records. Drawing adds labels
// without clearing them, so world_squad_label_count must be set to zero before each frame's call.
// Cell positions are taken relative to the airship before they become scene points.
SquadLabel world_squad_labels[SQUAD_LABELS_MAX];
int32_t world_squad_label_count = 0;

namespace {

// The figures of a squad without stationed members: the two plain soldier kinds in turn.
const int32_t k_default_types[2] = {0, 1};
constexpr float FINISHED_STAY_SECONDS = 6.0f;

// Subtracting as unsigned makes far-apart coordinates wrap instead of overflowing a signed
// integer: 2147483647 minus -2147483648 gives -1, so the two ends of the range count as
// neighbours.
int32_t cell_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

int64_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // The differences are held in 64 bits because the lowest 32-bit value has no positive
  // counterpart to negate into.
  int64_t a = cell_sub(ax, bx), b = cell_sub(ay, by);
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  return a > b ? a : b;
}

bool base_present(int32_t i) { return i >= 0 && i < OUTPOSTS_MAX && outposts[i].present; }

uint32_t u32_at(const uint8_t* p) {
  // Lowest byte first: 1, 2, 0, 0 reads as 513. Each byte is widened before its shift so that a
  // high top byte does not run into a sign bit.
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

// The base record's first value of the first line (the market message's [8]) is its range.
int32_t world_base_range(int32_t base) { return base_present(base) ? outposts[base].bytes[3] : 0; }

// Returns seconds and at least 1, even for an absent base, so callers can divide by it. The range
// comes off the distance first: with range 4, a target 10 cells away counts as 6, and rules of 2
// minutes per cell plus 5 fixed would give 17 minutes, or 1020 seconds. A target within range
// still costs the fixed part.
float world_squad_travel_time(int32_t base, int32_t x, int32_t y) {
  if (!base_present(base)) return 1.0f;
  const Outpost& o = outposts[base];
  int64_t d = chebyshev(o.x, o.y, x, y) - world_base_range(base);
  if (d < 0) d = 0;
  float minutes = (float)d * (float)data_rules[2652] + (float)data_rules[2651];
  return math_fmax(1.0f, minutes * 60.0f);
}

int32_t world_collect_base_squads(MarchingSquad* list, int32_t capacity) {
  int32_t n = 0;
  float now = game_time;
  for (int32_t b = 0; b < OUTPOSTS_MAX && n < capacity; b++) {
    if (!base_present(b)) continue;
    const Outpost& o = outposts[b];
    // Counts from the record are held to the array's bounds before they drive a loop; a negative
    // count becomes zero.
    int32_t routes = o.route_count < 0 ? 0 : o.route_count > OUTPOST_ROUTE_MAX ? OUTPOST_ROUTE_MAX : o.route_count;
    for (int32_t i = 0; i < routes && n < capacity; i++) {
      const OutpostRoute& r = o.routes[i];
      float T = world_squad_travel_time(b, r.x, r.y);
      // The share of the way still to go. With T = 100 and 25 seconds left it is 0.25, so progress
      // is 0.75; at zero or below the squad has arrived and changes to phase 1.
      float d = (r.end_time - now) / T;
      list[n++] = MarchingSquad{o.x, o.y, r.x, r.y, math_clamp(1.0f - d, 0.0f, 1.0f), math_fmax(0.0f, r.end_time - now), b,
                                d <= 0.0f ? 1 : 0};
    }
    int32_t logs = o.log_count < 0 ? 0 : o.log_count > OUTPOST_LOG_MAX ? OUTPOST_LOG_MAX : o.log_count;
    for (int32_t i = 0; i < logs && n < capacity; i++) {
      const uint8_t* e = o.log[i];
      if (e[14] == 0) continue;  // no result yet: the squad is not done there
      int32_t x = (int32_t)u32_at(e), y = (int32_t)u32_at(e + 4);
      bool outbound = false;
      // A finished entry is dropped while a route leads to the same cell, otherwise one target
      // would show both an arriving and a returning squad.
      for (int32_t j = 0; j < routes; j++) outbound |= o.routes[j].x == x && o.routes[j].y == y;
      if (outbound) continue;
      // The entry's age now: the age stored in the record plus the time since the record arrived.
      float c = now - o.arrival + (float)u32_at(e + 8);
      float T = world_squad_travel_time(b, x, y);
      // A finished squad is shown for the stay plus half the travel time. With T = 100 it fights
      // until 6 and is home at 56; at c = 31 its progress home is 0.5 with 25 seconds left.
      if (c >= 0.5f * T + FINISHED_STAY_SECONDS) continue;
      if (c < FINISHED_STAY_SECONDS) list[n++] = MarchingSquad{o.x, o.y, x, y, 1.0f, 1.0f, b, 1};
      else list[n++] = MarchingSquad{o.x, o.y, x, y, (c - FINISHED_STAY_SECONDS) * 2.0f / T, 0.5f * T + FINISHED_STAY_SECONDS - c, b, 2};
    }
  }
  return n;
}

// Takes cells from the airship and drops dots beyond the visible square. A cell becomes 1.5 scene
// units around 11: x = 2 with a ship offset of 0.5 lands at 13.25. The caller must have reset the
// matrix.
void world_draw_squad_dot(float x, float z, float r, float g, float b, float glow) {
  if (math_fabs(x) > 8.4f || math_fabs(z) > 8.4f) return;
  mdl_glow_box_at((x - ship_offset_x) * 1.5f + 11.0f, 0.05f, (z - ship_offset_y) * 1.5f + 11.0f, 0.032f, 0.015f, 0.032f,
                  r, g, b, glow);
}

namespace {

// The figures of one squad around or behind its scene point q, walking toward (ux, uz).
void squad_figures(const MarchingSquad& s, float qx, float qz, float ux, float uz, float t) {
  int32_t types[4];
  int32_t members = 0;
  uint32_t mask = outposts[s.base].bytes[1];
  int32_t roster = squad_count < 0 ? 0 : squad_count > 7 ? 7 : squad_count;
  for (int32_t k = 0; k < roster && members < 4; k++) {
    // Bit k of the base's mask stands for roster member k. The loop stops at four because types
    // has four places.
    if (mask & (1u << k)) types[members++] = squad_roster[k].kind;
  }
  // At least two figures are drawn. With one stationed member, the second figure takes the plain
  // kind 1.
  int32_t m = members > 2 ? members : 2;
  bool there = s.phase == 1;
  float saved_time = game_time;
  for (int32_t l = 0; l < m; l++) {
    float fl = (float)l, x, z, heading;
    if (there) {
      // At the target the figures stand evenly on a circle, and since the same angle sets place
      // and heading, each faces outward.
      heading = 2.0f * MATH_PI * fl / (float)m + 0.6f;
      x = qx + 0.42f * math_sin(heading);
      z = qz + 0.42f * math_cos(heading);
    } else {
      // On the march they go in file, 0.2 apart, stepping alternately 0.09 to either side of the
      // line of travel.
      float side = (l & 1) ? -0.09f : 0.09f;
      x = qx - 0.2f * fl * ux - side * uz;
      z = qz - 0.2f * fl * uz + side * ux;
      heading = math_atan2(ux, uz);
    }
    mdl_identity();
    mdl_glow_box_at(x, 0.012f, z, 0.07f, 0.004f, 0.07f, 0.3f, 1.0f, 0.45f, 0.5f);
    int32_t type = l < members ? types[l] : k_default_types[l & 1];
    scene_preview_walk = (there ? 10.0f : 7.0f) * t + 1.7f * fl;
    scene_preview_side = 0;
    scene_preview_unit(type, x, z, 0.19f, heading);
    scene_preview_side = 1;
    scene_preview_walk = -1.0f;
    // The preview settings and the clock are put back after each figure, so nothing the preview
    // call does to game_time reaches the next figure or the rest of the frame.
    game_time = saved_time;
    if (there && math_sin(23.0f * t + 5.3f * fl) > 0.55f) {
      mdl_identity();
      mdl_glow_box_at(x + 0.14f * math_sin(heading), 0.13f, z + 0.14f * math_cos(heading), 0.03f, 0.03f, 0.03f, 1.0f,
                      0.85f, 0.35f, 4.0f);
    }
  }
}

void squad_banner(const MarchingSquad& s, int32_t index, float qx, float qz, float t) {
  float fi = (float)index;
  float sw = math_sin(2.5f * t + fi);
  mdl_identity();
  // Centre and half height grow by the same amount, so the pole's foot stays at 0.2 while its top
  // moves with the diamond at 0.95 + 0.04 * sw.
  mdl_glow_box_at(qx, 0.575f + 0.02f * sw, qz, 0.006f, 0.375f + 0.02f * sw, 0.006f, 0.35f, 1.0f, 0.5f, 0.7f);
  mdl_translate(qx, 0.95f + 0.04f * sw, qz);
  mdl_rotate_y(1.5f * t);
  mdl_rotate_z(0.785f);
  mdl_rotate_x(0.785f);
  mdl_glow = 1.2f;
  mdl_box(0.035f, 0.035f, 0.008f, 0.008f, 0.3f, 0.9f, 0.4f, 5);
  mdl_glow = 0.0f;
  mdl_identity();
  float a = math_sin(9.0f * t + fi);
  // The threshold also keeps a positive where it serves as the size and brightness of the flash.
  if (s.phase == 1 && a > 0.2f) {
    float sp = math_sin(31.0f * t + 3.0f * fi);
    mdl_glow_box_at(qx + 0.15f * sp, 0.12f + 0.06f * a, qz - 0.15f * sp, 0.07f * a, 0.07f * a, 0.07f * a, 1.0f, 0.5f,
                    0.15f, 3.0f * a);
  }
}

}  // namespace

void world_draw_base_squads() {
  if (!online_mode) return;
  bool any = false;
  for (int32_t b = 0; b < OUTPOSTS_MAX; b++) any |= base_present(b);
  if (!any) return;
  MarchingSquad list[MARCHING_SQUADS_MAX];
  int32_t n = world_collect_base_squads(list, MARCHING_SQUADS_MAX);
  float t = game_time;
  for (int32_t i = 0; i < n; i++) {
    const MarchingSquad& s = list[i];
    // Subtracting as integers first keeps single cells distinct; large coordinates turned into
    // floats would lose them.
    float bx = (float)cell_sub(s.base_x, ship_cell_x), bz = (float)cell_sub(s.base_y, ship_cell_y);
    float tx = (float)cell_sub(s.target_x, ship_cell_x), tz = (float)cell_sub(s.target_y, ship_cell_y);
    // Where the squad is and where it goes, in cells from the airship.
    float px, pz, gx, gz;
    if (s.phase == 2) {
      px = tx + (bx - tx) * s.progress, pz = tz + (bz - tz) * s.progress;
      gx = bx, gz = bz;
    } else {
      px = bx + (tx - bx) * s.progress, pz = bz + (tz - bz) * s.progress;
      gx = tx, gz = tz;
    }
    float dx = gx - px, dz = gz - pz;
    if (s.phase != 1) {
      // Three dots per cell along the longer axis: 4 cells across and 2 down give 12. Very short
      // ways give none, and the loop with its division is then skipped.
      int32_t dots = math_trunc_int(3.0f * math_fmax(math_fabs(dx), math_fabs(dz)));
      if (dots > 240) dots = 240;
      bool out = s.phase == 0;
      mdl_identity();
      for (int32_t k = 1; k <= dots; k++) {
        float u = (float)k / (float)dots;
        if (out) world_draw_squad_dot(px + dx * u, pz + dz * u, 0.35f, 1.0f, 0.45f, 1.1f);
        else world_draw_squad_dot(px + dx * u, pz + dz * u, 0.175f, 0.5f, 0.225f, 0.8f);
      }
    }
    // Checked after the path, so a squad out of view can still show the part of its path that
    // crosses the visible square.
    if (math_fabs(px) > 8.5f || math_fabs(pz) > 8.5f) continue;
    float len = math_sqrt(dx * dx + dz * dz);
    // A squad at its goal has no direction, so it gets a fixed one instead of a division by zero.
    float ux = len < 0.01f ? 1.0f : dx / len, uz = len < 0.01f ? 0.0f : dz / len;
    float qx = (px - ship_offset_x) * 1.5f + 11.0f, qz = (pz - ship_offset_y) * 1.5f + 11.0f;
    squad_figures(s, qx, qz, ux, uz, t);
    squad_banner(s, i, qx, qz, t);
    float wx, wy;
    if (world_squad_label_count < SQUAD_LABELS_MAX && gfx_project(vec3_make(qx, 0.18f, qz), &wx, &wy)) {
      float left = math_fmax(0.0f, s.time_left);
      int32_t secs = math_trunc_int(left);
      // Rounds up, so 4.2 seconds reads 5 and the label reaches 0 when no time is left.
      if ((float)secs < left) secs++;
      world_squad_labels[world_squad_label_count++] = SquadLabel{wx, wy, s.base, s.phase, secs};
    }
  }
  mdl_identity();
}
