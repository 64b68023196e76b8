// The energy gauge through the recording backend: when it shows, what the energy is after the
// server's base has regenerated, the low and normal colours with the bar's width, and the refill
// button that one point's price enables and whose click asks the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "worldui/world_hud.h"

namespace {

std::u16string num(int32_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

struct EnergyGauge : ::testing::Test {
  void SetUp() override {
    test_load_content_language("en");
    ui_fake_install();
    ui_theme = 0;
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    mouse_x = mouse_y = -100;
    input_click = 0;
    net_test_capture = 1;
    net_test_sent_count = 0;
    online_mode = 1;
    game_time = 500.0f;
    profile_money = 1000;
    for (int32_t i = 1491; i <= 1493; i++) data_rules[i] = 0;  // the built-in 30, 1 and 3
    set_energy(40);
  }
  void TearDown() override {
    online_mode = 0;
    net_test_capture = 0;
    wui_energy_enabled = 0;
    ui_theme = 1;
  }
  static void set_energy(int32_t base) {
    wui_energy_enabled = 1;
    wui_energy_base = base;
    wui_energy_base_time = game_time;
  }
  const UiFakeOp* drawn(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return o;
    return nullptr;
  }
  const UiFakeOp* rect_at(float x, float y) const {
    for (const UiFakeOp* o : ui_fake_state.rects())
      if (o->x == x && o->y == y) return o;
    return nullptr;
  }
  void frame(float scale = 1.0f) {
    ui_fake_clear();
    wui_energy_gauge(scale);
  }
  // A press as the player makes it: after the frame on the screen has ended (a click it left
  // untaken ended with it), taken by the next frame.
  static void press(int32_t x, int32_t y) {
    ui_click_frame_end();
    mouse_x = x, mouse_y = y;
    input_click = 1;
  }
};

TEST_F(EnergyGauge, ShowsOnlyOnlineWithTheFeatureOnAndBelowFull) {
  struct Case {
    int32_t online, enabled, base;
    bool shown;
  } cases[] = {{1, 1, 40, true}, {0, 1, 40, false}, {1, 0, 40, false}, {1, 1, 100, false}, {1, 1, 99, true}};
  for (const Case& c : cases) {
    online_mode = c.online;
    set_energy(c.base);
    wui_energy_enabled = c.enabled;
    frame();
    EXPECT_EQ(wui_energy_gauge_shown(), c.shown) << c.online << c.enabled << c.base;
    EXPECT_EQ(ui_fake_state.ops.empty(), !c.shown) << c.online << c.enabled << c.base;
  }
  // The connection closing switches the feature off.
  online_mode = 1;
  set_energy(40);
  wui_energy_on_close();
  EXPECT_FALSE(wui_energy_gauge_shown());
}

TEST_F(EnergyGauge, RegeneratesWholePointsByTheMinuteUpToFull) {
  set_energy(40);
  float t0 = game_time;
  struct Case {
    float elapsed;
    int32_t per_minute, value;
  } cases[] = {{59.0f, 0, 40},   {60.0f, 0, 41},     {150.0f, 0, 42},  {-30.0f, 0, 40},
               {600.0f, 6, 100}, {3600.0f * 24, 0, 100}, {120.0f, -5, 30}, {1e9f, -7, 0}};
  for (const Case& c : cases) {
    data_rules[1492] = c.per_minute;  // 0 takes the built-in 1 a minute
    game_time = t0 + c.elapsed;
    EXPECT_EQ(wui_energy_value(), c.value) << c.elapsed << " " << c.per_minute;
  }
  data_rules[1492] = 0;
  // A base from the server outside 0..100 still gives a value in range.
  game_time = t0;
  wui_energy_base = 250;
  EXPECT_EQ(wui_energy_value(), 100);
  wui_energy_base = -20;
  EXPECT_EQ(wui_energy_value(), 0);
}

TEST_F(EnergyGauge, LowColoursBelowTheLowMarkPlusTen) {
  struct Case {
    int32_t energy;
    bool low;
  } cases[] = {{39, true}, {40, false}, {5, true}, {99, false}};
  for (const Case& c : cases) {
    set_energy(c.energy);
    frame();
    const UiFakeOp* text = drawn(std::u16string(data_text + 33773) + num(c.energy) + u"%");
    ASSERT_NE(text, nullptr) << c.energy;
    EXPECT_FLOAT_EQ(text->glyphs[0].r, 1.0f);
    EXPECT_FLOAT_EQ(text->glyphs[0].g, c.low ? 0.45f : 0.8f) << c.energy;
    EXPECT_FLOAT_EQ(text->glyphs[0].b, c.low ? 0.35f : 0.45f) << c.energy;
    const UiFakeOp* fill = nullptr;
    for (const UiFakeOp* o : ui_fake_state.rects())
      if (o->x == 140.0f && o->y == 297.0f && o->w != 76.0f) fill = o;
    ASSERT_NE(fill, nullptr) << c.energy;
    EXPECT_FLOAT_EQ(fill->w, 0.76f * (float)c.energy);
    EXPECT_FLOAT_EQ(fill->h, 6.0f);
    EXPECT_FLOAT_EQ(fill->g, c.low ? 0.35f : 0.7f) << c.energy;
    EXPECT_FLOAT_EQ(fill->a, 0.95f);
  }
  // The low mark comes from the rules: at 50 the gauge is low below 60.
  data_rules[1491] = 50;
  set_energy(59);
  frame();
  const UiFakeOp* text = drawn(std::u16string(data_text + 33773) + u"59%");
  ASSERT_NE(text, nullptr);
  EXPECT_FLOAT_EQ(text->glyphs[0].g, 0.45f);
}

TEST_F(EnergyGauge, LaysOutThePanelTextBarAndButtonInUnits) {
  set_energy(40);
  ui_scale = 2.0f;
  frame(2.0f);
  // The panel's background, the bar's background and the text, all scaled.
  const UiFakeOp* panel = rect_at(40.0f, 572.0f);
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->w, 408.0f);
  EXPECT_FLOAT_EQ(panel->h, 124.0f);
  const UiFakeOp* bar = rect_at(280.0f, 594.0f);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->w, 152.0f);
  const UiFakeOp* text = drawn(std::u16string(data_text + 33773) + u"40%");
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(text->glyphs[0].x, 60.0f, 4.0f);
  EXPECT_NEAR(text->glyphs[0].y, 580.0f, 4.0f);
  // The button's face at (28, 316), 188 x 26.
  const UiFakeOp* face = rect_at(56.0f, 632.0f);
  ASSERT_NE(face, nullptr);
  EXPECT_FLOAT_EQ(face->w, 376.0f);
  EXPECT_FLOAT_EQ(face->h, 52.0f);
}

TEST_F(EnergyGauge, RefillButtonShowsTheFullPriceAndNeedsOnePoint) {
  set_energy(40);
  std::u16string label = std::u16string(data_text + 33781) + u"180" + std::u16string(data_text + 12959);
  // One point costs 3: 2 is not enough, 3 is, though the full price shown is 180.
  struct Case {
    int32_t money;
    bool sends;
  } cases[] = {{2, false}, {3, true}, {179, true}, {100000, true}};
  for (const Case& c : cases) {
    profile_money = c.money;
    net_test_sent_count = 0;
    frame();  // the gauge as the player sees it at this money
    press(28 + 90, 316 + 13);
    frame();
    const UiFakeOp* text = drawn(label);
    ASSERT_NE(text, nullptr) << c.money;
    EXPECT_EQ(net_test_sent_count, c.sends ? 1 : 0) << c.money;
    // A disabled button leaves the click to what lies under it.
    EXPECT_EQ(input_click, c.sends ? 0 : 1) << c.money;
    if (c.sends) {
      ASSERT_EQ(net_test_sent_length, 4);
      EXPECT_EQ(std::vector<uint8_t>(net_test_sent, net_test_sent + 4), (std::vector<uint8_t>{4, 0, 198, 1}));
    }
  }
  // The price follows the rules and the missing points.
  data_rules[1493] = 7;
  set_energy(95);
  frame();
  EXPECT_NE(drawn(std::u16string(data_text + 33781) + u"35" + std::u16string(data_text + 12959)), nullptr);
}

}  // namespace
