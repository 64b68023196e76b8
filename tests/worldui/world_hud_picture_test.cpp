// The WORLD screen's top-left pieces and map labels in a real OpenGL compatibility context at
// 1280 x 720, in both languages: the radar with its sweep, three airships and an arrow toward the
// engaged event, the low energy gauge under it, and labels of a marked cell, an airship, a world
// event with its skull, a named site and the engaged event, over a flat ground colour (the world
// scene itself is not drawn). Read back, checked where the picture is the point, and saved as
// world_hud_en.png and world_hud_ru.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/server_tables.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/top_down_view.h"
#include "support/world_sim.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/ui.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "worldui/world_hud.h"

namespace {

void add_ship(uint32_t id, int32_t x, int32_t y, int32_t level, uint8_t status) {
  uint8_t* r = world_ships[world_ship_count++];
  std::memset(r, 0, WORLD_SHIP_BYTES);
  std::memcpy(r, &id, 4);
  std::memcpy(r + 4, &x, 4);
  std::memcpy(r + 8, &y, 4);
  r[37] = (uint8_t)level;
  world_ship_status[world_ship_count - 1] = status;
}

// The world around the airship at the origin, seen straight down: cell (dx, dy) at the screen's
// centre + (80 dx, 53 dy) pixels.
void set_scene() {
  test_top_down_view();
  cam_up = vec3_make(0.0f, 1.0f, 0.0f);
  cam_forward = vec3_make(0.3f, -0.6f, 0.7f);
  cam_focus_x = cam_focus_z = 11.0f;
  online_mode = 1;
  world_sight_radius = 6;
  world_ship_count = 0;
  std::memset(world_ship_status, 0, sizeof world_ship_status);
  std::memset(world_ship_motion, 0, sizeof world_ship_motion);
  add_ship(0xF0000003u, 3, -2, 8, 2);
  add_ship(501, -4, 1, 12, 0);
  add_ship(502, 1, 4, 5, 8);
  world_marked_cells[0] = WorldCellXY{5, 3};
  world_marked_cell_count = 1;
  world_cell_record(5, 3, 1)->explored = 1;
  world_events[0] = WorldEvent{4, -3, 7, 1, 900};
  world_event_count = 1;
  server_site_states[0] = ServerSiteState{7, 4, -3, 0, 0};
  server_site_state_count = 1;
  data_rules[1534] = 1;
  uint8_t* s = world_named_sites[0];
  std::memset(s, 0, WORLD_NAMED_SITE_BYTES);
  int32_t nx = -3, ny = 4;
  std::memcpy(s, &nx, 4);
  std::memcpy(s + 4, &ny, 4);
  s[10] = 2, s[50] = 4;
  const char* name = "Redmoor";
  for (int32_t k = 0; name[k]; k++) s[16 + 2 * k] = (uint8_t)name[k];
  world_named_site_count = 1;
  NetEngagedEvent& e = net_engaged_event;
  e = NetEngagedEvent{};
  e.state = 1, e.x = -6, e.y = 2, e.id = 9;
  e.end_time = game_time + 754.0f;
  std::memcpy(e.name, u"Convoy", 14);
  wui_energy_enabled = 1;
  wui_energy_base = 37;
  wui_energy_base_time = game_time;
  profile_money = 500;
}

void draw(float s) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.30f, 0.36f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  float W = (float)screen_w / s;
  wui_map_labels(s, W);
  wui_minimap(s, W);
  wui_energy_gauge(s);
  wui_site_list_labels(s, W);
  wui_engaged_event_label(s, W);
  gfx_gl11.Finish();
}

}  // namespace

TEST(WorldHudPicture, RadarGaugeAndLabelsInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_TRUE(world_sim_reset(4242));
  ASSERT_EQ(test_open_gl_window(display, "world hud test"), "");
  ui_backend = &ui_backend_gl;
  gfx_font_atlas();
  ASSERT_NE(ui_font_texture, 0u);
  float s = (float)screen_h * (1.0f / 1080.0f);
  ui_scale = s;
  ui_theme = 1;
  mouse_x = mouse_y = -100;
  input_click = 0;
  game_time = 0.35f;
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    set_scene();
    draw(s);
    EXPECT_EQ(gfx_gl11.GetError(), 0u);
    std::vector<uint8_t> image = test_read_screen_rgb();
    EXPECT_TRUE(test_save_png(std::string("world_hud_") + lang + ".png", screen_w, screen_h, 3, image.data(), false));
    auto at = [&](float ux, float uy) { return &image[((size_t)(uy * s) * screen_w + (size_t)(ux * s)) * 3]; };
    // The scope is dark green inside and brighter green on its rim.
    const uint8_t* inside = at(122.0f - 48.0f, 182.0f + 20.0f);
    EXPECT_GT(inside[1], inside[0]) << lang;
    EXPECT_LT(inside[0] + inside[1] + inside[2], 200) << lang;
    // The own airship at the centre, the energy bar's low red fill, the ground past the panel.
    const uint8_t* own = at(122.0f, 182.0f);
    EXPECT_GT(own[1], 200) << lang;
    const uint8_t* bar = at(145.0f, 300.0f);
    EXPECT_GT(bar[0], 200) << lang;
    EXPECT_LT(bar[1], 130) << lang;
    const uint8_t* ground = at(600.0f, 340.0f);
    EXPECT_NEAR(ground[0], 77, 3) << lang;
  }
  // An airship's red envelope behind the scope's lower right does not show through the disc:
  // inside it, over the red and over the ground, the scope is the same colour (48 units out from
  // the centre, between the rings, below the sweep, with no blip).
  world_ship_count = 0;
  net_engaged_event = NetEngagedEvent{};
  game_time = 0.0f;
  test_pixel_projection();
  gfx_gl11.ClearColor(0.30f, 0.36f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ui_fill_rect_as_is(122.0f * s, 182.0f * s, 100.0f * s, 100.0f * s, 0.75f, 0.16f, 0.12f, 1.0f);
  wui_minimap(s, (float)screen_w / s);
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  auto rgb_at = [&](float ux, float uy) {
    const uint8_t* p = &image[((size_t)(uy * s) * screen_w + (size_t)(ux * s)) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(rgb_at(122.0f + 34.0f, 182.0f + 34.0f), rgb_at(122.0f - 34.0f, 182.0f + 34.0f));
  online_mode = 0;
  wui_energy_enabled = 0;
  net_engaged_event = NetEngagedEvent{};
  world_ship_count = world_marked_cell_count = world_event_count = server_site_state_count = world_named_site_count = 0;
  game_time = 0.0f;
}
