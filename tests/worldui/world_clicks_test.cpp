// The WORLD screen as the player meets it, its frames drawn as the game draws them and the pointer
// and the keys through the window procedure: a click goes to what the last frame showed on top
// under the pointer, keys go to the windows it drew, and a window it stopped drawing is closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "aircombat/messages.h"
#include "battle/battle.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/social.h"
#include "platform/plat.h"
#include "race/course_support.h"
#include "race/race.h"
#include "race/race_world.h"
#include "squad/base.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/screen_input.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "support/world_states.h"
#include "ui/ui.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/group_state.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/trade_panels.h"
#include "worldui/world_hud.h"
#include "worldui/worldui.h"

namespace {

enum { VK_RETURN = 0x0D, VK_ESCAPE = 0x1B };

struct WorldClicks : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ASSERT_TRUE(world_states::online_world());
    test_load_content_language("en");
    ui_fake_install();
    shape(1920, 1080);
  }
  void TearDown() override {
    ui_click_recording = 0;
    plat_test_set_exe_path(nullptr);
  }
  static void shape(int32_t w, int32_t h) { click_areas_set_shape(ScreenShape{w, h, ""}); }
  // A point of the interface's units, in pixels.
  static int32_t px(float units) { return (int32_t)(units * ui_scale); }
  // The units across the screen.
  static float width() { return (float)screen_w / ui_scale; }
  // A frame whose texts and areas are recorded, as the player sees them.
  static void recorded_frame() {
    click_areas_begin();
    screen_frame();
  }
  // The middle of the text drawn in the last recorded frame that begins as `text` does: a button's
  // label, where a player clicks it.
  static bool text_middle(const std::u16string& text, int32_t* x, int32_t* y) {
    const std::u16string key = text.substr(0, UI_CLICK_TEXT_UNITS - 1);
    for (int32_t i = 0; i < ui_click_text_count; i++) {
      const UiClickText& t = ui_click_texts[i];
      if (std::u16string(t.text).rfind(key, 0) != 0) continue;
      *x = (int32_t)(t.x + t.w / 2.0f), *y = (int32_t)(t.y + t.size * 0.6f);
      return true;
    }
    return false;
  }
  // The message type and its first byte of each message sent while `act` ran.
  template <typename F>
  static std::vector<std::pair<int32_t, int32_t>> sent_by(F act) {
    std::vector<std::pair<int32_t, int32_t>> sent;
    int32_t count = net_test_sent_count;
    act();
    if (net_test_sent_count > count && net_test_sent_length >= 4) sent.push_back({net_test_sent[2], net_test_sent[3]});
    return sent;
  }
};

using Sent = std::vector<std::pair<int32_t, int32_t>>;

// A message of the type and first byte among those sent.
bool among(const Sent& sent, int32_t type, int32_t sub) {
  for (const auto& m : sent)
    if (m.first == type && m.second == sub) return true;
  return false;
}

}  // namespace

// The timed service's panel over a full log, with the open chat drawn over it in the lower left on a
// 4:3 or 5:4 screen: a click on the chat's right part sent the paid "start service" (242) from the
// service's button under it, and the chat's fifth tab and the right end of its toggle did nothing.
// Every click on that part of the chat is the chat's now.
TEST_F(WorldClicks, TheOpenChatTakesItsClicksWhereTheTimedServicesLogReachesDown) {
  for (const ScreenShape& s : {ScreenShape{1024, 768, "1024x768"}, ScreenShape{1280, 1024, "1280x1024"}}) {
    SCOPED_TRACE(s.name);
    shape(s.w, s.h);
    world_states::service_log(SERVICE_ENTRIES_MAX, false);
    service_open = 1;
    world_states::chat_lines(3);
    chat_open = 1, chat_tab = 0;
    screen_frame();
    const float H = (float)screen_h / ui_scale;
    Sent sent;
    for (float y = H - CHAT_OPEN_TOP + 4.0f; y < 718.0f; y += 9.0f)
      for (float x = 458.0f; x < 514.0f; x += 9.0f) {
        chat_open = 1, chat_tab = 0, service_open = 1;
        screen_frame();
        for (const auto& m : sent_by([&] { screen_click(px(x), px(y)); })) sent.push_back(m);
      }
    EXPECT_FALSE(among(sent, 242, 1)) << "the service started from under the chat";
    chat_open = 1, chat_tab = 0, service_open = 1;
    screen_frame();
    screen_click(px(26.0f + 96.0f * 4.0f + 60.0f), px(H - 452.0f + 16.0f));
    EXPECT_EQ(chat_tab, 4) << "the chat's fifth tab";
    screen_click(px(505.0f), px(H - CHAT_OPEN_TOP + 14.0f));
    EXPECT_EQ(chat_open, 0) << "the right end of the chat's toggle";
  }
}

// Leading a group of four with a server's site selected (its tall panel in the right-hand column)
// and the alert list open, the small group's box went on under the world option and Boost buttons
// at the bottom right: a click on Boost left the group (44, 4) or handed its lead over (44, 6), and
// Boost did not toggle. Boost takes its click at every length of the list.
TEST_F(WorldClicks, BoostTakesItsClickBesideTheSmallGroupsBox) {
  world_boost_allowed = 1;
  for (const ScreenShape& s : {ScreenShape{1024, 768, "1024x768"}, ScreenShape{1920, 1080, "1920x1080"}})
    for (int32_t sites : {0, 2, 10}) {
      SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(sites) + " sites listed");
      shape(s.w, s.h);
      world_states::small_group(4, true, true);
      world_states::alert_list_open(4, sites);
      wui_selected = 1, wui_selected_x = 6, wui_selected_y = -3;  // the server's site
      screen_frame();
      const int32_t boost = world_boost_on;
      const float W = width(), H = (float)screen_h / ui_scale;
      Sent sent = sent_by([&] { screen_click(px(W - 120.0f), px(H - 75.0f)); });
      EXPECT_FALSE(among(sent, 44, 4)) << "the group left";
      EXPECT_FALSE(among(sent, 44, 6)) << "the lead handed over";
      EXPECT_NE(world_boost_on, boost) << "Boost toggles";
    }
}

// The race icon's trip reaches its start: the start's race panel opens in the middle of that frame,
// and a click made on the screen before it showed pressed its Start, which the player never saw.
// The click stays with what was shown there; the panel's Start takes the next one.
TEST_F(WorldClicks, TheRacePanelsStartTakesNoClickInTheFrameThatOpensIt) {
  race_world_reset();
  race_test_world(1);
  profile_words[PROFILE_AIRSHIP] = 6 << 8 | 1 << 6;  // an airship no ambush stops on its way
  for (const ScreenShape& s : {ScreenShape{1920, 1080, "1920x1080"}, ScreenShape{1024, 768, "1024x768"}}) {
    SCOPED_TRACE(s.name);
    shape(s.w, s.h);
    game_state = WORLD, world_substate = 0;
    ship_cell_x = ship_cell_y = 0, ship_offset_x = ship_offset_y = 0.0f, ship_dest_set = 0;
    screen_frame();
    ASSERT_TRUE(race_find_start_near_ship());
    // Where the panel's Start stands: the panel opened once from the map and drawn.
    race_open_panel_at(race_near_start_x, race_near_start_y);
    recorded_frame();
    int32_t sx = 0, sy = 0;
    ASSERT_TRUE(text_middle(data_text + 71484 / 2, &sx, &sy)) << "the Start button";
    world_substate = 0;
    screen_frame();
    screen_click(px(width() - 656.0f + 28.0f), px(48.0f));
    ASSERT_EQ(race_travel_target_set, 1) << "the race icon's trip";
    for (int32_t i = 0; i < 4000 && !race_trip_panel_due(); i++) {
      world_fuel = world_fuel_capacity();  // the tank kept full for the whole trip
      world_sim_frames(1, 0.05f);
      if (!race_trip_panel_due()) screen_frame();
    }
    ASSERT_TRUE(race_trip_panel_due()) << "the trip reached the start";
    screen_press(sx, sy);
    EXPECT_EQ(world_substate, 12) << "the start's panel opened on arrival";
    EXPECT_EQ(game_state, WORLD) << "Start pressed before the panel showed";
    screen_click(sx, sy);
    EXPECT_NE(game_state, WORLD) << "the panel's Start, once it showed";
    game_state = WORLD;
  }
}

// An exchange the server starts while the market is open on its Sell tab with goods chosen: the
// toolbar shows one window, the exchange, and the market stayed open unseen: Enter listed the goods
// at the preset price (68, 1), digits went into the hidden price field and Esc closed only the market.
// The market the frame no longer draws is closed; the keys go to what shows.
TEST_F(WorldClicks, AnExchangeThatStartsOverTheMarketClosesIt) {
  world_states::set_up_market();
  world_states::chat_lines(2);
  screen_frame();
  screen_key('R');
  ASSERT_EQ(wui_shop_open, 1) << "R opens the market";
  wui_shop_tab = SHOP_TAB_SELL;
  wui_shop_context = 0 << 8 | 2, wui_shop_count = 2, wui_shop_amount = 40, wui_shop_amount_focus = 1;
  screen_frame();
  // The partner accepted: the exchange's state, active.
  uint8_t m[82] = {82, 0, 47, 1};
  std::memcpy(m + 4, "\x92\x10\x00\x00", 4);
  const char16_t* nick = u"Gull";
  for (int32_t i = 0; nick[i]; i++) m[8 + 2 * i] = (uint8_t)nick[i];
  net_dispatch(m, 82);
  ASSERT_EQ(net_exchange.active, 1);
  screen_frame();
  EXPECT_EQ(wui_shop_open, 0) << "the market under the exchange";
  Sent sent;
  for (const auto& k : sent_by([] { screen_type(u"57"); })) sent.push_back(k);
  EXPECT_EQ(wui_shop_amount, 40) << "digits into the unseen price field";
  for (const auto& k : sent_by([] { screen_key(VK_RETURN); })) sent.push_back(k);
  EXPECT_FALSE(among(sent, 68, 1)) << "Enter listed the goods for sale";
  screen_key(VK_ESCAPE);
  EXPECT_EQ(net_exchange.active, 1) << "the exchange stays until it ends";
  EXPECT_EQ(game_state, WORLD);
}

// G opens the group window; the contacts icon then opened the contacts under it unseen while the
// group stayed drawn: letters typed into the group's name field went into the hidden nick, Enter
// sent "Add friend" (40, 1) and G no longer closed the group. Each icon and key opens its own window
// and closes the other; what is typed goes to the window that shows.
TEST_F(WorldClicks, AToolbarIconOrKeyOpensItsOwnWindowAndClosesTheOther) {
  world_states::set_up_group(false);
  screen_frame();
  screen_key('G');
  ASSERT_EQ(wui_group_open, 1) << "G opens the group window";
  screen_frame();
  screen_click(px(width() - 144.0f + 28.0f), px(48.0f));
  EXPECT_EQ(wui_players_open, 1) << "the contacts icon";
  EXPECT_EQ(wui_group_open, 0) << "the group window under the contacts";
  // The contacts take every key while they show (F closes them); the group's icon opens it again.
  screen_click(px(width() - 272.0f + 28.0f), px(48.0f));
  ASSERT_EQ(wui_group_open, 1) << "the group's icon opens the group window again";
  EXPECT_EQ(wui_players_open, 0) << "the contacts under the group window";
  recorded_frame();
  const std::vector<UiClickArea> founding = click_areas_recorded_from("founding_view");
  const UiClickArea* field = nullptr;  // the name field, 300 units across
  for (const UiClickArea& a : founding)
    if (a.kind == UI_CLICK_CONTROL && std::fabs(a.w - 300.0f * ui_scale) < 1.0f) field = &a;
  ASSERT_NE(field, nullptr) << "the group's name field";
  screen_click((int32_t)(field->x + 20.0f), (int32_t)(field->y + field->h / 2.0f));
  Sent sent;
  for (const auto& k : sent_by([] { screen_type(u"brakka"); })) sent.push_back(k);
  EXPECT_EQ(std::u16string(wui_group_name), u"brakka");
  EXPECT_EQ(wui_players_nick[0], 0) << "the contacts' nick";
  for (const auto& k : sent_by([] { screen_key(VK_RETURN); })) sent.push_back(k);
  EXPECT_FALSE(among(sent, 40, 1)) << "Add friend";
  ASSERT_EQ(wui_group_focus, 0) << "Enter lets the name field go";
  screen_key('G');
  EXPECT_EQ(wui_group_open, 0) << "G closes the group window";
}

// The air combat queue's panel (the timed service's and the own objects' alike) open under the
// toolbar: Esc closed the windows of the toolbar but went on to leave the world under the panel:
// away from a harbour the leave question came over it, with the world flag raised the player was
// logged out at once. Esc closes the panel and goes no further.
TEST_F(WorldClicks, EscOverAPanelUnderTheToolbarClosesOnlyThePanel) {
  world_states::set_up_outposts();
  service_known = 1;
  struct Panel {
    const char* name;
    int32_t* open;
    float icon;  // the icon's left from the screen's right edge, or from the toolbar's second column
    bool from_column;
  } panels[] = {{"the air combat queue", &air_queue_open, -64.0f, true},
                {"the timed service", &service_open, 0.0f, true},
                {"the own objects", &objects_open, 592.0f, false}};
  for (const Panel& p : panels)
    for (int32_t flag : {0, 1}) {
      SCOPED_TRACE(std::string(p.name) + (flag ? ", the world flag raised" : ", away from a harbour"));
      game_state = WORLD, world_flag = flag, world_leave_confirm = 0;
      screen_frame();
      const float x = p.from_column ? wui_toolbar_column2_x(width()) + p.icon : width() - p.icon;
      screen_click(px(x + 28.0f), px(48.0f));
      ASSERT_EQ(*p.open, 1) << "opened by its icon";
      screen_frame();
      screen_key(VK_ESCAPE);
      EXPECT_EQ(*p.open, 0) << "Esc closes the panel";
      EXPECT_EQ(world_leave_confirm, 0) << "the leave question";
      EXPECT_EQ(game_state, WORLD) << "Esc left the world";
      EXPECT_EQ(net_state, NET_ONLINE);
      if (flag) continue;  // the next Esc would leave the world at once
      screen_key(VK_ESCAPE);
      EXPECT_EQ(world_leave_confirm, 1) << "the next Esc asks, as ever";
      world_leave_confirm = 0;
    }
}

// The airship base's "sell on the market" opens the market on the WORLD screen: it closed nothing,
// and with the contacts left open there the price could not be typed and Enter added a friend.
TEST_F(WorldClicks, TheBasesSellOnTheMarketOpensTheMarketAlone) {
  world_states::set_up_market();
  screen_frame();
  screen_key('F');
  ASSERT_EQ(wui_players_open, 1) << "F opens the contacts";
  wstr_copy(wui_players_nick, u"Quillon");
  screen_frame();
  screen_click(px(width() - 80.0f + 28.0f), px(48.0f));
  ASSERT_EQ(game_state, BASE) << "the base's icon";
  base_tab = BASE_TAB_WORKSHOP, base_workshop_tab = 5;
  base_stocks[0] = 12;
  recorded_frame();
  int32_t x = 0, y = 0;
  ASSERT_TRUE(text_middle(catalog_text[1747], &x, &y)) << "the stock's market button";
  screen_click(x, y);
  ASSERT_EQ(game_state, WORLD);
  EXPECT_EQ(wui_shop_open, 1) << "the market";
  EXPECT_EQ(wui_players_open, 0) << "the contacts";
  screen_frame();
  wui_shop_amount_focus = 1;
  screen_frame();
  Sent sent;
  for (const auto& k : sent_by([] { screen_type(u"9"); })) sent.push_back(k);
  for (const auto& k : sent_by([] { screen_key(VK_RETURN); })) sent.push_back(k);
  EXPECT_FALSE(among(sent, 40, 1)) << "Add friend";
}
