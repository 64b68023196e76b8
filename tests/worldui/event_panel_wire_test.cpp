// A joint event joined and readied by two players over the wire: the loopback server keeps one
// open event, reads every panel request byte by byte and answers with the list each player
// sees; two client sessions (the players Alpha and Beta, one after the other on one client)
// join it, ready up, and the call that follows is joined with a soldier.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/transport.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "support/ui_fake.h"
#include "worldui/event_panel.h"
#include "worldui/panel_probe.h"
#include "worldui/worldui.h"

namespace {

const float X = 960.0f;
const int32_t EVENT_X = 20, EVENT_Y = -7;
const uint32_t EVENT_ID = 0x00C0FFEEu;

// What the server read of one panel request.
struct PanelRequest {
  std::u16string player;
  int a;
  int32_t x, y;
};

// The server's one open event: its members in joining order and their ready bits.
struct ServerRoom {
  std::mutex m;
  std::vector<std::u16string> members;
  int ready = 0;
  std::vector<PanelRequest> requests;
  std::string coop_request;
};

int32_t read_i32(const std::string& m, size_t at) { return (int32_t)test_read_u32(m, at); }

class EventPanelWire : public NetWire {
 protected:
  ServerRoom room;

  void SetUp() override {
    set_nick(u"Alpha");
    NetWire::SetUp();
    net_test_capture = 0;
    panel_probe_setup();
    net_test_capture = 0;
    game_time = 1000.0f;
    net_event_request_time = -100.0f;
    coop_event_count = 0;
    coop_event_own = -1;
    coop_called_event = {};
    wui_event_panel_open = 0;
    wui_event_joined = 0;
    data_rules[1186] = 5;
    squad_count = 4;
    for (int i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
    }
    server.on(160, [this](TestGameSession& s, const std::string& m) { on_panel(s, m); });
    server.on(166, [this](TestGameSession&, const std::string& m) {
      std::lock_guard<std::mutex> lock(room.m);
      room.coop_request = m;
    });
  }
  void TearDown() override {
    wui_event_panel_open = 0;
    NetWire::TearDown();
  }

  static void set_nick(const char16_t* nick) {
    std::memset(acct_nick, 0, sizeof acct_nick);
    for (int i = 0; nick[i]; i++) acct_nick[i] = nick[i];
  }
  // The player of the session that sent a message: the nick of the last login (sessions come
  // one after the other).
  std::u16string current_player() {
    std::u16string nick;
    for (const std::string& m : server.received())
      if (m.size() >= 3 && (uint8_t)m[2] == 1) nick = test_parse_login(m).nick;
    return nick;
  }
  std::string list_for(const std::u16string& player) {
    TestWire w;
    int own = 255;
    for (size_t k = 0; k < room.members.size(); k++)
      if (room.members[k] == player) own = 0;
    w.u8(1).u8((uint32_t)own).u8(255);
    w.i32(EVENT_X).i32(EVENT_Y).u8(2).u8((uint32_t)(room.members.size() | room.ready << 4));
    for (int k = 0; k < 4; k++) w.nick(k < (int)room.members.size() ? room.members[k] : u"");
    return w.msg(161);
  }
  std::string call_message() {
    TestWire w;
    int n = (int)room.members.size();
    w.u8((uint32_t)n).u8(2).u8(0).i32(EVENT_X).i32(EVENT_Y).u32(EVENT_ID).u32(0).u16(300).zeros(4);
    for (int k = 0; k < n; k++) {
      w.nick(room.members[k]);
      if (k + 1 < n) w.zeros(4);
    }
    return w.msg(162);
  }
  void on_panel(TestGameSession& s, const std::string& m) {
    std::u16string player = current_player();
    std::lock_guard<std::mutex> lock(room.m);
    if (m.size() != 12) return;
    PanelRequest r{player, (uint8_t)m[3], read_i32(m, 4), read_i32(m, 8)};
    room.requests.push_back(r);
    bool here = r.x == EVENT_X && r.y == EVENT_Y;
    int slot = -1;
    for (size_t k = 0; k < room.members.size(); k++)
      if (room.members[k] == player) slot = (int)k;
    if (r.a == 1 && here && slot < 0 && room.members.size() < 4) room.members.push_back(player);
    if (r.a == 3 && here && slot >= 0) room.ready ^= 1 << slot;
    s.send(list_for(player));
    int all = (1 << room.members.size()) - 1;
    if (room.members.size() >= 2 && room.ready == all) s.send(call_message());
  }

  // Pumps until the condition holds, failing the test when the connection drops or 10 s pass.
  void pump_until(const std::function<bool()>& done, const char* what) {
    bool held = NetWire::pump_until([&] { return net_state != NET_ONLINE || done(); }, 10);
    ASSERT_EQ(net_state, NET_ONLINE) << what << ": the connection failed";
    ASSERT_TRUE(held) << what << ": no answer";
  }
  // The client leaves and logs in again as another player.
  void reconnect_as(const char16_t* nick) {
    net_close(u"");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (net_socket_threads_running.load() != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int sessions = server.sessions();
    int logins = server.count_received(1);
    set_nick(nick);
    online_mode = 1;
    net_connect();
    until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (net_state != NET_LOGIN_SENT && std::chrono::steady_clock::now() < until) {
      net_pump(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(net_state, NET_LOGIN_SENT);
    ASSERT_TRUE(server.wait_sessions(sessions + 1, 5000));
    ASSERT_TRUE(server.wait_received(1, logins + 1, 5000));
    net_state = NET_ONLINE;
    net_last_rx = net_last_ping = plat_tick_count();
    net_ship_timer = net_upload_timer = 1.0e9f;
    coop_event_count = 0;
    coop_event_own = -1;
    wui_event_panel_open = 0;
  }
  // A click as the player makes it, with the draw that takes it: the frame drawn so far ends, the
  // pointer moves there and a frame as it stands shows what lies under it, then the press and the
  // frame that takes it.
  template <typename Draw>
  static void click_on(float x, float y, Draw draw) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    ui_fake_clear();
    draw();
    ui_click_frame_end();
    input_click = 1;
    ui_fake_clear();
    draw();
  }
  // The event button of the WORLD toolbar opens the panel, which asks for the list.
  void open_panel() {
    size_t asked = requests();
    click_on(1920.0f - 464.0f + 20.0f, 40.0f, wui_event_panel_button);
    input_click = 0;
    ASSERT_EQ(wui_event_panel_open, 1);
    pump_until([&] { return requests() > asked && coop_event_count == 1; }, "the list");
  }
  void panel_click(float x, float y) { click_on(x, y, wui_event_panel); }
  size_t requests() {
    std::lock_guard<std::mutex> lock(room.m);
    return room.requests.size();
  }
  // The last request the server read; none (a player of no name, action -1) before the first, so
  // that a check after a failed step fails instead of reading past the list.
  PanelRequest last_request() {
    std::lock_guard<std::mutex> lock(room.m);
    if (room.requests.empty()) return PanelRequest{u"", -1, 0, 0};
    return room.requests.back();
  }
};

TEST_F(EventPanelWire, TwoPlayersJoinReadyAndAnswerTheCall) {
  // Alpha opens the panel and joins the empty event.
  open_panel();
  EXPECT_EQ(coop_events[0].count, 0);
  PanelRequest r = last_request();
  EXPECT_EQ(r.a, 0);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 0);
  panel_click(X + 130 + 10, 222 + 20);
  pump_until([&] { return coop_event_own == 0; }, "Alpha's join");
  r = last_request();
  EXPECT_EQ(r.player, u"Alpha");
  EXPECT_EQ(r.a, 1);
  EXPECT_EQ(r.x, EVENT_X);
  EXPECT_EQ(r.y, EVENT_Y);
  EXPECT_EQ(coop_events[0].count, 1);

  // Beta comes online, sees Alpha's event, joins it and readies.
  reconnect_as(u"Beta");
  open_panel();
  EXPECT_EQ(coop_event_own, -1);
  EXPECT_EQ(std::u16string(coop_events[0].nicks[0]), u"Alpha");
  panel_click(X + 130 + 10, 222 + 20);
  pump_until([&] { return coop_event_own == 0 && coop_events[0].count == 2; }, "Beta's join");
  ui_fake_clear();
  wui_event_panel();
  ASSERT_NE(panel_text(lang16(67708)), std::nullopt) << "no ready button on the own event";
  panel_click(X + 130 + 10, 222 + 20);
  pump_until([&] { return coop_events[0].ready == 2; }, "Beta's ready");
  r = last_request();
  EXPECT_EQ(r.player, u"Beta");
  EXPECT_EQ(r.a, 3);
  EXPECT_EQ(r.x, EVENT_X);

  // Alpha comes back: the own bit is still clear; readying completes the party and the call comes.
  reconnect_as(u"Alpha");
  open_panel();
  ASSERT_EQ(coop_event_own, 0);
  EXPECT_EQ(wui_event_own_slot(0), 0);
  ui_fake_clear();
  wui_event_panel();
  ASSERT_NE(panel_text(lang16(67708)), std::nullopt);
  panel_click(X + 130 + 10, 222 + 20);
  pump_until([&] { return wui_event_active(); }, "the call");
  EXPECT_EQ(coop_called_event.count, 2);
  EXPECT_EQ(coop_called_event.id, EVENT_ID);
  EXPECT_EQ(wui_event_panel_open, 1);
  EXPECT_EQ(wui_event_tab, 0);

  // The called event's box: the join button sends the soldier.
  squad_roster[0].name_index = 5;
  panel_click(X + 140 + 10, 260 + 10);
  ASSERT_TRUE(server.wait_received(166, 1, 5000));
  std::string m;
  for (int i = 0; i < 500 && m.empty(); i++) {
    {
      std::lock_guard<std::mutex> lock(room.m);
      m = room.coop_request;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(m.size(), 12u);
  EXPECT_EQ(test_read_u16(m, 0), 12u);
  EXPECT_EQ((uint8_t)m[3], 1);
  EXPECT_EQ(test_read_u32(m, 4), EVENT_ID);
  EXPECT_EQ((uint8_t)m[8], 0);  // roster slot 0
  EXPECT_EQ((uint8_t)m[9], 5);  // its name slot
  EXPECT_EQ((uint8_t)m[10], (uint8_t)squad_roster[0].kind);
  EXPECT_EQ((uint8_t)m[11], (uint8_t)squad_roster[0].weapon);
  EXPECT_EQ(wui_event_joined, 1);
  EXPECT_EQ(server.sessions(), 3);
}

}  // namespace
