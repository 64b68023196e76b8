// The factory level in a real context, from the player's own eye: a room of each style, the exit
// room and corridors with a crusher gate and with steam jets, at 640 x 360 (and 1280 x 720 and
// 1920 x 1080 by hand). Each frame is saved under the build folder to be looked at; the checks catch a blank or
// unlit frame and a scene over its budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "factory/scene.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "../scene/scene_pictures.h"

namespace {

struct FacShot {
  std::string name;
  float x, z, yaw, pitch, time;
};

// Mean brightness and the share of pixels unlike the top-left one.
void fac_frame_stats(const std::vector<uint8_t>& rgb, float* mean, float* varied) {
  double sum = 0.0;
  int64_t differ = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++) {
    const uint8_t* p = &rgb[(size_t)i * 3];
    sum += p[0] + p[1] + p[2];
    if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) differ++;
  }
  *mean = (float)(sum / (3.0 * (double)n));
  *varied = (float)differ / (float)n;
}

// From the room's -x edge on its middle aisle (kept clear of furniture), looking across it.
FacShot room_shot(const char* name, int32_t room) {
  const FacRoom* r = &fac_rooms[room];
  float X = fac_room_x(room), Z = fac_room_z(room);
  return FacShot{name, X - 2.5f * (float)r->hx - 0.6f, Z + 0.3f, MATH_HALF_PI + 0.25f, 0.18f, 20.0f};
}

// Standing in the corridor 7 units from the trap, looking at it along the corridor.
FacShot trap_shot(const char* name, const FacTrap* t, float time) {
  static const int32_t DX[4] = {1, -1, 0, 0}, DZ[4] = {0, 0, 1, -1};
  for (int32_t d = 0; d < 4; d++) {
    float x = t->x + 7.0f * (float)DX[d], z = t->z + 7.0f * (float)DZ[d];
    if (fac_cell_blocked(x, z) || fac_room_grid[fac_walk_cell(z) * FAC_GRID + fac_walk_cell(x)] != 0) continue;
    if (fac_cell_blocked(t->x + 3.5f * (float)DX[d], t->z + 3.5f * (float)DZ[d])) continue;
    return FacShot{name, x, z, math_atan2(t->x - x, t->z - z), 0.0f, time};
  }
  return FacShot{name, t->x, t->z, 0.0f, 0.0f, time};
}

std::vector<FacShot> fac_shots() {
  std::vector<FacShot> out;
  // Levels of a few seeds until every style, a crusher gate and steam jets have been seen.
  bool style_done[4] = {false, false, false, false}, gate = false, jets = false, exit = false;
  for (uint32_t seed = 11; seed < 40 && out.size() < 7; seed++) {
    fac_generate_level(seed);
    for (int32_t i = 0; i < fac_room_count; i++) {
      int32_t s = fac_rooms[i].style;
      if (s >= 0 && s < 4 && !style_done[s]) {
        style_done[s] = true;
        out.push_back(room_shot(("room_style" + std::to_string(s)).c_str(), i));
        out.back().name += "_" + std::to_string(seed);
      } else if (s == FAC_STYLE_EXIT && !exit) {
        exit = true;
        out.push_back(room_shot("room_exit", i));
        out.back().name += "_" + std::to_string(seed);
      }
    }
    for (int32_t i = 0; i < fac_trap_count; i++) {
      const FacTrap* t = &fac_traps[i];
      if (t->kind == FAC_TRAP_GATE && !gate) {
        gate = true;
        // Half way down (u = 4.5 into the cycle).
        out.push_back(trap_shot("corridor_gate", t, 7.0f * 10.0f + 4.5f - t->phase));
        out.back().name += "_" + std::to_string(seed);
      } else if (t->kind == FAC_TRAP_JETS && !jets) {
        jets = true;
        out.push_back(trap_shot("corridor_jets", t, 4.5f * 10.0f + 4.0f - t->phase));
        out.back().name += "_" + std::to_string(seed);
      }
    }
  }
  return out;
}

uint32_t seed_of(const std::string& name) { return (uint32_t)std::stoul(name.substr(name.rfind('_') + 1)); }

void render_fac_shots(const char* size) {
  XDisplay display(true, size);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "factory scene"), "");
  std::vector<FacShot> list = fac_shots();
  ASSERT_EQ(list.size(), 7u) << "four room styles, the exit room, a gate and jets";
  for (const FacShot& s : list) {
    game_state = WORLD;
    fac_variant = 2;
    fac_start_level(seed_of(s.name), 4);
    ASSERT_EQ(game_state, FAC);
    fac_player_x = s.x;
    fac_player_z = s.z;
    fac_player_yaw = s.yaw;
    fac_player_pitch = s.pitch;
    // Two frames so that the temporal filter has a frame before.
    for (int32_t f = 0; f < 2; f++) {
      game_time = s.time + 0.02f * (float)f;
      fac_pick_lights();
      gfx_frame();
    }
    gfx_gl11.Finish();
    EXPECT_LE(mdl_instance_count, MDL_MAX_INSTANCES - 2000) << s.name;
    std::vector<uint8_t> rgb = test_read_screen_rgb();
    std::string name = "factory_" + s.name + "_" + std::to_string(screen_w) + ".png";
    test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
    float mean, varied;
    fac_frame_stats(rgb, &mean, &varied);
    EXPECT_GT(varied, 0.5f) << s.name << ": the frame is mostly one colour";
    EXPECT_GT(mean, 12.0f) << s.name << ": the frame is too dark";
    fac_mode_end(FAC_MODE_FACTORY);
  }
  game_state = MENU;
}

}  // namespace

TEST(FacScenePictures, RoomsAndTrapsAt640x360) { render_fac_shots("640x360x24"); }
// The same on larger screens is for looking at by hand.
TEST(FacScenePictures, RoomsAndTrapsAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_fac_shots("1280x720x24");
}
TEST(FacScenePictures, RoomsAndTrapsAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_fac_shots("1920x1080x24");
}
