// The base's crew: three figures that are not squad members, drawn by the hall (worker 0
// walking along the hall, the others at the laboratory bench and the turntable). Each has its
// own unit record and pose slot beside the battle's, and a facing that turns toward the asked
// heading at a limited rate so that a walker turning round at the end of its path swings round.
#include <cstring>

#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/base_scene.h"
#include "scene/soldier.h"

Unit base_crew_units[BASE_CREW_COUNT];
float base_crew_facing[BASE_CREW_COUNT];

void base_crew_walker(int32_t i, float x, float z, float yaw, float gait) {
  if (i < 0 || i >= BASE_CREW_COUNT) return;
  Unit* u = &base_crew_units[i];
  std::memset(u, 0, sizeof *u);
  u->kind = 8;  // the plain crew figure
  u->alive = 1;
  u->cell_x = u->cell_y = 50;  // off the map: nothing of the battle finds it
  u->name_index = 5 * i + 2;
  u->weapon = 17;  // a held item that draws nothing
  u->item2 = -1;
  float turn = math_clamp(anim_wrap_angle(yaw - base_crew_facing[i]), -0.09f, 0.09f);
  base_crew_facing[i] = anim_wrap_angle(base_crew_facing[i] + turn);
  u->pos_x = x;
  u->pos_z = z;
  u->track_phase = 8.0f * game_time;
  u->facing = u->facing_target = base_crew_facing[i];
  u->move_blend = gait;

  mdl_push();
  mdl_identity();
  mdl_translate(x, 0.0f, z);
  mdl_rotate_y(base_crew_facing[i]);
  float saved_scale = draw_unit_scale;
  draw_unit_scale = 1.0f;
  anim_pose_slot = ANIM_SLOT_WALKER + i;
  UnitPose* pose = anim_unit_pose(u, 0, ANIM_MODE_HUMANOID, 1.0f);
  anim_pose_slot = -1;
  if (pose) {
    // The sprung ground point under the body leads the figure, so the feet stay planted.
    mdl_matrix.translation.x = pose->root_x;
    mdl_matrix.translation.z = pose->root_z;
  }
  draw_soldier(u, 1.0f, 0);
  anim_pose_current = nullptr;
  draw_unit_scale = saved_scale;
  mdl_pop();
}
