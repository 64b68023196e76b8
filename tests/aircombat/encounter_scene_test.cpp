// The air encounter on the world map: the volley timing, where the two ships fly and how they are
// posed, and what the volleys draw, all from a record set up byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/update.h"
#include "core/math.h"
#include "net/handlers.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/effects.h"
#include "scene/ship_model.h"
#include "world/scene/airships.h"
#include "world/server_lists.h"
#include "world/ship.h"

namespace {

constexpr uint32_t ENEMY = 0xF0000042u;

class AirEncounterScene : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(air_enc, 0, sizeof air_enc);
    std::memset(world_ships, 0, sizeof world_ships);
    std::memset(world_ship_motion, 0, sizeof world_ship_motion);
    std::memset(ship_enc_slots, 0, sizeof ship_enc_slots);
    ship_cell_x = 100, ship_cell_y = 200;
    ship_offset_x = ship_offset_y = 0.0f;
    world_ship_count = 0;
    air_enc_active = 1;
    air_enc_id = ENEMY;
    game_time = 50.0f;
    air_enc_start_time = 50.0f;
    air_enc_volley_time = -100.0f;
    air_enc_result_time = 0.0f;
    air_enc_sink_time = -100.0f;
    air_enc_pulse = 0.0f;
    air_enc_rumble_time = 0.0f;
    fx_shot_flashes_off = 0;
    set_u16(8, 100), set_u16(10, 100), set_u16(16, 100), set_u16(18, 100);
    std::memset(cam_craft_pose, 0, 7 * sizeof(float));
    ship_enc_slot = -1;
  }
  void TearDown() override {
    air_enc_active = 0;
    air_enc_id = 0;
    world_ship_count = 0;
    ship_enc_slot = -1;
    mdl_begin_frame();
  }
  static void set_u16(int at, int v) {
    air_enc[at] = (uint8_t)v;
    air_enc[at + 1] = (uint8_t)(v >> 8);
  }
  // The enemy listed dx, dy cells from the own airship.
  static void list_enemy(int32_t dx, int32_t dy) {
    uint8_t* s = world_ships[0];
    uint32_t id = ENEMY;
    int32_t x = ship_cell_x + dx, y = ship_cell_y + dy;
    std::memcpy(s, &id, 4);
    std::memcpy(s + 4, &x, 4);
    std::memcpy(s + 8, &y, 4);
    world_ship_count = 1;
  }
  // Both slots as the airship model leaves them: a hull frame at the ship's place, the gun's
  // frame one unit to the hull's left.
  static void model_drew(float ox, float oz, float ex, float ez) {
    float at[2][2] = {{ox, oz}, {ex, ez}};
    for (int i = 0; i < 2; i++) {
      ShipEncSlot& s = ship_enc_slots[i];
      Mat34 m{};
      m.x_axis = vec3_make(0.2f, 0.0f, 0.0f);
      m.y_axis = vec3_make(0.0f, 0.2f, 0.0f);
      m.z_axis = vec3_make(0.0f, 0.0f, 0.2f);
      m.translation = vec3_make(at[i][0], 2.5f, at[i][1]);
      s.mount = m;
      s.muzzle = m;
      s.muzzle.translation.x -= 0.3f;
      s.drawn = 1;
      s.type = 0;
    }
  }
  // The highest instance drawn since the mark, and how many.
  static float top_since(int32_t mark, int32_t* count) {
    float top = -1000.0f;
    for (int32_t i = mark; i < mdl_instance_count; i++) top = std::max(top, mdl_instances[i].r1[3]);
    *count = mdl_instance_count - mark;
    return top;
  }
};

}  // namespace

TEST(AirEncounterVolleys, GunsIntervalsAndPulse) {
  std::memset(air_enc, 0, sizeof air_enc);
  // Classes 1 and 4 carry the light cannon (factor below 1); strength 2 or more is the big volley.
  struct Case {
    int cls, strength, guns;
    float interval;
  } cases[] = {{0, 0, 3, 0.15f},  {0, 1, 3, 0.15f},  {0, 2, 6, 0.08f},  {6, 5, 6, 0.08f},  {3, 0, 3, 0.15f},
               {1, 0, 8, 0.045f}, {1, 2, 12, 0.045f}, {4, 1, 8, 0.045f}, {11, 3, 12, 0.045f}};
  for (const Case& c : cases) {
    air_enc[23] = (uint8_t)c.cls;
    air_enc[65] = (uint8_t)c.strength;
    EXPECT_EQ(air_enc_volley_guns(1), c.guns) << c.cls << " " << c.strength;
    EXPECT_FLOAT_EQ(air_enc_volley_interval(c.guns), c.interval);
  }
  EXPECT_EQ(air_enc_volley_guns(2), 0);
  EXPECT_FLOAT_EQ(air_enc_volley_interval(4), 0.08f);

  // Three guns 0.15 s apart: each shot flashes to 1 and fades over 0.12 s.
  struct Pulse {
    float t, pulse;
  } pulses[] = {{-0.01f, 0.0f}, {0.0f, 1.0f}, {0.06f, 0.5f}, {0.13f, 0.0f}, {0.15f, 1.0f},
                {0.30f, 1.0f},  {0.36f, 0.5f}, {0.42f, 0.0f}, {0.43f, 0.0f}, {5.0f, 0.0f}};
  for (const Pulse& p : pulses) EXPECT_NEAR(air_enc_volley_pulse(p.t, 3), p.pulse, 0.001f) << p.t;
  EXPECT_EQ(air_enc_volley_pulse(0.0f, 0), 0.0f);
  EXPECT_NEAR(air_enc_volley_pulse(11.0f * 0.045f + 0.03f, 12), 0.75f, 0.001f) << "the twelfth shot";
}

TEST_F(AirEncounterScene, AnEnemyNotListedShowsNothing) {
  air_enc[6] = air_enc[7] = 1;
  air_enc_volley_time = 50.0f;
  float x = 0.0f, z = 0.0f, h = 0.0f;
  EXPECT_EQ(air_enc_ship_xz(0, &x, &z, &h), 0);
  EXPECT_EQ(air_enc_ship_xz(1, &x, &z, &h), 0);
  cam_craft_pose[SHIP_POSE_X] = 3.0f;
  for (uint32_t id : {0u, ENEMY}) {
    air_enc_ship_pose(id);
    EXPECT_EQ(cam_craft_pose[SHIP_POSE_X], 3.0f) << "the map pose stays";
    EXPECT_EQ(cam_craft_pose[SHIP_POSE_ROLL], 0.0f);
    EXPECT_EQ(ship_enc_slot, -1);
  }
  mdl_begin_frame();
  air_enc_draw_effects();
  air_enc_draw_volleys();
  EXPECT_EQ(air_enc_effects_on, 0);
  EXPECT_EQ(mdl_instance_count, 0);
  CamAirEncounter view;
  ASSERT_EQ(air_enc_camera_view(&view), 1);
  EXPECT_EQ(view.shows_fire, 0);
  EXPECT_EQ(air_enc_enemy_big(), 0);
}

TEST_F(AirEncounterScene, ShipsGlideOntoTheCircleAndCircle) {
  list_enemy(2, 0);  // the enemy's map place is 3 units east: (14, 11), the midpoint (12.5, 11)
  float x, z, h;
  ASSERT_EQ(air_enc_ship_xz(0, &x, &z, &h), 1);
  EXPECT_NEAR(x, 11.0f, 1e-4f);
  EXPECT_NEAR(z, 11.0f, 1e-4f);
  ASSERT_EQ(air_enc_ship_xz(1, &x, &z, &h), 1);
  EXPECT_NEAR(x, 14.0f, 1e-4f) << "each starts from its map place";

  game_time = 50.75f;  // half-way: between the map place and the circle
  ASSERT_EQ(air_enc_ship_xz(0, &x, &z, &h), 1);
  float b = 0.75f * 0.55f;
  EXPECT_NEAR(x, 11.0f + 0.5f * (12.5f + 1.25f * math_cos(b) - 11.0f), 1e-3f);
  EXPECT_NEAR(z, 11.0f + 0.5f * 1.25f * math_sin(b), 1e-3f);

  game_time = 52.0f;  // on the circle, the enemy opposite the own ship
  b = 2.0f * 0.55f;
  float ox, oz, ex, ez, oh, eh;
  ASSERT_EQ(air_enc_ship_xz(0, &ox, &oz, &oh), 1);
  ASSERT_EQ(air_enc_ship_xz(1, &ex, &ez, &eh), 1);
  EXPECT_NEAR(ox, 12.5f + 1.25f * math_cos(b), 1e-3f);
  EXPECT_NEAR(0.5f * (ox + ex), 12.5f, 1e-3f);
  EXPECT_NEAR(0.5f * (oz + ez), 11.0f, 1e-3f);
  EXPECT_NEAR(oh, -b, 1e-4f);
  EXPECT_NEAR(eh, -3.14159f - b, 1e-4f);

  // Action 4 widens the circle; a retreat drifts away from the other ship, at most 5 units.
  air_enc[6] = 4;
  ASSERT_EQ(air_enc_ship_xz(0, &ox, &oz, nullptr), 1);
  EXPECT_NEAR(ox, 12.5f + 1.65f * math_cos(b), 1e-3f);
  air_enc[6] = 0;
  air_enc[73] = 2;
  air_enc[70] = 100;
  ASSERT_EQ(air_enc_ship_xz(1, &ex, &ez, nullptr), 1);
  EXPECT_NEAR(ex, 12.5f + 1.25f * math_cos(b + 3.14159f) + 1.5f, 1e-3f);
  air_enc[70] = 255;
  ASSERT_EQ(air_enc_ship_xz(1, &ex, &ez, nullptr), 1);
  EXPECT_NEAR(ex, 12.5f + 1.25f * math_cos(b + 3.14159f) + 3.825f, 1e-3f);
  ASSERT_EQ(air_enc_ship_xz(0, &ox, &oz, nullptr), 1);
  EXPECT_NEAR(ox, 12.5f + 1.25f * math_cos(b), 1e-3f) << "only the side that retreats drifts";
}

TEST_F(AirEncounterScene, PoseDamageVolleyAndTheLoserSinking) {
  list_enemy(0, 2);
  game_time = 60.0f;
  set_u16(8, 25);  // own 25 of 100
  air_enc[6] = 1;  // own volley, three guns, fired just now
  air_enc_volley_time = 60.0f;
  cam_craft_pose[SHIP_POSE_Y] = 2.5f;
  air_enc_ship_pose(0);
  EXPECT_EQ(ship_enc_slot, 0);
  EXPECT_FLOAT_EQ(ship_enc_slots[0].damage, 0.75f);
  EXPECT_FLOAT_EQ(ship_enc_slots[0].recoil, 1.0f) << "the first shot's flash";
  EXPECT_NEAR(cam_craft_pose[SHIP_POSE_PITCH], 0.1f, 1e-5f);
  EXPECT_NEAR(cam_craft_pose[SHIP_POSE_ROLL], 0.25f - 0.14f, 1e-5f);

  // Other ids, or no encounter shown, leave the model's marker off.
  air_enc_ship_pose(1234);
  EXPECT_EQ(ship_enc_slot, -1);
  air_enc_active = 0;
  air_enc_ship_pose(0);
  EXPECT_EQ(ship_enc_slot, -1);
  air_enc_active = 1;

  // The enemy lost: fully wrecked, and after 2.6 s it has gone down 2.35.
  air_enc[4] = 1;
  air_enc_result_time = 60.0f;
  game_time = 65.0f;
  std::memset(cam_craft_pose, 0, 7 * sizeof(float));
  cam_craft_pose[SHIP_POSE_Y] = 2.5f;
  air_enc_ship_pose(ENEMY);
  EXPECT_EQ(ship_enc_slot, 1);
  EXPECT_FLOAT_EQ(ship_enc_slots[1].damage, 1.0f);
  EXPECT_NEAR(cam_craft_pose[SHIP_POSE_Y], 2.5f - 2.35f, 1e-5f);
  EXPECT_NEAR(cam_craft_pose[SHIP_POSE_ROLL], 0.25f + 0.9f, 1e-5f);
  EXPECT_NEAR(cam_craft_pose[SHIP_POSE_PITCH], 0.35f, 1e-5f);
  std::memset(cam_craft_pose, 0, 7 * sizeof(float));
  air_enc_ship_pose(0);
  EXPECT_FLOAT_EQ(ship_enc_slots[0].damage, 0.75f) << "the winner keeps its damage";
  EXPECT_EQ(cam_craft_pose[SHIP_POSE_Y], 0.0f);
}

TEST_F(AirEncounterScene, VolleysMissHighAndFlashesCanBeSwitchedOff) {
  list_enemy(2, 0);
  game_time = 60.0f;
  air_enc_start_time = 50.0f;
  air_enc[6] = 1;       // own volley of three guns
  set_u16(24, 30);      // that did damage
  mdl_begin_frame();
  air_enc_volley_time = 60.0f;
  air_enc_draw_effects();
  ASSERT_EQ(air_enc_effects_on, 1);
  float ox, oz, ex, ez;
  air_enc_ship_xz(0, &ox, &oz, nullptr);
  air_enc_ship_xz(1, &ex, &ez, nullptr);
  model_drew(ox, oz, ex, ez);
  // The aim point on the enemy's hull is 2.5 + 0.2 * 0.48 high; the shell's head reaches it at
  // 0.3 s, the explosion follows.
  float aim = 2.5f + 0.2f * 0.48f;
  struct Case {
    int missed;
    float top_min, top_max;
  } cases[] = {
      {0, aim - 0.1f, aim + 0.15f},  // the first shell just short of the hull
      {1, aim + 0.5f, aim + 0.8f},   // a miss aims 0.65 higher
  };
  for (const Case& c : cases) {
    air_enc[28] = (uint8_t)c.missed;
    game_time = 60.29f;
    int32_t mark = mdl_instance_count;
    air_enc_draw_volleys();
    int32_t n;
    float top = top_since(mark, &n);
    EXPECT_GT(n, 0);
    EXPECT_GT(top, c.top_min) << c.missed;
    EXPECT_LT(top, c.top_max) << c.missed;
  }

  // At 0.45 s the first shell has struck: a hit explodes there, a miss does not.
  game_time = 60.45f;
  air_enc[28] = 0;
  int32_t mark = mdl_instance_count, hit, miss;
  air_enc_draw_volleys();
  top_since(mark, &hit);
  air_enc[28] = 1;
  mark = mdl_instance_count;
  air_enc_draw_volleys();
  top_since(mark, &miss);
  EXPECT_GT(hit, miss + 8) << "the explosion's fireball and debris";

  // Shot flashes off: the muzzle flash (two balls and eight spikes) goes; the shell stays.
  air_enc[28] = 0;
  game_time = 60.02f;
  mark = mdl_instance_count;
  air_enc_draw_volleys();
  int32_t with, without;
  top_since(mark, &with);
  fx_shot_flashes_off = 1;
  mark = mdl_instance_count;
  air_enc_draw_volleys();
  top_since(mark, &without);
  fx_shot_flashes_off = 0;
  EXPECT_EQ(with - without, 10);
  EXPECT_GT(without, 0);

  // Not drawn by the model this frame: no volley from it.
  ship_enc_slots[1].drawn = 0;
  mark = mdl_instance_count;
  air_enc_draw_volleys();
  EXPECT_EQ(mdl_instance_count, mark) << "no target to aim at, and the own ship is unhurt";
}

// A wrecked hull (v = 1) trails ten puffs astern, each (0.48 p + 0.19) (v + 0.6) across at its
// phase p: the largest, near the end of its drift, is about a unit.
TEST_F(AirEncounterScene, AHurtShipTrailsSmokeAsLargeAsItsDamage) {
  list_enemy(2, 0);
  game_time = 61.3f;
  air_enc_draw_effects();
  ASSERT_EQ(air_enc_effects_on, 1);
  float ox, oz, ex, ez;
  air_enc_ship_xz(0, &ox, &oz, nullptr);
  air_enc_ship_xz(1, &ex, &ez, nullptr);
  model_drew(ox, oz, ex, ez);
  ship_enc_slots[0].damage = 1.0f;
  ship_enc_slots[1].damage = 0.0f;
  int32_t mark = mdl_instance_count;
  air_enc_draw_volleys();
  float biggest = 0.0f;
  for (int32_t i = mark; i < mdl_instance_count; i++) biggest = std::max(biggest, mdl_instances[i].ih[0]);
  float want = 0.0f;
  for (int32_t k = 0; k < 10; k++) {
    float q = 0.1f * (float)k + 0.5f * game_time;
    float p = q - (float)(int32_t)q;
    want = std::max(want, (0.48f * p + 0.19f) * 1.6f);
  }
  EXPECT_NEAR(biggest, want, 2e-3f);
  EXPECT_GT(biggest, 0.9f);
}

TEST_F(AirEncounterScene, CameraAndLightsReadTheVolley) {
  list_enemy(2, 0);
  world_ships[0][70] = 1;
  EXPECT_EQ(air_enc_enemy_big(), 1) << "a listed ship of no player with the big kind byte";
  air_enc_id = 0x00001234u;
  uint32_t player = air_enc_id;
  std::memcpy(world_ships[0], &player, 4);
  EXPECT_EQ(air_enc_enemy_big(), 0) << "a player's airship is never the big kind";
  air_enc_id = ENEMY;
  std::memcpy(world_ships[0], &air_enc_id, 4);

  air_enc[7] = 1;  // the enemy fires and hits
  air_enc[4] = 2;  // and sinks the own ship
  air_enc_volley_time = 50.0f;
  air_enc_result_time = 51.0f;
  mdl_begin_frame();
  air_enc_draw_effects();
  CamAirEncounter view;
  ASSERT_EQ(air_enc_camera_view(&view), 1);
  EXPECT_EQ(view.shows_fire, 1);
  EXPECT_EQ(view.own_guns, 0) << "the own side did not fire";
  EXPECT_EQ(view.ship_fires[1], 1);
  EXPECT_EQ(view.ship_guns[1], 3);
  EXPECT_EQ(view.hit_state, 2);
  EXPECT_EQ(view.hit_ship, 0);
  EXPECT_FLOAT_EQ(view.hit_time, 51.0f);

  float engine;
  Mat34 m;
  EXPECT_EQ(air_enc_ship_engine(1, &engine, &m), 0) << "not drawn this frame";
  model_drew(11.0f, 11.0f, 14.0f, 11.0f);
  ship_enc_slots[1].recoil = 0.6f;
  ASSERT_EQ(air_enc_ship_engine(1, &engine, &m), 1);
  EXPECT_FLOAT_EQ(engine, 0.6f);
  EXPECT_FLOAT_EQ(m.translation.x, 14.0f);
  EXPECT_EQ(air_enc_ship_engine(2, &engine, &m), 0);
}

TEST_F(AirEncounterScene, TheEnemysWingmenFlyInFormationFromTheGroupList) {
  list_enemy(2, 0);
  game_time = 60.0f;
  // The server's group list (73): the own airship (bit 3), the enemy, two wingmen, one gone.
  struct Entry {
    uint32_t id;
    uint8_t present, flags;
  } entries[] = {{0x5150, 1, 8}, {ENEMY, 1, 16}, {0x2001, 1, 0}, {0x2002, 0, 0}};
  uint8_t m[4 + 10 * 4] = {44, 0, 73, 4};
  for (int i = 0; i < 4; i++) {
    uint8_t* e = m + 4 + 10 * i;
    std::memcpy(e, &entries[i].id, 4);
    e[4] = 100, e[6] = 100;
    e[8] = entries[i].present, e[9] = entries[i].flags;
  }
  net_on_social_message(m, (int32_t)sizeof m);
  ASSERT_EQ(air_enc_participant_count, 4);
  float cx, cz, h, yaw, x, z;
  ASSERT_EQ(air_enc_ship_xz(1, &cx, &cz, &h), 1);
  ASSERT_EQ(world_enc_wingman_pos(0x2001, &yaw, &x, &z), 1);
  // The first place of the formation, (-0.75, -0.35) turned by the enemy's heading.
  EXPECT_NEAR(x, cx - 0.75f * math_cos(h) + 0.35f * math_sin(h), 1e-4f);
  EXPECT_NEAR(z, cz - 0.75f * math_sin(h) - 0.35f * math_cos(h), 1e-4f);
  EXPECT_FLOAT_EQ(yaw, h);
  EXPECT_EQ(world_enc_wingman_pos(ENEMY, &yaw, &x, &z), 0) << "the enemy leads, it is not its own wingman";
  EXPECT_EQ(world_enc_wingman_pos(0x2002, &yaw, &x, &z), 0) << "gone from the fight";
  EXPECT_EQ(world_enc_wingman_pos(0x5150, &yaw, &x, &z), 0) << "the own airship";
  air_enc_list_count = 0;
  air_enc_participant_count = 0;
}
