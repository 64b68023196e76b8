// Units for the animation tests: a record placed in a battle slot on an empty flat map, and the
// driver run frame by frame.
#pragma once
#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "scene/anim.h"

namespace anim_test {

// A living unit of the kind standing at (x, z) in battle slot `slot`, facing +z, holding the
// item (kind 1's own weapon, item 1, is of the plain class).
inline Unit* place_unit(int32_t slot, int32_t kind, float x, float z, int32_t item = 1) {
  Unit* u = &battle_units[slot];
  std::memset(u, 0, sizeof(Unit));
  u->kind = kind;
  u->alive = 1;
  u->pos_x = x;
  u->pos_z = z;
  u->weapon = item;
  u->item2 = -1;
  u->hp = u->max_hp = 5;
  if (battle_unit_count <= slot) battle_unit_count = slot + 1;
  return u;
}

// Draws the unit once per frame of 1/60 s for `frames` frames, moving it by (vx, vz) per second.
inline UnitPose* run_frames(Unit* u, int32_t frames, float vx = 0.0f, float vz = 0.0f, int32_t mode = 1,
                            int32_t variant = 0) {
  UnitPose* p = nullptr;
  for (int32_t i = 0; i < frames; i++) {
    game_time += 1.0f / 60.0f;
    u->pos_x += vx / 60.0f;
    u->pos_z += vz / 60.0f;
    p = anim_unit_pose(u, variant, mode, 1.0f);
  }
  return p;
}

// A humanoid pose just built for the unit and past its first sub-step (the feet count).
inline void standing_pose(UnitPose* p, const Unit* u) {
  anim_pose_reset(p, u, 0, 2, ANIM_MODE_HUMANOID, 1.0f, 0.0f);
  p->fresh = 0;
}

inline bool finite3(Vec3 v) {
  return v.x == v.x && v.y == v.y && v.z == v.z && v.x - v.x == 0.0f && v.y - v.y == 0.0f && v.z - v.z == 0.0f;
}

}  // namespace anim_test
