// The factory level's furnishing: each room by its style (machines, pillars, lamps, wall
// furniture, sleeping machines in alcoves, crates and barrels, the style's own pieces and the
// pickups), then the lights along every wall, the traps in the corridors and the keys. Every
// draw comes from the level generator in this exact order, so that clients sharing a seed agree
// box for box.
#include <cstdint>

#include "core/math.h"
#include "data/rules.h"
#include "factory/level.h"

static const float PI_F = 3.1416f;
static const float HALF_PI_F = 1.5708f;

// Room light colours by style.
static const float STYLE_COLOUR[10][3] = {
    {1.0f, 0.82f, 0.58f}, {0.70f, 0.85f, 1.0f}, {0.35f, 1.0f, 0.90f}, {1.0f, 0.42f, 0.10f}, {1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f},   {1.0f, 1.0f, 1.0f},   {1.0f, 0.6f, 0.3f},   {1.0f, 0.22f, 0.12f}, {0.85f, 0.92f, 1.0f},
};
// The machine kinds that sleep in alcoves.
static const int32_t DORMANT_KINDS[6] = {5, 6, 7, 10, 11, 14};

// The room being furnished: its centre in world units, its half extents D and E measured from
// the centre cell, its area figure A and its ceiling height H.
struct RoomFrame {
  int32_t index, style, hx, hz;
  float X, Z, D, E, H;
  int32_t A;
};

// A place on a wall of the room: side 0 +x, 1 -x, 2 +z, 3 -z, at offset t along the wall; the
// yaw faces into the room.
static void wall_place(const RoomFrame* f, int32_t side, float t, float* x, float* z, float* yaw) {
  switch (side) {
    case 0: *x = f->X + f->D + 0.5f; *z = f->Z + t; *yaw = -HALF_PI_F; break;
    case 1: *x = f->X - f->D - 0.5f; *z = f->Z + t; *yaw = HALF_PI_F; break;
    case 2: *x = f->X + t; *z = f->Z + f->E + 0.5f; *yaw = PI_F; break;
    default: *x = f->X + t; *z = f->Z - f->E - 0.5f; *yaw = 0.0f; break;
  }
}

// A sleeping machine in a wall alcove at (x, z) facing yaw: the record (kind and name drawn) and
// the alcove's thin box. Returns the record index, or 255 when the table is full (no record, no
// box, no draw).
static int32_t add_dormant(int32_t side, float x, float z, float yaw) {
  if (fac_dormant_count >= FAC_DORMANT_MAX) return 255;
  int32_t idx = fac_dormant_count++;
  Unit* u = &fac_dormant[idx];
  int32_t kind = DORMANT_KINDS[fac_rand_below(6)];
  u->kind = kind;
  u->alive = 1;
  u->weapon = unit_type_weapon_item(kind);
  float s = math_sin(yaw), c = math_cos(yaw);
  u->pos_x = x - 0.2f * s;
  u->pos_z = z - 0.2f * c;
  u->facing = yaw;
  u->facing_target = yaw;
  u->track_phase = 0.31f;
  u->name_index = fac_rand_below(15);
  bool across_x = side < 2;  // the wall normal runs along x on sides 0 and 1
  fac_add_box(x - 0.62f * s, z - 0.62f * c, across_x ? 0.12f : 0.8f, across_x ? 0.8f : 0.12f, 3.2f, FAC_BOX_SOLID);
  return idx;
}

// Stage 1: a grid of machines in rooms of at least 3 x 3 half cells.
static void machine_grid(const RoomFrame* f) {
  if (f->style > 3 || f->hx < 3 || f->hz < 3) return;
  float o[8];
  for (int32_t i = 0; i < 8; i++) {
    float m = 6.0f * (float)(i / 2) + 4.5f;
    o[i] = (i % 2 == 0) ? -m : m;
  }
  for (int32_t i = 0; i < 8; i++) {
    if (math_fabs(o[i]) > f->D - 2.5f) continue;
    for (int32_t j = 0; j < 8; j++) {
      if (math_fabs(o[j]) > f->E - 2.5f) continue;
      float x = f->X + o[i], z = f->Z + o[j];
      if (!fac_is_free(x, z, 0.0f, 1.3f)) continue;
      float r = fac_rand01();
      if (r < 0.15f) continue;
      switch (f->style) {
        case 0: {
          int32_t b = fac_add_box(x, z, 1.6f, 0.55f, 5.2f, FAC_BOX_SOLID);
          fac_add_prop(14, fac_rand_below(3), x, z, 0.0f, 1.0f, b);
          break;
        }
        case 1: {
          int32_t v = fac_rand_below(9);
          float yaw = (float)fac_rand_below(2) * HALF_PI_F;
          int32_t b = fac_add_box(x, z, 1.1f, 1.1f, 3.2f, FAC_BOX_MACHINE);
          fac_add_prop(19, v, x, z, yaw, 1.0f, b);
          break;
        }
        case 2: {
          int32_t b = fac_add_box(x, z, 1.0f, 1.3f, 2.6f, FAC_BOX_MACHINE);
          fac_add_prop(20, fac_rand_below(9), x, z, 0.0f, 1.0f, b);
          fac_add_light(x, 2.2f, z, 6.0f, 0.4f, 0.7f, 1.0f, 3.0f, FAC_LIGHT_BREATHE);
          break;
        }
        default: {
          int32_t b = fac_add_box(x, z, 1.1f, 1.1f, 1.6f, FAC_BOX_MACHINE);
          fac_add_prop(21, fac_rand_below(9), x, z, 0.0f, 1.0f, b);
          fac_add_light(x, 2.0f, z, 6.0f, 1.0f, 0.45f, 0.1f, 4.0f, FAC_LIGHT_FURNACE);
          break;
        }
      }
    }
  }
}

// Stage 2: pillars every three cells, off the aisles.
static void pillars(const RoomFrame* f) {
  if (f->hx < 3 || f->hz < 3) return;
  for (int32_t a = 1 - f->hx; a < f->hx; a += 3)
    for (int32_t b = 1 - f->hz; b < f->hz; b += 3) {
      if (a == 0 && b == 0) continue;
      float dx = 2.5f * (float)a, dz = 2.5f * (float)b;
      if (!fac_clear_of_aisles(dx, dz)) continue;
      float r = fac_rand01();
      if (r < 0.7f && fac_is_free(f->X + dx, f->Z + dz, 0.0f, 1.2f)) {
        int32_t bx = fac_add_box(f->X + dx, f->Z + dz, 0.6f, 0.6f, f->H, FAC_BOX_SOLID);
        fac_add_prop(0, 0, f->X + dx, f->Z + dz, 0.0f, f->H, bx);
      }
    }
}

// Stage 3: ceiling lamps on a 6.5 grid, and one at the centre of a narrow room.
static void ceiling_lamps(const RoomFrame* f) {
  const float* c = STYLE_COLOUR[f->style];
  float y = math_fmin(7.5f, 0.6f * f->H);
  for (float lx = 3.0f - f->D; lx <= f->D - 2.9f; lx += 6.5f)
    for (float lz = 3.0f - f->E; lz <= f->E - 2.9f; lz += 6.5f) {
      float r = fac_rand01();
      fac_add_light(f->X + lx, y, f->Z + lz, (float)f->hx + 15.0f, c[0], c[1], c[2], f->style == 3 ? 12.0f : 11.0f,
                    r < 0.12f ? FAC_LIGHT_FLICKER : FAC_LIGHT_STEADY);
      fac_add_prop(13, f->style, f->X + lx, f->Z + lz, 0.0f, f->H, -1);
    }
  if (f->D < 5.9f || f->E < 5.9f) {
    fac_add_light(f->X, y, f->Z, 15.0f, c[0], c[1], c[2], 11.0f, FAC_LIGHT_STEADY);
    fac_add_prop(13, f->style, f->X, f->Z, 0.0f, f->H, -1);
  }
}

// Stage 4: benches, cabinets and alcoves along the walls, clear of the doorways.
static void wall_furniture(const RoomFrame* f) {
  int32_t n = f->A / 12 + 2;
  for (int32_t i = 0; i < n; i++) {
    int32_t s = fac_rand_below(4);
    int32_t kind;
    if (f->style == 0) {
      kind = i < 3 ? 14 : 16 + (fac_rand_below(2) != 0);
    } else if (f->style == 2) {
      kind = i % 2 == 0 ? 17 : 15;
    } else {
      kind = 16 + (fac_rand_below(3) != 0);
    }
    float r = fac_rand01();
    float L = (float)(s < 2 ? f->hz : f->hx);
    float t = (2.0f * r - 1.0f) * (2.5f * L - 2.2f);
    if (math_fabs(t) < 3.6f) continue;
    float x, z, yaw;
    wall_place(f, s, t, &x, &z, &yaw);
    if (kind == 14) {
      int32_t b = fac_add_box(x, z, s < 2 ? 0.55f : 1.6f, s < 2 ? 1.6f : 0.55f, 5.2f, FAC_BOX_SOLID);
      fac_add_prop(14, fac_rand_below(3), x, z, yaw, 1.0f, b);
      continue;
    }
    int32_t variant = kind == 17 ? add_dormant(s, x, z, yaw) : i;
    fac_add_prop(kind, variant, x, z, yaw, 1.0f, -1);
  }
}

// Stage 5: more sleeping machines up to two or three per room. Its draws come from a saved
// state that is put back after, so whatever this stage places, every later draw is unchanged.
static void side_machines(const RoomFrame* f) {
  if (f->style > 3) return;
  uint32_t saved = fac_rng_state;
  int32_t count = 0;
  for (int32_t i = 0; i < fac_dormant_count; i++)
    if (math_fabs(fac_dormant[i].pos_x - f->X) <= f->D + 2.5f && math_fabs(fac_dormant[i].pos_z - f->Z) <= f->E + 2.5f)
      count++;
  int32_t target = f->A >= 20 ? 3 : 2;
  for (int32_t attempt = 0; attempt < 24 && count < target && fac_dormant_count < FAC_DORMANT_MAX; attempt++) {
    int32_t s = fac_rand_below(4);
    float sign = fac_rand_below(2) != 0 ? 1.0f : -1.0f;
    float r = fac_rand01();
    float L = 2.5f * (float)(s < 2 ? f->hz : f->hx);
    float t = sign * ((L - 0.05f) - r * math_fmax(0.0f, L - 6.0f));
    if (math_fabs(t) < 4.6f) continue;
    float x, z, yaw;
    wall_place(f, s, t, &x, &z, &yaw);
    float sn = math_sin(yaw), cs = math_cos(yaw);
    if (!fac_is_free(x + 1.5f * sn, z + 1.5f * cs, 0.0f, 0.7f)) continue;
    if (!fac_is_free(x + 0.3f * sn, z + 0.3f * cs, 0.0f, 0.45f)) continue;
    bool crowded = false;
    for (int32_t p = 0; p < fac_prop_count && !crowded; p++) {
      int32_t k = fac_props[p].kind;
      if (k != 5 && k != 6 && k != 8 && k != 14 && k != 15 && k != 16 && k != 17) continue;
      crowded = math_fabs(fac_props[p].x - x) <= 2.2f && math_fabs(fac_props[p].z - z) <= 2.2f;
    }
    if (crowded) continue;
    int32_t idx = add_dormant(s, x, z, yaw);
    fac_add_prop(17, idx, x, z, yaw, 1.0f, -1);
    count++;
  }
  fac_rng_state = saved;
}

// Stage 6: crates and explosive barrels off the aisles.
static void crates_and_barrels(const RoomFrame* f) {
  int32_t attempts = f->A / 2 + 2;
  for (int32_t i = 0; i < attempts; i++) {
    float r1 = fac_rand01();
    float r2 = fac_rand01();
    float x = (2.0f * r1 - 1.0f) * (f->D - 0.6f);
    float z = (2.0f * r2 - 1.0f) * (f->E - 0.6f);
    if (!fac_clear_of_aisles(x, z) || !fac_is_free(f->X + x, f->Z + z, 0.0f, 0.9f)) continue;
    float r3 = fac_rand01();
    bool barrel = r3 < 0.3f;
    float half = 0.32f;
    int32_t b;
    if (barrel) {
      b = fac_add_box(f->X + x, f->Z + z, 0.32f, 0.32f, 1.05f, FAC_BOX_BARREL);
    } else {
      float r4 = fac_rand01();
      half = 0.4f + 0.2f * r4;
      float top = (float)(1 + fac_rand_below(3)) * (0.8f + 0.4f * r4);
      b = fac_add_box(f->X + x, f->Z + z, half, half, top, FAC_BOX_CRATE);
    }
    float r5 = fac_rand01();
    int32_t v = fac_rand_below(3);
    fac_add_prop(barrel ? 10 : 2, v, f->X + x, f->Z + z, 0.4f * r5, half, b);
  }
}

static void exit_pieces(const RoomFrame* f) {
  float X = f->X, Z = f->Z, D = f->D, E = f->E;
  float W, P, Q;
  if (f->hx == 7) {
    W = 13.0f;
    P = 5.7f;
    Q = 7.3f;
  } else {
    W = D - 2.0f;
    P = 1.25f * (float)f->hx - 1.8f;
    Q = 1.25f * (float)f->hx - 0.2f;
  }
  fac_add_box(X, Z, 2.2f, 2.2f, 3.2f, FAC_BOX_SOLID);
  fac_add_prop(7, 1, X, Z, 0.0f, 2.2f, -1);
  for (int32_t k = 0; k < 4; k++) {
    float x = X + (k % 2 ? 8.0f : -8.0f), z = Z + (k >= 2 ? 8.0f : -8.0f);
    fac_add_box(x, z, 1.5f, 1.5f, 2.2f, FAC_BOX_SOLID);
    fac_add_prop(7, 0, x, z, 0.0f, 1.5f, -1);
    for (int32_t m = 0; m < 2; m++) fac_add_prop(8, 2 * k + m, x + (m ? 2.6f : -2.6f), z, m ? PI_F : 0.0f, 1.0f, -1);
    fac_add_light(x, 3.4f, z, 8.0f, 0.6f, 0.8f, 1.0f, 9.0f, FAC_LIGHT_SPARK);
  }
  float K = math_fmin(12.5f, E - 2.5f);
  for (int32_t rw = 0; rw < 2; rw++) {
    float row = rw == 0 ? Z - K : Z + K;
    fac_add_box(X - Q, row, P, 0.45f, 1.0f, FAC_BOX_SOLID);
    fac_add_box(X + Q, row, P, 0.45f, 1.0f, FAC_BOX_SOLID);
    fac_add_prop(3, 1, X, row, 0.0f, W, -1);
  }
  fac_add_prop(11, 0, X, Z, 0.0f, f->H, -1);
  fac_add_prop(11, 1, X, Z, 0.0f, f->H, -1);
  float x0 = X - math_fmin(13.0f, D - 2.0f);
  fac_add_trap(x0, Z, 0.65f, 9.0f, FAC_TRAP_HOT_FLOOR, 1);
  fac_add_prop(12, 0, x0, Z, HALF_PI_F, 9.0f, -1);
  for (int32_t o = -7; o <= 7; o += 7)
    fac_add_light(x0, 0.6f, Z + (float)o, 7.0f, 1.0f, 0.45f, 0.08f, 6.0f, FAC_LIGHT_FURNACE);
  float fx_end = math_fmin(11.1f, D - 1.9f), fz_end = math_fmin(11.1f, E - 1.9f);
  for (float lx = -math_fmin(11.0f, D - 2.0f); lx <= fx_end; lx += 7.3f)
    for (float lz = -math_fmin(11.0f, E - 2.0f); lz <= fz_end; lz += 7.3f) {
      fac_add_light(X + lx, 9.0f, Z + lz, 22.0f, 1.0f, 0.82f, 0.62f, 13.0f, FAC_LIGHT_STEADY);
      fac_add_prop(13, 0, X + lx, Z + lz, 0.0f, f->H, -1);
    }
  float wd = math_fmin(14.4f, D), we = math_fmin(14.4f, E);
  const float wall[4][2] = {{X - wd, Z}, {X + wd, Z}, {X, Z + we}, {X, Z - we}};
  for (int32_t k = 0; k < 4; k++)
    fac_add_light(wall[k][0], 7.0f, wall[k][1], 20.0f, 0.75f, 0.85f, 1.0f, 8.0f, FAC_LIGHT_STEADY);
  float cd = math_fmin(13.0f, D), ce = math_fmin(13.0f, E);
  for (int32_t k = 0; k < 4; k++)
    fac_add_light(X + (k % 2 ? cd : -cd), 6.0f, Z + (k >= 2 ? ce : -ce), 10.0f, 1.0f, 0.15f, 0.08f, 6.0f,
                  FAC_LIGHT_PULSE);
}

// Stage 7: the pieces that make each style what it is.
static void style_pieces(const RoomFrame* f) {
  float X = f->X, Z = f->Z, D = f->D, E = f->E;
  if (f->style == 0 || f->style == 1)
    for (int32_t k = 0; k < 2; k++)
      fac_add_prop(8, 2 * f->index + k, X + (k ? 1.0f : -1.0f) * (D - 1.2f), Z + (k ? -1.0f : 1.0f) * (E - 1.2f),
                   k ? PI_F : 0.0f, 1.0f, -1);
  if (f->style == 1) {
    for (float g = 3.4f - E; g < E - 3.0f; g += 5.0f) {
      if (math_fabs(g) < 3.0f) continue;
      for (int32_t s = -1; s <= 1; s += 2)
        fac_add_box(X + (float)s * (1.25f * (float)f->hx + 0.55f), Z + g, 1.25f * (float)f->hx - 1.05f, 0.45f, 1.0f,
                    FAC_BOX_SOLID);
      fac_add_prop(3, 1, X, Z + g, 0.0f, D - 0.5f, -1);
    }
  } else if (f->style == 2) {
    int32_t tanks = f->hx + f->hz >= 6 ? 4 : 2;
    for (int32_t k = 0; k < tanks; k++) {
      float x = X + (k % 2 ? 1.0f : -1.0f) * (D - 1.4f), z = Z + (k >= 2 ? 1.0f : -1.0f) * (E - 1.4f);
      int32_t b = fac_add_box(x, z, 0.75f, 0.75f, 3.2f, FAC_BOX_MACHINE);
      fac_add_prop(5, k, x, z, 0.0f, 0.75f, b);
      fac_add_light(x, 2.2f, z, 7.0f, 0.3f, 1.0f, 0.85f, 4.0f, FAC_LIGHT_BREATHE);
    }
  } else if (f->style == 3) {
    for (int32_t k = 0; k < 2; k++) {
      float x = X + (k ? 1.0f : -1.0f) * (D - 1.1f);
      float w = k ? -1.0f : 1.0f;
      float z = Z + w * (E - 1.2f);
      int32_t b = fac_add_box(x, z, 0.8f, 0.9f, 2.4f, FAC_BOX_MACHINE);
      fac_add_prop(6, k, x, z, k ? PI_F : 0.0f, 0.8f, b);
      fac_add_light(x + w, 1.0f, z, 8.0f, 1.0f, 0.38f, 0.06f, 6.0f, FAC_LIGHT_FURNACE);
    }
    // The half size in cells is taken as world units here, so a room with hz 3 keeps no strip.
    float q = E <= 6.0f ? 3.4f : -(float)f->hz;
    if (fac_clear_of_aisles(4.0f, q)) {
      fac_add_trap(X, Z + q, D - 1.5f, 0.55f, FAC_TRAP_HOT_FLOOR, 0);
      fac_add_prop(12, 1, X, Z + q, 0.0f, D - 1.5f, -1);
    }
  } else if (f->style == FAC_STYLE_EXIT) {
    exit_pieces(f);
  }
}

// Stage 8: a weapon from the bag and some supplies.
static void room_pickups(const RoomFrame* f) {
  int32_t n = f->A / 25 + 1;
  for (int32_t i = 0; i < n; i++) {
    float r1 = fac_rand01();
    float r2 = fac_rand01();
    float x = f->X + (2.0f * r1 - 1.0f) * (f->D - 1.0f), z = f->Z + (2.0f * r2 - 1.0f) * (f->E - 1.0f);
    if (i == 0) {
      fac_add_pickup(x, z, FAC_PICKUP_WEAPON, fac_next_bag_item());
    } else {
      float r3 = fac_rand01();
      fac_add_pickup(x, z, r3 >= 0.55f ? 2 : 1, 0);
    }
  }
}

void fac_furnish_room(int32_t room) {
  if (room < 0 || room >= FAC_ROOMS) return;
  const FacRoom* rm = &fac_rooms[room];
  if (rm->style < 0 || rm->style > FAC_STYLE_START || rm->style == FAC_STYLE_JUNCTION) return;
  RoomFrame f;
  f.index = room;
  f.style = rm->style;
  f.hx = rm->hx;
  f.hz = rm->hz;
  f.X = fac_cell_to_world(rm->cx);
  f.Z = fac_cell_to_world(rm->cz);
  f.D = (float)rm->hx * 2.5f;
  f.E = (float)rm->hz * 2.5f;
  f.A = (rm->hx + 1) * (rm->hz + 1);
  f.H = rm->height;
  if (f.style == FAC_STYLE_START) {
    fac_add_prop(9, 0, f.X, f.Z, 0.0f, 1.0f, -1);
    fac_add_light(f.X, 3.4f, f.Z, 9.0f, 0.8f, 0.9f, 1.0f, 7.0f, FAC_LIGHT_STEADY);
    fac_add_light(f.X - 1.6f, 1.2f, f.Z - 1.6f, 5.0f, 1.0f, 0.75f, 0.3f, 4.0f, FAC_LIGHT_BREATHE);
    return;
  }
  machine_grid(&f);
  pillars(&f);
  ceiling_lamps(&f);
  wall_furniture(&f);
  side_machines(&f);
  crates_and_barrels(&f);
  style_pieces(&f);
  room_pickups(&f);
}

// 1 when the cell is outside the grid or solid.
static int32_t solid(int32_t x, int32_t z) { return !fac_cell_walkable(x, z); }
static int32_t walk_value(int32_t x, int32_t z) { return solid(x, z) ? 0 : fac_walk_grid[z * FAC_GRID + x]; }
static int32_t room_number(int32_t x, int32_t z) { return solid(x, z) ? 0 : fac_room_grid[z * FAC_GRID + x]; }

void fac_place_wall_lights() {
  static const int32_t dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
  for (int32_t z = 1; z <= 59; z++)
    for (int32_t x = 1; x <= 59; x++) {
      if (solid(x, z)) continue;
      for (int32_t d = 0; d < 4; d++) {
        if (!solid(x + dx[d], z + dz[d])) continue;
        // Every other cell along a wall carries a lamp.
        if (((d < 2 ? z : x) & 1) == 0) continue;
        float r = fac_rand01();
        fac_add_light(fac_cell_to_world(x) + 0.65f * (float)dx[d], 0.45f, fac_cell_to_world(z) + 0.65f * (float)dz[d],
                      8.5f, 1.0f, 0.68f, 0.38f, 7.0f, r < 0.06f ? FAC_LIGHT_FLICKER : FAC_LIGHT_STEADY);
      }
    }
}

void fac_place_corridor_traps() {
  int32_t start_number = fac_start_room + 1;
  for (int32_t z = 1; z <= 59; z++)
    for (int32_t x = 1; x <= 59; x++) {
      if (walk_value(x, z) != 1 || room_number(x, z) != 0) continue;
      bool along_x = !solid(x - 1, z) && !solid(x + 1, z) && walk_value(x, z - 1) == 1 && walk_value(x, z + 1) == 1 &&
                     solid(x, z - 2) && solid(x, z + 2);
      bool along_z = !along_x && !solid(x, z - 1) && !solid(x, z + 1) && walk_value(x - 1, z) == 1 &&
                     walk_value(x + 1, z) == 1 && solid(x - 2, z) && solid(x + 2, z);
      if (!along_x && !along_z) continue;
      const int32_t n[4] = {room_number(x + 1, z), room_number(x - 1, z), room_number(x, z + 1), room_number(x, z - 1)};
      bool near_room = n[0] || n[1] || n[2] || n[3];
      bool near_start = n[0] == start_number || n[1] == start_number || n[2] == start_number || n[3] == start_number;
      if (near_start) continue;  // nothing waits at the first door
      float wx = fac_cell_to_world(x), wz = fac_cell_to_world(z);
      float r = fac_rand01();
      if (near_room) {
        if (r < 0.3f) {
          if (along_x)
            fac_add_trap(wx, wz, 0.15f, 3.75f, FAC_TRAP_GATE, 1);
          else
            fac_add_trap(wx, wz, 3.75f, 0.15f, FAC_TRAP_GATE, 0);
        }
      } else if (r < 0.05f) {
        float r2 = fac_rand01();
        // The jets blow across the corridor.
        if (along_x)
          fac_add_trap(wx, wz, 0.9f, 3.75f, FAC_TRAP_JETS, 2 + (r2 < 0.5f));
        else
          fac_add_trap(wx, wz, 3.75f, 0.9f, FAC_TRAP_JETS, (r2 < 0.5f));
      }
    }
}

void fac_place_keys(uint32_t seed) {
  uint32_t saved = fac_rng_state;
  fac_rng_state = seed ^ 0x5EEDF00Du;
  const FacRoom* st = &fac_rooms[fac_start_room];
  fac_distance_field(fac_start_dist, st->cx, st->cz);
  // The ordinary rooms, nearest the start and farthest from the exit first (stable).
  int32_t list[FAC_ROOMS], keyv[FAC_ROOMS], n = 0;
  for (int32_t p = 0; p < FAC_ROOMS; p++) {
    const FacRoom* rm = &fac_rooms[p];
    if (rm->style < 0 || rm->style > 3) continue;
    int32_t c = rm->cz * FAC_GRID + rm->cx;
    int32_t key = fac_start_dist[c] + 2 * fac_exit_dist[c];
    int32_t i = n++;
    while (i > 0 && keyv[i - 1] > key) {
      list[i] = list[i - 1];
      keyv[i] = keyv[i - 1];
      i--;
    }
    list[i] = p;
    keyv[i] = key;
  }
  // The wanted count is a server value: anything at or below 0 places none, and the room index
  // n x k / P stays below n for every k < P.
  int64_t wanted = data_rules[266];
  fac_key_count = 0;
  for (int32_t k = 0; k < FAC_KEYS_MAX && k < wanted && n > 0; k++) {
    int32_t idx = (int32_t)((int64_t)n * k / wanted);
    const FacRoom* rm = &fac_rooms[list[idx]];
    float X = fac_cell_to_world(rm->cx), Z = fac_cell_to_world(rm->cz);
    for (int32_t attempt = 0; attempt < 90; attempt++) {
      float r1 = fac_rand01();
      float r2 = fac_rand01();
      float ox = (2.0f * r1 - 1.0f) * (2.5f * (float)rm->hx - 1.5f);
      float oz = (2.0f * r2 - 1.0f) * (2.5f * (float)rm->hz - 1.5f);
      if (attempt <= 45 && !fac_clear_of_aisles(ox, oz)) continue;
      float x = X + ox, z = Z + oz;
      if (!fac_is_free(x, z, 0.0f, 0.9f)) continue;
      bool near = false;
      for (int32_t i = 0; i < fac_pickup_count && !near; i++)
        near = math_fabs(fac_pickups[i].x - x) + math_fabs(fac_pickups[i].z - z) <= 2.0f;
      if (near) continue;
      if (fac_add_pickup(x, z, FAC_PICKUP_KEY, k) >= 0) fac_key_count++;
      break;
    }
  }
  fac_rng_state = saved;
}
