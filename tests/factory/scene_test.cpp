// The factory scene's data and rules without a GL context: the palette and the compact models
// against their written tables, how a compact model and a colour code become instances, the
// distance limits, the merged corridor slabs and wall panels, and the props' rules (rubble,
// carts, the crusher gate, route markers only offline).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/update.h"
#include "factory/factory.h"
#include "factory/level.h"
#include "factory/run.h"
#include "factory/scene.h"
#include "render/model_kit.h"

namespace {

// ---- the written tables ----

const char* const WRITTEN_PALETTE[FAC_PALETTE_COLOURS] = {
    "0.26, 0.27, 0.29", "0.12, 0.13, 0.15",   "0.55, 0.4, 0.06",  "0.24, 0.23, 0.21",    "0.2, 0.22, 0.24",
    "0.2, 0.2, 0.21",   "0.09, 0.095, 0.1",   "0.18, 0.2, 0.22",  "0.35, 0.2, 0.1",      "0.42, 0.08, 0.05",
    "0.025, 0.025, 0.028", "0.06, 0.055, 0.05", "0.75, 0.76, 0.78", "0.015, 0.015, 0.018", "0.36, 0.25, 0.14",
    "0.26, 0.16, 0.09", "1, 0.15, 0.05",      "0.7, 0.85, 1",     "1, 0.45, 0.1",        "1, 0.85, 0.65",
    "0.3, 1, 0.85",     "1, 0.55, 0.1",       "0.2, 0.19, 0.18",  "0.3, 0.29, 0.26",     "0.09, 0.055, 0.03",
};

const char* const WRITTEN_MODELS[FAC_MODEL_COUNT] = {
    "14 00 00 23 00 2d 04 2d · 14 01 28 10 28 04 10 04 · 14 01 d8 10 28 04 10 04 · 14 01 28 10 d8 04 10 04 · 14 01 "
    "d8 10 d8 04 10 04",
    "14 00 00 38 00 0c 0e 08 · 24 40 f6 45 00 e8 2e 06 · 24 40 0a 45 00 18 2e 06 · 14 01 00 4d 00 06 05 06",
    "14 00 00 08 00 05 07 04 · 24 00 fd 0e 00 f9 03 02 · 24 00 03 0e 00 07 03 02 · 14 01 00 13 00 03 03 03 · 30 30 00 "
    "13 03 01 01 01",
    "14 00 00 00 00 0e 12 0a · 24 60 f3 06 00 ed e6 06 · 24 60 0d 06 00 13 e6 06",
    "12 01 00 26 00 1a 26 1d · 14 02 1a 2d 00 01 02 12",
    "13 02 00 14 00 0a 02 0a · 14 00 00 22 00 03 01 03",
    "14 00 e8 2a 00 01 2a 08 · 14 00 18 2a 00 01 2a 08 · 14 00 f8 2a 00 01 2a 08 · 14 00 08 2a 00 01 2a 08 · 13 02 00 "
    "18 00 19 01 09 · 13 02 00 32 00 19 01 09 · 13 02 00 4d 00 19 01 09",
    "14 01 00 28 00 0e 28 0c · 10 00 00 51 00 0f 02 0d · 14 0d 00 28 0d 0c 24 01",
    "14 00 00 12 00 13 12 0a · 14 01 00 25 04 14 02 0a · 14 00 00 2e f8 12 0a 02",
    "14 00 00 02 00 18 02 16 · 14 01 00 32 ec 18 32 02 · 10 00 ea 32 f4 02 32 08 · 10 00 16 32 f4 02 32 08 · 14 00 00 "
    "62 fc 18 03 12",
    "14 01 00 06 00 12 06 0f · 13 02 00 0f 00 0f 03 0c · 14 00 f2 1a 00 03 1a 04 · 14 00 0e 1a 00 03 1a 04 · 14 00 00 "
    "34 00 12 04 09 · 14 01 00 39 00 08 03 06",
    "14 04 00 14 00 0f 14 13 · 14 01 10 14 00 01 12 11 · 14 01 f0 14 00 01 12 11 · 14 01 00 14 14 0d 12 01 · 14 00 00 "
    "29 00 10 01 14",
    "12 01 00 0c 00 0f 0c 0f · 14 00 00 19 00 11 01 11 · 14 01 16 03 06 05 03 03 · 14 01 16 03 fe 05 03 03 · 14 01 16 "
    "08 02 05 02 03",
    "13 02 00 08 00 1e 06 12 · 16 01 19 03 10 04 03 02 · 16 01 e7 03 10 04 03 02 · 16 01 19 03 f0 04 03 02 · 16 01 e7 "
    "03 f0 04 03 02 · 13 0e f8 16 00 0c 0a 0c · 13 0e 0e 14 04 08 08 08 · 14 00 1c 0e 00 02 06 0a",
    "13 0e 00 00 00 06 04 04 · 14 02 00 04 00 06 01 04",
};

// The bytes of a written model: hexadecimal pairs, parts parted by a middle dot.
std::vector<uint8_t> written_bytes(const char* text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word)
    if (word.size() == 2 && std::isxdigit((unsigned char)word[0]) && std::isxdigit((unsigned char)word[1]))
      out.push_back((uint8_t)std::strtoul(word.c_str(), nullptr, 16));
  return out;
}

TEST(FacSceneData, PaletteMatchesTheWrittenTable) {
  for (int32_t i = 0; i < FAC_PALETTE_COLOURS; i++) {
    float rgb[3];
    ASSERT_EQ(std::sscanf(WRITTEN_PALETTE[i], "%f, %f, %f", &rgb[0], &rgb[1], &rgb[2]), 3);
    for (int32_t c = 0; c < 3; c++) EXPECT_EQ(FAC_PALETTE[i][c], rgb[c]) << "colour " << i << " channel " << c;
  }
}

TEST(FacSceneData, CompactModelsMatchTheWrittenTable) {
  for (int32_t m = 0; m < FAC_MODEL_COUNT; m++) {
    std::vector<uint8_t> want = written_bytes(WRITTEN_MODELS[m]);
    ASSERT_EQ(want.size() % 8, 0u) << "model " << m;
    ASSERT_EQ(fac_model_part_count(FAC_MODELS[m]), (int32_t)want.size() / 8) << "model " << m;
    for (size_t b = 0; b < want.size(); b++) EXPECT_EQ(FAC_MODELS[m][b], want[b]) << "model " << m << " byte " << b;
    EXPECT_EQ(FAC_MODELS[m][want.size()], 0) << "model " << m << " ends with a zero byte";
  }
}

// ---- instances as the tests read them ----

struct Box {
  float x, y, z;     // centre
  float hx, hy, hz;  // half sizes
  float r, g, b;
  int32_t material;
  float glow;
};

Box box_of(int32_t i) {
  const Instance& n = mdl_instances[i];
  return Box{n.r0[3], n.r1[3], n.r2[3], n.ih[0], n.ih[1], n.ih[2], n.ic[0], n.ic[1], n.ic[2], (int32_t)n.ic[3], n.ie[0]};
}

std::vector<Box> emitted(int32_t from = 0) {
  std::vector<Box> out;
  for (int32_t i = from; i < mdl_instance_count; i++) out.push_back(box_of(i));
  return out;
}

bool has_code(const Box& b, int32_t code) {
  const float* c = FAC_PALETTE[code & 31];
  return b.r == c[0] && b.g == c[1] && b.b == c[2] && b.material == (code >> 5);
}

int32_t count_code(const std::vector<Box>& list, int32_t code) {
  int32_t n = 0;
  for (const Box& b : list) n += has_code(b, code);
  return n;
}

TEST(FacSceneData, CompactModelAndCodedBoxBecomeInstances) {
  mdl_begin_frame();
  // Model 2 has all three classes: a box, two beams, a box and a glowing box.
  fac_draw_compact_model(FAC_MODELS[2], 2.0f);
  ASSERT_EQ(mdl_instance_count, 5);
  Box body = box_of(0);
  EXPECT_FLOAT_EQ(body.y, 8.0f / 16.0f);
  EXPECT_FLOAT_EQ(body.hx, 5.0f / 16.0f);
  EXPECT_FLOAT_EQ(body.hy, 7.0f / 16.0f);
  EXPECT_FLOAT_EQ(body.hz, 4.0f / 16.0f);
  EXPECT_FLOAT_EQ(mdl_instances[0].ih[3], 0.04f) << "rounding 0.02 x size";
  EXPECT_EQ(body.material, 4);
  // The beam from (-3, 14, 0) to (-7, 3, 2) / 16: centred between its ends, width 0.03 x size.
  Box beam = box_of(1);
  EXPECT_FLOAT_EQ(beam.x, -5.0f / 16.0f);
  EXPECT_FLOAT_EQ(beam.y, 8.5f / 16.0f);
  EXPECT_FLOAT_EQ(beam.hx, 0.06f);
  Box glow = box_of(4);  // palette 16, extra 1: glow 4
  EXPECT_FLOAT_EQ(glow.glow, 4.0f);
  EXPECT_TRUE(glow.r == FAC_PALETTE[16][0] && glow.g == FAC_PALETTE[16][1]);
  // Code 0x1e5: palette colour 5, material 15.
  mdl_begin_frame();
  fac_emit_coded_box(1, 2, 3, 0.5f, 0.5f, 0.5f, 0x1e5);
  EXPECT_TRUE(has_code(box_of(0), 0x1e5));
  EXPECT_EQ(box_of(0).material, 15);
  EXPECT_FLOAT_EQ(mdl_instances[0].ih[3], 0.02f);
}

// ---- a level drawn from hand-made tables ----

struct FacScene : ::testing::Test {
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    std::memset(fac_walk_grid, 0, sizeof fac_walk_grid);
    std::memset(fac_room_grid, 0, sizeof fac_room_grid);
    std::memset(fac_exit_dist, FAC_DIST_UNREACHED, sizeof fac_exit_dist);
    fac_room_count = fac_prop_count = fac_box_count = fac_trap_count = fac_link_count = 0;
    fac_dormant_count = fac_level_light_count = 0;
    fac_variant = 2;
    fac_boss_slot = -1;
    game_time = 0.0f;
    mdl_begin_frame();
  }
  static void walkable(int32_t x0, int32_t x1, int32_t z0, int32_t z1, uint8_t value = 1, uint8_t room = 0) {
    for (int32_t z = z0; z <= z1; z++)
      for (int32_t x = x0; x <= x1; x++) {
        fac_walk_grid[z * FAC_GRID + x] = value;
        fac_room_grid[z * FAC_GRID + x] = room;
      }
  }
  static void stand_at_cell(int32_t x, int32_t z) {
    fac_player_x = fac_cell_to_world(x);
    fac_player_z = fac_cell_to_world(z);
  }
};

TEST_F(FacScene, RoomsAreDrawnOnlyWithin40OnBothAxes) {
  fac_room_count = 1;
  fac_rooms[0] = FacRoom{30, 30, 2, 2, 0, 9.0f};
  float X = fac_room_x(0), Z = fac_room_z(0);
  struct Case {
    float dx, dz;
    bool drawn;
  } cases[] = {{40.0f, 0.0f, true}, {40.01f, 0.0f, false}, {0.0f, -40.01f, false}, {39.0f, -39.0f, true}};
  for (const Case& c : cases) {
    mdl_begin_frame();
    fac_player_x = X + c.dx;
    fac_player_z = Z + c.dz;
    fac_draw_room_shells();
    EXPECT_EQ(mdl_instance_count > 0, c.drawn) << c.dx << ", " << c.dz;
  }
  // A junction has no shell; start and exit rooms only floor and ceiling.
  fac_player_x = X;
  fac_player_z = Z;
  fac_rooms[0].hx = fac_rooms[0].hz = 0;
  mdl_begin_frame();
  fac_draw_room_shells();
  EXPECT_EQ(mdl_instance_count, 0);
  fac_rooms[0] = FacRoom{30, 30, 2, 2, FAC_STYLE_EXIT, 9.0f};
  mdl_begin_frame();
  fac_draw_room_shells();
  std::vector<Box> list = emitted();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(has_code(list[0], 0x1e5) && has_code(list[1], 0x86));
  EXPECT_FLOAT_EQ(list[1].y, 9.1f);
  EXPECT_FLOAT_EQ(list[0].hx, 6.25f);
}

// The floor slabs (code 0x1e5) of the wall grid.
std::vector<Box> floor_slabs() {
  std::vector<Box> out;
  for (const Box& b : emitted())
    if (has_code(b, 0x1e5)) out.push_back(b);
  return out;
}

TEST_F(FacScene, CorridorPastTheWindowIsOneSlabAndOnePanel) {
  // A corridor three cells wide, rows 5..12, from x 0 to 58; the player far enough down and
  // along that the window spans rows 8..42 and columns 2..36.
  walkable(0, 58, 5, 12);
  stand_at_cell(19, 25);
  fac_draw_wall_grid();
  std::vector<Box> slabs = floor_slabs();
  ASSERT_EQ(slabs.size(), 1u);
  EXPECT_FLOAT_EQ(slabs[0].hx, 1.25f * 59.0f);
  EXPECT_FLOAT_EQ(slabs[0].hz, 1.25f * 8.0f);
  EXPECT_FLOAT_EQ(slabs[0].x, 0.5f * (fac_cell_to_world(0) + fac_cell_to_world(58)));
  EXPECT_FLOAT_EQ(slabs[0].z, 0.5f * (fac_cell_to_world(5) + fac_cell_to_world(12)));
  EXPECT_EQ(count_code(emitted(), 0x86), 1) << "one ceiling slab";
  // Each long side is one whole panel (the panel's local z runs along x), full height 7.
  int32_t long_panels = 0;
  for (const Box& b : emitted())
    if (has_code(b, 0x183) && b.hz == 1.25f * 59.0f) {
      long_panels++;
      EXPECT_FLOAT_EQ(b.hy, 3.5f);
      EXPECT_FLOAT_EQ(b.x, 0.5f * (fac_cell_to_world(0) + fac_cell_to_world(58)));
    }
  EXPECT_EQ(long_panels, 1) << "the -z side lies above the window; the +z side is one whole panel";
}

TEST_F(FacScene, WallGridReachesSeventeenCells) {
  // Two short corridors, 17 and 18 rows below the player in a corner of the maze.
  walkable(0, 4, 17, 17);
  walkable(6, 10, 18, 18);
  stand_at_cell(0, 0);
  fac_draw_wall_grid();
  std::vector<Box> slabs = floor_slabs();
  int32_t row17 = 0, row18 = 0;
  for (const Box& b : slabs) {
    row17 += b.z == fac_cell_to_world(17);
    row18 += b.z == fac_cell_to_world(18);
  }
  EXPECT_EQ(row17, 1);
  EXPECT_EQ(row18, 0);
}

TEST_F(FacScene, AStepBetweenCeilingsGetsAPanelOverTheStepOnly) {
  // A corridor (ceiling 7) enters a tall room (ceiling 10) from the -x side.
  fac_room_count = 1;
  fac_rooms[0] = FacRoom{25, 30, 2, 2, 0, 10.0f};
  walkable(23, 27, 28, 32, 2, 1);
  walkable(15, 22, 30, 30);
  EXPECT_EQ(fac_wall_key(22, 30, 0), 0) << "the low side has no wall toward the tall room";
  EXPECT_NE(fac_wall_key(23, 30, 1), 0);
  EXPECT_NE(fac_wall_key(23, 30, 1), fac_wall_key(23, 29, 1)) << "a step and a full wall are different panels";
  stand_at_cell(25, 30);
  fac_draw_wall_grid();
  int32_t steps = 0;
  for (const Box& b : emitted())
    if (has_code(b, 0x64) && b.hy == 1.5f) {
      steps++;
      EXPECT_FLOAT_EQ(b.y, 8.5f);
      EXPECT_FLOAT_EQ(b.hz, 1.25f);
      EXPECT_FLOAT_EQ(b.x, fac_cell_to_world(23) - 1.37f);
    }
  EXPECT_EQ(steps, 1);
}

// ---- props and the links ----

TEST_F(FacScene, DestroyedPropsShowRubbleAndPillarsStand) {
  struct Case {
    int32_t kind;
    float hp, top, scale;
    std::vector<int32_t> codes;  // the coded boxes in order
  } cases[] = {
      {2, 0.0f, 2.0f, 0.5f, {0x41, 0x14f}},           // a destroyed crate
      {10, -3.0f, 1.0f, 1.0f, {0x4a, 0x4a}},          // a destroyed barrel
      {2, 45.0f, 2.0f, 0.5f, {0x6e, 0x64, 0x14f}},    // a stack of two crates on its pallet
      {2, 45.0f, 1.4f, 0.5f, {0x6e, 0x14f}},          // top 1.4: one crate (int(1.4 + 0.5))
  };
  fac_player_x = fac_player_z = 20.0f;
  for (const Case& c : cases) {
    FacScene::clear();
    fac_player_x = fac_player_z = 20.0f;
    fac_box_count = 1;
    fac_boxes[0] = FacBox{20.0f, 20.0f, 0.5f, 0.5f, c.top, c.hp, FAC_BOX_CRATE, {0, 0, 0}};
    fac_prop_count = 1;
    fac_props[0] = FacProp{(uint8_t)c.kind, 0, 0, 20.0f, 20.0f, 0.0f, c.scale};
    fac_draw_props();
    std::vector<Box> list = emitted();
    ASSERT_EQ(list.size(), c.codes.size()) << "kind " << c.kind << " hp " << c.hp << " top " << c.top;
    for (size_t i = 0; i < list.size(); i++) EXPECT_TRUE(has_code(list[i], c.codes[i])) << "box " << i;
  }
  // A pillar's box is never destroyed: the column with its ribs, blocks and bands stands.
  FacScene::clear();
  fac_player_x = fac_player_z = 20.0f;
  fac_box_count = 1;
  fac_boxes[0] = FacBox{20.0f, 20.0f, 0.6f, 0.6f, 9.0f, 1e9f, FAC_BOX_SOLID, {0, 0, 0}};
  fac_prop_count = 1;
  fac_props[0] = FacProp{0, 0, 0, 20.0f, 20.0f, 0.0f, 9.0f};
  fac_draw_props();
  ASSERT_EQ(mdl_instance_count, 7);
  EXPECT_EQ(box_of(0).material, 16);
  EXPECT_FLOAT_EQ(box_of(0).hy, 4.5f);
  // Beyond 42 (|dx| + |dz|) nothing is drawn.
  mdl_begin_frame();
  fac_player_x = 20.0f + 21.0f;
  fac_player_z = 20.0f - 21.01f;
  fac_draw_props();
  EXPECT_EQ(mdl_instance_count, 0);
}

TEST_F(FacScene, CartsShuttleAndFaceTheirWay) {
  // Link 0, half length 10: u = 1.6 t over a 40-unit cycle.
  struct Case {
    float t, s;
    int32_t back;
  } cases[] = {{5.0f / 1.6f, 5.0f, 0}, {12.5f, 20.0f, 0}, {25.0f / 1.6f, 15.0f, 1}, {39.0f / 1.6f, 1.0f, 1}, {25.0f, 0.0f, 0}};
  for (const Case& c : cases) {
    float s;
    int32_t back;
    fac_cart_place(0, 10.0f, c.t, &s, &back);
    EXPECT_NEAR(s, c.s, 1e-3f) << "t " << c.t;
    EXPECT_EQ(back, c.back) << "t " << c.t;
  }
  // Drawn on a link along x: going, the cart's local +x is world +x; coming back it is turned.
  fac_link_count = 1;
  fac_links[0] = FacLink{30.0f, 30.0f, 10.0f, 1, {0, 0, 0}};
  fac_player_x = fac_player_z = 30.0f;
  for (int32_t back = 0; back < 2; back++) {
    mdl_begin_frame();
    game_time = back ? 25.0f / 1.6f : 5.0f / 1.6f;
    fac_draw_links();
    ASSERT_GT(mdl_instance_count, 0);
    EXPECT_NEAR(mdl_instances[0].r0[0], back ? -1.0f : 1.0f, 1e-4f);
    EXPECT_NEAR(mdl_instances[0].r0[3], back ? 35.0f : 25.0f, 1e-3f) << "the cart's place along the link";
  }
  // A link of no length draws neither cart nor monorail.
  fac_links[0].half_length = 0.0f;
  mdl_begin_frame();
  fac_draw_links();
  EXPECT_EQ(mdl_instance_count, 0);
}

TEST_F(FacScene, CrusherTeethHideWhileTheGateIsOpen) {
  struct Case {
    float u, closed, drop, depth;
    int32_t teeth;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, 0},     {4.19f, 0.0f, 0.0f, 0.0f, 0},     {4.5f, 0.5f, 3.5f, 1.75f, 12},
      {5.0f, 1.0f, 7.0f, 3.5f, 12},    {6.5f, 0.7142858f, 5.0f, 2.5f, 12}, {6.97f, 0.0428572f, 0.3f, 0.15f, 0},
  };
  fac_trap_count = 1;
  fac_player_x = fac_player_z = 30.0f;
  for (const Case& c : cases) {
    float f, g, k;
    fac_crusher_state(c.u, &f, &g, &k);
    EXPECT_NEAR(f, c.closed, 1e-4f) << c.u;
    EXPECT_NEAR(g, c.drop, 1e-3f) << c.u;
    EXPECT_NEAR(k, c.depth, 1e-3f) << c.u;
    fac_traps[0] = FacTrap{30.0f, 30.0f, 0.15f, 3.75f, 0.0f, FAC_TRAP_GATE, 1, -1};
    game_time = c.u;
    mdl_begin_frame();
    fac_draw_traps();
    ASSERT_EQ(mdl_instance_count, 2 + c.teeth) << c.u;
    // The gate grows down from the ceiling at 7.
    EXPECT_NEAR(box_of(0).y + box_of(0).hy, 7.02f, 1e-4f);
  }
}

TEST_F(FacScene, LampFixturesOfSteadyAndFlickeringLightsWithin40) {
  struct Case {
    int32_t kind;
    float dx, dz;
    float glow;  // the lens, 0 when no fixture is drawn
  } cases[] = {
      {FAC_LIGHT_STEADY, 20.0f, 20.0f, 3.5f},   {FAC_LIGHT_FLICKER, -20.0f, 20.0f, 1.5f},
      {FAC_LIGHT_STEADY, 20.0f, 20.01f, 0.0f},  {FAC_LIGHT_FURNACE, 0.0f, 0.0f, 0.0f},
      {FAC_LIGHT_SPARK, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    fac_level_light_count = 1;
    fac_level_lights[0] = FacLevelLight{30.0f, 5.0f, 30.0f, 10.0f, 1.0f, 0.5f, 0.25f, 9.0f, c.kind};
    fac_player_x = 30.0f + c.dx;
    fac_player_z = 30.0f + c.dz;
    mdl_begin_frame();
    fac_draw_lamp_fixtures();
    if (c.glow == 0.0f) {
      EXPECT_EQ(mdl_instance_count, 0) << "kind " << c.kind << " at " << c.dx << ", " << c.dz;
      continue;
    }
    ASSERT_EQ(mdl_instance_count, 2);
    EXPECT_TRUE(has_code(box_of(0), 0x80));
    EXPECT_FLOAT_EQ(box_of(0).y, 5.17f);
    Box lens = box_of(1);
    EXPECT_FLOAT_EQ(lens.glow, c.glow);
    EXPECT_TRUE(lens.r == 1.0f && lens.g == 0.5f && lens.b == 0.25f) << "in the light's colour";
  }
}

TEST_F(FacScene, RouteMarkersPointToTheExitOnOfflineLevelsOnly) {
  // A corridor three cells wide along x whose exit lies at +x.
  walkable(2, 40, 29, 31);
  for (int32_t z = 29; z <= 31; z++)
    for (int32_t x = 2; x <= 40; x++) fac_exit_dist[z * FAC_GRID + x] = (uint8_t)(41 - x);
  int32_t centre;
  EXPECT_EQ(fac_route_marker_dir(10, 30, &centre), 0) << "the middle row, x + z even";
  EXPECT_EQ(fac_route_marker_dir(11, 30, &centre), -1) << "x + z odd";
  EXPECT_EQ(fac_route_marker_dir(10, 29, &centre), -1) << "an edge row is no straight one-cell line";
  stand_at_cell(20, 30);
  for (int32_t variant = 0; variant <= 2; variant++) {
    fac_variant = variant;
    mdl_begin_frame();
    fac_draw_links();
    int32_t chevrons = 0;
    for (const Box& b : emitted()) chevrons += b.r == 0.25f && b.g == 1.0f && b.b == 0.45f;
    // Cells 6..34 of row 30 in the window, every other one: 15 chevrons of two bars.
    EXPECT_EQ(chevrons, variant >= 2 ? 30 : 0) << "variant " << variant;
  }
  // A room centre points its way out through any side and hangs a sign over that door: here the
  // exit lies through the corridor on the room's -x side.
  FacScene::clear();
  fac_room_count = 1;
  fac_rooms[0] = FacRoom{30, 30, 2, 2, 0, 10.0f};
  walkable(28, 32, 28, 32, 2, 1);
  walkable(20, 27, 30, 30);
  for (int32_t z = 28; z <= 32; z++)
    for (int32_t x = 20; x <= 32; x++) fac_exit_dist[z * FAC_GRID + x] = (uint8_t)(x - 19 + (z > 30 ? z - 30 : 30 - z));
  EXPECT_EQ(fac_route_marker_dir(30, 30, &centre), 1);
  EXPECT_EQ(centre, 1);
  stand_at_cell(30, 30);
  fac_draw_links();
  int32_t signs = 0;
  for (const Box& b : emitted())
    if (has_code(b, 0x8d) && b.hx == 1.4f) {
      signs++;
      EXPECT_FLOAT_EQ(b.x, fac_cell_to_world(30) - 6.15f);
      EXPECT_FLOAT_EQ(b.y, 7.8f) << "just over the corridor's ceiling";
      EXPECT_FLOAT_EQ(b.z, fac_cell_to_world(30));
    }
  EXPECT_EQ(signs, 1);
}

}  // namespace

namespace {

// Standing at every room's centre and every trap of a few generated levels, the level's scene
// (without the actors) leaves most of the kit's 18000 instances to the machines and effects.
TEST(FacSceneBudget, GeneratedLevelsStayWellWithinTheInstanceBudget) {
  int32_t most = 0;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    fac_generate_level(seed);
    fac_variant = 2;
    std::vector<std::pair<float, float>> places;
    for (int32_t i = 0; i < fac_room_count; i++) places.push_back({fac_room_x(i), fac_room_z(i)});
    for (int32_t i = 0; i < fac_trap_count; i++) places.push_back({fac_traps[i].x, fac_traps[i].z});
    for (const auto& p : places) {
      fac_player_x = p.first;
      fac_player_z = p.second;
      mdl_begin_frame();
      game_time = 12.0f;
      fac_draw_room_shells();
      fac_draw_wall_grid();
      fac_draw_lamp_fixtures();
      fac_draw_props();
      fac_draw_links();
      fac_draw_traps();
      if (mdl_instance_count > most) most = mdl_instance_count;
    }
  }
  EXPECT_GT(most, 1000) << "the scene draws the level";
  EXPECT_LT(most, 12000);
}

}  // namespace
