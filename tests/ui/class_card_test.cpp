// The soldier-class card: machines register no card, a card near the bottom opens above its
// anchor but never above 8s, the perk system off leaves two lines, the ability line's numbers
// by kind, the last line clear of the lower border; and the cursor kind over own and enemy units and over the world's cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "squad/squad.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"

namespace {

void put_text(int32_t at, const char16_t* text) {
  int32_t i = 0;
  for (; text[i]; i++) data_text[at + i] = text[i];
  data_text[at + i] = 0;
}

struct ClassCardTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    put_text(24367, u"+1 AP, cooldown ");
    put_text(24118, u" turns");
    put_text(24501, u"Heals ");
    put_text(24538, u", kits ");
    put_text(24848, u"No perks");
    data_rules[2358] = 0;
    for (int32_t i = 0; i < 5; i++) base_upgrade_levels[i] = 0;
  }
  // The anchor shown under the pointer: a frame of its own asks for its hover as the game asks in
  // every frame that shows it, draws what it registered and ends (a card shows from the next frame
  // on, as the player has seen the anchor under the pointer); the next frame's recording starts
  // empty.
  static void anchor_shown(float x, float y, float w, float h) {
    ui_fake_clear();
    ui_hover_tooltip(0, nullptr, x, y, w, h);
    ui_draw_item_tooltips();
    ui_fake_clear();
  }
  int32_t panels() const {
    int32_t n = 0;
    for (const UiFakeOp* r : ui_fake_state.rects()) n += r->a == 0.96f;
    return n;
  }
};

}  // namespace

TEST_F(ClassCardTest, MachinesRegisterNoCard) {
  mouse_x = 50, mouse_y = 50;
  anchor_shown(0, 0, 100, 100);
  ui_hover_tooltip(5, nullptr, 0, 0, 100, 100);
  ui_draw_item_tooltips();
  EXPECT_TRUE(ui_fake_state.ops.empty());
  ui_hover_tooltip(0, nullptr, 0, 0, 100, 100);
  ui_draw_item_tooltips();
  EXPECT_FALSE(ui_fake_state.ops.empty());
  // The registration lives one frame.
  ui_fake_state.ops.clear();
  ui_draw_item_tooltips();
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

TEST_F(ClassCardTest, CardNearTheBottomOpensAboveButNeverAboveTheMargin) {
  struct Case {
    float anchor_y, anchor_h, want_y;
  } cases[] = {
      {100, 60, 166},          // room below: 6 under the anchor
      {1000, 60, 1000 - 70 - 6},  // two lines: 70 high, above the anchor
      {40, 1030, 8},           // no room either way: held at 8
  };
  for (const Case& c : cases) {
    mouse_x = 10, mouse_y = (int32_t)c.anchor_y + 1;
    anchor_shown(0, c.anchor_y, 300, c.anchor_h);
    ui_hover_tooltip(0, nullptr, 0, c.anchor_y, 300, c.anchor_h);
    ui_draw_item_tooltips();
    ASSERT_FALSE(ui_fake_state.rects().empty()) << c.anchor_y;
    float top = 1e9f;
    for (const UiFakeOp* r : ui_fake_state.rects()) top = std::min(top, r->y);
    EXPECT_NEAR(top, c.want_y, 1.0f) << c.anchor_y;
  }
}

// The last line (1.2 times its size tall) ends at least 3 units above the frame's inner line 7
// units over the card's lower edge, with and without the perk line, at both screen sizes.
TEST_F(ClassCardTest, TheLastLineStaysClearOfTheLowerBorder) {
  for (int32_t perks : {0, 1}) {
    for (float scale : {1.0f, 720.0f / 1080.0f}) {
      data_rules[2358] = perks, data_rules[2476] = 0;
      ui_scale = scale;
      mouse_x = 10, mouse_y = 101;
      anchor_shown(0, 100, 300, 60);
      ui_hover_tooltip(0, nullptr, 0, 100, 300, 60);
      ui_draw_item_tooltips();
      const UiFakeOp* card = nullptr;
      for (const UiFakeOp* r : ui_fake_state.rects())
        if (!card && r->a == 0.96f) card = r;
      std::vector<const UiFakeOp*> texts = ui_fake_state.colour_passes();
      ASSERT_TRUE(card && !texts.empty());
      const UiFakeGlyph& g = texts.back()->glyphs.at(0);
      float size = g.side * 46.0f / 64.0f, bottom = g.y + size * 2.0f / 46.0f + 1.2f * size;
      EXPECT_LE(bottom, card->y + card->h - 7.0f * scale - 3.0f * scale) << perks << " " << scale;
    }
  }
  data_rules[2358] = 0, ui_scale = 1.0f;
}

TEST_F(ClassCardTest, AbilityLineByKindAndTwoLinesWithPerksOff) {
  char16_t lines[UI_CARD_LINES][UI_CARD_LINE_UNITS];
  EXPECT_EQ(ui_class_card_lines(0, nullptr, lines), 2);
  EXPECT_EQ(std::u16string(lines[1]), u"+1 AP, cooldown 4 turns") << "no unit: the base cooldown of 4";
  base_upgrade_levels[3] = 2;
  EXPECT_EQ(ui_class_card_lines(3, nullptr, lines), 2);
  EXPECT_EQ(std::u16string(lines[1]), u"Heals 4, kits 4") << "the medical pods add to the kits";
  data_rules[2358] = 1, data_rules[2476] = 0;
  EXPECT_EQ(ui_class_card_lines(0, nullptr, lines), 3);
  EXPECT_EQ(std::u16string(lines[2]), u"No perks");
  data_rules[2358] = 0;
}

TEST_F(ClassCardTest, CursorKindOverOwnUnitsAndCards) {
  game_state = PLAY;
  ui_menu_open = 0;
  battle_intro_timer = 0;
  battle_hover_slot = -1;
  battle_unit_count = 2;
  battle_units[0] = Unit{};
  battle_units[0].alive = 1, battle_units[0].cell_x = 2, battle_units[0].cell_y = 2;
  battle_units[1] = Unit{};
  battle_units[1].alive = 1, battle_units[1].side = 1, battle_units[1].cell_x = 4, battle_units[1].cell_y = 2;
  battle_hover_x = 2, battle_hover_y = 2;
  ui_hover = 0;
  ui_hover_cursor_kind();
  EXPECT_EQ(ui_hover, 1);
  battle_hover_x = 9;
  ui_hover = 0;
  ui_hover_cursor_kind();
  EXPECT_EQ(ui_hover, 0) << "an empty cell";
  battle_hover_slot = 3;
  ui_hover_cursor_kind();
  EXPECT_EQ(ui_hover, 1) << "an action-bar card";
  ui_menu_open = 1;
  ui_hover = 0;
  ui_hover_cursor_kind();
  EXPECT_EQ(ui_hover, 0) << "nothing while the pause overlay is open";
  ui_menu_open = 0;
}

// ---- the cursor over the world map ----

namespace {

// The first cell within 40 of the origin that satisfies the test, marked explored.
template <typename F>
bool world_cell_where(F wanted, int32_t* x, int32_t* y) {
  for (int32_t r = 1; r <= 40; r++)
    for (int32_t dy = -r; dy <= r; dy++)
      for (int32_t dx = -r; dx <= r; dx++)
        if ((dx == -r || dx == r || dy == -r || dy == r) && wanted(dx, dy)) {
          world_cell_record(dx, dy, 1)->explored = 1;
          *x = dx, *y = dy;
          return true;
        }
  return false;
}

int32_t world_cursor_at(int32_t x, int32_t y, int32_t before = 0) {
  world_hover_x = x, world_hover_y = y, world_hover_valid = 1;
  ui_hover = before;
  ui_hover_cursor_kind();
  return ui_hover;
}

}  // namespace

TEST_F(ClassCardTest, CursorKindOverWorldCells) {
  ASSERT_TRUE(world_sim_reset(7));
  int32_t x, y;
  // An uncleared site: an enemy; once cleared, nothing left to take there.
  ASSERT_TRUE(world_cell_where(
      [](int32_t cx, int32_t cy) {
        return world_cell_class(cx, cy) == CELL_SITE_GROUND && !world_supply_pickup_at(cx, cy) &&
               !world_fuel_pickup_at(cx, cy) && !world_find_at(cx, cy);
      },
      &x, &y));
  EXPECT_EQ(world_cursor_at(x, y), 2);
  world_cell_record(x, y, 0)->cleared = 1;
  EXPECT_EQ(world_cursor_at(x, y), 0);
  // A building: the player's own is usable, another's an enemy.
  ASSERT_TRUE(world_cell_where([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_BUILDING; }, &x, &y));
  EXPECT_EQ(world_cursor_at(x, y), 2);
  world_cell_record(x, y, 0)->owner = 1;  // offline the player is id 1
  EXPECT_EQ(world_cursor_at(x, y), 1);
  // Empty land with a pickup, until the airship has visited it.
  ASSERT_TRUE(world_cell_where(
      [](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_EMPTY && world_supply_pickup_at(cx, cy); }, &x,
      &y));
  EXPECT_EQ(world_cursor_at(x, y), 1);
  world_cell_record(x, y, 0)->visited = 1;
  EXPECT_EQ(world_cursor_at(x, y), 0);
  // Peaks: nothing.
  ASSERT_TRUE(world_cell_where([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_OBSTACLE; }, &x, &y));
  EXPECT_EQ(world_cursor_at(x, y), 0);
  // A world event, even on a cell not yet seen.
  world_events[0] = WorldEvent{300, 300, 9, 1, 600};
  world_event_count = 1;
  EXPECT_EQ(world_cursor_at(300, 300), 1);
  // Nothing while a dialog runs, and a widget's own cursor stays.
  world_substate = 1;
  EXPECT_EQ(world_cursor_at(300, 300), 0);
  world_substate = 0;
  ASSERT_TRUE(world_cell_where([](int32_t cx, int32_t cy) { return world_cell_class(cx, cy) == CELL_BUILDING; }, &x, &y));
  world_cell_record(x, y, 0)->owner = 0;
  EXPECT_EQ(world_cursor_at(x, y, 1), 1);
  // No cell under the cursor: nothing.
  world_hover_valid = 0;
  ui_hover = 0;
  ui_hover_cursor_kind();
  EXPECT_EQ(ui_hover, 0);
}
