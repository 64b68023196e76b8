// Other airships near the player in a real context, from the WORLD camera: a flying ship, one
// in port (its name blue), a ship landed with its ramp down, a large server ship and a small
// reserved one around the own airship, each with its name on both sides of its envelope (two
// with their card emblems), once with Cyrillic nicks in Russian and once with Latin nicks in
// English, at 1280 x 720. The frames are saved under the build folder to be looked at; the
// checks catch a blank frame, and prove through the real hull pass that each name is rasterised
// once and never again while it stays on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/settings.h"
#include "data/rules.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "squad/cards.h"
#include "ui/cards.h"
#include "world/scene/airships.h"
#include "world/scene/hull_art.h"
#include "world/scene/world_scene.h"
#include "world/world.h"
#include "world/server_lists.h"
#include "support/test_world_server.h"
#include "world_scene_places.h"
#include "../scene/scene_pictures.h"

namespace {

struct Crew {
  const char* language;
  int32_t cfg;
  std::u16string own;
  std::u16string nicks[5];
};

void hand(const std::string& m) { net_dispatch((const uint8_t*)m.data(), (int32_t)m.size()); }

void render_crew(const Crew& c) {
  SCOPED_TRACE(c.language);
  world_scene_test_world();
  ship_name_test_reset();
  cfg_graphics_high = 0;  // the plain graphics: a quicker frame on the software driver
  cfg_language = c.cfg;
  online_mode = 1;
  account_id = 0x5150;
  for (size_t k = 0; k < c.own.size() && k < ACCT_NICK_UNITS - 1; k++) acct_nick[k] = c.own[k];
  // A small revealed disc keeps the frame cheap; the ships stand within two cells of the airship.
  world_scene_test_place(3, 3, 3, 3, 12);
  cam_dist = cam_dist_target = 8.0f;
  cam_world_pitch = 0.72f;
  cam_yaw = cam_yaw_target = 0.35f;
  const float clear[4] = {1, 0, 0, 0};
  world_scene_test_sky(0.45f, clear);
  hand(test_world_update({{0x2001, 4, 3, c.nicks[0], 0, 12, 0},
                          {0x2002, 3, 2, c.nicks[1], 1, 30, 3},
                          {0x2003, 2, 4, c.nicks[2], (uint8_t)(SHIP_STATE_LANDED << 1), 8, 5},
                          {0xF0000005u, 5, 5, c.nicks[3], 0, 40, 6, 0, 1},
                          {0xF1000002u, 4, 1, c.nicks[4], 0, 1, 2}},
                         {}));
  ASSERT_EQ(world_ship_count, 5);
  // Two players show their active cards as emblems beside their names; the badge atlas is
  // painted before the frame (the game paints it a few rows a frame).
  card_deck_received = 1;
  data_rules[2697] = 1;
  card_player_lists[0] = CardPlayerList{0x2001, {5, 9 | 64, 13, 0, 0, 0}};
  card_player_lists[1] = CardPlayerList{0x2003, {2, 0, 0, 0, 0, 0}};
  card_player_list_count = 2;
  for (int32_t k = 0; k < 64 && !ui_card_atlas_build(); k++) game_time += 0.01f;
  ASSERT_NE(ui_card_atlas_texture, 0u);
  // The plain graphics keep no history between frames: one frame is the picture.
  game_time = 100.0f;
  gfx_frame();
  gfx_gl11.Finish();
  EXPECT_EQ(ship_name_raster_count, 6) << "five other ships and the own airship, each name rasterised once";
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  std::string name = std::string("world_other_ships_") + c.language + "_" + std::to_string(screen_w) + ".png";
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  int64_t varied = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++) varied += rgb[(size_t)i * 3] != rgb[0] || rgb[(size_t)i * 3 + 1] != rgb[1] ? 1 : 0;
  EXPECT_GT((float)varied / (float)n, 0.5f) << "the frame is mostly one colour";
  // Later frames paint the same names from the cache: the scene records the plates again and
  // the hull pass draws them without rasterising anything.
  for (int32_t f = 1; f <= 3; f++) {
    game_time = 100.0f + 0.05f * (float)f;
    mdl_begin_frame();
    world_draw_scene();
    ASSERT_EQ(ship_name_plate_count, 6);
    ship_draw_hull_names();
    EXPECT_EQ(ship_name_plate_count, 0) << "the pass empties its list";
  }
  gfx_gl11.Finish();
  EXPECT_EQ(ship_name_raster_count, 6) << "an unchanged name is never rasterised again";
  online_mode = 0;
}

}  // namespace

// Both languages in one window: the context, its programs and the driver's compiled shaders are
// made once for the two.
TEST(OtherShipsPictures, CyrillicNamesInRussianAndLatinNamesInEnglish) {
  XDisplay display(true, "1280x720x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "other airships"), "");
  render_crew({"ru", 0, u"Капитан", {u"Сокол", u"Ястреб", u"Жаворонок", u"Бродяга", u"Груз-7"}});
  if (HasFatalFailure()) return;
  render_crew({"en", 1, u"Captain", {u"Falcon", u"Hawk", u"Skylark", u"Wanderer", u"Cargo-7"}});
}
