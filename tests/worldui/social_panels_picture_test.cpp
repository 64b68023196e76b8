// The contact list, the group panel (founding view, members, treasury, schedule) and the
// toolbar's small group box and invitation drawn in a real OpenGL context with the texts of
// content/ in both languages; read back, checked where the panels stand, and saved as
// social_panels_*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/social.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/group_state.h"
#include "worldui/social_panels.h"
#include "worldui/world_screen.h"

namespace {

// Copies at most 11 units and writes no terminator, so the target must be zeroed first. In a
// contact the nick starts at byte 5 and the online byte is 29, which leaves 12 units: the last
// stays zero and ends the text.
void put_nick(uint8_t* at, const char16_t* nick) {
  for (int i = 0; nick[i] && i < 11; i++) msg_put_u16(at + 2 * i, nick[i]);
}

// Appends one record in the packed byte layout that the list reads. The count is the write index
// and is not checked against the array's size, so the caller resets it before a new set. Negative
// cells such as -4 go through uint32_t and keep their two's complement bits.
void contact(int kind, uint32_t id, const char16_t* nick, int online, int x, int y, uint32_t seconds) {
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

// Appends to group_members only. GRP_MEMBER_COUNT in group_state is a separate byte, and
// set_up_social has to keep it equal to the number of calls made here.
void member(uint32_t id, const char16_t* nick, int rank, int online) {
  GroupMember& m = group_members[group_member_count++];
  m = GroupMember{};
  m.id = id;
  wstr_copy_bounded(m.nick, m.nick + 12, nick);
  m.rank = (uint8_t)rank;
  m.online = (uint8_t)online;
}

// The player's friends, a request, a small group of three and a group of five members with
// buildings, a treasury, a storage and two named sites.
void set_up_social() {
  // The same id stands first in the party, leads the small group and heads the member list at rank
  // 3, so the panels draw the leader's view.
  account_id = 0x5150;
  wstr_copy(acct_nick, u"Aster");
  ship_cell_x = ship_cell_y = 0;
  world_contact_count = 0;
  contact(0, 11, u"Brakka", 1, 6, -4, 0);
  contact(0, 12, u"Corvina", 2, -12, 3, 0);
  // The two offline friends cover different last-seen units: 7300 seconds is 2 whole hours, 400000
  // is 4 whole days.
  contact(0, 13, u"Dunmore", 0, 0, 0, 7300);
  contact(0, 14, u"Elowen", 0, 0, 0, 400000);
  contact(1, 15, u"Fitch", 1, 0, 0, 0);
  world_party_count = 0;
  uint32_t ids[3] = {0x5150, 11, 21};
  const char16_t* nicks[3] = {u"Aster", u"Brakka", u"Gwynn"};
  for (int i = 0; i < 3; i++) {
    uint8_t* e = world_party[world_party_count++];
    std::memset(e, 0, WORLD_PARTY_MEMBER_BYTES);
    msg_put_u32(e, ids[i]);
    put_nick(e + 4, nicks[i]);
    // Only the third member, Gwynn, is offline; byte 38 runs 40, 65, 90 over the three.
    e[28] = i != 2;
    msg_put_u32(e + 29, 6);
    e[37] = (uint8_t)i;
    e[38] = (uint8_t)(40 + 25 * i);
  }
  small_group = SmallGroup{0x5150, 0, 0, 0};
  std::memset(group_state, 0, sizeof group_state);
  group_state[GRP_IN_GROUP] = 1;
  group_state[GRP_STATE] = 2;
  group_state[GRP_OWN_RANK] = 3;
  group_state[GRP_LEVEL] = 4;
  group_state[GRP_COLOUR1] = 4;
  group_state[GRP_MEMBER_COUNT] = 5;
  msg_put_u32(group_state + GRP_CELL_X, 30);
  msg_put_u32(group_state + GRP_CELL_Y, -18);
  const char16_t* name = u"Sky Co";
  put_nick(group_state + GROUP_NAME_AT, name);
  msg_put_u32(group_state + GRP_TREASURY, 12400);
  msg_put_u32(group_state + GRP_TREASURY + 4, 8800);
  msg_put_u32(group_state + GRP_TREASURY + 8, 150);
  // One level per building, in building order. Entry 2 is the storage, whose level must be above
  // zero for the storage tab to have any capacity.
  const uint8_t levels[9] = {4, 2, 1, 0, 3, 10, 1, 0, 0};
  std::memcpy(group_state + GRP_BUILDINGS, levels, 9);
  group_state[GRP_CONSTRUCTION] = 5;
  msg_put_u32(group_state + GRP_CONSTRUCTION_SECONDS, 4000);
  group_state[GRP_WINDOW_HOUR] = 19;
  // Bit 0x80 lets the leader move the window; bit 0x01 brings up the notice about the site in
  // GRP_SITE_ID. That id, 3, matches Greyhold below, so the notice can show a name.
  group_state[GRP_SCHEDULE_FLAGS] = 0x81;
  msg_put_u16(group_state + GRP_SITE_SECONDS, 900);
  msg_put_u32(group_state + GRP_SITE_ID, 3);
  group_member_count = 0;
  member(0x5150, u"Aster", 3, 1);
  member(11, u"Brakka", 2, 1);
  member(21, u"Gwynn", 1, 0);
  member(22, u"Hale", 0, 1);
  member(23, u"Ivo", 0, 0);
  group_state_time = game_time;
  world_named_site_count = 0;
  const char16_t* sites[2] = {u"Greyhold", u"Ashfall"};
  for (int i = 0; i < 2; i++) {
    uint8_t* s = world_named_sites[world_named_site_count++];
    std::memset(s, 0, WORLD_NAMED_SITE_BYTES);
    msg_put_u32(s, (uint32_t)(4 + i));
    s[8] = (uint8_t)(3 + i);
    s[9] = 2;
    s[12] = (uint8_t)(19 + 3 * i);
    msg_put_u16(s + 14, (uint16_t)(3 + i));
    put_nick(s + 16, sites[i]);
  }
  profile_words[PROFILE_CURRENCY2] = 900;
  profile_money = 4000;
  profile_parts = 12;
  net_invitation = NetInvitation{};
}

// A nonzero result from the toolbar step means a view holds the screen, and the small group's box
// is then left out. Widths are passed in interface units, pixels divided by ui_scale.
std::vector<uint8_t> draw_scene(const std::string& file) {
  return panel_picture(file, [&] {
    // The toolbar's step, and the small group's box the WORLD screen draws after the column.
    if (!wui_toolbar_group(ui_scale, (float)screen_w / ui_scale)) wui_small_group_box((float)screen_w / ui_scale, 0.0f);
  });
}

}  // namespace

TEST(SocialPanelsPicture, ContactsGroupAndSmallGroupInBothLanguages) {
  XDisplay display;
  // Both this skip and a failed window leave the test before the scene's globals are set, so the
  // reset at the end is not needed for them.
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "social panels test"), "");
  game_state = WORLD;
  online_mode = 1;
  // The players and group flags open a panel, tab picks the group panel's page, and member 0 turns
  // it into the founding view. With both flags 0, as in the last scene, the small group's box is
  // drawn.
  struct Scene {
    const char* name;
    int players, group, tab, member;
  } scenes[] = {{"contacts", 1, 0, 0, 1},  {"founding", 0, 1, 0, 0}, {"members", 0, 1, 0, 1},
                {"treasury", 0, 1, 1, 1},  {"storage", 0, 1, 2, 1},  {"schedule", 0, 1, 3, 1},
                {"small_group", 0, 0, 0, 1}};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    for (const Scene& s : scenes) {
      // Rebuilt for each scene, because the founding scene wipes group_state.
      set_up_social();
      wui_players_open = s.players;
      wui_players_tab = 0;
      wui_group_open = s.group;
      wui_group_tab = s.tab;
      // Clearing everything also clears GRP_IN_GROUP, which is what brings up the founding view.
      // 0x2F has five of the six requirement bits set, bit 4 missing, so the picture shows met and
      // unmet ones together.
      if (!s.member) {
        std::memset(group_state, 0, sizeof group_state);
        group_state[GRP_REQUIREMENTS] = 0x2F;
        msg_put_u32(group_state + GRP_FOUNDING_SECONDS, 30000);
        put_nick(group_state + GROUP_INVITER_NAME_AT, u"Iron Veil");
        msg_put_u32(group_state + GRP_INVITATION, 9);
      }
      // Must follow set_up_social, which empties the invitation. The deadline lies ahead of
      // game_time, since a passed one shows nothing.
      if (s.players) net_invitation = NetInvitation{1, 11, {u'B', u'r', u'a', u'k', u'k', u'a'}, game_time + 30.0f};
      std::vector<uint8_t> image = draw_scene(std::string("social_panels_") + s.name + "_" + lang + ".png");
      // The checks use interface units: on a screen 1920 units wide C is 960, so the contact list
      // is probed at x 580, the group panel at 520 and the box at 1510.
      float W = (float)screen_w / ui_scale, C = W / 2.0f;
      if (s.players) { EXPECT_TRUE(painted(image, C - 380.0f, 700.0f)) << s.name; }
      if (s.group) { EXPECT_TRUE(painted(image, C - 440.0f, 700.0f)) << s.name; }
      if (!s.players && !s.group) { EXPECT_TRUE(painted(image, W - 410.0f, 440.0f)) << s.name << ": the box"; }
    }
  }
  // These are globals shared with the other tests in the program, so the open panels, lists and
  // modes are put back.
  wui_players_open = wui_group_open = 0;
  world_contact_count = world_party_count = group_member_count = world_named_site_count = 0;
  net_invitation = NetInvitation{};
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}
