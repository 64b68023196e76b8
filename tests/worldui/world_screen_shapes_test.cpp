// The WORLD screen at every shape of screen, from 5:4 to 32:9, in both languages: in each of its
// main states every control takes its own click (no two share pixels, none crosses its panel's
// border or leaves the screen, no panel covers another), and a click on a panel is the panel's,
// never the map's behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "aircombat/messages.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "net/social.h"
#include "platform/plat.h"
#include "race/race.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "sound/voice_lines.h"
#include "squad/goals.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "support/temp_dir.h"
#include "support/world_sim.h"
#include "ui/backend.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/goals.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/advisor.h"
#include "worldui/chat.h"
#include "worldui/group_state.h"
#include "worldui/world_panels.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_hud.h"
#include "worldui/world_screen.h"

namespace {

struct WorldScreenShapes : ::testing::Test {
  TempDir dir;
  int32_t queue_rule = 0;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ASSERT_TRUE(world_sim_reset(7));
    world_reveal_around();
    queue_rule = data_rules[2874];
  }
  void TearDown() override {
    data_rules[2874] = queue_rule;
    online_mode = 0, net_state = NET_OFFLINE;
    plat_test_set_exe_path(nullptr);
  }

  // Online and connected, with every icon the toolbar can show: the race start nearby, the air
  // combat queue, the timed service, the row list, an outpost of the player's own, and the
  // energy gauge, three nearby events and the server's tasks on the left.
  static void online_with_everything() {
    online_mode = 1, net_state = NET_ONLINE;
    data_rules[2874] = 1;
    service_known = 1;
    net_row_list.shown = 1;
    outposts[0].present = 1, outposts[0].x = 2, outposts[0].y = 1;
    wui_energy_enabled = 1, wui_energy_base = 40, wui_energy_base_time = game_time;
    for (int32_t i = 0; i < 3; i++) world_events[i] = WorldEvent{3 + i, -2, (uint32_t)(5 + i), i, 900};
    world_event_count = 3;
    NetTaskPanel& t = net_task_panel;
    t.count = 3, t.received = 1;
    for (int32_t i = 0; i < 3; i++) t.tasks[i] = ServerTask{(uint8_t)i, 0, {(uint16_t)(i == 1 ? 4 : 1), 4, 20, 30}};
  }
  // The chat with a line from another player that links a cell.
  static void chat_with_a_line() {
    chat_ready = 1;
    chat_add_line(77, u"Wanderer", u"Meet me at [3,-2], the old landing field by the lake");
  }
  // The radio operator's message about a cell, in the middle of its time on the screen.
  static void radio_message() {
    wui_radio_show_text(u"Landing field found. Fly there and see who holds it.");
    voice_radio_last_event = 19;
    voice_radio_last_time = game_time - 3.0f;
    voice_radio_values[0] = 3, voice_radio_values[1] = -2, voice_radio_values[2] = 1;
  }
  // The notice the world gives as the second event comes into view ("World event nearby:
  // Convoy") and a battle's result line under it, in the language of the content loaded.
  static void world_event_nearby() {
    char16_t line[UI_NOTICE_MAX + 1];
    char16_t* end = line + UI_NOTICE_MAX + 1;
    wstr_copy_bounded(wstr_copy_bounded(line, end, catalog_text[1011]), end, world_event_title(&world_events[1]));
    ui_notify(line);
    wstr_copy(wstr_copy(ui_result_text, catalog_text[1899]), u" +12");
    ui_result_time = 5.0f;
  }
  // The frame of a check in which that notice shows.
  static bool world_frame_with_a_notice() {
    world_event_nearby();
    return world_frame();
  }
  // Sets the profile to the first level from `from` whose goal satisfies the test.
  template <typename F>
  static bool goal_at_level_from(int32_t from, F wanted) {
    for (int32_t level = from; level < from + 200; level++) {
      profile_words[PROFILE_LEVEL] = level;
      LevelGoal g;
      profile_goal_for_level(&g);
      if (wanted(g)) return true;
    }
    return false;
  }
  // The first explored cell near the airship (not its own) that satisfies the test.
  template <typename F>
  static bool find_cell(F wanted, int32_t* x, int32_t* y) {
    for (int32_t r = 1; r <= 6; r++)
      for (int32_t dy = -r; dy <= r; dy++)
        for (int32_t dx = -r; dx <= r; dx++)
          if ((dx == -r || dx == r || dy == -r || dy == r) && world_cell_explored(dx, dy) && wanted(dx, dy)) {
            *x = dx, *y = dy;
            return true;
          }
    return false;
  }
  // One interface frame over the camera at rest where the screen turned it, as the frame's
  // picking computes it.
  static bool world_frame() {
    cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
    cam_update();
    ui_frame_and_event_panel();
    // In a check of its areas, the WORLD screen's own panel, the status line, was drawn; or, over a
    // view under the toolbar that an invitation holds aside, the invitation (the record starts anew
    // at its layer).
    return game_state == WORLD && (!ui_click_recording || click_areas_recorded_panel("status_line") ||
                                   click_areas_recorded_panel("invitation_drawn"));
  }
  // The same dt seconds after the last, its areas recorded afresh.
  static bool recorded_frame(float dt) {
    game_time += dt;
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    bool shown = world_frame();
    ui_click_recording = 0;
    return shown;
  }
  // A site near the airship, selected.
  static void select_a_site() {
    int32_t x, y;
    ASSERT_TRUE(find_cell([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_SITE_GROUND; }, &x, &y));
    wui_selected = 1, wui_selected_x = x, wui_selected_y = y;
  }
  // Another airship standing on the cell (x, y), as the server's list holds it.
  static void another_airship_at(int32_t x, int32_t y) {
    uint8_t* ship = world_ships[0];
    std::memset(ship, 0, WORLD_SHIP_BYTES);
    const uint32_t id = 0x00123456u;
    std::memcpy(ship, &id, 4);
    std::memcpy(ship + 4, &x, 4);
    std::memcpy(ship + 8, &y, 4);
    ship[12] = 'H';
    world_ship_count = 1;
  }
  // A small group of three led by the player, with a target to clear.
  static void small_group_of_three() {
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
};

TEST_F(WorldScreenShapes, OfflineWithAndWithoutASelectedSite) {
  check_click_areas_every_shape("offline world", world_frame);
  select_a_site();
  check_click_areas_every_shape("offline world, a site selected", world_frame);
}

// Every toolbar icon, a site selected with its cell panel and its buttons, the chat's line with
// its link and the radio operator's message; then an unexplored cell selected with a reached
// goal's claim and the out-of-fuel line, and the goal of choosing a radio operator (a button the
// width of the goal panel).
TEST_F(WorldScreenShapes, OnlineWithEveryToolbarIcon) {
  online_with_everything();
  chat_with_a_line();
  radio_message();
  select_a_site();
  check_click_areas_every_shape("online world, a site selected", world_frame);
  wui_selected_x = 60, wui_selected_y = 60;
  world_fuel = 0, world_fuel_tenth = 0;
  ASSERT_TRUE(goal_at_level_from(12, [](const LevelGoal& g) {
    profile_words[PROFILE_GOAL_PROGRESS] = g.target;
    return g.type != 20 && world_goal_progress(&g) >= g.target;
  }));
  check_click_areas_every_shape("online world, an unexplored cell, the goal reached, out of fuel", world_frame);
  ASSERT_TRUE(goal_at_level_from(0, [](const LevelGoal& g) { return g.type == 20; }));
  check_click_areas_every_shape("online world, the radio operator's goal", world_frame);
}

// The open chat with the small group's box, an invitation with the notice of an event nearby
// and the next live race's notice between the chat and the radio operator's message; the details
// view of a cell where another airship stands, with the airship's pop-up.
TEST_F(WorldScreenShapes, OnlineTheChatTheGroupAndTheDetailsView) {
  online_with_everything();
  chat_with_a_line();
  chat_open = 1;
  radio_message();
  small_group_of_three();
  net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f};
  race_schedule_count = 1, race_schedule_time = game_time;
  race_schedule[0] = RaceScheduleEntry{2, 1, 90, 4, 2, 0, u"Lake run"};
  check_click_areas_every_shape("online world, the chat open, the group, an invitation, a race",
                                world_frame_with_a_notice);
  chat_open = 0;
  net_invitation.deadline = 0.0f;
  another_airship_at(1, 0);
  check_click_areas_every_shape("online world, an airship's pop-up", [&] {
    wui_selected = 1, wui_selected_x = 1, wui_selected_y = 0;
    wui_focus_cell(1, 0);
    return world_frame();
  });
  world_ship_count = 0;
  world_party_count = 0;
}

// The toolbar's panels that open under their icons: the air combat queue, the timed service
// and the list of the player's own outposts, each while the notice of an event nearby and a
// battle's result line show (the bands stand under the goal panel, where these panels open too).
TEST_F(WorldScreenShapes, OnlineTheToolbarsOpenPanels) {
  online_with_everything();
  air_queue_open = 1;
  check_click_areas_every_shape("online world, the air queue open", world_frame_with_a_notice);
  air_queue_open = 0;
  service_open = 1;
  check_click_areas_every_shape("online world, the service open", world_frame_with_a_notice);
  service_open = 0;
  objects_open = 1;
  check_click_areas_every_shape("online world, the own objects open", world_frame_with_a_notice);
  objects_open = 0;
}

// The timed service's panel stands below the goal panel on a 4:3 or 5:4 screen, and with five log
// entries or more (by its height) it reached down into the open chat's place in the lower left: the
// chat's close button and tabs lay under it. Every length of the log the game keeps, with the
// chat open and the service running or not, at every shape.
TEST_F(WorldScreenShapes, TheServicesLogNeverReachesTheOpenChat) {
  online_with_everything();
  chat_with_a_line();
  chat_open = 1;
  service_open = 1;
  const uint8_t kinds[SERVICE_ENTRIES_MAX] = {3, 5, 9, 10, 11, 13, 17, 19};
  for (int32_t active : {0, 1})
    for (int32_t count : {0, 4, 5, (int32_t)SERVICE_ENTRIES_MAX}) {
      NetService& sv = net_service;
      sv = NetService{};
      sv.active = active, sv.variant = 1, sv.minutes_left = 185, sv.value_a = 3, sv.value_b = 12;
      for (int32_t i = 0; i < count; i++)
        sv.entries[i] = ServiceEntry{(uint16_t)(i * 37), kinds[i], (uint8_t)(i % 4), (uint16_t)(120 + i), (uint16_t)(7 + i)};
      sv.count = count;
      check_click_areas_every_shape("online world, the chat open, the service " + std::string(active ? "running" : "idle") +
                                        " with " + std::to_string(count) + " log entries",
                                    [] { return world_frame() && click_areas_recorded_panel("service_body"); });
    }
  service_open = 0, chat_open = 0;
  net_service = NetService{};
}

// The air combat queue, the timed service and the own objects list open under the toolbar's
// icons, where an invitation and the airship's pop-up stand too, and two of them could be open
// at once over each other: the queue and the own objects list, the queue and the service, an
// invitation under the queue or the service, the pop-up over an invitation or a panel. Now the
// one opened last closes the others (an invitation, waiting for its answer, closes nothing:
// what opens after it stands below it, and it closes a panel it comes over), at every shape.
TEST_F(WorldScreenShapes, TwoPanelsUnderTheToolbarNeverStandOverEachOther) {
  online_with_everything();
  another_airship_at(1, 0);
  auto step = [] {
    game_time += 0.1f;
    world_frame();
  };
  auto click_icon = [&](float x) {
    mouse_x = (int32_t)((x + 28.0f) * ui_scale), mouse_y = (int32_t)(48.0f * ui_scale);
    input_click = 1;
    step();
    mouse_x = mouse_y = -10000;
    step();
  };
  auto width = [] { return (float)screen_w / ui_scale; };
  auto queue = [&] { click_icon(wui_toolbar_column2_x(width()) - 64.0f); };
  auto service = [&] { click_icon(wui_toolbar_column2_x(width())); };
  auto objects = [&] { click_icon(width() - 592.0f); };
  auto invitation = [&] {
    net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f};
    step();
  };
  auto popup = [&] {
    wui_selected = 1, wui_selected_x = 1, wui_selected_y = 0;
    wui_focus_cell(1, 0);
    step();
  };
  struct Sequence {
    const char* name;
    std::function<void()> first, then;
    int32_t queue, service, objects, popup;  // what is open at the end (-1: as the shape leaves room)
  } sequences[] = {
      {"the queue, then the own objects", queue, objects, 0, 0, 1, 0},
      {"the own objects, then the queue", objects, queue, 1, 0, 0, 0},
      {"the queue, then the service", queue, service, 0, 1, 0, 0},
      {"the service, then the queue", service, queue, 1, 0, 0, 0},
      {"an invitation, then the queue", invitation, queue, 1, 0, 0, 0},
      {"the queue, then an invitation", queue, invitation, -1, 0, 0, 0},
      {"the service, then an invitation", service, invitation, 0, -1, 0, 0},
      {"an invitation, then the service", invitation, service, 0, 1, 0, 0},
      {"an invitation, then the own objects", invitation, objects, 0, 0, 1, 0},
      {"an invitation, then an airship's pop-up", invitation, popup, 0, 0, 0, 1},
      {"the queue, then an airship's pop-up", queue, popup, 0, 0, 0, 1},
      {"an airship's pop-up, then the service", popup, service, 0, 1, 0, 0},
  };
  for (const Sequence& q : sequences)
    check_click_areas_every_shape(std::string("online world, ") + q.name, [&] {
      air_queue_open = service_open = objects_open = 0;
      net_invitation.deadline = 0.0f;
      wui_focus_flag = 0, wui_selected = 0;
      ui_click_recording = 0;
      q.first();
      q.then();
      if (q.queue >= 0) {
        EXPECT_EQ(air_queue_open, q.queue);
      }
      if (q.service >= 0) {
        EXPECT_EQ(service_open, q.service);
      }
      EXPECT_EQ(objects_open, q.objects);
      EXPECT_EQ(wui_focus_flag != 0, q.popup != 0) << "the airship's pop-up";
      click_areas_begin();
      return world_frame();
    });
  // The queue's panel that came while an invitation waited stays below where it opened once
  // the invitation is answered; an invitation that comes over an open panel closes it.
  for_each_language_and_shape("the queue under an answered invitation", [&](const char*, const ScreenShape&) {
    air_queue_open = service_open = objects_open = 0;
    wui_focus_flag = 0, wui_selected = 0;
    invitation();
    queue();
    auto queue_panel_top = [] {
      ui_fake_clear();
      world_frame();
      for (const UiFakeOp* r : ui_fake_state.rects())
        if (std::fabs(r->w - 440.0f * ui_scale) < 0.5f && std::fabs(r->h - 214.0f * ui_scale) < 0.5f) return r->y;
      return -1.0f;
    };
    float below = queue_panel_top();
    ASSERT_GT(below, 0.0f);
    net_invitation.deadline = game_time - 1.0f;
    EXPECT_EQ(queue_panel_top(), below) << "the queue's panel holds its place";
    air_queue_open = 0;
    net_invitation.deadline = 0.0f;
  });
  world_ship_count = 0;
}

// A click that a control of the WORLD screen takes ends there, not the frame: the air combat
// queue's icon clicked at 3840 x 1200 left a frame with its tooltip and without the events list,
// the chat, the cell panel and the world option's button (the toolbar ended the frame at the
// icon), and the next frame had them again. The frame of each click below, picked first as the
// game's loop does, after frames of uneven length, draws all that the frame before it drew: those
// four, the toolbar's icons, the rest of the panel, dialog or pop-up the click was in, and what
// stands beside it where it stood (the small group's box beside an answered invitation, the
// contact list under one, the exchange's other panels, the dialog's other buttons, the report
// button under the cell panel, the chat's lines). The contact list's icon opens a panel that
// holds the screen: its frame shows the panel, with the icons; a panel that holds the screen
// stays whole in the frame of a click in it or on an invitation over it. Each click is seen to
// reach its own control by what that control does (a panel opened, a tab chosen, the message it
// sends): the map and a panel that holds the screen take a click too.
TEST_F(WorldScreenShapes, AClickKeepsTheRestOfTheScreenInItsFrame) {
  online_with_everything();
  chat_with_a_line();
  profile_words[PROFILE_LEVEL] = 20;  // the autopilot's icon shows
  net_task_panel.tasks[0].values[0] = net_task_panel.tasks[0].values[1];  // a task to claim
  test_load_content_language("en");
  const std::u16string claim = net_cat(1131);
  // An own captured building with a garrison to raise, and another airship beside the own one.
  int32_t bx = 0, by = 0;
  ASSERT_TRUE(find_cell([](int32_t x, int32_t y) {
    return world_cell_class(x, y) == CELL_EMPTY && !world_cell_is_water(x, y) && !world_event_at(x, y) && x != 1;
  }, &bx, &by));
  account_id = 0x5150;
  world_cell_list_a[0] = ServerCell{bx, by, 1};
  world_cell_list_a_count = 1;
  world_cell_record(bx, by, 1)->owner = account_id;
  std::memset(world_sites[0], 0, WORLD_SITE_BYTES);
  std::memcpy(world_sites[0], &bx, 4);
  std::memcpy(world_sites[0] + 4, &by, 4);
  std::memcpy(world_sites[0] + 8, &account_id, 4);
  world_site_count = 1;
  world_explore_mark(bx, by);
  profile_words[PROFILE_CURRENCY2] = 100000;
  another_airship_at(1, 0);
  auto select = [](int32_t x, int32_t y) { wui_selected = 1, wui_selected_x = x, wui_selected_y = y; };
  // Three friends on line, for the contact list.
  world_contact_count = 3;
  for (int32_t i = 0; i < 3; i++) {
    uint8_t* c = world_contacts[i];
    std::memset(c, 0, WORLD_CONTACT_BYTES);
    msg_put_u32(c + 1, 700u + (uint32_t)i);
    c[5] = (uint8_t)('K' + i), c[29] = 1;
  }
  auto invitation = [] { net_invitation = NetInvitation{2, 900u, u"Drifter", game_time + 20.0f}; };
  // The site selected in its dialog, on an airship that scouts.
  auto site_dialog = [&] {
    select_a_site();
    world_substate = 1, world_target_x = wui_selected_x, world_target_y = wui_selected_y;
    profile_words[PROFILE_AIRSHIP] = 5 << 8, base_workshop_tier = 2;
  };
  // The engaged event standing on the airship's own cell, selected.
  auto engaged_event = [&] {
    NetEngagedEvent& g = net_engaged_event;
    g = NetEngagedEvent{};
    g.state = 1, g.id = 0x4243u, g.x = ship_cell_x, g.y = ship_cell_y, g.end_time = game_time + 100.0f;
    world_events[3] = WorldEvent{ship_cell_x, ship_cell_y, g.id, 10, 125};
    world_event_count = 4;
    select(ship_cell_x, ship_cell_y);
  };
  // DETAILS: a cell's details view (no cell panel, no toggles); DIALOG: a dialog over the map (no
  // toggles); CHAT_OPEN: the open chat, whose room the events list gives to the tasks (no events);
  // HELD: a panel that holds the screen (none of the four).
  enum Frame { WHOLE, DETAILS, DIALOG, CHAT_OPEN, HELD, OPENS_A_PANEL };
  // The last message the click's frame sent, when it is of that type and its byte at `at` holds
  // `value` (at 0: any).
  auto sent = [](int32_t type, int32_t at = 0, int32_t value = 0) {
    return net_test_sent_count > 0 && net_test_sent[2] == type && (at == 0 || net_test_sent[at] == value);
  };
  auto offered = [] {
    int32_t n = 0;
    for (uint8_t g : net_exchange.own_goods) n += g;
    return n;
  };
  struct Click {
    const char* name;
    std::function<void()> set_up;
    const char* function;         // the control: the first one this function asks for, or the
    int32_t index;                // one of that index,
    const std::u16string* label;  // or the first with that label
    Frame frame;
    bool own;                     // the function's areas stay (an invitation over a panel is
                                  // drawn twice while it waits, once after its answer)
    const char* beside;           // a function whose areas stay where they were (none: null)
    std::function<bool()> acted;  // what that control does, seen after the click's frame
  } clicks[] = {
      {"the air combat queue's icon", [&] { select_a_site(); }, "air_queue_panel", 0, nullptr, WHOLE, true, nullptr,
       [&] { return air_queue_open == 1 && sent(MSG_AIR_COMMAND, 4, 3); }},
      // The queue's panel: its icon, its close button, then the first way to join.
      {"the queue's first way to join", [&] { select_a_site(), air_queue_open = 1; }, "air_queue_panel", 2, nullptr, WHOLE,
       true, nullptr, [&] { return sent(MSG_AIR_COMMAND) && (net_test_sent[4] & 0x0F) == 1; }},
      {"the timed service's icon", [&] { select_a_site(); }, "wui_service_panel", 0, nullptr, WHOLE, true, nullptr,
       [&] { return service_open == 1 && sent(MSG_PANEL_COMMAND); }},
      {"the own objects' icon", [&] { select_a_site(); }, "wui_own_objects_panel", 0, nullptr, WHOLE, true, nullptr,
       [] { return objects_open == 1; }},
      {"the autopilot's icon", [&] { select_a_site(); }, "wui_autopilot_button", 0, nullptr, WHOLE, true, nullptr,
       [] { return world_autopilot_on == 1; }},
      {"the world flag's icon", [&] { select_a_site(); }, "wui_world_flag_panel", 0, nullptr, WHOLE, true, nullptr,
       [&] { return sent(MSG_SET_WORLD_FLAG, 3, 1); }},
      {"a task's claim", [&] { select_a_site(); }, "wui_task_panel", 0, &claim, WHOLE, true, nullptr,
       [&] { return net_task_panel.claimed == 1 && sent(MSG_TASK_ACTION, 3, 0); }},
      {"the garrison's raise", [&] { select(bx, by); }, "level_up_button", 0, nullptr, WHOLE, true, nullptr,
       [&] { return (world_site_garrison[0] & 0xFF) > 3 && sent(MSG_SITE_LEVEL_UP); }},
      // The pop-up's first button asks the other airship's player to be a friend (request 1).
      {"the airship pop-up's first button", [&] { select(1, 0), wui_focus_cell(1, 0); }, "popup_button", 0, nullptr,
       DETAILS, true, nullptr, [&] { return sent(MSG_GROUP_REQUEST, 3, 1) && msg_u32(net_test_sent, 4) == 0x00123456u; }},
      {"the contact list's icon", [&] { select_a_site(); }, "wui_toolbar_group", 0, nullptr, OPENS_A_PANEL, true, nullptr,
       [] { return wui_players_open == 1; }},
      // The invitation into a group, accepted (answer 2) for the player who sent it.
      {"an invitation's first answer", [&] { select_a_site(), small_group_of_three(), invitation(); }, "invitation_drawn",
       0, nullptr, WHOLE, true, "wui_small_group_box",
       [&] { return net_invitation.deadline == 0.0f && sent(MSG_GROUP_REQUEST, 3, 2) && msg_u32(net_test_sent, 4) == 900u; }},
      // Over the contact list the invitation comes with a layer that holds the list aside.
      {"an invitation's answer over the contact list", [&] { wui_players_open = 1, invitation(); }, "invitation_drawn", 0,
       nullptr, HELD, false, nullptr,
       [&] { return net_invitation.deadline == 0.0f && sent(MSG_GROUP_REQUEST, 3, 2) && msg_u32(net_test_sent, 4) == 900u; }},
      // The small group's box: leaving it (command 4) first.
      {"the small group's first button", [&] { select_a_site(), small_group_of_three(); }, "wui_small_group_box", 0, nullptr,
       WHOLE, true, nullptr, [&] { return sent(MSG_SMALL_GROUP_COMMAND, 3, 4); }},
      // A friend's row: the chat, then the invitation into the small group (command 1).
      {"a friend's invitation", [&] { wui_players_open = 1; }, "contact_row", 1, nullptr, HELD, true, nullptr,
       [&] { return sent(MSG_SMALL_GROUP_COMMAND, 3, 1) && msg_u32(net_test_sent, 4) == 700u; }},
      // The first good's row: its minus, then its plus.
      {"the exchange's first good", [&] { net_exchange.active = 1, base_stock_counters[0] = 3; }, "goods_panel", 1,
       nullptr, HELD, true, "resource_panel", [&] { return offered() == 1; }},
      {"the scouting in a site's dialog", site_dialog, "ability_button", 0, nullptr, DIALOG, true, "wui_dialog_button",
       [&] { return wui_ability_cooldown > 0.0f && sent(MSG_PLAYER_ACTION); }},
      {"the engaged event's engagement", engaged_event, "engaged_event_panel", 0, nullptr, DIALOG, true, "screen_body",
       [] { return world_substate == 6 && world_engage_target.id == 0x4243u; }},
      {"the closed chat's button", [&] { select_a_site(); }, "chat_panel_drawn", 0, nullptr, WHOLE, true, "row_links",
       [] { return chat_open == 1; }},
      {"the open chat's close button", [&] { select_a_site(), chat_open = 1; }, "chat_panel_drawn", 0, nullptr,
       CHAT_OPEN, true, "row_links", [] { return chat_open == 0; }},
      // The open chat's tabs: all, general, then the small group's, where the line is not.
      {"the open chat's small group tab", [&] { select_a_site(), chat_open = 1; }, "tabs", 2, nullptr, CHAT_OPEN, true,
       "row_links", [] { return chat_tab == 2; }},
      // The group's tabs: the members' page, then the treasury.
      {"the group's second tab", [&] { wui_group_open = 1, group_state[GRP_IN_GROUP] = 1; }, "member_header", 1, nullptr,
       HELD, true, "members_tab", [] { return wui_group_tab == 1; }},
  };
  auto hash = [](const std::u16string& t) {
    uint32_t h = 2166136261u;
    for (char16_t c : t) h = (h ^ (uint32_t)c) * 16777619u;
    return h;
  };
  // What a frame recorded: the areas of a function, the toolbar's icons (56 units square).
  auto of = [](const UiClickArea& a, const char* function) {
    return a.site.function && !std::strcmp(a.site.function, function);
  };
  auto count = [&](const char* function) {
    int32_t n = 0;
    for (int32_t i = 0; i < ui_click_area_count; i++) n += of(ui_click_areas[i], function);
    return n;
  };
  auto icons = [] {
    int32_t n = 0;
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      n += a.kind == UI_CLICK_CONTROL && std::fabs(a.w - 56.0f * ui_scale) < 0.01f && std::fabs(a.h - 56.0f * ui_scale) < 0.01f;
    }
    return n;
  };
  const char* const k_parts[] = {"events_list", "chat_panel_drawn", "panel_box", "wui_world_option_button"};
  // Which of the four a frame of that kind draws, one bit each.
  auto parts_kept = [](Frame f) {
    return f == WHOLE ? 15u : f == DETAILS ? 3u : f == DIALOG ? 7u : f == CHAT_OPEN ? 14u : 0u;
  };
  std::vector<ScreenShape> shapes = {{3840, 1200, "3840x1200"}, {1024, 768, "1024x768"}, {1280, 1024, "1280x1024"},
                                     {1920, 1080, "1920x1080"}, {2560, 1080, "2560x1080"}};
  if (std::getenv("DV_SCREEN_SHAPES")) shapes = screen_shapes("en");
  click_areas_real_font();
  net_test_capture = 1;
  for (const ScreenShape& shape : shapes)
    for (const Click& k : clicks) {
      SCOPED_TRACE(std::string(shape.name) + ", " + k.name);
      ui_fake_install();
      click_areas_set_shape(shape);
      click_areas_begin();
      air_queue_open = service_open = objects_open = wui_players_open = 0;
      wui_focus_flag = wui_selected = 0;
      world_autopilot_on = 0, ship_dest_set = 0;
      world_site_garrison[0] = 3, net_task_panel.claimed = 0;
      world_party_count = 0, net_invitation.deadline = 0.0f;
      net_exchange = NetExchange{};
      world_substate = 0, profile_words[PROFILE_AIRSHIP] = 0, wui_ability_cooldown = 0.0f, wui_ability_used = 0;
      net_request_cooldown = 0.0f;
      net_engaged_event = NetEngagedEvent{}, world_event_count = 3;
      chat_open = 0, chat_history[chat_history_count - 1].game_time = game_time;
      wui_group_open = wui_group_tab = 0, group_state[GRP_IN_GROUP] = 0, chat_tab = 0;
      k.set_up();
      recorded_frame(0.016f);
      ASSERT_TRUE(recorded_frame(0.023f));
      const UiClickArea* control = nullptr;
      int32_t seen = 0;
      for (int32_t i = 0; i < ui_click_area_count && !control; i++) {
        const UiClickArea& a = ui_click_areas[i];
        if (a.kind != UI_CLICK_CONTROL || !of(a, k.function)) continue;
        if (k.label ? a.label == hash(*k.label) : seen++ == k.index) control = &a;
      }
      ASSERT_NE(control, nullptr) << "the control is drawn";
      std::vector<int32_t> before;
      for (const char* part : k_parts) before.push_back(count(part));
      const int32_t own_before = count(k.function), icons_before = icons();
      const std::vector<UiClickArea> beside = k.beside ? click_areas_recorded_from(k.beside) : std::vector<UiClickArea>{};
      for (size_t p = 0; p < 4; p++) {
        if (!(parts_kept(k.frame) & (1u << p))) continue;
        EXPECT_GT(before[p], 0) << k_parts[p] << " drawn before the click";
      }
      if (k.beside) {
        EXPECT_FALSE(beside.empty()) << k.beside << " drawn before the click";
      }
      mouse_x = (int32_t)(control->x + control->w / 2.0f), mouse_y = (int32_t)(control->y + control->h / 2.0f);
      input_pick();
      input_click = 1;
      net_test_sent_count = 0;
      ASSERT_TRUE(recorded_frame(0.019f));
      EXPECT_EQ(input_click, 0) << "the click was taken";
      EXPECT_TRUE(k.acted()) << "the control did what it does";
      if (k.frame == OPENS_A_PANEL) {
        EXPECT_TRUE(click_areas_recorded_panel("wui_players_panel")) << "the contact list shows";
        EXPECT_GE(count(k.function), 4) << "the toolbar's four social icons";
      } else {
        for (size_t p = 0; p < 4; p++) {
          if (!(parts_kept(k.frame) & (1u << p))) continue;
          EXPECT_GE(count(k_parts[p]), before[p]) << k_parts[p];
        }
        if (k.own) {
          EXPECT_GE(count(k.function), own_before) << "the rest of " << k.function;
        }
        EXPECT_GE(icons(), icons_before) << "the toolbar's icons";
        int32_t moved = 0;
        for (const UiClickArea& b : beside) moved += !click_areas_recorded_again(b);
        EXPECT_EQ(moved, 0) << "areas of " << (k.beside ? k.beside : "") << " gone or moved";
      }
      mouse_x = mouse_y = -10000;
    }
  net_test_capture = 0;
  ui_backend = &ui_backend_gl;
  world_ship_count = 0;
  world_cell_list_a_count = 0, world_site_count = 0;
  air_queue_open = service_open = objects_open = wui_players_open = 0;
  wui_focus_flag = wui_selected = 0;
  world_autopilot_on = 0, ship_dest_set = 0;
  world_party_count = 0, world_contact_count = 0, net_invitation.deadline = 0.0f;
  net_exchange = NetExchange{}, net_engaged_event = NetEngagedEvent{};
  world_substate = 0, profile_words[PROFILE_AIRSHIP] = 0;
  wui_group_open = wui_group_tab = 0, group_state[GRP_IN_GROUP] = 0, chat_open = chat_tab = 0;
}

// The notice of an event nearby stands under the goal panel, where the air combat queue's panel
// opens too at 4:3 and 16:9: it stood over the panel's title and status line. Opened by its icon,
// the panel keeps its place and the notice stands 10 units below it from the frame the panel
// shows in; closed by its button, the notice is back in its own place in the next frame. At 21:9
// the panel leaves the notice room, and the notice keeps its place throughout.
TEST_F(WorldScreenShapes, TheNoticeStandsBelowTheQueuePanelWhileItIsOpen) {
  online_with_everything();
  test_load_content_language("en");
  click_areas_real_font();
  auto area = [](int32_t kind, const char* function, int32_t index) -> const UiClickArea* {
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if (a.kind == kind && a.site.function && !std::strcmp(a.site.function, function) && index-- == 0) return &a;
    }
    return nullptr;
  };
  // The pick between frames, then the frame of the click on the index-th control of the queue.
  auto click_queue_control = [&](int32_t index) {
    const UiClickArea* c = area(UI_CLICK_CONTROL, "air_queue_panel", index);
    ASSERT_NE(c, nullptr);
    mouse_x = (int32_t)(c->x + c->w / 2.0f), mouse_y = (int32_t)(c->y + c->h / 2.0f);
    input_pick();
    input_click = 1;
    ASSERT_TRUE(recorded_frame(0.021f));
    mouse_x = mouse_y = -10000;
  };
  const struct {
    ScreenShape shape;
    bool meets;  // the open panel stands where the notice does
  } shapes[] = {{{1024, 768, "1024x768"}, true}, {{1920, 1080, "1920x1080"}, true}, {{2560, 1080, "2560x1080"}, false}};
  for (const auto& k : shapes) {
    SCOPED_TRACE(k.shape.name);
    ui_fake_install();
    click_areas_set_shape(k.shape);
    click_areas_begin();
    air_queue_open = 0;
    world_event_nearby();
    ASSERT_TRUE(recorded_frame(0.016f));
    const UiClickArea* notice = area(UI_CLICK_COVER, "notice_band", 0);
    ASSERT_NE(notice, nullptr);
    const float own = notice->y, s = ui_scale;
    if (k.shape.w == 1920) {
      EXPECT_NEAR(own, 190.0f * s, 0.01f) << "under the goal panel in the toolbar's row";
    }
    click_queue_control(0);
    ASSERT_EQ(air_queue_open, 1);
    ASSERT_TRUE(recorded_frame(0.013f));
    const UiClickArea* panel = area(UI_CLICK_PANEL, "air_queue_panel", 0);
    notice = area(UI_CLICK_COVER, "notice_band", 0);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(notice, nullptr);
    if (k.meets) EXPECT_NEAR(notice->y, panel->y + panel->h + 10.0f * s, 0.01f) << "below the open panel";
    else EXPECT_NEAR(notice->y, own, 0.01f) << "where the panel leaves it room";
    const UiClickArea* result = area(UI_CLICK_COVER, "notice_band", 1);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->y, notice->y + 52.0f * s, 0.01f) << "the result line under the notice";
    click_queue_control(1);  // the panel's close button
    ASSERT_EQ(air_queue_open, 0);
    // The frame of that click still shows the panel down to its button as it closes: neither
    // band stands over it there.
    ASSERT_NE(area(UI_CLICK_PANEL, "air_queue_panel", 0), nullptr);
    ASSERT_NE(area(UI_CLICK_COVER, "notice_band", 0), nullptr);
    for (const std::string& fault : click_area_faults(screen_w, screen_h))
      EXPECT_EQ(fault.find("cover"), std::string::npos) << "in the frame of the close: " << fault;
    ASSERT_TRUE(recorded_frame(0.018f));
    notice = area(UI_CLICK_COVER, "notice_band", 0);
    ASSERT_NE(notice, nullptr);
    EXPECT_NEAR(notice->y, own, 0.01f) << "back in its own place";
  }
  ui_backend = &ui_backend_gl;
}

// Online with the action points, the world flag, the supply cap and every collect mark, the
// status line's Russian text is wider than the panel the goal panel leaves it at 4:3 and 5:4,
// even at its smallest size: it ran past the panel and under the goal panel. The panel now takes
// the width its text needs, and the goal panel its own row: the text stays inside its panel
// and clear of the goal panel at every shape, in both languages.
TEST_F(WorldScreenShapes, TheStatusLineKeepsItsTextInsideItsPanel) {
  online_mode = 1, net_state = NET_ONLINE;
  world_points_enabled = 1, world_flag = 1, base_supply_cap = 500;
  profile_words[PROFILE_CURRENCY3] = 12345;
  base_stocks[13] = 7;
  for_each_language_and_shape("", [&](const char*, const ScreenShape&) {
    ui_fake_clear();
    ASSERT_TRUE(world_frame());
    float s = ui_scale;
    const UiFakeOp* status = nullptr;  // the panel's background at (20, 20)
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (!status && std::fabs(r->x - 20.0f * s) < 0.01f && std::fabs(r->y - 20.0f * s) < 0.01f) status = r;
    ASSERT_NE(status, nullptr);
    const UiFakeOp* text = nullptr;  // the line itself, the first text at the panel's left
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (!text && !o->glyphs.empty() && o->glyphs[0].x < 40.0f * s && o->glyphs[0].y < 52.0f * s) text = o;
    ASSERT_NE(text, nullptr);
    const UiFakeGlyph& last = text->glyphs.back();
    float right = status->x + status->w;
    EXPECT_LE(last.x + last.side * 0.6f, right) << "the text runs past its panel's end at " << right / s;
    float W = (float)screen_w / s;
    if (wui_goal_top(W) < 50.0f) {
      EXPECT_LE(right / s + 10.0f, wui_goal_left_limit(W) + 0.5f) << "the goal panel beside it";
    }
  });
}

// As the airship flies the status line's numbers and marks change: the fuel from 100 to 99, a
// collect mark coming, the supplies or the action points gaining a digit, the link lost. The
// goal panel's row was chosen from the width of that live text, so at 4:3 and 5:4 the panel
// and the lines under it jumped 84 units between the rows and back. Offline and online with
// the action points, the goal panel keeps its row and the status line's panel its width, at
// every shape and in both languages.
TEST_F(WorldScreenShapes, TheGoalPanelHoldsItsRowWhileTheStatusLineChanges) {
  struct Session {
    const char* name;
    int32_t online;
  } sessions[] = {{"offline", 0}, {"online with the action points", 1}};
  const std::function<void()> changes[] = {
      [] { world_fuel = 99; },
      [] { base_stocks[13] = 1; },
      [] { profile_words[PROFILE_CURRENCY3] = 10000; },
      [] { base_stocks[13] = 7; },
      [] { world_action_points = 10; },
      [] { world_flag = 0; },
      [] { net_state = online_mode ? NET_CONNECTING : NET_OFFLINE; },
  };
  for (const Session& session : sessions)
    for_each_language_and_shape(session.name, [&](const char*, const ScreenShape&) {
      online_mode = session.online, net_state = session.online ? NET_ONLINE : NET_OFFLINE;
      world_points_enabled = session.online, world_flag = session.online;
      world_action_points = 9, world_action_point_cap = 30;
      base_supply_cap = session.online ? 20000 : 0;
      profile_words[PROFILE_CURRENCY3] = 9999;
      base_stocks[13] = 0;
      world_fuel = 100, world_fuel_tenth = 0;
      float s = ui_scale, W = (float)screen_w / s;
      auto layout = [&] {
        ui_fake_clear();
        world_frame();
        float status = 0.0f;  // the status line's panel, at (20, 20)
        for (const UiFakeOp* r : ui_fake_state.rects())
          if (status == 0.0f && std::fabs(r->x - 20.0f * s) < 0.01f && std::fabs(r->y - 20.0f * s) < 0.01f) status = r->w / s;
        return std::vector<float>{wui_goal_top(W), status};
      };
      const std::vector<float> first = layout();
      for (size_t i = 0; i < std::size(changes); i++) {
        changes[i]();
        EXPECT_EQ(layout(), first) << "after change " << i << ": the goal panel's top, the status line's width";
      }
    });
}

// With one listed event and three tasks the tasks panel reached under the open chat (411 + 186
// against the chat's top at 590) and was not drawn: the player lost the task rows and their
// claim buttons while chatting. With the chat open the events list gives its rows to the tasks:
// the panel stands clear of the chat, with and without the energy gauge above it, at every shape,
// and each task's claim button takes its own click.
TEST_F(WorldScreenShapes, TheTasksKeepTheirClaimButtonsAboveTheOpenChat) {
  online_with_everything();
  world_event_count = 1;
  for (int32_t i = 0; i < 3; i++) net_task_panel.tasks[i].values[0] = net_task_panel.tasks[i].values[1];
  chat_with_a_line();
  chat_open = 1;
  for (int32_t gauge = 0; gauge < 2; gauge++) {
    wui_energy_enabled = gauge;
    const std::string what = gauge ? "the chat open over three tasks, the gauge shown" : "the chat open over three tasks";
    check_click_areas_every_shape(what, world_frame);
    for_each_language_and_shape(what, [&](const char*, const ScreenShape&) {
      float s = ui_scale;
      const std::u16string claim = net_cat(1131);
      // The screen's frame begins itself: the recording's empty frame before it, ended, would be a
      // frame that did not draw the open chat, and close it.
      ui_fake_state.ops.clear();
      ASSERT_TRUE(world_frame());
      std::vector<UiFakeBox> buttons;  // the claim labels in the left column, top to bottom
      for (const UiFakeOp* o : ui_fake_state.colour_passes())
        if (o->text() == claim && ui_fake_ink(*o).l < 450.0f * s) buttons.push_back(ui_fake_ink(*o));
      ASSERT_EQ(buttons.size(), 3u) << "a claim button for each task";
      for (size_t i = 0; i < buttons.size(); i++) {
        net_task_panel.claimed = 0;
        mouse_x = (int32_t)((buttons[i].l + buttons[i].r) / 2.0f), mouse_y = (int32_t)((buttons[i].t + buttons[i].b) / 2.0f);
        input_click = 1;
        world_frame();
        EXPECT_EQ(net_task_panel.claimed, 1 << i) << "the claim button of task " << i;
        EXPECT_EQ(chat_open, 1);
      }
      mouse_x = mouse_y = -10000;
    });
  }
  net_task_panel.claimed = 0;
}

}  // namespace
