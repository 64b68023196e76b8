// The factory played together, without a server: the wire numbers, the level start (168) and
// its refusals, the relayed messages (167) of each kind with their length and sender rules, the
// hits a guest queues, the host's report and a guest's copy of it, the revive, and the guest
// that takes over when the connection is gone. Sent messages are captured at net_send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "factory/coop.h"
#include "factory/modes.h"
#include "factory/rivals.h"
#include "factory/fight_fixture.h"
#include "net/encounters.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "worldui/event_panel.h"
#include "worldui/worldui.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a frame: the total size in two bytes, low byte first, then the type, then the body. The
// size counts its own three header bytes, so a 121-byte body gives 124 and starts 7C 00.
Bytes framed(int type, const Bytes& body) {
  Bytes m = {0, 0, (uint8_t)type};
  m.insert(m.end(), body.begin(), body.end());
  m[0] = (uint8_t)(m.size() & 0xFF);
  m[1] = (uint8_t)(m.size() >> 8);
  return m;
}

// Low byte first, as in the frame's size; bits above the 16th are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back((uint8_t)(v & 0xFF));
  b.push_back((uint8_t)(v >> 8));
}
// The low half goes first, so the cast -5 in level_start becomes FB FF FF FF and must come back as
// a negative coordinate.
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// One player's record in a level start. The defaults describe a valid, present player, so a test
// changes only the field it is about.
struct StartPlayer {
  uint8_t kind = 1, look = 2, present = 1, revives = 0;
  std::u16string nick = u"Ada";
};

// Flags bit 1: a soldier is not lost when the player goes down.
Bytes level_start(int n, int host, int own, const std::vector<StartPlayer>& players, uint32_t seed = 77,
                  int flags = 2) {
  // The body's head is 25 bytes: five single bytes, then five 32-bit numbers. With the frame
  // header that is 28, and each player adds 4 + 24 + 4 = 32, so three players make 124.
  Bytes b = {(uint8_t)n, (uint8_t)host, (uint8_t)own, 3, (uint8_t)flags};
  put32(b, 12);
  put32(b, (uint32_t)-5);
  put32(b, seed);
  put32(b, 991);
  put32(b, 0);
  for (const StartPlayer& p : players) {
    b.push_back(p.kind), b.push_back(p.look), b.push_back(p.present), b.push_back(p.revives);
    // The nick is a fixed field of 12 units padded with zeros, except that a short nick gets the
    // letter A in the last unit. The receiver therefore has to write the terminator itself, which
    // the level start test checks.
    for (int k = 0; k < 12; k++) put16(b, k < (int)p.nick.size() ? p.nick[k] : (k == 11 ? 0x41 : 0));
    put32(b, 0);
  }
  return framed(168, b);
}

// Wraps a payload as the receiver sees it: sender at byte 3, kind at byte 4, payload from byte 5.
// Messages captured on the way out have no sender byte, so there the kind is at byte 3 and the
// payload starts at byte 4.
Bytes relay(int sender, int kind, const Bytes& payload) {
  Bytes b = {(uint8_t)sender, (uint8_t)kind};
  b.insert(b.end(), payload.begin(), payload.end());
  return framed(167, b);
}

// An own-state payload of 13 bytes at (x, z) with the flags and health.
Bytes own_state(float x, float z, int flags = 0, int health = 80, float yaw = 0.0f) {
  // Bytes not set here stay 0. Position takes bytes 1 to 4 in hundredths, so the framed message is
  // 5 + 13 = 18 bytes long.
  Bytes p(13, 0);
  p[0] = (uint8_t)flags;
  fac_put_u16_hundredths(&p[1], x);
  fac_put_u16_hundredths(&p[3], z);
  p[6] = fac_angle_byte(yaw);
  p[8] = 4;
  p[9] = (uint8_t)health;
  return p;
}

// Hands the frame straight to the handler with the vector's real size. A test that lengthens or
// shortens a frame also corrects byte 0, so that the two sizes agree and only the rule under test
// can reject it.
void deliver(const Bytes& m) { fac_on_message(m.data(), (int32_t)m.size()); }

// A guest (index 1) of a two-player run on the open hall; the host is player 0.
class FacCoop : public ::testing::Test {
 protected:
  // Both game_state and the co-operation fields must be set: own-state messages are ignored
  // outside the factory, and senders are checked against fac_player_count.
  void SetUp() override {
    fac_test_open_hall();
    game_state = FAC;
    net_state = NET_ONLINE;
    net_test_capture = 1;
    fac_coop_on = 1;
    fac_player_count = 2;
    fac_own_index = 1;
    fac_host_index = 0;
    // The records are globals that outlive a test, so each test starts from zeroed ones.
    for (int i = 0; i < FAC_COOP_PLAYERS; i++) std::memset(&fac_coop_players[i], 0, sizeof(FacCoopPlayer));
    FacCoopPlayer& host = fac_coop_players[0];
    host.present = 1;
    // Health -1 means that no state has arrived from this player yet; the first one then places
    // the figure at once instead of easing it there.
    host.health = -1;
    host.unit.alive = 1;
    host.unit.weapon = 4;
    // Eight bytes are the three letters and the terminator, two bytes each.
    std::memcpy(host.nick, u"Ada", 8);
  }
  // Capturing is a global switch, so it is turned off again for tests outside this fixture.
  void TearDown() override { net_test_capture = 0; }
  // The kind of the last message sent (167), or -1.
  int last_kind() const { return net_test_sent_length >= 4 && net_test_sent[2] == 167 ? net_test_sent[3] : -1; }
};

// Checks every encoder against the same inputs. The angle wraps modulo 256 while the other three
// saturate: -3 radians gives floor(0.5 - 122.23) = -122, which is byte 134, but the position and
// height become 0 and the pitch stops at -127.
TEST(FacCoopNumbers, WireNumbersRoundAndClampAsTheProtocolSays) {
  struct Case { float v; uint16_t pos; uint8_t angle; int8_t pitch; uint8_t height; };
  const Case cases[] = {
      {0.0f, 0, 0, 0, 0},
      {0.5f, 50, 20, 40, 25},           // angle floor(0.5 + 20.372) = 20
      {3.14159265f, 314, 128, 127, 157}, // half a turn is byte 128
      {-0.1f, 0, 252, -8, 0},           // floor(0.5 - 4.07) = -4 taken mod 256
      {700.0f, 65535, 0, 127, 255},     // positions and heights saturate
      {-3.0f, 0, 134, -127, 0},
  };
  for (const Case& c : cases) {
    uint8_t b[2];
    fac_put_u16_hundredths(b, c.v);
    EXPECT_EQ(b[0] | (b[1] << 8), c.pos) << c.v;
    EXPECT_EQ(fac_pitch_byte(c.v), c.pitch) << c.v;
    EXPECT_EQ(fac_height_byte(c.v), c.height) << c.v;
    // The entry for 700 is there for the saturating encoders only; its angle of 0 is a filler and
    // is not compared.
    if (c.v < 100.0f) {
      EXPECT_EQ(fac_angle_byte(c.v), c.angle) << c.v;
    }
  }
  uint8_t b[2];
  // 12.345 lies between two hundredths; the tolerance of 0.0001 tells 12.35 from the 12.34 that
  // cutting off would give.
  fac_put_u16_hundredths(b, 12.345f);
  EXPECT_NEAR(fac_get_hundredths(b), 12.35f, 1e-4f) << "rounded to the nearest hundredth";
  EXPECT_NEAR(fac_angle_of_byte(128), 3.14159f, 1e-3f);
}

// Starts outside a run, so that a refused message can be recognised by values that stay exactly as
// they were set here.
TEST_F(FacCoop, LevelStartIsTakenOnlyWhenWhole) {
  fac_coop_on = 0;
  fac_player_count = 1;
  fac_host_index = -1;
  game_state = WORLD;
  std::vector<StartPlayer> three(3);
  three[2].nick = u"Cyd";
  three[2].revives = 2;
  Bytes good = level_start(3, 0, 1, three);
  ASSERT_EQ(good.size(), 124u);
  // One byte is missing from the last record, and byte 0 is lowered to 123 to match. The frame is
  // consistent in itself, so only the size expected for three players can refuse it.
  Bytes short_one(good.begin(), good.end() - 1);
  short_one[0] = 123;
  std::vector<StartPlayer> bad_kind = three;
  bad_kind[2].kind = UNIT_KIND_COUNT;
  struct Case { const char* what; Bytes m; };
  const Case refused[] = {
      {"123 bytes for three players", short_one},
      {"own index not below n", level_start(3, 0, 3, three)},
      {"host index not below n", level_start(3, 3, 1, three)},
      {"five players", level_start(5, 0, 1, std::vector<StartPlayer>(5))},
      {"shorter than the head", Bytes(good.begin(), good.begin() + 27)},
  };
  // A malformed start must leave the pending join and the open panel alone, because the proper
  // start may still follow.
  fac_coop_waiting = 1;
  wui_event_panel_open = 1;  // opened by the event's call, where the player joined
  for (const Case& c : refused) {
    deliver(c.m);
    EXPECT_EQ(fac_coop_on, 0) << c.what;
    EXPECT_EQ(fac_player_count, 1) << c.what;
    EXPECT_EQ(fac_coop_waiting, 1) << c.what;
    EXPECT_EQ(wui_event_panel_open, 1) << c.what;
  }
  // The same client state that survived the five refusals now takes the whole message, so none of
  // them left anything behind that blocks it.
  deliver(good);
  EXPECT_EQ(fac_coop_on, 1);
  EXPECT_EQ(game_state, FAC);
  EXPECT_EQ(wui_event_panel_open, 0) << "closed, so that it does not cover the result back in the world";
  EXPECT_EQ(fac_coop_waiting, 0);
  EXPECT_EQ(fac_variant, 0);
  EXPECT_EQ(fac_player_count, 3);
  EXPECT_EQ(fac_own_index, 1);
  EXPECT_EQ(fac_host_index, 0);
  EXPECT_FALSE(fac_is_host());
  EXPECT_EQ(fac_seed, 77u);
  EXPECT_EQ(fac_site_session.x, 12);
  EXPECT_EQ(fac_site_session.y, -5);
  EXPECT_EQ(fac_site_session.bits, (3 << 5) | 8) << "difficulty 3, a soldier is not lost";
  EXPECT_EQ(fac_difficulty, 3);
  EXPECT_EQ(fac_coop_players[2].present, 1);
  // The start says who takes part but not how they are; health stays -1 until the player's first
  // own state.
  EXPECT_EQ(fac_coop_players[2].health, -1);
  // The fourth byte of a record is the number of revives already used, which limits how often team
  // mates can still revive that player.
  EXPECT_EQ(fac_coop_players[2].revives_used, 2);
  EXPECT_EQ(std::u16string(fac_coop_players[2].nick), u"Cyd");
  EXPECT_EQ(fac_coop_players[2].nick[11], 0) << "the 12th unit is forced to 0";
  EXPECT_EQ(fac_coop_players[1].present, 0) << "the own record is never used";
  // A later start whose record names no known unit kind leaves that figure out.
  fac_coop_players[2].present = 0;
  game_state = FAC;
  deliver(level_start(3, 0, 1, bad_kind));
  EXPECT_EQ(fac_coop_players[2].present, 0);
  EXPECT_EQ(fac_coop_players[0].present, 1);
}

// Follows one soldier from joining to leaving, with a second soldier set up as the one a mix-up
// would pick.
TEST_F(FacCoop, TheSoldierSentWithTheJoinIsTheOnlyOneTheRunTouches) {
  TempDir dir;
  // Anything the run stores beside the executable goes to the temporary directory. The path is set
  // back at the end because it outlives the test.
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  for (int i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
  squad_count = 4;
  squad_roster[0].weapon = fac_test_item(1);
  squad_roster[2].weapon = fac_test_item(2);
  // The two indices differ on purpose: slot 2 belongs to the last site entered alone, slot 0 was
  // sent with the join. Weapon and loss must both follow slot 0.
  world_site_member = 2;  // the soldier of the last site entered alone
  wui_event_join_slot = 0;
  const Unit before = squad_roster[2];
  const int joined_name = squad_roster[0].name_index;
  fac_coop_on = 0;
  game_state = WORLD;
  fac_coop_waiting = 1;
  // Flags 0 instead of the default 2 allow the soldier to be lost; with the default, the name
  // check after leaving could not tell who was affected.
  deliver(level_start(2, 0, 1, std::vector<StartPlayer>(2), 77, 0));  // a soldier may be lost
  ASSERT_EQ(fac_coop_on, 1);
  EXPECT_EQ(fac_weapon_slot, squad_roster[0].weapon) << "the joined soldier's weapon";
  // Far more than the player's 100 health, so one hit is enough to reach state 2, down.
  fac_damage_player(500.0f, 0.0f, 0.0f);
  ASSERT_EQ(fac_state, 2);
  fac_leave_level();
  // The whole record is compared, so a change to any field of the uninvolved soldier shows up.
  EXPECT_EQ(std::memcmp(&squad_roster[2], &before, sizeof before), 0) << "a soldier who was not sent";
  EXPECT_NE(squad_roster[0].name_index, joined_name) << "the joined soldier is lost";
  net_reset();
  EXPECT_EQ(world_site_member, -1) << "the log-out forgets the session's soldier";
  plat_test_set_exe_path(nullptr);
}

// A refusal is a start message with a player count of 0 and only the 25-byte head. Unlike a
// malformed start, which leaves fac_coop_waiting at 1, it ends the wait.
TEST_F(FacCoop, RefusalClearsOnlyAPendingJoin) {
  fac_coop_on = 0;
  Bytes refusal = framed(168, Bytes(25, 0));
  refusal[4] = 4;
  deliver(refusal);
  EXPECT_EQ(fac_coop_waiting, 0);
  fac_coop_waiting = 1;
  deliver(refusal);
  EXPECT_EQ(fac_coop_waiting, 0);
  EXPECT_EQ(fac_coop_on, 0);
}

TEST_F(FacCoop, OwnStateLengthSenderAndFirstPlacement) {
  deliver(relay(0, 1, Bytes(12, 0)));  // 17 bytes
  EXPECT_EQ(fac_coop_players[0].health, -1);
  deliver(relay(2, 1, own_state(5.0f, 5.0f)));  // sender index not below the player count
  // Record 2 was zeroed in SetUp, so 0 rather than -1 is its untouched value here.
  EXPECT_EQ(fac_coop_players[2].health, 0);
  EXPECT_EQ(fac_coop_players[0].health, -1);
  game_state = WORLD;
  deliver(relay(0, 1, own_state(30.0f, 31.0f)));
  EXPECT_EQ(fac_coop_players[0].health, -1) << "only while the factory runs";
  game_state = FAC;

  deliver(relay(0, 1, own_state(30.0f, 31.0f, 0, 80, 1.0f)));
  const FacCoopPlayer& mate = fac_coop_players[0];
  EXPECT_EQ(mate.health, 80);
  EXPECT_FLOAT_EQ(mate.unit.pos_x, 30.0f) << "the first state places the figure at once";
  EXPECT_FLOAT_EQ(mate.unit.pos_z, 31.0f);
  // Flag bit 0 with health 0 reports the mate as down, and the new position comes in the same
  // message.
  deliver(relay(0, 1, own_state(34.0f, 31.0f, 1, 0)));
  EXPECT_FLOAT_EQ(mate.unit.pos_x, 30.0f) << "a later one only sets where it eases to";
  EXPECT_EQ(mate.unit.alive, 0) << "down: the figure falls";
  EXPECT_GT(mate.unit.dead_time, 0.0f);
  // A twentieth of a second covers only part of the 4 units, so the figure must lie strictly
  // between the old place and the reported one.
  fac_coop_sync(0.05f);
  EXPECT_GT(mate.unit.pos_x, 30.0f);
  EXPECT_LT(mate.unit.pos_x, 34.0f);
}

// A guest does not lower a machine's health itself. It collects damage per machine and sends the
// sums when the interval ends, for the host to apply.
TEST_F(FacCoop, HitsOnOneMachineWithinAnIntervalMergeIntoOneEntry) {
  int32_t slot = fac_test_machine(3, 44.0f, 44.0f);
  ASSERT_GE(slot, 0);
  int32_t other = fac_test_machine(3, 46.0f, 44.0f);
  fac_register_hit(slot, 30.4f, -1);
  fac_register_hit(slot, 12.0f, -1);
  fac_register_hit(other, 5.0f, -1);
  EXPECT_EQ(battle_units[slot].hp, 100000) << "a guest only reports its hits";
  // Two machines were hit, and an entry takes 4 bytes: the machine's network id, the damage in two
  // bytes and a plate code.
  ASSERT_EQ(fac_pending_hit_bytes, 8);
  EXPECT_EQ(fac_pending_hits[0], fac_enemy_net_id[slot]);
  // Fractions are dropped, so 30.4 counts as 30 and the sum is 42.
  EXPECT_EQ(fac_pending_hits[1] | (fac_pending_hits[2] << 8), 30 + 12);
  // Plate -1, a hit on no plate, is sent as code 0.
  EXPECT_EQ(fac_pending_hits[3], 0);
  // 42 + 40 * 4000 would be 160042; without the cap the 16-bit field would wrap to a much smaller
  // number.
  for (int i = 0; i < 40; i++) fac_register_hit(slot, 4000.0f, -1);
  EXPECT_EQ(fac_pending_hits[1] | (fac_pending_hits[2] << 8), 65535) << "capped at 16 bits";
  net_test_sent_count = 0;
  fac_coop_sync(0.2f);
  EXPECT_EQ(last_kind(), 3);
  // The 4 bytes in front are the frame header and the kind; the two entries follow.
  EXPECT_EQ(net_test_sent_length, 4 + 8);
  EXPECT_EQ(fac_pending_hit_bytes, 0);
}

// Turns the fixture round: this client is now the host, player 0, and player 1 is the guest whose
// hits arrive.
TEST_F(FacCoop, HostAcceptsHitsUpToWhatAnyWeaponDeals) {
  fac_own_index = 0;
  fac_host_index = 0;
  fac_variant = 0;  // a co-operative run: the online damage bonuses count
  int32_t sniper = fac_test_item(2);
  ASSERT_GE(sniper, 0);
  fac_coop_players[1].present = 1;
  fac_coop_players[1].health = 100;
  fac_coop_players[1].unit.weapon = sniper;
  std::memset(&fac_coop_players[0], 0, sizeof(FacCoopPlayer));
  int32_t slot = fac_test_machine(3, 44.0f, 44.0f, 100000);
  int32_t id = fac_enemy_net_id[slot];
  int32_t cap = fac_coop_hit_cap();
  ASSERT_GT(cap, 1);
  // The cap must stay below 65535 so that cap + 1 still fits the 16-bit damage field in the
  // rejection check below.
  ASSERT_LT(cap, 65535);
  auto hits = [&](std::vector<std::pair<int, int>> entries, int code = 0) {
    Bytes p;
    for (auto [mid, dmg] : entries) p.push_back((uint8_t)mid), put16(p, (uint32_t)dmg), p.push_back((uint8_t)code);
    return relay(1, 3, p);
  };
  // The guest has every upgrade and base bonus this host lacks: its head shot counts in full.
  item_upgrade_levels[sniper] = 3, base_upgrade_levels[1] = 3, base_event_counters[5] = 1;
  float d, d2;
  // The damage is worked out while the upgrades are set, and they are cleared straight after. The
  // host then judges the hit without having those bonuses itself.
  fac_shot_damages(sniper, &d, &d2);
  item_upgrade_levels[sniper] = 0, base_upgrade_levels[1] = 0, base_event_counters[5] = 0;
  int32_t head = math_trunc_int(2.0f * d);
  deliver(hits({{id, head}}));
  EXPECT_EQ(battle_units[slot].hp, 100000 - head) << "a head shot of a guest better equipped than the host";
  // A small, round health makes the next steps readable: 40 off 1000 leaves 960, and every
  // rejected message must leave it at 960.
  battle_units[slot].hp = battle_units[slot].max_hp = 1000;
  deliver(hits({{id, 40}}));
  EXPECT_EQ(battle_units[slot].hp, 960);
  deliver(hits({{id, cap + 1}}));
  EXPECT_EQ(battle_units[slot].hp, 960) << "more than any weapon deals is dropped";
  Bytes ragged = hits({{id, 10}});
  // The extra byte makes 5 payload bytes, which is not a multiple of 4; the frame's size is raised
  // with it.
  ragged.push_back(0), ragged[0]++;
  deliver(ragged);
  EXPECT_EQ(battle_units[slot].hp, 960) << "a list that is not whole entries is dropped";
  // Id and damage are valid here, so only the plate code can be the reason for dropping the entry.
  deliver(hits({{id, 10}}, 9));
  EXPECT_EQ(battle_units[slot].hp, 960) << "no such plate code";
  // The cap is at least 2, so 960 health is gone after 480 hits at the latest; the limit of 1000
  // only keeps a failing test from looping forever.
  for (int i = 0; i < 1000 && battle_units[slot].alive; i++) deliver(hits({{id, cap}}));
  EXPECT_EQ(battle_units[slot].alive, 0) << "killed by the guest's hits";
}

TEST_F(FacCoop, DamageComesOnlyFromTheHostAndOnlyForThisPlayer) {
  fac_coop_players[2].present = 1;
  fac_player_count = 3;
  auto damage = [](int sender, int target, int amount) {
    // The payload is 6 bytes with the target's index first, 11 bytes as a frame; the lengthened
    // copy below has 12.
    Bytes p = {(uint8_t)target, (uint8_t)amount, 0, 0, 0, 0};
    return relay(sender, 4, p);
  };
  deliver(damage(2, 1, 30));
  EXPECT_FLOAT_EQ(fac_health, 100.0f) << "a guest does not run the machines";
  deliver(damage(0, 2, 30));
  EXPECT_FLOAT_EQ(fac_health, 100.0f) << "meant for another player";
  Bytes long_one = damage(0, 1, 30);
  long_one.push_back(0), long_one[0]++;
  deliver(long_one);
  EXPECT_FLOAT_EQ(fac_health, 100.0f) << "12 bytes";
  deliver(damage(0, 1, 30));
  EXPECT_LT(fac_health, 100.0f);
}

TEST_F(FacCoop, ReviveOnlyForThisPlayerWhileDown) {
  fac_state = 2;
  // While the player is down, fac_player_x follows the mate, so the place to return to is held in
  // fac_spawn_x and fac_spawn_z.
  fac_spawn_x = 41.0f, fac_spawn_z = 42.0f;
  fac_player_x = 10.0f;  // following a team mate
  deliver(relay(0, 5, {0}));
  EXPECT_EQ(fac_state, 2) << "another player was revived";
  deliver(relay(0, 5, {1}));
  EXPECT_EQ(fac_state, 0);
  EXPECT_FLOAT_EQ(fac_health, 50.0f);
  EXPECT_FLOAT_EQ(fac_revive_guard, 2.0f);
  EXPECT_FLOAT_EQ(fac_player_x, 41.0f) << "back where the player went down";
  EXPECT_FLOAT_EQ(fac_player_z, 42.0f);
}

TEST_F(FacCoop, HoldingEByAFallenMateSendsTheRevive) {
  deliver(relay(0, 1, own_state(40.5f, 41.0f, 1, 0)));
  fac_coop_players[0].revives_used = 0;
  // 0x45 is the key code of E. It stays pressed through the whole loop, as the revive needs a
  // continuous hold.
  input_keys[0x45] = 1;
  int sent = 0;
  // The hold lasts 3 seconds, about 30 steps of 0.1; 40 leaves room for rounding. The timer
  // turning negative marks the revive as sent and ends the loop.
  for (int i = 0; i < 40 && fac_revive_timer >= 0.0f; i++) {
    fac_coop_sync(0.1f);
    if (last_kind() == 5) sent++;
  }
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(net_test_sent[4], 0) << "the mate's index";
  // After sending, the timer drops to -3 instead of 0, so holding the key on does not send a
  // second revive at once.
  EXPECT_FLOAT_EQ(fac_revive_timer, -3.0f);
  // The target is stored as the index plus one, which leaves 0 for nobody: mate 0 is 1 here.
  EXPECT_EQ(fac_revive_target, 1);
  fac_coop_players[0].revives_used = 3;
  fac_coop_sync(0.1f);
  EXPECT_EQ(fac_revive_target, 0) << "no revives left for that mate";
}

// The host's report as a guest receives it: wave 2, kills 9, the listed machines.
Bytes host_state(const std::vector<Bytes>& machines, int flags = 0) {
  // The report's head is 14 bytes, here with the wave, the waves cleared, the flags, the level
  // time and the kills; the rest is zero. Machine records of 9 bytes follow, so a payload must be
  // 14 plus a multiple of 9.
  Bytes p = {2, 1, (uint8_t)flags, 30, 0, 9};
  p.resize(14, 0);
  for (const Bytes& m : machines) p.insert(p.end(), m.begin(), m.end());
  return relay(0, 2, p);
}

Bytes machine(int id, int kind, float x, float z, int bits, int health) {
  // The bits hold the wave in the upper four, bit 3 for aiming, the player aimed at or struck in
  // bits 1 and 2, and bit 0 for a strike. Health is a share of 250, so 125 means half.
  Bytes r = {(uint8_t)id, (uint8_t)kind, 0, 0, 0, 0, 0, (uint8_t)bits, (uint8_t)health};
  fac_put_u16_hundredths(&r[2], x);
  fac_put_u16_hundredths(&r[4], z);
  return r;
}

TEST_F(FacCoop, GuestMirrorsTheHostsMachines) {
  deliver(host_state({machine(5, 3, 44.0f, 44.0f, 1 << 4, 250), machine(6, UNIT_KIND_COUNT, 45.0f, 45.0f, 0, 250),
                      machine(7, 3, 47.0f, 44.0f, (2 << 4) | 8 | (1 << 1), 125)}));
  EXPECT_EQ(fac_wave, 2);
  EXPECT_EQ(fac_kills, 9);
  EXPECT_FLOAT_EQ(fac_level_time, 30.0f);
  // The dropped record takes no slot, so the machine with id 7 is in slot 1, where the next checks
  // look for it.
  ASSERT_EQ(battle_unit_count, 2) << "the record with an unknown unit kind is dropped";
  EXPECT_EQ(fac_enemy_net_id[0], 5);
  EXPECT_EQ(fac_enemy_group[1], 2);
  EXPECT_EQ(battle_units[1].hp, battle_units[1].max_hp / 2);
  EXPECT_FLOAT_EQ(fac_enemy_ai[1].aim, 1.0f) << "it aims at this player";
  // This report also leaves out id 7. Had it been applied despite its extra byte, the machine in
  // slot 1 would be dead.
  Bytes odd = host_state({machine(5, 3, 44.0f, 44.0f, 0, 250)});
  odd.push_back(0), odd[0]++;
  deliver(odd);
  EXPECT_TRUE(battle_units[1].alive) << "a report that is not whole records is dropped";
  deliver(host_state({machine(5, 3, 44.0f, 44.0f, 0, 250)}, 1));
  EXPECT_TRUE(battle_units[0].alive);
  EXPECT_FALSE(battle_units[1].alive) << "missing from the report: killed";
  EXPECT_EQ(fac_boss_slot, -3) << "the boss is announced";
  // Its length is valid and its wave is 0, so the wave would change if the sender were not
  // checked.
  deliver(relay(1, 2, Bytes(14, 0)));
  EXPECT_EQ(fac_wave, 0 + 2) << "a report from a player who is not the host changes nothing";
}

TEST_F(FacCoop, AReportThatCompactsTheSlotsKillsOnlyTheMachinesItLeavesOut) {
  // Forty slots in use: ten long-dead machines below thirty living ones, the boss among them.
  for (int i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    // The slots must fill in order, since the ids and the boss's place below are derived from i.
    int slot = fac_spawn_enemy(i == 10 ? FAC_BOSS_KIND : 3, 20.0f + (float)i, 30.0f, 1);
    ASSERT_EQ(slot, i);
    fac_enemy_net_id[i] = (uint8_t)(i + 1);
    if (i < 10) battle_units[i].alive = 0, battle_units[i].dead_time = 5.0f;
  }
  fac_boss_slot = 10;
  std::vector<Bytes> listed;
  for (int i = 10; i < BATTLE_UNIT_SLOTS; i++)
    listed.push_back(machine(i + 1, battle_units[i].kind, 20.0f + (float)i, 30.0f, 1 << 4, 250));
  // All forty slots are taken, so this spawn first removes the ten dead machines and moves the
  // living ones down by ten. The boss goes from slot 10 to 0 and the new machine gets slot 30.
  // Anything remembered by slot before the spawn would now point at another machine.
  listed.push_back(machine(77, 3, 25.0f, 35.0f, 1 << 4, 250));  // a new machine: its spawn compacts
  deliver(host_state(listed));
  ASSERT_EQ(battle_unit_count, 31);
  for (int s = 0; s < 31; s++) EXPECT_TRUE(battle_units[s].alive) << "id " << (int)fac_enemy_net_id[s];
  EXPECT_EQ(fac_enemy_net_id[30], 77);
  ASSERT_EQ(fac_boss_slot, 0);
  EXPECT_EQ(battle_units[0].kind, FAC_BOSS_KIND);
  EXPECT_EQ(fac_state, 0) << "the boss lives: no win";
  // The list starts at id 11, so its sixth entry is id 16.
  listed.erase(listed.begin() + 5);  // id 16 leaves the report
  deliver(host_state(listed));
  for (int s = 0; s < 31; s++) EXPECT_EQ(battle_units[s].alive != 0, fac_enemy_net_id[s] != 16) << s;
}

TEST_F(FacCoop, AGuestClearsAWaveWhenItsLastMachineLeavesTheReport) {
  // The notice is put together from these two texts around the wave's number, so fixed words make
  // the result comparable.
  wstr_copy(catalog_text[2388], u"Wave ");
  wstr_copy(catalog_text[2389], u" cleared");
  Bytes a = machine(5, 3, 44.0f, 44.0f, 1 << 4, 250), b = machine(6, 3, 46.0f, 44.0f, 1 << 4, 250),
        c = machine(7, 3, 48.0f, 44.0f, 2 << 4, 250);
  deliver(host_state({a, b, c}));
  fac_notice_text[0] = 0;
  deliver(host_state({b, c}));
  EXPECT_EQ(std::u16string(fac_notice_text), u"") << "one machine of wave 1 still fights";
  // The report's own count is 1 from the start, and the guest takes it over although it still sees
  // a machine of wave 1.
  EXPECT_EQ(fac_waves_cleared, 1) << "as the host counts";
  deliver(host_state({c}));
  EXPECT_EQ(std::u16string(fac_notice_text), u"Wave 1 cleared");
  EXPECT_EQ(fac_group_alive[0], 0);
  // Waves are numbered from 1 but counted from index 0, so this is wave 2 with its one machine.
  EXPECT_EQ(fac_group_alive[1], 1);
}

// The host counts the wave its kill clears before it reports, so the guest's kill of the machine
// the report leaves out counts nothing again: in a run of three waves the guest holds the host's 2
// cleared waves and 5 kills, not 3 and 6, and a guest that leaves before the next report sends
// those.
TEST_F(FacCoop, AGuestKeepsTheHostsCountsAndLeavesBetweenTwoReportsWithThem) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  wstr_copy(catalog_text[2388], u"Wave ");
  wstr_copy(catalog_text[2389], u" cleared");
  fac_coop_on = 0;
  game_state = WORLD;
  fac_coop_waiting = 1;
  deliver(level_start(2, 0, 1, std::vector<StartPlayer>(2)));
  ASSERT_EQ(fac_coop_on, 1);
  ASSERT_FALSE(fac_is_host());
  // Like host_state, but with the cleared waves and kills free to choose, since this test is about
  // those two numbers.
  auto report = [](int cleared, int kills, const std::vector<Bytes>& machines) {
    Bytes p = {3, (uint8_t)cleared, 0, 30, 0, (uint8_t)kills};
    p.resize(14, 0);
    for (const Bytes& m : machines) p.insert(p.end(), m.begin(), m.end());
    return relay(0, 2, p);
  };
  Bytes b = machine(6, 3, 46.0f, 44.0f, 2 << 4, 250), c = machine(7, 3, 48.0f, 44.0f, 3 << 4, 250);
  deliver(report(1, 4, {b, c}));
  EXPECT_EQ(fac_waves_cleared, 1);
  fac_notice_text[0] = 0;
  // The order matters: the guest's own kill of b happens while this report is applied, and the
  // report's 2 and 5 must be what remains.
  deliver(report(2, 5, {c}));  // the host's kill of b cleared wave 2
  EXPECT_EQ(std::u16string(fac_notice_text), u"Wave 2 cleared") << "the guest sees the wave go";
  EXPECT_EQ(fac_waves_cleared, 2);
  EXPECT_EQ(fac_kills, 5);
  fac_leave_level();
  ASSERT_EQ(net_test_sent_length, 20);
  EXPECT_EQ(net_test_sent[2], MSG_WORLD_ACTION);
  EXPECT_EQ(net_test_sent[3], 2);
  EXPECT_EQ(net_test_sent[12], 2) << "waves cleared";
  // The shift binds tighter than the bitwise or, so this reads two bytes, low one first.
  EXPECT_EQ(net_test_sent[13] | net_test_sent[14] << 8, 5) << "kills";
  plat_test_set_exe_path(nullptr);
}

TEST_F(FacCoop, GuestThatLosesTheConnectionRunsTheMachinesItHas) {
  deliver(host_state({machine(5, 3, 44.0f, 44.0f, 1 << 4, 250), machine(9, 3, 47.0f, 44.0f, 1 << 4, 250)}));
  ASSERT_EQ(battle_unit_count, 2);
  net_state = NET_OFFLINE;
  fac_coop_sync(0.016f);
  EXPECT_EQ(fac_coop_on, 0);
  EXPECT_TRUE(fac_is_host());
  // The counter moves to the highest id taken over, so ids given out from here on do not meet 5 or
  // 9.
  EXPECT_EQ(fac_next_net_id, 9);
  // The count per wave is needed now that this client decides when a wave is cleared.
  EXPECT_EQ(fac_group_alive[0], 2);
  EXPECT_TRUE(battle_units[0].alive && battle_units[1].alive);
  // The machines choose among the gathered targets, so gathering comes first; with the connection
  // gone this player is the only one.
  fac_gather_targets();
  fac_update_enemies(0.1f);  // now this client's machines hunt it
  EXPECT_EQ(fac_target_count, 1);
}

TEST_F(FacCoop, HostReportsItsMachinesAndClearsTheirAttackMarks) {
  fac_own_index = 0;
  fac_host_index = 0;
  fac_coop_players[1].present = 1;
  std::memset(&fac_coop_players[0], 0, sizeof(FacCoopPlayer));
  int32_t a = fac_test_machine(3, 44.0f, 44.0f, 1000);
  battle_units[a].hp = 500;
  // The mark is the struck player's index plus one, so that 0 can mean no strike.
  fac_enemy_ai[a].attack_mark = 2;  // struck player 1
  fac_coop_sync(0.2f);
  ASSERT_EQ(last_kind(), 2);
  ASSERT_EQ(net_test_sent_length, 4 + 14 + 9);
  const uint8_t* r = net_test_sent + 4 + 14;
  EXPECT_EQ(r[0], fac_enemy_net_id[a]);
  // Bit 0 reports the strike and bits 1 and 2 the player, now as the plain index 1.
  EXPECT_EQ(r[7] & 7, 1 | (1 << 1));
  EXPECT_EQ(r[7] >> 4, 1);
  // 500 of 1000 health on the scale of 250.
  EXPECT_EQ(r[8], 125);
  // Cleared once sent, so one strike is not reported again with the next interval.
  EXPECT_EQ(fac_enemy_ai[a].attack_mark, 0);
}

// The payload names the key by its number, the last argument of fac_add_pickup, not by its place
// in the pickup list.
TEST_F(FacCoop, KeyTakenByAMateMarksItTakenHere) {
  int32_t p = fac_add_pickup(45.0f, 45.0f, FAC_PICKUP_KEY, 2);
  deliver(relay(0, 6, {2}));
  EXPECT_EQ(fac_pickups[p].taken, 1);
  EXPECT_EQ(fac_coop_share(10), 5);
  fac_player_count = 3;
  // 10 among three is 3 each with 1 left over, which makes 4 for the finder.
  EXPECT_EQ(fac_coop_share(10), 4) << "the finder keeps the remainder";
}

TEST_F(FacCoop, LeaveSendsTheRequestAndEndsTheRun) {
  fac_coop_leave();
  ASSERT_EQ(net_test_sent_length, 12);
  EXPECT_EQ(net_test_sent[2], 166);
  EXPECT_EQ(net_test_sent[3], 2);
  EXPECT_EQ(fac_coop_on, 0);
  // With nobody hosting, the index must not name a player, and 0 would be a valid one.
  EXPECT_EQ(fac_host_index, -1);
  EXPECT_EQ(fac_coop_players[0].present, 0);
}

}  // namespace
