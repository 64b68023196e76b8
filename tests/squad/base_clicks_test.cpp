// The bases' faults that their generated states found, each shown as the player meets it, through
// the real frame and the game's input: the hangar's selection buttons apart from each other and
// from the soldiers' click areas, a second click on an upgrade button after its purchase, the joint
// events icon over the card screen, a click on a card tile in the first frame of another filter,
// the outposts page's list clear of the server's banner and the result line, and a second click on
// a toggle of the settings panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/result.h"
#include "battle/unit.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/base_states.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "support/world_states.h"
#include "ui/notify.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/server_lists.h"
#include "worldui/outposts.h"
#include "worldui/worldui.h"

namespace {

struct BaseClicks : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    test_load_content_language("en");
    click_areas_real_font();
    ui_fake_install();
    ui_click_frame_end();
    click_areas_set_shape({1920, 1080, "1920x1080"});
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    ui_backend = &ui_backend_gl;
  }
  static void send(PlatEventKind kind, int32_t x, int32_t y) {
    PlatEvent e;
    std::memset(&e, 0, sizeof e);
    e.kind = kind, e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y;
    app_wndproc(&e);
  }
  // The frame the player sees with the pointer at (x, y) pixels.
  static void hover(int32_t x, int32_t y) {
    send(PLAT_EVENT_MOUSE_MOVE, x, y);
    base_states::base_frame();
  }
  // A press and release where the pointer is, and the frame that takes it.
  static void press() {
    send(PLAT_EVENT_BUTTON_DOWN, mouse_x, mouse_y);
    send(PLAT_EVENT_BUTTON_UP, mouse_x, mouse_y);
    base_states::base_frame();
  }
  // The area of the last frame drawn that the function of that name laid out k-th, of that kind.
  static const UiClickArea* shown(const char* function, int32_t k = 0, int32_t kind = UI_CLICK_CONTROL) {
    int32_t n = 0;
    const UiClickArea* areas = ui_shown_areas(&n);
    for (int32_t i = 0; i < n; i++)
      if (areas[i].kind == kind && areas[i].site.function && !std::strcmp(areas[i].site.function, function) && k-- == 0)
        return &areas[i];
    return nullptr;
  }
  static void centre(const UiClickArea* a, int32_t* x, int32_t* y) {
    *x = (int32_t)(a->x + a->w / 2), *y = (int32_t)(a->y + a->h / 2);
  }
  // The faults of a frame drawn as the game draws it, recorded.
  static std::vector<std::string> faults_of_a_frame(int32_t w, int32_t h) {
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    base_states::base_frame();
    ui_click_recording = 0;
    std::vector<std::string> all = click_area_faults(w, h);
    for (const std::string& f : state_check_frame_faults(w, h)) all.push_back(f);
    return all;
  }
  // The online airship base, with the cards' effects on and a deck of every card at level 1 in six
  // free slots.
  static void online_base() {
    ASSERT_TRUE(world_sim_reset(7));
    online_mode = 1, net_state = NET_ONLINE, net_test_capture = 1;
    account_id = 0x5150;
    data_rules[2697] = 1;
    for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
    uint8_t deck[CARD_DECK_LENGTH] = {CARD_DECK_LENGTH, 0, MSG_CARD_DATA, 1, CARD_ACTIVE_MAX};
    for (int32_t k = 0; k < CARD_ACTIVE_MAX; k++) deck[8 + k] = CARD_EMPTY;
    for (int32_t c = 0; c < CARD_COUNT; c++) deck[14 + c] = 1;
    ASSERT_EQ(card_receive(deck, CARD_DECK_LENGTH), 1);
    battle_enter_base();
  }
};

}  // namespace

// Seven soldiers, four of them chosen for the next battle in the front row and three behind, in
// the campaign base at 5:4, 16:9 and a wide screen, and five in the airship base's roster: no
// selection button shares pixels with another nor lies on a soldier's click area. Before, the
// buttons of seven on the wide screen were wider than the room between two soldiers, and the
// click area of a soldier in front reached over the buttons of his neighbours behind him.
TEST_F(BaseClicks, TheSelectionButtonsStandApartFromEachOtherAndFromTheSoldiers) {
  struct Case {
    bool world;
    int32_t members;
    ScreenShape shape;
  } cases[] = {{false, 7, {1212, 967, "1212x967"}},
               {false, 7, {1920, 1080, "1920x1080"}},
               {false, 7, {2726, 1228, "2726x1228"}},
               {true, 5, {1920, 1080, "1920x1080"}},
               {true, 7, {2514, 770, "2514x770"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.world ? "airship base, " : "campaign base, ") + std::to_string(c.members) +
                 " soldiers, " + c.shape.name);
    if (c.world) {
      ASSERT_TRUE(world_sim_reset(7));
    } else {
      wmode = 0;
      squad_reset_new_game();
      base_upgrade_levels[0] = 3;  // the barracks take seven
    }
    squad_count = c.members;
    for (int32_t i = 0; i < c.members; i++) {
      unit_init_recruit(&squad_roster[i], i % 4);
      squad_selected[i] = i % 2 == 0 || i == 1;
    }
    battle_enter_base();
    base_tab = BASE_TAB_ROSTER;
    click_areas_set_shape(c.shape);
    base_states::base_frame();
    for (const std::string& f : faults_of_a_frame(c.shape.w, c.shape.h))
      if (f.find("roster_screen.cpp") != std::string::npos) ADD_FAILURE() << f;
  }
}

// An upgrade bought in the campaign base shows its next price from the frame after the purchase:
// a second click on the button the player still saw buys the next level. Before, the button was
// known by its price and the second click did nothing.
TEST_F(BaseClicks, ASecondClickOnAnUpgradeButtonBuysTheNextLevel) {
  wmode = 0;
  squad_reset_new_game();
  profile_money = 1000, profile_parts = 10;
  base_states::base_frame();
  const UiClickArea* button = shown("upgrade_row");
  ASSERT_NE(button, nullptr);
  int32_t x, y;
  centre(button, &x, &y);
  hover(x, y);
  press();
  ASSERT_EQ(base_upgrade_levels[0], 1);
  press();
  EXPECT_EQ(base_upgrade_levels[0], 2) << "the second click bought nothing";
}

// The joint events icon at the top right takes its click over the card screen, which stays open.
// Before, the card screen swallowed the click and closed as at a click outside it.
TEST_F(BaseClicks, TheJointEventsIconTakesItsClickOverTheCardScreen) {
  online_base();
  base_tab = BASE_TAB_SHIPYARD;
  card_screen_open = 1;
  base_states::base_frame();
  const UiClickArea* icon = shown("wui_event_panel_button");
  ASSERT_NE(icon, nullptr);
  int32_t x, y;
  centre(icon, &x, &y);
  hover(x, y);
  press();
  EXPECT_EQ(wui_event_panel_open, 1) << "the icon did not open the joint events panel";
  EXPECT_EQ(card_screen_open, 1);
}

// A filter chosen on the card screen shows other cards at the tiles' places from the next frame:
// a click there on a tile the last frame showed for another card switches no card on. Before, the
// tile at that place took it for the card it now shows.
TEST_F(BaseClicks, AClickOnATileInTheFirstFrameOfAnotherFilterSwitchesNoCard) {
  online_base();
  base_tab = BASE_TAB_SHIPYARD;
  card_screen_open = 1;
  base_states::base_frame();
  base_states::base_frame();  // the screen as the player has seen it
  // The first tile's body, left of its button, and the last filter's tab (after the close button).
  const UiClickArea* tile = shown("card_tile", 0, UI_CLICK_HOLDER);
  const UiClickArea* filter = shown("card_screen", 1 + CARD_GROUPS);
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(filter, nullptr);
  const int32_t tile_x = (int32_t)(tile->x + 20), tile_y = (int32_t)(tile->y + tile->h / 2);
  int32_t x, y;
  centre(filter, &x, &y);
  hover(x, y);
  press();
  ASSERT_EQ(card_group_filter, CARD_GROUPS);
  send(PLAT_EVENT_MOUSE_MOVE, tile_x, tile_y);
  press();
  EXPECT_EQ(card_free_slots(), CARD_ACTIVE_MAX) << "a card the player did not see there was switched on";
  // Shown, the tile takes its click.
  hover(tile_x, tile_y);
  press();
  EXPECT_EQ(card_free_slots(), CARD_ACTIVE_MAX - 1);
}

// The outposts page with the player's own objects listed, or with the panel of his production
// building that the list opens, the server's banner and a long result line, at 5:4, 4:3 and 16:10:
// neither the banner nor the line stands over the list or the panel. At 16:9 both reach as far
// down as they did.
TEST_F(BaseClicks, TheOutpostsListLeavesTheBannerAndTheResultLineTheirPlace) {
  online_base();
  world_states::set_up_outposts();
  base_tab = BASE_TAB_OUTPOSTS;
  world_status.received = 1, world_status.managed = 1;
  for (int32_t object : {-1, 1}) {
    for (const char* lang : {"en", "ru"}) {
      test_load_content_language(lang);
      click_areas_real_font();
      for (const ScreenShape& shape : {ScreenShape{1280, 1024, "1280x1024"}, ScreenShape{1024, 768, "1024x768"},
                                       ScreenShape{1728, 1080, "1728x1080"}, ScreenShape{1920, 1080, "1920x1080"}}) {
        SCOPED_TRACE(std::string(object < 0 ? "the list, " : "the building's panel, ") + lang + ", " + shape.name);
        click_areas_set_shape(shape);
        wui_tab_object = object, wui_tab_outpost = 0;
        ui_result_time = 4.0f;
        char16_t* p = ui_result_text;
        for (int32_t k = 0; k < 3; k++) p = wstr_copy_bounded(p, ui_result_text + UI_RESULT_MAX, catalog_text[1446]);
        base_states::base_frame();
        for (const std::string& f : faults_of_a_frame(shape.w, shape.h)) ADD_FAILURE() << f;
        if (shape.w == 1920) {
          const UiClickArea* panel = nullptr;
          const char* drawn_by = object < 0 ? "wui_outposts_tab" : "small_kinds";
          for (int32_t i = 0; i < ui_click_area_count && !panel; i++)
            if (ui_click_areas[i].kind == UI_CLICK_PANEL && !std::strcmp(ui_click_areas[i].site.function, drawn_by))
              panel = &ui_click_areas[i];
          ASSERT_NE(panel, nullptr);
          EXPECT_NEAR((panel->y + panel->h) / ui_scale, object < 0 ? 1056.0f : 1020.0f, 0.5f) << "the bottom at 16:9";
        }
      }
    }
  }
}

// The settings panel's toggles are known by their place: a second click on the graphics toggle
// in the frame after the first, whose label the first turned over, turns it back. Before, it did
// nothing.
TEST_F(BaseClicks, ASecondClickOnASettingsToggleTurnsItBack) {
  game_state = MENU;
  ui_settings_open = 1;
  cfg_graphics_high = 1;
  base_states::base_frame();
  const UiClickArea* toggle = shown("ui_settings_panel");
  ASSERT_NE(toggle, nullptr);
  int32_t x, y;
  centre(toggle, &x, &y);
  hover(x, y);
  press();
  ASSERT_EQ(cfg_graphics_high, 0);
  press();
  EXPECT_EQ(cfg_graphics_high, 1) << "the second click did nothing";
}
