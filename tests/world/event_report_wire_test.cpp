// The world battle's event report as the loopback game server receives it: the server's reply
// hands out a move token and a battle token; the battle's end gives the move token back at once
// (MSG_WORLD_EVENT_REPORT) and queues the pending record with the result byte, the loot, the
// seven kill counters and the battle token, held back until the time the reply asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/loot.h"
#include "battle/mapgen.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "world/events.h"

namespace {

class EventReportWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    squad_count = 4;
    unit_recruit_counter = 0;
    for (int i = 0; i < 4; i++) {
      unit_init_recruit(&squad_roster[i], i);
      squad_selected[i] = 1;
    }
    battle_reply_ok = battle_query_ok = battle_request_sent = 0;
    net_encounter_query.kind = 0;
    net_pending_count = 0;
    net_ack_wait = 0;
    net_hold_until = 0;
    data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
        data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  }
  void TearDown() override {
    data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
        data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 0;
    net_pending_count = 0;
    net_hold_until = 0;
    NetWire::TearDown();
  }
  void pump_frames(int n) {
    for (int i = 0; i < n; i++) {
      net_pump(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(EventReportWire, APickupWithNoTokenHeldGoesOutAtOnce) {
  world_report_event(9, 1, 0, 3, -2, 0);
  EXPECT_EQ(net_hold_until, 0u);
  ASSERT_TRUE(pump_until([this] { return server.count_received(25) > 0; }));
  std::string r = last_received(25);
  ASSERT_EQ(r.size(), 44u);
  EXPECT_EQ((uint8_t)r[3], 9);
  EXPECT_EQ(r.substr(22, 10), std::string(10, '\xFF'));
  EXPECT_EQ(test_read_u32(r, 40), 0u);
  EXPECT_EQ(server.count_received(147), 0) << "no move token was held";
}

TEST_F(EventReportWire, AWonSiteBattleReachesTheServerWithItsTokensFiguresAndHold) {
  battle_cell_x = 12, battle_cell_y = -3;
  battle_start(1, 0);
  ASSERT_TRUE(pump_until([] { return game_state == PLAY; })) << test_received_types(server);
  // The scripted reply: [5] 2 s, [6] 1 tenth, session "SESSION1", battle token 77.
  ASSERT_TRUE(net_encounter_reply.session_held);
  ASSERT_TRUE(net_encounter_reply.token_held);

  // The battle as it ends: three kills (two by the first member, one by the second), two items
  // found, the signal flare secured by the first member with no enemy left.
  base_kills_total = battle_kills_at_start + 3;
  battle_units[0].kills = squad_roster[battle_squad_rows[0]].kills + 2;
  battle_units[1].kills = squad_roster[battle_squad_rows[1]].kills + 1;
  battle_found_count = 2;
  battle_found_items[0] = 22, battle_found_items[1] = 7;
  for (int i = battle_squad_count; i < battle_unit_count; i++) battle_units[i].alive = 0;
  battle_flare = 1;
  battle_flare_x = battle_units[0].cell_x, battle_flare_y = battle_units[0].cell_y;
  ASSERT_TRUE(battle_flare_secured());
  game_state = WIN;
  battle_finish(1);

  // The move token goes back at once.
  ASSERT_TRUE(server.wait_received(147, 1, 5000)) << test_received_types(server);
  std::string back = last_received(147);
  ASSERT_EQ(back.size(), 20u);
  EXPECT_EQ(test_read_u16(back, 0), 20u);
  EXPECT_EQ((uint8_t)back[3], 0);
  EXPECT_EQ(back.substr(4, 8), "SESSION1");
  EXPECT_EQ(test_read_u32(back, 12), 77u);
  EXPECT_EQ((uint8_t)back[16], 2);
  EXPECT_EQ(back.substr(17, 3), std::string(3, '\0'));
  EXPECT_FALSE(net_encounter_reply.session_held);

  // The record waits for the hold: 2 s for the win, 3 kills x 0.1 s, and 400 ms.
  EXPECT_EQ(net_hold_until, tick + 2000u + 3u * 100u + 400u);
  pump_frames(20);
  EXPECT_EQ(server.count_received(25), 0) << "nothing goes out before the hold";
  plat_test_set_tick(true, net_hold_until);
  ASSERT_TRUE(pump_until([this] { return server.count_received(25) > 0; }));
  std::string r = last_received(25);
  ASSERT_EQ(r.size(), 44u);
  EXPECT_EQ(test_read_u16(r, 0), 44u);
  EXPECT_EQ((uint8_t)r[3], 1);  // type: the site battle
  EXPECT_EQ((uint8_t)r[4], 1);  // won
  EXPECT_EQ((uint8_t)r[5], 3);  // kills
  EXPECT_EQ((int32_t)test_read_u32(r, 6), 12);
  EXPECT_EQ((int32_t)test_read_u32(r, 10), -3);
  EXPECT_EQ(test_read_u32(r, 14), 0u);
  EXPECT_EQ((uint8_t)r[20], (uint8_t)std::min(255, base_kills_total));
  EXPECT_EQ((uint8_t)r[21], 1) << "the flare result";
  const uint8_t loot[10] = {22, 7, 255, 255, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(r.substr(22, 10), std::string((const char*)loot, 10));
  uint8_t kills[7] = {};
  kills[battle_squad_rows[0]] = 2;
  kills[battle_squad_rows[1]] = 1;
  EXPECT_EQ(r.substr(32, 7), std::string((const char*)kills, 7));
  EXPECT_EQ((uint8_t)r[39] & 15, 4);  // the squad of four
  EXPECT_EQ(test_read_u32(r, 40), 77u) << "the battle token";

  // Told once: the counters, the result byte, the loot and the token are cleared.
  for (int i = 0; i < 7; i++) EXPECT_EQ(battle_kills_gained[i], 0);
  EXPECT_EQ(battle_report_result, 0);
  EXPECT_EQ(battle_found_count, 0);
  EXPECT_FALSE(net_encounter_reply.token_held);
  // A pickup reported next carries neither token nor battle figures.
  int before = net_pending_count;
  world_report_event(8, 1, 0, 5, 6, 0);
  ASSERT_EQ(net_pending_count, std::min(before + 1, (int)NET_PENDING_MAX));
  const uint8_t* p = net_pending[net_pending_count - 1];
  EXPECT_EQ(p[3], 8);
  EXPECT_EQ(std::string((const char*)p + 22, 10), std::string(10, '\xFF'));
  EXPECT_EQ(std::string((const char*)p + 32, 7), std::string(7, '\0'));
  EXPECT_EQ(std::string((const char*)p + 40, 4), std::string(4, '\0'));
  EXPECT_EQ(server.count_received(147), 1) << "the move token went back only once";
}

}  // namespace
