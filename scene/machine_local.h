// Small drawing shorthands the machine model files share: colour rows by kind, parts placed by
// their centre or their two ends on the model kit, and the unit's per-slot battle bytes.
#pragma once
#include <cstdint>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/ai.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"
#include "scene/fx.h"
#include "scene/machine.h"

namespace machine_local {

inline const SoldierColours* kind_colours(const Unit* unit) {
  int32_t k = unit->kind;
  if (k < 0) k = 0;
  if (k >= UNIT_KIND_COLOUR_ROWS) k = UNIT_KIND_COLOUR_ROWS - 1;
  return &unit_kind_colours[k];
}

inline Vec3 v3(float x, float y, float z) { return vec3_make(x, y, z); }

const Vec3 AXIS_X = {1.0f, 0.0f, 0.0f};
const Vec3 AXIS_Y = {0.0f, 1.0f, 0.0f};
const Vec3 AXIS_Z = {0.0f, 0.0f, 1.0f};

// A lathe segment centred at (x, y, z) along an axis.
inline void seg(float x, float y, float z, const Vec3& axis, float r, float half_len, const float* rgb, int32_t mat) {
  mdl_segment(v3(x, y, z), &axis, r, half_len, rgb, mat);
}
inline void cyl(Vec3 a, Vec3 b, float r, const float* rgb, int32_t mat) { mdl_cylinder_beam(a, &b, r, rgb, mat); }
inline void beam(Vec3 a, Vec3 b, float w, float shape, const float* rgb, int32_t mat) {
  mdl_beam(a, &b, w, shape, rgb, mat);
}
inline void shaped(int32_t shape, Vec3 a, Vec3 b, float hx, float hz, float extra, const float* rgb, int32_t mat) {
  mdl_beam_shaped(shape, a, &b, hx, hz, extra, rgb, mat);
}
inline void glow_post(float x, float y, float z, float s, const float* rgb, float glow) {
  mdl_glow_post(x, y, z, s, rgb[0], rgb[1], rgb[2], glow);
}

// The unit's battle slot in PLAY-time arrays, -1 for a record outside them.
inline int32_t slot_of(const Unit* unit) { return anim_unit_array_index(unit); }
// The attack pulse, the walking amount and the integer part of the unit's x.
inline float pulse(const Unit* unit) { return unit->pulse; }
inline float trunc_x(const Unit* unit) { return (float)math_trunc_int(unit->pos_x); }

// The unit's per-slot battle values the models read (0 outside the battle slots; riding and
// carried only in PLAY).
inline int32_t riding(const Unit* unit) {
  int32_t slot = slot_of(unit);
  return game_state == PLAY && slot >= 0 && unit_ride_link[slot] != 0;
}
inline int32_t carried(const Unit* unit) {
  int32_t slot = slot_of(unit);
  return game_state == PLAY && slot >= 0 && unit_carrier_link[slot] != 0;
}
inline float swing_timer(const Unit* unit) {
  int32_t slot = slot_of(unit);
  return slot >= 0 ? unit_swing_timer[slot] : 0.0f;
}
int32_t holds_blade(const Unit* unit);

// The model height of the unit's kind.
float kind_height(const Unit* unit);

// Hound leg i (bit 0 the side, bit 1 the rear): hip, nominal foot and knee hint at body height y.
void hound_leg(const Unit* unit, int32_t i, float y, Vec3* hip, Vec3* foot, Vec3* hint);

// Joint k of saucer tentacle j (angle a) at the current game time.
Vec3 tentacle_joint(int32_t j, int32_t k, float sa, float ca);

// The turret head (full or simple) on top of a chassis of body height b, and the second,
// smaller head of kind 24 on top of it.
void variant_heads(const Unit* unit, int32_t variant, float b, void (*head)(const Unit*));

}  // namespace machine_local
