// The crew fight's turn flow without a server: the crew message, the server's states staged and
// played back, the log, the keys, the leave and the wait for a server that does not answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "aircombat/encounter.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/tables.h"
#include "net/crew_msgs.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "squad/squad.h"
#include "support/test_crew_server.h"
#include "support/test_world_server.h"
#include "ui/notify.h"
#include "world/world.h"
#include "worldui/panel_probe.h"
#include "worldui/social_panels.h"

namespace {

// A world airship record of 71 bytes: id, nick "Ada", engine class 9.
std::vector<uint8_t> ship_record(uint32_t id) {
  std::vector<uint8_t> r(71, 0);
  for (int i = 0; i < 4; i++) r[i] = (uint8_t)(id >> (8 * i));
  r[12] = 'A', r[14] = 'd', r[16] = 'a';
  r[68] = 9;
  return r;
}

int32_t deliver(const std::string& m) { return crew_on_message((const uint8_t*)m.data(), (int32_t)m.size()); }

class CrewFight : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_probe_setup();
    game_state = WORLD;
    wmode = 1;
    game_time = 10.0f;
    squad_count = 4;
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
      unit_init_recruit(&squad_roster[i], i % 4);
      squad_selected[i] = i < 4;
      profile_words[PROFILE_RECOVERY + i] = 0;
    }
    ui_notice_count = 0;
  }
  void TearDown() override {
    crew_leave();
    game_state = MENU;
  }
  void start() {
    std::vector<uint8_t> r = ship_record(0xF0000005u);
    crew_start(r.data());
  }
  // Two own fighters (slots 0, 1) against two enemies (2, 3), own fighter 0 to act.
  TestCrewState two_on_two() {
    TestCrewState s;
    s.acting = 0, s.token = 7;
    s.fighters = {{0, 0, 10, 10, 0, 0, 0, 0}, {0, 1, 10, 10, 0, 0, 1, 0}, {1, 1, 8, 8, 0, 0, 0, 0}, {1, 1, 8, 8, 0, 0, 0, 0}};
    s.order = {0, 2, 1, 3};
    return s;
  }
  // Frames of dt until the playback has ended.
  void play(float dt = 0.05f) {
    for (int32_t k = 0; k < 2000 && crew_playing; k++) {
      game_time += dt;
      crew_update(dt);
    }
  }
};

TEST_F(CrewFight, TheCrewMessageTakesTheReadyMembersOnly) {
  // Seven marked members: 9 + 8 * 7 = 65 bytes.
  squad_count = 7;
  for (int32_t i = 0; i < 7; i++) squad_selected[i] = 1;
  squad_roster[2].max_hp = 400;  // clamped to 255
  squad_roster[3].accuracy = -50;  // clamped to 10 with the weapon's
  start();
  ASSERT_EQ(net_test_sent_count, 1);
  ASSERT_EQ(net_test_sent_length, 65);
  TestCrewOrder o = test_parse_crew(std::string((const char*)net_test_sent, 65));
  ASSERT_TRUE(o.ok);
  EXPECT_EQ(o.enemy_id, 0xF0000005u);
  ASSERT_EQ(o.members.size(), 7u);
  EXPECT_EQ(o.members[2].max_hp, 255);
  EXPECT_EQ(o.members[3].accuracy, 10);
  for (int32_t i = 0; i < 7; i++) {
    EXPECT_EQ(o.members[i].roster, i);
    EXPECT_GE(o.members[i].dmg_min, 1);
    EXPECT_LE(o.members[i].percent, 60);
    EXPECT_GE(o.members[i].mobility, 5);
    EXPECT_LE(o.members[i].mobility, 25);
  }
  EXPECT_EQ(game_state, (uint32_t)FAC);
  EXPECT_EQ(crew_fight_active, 1);
  EXPECT_EQ(crew_enemy_class, 2);
  EXPECT_EQ(std::u16string(crew_enemy_nick), u"Ada");
  crew_leave();

  // A marked member still recovering is left out and does not count: 6 members, 57 bytes.
  profile_words[PROFILE_RECOVERY + 1] = 0xFFFFFFF0u;
  net_test_sent_count = 0;
  start();
  ASSERT_EQ(net_test_sent_length, 57);
  o = test_parse_crew(std::string((const char*)net_test_sent, 57));
  ASSERT_EQ(o.members.size(), 6u);
  EXPECT_EQ(o.members[1].roster, 2);
}

TEST_F(CrewFight, NoReadyMemberSendsNothingAndStaysInTheWorld) {
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) squad_selected[i] = 0;
  start();
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(crew_fight_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(&data_text[CREW_TX_NO_CREW]));
}

TEST_F(CrewFight, TheFirstStateStartsFullAndTheFinishTakesTheStagedValues) {
  start();
  TestCrewState s = two_on_two();
  s.fighters[2].hp = 0;  // the server says enemy 2 is down
  s.fighters[3].hp = 5;
  // Enemy 2 is hit to 0 by damage (falls only at the finish), enemy 3 killed outright (falls at
  // once though the staged state keeps it standing), a heal never passes max_hp, damage never
  // goes below 0.
  s.events = {{0, 2, CREW_EV_HIT, 1, 30}, {1, 3, CREW_EV_KILL, 0, 0}, {0, 0, CREW_EV_HEAL, 0, 50}, {0, 1, CREW_EV_MISS, 0, 0}};
  ASSERT_EQ(deliver(test_crew_state(s)), 1);
  ASSERT_EQ(crew_fighter_count, 4);
  EXPECT_EQ(crew_phase, 1);
  for (int32_t i = 0; i < 4; i++) EXPECT_EQ(crew_fighters[i].hp, crew_fighters[i].max_hp) << i;
  EXPECT_FLOAT_EQ(crew_fighters[0].z, 13.0f + 1.55f);
  EXPECT_FLOAT_EQ(crew_fighters[1].z, 13.0f + 1.55f + 0.9f);
  EXPECT_FLOAT_EQ(crew_fighters[2].z, 13.0f - 0.75f);

  crew_update(0.0f);  // the first event plays at once
  EXPECT_EQ(crew_fighters[2].hp, 0);
  EXPECT_EQ(crew_fighters[2].death_time, 0.0f) << "damage to 0 does not fell the fighter yet";
  EXPECT_EQ(crew_log[0].kind, CREW_LOG_CRIT);
  game_time += 0.76f;
  app_draw_requested = 0;
  crew_update(0.76f);
  EXPECT_EQ(crew_fighters[3].hp, 0);
  EXPECT_GT(crew_fighters[3].death_time, 0.0f) << "a kill fells at once";
  EXPECT_EQ(app_draw_requested, 0) << "the playback draws at its own pace";
  play();
  EXPECT_EQ(app_draw_requested, 1) << "the order offered is drawn at once";
  EXPECT_EQ(crew_fighters[0].hp, 10) << "a heal stops at max_hp";
  EXPECT_GT(crew_fighters[2].death_time, 0.0f) << "the finish fells a fighter left at 0";
  EXPECT_EQ(crew_fighters[3].hp, 5) << "the staged values hold whatever the events did";
  EXPECT_EQ(crew_selected, 0);
  EXPECT_EQ(crew_turn_token, 7);
  EXPECT_EQ(crew_awaiting, 0);
}

TEST_F(CrewFight, TheLogKeepsTheLast24) {
  for (int32_t k = 0; k < 25; k++) crew_log_add(k, k, CREW_LOG_HIT);
  ASSERT_EQ(crew_log_count, 24);
  EXPECT_EQ(crew_log[0].fighter, 1);
  EXPECT_EQ(crew_log[23].fighter, 24);
}

TEST_F(CrewFight, EventDelays) {
  struct Case {
    int kind, flags;
    float delay;
  } cases[] = {{7, 0, 1.1f}, {6, 0, 0.05f}, {4, 0, 0.5f}, {5, 0, 0.5f}, {3, 0, 0.7f}, {1, 2, 0.5f}, {1, 1, 0.75f}, {2, 0, 0.75f}, {9, 2, 0.5f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(crew_event_delay(c.kind, c.flags), c.delay) << c.kind << " " << c.flags;
}

// A fighter of a unit kind the table does not have is still a fighter: the first state starts
// the fight, and what names, measures or draws the fighter takes its kind as kind 0.
TEST_F(CrewFight, AFighterOfAnUnknownKindStillFights) {
  start();
  TestCrewState s = two_on_two();
  s.fighters[2].kind = UNIT_KIND_COUNT;
  s.fighters[3].kind = 255;
  ASSERT_EQ(deliver(test_crew_state(s)), 1);
  EXPECT_EQ(crew_phase, 1);
  ASSERT_EQ(crew_fighter_count, 4);
  EXPECT_EQ(crew_fighters[3].kind, 255);
  EXPECT_EQ(std::u16string(crew_fighter_name(&crew_fighters[2])), std::u16string(data_unit_types[0].name));
  play();
  EXPECT_EQ(crew_playing, 0);
  EXPECT_EQ(crew_selected, 0);
  crew_draw_scene();
  crew_draw_hud();
}

TEST_F(CrewFight, TheReaderRefusesWhatDoesNotAddUp) {
  TestCrewState s = two_on_two();
  s.events = {{0, 2, 1, 0, 3}};
  std::string good = test_crew_state(s);
  NetCrewState st;
  ASSERT_EQ(net_read_crew_message((const uint8_t*)good.data(), (int32_t)good.size(), &st, nullptr), NET_CREW_STATE);
  EXPECT_EQ(st.fighter_count, 4);
  EXPECT_EQ(st.event_values[0], 3);
  EXPECT_EQ(st.has_reward, 0);

  std::string short_one = test_msg_shorter(good);
  EXPECT_EQ(net_read_crew_message((const uint8_t*)short_one.data(), (int32_t)short_one.size(), &st, nullptr),
            NET_CREW_REFUSED);
  // Counts above their capacities read as 14, 64 and 14: a message of 200 fighters needs 14.
  std::string big = good;
  big[7] = (char)200;
  EXPECT_EQ(net_read_crew_message((const uint8_t*)big.data(), (int32_t)big.size(), &st, nullptr), NET_CREW_REFUSED);
  // The reward is read only after a victory with all 16 bytes.
  TestCrewState won = s;
  won.result = 1, won.reward = true, won.reward1 = 77;
  std::string w = test_crew_state(won);
  ASSERT_EQ(net_read_crew_message((const uint8_t*)w.data(), (int32_t)w.size(), &st, nullptr), NET_CREW_STATE);
  EXPECT_EQ(st.has_reward, 1);
  EXPECT_EQ(st.reward1, 77u);
  std::string cut = test_msg_shorter(w);
  ASSERT_EQ(net_read_crew_message((const uint8_t*)cut.data(), (int32_t)cut.size(), &st, nullptr), NET_CREW_STATE);
  EXPECT_EQ(st.has_reward, 0);
  // Not the fight's: too short or another type.
  EXPECT_EQ(deliver(std::string("\x04\x00\xF1\x01", 4)), 0);
  EXPECT_EQ(deliver(test_msg(240, std::string(9, '\0'))), 0);
  // Outside the fight a 241 is taken and ignored.
  crew_fighter_count = 0;
  EXPECT_EQ(deliver(good), 1);
  EXPECT_EQ(crew_fighter_count, 0);

  // A refused state changes nothing of a running fight.
  start();
  ASSERT_EQ(deliver(short_one), 1);
  EXPECT_EQ(crew_fighter_count, 0);
  EXPECT_EQ(crew_playing, 0);
}

TEST_F(CrewFight, KeysOrderTheActingMember) {
  struct Case {
    int special_kind;
    int sends;  // 1: action 2 with target 0 at once
    int mode;   // else the target mode opened
  } cases[] = {{5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {4, 0, 2}, {1, 0, 2}, {200, 0, 2}};
  for (const Case& c : cases) {
    start();
    TestCrewState s = two_on_two();
    s.special_kind = (uint8_t)c.special_kind;
    deliver(test_crew_state(s));
    play();
    net_test_sent_count = 0;
    crew_on_key('2');
    EXPECT_EQ(net_test_sent_count, c.sends) << c.special_kind;
    EXPECT_EQ(crew_target_mode, c.mode) << c.special_kind;
    if (c.sends) {
      EXPECT_EQ(net_test_sent_length, 7);
      EXPECT_EQ(net_test_sent[4], CREW_ACT_SPECIAL);
      EXPECT_EQ(net_test_sent[5], 0);
      EXPECT_EQ(net_test_sent[6], 7) << "the turn token is echoed";
      crew_on_key('3');
      EXPECT_EQ(net_test_sent_count, 1) << "no second order while the answer is awaited";
    }
    crew_leave();
  }
  EXPECT_EQ(crew_special_target(4), 2);
  EXPECT_EQ(std::u16string(crew_special_name(99)), std::u16string(crew_special_name(8)));
}

TEST_F(CrewFight, AResultLocksOrdersAndTheKeysLeaveOnlyAfterTheResultShows) {
  start();
  TestCrewState s = two_on_two();
  s.result = 1, s.acting = 255, s.reward = true, s.reward1 = 50;
  s.events = {{0, 2, CREW_EV_HIT, 0, 8}};
  deliver(test_crew_state(s));
  crew_on_key(13);
  EXPECT_EQ(crew_fight_active, 1) << "ignored during the playback";
  play();
  EXPECT_EQ(crew_phase, 2);
  EXPECT_EQ(crew_reward.v1, 50u);
  net_test_sent_count = 0;
  crew_on_key('1');
  crew_on_key('3');
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(crew_target_mode, 0);
  crew_on_key(13);
  EXPECT_EQ(crew_fight_active, 1) << "the result shows 0.8 s after the end";
  game_time += 0.81f;
  crew_on_key(32);
  EXPECT_EQ(crew_fight_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
}

// Driven back (result 2), the crew may still board: the world remembers the ship met and its
// class, raises the boarding offer, and the boarding battle starts with the player's own squad
// (side 0) wounded. The extra crew of a big airship met in an earlier encounter comes aboard
// only when that airship is the one boarded.
TEST_F(CrewFight, ResultTwoArmsTheBoardingOffer) {
  const struct {
    uint32_t met_before;
    int32_t extra_crew;
  } cases[] = {{0xF0000077u, 0}, {0xF0000005u, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.met_before);
    wui_engage_pending = 0;
    world_enemy_ship_class = 5;
    air_enc_id = c.met_before;
    air_enc_extra_crew = 1;
    start();
    TestCrewState s = two_on_two();
    s.result = 2, s.acting = 255;
    deliver(test_crew_state(s));
    play();
    crew_leave();
    EXPECT_EQ(wui_engage_pending, 1);
    EXPECT_EQ(wui_engage_variant, 1);
    EXPECT_EQ(air_enc_id, 0xF0000005u);
    EXPECT_EQ(world_enemy_ship_class, 2) << "engine class 9";
    EXPECT_EQ(air_enc_extra_crew, c.extra_crew);
    EXPECT_EQ(air_start_wounds_mode, 2);
  }
  battle_unit_count = 2;
  for (int32_t i = 0; i < 2; i++) {
    battle_units[i] = Unit{};
    battle_units[i].alive = 1;
    battle_units[i].side = i;
    battle_units[i].hp = battle_units[i].max_hp = 40;
  }
  battle_apply_start_wounds();
  EXPECT_LE(battle_units[0].hp, 30) << "the squad starts wounded";
  EXPECT_EQ(battle_units[1].hp, 40) << "the enemy does not";
  battle_unit_count = 0;
  air_enc_extra_crew = 0;
  wui_engage_pending = 0;
}

// The two airships sway in their own phases, and each deck with its ship.
TEST_F(CrewFight, EachDeckSwaysInItsOwnPhase) {
  for (float t : {0.0f, 3.0f, 10.0f}) {
    game_time = t;
    EXPECT_NEAR(crew_anchor(0), math_sin(0.9f * t) * 0.06f + 2.74f, 1e-5f) << t;
    EXPECT_NEAR(crew_anchor(1), math_sin(1.7f + 0.9f * t) * 0.06f + 1.44f, 1e-5f) << t;
  }
}

TEST_F(CrewFight, TheServerEndsTheFight) {
  struct Case {
    int reason;
    int text;
  } cases[] = {{3, CREW_TX_END_REASON3}, {0, CREW_TX_END_OTHER}, {9, CREW_TX_END_OTHER}};
  for (const Case& c : cases) {
    start();
    ASSERT_EQ(deliver(test_crew_end(c.reason)), 1);
    EXPECT_EQ(crew_fight_active, 0);
    EXPECT_EQ(game_state, (uint32_t)WORLD);
    EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(&data_text[c.text]));
  }
}

TEST_F(CrewFight, ASilentServerKeepsTheFightWaiting) {
  // Before the first state, and again after an order: without the server's answer the fight
  // waits, however long; orders stay locked, and the late answer is played as any other.
  for (int32_t after_order = 0; after_order < 2; after_order++) {
    start();
    if (after_order) {
      deliver(test_crew_state(two_on_two()));
      play();
      crew_on_key('3');
      ASSERT_EQ(crew_awaiting, 1);
    }
    for (int32_t k = 0; k < 900; k++) {
      game_time += 0.1f;
      crew_update(0.1f);
    }
    EXPECT_EQ(crew_fight_active, 1);
    EXPECT_EQ(game_state, (uint32_t)FAC);
    EXPECT_EQ(crew_result, 0);
    EXPECT_EQ(crew_awaiting, 1);
    net_test_sent_count = 0;
    crew_on_key('3');
    EXPECT_EQ(net_test_sent_count, 0);
    deliver(test_crew_state(two_on_two()));
    play();
    EXPECT_EQ(crew_phase, 1);
    EXPECT_EQ(crew_awaiting, 0);
    crew_leave();
  }
}

}  // namespace

namespace {

// Whether the segment from a to b passes through the box of an instance: the box's frame is its
// three axis columns and translation, the segment taken into it and clipped by the three slabs.
bool segment_hits_instance(Vec3 a, Vec3 b, const Instance& in) {
  float m[3][3] = {{in.r0[0], in.r0[1], in.r0[2]}, {in.r1[0], in.r1[1], in.r1[2]}, {in.r2[0], in.r2[1], in.r2[2]}};
  float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12f) return false;
  auto local = [&](Vec3 p) {
    float d[3] = {p.x - in.r0[3], p.y - in.r1[3], p.z - in.r2[3]};
    float out[3];
    for (int c = 0; c < 3; c++) {
      float n[3][3];
      std::memcpy(n, m, sizeof n);
      for (int r = 0; r < 3; r++) n[r][c] = d[r];
      out[c] = (n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) - n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
                n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0])) / det;
    }
    return vec3_make(out[0], out[1], out[2]);
  };
  Vec3 la = local(a), lb = local(b);
  float pa[3] = {la.x, la.y, la.z}, pb[3] = {lb.x, lb.y, lb.z};
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 3; k++) {
    float h = in.ih[k], d = pb[k] - pa[k];
    if (std::fabs(d) < 1e-9f) {
      if (pa[k] < -h || pa[k] > h) return false;
      continue;
    }
    float u = (-h - pa[k]) / d, v = (h - pa[k]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::fmax(t0, u), t1 = std::fmin(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

// Whoever acts, of either crew with one to seven a side, stands in sight of the camera: from the
// eye to his body, from the knees to the head, no solid part of the two airships, their decks or
// the boarding gear stands in the way (the acting ring at his feet alone does not show who acts).
TEST_F(CrewFight, TheActingMemberStandsInSightOfTheCamera) {
  screen_w = 1920, screen_h = 1080;
  for (int32_t n = 1; n <= 7; n++) {
    squad_count = n;
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) squad_selected[i] = i < n;
    start();
    TestCrewState s;
    for (int32_t i = 0; i < n; i++) s.fighters.push_back({0, 0, 10, 10, 0, 0, (uint8_t)i, 0});
    for (int32_t i = 0; i < n; i++) s.fighters.push_back({1, 1, 8, 8, 0, 0, 0, 0});
    ASSERT_EQ(deliver(test_crew_state(s)), 1);
    play();
    ASSERT_EQ(game_state, (uint32_t)FAC);
    for (float t : {10.0f, 13.0f}) {
      game_time = t;
      cam_update();
      mdl_begin_frame();
      crew_draw_ship(1);
      crew_draw_ship(0);
      for (int32_t k = 0; k < 2 * n; k++) {
        const CrewFighter& f = crew_fighters[k];
        float d = crew_anchor(f.side & 1);
        int32_t hidden = 0;
        for (float h : {0.4f, 0.8f, 1.2f, 1.6f}) {
          Vec3 p = vec3_make(f.x, d + h, f.z);
          for (int32_t i = 0; i < mdl_instance_count; i++) {
            const Instance& in = mdl_instances[i];
            if (in.ie[0] > 0.0f || in.ie[2] < 1.0f) continue;  // glows and glass hide nothing
            if (segment_hits_instance(cam_eye, p, in)) {
              hidden++;
              break;
            }
          }
        }
        EXPECT_EQ(hidden, 0) << n << " a side, member " << k << " at " << f.x << ", " << f.z << ", time " << t;
      }
    }
    crew_leave();
  }
}
