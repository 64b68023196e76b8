// The soldier galleries: every humanoid kind, every head gear style, every soldier class in
// every armour tier and every weapon in a hand, standing on the concrete battle ground, drawn
// through every pass of a real frame and saved as <build>/soldier_gallery_*.png for people to
// look at. Each figure must stand out from the ground around it down its middle, and on the
// first page neighbouring head gear styles must not look alike at the head. The faces close up
// are drawn by hand (DV_HAND_PICTURES=1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/unit.h"
#include "../render/battle_view.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/soldier.h"
#include "support/pictures.h"
#include "support/ui_fake.h"
#include "support/x_session.h"

namespace {

struct Figure {
  int32_t kind, style, tier, item;
  float x, z;
};

// Four rows of eight figures.
float col_x(int32_t i) { return 6.0f + 1.6f * (float)(i % 8); }
float row_z(int32_t i) { return 8.0f + 2.4f * (float)(i / 8); }

const int32_t CLASSES[8] = {0, 1, 2, 3, 18, 19, 20, 25};

// Page 1: every humanoid kind, then every head gear style.
std::vector<Figure> kinds_and_styles() {
  std::vector<Figure> out;
  const int32_t kinds[16] = {0, 1, 2, 3, 18, 19, 20, 25, 8, 5, 7, 10, 11, 16, 23, 24};
  for (int32_t i = 0; i < 16; i++) out.push_back({kinds[i], 0, 0, 1, col_x(i), row_z(i)});
  for (int32_t s = 0; s < 16; s++) out.push_back({1, s, 0, 1, col_x(16 + s), row_z(16 + s)});
  return out;
}

// Page 2: every soldier class (columns) in every armour tier (rows), holding items 0..31.
std::vector<Figure> classes_and_tiers() {
  std::vector<Figure> out;
  for (int32_t i = 0; i < 32; i++) out.push_back({CLASSES[i % 8], 0, i / 8, i, col_x(i), row_z(i)});
  return out;
}

// Page 3: the other items 32..53 in the hands of the classes in turn.
std::vector<Figure> more_weapons() {
  std::vector<Figure> out;
  for (int32_t i = 0; i < 22; i++) out.push_back({CLASSES[i % 8], 0, (i / 8) % 4, 32 + i, col_x(i), row_z(i)});
  return out;
}

void place_figures(const std::vector<Figure>& figs) {
  battle_unit_count = (int32_t)figs.size();
  for (size_t i = 0; i < figs.size(); i++) {
    Unit* u = &battle_units[i];
    std::memset(u, 0, sizeof(Unit));
    u->kind = figs[i].kind;
    u->alive = 1;
    u->weapon = figs[i].item;
    u->item2 = -1;
    u->level = 6;
    u->name_index = (int32_t)i % 12;
    u->look = figs[i].style;
    u->pos_x = figs[i].x;
    u->pos_z = figs[i].z;
    u->facing = -2.1f;  // toward the camera
    unit_slot_gear_grade[i] = (uint8_t)figs[i].tier;
  }
}

void fill_scene(const std::vector<Figure>& figs) {
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  mdl_mark_units = mdl_instance_count;
  for (size_t i = 0; i < figs.size(); i++) {
    Unit* u = &battle_units[i];
    mdl_place(u->pos_x, 0.0f, u->pos_z, u->facing);
    anim_pose_current = nullptr;
    int32_t heavy = u->kind == 7 || u->kind == 16 || u->kind == 24;
    draw_soldier(u, 1.0f, heavy);
  }
  mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = mdl_instance_count;
}

// Draws the page through every pass, saves it and checks each figure and its neighbours.
void check_page(const std::vector<Figure>& figs, const char* file, bool neighbours_differ) {
  place_figures(figs);
  // The page starts the frame history afresh (the camera has not moved, so the frames would
  // otherwise blend in the last page's figures): two frames that restart it and one that blends
  // into it, as after any jump of the camera. More frames only smooth the edges further.
  gfx_reset_frames = 2;
  for (int32_t f = 0; f < 3; f++) {
    cam_update();
    fill_scene(figs);
    gfx_frame_passes(gfx_sun_direction());
  }
  gfx_gl11.Finish();
  int32_t w = screen_w, h = screen_h;
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_TRUE(test_save_png(file, w, h, 3, rgb.data(), true));

  auto mean = [&](Vec3 p, float* out) {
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
  };
  std::vector<std::vector<float>> heads;
  for (size_t i = 0; i < figs.size(); i++) {
    // The body, sampled down its middle, against open ground beside it.
    float ground[3], d = 0.0f;
    mean(vec3_make(figs[i].x + 0.7f, 0.0f, figs[i].z - 0.7f), ground);
    for (float y : {0.9f, 1.1f, 1.3f, 1.5f}) {
      float body[3];
      mean(vec3_make(figs[i].x, y, figs[i].z), body);
      ASSERT_GE(body[0], 0.0f) << file << " " << i;
      d = std::fmax(d,
                    std::fabs(body[0] - ground[0]) + std::fabs(body[1] - ground[1]) + std::fabs(body[2] - ground[2]));
    }
    EXPECT_GT(d, 30.0f) << file << " figure " << i << " (kind " << figs[i].kind << ", style " << figs[i].style
                        << ", tier " << figs[i].tier << ", item " << figs[i].item << ")";
    float head[3];
    mean(vec3_make(figs[i].x, 1.62f, figs[i].z), head);
    heads.push_back({head[0], head[1], head[2]});
  }
  if (!neighbours_differ) return;
  // Neighbouring head gear styles look different where the head projects.
  int32_t alike = 0;
  for (size_t i = 17; i < figs.size(); i++) {
    float d = 0.0f;
    for (int32_t k = 0; k < 3; k++) d += std::fabs(heads[i][k] - heads[i - 1][k]);
    alike += d < 6.0f;
  }
  EXPECT_LE(alike, 2) << file;
}

// Opens the gallery's window and sets the camera over the figures' ground; "" when all is well.
std::string start_gallery(const XDisplay& display) {
  std::string failed = test_open_gl_window(display, "soldier gallery");
  if (!failed.empty()) return failed;
  if (gfx_unpack_shaders() != 1) return "shader text";
  gfx_init();
  if (gfx_error_text) return gfx_error_text;
  test_battle_view_on_concrete();
  // The figures are the picture: the battle's interface (its squad list holds every figure, in
  // columns over the field) goes to the recording kit, not to the screen.
  ui_fake_install();
  cam_dist = cam_dist_target = 15.5f;
  cam_focus_eased_x = cam_focus_x = 11.6f;
  cam_focus_eased_z = cam_focus_z = 12.6f;
  cfg_graphics_high = 1;
  game_time = 2.0f;
  return "";
}

}  // namespace

TEST(SoldierGallery, EveryKindStyleTierAndWeaponIsDrawn) {
  // 800 x 450 keeps every figure, head and weapon many pixels wide, and the software renderer
  // quick.
  XDisplay display(true, "800x450x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(start_gallery(display), "");
  check_page(kinds_and_styles(), "soldier_gallery_kinds.png", true);
  check_page(classes_and_tiers(), "soldier_gallery_tiers.png", false);
  check_page(more_weapons(), "soldier_gallery_weapons.png", false);
}

// Faces close up, for looking at by hand (nothing is checked on them): twelve name slots (both
// looks, every skin tone and hair colour), heads scaled up and set on the ground facing the
// camera.
TEST(SoldierGallery, FacesCloseUp) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  XDisplay display(true, "960x540x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(start_gallery(display), "");
  for (int32_t f = 0; f < 6; f++) {
    cam_update();
    mdl_begin_frame();
    const float ground[3] = {0.45f, 0.42f, 0.36f};
    mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
    mdl_mark_units = mdl_instance_count;
    for (int32_t i = 0; i < 12; i++) {
      Unit u = {};
      u.name_index = i + (i >= 8 ? 8 : 0);
      mdl_place(6.0f + 1.6f * (float)(i % 6), 0.7f, 10.0f + 3.0f * (float)(i / 6), -2.4f);
      mdl_rotate_x(-0.95f);  // the face tipped up toward the camera above
      mdl_scale(5.0f);
      draw_head_detailed(draw_skin_tones[u.name_index & 3], draw_hair_colours[(u.name_index >> 1) & 3], &u, 1);
    }
    mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = mdl_instance_count;
    gfx_frame_passes(gfx_sun_direction());
  }
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb((size_t)screen_w * screen_h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, screen_w, screen_h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  EXPECT_TRUE(test_save_png("soldier_gallery_faces.png", screen_w, screen_h, 3, rgb.data(), true));
}
