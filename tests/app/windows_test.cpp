// The windows as the player meets them when the screen under them changes by itself: the report
// form opened in a battle that ends under it, and the base's report form when a duel invitation
// takes the screen. Keys and clicks go through the window procedure between drawn frames, the
// server's messages through the dispatcher.
#include <gtest/gtest.h>

#include <string>

#include "../battle/duel_support.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "support/screen_input.h"
#include "support/ui_fake.h"
#include "ui/report.h"
#include "ui/ui.h"

namespace {

enum { KEY_ENTER = 0x0D, KEY_ESC = 0x1B, KEY_SPACE = 0x20, KEY_F1 = 0x70 };

// The world squad of the duel tests on a full-HD screen drawn by the recording kit.
void online_squad() {
  duel_world_squad();
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  mouse_x = mouse_y = 1;
  input_reset();
}

void go_online() {
  online_mode = 1;
  net_state = NET_ONLINE;
}

void deliver(const Bytes& m) { net_dispatch(m.data(), (int32_t)m.size()); }

// Update steps of the game until the battle is decided (at most 10 s of play).
void play_until_decided() {
  // The server keeps the link alive meanwhile: its signs of life come in as the frames pass.
  for (int32_t f = 0; f < 300 && game_state == PLAY; f++) {
    net_last_rx = plat_tick_count();
    app_update(1.0f / 30.0f);
  }
}

std::u16string report_text() { return std::u16string(ui_report_text); }

}  // namespace

// A report form opened in an online battle or duel is drawn by the battle's frames only: the end
// screen that follows draws none, so the form closes with that screen's first frame. Letters
// typed on the end screen go into no hidden form, the end screen's keys and clicks are its own
// (Enter takes its Next, Space and a click leave a screen without buttons), and the form does not
// show again over the map. What was typed before the end stays for the form's next opening, as a
// report closed unsent does.
TEST(WindowsUnderAChangingScreen, TheReportFormClosesWhenTheBattleEndsUnderIt) {
  struct Case {
    const char* name;
    void (*start)();  // the battle
    void (*end)();    // what ends it while the form shows
    int32_t leave;    // the key that leaves the end screen; 0: a click on it
  } cases[] = {
      {"a world battle lost in the machines' turn, Enter on Next",
       [] {
         battle_start(1, 0);
         battle_landing_snap();
         battle_intro_timer = 0.0f;
       },
       [] {
         battle_begin_side_turn(1);
         for (int32_t i = 0; i < battle_squad_count; i++) battle_units[i].alive = 0, battle_units[i].hp = 0;
         play_until_decided();
       },
       KEY_ENTER},
      {"a duel lost on the server's word, Space",
       [] {
         duel_become_host(duel_guest_setup());
         duel_host_guest_turn();
       },
       [] { deliver(duel_status_msg(DUEL_ST_RESULT, 0)); }, KEY_SPACE},
      {"a duel whose guest left, won in the machines' turn, a click",
       [] {
         duel_become_host(duel_guest_setup());
         duel_host_guest_turn();
       },
       [] {
         deliver(duel_status_msg(DUEL_ST_PEER_GONE));  // the machines play the guest's side
         for (int32_t i = battle_squad_count; i < battle_unit_count; i++) battle_units[i].alive = 0, battle_units[i].hp = 0;
         play_until_decided();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    online_squad();
    c.start();
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    go_online();
    ui_report_reset();
    screen_frame();
    screen_key(KEY_F1);
    ASSERT_EQ(ui_report_visible, 1);
    screen_type(u"lag");
    ASSERT_EQ(report_text(), u"lag");

    c.end();
    ASSERT_TRUE(game_state == WIN || game_state == LOSE);
    screen_frame();
    EXPECT_EQ(ui_report_visible, 0) << "the end screen draws no form";
    screen_type(u"xyz");
    EXPECT_EQ(report_text(), u"lag") << "letters typed on the end screen";
    if (c.leave) screen_key(c.leave);
    else screen_click(960, 540);
    EXPECT_EQ(game_state, (uint32_t)WORLD) << "the end screen is left";
    screen_frame();
    EXPECT_EQ(ui_report_visible, 0) << "over the map";
    EXPECT_EQ(report_text(), u"lag") << "kept for the next opening";
  }
}

// In the airship base the duel's invitation is drawn in the place of the base and its report form:
// the form closes with the invitation's first frame, letters typed while the invitation shows do
// not reach it, Esc closes nothing unseen (the invitation takes every key and stays), and once
// the invitation is gone the base shows without the form, its text kept.
TEST(WindowsUnderAChangingScreen, TheBasesReportFormClosesUnderADuelInvitation) {
  online_squad();
  go_online();
  game_state = BASE;
  base_tab = BASE_TAB_HANGAR;
  screen_frame();
  screen_click(24 + 118, 892 + 26);  // the side column's report button, 236 x 52 at (24, 892)
  ASSERT_EQ(ui_report_visible, 1);
  screen_frame();  // the form shows
  screen_type(u"crash");
  ASSERT_EQ(report_text(), u"crash");

  deliver(duel_invite_msg(77, u"Raven"));
  ASSERT_GT(duel_invite_time, 0.0f);
  screen_frame();
  EXPECT_EQ(ui_report_visible, 0) << "the invitation's frame draws no form";
  screen_type(u"abc");
  EXPECT_EQ(report_text(), u"crash") << "letters typed while the invitation shows";
  screen_key(KEY_ESC);
  EXPECT_EQ(game_state, (uint32_t)BASE);
  EXPECT_GT(duel_invite_time, 0.0f) << "the invitation takes Esc and stays";
  EXPECT_EQ(ui_report_visible, 0);

  duel_update(21.0f);  // the invitation's time runs out
  ASSERT_EQ(duel_invite_time, 0.0f);
  screen_frame();
  screen_frame();
  EXPECT_EQ(game_state, (uint32_t)BASE);
  EXPECT_EQ(ui_report_visible, 0) << "the base shows again without the form";
  EXPECT_EQ(report_text(), u"crash") << "kept for the next opening";
}
