// The crew fight's display through the recording backend: the turn-order list on a short
// screen, the order buttons and what they send, the target choice that swallows its click, and
// the result panel that waits for the last event.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "squad/squad.h"
#include "support/click_areas.h"
#include "support/test_crew_server.h"
#include "support/ui_fake.h"
#include "worldui/panel_probe.h"

namespace {

class CrewHud : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_probe_setup();
    game_state = WORLD;
    wmode = 1;
    game_time = 20.0f;
    squad_count = 2;
    for (int32_t i = 0; i < 2; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
      profile_words[PROFILE_RECOVERY + i] = 0;
    }
    std::vector<uint8_t> ship(71, 0);
    ship[3] = 0xF0;
    crew_start(ship.data());
    net_test_sent_count = 0;
  }
  void TearDown() override { crew_leave(); }
  void state(TestCrewState s) {
    std::string m = test_crew_state(s);
    crew_on_message((const uint8_t*)m.data(), (int32_t)m.size());
    for (int32_t k = 0; k < 400 && crew_playing; k++) {
      game_time += 0.05f;
      crew_update(0.05f);
    }
  }
  void frame() {
    ui_fake_clear();
    crew_draw_hud();
  }
  // A click as the player makes it: the frame drawn so far ends, the pointer moves there and a
  // frame shows what lies under it now, then the press and the frame that takes it.
  void click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    ui_click_frame_end();
    input_click = 1;
    frame();
  }
  // The turn list's row backgrounds: 220 wide (the lines that mark the next to act are 2 high).
  int own_rows(float* height) {
    int n = 0;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->w == 220.0f && r->h > 2.0f) n++, *height = r->h;
    return n;
  }
};

TEST_F(CrewHud, TheTurnListShrinksAndIsCutOnAShortScreen) {
  TestCrewState s;
  s.acting = 0;
  for (int32_t i = 0; i < 14; i++) s.fighters.push_back({0, 0, 5, 5, 0, 0, 0, 0}), s.order.push_back((uint8_t)i);
  state(s);
  float h = 0.0f;
  frame();
  EXPECT_EQ(own_rows(&h), 14) << "a full-height screen holds all 14";
  EXPECT_EQ(h, 46.0f);
  screen_h = 600;  // H - 234 = 366 units: rows of 32, nine of them
  frame();
  EXPECT_EQ(own_rows(&h), 9);
  EXPECT_EQ(h, 32.0f);
  screen_h = 1080;
}

TEST_F(CrewHud, TheOrderButtonsSendAndTheTargetChoiceTakesItsClick) {
  TestCrewState s;
  s.acting = 0, s.token = 9, s.special_kind = 200;
  s.fighters = {{0, 0, 5, 5, 0, 0, 0, 0}, {0, 1, 5, 5, 0, 0, 1, 0}, {1, 1, 5, 5, 0, 0, 0, 0}};
  s.order = {0, 2, 1};
  state(s);
  frame();
  const float W = 1920.0f, H = 1080.0f, p = 340.0f, c = W - 2.0f * p - 60.0f, b = (c - 54.0f) / 4.0f;
  EXPECT_TRUE(panel_text(std::u16string(crew_special_name(8)))) << "a kind outside 1..8 shows kind 8's name";
  // The special action needs an enemy: its button opens the choice.
  click(p + 52.0f + b + 5.0f, H - 102.0f + 5.0f);
  EXPECT_EQ(crew_target_mode, 2);
  frame();
  EXPECT_TRUE(panel_text(std::u16string(&data_text[CREW_TX_PICK_ENEMY])));
  // A click on empty space is taken by the choice and sends nothing.
  click(5.0f, 5.0f);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(crew_target_mode, 2);
  // Cancel, then guard.
  click(p + 30.0f + c / 2.0f - 110.0f + 5.0f, H - 84.0f + 5.0f);
  EXPECT_EQ(crew_target_mode, 0);
  click(p + 62.0f + (c - 54.0f) / 2.0f + 5.0f, H - 102.0f + 5.0f);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ((std::vector<uint8_t>{7, 0, 240, 1, CREW_ACT_GUARD, 0, 9}), sent_message());
  EXPECT_EQ(crew_awaiting, 1);
  frame();
  EXPECT_FALSE(panel_text(std::u16string(&data_text[CREW_TX_CHOOSE]))) << "no orders while the answer is awaited";
}

TEST_F(CrewHud, TheResultPanelWaitsForTheLastEventAndLeaves) {
  TestCrewState s;
  s.acting = 255, s.result = 4;
  s.fighters = {{0, 0, 0, 5, 0, 0, 0, 0}, {1, 1, 5, 5, 0, 0, 0, 0}};
  s.events = {{1, 0, CREW_EV_HIT, 0, 5}};
  std::string m = test_crew_state(s);
  crew_on_message((const uint8_t*)m.data(), (int32_t)m.size());
  crew_update(0.0f);
  game_time += 0.74f;
  crew_update(0.74f);
  frame();
  EXPECT_FALSE(panel_text(std::u16string(&data_text[CREW_TX_DEFEAT]))) << "the hit's delay is not over";
  game_time += 0.02f;
  crew_update(0.02f);
  ASSERT_EQ(crew_phase, 2);
  game_time += 0.79f;
  frame();
  EXPECT_FALSE(panel_text(std::u16string(&data_text[CREW_TX_DEFEAT]))) << "0.8 s after the end";
  game_time += 0.02f;
  frame();
  ASSERT_TRUE(panel_text(std::u16string(&data_text[CREW_TX_DEFEAT])));
  click(960.0f - 150.0f + 5.0f, 540.0f - 125.0f + 250.0f - 122.0f + 5.0f);
  EXPECT_EQ(crew_fight_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
}

}  // namespace

// While a target is chosen, a fighter is picked where the mouse points at it in the open; where
// the fighter stands under a panel the click is the panel's: an attack is not sent through it.
TEST_F(CrewHud, AFighterUnderAPanelIsNotPickedThroughIt) {
  TestCrewState s;
  s.acting = 0, s.token = 9;
  s.fighters = {{0, 0, 5, 5, 0, 0, 0, 0}, {1, 1, 5, 5, 0, 0, 0, 0}};
  s.order = {0, 1};
  state(s);
  struct Case {
    const char* where;
    float x, y;
    bool sent;
  } cases[] = {{"in the open", 960.0f, 500.0f, true},
               {"under the action bar's panel", 420.0f, 1020.0f, false},
               {"under the turn list", 1800.0f, 100.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Every fighter on the screen at the point.
    std::memset(cam_viewproj, 0, sizeof cam_viewproj);
    cam_viewproj[12] = c.x / 960.0f - 1.0f, cam_viewproj[13] = 1.0f - c.y / 540.0f, cam_viewproj[15] = 1.0f;
    crew_awaiting = 0;
    crew_target_mode = 1;
    net_test_sent_count = 0;
    click(c.x, c.y);
    EXPECT_EQ(net_test_sent_count, c.sent ? 1 : 0);
    EXPECT_EQ(crew_target_sel, c.sent ? 1 : -1);
  }
}

// Every control of the crew fight takes its own click and stays inside its panel at every shape
// of screen, in both languages: the order buttons with a long special's name and its cooldown,
// the target choice's cancel button beside a full turn list, and both result panels.
TEST_F(CrewHud, EveryControlTakesItsOwnClickAtEveryShape) {
  TestCrewState s;
  s.acting = 0, s.token = 9, s.special_kind = 3;
  for (int32_t i = 0; i < 7; i++) s.fighters.push_back({0, 0, 5, 5, 0, 2, 0, 0}), s.order.push_back((uint8_t)i);
  for (int32_t i = 0; i < 7; i++) s.fighters.push_back({1, 1, 5, 5, 0, 0, 0, 0}), s.order.push_back((uint8_t)(7 + i));
  state(s);
  check_click_areas_every_shape("the order buttons", [&] {
    crew_target_mode = 0;
    crew_draw_hud();
    return click_areas_recorded_panel("bottom_bar");
  });
  check_click_areas_every_shape("the target choice", [&] {
    crew_target_mode = 1;
    crew_draw_hud();
    return click_areas_recorded_panel("bottom_bar");
  });
  crew_target_mode = 0;
  for (uint8_t result : {1, 4}) {
    TestCrewState end;
    end.acting = 255, end.result = result, end.reward = result == 1;
    end.reward1 = 123456, end.reward2 = 150, end.reward3 = 40, end.reward4 = 12, end.reward5 = 3;
    end.reward6 = 60, end.reward7 = 25;
    end.fighters = {{0, 0, 5, 5, 0, 0, 0, 0}, {1, 1, 0, 5, 0, 0, 0, 0}};
    state(end);
    game_time += 2.0f;
    check_click_areas_every_shape(result == 1 ? "the victory" : "the defeat", [&] {
      crew_draw_hud();
      return crew_phase == 2 && click_areas_recorded_panel("result_panel");
    });
  }
}
