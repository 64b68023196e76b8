// The other airships in the WORLD scene: each ship of the server's world-ship list is posed from
// its record, its glide and its state bits (parked, anchored, shot down, landed, fighting), drawn
// with the airship model at its type, livery, scale, name plate and emblem, and marked on the
// ground (dock, anchor rope, drop line, cell outline). Participants of an air encounter fly in
// formation behind the enemy ship.
#include "world/scene/airships.h"

#include "aircombat/aircombat.h"
#include "app/update.h"
#include "core/text.h"
#include "net/social.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/effects.h"
#include "scene/map_kit.h"
#include "scene/ship_model.h"
#include "squad/cards.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/scene/world_reads.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world/world.h"

// Each call of world_draw_other_ship turns one list record into a pose, a model draw and its
// marks. The pose travels through the shared cam_craft_pose array: set_pose fills it, an encounter
// may replace it, and the model, cargo, ground marks and stored point read it back, so the pose
// must be written before any of them run. Type, livery, scale and glow are also globals, set just
// before a draw, and type, scale, ramp and glow are put back afterwards. The world_ship_point
// arrays keep the position where a ship was last drawn, which can differ from its cell.
float world_ship_point_x[WORLD_SHIP_POINTS];
float world_ship_point_y[WORLD_SHIP_POINTS];
float world_ship_point_z[WORLD_SHIP_POINTS];

namespace {

// A negative count is taken as an empty list and a large one is cut to the array size, so indices
// below this result stay inside world_ships.
int32_t listed() { return world_ship_count < 0 ? 0 : math_imin(world_ship_count, WORLD_SHIPS_MAX); }
// A record starts with the id at byte 0, followed by the cell x at 4 and y at 8. The coordinates
// are read unsigned and cast, so negative cells survive.
uint32_t ship_id(int32_t i) { return data_read_u32(world_ships[i]); }
int32_t ship_x(int32_t i) { return (int32_t)data_read_u32(world_ships[i] + 4); }
int32_t ship_y(int32_t i) { return (int32_t)data_read_u32(world_ships[i] + 8); }

// |a - b| of two cells, wide enough for any pair.
int64_t cell_gap(int32_t a, int32_t b) {
  int64_t d = (int64_t)a - (int64_t)b;
  return d < 0 ? -d : d;
}

int64_t chebyshev(int32_t i, int32_t j) {
  int64_t dx = cell_gap(ship_x(i), ship_x(j)), dy = cell_gap(ship_y(i), ship_y(j));
  return dx > dy ? dx : dy;
}

float frac(float x) { return x - (float)math_floor_int(x); }

void set_pose(float x, float y, float z, float yaw, float pitch, float roll, float ramp) {
  cam_craft_pose[SHIP_POSE_X] = x;
  cam_craft_pose[SHIP_POSE_Y] = y;
  cam_craft_pose[SHIP_POSE_Z] = z;
  cam_craft_pose[SHIP_POSE_YAW] = yaw;
  cam_craft_pose[SHIP_POSE_PITCH] = pitch;
  cam_craft_pose[SHIP_POSE_ROLL] = roll;
  cam_craft_pose[SHIP_POSE_RAMP] = ramp;
}

// Copies from cam_craft_pose rather than taking coordinates, so it must follow the last change of
// the pose. An index beyond the point arrays is ignored.
void store_point(int32_t i) {
  if (i < 0 || i >= WORLD_SHIP_POINTS) return;
  world_ship_point_x[i] = cam_craft_pose[SHIP_POSE_X];
  world_ship_point_y[i] = cam_craft_pose[SHIP_POSE_Y];
  world_ship_point_z[i] = cam_craft_pose[SHIP_POSE_Z];
}

// The glow is global state that the beam picks up; resetting it to 0 keeps later shapes from
// glowing too.
void glow_beam(float ax, float ay, float az, float bx, float by, float bz, float w, const float rgb[3], float glow) {
  mdl_glow = glow;
  map_beam(ax, ay, az, bx, by, bz, w, rgb, 5);
  mdl_glow = 0.0f;
}

// A ship anchored at a site hovers beside the region site within one cell of its own cell: the
// 3 x 3 blocks of 24 cells around it are searched row by row from the lower y and x.
bool site_beside(int32_t cx, int32_t cy, float* sx, float* sz) {
  // Neighbouring blocks matter because a site one cell away can lie across a block edge: for cx =
  // 24 the block is 1, while a site at x = 23 belongs to block 0.
  int32_t bx = math_floor_div24(cx), by = math_floor_div24(cy);
  for (int32_t j = -1; j <= 1; j++) {
    for (int32_t k = -1; k <= 1; k++) {
      int32_t x, y;
      if (!world_region_site(bx + k, by + j, &x, &y)) continue;
      if (cell_gap(x, cx) > 1 || cell_gap(y, cy) > 1) continue;
      // Subtracting as unsigned makes extreme coordinates wrap instead of overflowing a signed
      // integer. The outputs are written only on success, which the caller relies on to keep its
      // own cell position otherwise.
      world_cell_to_scene((int32_t)((uint32_t)x - (uint32_t)ship_cell_x), (int32_t)((uint32_t)y - (uint32_t)ship_cell_y),
                          sx, sz);
      return true;
    }
  }
  return false;
}

// Smoke and fire of a ship that was shot down, w of the way to the ground.
void shot_down_smoke(float sx, float y, float sz, float s, float t) {
  static const float k_smoke[3] = {0.12f, 0.12f, 0.13f};
  for (int32_t k = 0; k < 8; k++) {
    float fk = (float)k;
    // The eight puffs share one cycle of about 1.7 s, an eighth apart. With f running from 0 to 1,
    // a puff climbs from 0.1 to 1.2 above the hull and grows, then starts again at the bottom.
    float f = frac(0.125f * fk + 0.6f * s);
    float h = 0.05f + 0.16f * f;
    mdl_box_at(sx + 0.1f * math_sin(2.1f * fk), y + 0.1f + 1.1f * f, sz + 0.1f * math_cos(1.7f * fk), h, h, h, 0.06f,
               k_smoke, 2);
  }
  mdl_glow_box_at(sx, y + 0.05f, sz, 0.07f, 0.05f, 0.07f, 1.0f, 0.45f, 0.1f, 5.0f + 2.0f * math_sin(23.0f * t));
}

// The work sparks of a landed ship's crew around it.
void landed_sparks(int32_t i, float sx, float sz, float t) {
  static const float k_spark[3] = {1.0f, 0.7f, 0.3f};
  float fi = (float)i;
  for (int32_t j = 0; j < 7; j++) {
    float fj = (float)j;
    // A spark is lit for 12% of its cycle of about 0.53 s. The ship and spark indices shift the
    // phase, so the sparks do not flash together.
    if (frac(0.21f * fi + 1.9f * t + 0.37f * fj) > 0.12f) continue;
    float x = sx + 0.5f * math_sin(fi + 2.3f * fj), z = sz + 0.5f * math_cos(fi + 1.7f * fj);
    mdl_glow_box_at(x, 0.18f, z, 0.025f, 0.025f, 0.025f, k_spark[0], k_spark[1], k_spark[2], 7.0f);
    if (j & 1) {
      glow_beam(x, 0.18f, z, sx + 0.45f * math_sin(fi + 2.3f * fj), 0.2f, sz + 0.45f * math_cos(fi + 1.7f * fj), 0.008f,
                k_spark, 5.0f);
    }
  }
}

// Shot height over a fighting ship's pose point.
constexpr float SHOT_LIFT = 0.2f;

// The exchange of fire of a fighting pair, drawn by the ship with the smaller id: a tracer from
// one ship to the other every 0.8 s, alternating sides.
void fight_tracer(int32_t i, float ax, float ay, float az, float bx, float by, float bz, float t) {
  static const float k_tracer[3] = {1.0f, 0.8f, 0.45f};
  float L = 1.25f * t + 0.13f * (float)i;
  float f = frac(L);
  if (f >= 0.18f) return;
  // The whole part of L counts shots, and odd shots swap the two ends. From here on a is the
  // shooter and b the target, for the flashes as well.
  if (math_floor_int(L) & 1) {
    float x = ax, y = ay, z = az;
    ax = bx, ay = by, az = bz;
    bx = x, by = y, bz = z;
  }
  // The shot crosses during the first 18% of the cycle, about 0.14 s. At f = 0.09 the head is
  // halfway and the tail a quarter of the way; the clamp keeps the tail from starting behind the
  // shooter.
  float head = f / 0.18f, tail = math_fmax(0.0f, head - 0.25f);
  glow_beam(ax + (bx - ax) * tail, ay + (by - ay) * tail, az + (bz - az) * tail, ax + (bx - ax) * head,
            ay + (by - ay) * head, az + (bz - az) * head, 0.012f, k_tracer, 6.0f);
  // The setting drops only the muzzle and hit flashes; the tracer is already drawn.
  if (fx_shot_flashes_off) return;
  mdl_glow_box_at(ax, ay, az, 0.05f, 0.05f, 0.05f, 1.0f, 0.7f, 0.3f, 6.0f);
  if (head > 0.8f) mdl_glow_box_at(bx, by, bz, 0.09f, 0.09f, 0.09f, 1.0f, 0.5f, 0.15f, 5.0f);
}

void ground_marks(uint8_t d, uint8_t flags, float sx, float sz) {
  mdl_identity();
  float x = cam_craft_pose[SHIP_POSE_X], y = cam_craft_pose[SHIP_POSE_Y], z = cam_craft_pose[SHIP_POSE_Z];
  if (d & SHIP_STATE_PARKED) ship_draw_dock(x, y, z, cam_craft_pose[SHIP_POSE_YAW]);
  mdl_identity();
  if ((d & SHIP_STATE_ANCHORED) && !(d & SHIP_STATE_AT_SITE)) {
    static const float k_rope[3] = {0.1f, 0.11f, 0.12f};
    map_beam(x, y - 0.12f, z, sx + 0.2f, 0.0f, sz + 0.15f, 0.006f, k_rope, 4);
  }
  // Only a ship in free flight gets the drop line. It stops 0.25 short of both ground and ship: at
  // y = 2.5 it runs from 0.25 to 2.25. The clamp stops a low ship from giving a negative size.
  if (!(d & (SHIP_STATE_LANDED | SHIP_STATE_SHOT_DOWN | SHIP_STATE_ANCHORED | SHIP_STATE_PARKED))) {
    mdl_glow_box_at(sx, y * 0.5f, sz, 0.006f, math_fmax(0.0f, y * 0.5f - 0.25f), 0.006f, 0.5f, 0.6f, 0.7f, 0.6f);
  }
  // The outline is red when the flags byte is 0 and blue otherwise. It is centred on sx, sz, so it
  // stays put while a fighting ship circles.
  float r = flags == 0 ? 1.0f : 0.3f, g = flags == 0 ? 0.3f : 0.6f, b = flags == 0 ? 0.15f : 1.0f;
  for (int32_t s = -1; s <= 1; s += 2) {
    mdl_glow_box_at(sx + 0.68f * (float)s, 0.025f, sz, 0.02f, 0.008f, 0.7f, r, g, b, 1.6f);
    mdl_glow_box_at(sx, 0.025f, sz + 0.68f * (float)s, 0.7f, 0.008f, 0.02f, r, g, b, 1.6f);
  }
}

}  // namespace

// Returns the index of the nearest other fighting ship within 3 cells, -1 for none or a bad index,
// and -2 for the encounter's enemy, which must not be put on a duel circle. Equal distances go to
// the lower index, because a later ship has to be strictly nearer.
int32_t world_ship_duel_partner(int32_t i) {
  int32_t n = listed();
  if (i < 0 || i >= n) return -1;
  if (air_enc_active && ship_id(i) == air_enc_id) return -2;
  int32_t best = -1;
  int64_t best_gap = 4;
  for (int32_t j = 0; j < n; j++) {
    if (j == i || !(world_ship_status[j] & SHIP_STATE_FIGHTING)) continue;
    int64_t gap = chebyshev(i, j);
    if (gap <= 3 && gap < best_gap) {
      best = j;
      best_gap = gap;
    }
  }
  return best;
}

// Returns 1 and fills the outputs when the id is a present participant with one of the three
// places; otherwise it returns 0 and leaves them untouched.
int32_t world_enc_wingman_pos(uint32_t id, float* yaw, float* x, float* z) {
  static const float k_place[3][2] = {{-0.75f, -0.35f}, {0.75f, -0.35f}, {0.0f, -0.85f}};
  int32_t count = math_imin(air_enc_participant_count, AIR_ENC_PARTICIPANTS_MAX);
  if (!air_enc_active || count <= 1) return 0;
  int32_t n = 0;
  bool found = false;
  for (int32_t k = 0; k < count && !found; k++) {
    const AirEncParticipant& p = air_enc_participants[k];
    // The own airship and the enemy it flies with keep out of the enemy's formation.
    if ((p.flags & 8) || p.id == air_enc_id) continue;
    // n counts the eligible participants ahead of this one. Absent ones still count, so the others
    // keep their places when somebody drops out.
    if (p.id == id && p.present) found = true;
    else n++;
  }
  if (!found || n > 2) return 0;
  float cx, cz, h;
  if (!air_enc_ship_xz(1, &cx, &cz, &h)) return 0;
  float a = k_place[n][0], b = k_place[n][1];
  float c = math_cos(h), s = math_sin(h);
  *x = cx + a * c - b * s;
  *z = cz + a * s + b * c;
  *yaw = h;
  return 1;
}

void ship_draw_hanging_cargo() {
  static const float k_middle[3] = {0.5f, 0.33f, 0.15f};
  static const float k_outer[3] = {0.8f, 0.56f, 0.26f};
  float x = cam_craft_pose[SHIP_POSE_X], y = cam_craft_pose[SHIP_POSE_Y], z = cam_craft_pose[SHIP_POSE_Z];
  float yaw = cam_craft_pose[SHIP_POSE_YAW];
  float sy = math_sin(yaw), cy = math_cos(yaw);
  mdl_identity();
  // The three crates hang in a row along the heading, the middle one 0.02 lower. Only yaw is used,
  // so they stay level when the ship pitches or rolls.
  for (int32_t k = -1; k <= 1; k++) {
    float lx = x + 0.1f * (float)k * sy, lz = z + 0.1f * (float)k * cy;
    float ly = y - (k == 0 ? 0.23f : 0.21f);
    const float* rgb = k == 0 ? k_middle : k_outer;
    map_beam(lx, y - 0.08f, lz, lx, ly + 0.04f, lz, 0.004f, rgb, 4);
    mdl_box_at(lx, ly, lz, 0.05f, 0.042f, 0.05f, 0.006f, rgb, 4);
  }
}

void world_draw_other_ship(int32_t i) {
  if (i < 0 || i >= listed()) return;
  const uint8_t* rec = world_ships[i];
  uint32_t id = ship_id(i);
  int32_t cx = ship_x(i), cy = ship_y(i);
  if (cell_gap(cx, ship_cell_x) >= 9 || cell_gap(cy, ship_cell_y) >= 9) return;
  // Ships with no fade left are hidden here; world_draw_radar_pings picks up those same ships.
  if (!(world_ship_fade(i) > 0.0f)) return;
  float t = game_time, fi = (float)i;
  float sx, sz;
  world_ship_scene_pos(i, &sx, &sz);
  uint8_t d = world_ship_status[i];
  bool enemy = air_enc_active && id == air_enc_id;
  // Clearing the state bits makes the enemy take the plain flying branch whatever the server
  // reports, since the encounter supplies its pose later.
  if (enemy) d = 0;
  const WorldShipMotion& motion = world_ship_motion[i];
  bool moving = false;
  float heading = 0.0f;
  // The motion entry is used only if it belongs to this id, as the same index may hold another
  // ship's glide after the list changes.
  if (motion.id != 0 && (uint32_t)motion.id == id) {
    heading = motion.heading;
    moving = math_fabs(motion.offset_x) + math_fabs(motion.offset_y) > 0.02f;
  }

  // The flying pose, then the first state that applies.
  float x = sx, z = sz;
  float y = 2.5f + 0.04f * math_sin(2.0f * t + fi);
  float yaw = heading + 0.04f * math_sin(fi + 0.3f * t);
  float pitch = moving ? 0.06f : 0.0f, roll = 0.0f, ramp = 0.0f;
  // The remainder keeps the record's type byte within the known types. Both later exits set this
  // global back to -1.
  ship_draw_type = rec[68] % SHIP_TYPES;
  mdl_identity();
  // Several bits can be set at once, so the order of these tests is the priority: parked,
  // anchored, shot down, landed, fighting.
  if (d & SHIP_STATE_PARKED) {
    y = 0.32f;
    yaw = 1.3f * fi;
  } else if (d & SHIP_STATE_ANCHORED) {
    if ((d & SHIP_STATE_AT_SITE) && site_beside(cx, cy, &sx, &sz)) {
      // The low two bits of the index spread ships over four places around the site: i = 3 gives x
      // + 0.8 and z - 0.25. Changing sx and sz moves the ground outline along with the ship.
      sx += 0.5f + 0.3f * (float)(i & 1);
      sz += 0.25f - 0.5f * (float)((i >> 1) & 1);
      x = sx, z = sz;
      y = 2.48f;
      yaw = 1.57f + 0.4f * (float)(i & 3);
    } else {
      y = 1.375f + 0.03f * math_sin(fi + 0.8f * t);
      yaw = 1.3f * fi + 0.2f * math_sin(fi + 0.2f * t);
    }
  } else if (d & SHIP_STATE_SHOT_DOWN) {
    float s = world_ship_seen_seconds(id);
    float w = math_clamp(s / 2.6f, 0.0f, 1.0f);
    pitch = 0.35f * w;
    roll = 0.9f * w;
    yaw = 1.3f * fi;
    // The square makes the fall speed up: after 1.3 s w is 0.5 and y about 1.9, and from 2.6 s on
    // the ship rests at 0.12.
    y = 2.5f - 2.38f * w * w;
    shot_down_smoke(sx, y, sz, s, t);
  } else if (d & SHIP_STATE_LANDED) {
    ramp = 1.0f;
    y = 0.62f + 0.03f * math_sin(fi + 1.5f * t);
    yaw = 1.3f * fi;
    landed_sparks(i, sx, sz, t);
  } else if (d & SHIP_STATE_FIGHTING) {
    int32_t p = world_ship_duel_partner(i);
    if (p != -2) {
      float mx = sx, mz = sz, radius = 0.7f, G = 0.7f * t + fi;
      float px = 0.0f, pz = 0.0f;
      if (p >= 0) {
        world_ship_scene_pos(p, &px, &pz);
        mx = 0.5f * (sx + px);
        mz = 0.5f * (sz + pz);
        radius = math_fmax(0.7f, 0.5f * math_sqrt((px - sx) * (px - sx) + (pz - sz) * (pz - sz)));
        // Two ships that chose each other share a midpoint and radius, and the half turn given to
        // the smaller id puts them on opposite sides. Without a partner the ship circles its own
        // position at 0.7.
        G = 0.7f * t + (id >= ship_id(p) ? 0.0f : MATH_PI);
      }
      float c = math_cos(G), s = math_sin(G);
      x = mx + radius * c;
      z = mz + radius * s;
      roll = 0.25f;
      // Forward is (sin yaw, cos yaw), so -G points along the circle in the direction of travel.
      yaw = -G;
      if (p >= 0 && id < ship_id(p)) {
        // The partner's height is rebuilt from its own index, to match the bobbing it gets when it
        // is drawn itself.
        float py = 2.5f + 0.04f * math_sin(2.0f * t + (float)p);
        fight_tracer(i, x, y + SHOT_LIFT, z, mx - radius * c, py + SHOT_LIFT, mz - radius * s, t);
      }
    }
  }
  if (!(d & SHIP_STATE_PARKED)) {
    uint16_t nick[SHIP_NICK_UNITS];
    for (int32_t k = 0; k < SHIP_NICK_UNITS; k++) nick[k] = (uint16_t)(rec[12 + 2 * k] | (rec[13 + 2 * k] << 8));
    // The last unit is forced to 0, so a record that fills the whole field still ends properly.
    nick[SHIP_NICK_UNITS - 1] = 0;
    ship_set_label(i, nick, id, rec[36]);
  }

  // A participant of the air encounter flies in the enemy's formation, towed on a line.
  float wyaw, wx, wz;
  // Formation flight overrides the position and yaw chosen above but keeps pitch and ramp. This
  // branch returns early, so no scaling, cargo or ground marks follow.
  if (world_enc_wingman_pos(id, &wyaw, &wx, &wz)) {
    static const float k_tow[3] = {0.6f, 0.55f, 0.45f};
    y = 2.55f + 0.03f * math_sin(2.0f * t + fi);
    set_pose(wx, y, wz, wyaw, pitch, 0.2f, ramp);
    float ex, ez, eh;
    if (air_enc_ship_xz(1, &ex, &ez, &eh)) {
      mdl_identity();
      map_beam(wx, y - 0.05f, wz, ex, 2.45f, ez, 0.008f, k_tow, 4);
    }
    ship_livery = net_player_rank(id);
    card_select_for_player(id);
    mdl_identity();
    ship_draw_model();
    ship_draw_type = -1;
    cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
    store_point(i);
    return;
  }

  set_pose(x, y, z, yaw, pitch, roll, ramp);
  // Comes after set_pose so that the encounter can replace the pose; the code below therefore
  // reads cam_craft_pose instead of x, y and z.
  if (enemy) air_enc_ship_pose(id);
  bool large = id >= WORLD_NON_PLAYER_ID && rec[70] == 1;
  bool reserved = world_is_reserved_id(id);
  // The scale is multiplied into the current value and restored after the model, so it neither
  // builds up from ship to ship nor affects the cargo.
  float scale = ship_draw_scale;
  if (large) ship_draw_scale = 1.7f * scale;
  else if (reserved) ship_draw_scale = 0.62f * scale;
  ship_livery = net_player_rank(id);
  card_select_for_player(id);
  mdl_identity();
  ship_draw_model();
  ship_draw_scale = scale;
  if (reserved) ship_draw_hanging_cargo();
  if (large && !(d & SHIP_STATE_SHOT_DOWN)) {
    mdl_identity();
    mdl_glow_box_at(cam_craft_pose[SHIP_POSE_X], cam_craft_pose[SHIP_POSE_Y] + 0.45f, cam_craft_pose[SHIP_POSE_Z], 0.55f,
                    0.02f, 0.55f, 1.0f, 0.7f, 0.2f, 1.6f + 0.6f * math_sin(3.0f * t));
  }
  ship_draw_type = -1;
  // The ramp is cleared because the pose array is shared, and a landed ship would otherwise leave
  // its ramp open for the next user.
  cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;
  store_point(i);
  ground_marks(d, rec[36], sx, sz);
}
