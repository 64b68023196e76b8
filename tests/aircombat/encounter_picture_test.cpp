// The air encounter on the world map in a real context at 640 x 360, in both languages: the two
// airships on their circle, the own volley's shells in flight towards the damaged enemy, and the
// WORLD screen's encounter panel; then the beaten enemy sinking. The frames are saved under the build folder to be looked at;
// the checks catch a blank frame and a scene without the ships' slots drawn. The small screen shows
// what they look for as well as a large one (the same camera, scene and panel at a third of the
// full-HD scale), in a quarter of the software renderer's time of 1280 x 720.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/app_main.h"
#include "app/input.h"
#include "app/settings.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "scene/ship_model.h"
#include "support/catalogue_file.h"
#include "support/test_encounter_server.h"
#include "support/test_world_server.h"
#include "world/scene/hull_art.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "../scene/scene_pictures.h"
#include "../world/world_scene_places.h"

namespace {

void hand(const std::string& m) { net_dispatch((const uint8_t*)m.data(), (int32_t)m.size()); }

void render(const char* language, int32_t cfg, const std::u16string& enemy) {
  SCOPED_TRACE(language);
  world_scene_test_world();
  ship_name_test_reset();
  cfg_graphics_high = 0;
  cfg_language = cfg;
  test_load_content_language(language);
  online_mode = 1;
  account_id = 0x5150;
  world_scene_test_place(3, 3, 3, 3, 12);
  cam_world_pitch = 0.72f;
  cam_yaw = cam_yaw_target = 0.35f;
  const float clear[4] = {1, 0, 0, 0};
  world_scene_test_sky(0.45f, clear);
  hand(test_world_update({{0xF0000010u, 5, 3, enemy, 0, 20, 5}}, {}));
  ASSERT_EQ(world_ship_count, 1);

  // Two volleys in: the enemy is down to a third and its hull smokes; the own heavy volley of six
  // guns has just left.
  game_time = 100.0f;
  TestAirReport r;
  r.enemy_id = 0xF0000010u;
  r.enemy_nick = enemy;
  r.side[1].cls = 3;
  r.realtime = 1;
  hand(test_air_report(r));
  ASSERT_EQ(air_enc_active, 1);
  game_time = 103.0f;
  r.counter = 2;
  r.action[0] = r.action[1] = 1;
  r.side[0].hp = 160;
  r.side[1].hp = 50;
  r.damage[0] = 40;
  r.damage[1] = 25;
  r.strength[0] = 2;
  hand(test_air_report(r));
  cam_dist = cam_dist_target;
  game_time = 103.2f;
  gfx_frame();
  gfx_gl11.Finish();
  EXPECT_EQ(ship_enc_slots[0].drawn, 1) << "the own airship drawn as the encounter's side 0";
  EXPECT_EQ(ship_enc_slots[1].drawn, 1) << "the enemy drawn as side 1";
  EXPECT_EQ(air_enc_effects_on, 1);
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  std::string name = std::string("air_encounter_") + language + ".png";
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  int64_t varied = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++) varied += rgb[(size_t)i * 3] != rgb[0] || rgb[(size_t)i * 3 + 1] != rgb[1] ? 1 : 0;
  EXPECT_GT((float)varied / (float)n, 0.5f) << "the frame is mostly one colour";

  // The next volley sinks the enemy: 1.6 s on it lists, smokes and goes down.
  game_time = 106.0f;
  r.counter = 3;
  r.result = 1;
  r.side[1].hp = 0;
  hand(test_air_report(r));
  game_time = 107.6f;
  gfx_frame();
  gfx_gl11.Finish();
  EXPECT_FLOAT_EQ(ship_enc_slots[1].damage, 1.0f) << "the loser is a wreck";
  rgb = test_read_screen_rgb();
  name = std::string("air_encounter_sinking_") + language + ".png";
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  air_enc_end();
  world_ship_count = 0;
  online_mode = 0;
}

}  // namespace

// Both languages in one window: the context, its programs and the driver's compiled shaders are
// made once for the two.
TEST(AirEncounterPictures, RussianAndEnglish) {
  XDisplay display(true, "640x360x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "air encounter"), "");
  ui_scale = (float)screen_h * (1.0f / 1080.0f);  // the interface scaled to the screen, as the game does
  render("ru", 0, u"Коршун");
  if (HasFatalFailure()) return;
  render("en", 1, u"Kestrel");
}
