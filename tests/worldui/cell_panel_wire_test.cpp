// The cell panel's participant lines of a joint event, from the server's messages over the wire:
// the loopback server calls the player's party to an event and lists its participants; the
// panel of that event's cell shows one line each (the joined first, bright once the player is
// among them), and no other event shows them.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "support/net_wire.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "worldui/event_panel.h"
#include "worldui/panel_probe.h"
#include "worldui/panel_text.h"
#include "worldui/world_panels.h"

namespace {

const int32_t EX = 9, EY = -4;
const uint32_t EVENT_ID = 0x00ABCDEFu;

// The red of the colour a text beginning with the prefix was drawn in (its colour pass, the
// last batch that drew it).
float red_of(const std::u16string& prefix) {
  float r = -1.0f;
  for (const UiFakeOp* o : ui_fake_state.texts())
    if (!o->glyphs.empty() && o->text().rfind(prefix, 0) == 0) r = o->glyphs[0].r;
  return r;
}

// The red of a panel colour as the interface's theme draws it.
float themed_red(const float* c) {
  float r = c[0], g = c[1], b = c[2];
  ui_theme_color(&r, &g, &b);
  return r;
}

class CellPanelWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    panel_probe_setup();
    net_test_capture = 0;
    game_time = 500.0f;
    data_rules[618] = 1;  // the server lists participants
    data_rules[2890] = 0;
    coop_called_event = {};
    event_leaderboard = {};
    wui_event_joined = 0;
    wui_selected = 1;
    wui_selected_x = EX, wui_selected_y = EY;
    world_events[0] = WorldEvent{EX, EY, EVENT_ID, 2, 900};
    world_events[1] = WorldEvent{EX + 3, EY, 0x1235u, 2, 900};
    world_event_count = 2;
    world_poi_count = 0;
    net_engaged_event = NetEngagedEvent{};
    std::memcpy(acct_nick, u"Гром", sizeof(u"Гром"));
  }
  void TearDown() override {
    data_rules[618] = 0;
    acct_nick[0] = 0;
    world_event_count = 0;
    wui_selected = 0;
    NetWire::TearDown();
  }
  float frame() {
    ui_fake_clear();
    return wui_cell_panel(1.0f, 1920.0f);
  }
};

TEST_F(CellPanelWire, TheCalledEventShowsItsParticipantsJoinedFirst) {
  float without = frame();
  EXPECT_FALSE(panel_text(u"Сыч")) << "no list, no lines";
  deliver({test_called_event(EX, EY, EVENT_ID, 600, 2, {u"Гром", u"Сыч"}),
           test_event_participants({{5, u"Ветер"}, {12, u"Сыч"}, {3, u"Гром"}}, 7)});
  ASSERT_EQ(event_leaderboard.count, 3);
  ASSERT_TRUE(wui_event_active());
  float with = frame();
  EXPECT_FLOAT_EQ(with - without, 3 * 25.0f + 9.0f) << "the buttons move down under three lines";
  // Lines from y = 238, 25 apart: the two that joined first (list order), then the other.
  auto first = panel_text(u"Сыч");
  auto second = panel_text(u"Гром");
  auto third = panel_text(u"Ветер");
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->text, u"Сыч" + cat16(2507) + u"12");
  EXPECT_FLOAT_EQ(first->y, 238.0f);
  EXPECT_FLOAT_EQ(second->y, 263.0f);
  EXPECT_FLOAT_EQ(third->y, 288.0f);
  EXPECT_FLOAT_EQ(first->size, 18.0f);
  // The player is among the called: the joined lines are bright, the other grey.
  EXPECT_FLOAT_EQ(red_of(u"Сыч"), themed_red(wpanel::GOOD));
  EXPECT_FLOAT_EQ(red_of(u"Гром"), themed_red(wpanel::GOOD));
  EXPECT_FLOAT_EQ(red_of(u"Ветер"), themed_red(wpanel::GREY));
  // A player not called sees the joined lines dimmed until he joins.
  acct_nick[0] = u'X', acct_nick[1] = 0;
  frame();
  EXPECT_FLOAT_EQ(red_of(u"Сыч"), themed_red(wpanel::DIM));
  wui_event_joined = 1;
  frame();
  EXPECT_FLOAT_EQ(red_of(u"Сыч"), themed_red(wpanel::GOOD));
  // Another event's panel has no participant lines.
  wui_selected_x = EX + 3;
  frame();
  EXPECT_FALSE(panel_text(u"Сыч"));
  // Once the call has run out the lines go.
  wui_selected_x = EX;
  game_time += 601.0f;
  frame();
  EXPECT_FALSE(panel_text(u"Сыч"));
}

}  // namespace
