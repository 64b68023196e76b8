// Server sites, world objects and cell lists, driven over the wire from the loopback server: the
// site array announced, filled and made current, bounded by what its readers can use; the site
// events and the radio alerts; the bonus entries, world objects and cell lists; each refused one
// byte short, one long and with counts beyond their bounds, changing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/update.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/server_lists.h"
#include "net/server_tables.h"
#include "squad/airship.h"
#include "squad/save_blocks.h"
#include "support/catalogue_file.h"
#include "support/net_wire.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/world.h"


namespace {

class ServerListsWire : public NetWire {
 protected:
  void expect_length_refused(const std::string& m, const char* what) {
    expect_refused(test_msg_shorter(m), what);
    expect_refused(test_msg_longer(m), what);
  }
};

TestServerSite site(int32_t x, int32_t y, uint8_t flags = 0, std::vector<std::vector<int>> parts = {}) {
  TestServerSite s{x, y};
  s.kind = 1;
  s.flags = flags;
  s.value = 90;
  s.level = 2;
  s.parts = parts;
  return s;
}

TEST_F(ServerListsWire, ASiteListIsAnnouncedFilledAndMadeCurrent) {
  deliver(test_array_size(3, 3));
  EXPECT_EQ(server_site_expected, 3);
  EXPECT_GE(server_site_capacity, 256);
  deliver(test_world_objects({site(1, 1, 0, {{1, -1, 1}}), site(2, 2)}, {}, {}));
  EXPECT_EQ(server_site_count, 0);  // still staged
  deliver({test_array_size(3, 1), test_world_objects({site(3, 3)}, {}, {}), test_array_size(3, 0)});
  ASSERT_EQ(server_site_count, 3);
  EXPECT_EQ(server_sites[0].parts[0][1], -1);
  EXPECT_EQ(server_sites[0].part_state[0], 1);
  EXPECT_EQ(server_sites[2].x, 3);
  EXPECT_EQ(server_sites[2].value, 90);
  EXPECT_EQ(server_site_to_come, -1);
  ASSERT_EQ(base_site_count, 3);
  EXPECT_EQ(base_site_records[2][SITE_CELL_X], 3);
  EXPECT_EQ(base_site_records[0][SITE_KIND], 1);
}

TEST_F(ServerListsWire, TheSiteArrayIsBoundedAndNeverTakesMoreThanAnnounced) {
  int32_t capacity = server_site_capacity;
  expect_refused(test_array_size(1000001, 0), "a million and one records");
  expect_refused(test_array_size(SERVER_SITES_MAX + 1, 0), "more records than the readers use");
  expect_refused(test_array_size(5, 6), "more to come than the total");
  expect_length_refused(test_array_size(5, 5), "array size");
  EXPECT_EQ(server_site_capacity, capacity);
  // Records without an announced list, or beyond it, are refused with their whole message.
  expect_refused(test_world_objects({site(1, 1)}, {{5, 5, 0}}, {{15, 0, 0}}), "records nobody announced");
  deliver(test_array_size(2, 1));
  expect_refused(test_world_objects({site(1, 1), site(2, 2)}, {}, {}), "more records than still to come");
  deliver(test_world_objects({site(1, 1)}, {}, {}));
  EXPECT_EQ(server_site_to_come, 0);
  expect_refused(test_world_objects({site(1, 1)}, {}, {}), "a record after the last");
  deliver(test_array_size(SERVER_SITES_MAX, SERVER_SITES_MAX));
  EXPECT_EQ(server_site_capacity, SERVER_SITES_MAX);
}

TEST_F(ServerListsWire, WorldObjectsRefusedWhole) {
  deliver(test_array_size(9, 9));
  std::vector<std::vector<int>> parts61(61, std::vector<int>{0, 0, 0});
  expect_refused(test_world_objects({site(1, 1, 0, parts61)}, {}, {}), "61 parts");
  TestServerSite k4 = site(1, 1);
  k4.kind = 4;
  expect_refused(test_world_objects({k4}, {}, {}), "kind 4");
  std::vector<TestCell> cells65(65, TestCell{0, 0, 0});
  expect_refused(test_world_objects({}, cells65, {}), "65 marked cells");
  std::string cut = test_world_objects({site(1, 1, 0, {{0, 0, 1}, {1, 1, 1}})}, {}, {});
  expect_length_refused(cut, "world objects");
  // A record whose parts run past the end.
  std::string past = test_world_objects({site(1, 1, 0, {{0, 0, 1}})}, {}, {});
  past[6 + 14] = 2;
  expect_refused(past, "parts past the end");
}

TEST_F(ServerListsWire, NewRecordsAreComparedWithTheCurrentOnes) {
  deliver({test_array_size(2, 2), test_world_objects({site(10, 10, 0x01, {{1, 2, 0}, {-1, 3, 1}}), site(20, 20)}, {}, {}),
           test_array_size(2, 0)});
  deliver(test_cell_bytes(0, {{10, 10, 4}}));
  EXPECT_EQ(server_sites[0].client_byte, 4);
  radio_alert_count = 0;
  // The next list: the first site lost its bit 0, the second newly shows bit 4 next to a marked
  // cell.
  deliver({test_array_size(2, 2),
           test_world_objects({site(10, 10, 0x00, {{1, 2, 0}, {-1, 3, 1}}), site(20, 20, 0x10)}, {{21, 19, 0}}, {}),
           test_array_size(2, 0)});
  ASSERT_EQ(radio_alert_count, 2);
  EXPECT_EQ(radio_alerts[0].kind, 1);
  EXPECT_EQ(radio_alerts[0].x2, 9);   // the first part whose state is set
  EXPECT_EQ(radio_alerts[0].y2, 13);
  EXPECT_EQ(radio_alerts[1].kind, 0);
  EXPECT_EQ(radio_alerts[1].x2, 21);  // the marked cell next to it
  EXPECT_EQ(server_sites[0].client_byte, 4);  // carried over
  EXPECT_EQ(world_marked_cell_count, 1);
}

TEST_F(ServerListsWire, SiteEventsAlertsAndPendingItems) {
  radio_alert_count = 0;
  std::vector<TestSiteEvent> items;
  for (int i = 0; i < 9; i++) items.push_back({(uint8_t)(16 + i), i, i});
  deliver(test_world_objects({}, {}, items));
  EXPECT_EQ(server_pending_item_count, 8);  // a ninth is ignored
  EXPECT_EQ(server_pending_items[7].kind, 7);
  deliver(test_world_objects({}, {}, {{15, 0, 0}, {3, 4, 5}, {5, 6, 7}}));
  EXPECT_EQ(server_pending_item_count, 0);
  ASSERT_EQ(radio_alert_count, 2);
  EXPECT_EQ(radio_alerts[1].kind, 6);
  EXPECT_EQ(radio_alerts[1].byte, 2);
  for (int i = 0; i < 9; i++) deliver(test_world_objects({}, {}, {{4, i, 0}}));
  EXPECT_EQ(radio_alert_count, RADIO_ALERTS_MAX);
  EXPECT_EQ(radio_alerts[RADIO_ALERTS_MAX - 1].x1, 8);  // the oldest went
  // Kind 2 on a building cell takes the owner away; kind 7 gives the cell to the player.
  // A server window makes every cell around a building; the land around is built, so the events
  // are answered at once.
  deliver(test_grid(140, 0, 0, std::vector<uint8_t>(SERVER_GRID_CELLS, 1)));
  for (int32_t cy = -1; cy <= 1; cy++)
    for (int32_t cx = -1; cx <= 1; cx++) wgen_chunk_get(cx, cy);
  OwnedCell* c = world_cell_record(40, 40, 1);
  c->owner = 99;
  int notices = ui_notice_count;
  deliver(test_world_objects({}, {}, {{2, 40, 40}, {7, 41, 41}}));
  EXPECT_EQ(c->owner, 0u);
  ASSERT_TRUE(world_cell_record(41, 41, 0));
  EXPECT_EQ(world_cell_record(41, 41, 0)->owner, account_id);
  EXPECT_EQ(world_block_upload_pending, 1);
  EXPECT_EQ(ui_notice_count, notices + 1);
  server_grid_a.received = 0;
}

// A site event about a cell that the current list holds takes the status from the record: the
// world far from the airship is not built to answer it (a cold region costs tens of ms).
TEST_F(ServerListsWire, EventsAboutListedSitesBuildNoFarWorld) {
  const int32_t fx = 1 << 28, fy = -(3 << 26), gx = fx + 700, gy = fy;
  TestServerSite taken = site(fx, fy), held = site(gx, gy);
  taken.kind = 3;
  held.kind = 2;
  deliver({test_array_size(2, 2), test_world_objects({taken, held}, {}, {}), test_array_size(2, 0)});
  ASSERT_EQ(server_site_count, 2);
  radio_alert_count = 0;
  int notices = ui_notice_count;
  deliver(test_world_objects({}, {}, {{1, fx, fy}, {8, fx, fy}, {2, gx, gy}, {7, gx, gy}}));
  ASSERT_EQ(radio_alert_count, 2);
  EXPECT_EQ(radio_alerts[0].kind, 2);
  EXPECT_EQ(radio_alerts[0].byte, 3);
  EXPECT_EQ(radio_alerts[1].kind, 3);
  EXPECT_EQ(radio_alerts[1].byte, 2);
  EXPECT_EQ(ui_notice_count, notices + 2);
  EXPECT_FALSE(world_cell_record(gx, gy, 0));  // a standing site is no building the player takes
  for (int32_t x : {fx, gx}) EXPECT_FALSE(wgen_region_present(x >> 8, fy >> 8)) << x;
}

// Status events about far cells with no record wait for their land instead of building it in
// the handler; the events behind them wait too, so that the alerts keep the server's order.
// Once the scheduler has built the land around each cell, the frame's step answers them.
TEST_F(ServerListsWire, FarSiteEventsWaitForTheirLandInOrder) {
  const int32_t fx = 3 << 26, fy = 5 << 24, gx = fx + 3000;
  radio_alert_count = 0;
  deliver(test_world_objects({}, {}, {{1, fx, fy}, {4, 1, 2}, {2, gx, fy}, {3, 5, 6}}));
  EXPECT_EQ(radio_alert_count, 0);
  EXPECT_EQ(net_site_events_waiting(), 4);
  for (int32_t x : {fx, gx}) EXPECT_FALSE(wgen_region_present(x >> 8, fy >> 8)) << x;
  net_site_events_step();
  EXPECT_EQ(net_site_events_waiting(), 4) << "nothing is answered before its land is built";
  // The scheduler builds around the airship first, then around the cells asked for.
  while (wgen_schedule(fx, fy, 100000)) {
  }
  EXPECT_TRUE(wgen_cell_ready(fx, fy));
  EXPECT_TRUE(wgen_cell_ready(gx, fy));
  net_site_events_step();
  EXPECT_EQ(net_site_events_waiting(), 0);
  ASSERT_EQ(radio_alert_count, 4);
  const int32_t kinds[4] = {2, 5, 3, 4}, xs[4] = {fx, 1, gx, 5};
  for (int32_t i = 0; i < 4; i++) {
    EXPECT_EQ(radio_alerts[i].kind, kinds[i]) << i;
    EXPECT_EQ(radio_alerts[i].x1, xs[i]) << i;
  }
}

TEST_F(ServerListsWire, BonusEntriesPairsAndObjects) {
  TestWire bonus;
  bonus.u8(2).i32(1).i32(2).u8(3).u8(40).i32(5).i32(6).u8(1).u8(10);
  deliver(bonus.msg(106));
  ASSERT_EQ(cell_bonus_count, 2);
  TestWire again;
  again.u8(1).i32(5).i32(6).u8(2).u8(20);
  deliver(again.msg(106));
  EXPECT_EQ(cell_bonus_count, 2);
  EXPECT_EQ(cell_bonus_level[1], 2);
  EXPECT_EQ(world_marker_index_at(1, 2), 0);
  expect_length_refused(bonus.msg(106), "bonus entries");

  TestWire pairs;
  pairs.u16(200);
  for (int i = 0; i < 200; i++) pairs.u32((uint32_t)i).u32(2);
  deliver(pairs.msg(101));
  EXPECT_EQ(server_pair_count, 200);
  TestWire too_many;
  too_many.u16(201).zeros(8 * 201);
  expect_refused(too_many.msg(101), "201 pairs");
  expect_length_refused(pairs.msg(101), "pair list");

  auto objects = [&](int n, int bad) {
    TestWire w;
    w.u8((uint32_t)n).u8(1);
    for (int i = 0; i < n; i++)
      w.u32(i == 0 ? account_id : 7).i32(60 + i).i32(61).u8(i == bad ? 6 : 4).u8(5).u8(0).u8(1).zeros(32);
    return w.msg(124);
  };
  int notices = ui_notice_count;
  deliver(objects(3, -1));
  EXPECT_EQ(world_object_count, 3);
  // Own objects of kind 4: (min(level, max(1, rules[1392])) - 1) x rules[1393].
  int32_t cap = data_rules[1392] > 1 ? data_rules[1392] : 1;
  EXPECT_EQ(world_objects_own_sum, ((5 < cap ? 5 : cap) - 1 > 0 ? (5 < cap ? 5 : cap) - 1 : 0) * data_rules[1393]);
  ASSERT_TRUE(world_cell_record(60, 61, 0));
  EXPECT_EQ(world_cell_record(60, 61, 0)->cleared, 1);
  EXPECT_EQ(ui_notice_count, notices + 1);
  expect_refused(objects(3, 2), "an object of kind 6");
  expect_refused(objects(65, -1), "65 objects");
  expect_length_refused(objects(2, -1), "world entries");

  TestWire b;
  b.u8(64).zeros(20 * 64);
  deliver(b.msg(125));
  EXPECT_EQ(world_object_b_count, 64);
  TestWire b65;
  b65.u8(65).zeros(20 * 65);
  expect_refused(b65.msg(125), "65 objects of list B");
}

TEST_F(ServerListsWire, TimedNoticeSideListsAndFlags) {
  ship_dest_set = 1;
  ship_cell_x = 7, ship_cell_y = 8;
  std::string t = TestWire().u8(5).zeros(8).u16(90).zeros(2).msg(126);
  ASSERT_EQ(t.size(), 16u);
  deliver(t);
  EXPECT_EQ(net_timed_notice.code, 5);
  EXPECT_FLOAT_EQ(net_timed_notice.end, game_time + 90.0f);
  EXPECT_EQ(ship_dest_set, 0);
  EXPECT_EQ(ship_dest_x, 7);
  std::string eight = t;
  eight[3] = 8;
  expect_refused(eight, "code 8");
  expect_length_refused(t, "timed notice");

  TestWire side;
  side.u8(1);
  for (int i = 0; i < 3; i++) side.i32(i).i32(i + 1);
  deliver(side.msg(149));
  EXPECT_EQ(world_side_cell_count[1], 3);
  std::string third = side.msg(149);
  third[3] = 2;
  expect_refused(third, "a third side");
  TestWire big;
  big.u8(0).zeros(8 * 2049);
  expect_refused(big.msg(149), "2049 cells");
  expect_refused(test_msg_longer(side.msg(149)), "side list one long");

  net_site_flags_add_candidate(3, 4);
  std::string f = TestWire().u8(0).i32(3).i32(4).u32(0).u8(1).zeros(3).u8(0).zeros(3).u8(1).zeros(15).msg(151);
  ASSERT_EQ(f.size(), 40u);
  deliver(f);
  EXPECT_EQ(site_flag_slots[0].used, 1);
  EXPECT_EQ(site_flag_slots[1].used, 0);
  EXPECT_EQ(site_flag_slots[2].used, 1);
  EXPECT_EQ(site_flag_slots[6].used, 1);
  EXPECT_EQ(site_flag_candidate_count, 0);
  site_flag_answer.asked = 1, site_flag_answer.x = 9, site_flag_answer.y = 9;
  std::string a = TestWire().u8(2).i32(9).i32(9).u32(77).zeros(24).msg(151);
  deliver(a);
  EXPECT_EQ(site_flag_answer.received, 1);
  EXPECT_EQ(site_flag_answer.value, 77u);
  expect_length_refused(a, "site flags");
}

TEST_F(ServerListsWire, OffersAndObjectNotices) {
  deliver({test_array_size(1, 1), test_world_objects({site(10, 10)}, {}, {}), test_array_size(1, 0)});
  TestWire offers;
  offers.u8(2).u8(0).i32(10).i32(10).u8(3).i32(11).i32(11).u8(4);
  deliver(offers.msg(194));
  EXPECT_EQ(server_sites[0].client_byte, 3);
  ASSERT_EQ(world_offer_cell_count, 1);
  EXPECT_EQ(world_offer_cells[0].value, 4);
  // The notice's units as the game's catalogue says them: the kind's name is the unit after the
  // amount, with its blank, in the form the count asks for; a second offer while the notice
  // shows is added to it.
  test_load_content_language("en");
  int notices = ui_notice_count;
  offers.u8(1).zeros(8).u16(25);
  deliver(offers.msg(194));
  EXPECT_EQ(ui_notice_count, notices + 1);
  EXPECT_FLOAT_EQ(ui_notice_time, 7.0f);
  EXPECT_EQ(std::u16string(ui_notice_text), u"+25 supplies");
  deliver(TestWire().u8(0).u8(0).u8(2).zeros(8).u16(1).msg(194));
  EXPECT_EQ(std::u16string(ui_notice_text), u"+25 supplies, +1 part");
  std::string kind8 = offers.msg(194);
  kind8[5 + 18] = 8;
  expect_refused(kind8, "amount kind 8");
  expect_refused(test_msg_shorter(offers.msg(194)), "offers one short");

  deliver(TestWire().u8(1).u8(0).u8(1).u8(5).i32(3).i32(3).msg(106));
  std::string n = TestWire().u8(2).u8(3).i32(10).i32(10).u8(8).u8(4).u8(0).msg(175);
  ASSERT_EQ(n.size(), 16u);
  notices = ui_notice_count;
  deliver(n);
  EXPECT_EQ(server_sites[0].client_byte, 8);
  EXPECT_EQ(ui_notice_count, notices + 1);
  std::string five = n;
  five[4] = 5;  // reason 5 of kind 2 is not told
  five[13] = (char)255;
  five[14] = (char)255;
  expect_refused(five, "reason 5 of kind 2 with nothing to store");
  OwnedCell* c = world_cell_record(12, 12, 1);
  c->owner = account_id;  // the player's own cell
  world_last_capture_set = 1;
  deliver(TestWire().u8(3).u8(0).i32(12).i32(12).u8(255).u8(255).u8(0).msg(175));
  EXPECT_EQ(c->owner, 0u);
  EXPECT_EQ(world_last_capture_set, 0);
  expect_length_refused(n, "object notice");
}

}  // namespace
