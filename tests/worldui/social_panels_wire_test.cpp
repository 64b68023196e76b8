// The contact list and the group panel against the loopback server, with two players taking turns
// on the client (each logs in on a connection of his own): Alice asks Bob to be her friend and Bob
// accepts; Bob founds a group and invites Alice, who joins. The server reads every request with
// its own reader and answers with the lists it would send, written byte by byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/social.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/net_wire.h"
#include "support/ui_fake.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/panel_probe.h"
#include "worldui/social_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

const float C = 960.0f;
const uint32_t ALICE = 0x5150, BOB = 0x0B0B;

// ---- the server's side: what it reads and what it writes ----

// The nick units of a client request from byte at, up to the first zero of 11 units.
std::u16string read_units(const std::string& m, size_t at) {
  std::u16string s;
  for (size_t i = 0; i < 11; i++) {
    char16_t u = (char16_t)test_read_u16(m, at + 2 * i);
    if (!u) break;
    s += u;
  }
  return s;
}
bool zero_from(const std::string& m, size_t at, size_t to) {
  for (size_t i = at; i < to; i++)
    if (m[i]) return false;
  return true;
}

struct Contact {
  int kind;
  uint32_t id;
  std::u16string nick;
  int online;
};
std::string player_list(const std::vector<Contact>& contacts) {
  TestWire w;
  w.u8((uint32_t)contacts.size());
  for (const Contact& c : contacts) w.u8(c.kind).u32(c.id).nick(c.nick).u8(c.online).i32(3).i32(-2).u32(600);
  return w.msg(41);
}

struct Member {
  uint32_t id;
  std::u16string nick;
  int rank;
};
// The group state: its header field by field in the message's order, then the members.
std::string group_state_msg(int in_group, int state, int rank, const std::u16string& name, uint32_t invitation,
                            const std::u16string& inviter, const std::vector<Member>& members) {
  TestWire w;
  w.u8(in_group).u8(state).u8(rank).u8((uint32_t)members.size()).u8(1).u8(1).u8(5).u8(0);
  w.u8(0x3F).u32(86400).i32(0).i32(0).nick(name);
  w.u32(invitation).nick(inviter);
  w.u32(36000).i32(1).i32(0);  // a founding point beside the airship
  w.u8(0).u8(0).u8(0);
  w.u32(0).u32(0).u32(0).zeros(9).u8(0).u32(0);
  w.zeros(12).zeros(6).u8(0).u8(0).u8(0);
  w.u8(20).u8(0).u16(0).u16(0).u32(0).u16(0).u32(0).u8(0).u8(0);
  EXPECT_EQ(w.b.size() + 3, 156u) << "the header's fields";
  for (const Member& m : members) w.u32(m.id).nick(m.nick).u8(m.rank).u8(1);
  return w.msg(76);
}

// ---- the client ----

class SocialPanelsWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;  // the requests go to the server
    ui_theme = 0;
    game_time = 50.0f;
    ship_cell_x = ship_cell_y = 0;
    ship_offset_x = ship_offset_y = 0.0f;
    wstr_copy(acct_nick, u"Alice");
    world_contact_count = world_party_count = 0;
    net_invitation = NetInvitation{};
    wui_players_open = wui_group_open = wui_group_tab = wui_players_tab = 0;
  }
  void TearDown() override {
    ui_theme = 1;
    wui_players_open = wui_group_open = 0;
    NetWire::TearDown();
  }
  void frame() {
    ui_fake_clear();
    wui_toolbar_group(1.0f, 1920.0f);
  }
  // A click as the player makes it: the frame drawn so far ends, the pointer moves there and a
  // frame of the panels as they stand shows what lies under it, then the press and the frame that
  // takes it.
  void click(float x, float y) {
    mouse_x = (int32_t)(x + 4.0f), mouse_y = (int32_t)(y + 4.0f);
    frame();
    ui_click_frame_end();
    input_click = 1;
    frame();
  }
  // Typed through the game's input, each character after a frame: the panel that frame drew and
  // its focused field take it.
  void type(const std::u16string& s) {
    for (char16_t ch : s) {
      frame();
      ui_click_frame_end();
      input_char(ch);
    }
  }
  // The player on the client leaves, and another logs in on a new connection.
  void log_in_as(uint32_t id, const char16_t* nick) {
    int logins = server.count_received(1), sessions = server.sessions();
    net_close(u"");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (net_socket_threads_running.load() != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    account_id = id;
    wstr_copy(acct_nick, nick);
    wui_players_open = wui_group_open = wui_group_focus = wui_players_focus = 0;
    net_fail_modal = 0;
    net_connect();
    until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (net_state != NET_LOGIN_SENT && std::chrono::steady_clock::now() < until) {
      net_pump(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(net_state, NET_LOGIN_SENT);
    ASSERT_TRUE(server.wait_received(1, logins + 1, 5000));
    ASSERT_TRUE(server.wait_sessions(sessions + 1, 5000));
    TestLogin login = test_parse_login(last_received(1));
    ASSERT_TRUE(login.ok);
    EXPECT_EQ(login.nick, std::u16string(nick));
    net_state = NET_ONLINE;
    net_last_rx = net_last_ping = plat_tick_count();
    net_ship_timer = 1.0e9f;
    net_upload_timer = 1.0e9f;
    net_presence_sent = 0;
  }
};

TEST_F(SocialPanelsWire, AFriendRequestIsAcceptedByTheOtherPlayer) {
  // Alice types Bob's nick and adds him.
  ASSERT_EQ(wui_players_show(), 0);
  click(C - 370.0f, 280.0f);
  type(u"Bob");
  click(C - 20.0f, 280.0f);
  ASSERT_TRUE(server.wait_received(40, 1, 5000));
  std::string ask = last_received(40);
  ASSERT_EQ(ask.size(), 32u);
  EXPECT_EQ(test_read_u16(ask, 0), 32u);
  EXPECT_EQ((uint8_t)ask[3], 1);
  EXPECT_EQ(test_read_u32(ask, 4), 0u);
  EXPECT_EQ(read_units(ask, 8), u"Bob");
  EXPECT_TRUE(zero_from(ask, 8 + 6, 32));

  // Bob logs in: the server lists Alice's request and invites him to answer it.
  log_in_as(BOB, u"Bob");
  deliver({player_list({{1, ALICE, u"Alice", 1}}), TestWire().u8(2).u32(ALICE).nick(u"Alice").msg(52)});
  ASSERT_EQ(world_contact_count, 1);
  EXPECT_EQ(wui_players_show(), 1);
  frame();
  EXPECT_TRUE(panel_text(u"Alice" + cat16(1682)));  // the popup over the list
  EXPECT_TRUE(panel_text(cat16(1657) + u"  1"));
  // Accept on the popup, which holds the list under it aside until it is answered: the last
  // "Accept" drawn, over the list's own.
  float ax = -1.0f, ay = -1.0f;
  for (const DrawnText& t : panel_texts())
    if (t.text == cat16(1683)) ax = t.x + 4.0f, ay = t.y + 6.0f;
  ASSERT_GE(ax, 0.0f) << "the popup's Accept";
  click(ax, ay);
  ASSERT_TRUE(server.wait_received(40, 2, 5000));
  std::string yes = last_received(40);
  ASSERT_EQ(yes.size(), 32u);
  EXPECT_EQ((uint8_t)yes[3], 2);
  EXPECT_EQ(test_read_u32(yes, 4), ALICE);
  EXPECT_TRUE(zero_from(yes, 8, 32));

  // The answer: Alice is Bob's friend, online 3 cells east and 2 north; the request is gone and
  // so is the popup that asked about it.
  deliver(player_list({{0, ALICE, u"Alice", 1}}));
  EXPECT_EQ(net_invitation.deadline, 0.0f);
  wui_players_tab = 0;
  frame();
  EXPECT_TRUE(panel_text(cat16(1656) + u"  1"));
  EXPECT_TRUE(panel_text(u"Alice"));
  EXPECT_FALSE(panel_text(u"Alice" + cat16(1682)));
  EXPECT_TRUE(panel_text(cat16(1663)));
}

TEST_F(SocialPanelsWire, AGroupIsFoundedAndJoined) {
  // Bob, outside any group, on the founding point with every requirement met.
  log_in_as(BOB, u"Bob");
  wui_group_toggle();
  ASSERT_TRUE(server.wait_received(75, 1, 5000));
  std::string ask = last_received(75);
  ASSERT_EQ(ask.size(), 36u);
  EXPECT_EQ((uint8_t)ask[3], 10);
  deliver(group_state_msg(0, 0, 0, u"", 0, u"", {}));
  frame();
  ASSERT_TRUE(panel_text(cat16(1828)));
  const float L = 214.0f + 150.0f;
  click(C - 430.0f, L + 92.0f);
  type(u"Sky Co");
  click(C + 70.0f, L + 92.0f);
  ASSERT_TRUE(server.wait_received(75, 2, 5000));
  std::string found = last_received(75);
  ASSERT_EQ(found.size(), 36u);
  EXPECT_EQ(test_read_u16(found, 0), 36u);
  EXPECT_EQ((uint8_t)found[3], 1);
  EXPECT_EQ(read_units(found, 8), u"Sky Co");
  EXPECT_EQ((uint8_t)found[32], 1);
  EXPECT_EQ((uint8_t)found[33], 5);
  EXPECT_EQ((uint8_t)found[34], 3);
  EXPECT_EQ((uint8_t)found[35], 0);

  // The group gathers: Bob leads it and invites Alice.
  deliver(group_state_msg(1, 1, 3, u"Sky Co", 0, u"", {{BOB, u"Bob", 3}}));
  frame();
  ASSERT_TRUE(panel_text(cat16(1845) + u"Sky Co"));
  click(C - 430.0f, 696.0f);
  type(u"Alice");
  click(C - 160.0f, 696.0f);
  ASSERT_TRUE(server.wait_received(75, 3, 5000));
  std::string invite = last_received(75);
  EXPECT_EQ((uint8_t)invite[3], 2);
  EXPECT_EQ(test_read_u32(invite, 4), 0u);
  EXPECT_EQ(read_units(invite, 8), u"Alice");

  // Alice logs in and finds the invitation in her group state; she joins.
  log_in_as(ALICE, u"Alice");
  deliver(group_state_msg(0, 0, 0, u"", 77, u"Sky Co", {}));
  wui_group_open = 1;
  frame();
  ASSERT_TRUE(panel_text(cat16(1829) + u"Sky Co"));
  click(C - 430.0f, 210.0f);
  ASSERT_TRUE(server.wait_received(75, 4, 5000));
  std::string join = last_received(75);
  ASSERT_EQ(join.size(), 36u);
  EXPECT_EQ((uint8_t)join[3], 3);
  EXPECT_EQ(test_read_u32(join, 4), 0u);
  EXPECT_TRUE(zero_from(join, 8, 32));

  deliver(group_state_msg(1, 1, 0, u"Sky Co", 0, u"", {{BOB, u"Bob", 3}, {ALICE, u"Alice", 0}}));
  frame();
  EXPECT_TRUE(panel_text(u"Bob"));
  EXPECT_TRUE(panel_text(u"Alice"));
  EXPECT_TRUE(panel_text(cat16(1727) + u"1" + cat16(1846) + u"2"));
}

}  // namespace
