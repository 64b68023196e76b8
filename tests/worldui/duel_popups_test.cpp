// The duel popups through the recording backend of the interface kit: the incoming call with its
// count-down, its ready-squad rule and its answer, the agreed duel's three answers and the texts
// that say what they do, and the waiting box that swallows every click while the player's own
// challenge is pending.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/duel.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "worldui/worldui_screen_test.h"
#include "worldui/worldui.h"

namespace {

struct DuelPopups : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    game_state = BASE;
    wmode = 1;
    game_time = 100.0f;
    wui_duel_call_id = 0;
    duel_invite_time = 0.0f;
    duel_challenge_state = 0;
    air_enc_active = 0;
    squad_count = 4;
    for (int i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
    }
  }
  int32_t draw() override { return wui_duel_popups(); }
  static void call(uint32_t id, const char16_t* nick) {
    uint8_t bytes[24] = {};
    for (int i = 0; nick[i] && i < 12; i++) bytes[2 * i] = (uint8_t)nick[i], bytes[2 * i + 1] = (uint8_t)(nick[i] >> 8);
    wui_duel_call_set(1, id, bytes);
  }
};

const float X = 960.0f;  // the centre of a 1920-unit screen

TEST_F(DuelPopups, TheIncomingCallCountsDownAndAnswers) {
  call(42, u"Heron");
  game_time += 0.5f;  // 19.5 s left: shown as 20
  EXPECT_EQ(frame(), 1);
  const UiFakeOp* title = drawn(catalog_text[1816]);
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->glyphs[0].y, 396.0f, 40.0f);
  EXPECT_NE(drawn(u"Heron" + std::u16string(catalog_text[1817]) + u"20"), nullptr);
  EXPECT_NE(drawn(catalog_text[1818]), nullptr);
  // A click beside the buttons changes nothing and goes no further.
  EXPECT_EQ(click_at(100.0f, 100.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(wui_duel_call_id, 42u);
  // Accept: the caller names the opponent and the group command goes out.
  EXPECT_EQ(click_at(X - 365.0f + 20.0f, 548.0f + 20.0f), 1);
  EXPECT_EQ(wui_duel_call_id, 0u);
  EXPECT_EQ(std::u16string(duel_opponent_name), u"Heron");
  Bytes m = sent();
  ASSERT_EQ(m.size(), 36u);
  EXPECT_EQ(m[0], 36);
  EXPECT_EQ(m[2], 75);
  EXPECT_EQ(m[3], 19);
  EXPECT_EQ(m[4], 42);
  EXPECT_EQ(m[8], 0);  // no text
  EXPECT_EQ(m[32], 1);
  EXPECT_EQ(m[33], 5);
  EXPECT_EQ(m[34], 3);
  EXPECT_EQ(frame(), 0);
}

TEST_F(DuelPopups, ACallWithoutAReadySquadCanOnlyBeDeclinedOrLeftToEnd) {
  for (int i = 0; i < 4; i++) squad_selected[i] = 0;
  call(7, u"Gull");
  EXPECT_EQ(click_at(X - 365.0f + 20.0f, 548.0f + 20.0f), 1);
  EXPECT_EQ(wui_duel_call_id, 7u);
  EXPECT_EQ(net_test_sent_count, 0);
  // Declining sends nothing.
  EXPECT_EQ(click_at(X + 5.0f + 20.0f, 548.0f + 20.0f), 1);
  EXPECT_EQ(wui_duel_call_id, 0u);
  EXPECT_EQ(net_test_sent_count, 0);
  // A call runs out after 20 seconds, and a withdrawn call goes at once.
  call(8, u"Tern");
  game_time += 20.0f;
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(wui_duel_call_id, 0u);
  call(9, u"Swift");
  uint8_t none[24] = {};
  wui_duel_call_set(0, 10, none);
  EXPECT_EQ(wui_duel_call_id, 9u);
  wui_duel_call_set(0, 9, none);
  EXPECT_EQ(wui_duel_call_id, 0u);
  // Only in the base and the world.
  call(11, u"Rook");
  game_state = PLAY;
  EXPECT_EQ(frame(), 0);
}

TEST_F(DuelPopups, TheAgreedDuelAnswersOneTwoOrNo) {
  const int answers[3] = {1, 2, 0};
  const float xs[3] = {X - 365.0f, X - 118.0f, X + 129.0f};
  for (int k = 0; k < 3; k++) {
    duel_invite_time = 12.2f;
    std::memcpy(duel_invite_nick, u"Crane", 12);
    game_state = k == 1 ? WORLD : BASE;
    EXPECT_EQ(frame(), 1);
    EXPECT_NE(drawn(u"Crane" + std::u16string(catalog_text[1115]) + u"13"), nullptr);
    EXPECT_NE(drawn(catalog_text[1114]), nullptr);
    EXPECT_NE(drawn(catalog_text[1117]), nullptr);
    EXPECT_EQ(click_at(xs[k] + 10.0f, 566.0f + 10.0f), 1);
    EXPECT_EQ(sent(), (Bytes{4, 0, 7, (uint8_t)answers[k]})) << k;
    EXPECT_EQ(duel_invite_time, 0.0f);
  }
  // Without a click it stays, however long, and keeps the click away from what lies behind.
  duel_invite_time = 0.01f;
  EXPECT_EQ(click_at(10.0f, 10.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_GT(duel_invite_time, 0.0f);
}

// The agreed duel says what its answers do (each accepts with its stance, and what a stance that
// wins or loses brings): those lines stay inside the panel and the answers' labels keep their
// full size, at every shape in both languages, with a challenger's nick of the longest.
TEST(DuelPopupShapes, TheAgreedDuelsTextsStayInsideItsPanelAtFullSize) {
  for_each_language_and_shape("the agreed duel", [](const char*, const ScreenShape&) {
    game_state = BASE;
    duel_invite_time = 19.5f;
    std::memcpy(duel_invite_nick, u"WWWWWWWWWWW", 24);
    ui_click_frame_begin();
    ASSERT_EQ(wui_duel_popups(), 1);
    float s = ui_scale, X = (float)screen_w / s / 2.0f;
    int32_t lines = 0;
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
      UiFakeBox ink = ui_fake_ink(*o);
      // Clear of the panel's rivets, 11 units in from its sides.
      EXPECT_GE(ink.l / s, X - 380.0f + 12.0f) << test_utf8(o->text());
      EXPECT_LE(ink.r / s, X + 380.0f - 12.0f) << test_utf8(o->text());
      EXPECT_LE(ink.b / s, 380.0f + 270.0f) << test_utf8(o->text());
      lines++;
    }
    EXPECT_EQ(lines, 7) << "the title, the count, two lines and three answers";
    const float sizes[3] = {21.0f, 21.0f, 18.0f};
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(ui_button_label_size(236.0f, 62.0f, catalog_text[1118 + k], sizes[k]), sizes[k])
          << test_utf8(catalog_text[1118 + k]);
  });
  duel_invite_time = 0.0f;
}

TEST_F(DuelPopups, TheWaitingBoxSwallowsClicksUnlessAnAirEncounterIsShown) {
  duel_challenge_state = 1;
  duel_wait_time = 17.6f;
  EXPECT_EQ(click_at(10.0f, 10.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_NE(drawn(catalog_text[1121]), nullptr);
  EXPECT_NE(drawn(std::u16string(catalog_text[1123]) + u"17"), nullptr);
  duel_challenge_state = 3;
  duel_wait_time = -0.5f;
  frame();
  EXPECT_NE(drawn(catalog_text[1122]), nullptr);
  EXPECT_NE(drawn(std::u16string(catalog_text[1124]) + u"0"), nullptr);
  air_enc_active = 1;
  EXPECT_EQ(frame(), 0);
  air_enc_active = 0;
  duel_challenge_state = 0;
  EXPECT_EQ(frame(), 0);
}

}  // namespace
