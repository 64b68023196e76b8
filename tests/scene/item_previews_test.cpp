// The item previews: each requested model and its backdrop land inside the requested rectangle
// on screen, a wide rectangle is limited by its height, neighbours swing out of step, and the
// list is emptied (with the identity loaded) even when it was empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/soldier.h"
#include "ui/item_preview.h"

namespace {

void set_up_view() {
  screen_w = 1280;
  screen_h = 720;
  game_state = BASE;
  game_time = 1.0f;
  // Modules 4..8 are worn on the body (column 0 of the module table); 1..3 on the head.
  for (int32_t m = 4; m <= 8; m++) data_rules[1813 + 14 * m] = 1;
  cam_update();
}

// The screen rectangle covered by the centres of the instances from first on.
void screen_box(int32_t first, int32_t end, float* lo, float* hi) {
  lo[0] = lo[1] = 1e9f;
  hi[0] = hi[1] = -1e9f;
  for (int32_t i = first; i < end; i++) {
    const Instance& in = mdl_instances[i];
    float sx, sy;
    ASSERT_TRUE(gfx_project(vec3_make(in.r0[3], in.r1[3], in.r2[3]), &sx, &sy));
    lo[0] = std::min(lo[0], sx), lo[1] = std::min(lo[1], sy);
    hi[0] = std::max(hi[0], sx), hi[1] = std::max(hi[1], sy);
  }
}

}  // namespace

TEST(ItemPreviews, ModelsLandInsideTheirRectangles) {
  set_up_view();
  struct Case {
    float x, y, w, h;
    int32_t id;
  } cases[] = {
      {100.0f, 100.0f, 240.0f, 160.0f, 2},    // a scoped rifle
      {700.0f, 300.0f, 400.0f, 120.0f, 47},   // wide: limited by the height
      {400.0f, 450.0f, 160.0f, 200.0f, 1102}, // armour tier 2
      {900.0f, 40.0f, 150.0f, 150.0f, 1007},  // the shawl module
      {80.0f, 480.0f, 150.0f, 150.0f, 1203},  // perk 3
  };
  for (const Case& c : cases) {
    mdl_begin_frame();
    ui_add_item_preview(c.x, c.y, c.w, c.h, c.id);
    scene_item_previews();
    ASSERT_GT(mdl_instance_count, 2) << c.id;
    // The backdrop first, its centre in the middle of the rectangle.
    float sx, sy;
    const Instance& b = mdl_instances[0];
    ASSERT_TRUE(gfx_project(vec3_make(b.r0[3], b.r1[3], b.r2[3]), &sx, &sy));
    EXPECT_NEAR(sx, c.x + 0.5f * c.w, 1.5f) << c.id;
    EXPECT_NEAR(sy, c.y + 0.5f * c.h, 1.5f) << c.id;
    float lo[2], hi[2];
    screen_box(1, mdl_instance_count, lo, hi);
    // Inside the rectangle, give or take the swing (the sizes are fitted to the still model).
    float mx = 0.05f * c.w, my = 0.05f * c.h;
    EXPECT_GE(lo[0], c.x - mx) << c.id;
    EXPECT_LE(hi[0], c.x + c.w + mx) << c.id;
    EXPECT_GE(lo[1], c.y - my) << c.id;
    EXPECT_LE(hi[1], c.y + c.h + my) << c.id;
    EXPECT_EQ(ui_item_preview_count, 0);
  }
}

TEST(ItemPreviews, EmptyListStillResetsAndFullListDrops) {
  set_up_view();
  mdl_begin_frame();
  mdl_translate(3.0f, 4.0f, 5.0f);
  scene_item_previews();
  EXPECT_EQ(mdl_instance_count, 0);
  EXPECT_EQ(mdl_matrix.translation.x, 0.0f);
  for (int32_t i = 0; i < 40; i++) ui_add_item_preview(10.0f, 10.0f, 50.0f, 50.0f, 1);
  EXPECT_EQ(ui_item_preview_count, UI_ITEM_PREVIEWS);
  // Two previews side by side swing out of step.
  ui_item_preview_count = 0;
  ui_add_item_preview(100.0f, 100.0f, 200.0f, 200.0f, 4);
  ui_add_item_preview(400.0f, 100.0f, 200.0f, 200.0f, 4);
  mdl_begin_frame();
  scene_item_previews();
  int32_t half = mdl_instance_count / 2;
  const Instance& a = mdl_instances[1];
  const Instance& b = mdl_instances[half + 1];
  EXPECT_GT(std::fabs(a.r2[2] - b.r2[2]) + std::fabs(a.r0[2] - b.r0[2]), 0.01f);
}
