// The soldier model headless: every humanoid kind, every head gear style, every armour tier,
// every item model and the two faces drawn into the instance stream and summed up (instance count, bounding box
// of the instance centres, material histogram). The sums are compared with the recorded
// fixture tests/scene/fixtures/soldier_dumps.txt, so a change of a model shows as a fixture
// diff to review; DV_UPDATE_FIXTURES=1 writes the file anew. Beside that: the model leaves the
// kit as it found it, the chest frame is stored, and the looks that must differ do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/soldier.h"

using anim_test::place_unit;

namespace {

const std::string FIXTURE = std::string(DV_TEST_SOURCE_DIR) + "/tests/scene/fixtures/soldier_dumps.txt";

// One line: count, bounding box of the centres to 0.001, the colour tone, materials with their
// counts.
std::string summary(int32_t first) {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  std::map<int32_t, int32_t> materials;
  double tone = 0.0;  // a weighted sum of the colours: what tells two sets of the same pieces apart
  for (int32_t i = first; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    tone += in.ic[0] + 2.0 * in.ic[1] + 3.0 * in.ic[2];
    float c[3] = {in.r0[3], in.r1[3], in.r2[3]};
    for (int32_t k = 0; k < 3; k++) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
    materials[(int32_t)in.ic[3]]++;
  }
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(3);
  s << "n=" << mdl_instance_count - first;
  if (mdl_instance_count > first)
    s << " box=" << lo[0] << "," << lo[1] << "," << lo[2] << ".." << hi[0] << "," << hi[1] << "," << hi[2];
  s << " tone=" << tone << " mat=";
  for (auto& m : materials) s << m.first << ":" << m.second << " ";
  return s.str();
}

std::map<std::string, std::string> read_fixture() {
  std::map<std::string, std::string> out;
  std::ifstream f(FIXTURE);
  std::string line;
  while (std::getline(f, line)) {
    size_t tab = line.find('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

// The figures drawn in the base (full detail, no battle), one at the origin facing +z.
std::map<std::string, std::string> dump_all() {
  std::map<std::string, std::string> out;
  game_state = BASE;
  game_time = 3.0f;
  auto draw = [&](const std::string& name, Unit* u, int32_t heavy) {
    mdl_begin_frame();
    anim_pose_current = nullptr;
    draw_soldier(u, 1.0f, heavy);
    out[name] = summary(0);
  };
  const int32_t kinds[] = {0, 1, 2, 3, 18, 19, 20, 25, 8, 5, 7, 10, 11, 16, 23, 24};
  for (int32_t kind : kinds) {
    Unit* u = place_unit(0, kind, 0.0f, 0.0f);
    u->name_index = 1;
    u->level = 5;
    int32_t heavy = kind == 7 || kind == 16 || kind == 24;
    draw("kind " + std::to_string(kind), u, heavy);
  }
  for (int32_t style = 0; style < 16; style++) {
    Unit* u = place_unit(0, 1, 0.0f, 0.0f);
    u->name_index = 1;
    u->look = style;
    draw("style " + std::to_string(style), u, 0);
  }
  for (int32_t outfit = 1; outfit <= 9; outfit++) {
    Unit* u = place_unit(0, 1, 0.0f, 0.0f);
    u->name_index = 1;
    u->look = outfit << 8;
    draw("outfit " + std::to_string(outfit), u, 0);
  }
  for (int32_t tier = 0; tier <= 3; tier++) {
    mdl_begin_frame();
    draw_armor_tier_piece(tier, 1.0f);
    out["tier " + std::to_string(tier)] = summary(0);
  }
  for (int32_t module = 4; module <= 8; module++) {
    mdl_begin_frame();
    draw_body_module(module, 1.0f, nullptr);
    out["body module " + std::to_string(module)] = summary(0);
  }
  for (int32_t perk = 1; perk <= 16; perk++) {
    mdl_begin_frame();
    draw_perk_piece(perk);
    out["perk " + std::to_string(perk)] = summary(0);
  }
  for (int32_t module = 1; module <= 3; module++) {
    mdl_begin_frame();
    draw_head_module(module, nullptr);
    out["head module " + std::to_string(module)] = summary(0);
  }
  for (int32_t item = 0; item < 54; item++) {
    mdl_begin_frame();
    draw_item(item, 0.0f);
    out["item " + std::to_string(item)] = summary(0);
  }
  for (int32_t slot : {0, 1, 2, 3, 4, 6, 9, 12}) {
    Unit u = {};
    u.name_index = slot;
    mdl_begin_frame();
    draw_head_detailed(draw_skin_tones[slot & 3], draw_hair_colours[(slot >> 1) & 3], &u, 1);
    out["face " + std::to_string(slot)] = summary(0);
  }
  return out;
}

}  // namespace

TEST(Soldier, DumpsMatchTheRecordedFixtures) {
  std::map<std::string, std::string> now = dump_all();
  if (std::getenv("DV_UPDATE_FIXTURES")) {
    std::ofstream f(FIXTURE);
    for (auto& e : now) f << e.first << "\t" << e.second << "\n";
    GTEST_SKIP() << "fixture written";
  }
  std::map<std::string, std::string> recorded = read_fixture();
  ASSERT_FALSE(recorded.empty()) << FIXTURE;
  for (auto& e : now) EXPECT_EQ(e.second, recorded[e.first]) << e.first;
  EXPECT_EQ(now.size(), recorded.size());
}

TEST(Soldier, EveryKindAndStyleDrawsAndLooksApart) {
  std::map<std::string, std::string> now = dump_all();
  for (auto& e : now) {
    if (e.first == "tier 0" || e.first == "item 17") {
      EXPECT_EQ(e.second.substr(0, 4), "n=0 ");  // tier 0 and item 17 draw nothing
      continue;
    }
    EXPECT_EQ(e.second.find("n=0 "), std::string::npos) << e.first;
  }
  // Every head gear style differs from every other, and the faces of the two looks differ.
  for (int32_t a = 0; a < 16; a++)
    for (int32_t b = a + 1; b < 16; b++)
      EXPECT_NE(now["style " + std::to_string(a)], now["style " + std::to_string(b)]) << a << " " << b;
  EXPECT_NE(now["face 0"], now["face 1"]);
  for (int32_t a = 1; a <= 9; a++) {
    EXPECT_NE(now["outfit " + std::to_string(a)], now["kind 1"]) << a;  // an outfit replaces the kit
    for (int32_t b = a + 1; b <= 9; b++)
      EXPECT_NE(now["outfit " + std::to_string(a)], now["outfit " + std::to_string(b)]) << a << " " << b;
  }
  EXPECT_NE(now["kind 7"], now["kind 5"]);  // the heavy machine carries more
  // One of each weapon model differs from the others (ids sharing a model differ by colour only).
  const int32_t models[] = {10, 25, 9, 5, 0, 31, 6, 2, 30, 1, 3, 29, 4, 28, 39, 13, 11, 26, 7};
  for (int32_t a : models)
    for (int32_t b : models)
      if (a < b) {
        EXPECT_NE(now["item " + std::to_string(a)], now["item " + std::to_string(b)]) << a << " " << b;
      }
  for (int32_t a = 40; a <= 53; a++)
    for (int32_t b = a + 1; b <= 53; b++)
      EXPECT_NE(now["item " + std::to_string(a)], now["item " + std::to_string(b)]) << a << " " << b;
}

TEST(Soldier, LeavesTheKitAsItFoundIt) {
  game_state = PLAY;
  Unit* u = place_unit(3, 18, 5.5f, 5.5f);
  u->side = 1;
  mdl_begin_frame();
  mdl_translate(5.5f, 0.0f, 5.5f);
  mdl_rotate_y(0.7f);
  Mat34 before = mdl_matrix;
  draw_chest_valid = 0;
  anim_unit_pose(u, 0, 1, 1.0f);
  draw_soldier(u, 1.0f, 0);
  EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof(Mat34)), 0);
  EXPECT_EQ(mdl_stack_depth, 0);
  EXPECT_EQ(mdl_material_remap, 0);
  EXPECT_EQ(mdl_glow, 0.0f);
  EXPECT_EQ(mdl_shape, 0.0f);
  EXPECT_EQ(draw_chest_valid, 1);
  EXPECT_GT(draw_chest_matrix.translation.y, 1.0f);  // the chest is up at the shoulders
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    ASSERT_TRUE(in.r0[3] == in.r0[3] && in.r1[3] == in.r1[3] && in.r2[3] == in.r2[3]) << i;
  }
  // An enemy person wears the enemy colours on its pads, whatever its tint.
  EXPECT_FLOAT_EQ(draw_soldier_colours.rgb[COLOUR_PRIMARY][0], 0.3f);
  EXPECT_FLOAT_EQ(draw_soldier_colours.rgb[COLOUR_ACCENT][1], 0.25f);
}

TEST(Soldier, FallenFigureLiesInWorldOrientation) {
  game_state = PLAY;
  Unit* u = place_unit(0, 1, 12.5f, 12.5f);
  anim_test::run_frames(u, 10);
  u->alive = 0;
  u->dead_time = 0.001f;
  for (int32_t i = 0; i < 200; i++) {
    game_time += 1.0f / 60.0f;
    u->dead_time += 1.0f / 60.0f;
    anim_unit_pose(u, 0, 1, 1.0f);
  }
  mdl_begin_frame();
  mdl_translate(12.5f, 0.0f, 12.5f);
  mdl_rotate_y(2.0f);  // the caller's heading does not turn the body
  draw_soldier(u, 1.0f, 0);
  float top = -1.0f;
  for (int32_t i = 0; i < mdl_instance_count; i++) top = std::max(top, mdl_instances[i].r1[3]);
  EXPECT_LT(top, 0.7f);  // lying, not standing
  EXPECT_GT(mdl_instance_count, 20);
}

TEST(Soldier, PreviewModulesStandStill) {
  game_state = BASE;
  std::string at[2];
  for (int32_t i = 0; i < 2; i++) {
    game_time = 1.0f + 0.37f * (float)i;
    mdl_begin_frame();
    draw_body_module(7, 1.0f, nullptr);
    draw_body_module(8, 1.0f, nullptr);
    at[i] = summary(0);
  }
  EXPECT_EQ(at[0], at[1]);
  // Worn by a walking soldier the shawl and the cape swing.
  Unit* u = place_unit(0, 1, 3.0f, 3.0f);
  u->move_blend = 1.0f;
  for (int32_t i = 0; i < 2; i++) {
    game_time = 1.0f + 0.37f * (float)i;
    mdl_begin_frame();
    draw_body_module(7, 1.0f, u);
    draw_body_module(8, 1.0f, u);
    at[i] = summary(0);
  }
  EXPECT_NE(at[0], at[1]);
  // Modules and tiers outside their ranges draw nothing.
  mdl_begin_frame();
  draw_body_module(3, 1.0f, nullptr);
  draw_body_module(9, 1.0f, nullptr);
  draw_head_module(4, nullptr);
  draw_armor_tier_piece(4, 1.0f);
  draw_perk_piece(17);
  EXPECT_EQ(mdl_instance_count, 0);
}
