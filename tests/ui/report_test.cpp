// The bug report: the message bytes and the order of its header, the bound that keeps long
// notifications inside the header, the states and mode lines it describes, the form's layout,
// its send button, reopening, closing, and the report button.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/text.h"
#include "factory/factory.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "race/race.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/world.h"

// What the network stand-in was asked to send.

namespace {

void set_slot(int32_t slot, const char16_t* text) { wstr_copy(catalog_text[slot], text); }

// The units of a header or a text as a string.
std::u16string units_of(const uint8_t* bytes, int32_t count) {
  std::u16string s;
  for (int32_t i = 0; i < count; i++) s.push_back((char16_t)(bytes[2 * i] | bytes[2 * i + 1] << 8));
  return s;
}

struct ReportTest : ::testing::Test {
  void SetUp() override {
    net_test_capture = 1;
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    ui_scale = 1.0f;
    ui_theme = 1;
    screen_w = 1920;
    screen_h = 1080;
    mouse_x = mouse_y = -100;
    input_click = 0;
    online_mode = 1;
    net_state = NET_ONLINE;
    net_test_sent_count = 0;
    game_state = WORLD;
    wmode = 1;
    air_enc_active = 0;
    ui_report_visible = 0;
    ui_report_sent = 0;
    ui_report_category = 0;
    ui_report_text[0] = 0;
    // A short catalogue so that the header can be written out by hand.
    set_slot(1934, u"b:");
    set_slot(1935, u" n:");
    set_slot(1936, u" c:");
    set_slot(1937, u";");
    set_slot(1938, u" l:");
    set_slot(1939, u" s:");
    const char16_t* states[7] = {u"W", u"P", u"V", u"L", u"F", u"B", u"O"};
    for (int32_t i = 0; i < 7; i++) set_slot(1927 + i, states[i]);
    set_slot(1248, u"Report");
    set_slot(1338, u"Close");
    set_slot(1962, u"Idea");
    set_slot(1963, u"Bug");
    set_slot(1964, u"Your idea");
    set_slot(1965, u"What went wrong");
    set_slot(1966, u"The game adds where you are.");
    set_slot(1967, u"Sent");
    set_slot(1968, u"Send");
    wstr_copy(acct_nick, u"Ann");
    ship_cell_x = 3;
    ship_cell_y = -4;
    base_campaign_level = 5;
  }
  void TearDown() override {
    online_mode = 0;
    net_state = NET_OFFLINE;
    for (auto& line : ui_notice_history) line[0] = 0;
    ui_notice_count = 0;
  }
  std::u16string header() const {
    char16_t out[UI_REPORT_HEADER_UNITS];
    int32_t m = ui_report_header(out);
    EXPECT_EQ(std::u16string(out).size(), (size_t)m);
    return std::u16string(out, (size_t)m);
  }
  bool drew_text(const std::u16string& text) const {
    for (const UiFakeOp* t : ui_fake_state.colour_passes())
      if (t->text() == text) return true;
    return false;
  }
  bool drew_rect(float x, float y, float w, float h) const {
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x == x && r->y == y && r->w == w && r->h == h) return true;
    return false;
  }
  // One frame of the form with a click at (x, y) pixels (no click for x < 0). The click comes as
  // the player makes it: the form as it stands is drawn first with the pointer there, and the
  // frame after it takes the press. The frame of the click stays under way for the checks.
  void form_click(int32_t x, int32_t y) {
    mouse_x = x;
    mouse_y = y;
    if (x >= 0) {
      ui_fake_clear();
      input_click = 0;
      ui_report_form(1.0f, 1920.0f);
    }
    ui_fake_clear();
    input_click = x >= 0;
    ui_report_form(1.0f, 1920.0f);
  }
  // Keys come between frames, as the game's loop pumps them: the frame under way ends and is the
  // one the player sees (its windows take the keys), then the next frame begins and draws what the
  // keys left, the form while it shows.
  template <typename Keys>
  static void between_frames(Keys keys) {
    ui_click_frame_end();
    keys();
    ui_fake_clear();
    if (ui_report_visible) ui_report_form(1.0f, 1920.0f);
  }
  static void type(const std::u16string& text) {
    between_frames([&] {
      for (char16_t c : text) input_char(c);
    });
  }
  static void press(int32_t vk) {
    between_frames([&] { input_key_down(vk); });
  }
  // A key offered to the windows the last frame drew: 1 when one took it.
  static int32_t windows_key(int32_t vk) {
    int32_t taken = 0;
    between_frames([&] { taken = ui_windows_key(vk); });
    return taken;
  }
};

}  // namespace

TEST_F(ReportTest, MessageBytesHeadTextAndHeaderInOrder) {
  wstr_copy(ui_report_text, u"hi");
  ui_report_category = 1;
  ui_notify(u"gold +5");
  uint8_t msg[UI_REPORT_MESSAGE_BYTES];
  int32_t length = ui_report_message(msg);
  const std::u16string want = u"b:2612102054 n:Ann c:3,-4;W l:5 s:1920x1080\n> gold +5";
  ASSERT_EQ(length, 6 + 2 * (2 + (int32_t)want.size()));
  const uint8_t head[6] = {(uint8_t)(length & 0xFF), (uint8_t)(length >> 8), 117, 1, 2, 0};
  for (int32_t i = 0; i < 6; i++) EXPECT_EQ(msg[i], head[i]) << i;
  EXPECT_EQ(units_of(msg + 6, 2), u"hi");
  EXPECT_EQ(units_of(msg + 10, (int32_t)want.size()), want);

  // The same bytes go out through the connection, and the report is marked sent.
  ui_report_send();
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent_length, length);
  for (int32_t i = 0; i < 64; i++) EXPECT_EQ(net_test_sent[i], msg[i]) << i;
  EXPECT_EQ(ui_report_sent, 1);
  EXPECT_EQ(std::u16string(ui_report_text), u"hi");  // sending keeps the text
}

TEST_F(ReportTest, NotificationsOldestFirstAndOnlyTheLastSix) {
  const char16_t* lines[7] = {u"n0", u"n1", u"n2", u"n3", u"n4", u"n5", u"n6"};
  for (const char16_t* l : lines) ui_notify(l);
  std::u16string h = header();
  EXPECT_EQ(h.substr(h.find(u'\n')), u"\n> n1\n> n2\n> n3\n> n4\n> n5\n> n6");
}

TEST_F(ReportTest, LongNotificationsStopAt660AndStayWithin781) {
  // Six notifications longer than 118 characters: each line is "\n> " and 118 of them, and a
  // line is added only while the header is shorter than 660 units.
  for (int32_t i = 0; i < 6; i++) ui_notify(std::u16string(130, (char16_t)(u'a' + i)).c_str());
  game_state = MENU;
  ASSERT_EQ(header().find(u'\n'), 43u);  // "b:2612102054 n:Ann c:3,-4;O l:5 s:1920x1080"
  struct Case {
    int32_t base, lines;
  } cases[] = {{43, 6}, {400, 3}, {538, 2}, {539, 1}, {659, 1}, {660, 0}};
  for (const Case& c : cases) {
    // The base grows through the build text and the state text.
    int32_t extra = c.base - 43, first = extra < 400 ? extra : 400;
    set_slot(1934, (u"b:" + std::u16string(first, u'x')).c_str());
    set_slot(1933, (u"O" + std::u16string(extra - first, u'y')).c_str());
    std::u16string h = header();
    EXPECT_EQ(h.size(), (size_t)(c.base + 121 * c.lines)) << c.base;
    EXPECT_LE(h.size() + 1, 781u) << c.base;
    if (c.lines > 0) {
      EXPECT_EQ(h.substr(c.base, 3), u"\n> ") << c.base;
      EXPECT_EQ(h.substr(c.base + 3, 118), std::u16string(118, u'a')) << c.base;
    }
  }

  // Catalogue texts long enough to fill the buffer are cut at its end, and nothing is added.
  for (int32_t slot = 1927; slot <= 1939; slot++) set_slot(slot, std::u16string(254, u'z').c_str());
  std::u16string h = header();
  EXPECT_EQ(h.size(), (size_t)UI_REPORT_HEADER_UNITS - 1);
  EXPECT_EQ(h.find(u'\n'), std::u16string::npos);
  uint8_t msg[UI_REPORT_MESSAGE_BYTES];
  wstr_copy(ui_report_text, std::u16string(500, u'q').c_str());
  int32_t length = ui_report_message(msg);
  EXPECT_EQ(length, 6 + 2 * (500 + UI_REPORT_HEADER_UNITS - 1));
  EXPECT_EQ(msg[0] | msg[1] << 8, length);
  EXPECT_EQ(msg[4] | msg[5] << 8, 500);
}

TEST_F(ReportTest, StateTextAndTheBaseNamesWhereItWasEntered) {
  struct Case {
    uint32_t state, prev;
    const char16_t* want;
  } cases[] = {{WORLD, MENU, u"W"}, {PLAY, MENU, u"P"}, {WIN, MENU, u"V"}, {LOSE, MENU, u"L"}, {FAC, MENU, u"F"},
               {BASE, WORLD, u"W"}, {BASE, MENU, u"O"}, {MENU, MENU, u"O"}, {WMENU, MENU, u"O"}, {BASE, BASE, u"B"}};
  for (const Case& c : cases) {
    game_state = c.state;
    battle_prev_state = c.prev;
    std::u16string h = header();
    size_t at = h.find(u";") + 1;
    EXPECT_EQ(h.substr(at, h.find(u" l:") - at), c.want) << c.state << " " << c.prev;
  }
  EXPECT_EQ(ui_report_state_slot(99), 1933);
  battle_prev_state = MENU;
}

TEST_F(ReportTest, ModeLines) {
  auto line = [] {
    char16_t out[256];
    out[0] = 0;
    ui_report_mode_line(out, out + 256);
    return std::u16string(out);
  };
  game_state = PLAY;
  battle_bio = 7;
  battle_rs = 4000000000u;
  battle_turn = 3;
  battle_unit_count = 2;
  battle_selected_unit = 1;
  battle_units[1].cell_x = 12;
  battle_units[1].cell_y = 9;
  battle_cell_x = 40;
  battle_cell_y = -2;
  battle_duel = 0;
  base_offer_chosen = 2;
  battle_obj = 11;
  EXPECT_EQ(line(), u"\n@ arena bio=7 rs=4000000000 turn=3 u=12,9 cell=40,-2 w=1 duel=0 side=2 obj=11");
  battle_selected_unit = 2;  // not a valid slot: no unit
  game_state = LOSE;
  EXPECT_EQ(line(), u"\n@ arena bio=7 rs=4000000000 turn=3 cell=40,-2 w=1 duel=0 side=2 obj=11");

  game_state = FAC;
  race_active = 1;
  race_live_cell_x = 17;
  race_live_cell_y = 23;
  race_live = 1;
  EXPECT_EQ(line(), u"\n@ race cell=17,23 live=1");
  race_active = 0;
  race_live = 0;
  fac_seed = 3000000001u;
  fac_map = 1;
  fac_wave = 4;
  fac_surv = 1;
  fac_coop_on = 1;
  fac_player_x = 12.37f;
  fac_player_z = -0.56f;
  EXPECT_EQ(line(), u"\n@ factory seed=3000000001 map=1 wave=4 surv=1 co=1 pos=123,-5");

  game_state = WORLD;
  air_enc_id = 0xFFFFFFFEu;
  EXPECT_EQ(line(), u"");
  air_enc_active = 1;
  EXPECT_EQ(line(), u"\n@ air id=4294967294");
  for (uint32_t state : {MENU, BASE, WMENU}) {
    game_state = state;
    EXPECT_EQ(line(), u"") << state;
  }
  air_enc_active = 0;
  battle_unit_count = 0;
}

TEST_F(ReportTest, FormLayout) {
  ui_report_visible = 1;
  form_click(-1, -1);
  const float c = 960;
  EXPECT_TRUE(drew_rect(c - 430, 318, 860, 300));          // the text box
  EXPECT_TRUE(drew_rect(c + 320, 212, 114, 34));           // close
  EXPECT_TRUE(drew_rect(c - 430, 262, 240, 40));           // category 0
  EXPECT_TRUE(drew_rect(c - 430 + 248, 262, 240, 40));     // category 1
  EXPECT_TRUE(drew_rect(c - 430, 300, 240, 3));            // the chosen one's underline
  EXPECT_TRUE(drew_rect(c + 190, 690, 240, 50));           // send
  EXPECT_TRUE(drew_text(u"Report"));
  EXPECT_TRUE(drew_text(u"What went wrong"));  // the placeholder of category 0
  EXPECT_TRUE(drew_text(u"0 / 500"));
  EXPECT_TRUE(drew_text(u"Send"));

  // Category 1: its placeholder and underline; the counter sits right-aligned at c + 426.
  form_click(960 - 430 + 248 + 10, 262 + 10);
  EXPECT_EQ(ui_report_category, 1);
  form_click(-1, -1);
  EXPECT_TRUE(drew_text(u"Your idea"));
  EXPECT_TRUE(drew_rect(c - 430 + 248, 300, 240, 3));
  EXPECT_FALSE(drew_rect(c - 430, 300, 240, 3));

  // Typed text replaces the placeholder; the caret shows in every other half second.
  wstr_copy(ui_report_text, u"crash");
  game_time = 0.2f;
  form_click(-1, -1);
  EXPECT_TRUE(drew_text(u"crash"));
  EXPECT_FALSE(drew_text(u"Your idea"));
  EXPECT_TRUE(drew_text(u"5 / 500"));
  game_time = 0.7f;
  form_click(-1, -1);
  EXPECT_TRUE(drew_text(u"crash_"));
  const UiFakeOp* counter = nullptr;
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    if (t->text() == u"5 / 500") counter = t;
  ASSERT_NE(counter, nullptr);
  const UiFakeGlyph& last = counter->glyphs.back();
  EXPECT_NEAR(last.x + 23.0f * 14.0f / 46.0f, c + 426, 14.0f);  // ends near the right edge
  EXPECT_LT(last.x, c + 426);

  // A click into the text box is taken by the form; one outside it is left alone.
  form_click(960, 400);
  EXPECT_EQ(input_click, 0);
  form_click(960, 640);
  EXPECT_EQ(input_click, 1);
  game_time = 0.0f;
}

TEST_F(ReportTest, SendButtonOnlyWithTextUnsentAndOnline) {
  struct Case {
    const char16_t* text;
    int32_t sent, net, sends;
  } cases[] = {{u"x", 0, NET_ONLINE, 1},     {u"", 0, NET_ONLINE, 0},     {u"x", 1, NET_ONLINE, 0},
               {u"x", 0, NET_LOGIN_SENT, 0}, {u"x", 0, NET_OFFLINE, 0}};
  for (const Case& c : cases) {
    wstr_copy(ui_report_text, c.text);
    ui_report_sent = c.sent;
    net_state = c.net;
    ui_report_visible = 1;
    int32_t before = net_test_sent_count;
    form_click(960 + 190 + 10, 690 + 10);
    EXPECT_EQ(net_test_sent_count - before, c.sends) << c.sent << " " << c.net;
    EXPECT_EQ(ui_report_sent, c.sends ? 1 : c.sent);
  }
  // After sending the button reads "Sent" and a second click sends nothing.
  wstr_copy(ui_report_text, u"x");
  ui_report_sent = 0;
  net_state = NET_ONLINE;
  form_click(960 + 200, 700);
  form_click(960 + 200, 700);
  EXPECT_EQ(net_test_sent_count, 2);
  EXPECT_TRUE(drew_text(u"Sent"));
}

// A report closed unsent opens again as the player left it, its text and its category; one that
// went out is not offered again: the next opening starts empty, so the same report never goes
// out twice.
TEST_F(ReportTest, ReopeningKeepsAnUnsentReportAndStartsEmptyAfterASentOne) {
  ui_report_open();
  ASSERT_EQ(ui_report_visible, 1);
  form_click(-1, -1);  // the form is drawn: it takes the keys from now on
  type(u"lag");
  form_click(960 - 430 + 248 + 10, 262 + 10);  // the second category
  // Esc closes the form, the window the last frame drew, and is used up; the frame after it draws
  // no window to take another.
  EXPECT_EQ(windows_key(0x1B), 1);
  EXPECT_EQ(ui_report_visible, 0);
  EXPECT_EQ(windows_key(0x1B), 0);
  ui_report_open();
  EXPECT_EQ(ui_report_visible, 1);
  form_click(-1, -1);
  EXPECT_TRUE(drew_text(u"3 / 500"));
  EXPECT_EQ(std::u16string(ui_report_text), u"lag");
  EXPECT_EQ(ui_report_category, 1);
  // Sent, closed and opened again: an empty form whose send button waits for a new text.
  form_click(960 + 200, 700);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(windows_key(0x1B), 1);
  ui_report_open();
  EXPECT_EQ(ui_report_sent, 0);
  form_click(960 + 200, 700);
  EXPECT_TRUE(drew_text(u"0 / 500"));
  EXPECT_EQ(ui_report_text[0], 0);
  EXPECT_EQ(net_test_sent_count, 1) << "the report went out once";
  type(u"again");
  form_click(960 + 200, 700);
  EXPECT_EQ(net_test_sent_count, 2) << "a new report goes out";
  // Opening an open form changes nothing; offline it does not open at all.
  ui_report_sent = 1;
  ui_report_open();
  EXPECT_EQ(ui_report_sent, 1);
  ui_report_visible = 0;
  online_mode = 0;
  ui_report_open();
  EXPECT_EQ(ui_report_visible, 0);
}

// What the player types after a send is the next report: the send button reads "Send" again for
// it and sends the form's text as it stands. The server's answer to the report that went out
// closes and empties the form only while it still holds that report: text typed since, after the
// send or in a form opened anew, stays as typed. The player opens the form with F1 in a battle,
// types and sends with the form's button, and Esc closes it.
TEST_F(ReportTest, WhatIsTypedAfterASendIsTheNextReportAndTheAnswerLeavesIt) {
  game_state = PLAY;
  auto typed_in_last_sent = [] {
    int32_t n = net_test_sent[4] | net_test_sent[5] << 8;
    return units_of(net_test_sent + 6, n);
  };
  auto answer = [] {
    const uint8_t ok[4] = {4, 0, 119, 0};
    net_dispatch(ok, 4);
  };
  press(0x70);
  ASSERT_EQ(ui_report_visible, 1);
  type(u"lag");
  form_click(960 + 200, 700);
  ASSERT_EQ(net_test_sent_count, 1);
  // A line added after the send: Send again, and the answer to the first report leaves it.
  type(u" again");
  form_click(-1, -1);
  EXPECT_TRUE(drew_text(u"Send"));
  EXPECT_FALSE(drew_text(u"Sent"));
  answer();
  EXPECT_EQ(ui_report_visible, 1) << "the answer closed the form under the player's typing";
  EXPECT_EQ(std::u16string(ui_report_text), u"lag again");
  // Closed and opened again, it is still there, and goes out as it reads.
  press(0x1B);
  EXPECT_EQ(ui_report_visible, 0);
  press(0x70);
  form_click(-1, -1);
  EXPECT_EQ(std::u16string(ui_report_text), u"lag again");
  form_click(960 + 200, 700);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(typed_in_last_sent(), u"lag again");
  // Closed after the send, it opens empty; what is typed there before the answer comes stays.
  press(0x1B);
  press(0x70);
  EXPECT_EQ(ui_report_text[0], 0);
  type(u"crash");
  answer();
  EXPECT_EQ(ui_report_visible, 1);
  EXPECT_EQ(std::u16string(ui_report_text), u"crash");
  form_click(960 + 200, 700);
  EXPECT_EQ(net_test_sent_count, 3);
  // The answer to a report the form still holds closes and empties it, as before.
  answer();
  EXPECT_EQ(ui_report_visible, 0);
  EXPECT_EQ(ui_report_text[0], 0);
}

TEST_F(ReportTest, CloseButtonClosesAndDrawsNothingMore) {
  ui_report_visible = 1;
  form_click(960 + 320 + 5, 212 + 5);
  EXPECT_EQ(ui_report_visible, 0);
  EXPECT_FALSE(drew_rect(960 - 430, 318, 860, 300));
  EXPECT_FALSE(drew_text(u"Send"));
}

TEST_F(ReportTest, ReportButtonOnlineWhileClosed) {
  app_frame_count = 100;
  game_time = 10.0f;
  mouse_x = 30;
  mouse_y = 160;
  EXPECT_EQ(ui_report_button(20, 152), 0);
  EXPECT_TRUE(drew_rect(20, 152, 236, 26));
  EXPECT_TRUE(drew_text(u"F1  Report"));
  EXPECT_FLOAT_EQ(ui_report_button_rect[0], 20);
  EXPECT_FLOAT_EQ(ui_report_button_rect[1], 152);
  EXPECT_FLOAT_EQ(ui_report_button_rect[2], 236);
  EXPECT_FLOAT_EQ(ui_report_button_rect[3], 26);
  EXPECT_FLOAT_EQ(ui_report_button_time, 10.0f);
  // Drawn again in the next frame: it has not appeared anew.
  ui_fake_clear();
  app_frame_count = 101;
  game_time = 10.1f;
  input_click = 1;
  EXPECT_EQ(ui_report_button(20, 152), 1);
  EXPECT_FLOAT_EQ(ui_report_button_time, 10.0f);
  EXPECT_EQ(ui_report_visible, 1);
  // While the form is open, or offline, the button is not there.
  ui_fake_clear();
  app_frame_count = 102;
  input_click = 1;
  EXPECT_EQ(ui_report_button(20, 152), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  ui_report_visible = 0;
  online_mode = 0;
  EXPECT_EQ(ui_report_button(20, 152), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  // Shown again after a gap of frames, it has appeared anew.
  online_mode = 1;
  app_frame_count = 110;
  game_time = 11.0f;
  input_click = 0;
  ui_report_button(20, 152);
  EXPECT_FLOAT_EQ(ui_report_button_time, 11.0f);
  game_time = 0.0f;
  app_frame_count = 0;
}

TEST(ReportCatalogue, EverySlotTheFormReadsIsWrittenInBothLanguages) {
  std::vector<int32_t> slots = {1248, 1338};
  for (int32_t s = 1927; s <= 1939; s++) slots.push_back(s);
  for (int32_t s = 1962; s <= 1968; s++) slots.push_back(s);
  for (const char* name : {"catalogue-ru.tsv", "catalogue-en.tsv"}) {
    std::map<int32_t, std::u16string> texts = test_read_catalogue(name);
    for (int32_t slot : slots) {
      ASSERT_TRUE(texts.count(slot)) << name << " " << slot;
      const std::u16string& t = texts[slot];
      EXPECT_FALSE(t.empty()) << name << " " << slot;
      EXPECT_LE(t.size(), 254u) << name << " " << slot;
      for (char16_t ch : t)
        EXPECT_TRUE(ch == u' ' || ch == u'\n' || ui_glyph_index(ch) != 0) << name << " " << slot << " " << (int)ch;
    }
  }
}
