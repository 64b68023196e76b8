// Pictures of the base: the offline hall with a squad of 4 and of 8 on its floor, the hall in
// the airship world, and the four rooms seen from above with the ceiling cut away. Saved under
// the build folder for a look; the test checks only that each picture is no blank.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "anim_units.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "scene/backdrop.h"
#include "scene/base_scene.h"
#include "scene/soldier.h"
#include "scene_pictures.h"
#include "squad/squad.h"
#include "world/world.h"

namespace {

void look_at(float x, float z, float dist, float yaw) {
  cam_focus_eased_x = cam_focus_x = x;
  cam_focus_eased_z = cam_focus_z = z;
  cam_yaw = cam_yaw_target = yaw;
  cam_dist = cam_dist_target = dist;
  battle_intro_timer = 0.0f;
  cam_update();
}

int32_t spread(const std::vector<uint8_t>& rgb) {
  int32_t lo = 255, hi = 0;
  for (size_t i = 0; i < rgb.size(); i += 3 * 97) {
    int32_t l = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3;
    lo = l < lo ? l : lo;
    hi = l > hi ? l : hi;
  }
  return hi - lo;
}

// The squad lined up along the hall, drawn as the unit drawer would stand them.
void squad_line(int32_t n) {
  battle_unit_count = 0;
  for (int32_t i = 0; i < n; i++) anim_test::place_unit(i, i % 4, 8.6f + 0.7f * i, 9.0f);
  for (int32_t i = 0; i < n; i++) {
    mdl_push();
    mdl_translate(battle_units[i].pos_x, 0.0f, battle_units[i].pos_z);
    draw_soldier(&battle_units[i], 1.0f, 0);
    mdl_pop();
  }
}

}  // namespace

TEST(BasePictures, HallAndRooms) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "base"), "");
  scene_test_concrete(11.0f, 8.0f, 20.0f);
  game_state = BASE;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  squad_stash_len = 0;
  game_time = 3.0f;
  const int32_t squads[2] = {4, 8};
  for (int32_t pic = 0; pic < 3; pic++) {
    wmode = pic == 2;
    for (int32_t u = 0; u < 5; u++) base_upgrade_levels[u] = pic == 1 ? 3 : (pic == 2 ? 1 : 0);
    look_at(11.0f, 8.0f, 20.0f, 0.6f);
    mdl_begin_frame();
    draw_base_hall();
    squad_current_member = 0;
    squad_line(squads[pic == 1]);
    char name[64];
    std::snprintf(name, sizeof name, "scene_base_hall_%d.png", pic);
    EXPECT_GT(spread(scene_test_render(name)), 40) << name;
  }
  // The airship world with every building module at its top tier, the crew at work: from afar
  // (the pad, turret and mast outside the hall) and close over the modules inside it.
  wmode = 1;
  for (int32_t u = 0; u < 5; u++) base_upgrade_levels[u] = 2;
  for (int32_t b = 12; b <= 20; b++) world_set_module_level(b, 10);
  *world_upgrade_slot(2) = 0;
  const float views[2][4] = {{11.0f, -2.0f, 30.0f, 0.5f}, {11.0f, 8.0f, 11.0f, 0.3f}};
  for (int32_t pic = 0; pic < 2; pic++) {
    look_at(views[pic][0], views[pic][1], views[pic][2], views[pic][3]);
    mdl_begin_frame();
    draw_base_hall();
    char name[64];
    std::snprintf(name, sizeof name, "scene_base_modules_%d.png", pic);
    EXPECT_GT(spread(scene_test_render(name)), 40) << name;
  }
  for (int32_t b = 12; b <= 20; b++) world_set_module_level(b, 0);
  wmode = 0;
  for (int32_t view = 2; view <= 5; view++) {
    look_at(11.0f, 6.0f, 9.0f, 0.0f);
    mdl_begin_frame();
    draw_base_room(view);
    // The ceiling and its light strips are cut away to see in from above.
    int32_t kept = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++)
      if (mdl_instances[i].r1[3] < 3.15f) mdl_instances[kept++] = mdl_instances[i];
    mdl_instance_count = kept;
    char name[64];
    std::snprintf(name, sizeof name, "scene_base_room_%d.png", view);
    EXPECT_GT(spread(scene_test_render(name)), 40) << name;
  }
  // The cabin backdrop of the menus, its ceiling cut away likewise.
  look_at(11.0f, 5.0f, 9.0f, 0.0f);
  mdl_begin_frame();
  scene_backdrop_room();
  int32_t kept = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++)
    if (mdl_instances[i].r1[3] < 3.2f || mdl_instances[i].r2[3] < 0.0f) mdl_instances[kept++] = mdl_instances[i];
  mdl_instance_count = kept;
  EXPECT_GT(spread(scene_test_render("scene_base_cabin.png")), 40);
}
