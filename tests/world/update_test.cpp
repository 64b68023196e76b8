// The world update's re-equipping after the server changed the stock: members holding what the
// stock no longer has get their default weapon or lose the second item, the stash is rebuilt
// from the stock's counts, and the update waits for the pending records before doing it.
#include <gtest/gtest.h>

#include <vector>

#include "battle/unit.h"
#include "data/tables.h"
#include "net/pending.h"
#include "net/profile_msgs.h"
#include "support/world_sim.h"

namespace {

class WorldReequip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    online_mode = 1;
    net_item_counts_received = 1;
    net_stock_changed = 1;
    std::memset(item_counters, 0, sizeof item_counters);
    // Member 0 (kind 0) holds rifle 7, none left in stock; member 1 (kind 1) holds 8 (two in
    // stock) and second item 9 (none); member 2 becomes kind 18 with item 26 (none); member 3
    // holds equipment 45, whose count the server does not send.
    squad_roster[0].weapon = 7;
    squad_roster[1].weapon = 8, squad_roster[1].item2 = 9, squad_roster[1].item2_ammo = 3;
    squad_roster[2].kind = 18, squad_roster[2].weapon = 26;
    squad_roster[3].weapon = 45, squad_roster[3].item2 = 30;
    item_counters[8] = 2;
    item_counters[11] = 3;
    const int32_t stash[] = {8, 1, 8, 45, 7, 30, 11};
    squad_stash_len = 7;
    for (int i = 0; i < 7; i++) squad_stash[i] = stash[i];
  }
  void TearDown() override {
    online_mode = 0;
    net_item_counts_received = net_stock_changed = 0;
    net_pending_count = 0;
    plat_test_set_file_time(false, 0);
  }
  std::vector<int32_t> stash() const { return std::vector<int32_t>(squad_stash, squad_stash + squad_stash_len); }
};

TEST_F(WorldReequip, WhatTheStockLostGoesAndTheStashFollowsTheCounts) {
  world_reequip_after_stock();
  EXPECT_EQ(net_stock_changed, 0);
  EXPECT_EQ(squad_roster[0].weapon, 0) << "kind 0's default weapon";
  EXPECT_EQ(squad_roster[0].ammo, data_item_types[0].magazine);
  EXPECT_EQ(squad_roster[1].weapon, 8);
  EXPECT_EQ(squad_roster[1].item2, -1);
  EXPECT_EQ(squad_roster[1].item2_ammo, 0);
  EXPECT_EQ(squad_roster[2].weapon, 29) << "kinds above 3 take kind + 11";
  EXPECT_EQ(squad_roster[3].weapon, 45) << "a kind the server does not count stays";
  EXPECT_EQ(squad_roster[3].item2, 30) << "a default item stays";
  // Defaults in their order, then each counted kind's stock less what is held (8: 2 - 1), then
  // the uncounted kinds as they were.
  EXPECT_EQ(stash(), (std::vector<int32_t>{1, 30, 8, 11, 11, 11, 45}));
}

TEST_F(WorldReequip, OnlyTheServersStockAndOnlyOnceNothingIsPending) {
  // Offline, or before the server's counts, the flag clears and nothing else changes.
  online_mode = 0;
  world_reequip_after_stock();
  EXPECT_EQ(net_stock_changed, 0);
  EXPECT_EQ(squad_roster[0].weapon, 7);
  EXPECT_EQ(squad_stash_len, 7);
  online_mode = 1;
  // The update waits while a pending record is unanswered, then re-equips.
  net_stock_changed = 1;
  net_pending_count = 1;
  world_update(0.01f);
  EXPECT_EQ(net_stock_changed, 1);
  EXPECT_EQ(squad_roster[0].weapon, 7);
  net_pending_count = 0;
  world_update(0.01f);
  EXPECT_EQ(net_stock_changed, 0);
  EXPECT_EQ(squad_roster[0].weapon, 0);
}

}  // namespace
