// The world's queries over the server's lists: offline they answer "none"; online the cell kind
// falls from window B to list B, window A, list A and the markers in that order; flagged markers
// end at the first unflagged one; removing a marked cell moves the last one in; friends and group
// members are always seen, other airships fade beyond the sight radius; and the queries over
// sites, points of interest, bases and the cells the player may act on.
#include <gtest/gtest.h>

#include <cstring>

#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/server_index.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/social_panels.h"
#include "support/test_world_server.h"

namespace {

// The tables are filled as online: the server's message goes through the client's dispatcher to
// its handler.
void hand(const std::string& m) { net_dispatch((const uint8_t*)m.data(), (int32_t)m.size()); }

void put32(uint8_t* p, uint32_t v) {
  for (int32_t k = 0; k < 4; k++) p[k] = (uint8_t)(v >> (8 * k));
}

class ServerLists : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    online_mode = 0;
    net_state = NET_OFFLINE;
    account_id = 0;
    server_grid_a.received = server_grid_b.received = 0;
    world_cell_list_a_count = world_cell_list_b_count = 0;
    world_marker_entry_count = world_marked_cell_count = 0;
    world_side_cell_count[0] = world_side_cell_count[1] = 0;
    world_ship_count = world_site_count = world_poi_count = world_contact_count = world_party_count = 0;
    world_base_cell_count = world_named_site_count = server_site2_count = 0;
    for (Outpost& o : outposts) o = Outpost{};
    server_site_count = cell_bonus_count = server_pair_count = 0;
    server_site_to_come = -1;
    std::memset(world_ship_motion, 0, sizeof world_ship_motion);
    std::memset(world_ship_status, 0, sizeof world_ship_status);
    world_area_map.received = world_region_map.received = 0;
    world_event_default_flag = 0;
    world_status = WorldStatus{};
    world_sight_radius = 0;
    ship_cell_x = ship_cell_y = 0;
    std::memset(world_cells, 0, sizeof world_cells);
    world_cell_count = 0;
    world_explore_clear();
  }
};

void set_ship(int32_t i, uint32_t id, int32_t x, int32_t y, uint8_t flags) {
  std::memset(world_ships[i], 0, WORLD_SHIP_BYTES);
  put32(world_ships[i], id);
  put32(world_ships[i] + 4, (uint32_t)x);
  put32(world_ships[i] + 8, (uint32_t)y);
  world_ships[i][36] = flags;
}

}  // namespace

TEST_F(ServerLists, OfflineEveryQueryAnswersNone) {
  world_cell_list_a[0] = ServerCell{4, 4, 3};
  world_cell_list_a_count = 1;
  world_marker_entries[0] = ServerMarkerEntry{4, 4, 2, 3};
  world_marker_entry_count = 1;
  world_marked_cells[0] = WorldCellXY{4, 4};
  world_marked_cell_count = 1;
  world_status = WorldStatus{1, 1, 0};
  for (int32_t y = -30; y < 30; y++) {
    for (int32_t x = -30; x < 30; x++) {
      ASSERT_EQ(world_server_cell_kind(x, y), 0);
      ASSERT_EQ(world_cell_class(x, y) == CELL_BUILDING, wgen_cell_class(x, y) == CELL_BUILDING);
    }
  }
  EXPECT_FALSE(world_is_flagged_marker(4, 4));
  EXPECT_FALSE(world_is_server_marked_cell(4, 4));
  EXPECT_FALSE(world_server_managed());
  EXPECT_EQ(world_server_site_at(4, 4), nullptr);
  EXPECT_FALSE(world_is_block_cell(4, 4));
  EXPECT_EQ(world_membership_bonus_byte(5), 0);
  EXPECT_EQ(world_music_intensity(), 0.0f);
}

TEST_F(ServerLists, CellKindFallsThroughWindowsListsAndMarkers) {
  online_mode = 1;
  std::vector<uint8_t> b(SERVER_GRID_CELLS, 0), a(SERVER_GRID_CELLS, 0);
  b[5 * SERVER_GRID_SIDE + 3] = 4;   // cell (103, 205)
  a[15 * SERVER_GRID_SIDE + 13] = 6;  // (103, 205) again: B answers first
  a[16 * SERVER_GRID_SIDE + 13] = 6;  // (103, 206)
  hand(test_grid(142, 100, 200, b));
  hand(test_grid(140, 90, 190, a));
  ASSERT_TRUE(server_grid_a.received && server_grid_b.received);
  world_cell_list_b[0] = ServerCell{103, 206, 2};     // B's list before window A
  world_cell_list_b[1] = ServerCell{110, 210, 0};     // an empty entry answers nothing
  world_cell_list_b_count = 2;
  hand(test_cell_list(1, {{110, 210, 5}}));           // list A: an entry inside both windows
  ASSERT_EQ(world_cell_list_a_count, 1);
  world_marker_entries[0] = ServerMarkerEntry{-5, -5, 6, 2};
  world_marker_entries[1] = ServerMarkerEntry{-6, -5, 6, 1};  // no kind bit
  world_marker_entry_count = 2;
  struct Case { int32_t x, y, kind; } cases[] = {
      {103, 205, 4}, {103, 206, 2}, {110, 210, 5}, {-5, -5, 7}, {-6, -5, 0}, {203, 205, 0}, {100 + 104, 200, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(world_server_cell_kind(c.x, c.y), c.kind) << c.x << "," << c.y;
  EXPECT_EQ(world_building_kind(103, 205), 3);
  EXPECT_EQ(world_cell_class(-5, -5), CELL_BUILDING);
}

// The lookups by cell go through an index kept with the lists: at the lists' bounds, with
// repeated cells and cells that differ only in the high bits, every answer is the one a scan of
// the list in order gives (the first entry of a cell with a kind; the first site of a cell), and
// an entry rewritten in place is found once the handler says the lists changed.
TEST_F(ServerLists, IndexedLookupsAnswerAsAScanOfTheLists) {
  online_mode = 1;
  auto cell = [](int32_t i) { return WorldCellXY{(i % 97) * 65536 - 3000000, (i / 97) * 7 - (i % 5) * 131072}; };
  for (int32_t i = 0; i < WORLD_CELL_LIST_MAX; i++) {
    WorldCellXY c = cell(i / 2);  // every cell twice: the first with a kind answers
    world_cell_list_a[i] = ServerCell{c.x, c.y, (uint8_t)(i % 6 == 0 ? 0 : 1 + i % 8)};
  }
  world_cell_list_a_count = WORLD_CELL_LIST_MAX;
  for (int32_t side = 0; side < 2; side++) {
    for (int32_t i = 0; i < WORLD_SIDE_CELLS_MAX; i++) world_side_cells[side][i] = cell(3 * i + side);
    world_side_cell_count[side] = WORLD_SIDE_CELLS_MAX;
  }
  ASSERT_EQ(net_grow_sites(SERVER_SITES_MAX), 1);
  for (int32_t i = 0; i < SERVER_SITES_MAX; i++) {
    server_sites[i] = ServerSite{};
    WorldCellXY c = cell(i % (SERVER_SITES_MAX - 5));  // the last five repeat the first five
    server_sites[i].x = c.x, server_sites[i].y = c.y;
    server_sites[i].level = (uint8_t)i;
  }
  server_site_count = SERVER_SITES_MAX;
  for (int32_t probe = -3; probe < WORLD_CELL_LIST_MAX / 2 + 3; probe += 97) {
    for (int32_t k = 0; k < 3; k++) {
      WorldCellXY c = cell(probe + k);
      int32_t kind = 0;
      for (int32_t i = 0; i < world_cell_list_a_count && !kind; i++)
        if (world_cell_list_a[i].x == c.x && world_cell_list_a[i].y == c.y) kind = world_cell_list_a[i].kind;
      EXPECT_EQ(world_server_cell_kind(c.x, c.y), kind) << probe + k;
      bool side = false;
      for (int32_t s = 0; s < 2; s++)
        for (int32_t i = 0; i < world_side_cell_count[s]; i++)
          side = side || (world_side_cells[s][i].x == c.x && world_side_cells[s][i].y == c.y);
      EXPECT_EQ(world_in_server_cell_lists(c.x, c.y), side ? 1 : 0) << probe + k;
      const ServerSite* first = nullptr;
      for (int32_t i = 0; i < server_site_count && !first; i++)
        if (server_sites[i].x == c.x && server_sites[i].y == c.y) first = &server_sites[i];
      EXPECT_EQ(world_server_site_at(c.x, c.y), first) << probe + k;
    }
  }
  EXPECT_EQ(world_server_site_at(cell(2).x, cell(2).y)->level, 2) << "the first of a repeated cell";
  // An entry in the middle rewritten in place, then the handler's word that the lists changed.
  world_cell_list_a[501] = ServerCell{77, 78, 3};
  server_sites[40000].x = 77, server_sites[40000].y = 78;
  world_server_lists_changed();
  EXPECT_EQ(world_server_cell_kind(77, 78), 3);
  EXPECT_EQ(world_server_site_at(77, 78), &server_sites[40000]);
  // A list emptied without a word is noticed by its length.
  world_cell_list_a_count = 0;
  server_site_count = 0;
  EXPECT_EQ(world_server_cell_kind(77, 78), 0);
  EXPECT_EQ(world_server_site_at(77, 78), nullptr);
  online_mode = 0;
  world_side_cell_count[0] = world_side_cell_count[1] = 0;
}

TEST_F(ServerLists, MarkersFlaggedUntilTheFirstUnflagged) {
  online_mode = 1;
  world_marker_entries[0] = ServerMarkerEntry{1, 1, 3, 1};
  world_marker_entries[1] = ServerMarkerEntry{2, 2, 4, 1};
  world_marker_entries[2] = ServerMarkerEntry{3, 3, 4, 0};
  world_marker_entries[3] = ServerMarkerEntry{4, 4, 4, 1};  // after an unflagged one
  world_marker_entry_count = 4;
  EXPECT_TRUE(world_is_flagged_marker(1, 1));
  EXPECT_TRUE(world_is_flagged_marker(2, 2));
  EXPECT_FALSE(world_is_flagged_marker(3, 3));
  EXPECT_FALSE(world_is_flagged_marker(4, 4));
  EXPECT_EQ(world_cell_danger(2, 2), 1);
  // The first flagged marker of a kind whose cell is not the player's.
  int32_t x, y;
  account_id = 9;
  world_cell_record(2, 2, 1)->owner = 9;
  ASSERT_TRUE(world_server_site_of_kind(4, &x, &y));
  EXPECT_EQ(x, 4);
  EXPECT_FALSE(world_server_site_of_kind(5, &x, &y));
}

TEST_F(ServerLists, UnmarkingMovesTheLastCellIn) {
  online_mode = 1;
  for (int32_t i = 0; i < 4; i++) world_marked_cells[i] = WorldCellXY{i, -i};
  world_marked_cell_count = 4;
  world_unmark_server_cell(1, -1);
  ASSERT_EQ(world_marked_cell_count, 3);
  EXPECT_EQ(world_marked_cells[1].x, 3) << "the order is not kept";
  EXPECT_FALSE(world_is_server_marked_cell(1, -1));
  EXPECT_TRUE(world_is_server_marked_cell(3, -3));
  world_unmark_server_cell(9, 9);
  EXPECT_EQ(world_marked_cell_count, 3);
  world_side_cells[1][0] = WorldCellXY{7, 8};
  world_side_cell_count[1] = 1;
  EXPECT_TRUE(world_in_server_cell_lists(7, 8));
  EXPECT_FALSE(world_in_server_cell_lists(8, 7));
}

TEST_F(ServerLists, FriendsAndGroupAreSeenOthersFade) {
  online_mode = 1, account_id = 50;
  world_sight_radius = 3;
  set_ship(0, 60, 10, 0, 0);  // a friend far away
  set_ship(1, 61, 0, 10, 0);  // a group member far away
  set_ship(2, 62, 3, 0, 0);   // a stranger at the sight radius
  set_ship(3, 63, 6, 0, 0);   // a stranger beyond it
  set_ship(4, 0xF0000005u, 1, 0, 0);
  world_ship_count = 5;
  world_contacts[0][0] = 0, put32(world_contacts[0] + 1, 60);
  world_contacts[1][0] = 1, put32(world_contacts[1] + 1, 63);  // not a friend: relation 1
  world_contact_count = 2;
  put32(world_party[0], 61);
  world_party_count = 1;

  EXPECT_EQ(world_ship_visibility(0), 1.0f);
  EXPECT_EQ(world_ship_visibility(1), 1.0f);
  EXPECT_EQ(world_ship_visibility(2), 1.0f);
  EXPECT_EQ(world_ship_visibility(3), 0.0f);
  // Drawn half a cell nearer: half seen.
  world_ship_motion[3] = WorldShipMotion{63, 6, 0, -2.5f, 0.0f, 0.0f, 0.0f};
  EXPECT_FLOAT_EQ(world_ship_visibility(3), 0.5f);
  EXPECT_EQ(world_ship_visibility(9), 0.0f);
  // A stranger on a revealed cell close by shows up to 8.5 cells away.
  world_explore_mark(6, 0);
  world_ship_motion[3] = WorldShipMotion{};
  EXPECT_EQ(world_ship_fade(3), 1.0f);
  world_ship_status[3] = 0x20;
  EXPECT_EQ(world_ship_fade(3), 0.0f);

  EXPECT_EQ(world_player_kind(0xF0000005u), 3);
  EXPECT_EQ(world_player_kind(61), 2);
  EXPECT_EQ(world_player_kind(60), 1);
  EXPECT_EQ(world_player_kind(63), 0);
  EXPECT_TRUE(world_is_reserved_id(0xF1000000u));
  EXPECT_FALSE(world_is_reserved_id(0xF0FFFFFFu));
  EXPECT_NE(world_ship_at(3, 0), nullptr);
  EXPECT_TRUE(world_ship_on_cell(6, 0));
  EXPECT_EQ(world_ship_at(4, 0), nullptr);

  float sx, sz;
  world_ship_motion[2] = WorldShipMotion{62, 3, 0, 1.0f, -0.5f, 0.0f, 0.0f};
  world_ship_scene_pos(2, &sx, &sz);
  EXPECT_FLOAT_EQ(sx, 3.0f * 1.5f + 11.0f + 1.5f);
  EXPECT_FLOAT_EQ(sz, 11.0f - 0.75f);
}

TEST_F(ServerLists, MusicFollowsTheNearestThreat) {
  online_mode = 1, account_id = 50;
  world_sight_radius = 9;  // counted as 5
  set_ship(0, 50, 0, 0, 0);          // the player's own
  set_ship(1, 70, 1, 0, 1);          // protected
  set_ship(2, 71, 3, 0, 0);          // a stranger 3 cells away: (5.5 - 3) / 3
  set_ship(3, 0xF0000001u, 1, 1, 0); // a bot
  world_ship_count = 4;
  world_event_default_flag = 1;      // bots do not count while it is set
  EXPECT_FLOAT_EQ(world_music_intensity(), 2.5f / 3.0f);
  world_event_default_flag = 0;
  EXPECT_FLOAT_EQ(world_music_intensity(), 1.0f);
  world_ship_status[3] = 0x04;       // a status bit that means no threat
  EXPECT_FLOAT_EQ(world_music_intensity(), 2.5f / 3.0f);
}

TEST_F(ServerLists, RulesValuesWithDefaults) {
  int32_t saved[16];
  std::memcpy(saved, &data_rules[1482], sizeof saved);
  std::memset(&data_rules[1482], 0, sizeof saved);
  const int32_t defaults[16] = {0, 50, 40, 15, 10, 600, 50, 12, 3, 30, 1, 3, 2, 10, 0, 0};
  for (int32_t n = 0; n < 16; n++) EXPECT_EQ(world_rules_value(n), defaults[n]) << n;
  data_rules[1482 + 4] = 77;
  EXPECT_EQ(world_rules_value(4), 77);
  EXPECT_EQ(world_rules_value(16), 0);
  EXPECT_EQ(world_rules_value(-1), 0);
  std::memcpy(&data_rules[1482], saved, sizeof saved);
}

TEST_F(ServerLists, ServerSitesPartsAndGoals) {
  // The goal-18/22 mark is the record's timer kind byte, the goal-17 value its level byte.
  online_mode = 1;
  TestServerSite s0{5, 5, 2, 0, 0, 0, 4, {}};
  TestServerSite s1{-8, 2, 0, 1 | 8, 0, 1, 20, {}};
  TestServerSite s2{9, 9, 0, 8, 0, 0, 0, {{0, 0, 0}, {-2, 1, 1}, {0, 0, 0}}};
  hand(test_array_size(3, 3));
  hand(test_world_objects({s0, s1, s2}, {}, {}));
  hand(test_array_size(3, 0));
  ASSERT_EQ(server_site_count, 3);
  ServerSite* sites = server_sites;
  EXPECT_EQ(world_server_site_at(-8, 2), &sites[1]);
  EXPECT_TRUE(world_has_kind2_site(5, 5));
  EXPECT_FALSE(world_has_kind2_site(9, 9));
  int32_t x, y, mark;
  EXPECT_FALSE(world_site_active_part(&sites[1], &x, &y, &mark)) << "closed";
  ASSERT_TRUE(world_site_active_part(&sites[2], &x, &y, &mark));
  EXPECT_TRUE(x == 7 && y == 10 && mark == 0);
  sites[2].part_state[1] = 0;
  ASSERT_TRUE(world_site_active_part(&sites[2], &x, &y, &mark));
  EXPECT_TRUE(x == 9 && y == 9 && mark == 1);
  sites[2].part_count = 255;  // more parts than a record holds: only 60 are read
  EXPECT_TRUE(world_site_active_part(&sites[2], &x, &y, &mark));
  // Goal 17: the smallest (closed ? 0 : 9) + value; 22: the first with its mark; else the first.
  EXPECT_EQ(world_server_site_for_goal(17), &sites[2]);  // 9 + 0 beats 9 + 4 and 0 + 20
  sites[2].level = 4;
  EXPECT_EQ(world_server_site_for_goal(17), &sites[0]) << "the first on ties";
  EXPECT_EQ(world_server_site_for_goal(22), &sites[1]);
  EXPECT_EQ(world_server_site_for_goal(3), &sites[0]);
  online_mode = 0;
  EXPECT_FALSE(world_site_active_part(&sites[2], &x, &y, &mark));
}

TEST_F(ServerLists, PointsOfInterest) {
  auto poi = [](int32_t i, int32_t x, int32_t y, uint8_t state, uint8_t radius, uint8_t kind, uint8_t flags) {
    std::memset(world_pois[i], 0, WORLD_POI_BYTES);
    put32(world_pois[i], (uint32_t)x);
    put32(world_pois[i] + 4, (uint32_t)y);
    world_pois[i][8] = state, world_pois[i][9] = radius, world_pois[i][10] = kind, world_pois[i][11] = flags;
  };
  poi(0, 20, 0, 0, 3, 2, 1);   // radius applies
  poi(1, -20, 0, 1, 1, 4, 0);  // open, kind 4
  poi(2, 5, 5, 1, 1, 6, 2);    // done
  world_poi_count = 3;
  EXPECT_EQ(world_poi_at(-20, 0), 1);
  EXPECT_EQ(world_poi_at(0, 0), -1);
  EXPECT_TRUE(world_in_poi_radius(23, -3));
  EXPECT_FALSE(world_in_poi_radius(24, 0));
  EXPECT_FALSE(world_in_poi_radius(-20, 1)) << "its radius does not apply";
  EXPECT_EQ(world_poi_kind_near(-23, 3), 4);
  EXPECT_EQ(world_poi_kind_near(-24, 0), 0);
  EXPECT_EQ(world_poi_kind_near(5, 5), 0) << "a done record";
  int32_t x, y;
  ASSERT_TRUE(world_nearest_poi(&x, &y));
  EXPECT_EQ(x, 20) << "an open record counts 1000 cells more";
  world_poi_count = 0;
  EXPECT_FALSE(world_nearest_poi(&x, &y));
}

TEST_F(ServerLists, BasesObjectsAndOffers) {
  // The market's base record of slot 1 at (-4, 9), level 2: [16] and [20] its cell; sub-command
  // 4 adds the slot, the level and the limits.
  TestWire base;
  base.u8(4).u8(1).zeros(8).u8(0).u8(0).u8(0).i32(-4).i32(9).u32(600).zeros(7).u8(0);
  base.u8(1).u8(2).u8(1).u8(1).u8(0).u8(0).u8(0).u8(0);
  hand(base.msg(196));
  ASSERT_EQ(outposts[1].present, 1);
  world_base_cells[0] = WorldBaseCell{30, 30, 3};
  world_base_cell_count = 1;
  EXPECT_EQ(world_base_index_at(-4, 9), 1);
  EXPECT_TRUE(world_has_base_at(-4, 9));
  EXPECT_EQ(world_base_kind_at(-4, 9), 2) << "an own base's level";
  EXPECT_EQ(world_base_kind_at(30, 30), 3);
  EXPECT_EQ(world_base_kind_at(31, 30), 0);
  EXPECT_EQ(world_base_index_at(7, 7), -1);
  outposts[1].present = 0;  // a slot the server has not listed is no base
  EXPECT_EQ(world_base_index_at(-4, 9), -1);
  std::memset(world_objects, 0, sizeof world_objects);
  put32(world_objects[2] + 4, 11);
  put32(world_objects[2] + 8, (uint32_t)-12);
  world_object_count = 3;
  EXPECT_EQ(world_object_index_at(11, -12), 2);
  EXPECT_EQ(world_object_index_at(12, -11), -1);
  world_object_count = 0;
  world_offer_cells[0] = WorldOfferCell{1, 2, 9};
  world_offer_cell_count = 1;
  EXPECT_EQ(world_site_state_index_at(1, 2), 0);
  // The bonus entries of MSG_ARRAY_ENTRIES: x, y, level, percentage.
  hand(TestWire().u8(2).i32(5).i32(7).u8(1).u8(10).i32(6).i32(8).u8(2).u8(20).msg(106));
  ASSERT_EQ(cell_bonus_count, 2);
  EXPECT_EQ(world_marker_index_at(6, 8), 1);
  cell_bonus_count = 0;
  EXPECT_EQ(world_marker_index_at(6, 8), -1);
  world_offer_cell_count = 0;
}

TEST_F(ServerLists, ThePlayerActsOnRevealedPermittedCells) {
  // A land cell of each generated class, away from block sites.
  int32_t found[4][2] = {}, have = 0;
  for (int32_t x = 30; x < 3000 && have < 4; x++) {
    int32_t c = world_cell_class(x, 40);
    if (found[c][0] || wgen_is_water(wgen_cell_terrain(x, 40))) continue;
    found[c][0] = x, found[c][1] = 40, have++;
  }
  ASSERT_EQ(have, 4);
  online_mode = 1, net_state = NET_ONLINE;
  for (auto& f : found) world_explore_mark(f[0], f[1]);
  int32_t* empty = found[CELL_EMPTY];
  EXPECT_FALSE(world_can_act_on_cell(empty[0] + 1, empty[1] + 1)) << "unrevealed";
  EXPECT_FALSE(world_can_act_on_cell(found[CELL_OBSTACLE][0], 40));
  EXPECT_FALSE(world_can_act_on_cell(empty[0], 40)) << "no permission map and no list";
  world_cell_record(found[CELL_SITE_GROUND][0], 40, 1)->cleared = 1;
  EXPECT_TRUE(world_can_act_on_cell(found[CELL_SITE_GROUND][0], 40));
  account_id = 8;
  world_cell_record(found[CELL_BUILDING][0], 40, 1)->owner = 8;
  EXPECT_TRUE(world_can_act_on_cell(found[CELL_BUILDING][0], 40));
  // The permission list: a record's cell or one of its parts.
  // MSG_LIST108: x, y, kind, flags, part count, then the parts (dx, dy, state).
  hand(TestWire().u8(1).i32(empty[0] - 3).i32(40).u8(0).u8(0).u8(1).u8(3).u8(0).u8(0).msg(108));
  ASSERT_EQ(server_site2_count, 1);
  EXPECT_TRUE(world_can_act_on_cell(empty[0], 40));
  // The permission map takes precedence: bit (x - ox) + (y - oy) x 128.
  world_area_map.received = 1, world_area_map.x = empty[0] - 10, world_area_map.y = 30;
  std::memset(world_area_map.bits, 0, sizeof world_area_map.bits);
  EXPECT_FALSE(world_can_act_on_cell(empty[0], 40));
  int32_t bit = 10 + 10 * 128;
  world_area_map.bits[bit / 8] = (uint8_t)(1u << (bit % 8));
  EXPECT_TRUE(world_can_act_on_cell(empty[0], 40));
  world_area_map.x = empty[0] + 1;
  EXPECT_FALSE(world_can_act_on_cell(empty[0], 40)) << "outside the window";
  world_marked_cells[0] = WorldCellXY{found[CELL_SITE_GROUND][0], 40};
  world_marked_cell_count = 1;
  EXPECT_FALSE(world_can_act_on_cell(found[CELL_SITE_GROUND][0], 40)) << "server-marked";
}

// A block cell is one whose 48-block site the world generated and where no named site stands.
TEST_F(ServerLists, BlockCellsAndTheirNamedSites) {
  online_mode = 1;
  int32_t sx = 0, sy = 0;
  for (int32_t b = 1; b < 40 && !sx; b++) {
    if (wgen_block_site(b, 1, &sx, &sy)) break;
    sx = 0;
  }
  ASSERT_NE(sx, 0);
  EXPECT_TRUE(world_is_block_cell(sx, sy));
  // A named site at the cell. MSG_SITE_LIST: the 52-byte record with the site's u16 id at [14]
  // and the name at [16].
  hand(TestWire().u8(1).i32(sx).i32(sy).zeros(6).u16(0x1234).nick(u"Форт").zeros(12).msg(74));
  ASSERT_EQ(world_named_site_count, 1);
  const uint8_t* r = world_named_sites[0];
  EXPECT_EQ(world_block_record_at(sx, sy), r);
  EXPECT_EQ(wui_named_site_find(0x1234), r);
  EXPECT_FALSE(world_is_block_cell(sx, sy)) << "a record stands there";
}

TEST_F(ServerLists, AnotherAirshipFoundByIdAndByCellWithItsSquad) {
  online_mode = 1;
  net_state = NET_ONLINE;
  // Two airship records of MSG_WORLD_UPDATE: id, cell, nick, flags, level, then the pilot's squad
  // summary to the end of the record (two members, count 2 at [67], engine class 5 at [68]).
  TestWire w;
  w.u16(2).u16(0);
  for (int32_t i = 0; i < 2; i++) {
    w.u32(700 + i).i32(-3 + 10 * i).i32(8).nick(i ? u"Brann" : u"Ilse").u8(0).u16(4);
    for (int32_t m = 0; m < 7; m++) w.u8(m < 2 ? 10 * i + m : 0).u8(m < 2 ? 3 : 0).u8(m < 2 ? 1 : 0).u8(0);
    w.u8(2).u8(5).u8(0).u8(0);
  }
  hand(w.msg(11));
  ASSERT_EQ(world_ship_count, 2);

  struct Case {
    uint32_t id;
    int32_t found, x, y;
  };
  const Case cases[] = {{700, 1, -3, 8}, {701, 1, 7, 8}, {702, 0, 0, 0}};
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    EXPECT_EQ(world_ship_cell_of(c.id, &x, &y), c.found) << c.id;
    if (c.found) { EXPECT_EQ(x * 1000 + y, c.x * 1000 + c.y) << c.id; }
  }

  // The second record lies at an odd offset of the table: its name is read byte by byte.
  uint8_t summary[32];
  uint32_t id = 0;
  const char16_t* name = nullptr;
  ASSERT_EQ(world_ship_record_at(7, 8, summary, &id, &name), 1);
  EXPECT_EQ(id, 701u);
  EXPECT_EQ(std::u16string(name), u"Brann");
  EXPECT_EQ(summary[4], 11) << "the second member's kind";
  EXPECT_EQ(summary[28], 2) << "the member count";
  EXPECT_EQ(summary[29], 5) << "the airship type";
  EXPECT_EQ(world_ship_record_at(8, 8, summary, &id, &name), 0);
}

TEST_F(ServerLists, AWorldObjectIsNamedByItsKind) {
  std::memset(world_objects, 0, sizeof world_objects);
  const int32_t kinds[4] = {0, 6, 9, 14};
  for (int32_t i = 0; i < 4; i++) world_objects[i][12] = (uint8_t)kinds[i];
  world_object_count = 4;
  wstr_copy(catalog_text[2115], u"Mine");
  wstr_copy(catalog_text[2120], u"Relay");
  EXPECT_EQ(std::u16string(world_object_name(0)), u"Mine");
  EXPECT_EQ(world_object_name(1), data_text + WORLD_TEXT_OUTPOST) << "kind 6: the outposts";
  EXPECT_EQ(std::u16string(world_object_name(2)), u"Relay") << "kinds 7..13 from catalogue 2118";
  EXPECT_EQ(std::u16string(world_object_name(3)), u"") << "a kind without a name";
  EXPECT_EQ(std::u16string(world_object_name(4)), u"") << "past the objects";
  EXPECT_EQ(std::u16string(world_object_name(-1)), u"");
  world_object_count = 0;
}
