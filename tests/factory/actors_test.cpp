// The factory's actors without a GL context, counted as box instances: marks on crates go with
// the crate, aiming beams show only for machines aiming at this player, the weapon view gives
// way to the scope and to the own body when the player goes down, a team mate whose body the
// player's overlaps is not drawn, and the boss's plates glow while intact.
#include <gtest/gtest.h>

#include <cstring>

#include "factory/coop.h"
#include "factory/scene.h"
#include "fight_fixture.h"
#include "render/model_kit.h"

namespace {

struct FacActors : ::testing::Test {
  void SetUp() override {
    fac_test_open_hall();
    fac_impact_count = 0;
    fac_end_time = 0.0f;
    fac_recoil_kick = 0.0f;
    fac_weapon_slot = fac_test_item(0);
    mdl_begin_frame();
  }
  void TearDown() override {
    battle_unit_count = 0;
    fac_state = 0;
    fac_impact_count = 0;
    fac_target_count = 0;
  }
  // Instances of one frame of the actors matching the colour (and material when >= 0).
  static int32_t count(const float* rgb, int32_t material) {
    mdl_begin_frame();
    fac_draw_actors();
    int32_t n = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const float* c = mdl_instances[i].ic;
      if (rgb && (c[0] != rgb[0] || c[1] != rgb[1] || c[2] != rgb[2])) continue;
      if (material >= 0 && (int32_t)c[3] != material) continue;
      n++;
    }
    return n;
  }
  static int32_t all() { return count(nullptr, -1); }
};

TEST_F(FacActors, AMarkOnACrateGoesWithTheCrate) {
  static const float CONCRETE[3] = {0.36f, 0.35f, 0.33f};
  int32_t box = fac_add_box(42.0f, 44.0f, 0.5f, 0.5f, 1.0f, 1);
  ASSERT_GE(box, 0);
  fac_boxes[box].hp = 45.0f;
  fac_add_mark(42.0f, 0.5f, 43.5f, FAC_MARK_CONCRETE, vec3_make(0.0f, 0.0f, -1.0f));
  ASSERT_EQ(fac_impact_count, 1);
  fac_marks[0].box = (int16_t)box;
  EXPECT_EQ(count(CONCRETE, -1), 1) << "the bullet hole on the crate";
  fac_boxes[box].hp = 0.0f;
  EXPECT_EQ(count(CONCRETE, -1), 0) << "the crate is gone and its mark with it";
  fac_boxes[box].hp = 45.0f;
  fac_marks[0].kind = FAC_MARK_REMOVED;
  EXPECT_EQ(count(CONCRETE, -1), 0) << "a removed mark";
}

TEST_F(FacActors, OnlyAMachineAimingAtThisPlayerShowsItsBeam) {
  int32_t slot = fac_test_machine(2, 40.0f, 48.0f);
  ASSERT_GE(slot, 0);
  fac_target_count = 2;
  fac_target_tag[0] = -1;  // the local player
  fac_target_tag[1] = 1;   // another co-operation player
  fac_enemy_ai[slot].aim = 0.5f;
  struct Case {
    int32_t target;
    float aim;
    int32_t beams;
  } cases[] = {{0, 0.5f, 1}, {1, 0.5f, 0}, {0, 0.0f, 0}};
  for (const Case& c : cases) {
    fac_enemy_ai[slot].target = c.target;
    fac_enemy_ai[slot].aim = c.aim;
    EXPECT_EQ(count(FAC_PALETTE[16], 5), c.beams) << "target " << c.target << " aim " << c.aim;
  }
}

TEST_F(FacActors, WeaponViewGivesWayToTheScopeAndToTheFallenBody) {
  int32_t rifle = fac_test_item(2);
  ASSERT_GE(rifle, 0);
  ASSERT_GE(fac_weapon_zoom(rifle), 3.0f);
  fac_weapon_slot = rifle;
  fac_aim = 0.5f;
  int32_t held = all();
  EXPECT_GT(held, 4) << "the rifle, two forearms and two hands";
  fac_aim = 1.0f;
  EXPECT_EQ(all(), 0) << "scoped at full aim: the head-up display's scope takes over";
  fac_aim = 0.0f;
  fac_state = 2;
  fac_end_time = 0.5f;
  int32_t down = all();
  EXPECT_GT(down, 0) << "the own body lies at the down position";
  // The body stands at the player's place: every instance is near it, none at the eye's height
  // in front of it where the weapon would be.
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    EXPECT_NEAR(mdl_instances[i].r0[3], fac_player_x, 2.0f);
    EXPECT_NEAR(mdl_instances[i].r2[3], fac_player_z, 2.0f);
  }
}

TEST_F(FacActors, ATeamMateTheCameraStandsInIsNotDrawn) {
  int32_t alone = all();
  fac_coop_on = 1;
  fac_own_index = 0;
  FacCoopPlayer& m = fac_coop_players[1];
  std::memset(&m, 0, sizeof m);
  m.present = 1;
  m.health = 100;
  m.unit.kind = 1;
  m.unit.alive = 1;
  m.unit.weapon = 4;
  m.unit.item2 = -1;
  struct Case {
    float dx;
    bool drawn;
  } cases[] = {{0.0f, false}, {0.5f, false}, {0.7f, true}, {3.0f, true}};  // bodies of 0.32 overlap below 0.64
  for (const Case& c : cases) {
    m.unit.pos_x = fac_player_x + c.dx;
    m.unit.pos_z = fac_player_z;
    EXPECT_EQ(all() > alone, c.drawn) << c.dx;
  }
  fac_coop_on = 0;
}

TEST_F(FacActors, BossPlatesGlowWhileIntactAndTurnToStubs) {
  int32_t boss = fac_test_machine(FAC_BOSS_KIND, 40.0f, 50.0f);
  ASSERT_GE(boss, 0);
  fac_boss_slot = boss;
  for (int32_t m = 0; m < FAC_BOSS_PLATES; m++) fac_boss_armour[m] = 10.0f;
  static const float PLATE[3] = {1.0f, 0.12f, 0.05f}, STUB[3] = {0.03f, 0.03f, 0.03f};
  EXPECT_EQ(count(PLATE, 5), 3);
  EXPECT_EQ(count(STUB, 2), 0);
  fac_boss_armour[1] = 0.0f;
  EXPECT_EQ(count(PLATE, 5), 2);
  EXPECT_EQ(count(STUB, 2), 1);
  battle_units[boss].alive = 0;
  EXPECT_EQ(count(PLATE, 5) + count(STUB, 2), 0) << "a dead boss shows no plates";
  fac_boss_slot = -1;
}

}  // namespace
