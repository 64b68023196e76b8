// The machine gallery: every one of the 33 unit kinds by its own model (machines by the
// dispatcher, the walker by its own model, humanoids as figures) and every variant chassis,
// standing and mid-stride, on the concrete battle ground, drawn through every pass of a real
// frame and saved as <build>/machine_gallery_standing.png and machine_gallery_stride.png. Each
// unit must stand out from the ground beside it, and the two pages must differ where units walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/tables.h"
#include "../render/battle_view.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/machine.h"
#include "scene/soldier.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "squad/squad.h"

namespace {

struct Cell {
  int32_t kind;
  int32_t variant;  // 0 the kind's own model; else the chassis (slot chosen so it has one)
  float x, z;
};

// Three rows of eleven kinds, then a row of the seven variant chassis.
std::vector<Cell> cells() {
  std::vector<Cell> out;
  for (int32_t k = 0; k <= 32; k++) {
    float x = 3.0f + 2.0f * (float)(k % 11), z = 4.5f + 3.4f * (float)(k / 11);
    if (k == 30) x += 1.0f, z += 0.6f;  // the walker stands on a corner and spreads its legs wide
    if (k == 31) x += 2.4f;
    if (k == 32) x += 2.4f;
    out.push_back({k, 0, x, z});
  }
  const int32_t variants[7] = {5, 7, 10, 11, 16, 23, 24};
  for (int32_t i = 0; i < 7; i++) out.push_back({variants[i], 1, 5.0f + 2.6f * (float)i, 15.2f});
  return out;
}

void place(const std::vector<Cell>& cs, bool stride) {
  battle_unit_count = (int32_t)cs.size();
  for (size_t i = 0; i < cs.size(); i++) {
    Unit* u = &battle_units[i];
    std::memset(u, 0, sizeof(Unit));
    u->kind = cs[i].kind;
    u->side = 1;
    u->alive = 1;
    u->weapon = unit_type_weapon_item(cs[i].kind);
    u->item2 = -1;
    // Slot + name slot + kind a multiple of 10 keeps the base model: pick the name slot so the
    // variant row has its chassis and the kind rows do not.
    int32_t rest = ((int32_t)i + cs[i].kind) % 10;
    u->name_index = cs[i].variant ? (rest == 9 ? 2 : 1) : (10 - rest) % 10;
    u->pos_x = cs[i].x;
    u->pos_z = cs[i].z;
    u->facing = -2.1f;
    u->move_blend = stride ? 1.0f : 0.0f;
    u->track_phase = stride ? 1.1f : 0.0f;
  }
}

void fill_scene(const std::vector<Cell>& cs) {
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  mdl_mark_units = mdl_instance_count;
  for (size_t i = 0; i < cs.size(); i++) {
    Unit* u = &battle_units[i];
    mdl_place(u->pos_x, 0.0f, u->pos_z, u->facing);
    draw_unit_base = mdl_matrix.translation;
    mdl_seed = (float)u->kind;
    mdl_material_remap = unit_kind_is_soldier(u->kind) ? 0 : 1;
    anim_pose_current = nullptr;
    draw_machine_collapse = 0.0f;
    draw_machine_anchor_valid = 0;
    int32_t variant = data_unit_variant(u);
    if (u->kind == 30)
      draw_machine_30(u);
    else if (!draw_machine(u, variant))
      draw_soldier(u, 1.0f, u->kind == 7 || u->kind == 16 || u->kind == 24);
    mdl_seed = 0.0f;
    mdl_material_remap = 0;
  }
  mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = mdl_instance_count;
}

std::vector<uint8_t> draw_page(const std::vector<Cell>& cs, bool stride, const char* file) {
  place(cs, stride);
  // The page starts the frame history afresh (the camera has not moved, so the frames would
  // otherwise blend in the last page's figures): two frames that restart it and one that blends
  // into it, as after any jump of the camera. More frames only smooth the edges further.
  gfx_reset_frames = 2;
  for (int32_t f = 0; f < 3; f++) {
    cam_update();
    fill_scene(cs);
    gfx_frame_passes(gfx_sun_direction());
  }
  gfx_gl11.Finish();
  int32_t w = screen_w, h = screen_h;
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_TRUE(test_save_png(file, w, h, 3, rgb.data(), true));
  return rgb;
}

// The mean colour of the 3 x 3 pixels where p projects; -1 when off screen.
void sample(const std::vector<uint8_t>& rgb, Vec3 p, float* out) {
  int32_t w = screen_w, h = screen_h;
  float sx, sy;
  out[0] = out[1] = out[2] = -1.0f;
  if (!gfx_project(p, &sx, &sy)) return;
  int32_t cx = (int32_t)sx, cy = h - 1 - (int32_t)sy, n = 0;
  out[0] = out[1] = out[2] = 0.0f;
  for (int32_t y = cy - 1; y <= cy + 1; y++)
    for (int32_t x = cx - 1; x <= cx + 1; x++) {
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      for (int32_t k = 0; k < 3; k++) out[k] += rgb[((size_t)y * w + x) * 3 + k];
      n++;
    }
  for (int32_t k = 0; k < 3; k++) out[k] /= (float)(n ? n : 1);
}

void check_cells(const std::vector<uint8_t>& rgb, const std::vector<Cell>& cs, const char* file) {
  for (size_t i = 0; i < cs.size(); i++) {
    float x = cs[i].x, z = cs[i].z;
    if (cs[i].kind == 30) x -= 0.5f, z += 0.5f;
    float ground[3], d = 0.0f;
    sample(rgb, vec3_make(x + 0.9f, 0.0f, z - 0.9f), ground);
    float top = 0.9f * unit_kind_height[cs[i].kind];
    for (int32_t k = 1; k <= 6; k++) {
      float body[3];
      sample(rgb, vec3_make(x, top * (float)k / 6.0f, z), body);
      ASSERT_GE(body[0], 0.0f) << file << " cell " << i << " off screen";
      d = std::fmax(d, std::fabs(body[0] - ground[0]) + std::fabs(body[1] - ground[1]) +
                           std::fabs(body[2] - ground[2]));
    }
    EXPECT_GT(d, 30.0f) << file << " cell " << i << " (kind " << cs[i].kind << ", variant " << cs[i].variant << ")";
  }
}

}  // namespace

TEST(MachineGallery, EveryKindStandingAndMidStride) {
  // 800 x 450 keeps every unit many pixels tall, and the software renderer quick; smaller, the
  // battle's panels hide units of the far row.
  XDisplay display(true, "800x450x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "machine gallery"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;
  test_battle_view_on_concrete();
  cam_dist = cam_dist_target = 25.0f;
  cam_focus_eased_x = cam_focus_x = 13.0f;
  cam_focus_eased_z = cam_focus_z = 11.5f;
  cfg_graphics_high = 1;
  game_state = PLAY;
  game_time = 2.0f;
  base_campaign_level = 9;
  std::vector<Cell> cs = cells();
  std::vector<uint8_t> standing = draw_page(cs, false, "machine_gallery_standing.png");
  check_cells(standing, cs, "machine_gallery_standing.png");
  std::vector<uint8_t> stride = draw_page(cs, true, "machine_gallery_stride.png");
  check_cells(stride, cs, "machine_gallery_stride.png");
  // Walking moves legs: the pages differ around the legged kinds.
  size_t differ = 0;
  for (size_t i = 0; i < standing.size(); i++) differ += standing[i] != stride[i];
  EXPECT_GT(differ, standing.size() / 200);
  base_campaign_level = 0;
}
