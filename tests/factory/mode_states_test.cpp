// Every state of each mode's screen under FAC, generated and checked at every shape: the factory
// level, a race (live online, or offline against the machines), an air match and the crew fight,
// each with the report form over it online, laid out through their real frame with no layout fault
// and played by clicks and keys through the game's input, each taken by what the last frame showed
// on top (see tests/support/state_check.h); and the report button of the factory level and of the
// race, clicked as the player clicks it.
#include <gtest/gtest.h>

#include <cstring>

#include "app/input.h"
#include "factory/factory.h"
#include "factory/run.h"
#include "fuzz/fuzz_modes.h"
#include "platform/plat.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/game_reset.h"
#include "support/mode_states.h"
#include "support/sanitized.h"  // a share of the states under the address checker, all of them here
#include "support/state_check.h"
#include "support/ui_fake.h"
#include "ui/backend.h"
#include "ui/report.h"
#include "ui/ui.h"

namespace {

// The modes' own keys besides the common ones: F1 (the report form), Shift (the boost), V and H (the
// race's view and the factory's option), X (the air ability), 4 (the crew's once-a-fight order),
// Tab (the factory's map, the air target).
StateScreen mode_screen(const char* name, bool (*generate)(StateRng&, StateNotes&)) {
  StateScreen s;
  s.name = name;
  s.generate = generate;
  s.frame = mode_states::mode_frame;
  s.keys = {0x70, 0x10, 'V', 'H', 'X', '4', 0x09};
  return s;
}

struct ModeStates : ::testing::Test {
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_appdata_root(nullptr);
    ui_backend = &ui_backend_gl;
  }
};

}  // namespace

TEST_F(ModeStates, EveryStateOfTheFactoryLevel) {
  state_check_run(mode_screen("FAC factory", mode_states::generate_factory), 1200, 12);
}

// Fewer states than the others in the same time: the reset before each state clears the race's
// course, so every state builds it again (some 50 ms).
TEST_F(ModeStates, EveryStateOfTheRace) { state_check_run(mode_screen("FAC race", mode_states::generate_race), 90, 12); }

TEST_F(ModeStates, EveryStateOfAirCombat) { state_check_run(mode_screen("FAC air", mode_states::generate_air), 950, 12); }

TEST_F(ModeStates, EveryStateOfTheCrewFight) {
  StateScreen s = mode_screen("FAC crew", mode_states::generate_crew);
  s.scene_before_click = mode_states::crew_before_click;
  s.scene_took_click = mode_states::crew_scene_took_click;
  state_check_run(s, 1100, 12);
}

// The report button the factory level and the race draw online takes its click as every button of
// the interface does: the frame shows it, the pointer comes onto it (a frame shows it lit under the
// pointer), the press, and the next frame opens the form. (The modes' mouse look holds the pointer
// in the middle of the screen only while the window is in front; behind another window, as here
// with no window, the pointer moves over the display freely.)
TEST_F(ModeStates, TheReportButtonOfTheFactoryLevelAndOfTheRaceOpensTheForm) {
  for (int32_t race = 0; race < 2; race++) {
    SCOPED_TRACE(race ? "the race" : "the factory level");
    game_reset_for_test();
    test_load_content_language("en");
    ui_fake_install();
    click_areas_set_shape({1920, 1080, "1920x1080"});
    ASSERT_TRUE(mode_states::enter_world(true));
    if (race) {
      ASSERT_TRUE(fuzz_race_enter());
    } else {
      fac_site_session = SiteSession{FUZZ_SITE_X, FUZZ_SITE_Y, 1, 0, FUZZ_LEVEL_SEED, 1};
      world_site_member = 0;
      fac_start_from_lobby();
    }
    // The button: 236 x 26 units at (20, 20) in the factory, at (W - 256, 20) in the race.
    int32_t x = race ? 1920 - 256 + 100 : 20 + 100, y = 33;
    PlatEvent e;
    std::memset(&e, 0, sizeof e);
    e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y;
    mode_states::mode_frame();
    e.kind = PLAT_EVENT_MOUSE_MOVE;
    app_wndproc(&e);
    mode_states::mode_frame();
    ASSERT_FALSE(ui_report_visible);
    e.kind = PLAT_EVENT_BUTTON_DOWN;
    app_wndproc(&e);
    e.kind = PLAT_EVENT_BUTTON_UP;
    app_wndproc(&e);
    mode_states::mode_frame();
    EXPECT_TRUE(ui_report_visible);
  }
}
