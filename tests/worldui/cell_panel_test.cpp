// The cell information panel through the recording backend: which panel a cell gets, where its
// lines stand, the travel button's three states, and the upgrade buttons of the player's
// buildings with the messages they send and the values they raise at once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "race/race.h"
#include "render/camera.h"
#include "squad/squad.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/panel_probe.h"
#include "worldui/world_panels.h"

namespace {

// These positions hold for the scale of 1.0 and the width of 1920 that frame() passes: the panel
// is 420 wide, so it starts at 1500, and its texts stand 16 further in, at 1516.
const float X0 = 1920.0f - 420.0f;  // the panel's left edge
const float TX = 1920.0f - 404.0f;  // its texts

// The fixture empties the lists a cell's panel can draw from, so a test sees just the records it
// adds itself. own_building() switches to online play, which is why TearDown() goes back offline
// for the tests that follow.
class CellPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    panel_probe_setup();
    data_rules[2890] = 0;  // no special event contracts
    wui_selected = 0;
    world_hover_valid = 0;
    world_poi_count = 0;
    world_cell_list_a_count = 0;
    world_site_count = 0;
    server_site_count = 0;
    cell_bonus_count = 0;
    net_engaged_event = NetEngagedEvent{};
  }
  void TearDown() override {
    online_mode = 0;
    net_state = NET_OFFLINE;
    plat_test_set_file_time(false, 0);
  }
  // The recorded drawing is cleared first, so panel_text() finds the texts of this frame and not
  // those of an earlier one. The result is the height at which the next thing under the panel
  // would start: 92 when nothing is drawn.
  float frame() {
    ui_fake_clear();
    return wui_cell_panel(1.0f, 1920.0f);
  }
  // The press is queued first and the frame drawn after it takes the click. The recorded texts are
  // those of the click's own frame, so tests call frame() again before they look for the changed
  // panel.
  float click(float x, float y) {
    panel_press(x, y);
    return frame();
  }
  void select(int32_t x, int32_t y) {
    wui_selected = 1;
    wui_selected_x = x, wui_selected_y = y;
  }
  // An online class-3 building of the player at (x, y) with its captured-site record at the level.
  void own_building(int32_t x, int32_t y, int32_t server_kind, int32_t level) {
    // Ownership is kept in several places that have to agree: the entry in the cell list, the
    // owner in the cell record, and the captured-site record. account_id is set before the two
    // owners are copied from it.
    online_mode = 1;
    net_state = NET_ONLINE;
    account_id = 0x5150;
    world_cell_list_a[0] = ServerCell{x, y, (uint8_t)server_kind};
    world_cell_list_a_count = 1;
    world_cell_record(x, y, 1)->owner = account_id;
    std::memset(world_sites[0], 0, WORLD_SITE_BYTES);
    // A site record is plain bytes: x at offset 0, y at 4 and the owner's account at 8, four bytes
    // each.
    std::memcpy(world_sites[0], &x, 4);
    std::memcpy(world_sites[0] + 4, &y, 4);
    std::memcpy(world_sites[0] + 8, &account_id, 4);
    world_site_count = 1;
    world_site_garrison[0] = (uint16_t)level;
    world_explore_mark(x, y);
    // With 1000 of both currencies the upgrade buttons can be paid for; a test of the refusal has
    // to take the currency away itself.
    profile_get()[PROFILE_CURRENCY2] = 1000;
    profile_get()[PROFILE_MONEY] = 1000;
  }
};

// A cell without class, water or highland has no content of its own, so whatever its panel shows
// comes from the records a test puts there.
bool plain_land(int32_t x, int32_t y) {
  return world_cell_class(x, y) == CELL_EMPTY && !world_cell_is_water(x, y) && !world_is_class1_highland(x, y);
}

TEST_F(CellPanel, AnUnexploredCellShowsItsDirectionAndTravelSetsTheDestination) {
  EXPECT_EQ(frame(), 92.0f) << "no cell, nothing drawn";
  EXPECT_TRUE(panel_texts().empty());
  int32_t x, y;
  ASSERT_TRUE(panel_find_cell(6, plain_land, &x, &y));
  ASSERT_FALSE(world_cell_explored(x, y));
  // The hovered cell alone gets the panel but no buttons.
  world_hover_valid = 1, world_hover_x = x, world_hover_y = y;
  // No button follows, so this is the bare panel's end. Selecting the cell adds the travel
  // button's 52 and gives 222.
  EXPECT_EQ(frame(), 170.0f);
  auto t = panel_text(cat16(1245));
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->x, TX);
  EXPECT_FLOAT_EQ(t->y, 98.0f);
  EXPECT_FLOAT_EQ(t->size, 25.0f);
  EXPECT_FALSE(panel_text(cat16(1247)));
  // Selected: the travel button stands at 170, 396 wide.
  select(x, y);
  EXPECT_EQ(frame(), 170.0f + 52.0f);
  ASSERT_TRUE(panel_text(cat16(1247)));
  // The camera starts at a focus other than 11, so the 11 expected below shows that the click
  // moved it.
  cam_focus_x = cam_focus_z = 4.0f;
  click(X0 + 5.0f, 170.0f + 5.0f);
  EXPECT_EQ(ship_dest_set, 1);
  EXPECT_EQ(ship_dest_x, x);
  EXPECT_EQ(ship_dest_y, y);
  EXPECT_EQ(cam_focus_x, 11.0f);
  EXPECT_EQ(cam_focus_z, 11.0f);
  // Travelling there: the same button cancels, the destination becomes the airship's cell.
  frame();
  ASSERT_TRUE(panel_text(cat16(1246)));
  // The first click was 5 inside the button's top left corner; this one, at 390 of 396 across and
  // 40 down, tries the opposite corner.
  click(X0 + 390.0f, 170.0f + 40.0f);
  EXPECT_EQ(ship_dest_x, ship_cell_x);
  EXPECT_EQ(ship_dest_y, ship_cell_y);
  // No travel button while a dialog is open, nor on the airship's own cell.
  world_substate = 1;
  EXPECT_EQ(frame(), 170.0f);
  EXPECT_FALSE(panel_text(cat16(1247)));
  world_substate = 0;
  select(ship_cell_x, ship_cell_y);
  frame();
  EXPECT_FALSE(panel_text(cat16(1247)));
  EXPECT_FALSE(panel_text(cat16(1246)));
}

// A race start's label stands apart from the way on the cell: "…, river · Race start".
TEST_F(CellPanel, ARaceStartsLabelFollowsTheRiverAfterTheSeparator) {
  int32_t x, y;
  // The mask takes cells with bit 0 set and bit 3 clear: 0x601 & 9 is 1 and passes, 0x609 & 9 is 9
  // and does not.
  ASSERT_TRUE(panel_find_cell(60, [](int32_t x, int32_t y) {
    return (world_cell_flags_roads(x, y) & 9u) == 1u && race_is_start_cell(x, y);
  }, &x, &y));
  world_explore_mark(x, y);
  select(x, y);
  frame();
  std::u16string river = cat16((world_cell_flags_roads(x, y) & 0x600u) ? 1227 : 1228);
  std::u16string terrain = cat16(1082 + world_cell_terrain_roads(x, y));
  // Looking for the joined string checks the order of the parts and the separator between them in
  // one go.
  EXPECT_TRUE(panel_text(terrain + river + lang16(35958) + lang16(68928)));
}

TEST_F(CellPanel, AHighlandCellShowsItsDescriptionButNoButtons) {
  int32_t x, y;
  ASSERT_TRUE(panel_find_cell(400, [](int32_t x, int32_t y) { return world_is_class1_highland(x, y); }, &x, &y));
  world_explore_mark(x, y);
  select(x, y);
  // The cell is selected, yet the height is just the panel's 224; a travel button would have made
  // it 276.
  EXPECT_EQ(frame(), 92.0f + 124.0f + 8.0f);
  auto t = panel_text(cat16(1220));
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->y, 98.0f);
  auto sub = panel_text(cat16(1082 + world_cell_terrain_roads(x, y)));
  ASSERT_TRUE(sub);
  EXPECT_FLOAT_EQ(sub->y, 130.0f);
  EXPECT_FALSE(panel_text(cat16(1247)));
}

TEST_F(CellPanel, APointOfInterestWinsOverAnEventAndTheEventPanelLaysOutItsLines) {
  int32_t x, y;
  ASSERT_TRUE(panel_find_cell(6, plain_land, &x, &y));
  // The event lies on the same cell as the point of interest and stays in the list throughout, so
  // the panel's choice depends on world_poi_count alone.
  world_events[0] = WorldEvent{x, y, 0x2001u, 3, 600};
  world_event_count = 1;
  std::memset(world_pois[0], 0, WORLD_POI_BYTES);
  std::memcpy(world_pois[0], &x, 4);
  std::memcpy(world_pois[0] + 4, &y, 4);
  world_poi_count = 1;
  select(x, y);
  EXPECT_EQ(frame(), 254.0f + 52.0f) << "the point of interest's box, then the travel button";
  // Both panels end at the same height, 306, so the height cannot tell them apart; the missing
  // event title does.
  EXPECT_FALSE(panel_text(world_event_title(&world_events[0])));
  world_poi_count = 0;
  EXPECT_EQ(frame(), 254.0f + 52.0f);
  auto title = panel_text(world_event_title(&world_events[0]));
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(title->y, 98.0f);
  auto kind = panel_text(cat16(1003));
  ASSERT_TRUE(kind);
  EXPECT_FLOAT_EQ(kind->y, 130.0f);
  EXPECT_FLOAT_EQ(kind->size, 18.0f);
  auto level = panel_text(mapgen_kind_table[world_site_type(&world_events[0])].name);
  ASSERT_TRUE(level);
  // Below the title the lines are 26 apart: 130, 156, 182 and 208.
  EXPECT_FLOAT_EQ(level->y, 156.0f);
  EXPECT_NE(level->text.find(cat16(1217)), std::u16string::npos);
  auto reward = panel_text(cat16(1012));
  ASSERT_TRUE(reward);
  EXPECT_FLOAT_EQ(reward->y, 182.0f);
  auto left = panel_text(cat16(1218));
  ASSERT_TRUE(left);
  EXPECT_EQ(left->text, cat16(1218) + u"11");  // 600 s: ten whole minutes and the one running
  EXPECT_FLOAT_EQ(left->y, 208.0f);
  auto travel = panel_text(cat16(1247));
  ASSERT_TRUE(travel);
  // The label is centred in a button 44 high: a line of 1.2 * 21 = 25.2 leaves 18.8, half of it
  // above, so the text stands at 263.4.
  EXPECT_NEAR(travel->y, 254.0f + (44.0f - 1.2f * 21.0f) / 2.0f, 0.01f);
}

TEST_F(CellPanel, TheEngagedEventPanelShowsItsFiguresAndEngagesOnTheAirshipsCell) {
  NetEngagedEvent& g = net_engaged_event;
  g.state = 1;
  g.id = 0x4243u;
  g.x = ship_cell_x, g.y = ship_cell_y;
  g.end_time = game_time + 125.0f;
  g.amount = 500, g.byte28 = 40, g.value30 = 7;
  // The four bytes differ so that their places in the text can be told: the items line expects 6,
  // which is 1 + 2 + 3, and then 4, the last byte by itself.
  g.bytes32[0] = 1, g.bytes32[1] = 2, g.bytes32[2] = 3, g.bytes32[3] = 4;
  g.percent = 15;
  // Nine letters and the terminator are ten units of two bytes, hence 20.
  std::memcpy(g.name, u"Iron Tide", 20);
  world_events[0] = WorldEvent{ship_cell_x, ship_cell_y, g.id, 10, 125};
  world_event_count = 1;
  select(ship_cell_x, ship_cell_y);
  // The engage button starts at 296 and takes 52, which gives 348. The airship already stands
  // here, so no travel button is added.
  EXPECT_EQ(frame(), 348.0f) << "the engage button first; nothing follows on the own cell";
  ASSERT_TRUE(panel_text(u"Iron Tide"));
  auto figures = panel_text(lang16(60582));
  ASSERT_TRUE(figures);
  EXPECT_EQ(figures->text, lang16(60582) + u"500" + lang16(60600) + u"40" + lang16(60632) + u"7");
  EXPECT_FLOAT_EQ(figures->y, 180.0f);
  auto items = panel_text(lang16(60720));
  ASSERT_TRUE(items);
  EXPECT_EQ(items->text, lang16(60720) + u"6" + lang16(60672) + u"4" + lang16(60698) + u"15%");
  ASSERT_TRUE(panel_text(lang16(60784)));
  char16_t reward[WUI_TEXT_UNITS];
  reward[0] = 0;
  wui_engaged_event_reward_text(reward);
  // The reward text is the panel's two lines run together, with string 60650 as the joint where
  // the panel starts its second line with 60720.
  EXPECT_EQ(std::u16string(reward), lang16(60582) + u"500" + lang16(60600) + u"40" + lang16(60632) + u"7" +
                                        lang16(60650) + u"6" + lang16(60672) + u"4" + lang16(60698) + u"15%");
  click(X0 + 10.0f, 296.0f + 10.0f);
  EXPECT_EQ(world_substate, 6);
  EXPECT_EQ(world_engage_target.id, 0x4243u);
  // Held by the server: no engage button, the buttons start under the panel.
  world_substate = 0;
  // The dialog the click opened was closed first, so the missing engage button is due to this byte
  // and not to an open dialog.
  g.byte4 = 1;
  frame();
  ASSERT_TRUE(panel_text(lang16(60736)));
  EXPECT_FALSE(panel_text(cat16(1279)));
}

TEST_F(CellPanel, AnOwnCapturedBuildingRaisesItsLevelUntilTen) {
  int32_t x = 3, y = -2;
  own_building(x, y, 1, 3);
  select(x, y);
  // This height is kept to compare with the click's frame, in which the level already changes.
  const float below = frame();
  auto title = panel_text(cat16(837));
  ASSERT_TRUE(title);
  auto owner = panel_text(cat16(1239));
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->text, cat16(1239) + cat16(1240));
  auto level = panel_text(cat16(1238));
  ASSERT_TRUE(level);
  EXPECT_EQ(level->text, cat16(1238) + u"3 / 10");
  EXPECT_FLOAT_EQ(level->y, 222.0f);
  int32_t price = wui_site_level_cost(3);
  auto label = panel_text(cat16(1182));
  ASSERT_TRUE(label);
  std::u16string price_text;
  for (char c : std::to_string(price)) price_text.push_back((char16_t)c);
  EXPECT_EQ(label->text, cat16(1182) + std::u16string(data_unit_types[5].name) + cat16(1130) + price_text);
  EXPECT_EQ(click(TX + 10.0f, 250.0f + 10.0f), below) << "the panel stays whole in the frame of the click";
  std::vector<uint8_t> m = sent_message();
  ASSERT_EQ(m.size(), 13u);
  // The first byte is the message's own length and the third its code. The coordinates follow as
  // four bytes each, lowest first: 3 begins at byte 3, and -2 is FE FF FF FF from byte 7. Then
  // comes the level asked for, 4, not the present 3.
  EXPECT_EQ(m[0], 13);
  EXPECT_EQ(m[2], 20);
  EXPECT_EQ(m[3], 3);
  EXPECT_EQ(m[7], 0xFE);
  EXPECT_EQ(m[10], 0xFF);
  EXPECT_EQ(m[11], 4);
  EXPECT_EQ(m[12], base_building_level(0));
  // The level rises locally with the click, before any answer arrives; it sits in the low byte of
  // the 16-bit word.
  EXPECT_EQ(world_site_garrison[0] & 0xFF, 4);
  // Unaffordable: the price shows highlighted and a click sends nothing.
  profile_get()[PROFILE_CURRENCY2] = 0;
  // The count is compared because a refused click leaves no new message to look at.
  int32_t before = net_test_sent_count;
  click(TX + 10.0f, 250.0f + 10.0f);
  EXPECT_EQ(net_test_sent_count, before);
  // At level 10 the button is gone.
  world_site_garrison[0] = 10;
  frame();
  EXPECT_FALSE(panel_text(cat16(1182)));
  EXPECT_EQ(panel_text(cat16(1238))->text, cat16(1238) + u"10 / 10");
}

TEST_F(CellPanel, TheCellBonusButtonOrdersTheNextLevelAndTheTopShowsItsText) {
  int32_t x = -4, y = 5;
  own_building(x, y, 3, 2);
  // The growth has to succeed before entry 0 of the lists is written; the assertion ends the test
  // otherwise.
  ASSERT_EQ(net_grow_sites(4), 1);
  cell_bonus_x[0] = x, cell_bonus_y[0] = y, cell_bonus_level[0] = 2, cell_bonus_percent[0] = 10;
  cell_bonus_count = 1;
  // 100 of each material covers both figures on the label, 75 and 30.
  base_materials[0] = base_materials[1] = 100;
  net_request_cooldown = 0.0f;
  select(x, y);
  EXPECT_EQ(frame(), 400.0f + 52.0f) << "with a bonus entry the buttons start at 400";
  auto bonus = panel_text(cat16(1184));
  ASSERT_TRUE(bonus);
  EXPECT_EQ(bonus->text, cat16(1184) + u"2 / 10");
  EXPECT_FLOAT_EQ(bonus->y, 300.0f);
  auto label = panel_text(cat16(1186));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, cat16(1186) + u"75" + cat16(1187) + u"30");
  EXPECT_EQ(click(TX + 10.0f, 328.0f + 10.0f), 400.0f + 52.0f) << "the panel stays whole in the frame of the click";
  // Length 12, code 105, then x = -4 as FC FF FF FF, y = 5 as 05 00 00 00, and the next level, 3.
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{12, 0, 105, 0xFC, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 3}));
  EXPECT_EQ(cell_bonus_level[0], 3);
  EXPECT_EQ(wui_requested_bonus, 3);
  EXPECT_FLOAT_EQ(net_request_cooldown, 1.0f);
  // While the request cools down the button takes no click.
  int32_t before = net_test_sent_count;
  // No game time passes in this test, so the cooldown of 1.0 set by the first click still stands,
  // while level 3 is still below the top.
  click(TX + 10.0f, 328.0f + 10.0f);
  EXPECT_EQ(net_test_sent_count, before);
  // The top level is read from the rules, so the test follows a change of that value.
  cell_bonus_level[0] = data_rules[236];
  frame();
  EXPECT_FALSE(panel_text(cat16(1186)));
  auto top = panel_text(cat16(1183));
  ASSERT_TRUE(top);
  EXPECT_FLOAT_EQ(top->y, 334.0f);
}

TEST_F(CellPanel, TheIncomeLevelButtonAsksForTheNextLevelAndTheTopShowsItsText) {
  int32_t x = 6, y = 6;
  own_building(x, y, 1, 0);
  world_site_count = 0;  // no captured record: a wreck field the player holds
  ASSERT_EQ(net_grow_sites(4), 1);
  std::memset(&server_sites[0], 0, sizeof(ServerSite));
  server_sites[0].x = x, server_sites[0].y = y;
  server_sites[0].kind = 2;
  server_sites[0].client_byte = 1;
  server_site_count = 1;
  net_request_cooldown = 0.0f;
  select(x, y);
  // The panel's 308 below its start at 92 ends at 400, and the travel button adds 52.
  EXPECT_EQ(frame(), 92.0f + 308.0f + 52.0f) << "an occupied cell with a tier below the top";
  auto title = panel_text(cat16(1191));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, cat16(1191) + cat16(2129) + u"1");
  auto next = panel_text(lang16(50018));
  ASSERT_TRUE(next);
  EXPECT_FLOAT_EQ(next->y, 296.0f);
  auto label = panel_text(lang16(50066));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, lang16(50066) + u"400" + lang16(50098) + u"20");
  click(TX + 10.0f, 322.0f + 10.0f);
  // The layout is that of the bonus order with code 193: both coordinates are 6, and the last byte
  // is the tier asked for, one above the present 1.
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{12, 0, 193, 6, 0, 0, 0, 6, 0, 0, 0, 2}));
  EXPECT_EQ(server_sites[0].client_byte, 2);
  EXPECT_EQ(wui_requested_tier, 2);
  server_sites[0].client_byte = 9;  // above the top: shown as the top
  frame();
  // The stored 9 is shown as 3, and the upgrade button gives way to the top tier's text.
  EXPECT_EQ(panel_text(cat16(1191))->text, cat16(1191) + cat16(2129) + u"3");
  EXPECT_FALSE(panel_text(lang16(50066)));
  auto top = panel_text(lang16(50028));
  ASSERT_TRUE(top);
  EXPECT_FLOAT_EQ(top->y, 296.0f);
}

TEST_F(CellPanel, ASpecialBuildingNamesTheHeroItNeedsUntilTheSquadHasHim) {
  int32_t x, y;
  ASSERT_TRUE(panel_find_cell(300, [](int32_t x, int32_t y) {
    return world_cell_class(x, y) == CELL_BUILDING && world_building_kind(x, y) == BUILDING_SPECIAL &&
           world_is_special_site(x, y);
  }, &x, &y));
  world_explore_mark(x, y);
  select(x, y);
  int32_t n = world_cell_gear_need(x, y);
  // The two tables run in parallel: the need's index picks the hero's name string and his unit
  // type, so n = 3 means string 884 and type 3. The index is used unchecked and has to stay within
  // 0 to 7.
  static const int32_t names[8] = {842, 858, 870, 884, 896, 910, 918, 464};
  static const int32_t kinds[8] = {0, 1, 2, 3, 18, 19, 20, 25};
  frame();
  auto need = panel_text(lang16(50522));
  ASSERT_TRUE(need);
  EXPECT_EQ(need->text, lang16(50522) + lang16(names[n]) + u", " + std::u16string(data_unit_types[kinds[n]].name));
  EXPECT_FLOAT_EQ(need->y, 154.0f);
  // The hero himself joins the roster.
  squad_roster[0].kind = kinds[n];
  // The roster entry gets both the unit type and the name index, 16 + n, so it is this hero and
  // not just someone of his type.
  squad_roster[0].name_index = 16 + n;
  frame();
  EXPECT_TRUE(panel_text(lang16(50464)));
  EXPECT_FALSE(panel_text(lang16(50522)));
}

}  // namespace
