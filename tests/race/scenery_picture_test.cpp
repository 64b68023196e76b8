// The race's scenery in a real context: a traced and a seeded course in the four weathers, at
// the start grid with four boats, at a waterfall, on a town bank, at an arch bridge and at a
// photo finish (by hand only), seen from behind and above the player's boat. Each frame is saved
// under the build folder to be looked at; the checks catch a blank frame, a frame of one colour
// and water showing through a gap at the banks' edge (the fog colour where the ground should be).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "race/scenery.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/scene.h"
#include "course_support.h"
#include "../scene/scene_pictures.h"

namespace {

enum Spot { START = 0, FALL, TOWN, ARCH, FINISH, SPOTS };
const char* k_spot_names[SPOTS] = {"start", "waterfall", "town", "arch", "finish"};

// The point to look at for a spot on the current course; -1 when the course has none.
int32_t spot_point(int32_t spot) {
  int32_t n = race_seg_count;
  if (spot == START) return 2;
  if (spot == FALL) {
    for (int32_t i = 10; i < n - 10; i++)
      if (race_seg_flags[i] & RSF_DROP) return i + 4;
    return -1;
  }
  if (spot == TOWN) {
    int32_t best = -1;
    for (int32_t i = 10; i < n - 20; i++)
      if (race_town_row[i] > 100 && (best < 0 || race_town_row[i] > race_town_row[best])) best = i;
    return best >= 0 ? best - 6 : -1;
  }
  if (spot == FINISH) return math_imax(2, (int32_t)(race_track_length / 4.0f) - 5);
  int32_t a = race_main_arch_point();
  return a >= 0 ? a - 7 : -1;
}

// The camera 7 units behind and 3.2 above the player, looking 12 ahead along the course (or
// back up the course, to see a fall from its pool).
void look_from(float progress, float lift, bool back) {
  float x, z, heading;
  race_track_point(progress, 0.0f, &x, &z, &heading);
  float ground = race_track_height(progress) + race_height_base;
  float dir = back ? -1.0f : 1.0f;
  Vec3 eye = vec3_make(race_origin_x + x - 7.0f * dir * math_sin(heading), ground + 3.2f + lift,
                       race_origin_z + z - 7.0f * dir * math_cos(heading));
  float ahead = progress + 12.0f * dir;
  float tx, tz;
  race_track_point(ahead, 0.0f, &tx, &tz, nullptr);
  Vec3 target = vec3_make(race_origin_x + tx, race_track_height(ahead) + race_height_base + 0.8f + lift,
                          race_origin_z + tz);
  cam_update();  // the race's field of view, near and far
  Vec3 f = vec3_normalize(vec3_sub(target, eye));
  Vec3 r = vec3_normalize(vec3_cross(f, vec3_make(0.0f, 1.0f, 0.0f)));
  Vec3 u = vec3_cross(r, f);
  cam_eye = eye, cam_forward = f, cam_right = r, cam_up = u;
  float n = cam_near, fr = cam_far;
  float p[16] = {}, v[16] = {};
  p[0] = 1.0f / cam_tan_x;
  p[5] = 1.0f / cam_tan_y;
  p[10] = -(fr + n) / (fr - n);
  p[11] = -1.0f;
  p[14] = -2.0f * fr * n / (fr - n);
  v[0] = r.x, v[4] = r.y, v[8] = r.z, v[12] = -vec3_dot(r, eye);
  v[1] = u.x, v[5] = u.y, v[9] = u.z, v[13] = -vec3_dot(u, eye);
  v[2] = -f.x, v[6] = -f.y, v[10] = -f.z, v[14] = vec3_dot(f, eye);
  v[15] = 1.0f;
  cam_mat4_mul(cam_viewproj_plain, p, v);
  cam_mat4_mul(cam_viewproj, p, v);
}

// The four boats of the grid: two rows of two behind the line.
void grid_boats(float progress) {
  for (int32_t k = 0; k < 4; k++) {
    float x, z, heading;
    race_track_point(progress - 4.0f * (float)(k / 2), (k & 1) ? 2.6f : -2.6f, &x, &z, &heading);
    float y = race_track_height(progress) + race_height_base + 0.05f;
    race_model_driver = ~k;
    race_model_colour = k == 0 ? 7 : k + 2;
    race_vehicle_model(x, y, z, heading, 0.0f, 0.0f, k, k % 3, 0.1f * (float)k, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f);
  }
}

void frame_stats(const std::vector<uint8_t>& rgb, float* mean, float* varied) {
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

struct Course {
  const char* name;
  RaceStartCell cell;
  int32_t seed;
};

void render_course(const Course& c, bool every_pair) {
  for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
  race_test_world(c.cell.world);
  race_track_seed = c.seed;
  race_gen_track(c.cell.x, c.cell.y);
  ASSERT_GT(race_seg_count, 100);
  for (int32_t weather = 0; weather < 4; weather++) {
    for (int32_t spot = 0; spot < SPOTS; spot++) {
      if (!every_pair && spot != weather) continue;
      int32_t p = spot_point(spot);
      if (p < 0) {
        std::printf("%s course has no %s\n", c.name, k_spot_names[spot]);
        continue;
      }
      race_set_weather(weather);
      float progress = 4.0f * (float)p;
      float px, pz;
      race_track_point(progress, 0.0f, &px, &pz, nullptr);
      race_origin_x = 60.0f - px;
      race_origin_z = 60.0f - pz;
      race_height_base = 0.0f;
      RaceSceneView v = {};
      v.x = px, v.z = pz, v.progress = progress, v.point = p;
      race_view = v;
      look_from(progress, spot == FALL ? 1.5f : 0.0f, spot == FALL);
      race_scenery_count = -1;
      game_time = 20.0f + (float)spot;
      mdl_begin_frame();
      race_scene_draw(&v);
      int32_t boats = mdl_instance_count;
      if (spot == START) grid_boats(progress + 10.0f);
      if (spot == FINISH) grid_boats(race_track_length - 1.0f);  // a photo finish: abreast at the line
      race_mark_placed(boats);
      // The water effects blend over the scene; then everything is draped onto the water.
      int32_t blended = mdl_instance_count;
      scene_race_effects();
      EXPECT_LT(mdl_instance_count, MDL_MAX_INSTANCES) << c.name << " " << k_spot_names[spot];
      race_drape_instances(0, mdl_instance_count);
      std::string name = std::string("race_scenery_") + c.name + "_" + k_spot_names[spot] + "_w" +
                         std::to_string(weather) + "_" + std::to_string(screen_w) + ".png";
      std::vector<uint8_t> rgb = scene_test_render(name.c_str(), blended);
      float mean, varied;
      frame_stats(rgb, &mean, &varied);
      EXPECT_GT(varied, 0.6f) << name << ": mostly one colour";
      EXPECT_GT(mean, 15.0f) << name << ": too dark";
      // The lower third looks down on water and banks: no pixel there is the bare clear colour.
      int32_t bare = 0;
      uint8_t fog[3] = {(uint8_t)rgb[0], (uint8_t)rgb[1], (uint8_t)rgb[2]};
      for (int32_t y = screen_h * 2 / 3; y < screen_h; y++)
        for (int32_t x = 0; x < screen_w; x++) {
          const uint8_t* q = &rgb[((size_t)y * screen_w + x) * 3];
          bare += q[0] == fog[0] && q[1] == fog[1] && q[2] == fog[2] ? 1 : 0;
        }
      EXPECT_LT(bare, screen_w / 4) << name << ": the sky shows through below the horizon";
    }
  }
}

void render_all(const char* size, bool every_pair) {
  XDisplay display(true, size);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "race scenery"), "");
  uint32_t state = game_state;
  game_state = FAC;
  race_active = 1;
  online_mode = 0;
  render_course(Course{"traced", k_race_long_river, 0}, every_pair);
  render_course(Course{"seeded", k_race_long_river, 0x2468ACE1}, every_pair);
  // A river through a town to the sea, by hand only.
  if (every_pair) render_course(Course{"traced_mouth", k_race_river_mouth, 0}, every_pair);
  race_active = 0;
  game_state = state;
  race_set_weather(0);
  world_seed = 1;
  for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
}

}  // namespace

// One spot in each weather per course for CI, at 640 x 360 (the same checks, a quarter of the
// software renderer's time of 1280 x 720); every spot in every weather at 1280 x 720 and the
// full-HD screen by hand.
TEST(RaceSceneryPictures, CoursesInEachWeatherAt640x360) { render_all("640x360x24", false); }
TEST(RaceSceneryPictures, EverySpotInEveryWeatherAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_all("1280x720x24", true);
}
TEST(RaceSceneryPictures, EverySpotInEveryWeatherAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_all("1920x1080x24", true);
}
