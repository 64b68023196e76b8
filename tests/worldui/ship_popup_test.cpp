// The airship pop-up through the recording backend: its place beside the airship pushed inside
// the screen, what it says the airship is, which buttons it enables and the bytes they send, the
// approach to a near and a far airship, and the other player's card strip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/rules.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "squad/cards.h"
#include "support/world_sim.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/server_lists.h"
#include "worldui/panel_probe.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

const uint32_t PLAYER = 0x00123456u;
// With no projection the airship's point stays at the origin: the pop-up sits at (50, 152).
const float PX = 50.0f, PY = 152.0f;

void put_u32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

struct ShipPopup : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(9));
    panel_probe_setup();
    ui_theme = 0;
    ui_notice_text[0] = 0;
    online_mode = 1, net_state = NET_ONLINE;
    account_id = 0x5150;
    std::memset(cam_viewproj, 0, sizeof cam_viewproj);
    world_sight_radius = 3;
    world_contact_count = 0;
    world_party_count = 0;
    small_group.leader = 0;
    net_world_status_received = 0;
    wui_players_open = 0;
    duel_challenge_state = 0;
    place(PLAYER, 1, 0, u"Heron");
  }
  void TearDown() override {
    online_mode = 0, net_state = NET_OFFLINE;
    net_test_capture = 0;
    world_ship_count = 0;
    wui_focus_flag = 0;
    ui_theme = 1;
    game_state = MENU;
    wmode = 0;
  }
  // One airship on (x, y) under the camera's focus.
  static void place(uint32_t id, int32_t x, int32_t y, const char16_t* nick) {
    uint8_t* s = world_ships[0];
    std::memset(s, 0, WORLD_SHIP_BYTES);
    put_u32(s, id);
    put_u32(s + 4, (uint32_t)x);
    put_u32(s + 8, (uint32_t)y);
    for (int i = 0; nick[i]; i++) s[12 + 2 * i] = (uint8_t)nick[i];
    world_ship_count = 1;
    world_ship_status[0] = 0;
    world_ship_motion[0] = WorldShipMotion{};
    world_explore_mark(x, y);
    wui_focus_flag = 1;
    wui_selected = 1;
    wui_selected_x = x, wui_selected_y = y;
  }
  static void befriend(uint32_t id) {
    world_contacts[0][0] = 0;
    put_u32(world_contacts[0] + 1, id);
    world_contact_count = 1;
  }
  static void group(int32_t n, uint32_t leader, bool with_ship) {
    for (int32_t i = 0; i < n; i++) put_u32(world_party[i], i == 0 && with_ship ? PLAYER : 0x7000u + i);
    world_party_count = n;
    small_group.leader = leader;
  }
  // The pop-up as the details view of the focused cell draws it: the view is drawn with it, so
  // that the frame's end leaves the camera's focus on the cell.
  static int32_t frame() {
    ui_fake_clear();
    if (wui_focus_flag) ui_window_drawn(&wui_details_window);
    return wui_ship_popup();
  }
  // A click on the button at y (relative to the pop-up); 1 when it acted. As the player makes it:
  // the frame on the screen with the pointer there (the pop-up as it stands now), the press once
  // that frame has ended, and the frame that takes it.
  static int32_t press(float dy) {
    mouse_x = (int32_t)(PX + 30.0f), mouse_y = (int32_t)(PY + dy + 10.0f);
    frame();
    ui_click_frame_end();
    panel_press(PX + 30.0f, PY + dy + 10.0f);
    return frame();
  }
};

TEST_F(ShipPopup, ItIsPushedInsideTheScreenBesideTheAirship) {
  struct Case {
    float tx, ty;  // where the projection puts the airship, -1..1
    float x, y;
  } cases[] = {{0.0f, 0.0f, 1010.0f, 390.0f},
               {1.0f, -1.0f, 1260.0f, 660.0f},  // left of the right-hand column (from 1500) by 10 units
               {-1.0f, 1.0f, 50.0f, 152.0f}};
  for (const Case& c : cases) {
    std::memset(cam_viewproj, 0, sizeof cam_viewproj);
    cam_viewproj[15] = 1.0f, cam_viewproj[12] = c.tx, cam_viewproj[13] = c.ty;
    frame();
    auto nick = panel_text(u"Heron");
    ASSERT_TRUE(nick) << c.tx;
    EXPECT_FLOAT_EQ(nick->x, c.x + 14.0f) << c.tx;
    EXPECT_FLOAT_EQ(nick->y, c.y + 8.0f) << c.tx;
  }
  // Nothing while a dialog is open, the contact list is, or the focus is gone.
  world_substate = 3;
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  world_substate = 0;
  wui_players_open = 1;
  frame();
  EXPECT_TRUE(ui_fake_state.ops.empty());
  wui_players_open = 0;
  wui_focus_flag = 0;
  frame();
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

TEST_F(ShipPopup, TheStatusLineSaysWhatTheAirshipIsToThePlayer) {
  struct Case {
    const char* what;
    uint32_t id;
    int32_t bits;
    bool friend_, member, protect, marked;
    int32_t slot;
  } cases[] = {
      {"bot", 0xF0000010u, 0, false, false, false, false, 1715},
      {"reserved", 0xF1000010u, 0, false, false, false, false, 2644},
      {"member before all", PLAYER, 8, true, true, true, false, 1716},
      {"friend", PLAYER, 8, true, false, false, false, 1717},
      {"anchored at a site", PLAYER, 8 | 16, false, false, false, false, 1718},
      {"anchored", PLAYER, 8 | 4, false, false, false, false, 1719},
      {"in port", PLAYER, 32 | 4, false, false, false, false, 1198},
      {"near a site", PLAYER, 16 | 1, false, false, false, false, 1720},
      {"shot down", PLAYER, 4 | 1, false, false, false, false, 1721},
      {"landed", PLAYER, 1 | 2, false, false, false, false, 1722},
      {"in battle", PLAYER, 2, false, false, true, false, 1723},
      {"protected", PLAYER, 0, false, false, true, true, 1724},
      {"hunted", PLAYER, 0, false, false, false, true, 1725},
      {"open", PLAYER, 0, false, false, false, false, 1726},
  };
  for (const Case& c : cases) {
    place(c.id, 1, 0, u"Heron");
    world_ship_status[0] = (uint8_t)c.bits;
    world_ships[0][36] = c.protect;
    world_contact_count = 0;
    if (c.friend_) befriend(c.id);
    world_party_count = 0;
    if (c.member) group(2, account_id, true);
    net_world_status_received = c.marked;
    net_world_status[3] = 1;
    put_u32(net_world_status + 4, c.id);
    frame();
    auto status = panel_text(cat16(c.slot));
    ASSERT_TRUE(status) << c.what;
    EXPECT_FLOAT_EQ(status->y, PY + 36.0f) << c.what;
  }
}

TEST_F(ShipPopup, ThePlayersButtonsSendTheirRequestsWithTheId) {
  const std::vector<uint8_t> id = {0x56, 0x34, 0x12, 0x00};
  ASSERT_EQ(press(62.0f), 1);
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 8), (std::vector<uint8_t>{32, 0, 40, 1, 0x56, 0x34, 0x12, 0}));
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 8, m.end()), std::vector<uint8_t>(24, 0));
  ASSERT_EQ(press(150.0f), 1);
  m = sent_message();
  ASSERT_EQ(m.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(m.begin(), m.begin() + 8), (std::vector<uint8_t>{32, 0, 46, 1, 0x56, 0x34, 0x12, 0}));
  ASSERT_EQ(press(194.0f), 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{16, 0, 44, 1, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The message button needs a friend or a member; the friendship button a stranger.
  int32_t sent = net_test_sent_count;
  EXPECT_EQ(press(106.0f), 0);
  befriend(PLAYER);
  EXPECT_EQ(press(62.0f), 0);
  EXPECT_EQ(net_test_sent_count, sent);
  EXPECT_EQ(press(106.0f), 1);
  EXPECT_EQ(wui_focus_flag, 0) << "the private line closes the pop-up";
}

TEST_F(ShipPopup, TheInvitationNeedsRoomInTheGroupAndItsLead) {
  struct Case {
    int32_t members;
    uint32_t leader;
    bool enabled;
  } cases[] = {{0, 0, true}, {3, 0x5150, true}, {4, 0x5150, false}, {2, 0x7001, false}};
  for (const Case& c : cases) {
    group(c.members, c.leader, false);
    wui_focus_flag = 1;
    int32_t sent = net_test_sent_count;
    EXPECT_EQ(press(194.0f), c.enabled ? 1 : 0) << c.members;
    EXPECT_EQ(net_test_sent_count, sent + (c.enabled ? 1 : 0)) << c.members;
  }
}

TEST_F(ShipPopup, ApproachOpensTheDialogBesideAndFliesToADistantAirship) {
  ASSERT_EQ(press(238.0f), 1);
  EXPECT_EQ(world_substate, 3);
  EXPECT_EQ(world_target_x * 100 + world_target_y, 100);
  EXPECT_EQ(ship_dest_set, 0);
  EXPECT_EQ(wui_focus_flag, 0);

  world_substate = 0;
  place(PLAYER, 5, -3, u"Heron");
  befriend(PLAYER);  // a friend is seen however far
  ASSERT_EQ(press(238.0f), 1);
  EXPECT_EQ(world_substate, 0);
  EXPECT_EQ(ship_dest_set, 1);
  EXPECT_EQ(ship_dest_x * 100 + ship_dest_y, 5 * 100 - 3);
  EXPECT_EQ(wui_approach_id, PLAYER);
  EXPECT_EQ(std::u16string(ui_notice_text), cat16(1693) + u"Heron");
  // The approach follows the airship while it moves on, and opens its dialog once beside it.
  place(PLAYER, 6, -3, u"Heron");
  wui_ship_approach_update();
  EXPECT_EQ(ship_dest_x * 100 + ship_dest_y, 6 * 100 - 3);
  EXPECT_EQ(wui_approach_id, PLAYER);
  place(PLAYER, 1, 0, u"Heron");
  ship_offset_x = ship_offset_y = 0.0f;
  wui_ship_approach_update();
  EXPECT_EQ(world_substate, 3);
  EXPECT_EQ(world_target_x * 100 + world_target_y, 100);
  EXPECT_EQ(ship_dest_set, 0);
  EXPECT_EQ(wui_approach_id, 0u);
  world_substate = 0;

  // A member's airship, and a protected one the world does not hunt, cannot be approached.
  struct Case {
    bool member, protect, marked;
    int32_t acted;
  } cases[] = {{true, false, false, 0}, {false, true, false, 0}, {false, true, true, 1}};
  for (const Case& c : cases) {
    place(PLAYER, 1, 0, u"Heron");
    world_ships[0][36] = c.protect;
    world_party_count = 0;
    if (c.member) group(2, account_id, true);
    net_world_status_received = c.marked;
    net_world_status[3] = 1;
    put_u32(net_world_status + 4, PLAYER);
    world_substate = 0;
    EXPECT_EQ(press(238.0f), c.acted) << c.member << c.protect << c.marked;
  }
}

TEST_F(ShipPopup, BotsShowTheirPowerAgainstTheOwnAndReservedProtectedOnesCannotBeApproached) {
  int32_t power = wui_own_ship_power();
  struct Case {
    uint32_t id;
    int32_t protect, level;
    int32_t acted;
  } cases[] = {{0xF0000010u, 1, 0, 1}, {0xF1000010u, 0, 0, 1}, {0xF1000010u, 1, 0, 0}};
  for (const Case& c : cases) {
    place(c.id, 1, 0, u"Rust");
    world_ships[0][36] = (uint8_t)c.protect;
    world_ships[0][69] = (uint8_t)(power + c.level);
    world_substate = 0;
    EXPECT_EQ(press(238.0f), c.acted) << std::hex << c.id << c.protect;
  }
  place(0xF0000010u, 1, 0, u"Rust");
  input_click = 0;
  world_substate = 0;
  for (int32_t below : {1, 0}) {
    world_ships[0][69] = (uint8_t)(below ? power - 1 : power);
    world_ships[0][70] = 0;
    frame();
    auto line = panel_text(lang16(55768));  // its power, not a second level beside the map label's
    ASSERT_TRUE(line);
    EXPECT_EQ(line->g > 0.9f, below == 1) << "green below the own power";
    EXPECT_TRUE(panel_text(cat16(below ? 1732 : 1731)));
  }
}

TEST_F(ShipPopup, TheCardStripShowsTheLeadingCardsAndNamesTheHoveredOne) {
  data_rules[2697] = 1;
  card_deck_received = 1;
  card_player_lists[0].player_id = PLAYER;
  const uint8_t codes[CARD_ACTIVE_MAX] = {3 * 2 + 1, 64 | (3 * 5 + 3), 0, 9, 0, 0};
  std::memcpy(card_player_lists[0].codes, codes, sizeof codes);
  card_player_list_count = 1;
  frame();
  auto title = panel_text(lang16(55066));
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->y, PY + 292.0f + 6.0f);
  // Two leading cards of 40 units: the strip is 74 high; the grouped one is hovered.
  float h = 0.0f;
  mouse_x = (int32_t)(PX + 12.0f + 44.0f + 20.0f), mouse_y = (int32_t)(PY + 292.0f + 26.0f + 20.0f);
  ui_fake_clear();
  h = wui_ship_cards(PX, PY + 292.0f, 230.0f, PLAYER);
  EXPECT_FLOAT_EQ(h, 74.0f);
  auto hint = panel_text(lang16(2 * 25921));
  ASSERT_TRUE(hint);
  const int32_t group_names[CARD_GROUPS] = {27007, 27011, 27017, 27023, 27029};
  EXPECT_EQ(hint->text, lang16(2 * 25921) + lang16(27560) + lang16(2 * 26969) + lang16(55130) +
                            lang16(2 * group_names[card_group(5)]) + lang16(55158));
  EXPECT_FLOAT_EQ(hint->y, PY + 292.0f + 40.0f + 44.0f);
  // No loadout, or the deck switched off: no strip.
  EXPECT_FLOAT_EQ(wui_ship_cards(PX, PY, 230.0f, 0x777u), 0.0f);
  data_rules[2697] = 0;
  EXPECT_FLOAT_EQ(wui_ship_cards(PX, PY, 230.0f, PLAYER), 0.0f);
  card_player_list_count = 0;
  card_deck_received = 0;
}

}  // namespace
