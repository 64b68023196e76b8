// The interface frame's choice of screen: the failure and waiting dialogs take every state
// and the click, the pause overlay dims the battle, the menu dims its backdrop less, the replay
// of a killing hit keeps its captions inside its letterbox bars.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/transport.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace {

void put_text(int32_t at, const char16_t* text) {
  for (int32_t i = 0; text[i]; i++) data_text[at + i] = text[i];
}

struct FrameTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    ui_scale = 1.0f;
    ui_theme = 1;
    screen_w = 1920;
    screen_h = 1080;
    mouse_x = mouse_y = -100;
    input_click = 0;
    app_quit = 0;
    net_fail_modal = net_sync_block = 0;
    net_state = NET_OFFLINE;
    catalog_ready = 0;
    ui_menu_open = 0;
    battle_intro_timer = 0;
    put_text(18784, u"Нет связи");
    put_text(18798, u"Ждём сервер");
    put_text(18810, u"Выход");
    put_text(22116, u"Пауза");
  }
  bool drew_text(const std::u16string& text) const {
    for (const UiFakeOp* t : ui_fake_state.colour_passes())
      if (t->text() == text) return true;
    return false;
  }
  bool drew_quit_button() const {
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->w == 280.0f && r->h == 56.0f) return true;
    return false;
  }
};

}  // namespace

TEST_F(FrameTest, FailureDialogTakesEveryStateAndOnlyQuitReacts) {
  net_fail_modal = 2;
  for (uint32_t state : {MENU, PLAY, WIN, LOSE, BASE, WORLD, WMENU, FAC}) {
    ui_fake_clear();
    game_state = state;
    mouse_x = 780 + 5;  // over the menu's online button
    mouse_y = 552 + 5;
    input_click = 1;
    ui_frame();
    EXPECT_EQ(input_click, 0) << state;
    EXPECT_EQ(game_state, state);
    EXPECT_TRUE(drew_text(u"Нет связи")) << state;
    EXPECT_TRUE(drew_quit_button());
    EXPECT_EQ(ui_fake_state.rects().front()->a, 0.78f);
  }
  EXPECT_EQ(app_quit, 0);
  // The quit button: (1920/2 - 140, 1080/2 + 20), 280 x 56.
  mouse_x = 830;
  mouse_y = 570;
  input_click = 1;
  ui_frame();
  EXPECT_EQ(app_quit, 1);
}

TEST_F(FrameTest, WaitingDialogHasNoButton) {
  struct Case {
    uint32_t state;
    int32_t net, catalog, sync;
    bool dialog;
  } cases[] = {
      {WMENU, NET_LOGIN_SENT, 0, 0, true},   {WMENU, NET_LOGIN_SENT, 1, 0, false},
      {WMENU, NET_CONNECTING, 0, 0, false},  {MENU, NET_LOGIN_SENT, 0, 0, false},
      {BASE, NET_ONLINE, 1, 1, true},
  };
  for (const Case& c : cases) {
    ui_fake_clear();
    game_state = c.state;
    net_state = c.net;
    catalog_ready = c.catalog;
    net_sync_block = c.sync;
    ui_frame();
    EXPECT_EQ(drew_text(u"Ждём сервер"), c.dialog) << c.state << " " << c.net;
    EXPECT_FALSE(drew_quit_button());
  }
}

// Each caption's line (from its top to 1.2 times its size below) lies inside its bar, in both
// languages' lengths and at both sizes: the lower one had run past the screen's lower edge.
TEST_F(FrameTest, TheKillReplaysCaptionsStandInsideTheirBars) {
  put_text(18816, u"Удар");
  put_text(18821, u"Повтор решающего выстрела");
  game_state = PLAY;
  battle_hold = 0, battle_auto_play = 0, cfg_no_crit_film = 0;
  battle_crit_film = 1, battle_crit_film_start = game_time;
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    screen_w = w, screen_h = h, ui_scale = (float)h / 1080.0f;
    ui_fake_clear();
    ui_frame();
    float s = ui_scale, bar = 42 * s;
    int32_t captions = 0;
    for (const UiFakeOp* t : ui_fake_state.colour_passes()) {
      ASSERT_FALSE(t->glyphs.empty());
      float size = t->glyphs[0].side * 46.0f / 64.0f, top = t->glyphs[0].y + size * 2.0f / 46.0f;
      float lo = t->text() == u"Удар" ? 0.0f : (float)h - bar;
      EXPECT_GE(top, lo) << w;
      EXPECT_LE(top + 1.2f * size, lo + bar) << w;
      EXPECT_LE(top + 1.2f * size, (float)h) << w;
      captions++;
    }
    EXPECT_EQ(captions, 2) << w;
  }
  battle_crit_film = 0;
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
}

TEST_F(FrameTest, PauseOverlayDimsTheBattle) {
  game_state = PLAY;
  ui_frame();  // pause closed: the battle frame alone
  EXPECT_FALSE(drew_text(u"Пауза"));
  ui_menu_open = 1;
  battle_intro_timer = 2.0f;  // the intro is not drawn under the pause
  for (int32_t online : {0, 1}) {
    ui_fake_clear();
    online_mode = online;
    ui_frame();
    EXPECT_TRUE(drew_text(u"Пауза"));
    bool report = false, dim = false;
    for (const UiFakeOp* r : ui_fake_state.rects()) {
      if (r->w == 360.0f && r->h == 48.0f) report = true;
      // The dim lies over the battle frame drawn before it.
      if (r->w == 1920.0f && r->h == 1080.0f && r->a == 0.65f) dim = true;
    }
    EXPECT_TRUE(dim);
    EXPECT_EQ(report, online == 1);
  }
  // The report button the last frame showed online: (1920/2 - 180, 0.2 x 1080 + 166); the next
  // frame takes the click.
  ui_fake_clear();
  mouse_x = 800;
  mouse_y = 216 + 166 + 10;
  input_click = 1;
  ui_report_sent = 1;  // an earlier report: opening again allows another
  ui_frame();
  EXPECT_EQ(ui_report_visible, 1);
  EXPECT_EQ(ui_report_sent, 0);
  online_mode = 0;
}

// The reason a connection was lost reads as the failure dialog's second line: centred under the
// title, clear of its foot and of the button below, at a size read at a glance, for every reason
// the game gives, in both languages and at every shape. It stood small at the panel's left edge.
TEST_F(FrameTest, TheReasonOfALostConnectionStandsCentredUnderTheTitle) {
  net_fail_modal = 1;
  for_each_language_and_shape("the failure dialog's reason", [](const char*, const ScreenShape& shape) {
    const float s = ui_scale, hu = (float)shape.h / s;
    for (const char16_t* reason : std::initializer_list<const char16_t*>
         {data_text + NET_TEXT_NO_CONNECTION, data_text + NET_TEXT_BAD_STREAM, data_text + NET_TEXT_LINK_LOST,
          data_text + NET_TEXT_LOGIN_TIMEOUT, data_text + NET_TEXT_NO_ACK, app_builtin_text(NET_BUILTIN_SEND_FAILED),
          app_builtin_text(NET_BUILTIN_BAD_CATALOGUE), app_builtin_text(NET_BUILTIN_NO_CATALOGUE)}) {
      click_areas_begin();
      game_state = WORLD;
      net_status_text = reason;
      ui_frame();
      ui_click_recording = 0;
      const UiClickText* title = nullptr;
      const UiClickText* line = nullptr;
      for (int32_t i = 0; i < ui_click_text_count; i++) {
        const UiClickText& t = ui_click_texts[i];
        std::u16string head(t.text);
        if (!title && std::u16string(data_text + 18784).rfind(head, 0) == 0) title = &t;
        else if (std::u16string(reason).rfind(head, 0) == 0) line = &t;
      }
      ASSERT_NE(title, nullptr);
      ASSERT_NE(line, nullptr) << "the reason is drawn";
      EXPECT_NEAR(line->x + line->w / 2, shape.w / 2.0f, 1.0f) << "centred";
      EXPECT_GE(line->y, title->y + 1.2f * title->size - 2 * s) << "under the title";
      EXPECT_LE(line->y + 1.2f * line->size, (hu / 2 + 20) * s) << "above the button";
      EXPECT_GE(line->size, 18 * s) << "read at a glance";
    }
  });
  net_fail_modal = 0;
  net_status_text = u"";
}
