// The effects around the own airship: instance counts and bounding boxes of each at fixed times
// (the boosted trail, the shell in flight and its hit, the bombing run falling, exploding and
// smoking, the wreck, crates and lightning of the world events, the pickup's sparkles, the
// dock), and their timing: the shell hits as the timer passes 0.8 s, the last bomb falls 1.54 s
// into the run, a pickup shows for 1.4 s and only near the airship, a storm call draws nothing
// unless a call was accepted, and a still airship's trail has no size.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/encounters.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "world/scene/airships.h"
#include "world/scene/world_reads.h"
#include "world/update.h"
#include "world_scene_places.h"

namespace {

class ShipEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    world_scene_test_world();
    game_time = 10.0f;
    ship_cell_x = ship_cell_y = 3;
    ship_heading = 0.6f;
    cam_craft_pose[SHIP_POSE_Y] = 2.5f;
    world_ambush_timer = 0.0f;
    world_bombardment = WorldBombardment{};
    world_event_prompt = WorldEventPrompt{};
    world_pickup_burst = WorldPickupBurst{-1000.0f, 0, 0, 0};
    world_substate = 0;
  }
};

void set_shell(float v) { world_ambush_timer = v; }
void set_bombs(float elapsed) { world_bombardment = WorldBombardment{1, 0, 5, 4, 2.6f - elapsed}; }

std::string shell_at(float v) {
  set_shell(v);
  return world_scene_test_emitted([] { world_draw_incoming_shell(); });
}

std::string bombs_at(float elapsed) {
  set_bombs(elapsed);
  return world_scene_test_emitted([] { world_draw_bombing(); });
}

int32_t count_if(bool (*test)(const Instance&)) {
  int32_t n = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) n += test(mdl_instances[i]) ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(ShipEffects, EachEffectAsLaidOut) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    const char* expected;
  } cases[] = {
      {"trail", [] { ship_draw_trail(0.4f); }, "40 [9.194 2.254 8.880]..[11.758 2.890 11.783]"},
      {"shell flying", [] { set_shell(1.5f), world_draw_incoming_shell(); }, "30 [9.205 0.037 11.276]..[10.626 2.263 11.463]"},
      {"shell hit", [] { set_shell(0.5f), world_draw_incoming_shell(); }, "50 [8.981 2.170 10.137]..[11.931 3.308 11.893]"},
      {"bombs falling", [] { set_bombs(0.4f), world_draw_bombing(); }, "6 [11.970 1.034 11.387]..[13.272 2.237 12.414]"},
      {"bombs exploding", [] { set_bombs(1.2f), world_draw_bombing(); }, "30 [11.405 -0.006 11.148]..[14.538 2.405 13.186]"},
      {"craters smoking", [] {
         world_bombardment = WorldBombardment{1, 1, 5, 4, 0.0f};
         world_target_x = 5, world_target_y = 4, world_substate = 1;
         world_draw_bombing();
       }, "40 [13.478 0.184 11.987]..[14.506 1.344 13.024]"},
      {"wreck", [] {
         world_event_prompt.active = 1, world_event_prompt.kind = 1;
         world_event_prompt.x = 6, world_event_prompt.y = 1;
         world_draw_event_object();
       }, "17 [15.136 0.000 7.849]..[15.870 2.216 8.151]"},
      {"crates", [] {
         world_event_prompt.active = 1, world_event_prompt.kind = 4;
         world_draw_event_object();
       }, "3 [10.600 -0.007 10.800]..[11.400 0.207 11.250]"},
      {"lightning", [] {
         world_event_prompt.active = 1, world_event_prompt.kind = 3, world_event_prompt.flash_end = 10.3f;
         world_draw_event_object();
       }, "1 [12.833 -0.200 13.694]..[12.893 2.700 13.754]"},
      {"pickup", [] {
         world_pickup_burst = WorldPickupBurst{9.5f, 4, 5, 2};
         world_draw_pickup_burst(2.5f);
       }, "19 [10.697 0.210 10.666]..[12.614 2.513 14.204]"},
      {"dock", [] { ship_draw_dock(11.0f, 0.32f, 11.0f, 0.6f); }, "2 [10.368 0.160 10.436]..[11.632 0.560 11.564]"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string got = world_scene_test_emitted([&] {
      c.draw();
      // The effects leave the kit as they found it.
      EXPECT_EQ(mdl_glow, 0.0f) << c.name;
      EXPECT_EQ(mdl_alpha, 1.0f) << c.name;
    });
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(ShipEffects, TheShellHitsAsTheTimerPassesPointEight) {
  EXPECT_EQ(shell_at(0.0f), "0");
  EXPECT_EQ(shell_at(5.0f), "0") << "a wait of 5 s inside a point of interest is no shot";
  // Just before 0.8 the shell is still flying and nothing burns; just after, no shell.
  auto shells = [](const Instance& in) { return in.ic[0] == 0.42f; };       // the steel body
  auto fireballs = [](const Instance& in) { return in.ie[0] >= 9.9f; };     // the hit glows 10
  shell_at(0.801f);
  EXPECT_EQ(count_if(shells), 1);
  EXPECT_EQ(count_if(fireballs), 0);
  shell_at(0.799f);
  EXPECT_EQ(count_if(shells), 0);
  EXPECT_EQ(count_if(fireballs), 1);
  // The arc ends at the airship.
  Vec3 end = world_shell_arc(1.0f);
  EXPECT_NEAR(end.x, 11.0f, 1e-5f);
  EXPECT_NEAR(end.y, 2.7f, 1e-5f);
}

TEST_F(ShipEffects, TheLastBombFallsOnePointFiveFourSecondsIntoTheRun) {
  // One bomb body (dark, material 2, round 0.05) per bomb in the air.
  auto falling = [] { return count_if([](const Instance& in) { return in.ih[3] == 0.05f; }); };
  struct Case {
    float elapsed;
    int32_t falling;
  } cases[] = {{0.0f, 1}, {0.54f, 3}, {0.56f, 2}, {1.53f, 2}, {1.55f, 3}, {2.08f, 1}, {2.1f, 0}};
  for (const Case& c : cases) {
    bombs_at(c.elapsed);
    EXPECT_EQ(falling(), c.falling) << c.elapsed;
  }
  // Once landed the craters smoke only while the bombed cell is the target of an open dialog.
  world_bombardment = WorldBombardment{1, 1, 5, 4, 0.0f};
  world_target_x = 5, world_target_y = 4;
  EXPECT_EQ(world_scene_test_emitted([] { world_draw_bombing(); }), "0");
}

TEST_F(ShipEffects, APickupShowsForOnePointFourSecondsNearTheAirship) {
  struct Case {
    float ago;
    int32_t x;
    bool shown;
  } cases[] = {{0.0f, 4, true}, {1.4f, 4, true}, {1.5f, 4, false}, {0.5f, 11, true}, {0.5f, 12, false}};
  for (const Case& c : cases) {
    world_pickup_burst = WorldPickupBurst{game_time - c.ago, c.x, 3, 1};
    EXPECT_EQ(world_scene_test_emitted([] { world_draw_pickup_burst(2.5f); }) != "0", c.shown) << c.ago << " " << c.x;
  }
  // A fuel cache rings the airship with six glows, the others with three.
  world_pickup_burst = WorldPickupBurst{game_time - 0.9f, 4, 3, 2};
  std::string six = world_scene_test_emitted([] { world_draw_pickup_burst(2.5f); });
  world_pickup_burst.kind = 1;
  std::string three = world_scene_test_emitted([] { world_draw_pickup_burst(2.5f); });
  EXPECT_EQ(std::stoi(six) - std::stoi(three), 6);
}

TEST_F(ShipEffects, AnEventCallShowsItsObjectOnlyForItsKind) {
  WorldEventPrompt& p = world_event_prompt;
  p.active = 1;
  p.x = 6, p.y = 1;
  for (int32_t kind = 1; kind <= 4; kind++) {
    p.kind = kind;
    p.flash_end = game_time - 1.0f;
    EXPECT_EQ(world_scene_test_emitted([] { world_draw_event_object(); }) != "0", kind == 1 || kind == 4) << kind;
  }
  // An accepted call keeps its wreck on the cell the airship was sent to.
  p.kind = 2;
  p.sos = 1, p.sos_x = 7, p.sos_y = 2;
  EXPECT_NE(world_scene_test_emitted([] { world_draw_event_object(); }), "0");
  game_state = BASE;
  EXPECT_EQ(world_scene_test_emitted([] { world_draw_event_object(); }), "0");
}

TEST_F(ShipEffects, AStillAirshipsTrailHasNoSize) {
  world_scene_test_emitted([] { ship_draw_trail(0.0f); });
  ASSERT_GT(mdl_instance_count, 0);
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    EXPECT_TRUE(in.ih[0] == 0.0f || in.ie[2] == 0.0f) << i << ": a puff or streak of a still airship shows";
  }
  EXPECT_EQ(count_if([](const Instance& in) { return in.ie[0] > 0.0f; }), mdl_instance_count);
}
