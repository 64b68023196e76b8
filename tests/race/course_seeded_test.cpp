// The seeded course: the seed choice, the piece plan drawn from a seed and its layout into a
// course that keeps its general direction, its objects, bridges and drops.
#include <gtest/gtest.h>

#include "core/math.h"
#include "platform/plat.h"
#include "race/course_support.h"

namespace {

using RaceSeeded = RaceCourseTest;

// All of these are odd, so the seed | 1u in the cases below leaves them unchanged. Some have the
// top bit set and turn negative when cast to int32_t.
const uint32_t k_seeds[] = {1u, 3u, 0x2468ACE1u, 0x9E3779B1u, 0xFFFFFFFFu, 0x13579BDFu, 0x0BADF00Du, 0x7FFFFFFFu};

TEST_F(RaceSeeded, PiecePlanStartsStraightAndEndsInAFinish) {
  for (uint32_t seed : k_seeds) {
    int32_t count = race_make_pieces(seed);
    EXPECT_GE(count, 779) << seed;
    EXPECT_LE(count, 1024) << seed;
    ASSERT_GE(race_piece_count, 2);
    // The same limit sizes the copy of the plan below, so this has to stop the case before the
    // copying.
    ASSERT_LE(race_piece_count, 96);
    EXPECT_EQ(race_pieces[0].kind, TP_STRAIGHT) << seed;
    const TrackPiece& fin = race_pieces[race_piece_count - 1];
    EXPECT_EQ(fin.kind, TP_FINISH);
    EXPECT_EQ(fin.length, 18);
    int32_t total = 0;
    for (int32_t j = 0; j + 1 < race_piece_count; j++) {
      const TrackPiece& p = race_pieces[j];
      EXPECT_NE(p.kind, TP_FINISH);
      // The total does not yet include this piece, so it is where the piece starts: kinds from
      // TP_OBSTACLE_RUN on may not begin within the first 60 steps.
      if (p.kind >= TP_OBSTACLE_RUN) { EXPECT_GE(total, 60) << seed << " piece " << j; }
      // Kinds from TP_NARROWS on may not follow themselves; lower kinds may repeat.
      if (j > 0 && p.kind >= TP_NARROWS) { EXPECT_NE(p.kind, race_pieces[j - 1].kind) << seed << " piece " << j; }
      total += p.length;
    }
    // The loop leaves out the finish, so 19 is its length of 18 plus one. The smallest count, 779,
    // thus means 760 steps before the finish.
    EXPECT_EQ(count, total + 19);
    // The same seed gives the same plan.
    TrackPiece first[96];
    int32_t n = race_piece_count;
    // The plan is copied because the next call writes over the same global table.
    for (int32_t j = 0; j < n; j++) first[j] = race_pieces[j];
    race_make_pieces(seed);
    ASSERT_EQ(race_piece_count, n);
    for (int32_t j = 0; j < n; j++) EXPECT_EQ(race_pieces[j].word1, first[j].word1);
  }
}

TEST_F(RaceSeeded, BumpTurnStepsSumToTheTurn) {
  for (int32_t n : {2, 7, 20, 45}) {
    float sum = 0.0f;
    // Each step depends on its index and on the number of steps, yet for short and long bends
    // alike they must add up to the whole turn.
    for (int32_t i = 0; i < n; i++) sum += race_bump_turn(i, n, 1.2f);
    EXPECT_NEAR(sum, 1.2f, 1e-4f) << n;
  }
}

TEST_F(RaceSeeded, LayoutKeepsTheRiversDirectionAndDoesNotCrossItself) {
  for (uint32_t seed : k_seeds) {
    // A seed of zero would follow the river instead, so the one passed must not be zero.
    build(k_race_long_river, (int32_t)(seed | 1u));
    int32_t n = race_seg_count;
    // Making the pieces again from the same seed repeats the plan the course was built from, so
    // its count can be compared with the number of points.
    EXPECT_EQ(n, math_imin(1100, race_make_pieces(seed | 1u)));
    EXPECT_EQ(race_track_end, 2);
    // One cell stands for eight points: 800 points give 100 cells.
    EXPECT_EQ(race_cell_count, n >> 3);
    // The length stops 12 units, or three points, before the last point: 801 points give 3200 - 12
    // = 3188.
    EXPECT_FLOAT_EQ(race_track_length, (float)(n - 1) * 4.0f - 12.0f);
    EXPECT_EQ(race_seg_x[0], 0.0f);
    EXPECT_EQ(race_seg_z[0], 0.0f);
    // The general direction: from the first traced cell toward the fifth.
    float h0 = math_atan2((float)(race_cells_x[4] - race_cells_x[0]), (float)(race_cells_y[4] - race_cells_y[0]));
    for (int32_t i = 1; i < n; i++) {
      float dx = race_seg_x[i] - race_seg_x[i - 1], dz = race_seg_z[i] - race_seg_z[i - 1];
      ASSERT_NEAR(math_sqrt(dx * dx + dz * dz), 4.0f, 1e-3f) << i;  // exactly 4 apart
      // The difference is wrapped before it is measured, since two close headings on either side
      // of the half turn would otherwise seem almost a full turn apart.
      EXPECT_LE(math_fabs(math_wrap_angle(math_atan2(dx, dz) - h0)), 1.25f + 1e-3f) << seed << " " << i;
      ASSERT_GE(race_seg_half_width[i], 6.5f);
    }
    EXPECT_EQ(race_track_crosses_itself(n), 0) << seed;
    for (int32_t i = n - 9; i < n; i++) EXPECT_TRUE(race_seg_flags[i] & RSF_MOUTH);  // always a mouth
  }
}

TEST_F(RaceSeeded, ObjectsAndDropsKeepTheirDistances) {
  int32_t drops = 0, islands = 0, bridges = 0;
  for (uint32_t seed : k_seeds) {
    build(k_race_river_mouth, (int32_t)(seed | 1u));
    int32_t n = race_seg_count;
    ASSERT_LE(race_object_count, RACE_OBJECT_LIMIT);
    for (int32_t o = 0; o < race_object_count; o++) {
      const TrackObject& t = race_objects[o];
      EXPECT_GE(t.point, 14) << seed;
      EXPECT_LT(t.point, n - 2);
      islands += t.kind == TOK_ISLAND;
      if (t.kind == TOK_ISLAND) { EXPECT_TRUE(race_seg_flags[t.point] & RSF_ISLANDS); }
    }
    // Far enough below zero that the first drop always passes the spacing check.
    int32_t last = -999, count = 0;
    for (int32_t i = 0; i < n; i++) {
      bridges += (race_seg_flags[i] & RSF_BRIDGE) != 0;
      if (!(race_seg_flags[i] & RSF_DROP)) continue;
      count++;
      EXPECT_GE(i, 70);
      EXPECT_LT(i, n - 40);
      EXPECT_GE(i - last, 70);
      for (int32_t q = i - 6; q <= i + 6; q++) EXPECT_FALSE(race_seg_flags[q] & RSF_BRIDGE);
      for (int32_t o = 0; o < race_object_count; o++) {
        // With a drop at point 100, the nearest objects allowed are at 95 and 108.
        EXPECT_TRUE(race_objects[o].point < i - 4 || race_objects[o].point > i + 7);
      }
      // The surface steps down after the drop point by 2 to 5.5.
      float step = race_seg_height[i] - race_seg_height[i + 1];
      // The height is taken as upstream minus downstream, so a drop gives a positive step.
      EXPECT_GE(step, 2.0f);
      EXPECT_LE(step, 5.5f);
      last = i;
    }
    EXPECT_EQ(count, race_drop_count);
    EXPECT_LE(count, 4);
    EXPECT_EQ(race_seg_height[n - 1], 0.0f);
    EXPECT_EQ(race_track_height(race_track_length + 100.0f), 0.0f);
    drops += count;
  }
  // Counted over all seeds, since a single course may lack one of these; a zero would mean that
  // the checks above never ran for that kind.
  EXPECT_GT(drops, 0);
  EXPECT_GT(islands, 0);
  EXPECT_GT(bridges, 0);
}

// The offline seed is drawn anew (odd) unless it is kept; 4e9 times a draw above 0.54 is beyond
// a signed 32-bit value and still gives its unsigned bits.
TEST_F(RaceSeeded, SeedChoiceOfflineOnlineAndLive) {
  uint32_t state = 1;
  for (;;) {  // a generator state whose next draw is above 0.9
    rng_state = state;
    if (rng_next() > 0.9f) break;
    state++;
  }
  // The search has already used up the draw. The state is set back once to learn its value and
  // once more so that race_choose_seed draws the same number.
  rng_state = state;
  float r = rng_next();
  rng_state = state;
  race_choose_seed(1, 2, 0);
  // A draw of 0.95 gives 3800000000, and setting the lowest bit makes it 3800000001. The largest
  // product, 4e9, still fits in 32 unsigned bits.
  EXPECT_EQ((uint32_t)race_track_seed, (uint32_t)((double)r * 4e9) | 1u);
  EXPECT_GT((uint32_t)race_track_seed, 0x80000000u);
  EXPECT_EQ(race_seed_tag, 0);
  int32_t kept = race_track_seed;
  // With a last argument of 1 the offline seed is kept; with 0 the generator is drawn from again.
  race_choose_seed(1, 2, 1);
  EXPECT_EQ(race_track_seed, kept);
  race_choose_seed(1, 2, 0);
  EXPECT_NE(race_track_seed, kept);
  EXPECT_EQ(race_track_seed & 1, 1);

  online_mode = 1;
  race_live_scheduled = 0;
  // Online, without a scheduled live race, even a request to keep the seed gives zero.
  race_choose_seed(1, 2, 1);
  EXPECT_EQ(race_track_seed, 0);  // online the course follows the river
  race_live_scheduled = 1;
  race_live_cell_x = 1;
  race_live_cell_y = 2;
  race_live_epoch = 300;
  race_live_epoch_tick = plat_tick_count();
  race_choose_seed(1, 2, 0);
  EXPECT_EQ((uint32_t)race_track_seed, race_seed_from_epoch(1, 2, 300));
  // The tag holds the low seven bits of the epoch with the top bit of the byte set: 300 & 0x7F is
  // 44, which gives 0xAC. The offline tag is 0.
  EXPECT_EQ(race_seed_tag, (300 & 0x7F) | 0x80);
  // An epoch lasts 120000 ticks. Moving the reference tick back makes two of them seem to have
  // passed, so epoch 300 becomes 302 without any waiting.
  race_live_epoch_tick -= 2 * 120000;  // two epochs later
  race_choose_seed(1, 2, 0);
  EXPECT_EQ((uint32_t)race_track_seed, race_seed_from_epoch(1, 2, 302));
  race_choose_seed(1, 3, 0);  // another cell than the live race's
  EXPECT_EQ(race_track_seed, 0);
  // The fixture's SetUp does not clear this flag, so it must not be left set for later cases.
  race_live_scheduled = 0;
  online_mode = 0;
  EXPECT_EQ(race_seed_from_epoch(5, 6, 7) & 1u, 1u);
  // Epochs 65536 apart give the same seed here.
  EXPECT_EQ(race_seed_from_epoch(5, 6, 7), race_seed_from_epoch(5, 6, 7 + 0x10000));
}

TEST_F(RaceSeeded, AddObjectRefusesTheEndsAndAFullTable) {
  build(k_race_long_river, 0x2468ACE1);
  // Empties the table filled by the build, so the counts below show only what this case adds.
  race_object_count = 0;
  race_add_object(TOK_LOG, 1, 0.0f, 2.0f, 0.32f, 0.0f);
  // Points 1 and count - 2 are both refused, while point 2 below is the first one accepted.
  race_add_object(TOK_LOG, race_seg_count - 2, 0.0f, 2.0f, 0.32f, 0.0f);
  EXPECT_EQ(race_object_count, 0);
  race_add_object(TOK_ROCK, 2, 1.5f, 0.0f, 0.8f, 0.3f);
  ASSERT_EQ(race_object_count, 1);
  EXPECT_EQ(race_objects[0].point, 2);
  // The sideways offset runs along (dir_z, -dir_x), so 1.5 is added in x and taken away in z, each
  // scaled by the direction at point 2.
  EXPECT_FLOAT_EQ(race_objects[0].x, race_seg_x[2] + 1.5f * race_seg_dir_z[2]);
  EXPECT_FLOAT_EQ(race_objects[0].z, race_seg_z[2] - 1.5f * race_seg_dir_x[2]);
  // Setting the count alone is enough to make the table full; the refused call must leave it as it
  // is.
  race_object_count = RACE_OBJECT_LIMIT;
  race_add_object(TOK_ROCK, 50, 0.0f, 0.0f, 0.8f, 0.0f);
  EXPECT_EQ(race_object_count, RACE_OBJECT_LIMIT);
}

}  // namespace
