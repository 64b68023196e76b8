// What the scene's picture tests share: the renderer started in the test's window, a concrete
// battle ground to stand things on, and one frame of the stream drawn, read back and saved as a
// PNG under the build folder.
#pragma once
#include <string>
#include <vector>

#include "app/settings.h"
#include "battle/battle.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "../render/battle_view.h"
#include "support/pictures.h"
#include "support/x_session.h"

// Opens the window and builds the renderer; "" when all is well, else what failed.
inline std::string scene_test_gl_start(const XDisplay& display, const char* title) {
  std::string failed = test_open_gl_window(display, title);
  if (!failed.empty()) return failed;
  if (gfx_unpack_shaders() != 1) return "shader text";
  gfx_init();
  if (gfx_error_text) return gfx_error_text;
  cfg_graphics_high = 0;
  return "";
}

// A battle on concrete seen from the given focus and distance, and the ground slab as the
// stream's first instance.
inline void scene_test_concrete(float focus_x, float focus_z, float dist) {
  test_battle_view_on_concrete();
  battle_landing_snap();  // the battle camera, not the landing's film; the squad on its cells
  gfx_battle_map_changed = 1;
  cam_focus_eased_x = cam_focus_x = focus_x;
  cam_focus_eased_z = cam_focus_z = focus_z;
  cam_yaw = cam_yaw_target = 0.6f;
  cam_dist = cam_dist_target = dist;
  cam_update();
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
}

// Draws the stream through the frame's passes (everything from blended on is blended) and saves
// the picture; the pixels, rows from the top.
inline std::vector<uint8_t> scene_test_render(const char* name, int32_t blended = -1) {
  int32_t opaque_end = blended < 0 ? mdl_instance_count : blended;
  mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = mdl_mark_depth_blend = opaque_end;
  gfx_frame_passes(gfx_sun_direction());
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  return rgb;
}
