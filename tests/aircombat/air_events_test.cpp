// The server's live match events: a burst whose shot id names a ship beyond the match (the id's
// index bits reach 15) is dropped, a burst of a shot already burst here shows its notice without
// a second blast, remote shots and countermeasures of other ships, and kill notices by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/missiles.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/handlers.h"
#include "support/catalogue_file.h"

namespace {

struct AirEvents : ::testing::Test {
  void SetUp() override {
    test_load_content_language("en");
    std::vector<uint8_t> m(16 + 2 * AIR_ENTRY_BYTES, 0);
    m[0] = (uint8_t)m.size();
    m[2] = 246, m[3] = 2, m[6] = 2, m[8] = 7;
    m[12] = 60;
    for (int i = 0; i < 2; i++) {
      uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
      e[0] = (uint8_t)(i + 1), e[4] = (uint8_t)i, e[6] = 1, e[10] = 100, e[12] = 100, e[20] = (uint8_t)('P' + i);
    }
    game_state = WORLD;
    game_time = 20.0f;
    ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
    air_countdown = 0.0f;
  }
  void TearDown() override {
    if (air_combat_active) air_leave();
  }
  int32_t blasts() {
    int32_t n = 0;
    for (const AirBlast& b : air_blasts) n += b.size > 0.0f;
    return n;
  }
  static std::vector<uint8_t> burst(uint16_t id, uint8_t kind, uint8_t victim) {
    std::vector<uint8_t> m(16, 0);
    m[0] = 16, m[2] = 247, m[3] = 3, m[4] = (uint8_t)id, m[5] = (uint8_t)(id >> 8), m[6] = kind;
    m[7] = 0x10, m[8] = 0x19, m[9] = 0xDC, m[10] = 0x05, m[11] = 0x10, m[12] = 0x19;  // (640, 150, 640)
    m[13] = victim;
    return m;
  }
};

TEST_F(AirEvents, ABurstNamingAShipBeyondTheMatchIsDropped) {
  for (int32_t index : {2, 9, 15}) {
    auto m = burst((uint16_t)(index << 11), 1, 0);
    EXPECT_EQ(air_on_message(m.data(), (int32_t)m.size()), 1);
  }
  EXPECT_EQ(blasts(), 0);
  // The other ship's shot (index 1) bursts and hurts the own ship's notice line.
  auto m = burst((uint16_t)(1 << 11), 1, 0);
  air_on_message(m.data(), (int32_t)m.size());
  EXPECT_EQ(blasts(), 1);
  EXPECT_EQ(std::u16string(air_notice_text), std::u16string(data_text + 37029));
}

TEST_F(AirEvents, AShotBurstHereIsNotBurstAgainButStillCounts) {
  air_exploded_ring[3] = 5;  // the own ship's (index 0) shot 5
  int32_t hits = air_own_hits;
  auto m = burst(5, 1, 1);
  air_on_message(m.data(), (int32_t)m.size());
  EXPECT_EQ(blasts(), 0);
  EXPECT_EQ(air_own_hits, hits + 1);
  air_exploded_ring[3] = 0;
}

TEST_F(AirEvents, RemoteShotsFlaresAndKills) {
  uint8_t shot[17] = {17, 0, 247, 2, 1, 0, 0x22, 0x08, 0x10, 0x19, 0xDC, 0x05, 0x10, 0x19, 0, 0, 127};
  air_on_message(shot, 17);
  int32_t active = 0;
  for (const AirProjectile& p : air_projectiles)
    if (p.active) {
      active++;
      EXPECT_EQ(p.shot_id, 0x0822);
      EXPECT_EQ(p.target, 0);
      EXPECT_EQ(p.kind, AIR_SHOT_MISSILE);
      EXPECT_FLOAT_EQ(p.pos.y, 150.0f);
    }
  EXPECT_EQ(active, 1);
  air_on_message(shot, 17);  // the same id twice makes one projectile
  shot[4] = 7;               // a shooter beyond the match
  shot[6] = 0x23;
  air_on_message(shot, 17);
  active = 0;
  for (const AirProjectile& p : air_projectiles) active += p.active;
  EXPECT_EQ(active, 1);
  // The other ship's flares divert the projectile aimed at it, not the own ship's.
  uint8_t flares[5] = {5, 0, 247, 4, 1};
  air_on_message(flares, 5);
  int32_t lit = 0;
  for (const AirFlare& f : air_flares) lit += f.life > 0.0f;
  EXPECT_EQ(lit, 8);
  uint8_t kill[6] = {6, 0, 247, 5, 0, 1};
  air_on_message(kill, 6);
  EXPECT_EQ(std::u16string(air_notice_text), std::u16string(data_text + 36496) + u"Q");
  kill[5] = 12;
  air_on_message(kill, 6);  // a victim beyond the match changes nothing
  EXPECT_EQ(std::u16string(air_notice_text), std::u16string(data_text + 36496) + u"Q");
}

}  // namespace
