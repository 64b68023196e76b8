// The world event popup through the recording backend of the interface kit: the question with
// its title, situation, time bar and two answers (only the default one counting down), the
// answer sent as the reply message; a question that must wait declined at once; the storm and
// the flashes outliving the question; thunder for the storm kind only; and a click that meets a
// question just appearing under it, which answers nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "worldui/worldui_screen_test.h"
#include "world/encounter.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/world_screen.h"

namespace {

constexpr float X = 960.0f, H = 1080.0f;

struct EventPopup : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    game_state = WORLD;
    wmode = 1;
    game_time = 100.0f;
    world_substate = 0;
    world_encounter_pending = ENC_NONE;
    world_popup_cooldown_end = 0.0f;
    world_event_prompt = WorldEventPrompt{};
  }
  int32_t draw() override { return wui_event_popup(1.0f, 1920.0f); }
  // A question of the kind, default answer and duration, asked `ago` seconds before now.
  static void ask(int32_t kind, int32_t default_option, int32_t duration, float ago) {
    WorldEventPrompt& p = world_event_prompt;
    p.active = 1, p.kind = kind, p.default_option = default_option, p.duration = duration;
    p.event_id = net_world_event_id = 0xA1B2C3D4u;  // the reply names the event the handler took
    p.start_time = game_time - ago;
    p.value1 = 4, p.value2 = 9;
  }
  int32_t full_screen_rects(float alpha) const {
    int32_t n = 0;
    for (const UiFakeOp* r : ui_fake_state.rects()) n += r->w == 1920.0f && r->h == 1080.0f && r->a == alpha;
    return n;
  }
};

TEST_F(EventPopup, TheQuestionShowsItsAnswersAndTheDefaultOneCountsDown) {
  ask(1, 2, 10, 4.0f);
  EXPECT_EQ(frame(), 1);
  const UiFakeOp* title = drawn(net_lang(65628), true);
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->glyphs[0].y, H - 300.0f, 30.0f);
  // 6 s left: the default (second) answer shows 7, the first shows no number.
  EXPECT_NE(drawn(net_lang(65878), true), nullptr);
  EXPECT_NE(drawn(std::u16string(net_lang(65936)) + u"  7", true), nullptr);
  // The situation in the language block's quotation marks, and the crew line without an operator.
  // (The block holds only the opening mark, '"' in English: the closing one is the same.)
  ASSERT_EQ(std::u16string(net_lang(22856)), u"\"");
  EXPECT_NE(drawn(std::u16string(u"\"") + net_lang(65984) + u"\"", true), nullptr);
  world_event_prompt.variant = 2;
  frame();
  EXPECT_NE(drawn(std::u16string(u"\"") + net_lang(66164) + u"\"", true), nullptr);
  EXPECT_NE(drawn(std::u16string(catalog_text[1504]) + catalog_text[1506], true), nullptr);
  EXPECT_NE(drawn(std::u16string(net_lang(67370)) + u"4" + net_lang(67386) + u"9", true), nullptr);
  // The time bar: 620 units for the whole time, 372 for the 6 s left of 10.
  bool bar = false;
  for (const UiFakeOp* r : ui_fake_state.rects())
    if (r->x == X - 310.0f && r->y == H - 212.0f && r->h == 6.0f && std::abs(r->w - 372.0f) < 0.01f) bar = true;
  EXPECT_TRUE(bar);
  // A click beside the answers answers nothing and goes no further.
  EXPECT_EQ(click_at(100.0f, 100.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(net_test_sent_count, 0);
  // The first answer: the reply with the event's id, and the question is closed.
  EXPECT_EQ(click_at(X - 310.0f + 20.0f, H - 198.0f + 20.0f), 1);
  EXPECT_EQ(sent(), (Bytes{8, 0, 187, 1, 0xD4, 0xC3, 0xB2, 0xA1}));
  EXPECT_EQ(world_event_prompt.active, 0);
  EXPECT_EQ(frame(), 0);
}

TEST_F(EventPopup, EachKindHasItsTitleAnswersAndInfo) {
  struct Case {
    int32_t kind, title, first, second;
    std::u16string left, right;
  } cases[] = {
      {2, 65790, 65892, 65946, std::u16string(net_lang(67404)) + u"4", u""},
      {3, 65818, 1410, 65966, std::u16string(net_lang(67436)) + u"4", std::u16string(u"+9") + net_lang(67456)},
      {4, 65846, 65916, 65936, u"", u""},
  };
  for (const Case& c : cases) {
    ask(c.kind, 1, 30, 0.0f);
    EXPECT_EQ(frame(), 1) << c.kind;
    EXPECT_NE(drawn(net_lang(c.title), true), nullptr) << c.kind;
    EXPECT_NE(drawn(std::u16string(net_lang(c.first)) + u"  31", true), nullptr) << c.kind;
    EXPECT_NE(drawn(net_lang(c.second), true), nullptr) << c.kind;
    EXPECT_TRUE(c.left.empty() || drawn(c.left, true)) << c.kind;
    EXPECT_TRUE(c.right.empty() || drawn(c.right, true)) << c.kind;
    const UiFakeOp* t = drawn(net_lang(c.title), true);
    const float* colour = wui_event_kind_colour(c.kind);
    float r = colour[0], g = colour[1], b = colour[2];
    ui_theme_color(&r, &g, &b);
    EXPECT_NEAR(t->r, r, 1e-4f) << c.kind;
    EXPECT_NEAR(t->b, b, 1e-4f) << c.kind;
  }
}

TEST_F(EventPopup, AQuestionThatMustWaitIsDeclinedAtOnce) {
  struct Case {
    const char* what;
    void (*block)();
  } cases[] = {
      {"a dialog", [] { world_substate = 1; }},
      {"an encounter", [] { world_encounter_pending = ENC_MOVING; }},
      {"the cool-down", [] { world_popup_cooldown_end = game_time + 1.0f; }},
      {"another state", [] { game_state = BASE; }},
  };
  for (const Case& c : cases) {
    SetUp();
    ask(4, 2, 12, 0.0f);
    c.block();
    EXPECT_EQ(frame(), 0) << c.what;
    EXPECT_EQ(sent(), (Bytes{8, 0, 187, 0, 0xD4, 0xC3, 0xB2, 0xA1})) << c.what;
    EXPECT_EQ(world_event_prompt.active, 0) << c.what;
    EXPECT_EQ(drawn(net_lang(65846), true), nullptr) << c.what;
  }
}

TEST_F(EventPopup, TheStormAndTheFlashesOutliveTheQuestion) {
  WorldEventPrompt& p = world_event_prompt;
  p.storm_end = game_time + 3.0f;
  p.flash_end = game_time + 0.45f;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(full_screen_rects(0.22f), 1) << "the storm's veil";
  EXPECT_EQ(full_screen_rects(0.35f), 1) << "the first flash";
  int32_t streaks = 0;
  for (const UiFakeOp* r : ui_fake_state.rects()) streaks += r->w == 1.5f && r->h == 34.0f && r->a == 0.28f;
  EXPECT_EQ(streaks, 90);
  // Between the two flashes, then the second, then none.
  game_time += 0.1f;
  frame();
  EXPECT_EQ(full_screen_rects(0.35f), 0);
  game_time += 0.1f;
  frame();
  EXPECT_EQ(full_screen_rects(0.35f), 1);
  game_time += 0.3f;
  frame();
  EXPECT_EQ(full_screen_rects(0.35f), 0);
  game_time += 3.0f;
  frame();
  EXPECT_EQ(full_screen_rects(0.22f), 0);
}

TEST_F(EventPopup, OnlyTheStormKindThundersWithoutAStorm) {
  // sin(2.3 t) peaks at t = (pi / 2 + 2 pi k) / 2.3.
  game_time = (MATH_HALF_PI + 40.0f * MATH_TWO_PI) / 2.3f;
  ASSERT_GT(math_sin(2.3f * game_time), 0.985f);
  ask(1, 1, 20, 0.0f);
  frame();
  EXPECT_LT(world_event_prompt.flash_end, game_time) << "a distress call under a clear sky";
  ask(3, 1, 20, 0.0f);
  frame();
  EXPECT_FLOAT_EQ(world_event_prompt.flash_end, game_time + 0.5f);
  // No new thunder while the flash runs.
  float first = world_event_prompt.flash_end;
  game_time += 0.001f;
  frame();
  EXPECT_FLOAT_EQ(world_event_prompt.flash_end, first);
  // In a storm every kind thunders.
  world_event_prompt = WorldEventPrompt{};
  ask(2, 1, 20, 0.0f);
  world_event_prompt.storm_end = game_time + 5.0f;
  frame();
  EXPECT_FLOAT_EQ(world_event_prompt.flash_end, game_time + 0.5f);
}

TEST_F(EventPopup, AClickMeetingAQuestionJustShownAnswersNothing) {
  online_mode = 1;
  net_state = NET_ONLINE;
  ask(2, 1, 20, 0.0f);
  // The question appears on the very frame the player clicks where its first answer lands.
  EXPECT_EQ(press_at(X - 310.0f + 20.0f, H - 198.0f + 20.0f), 1);
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(world_event_prompt.active, 1);
  // Shown under the pointer a frame before, the answer still waits out the world's click guard.
  game_time += 0.1f;
  EXPECT_EQ(click_at(X - 310.0f + 20.0f, H - 198.0f + 20.0f), 1);
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(world_event_prompt.active, 1);
  game_time += 0.21f;
  EXPECT_EQ(click_at(X - 310.0f + 20.0f, H - 198.0f + 20.0f), 1);
  EXPECT_EQ(sent(), (Bytes{8, 0, 187, 1, 0xD4, 0xC3, 0xB2, 0xA1}));
  online_mode = 0;
}

TEST_F(EventPopup, TheRaidFlagLastsOnlyWhileItsDialogIsOpen) {
  world_event_prompt.raid = 1;
  world_substate = 4;
  frame();
  EXPECT_EQ(world_event_prompt.raid, 1);
  world_substate = 0;
  frame();
  EXPECT_EQ(world_event_prompt.raid, 0);
}

}  // namespace
