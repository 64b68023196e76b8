// The other airships, captured sites and server cell layers, driven over the wire from the
// loopback server: each message is taken at its lengths and refused, changing nothing, one byte
// short, one byte long and with counts beyond their bounds.
#include <gtest/gtest.h>

#include <cstring>

#include "app/update.h"
#include "net/msg_read.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/world_lists.h"
#include "squad/roster.h"
#include "support/net_wire.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/world.h"


namespace {

class WorldListsWire : public NetWire {
 protected:
  // A message refused one byte short and one byte long.
  void expect_length_refused(const std::string& m, const char* what) {
    expect_refused(test_msg_shorter(m), what);
    expect_refused(test_msg_longer(m), what);
  }
};

std::vector<TestShip> ships(int n) {
  std::vector<TestShip> v;
  for (int i = 0; i < n; i++) v.push_back({0x100u + i, i, -i, u"Пилот", (uint8_t)(0x0B), (uint16_t)(10 + i), (uint8_t)(9 + i), 0, 0});
  return v;
}
std::vector<TestSite> sites(int n, int32_t x0 = 100) {
  std::vector<TestSite> v;
  for (int i = 0; i < n; i++) v.push_back({x0 + i, 50, 0x200u + i, u"Владелец", 4, 7, 1});
  return v;
}

TEST_F(WorldListsWire, WorldUpdateAtItsBoundsAndRefusedBeyond) {
  std::string full = test_world_update(ships(16), sites(40));
  ASSERT_EQ(full.size(), 7u + 1136u + 2800u);
  deliver(full);
  ASSERT_EQ(world_ship_count, 16);
  ASSERT_EQ(world_site_count, 40);
  // The records are kept as received, at the wire's offsets.
  const uint8_t* s3 = world_ships[3];
  EXPECT_EQ(msg_u32(s3, 0), 0x103u);
  EXPECT_EQ(msg_i32(s3, 8), -3);
  EXPECT_EQ(s3[36], 1);                        // only the port bit stays
  EXPECT_EQ(world_ship_status[3], 0x0B >> 1);  // the rest goes to the status
  EXPECT_EQ(msg_u16(s3, 37), 13u);
  EXPECT_EQ(s3[68] % 7, 12 % 7);
  EXPECT_EQ(msg_u16(s3, 12 + 2 * 11), 0u);     // the wire's unit 11 was 0x4141
  EXPECT_EQ(msg_u16(s3, 12), (uint32_t)u'П');
  EXPECT_EQ(msg_u32(world_sites[7], 8), 0x207u);
  EXPECT_EQ(world_site_garrison[7], 4 | 7 << 8);
  EXPECT_EQ(msg_u16(world_sites[7], 12 + 2 * 11), 0u);

  expect_length_refused(full, "16 airships, 40 sites");
  expect_refused(test_world_update(ships(17), {}), "17 airships");
  expect_refused(test_world_update({}, sites(41)), "41 sites");
  // A count that says more than the records sent.
  std::string lying = full;
  lying[3] = 15;
  expect_refused(lying, "a count that disagrees with the length");
  deliver(test_world_update({}, {}));
  EXPECT_EQ(world_ship_count, 0);
}

TEST_F(WorldListsWire, AirshipsGlideFromWhereTheyWereDrawnAndTurnTowardsTheirNewCell) {
  TestShip a{0x77, 10, 10, u"А"}, b{0x78, 20, 20, u"Б"};
  deliver(test_world_update({a, b}, {}));
  EXPECT_FLOAT_EQ(world_ship_motion[0].heading, (float)(0x77 % 7) * 0.9f);
  a.x = 11;  // one cell east
  b.x = 23;  // three cells: no glide
  deliver(test_world_update({a, b}, {}));
  EXPECT_FLOAT_EQ(world_ship_motion[0].offset_x, -1.0f);
  EXPECT_FLOAT_EQ(world_ship_motion[0].offset_y, 0.0f);
  EXPECT_FLOAT_EQ(world_ship_motion[0].heading, (float)(0x77 % 7) * 0.9f);
  EXPECT_NEAR(world_ship_motion[0].target_heading, 1.5707963f, 1e-3f);
  EXPECT_FLOAT_EQ(world_ship_motion[1].offset_x, 0.0f);
  // A second step before the ease: the offset adds up and stops at -2.
  a.x = 13;
  deliver(test_world_update({a, b}, {}));
  EXPECT_FLOAT_EQ(world_ship_motion[0].offset_x, -2.0f);
}

TEST_F(WorldListsWire, MarkersFarAwaySurviveAndNearOnesAreRebuilt) {
  ship_cell_x = ship_cell_y = 0;
  TestSite far{9, 0, 5, u"Ф", 1, 0, 6}, near{8, 0, 5, u"Б", 1, 0, 4}, plain{2, 2, 5, u"П", 1, 0, 1};
  deliver(test_world_update({}, {far, near, plain}));
  ASSERT_EQ(world_site_marker_count, 2);
  EXPECT_EQ(world_site_markers[0].kind, 3);
  EXPECT_EQ(world_sites[0][36], 0);  // only bit 0 stays
  deliver(test_world_update({}, {}));
  ASSERT_EQ(world_site_marker_count, 1);
  EXPECT_EQ(world_site_markers[0].x, 9);
  world_marker_remove(9, 0);
  EXPECT_EQ(world_site_marker_count, 0);
}

TEST_F(WorldListsWire, ACompleteListTakesBackTheBuildingsItNoLongerNames) {
  ship_cell_x = ship_cell_y = 0;
  // A server window makes every cell around a building.
  deliver(test_grid(140, -52, -52, std::vector<uint8_t>(SERVER_GRID_CELLS, 1)));
  OwnedCell* mine = world_cell_record(3, 3, 1);
  ASSERT_NE(account_id, 0u);
  mine->owner = account_id;  // the player's own cells
  OwnedCell* fresh = world_cell_record(4, 3, 1);
  fresh->owner = account_id;
  world_last_capture_set = 1, world_last_capture_x = 4, world_last_capture_y = 3;
  world_last_capture_time = game_time;
  // With 40 sites the list may be incomplete: nothing is taken.
  deliver(test_world_update({}, sites(40)));
  EXPECT_EQ(mine->owner, account_id);
  // With 39 the list is complete: the unlisted cell goes, the one captured a moment ago stays.
  deliver(test_world_update({}, sites(39)));
  EXPECT_EQ(mine->owner, 0u);
  EXPECT_EQ(fresh->owner, account_id);
  // Listed sites give their owners to the owned-cell table.
  EXPECT_EQ(world_cell_record(100, 50, 0)->owner, 0x200u);
  server_grid_a.received = 0;
}

TEST_F(WorldListsWire, CellTakenNotice) {
  std::string m = test_cell_taken(-5, 6, u"Захватчик");
  ASSERT_EQ(m.size(), 35u);
  int notices = ui_notice_count;
  deliver(m);
  ASSERT_TRUE(world_cell_record(-5, 6, 0));
  EXPECT_EQ(world_cell_record(-5, 6, 0)->owner, 2u);
  EXPECT_EQ(ui_notice_count, notices + 1);
  EXPECT_EQ(std::u16string(ui_notice_text).substr(0, 9), u"Захватчик");
  expect_length_refused(m, "cell taken");
}

TEST_F(WorldListsWire, GridsTakeKindsUpToEightAndRefuseAWindowWithOneBeyond) {
  std::vector<uint8_t> kinds(10816, 0);
  kinds[0] = 8, kinds[10815] = 3;
  deliver(test_grid(140, -52, 7, kinds));
  EXPECT_EQ(server_grid_a.received, 1);
  EXPECT_EQ(server_grid_a.x, -52);
  EXPECT_EQ(server_grid_a.kinds[10815], 3);
  deliver(test_grid(142, 1, 2, {5}));
  EXPECT_EQ(server_grid_b.kinds[0], 5);
  kinds[5000] = 9;
  expect_refused(test_grid(142, 1, 2, kinds), "a kind of 9");
  expect_length_refused(test_grid(140, 0, 0, {}), "grid");
  net_grids_clear();
  EXPECT_EQ(server_grid_a.received, 0);
}

TEST_F(WorldListsWire, CellListSkipsBadKindsAndStopsAtItsCapacity) {
  deliver(test_cell_list(1, {{1, 1, 0}, {2, 2, 9}, {3, 3, 8}, {4, 4, 1}}));
  ASSERT_EQ(world_cell_list_a_count, 2);
  EXPECT_EQ(world_cell_list_a[0].x, 3);
  deliver(test_cell_list(0, {{5, 5, 2}}));
  EXPECT_EQ(world_cell_list_a_count, 3);
  expect_length_refused(test_cell_list(0, {{5, 5, 2}}), "cell list");
  // Fill to the capacity with messages of 7000 entries; further entries are ignored.
  std::vector<TestCell> many(7000, TestCell{9, 9, 1});
  deliver(test_cell_list(1, many));
  deliver(test_cell_list(0, many));
  deliver(test_cell_list(0, many));
  EXPECT_EQ(world_cell_list_a_count, WORLD_CELL_LIST_MAX);
}

TEST_F(WorldListsWire, CellBytesGoToTheServerSiteOfTheirCell) {
  deliver({test_array_size(1, 1), test_world_objects({{4, 4, 1, 0, 30, 0, 2, {}}}, {}, {}), test_array_size(1, 0)});
  ASSERT_EQ(server_site_count, 1);
  deliver(test_cell_bytes(1, {{4, 4, 6}, {7, 7, 9}}));
  EXPECT_EQ(server_sites[0].client_byte, 6);
  EXPECT_EQ(world_event_default_flag, 1);
  // The 15-byte form: the flag, one entry and two bytes that are not read.
  deliver(TestWire().u8(0).i32(4).i32(4).u8(3).u16(0xFFFF).msg(120));
  EXPECT_EQ(server_sites[0].client_byte, 3);
  EXPECT_EQ(world_event_default_flag, 0);
  expect_refused(test_msg_shorter(test_cell_bytes(1, {{4, 4, 6}})), "cell bytes one short");
  expect_refused(test_msg_longer(test_cell_bytes(1, {{4, 4, 6}, {4, 4, 1}})), "cell bytes one long");
}

TEST_F(WorldListsWire, SiteAndEventStateLists) {
  std::vector<TestStateEntry> e;
  for (int i = 0; i < 50; i++) e.push_back({(uint32_t)i, i, i, (uint8_t)i, 1});
  deliver(test_state_list(214, e));
  EXPECT_EQ(server_site_state_count, SERVER_SITE_STATES_MAX);  // only the first 48 are kept
  deliver(test_state_list(251, {{7, 7, 7, 99, 98}, {77, 0, 0, 1, 1}}));
  EXPECT_EQ(server_site_states_updated, 1);
  EXPECT_EQ(server_site_states[7].state, 99);
  EXPECT_EQ(server_site_states[7].bonus, 98);
  deliver(test_state_list(136, e));
  EXPECT_EQ(world_event_state_count, 50);
  EXPECT_EQ(world_event_states[49].id, 49u);
  std::string lying = test_state_list(136, {{1, 1, 1, 1, 1}});
  lying[3] = 2;
  expect_refused(lying, "a count beyond the entries");
  expect_length_refused(test_state_list(214, {{1, 1, 1, 1, 1}}), "state list");
}

TEST_F(WorldListsWire, TheSiteSnapshotIsTheVeteranRecordsToo) {
  int notices_before = ui_notice_count;
  std::string m = test_site_snapshot(31, 0);
  ASSERT_EQ(m.size(), 3428u);
  deliver(m);
  EXPECT_EQ(squad_veteran_received, 1);
  EXPECT_EQ(std::memcmp(squad_veteran_token, "TOKEN-01", 8), 0);
  EXPECT_EQ(squad_veteran_seconds, 86400 * 3);
  EXPECT_EQ(squad_veteran_avail[2], 3);
  EXPECT_EQ(net_site_snapshot_block(), &squad_veteran_records[0][0]);
  int32_t kind = -1;
  double changes[3];
  ASSERT_EQ(net_veteran_stat_changes(2, &kind, changes), 1);
  EXPECT_EQ(kind, 5);
  EXPECT_DOUBLE_EQ(changes[1], 20000.0);
  EXPECT_EQ(net_veteran_stat_changes(8, &kind, changes), 0);
  EXPECT_EQ(net_site_snapshot_item, 31u);
  EXPECT_GT(ui_result_time, 4.9f);
  EXPECT_EQ(ui_notice_count, notices_before);
  expect_length_refused(m, "site snapshot");
  net_snapshots_clear();
  EXPECT_EQ(squad_veteran_received, 0);
  EXPECT_EQ(net_veteran_stat_changes(2, &kind, changes), 0);
}

TEST_F(WorldListsWire, BaseSnapshotAndLanterns) {
  TestWire base;
  base.u8(0).u32(0xABCD).bytes(std::string(2072, '\x5A'));
  deliver(base.msg(145));
  EXPECT_EQ(net_base_snapshot_received, 1);
  EXPECT_EQ(net_base_snapshot_value, 0xABCDu);
  EXPECT_EQ(net_base_snapshot[2071], 0x5A);
  expect_length_refused(base.msg(145), "base snapshot");
  TestWire l;
  l.u8(2).u32(0x1001).u32(3).u32(0x1002).u32(4);
  deliver(l.msg(148));
  ASSERT_EQ(world_lantern_count, 2);
  EXPECT_EQ(world_lanterns[1].value, 4u);
  expect_length_refused(l.msg(148), "lantern list");
}

TEST_F(WorldListsWire, MapsAndMarkers) {
  TestWire area;
  area.u32(1).u32(2).bytes(std::string(2048, '\x01'));
  deliver(area.msg(112));
  EXPECT_EQ(world_area_map.received, 1);
  EXPECT_FLOAT_EQ(world_territory_timer, -9.0f);
  expect_length_refused(area.msg(112), "area map");
  TestWire region;
  region.i32(-64).i32(128).bytes(std::string(512, '\x0F'));
  deliver(region.msg(91));
  EXPECT_EQ(world_region_map.x, -64);
  // The explored-map query reads it: bit (x - ox) + (y - oy) x 64.
  EXPECT_EQ(world_cell_explored(-64 + 3, 128), 1);
  EXPECT_EQ(world_cell_explored(-64 + 4, 128), 0);
  expect_length_refused(region.msg(91), "region map");
  TestWire chunks;
  chunks.u8(0).u16(1).i16(-3).i16(4).bytes(std::string(32, '\x11'));
  expect_length_refused(chunks.msg(206), "chunk bits");
  deliver(chunks.msg(206));
  const WorldExploreChunk* chunk = world_explore_find(-3, 4, 0);
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->bits[7], 0x11111111u);  // OR-ed into the chunk's record

  int notices = ui_notice_count;
  deliver(test_markers(1, {{1, 2, 0x0D}, {3, 4, 2}}));
  ASSERT_EQ(world_marker_entry_count, 2);
  EXPECT_EQ(world_marker_entries[0].kind, 5);  // low three bits
  EXPECT_EQ(ui_notice_count, notices + 1);
  std::vector<TestCell> many(65, TestCell{0, 0, 1});
  expect_refused(test_markers(0, many), "65 markers");
  expect_length_refused(test_markers(0, {{1, 2, 3}}), "markers");
}

}  // namespace
