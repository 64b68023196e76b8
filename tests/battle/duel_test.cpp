// Duels between players: the index mapping, the rules fingerprint, the accepter's set-up, the
// server's statuses and the invitation, the challenger becoming the host from a set-up and the
// accepter becoming the guest from the host's map, with the refusals and what they ignore.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "aircombat/aircombat.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "core/text.h"
#include "data/datafile.h"
#include "render/camera.h"
#include "world/encounter.h"
#include "data/rules.h"
#include "data/tables.h"
#include "duel_support.h"
#include "net/catalogue.h"
#include "net/social.h"
#include "squad/squad.h"
#include "ui/notify.h"

namespace {

TEST(DuelRoles, SlotsMapBetweenTheTwoClients) {
  duel_host_count = 3;
  duel_guest_count = 2;
  // host slot -> guest slot: the host's squad after the guest's, the guest's first, the rest as is.
  const int from_host[8] = {2, 3, 4, 0, 1, 5, 6, 7};
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(duel_index_from_host(k), from_host[k]) << k;
    EXPECT_EQ(duel_index_to_host(duel_index_from_host(k)), k) << k;
  }
  EXPECT_EQ(duel_index_from_host(-1), -1);
}

TEST(DuelRules, TheFingerprintCoversEveryListedRangeAndNothingElse) {
  test_load_content_language("en");
  ASSERT_TRUE(duel_rules_load());
  uint32_t base = duel_rules_fingerprint();
  EXPECT_EQ(duel_rules_fingerprint(), base);
  // One value at each end of every range the battle depends on.
  const int inside[] = {1543, 1823, 1939, 2467, 633, 1021, 1060, 1088, 1089, 1092, 1093, 1095,
                        1096, 1107, 1190, 1200, 1396, 1426, 1451, 1470};
  for (int i : inside) {
    data_rules[i] += 1;
    EXPECT_NE(duel_rules_fingerprint(), base) << "rules " << i;
    data_rules[i] -= 1;
  }
  const int outside[] = {1542, 1824, 1938, 2468, 632, 1022, 1059, 1108, 1189, 1201, 1395, 1427, 1450, 1471};
  for (int i : outside) {
    data_rules[i] += 1;
    EXPECT_EQ(duel_rules_fingerprint(), base) << "rules " << i;
    data_rules[i] -= 1;
  }
  for (int c : {0, 198, 200, 205, 208, 270}) {
    battle_rule_const[c] += 1;
    EXPECT_NE(duel_rules_fingerprint(), base) << "constant " << c;
    battle_rule_const[c] -= 1;
  }
  for (int c : {199, 206, 207}) {
    battle_rule_const[c] += 1;
    EXPECT_EQ(duel_rules_fingerprint(), base) << "constant " << c;
    battle_rule_const[c] -= 1;
  }
  // Online the three battle blocks must have come from the server before any battle.
  online_mode = 1;
  std::memset(data_switch_flags, 0, sizeof data_switch_flags);
  EXPECT_EQ(duel_rules_load(), 0);
  data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
      data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  EXPECT_EQ(duel_rules_load(), 1);
}

TEST(DuelSetup, TheAcceptersSquadGoesOutInRosterOrder) {
  duel_world_squad(5);
  squad_selected[1] = 0;
  squad_roster[2].item2 = -1;
  squad_roster[2].look = 0x00000ABC;
  squad_roster[2].name_index = 7;
  squad_start_recovery(3);  // wounded, skipped while others are ready
  Bytes s = duel_guest_setup();
  ASSERT_EQ(s.size(), (size_t)DUEL_SETUP_BYTES);
  EXPECT_EQ(s[0], DUEL_PAY_SETUP);
  EXPECT_EQ(s[1], 3);  // rows 0, 2 and 4
  EXPECT_EQ(data_read_u32(&s[2]), duel_rules_fingerprint());
  EXPECT_EQ(duel_setup_count, 3);
  const int rows[3] = {0, 2, 4};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(duel_setup_rows[k], rows[k]);
    const uint8_t* m = &s[6 + 26 * k];
    Unit c = squad_roster[rows[k]];
    squad_unit_stats(&c, squad_gear_grades[rows[k]]);
    EXPECT_EQ(m[0], c.kind) << k;
    EXPECT_EQ(m[1], 10 << 4 | (c.level & 15)) << k;  // healthy: (100 + 5) / 10
    EXPECT_EQ(m[2], c.weapon) << k;
    EXPECT_EQ((int)data_read_u32(m + 6), c.max_hp) << k;
    EXPECT_EQ((int)data_read_u32(m + 10), c.accuracy) << k;
    EXPECT_EQ((int)data_read_u32(m + 14), c.mobility) << k;
    EXPECT_LE(m[18], 7);
    EXPECT_LE(m[19], 7);
    EXPECT_EQ(m[21], rows[k]) << k;
  }
  const uint8_t* m2 = &s[6 + 26];
  EXPECT_EQ(m2[3], 255);  // no second item
  EXPECT_EQ(m2[4], 0xBC);
  EXPECT_EQ(m2[5], 0xA << 4 | 7);
  EXPECT_EQ(data_read_u32(m2 + 22), 0xABCu);
  for (size_t i = 6 + 26 * 3; i < s.size(); i++) EXPECT_EQ(s[i], 0) << i;
  // Only wounded members selected: they go after all.
  squad_selected[0] = squad_selected[2] = squad_selected[4] = 0;
  EXPECT_EQ(duel_guest_setup()[1], 1);
  EXPECT_EQ(duel_setup_rows[0], 3);
}

TEST(DuelMessages, AnInvitationOpensInTheBaseOrWorldAndIsDeclinedElsewhere) {
  duel_world_squad();
  duel_deliver(duel_invite_msg(77, u"Raven"));
  EXPECT_EQ(duel_invite_id, 77u);
  EXPECT_FLOAT_EQ(duel_invite_time, 20.0f);
  EXPECT_EQ(std::u16string(duel_invite_nick), u"Raven");
  EXPECT_EQ(net_test_sent_count, 0);
  // A nick of twelve units keeps eleven.
  duel_deliver(duel_invite_msg(78, u"ABCDEFGHIJKL"));
  EXPECT_EQ(std::u16string(duel_invite_nick), u"ABCDEFGHIJK");
  // In a battle the invitation is declined at once.
  duel_invite_time = 0.0f;
  game_state = PLAY;
  duel_deliver(duel_invite_msg(79, u"Owl"));
  EXPECT_EQ(duel_invite_time, 0.0f);
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_ANSWER, 0}));
  // A message of the wrong length is dropped whole.
  game_state = WORLD;
  duel_clear_sent();
  Bytes cut = duel_invite_msg(80, u"Cut");
  cut.pop_back();
  cut[0] = (uint8_t)cut.size();
  duel_deliver(cut);
  EXPECT_NE(duel_invite_id, 80u);
  Bytes state = duel_status_msg(DUEL_ST_DECLINED);
  state.push_back(0);
  state[0] = 8;
  duel_challenge_state = 1;
  duel_deliver(state);
  EXPECT_EQ(duel_challenge_state, 1);
}

TEST(DuelMessages, PairingMakesTheChallengerWaitAndTheAccepterSendItsSquad) {
  duel_world_squad();
  duel_challenge_sent();
  EXPECT_EQ(duel_challenge_state, 1);
  EXPECT_FLOAT_EQ(duel_wait_time, 24.0f);
  duel_deliver(duel_status_msg(DUEL_ST_PAIRED, 2 | 1 << 2));
  EXPECT_EQ(duel_challenge_state, 2);
  EXPECT_FLOAT_EQ(duel_wait_time, 8.0f);
  EXPECT_EQ(duel_stances, 2 | 1 << 2);
  EXPECT_EQ(net_test_sent_count, 0);

  // The accepter: its popup closes, the challenger becomes the opponent and the set-up goes out.
  duel_challenge_state = 0;
  duel_deliver(duel_invite_msg(5, u"Kestrel"));
  duel_deliver(duel_status_msg(DUEL_ST_PAIRED, 1));
  EXPECT_EQ(duel_challenge_state, 3);
  EXPECT_FLOAT_EQ(duel_wait_time, 10.0f);
  EXPECT_EQ(duel_invite_time, 0.0f);
  EXPECT_EQ(duel_host_busy, 1);
  EXPECT_EQ(std::u16string(duel_opponent_name), u"Kestrel");
  Bytes sent = duel_last_sent();
  ASSERT_EQ(sent.size(), (size_t)(3 + DUEL_SETUP_BYTES));
  EXPECT_EQ(sent[0] | sent[1] << 8, 3 + DUEL_SETUP_BYTES);
  EXPECT_EQ(sent[2], MSG_DUEL_RELAY);
  EXPECT_EQ(sent[3], DUEL_PAY_SETUP);
  EXPECT_EQ(sent[4], 4);
}

TEST(DuelMessages, WaitsRunOutWithANoticeAndTheRefusalWhileConnected) {
  duel_world_squad();
  duel_challenge_sent();
  for (int i = 0; i < 23; i++) duel_update(1.0f);
  EXPECT_EQ(duel_challenge_state, 1);
  // The wait stands still while an air encounter is shown.
  air_enc_active = 1;
  duel_update(5.0f);
  EXPECT_EQ(duel_challenge_state, 1);
  air_enc_active = 0;
  duel_update(1.5f);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(catalog_text[2385]));
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_REFUSED}));
  // Not connected: only the notice.
  duel_clear_sent();
  net_state = NET_OFFLINE;
  duel_challenge_sent();
  duel_update(25.0f);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(net_test_sent_count, 0);
  // The invitation closes after its 20 seconds.
  duel_invite_time = 20.0f;
  duel_update(19.0f);
  EXPECT_GT(duel_invite_time, 0.0f);
  duel_update(2.0f);
  EXPECT_EQ(duel_invite_time, 0.0f);
}

TEST(DuelMessages, StatusesEndTheAirModesAndDeclineOrAnEncounterCloseTheChallenge) {
  duel_world_squad();
  air_combat_active = 1;
  air_enc_active = 1;
  duel_deliver(duel_status_msg(DUEL_ST_PEER_GONE));  // 3 leaves them running
  EXPECT_EQ(air_combat_active, 1);
  EXPECT_EQ(air_enc_active, 1);
  duel_challenge_state = 1;
  duel_deliver(duel_status_msg(DUEL_ST_DECLINED));
  EXPECT_EQ(air_combat_active, 0);
  EXPECT_EQ(air_enc_active, 0);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(catalog_text[2373]));
  game_state = BASE;
  duel_invite_time = 9.0f;
  duel_deliver(duel_status_msg(DUEL_ST_ENCOUNTER));
  EXPECT_EQ(air_enc_pending, 1);
  EXPECT_EQ(air_enc_pending_mode, 2);
  EXPECT_EQ(duel_invite_time, 0.0f);
  // A take-over with no challenger among the known airships answers that the sender won.
  duel_challenge_state = 3;
  duel_deliver(duel_status_msg(DUEL_ST_TAKE_OVER));
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_WON}));
  EXPECT_EQ(battle_duel, 0);
}

TEST(DuelStances, OutcomesAndWhatTheHostGains) {
  // own - opponent: equal 0, one ahead wins, one behind loses.
  const int table[3][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
  for (int own = 0; own < 3; own++)
    for (int opp = 0; opp < 3; opp++) EXPECT_EQ(duel_stance_outcome(own, opp), table[own][opp]) << own << opp;
  duel_world_squad();
  DuelHostStart h = duel_become_host(duel_guest_setup());
  ASSERT_EQ(battle_duel, 1);
  // A lost stance: side 1 begins and the arena's count starts at turn 9.
  duel_stances = 0 | 1 << 2;
  duel_apply_stances();
  EXPECT_EQ(battle_side_to_move, 1);
  EXPECT_EQ(battle_score_start_turn, 9);
  // A won stance: every own unit gains a point, the opponents lose their overwatch.
  battle_begin_side_turn(0);
  int ap[BATTLE_UNIT_SLOTS];
  for (int i = 0; i < battle_unit_count; i++) ap[i] = battle_units[i].ap;
  duel_stances = 1;
  duel_apply_stances();
  for (int i = 0; i < battle_unit_count; i++) {
    const Unit& u = battle_units[i];
    if (u.side == 0) EXPECT_EQ(u.ap, ap[i] + 1) << i;
    else EXPECT_EQ(u.overwatch, 0) << i;
  }
  // The announcement names both stances and the guest's own line.
  duel_announce_stances(1);
  std::u16string text(ui_banner_text);
  EXPECT_EQ(text, std::u16string(catalog_text[2350]) + catalog_text[2347] + catalog_text[2351] + catalog_text[2346] +
                      catalog_text[2353]);
  EXPECT_EQ(ui_center_banner_text, catalog_text[2357]);
}

TEST(DuelHost, TheSetUpsMembersBecomeTheOpponents) {
  duel_world_squad();
  Bytes setup = duel_guest_setup();
  // A record the peer made too strong or named a row no squad has.
  uint8_t* m0 = &setup[6];
  m0[1] = 5 << 4 | 12;                                   // half health, level 12
  for (int i = 0; i < 4; i++) m0[6 + i] = 0xFF;          // max hit points -1
  m0[10] = 0xFF, m0[11] = 0xFF, m0[12] = 0xFF, m0[13] = 0x7F;  // accuracy 2^31 - 1
  m0[18] = 0xFF;                                          // grenades: low three bits, at most 6
  m0[21] = 200;                                           // no such roster row
  m0[3] = 77;                                             // no such item
  duel_opponent_name[0] = u'Q';
  DuelHostStart h = duel_become_host(setup);
  ASSERT_EQ(battle_duel, 1);
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_special_mode, 1);
  EXPECT_EQ(duel_host_count, 4);
  EXPECT_EQ(duel_guest_count, 4);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(duel_role, 1);
  EXPECT_EQ(battle_score_mode, 1);  // the arena's point
  EXPECT_FLOAT_EQ(battle_arena_column, (float)battle_score_x);
  for (int k = 0; k < 4; k++) {
    const Unit& u = battle_units[4 + k];
    const uint8_t* m = &setup[6 + 26 * k];
    EXPECT_EQ(u.side, 1) << k;
    EXPECT_EQ(u.kind, m[0]) << k;
    EXPECT_EQ(u.overwatch, 1) << k;
    EXPECT_EQ(u.ap, 0) << k;
    EXPECT_EQ(u.name, duel_opponent_name) << k;
    EXPECT_GE(u.cell_y, 16);
    EXPECT_LE(u.cell_y, 22);
  }
  const Unit& u0 = battle_units[4];
  EXPECT_EQ(u0.max_hp, 1);
  EXPECT_EQ(u0.hp, 1);
  EXPECT_EQ(u0.accuracy, 999);
  EXPECT_EQ(u0.level, 8);
  EXPECT_EQ(u0.grenades, 6);
  EXPECT_EQ(u0.item2, -1);
  const Unit& u1 = battle_units[5];
  EXPECT_EQ(u1.max_hp, (int)data_read_u32(&setup[6 + 26 + 6]));
  EXPECT_EQ(u1.hp, u1.max_hp);
  // The map and the first state went out: the map first, the state last.
  ASSERT_EQ(h.map.size(), (size_t)DUEL_MAP_BYTES);
  EXPECT_EQ(h.map[1], 4);
  EXPECT_EQ(h.map[2], 4);
  EXPECT_EQ(h.map[3], battle_bio);
  EXPECT_EQ(0, std::memcmp(&h.map[DUEL_MAP_LAYER_A], battle_grid.kind, BATTLE_CELLS));
  ASSERT_EQ(h.state.size(), (size_t)(DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * battle_unit_count));
  EXPECT_EQ(h.state[0], DUEL_PAY_STATE);
}

// A pairing in the world is the duel against the other player's airship, with its arena point.
TEST(DuelHost, APairingInTheWorldIsTheDuelAgainstTheOtherAirship) {
  duel_world_squad();
  duel_opponent_name[0] = u'Q';
  duel_become_host(duel_guest_setup());
  ASSERT_EQ(battle_duel, 1);
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(world_encounter_kind, 3);
  EXPECT_EQ(battle_score_mode, 1);
  EXPECT_EQ(duel_guest_count, 4) << "the opponents come from the set-up";
  battle_duel = 0;
}

TEST(DuelHost, ASetUpIsTakenOnlyWhenItsFitsAndTheRulesAgree) {
  duel_world_squad();
  Bytes setup = duel_guest_setup();
  // Outside state 2, with no members, or a byte too long: ignored without a word.
  duel_challenge_state = 1;
  duel_relay_in(setup);
  EXPECT_EQ(battle_duel, 0);
  duel_challenge_state = 2;
  Bytes none = setup;
  none[1] = 0;
  duel_relay_in(none);
  Bytes eight = setup;
  eight[1] = 8;
  duel_relay_in(eight);
  Bytes longer = setup;
  longer.push_back(0);
  duel_relay_in(longer);
  EXPECT_EQ(battle_duel, 0);
  EXPECT_EQ(duel_challenge_state, 2);
  EXPECT_EQ(net_test_sent_count, 0);
  // Rules that differ: refused with status 4 and the banner.
  Bytes other = setup;
  other[2] ^= 1;
  duel_relay_in(other);
  EXPECT_EQ(battle_duel, 0);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_REFUSED}));
  EXPECT_EQ(ui_banner_text, catalog_text[2360]);
}

// The host's start, then the same process plays the accepter: its battle is cleared and the
// host's map and first state arrive.
struct GuestView {
  DuelHostStart host;
  Unit host_units[BATTLE_UNIT_SLOTS];
  int host_count = 0;
  uint32_t host_hash = 0;
  BattleGrid grid;
};

GuestView start_guest(Bytes* map_override = nullptr) {
  GuestView g;
  duel_world_squad();
  duel_stances = 1;  // the host's stance wins: the guest's loses
  g.host = duel_become_host(duel_guest_setup());
  std::memcpy(g.host_units, battle_units, sizeof battle_units);
  g.host_count = battle_unit_count;
  g.host_hash = duel_units_hash();
  std::memcpy(&g.grid, &battle_grid, sizeof g.grid);
  // The accepter's side: its own world, waiting for the map.
  std::memset(battle_units, 0, sizeof battle_units);
  std::memset(&battle_grid, 0, sizeof battle_grid);
  battle_unit_count = 0;
  battle_duel = 0;
  game_state = BASE;
  duel_challenge_state = 3;
  duel_stances = 2 | 1 << 2;
  duel_clear_sent();
  duel_relay_in(map_override ? *map_override : g.host.map);
  return g;
}

TEST(DuelGuest, TheHostsMapBuildsTheGuestsBattle) {
  GuestView g = start_guest();
  ASSERT_EQ(battle_duel, 2);
  EXPECT_EQ(duel_role, 2);
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_special_mode, 1);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(duel_host_count, 4);
  EXPECT_EQ(duel_guest_count, 4);
  EXPECT_EQ(battle_squad_count, 4);
  EXPECT_EQ(battle_unit_count, 0);
  EXPECT_EQ(battle_side_to_move, 1);
  EXPECT_EQ(battle_turn, 0);
  EXPECT_EQ(battle_score_mode, 0);
  EXPECT_EQ(world_encounter_kind, 5);
  EXPECT_EQ(std::u16string(battle_title), std::u16string(catalog_text[2361]));
  EXPECT_EQ(0, std::memcmp(battle_grid.kind, g.grid.kind, BATTLE_CELLS));
  EXPECT_EQ(0, std::memcmp(battle_grid.object, g.grid.object, BATTLE_CELLS));
  EXPECT_EQ(0, std::memcmp(battle_grid.zone, g.grid.zone, BATTLE_CELLS));
  for (int i = 0; i < 4; i++) EXPECT_EQ(battle_squad_rows[i], duel_setup_rows[i]);
  EXPECT_EQ(std::u16string(ui_banner_text).substr(0, std::u16string(catalog_text[2350]).size()),
            std::u16string(catalog_text[2350]));
  EXPECT_FLOAT_EQ(cam_yaw_target, 0.6f);
}

TEST(DuelGuest, AMapIsCheckedBeforeAnyOfItIsUsed) {
  duel_world_squad();
  duel_stances = 0;
  Bytes map = duel_become_host(duel_guest_setup()).map;
  // Out-of-range counts, kinds and flags are ignored: the guest keeps waiting.
  for (int at : {1, 2, 3, 4, 5}) {
    Bytes bad = map;
    bad[at] = at == 3 ? 21 : at == 4 ? 9 : at == 5 ? 2 : (at == 1 ? 0 : 8);
    battle_duel = 0;
    game_state = BASE;
    duel_challenge_state = 3;
    duel_relay_in(bad);
    EXPECT_EQ(battle_duel, 0) << at;
    EXPECT_EQ(duel_challenge_state, 3) << at;
  }
  // A map of another length, or one arriving outside state 3, is not read.
  Bytes shorter(map.begin(), map.end() - 1);
  duel_relay_in(shorter);
  EXPECT_EQ(battle_duel, 0);
  duel_challenge_state = 2;
  duel_relay_in(map);
  EXPECT_EQ(battle_duel, 0);
  // Rules that differ: refused.
  duel_challenge_state = 3;
  duel_clear_sent();
  Bytes other = map;
  other[6] ^= 0x40;
  duel_relay_in(other);
  EXPECT_EQ(battle_duel, 0);
  EXPECT_EQ(duel_challenge_state, 0);
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_REFUSED}));
}

TEST(DuelGuest, CodesTheMapCannotHoldAndBadLightsAreDropped) {
  duel_world_squad();
  Bytes map = duel_become_host(duel_guest_setup()).map;
  map[DUEL_MAP_LAYER_A + 30] = 3;
  map[DUEL_MAP_LAYER_B + 31] = 61;
  map[DUEL_MAP_LAYER_B + 32] = 60;
  map[4] = 3;
  auto put = [&](int light, int field, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; k++) map[DUEL_MAP_LIGHTS + 32 * light + 4 * field + k] = (uint8_t)(bits >> (8 * k));
  };
  const float lamp[8] = {5.5f, 2.35f, 7.5f, 1.0f, 0.8f, 0.5f, 2.6f, 7.5f};
  for (int l = 0; l < 3; l++)
    for (int f = 0; f < 8; f++) put(l, f, lamp[f] + (float)l);
  put(1, 0, std::numeric_limits<float>::quiet_NaN());
  put(2, 6, 1.0e30f);
  start_guest(&map);
  ASSERT_EQ(battle_duel, 2);
  EXPECT_EQ(battle_grid.kind[30], 0);
  EXPECT_EQ(battle_grid.object[31], 0);
  EXPECT_EQ(battle_grid.object[32], 60);
  ASSERT_EQ(bmap_light_count, 1);
  EXPECT_FLOAT_EQ(bmap_lights[0].x, 5.5f);
  EXPECT_FLOAT_EQ(bmap_lights[0].range, 7.5f);
}

TEST(DuelGuest, TheFirstStateShowsTheGuestsSideAndHidesWhatItCannotSee) {
  GuestView g = start_guest();
  ASSERT_EQ(battle_duel, 2);
  duel_relay_in(g.host.state);
  ASSERT_EQ(battle_unit_count, g.host_count);
  EXPECT_EQ(battle_side_to_move, 1);  // the host moves first: the opponent's turn here
  for (int k = 0; k < g.host_count; k++) {
    int m = duel_index_from_host(k);
    const Unit& h = g.host_units[k];
    const Unit& u = battle_units[m];
    if (h.side == 1) {
      EXPECT_EQ(u.side, 0) << k;
      EXPECT_EQ(u.kind, h.kind) << k;
      EXPECT_EQ(u.hp, h.hp) << k;
      EXPECT_EQ(u.cell_x, h.cell_x) << k;
      EXPECT_EQ(u.cell_y, h.cell_y) << k;
      EXPECT_EQ(u.weapon, h.weapon) << k;
      EXPECT_FLOAT_EQ(u.pos_x, duel_target_x[m]) << k;  // the first state jumps
      // The own squad keeps the name slot of its roster row.
      EXPECT_EQ(u.name_index, squad_roster[duel_setup_rows[m]].name_index) << k;
      EXPECT_EQ(u.name, squad_name_table[u.name_index]) << k;
    } else {
      // The host's squad stands far from the guest's and nobody of it has been seen.
      EXPECT_EQ(u.side, 1) << k;
      EXPECT_EQ(u.alive, 0) << k;
      EXPECT_EQ(u.cell_x, -1) << k;
    }
  }
  EXPECT_EQ(duel_units_hash(), g.host_hash);
}

TEST(DuelGuest, StatesOfAWrongLengthOrRoleAreIgnored) {
  GuestView g = start_guest();
  Bytes s = g.host.state;
  battle_turn = 77;
  Bytes head(s.begin(), s.begin() + 13);
  duel_relay_in(head);
  Bytes longer = s;
  longer.push_back(0);
  duel_relay_in(longer);
  Bytes many = s;
  many[1] = 41;
  duel_relay_in(many);
  EXPECT_EQ(battle_turn, 77);
  EXPECT_EQ(battle_unit_count, 0);
  // A host does not take states.
  battle_duel = 1;
  duel_relay_in(s);
  EXPECT_EQ(battle_turn, 77);
}

}  // namespace
