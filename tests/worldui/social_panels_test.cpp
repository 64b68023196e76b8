// The contact list, the group panel and the world toolbar's social step through the recording
// backend: the last-seen wording, the nick field and its keys, the tabs, paging and the armed
// remove button, the invite rule, other players' texts drawn as text only; the founding view, the
// member rows and their rank rules; the treasury, storage and schedule tabs with the group's
// window times; the toolbar's invitation popup, row list icon, small group box and friend markers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/social.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/top_down_view.h"
#include "support/ui_fake.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/group_state.h"
#include "worldui/social_panels.h"
#include "worldui/worldui.h"
#include "worldui/world_screen.h"
#include "worldui/worldui_screen_test.h"

namespace {

const float C = 960.0f;  // the centre of a 1920-unit screen
const uint32_t ME = 0x5150;

std::u16string cat(int32_t slot) { return catalog_text[slot]; }
std::u16string num(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

void put_nick(uint8_t* at, const std::u16string& nick) {
  for (size_t i = 0; i < nick.size() && i < 12; i++) msg_put_u16(at + 2 * i, nick[i]);
}

// A contact record as the list's handler keeps it.
void add_contact(int32_t kind, uint32_t id, const std::u16string& nick, int32_t online = 1, int32_t x = 0,
                 int32_t y = 0, uint32_t seconds = 0) {
  uint8_t* c = world_contacts[world_contact_count++];
  std::memset(c, 0, WORLD_CONTACT_BYTES);
  c[0] = (uint8_t)kind;
  msg_put_u32(c + 1, id);
  put_nick(c + 5, nick);
  c[29] = (uint8_t)online;
  msg_put_u32(c + 30, (uint32_t)x);
  msg_put_u32(c + 34, (uint32_t)y);
  msg_put_u32(c + 38, seconds);
}

void add_party(uint32_t id, const std::u16string& nick, int32_t online = 1, int32_t x = 0, int32_t y = 0) {
  uint8_t* e = world_party[world_party_count++];
  std::memset(e, 0, WORLD_PARTY_MEMBER_BYTES);
  msg_put_u32(e, id);
  put_nick(e + 4, nick);
  e[28] = (uint8_t)online;
  msg_put_u32(e + 29, (uint32_t)x);
  msg_put_u32(e + 33, (uint32_t)y);
  e[38] = 80;
}

struct SocialPanels : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    ui_theme = 0;
    online_mode = 1;
    game_state = WORLD;
    game_time = 100.0f;
    account_id = ME;
    wstr_copy(acct_nick, u"Me");
    ship_cell_x = ship_cell_y = 0;
    ship_offset_x = ship_offset_y = 0.0f;
    world_contact_count = world_party_count = world_named_site_count = 0;
    world_ship_count = 0;
    small_group = SmallGroup{};
    net_invitation = NetInvitation{};
    net_row_list = NetRowList{};
    net_exchange = NetExchange{};
    std::memset(group_state, 0, sizeof group_state);
    group_member_count = 0;
    wui_players_open = wui_players_focus = wui_players_tab = wui_players_page = 0;
    wui_players_armed = 0;
    std::memset(wui_players_nick, 0, sizeof wui_players_nick);
    wui_group_open = wui_group_focus = wui_group_tab = 0;
    std::memset(wui_group_name, 0, sizeof wui_group_name);
    std::memset(wui_group_invite, 0, sizeof wui_group_invite);
    wui_group_donation[0] = wui_group_donation[1] = wui_group_donation[2] = 0;
    wui_group_hour = -1;
    wui_list70_open = wui_shop_open = 0;
    input_keys[0x10] = 0;
  }
  void TearDown() override {
    online_mode = 0;
    ui_theme = 1;
    net_test_capture = 0;
    plat_test_set_file_time(false, 0);
  }
  // The toolbar's step, and where no view holds the screen the small group's box, which the WORLD
  // screen draws after the right-hand column: at its own place, no cell shown there.
  int32_t draw() override {
    int32_t r = wui_toolbar_group(1.0f, 1920.0f);
    return r ? r : wui_small_group_box(1920.0f, 0.0f);
  }
  // Clicks inside the rectangle's top-left corner; true when a message went out.
  bool press(float x, float y) {
    int32_t before = net_test_sent_count;
    click_at(x + 4.0f, y + 4.0f);
    return net_test_sent_count > before;
  }
  // Typed through the game's input, each character after a frame: the panel that frame drew and
  // its focused field take it.
  void type(const std::u16string& s) {
    for (char16_t ch : s) typed(ch);
  }
  std::u16string units(const Bytes& m, int32_t at) {
    std::u16string s;
    for (int32_t i = 0; i < 11 && m[at + 2 * i] | m[at + 2 * i + 1]; i++) s += (char16_t)(m[at + 2 * i] | m[at + 2 * i + 1] << 8);
    return s;
  }
  // A member's group state: in a group, the state and the own rank, the members.
  void in_group(int32_t state, int32_t rank) {
    group_state[GRP_IN_GROUP] = 1;
    group_state[GRP_STATE] = (uint8_t)state;
    group_state[GRP_OWN_RANK] = (uint8_t)rank;
    wui_group_open = 1;
  }
  void member(uint32_t id, const std::u16string& nick, int32_t rank) {
    GroupMember& m = group_members[group_member_count++];
    m = GroupMember{};
    m.id = id;
    std::memcpy(m.nick, nick.c_str(), 2 * nick.size());
    m.rank = (uint8_t)rank;
    m.online = 1;
    group_state[GRP_MEMBER_COUNT] = (uint8_t)group_member_count;
  }
};

// ---- the contact list ----

TEST_F(SocialPanels, TheLastSeenWordingPicksItsUnit) {
  struct Case {
    uint32_t seconds;
    std::u16string text;
  } cases[] = {
      {0, cat(1654) + u"1" + cat(1211)},         {3599, cat(1654) + u"60" + cat(1211)},
      {3600, cat(1654) + u"1" + cat(1308)},      {172799, cat(1654) + u"47" + cat(1308)},
      {172800, cat(1654) + u"2" + cat(1655)},    {20000000, cat(1654) + u"231" + cat(1655)},
      {20000001, cat(1653)},                      {0xFFFFFFFFu, cat(1653)},
  };
  for (const Case& c : cases) {
    char16_t out[2 * CATALOG_SLOT_UNITS + 16];
    wui_last_seen_text(out, c.seconds);
    EXPECT_EQ(std::u16string(out), c.text) << c.seconds;
  }
}

TEST_F(SocialPanels, TheNickFieldTakesElevenCharactersAndSendsFromTwo) {
  EXPECT_EQ(wui_players_show(), 0);
  EXPECT_TRUE(wui_players_open);
  // While drawn, the list takes every key and character, also without the field's focus: the map
  // does not turn under Q.
  typed(u'a');
  float yaw = cam_yaw_target;
  key_down('Q');
  EXPECT_EQ(cam_yaw_target, yaw);
  EXPECT_EQ(wui_players_nick[0], 0);
  press(C - 370.0f, 280.0f);
  ASSERT_TRUE(wui_players_focus);
  type(u"a");
  key_down(13);
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_FALSE(press(C - 20.0f, 280.0f));  // add: one character is too few
  EXPECT_FALSE(press(C + 170.0f, 280.0f));  // block
  // Control characters (a colour code) are refused; the twelfth character is ignored.
  type(u"\x01" u"bcdefghijklm");
  EXPECT_EQ(std::u16string(wui_players_nick), u"abcdefghijk");
  typed(8);
  key_down(13);
  ASSERT_EQ(net_test_sent_count, 1);
  Bytes m = sent();
  ASSERT_EQ(m.size(), 32u);
  EXPECT_EQ(m[2], 40);
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(msg_u32(m.data(), 4), 0u);
  EXPECT_EQ(units(m, 8), u"abcdefghij");
  EXPECT_EQ(wui_players_nick[0], 0);
  EXPECT_TRUE(wui_players_focus);
  // The block button sends sub-command 5 with the typed nick.
  type(u"Rook");
  ASSERT_TRUE(press(C + 170.0f, 280.0f));
  EXPECT_EQ(sent()[3], 5);
  EXPECT_EQ(units(sent(), 8), u"Rook");
  // Esc first drops the focus, then closes; F closes without focus. Closed, the list takes no key.
  key_down(27);
  EXPECT_TRUE(wui_players_open);
  key_down(27);
  EXPECT_FALSE(wui_players_open);
  EXPECT_EQ(wui_players_key(27), 0);
  wui_players_show();
  key_down(70);
  EXPECT_FALSE(wui_players_open);
}

TEST_F(SocialPanels, TabsCountTheirKindsAndPageByNine) {
  for (int32_t i = 0; i < 10; i++) add_contact(0, 100 + i, u"F" + num(i));
  add_contact(1, 200, u"Asker");
  add_contact(7, 300, u"Stray");  // a kind of no tab
  EXPECT_EQ(wui_players_show(), 1);
  EXPECT_EQ(wui_players_tab, 1);
  frame();
  EXPECT_NE(drawn(cat(1656) + u"  10", true), nullptr);
  EXPECT_NE(drawn(cat(1657) + u"  1", true), nullptr);
  EXPECT_NE(drawn(cat(1658) + u"  0", true), nullptr);
  EXPECT_NE(drawn(u"Asker", true), nullptr);
  EXPECT_EQ(drawn(u"Stray"), nullptr);
  EXPECT_EQ(drawn(u"<", true), nullptr);  // one request: no paging
  // The accept, decline and block buttons of the request.
  const int32_t subs[3] = {2, 3, 5};
  const float xs[3] = {C - 40.0f, C + 86.0f, C + 212.0f};
  for (int32_t k = 0; k < 3; k++) {
    ASSERT_TRUE(press(xs[k], 334.0f + 6.0f));
    EXPECT_EQ(sent()[3], subs[k]);
    EXPECT_EQ(msg_u32(sent().data(), 4), 200u);
  }
  press(C - 370.0f, 228.0f);  // the friends tab
  ASSERT_EQ(wui_players_tab, 0);
  frame();
  EXPECT_NE(drawn(u"F8", true), nullptr);
  EXPECT_EQ(drawn(u"F9", true), nullptr);
  ASSERT_NE(drawn(u">", true), nullptr);
  press(C + 10.0f, 768.0f);
  EXPECT_EQ(wui_players_page, 1);
  frame();
  EXPECT_NE(drawn(u"F9", true), nullptr);
  EXPECT_EQ(drawn(u"F0", true), nullptr);
  press(C + 10.0f, 768.0f);  // the last page: ">" is disabled
  EXPECT_EQ(wui_players_page, 1);
  // Nine friends: no paging.
  world_contact_count = 9;
  wui_players_page = 0;
  frame();
  EXPECT_EQ(drawn(u">", true), nullptr);
  // An empty tab says so.
  press(C - 370.0f + 496.0f, 228.0f);
  frame();
  EXPECT_NE(drawn(cat(1675), true), nullptr);
}

TEST_F(SocialPanels, RemovingAFriendNeedsASecondClickWithinThreeSeconds) {
  add_contact(0, 77, u"Wren");
  wui_players_show();
  const float x = C + 212.0f, y = 334.0f + 6.0f;
  EXPECT_FALSE(press(x, y));
  EXPECT_NE(drawn(cat(1667), true), nullptr);  // drawn before the click armed it
  frame();
  EXPECT_NE(drawn(cat(1666), true), nullptr);
  game_time += 3.1f;
  frame();
  EXPECT_NE(drawn(cat(1667), true), nullptr);
  EXPECT_FALSE(press(x, y));  // arms again instead of sending
  game_time += 1.0f;
  ASSERT_TRUE(press(x, y));
  EXPECT_EQ(sent()[2], 40);
  EXPECT_EQ(sent()[3], 4);
  EXPECT_EQ(msg_u32(sent().data(), 4), 77u);
  EXPECT_EQ(wui_players_armed, 0u);
}

TEST_F(SocialPanels, InvitingAFriendFollowsTheSmallGroupRules) {
  struct Case {
    int32_t online, members;
    uint32_t leader;
    bool sends;
  } cases[] = {
      {1, 0, 0, true}, {1, 3, ME, true}, {1, 4, ME, false}, {1, 2, 999, false}, {0, 0, 0, false}, {2, 0, 0, true},
  };
  for (const Case& c : cases) {
    world_contact_count = world_party_count = 0;
    add_contact(0, 55, u"Finch", c.online, 3, 0);
    for (int32_t i = 0; i < c.members; i++) add_party(i == 0 ? ME : 900 + i, u"P" + num(i));
    small_group.leader = c.leader;
    wui_players_show();
    EXPECT_EQ(press(C + 86.0f, 334.0f + 6.0f), c.sends) << c.online << " " << c.members;
    if (c.sends) {
      EXPECT_EQ(sent()[2], 44);
      EXPECT_EQ(sent()[3], 1);
      EXPECT_EQ(msg_u32(sent().data(), 4), 55u);
    }
    // The message button goes with being online.
    EXPECT_EQ(wui_players_open, 1);
    click_at(C - 40.0f + 4.0f, 334.0f + 10.0f);
    EXPECT_EQ(wui_players_open, c.online == 0 ? 1 : 0);
  }
  // A member already in the group is not invited again.
  world_contact_count = world_party_count = 0;
  add_contact(0, 55, u"Finch");
  add_party(ME, u"Me");
  add_party(55, u"Finch");
  small_group.leader = ME;
  wui_players_show();
  EXPECT_FALSE(press(C + 86.0f, 334.0f + 6.0f));
}

TEST_F(SocialPanels, OtherPlayersTextsAreDrawnAsTextOnly) {
  add_contact(0, 5, u"\x01" u"Ev\x02il", 0, 0, 0, 120);
  net_invitation = NetInvitation{2, 5, {}, game_time + 20.0f};
  std::memcpy(net_invitation.nick, u"\x01Hi\x02", 10);
  wui_players_show();
  frame();
  EXPECT_NE(drawn(u"Evil", true), nullptr);
  EXPECT_NE(drawn(cat(1654) + u"3" + cat(1211), true), nullptr);
  EXPECT_NE(drawn(u"Hi" + cat(1682), true), nullptr);
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    for (char16_t ch : o->text()) EXPECT_GE(ch, 0x20) << "a control character reached the screen";
}

// ---- the toolbar step ----

TEST_F(SocialPanels, OfflineTheToolbarStepDrawsNothing) {
  online_mode = 0;
  add_contact(1, 1, u"Asker");
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

TEST_F(SocialPanels, AnInvitationIsAnsweredAboveTheOpenContactList) {
  struct Case {
    int32_t kind, type, sub;
  } cases[] = {{2, 40, 3}, {1, 44, 2}, {9, 40, 2}};
  for (const Case& c : cases) {
    wui_players_show();
    net_invitation = NetInvitation{c.kind, 4242, {u'K', u'i', u't', u'e'}, game_time + 20.0f};
    frame();
    ASSERT_NE(drawn(u"Kite"), nullptr);
    float x = c.sub == 2 ? C - 230.0f : C + 10.0f;
    ASSERT_TRUE(press(x, 220.0f)) << c.kind;
    EXPECT_EQ(sent()[2], c.type);
    EXPECT_EQ(sent()[3], c.sub);
    EXPECT_EQ(msg_u32(sent().data(), 4), 4242u);
    EXPECT_EQ(net_invitation.deadline, 0.0f);
  }
  // A passed deadline shows nothing.
  net_invitation = NetInvitation{2, 1, {u'K'}, game_time - 0.1f};
  wui_players_open = 0;
  frame();
  EXPECT_EQ(drawn(u"K"), nullptr);
}

TEST_F(SocialPanels, TheIconsToggleTheirPanels) {
  add_contact(1, 1, u"Asker");
  press(1920.0f - 144.0f, 20.0f);
  EXPECT_TRUE(wui_players_open);
  EXPECT_EQ(wui_players_tab, 1);
  frame();
  EXPECT_NE(drawn(cat(1656)), nullptr);  // the list takes the frame
  // The group icon opens the group panel over it, asks for the state and closes the list.
  ASSERT_TRUE(press(1920.0f - 272.0f, 20.0f));
  EXPECT_TRUE(wui_group_open);
  EXPECT_FALSE(wui_players_open);
  EXPECT_EQ(sent()[2], 75);
  EXPECT_EQ(sent()[3], 10);
  // The row list icon shows only while the server's flag is up.
  press(1920.0f - 336.0f, 20.0f);
  EXPECT_FALSE(wui_list70_open);
  net_row_list.shown = 1;
  press(1920.0f - 336.0f, 20.0f);
  EXPECT_TRUE(wui_list70_open);
  EXPECT_FALSE(wui_group_open);
  net_row_list.shown = 0;
  wui_list70_open = 0;
  press(1920.0f - 336.0f, 20.0f);
  EXPECT_FALSE(wui_list70_open);
}

TEST_F(SocialPanels, TheSmallGroupBoxListsTheOthers) {
  add_party(ME, u"Me");
  small_group.leader = ME;
  EXPECT_EQ(frame(), 0);
  EXPECT_NE(drawn(cat(1686) + u"1 / 4", true), nullptr);
  EXPECT_EQ(drawn(u"Me", true), nullptr);
  EXPECT_NE(drawn(cat(1692), true), nullptr);
  add_party(31, u"Gull", 1, 2, 0);
  frame();
  EXPECT_NE(drawn(u"Gull", true), nullptr);
  // The leader removes a member and hands over the lead; anyone leaves.
  ASSERT_TRUE(press(1920.0f - 60.0f, 400.0f + 38.0f + 10.0f));
  EXPECT_EQ(sent()[3], 5);
  EXPECT_EQ(msg_u32(sent().data(), 4), 31u);
  ASSERT_TRUE(press(1920.0f - 170.0f, 400.0f + 38.0f + 24.0f));
  EXPECT_EQ(sent()[3], 6);
  ASSERT_TRUE(press(1920.0f - 124.0f, 402.0f));
  EXPECT_EQ(sent()[2], 44);
  EXPECT_EQ(sent()[3], 4);
  small_group.leader = 31;
  EXPECT_FALSE(press(1920.0f - 60.0f, 400.0f + 38.0f + 10.0f));
  frame();
  EXPECT_NE(drawn(cat(1688)), nullptr);
}

TEST_F(SocialPanels, AFarFriendIsMarkedOnTheCircleWithHisDistance) {
  test_top_down_view();
  add_contact(0, 8, u"Tern", 1, 20, 0);
  add_contact(0, 9, u"Near", 1, 2, 0);
  add_contact(0, 10, u"Away", 0, 3, 0);
  frame();
  const UiFakeOp* far = drawn(u"Tern" + std::u16string(data_text + 17979) + u"20" + cat(1033), true);
  ASSERT_NE(far, nullptr);
  const UiFakeOp* near = drawn(u"Near", true);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(drawn(u"Away"), nullptr);
  // The near one at its own cell (120 pixels a cell east); the far one 7.4 cells out on the
  // circle, which lies beyond the screen's edge and is held 90 pixels inside it.
  auto centre = [](const UiFakeOp* o) { return o->glyphs[0].x + ui_text_width(17.0f, o->text().c_str()) / 2.0f; };
  EXPECT_NEAR(centre(near), 960.0f + 2.0f * 120.0f, 6.0f);
  EXPECT_NEAR(centre(far), 1920.0f - 90.0f, 6.0f);
}

// ---- the group panel ----

TEST_F(SocialPanels, FoundingNeedsEveryRequirementTheNameAndTheFoundingPoint) {
  wui_group_open = 1;
  group_state[GRP_REQUIREMENTS] = 0x1F;
  msg_put_u32(group_state + GRP_FOUNDING_SECONDS, 7200);
  frame();
  EXPECT_EQ(drawn(cat(1844)), nullptr);
  EXPECT_NE(drawn(cat(1837) + cat(1839) + u"2" + cat(1308), true), nullptr);
  const float L = 214.0f + 150.0f;
  press(C - 430.0f, L + 92.0f);
  ASSERT_TRUE(wui_group_focus);
  // A leading blank is refused, a later one taken.
  type(u" Sky Co");
  EXPECT_EQ(std::u16string(wui_group_name), u"Sky Co");
  EXPECT_FALSE(press(C + 70.0f, L + 92.0f));  // five requirements
  group_state[GRP_REQUIREMENTS] = 0x3F;
  msg_put_u32(group_state + GRP_FOUNDING_X, 2);  // two cells away
  frame();
  EXPECT_NE(drawn(cat(1844)), nullptr);
  EXPECT_FALSE(press(C + 70.0f, L + 92.0f));
  msg_put_u32(group_state + GRP_FOUNDING_X, 1);
  wstr_copy(wui_group_name, u"Sk");
  EXPECT_FALSE(press(C + 70.0f, L + 92.0f));
  wstr_copy(wui_group_name, u"Sky");
  // The second emblem colour steps on.
  press(C, L + 92.0f);
  EXPECT_EQ(wui_group_emblem[1], 6);
  ASSERT_TRUE(press(C + 70.0f, L + 92.0f));
  Bytes m = sent();
  ASSERT_EQ(m.size(), 36u);
  EXPECT_EQ(m[2], 75);
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(units(m, 8), u"Sky");
  EXPECT_EQ(m[32], 1);
  EXPECT_EQ(m[33], 6);
  EXPECT_EQ(m[34], 3);
  wui_group_emblem[1] = 5;
  // Enter in the name field only drops the focus.
  wui_group_focus = 1;
  int32_t before = net_test_sent_count;
  EXPECT_EQ(wui_group_key(13), 1);
  EXPECT_EQ(net_test_sent_count, before);
  EXPECT_FALSE(wui_group_focus);
}

// Under the interface's amber theme the emblem's blue and purple would show as the orange and
// red of two other colours: every colour is shown as the emblem wears it.
TEST_F(SocialPanels, EachEmblemColourShowsAsTheEmblemWearsIt) {
  ui_theme = 1;
  wui_group_open = 1;
  const float L = 214.0f + 150.0f;
  for (int32_t colour = 0; colour < 8; colour++) {
    wui_group_emblem[0] = colour;
    frame();
    const UiFakeOp* chip = nullptr;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x == C - 60.0f + 5.0f && r->y == L + 96.0f && r->w == 42.0f) chip = r;
    ASSERT_NE(chip, nullptr) << colour;
    EXPECT_EQ(chip->r, wui_emblem_colours[colour][0]) << colour;
    EXPECT_EQ(chip->g, wui_emblem_colours[colour][1]) << colour;
    EXPECT_EQ(chip->b, wui_emblem_colours[colour][2]) << colour;
  }
  wui_group_emblem[0] = 1;
  // A member's panel wears the group's first colour along its top.
  in_group(2, 3);
  group_state[GRP_COLOUR1] = 5;
  frame();
  const UiFakeOp* strip = ui_fake_state.rects()[0];
  for (const UiFakeOp* r : ui_fake_state.rects())
    if (r->y == 120.0f && r->h == 4.0f) strip = r;
  EXPECT_EQ(strip->b, wui_emblem_colours[5][2]);
}

TEST_F(SocialPanels, MemberRowsShowTwelveAndFollowTheRankRules) {
  in_group(2, 3);
  member(ME, u"Me", 3);
  member(11, u"Two", 2);
  member(12, u"One", 1);
  member(13, u"Zero", 0);
  for (int32_t i = 0; i < 9; i++) member(20 + i, u"M" + num(i), 0);
  frame();
  EXPECT_NE(drawn(u"M7", true), nullptr);
  EXPECT_EQ(drawn(u"M8", true), nullptr);  // the thirteenth
  auto row = [](int32_t r) { return 266.0f + 34.0f * (float)r + 3.0f; };
  // The leader: no raise on rank 2, and no leave while others remain.
  EXPECT_FALSE(press(C + 30.0f, row(1)));
  ASSERT_TRUE(press(C + 30.0f, row(2)));
  EXPECT_EQ(sent()[3], 7);
  EXPECT_EQ(msg_u32(sent().data(), 4), 12u);
  EXPECT_FALSE(press(C + 70.0f, 696.0f));
  ASSERT_TRUE(press(C + 266.0f, row(1)));
  EXPECT_EQ(sent()[3], 6);
  // A rank-2 member raises only rank 0 and lowers only rank 1.
  group_state[GRP_OWN_RANK] = 2;
  EXPECT_FALSE(press(C + 30.0f, row(2)));
  EXPECT_TRUE(press(C + 30.0f, row(3)));
  EXPECT_TRUE(press(C + 148.0f, row(2)));
  EXPECT_FALSE(press(C + 148.0f, row(3)));
  EXPECT_FALSE(press(C + 266.0f, row(1)));
  EXPECT_TRUE(press(C + 70.0f, 696.0f));
  EXPECT_EQ(sent()[3], 5);
  // The invite field: nicks take no blank; Enter invites and empties it.
  press(C - 430.0f, 696.0f);
  type(u"Ki te");
  EXPECT_EQ(std::u16string(wui_group_invite), u"Kite");
  EXPECT_EQ(wui_group_key(13), 1);
  EXPECT_EQ(sent()[3], 2);
  EXPECT_EQ(units(sent(), 8), u"Kite");
  EXPECT_EQ(wui_group_invite[0], 0);
}

TEST_F(SocialPanels, TheTreasuryBoundsDonationsAndBuildingRaises) {
  in_group(2, 2);
  wui_group_tab = 1;
  profile_words[PROFILE_CURRENCY2] = 250;
  profile_money = 1500;
  profile_parts = 3;
  msg_put_u32(group_state + GRP_TREASURY, 3000000000u);
  msg_put_u32(group_state + GRP_TREASURY + 4, 100000);
  msg_put_u32(group_state + GRP_TREASURY + 8, 1000);
  wui_group_donation[0] = 900;  // more than is held now
  frame();
  EXPECT_EQ(wui_group_donation[0], 250);
  EXPECT_NE(drawn(cat(1896) + u"3000000000" + cat(1897) + u"100000"), nullptr);
  input_keys[0x10] = 1;
  press(C + 200.0f - 280.0f, 294.0f);  // money "+" with Shift: 1000
  EXPECT_EQ(wui_group_donation[1], 1000);
  press(C + 200.0f - 280.0f, 294.0f);
  EXPECT_EQ(wui_group_donation[1], 1500);
  input_keys[0x10] = 0;
  press(C + 400.0f - 280.0f, 294.0f);
  EXPECT_EQ(wui_group_donation[2], 1);
  ASSERT_TRUE(press(C + 190.0f, 292.0f));
  Bytes m = sent();
  EXPECT_EQ(m[3], 12);
  EXPECT_EQ(msg_u32(m.data(), 4), 250u);
  EXPECT_EQ(msg_u32(m.data(), 8), 1500u);
  EXPECT_EQ(msg_u32(m.data(), 12), 1u);
  EXPECT_EQ(m[32], 0);
  EXPECT_EQ(wui_group_donation[1], 0);

  auto raise = [&](int32_t b) { return press(C + 290.0f, 362.0f + 40.0f * (float)b + 4.0f); };
  struct Case {
    int32_t first, level, building;
    bool sends;
  } cases[] = {{2, 0, 1, false}, {3, 0, 1, true}, {5, 5, 3, false}, {5, 4, 3, true}, {0, 0, 0, true}, {9, 0, 6, false}};
  for (const Case& c : cases) {
    std::memset(group_state + GRP_BUILDINGS, 0, 9);
    group_state[GRP_BUILDINGS] = (uint8_t)c.first;
    group_state[GRP_BUILDINGS + c.building] = (uint8_t)c.level;
    EXPECT_EQ(raise(c.building), c.sends) << c.first << " " << c.level << " " << c.building;
    if (c.sends) { EXPECT_EQ(sent()[4], c.building); }
  }
  // Nothing is raised while something is built, nor without the third amount.
  group_state[GRP_BUILDINGS] = 5;
  group_state[GRP_CONSTRUCTION] = 2;
  msg_put_u32(group_state + GRP_CONSTRUCTION_SECONDS, 3725);
  EXPECT_FALSE(raise(0));
  EXPECT_NE(drawn(cat(1901) + cat(1794) + cat(1251)), nullptr);
  group_state[GRP_CONSTRUCTION] = 0;
  msg_put_u32(group_state + GRP_TREASURY + 8, 59);  // building 0 at 5 wants 6 x 20
  EXPECT_FALSE(raise(0));
  group_state[GRP_BUILDINGS] = 10;
  frame();
  EXPECT_NE(drawn(cat(1297)), nullptr);
}

TEST_F(SocialPanels, TheStorageKeepsItsCapacityAndTheDailyLimit) {
  in_group(2, 0);
  wui_group_tab = 2;
  group_state[GRP_BUILDINGS + 2] = 1;  // capacity 10
  base_stock_counters[0] = 4;
  msg_put_u16(group_state + GRP_STORE_MATERIALS, 10);
  frame();
  EXPECT_NE(drawn(cat(1906) + u"10" + cat(1157) + u"10" + cat(1907) + u"0", true), nullptr);
  EXPECT_FALSE(press(C + 160.0f, 302.0f + 2.0f));  // full
  EXPECT_FALSE(press(C + 300.0f, 302.0f + 2.0f));  // rank 0 may not withdraw
  group_state[GRP_OWN_RANK] = 1;
  group_state[GRP_WITHDRAWALS] = 1;
  msg_put_u16(group_state + GRP_STORE_MATERIALS, 9);
  input_keys[0x10] = 1;
  ASSERT_TRUE(press(C + 160.0f, 302.0f + 2.0f));
  EXPECT_EQ(sent()[3], 14);
  EXPECT_EQ(sent()[4], 0);
  EXPECT_EQ(sent()[5], 0);
  EXPECT_EQ(sent()[6], 10);
  input_keys[0x10] = 0;
  ASSERT_TRUE(press(C + 300.0f, 302.0f + 2.0f));
  EXPECT_EQ(sent()[3], 15);
  group_state[GRP_WITHDRAWALS] = 2;
  EXPECT_FALSE(press(C + 300.0f, 302.0f + 2.0f));
  group_state[GRP_BUILDINGS + 2] = 0;
  frame();
  EXPECT_NE(drawn(cat(1908), true), nullptr);
}

TEST_F(SocialPanels, TheGroupWindowHourRoundsToUtcPlusThree) {
  // 15:29:59 UTC is 18:29:59 UTC+3 (hour 18); 15:30 rounds to 19; 17:30 to 21.
  const uint64_t day = 20000ull * 86400ull;
  struct Case {
    uint64_t t;
    int32_t hour;
  } cases[] = {{day + 15 * 3600 + 1799, 18}, {day + 15 * 3600 + 1800, 19}, {day + 17 * 3600 + 1799, 20},
               {day + 17 * 3600 + 1800, 21}, {day + 20 * 3600 + 1800, 0},   {day, 3}};
  for (const Case& c : cases) EXPECT_EQ(wui_group_hour_now(c.t), c.hour) << c.t;
}

TEST_F(SocialPanels, TheScheduleShowsTheWindowAndTheAttackableSites) {
  in_group(2, 2);
  wui_group_tab = 3;
  group_state[GRP_WINDOW_HOUR] = 22;
  msg_put_u32(group_state + GRP_CELL_X, 40);
  auto site = [](int32_t x, uint16_t id, const std::u16string& name, int32_t hour, int32_t state, int32_t flags) {
    uint8_t* s = world_named_sites[world_named_site_count++];
    std::memset(s, 0, WORLD_NAMED_SITE_BYTES);
    msg_put_u32(s, (uint32_t)x);
    s[8] = 3;
    s[9] = (uint8_t)state;
    s[10] = (uint8_t)flags;
    s[12] = (uint8_t)hour;
    msg_put_u16(s + 14, id);
    put_nick(s + 16, name);
  };
  site(40, 1, u"Home", 19, 2, 0);  // the group's own
  site(5, 2, u"Spire", 19, 2, 0);
  site(6, 3, u"Dusk", 22, 2, 4);
  group_state[GRP_SCHEDULE_FLAGS] = 1;
  msg_put_u32(group_state + GRP_SITE_ID, 99);  // not in the list
  msg_put_u16(group_state + GRP_SITE_SECONDS, 600);
  group_state_time = game_time;
  // 18:30 UTC+3: hour 19, Spire's window.
  const uint64_t day = 20000ull * 86400ull;
  plat_test_set_file_time(true, (day + 15 * 3600 + 1800 + 11644473600ull) * 10000000ull);
  frame();
  EXPECT_NE(drawn(cat(1871) + u"22:00 - 0" + cat(1872), true), nullptr);
  EXPECT_NE(drawn(cat(1879) + u"?" + cat(1880)), nullptr);
  EXPECT_EQ(drawn(u"Home"), nullptr);
  EXPECT_NE(drawn(u"Dusk" + cat(1888) + u"3" + cat(1889) + u"22-0" + cat(1890), true), nullptr);
  ASSERT_NE(drawn(u"Spire" + cat(1888) + u"3" + cat(1889) + u"19-21" + cat(1893), true), nullptr);
  // A second site of the group's own blocks attacks; without it Spire is attackable.
  group_state[GRP_SCHEDULE_FLAGS] = 0x21;
  float row0 = 356.0f + 30.0f + 30.0f + 106.0f;
  EXPECT_FALSE(press(C + 290.0f, row0 + 3.0f));
  EXPECT_NE(drawn(cat(1882) + u"?"), nullptr);
  group_state[GRP_SCHEDULE_FLAGS] = 0;
  row0 = 356.0f + 106.0f;
  ASSERT_TRUE(press(C + 290.0f, row0 + 3.0f));
  EXPECT_EQ(sent()[3], 17);
  EXPECT_EQ(msg_u32(sent().data(), 4), 2u);
  // 20:30 UTC+3 (hour 21): Spire's window has passed.
  plat_test_set_file_time(true, (day + 17 * 3600 + 1800 + 11644473600ull) * 10000000ull);
  EXPECT_FALSE(press(C + 290.0f, row0 + 3.0f));
  // The leader moves the window while the flag allows it.
  group_state[GRP_OWN_RANK] = 3;
  group_state[GRP_SCHEDULE_FLAGS] = 0x80;
  press(C + 316.0f, 262.0f);
  EXPECT_EQ(wui_group_hour, 23);
  press(C + 316.0f, 262.0f);
  ASSERT_TRUE(press(C + 110.0f, 262.0f));
  EXPECT_EQ(sent()[3], 16);
  EXPECT_EQ(msg_u32(sent().data(), 4), 0u);
}

}  // namespace
