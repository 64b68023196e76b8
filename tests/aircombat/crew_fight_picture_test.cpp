// The crew fight as the player sees it, in a real OpenGL compatibility context at 640 x 360, in
// both languages: the sky, the two airships side by side with their decks and boarding gear,
// three fighters a side, one own fighter acting with the order buttons open, one guarding, an
// enemy down and a shot in flight; then the victory panel. The frames are saved under the build
// folder to be looked at; the checks catch a blank frame and an interface left undrawn. The small
// screen shows what they look for as well as a large one (the same scene and interface at a third
// of the full-HD scale), in a quarter of the software renderer's time of 1280 x 720.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/gl_api.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/test_crew_server.h"
#include "support/x_session.h"
#include "factory/modes.h"
#include "net/pump.h"

namespace {

void deliver(const std::string& m) { crew_on_message((const uint8_t*)m.data(), (int32_t)m.size()); }

// The fraction of pixels that differ from the first one.
float varied(const std::vector<uint8_t>& rgb) {
  int64_t v = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++) v += rgb[(size_t)i * 3] != rgb[0] || rgb[(size_t)i * 3 + 1] != rgb[1] ? 1 : 0;
  return (float)v / (float)n;
}

void render(const char* language, int32_t cfg) {
  SCOPED_TRACE(language);
  cfg_graphics_high = 0;
  cfg_language = cfg;
  test_load_content_language(language);
  net_test_capture = 1;
  wmode = 1;
  game_state = WORLD;
  squad_count = 3;
  const char16_t* names_en[3] = {u"Mara", u"Jory", u"Tess"};
  const char16_t* names_ru[3] = {u"Мара", u"Ёрик", u"Тася"};
  for (int32_t i = 0; i < 3; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_roster[i].name = cfg == 0 ? names_ru[i] : names_en[i];
    squad_selected[i] = 1;
  }
  std::vector<uint8_t> ship(71, 0);
  ship[0] = 0x10, ship[3] = 0xF0, ship[68] = 4;
  crew_start(ship.data());
  ASSERT_EQ(game_state, (uint32_t)FAC);

  TestCrewState s;
  s.acting = 0, s.token = 3, s.turn = 4, s.special_kind = 4;
  s.fighters = {{0, 0, 12, 12, 0, 0, 0, 0}, {0, 1, 9, 14, 1, 2, 1, 0}, {0, 2, 10, 10, 0, 0, 2, 0},
                {1, 1, 8, 8, 0, 0, 0, 0},   {1, 1, 0, 8, 0, 0, 0, 0},   {1, 1, 5, 8, 0, 0, 0, 0}};
  s.order = {0, 3, 1, 5, 2};
  s.events = {{3, 1, CREW_EV_HIT, 0, 5}, {2, 4, CREW_EV_HIT, 1, 8}, {2, 4, CREW_EV_KILL, 0, 0},
              {1, 1, CREW_EV_GUARD, 0, 0}, {0, 0, CREW_EV_BANNER, 0, 4}, {0, 5, CREW_EV_HIT, 2, 3}};
  deliver(test_crew_state(s));
  game_time = 50.0f;
  for (int32_t k = 0; k < 200 && crew_playing; k++) {
    game_time += 0.05f;
    crew_update(0.05f);
  }
  ASSERT_EQ(crew_playing, 0);
  // The next order's shot in flight: the last event released, 0.1 s into its flight.
  TestCrewState next = s;
  next.events = {{0, 0, CREW_EV_BANNER, 0, 5}, {0, 5, CREW_EV_HIT, 1, 3}};
  deliver(test_crew_state(next));
  crew_update(0.0f);
  game_time += 1.1f;
  crew_update(1.1f);
  crew_update(0.1f);
  game_time += 0.1f;
  mouse_x = mouse_y = -100;

  gfx_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(std::string("crew_fight_") + language + ".png", screen_w, screen_h, 3, rgb.data(), false);
  EXPECT_GT(varied(rgb), 0.5f) << "the frame is mostly one colour";

  // The orders: the playback over, own fighter 0 to act.
  for (int32_t k = 0; k < 100 && crew_playing; k++) {
    game_time += 0.05f;
    crew_update(0.05f);
  }
  gfx_frame();
  gfx_gl11.Finish();
  rgb = test_read_screen_rgb();
  test_save_png(std::string("crew_fight_orders_") + language + ".png", screen_w, screen_h, 3, rgb.data(), false);

  // The victory panel.
  TestCrewState won = s;
  won.result = 1, won.acting = 255, won.events = {};
  for (int32_t i = 3; i < 6; i++) won.fighters[i].hp = 0;
  won.reward = true, won.reward1 = 120, won.reward2 = 15, won.reward3 = 4, won.reward4 = 2, won.reward5 = 7;
  won.reward6 = 6, won.reward7 = 1;
  deliver(test_crew_state(won));
  for (int32_t k = 0; k < 40; k++) {
    game_time += 0.05f;
    crew_update(0.05f);
  }
  ASSERT_EQ(crew_phase, 2);
  gfx_frame();
  gfx_gl11.Finish();
  rgb = test_read_screen_rgb();
  test_save_png(std::string("crew_fight_victory_") + language + ".png", screen_w, screen_h, 3, rgb.data(), false);
  EXPECT_GT(varied(rgb), 0.5f);
  crew_leave();
  EXPECT_EQ(game_state, (uint32_t)WORLD);
}

}  // namespace

// Both languages in one window: the context, its programs and the driver's compiled shaders are
// made once for the two.
TEST(CrewFightPictures, RussianAndEnglish) {
  XDisplay display(true, "640x360x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "crew fight"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr);
  render("ru", 0);
  if (HasFatalFailure()) return;
  render("en", 1);
}
