// The radar minimap through the recording backend (with its polygons): the scope and its sweep,
// the other airships within the sight radius placed, coloured and faded by the sweep, the scope
// turning with the camera, and the goal and engaged-event markers (a blip within the range, an
// arrow beyond it), including cells so far away that their 32-bit offsets would wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "render/camera.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "worldui/world_hud.h"

namespace {

const float CX = 122.0f, CY = 182.0f;

struct Blip {
  float x, y;  // centre, units
  const UiFakeOp* op;
};

struct Minimap : ::testing::Test {
  void SetUp() override {
    test_load_content_language("en");
    ui_fake_install(true);
    ui_theme = 0;
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    online_mode = 1;
    game_time = 0.0f;
    ship_cell_x = ship_cell_y = 0;
    ship_offset_x = ship_offset_y = 0.0f;
    world_sight_radius = 5;
    world_ship_count = 0;
    std::memset(world_ship_status, 0, sizeof world_ship_status);
    std::memset(world_ship_motion, 0, sizeof world_ship_motion);
    world_contact_count = world_party_count = 0;
    net_engaged_event = NetEngagedEvent{};
    // Looking along +y of the world: a cell to the east lies on the scope's left.
    cam_forward = vec3_make(0.0f, -0.6f, 0.8f);
    profile_words[PROFILE_LEVEL] = level_without_goal_cell();
  }
  // A level whose goal points to no cell: no goal marker gets in the way.
  static int32_t level_without_goal_cell() {
    static const int32_t k_with_cell[] = {3, 4, 5, 6, 7, 12, 13, 14, 16, 17, 18, 19, 22, 23};
    for (int32_t l = 0; l < 100; l++) {
      LevelGoal g;
      profile_goal_for(l, &g);
      bool cell = false;
      for (int32_t t : k_with_cell) cell |= g.type == t;
      if (!cell) return l;
    }
    return 0;
  }
  void TearDown() override {
    online_mode = 0;
    ui_theme = 1;
    world_ship_count = 0;
    world_party_count = 0;
    net_engaged_event = NetEngagedEvent{};
  }
  static void add_ship(uint32_t id, int32_t x, int32_t y) {
    uint8_t* r = world_ships[world_ship_count++];
    std::memset(r, 0, WORLD_SHIP_BYTES);
    std::memcpy(r, &id, 4);
    std::memcpy(r + 4, &x, 4);
    std::memcpy(r + 8, &y, 4);
  }
  void frame(float scale = 1.0f) {
    ui_fake_clear();
    wui_minimap(scale, 1920.0f / scale);
  }
  // The 6 x 6 squares other than the own airship's at the centre.
  std::vector<Blip> blips() const {
    std::vector<Blip> out;
    for (const UiFakeOp* o : ui_fake_state.rects())
      if (o->w == 6.0f && o->h == 6.0f && !(o->x == CX - 3.0f && o->y == CY - 3.0f))
        out.push_back({o->x + 3.0f, o->y + 3.0f, o});
    return out;
  }
  const UiFakeOp* text(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return o;
    return nullptr;
  }
  static float polygon_centre_x(const UiFakeOp* o) {
    float s = 0.0f;
    for (size_t i = 0; i < o->points.size(); i += 2) s += o->points[i];
    return s / (float)(o->points.size() / 2);
  }
  static float polygon_centre_y(const UiFakeOp* o) {
    float s = 0.0f;
    for (size_t i = 1; i < o->points.size(); i += 2) s += o->points[i];
    return s / (float)(o->points.size() / 2);
  }
  // The marker drawn after the scope's own polygons (the disc, three rings and the sweep).
  std::vector<const UiFakeOp*> markers() const {
    std::vector<const UiFakeOp*> all = ui_fake_state.polygons();
    return std::vector<const UiFakeOp*>(all.begin() + 5, all.end());
  }
};

TEST_F(Minimap, DrawsTheScopeTheSweepTheOwnAirshipAndTheRange) {
  game_time = 1.0f;
  frame();
  std::vector<const UiFakeOp*> polys = ui_fake_state.polygons();
  ASSERT_EQ(polys.size(), 5u);
  // The disc and the rings at 32, 64 and 96 units, 48 segments each, around (122, 182).
  EXPECT_EQ(polys[0]->filled, 1);
  EXPECT_FLOAT_EQ(polys[0]->a, 1.0f) << "the map does not show through the disc";
  for (int32_t k = 0; k < 4; k++) {
    ASSERT_EQ(polys[k]->points.size(), 96u) << k;
    EXPECT_NEAR(polygon_centre_x(polys[k]), CX, 0.01f);
    EXPECT_NEAR(polygon_centre_y(polys[k]), CY, 0.01f);
    float radius = std::hypot(polys[k]->points[0] - CX, polys[k]->points[1] - CY);
    EXPECT_NEAR(radius, k == 0 ? 96.0f : 32.0f * (float)k, 0.01f) << k;
  }
  // The sweep: the centre and 15 rim points over the 0.8 rad behind 1.7 x game time, the
  // leading one brightest.
  const UiFakeOp* sweep = polys[4];
  ASSERT_EQ(sweep->point_colours.size(), 64u);
  EXPECT_FLOAT_EQ(sweep->points[0], CX);
  EXPECT_FLOAT_EQ(sweep->point_colours[3], 0.45f);
  EXPECT_FLOAT_EQ(sweep->point_colours[4 + 3], 0.0f);
  EXPECT_FLOAT_EQ(sweep->point_colours[4 * 15 + 3], 0.45f);
  float lead = 1.7f;
  EXPECT_NEAR(sweep->points[30], CX + 96.0f * std::sin(lead), 0.01f);
  EXPECT_NEAR(sweep->points[31], CY - 96.0f * std::cos(lead), 0.01f);
  EXPECT_NEAR(sweep->points[2], CX + 96.0f * std::sin(lead - 0.8f), 0.01f);
  // The cross lines, the own airship (opaque) and the range text.
  int32_t lines = 0;
  for (const UiFakeOp* o : ui_fake_state.rects())
    if ((o->w == 192.0f && o->h == 1.0f && o->x == 26.0f) || (o->h == 192.0f && o->w == 1.0f && o->y == 86.0f)) lines++;
  EXPECT_EQ(lines, 2);
  std::vector<Blip> none = blips();
  EXPECT_TRUE(none.empty());
  bool own = false;
  for (const UiFakeOp* o : ui_fake_state.rects()) own |= o->x == CX - 3.0f && o->y == CY - 3.0f && o->w == 6.0f && o->a == 1.0f;
  EXPECT_TRUE(own);
  const UiFakeOp* range = text(std::u16string(catalog_text[1168]) + u"5" + catalog_text[1033]);
  ASSERT_NE(range, nullptr);
  EXPECT_FLOAT_EQ(range->glyphs[0].a, 0.9f);
  // Half the scale: everything at half the pixels.
  ui_scale = 0.5f;
  frame(0.5f);
  own = false;
  for (const UiFakeOp* o : ui_fake_state.rects()) own |= o->x == 59.5f && o->y == 89.5f && o->w == 3.0f;
  EXPECT_TRUE(own);
}

TEST_F(Minimap, AirshipsWithinTheSightRadiusLandOnTheScope) {
  // One ship at a time (R = 5): where it is drawn, how far from the centre, or not at all.
  struct Case {
    int32_t dx, dy;
    bool drawn;
    float reach;  // units from the centre
  } cases[] = {
      {0, 0, false, 0.0f},     // on the own cell
      {2, 0, true, 35.328f},   // 2 of 5 cells: 88.32 x 2 / 5
      {0, -3, true, 52.992f},  //
      {6, 0, true, 88.32f},    // R + 1: on the rim
      {4, 4, true, 88.32f},    // 32 <= 36, farther than R: on the rim
      {7, 0, false, 0.0f},     // beyond R + 1
      {5, 4, false, 0.0f},     // 41 > 36
      {70000, 70000, false, 0.0f},  // squares far beyond 32 bits
  };
  for (const Case& c : cases) {
    world_ship_count = 0;
    add_ship(77, c.dx, c.dy);
    frame();
    std::vector<Blip> b = blips();
    ASSERT_EQ(b.size(), c.drawn ? 1u : 0u) << c.dx << "," << c.dy;
    if (!c.drawn) continue;
    EXPECT_NEAR(std::hypot(b[0].x - CX, b[0].y - CY), c.reach, 0.02f) << c.dx << "," << c.dy;
    // Looking north along +y: east is on the left, north up.
    float u = -(float)c.dx, v = (float)c.dy;
    float n = std::hypot(u, v);
    EXPECT_NEAR(b[0].x, CX + c.reach * u / n, 0.02f);
    EXPECT_NEAR(b[0].y, CY - c.reach * v / n, 0.02f);
  }
}

TEST_F(Minimap, AFarAirshipWhose32BitOffsetWrapsIsNotShown) {
  // 4294967293 cells apart: a 32-bit difference makes that 3 cells.
  ship_cell_x = INT32_MAX - 1;
  add_ship(77, INT32_MIN + 1, 0);
  frame();
  EXPECT_TRUE(blips().empty());
  // The same offset of 3 cells for real is shown.
  world_ship_count = 0;
  add_ship(77, INT32_MAX - 4, 0);
  frame();
  EXPECT_EQ(blips().size(), 1u);
}

TEST_F(Minimap, ColoursAndTheSweepsFade) {
  add_ship(0xF0000001u, 0, 2);  // non-player: red with a frame
  add_ship(500, 0, -2);         // a group member: green
  add_ship(501, 2, 0);          // anyone else: white
  uint32_t member = 500;
  std::memcpy(world_party[0], &member, 4);
  world_party_count = 1;
  // The sweep stands just past the non-player ship straight ahead.
  game_time = 0.01f / 1.7f;
  frame();
  std::vector<Blip> b = blips();
  ASSERT_EQ(b.size(), 3u);
  const UiFakeOp* npc = b[0].op;
  EXPECT_FLOAT_EQ(npc->r, 1.0f);
  EXPECT_FLOAT_EQ(npc->g, 0.25f);
  EXPECT_FLOAT_EQ(npc->b, 0.2f);
  EXPECT_NEAR(npc->a, 1.0f - 0.1114f * 0.01f, 1e-4f);
  int32_t frame_bars = 0;
  for (const UiFakeOp* o : ui_fake_state.rects())
    if (((o->w == 16.0f && o->h == 1.5f) || (o->w == 1.5f && o->h == 16.0f)) && o->r == 1.0f && o->g == 0.25f) frame_bars++;
  EXPECT_EQ(frame_bars, 4);
  EXPECT_FLOAT_EQ(b[1].op->r, 0.35f);
  EXPECT_FLOAT_EQ(b[1].op->g, 1.0f);
  EXPECT_FLOAT_EQ(b[1].op->b, 0.45f);
  // The white one on the left: the sweep passed it a quarter turn ago.
  EXPECT_FLOAT_EQ(b[2].op->r, 1.0f);
  EXPECT_FLOAT_EQ(b[2].op->b, 1.0f);
  EXPECT_NEAR(b[2].op->a, 1.0f - 0.1114f * (0.01f + 1.5707963f), 1e-3f);
  // Just before the sweep reaches it, a blip is at its faintest: 0.3 of its visibility.
  game_time = -0.01f / 1.7f;
  frame();
  b = blips();
  EXPECT_NEAR(b[0].op->a, 1.0f - 0.1114f * (6.2831853f - 0.01f), 1e-3f);
  EXPECT_NEAR(b[0].op->a, 0.3f, 0.01f);
}

TEST_F(Minimap, TurningTheCameraTurnsTheBlipsAndTheNorthMarkButNotTheOwnAirship) {
  add_ship(77, 2, 0);
  const std::u16string north = catalog_text[1166];
  struct Case {
    Vec3 forward;
    float blip_x, blip_y;   // the ship two cells east
    float north_x, north_y; // where the north mark's text is centred (top at y)
  } cases[] = {
      {{0.0f, -0.6f, 0.8f}, CX - 35.328f, CY, CX, 278.0f},   // looking north... the world's +y
      {{0.8f, -0.6f, 0.0f}, CX, CY - 35.328f, 18.0f, 174.0f},  // looking east: the ship ahead
      {{0.0f, -0.6f, -0.8f}, CX + 35.328f, CY, CX, 70.0f},     // looking toward -y: north up
  };
  for (const Case& c : cases) {
    cam_forward = c.forward;
    frame();
    std::vector<Blip> b = blips();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0].x, c.blip_x, 0.02f) << c.forward.x << "," << c.forward.z;
    EXPECT_NEAR(b[0].y, c.blip_y, 0.02f) << c.forward.x << "," << c.forward.z;
    const UiFakeOp* n = text(north);
    ASSERT_NE(n, nullptr);
    float width = 0.0f;
    for (char16_t ch : north) width += (float)ui_glyph_advance[ui_glyph_index(ch)] * 18.0f / 46.0f;
    float left = c.north_x - width / 2.0f;
    EXPECT_NEAR(n->glyphs[0].x + 18.0f * 4.0f / 46.0f, left, 0.05f);
    EXPECT_NEAR(n->glyphs[0].y + 18.0f * 2.0f / 46.0f, c.north_y, 0.05f);
    bool own = false;
    for (const UiFakeOp* o : ui_fake_state.rects()) own |= o->x == CX - 3.0f && o->y == CY - 3.0f && o->w == 6.0f;
    EXPECT_TRUE(own);
  }
}

TEST_F(Minimap, TheEngagedEventShowsABlipWithinTheRangeAndAnArrowBeyondIt) {
  NetEngagedEvent& e = net_engaged_event;
  e.state = 1;
  e.end_time = game_time + 300.0f;
  struct Case {
    int32_t x, y;
    bool blip;
    float reach;  // blip: its distance from the centre
  } cases[] = {
      {5, 0, true, 81.6f},  // exactly R away
      {0, 3, true, 48.96f},
      {0, 0, true, 0.0f},
      {6, 0, false, 0.0f},
      {4, 4, false, 0.0f},             // 5.66 > 5
      {50000, 50000, false, 0.0f},     // dx^2 + dy^2 beyond 32 bits
      {-2147483647, 0, false, 0.0f},   // with the own cell at the far end below
  };
  for (const Case& c : cases) {
    ship_cell_x = c.x == -2147483647 ? INT32_MAX - 1 : 0;
    e.x = c.x, e.y = c.y;
    frame();
    std::vector<const UiFakeOp*> m = markers();
    ASSERT_EQ(m.size(), c.blip ? 2u : 1u) << c.x << "," << c.y;
    if (c.blip) {
      // The pulsing outline (20 segments) and the fill (14), red.
      EXPECT_EQ(m[0]->filled, 0);
      EXPECT_EQ(m[0]->points.size(), 40u);
      EXPECT_EQ(m[1]->filled, 1);
      EXPECT_EQ(m[1]->points.size(), 28u);
      EXPECT_FLOAT_EQ(m[1]->r, 1.0f);
      EXPECT_FLOAT_EQ(m[1]->g, 0.3f);
      EXPECT_FLOAT_EQ(m[1]->a, 1.0f);
      EXPECT_NEAR(m[0]->a, 0.5f, 1e-5f);  // sin(0) at game time 0
      float r = std::hypot(m[1]->points[0] - polygon_centre_x(m[1]), m[1]->points[1] - polygon_centre_y(m[1]));
      EXPECT_NEAR(r, 2.5f, 0.01f);
      EXPECT_NEAR(std::hypot(polygon_centre_x(m[1]) - CX, polygon_centre_y(m[1]) - CY), c.reach, 0.02f);
    } else {
      // The arrow: its tip 98 units out toward the cell, its base 94 out, 10 wide.
      const UiFakeOp* a = m[0];
      ASSERT_EQ(a->points.size(), 6u);
      EXPECT_EQ(a->filled, 1);
      EXPECT_FLOAT_EQ(a->a, 0.9f);
      float tx = a->points[0] - CX, ty = a->points[1] - CY;
      EXPECT_NEAR(std::hypot(tx, ty), 98.0f, 0.01f);
      float dx = c.x == -2147483647 ? -1.0f : (float)c.x, dy = (float)c.y;  // the far cell lies west
      float n = std::hypot(dx, dy);
      EXPECT_NEAR(tx / 98.0f, -dx / n, 1e-4f) << c.x << "," << c.y;
      EXPECT_NEAR(-ty / 98.0f, dy / n, 1e-4f) << c.x << "," << c.y;
      EXPECT_NEAR(std::hypot(a->points[2] - a->points[4], a->points[3] - a->points[5]), 10.0f, 0.01f);
      float bx = (a->points[2] + a->points[4]) / 2.0f - CX, by = (a->points[3] + a->points[5]) / 2.0f - CY;
      EXPECT_NEAR(std::hypot(bx, by), 94.0f, 0.01f);
    }
  }
  // A hidden event (flag bit 0) halves every alpha; one without time left shows nothing.
  ship_cell_x = 0;
  e.x = 6, e.y = 0;
  e.byte4 = 1;
  frame();
  ASSERT_EQ(markers().size(), 1u);
  EXPECT_FLOAT_EQ(markers()[0]->a, 0.45f);
  e.x = 1;
  frame();
  ASSERT_EQ(markers().size(), 2u);
  EXPECT_NEAR(markers()[0]->a, 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(markers()[1]->a, 0.5f);
  e.end_time = game_time;
  frame();
  EXPECT_TRUE(markers().empty());
}

TEST_F(Minimap, TheGoalCellShowsInGold) {
  ASSERT_TRUE(world_sim_reset(12345));
  online_mode = 1;
  // The first level whose goal is to reach the home goal cell.
  int32_t level = -1;
  for (int32_t l = 0; l < 60 && level < 0; l++) {
    LevelGoal g;
    profile_goal_for(l, &g);
    if (g.type == 13 || g.type == 14) level = l;
  }
  ASSERT_GE(level, 0);
  profile_words[PROFILE_LEVEL] = level;
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  int32_t gx, gy;
  ASSERT_TRUE(world_goal_cell(&gx, &gy));
  // Two cells west of it the goal is a blip; fifty cells west an arrow pointing east.
  ship_cell_x = gx - 2, ship_cell_y = gy;
  frame();
  std::vector<const UiFakeOp*> m = markers();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_FLOAT_EQ(m[1]->r, 1.0f);
  EXPECT_FLOAT_EQ(m[1]->g, 0.88f);
  EXPECT_FLOAT_EQ(m[1]->b, 0.5f);
  EXPECT_NEAR(polygon_centre_x(m[1]), CX - 81.6f * 2.0f / 5.0f, 0.02f);
  ship_cell_x = gx - 50;
  frame();
  m = markers();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0]->points.size(), 6u);
  EXPECT_NEAR(m[0]->points[0], CX - 98.0f, 0.01f);
  EXPECT_FLOAT_EQ(m[0]->g, 0.88f);
}

}  // namespace
