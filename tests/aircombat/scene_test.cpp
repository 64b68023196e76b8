// The air combat scene without a GL context: what the passes put into the instance stream for
// hand-set match records (pickups by camera distance, smoke and fire by hit points, the far
// ships and clouds left out, the missiles' sizes, the recoil pulse, the model pose put back), and
// the terrain draw against a recording stand-in for OpenGL (terrain alone, or with the ceiling).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "aircombat/scene.h"
#include "app/game_state.h"
#include "app/update.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "render/gl_api.h"
#include "render/model_kit.h"
#include "scene/scene.h"
#include "scene/ship_model.h"

namespace {

// An air match of two ships at the scene centre, nothing in flight, every cloud hidden, and the
// camera high above.
void air_quiet_match() {
  air_combat_active = 1;
  air_ship_count = 2;
  std::memset(air_ships, 0, sizeof air_ships);
  for (int32_t i = 0; i < AIR_SHIPS_MAX; i++) {
    CombatShip* s = &air_ships[i];
    s->x = 110.0f, s->alt = 80.0f, s->z = 110.0f + 40.0f * (float)i;
    s->hp = s->hp_max = 100.0f;
    s->last_hit_time = s->last_damage_time = s->flash_time = -10.0f;
    s->team = i & 1;
    s->type = 3;
  }
  air_scene_offset_x = air_scene_offset_z = 0.0f;
  air_pools_clear();
  air_pickup_count = 0;
  std::memset(air_blast_records, 0, sizeof air_blast_records);
  for (AirCloud& c : air_clouds) c = AirCloud{0.0f, -900.0f, 0.0f, 0.0f};
  cam_eye = vec3_make(110.0f, 400.0f, 110.0f);
  game_time = 100.0f;
  mdl_begin_frame();
}

int32_t air_effect_instances() {
  mdl_begin_frame();
  air_draw_effects();
  return mdl_instance_count;
}

}  // namespace

TEST(AirSceneRules, GunRecoilRisesQuicklyAndFadesBy034Seconds) {
  struct Case {
    float since_shot, pulse;
  } cases[] = {{-0.01f, 0.0f}, {0.0f, 0.0f}, {0.02f, 0.5f},   {0.039f, 0.975f},
               {0.04f, 1.0f},  {0.19f, 0.5f}, {0.33f, 0.0333f}, {0.35f, 0.0f}};
  CombatShip s = {};
  game_time = 50.0f;
  for (const Case& c : cases) {
    s.flash_time = game_time - c.since_shot;
    EXPECT_NEAR(air_gun_recoil(&s), c.pulse, 1e-3f) << c.since_shot << " s after the shot";
  }
}

TEST(AirSceneRules, TeamColourFollowsTheOwnShipsTeam) {
  air_quiet_match();
  air_ship_count = 3;
  air_ships[2].team = air_ships[0].team;
  float r, g, b;
  air_team_colour(2, &r, &g, &b);
  EXPECT_EQ(r, 0.45f);
  EXPECT_EQ(g, 0.95f);
  EXPECT_EQ(b, 0.6f);
  air_team_colour(1, &r, &g, &b);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(g, 0.45f);
  EXPECT_EQ(b, 0.35f);
}

// Smoke from 60 % hit points down, fire once the smoke amount passes 0.3 (below 42 %), and a
// wreck at full strength of both.
TEST(AirSceneRules, SmokeAndFireFollowTheHitPointsLeft) {
  struct Case {
    float hp;
    int32_t dead, smokes;
    float amount, fire;
  } cases[] = {
      {61.0f, 0, 0, 0.0f, 0.0f},  {60.0f, 0, 1, 0.0f, 0.0f},   {43.0f, 0, 1, 0.2833f, 0.0f},
      {40.0f, 0, 1, 0.3333f, 0.0476f}, {10.0f, 0, 1, 0.8333f, 0.7619f}, {0.0f, 1, 1, 1.0f, 1.0f},
  };
  air_quiet_match();
  int32_t sound = air_effect_instances();
  EXPECT_EQ(sound, 0) << "a quiet sky draws nothing in the effect pass";
  int32_t previous = -1;
  for (const Case& c : cases) {
    air_ships[1].hp = c.hp;
    air_ships[1].death_timer = c.dead ? 3.0f : 0.0f;
    float amount = -1.0f;
    EXPECT_EQ(air_ship_smoke(&air_ships[1], &amount), c.smokes) << c.hp;
    EXPECT_NEAR(amount, c.amount, 1e-3f) << c.hp;
    EXPECT_NEAR(air_ship_fire(&air_ships[1], amount), c.fire, 1e-3f) << c.hp;
    int32_t n = air_effect_instances();
    if (!c.smokes) EXPECT_EQ(n, 0) << c.hp;
    else if (c.fire == 0.0f) EXPECT_EQ(n, 9) << "nine smoke puffs and no flame at " << c.hp;
    else EXPECT_GT(n, 9) << "flames at " << c.hp;
    EXPECT_GE(n, previous) << "less damage never draws more";
    previous = n;
  }
  // The wreck burns all three fires: far away only every third flame of each is drawn.
  cam_eye = vec3_make(110.0f, 100.0f, 150.0f);
  int32_t near = air_effect_instances();
  cam_eye = vec3_make(110.0f, 100.0f, 400.0f);
  int32_t far = air_effect_instances();
  EXPECT_EQ(near - 9, 3 * 14 * 2);
  EXPECT_EQ(far - 9, 3 * 5 * 2);
}

TEST(AirSceneRules, FaintSmokeAtSixtyPercentIsDarkAndThin) {
  air_quiet_match();
  air_ships[1].hp = 60.0f;
  ASSERT_EQ(air_effect_instances(), 9);
  for (int32_t i = 0; i < 9; i++) {
    const Instance& in = mdl_instances[i];
    EXPECT_LE(in.ie[2], 0.45f) << "opacity";
    EXPECT_NEAR(in.ic[0], 0.16f, 1e-5f) << "darkness of faint smoke";
  }
}

TEST(AirSceneRules, PickupsAreDrawnOnlyBetween24And420UnitsFromTheEye) {
  struct Case {
    float eye_distance;
    int32_t kind;
    int32_t drawn;
  } cases[] = {{10.0f, 1, 0}, {23.9f, 1, 0}, {24.1f, 2, 1}, {200.0f, 3, 1}, {419.0f, 4, 1}, {421.0f, 1, 0}, {100.0f, 0, 0}};
  for (const Case& c : cases) {
    air_quiet_match();
    air_pickup_count = 1;
    air_pickups[0] = AirPickup{200.0f, 50.0f, 300.0f, 0.0f, c.kind};
    // The distance is measured to the point 8 units above the pickup.
    cam_eye = vec3_make(200.0f + c.eye_distance, 58.0f, 300.0f);
    mdl_begin_frame();
    air_draw_pickups();
    EXPECT_EQ(mdl_instance_count > 0, c.drawn == 1) << c.eye_distance << " kind " << c.kind;
    if (!c.drawn) continue;
    // The balloon: the kind's colour squared times 0.8, material 11.
    static const float k_kind[5][3] = {{0, 0, 0}, {0.3f, 1.0f, 0.45f}, {1.0f, 0.42f, 0.2f}, {0.6f, 0.6f, 1.0f}, {1.0f, 0.85f, 0.25f}};
    int32_t balloons = 0;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const Instance& in = mdl_instances[i];
      if (in.ic[3] != 11.0f) continue;
      balloons++;
      for (int32_t k = 0; k < 3; k++) EXPECT_NEAR(in.ic[k], 0.8f * k_kind[c.kind][k] * k_kind[c.kind][k], 1e-5f);
      EXPECT_NEAR(in.ih[1], 2.7f, 1e-4f);
    }
    EXPECT_EQ(balloons, 1);
  }
}

TEST(AirSceneRules, FarShipsAndCloudsAreLeftOut) {
  air_quiet_match();
  air_draw_ships();
  int32_t two = mdl_instance_count;
  // The other ship 901 units out is not drawn; the own ship always is, wherever it is.
  air_ships[1].x = 110.0f + 901.0f;
  mdl_begin_frame();
  air_draw_ships();
  int32_t one = mdl_instance_count;
  EXPECT_GT(one, 0);
  EXPECT_LT(one, two);
  air_ships[1].x = 110.0f + 850.0f;
  mdl_begin_frame();
  air_draw_ships();
  EXPECT_EQ(mdl_instance_count, two);

  // A cloud is six puffs of two ellipsoids; beyond 560 units it is skipped. Around the camera
  // its puffs thin out to almost nothing.
  air_clouds[0] = AirCloud{110.0f + 559.0f, 120.0f, 110.0f, 30.0f};
  EXPECT_EQ(air_effect_instances(), 12);
  air_clouds[0].x = 110.0f + 561.0f;
  EXPECT_EQ(air_effect_instances(), 0);
  air_clouds[0] = AirCloud{110.0f, 120.0f, 110.0f, 30.0f};
  cam_eye = vec3_make(110.0f, 120.0f, 110.0f);
  ASSERT_EQ(air_effect_instances(), 12);
  EXPECT_NEAR(mdl_instances[0].ie[2], 0.5f * 0.04f, 1e-6f);
  EXPECT_NEAR(mdl_instances[0].ih[0], 0.75f * 30.0f, 1e-4f);
}

TEST(AirSceneRules, ShipDrawPutsTheModelPoseBack) {
  air_quiet_match();
  float pose[7] = {1.0f, 2.0f, 3.0f, 0.4f, 0.1f, 0.2f, 0.0f};
  std::memcpy(cam_craft_pose, pose, sizeof pose);
  ship_draw_scale = 1.0f;
  ship_draw_type = -1;
  air_ships[1].flash_time = game_time - 0.04f;  // full recoil
  air_ships[1].boost_glow = 1.0f;
  air_draw_ship(&air_ships[1], 1);
  EXPECT_EQ(std::memcmp(cam_craft_pose, pose, sizeof pose), 0);
  EXPECT_EQ(ship_draw_scale, 1.0f);
  EXPECT_EQ(ship_draw_type, -1);
  EXPECT_EQ(ship_gun_recoil, 0.0f) << "the one-shot inputs are used up";
  EXPECT_EQ(ship_boost_glow, 0.0f);
  // The armour's shimmer: 14 glowing boxes for a quarter second after a hit, none once the armour
  // is gone.
  int32_t plain = mdl_instance_count;
  air_ships[1].armour = 5.0f;
  air_ships[1].last_hit_time = game_time - 0.1f;
  mdl_begin_frame();
  air_draw_ship(&air_ships[1], 1);
  EXPECT_EQ(mdl_instance_count, plain + 14);
  air_ships[1].armour = 0.0f;
  mdl_begin_frame();
  air_draw_ship(&air_ships[1], 1);
  EXPECT_EQ(mdl_instance_count, plain);
}

TEST(AirSceneRules, MissileSizesFollowTheirKind) {
  struct Case {
    int32_t kind;
    float body, nose_w;
  } cases[] = {{AIR_SHOT_HEAVY_MISSILE, 0.448f, 0.288f},
               {AIR_SHOT_UNGUIDED, 0.224f, 0.144f},
               {AIR_SHOT_ROCKET, 0.28f, 0.18f},
               {AIR_SHOT_MISSILE, 0.28f, 0.18f}};
  for (const Case& c : cases) {
    air_quiet_match();
    air_ship_count = 0;
    air_projectiles[0].active = 1;
    air_projectiles[0].kind = c.kind;
    air_projectiles[0].pos = vec3_make(50.0f, 60.0f, 70.0f);
    air_projectiles[0].dir = vec3_make(0.0f, 0.0f, 1.0f);
    mdl_begin_frame();
    air_draw_ships();
    ASSERT_EQ(mdl_instance_count, 3) << "body, nose and exhaust glow";
    EXPECT_NEAR(mdl_instances[0].ih[0], c.body, 1e-6f);
    EXPECT_NEAR(mdl_instances[1].ih[0], c.nose_w, 1e-6f);
    EXPECT_EQ(mdl_instances[1].ic[0], 0.6f);
  }
}

// The scene builder runs the object pass, closes the opaque ranges, then adds the effect pass
// into the blended range: nothing translucent is drawn as opaque, and the smoke is blended.
TEST(AirSceneRules, EffectsGoIntoTheBlendedRangeAfterTheObjects) {
  air_quiet_match();
  game_state = FAC;
  air_ships[1].hp = 20.0f;
  air_clouds[0] = AirCloud{150.0f, 120.0f, 110.0f, 30.0f};
  scene_build();
  ASSERT_GT(mdl_mark_depth_blend, 0);
  EXPECT_EQ(mdl_mark_overlay, mdl_mark_depth_blend);
  // The cloud, the smoke, and at 20 % hit points two fires seen from afar (every third flame).
  EXPECT_EQ(mdl_instance_count - mdl_mark_depth_blend, 12 + 9 + 2 * 5 * 2);
  for (int32_t i = 0; i < mdl_mark_depth_blend; i++) EXPECT_EQ(mdl_instances[i].ie[2], 1.0f) << "instance " << i;
  game_state = WORLD;
}

// ---- the terrain draw against recorded GL calls ----

namespace {

struct AirTerrainDraws {
  std::vector<GLsizei> counts;
  std::vector<Instance> instances;  // the instance each draw used
  Instance last{};                  // the last instance uploaded
  int32_t enabled = 0;
};
AirTerrainDraws air_gl_rec;

intptr_t air_gl_nothing() { return 0; }
const GLubyte* air_gl_version(GLenum) { return (const GLubyte*)"3.3 (Compatibility Profile) recording"; }
void air_gl_names(GLsizei n, GLuint* out) {
  static GLuint next = 1;
  for (GLsizei i = 0; out && i < n; i++) out[i] = next++;
}
void* air_gl_loader(const char* name) {
  if (std::strcmp(name, "glGetString") == 0) return (void*)&air_gl_version;
  if (std::strncmp(name, "glGen", 5) == 0 && std::strcmp(name, "glGenerateMipmap") != 0) return (void*)&air_gl_names;
  return (void*)&air_gl_nothing;
}
void air_gl_draw(GLenum, GLsizei count, GLenum, const void*, GLsizei) {
  air_gl_rec.counts.push_back(count);
  air_gl_rec.instances.push_back(air_gl_rec.last);
}
void air_gl_buffer_data(GLenum, GLsizeiptr size, const void* data, GLenum) {
  if (size == (GLsizeiptr)sizeof(Instance) && data) std::memcpy(&air_gl_rec.last, data, sizeof(Instance));
}
void air_gl_enable_attrib(GLuint) { air_gl_rec.enabled++; }
void air_gl_disable_attrib(GLuint) { air_gl_rec.enabled--; }

std::vector<GLsizei> air_terrain_draws(int32_t caves, int32_t ceiling_indices) {
  air_gl_rec = AirTerrainDraws{};
  air_caves_on = caves;
  air_ceiling_index_count = ceiling_indices;
  air_ceiling_vertex_count = ceiling_indices > 0 ? 3 : 0;
  air_arena_serial++;
  air_draw_terrain();
  EXPECT_EQ(air_gl_rec.enabled, 0) << "every attribute is switched off again";
  return air_gl_rec.counts;
}

}  // namespace

TEST(AirSceneTerrain, CeilingIsDrawnOnlyWithCavesAndIndicesLikeTheGround) {
  gfx_test_set_proc_loader(air_gl_loader);
  ASSERT_EQ(gfx_load_gl(), 1);
  gfx_test_set_proc_loader(nullptr);
  gfx_gl.DrawElementsInstanced = air_gl_draw;
  gfx_gl.BufferData = air_gl_buffer_data;
  gfx_gl.EnableVertexAttribArray = air_gl_enable_attrib;
  gfx_gl.DisableVertexAttribArray = air_gl_disable_attrib;
  air_quiet_match();
  air_arena_serial = 0;
  air_draw_terrain();
  EXPECT_TRUE(air_gl_rec.counts.empty()) << "no arena built: nothing to draw";
  EXPECT_EQ(air_terrain_draws(0, 0), std::vector<GLsizei>{AIR_TERRAIN_INDICES});
  EXPECT_EQ(air_terrain_draws(0, 600), std::vector<GLsizei>{AIR_TERRAIN_INDICES});
  EXPECT_EQ(air_terrain_draws(1, 0), std::vector<GLsizei>{AIR_TERRAIN_INDICES});
  EXPECT_EQ(air_terrain_draws(1, 600), (std::vector<GLsizei>{AIR_TERRAIN_INDICES, 600}));
  // The ceiling is drawn the same way as the ground: the same rock colour, material 32.
  for (const Instance& in : air_gl_rec.instances) {
    EXPECT_FLOAT_EQ(in.ic[0], 0.3f);
    EXPECT_FLOAT_EQ(in.ic[1], 0.28f);
    EXPECT_FLOAT_EQ(in.ic[2], 0.26f);
    EXPECT_FLOAT_EQ(in.ic[3], 32.0f);
  }
  air_combat_active = 0;
  EXPECT_TRUE(air_terrain_draws(1, 600).empty());
}
