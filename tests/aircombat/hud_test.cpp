// The air combat display through the recording backend: what a duel and a team match show, the
// target title that shrinks to its floor, the magazine pips, the label placement, the edge
// arrows, the incoming-missile warning and impact bar, the ships a cave hides, and the ship
// outline found by gift wrapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aircombat/air_hud_support.h"
#include "aircombat/hud.h"
#include "aircombat/pickups.h"
#include "aircombat/pools.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "squad/airship.h"
#include "support/click_areas.h"
#include "support/headless_battle.h"
#include "support/ui_fake.h"
#include "worldui/panel_probe.h"

namespace {

std::u16string L(int32_t byte_at) { return lang16(byte_at); }

const float kCx = 640.0f, kCz = 640.0f, kHalf = 100.0f;  // the top-down camera
const float kAlt = 160.0f;                               // clear of the ground in the arena's middle

struct AirHud : ::testing::Test {
  void SetUp() override {
    panel_probe_setup();
    ui_fake_install(true);
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    ASSERT_TRUE(headless_load_rules());
    game_state = WORLD;
    game_time = 100.0f;
  }
  void TearDown() override {
    if (air_combat_active) air_leave();
  }
  // Own ship (type 1) and enemies; after the start the ships stand in the middle of the arena,
  // heading down the screen, the enemy 40 units ahead, the camera straight down on them.
  void start(std::vector<AirHudShip> ships, int32_t online = 0, uint8_t caves = 0) {
    ASSERT_EQ(air_hud_start(ships, online, caves), 1);
    for (int32_t i = 0; i < air_ship_count; i++)
      air_hud_place(i, kCx - 60.0f + 20.0f * (float)i, kAlt, kCz - 60.0f, 0.0f);
    air_hud_place(0, kCx, kAlt, kCz - 40.0f, 0.0f);
    air_hud_top_down(kCx, kCz, kHalf);
    air_match_start_time = game_time - 30.0f;  // past the help line
    air_go_time = -99.0f;
    air_notice_time = -10.0f;
  }
  static std::vector<DrawnText> draw() {
    ui_fake_clear();
    air_draw_hud();
    return panel_texts();
  }
  static bool drawn(const std::u16string& prefix) { return panel_text(prefix).has_value(); }
  // The names of the roster's rows, top to bottom.
  static std::vector<DrawnText> roster_names() {
    std::vector<DrawnText> out;
    for (const DrawnText& t : panel_texts())
      if (std::fabs(t.x - 42.0f) < 0.01f) out.push_back(t);
    return out;
  }
};

TEST_F(AirHud, ADuelShowsNoScoreOrRosterAndEndsWithTheEncounterTexts) {
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 1, 100, u"Raider"}});
  air_ships[0].target = 1;
  draw();
  // The target panel of a big enemy in a duel.
  EXPECT_TRUE(drawn(L(74966) + L(33486)));
  EXPECT_FALSE(drawn(L(74996))) << "a duel has no score line";
  EXPECT_EQ(roster_names().size(), 0u) << "nor a roster";
  // Without a live target the target panel and the target's texts go; the own panel stays.
  air_ships[1].death_timer = 0.5f;
  draw();
  EXPECT_FALSE(drawn(L(74966)));
  EXPECT_TRUE(drawn(L(74932)));
  // The offline duel's result: the encounter texts with the shots and hits.
  air_match_result = 1;
  air_match_end_time = game_time - 2.0f;
  air_own_shots = 5, air_own_hits = 3;
  draw();
  EXPECT_TRUE(drawn(L(72928)));
  EXPECT_TRUE(drawn(L(77002)));
  EXPECT_TRUE(drawn(L(77192) + u"5" + L(77224) + u"3"));
  EXPECT_FALSE(drawn(L(77244)));
}

TEST_F(AirHud, ATeamMatchShowsTheScoreTheRosterAndTheTeamResult) {
  start({{0, 1, 0, 100, u"Me"}, {1, 5, 0, 100, u"Brann"}, {0, 2, 0, 100, u"Odal"}, {1, 0, 0, 100, u"Fen"}}, 1);
  air_team_kills[air_ships[0].team] = 2;
  air_team_kills[1 - air_ships[0].team] = 1;
  air_match_clock = 185.4f;
  int32_t enemy = air_ships[1].team != air_ships[0].team ? 1 : 3;
  air_ships[enemy].target = 0;
  air_ships[enemy].lock = 1.0f;
  draw();
  EXPECT_TRUE(drawn(L(74996) + u"2 : 1" + L(75010) + u"   3:05"));
  // The roster: own team first (the own ship as "me"), each row 28 below the last.
  std::vector<DrawnText> names = roster_names();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0].text, L(73280));
  EXPECT_NEAR(names[1].y - names[0].y, 28.0f, 0.01f);
  EXPECT_EQ(air_ships[0].team, air_ships[2].team);
  EXPECT_EQ(names[1].text, u"Odal");
  EXPECT_EQ(names[2].text, u"Brann");
  // The enemy that locked the own ship: its roster status and the warning line.
  EXPECT_TRUE(drawn(L(75048) + L(73280)));
  EXPECT_TRUE(drawn(L(75504)));
  // A destroyed ship reads "down"; the result of a team match is the team line.
  air_ships[enemy].death_timer = 1.0f;
  air_match_result = 2;
  air_match_end_time = game_time - 2.0f;
  air_result_extra = 40;
  air_ships[0].kills = 1, air_ships[0].damage_dealt = 77.9f;
  draw();
  EXPECT_TRUE(drawn(L(75038)));
  EXPECT_TRUE(drawn(L(77270)));
  EXPECT_TRUE(drawn(L(77290) + u"2 : 1" + L(77302) + u"1" + L(77332) + u"77"));
  EXPECT_TRUE(drawn(L(77350) + u"40%"));
}

TEST_F(AirHud, TheTargetTitleShrinksInHalfStepsToItsFloor) {
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Abcdefghijkl"}});
  air_ships[0].target = 1;
  std::u16string title =
      L(74982) + L(33486) + base_airship_status_word(air_ships[1].type_class) + L(33486) + u"Abcdefghijkl";
  float chars = (float)title.size();
  struct Case {
    int advance;  // glyph advance at 46 pixels
    float size;
  } cases[] = {
      {10, 18.0f},   // fits at 18
      {40, 0.0f},    // shrinks part way
      {400, 12.5f},  // stops at 12.5
  };
  for (const Case& c : cases) {
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = c.advance;
    float want = c.size;
    if (want == 0.0f) {  // the largest half step at which the title is 330 wide or less
      want = 18.0f;
      while (chars * (float)c.advance * want / 46.0f > 330.0f && want > 12.5f) want -= 0.5f;
      ASSERT_GT(want, 12.5f);
      ASSERT_LT(want, 18.0f);
    }
    draw();
    auto t = panel_text(L(74982));
    ASSERT_TRUE(t.has_value()) << c.advance;
    EXPECT_NEAR(t->size, want, 0.01f) << c.advance;
  }
}

TEST_F(AirHud, SpentPipsOfAFullMagazineFillAsTheReloadRuns) {
  start({{0, 5, 0, 100, u"Me"}, {1, 1, 0, 100, u"Foe"}});  // a shell gunship: three shells
  ASSERT_EQ(air_type_rule(5, 8), 3.0f);
  ASSERT_EQ(air_ships[0].type_class, 2);
  air_ships[0].special_ammo = 1;
  air_ships[0].special_reload = 1.25f;  // a quarter of the 5 s reload left
  draw();
  float w = (250.0f - 12.0f) / 3.0f;
  std::vector<const UiFakeOp*> fills;
  for (const UiFakeOp* r : ui_fake_state.rects())
    if (r->y == 1080.0f - 88.0f && r->h == 8.0f && r->r == 1.0f) fills.push_back(r);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_NEAR(fills[0]->w, w, 0.01f);  // the shell still loaded: full
  EXPECT_EQ(fills[0]->g, 0.6f);
  EXPECT_NEAR(fills[1]->w, 0.75f * w, 0.01f);
  EXPECT_NEAR(fills[2]->w, 0.75f * w, 0.01f);
  EXPECT_EQ(fills[2]->g, 0.4f);
  EXPECT_TRUE(drawn(L(75786) + u"1"));
}

// The magazine is a rules value: one beyond what the row of pips can show holds the 42 shots whose
// pips still have a width, and a negative one means no special weapon (one empty pip).
TEST_F(AirHud, AMagazineBeyondTheRowOfPipsHoldsWhatItCanShow) {
  const int32_t at = 2975 + 12 * 5 + 8, kept = data_rules[at];
  struct Case {
    int32_t rules, shots;
  } cases[] = {{3, 3}, {-5, 0}, {100000, 42}, {INT32_MAX, 42}};
  for (const Case& c : cases) {
    data_rules[at] = c.rules;
    start({{0, 5, 0, 100, u"Me"}, {1, 1, 0, 100, u"Foe"}});
    EXPECT_EQ(air_ships[0].special_ammo, c.shots) << c.rules;
    draw();
    int32_t pips = 0;
    for (const UiFakeOp* r : ui_fake_state.rects()) pips += r->y == 1080.0f - 88.0f && r->h == 8.0f && r->r == 0.08f;
    EXPECT_EQ(pips, c.shots > 0 ? c.shots : 1) << c.rules;
  }
  data_rules[at] = kept;
}

TEST_F(AirHud, TheCountdownDigitShrinksEachSecondThenTheStartFlashFades) {
  start({{0, 2, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}});
  struct Case {
    float countdown;
    const char16_t* digit;
    float size;
  } cases[] = {{2.999f, u"3", 104.0f + 30.0f * 0.999f * 0.999f * 0.999f}, {2.5f, u"3", 107.75f}, {0.01f, u"1", 104.0f}};
  for (const Case& c : cases) {
    air_countdown = c.countdown;
    draw();
    bool found = false;
    for (const DrawnText& t : panel_texts())
      if (t.text == c.digit) {
        found = true;
        EXPECT_NEAR(t.size, c.size, 0.01f) << c.countdown;
      }
    EXPECT_TRUE(found) << c.countdown;
    EXPECT_TRUE(drawn(L(76966)));
    EXPECT_TRUE(drawn(L(76490))) << "the light airship's briefing";
  }
  air_countdown = 0.0f;
  air_go_time = game_time - 0.25f;
  draw();
  EXPECT_FALSE(drawn(L(76966)));
  auto go = panel_text(L(69724));
  ASSERT_TRUE(go.has_value());
  EXPECT_NEAR(go->size, 104.0f, 0.01f);
  air_go_time = game_time - 1.0f;
  draw();
  EXPECT_FALSE(drawn(L(69724)));
}

TEST_F(AirHud, TheShellGunshipLeadsItsTargetWithADiamond) {
  start({{0, 5, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}});
  air_hud_place(1, kCx + 20.0f, kAlt, kCz, 0.0f);
  air_ships[1].speed = 0.0f;  // standing still: the lead point is the ship itself
  air_ships[0].target = 1, air_ships[0].in_sight = 1, air_ships[0].special_ammo = 0;
  auto diamond = [] {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp* p : ui_fake_state.polygons())
      if (p->points.size() == 8 && p->r == 1.0f && p->b == 0.12f) out.push_back(p);
    return out;
  };
  draw();
  std::vector<const UiFakeOp*> quads = diamond();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(quads[0]->a, 0.4f) << "dimmed with no shell loaded";
  float sx, sy;
  air_hud_screen_of(kCx, kCz, kHalf, kCx + 20.0f, kCz, &sx, &sy);
  EXPECT_NEAR(quads[0]->points[0], sx + 17.0f, 0.05f);  // the ring's inner corner to the right
  EXPECT_NEAR(quads[0]->points[1], sy, 0.05f);
  // Out of sight, or a gunship without shells, gets none.
  air_ships[0].in_sight = 0;
  draw();
  EXPECT_TRUE(diamond().empty());
}

TEST_F(AirHud, PickupsInReachShowTheirIconsAndTheAbilityBoxDimsWithoutATarget) {
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}});
  air_hud_place(1, kCx, kAlt, kCz + 300.0f, 0.0f);  // far behind the screen's edge: no cone target
  air_pickup_count = 3;
  air_pickups[0] = {kCx + 30.0f, kAlt, kCz, 0.0f, 1};          // in reach
  air_pickups[1] = {kCx + 10.0f, kAlt, kCz - 40.0f, 0.0f, 1};  // 10 away: too near
  air_pickups[2] = {kCx - 30.0f, kAlt, kCz, 0.0f, 0};          // taken
  air_ships[0].ability = AIR_ABILITY_STRIKE;
  // Rectangles in a kind's colour as the interface's theme shows it: the repair green as it
  // is, the strike blue turned amber (in the ability box, as the armour bar's blue is too).
  auto icon_rects = [](float g) {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (g == 1.0f ? r->r == 0.3f && r->g == 1.0f
                    : r->r == 1.0f && std::fabs(r->g - 0.82f * 0.6f) < 1e-4f && r->x > 1920.0f - 128.0f)
        out.push_back(r);
    return out;
  };
  draw();
  std::vector<const UiFakeOp*> plus = icon_rects(1.0f);
  ASSERT_EQ(plus.size(), 2u) << "one repair cross: the pickup in reach";
  float sx, sy;
  air_hud_screen_of(kCx, kCz, kHalf, kCx + 30.0f, kCz, &sx, &sy);
  EXPECT_NEAR(plus[0]->x + plus[0]->w / 2.0f, sx, 0.05f);
  EXPECT_EQ(plus[0]->a, 0.9f);
  std::vector<const UiFakeOp*> strike = icon_rects(0.6f);
  ASSERT_EQ(strike.size(), 10u) << "the strike icon: eight bracket bars and a cross";
  EXPECT_EQ(strike[0]->a, 0.45f) << "no ship in the strike cone";
  EXPECT_TRUE(drawn(u"X"));
  // An enemy straight ahead in range: the ability is usable.
  air_hud_place(1, kCx, kAlt, kCz + 60.0f, 0.0f);
  draw();
  strike = icon_rects(0.6f);
  ASSERT_EQ(strike.size(), 10u);
  EXPECT_EQ(strike[0]->a, 1.0f);
  // After the result no pickups and no box.
  air_match_result = 1;
  air_match_end_time = game_time;
  draw();
  EXPECT_TRUE(icon_rects(1.0f).empty());
  EXPECT_TRUE(icon_rects(0.6f).empty());
  air_pickup_count = 0;
}

TEST_F(AirHud, LabelsThatOverlapAPlacedOneAreDropped) {
  air_label_count = 0;
  ASSERT_EQ(air_label_place(500.0f, 300.0f, 12.0f, u"abcd"), 1);  // half width 0.5 x 4 x 10 x 12/46 + 2
  float half = 0.5f * 40.0f * 12.0f / 46.0f + 2.0f;
  struct Case {
    const char* what;
    float x, y;
    int32_t placed;
  } cases[] = {
      {"same place", 500.0f, 300.0f, 0},
      {"just overlapping to the right", 500.0f + 2.0f * half - 0.5f, 300.0f, 0},
      {"clear to the right", 500.0f + 2.0f * half + 0.01f, 300.0f, 1},
      {"overlapping from above", 500.0f, 300.0f - 11.5f, 0},
      {"touching from below", 500.0f, 312.0f, 1},
  };
  for (const Case& c : cases) {
    int32_t before = air_label_count;
    EXPECT_EQ(air_label_place(c.x, c.y, 12.0f, u"abcd"), c.placed) << c.what;
    EXPECT_EQ(air_label_count, before + c.placed) << c.what;
    if (c.placed) air_label_count = before;  // each case against the first label alone
  }
  // Once 48 are placed, a label that fits is still granted but no longer kept.
  air_label_count = 0;
  for (int i = 0; i < 48; i++) ASSERT_EQ(air_label_place(40.0f * (float)i, 0.0f, 12.0f, u"a"), 1);
  EXPECT_EQ(air_label_place(40.0f, 900.0f, 12.0f, u"a"), 1);
  EXPECT_EQ(air_label_count, 48);
  // In a frame: two enemies at one spot get one label; the later one is not drawn.
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Alda"}, {1, 3, 0, 100, u"Borr"}});
  air_hud_place(1, kCx + 10.0f, kAlt, kCz, 0.0f);
  air_hud_place(2, kCx + 10.0f, kAlt, kCz, 0.0f);
  air_ships[0].target = -1;
  draw();
  EXPECT_TRUE(drawn(u"Alda" + L(33486)));
  EXPECT_FALSE(drawn(u"Borr" + L(33486)));
}

TEST_F(AirHud, EdgeArrowsClampTheBearing) {
  screen_w = 1920, screen_h = 1080;
  struct Case {
    float bearing, f;
    float clamped;
  } cases[] = {{0.0f, 0.36f, 0.0f},        {1.0f, 0.33f, 1.0f},          {-1.0f, 0.33f, -1.0f}, {2.25f, 0.36f, 2.25f},
               {3.1415927f, 0.36f, 2.25f}, {-3.1415927f, 0.36f, -2.25f}, {-2.6f, 0.22f, -2.25f}};
  for (const Case& c : cases) {
    float x, y, angle;
    air_hud_edge_point(c.bearing, c.f, &x, &y, &angle);
    EXPECT_NEAR(x, 960.0f - math_sin(c.clamped) * 1920.0f * c.f, 0.01f) << c.bearing;
    EXPECT_NEAR(y, math_fmax(0.42f * 1080.0f - math_cos(c.clamped) * 1080.0f * c.f, 72.0f), 0.01f) << c.bearing;
    // The arrow points along the unclamped bearing: straight ahead is up the screen.
    EXPECT_NEAR(angle, math_atan2(-math_cos(c.bearing), -math_sin(c.bearing)), 1e-5f) << c.bearing;
  }
  // A target straight behind: its arrow stands where the bearing 2.25 puts it.
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}});
  air_ships[0].target = 1;
  air_cam_yaw = 0.0f;
  air_hud_place(1, kCx - 0.01f, kAlt, kCz - 400.0f, 0.0f);  // off the top-down screen, behind (-z)
  draw();
  float x, y, angle;
  air_hud_edge_point(math_wrap_angle(math_atan2(-0.01f, -360.0f)), 0.36f, &x, &y, &angle);
  bool found = false;
  for (const UiFakeOp* p : ui_fake_state.polygons())
    if (p->points.size() == 6 && p->r == 1.0f && p->g == 0.3f && p->b == 0.2f && p->a == 1.0f) {
      float base_x = 0.5f * (p->points[0] + p->points[2]), base_y = 0.5f * (p->points[1] + p->points[3]);
      found = std::fabs(base_x - x) < 0.01f && std::fabs(base_y - y) < 0.01f;
    }
  EXPECT_TRUE(found) << "the target's arrow at the clamped bearing";
  EXPECT_NEAR(x, 960.0f + math_sin(2.25f) * 1920.0f * 0.36f, 0.5f);
}

TEST_F(AirHud, AHomingMissileWarnsAndACommittedOneShowsTheEmptyingImpactBar) {
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}});
  AirProjectile* p = &air_projectiles[3];
  *p = AirProjectile{};
  p->active = 1, p->target = 0, p->shooter = 1, p->guidance = AIR_GUIDE_HOMING, p->max_speed = 60.0f;
  p->pos = vec3_make(kCx + 30.0f, kAlt, kCz - 40.0f);  // 30 away, on screen
  air_ships[0].cm_cooldown = 0.0f;
  draw();
  EXPECT_EQ(air_incoming.count, 1);
  EXPECT_EQ(air_incoming.nearest, 3);
  auto warn = panel_text(L(75332));
  ASSERT_TRUE(warn.has_value()) << "close and the flares ready";
  EXPECT_EQ(warn->size, 36.0f);
  EXPECT_TRUE(drawn(L(75264) + u"30" + L(69752)));
  air_ships[0].cm_cooldown = 2.0f;
  draw();
  EXPECT_TRUE(drawn(L(75450)));
  // Committed: the bar empties over commit_tgo.
  p->guidance = AIR_GUIDE_COMMITTED, p->commit_age = 1.0f, p->commit_tgo = 2.0f;
  for (float age : {1.0f, 2.0f, 3.0f, 4.0f}) {
    p->age = age;
    draw();
    EXPECT_TRUE(drawn(L(75280)));
    EXPECT_FALSE(drawn(L(75450))) << "the warning line is for homing missiles";
    float filled = -1.0f;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x == 960.0f - 160.0f && r->h == 8.0f && r->r == 1.0f) filled = r->w;
    float left = 1.0f - math_clamp((age - 1.0f) / 2.0f, 0.0f, 1.0f);
    EXPECT_NEAR(filled, left * 320.0f, 0.01f) << age;
  }
  air_projectiles[3].active = 0;
}

TEST_F(AirHud, ACaveHidesEnemiesBetweenSightingsAndTheRadarSweep) {
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}, {0, 3, 0, 100, u"Ally"}}, 1, 1);
  ASSERT_EQ(air_caves_on, 1);
  int32_t enemy = air_ships[1].team != air_ships[0].team ? 1 : 2;
  struct Case {
    float since_start, seen_ago;  // seen_ago < 0: never seen
    int32_t shown;
  } cases[] = {{20.0f, -1.0f, 0}, {20.0f, 2.9f, 1},  {20.0f, 3.1f, 0},
               {27.5f, -1.0f, 1}, {42.9f, -1.0f, 1}, {45.1f, -1.0f, 0}};
  for (const Case& c : cases) {
    air_match_start_time = game_time - c.since_start;
    air_ships[enemy].reveal_time = c.seen_ago < 0.0f ? 0.0f : game_time - c.seen_ago;
    EXPECT_EQ(air_ship_revealed(enemy), c.shown) << c.since_start << " " << c.seen_ago;
    // The minimap draws one arrow per ship it shows: the own ship, the ally and the enemy when shown.
    draw();
    int arrows = 0;
    for (const UiFakeOp* p : ui_fake_state.polygons())
      if (p->points.size() == 6 && p->points[0] < 260.0f && p->points[1] > 1080.0f - 252.0f) arrows++;
    EXPECT_EQ(arrows, 2 + c.shown) << c.since_start << " " << c.seen_ago;
  }
  // Outside cave arenas of more than two ships every ship is shown.
  air_caves_on = 0;
  air_match_start_time = game_time - 20.0f;
  air_ships[enemy].reveal_time = 0.0f;
  EXPECT_EQ(air_ship_revealed(enemy), 1);
}

TEST_F(AirHud, TheOutlineWrapsTheHullJustOutsideIt) {
  start({{0, 1, 0, 100, u"Me"}, {1, 0, 0, 100, u"Foe"}});
  air_hud_place(1, kCx, kAlt, kCz, 0.0f);  // heading along +z: down the screen
  ui_fake_clear();
  air_draw_ship_outline(1, 1.0f, 0.3f, 0.2f, 0.9f);
  std::vector<const UiFakeOp*> tris = ui_fake_state.polygons();
  ASSERT_GE(tris.size(), 8u);
  ASSERT_EQ(tris.size() % 2, 0u) << "two triangles per hull edge";
  // The hull's extent: type 0 at scale 1.7 reaches 1.46 x 1.7 across and 2 x 5 x 0.5 x 1.7 along.
  float px_per_x = 1920.0f / (2.0f * kHalf), px_per_z = 1080.0f / (2.0f * kHalf * 1080.0f / 1920.0f);
  float across = 1.46f * 1.7f * px_per_x, along = 5.0f * 1.7f * px_per_z;
  float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
  for (const UiFakeOp* t : tris)
    for (size_t k = 0; k < 6; k += 2) {
      minx = std::fmin(minx, t->points[k]), maxx = std::fmax(maxx, t->points[k]);
      miny = std::fmin(miny, t->points[k + 1]), maxy = std::fmax(maxy, t->points[k + 1]);
    }
  // The band lies 3 to 5 pixels outside the hull, pushed away from the centre of the points.
  EXPECT_NEAR(maxx - 960.0f, across + 5.0f, 1.0f);
  EXPECT_NEAR(960.0f - minx, across + 5.0f, 1.0f);
  EXPECT_NEAR(maxy - 540.0f, along + 5.0f, 1.0f);
  EXPECT_NEAR(540.0f - miny, along + 5.0f, 1.0f);
  // The inner line is convex: every edge turns the same way.
  std::vector<float> ix, iy;
  for (size_t k = 0; k < tris.size(); k += 2) ix.push_back(tris[k]->points[0]), iy.push_back(tris[k]->points[1]);
  int pos = 0, neg = 0;
  size_t n = ix.size();
  for (size_t k = 0; k < n; k++) {
    size_t a = k, b = (k + 1) % n, c = (k + 2) % n;
    float cr = (ix[b] - ix[a]) * (iy[c] - iy[b]) - (iy[b] - iy[a]) * (ix[c] - ix[b]);
    pos += cr > 1e-3f, neg += cr < -1e-3f;
  }
  EXPECT_TRUE(pos == 0 || neg == 0) << pos << " " << neg;
  // A ship whose points cannot all be projected (behind the camera) gets no outline.
  cam_viewproj[3] = 1.0f;  // w = x + 1: negative left of x = -1
  air_hud_place(1, -50.0f, kAlt, kCz, 0.0f);
  ui_fake_clear();
  air_draw_ship_outline(1, 1.0f, 0.3f, 0.2f, 0.9f);
  EXPECT_TRUE(ui_fake_state.polygons().empty());
}

}  // namespace

namespace {

// The help line of the match's first seconds keeps between the cave map and the ability box at
// every shape of screen, in both languages, and stands at full size at 16:9.
TEST_F(AirHud, TheHelpLineKeepsOffTheCaveMapAndTheAbilityBoxAtEveryShape) {
  start({{0, 1, 0, 100, u"Me"}, {1, 3, 0, 100, u"Foe"}}, 0, 1);
  air_ships[0].ability = AIR_ABILITY_STRIKE;
  air_match_start_time = game_time - 1.0f;
  for_each_language_and_shape("", [&](const char*, const ScreenShape& shape) {
    draw();
    const UiFakeOp* help = nullptr;
    for (const UiFakeOp* t : ui_fake_state.colour_passes())
      if (t->text().rfind(L(75930), 0) == 0) help = t;
    ASSERT_NE(help, nullptr);
    UiFakeBox ink = ui_fake_ink(*help);
    EXPECT_GE(ink.l, 252.0f * ui_scale) << "on the cave map";
    EXPECT_LE(ink.r, (float)shape.w - 128.0f * ui_scale) << "on the ability box";
    if (shape.w * 9 == shape.h * 16) {
      EXPECT_NEAR(help->glyphs.back().side * 46.0f / 64.0f / ui_scale, 16.0f, 0.01f);
    }
  });
}

// A team match of eight in the caves at every shape of screen and in both languages: the own and
// target panels, the score line, the roster, the cave map, the ability box and the weapons panel
// lie apart during the countdown, the fight and on the result.
TEST_F(AirHud, ThePanelsStandApartAtEveryShape) {
  std::vector<AirHudShip> ships;
  for (int32_t i = 0; i < 8; i++) ships.push_back({(uint8_t)(i & 1), (uint8_t)(i % 6), 0, 100, u"Громовержец7"});
  start(ships, 1, 1);
  air_ships[0].target = 1;
  air_ships[0].ability = AIR_ABILITY_STRIKE;
  struct Moment {
    const char* what;
    float countdown;
    int32_t result;
    const char* panel;  // the moment's own panel, which its check holds it to
  } moments[] = {{"the countdown", 2.5f, 0, "countdown"}, {"the fight", 0.0f, 0, "weapons_panel"},
                 {"the result", 0.0f, 2, "result_panel"}};
  for (const Moment& m : moments) {
    air_countdown = m.countdown;
    air_match_result = m.result;
    air_match_end_time = game_time - 2.0f;
    check_click_areas_every_shape(m.what, [&] {
      air_draw_hud();
      return air_combat_active != 0 && click_areas_recorded_panel(m.panel);
    });
  }
}

}  // namespace
