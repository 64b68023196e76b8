// The firing records of the shooter slots: the muzzle point each model marks at the end of its
// barrel while the unit is drawn, the flash drawn there for each shot of a burst, the last hit
// of each unit for its flinch, and the point a unit's effects start from.
#include "app/update.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/effects.h"
#include "scene/fx.h"

// Keeps one firing record per shooter slot and turns it into flashes and effect origins.
// fx_muzzle_start opens a burst; while a model is drawn with fx_unit_index set, fx_muzzle_offset
// passes the barrel end to fx_muzzle_mark, which stores the world point and, early in a shot, the
// matrix for the flash. fx_muzzle_flashes_draw replays those matrices, so it belongs after the
// models of the frame. fx_unit_anchor uses the stored point while it is fresh and otherwise
// estimates one from the unit's position and facing.
MuzzleFlash fx_muzzle_slots[FX_MUZZLE_SLOTS];
FxHitMemory fx_hit_memory;
// -1 means that no unit is being drawn, and fx_muzzle_mark then records nothing.
int32_t fx_unit_index = -1;
Vec3 fx_muzzle_point[FX_MUZZLE_SLOTS];
// Zero doubles as the sign that a slot has not been marked; fx_unit_anchor relies on it.
float fx_muzzle_time[FX_MUZZLE_SLOTS];

// A new hit overwrites the previous one of that slot, and a slot out of range is ignored.
void fx_hit_note(int32_t slot, float direction, float strength) {
  if (slot < 0 || slot >= FX_HIT_SLOTS) return;
  fx_hit_memory.direction[slot] = direction;
  fx_hit_memory.strength[slot] = strength;
  fx_hit_memory.time[slot] = game_time;
}

// Restarts the slot's timing at once. The muzzle matrix is left alone, since it is set when the
// model is next drawn.
void fx_muzzle_start(int32_t slot, int32_t weapon_code, int32_t shots, float period) {
  if (slot < 0 || slot >= FX_MUZZLE_SLOTS) return;
  MuzzleFlash* m = &fx_muzzle_slots[slot];
  m->start = game_time;
  m->period = period;
  m->shots = shots;
  m->weapon = weapon_code;
}

void fx_muzzle_clear(int32_t slot) {
  if (slot >= 0 && slot < FX_MUZZLE_SLOTS) fx_muzzle_slots[slot] = MuzzleFlash{};
}

// Gives the seconds since the latest shot of the burst, or 1.0 when none is running. With a period
// of 0.1 and 3 shots, 0.25 seconds in gives 0.05 into the third shot, and 0.35 seconds in gives
// 1.0.
float fx_muzzle_phase(const MuzzleFlash* m) {
  if (m->shots <= 0) return 1.0f;
  float e = game_time - m->start;
  if (e < 0.0f || m->period <= 0.0f) return 1.0f;  // a zero period gives no phase
  float n = (float)(int32_t)(e / m->period);
  if (n < (float)m->shots) return e - n * m->period;
  return 1.0f;
}

void fx_muzzle_mark(float ox, float oy, float oz) {
  if (fx_unit_index < 0 || fx_unit_index >= FX_MUZZLE_SLOTS) return;
  // Point and time are stored before the flash test, so effects find the muzzle even when flashes
  // are off or no shot is running.
  fx_muzzle_point[fx_unit_index] = vec3_transform_point(&mdl_matrix, ox, oy, oz);
  fx_muzzle_time[fx_unit_index] = game_time;
  MuzzleFlash* m = &fx_muzzle_slots[fx_unit_index];
  if (fx_shot_flashes_off || fx_muzzle_phase(m) >= 0.075f) return;
  Mat34 saved = mdl_matrix;
  mdl_translate(ox, oy, oz);
  m->muzzle = mdl_matrix;
  m->recorded = 1;
  // The caller goes on drawing the model with this matrix, so the shift to the muzzle must not
  // leak out.
  mdl_matrix = saved;
}

void fx_muzzle_offset(int32_t item) {
  static const float k_equipment_z[14] = {0.19f, 0.28f, 0.33f, 0.48f, 0.62f, 0.67f, 0.87f,
                                          0.65f, 0.32f, 0.5f,  0.53f, 0.5f,  0.2f,  0.67f};
  if (item >= 40 && item <= 53) {
    // For items 40 to 53 the table index is item - 40: item 41 gets a height of 0.03 and a
    // distance of 0.28.
    float y = (item == 41 || item == 48) ? 0.03f : item == 50 ? -0.005f : 0.015f;
    fx_muzzle_mark(0.0f, y, k_equipment_z[item - 40]);
    return;
  }
  float z = 0.52f;
  // The order decides: item 6 and item class 2 are settled before the tests on single item
  // numbers.
  if (item == 6) z = 0.72f;
  else if (item >= 0 && item < ITEM_TYPE_COUNT && data_item_types[item].item_class == 2) z = 0.7f;
  else if (item == 30) z = 0.33f;
  else if (item == 1) z = 0.55f;
  else if (item == 3 || item == 29) z = 0.43f;
  else if (item == 4) z = 0.56f;
  else if (item == 28) z = 0.62f;
  else if (item == 31) z = 0.46f;
  else if (item == 39) z = 0.53f;
  fx_muzzle_mark(0.0f, 0.015f, z);
}

int32_t fx_flash_style(int32_t item) {
  static const char k_styles[] = "102001343505002150044043504350014035766800000225115043";
  // Item 39 is settled before the table is read, and so are 27 and 28.
  if (item == 39) return 9;
  if (item == 27 || item == 28) return 0;
  if (item < 0 || item >= 54) return 0;
  char ch = k_styles[item];
  if (ch == '2') return 0;
  if (ch == '7') return 4;
  // Item 6 gets the ring with a forward beam, other items with this mark the glowing blob.
  if (ch == '3') return item == 6 ? 3 : 8;
  return ch - '0';
}

// Draws in the current matrix with the muzzle at the origin and the barrel along +z; p is the
// phase from fx_muzzle_phase.
void fx_muzzle_flash_draw(int32_t item, float p) {
  int32_t s = fx_flash_style(item);
  float c[3] = {0.35f, 0.8f, 1.0f};
  if (s == 0 || s == 1) c[0] = 1.0f, c[1] = 0.63f, c[2] = 0.06f;
  else if (s == 5) c[0] = 1.0f, c[1] = 0.32f, c[2] = 0.06f;
  else if (s == 8) c[0] = 1.0f, c[1] = 0.08f, c[2] = 0.06f;
  mdl_glow = 2.0f;
  // Fades with the phase: at 0.075, the limit for recording, 0.4 is left.
  mdl_alpha = 1.0f - 8.0f * p;
  Vec3 o = vec3_make(0.0f, 0.0f, 0.0f);
  if (s == 3 || s == 4) {
    float r = p + 0.18f;
    for (int32_t i = 0; i < 8; i++) {
      float a0 = (float)i * 0.7853982f, a1 = (float)(i + 1) * 0.7853982f;
      Vec3 b = vec3_make(r * math_sin(a1), r * math_cos(a1), 0.04f);
      mdl_beam(vec3_make(r * math_sin(a0), r * math_cos(a0), 0.04f), &b, 0.009f, 0.0f, c, 5);
    }
    if (s == 3) {
      Vec3 b = vec3_make(0.0f, 0.0f, 0.65f);
      mdl_beam(o, &b, 0.016f, 0.0f, c, 5);
    }
  } else if (s == 5 || s == 8) {
    // The same fade as above, scaled to a start of 0.24 or 0.65.
    mdl_alpha = s == 5 ? 0.24f - 1.92f * p : 0.65f - 5.2f * p;
    int32_t n = s == 5 ? 3 : 1;
    for (int32_t i = 0; i < n; i++) {
      float fi = (float)i;
      mdl_ellipsoid_at(0.025f * math_sin(60.0f * p + fi), 0.025f * fi, 0.04f + 0.09f * fi, 0.1f + 0.025f * fi, 0.1f,
                       0.035f, c, 5);
    }
  } else if (s == 6) {
    for (int32_t side = -1; side <= 1; side += 2) {
      Vec3 prev = o;
      for (int32_t j = 1; j <= 3; j++) {
        // Odd and even steps swing to opposite sides of the barrel, which makes each of the two
        // arcs a zigzag.
        Vec3 q = vec3_make((float)side * ((j & 1) ? 0.11f : -0.06f), (side < 0 ? 0.05f : -0.04f) * (float)j,
                           0.12f * (float)j);
        mdl_beam(prev, &q, 0.012f, 0.0f, c, 5);
        prev = q;
      }
    }
  } else if (s == 9) {
    mdl_alpha = 1.0f - 6.0f * p;
    const float ring[3] = {1.1f, 0.55f, 1.6f};
    // The ring widens from 0.08 to 0.26 by phase 0.075.
    float r = 2.4f * p + 0.08f;
    for (int32_t i = 0; i < 10; i++) {
      float a0 = 0.6283f * (float)i, a1 = 0.6283f * (float)(i + 1);
      Vec3 b = vec3_make(r * math_sin(a1), r * math_cos(a1), p + 0.05f);
      mdl_beam(vec3_make(r * math_sin(a0), r * math_cos(a0), p + 0.05f), &b, 0.014f, 0.0f, ring, 5);
    }
    mdl_glow = 6.0f;
    const float core[3] = {1.3f, 1.2f, 1.4f};
    mdl_ellipsoid_at(0.0f, 0.0f, 0.05f, 0.07f, 0.07f, 0.07f, core, 5);
  } else {
    float k = s == 1 ? 0.28f : 0.14f, z = s == 1 ? 0.28f : 0.12f;
    for (int32_t i = 0; i < 4; i++) {
      float a = 0.4f + (float)i * 1.5707964f;
      Vec3 b = vec3_make(k * math_sin(a), 0.14f * math_cos(a), z);
      mdl_beam(o, &b, 0.018f, -0.8f, c, 5);
    }
    const float smoke[3] = {0.45f, 0.45f, 0.45f};
    // The smoke puff needs its own weak glow and alpha, so it comes after the bright beams.
    mdl_glow = 0.25f;
    mdl_alpha = 0.18f;
    mdl_ellipsoid_at(0.02f, 0.12f + p, 0.18f, 0.1f, 0.08f, 0.1f, smoke, 5);
  }
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}

void fx_muzzle_flashes_draw() {
  if (fx_shot_flashes_off) return;
  Mat34 saved = mdl_matrix;
  for (int32_t i = 0; i < FX_MUZZLE_SLOTS; i++) {
    const MuzzleFlash* m = &fx_muzzle_slots[i];
    if (!m->recorded) continue;
    // Each flash sits in the matrix saved at its muzzle; the caller's matrix is put back after the
    // loop.
    mdl_matrix = m->muzzle;
    fx_muzzle_flash_draw(m->weapon, fx_muzzle_phase(m));
  }
  mdl_matrix = saved;
}

namespace {
// Heights for the estimated anchor, used when no fresh muzzle point exists.
float anchor_height(int32_t kind) {
  switch (kind) {
    case 9: return 1.5f;
    case 24: return 2.1f;
    case 16: return 1.95f;
    case 12:
    case 22: return 1.1f;
    case 14:
    case 21: return 1.3f;
    case 7: return 1.75f;
    case 6: return 1.35f;
    case 26: return 0.75f;
    case 27: return 1.7f;
    case 28: return 1.05f;
    case 29: return 1.6f;
    default: return unit_kind_is_vehicle(kind) ? 2.75f : 1.3f;
  }
}
}  // namespace

Vec3 fx_unit_anchor(const Unit* unit) {
  ptrdiff_t slot = unit - battle_units;
  if (slot >= 0 && slot < BATTLE_UNIT_SLOTS) {
    float age = game_time - fx_muzzle_time[slot];
    Vec3 p = fx_muzzle_point[slot];
    float dx = p.x - unit->pos_x, dz = p.z - unit->pos_z;
    // The stored point counts when it is younger than 0.25 seconds, within 2 units of the unit on
    // the ground plane and above the ground. This drops points left from an earlier place.
    if (fx_muzzle_time[slot] > 0.0f && age >= 0.0f && age < 0.25f && dx * dx + dz * dz < 4.0f &&
        p.y > bmap_ground_height(unit->pos_x, unit->pos_z))
      return p;
  }
  float s = math_sin(unit->facing), c = math_cos(unit->facing);
  // The estimate lies 0.75 ahead of the unit; a facing of 0 points along +z.
  return bmap_ground_point(unit->pos_x + 0.75f * s, unit->pos_z + 0.75f * c, anchor_height(unit->kind));
}
