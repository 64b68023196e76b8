// The world's dialogs and panels as the player meets them, laid out at every shape of screen
// from 5:4 to 32:9 in both languages on the recording kit: each control takes its own click
// inside its panel and nothing lies under a panel drawn over it. The toolbar's panels (contacts,
// the group and its tabs, the market, the exchange, the row list), the event question, the joint
// events panel, the duel popups, the away summary and the admin list are drawn over the WORLD
// screen through the interface frame; the object, landmark and race dialogs at the bottom and
// the site, landmark and outpost panels of the right-hand column beside the open chat; the
// outposts page in the airship base.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/duel.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "race/course_support.h"
#include "race/race.h"
#include "race/race_world.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "sound/voice_lines.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "support/state_check.h"
#include "support/world_sim.h"
#include "support/world_states.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/advisor.h"
#include "worldui/chat.h"
#include "worldui/event_panel.h"
#include "worldui/group_state.h"
#include "worldui/outposts.h"
#include "worldui/poi_dialog.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/trade_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace world_dialogs_shape {

using world_states::alert_list_open;
using world_states::contact;
using world_states::k_nicks;
using world_states::put_name;
using world_states::put_nick;
using world_states::set_up_group;
using world_states::set_up_market;
using world_states::set_up_outposts;
using world_states::set_up_world;

// The first n of seven soldiers, with the roster's longest names in both languages (the heroes'
// and the long ones of the recruits), all ready to go.
void seven_long_names(int32_t n) {
  const int32_t slots[7] = {16, 23, 22, 18, 20, 12, 17};
  squad_count = n;
  for (int32_t i = 0; i < n; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_roster[i].name_index = slots[i];
    squad_roster[i].name = squad_name_table[slots[i]];
    squad_selected[i] = 1;
  }
}

// A small group of three led by the player, with a target to clear.
void small_group_of_three() {
  world_party_count = 3;
  for (int32_t i = 0; i < 3; i++) {
    std::memset(world_party[i], 0, WORLD_PARTY_MEMBER_BYTES);
    uint32_t id = i == 0 ? account_id : 500u + (uint32_t)i;
    std::memcpy(world_party[i], &id, 4);
    world_party[i][4] = (uint8_t)('A' + i);
    world_party[i][28] = 1, world_party[i][38] = 80;
  }
  small_group.leader = account_id, small_group.target_flag = 1;
}

// A small group of n (1..4) led by the player with no target: a row for each member but the
// player, and under the rows the line that says how to point the group at a cell.
void small_group_led_of(int32_t n) {
  small_group_of_three();
  world_party_count = n;
  for (int32_t i = 3; i < n; i++) {
    std::memcpy(world_party[i], world_party[2], WORLD_PARTY_MEMBER_BYTES);
    uint32_t id = 500u + (uint32_t)i;
    std::memcpy(world_party[i], &id, 4);
    world_party[i][4] = (uint8_t)('A' + i);
  }
  small_group.target_flag = 0;
}


// The window's press and release of the left button at the pixel, as the game takes them: the
// press picks what lies under the mouse and sets the click latch for the next frame.
void press(float px, float py) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = PLAT_EVENT_BUTTON_DOWN, e.button = PLAT_BUTTON_LEFT, e.x = (int32_t)px, e.y = (int32_t)py;
  app_wndproc(&e);
  e.kind = PLAT_EVENT_BUTTON_UP;
  app_wndproc(&e);
}

// One frame of the interface, its areas recorded afresh, with no click.
void recorded_frame() {
  ui_click_area_count = ui_click_text_count = 0;
  ui_click_recording = 1;
  ui_frame_and_event_panel();
  ui_click_recording = 0;
}

struct WorldDialogShapes : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ASSERT_TRUE(world_sim_reset(7));
    world_reveal_around();
    online_mode = 1;
    net_state = NET_ONLINE;
    net_test_capture = 1;
    account_id = 0x5150;
    wstr_copy(acct_nick, u"Aster");
    for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_test_capture = 0;
    chat_ready = chat_open = 0;
    world_substate = 0;
    wui_selected = 0;
  }
  // The frame of the WORLD screen with what `scene` opens, at every shape; the chat is there,
  // open where asked. The screen is reached when the function named `panel` drew its panel.
  void check(const std::string& what, const std::function<void()>& scene, const char* panel, int chat = 0) {
    check_click_areas_every_shape(what, [&] {
      game_state = WORLD;
      chat_ready = 1, chat_open = chat;
      scene();
      ui_frame_and_event_panel();
      return click_areas_recorded_panel(panel);
    });
  }
  static bool from_invitation(const UiClickArea& a) {
    return a.site.function && !std::strcmp(a.site.function, "invitation_drawn");
  }
  // The frame of the WORLD screen with an invitation over what `scene` opens, at every shape. The
  // invitation is drawn after the window and lies on top of it: what it covers of the window is
  // hidden under it on purpose, and the topmost takes the click there. So a fault between an area
  // of the window, laid out before the invitation, and one of the invitation's (where they meet,
  // under the invitation), or a text of the invitation drawn over a control of the window, is its
  // cover; every other fault counts. And at every point of the invitation's body the frame shows
  // the invitation on top: no control of the window under it takes a click there.
  void check_under_invitation(const std::string& what, const std::function<void()>& scene, const char* panel) {
    for_each_language_and_shape(what, [&](const char*, const ScreenShape& shape) {
      click_areas_begin();
      game_state = WORLD;
      chat_ready = 1, chat_open = 0;
      scene();
      ui_frame_and_event_panel();
      ui_click_recording = 0;
      if (!click_areas_recorded_panel(panel) || !click_areas_recorded_panel("invitation_drawn")) {
        ADD_FAILURE() << "the screen was not reached";
        return;
      }
      int32_t first = -1, last = -1;  // the invitation's areas: its panel first, its answers after
      for (int32_t i = 0; i < ui_click_area_count; i++)
        if (from_invitation(ui_click_areas[i])) first = first < 0 ? i : first, last = i;
      // Its texts, quoted as a fault quotes them: those drawn from its panel up to its last answer.
      std::set<std::string> texts;
      for (int32_t i = 0; i < ui_click_text_count; i++) {
        const UiClickText& t = ui_click_texts[i];
        if (t.areas <= first || t.areas > last + 1) continue;
        std::u16string text;
        for (int32_t k = 0; k < UI_CLICK_TEXT_UNITS && t.text[k]; k++) text.push_back(t.text[k]);
        texts.insert("\"" + test_utf8(text) + "\"");
      }
      // The record numbers of the areas a fault names ("control #12 (...").
      auto numbers = [](const std::string& line) {
        std::vector<int32_t> n;
        static const std::regex number("#([0-9]+) \\(");
        for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m) n.push_back(std::stoi((*m)[1]));
        return n;
      };
      auto cover = [&](const std::string& fault) {
        const size_t over = fault.find("\" is drawn over ");
        if (fault[0] == '"' && over != std::string::npos) {
          std::vector<int32_t> n = numbers(fault.substr(over));
          return n.size() == 1 && n[0] < first && texts.count(fault.substr(0, over + 1)) > 0;
        }
        std::vector<int32_t> n = numbers(fault);
        return n.size() == 2 && n[0] < first && n[1] >= first && n[1] <= last && from_invitation(ui_click_areas[n[1]]);
      };
      for (const std::string& f : click_area_faults(shape.w, shape.h))
        if (!cover(f)) ADD_FAILURE() << f;
      // What the player saw: the invitation on top all over its body.
      ui_click_frame_end();
      const UiClickArea body = ui_click_areas[first];
      int32_t points = 0;
      std::string under;
      for (float y = body.y + 1.0f; y < body.y + body.h; y += body.h / 9.0f)
        for (float x = body.x + 1.0f; x < body.x + body.w; x += body.w / 13.0f) {
          mouse_x = (int32_t)x, mouse_y = (int32_t)y;
          const UiClickArea* top = ui_pointer_top();
          points++;
          if ((!top || !from_invitation(*top)) && under.empty())
            under = std::to_string((int32_t)x) + ", " + std::to_string((int32_t)y) + ": " +
                    (top && top->site.function ? top->site.function : "nothing");
        }
      EXPECT_TRUE(under.empty()) << "of " << points << " points of the invitation's body, one shows another area on top: " << under;
      mouse_x = mouse_y = -10000;
    });
    ui_click_areas_reset();
  }
};

// ---- the toolbar's panels and the modal ones ----

TEST_F(WorldDialogShapes, ContactsGroupMarketExchangeAndRowList) {
  for (int i = 0; i < 12; i++) contact(0, 11 + i, k_nicks[i], i % 3);
  contact(1, 40, u"Fitch", 1);
  contact(2, 41, u"Grell", 1);
  for (int tab = 0; tab < 3; tab++)
    check("contacts, tab " + std::to_string(tab), [&] { wui_players_open = 1, wui_players_tab = tab; },
          "wui_players_panel");
  wui_players_open = 0;

  set_up_group(false);
  check("the group's founding view", [] { wui_group_open = 1; }, "wui_group_panel");
  // The schedule's nine sites below the window's lines reach past the panel's usual bottom.
  set_up_group(true);
  for (int tab = 0; tab < 5; tab++)
    check("the group, tab " + std::to_string(tab), [&] { wui_group_open = 1, wui_group_tab = tab; },
          "wui_group_panel");
  wui_group_open = 0;

  // The sell tab's price steps inside the pane, with goods chosen.
  set_up_market();
  for (int tab = 0; tab < 3; tab++)
    check("the market, tab " + std::to_string(tab), [&] {
      wui_shop_open = 1, wui_shop_tab = tab, wui_shop_context = tab == 1 ? 2 : -1;
      wui_shop_next_request = game_time + 100.0f;
    }, "wui_shop_panel");
  wui_shop_open = 0;

  net_exchange = NetExchange{};
  net_exchange.active = 1;
  put_name(net_exchange.nick, u"Gull");
  check("the exchange", [] {}, "panel");
  net_exchange = NetExchange{};

  // Eight rows: the panel rises to end above the screen's bottom.
  net_row_list.shown = 1;
  net_row_list.count = ROW_LIST_MAX;
  for (int i = 0; i < ROW_LIST_MAX; i++) net_row_list.kinds[i] = (uint8_t)(i % 7), net_row_list.values[i] = (uint16_t)(50 * i);
  check("the row list", [] { wui_list70_open = 1; }, "wui_row_list_panel");
  wui_list70_open = 0;
}

// The states of the WORLD screen that can show together, each pair at every shape: a cell chosen
// in the right-hand column (a site of the server's list, whose panel reaches down past y 400, and
// an outpost) with the small group's box, which stood at y 400 under the cell panel, and with a
// group of four and the alert list open under the cell panel, with the server's alerts and sites
// (the box went on under the report button over the world option and Boost buttons at the bottom
// right, and below the screen's edge, and the radio operator's message over the box); the
// dialogs between the chat and the column and the events list with an invitation, which on a 5:4
// screen reached over the list's top and the column's edge; the race panel with the panels under
// the toolbar's icons, which it met on a 4:3 or 5:4 screen; the leave confirmation, the server's
// question and the contact list with the group's box and an invitation; and the radio operator's
// message in the bottom right with the box below a tall column.
TEST_F(WorldDialogShapes, StatesThatShowTogether) {
  set_up_world();
  set_up_outposts();
  for (int i = 0; i < 4; i++) contact(0, 11 + i, k_nicks[i], 1);
  race_world_reset();
  const RaceStartCell start = k_race_long_river;
  race_test_world(start.world);
  data_rules[1471] = 1;
  data_rules[2874] = 1;
  service_known = 1;
  // Opened once: the track it makes does not depend on the shape.
  race_open_panel_at(start.x, start.y);
  race_lobby_ready = 1, race_lobby_count = 3;
  world_substate = 0;
  auto race = [] { world_substate = 12; };
  auto select = [](int32_t x, int32_t y) { wui_selected = 1, wui_selected_x = x, wui_selected_y = y; };
  auto dialog = [&](int32_t sub, int32_t x, int32_t y) {
    select(x, y);
    world_substate = sub, world_target_x = x, world_target_y = y;
  };
  auto invitation = [] { net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f}; };
  auto radio = [] {
    wui_radio_show_text(u"Landing field found. Fly there and see who holds it.");
    voice_radio_last_event = 19;
    voice_radio_last_time = game_time - 3.0f;
    voice_radio_values[0] = 3, voice_radio_values[1] = -2, voice_radio_values[2] = 1;
  };
  struct Pair {
    const char* name;
    std::function<void()> scene;
    const char* panel;  // what the scene draws
    int chat;
  } pairs[] = {
      {"a server's site chosen, the small group", [&] { select(6, -3), small_group_of_three(); }, "wui_site_dialog", 0},
      {"a server's site chosen, the small group, the radio's message", [&] { select(6, -3), small_group_of_three(), radio(); },
       "wui_site_dialog", 1},
      {"an outpost chosen, the small group", [&] { select(-6, 5), small_group_of_three(); }, "own_panel", 0},
      {"the small group, the chat open", [&] { small_group_of_three(); }, "wui_small_group_box", 1},
      {"an invitation", invitation, "invitation_drawn", 0},
      {"a site's dialog, an invitation", [&] { dialog(1, 6, -3), invitation(); }, "wui_object_dialog", 1},
      {"an event's dialog, an invitation", [&] { dialog(6, -3, 5), invitation(); }, "wui_object_dialog", 0},
      {"an outpost chosen, an invitation", [&] { select(-6, 5), invitation(); }, "own_panel", 0},
      {"the landmark's dialog, an invitation", [&] {
         dialog(10, 3, -2);
         wui_poi_dialog_index = 0, poi_page = 0;
         invitation();
       }, "wui_poi_dialog", 1},
      {"the race panel, an invitation", [&] {
         race();
         invitation();
       }, "race_panel", 1},
      {"the race panel, the queue", [&] { race(), air_queue_open = 1; }, "race_panel", 0},
      {"the race panel, the service", [&] { race(), service_open = 1; }, "race_panel", 0},
      {"the leave confirmation, the small group, an invitation", [&] {
         world_leave_confirm = 1;
         small_group_of_three();
         invitation();
       }, "leave_dialog", 0},
      {"the server's question, an invitation", [&] {
         WorldEventPrompt& p = world_event_prompt;
         p = WorldEventPrompt{};
         p.active = 1, p.kind = 1, p.default_option = 1, p.duration = 20, p.start_time = game_time;
         invitation();
       }, "wui_event_popup", 0},
      {"the contact list, the small group", [&] { wui_players_open = 1, small_group_of_three(); }, "wui_players_panel", 0},
      {"a server's site chosen, a group of four, the alert list open with four alerts", [&] {
         select(6, -3), small_group_led_of(4), alert_list_open(4, 0);
       }, "wui_small_group_box", 0},
      {"a server's site chosen, a group of four, the alert list open with alerts and sites", [&] {
         select(6, -3), small_group_led_of(4), alert_list_open(4, 10);
       }, "wui_small_group_box", 0},
      {"a server's site chosen, a group of two, the alert list open with sites, the radio's message", [&] {
         select(6, -3), small_group_led_of(2), alert_list_open(0, 10), radio();
       }, "wui_small_group_box", 1},
      {"an outpost chosen, a group of four, the alert list open with alerts and sites", [&] {
         select(-6, 5), small_group_led_of(4), alert_list_open(4, 10);
       }, "wui_small_group_box", 0},
  };
  world_boost_allowed = 1;  // the Boost button beside the world option
  for (const Pair& p : pairs) {
    check(p.name, [&] {
      wui_selected = 0, world_substate = 0, air_queue_open = service_open = 0;
      p.scene();
    }, p.panel, p.chat);
    wui_selected = 0, world_substate = 0, air_queue_open = service_open = 0, world_leave_confirm = 0;
    world_party_count = 0, net_invitation.deadline = 0.0f, voice_radio_last_event = -1, wui_players_open = 0;
    world_event_prompt = WorldEventPrompt{};
    server_site_count = 1, server_pending_item_count = 0, alerts_open = 0;
  }
  world_boost_allowed = 0;

  // Each pair at each named shape, played: a click on a point of every panel and control seen on
  // top goes to it and to nothing under it, each click from the state set up anew.
  const StateScreen screen = world_states::screen(true);
  const int32_t lobby_length = race_lobby_length;  // the start's course, made once above
  int32_t clicks = 0;
  for (const Pair& p : pairs)
    for (const ScreenShape& shape : k_screen_shapes)
      clicks += state_check_every_top(screen, std::string(p.name) + ", " + shape.name, [&] {
        if (!world_states::online_world(start.world)) return false;  // the race's world from the start
        set_up_outposts();
        for (int i = 0; i < 4; i++) contact(0, 11 + i, k_nicks[i], 1);
        race_world_reset();
        data_rules[1471] = 1;
        service_known = 1;
        race_lobby_cell_x = start.x, race_lobby_cell_y = start.y, race_lobby_length = lobby_length;
        race_lobby_ready = 1, race_lobby_count = 3;
        world_boost_allowed = 1;
        chat_ready = 1, chat_open = p.chat;
        p.scene();
        return true;
      }, shape);
  EXPECT_GT(clicks, 19 * 6 * 10) << "points seen on top";
}

// On a 5:4 screen the goal panel's own row puts the invitation beside the events list's top, and
// the list, drawn after it, covered the left end of its Accept button: a click on the list's
// panel there accepted the invitation. Now the invitation narrows to the room between the list
// and the right-hand column, and no point of the list's panel answers it.
TEST_F(WorldDialogShapes, OnA5To4ScreenTheListsPanelAnswersNoInvitation) {
  set_up_world();
  test_load_content_language("en");
  click_areas_real_font();
  ui_fake_install();
  click_areas_set_shape({1280, 1024, "1280x1024"});
  game_state = WORLD;
  net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f};
  click_areas_begin();
  recorded_frame();
  const std::vector<UiClickArea> list = click_areas_recorded_from("events_list");
  ASSERT_FALSE(list.empty());
  const UiClickArea panel = list[0];
  int32_t points = 0, answered = 0;
  for (float y = panel.y + 2.0f; y < panel.y + 30.0f; y += 4.0f)
    for (float x = panel.x + panel.w - 40.0f; x < panel.x + panel.w; x += 4.0f) {
      net_invitation.deadline = game_time + 20.0f;
      net_test_sent_count = 0;
      mouse_x = (int32_t)x, mouse_y = (int32_t)y;
      input_pick();
      input_click = 1;
      ui_frame_and_event_panel();
      points++;
      answered += net_test_sent_count > 0 || net_invitation.deadline <= game_time;
    }
  EXPECT_EQ(answered, 0) << "of " << points << " points at the right end of the list's top";
  mouse_x = mouse_y = -10000;
  net_invitation.deadline = 0.0f;
  ui_backend = &ui_backend_gl;
}

// An invitation from another player that comes while a window of the toolbar is open stands
// over the window: its body is the invitation's, and no control of the window under it takes a
// click there. Drawn after the window, it lies on top of it, so what it hides of the window is its
// cover, not a fault of either layout; the faults of each stay faults.
TEST_F(WorldDialogShapes, AnInvitationOverEachWindowOfTheToolbar) {
  for (int i = 0; i < 12; i++) contact(0, 11 + i, k_nicks[i], i % 3);
  contact(1, 40, u"Fitch", 1);
  set_up_market();
  net_row_list.shown = 1;
  net_row_list.count = ROW_LIST_MAX;
  for (int i = 0; i < ROW_LIST_MAX; i++) net_row_list.kinds[i] = (uint8_t)(i % 7), net_row_list.values[i] = (uint16_t)(50 * i);
  auto invitation = [] { net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f}; };
  for (int tab = 0; tab < 3; tab++)
    check_under_invitation("contacts, tab " + std::to_string(tab) + ", an invitation", [&] {
      wui_players_open = 1, wui_players_tab = tab;
      invitation();
    }, "invitation_drawn");
  wui_players_open = 0;
  set_up_group(true);
  for (int tab = 0; tab < 5; tab++)
    check_under_invitation("the group, tab " + std::to_string(tab) + ", an invitation", [&] {
      wui_group_open = 1, wui_group_tab = tab;
      invitation();
    }, "invitation_drawn");
  wui_group_open = 0;
  for (int tab = 0; tab < 3; tab++)
    check_under_invitation("the market, tab " + std::to_string(tab) + ", an invitation", [&] {
      wui_shop_open = 1, wui_shop_tab = tab, wui_shop_context = tab == 1 ? 2 : -1;
      wui_shop_next_request = game_time + 100.0f;
      invitation();
    }, "invitation_drawn");
  wui_shop_open = 0;
  check_under_invitation("the row list, an invitation", [&] { wui_list70_open = 1, invitation(); }, "invitation_drawn");
  wui_list70_open = 0;
  net_exchange = NetExchange{};
  net_exchange.active = 1;
  put_name(net_exchange.nick, u"Gull");
  check_under_invitation("the exchange, an invitation", invitation, "invitation_drawn");
  net_exchange = NetExchange{};
  check_under_invitation("the air encounter, an invitation", [&] { air_enc_active = 1, invitation(); }, "invitation_drawn");
  air_enc_active = 0;
  check_under_invitation("the engagement choice, an invitation", [&] { wui_engage_pending = 1, wui_engage_variant = 1, invitation(); },
        "invitation_drawn");
  wui_engage_pending = 0;
  net_invitation.deadline = 0.0f;
}

// A click on an invitation's body off its two answers, over an open window of the toolbar, through
// the pick between frames: the invitation was drawn, then the window took the click left over, then
// the invitation was drawn again on top, so at 1024 x 768 one point in seven of the body pressed the
// contact list under it ("Add friend" for the nick typed in its field, "Block player", a friend's
// "Message", which closed the window and opened a chat, "Invite", its tabs), and the group's, the
// market's and the exchange's controls likewise. Now the body is the invitation's: no point of it
// presses anything, sends anything or changes the window, at the contact list's four shapes and in
// the others at 1024 x 768.
TEST_F(WorldDialogShapes, AClickOnAnInvitationsBodyPressesNothingUnderIt) {
  for (int i = 0; i < 12; i++) contact(0, 11 + i, k_nicks[i], 1);
  contact(1, 40, u"Fitch", 1);
  contact(2, 41, u"Grell", 1);
  set_up_market();
  set_up_group(true);
  test_load_content_language("en");
  click_areas_real_font();
  struct Window {
    const char* name;
    std::function<void()> open;
    bool every_shape;
  } windows[] = {
      {"the contact list, friends", [] { wui_players_open = 1, wui_players_tab = 0; }, true},
      {"the contact list, requests", [] { wui_players_open = 1, wui_players_tab = 1; }, false},
      {"the group", [] { wui_group_open = 1, wui_group_tab = 0; }, false},
      {"the group's treasury", [] { wui_group_open = 1, wui_group_tab = 1; }, false},
      {"the market", [] { wui_shop_open = 1, wui_shop_tab = 0, wui_shop_next_request = game_time + 100.0f; }, false},
      {"the exchange", [] {
         net_exchange = NetExchange{};
         net_exchange.active = 1;
         put_name(net_exchange.nick, u"Gull");
       }, false},
  };
  // What a press changes: a message sent, a window opened or closed, a tab, a page, a field's
  // focus or text, the chat, an offer of the exchange.
  auto state = [] {
    std::vector<int32_t> v = {net_test_sent_count, wui_players_open, wui_players_tab, wui_players_page,
                              wui_players_focus, (int32_t)wui_players_armed, wui_group_open, wui_group_tab,
                              wui_group_focus, wui_shop_open, wui_shop_tab, wui_shop_filter, wui_shop_page,
                              wui_shop_count, wui_shop_amount_focus, wui_list70_open, net_exchange.active,
                              net_exchange.own_confirmed, chat_open, chat_tab, chat_reply_nick[0]};
    for (int32_t k = 0; k < 6; k++) v.push_back(net_exchange.own_offer[k]);
    for (int32_t k = 0; k < 12; k++) v.push_back(net_exchange.own_goods[k]);
    for (int32_t k = 0; k < 8; k++) v.push_back(net_exchange.own_stock[k]);
    return v;
  };
  const ScreenShape shapes[] = {{1024, 768, "1024x768"}, {1280, 1024, "1280x1024"}, {1920, 1080, "1920x1080"},
                                {2560, 1080, "2560x1080"}};
  for (const ScreenShape& shape : shapes)
    for (const Window& w : windows) {
      if (!w.every_shape && shape.w != 1024) continue;
      SCOPED_TRACE(std::string(shape.name) + ", " + w.name);
      ui_fake_install();
      click_areas_set_shape(shape);
      game_state = WORLD;
      chat_ready = 1;
      // Each point from the same start: the window open, a nick typed in the contact list's field.
      auto start = [&] {
        wui_players_open = wui_group_open = wui_shop_open = wui_list70_open = 0;
        wui_players_page = wui_players_focus = 0, wui_players_armed = 0;
        wstr_copy(wui_players_nick, u"Hobb");
        wui_group_focus = 0, wui_shop_filter = SHOP_FILTER_ALL, wui_shop_page = 0, wui_shop_count = 1;
        wui_shop_amount_focus = 0;
        net_exchange = NetExchange{};
        chat_open = chat_tab = 0, chat_reply_nick[0] = 0;
        w.open();
        net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f};
        net_test_sent_count = 0;
      };
      start();
      click_areas_begin();
      ui_frame_and_event_panel();
      ui_click_recording = 0;
      ASSERT_TRUE(click_areas_recorded_panel("invitation_drawn"));
      const std::vector<UiClickArea> answers = click_areas_recorded_from("invitation_drawn");
      const std::vector<int32_t> before = state();
      const float s = ui_scale;
      const WuiInvitationPlace body = wui_invitation_place;
      int32_t points = 0, pressed = 0;
      std::string first;
      for (float y = body.y + 3.0f; y < body.y + body.h; y += 12.0f)
        for (float x = body.x + 3.0f; x < body.x + body.w; x += 29.0f) {
          const int32_t px = (int32_t)(x * s), py = (int32_t)(y * s);
          bool on_answer = false;
          for (const UiClickArea& a : answers)
            on_answer = on_answer || (a.kind == UI_CLICK_CONTROL && a.x - 1.0f <= px && px < a.x + a.w + 1.0f &&
                                      a.y - 1.0f <= py && py < a.y + a.h + 1.0f);
          if (on_answer) continue;
          start();
          mouse_x = px, mouse_y = py;
          input_pick();
          input_click = 1;
          ui_frame_and_event_panel();
          points++;
          if (state() != before || net_invitation.deadline <= game_time) {
            if (!pressed++) first = "(" + std::to_string((int)x) + ", " + std::to_string((int)y) + ")";
          }
        }
      EXPECT_GT(points, 60);
      EXPECT_EQ(pressed, 0) << "of " << points << " points on the invitation's body, the first at " << first
                            << " units";
      mouse_x = mouse_y = -10000;
    }
  wui_players_open = wui_group_open = wui_shop_open = 0;
  wui_players_nick[0] = 0;
  net_exchange = NetExchange{};
  net_invitation.deadline = 0.0f;
}


// The small group's box stood in the right-hand column at y 400, drawn before the column, and the
// cell panel of the selected or hovered cell, drawn after it from y 92, covered it: a click on the
// cell panel there pressed the box's buttons under it (leave the group, remove a member, hand over
// the lead, clear the target). Now the box stands below the column where the column reaches down
// past its place: no point of the box's own place on the cell panel presses anything, and the
// box's buttons take their clicks where they show. Leading a group of up to four with the alert list
// open under the cell panel, the box went on under the report button over the world option and
// Boost buttons at the bottom right (a click on either left the group or handed the lead over) and
// below the screen's edge: it stands whole on the screen above both, for every length of the list,
// and the two buttons and the box's leave button each take their own click.
TEST_F(WorldDialogShapes, TheSmallGroupsBoxStandsBelowTheCellPanel) {
  set_up_world();
  small_group_of_three();
  game_state = WORLD;
  test_load_content_language("en");
  click_areas_real_font();
  for (const ScreenShape& shape : {ScreenShape{1024, 768, "1024x768"}, ScreenShape{1920, 1080, "1920x1080"}}) {
    SCOPED_TRACE(shape.name);
    ui_fake_install();
    click_areas_set_shape(shape);
    click_areas_begin();
    wui_selected = 1, wui_selected_x = 6, wui_selected_y = -3;  // the server's site, its tall panel
    recorded_frame();
    recorded_frame();
    const float s = ui_scale, W = (float)screen_w / s;
    std::vector<UiClickArea> others;  // the controls of the column, which send on their own
    const UiClickArea* panel = nullptr;
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      // The column's cell panel: the panel at its top.
      if (a.kind == UI_CLICK_PANEL && std::fabs(a.x - (W - 420.0f) * s) < 0.5f && std::fabs(a.y - 92.0f * s) < 0.5f)
        panel = &a;
      if (a.kind == UI_CLICK_CONTROL && a.site.function && std::strcmp(a.site.function, "wui_small_group_box")) others.push_back(a);
    }
    ASSERT_NE(panel, nullptr) << "the cell panel in the column";
    ASSERT_GT(panel->y + panel->h, 500.0f * s) << "the cell panel reaches past the box's own place";
    int32_t points = 0, pressed = 0;
    for (float y = 402.0f; y < 400.0f + 34.0f + 2.0f * 54.0f; y += 10.0f)
      for (float x = W - 418.0f; x < W - 24.0f; x += 13.0f) {
        const float px = x * s, py = y * s;
        bool on_control = false;
        for (const UiClickArea& a : others)
          on_control = on_control || (a.x - 1.0f <= px && px < a.x + a.w + 1.0f && a.y - 1.0f <= py && py < a.y + a.h + 1.0f);
        if (on_control || !(panel->y <= py && py < panel->y + panel->h)) continue;
        points++;
        net_test_sent_count = 0;
        mouse_x = (int32_t)px, mouse_y = (int32_t)py;
        input_pick();
        input_click = 1;
        ui_frame_and_event_panel();
        pressed += net_test_sent_count > 0;
        mouse_x = mouse_y = -10000;
      }
    EXPECT_GT(points, 100);
    EXPECT_EQ(pressed, 0) << "of " << points << " points of the cell panel over the box's own place";
    // The box's leave button below the column.
    recorded_frame();
    const std::vector<UiClickArea> box = click_areas_recorded_from("wui_small_group_box");
    ASSERT_GE(box.size(), 2u);
    EXPECT_GE(box[0].y, panel->y + panel->h) << "the box below the cell panel";
    const UiClickArea& leave = box[1];
    net_test_sent_count = 0;
    mouse_x = (int32_t)(leave.x + leave.w / 2.0f), mouse_y = (int32_t)(leave.y + leave.h / 2.0f);
    input_pick();
    input_click = 1;
    ui_frame_and_event_panel();
    EXPECT_EQ(net_test_sent_count, 1);
    EXPECT_EQ(net_test_sent[2], 44) << "the small group's command";
    EXPECT_EQ(net_test_sent[3], 4) << "leave";
    mouse_x = mouse_y = -10000;
  }

  world_boost_allowed = 1;
  const std::u16string ask_target = catalog_text[1692];
  // A click at the middle of an area (pixels) through the window's input, then the frame; the
  // messages it sent.
  auto click = [](const UiClickArea& a) {
    net_test_sent_count = 0;
    press(a.x + a.w / 2.0f, a.y + a.h / 2.0f);
    ui_frame_and_event_panel();
    mouse_x = mouse_y = -10000;
    return net_test_sent_count;
  };
  struct List {
    int32_t alerts, sites;
  };
  for (const ScreenShape& shape : {ScreenShape{1024, 768, "1024x768"}, ScreenShape{1280, 1024, "1280x1024"},
                                   ScreenShape{1920, 1080, "1920x1080"}})
    for (int32_t members = 1; members <= 4; members++)
      for (const List& list : {List{4, 0}, List{4, 10}, List{0, 10}, List{1, 2}}) {
        SCOPED_TRACE(std::string(shape.name) + ", a group of " + std::to_string(members) + ", " +
                     std::to_string(list.alerts) + " alerts and " + std::to_string(list.sites) + " sites");
        ui_fake_install();
        click_areas_set_shape(shape);
        click_areas_begin();
        small_group_led_of(members);
        alert_list_open(list.alerts, list.sites);
        wui_selected = 1, wui_selected_x = 6, wui_selected_y = -3;
        recorded_frame();
        recorded_frame();
        const float s = ui_scale, H = (float)screen_h;
        const std::vector<UiClickArea> box = click_areas_recorded_from("wui_small_group_box");
        const std::vector<UiClickArea> option = click_areas_recorded_from("wui_world_option_button");
        const std::vector<UiClickArea> boost = click_areas_recorded_from("wui_boost_button");
        const std::vector<UiClickArea> cell = click_areas_recorded_from("wui_site_dialog");
        ASSERT_FALSE(box.empty());
        ASSERT_EQ(option.size(), 1u);
        ASSERT_EQ(boost.size(), 1u);
        ASSERT_FALSE(cell.empty());
        // The line under the rows, the box's lowest part, with its glyphs' feet.
        float lowest = 0.0f;
        for (int32_t i = 0; i < ui_click_text_count; i++)
          if (std::u16string(ui_click_texts[i].text) == ask_target.substr(0, UI_CLICK_TEXT_UNITS - 1))
            lowest = ui_click_texts[i].ink_bottom;
        ASSERT_GT(lowest, 0.0f) << "the line under the rows";
        for (const UiClickArea& a : box) {
          EXPECT_GE(a.y, cell[0].y + cell[0].h) << "under the cell panel";
          lowest = std::fmax(lowest, a.y + a.h);
          for (const UiClickArea& b : {option[0], boost[0]})
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                << "the box at " << a.y / s << " units over a button at the bottom right";
        }
        EXPECT_LE(lowest, H) << "on the screen";
        EXPECT_LE(lowest, std::fmin(option[0].y, boost[0].y)) << "above the world option and Boost buttons";
        const int32_t option_was = cfg_world_option, boost_was = world_boost_on;
        EXPECT_EQ(click(option[0]), 0) << "the world option's click sends nothing";
        EXPECT_NE(cfg_world_option, option_was) << "the world option took its click";
        EXPECT_EQ(click(boost[0]), 0) << "Boost's click sends nothing";
        EXPECT_NE(world_boost_on, boost_was) << "Boost took its click";
        recorded_frame();
        const std::vector<UiClickArea> again = click_areas_recorded_from("wui_small_group_box");
        ASSERT_GE(again.size(), 2u);
        EXPECT_EQ(click(again[1]), 1) << "the box's leave button";
        EXPECT_EQ(net_test_sent[2], 44);
        EXPECT_EQ(net_test_sent[3], 4);
        cfg_world_option = option_was, world_boost_on = boost_was;
      }
  ui_backend = &ui_backend_gl;
  world_party_count = 0, wui_selected = 0, world_boost_allowed = 0;
  server_site_count = 1, server_pending_item_count = 0, alerts_open = 0;
}

// On a 4:3 or 5:4 screen the race panel between the chat and the right-hand column reaches up to the
// air combat queue's and the timed service's panels under the toolbar's icons: opened over the
// queue, its top stood over the queue's second way to join, which took the click on the race
// panel's title. Now of the two the one opened last closes the other where they meet: the race
// panel opened over an open panel closes it, and a panel opened by its icon over the race panel
// closes the race panel. Each pair is laid out at every shape.
TEST_F(WorldDialogShapes, TheRacePanelAndAToolbarPanelCloseEachOther) {
  race_world_reset();
  const RaceStartCell start = k_race_long_river;
  race_test_world(start.world);
  data_rules[2874] = 1;  // the queue's icon
  service_known = 1;
  test_load_content_language("en");
  click_areas_real_font();
  struct Panel {
    const char* name;
    int32_t* open;
    float icon_from_column2;  // the icon's x from the toolbar's second column
  } panels[] = {{"the queue", &air_queue_open, -64.0f}, {"the service", &service_open, 0.0f}};
  auto frame = [] {
    game_time += 0.05f;
    ui_frame_and_event_panel();
  };
  auto click = [&](float px, float py) {
    mouse_x = (int32_t)px, mouse_y = (int32_t)py;
    input_pick();
    input_click = 1;
    frame();
    mouse_x = mouse_y = -10000;
    frame();
  };
  auto click_icon = [&](const Panel& p) {
    const float W = (float)screen_w / ui_scale;
    click((wui_toolbar_column2_x(W) + p.icon_from_column2 + 28.0f) * ui_scale, 48.0f * ui_scale);
  };
  for (const ScreenShape& shape : {ScreenShape{1024, 768, "1024x768"}, ScreenShape{1280, 1024, "1280x1024"}})
    for (const Panel& p : panels) {
      SCOPED_TRACE(std::string(shape.name) + ", " + p.name);
      ui_fake_install();
      click_areas_set_shape(shape);
      game_state = WORLD;
      air_queue_open = service_open = objects_open = 0, world_substate = 0;
      frame();
      click_icon(p);
      ASSERT_EQ(*p.open, 1) << "opened by its icon";
      race_open_panel_at(start.x, start.y);
      frame();
      float box[4];
      ASSERT_TRUE(race_panel_box((float)screen_w / ui_scale, box));
      EXPECT_EQ(*p.open, 0) << "the race panel opened over it closes it";
      // The race panel's top, where the panel stood over it.
      net_test_sent_count = 0;
      click((box[0] + box[2]) / 2.0f * ui_scale, (box[1] + 6.0f) * ui_scale);
      EXPECT_EQ(net_test_sent_count, 0) << "a click on the race panel's title";
      EXPECT_EQ(world_substate, 12);
      click_icon(p);
      EXPECT_EQ(*p.open, 1) << "opened by its icon over the race panel";
      EXPECT_EQ(world_substate, 0) << "the race panel it meets closes";
    }
  // The race icon's trip reaches its start with the queue's panel open: the race panel opens in
  // the middle of that frame, after the toolbar's step, and the queue, drawn after it, closed it
  // as the older of the two, clearing the trip's target: the airship had flown to the start for
  // nothing. The panel opened in the frame counts as the newest at once.
  ASSERT_TRUE(race_find_start_near_ship());
  const int32_t sx = race_near_start_x, sy = race_near_start_y;
  profile_words[PROFILE_AIRSHIP] = 6 << 8 | 1 << 6;  // an airship no ambush stops on its way
  for (const ScreenShape& shape : {ScreenShape{1024, 768, "1024x768"}, ScreenShape{1280, 1024, "1280x1024"}}) {
    SCOPED_TRACE(std::string(shape.name) + ", the trip to the start");
    ui_fake_install();
    click_areas_set_shape(shape);
    game_state = WORLD;
    air_queue_open = service_open = objects_open = 0, world_substate = 0;
    ship_cell_x = ship_cell_y = 0, ship_offset_x = ship_offset_y = 0.0f, ship_dest_set = 0;
    frame();
    click_icon(panels[0]);
    ASSERT_EQ(air_queue_open, 1) << "opened by its icon";
    const float W = (float)screen_w / ui_scale;
    press((W - 656.0f + 28.0f) * ui_scale, 48.0f * ui_scale);
    frame();
    mouse_x = mouse_y = -10000;
    ASSERT_EQ(race_travel_target_set, 1) << "the race icon's trip";
    ASSERT_EQ(air_queue_open, 1);
    for (int32_t i = 0; i < 2000 && world_substate != 12 && race_travel_target_set; i++) {
      world_fuel = world_fuel_capacity();  // the tank kept full for the whole trip
      world_sim_frames(1, 0.05f);
      frame();
    }
    EXPECT_EQ(ship_cell_x, sx);
    EXPECT_EQ(ship_cell_y, sy);
    EXPECT_EQ(world_substate, 12) << "the start's race panel opened on arrival";
    EXPECT_EQ(race_lobby_cell_x, sx);
    EXPECT_EQ(race_lobby_cell_y, sy);
    EXPECT_EQ(air_queue_open, 0) << "the queue's panel it meets closes";
    click_areas_begin();
    recorded_frame();
    EXPECT_TRUE(click_areas_recorded_panel("race_panel")) << "the race panel shows";
    EXPECT_EQ(world_substate, 12);
  }
  air_queue_open = service_open = 0, world_substate = 0;
  ui_backend = &ui_backend_gl;
}

TEST_F(WorldDialogShapes, EventQuestionJointEventsDuelsAwaySummaryAndAdminList) {
  for (int kind : {1, 3}) {
    WorldEventPrompt& p = world_event_prompt;
    p = WorldEventPrompt{};
    p.active = 1, p.kind = kind, p.default_option = 1, p.duration = 20, p.start_time = game_time;
    p.value1 = 4, p.value2 = 9;
    check("the event question, kind " + std::to_string(kind), [] {}, "wui_event_popup");
  }
  world_event_prompt = WorldEventPrompt{};

  // The joint events panel is drawn over the interface, which gets no click while it shows.
  data_rules[1186] = 5;
  coop_event_count = 12;
  for (int i = 0; i < 12; i++) {
    CoopEventRow& r = coop_events[i];
    r = CoopEventRow{};
    r.x = 10 + i, r.y = -i, r.difficulty = (uint8_t)(1 + i % 4), r.count = (uint8_t)(i % 5);
    for (int k = 0; k < r.count; k++) put_name(r.nicks[k], k_nicks[k]);
  }
  put_name(coop_events[2].nicks[0], acct_nick);
  coop_event_own = 2;
  coop_events[2].count = 3;
  coop_called_event = CoopCalledEvent{};
  auto events_tab = [](int tab) {
    return [tab] {
      wui_event_panel_open = 1, wui_event_tab = tab;
      net_event_request_time = game_time;
    };
  };
  check("the joint events", events_tab(0), "wui_event_panel");
  coop_called_event.count = 3, coop_called_event.difficulty = 2, coop_called_event.x = 5, coop_called_event.y = 6;
  coop_called_event.end_time = game_time + 100.0f;
  for (int k = 0; k < 3; k++) put_name(coop_called_event.nicks[k], k_nicks[k]);
  check("the joint events with the called one", events_tab(0), "wui_event_panel");
  event_leaderboard = EventLeaderboard{};
  event_leaderboard.count = EVENT_LEADERS_MAX;
  for (int i = 0; i < EVENT_LEADERS_MAX; i++) put_name(event_leaderboard.nicks[i], k_nicks[i]), event_leaderboard.scores[i] = (uint8_t)(90 - i);
  event_leaderboard.rank = 14;
  check("the joint events' leaderboard", events_tab(1), "wui_event_panel");
  wui_event_panel_open = 0;

  uint8_t nick[24] = {};
  put_nick(nick, u"Brakka");
  check("a duel call", [&] { wui_duel_call_set(1, 77, nick); }, "wui_duel_call_popup");
  wui_duel_call_id = 0;
  check("an agreed duel", [] { duel_invite_time = 10.0f, put_name(duel_invite_nick, u"Brakka"); }, "start_popup");
  duel_invite_time = 0.0f;
  check("a challenge waiting", [] { duel_challenge_state = 1, duel_wait_time = 12.0f; }, "waiting_box");
  duel_challenge_state = 0;

  // The away summary takes every click over the world screen, which gets none.
  NetList170& l = net_list170;
  l = NetList170{};
  l.value = 3725;
  for (int k = 0; k < 7; k++) msg_put_u32(l.bytes + 4 * k, (uint32_t)(k % 2 ? -40 * k : 120 * k + 5));
  l.count = 8;
  for (int i = 0; i < 8; i++) l.entries[i] = List170Entry{(uint8_t)(1 + 2 * i), 3, (uint8_t)(i % 2), 40, (uint32_t)(3 * i), (uint32_t)(-2 * i), {}};
  check("the away summary", [] { wui_events_summary_open = 1; }, "wui_events_summary");
  // A lost connection while the summary shows: the failure dialog is modal and takes every click,
  // where the summary was drawn over it and took the click on its Quit button (a click beside the
  // summary closes the summary). The summary waits behind it.
  net_status_text = u"The connection to the server was lost";
  check("the failure dialog over the away summary", [] { wui_events_summary_open = 1, net_fail_modal = 1; },
        "ui_failure_dialog");
  for_each_language_and_shape("the failure dialog over the away summary", [&](const char*, const ScreenShape&) {
    game_state = WORLD, wui_events_summary_open = 1, net_fail_modal = 1, app_quit = 0;
    click_areas_begin();
    ui_frame_and_event_panel();
    ui_click_recording = 0;
    const std::vector<UiClickArea> quit = click_areas_recorded_from("ui_failure_dialog");
    ASSERT_EQ(quit.size(), 2u) << "the dialog's panel and its Quit button";
    mouse_x = (int32_t)(quit[1].x + quit[1].w / 2.0f), mouse_y = (int32_t)(quit[1].y + quit[1].h / 2.0f);
    input_pick();
    input_click = 1;
    ui_frame_and_event_panel();
    EXPECT_EQ(app_quit, 1) << "the click on Quit went elsewhere";
    EXPECT_EQ(wui_events_summary_open, 1) << "the summary waits behind the dialog";
    mouse_x = mouse_y = -10000;
  });
  app_quit = 0, net_fail_modal = 0, net_status_text = u"";
  wui_events_summary_open = 0;

  NetAdmin& a = net_admin_state;
  a = NetAdmin{};
  a.count = ADMIN_ENTRIES_MAX;
  for (int k = 0; k < ADMIN_ENTRIES_MAX; k++) {
    msg_put_u32(a.entries[k], 11 + k);
    put_nick(a.entries[k] + 4, k_nicks[k]);
    a.entries[k][28] = (uint8_t)(k % 4);
  }
  a.page_head[4] = 1, a.page_head[5] = 3;
  a.list2_count = ADMIN_LIST2_MAX;
  for (int k = 0; k < ADMIN_LIST2_MAX; k++) {
    msg_put_u32(a.list2[k], 500 + k);
    put_nick(a.list2[k] + 9, k_nicks[k]);
    for (int i = 0; i < 40; i++) msg_put_u16(a.list2[k] + 33 + 2 * i, u'a' + i % 26);
  }
  a.list2_head[1] = 2;
  wstr_copy(a.detail_line, u"#501");
  wstr_copy(a.detail_texts, u"A report");
  a.detail_received = 1;
  for (int view = 0; view < 3; view++)
    check("the admin list, view " + std::to_string(view), [&] {
      wui_admin_open = 1, wui_admin_view.tab = view > 0, wui_admin_dialog = view == 2;
    }, "wui_admin_list");
  wui_admin_open = 0;
}

// ---- the right-hand column and the dialogs at the bottom, beside the chat ----

TEST_F(WorldDialogShapes, ObjectLandmarkAndRaceDialogsStandBetweenTheChatAndTheColumn) {
  set_up_world();
  struct Scene {
    const char* name;
    int32_t sub, x, y;
  } scenes[] = {{"a site", 1, 6, -3}, {"a player's building", 2, 4, -3}, {"a server airship", 3, 1, 0},
                {"an event", 6, -3, 5}, {"a marked cell", 11, 2, 2}};
  for (const Scene& c : scenes)
    for (int chat = 0; chat < 2; chat++)
      check(std::string("the object dialog of ") + c.name + (chat ? ", the chat open" : ""), [&] {
        wui_selected = 1, wui_selected_x = c.x, wui_selected_y = c.y;
        world_substate = c.sub;
        world_target_x = c.x, world_target_y = c.y;
      }, "wui_object_dialog", chat);
  // A special contract's event: its taller panel with the generated description.
  net_special_contracts = 1;
  check("the object dialog of a special event", [] {
    data_rules[2890] = 100;
    wui_selected = 1, wui_selected_x = -3, wui_selected_y = 5;
    world_substate = 6;
    world_target_x = -3, world_target_y = 5;
  }, "wui_object_dialog", 1);
  net_special_contracts = 0;
  // The landmark's confirmation page follows its squad page at once, as a second click shows it;
  // a squad of seven takes two rows of names where one cannot hold them.
  for (int page = 0; page < 3; page++)
    check("the landmark dialog, page " + std::to_string(page % 2) + (page == 2 ? ", seven soldiers" : ""), [&] {
      if (page == 2) seven_long_names(7);
      wui_selected = 1, wui_selected_x = 3, wui_selected_y = -2;
      world_substate = 10;
      wui_poi_dialog_index = 0;
      poi_page = page % 2;
    }, "wui_poi_dialog", 1);

  race_world_reset();
  const RaceStartCell start = k_race_long_river;
  race_test_world(start.world);
  data_rules[1471] = 1;  // live races: the request form
  // Opened once: the track it makes does not depend on the shape.
  race_open_panel_at(start.x, start.y);
  check("the race panel with its request form", [&] {
    world_substate = 12;
    race_lobby_ready = 1, race_lobby_count = 3;
  }, "race_panel", 1);
}

// Each label of the buttons laid out (the colour pass of a text whose middle lies on a recorded
// control): its size in units and whether it keeps off the button's rivets, which reach 10 units
// in from each end of a button over 60 wide and 26 high. The number of buttons labelled.
int32_t expect_labels_readable(const std::string& what) {
  int32_t labelled = 0;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) {
    UiFakeBox ink = ui_fake_ink(*t);
    float cx = (ink.l + ink.r) / 2.0f, cy = (ink.t + ink.b) / 2.0f;
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if (a.kind != UI_CLICK_CONTROL || cx < a.x || cx >= a.x + a.w || cy < a.y || cy >= a.y + a.h) continue;
      labelled++;
      std::string label = test_utf8(t->text());
      float s = ui_scale, size = t->glyphs[0].side * 46.0f / 64.0f / s;
      float inset = a.w / s > 60.0f && a.h / s > 26.0f ? 10.0f : 0.0f;
      EXPECT_GE(size, 10.0f) << what << ": \"" << label << "\"";
      EXPECT_GE(ink.l, a.x + inset * s - 0.5f) << what << ": \"" << label << "\" runs onto the button's left end";
      EXPECT_LE(ink.r, a.x + a.w - inset * s + 0.5f) << what << ": \"" << label << "\" runs onto the button's right end";
      break;
    }
  }
  return labelled;
}

// A control recorded at (x, y, w, h) units.
bool has_control(float x, float y, float w, float h) {
  float s = ui_scale;
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.kind == UI_CLICK_CONTROL && std::fabs(a.x - x * s) < 0.01f && std::fabs(a.y - y * s) < 0.01f &&
        std::fabs(a.w - w * s) < 0.01f && std::fabs(a.h - h * s) < 0.01f)
      return true;
  }
  return false;
}

// A panel a function drew in the frame laid out last, in pixels; none when it drew none.
struct DrawnBox {
  bool drawn = false;
  float l = 0.0f, t = 0.0f, r = 0.0f, b = 0.0f;
};
DrawnBox drawn_panel(const char* function) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.kind == UI_CLICK_PANEL && a.site.function && !std::strcmp(a.site.function, function))
      return DrawnBox{true, a.x, a.y, a.x + a.w, a.y + a.h};
  }
  return DrawnBox{};
}
bool share_ground(const DrawnBox& a, const DrawnBox& b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }

// The race panel, the landmark dialog and the object dialog are drawn over the radio operator's
// panel where they reach it: at 1920 x 1080 the race panel stood 30 units over its radio set,
// and on the narrower screens over most of it. While one of them covers it the radio's message
// waits, its time on the screen held, and shows once the dialog is closed; where the dialog leaves
// the panel's corner free (the widest screens, a plain landmark's dialog that ends above a short
// message) the message stays beside it.
//
// The frames laid out at each shape first: the message never stands under a dialog. Then the
// messages as they come, at the six shapes or a player's own list: message A comes as the dialog
// opens and, in a second run, message B is asked for from the next frame on, as the adviser asks
// again twice a second. The dialog stays open for a quarter of a minute, twice A's time, and
// closes; the frames are uneven: 17 ms as A comes, 0.9 s while the dialog stays, 16.5 ms as it
// closes and 0.5 s after. In a third run the player leaves the dialog for a race or a battle 2 s
// after A came. Where the dialog's panel and the radio's share ground nothing shows while it is
// open; where they do not, the radio shows its messages as with no dialog. Either way each message
// is shown in the order given: A until B takes its place 6 s into A's time on the screen, B (or A
// alone) until its own time has run out.
TEST_F(WorldDialogShapes, TheRadioMessageWaitsBehindTheRacePanelAndTheLandmarkDialog) {
  set_up_world();
  auto radio_message = [] {
    wui_radio_show_text(u"Landing field found. Fly there and see who holds it.");
    voice_radio_last_event = 19;
    voice_radio_last_time = game_time - 3.0f;
    voice_radio_values[0] = 3, voice_radio_values[1] = -2, voice_radio_values[2] = 1;
  };
  const char16_t* const long_line =
      u"Three of them, two cells to the north-west, the third behind the ridge to the east of the landing field, "
      u"and all of them keep their course towards the squad's airship for the second time this hour.";
  check("the landmark dialog over the radio's message", [&] {
    radio_message();
    wui_selected = 1, wui_selected_x = 3, wui_selected_y = -2;
    world_substate = 10;
    wui_poi_dialog_index = 0;
  }, "wui_poi_dialog", 1);
  // The object dialog ends higher: it meets a message whose second line runs to a third row
  // where the columns narrow it towards the radio (16:10 and narrower), and only there the
  // message waits; a short one stands beside it.
  for (bool long_message : {false, true})
    check(std::string("the object dialog beside a ") + (long_message ? "long" : "short") + " radio message", [&] {
      radio_message();
      if (long_message)
        wui_radio_show_text(u"Airships closing in. Three of them, two cells to the north-west, the third behind the "
                            u"ridge to the east of the landing field, and all of them keep their course towards "
                            u"the squad's airship for the second time this hour.");
      wui_selected = 1, wui_selected_x = 6, wui_selected_y = -3;
      world_substate = 1;
      world_target_x = 6, world_target_y = -3;
    }, "wui_object_dialog", 1);
  race_world_reset();
  const RaceStartCell start = k_race_long_river;
  race_test_world(start.world);
  race_open_panel_at(start.x, start.y);
  check("the race panel over the radio's message", [&] {
    radio_message();
    world_substate = 12;
  }, "race_panel", 1);

  struct Dialog {
    const char* name;
    const char* panel;
    int32_t sub, x, y;
    uint8_t poi_flags;       // the landmark's: joint (16) or not
    const char16_t* detail;  // the second line of both messages
  };
  const char16_t* const short_line = u"Three cells to the north-east.";
  const Dialog dialogs[] = {{"the race panel", "race_panel", 12, 0, 0, 0, short_line},
                            {"a landmark's dialog", "wui_poi_dialog", 10, 3, -2, 0x20 | 4, short_line},
                            {"a joint landmark's dialog", "wui_poi_dialog", 10, 3, -2, 0x20 | 16 | 4, short_line},
                            {"a site's dialog, a long message", "wui_object_dialog", 1, 6, -3, 0, long_line}};
  const char* list = std::getenv("DV_SCREEN_SHAPES");
  std::vector<ScreenShape> shapes(std::begin(k_screen_shapes), std::end(k_screen_shapes));
  if (list && *list) shapes = screen_shapes("en");
  test_load_content_language("en");
  click_areas_real_font();
  catalog_ready = 1, snd_mute = 0, film_running = 0;
  game_state = WORLD;
  chat_ready = 1, chat_open = 1;
  const char16_t* detail = nullptr;
  auto say = [&](int32_t event) {
    wstr_copy(voice_radio_detail, detail);
    int32_t said = voice_radio_message(event, 1, 3, -2, 1);
    voice_radio_detail[0] = 0;
    return said != 0;
  };
  auto quiet_radio = [] {
    voice_lines_reset();
    wui_advisor_reset();
    advisor.next_tick = 1.0e9f;  // only the messages of the test speak
  };
  struct Frame {
    float time;
    bool dialog;
    bool radio;     // the radio's panel was drawn
    int32_t event;  // the message it showed
  };
  for (const ScreenShape& shape : shapes) {
    ui_fake_install();
    click_areas_set_shape(shape);
    for (const Dialog& d : dialogs) {
      detail = d.detail;
      // Where the radio's panel stands with the message, no dialog open.
      quiet_radio();
      world_substate = 0;
      ASSERT_TRUE(say(15));
      click_areas_begin();
      ui_frame_and_event_panel();
      const DrawnBox radio = drawn_panel("wui_advisor_draw");
      ASSERT_TRUE(radio.drawn) << shape.name << ": the radio's message with no dialog";
      for (int32_t run = 0; run < 3; run++) {
        // 1: B waits for A; 2: 2 s after A the player goes from the dialog into a race or a
        // battle, away from the WORLD screen for 40 s, and comes back to it with no dialog open.
        const bool second = run == 1, away = run == 2;
        SCOPED_TRACE(std::string(shape.name) + ", " + d.name +
                     (second ? ", a second message waiting" : away ? ", away from the screen" : ""));
        quiet_radio();
        world_pois[0][11] = d.poi_flags;
        wui_selected = 1, wui_selected_x = d.x, wui_selected_y = d.y;
        world_target_x = d.x, world_target_y = d.y;
        wui_poi_dialog_index = 0;
        world_substate = d.sub;
        std::vector<Frame> frames;
        DrawnBox dialog;
        float seconds[2] = {0.0f, 0.0f};  // A's and B's time on the screen by the radio's rules
        bool b_given = false;
        // A frame: the clock moves on, the messages due come (at the frame's time, as the adviser
        // and the server's messages give them before the screen is drawn), and the screen is drawn.
        auto frame = [&](float step, bool a_now = false) {
          game_time += step;
          if (a_now) {
            EXPECT_TRUE(say(15));
            seconds[0] = wui_radio_panel_seconds();
          }
          if (second && frames.size() >= 2 && !b_given && (b_given = say(9))) seconds[1] = wui_radio_panel_seconds();
          ui_fake_clear();
          click_areas_begin();
          ui_frame_and_event_panel();
          if (world_substate) dialog = drawn_panel(d.panel);
          const bool radio_drawn = drawn_panel("wui_advisor_draw").drawn;
          frames.push_back(Frame{game_time, world_substate != 0, radio_drawn, voice_radio_last_event});
        };
        frame(0.017f);
        frame(0.017f, true);
        for (int32_t i = 0; i < (away ? 4 : 17); i++) frame(away ? 0.5f : 0.9f);
        world_substate = 0;
        if (away) game_time += 40.0f;
        frame(0.0165f);
        for (int32_t i = 0; i < 60 && voice_radio_last_event != -1; i++) frame(0.5f);
        ASSERT_TRUE(dialog.drawn) << "the dialog was not drawn";
        EXPECT_EQ(voice_radio_last_event, -1) << "the last message never ended";
        EXPECT_EQ(b_given, second);
        const bool covered = share_ground(dialog, radio);
        // The runs of frames in which a message showed, each its event and its first and last frame.
        struct Run {
          int32_t event;
          size_t first, last;
        };
        std::vector<Run> runs;
        std::vector<float> amiss;  // the times with the dialog open at which a message was held
                                   // where nothing covered it, or shown where the dialog did
        for (size_t i = 1; i < frames.size(); i++) {
          const Frame& f = frames[i];
          if (f.dialog && f.event != -1 && f.radio == covered) amiss.push_back(f.time - frames[0].time);
          if (!f.radio) continue;
          if (runs.empty() || runs.back().event != f.event || runs.back().last + 1 != i) runs.push_back({f.event, i, i});
          else runs.back().last = i;
        }
        EXPECT_TRUE(amiss.empty()) << (covered ? "shown under the dialog" : "held back beside the dialog, which leaves it free")
                                   << ", " << amiss.size() << " frames from " << (amiss.empty() ? 0.0f : amiss[0])
                                   << " s on";
        std::vector<int32_t> order;
        for (const Run& r : runs) order.push_back(r.event);
        const std::vector<int32_t> given = second ? std::vector<int32_t>{15, 9} : std::vector<int32_t>{15};
        EXPECT_EQ(order, given) << "the messages shown, by event";
        // Beside the dialog A's time ran out while the player was away, as with no dialog.
        if (order != given || (away && !covered)) continue;
        for (size_t k = 0; k < runs.size(); k++) {
          const Run& r = runs[k];
          // Until B comes 6 s into A's time, or to the end of the message's own time; short of
          // it by less than the frame after its last.
          const float due = second && k == 0 ? 6.0f : seconds[k];
          const float on = frames[r.last].time - frames[r.first].time;
          const float next = r.last + 1 < frames.size() ? frames[r.last + 1].time - frames[r.last].time : 0.5f;
          EXPECT_LE(on, due) << "message " << k;
          EXPECT_GT(on + next + 0.02f, due) << "message " << k;
        }
      }
    }
  }
  ui_click_areas_reset();
  ui_backend = &ui_backend_gl;
}

// The race panel's request form and the landmark dialog of a squad of seven with long names, in
// both languages: on the narrow screens their rows take a second row rather than shrink a label
// under 10 units or run it onto its button's ends, each button in the dialog and clear of the
// others; at 16:9 every button stands where it always stood.
TEST_F(WorldDialogShapes, TheRaceFormAndSevenSoldiersKeepTheirLabelsReadable) {
  set_up_world();
  race_world_reset();
  const RaceStartCell start = k_race_long_river;
  race_test_world(start.world);
  data_rules[1471] = 1;  // live races: the request form
  const ScreenShape shapes[] = {{1280, 1024, "1280x1024"}, {1000, 800, "1000x800"}, {1024, 768, "1024x768"},
                                {1280, 800, "1280x800"},   {1366, 768, "1366x768"}, {1920, 1080, "1920x1080"},
                                {2560, 1080, "2560x1080"}};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    click_areas_real_font();
    seven_long_names(7);
    race_open_panel_at(start.x, start.y);
    for (const ScreenShape& shape : shapes) {
      SCOPED_TRACE(std::string(lang) + ", " + shape.name);
      const bool wide = shape.w == 1920 && shape.h == 1080;
      auto lay_out = [&](const std::function<void(float W)>& draw) {
        ui_fake_install();
        click_areas_set_shape(shape);
        click_areas_begin();
        draw((float)screen_w / ui_scale);
        ui_click_recording = 0;
        for (const std::string& f : click_area_faults(shape.w, shape.h)) ADD_FAILURE() << f;
      };
      lay_out([&](float W) { race_panel(ui_scale, W); });
      EXPECT_EQ(expect_labels_readable("the race form"), 5) << "the form's three buttons, Start and Close";
      if (wide) {
        EXPECT_TRUE(has_control(550, 734, 190, 50) && has_control(750, 734, 150, 50) && has_control(910, 734, 460, 50));
        EXPECT_TRUE(has_control(630, 804, 320, 70) && has_control(970, 804, 320, 70));
      }
      std::vector<float> big_buttons[2];  // Enter, Close and the joint entry, as laid out
      for (int page = 0; page < 2; page++) {
        lay_out([&](float W) {
          const int32_t race_panel_open = world_substate;
          world_substate = 10;
          wui_poi_dialog_index = 0;
          poi_page = page;
          wui_poi_dialog(ui_scale, W);
          world_substate = race_panel_open;
        });
        // Seven names, Enter and Close, and the joint entry; the confirmation page has no names.
        EXPECT_EQ(expect_labels_readable("the landmark dialog, page " + std::to_string(page)), page == 0 ? 10 : 3);
        for (int32_t i = 0; i < ui_click_area_count; i++) {
          const UiClickArea& a = ui_click_areas[i];
          if (a.kind == UI_CLICK_CONTROL && a.h / ui_scale > 49.0f) big_buttons[page].insert(big_buttons[page].end(), {a.x, a.y});
        }
        // The dialog stands 14 units right of the centre, clear of the open chat.
        if (wide && page == 0) {
          for (int32_t i = 0; i < 7; i++) EXPECT_TRUE(has_control(738.0f + 80.0f * (float)i, 680, 74, 34)) << i;
        }
      }
      EXPECT_EQ(big_buttons[0].size(), 6u);
      EXPECT_EQ(big_buttons[0], big_buttons[1]) << "Enter and Close stand where they stood on the page before";
      if (wide) {
        EXPECT_TRUE(has_control(654, 756, 290, 50) && has_control(1004, 756, 290, 50));
      }
    }
  }
  ui_backend = &ui_backend_gl;
  ui_click_areas_reset();
}

TEST_F(WorldDialogShapes, SiteLandmarkAndOutpostPanelsInTheColumn) {
  set_up_world();
  set_up_outposts();
  const int32_t cells[3][2] = {{6, -3}, {3, -2}, {-6, 5}};
  const char* names[3] = {"the site dialog", "the landmark's box", "the outpost panel"};
  const char* panels[3] = {"wui_site_dialog", "wui_poi_info", "own_panel"};
  for (int i = 0; i < 3; i++)
    check(std::string(names[i]) + " in the column", [&] {
      wui_selected = 1, wui_selected_x = cells[i][0], wui_selected_y = cells[i][1];
    }, panels[i], 1);
}

// The live results of a race, over the map for 12 s after it, beside the selected cell's panel.
TEST_F(WorldDialogShapes, TheLiveRaceResultsBesideTheColumn) {
  set_up_world();
  race_results_count = 3, race_results_own = 1;
  race_results_time = game_time - 1.0f;
  for (int32_t i = 0; i < 3; i++) {
    race_results[i] = {};
    race_results[i].time_ms = 71370 + 2210 * i;
    race_results[i].place = i + 1;
    put_name(race_results[i].name, k_nicks[i]);
  }
  check("the live race results", [&] { wui_selected = 1, wui_selected_x = 6, wui_selected_y = -3; },
        "race_results_panel");
}

TEST_F(WorldDialogShapes, TheOutpostsPageOfTheBase) {
  set_up_outposts();
  // The page itself, an outpost's panel on it and an object's.
  const char* panels[3] = {"wui_outposts_tab", "own_panel", "small_kinds"};
  for (int view = 0; view < 3; view++)
    check_click_areas_every_shape("the outposts page, view " + std::to_string(view), [&] {
      game_state = BASE;
      base_tab = BASE_TAB_OUTPOSTS;
      wui_tab_outpost = view == 1 ? 1 : 0;
      wui_tab_object = view == 2 ? 1 : -1;
      ui_frame_and_event_panel();
      return click_areas_recorded_panel(panels[view]);
    });
}

}  // namespace world_dialogs_shape
