// The settings panel (each toggle rewrites the settings file), the language switch with its
// message to the server when online, and the names of amount kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "scene/effects.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/backend.h"
#include "ui/screens.h"
#include "ui/ui.h"

// What the network stand-in was asked to send.

namespace {

struct SettingsPanelTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    ui_scale = 1.0f;
    screen_w = 1920;
    screen_h = 1080;
    mouse_x = mouse_y = -100;
    input_click = 0;
    game_state = MENU;
    ui_settings_open = 1;
    cfg_graphics_high = 1;
    cfg_language = 0;
    net_state = NET_OFFLINE;
    catalog_ready = 0;
    catalog_rerequest = 0;
    net_test_sent_count = 0;
  }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
  std::string cfg() const { return read_whole_file(dir.file("dunvarrowick.cfg")); }
  // Clicks the panel's button i (0..5) or the back button (6), as the player does: the panel as it
  // stands is drawn with the pointer on the button, then the next frame takes the press.
  void click_button(int32_t i) {
    float L = (1920 - 932) / 2.0f, T = (1080 - 396) / 2.0f;
    float x = i == 6 ? L + 251 : L + 24 + (float)(i % 2) * 454, y = i == 6 ? T + 320 : T + 96 + (float)(i / 2) * 70;
    mouse_x = (int32_t)x + 5;
    mouse_y = (int32_t)y + 5;
    input_click = 0;
    ui_fake_clear();
    ui_settings_panel();
    ui_fake_clear();
    input_click = 1;
    ui_settings_panel();
  }
};

}  // namespace

TEST_F(SettingsPanelTest, TogglesSaveTheFile) {
  click_button(0);
  EXPECT_EQ(cfg_graphics_high, 0);
  ASSERT_EQ(cfg().size(), 3u);
  EXPECT_EQ(cfg()[0] & 1, 0);
  click_button(1);  // rain
  EXPECT_EQ((cfg()[0] - '0') >> 3 & 1, cfg_rain);
  int32_t flashes = fx_shot_flashes_off;
  click_button(2);
  EXPECT_EQ(fx_shot_flashes_off, !flashes);
  battle_crit_film = 1;
  click_button(3);  // crit film: a running film stops
  EXPECT_EQ(battle_crit_film, 0);
  EXPECT_EQ((cfg()[0] - '0') >> 5 & 1, cfg_no_crit_film);
  EXPECT_EQ(input_click, 0);
  click_button(6);
  EXPECT_EQ(ui_settings_open, 0);
}

TEST_F(SettingsPanelTest, ClickIsUsedUpAndLabelsFollowValues) {
  cfg_rain = 1;
  mouse_x = 5;
  mouse_y = 5;
  input_click = 1;
  ui_settings_panel();
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(ui_settings_open, 1);
  bool graphics = false, rain = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) {
    if (t->text() == u"ГРАФИКА: ВЫСОКАЯ") graphics = true;
    if (t->text() == u"ДОЖДЬ: ВКЛ") rain = true;
  }
  EXPECT_TRUE(graphics);
  EXPECT_TRUE(rain);
}

TEST_F(SettingsPanelTest, LanguageSwitchOnlineSendsOneMessage) {
  net_state = NET_ONLINE;
  catalog_ready = 1;
  // Without the catalogue's leave the language stays while online.
  catalog_flags = 0;
  ui_set_language(1);
  EXPECT_EQ(cfg_language, 0);
  EXPECT_EQ(net_test_sent_count, 0);
  catalog_flags = CATALOG_FLAG_LANGUAGE_ONLINE;
  mouse_x = 1920 - 180 + 10;
  mouse_y = 24 + 10;
  // One place draws the switch in both frames: the one the player sees before pressing, and the
  // one that takes the press.
  auto language_button = [] { return ui_language_button(1920 - 180, 24); };
  ui_fake_clear();
  language_button();
  ui_fake_clear();
  input_click = 1;
  EXPECT_EQ(language_button(), 1);
  EXPECT_EQ(cfg_language, 1);
  EXPECT_EQ(std::u16string(app_builtin_text(8)), u"SETTINGS");
  ASSERT_EQ(net_test_sent_count, 1);
  ASSERT_EQ(net_test_sent_length, 4);
  EXPECT_EQ(net_test_sent[0], 0x04);
  EXPECT_EQ(net_test_sent[1], 0x00);
  EXPECT_EQ(net_test_sent[2], 0xE5);
  EXPECT_EQ(net_test_sent[3], 0x01);
  EXPECT_EQ(catalog_rerequest, 1);
  ASSERT_EQ(cfg().size(), 3u);
  EXPECT_EQ(cfg()[2], '1');
  // Back to Russian sends the other language.
  ui_set_language(0);
  EXPECT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent[3], 0x00);
  EXPECT_EQ(std::u16string(app_builtin_text(8)), u"НАСТРОЙКИ");
}

TEST_F(SettingsPanelTest, LanguageSwitchWithoutCatalogueOrToSameSendsNothing) {
  struct Case {
    int32_t state, catalog, lang;
  } cases[] = {{NET_OFFLINE, 1, 1}, {NET_LOGIN_SENT, 1, 1}, {NET_ONLINE, 0, 1}, {NET_ONLINE, 1, 0}, {NET_ONLINE, 1, 7}};
  for (const Case& c : cases) {
    cfg_language = 0;
    cfg_swap_texts();
    net_state = c.state;
    catalog_ready = c.catalog;
    catalog_rerequest = 0;
    int32_t before = net_test_sent_count;
    ui_set_language(c.lang);
    EXPECT_EQ(net_test_sent_count, before) << c.state << " " << c.catalog << " " << c.lang;
    EXPECT_EQ(catalog_rerequest, 0);
    EXPECT_EQ(cfg_language, c.lang == 1 ? 1 : 0);
  }
}

TEST_F(SettingsPanelTest, LanguageUnderlineMarksTheActiveLanguage) {
  // Every glyph 23 pixels wide at 46, so 10 at 20: "RU / EN" is 70 wide, "RU" and "EN" 20.
  for (int32_t lang = 0; lang < 2; lang++) {
    ui_fake_clear();
    cfg_language = lang;
    ui_language_button(100, 24);
    const UiFakeOp* line = ui_fake_state.rects().back();
    float left = 175 - 70 / 2.0f;
    EXPECT_FLOAT_EQ(line->x, lang ? left + 70 - 20 : left);
    EXPECT_FLOAT_EQ(line->y, 58);
    EXPECT_FLOAT_EQ(line->w, 20);
    EXPECT_FLOAT_EQ(line->h, 3);
  }
}

TEST(AmountKindText, PluralFormsAndKinds) {
  // Kind 5's one, few and many forms at 28107, 28115 and 28123; English says one after 1 only,
  // and both languages say a shown fraction with the few form (English's repeats its many).
  struct Case {
    int32_t amount, ru, en;
  } cases[] = {{100, 28107, 28107},   {200, 28115, 28123},   {500, 28123, 28123},   {1200, 28123, 28123},
               {2100, 28107, 28123},  {2200, 28115, 28123},  {150, 28115, 28123},   {300, 28115, 28123},
               {400, 28115, 28123},   {1100, 28123, 28123},  {1300, 28123, 28123},  {1400, 28123, 28123},
               {11200, 28123, 28123}, {2400, 28115, 28123},  {0, 28123, 28123},     {105, 28107, 28107},
               {-100, 28107, 28107},  {-250, 28115, 28123}};
  for (const Case& c : cases) {
    cfg_language = 0;
    EXPECT_EQ(ui_amount_kind_text(5, c.amount), data_text + c.ru) << c.amount << ", Russian";
    cfg_language = 1;
    EXPECT_EQ(ui_amount_kind_text(5, c.amount), data_text + c.en) << c.amount << ", English";
  }
  EXPECT_EQ(ui_amount_kind_text(7, 100), data_text + 28132);
  EXPECT_EQ(ui_amount_kind_text(-1, 100), data_text + 28132);
}

TEST(WorldToolSlot, RectAndHit) {
  screen_w = 1920;
  ui_scale = 2.0f;
  float x, y, side;
  ui_world_tool_rect(&x, &y, &side);
  EXPECT_FLOAT_EQ(x, 1920 - 1056);
  EXPECT_FLOAT_EQ(y, 40);
  EXPECT_FLOAT_EQ(side, 112);
  EXPECT_EQ(ui_world_tool_hit(864, 40), 1);
  EXPECT_EQ(ui_world_tool_hit(975, 151), 1);
  EXPECT_EQ(ui_world_tool_hit(976, 100), 0);
  EXPECT_EQ(ui_world_tool_hit(900, 152), 0);
  EXPECT_EQ(ui_world_tool_hit(863, 40), 0);
}

namespace {
std::vector<float> circle_points;
int32_t circle_filled = -1, circle_calls = 0;
void record_polygon(const float* xy, int32_t n, int32_t filled, float, float, float, float) {
  circle_calls++;
  circle_filled = filled;
  circle_points.assign(xy, xy + 2 * n);
}
}  // namespace

TEST(UiCircle, StartsAtTheTopAndRunsClockwise) {
  UiBackend backend = ui_fake_backend;
  backend.polygon = record_polygon;
  ui_backend = &backend;
  ui_circle(100, 200, 10, 4, 1, 1, 1, 1, 1);
  ASSERT_EQ(circle_points.size(), 8u);
  EXPECT_EQ(circle_filled, 1);
  const float want[8] = {100, 190, 110, 200, 100, 210, 90, 200};  // top, right, bottom, left
  for (int32_t i = 0; i < 8; i++) EXPECT_NEAR(circle_points[i], want[i], 0.01f) << i;
  // Too few or too many segments draw nothing.
  for (int32_t n : {-1, 0, 2, UI_CIRCLE_MAX + 1}) ui_circle(0, 0, 5, n, 0, 1, 1, 1, 1);
  EXPECT_EQ(circle_calls, 1);
  ui_circle(0, 0, 5, UI_CIRCLE_MAX, 0, 1, 1, 1, 1);
  EXPECT_EQ(circle_filled, 0);
  EXPECT_EQ(circle_points.size(), 2u * UI_CIRCLE_MAX);
  ui_backend = &ui_fake_backend;
}
