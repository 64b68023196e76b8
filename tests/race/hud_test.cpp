// The race display through the recording backend: the place block only with rivals, the
// countdown, the results after the finish (finishers first, a racer without a time after them,
// no place numbers and the waiting plate in a live race, the server's reward and grade), the
// screen effects, the name tags over the other boats and the photo finish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/update.h"
#include "race/race_support.h"
#include "race/race_world.h"
#include "render/camera.h"
#include "support/click_areas.h"
#include "worldui/panel_probe.h"

namespace {

std::u16string L(int32_t byte_at) { return lang16(byte_at); }

struct RaceHud : RaceSimTest {
  void SetUp() override {
    RaceSimTest::SetUp();
    panel_probe_setup();
    race_world_reset();
    race_active = 1;
    race_live = 0;
    online_mode = 0;
    race_clock = 12.0f;
    race_flash = race_shake = 0.0f;
    race_announce_time = race_overtake_flash = 0.0f;
    race_player_place = 0;
    for (int32_t i = 0; i < 4; i++) {
      std::u16string n = i == 0 ? u"Player" : i == 1 ? u"Brannock" : i == 2 ? u"Odalie" : u"Fenwick";
      memcpy(race_racers[i].name, n.c_str(), (n.size() + 1) * 2);
    }
  }
  void TearDown() override {
    race_live = 0;
    RaceSimTest::TearDown();
  }
  static std::vector<DrawnText> draw() {
    ui_fake_state.ops.clear();
    race_hud();
    return panel_texts();
  }
  static bool drawn(const std::u16string& prefix) { return panel_text(prefix).has_value(); }
};

TEST_F(RaceHud, ThePlaceBlockShowsOnlyWithRivals) {
  race_racer_count = 1;
  draw();
  EXPECT_TRUE(drawn(u"0:12.00"));
  EXPECT_FALSE(drawn(L(69738)));
  EXPECT_FALSE(drawn(L(69758)));
  race_racer_count = 3;
  race_racers[0].progress = 100.0f;
  race_racers[1].progress = 130.0f;
  race_racers[2].progress = 90.0f;
  race_player_place = 2;
  draw();
  EXPECT_TRUE(drawn(u"2/3"));
  EXPECT_TRUE(drawn(L(69758) + u"30" + L(69752)));
}

TEST_F(RaceHud, CountdownNumberThenGo) {
  race_state = RACE_COUNTDOWN;
  race_timer = 1.4f;
  draw();
  EXPECT_TRUE(drawn(u"2"));
  race_timer = 0.0f;
  draw();
  EXPECT_TRUE(drawn(L(69724)));
}

TEST_F(RaceHud, ResultsListFinishersFirstAndTheLiveRaceWaits) {
  race_racer_count = 3;
  race_state = RACE_FINISHED;
  race_timer = 3.0f;
  race_racers[0].finished = 1, race_racers[0].place = 2, race_racers[0].finish_time = 70.0f;
  race_racers[1].finished = 1, race_racers[1].place = 1, race_racers[1].finish_time = 65.0f;
  race_racers[2].finished = 0, race_racers[2].progress = 900.0f;  // far ahead but without a time
  race_racers[0].progress = 500.0f;
  race_racers[1].progress = 400.0f;
  std::vector<DrawnText> t = draw();
  std::vector<std::u16string> lines;
  for (const DrawnText& d : t)
    if (d.text.rfind(u"1. ", 0) == 0 || d.text.rfind(u"2. ", 0) == 0 || d.text.rfind(u"3. ", 0) == 0)
      lines.push_back(d.text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(u"1. Brannock", 0), 0u);
  EXPECT_EQ(lines[1].rfind(u"2. Player", 0), 0u);
  EXPECT_EQ(lines[2], u"3. Odalie" + L(70206));
  EXPECT_TRUE(drawn(L(70308)));  // offline verdict
  EXPECT_FALSE(drawn(L(70886)));

  race_live = 1;
  online_mode = 1;
  race_result_state = 1;
  t = draw();
  EXPECT_FALSE(drawn(u"1. "));
  EXPECT_TRUE(drawn(u"Brannock"));
  EXPECT_TRUE(drawn(L(70364)));  // pending
  EXPECT_TRUE(drawn(L(70886)));  // waiting for the live results
}

// The camera at (0, 2, -10) in render space looking down +z with a 90-degree-wide view.
void look_down_the_course() {
  cam_eye = vec3_make(0.0f, 2.0f, -10.0f);
  cam_forward = vec3_make(0.0f, 0.0f, 1.0f);
  cam_right = vec3_make(1.0f, 0.0f, 0.0f);
  cam_up = vec3_make(0.0f, 1.0f, 0.0f);
  cam_tan_x = 1.0f;
  cam_tan_y = 0.5625f;
  race_origin_x = race_origin_z = race_height_base = 0.0f;
}

TEST_F(RaceHud, ProjectionOfRacePoints) {
  look_down_the_course();
  race_origin_x = 5.0f;  // race space sits 5 units to the left of render space
  struct Case {
    float x, y, z;
    int32_t seen;
    float sx, sy;
  } cases[] = {
      {-5.0f, 2.0f, 10.0f, 1, 960.0f, 540.0f},   // straight ahead: the middle
      {5.0f, 2.0f, 10.0f, 1, 1440.0f, 540.0f},   // 10 right at depth 20: halfway to the edge
      {-5.0f, 7.625f, 10.0f, 1, 960.0f, 270.0f},  // higher: halfway up
      {-5.0f, 2.0f, -9.6f, 0, 0.0f, 0.0f},       // 0.4 in front: too near
      {-5.0f, 2.0f, -30.0f, 0, 0.0f, 0.0f},      // behind
  };
  for (const Case& c : cases) {
    float sx = -1.0f, sy = -1.0f;
    ASSERT_EQ(race_project(c.x, c.y, c.z, &sx, &sy), c.seen) << c.z;
    if (!c.seen) continue;
    EXPECT_NEAR(sx, c.sx, 0.01f);
    EXPECT_NEAR(sy, c.sy, 0.01f);
  }
}

TEST_F(RaceHud, NameTagsOverNearBoatsInView) {
  look_down_the_course();
  race_racer_count = 3;
  put(0, 20.0f, 0.0f, 10.0f);
  put(1, 60.0f, 0.0f, 10.0f);   // ahead: tagged
  put(2, 200.0f, 0.0f, 10.0f);  // 180 ahead: too far
  race_remotes_reset();
  uint8_t m[13 + 46] = {};
  m[13 + 6] = 80;  // progress 40
  m[13 + 20] = (uint8_t)race_seed_tag;
  const char16_t nick[] = u"Remote";
  for (int32_t u = 0; u < 6; u++) m[13 + 22 + 2 * u] = (uint8_t)nick[u];
  race_on_states(m, 1);
  ASSERT_TRUE(race_racer_exists(4));
  race_racers[4].x = -3.0f, race_racers[4].z = 40.0f;
  std::vector<DrawnText> t = draw();
  std::optional<DrawnText> ai = panel_text(u"Brannock"), live = panel_text(u"Remote");
  ASSERT_TRUE(ai.has_value());
  EXPECT_NEAR(ai->size, 17.0f, 0.5f);
  EXPECT_FALSE(drawn(u"Odalie"));
  ASSERT_TRUE(live.has_value());
  EXPECT_NEAR(live->size, 18.0f, 0.5f);
  bool plate = false;  // the live racer's dark plate behind its name
  for (const UiFakeOp* o : ui_fake_state.rects())
    plate |= o->a == 0.62f && o->x <= live->x && o->x + o->w >= live->x + 20.0f && o->y <= live->y;
  EXPECT_TRUE(plate);
  cam_forward = vec3_make(0.0f, 0.0f, -1.0f);  // looking back: nobody is in view
  cam_right = vec3_make(-1.0f, 0.0f, 0.0f);
  draw();
  EXPECT_FALSE(drawn(u"Brannock"));
  EXPECT_FALSE(drawn(u"Remote"));
  race_remotes_reset();
}

TEST_F(RaceHud, ScreenEffectsFollowTheVignetteTheDropsAndTheSpeed) {
  ui_fake_install(true);
  put(0, 20.0f, 0.0f, 10.0f);
  auto shapes = [](int32_t points, bool shaded) {
    int32_t n = 0;
    for (const UiFakeOp* o : ui_fake_state.polygons())
      n += (int32_t)o->points.size() == 2 * points && o->point_colours.empty() != shaded;
    return n;
  };
  draw();
  EXPECT_TRUE(ui_fake_state.polygons().empty());  // slow, dry and calm: no shapes

  race_vignette = 0.5f;  // nine soft blobs, 20 rim segments each, fading to nothing at the rim
  draw();
  ASSERT_EQ(shapes(22, true), 9);
  const UiFakeOp* blob = ui_fake_state.polygons()[0];
  EXPECT_NEAR(blob->points[0], 192.0f, 0.01f);  // at (0.1 W, 0.2 H)
  EXPECT_NEAR(blob->points[1], 216.0f, 0.01f);
  EXPECT_NEAR(blob->points[2] - blob->points[0], 60.0f, 0.01f);
  EXPECT_NEAR(blob->point_colours[3], 0.19f, 1e-5f);
  EXPECT_EQ(blob->point_colours[7], 0.0f);
  race_vignette = 0.0f;

  // A drop that has run 10 pixels has a trail; one that has run 1 pixel has none. Each is a
  // light lower half and a dark upper half.
  race_screen_drop_pool[0] = {500.0f, 110.0f, 100.0f, 10.0f, 0.0f, 0.4f};
  race_screen_drop_pool[1] = {900.0f, 301.0f, 300.0f, 10.0f, 0.0f, 1.0f};
  draw();
  EXPECT_EQ(shapes(4, true), 1);
  ASSERT_EQ(shapes(13, false), 4);
  const UiFakeOp* lower = nullptr;
  for (const UiFakeOp* o : ui_fake_state.polygons())
    if (o->points.size() == 26u && !lower) lower = o;
  EXPECT_GT(lower->r, 0.9f);
  for (size_t i = 1; i < lower->points.size(); i += 2) EXPECT_GE(lower->points[i], 110.0f - 1e-3f);
  race_screen_drop_pool[0].life = race_screen_drop_pool[1].life = 0.0f;

  struct Case {
    int32_t state;
    float speed, boost;
    int32_t streaks;
    float outer_alpha;
  } cases[] = {
      {RACE_RUNNING, 14.0f, 0.0f, 0, 0.0f},      // at 14 the streaks have not begun
      {RACE_RUNNING, 30.0f, 0.0f, 28, 0.22f},    // full
      {RACE_RUNNING, 22.0f, 0.0f, 28, 0.11f},    // half
      {RACE_COUNTDOWN, 30.0f, 0.0f, 0, 0.0f},    // speed counts only while racing
      {RACE_COUNTDOWN, 30.0f, 2.0f, 28, 0.11f},  // a boost adds half
  };
  for (const Case& c : cases) {
    race_state = c.state;
    race_racers[0].speed = c.speed;
    race_racers[0].boost_time = c.boost;
    draw();
    ASSERT_EQ(shapes(4, true), c.streaks) << c.speed;
    if (!c.streaks) continue;
    const UiFakeOp* q = ui_fake_state.polygons()[0];
    EXPECT_EQ(q->point_colours[3], 0.0f);
    EXPECT_NEAR(q->point_colours[11], c.outer_alpha, 1e-5f);
    float dx = 0.5f * (q->points[0] + q->points[2]) - 960.0f, dy = 0.5f * (q->points[1] + q->points[3]) - 540.0f;
    float inner = std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(inner, 0.55f * 1080.0f - 1.0f);
    EXPECT_LE(inner, 0.8f * 1080.0f + 1.0f);
  }
}

TEST_F(RaceHud, PhotoFinishShowsTheLineAndTheMarginAndHoldsBackTheWinText) {
  put(0, race_track_length - 1.0f, 2.0f, 10.0f);
  look_down_the_course();
  cam_eye = vec3_make(0.0f, 2.0f, race_track_length - 20.0f);
  race_state = RACE_FINISHED;
  race_timer = 1.0f;
  race_win_show = 2.0f;
  race_player_place = 1;
  race_photo_timer = 1.2f;
  const struct {
    float gap;
    const char16_t* hundredths;
  } gaps[] = {{0.07f, u"07"}, {0.235f, u"24"}, {0.0f, u"00"}};
  for (const auto& g : gaps) {
    race_photo_gap = g.gap;
    draw();
    EXPECT_TRUE(drawn(L(70122)));
    EXPECT_TRUE(drawn(L(70130) + g.hundredths + L(67456))) << g.gap;
  }
  bool line = false;  // the red line where the player (2 to the right) crosses
  for (const UiFakeOp* o : ui_fake_state.rects())
    line |= o->r == 1.0f && o->g == 0.12f && o->w == 4.0f && std::fabs(o->x + 2.0f - 1056.0f) < 0.5f;
  EXPECT_TRUE(line);
  EXPECT_FALSE(drawn(L(70150)));
  race_photo_timer = 0.0f;
  draw();
  EXPECT_FALSE(drawn(L(70122)));
  EXPECT_TRUE(drawn(L(70150)));
}

TEST_F(RaceHud, ResultsShowTheRewardWithItsMarksAndTheGrade) {
  race_racer_count = 1;
  race_state = RACE_FINISHED;
  race_racers[0].finished = 1, race_racers[0].place = 1, race_racers[0].finish_time = 70.0f;
  online_mode = 1;
  race_result_state = 3;
  struct Case {
    int32_t reward, mark_a, mark_b, grade, value;
    std::u16string reward_line, grade_line;
    float extra_height;  // over a panel with neither, in units of the panel's scale 1.3
  } cases[] = {
      {0, 0, 0, 0, 0, u"", u"", 0.0f},
      {120, 0, 0, 0, 0, u"+120", u"", 50.0f},
      {120, 1, 1, 0, 0, u"+120" + L(70598) + L(70622), u"", 50.0f},
      {0, 0, 0, 3, 17, u"", L(70798) + L(70684) + u" 17", 125.0f},
      {5, 0, 1, 9, 400, u"+5" + L(70622), L(70798) + L(70772), 125.0f},  // grades above 6 read as 6
  };
  float plain_prompt = 0.0f;
  for (const Case& c : cases) {
    race_result_reward = c.reward;
    race_result_mark_a = c.mark_a, race_result_mark_b = c.mark_b;
    race_result_grade = c.grade, race_result_grade_value = c.value;
    race_timer = 4.0f;
    draw();
    std::optional<DrawnText> reward = panel_text(u"+");
    EXPECT_EQ(reward ? reward->text : u"", c.reward_line);
    std::optional<DrawnText> grade = panel_text(L(70798));
    EXPECT_EQ(grade ? grade->text : u"", c.grade_line);
    std::optional<DrawnText> prompt = panel_text(L(70816));
    ASSERT_TRUE(prompt.has_value());
    if (c.reward == 0 && c.grade == 0) plain_prompt = prompt->y;
    EXPECT_NEAR(prompt->y - plain_prompt, 1.3f * c.extra_height, 0.5f) << c.reward << " " << c.grade;
  }
  // The grade fades in over the first 1 / 1.5 s of the panel.
  for (float at : {2.9f, 3.3f, 3.5f}) {
    race_timer = at;
    draw();
    float alpha = -1.0f;
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().rfind(L(70798), 0) == 0) alpha = o->a;
    EXPECT_NEAR(alpha, std::fmin(1.0f, (at - 2.8f) * 1.5f), 1e-4f) << at;
  }
  std::optional<DrawnText> report = panel_text(u"F1");  // the report button at the top right, online
  ASSERT_TRUE(report.has_value());
  EXPECT_GT(report->x, 1920.0f - 256.0f);
  EXPECT_LT(report->y, 50.0f);
  race_result_reward = race_result_grade = race_result_mark_a = race_result_mark_b = 0;
  race_result_state = 0;
}

}  // namespace

namespace {

// After a live race with the server's reward and grade: the results panel, the live list and the
// report button at every shape of screen and in both languages; and the plate that waits for the
// live list never lies on the results.
TEST_F(RaceHud, TheResultsAndTheLiveListStandApartAtEveryShape) {
  race_racer_count = 4;
  race_state = RACE_FINISHED;
  race_timer = 4.0f;
  for (int32_t i = 0; i < 4; i++)
    race_racers[i].finished = 1, race_racers[i].place = i + 1, race_racers[i].finish_time = 70.0f + (float)i;
  race_live = 1;
  online_mode = 1;
  race_result_state = 3, race_result_reward = 120, race_result_mark_a = race_result_mark_b = 1;
  race_result_grade = 3, race_result_grade_value = 17;
  race_results_count = RACE_RESULT_ROWS;
  for (int32_t i = 0; i < RACE_RESULT_ROWS; i++) {
    race_results[i] = RaceResultRow{65000 + 1000 * i, 40, i + 1, {}};
    memcpy(race_results[i].name, u"Громовержец7", 13 * 2);
  }
  race_results_own = 2;
  race_results_x = race_start_cell_x, race_results_y = race_start_cell_y;
  race_results_time = game_time;
  check_click_areas_every_shape("the live list", [] {
    race_hud();
    return click_areas_recorded_panel("results_block") && click_areas_recorded_panel("race_results_panel");
  });
  race_results_count = 0;
  for (const ScreenShape& shape : screen_shapes_all()) {
    SCOPED_TRACE(shape.name);
    click_areas_set_shape(shape);
    ui_fake_install();
    race_hud();
    const UiFakeOp *results = nullptr, *plate = nullptr;
    for (const UiFakeOp* r : ui_fake_state.rects()) {
      if (!results && std::fabs(r->w - 884.0f * ui_scale) < 0.5f) results = r;
      if (std::fabs(r->w - 420.0f * ui_scale) < 0.5f && std::fabs(r->h - 50.0f * ui_scale) < 0.5f) plate = r;
    }
    ASSERT_TRUE(results && plate);
    bool apart = plate->x >= results->x + results->w || plate->y >= results->y + results->h;
    EXPECT_TRUE(apart) << "the plate at " << plate->x << ", " << plate->y;
    EXPECT_LE(plate->x + plate->w, (float)shape.w);
  }
  race_results_count = 0;
  race_result_reward = race_result_grade = race_result_mark_a = race_result_mark_b = 0;
  race_result_state = 0;
}

}  // namespace
