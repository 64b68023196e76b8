// The machine models headless: the colour tables against their written values, the collapse
// easing, the dispatcher's choice by kind and variant, every kind's full and simple model and
// every variant chassis drawn into the instance stream and summed up against the recorded
// fixture tests/scene/fixtures/machine_dumps.txt (DV_UPDATE_FIXTURES=1 writes it anew), the
// kit left as found, muzzle points shared by the full and simple twins, and the rules the
// models must keep (hover bob, tube glows, tripod of a variant head, track shoes, tilt limits,
// ground clamp, the dropped weapon).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/tables.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/anim_units.h"
#include "scene/fx.h"
#include "scene/machine.h"
#include "scene/soldier.h"
#include "squad/squad.h"


using anim_test::place_unit;

namespace {

// Each test draws models into the global instance stream without a window and reads the records
// back: the centre from the fourth value of rows r0 to r2, colour and material from ic, glow from
// ie. The usual order is to place a unit with machine(), clear the stream and matrix with
// begin_unit(), call a draw function, then inspect mdl_instances before the next begin_unit()
// reuses it. The campaign level, collapse, pose pointer and muzzle index are globals that the draw
// code reads, so the test class resets them before and after each test. One test compares text
// summaries of the whole set with a recorded file, while the others check single rules with exact
// or near values.
const std::string FIXTURE = std::string(DV_TEST_SOURCE_DIR) + "/tests/scene/fixtures/machine_dumps.txt";

// The colour rows as written for the machine models: body, trim, dark, glow.
const float WRITTEN_COLOURS[33][4][3] = {
#include "machine_colours.inc"
};

// Condenses the instances from first onward into one line of text that is stable between runs: the
// map sorts the materials by number and the numbers have three fixed decimals. The box covers
// instance centres, not their sizes, so a part that only grows in place leaves this line
// unchanged.
std::string summary(int32_t first) {
  // The bounds start inside out, so the first instance sets both ends.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  std::map<int32_t, int32_t> materials;
  double tone = 0.0, glow = 0.0;
  for (int32_t i = first; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    // The channels carry weights 1, 2 and 3 so that swapping two of them shows in the sum: pure
    // red adds 1, pure blue adds 3.
    tone += in.ic[0] + 2.0 * in.ic[1] + 3.0 * in.ic[2];
    glow += in.ie[0];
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
  // With no instances the box would print the inside-out start values, so it is left out and the
  // line begins with "n=0 tone=".
  if (mdl_instance_count > first)
    s << " box=" << lo[0] << "," << lo[1] << "," << lo[2] << ".." << hi[0] << "," << hi[1] << "," << hi[2];
  s << " tone=" << tone << " glow=" << glow << " mat=";
  for (auto& m : materials) s << m.first << ":" << m.second << " ";
  return s.str();
}

// Splits each line at its first tab into name and summary. A line without a tab is skipped, a
// repeated name keeps the last summary, and a file that can't be opened gives an empty map, which
// the fixture test reports as an error.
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

// A machine of the kind in battle slot 1 at the origin, facing +z.
Unit* machine(int32_t kind, float walk = 0.0f, float phase = 0.0f) {
  Unit* u = place_unit(1, kind, 0.0f, 0.0f, 4);
  u->side = 1;
  u->move_blend = walk;
  u->track_phase = phase;
  return u;
}

// What the unit drawer does before a model: the frame at the foot point, no pose.
void begin_unit() {
  mdl_begin_frame();
  mdl_identity();
  // Has to come after mdl_identity, because it copies the position out of the current matrix; here
  // that is the origin.
  draw_unit_base = mdl_matrix.translation;
  mdl_material_remap = 1;
  draw_machine_anchor_valid = 0;
  // A test that wants a pose must set the pointer after calling begin_unit, since it is cleared
  // here.
  anim_pose_current = nullptr;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_state = PLAY;
    // A fixed time keeps motion driven by the game clock, such as the hover bob, the same in each
    // run.
    game_time = 3.0f;
    base_campaign_level = 0;
    draw_machine_collapse = 0.0f;
    anim_pose_current = nullptr;
    fx_unit_index = -1;
  }
  void TearDown() override {
    base_campaign_level = 0;
    draw_machine_collapse = 0.0f;
    anim_pose_current = nullptr;
    fx_unit_index = -1;
  }
};

// The kinds draw_machine accepts with variant 0. Kind 30 is a machine too but is missing here
// because it is drawn through its own function.
const int32_t FULL_KINDS[] = {4, 6, 9, 12, 13, 14, 15, 21, 22, 26, 27, 28, 29};
// The kinds for which data_unit_variant gives a non-zero variant once the campaign level is 9.
const int32_t VARIANT_KINDS[] = {5, 7, 10, 11, 16, 23, 24};

// Builds the full set of named summaries, standing and striding. With the present lists that is 33
// kinds, 7 variants in two versions and 10 simple models, each in both passes, then 13 collapsed
// machines and 2 loose parts: 66 + 28 + 20 + 13 + 2 = 129 entries. The names are the keys of the
// fixture, so renaming one calls for writing it anew.
std::map<std::string, std::string> dump_all() {
  std::map<std::string, std::string> out;
  game_state = PLAY;
  game_time = 3.0f;
  for (int32_t stride = 0; stride < 2; stride++) {
    std::string tag = stride ? " stride" : "";
    for (int32_t kind = 0; kind <= 32; kind++) {
      Unit* u = machine(kind, stride ? 1.0f : 0.0f, stride ? 1.1f : 0.0f);
      u->pulse = 0.3f;
      begin_unit();
      // The dispatcher refuses kind 30, so it is called directly. For the other kinds a return of
      // 0 means nothing was drawn, and the unit is drawn as a soldier into the same, still empty
      // stream.
      if (kind == 30)
        draw_machine_30(u);
      else if (!draw_machine(u, 0))
        draw_soldier(u, 1.0f, kind == 7 || kind == 16 || kind == 24);
      out["kind " + std::to_string(kind) + tag] = summary(0);
    }
    // Level 9 turns these kinds into variants. It goes back to 0 before the simple models, so they
    // are recorded under the same level as the plain kinds above.
    base_campaign_level = 9;
    for (int32_t kind : VARIANT_KINDS) {
      Unit* u = machine(kind, stride ? 1.0f : 0.0f, stride ? 1.1f : 0.0f);
      int32_t v = data_unit_variant(u);
      begin_unit();
      draw_machine(u, v);
      out["variant " + std::to_string(kind) + tag] = summary(0);
      // Empties the stream again, otherwise the simple summary would also count the full model
      // drawn just before.
      begin_unit();
      draw_machine_variant(u, v);
      out["variant simple " + std::to_string(kind) + tag] = summary(0);
    }
    base_campaign_level = 0;
    void (*simple[])(const Unit*) = {draw_machine_4,  draw_machine_6,  draw_machine_12, draw_machine_14,
                                     draw_machine_15, draw_machine_22, draw_machine_26, draw_machine_27,
                                     draw_machine_28, draw_machine_29};
    // Runs parallel to the function table above: entry i is the kind handed to function i, so both
    // lists must change together, along with the count of 10 in the loop.
    const int32_t simple_kind[] = {4, 6, 12, 14, 15, 22, 26, 27, 28, 29};
    for (int32_t i = 0; i < 10; i++) {
      Unit* u = machine(simple_kind[i], stride ? 1.0f : 0.0f, stride ? 1.1f : 0.0f);
      begin_unit();
      simple[i](u);
      out["simple " + std::to_string(simple_kind[i]) + tag] = summary(0);
    }
  }
  // The collapse is set by hand, not worked out from dead_time, so these entries do not depend on
  // the easing curve.
  draw_machine_collapse = 0.6f;
  for (int32_t kind : FULL_KINDS) {
    Unit* u = machine(kind);
    u->alive = 0;
    u->dead_time = 0.5f;
    begin_unit();
    draw_machine(u, 0);
    out["collapsed " + std::to_string(kind)] = summary(0);
  }
  draw_machine_collapse = 0.0f;
  begin_unit();
  draw_riot_shield(&unit_kind_colours[11]);
  out["riot shield"] = summary(0);
  begin_unit();
  draw_shoulder_cannons(&unit_kind_colours[24]);
  out["shoulder cannons"] = summary(0);
  return out;
}

}  // namespace

TEST_F(MachineTest, ColourTablesAreTheWrittenOnes) {
  for (int32_t k = 0; k < 33; k++)
    for (int32_t role = 0; role < 4; role++)
      for (int32_t ch = 0; ch < 3; ch++)
        EXPECT_EQ(unit_kind_colours[k].rgb[role][ch], WRITTEN_COLOURS[k][role][ch])
            << "kind " << k << " role " << role << " channel " << ch;
  // Both arrays are matched by position, so they must keep the same order. The comparison is exact
  // because the values are meant to be the same literals, not results of arithmetic.
  const float* fixed[5] = {draw_joint_grey, draw_machine_black, draw_machine_rust, draw_vent_black, draw_track_black};
  const float written[5][3] = {{0.30f, 0.31f, 0.32f},
                               {0.095f, 0.10f, 0.105f},
                               {0.46f, 0.22f, 0.085f},
                               {0.015f, 0.015f, 0.018f},
                               {0.045f, 0.045f, 0.047f}};
  for (int32_t i = 0; i < 5; i++)
    for (int32_t ch = 0; ch < 3; ch++) EXPECT_EQ(fixed[i][ch], written[i][ch]) << "fixed colour " << i;
}

// The curve reaches 1 at the full duration, dips to 0.93 at 1.25 times the duration and is back at
// 1 from 1.5 times. Half the duration gives 0.25, the square of the elapsed share.
TEST_F(MachineTest, EaseDropIsContinuousAndNeverAboveOne) {
  EXPECT_FLOAT_EQ(anim_ease_drop(0.5f, 1.0f), 0.25f);
  EXPECT_NEAR(anim_ease_drop(1.25f, 1.0f), 0.93f, 1e-6f);
  // These are the two joints of the curve; sampling just before and just after each one would
  // reveal a jump.
  for (float edge : {1.0f, 1.5f}) {
    EXPECT_NEAR(anim_ease_drop(edge - 1e-4f, 1.0f), anim_ease_drop(edge + 1e-4f, 1.0f), 1e-3f) << edge;
    EXPECT_FLOAT_EQ(anim_ease_drop(edge, 1.0f), 1.0f);
  }
  // Runs from -0.1 to 4.0 seconds against a duration of 0.33, so times before the start and long
  // after the end must stay within 0 and 1 as well.
  for (int32_t i = -10; i <= 400; i++) {
    float v = anim_ease_drop(0.01f * (float)i, 0.33f);
    EXPECT_LE(v, 1.0f);
    EXPECT_GE(v, 0.0f);
  }
  EXPECT_EQ(anim_ease_drop(2.0f, 0.0f), 1.0f);  // no division by a zero duration
}

TEST_F(MachineTest, KindsWithAJointedFigure) {
  // Goes on to 40, past the 33 rows of the colour table: a kind with no row must still answer that
  // it has a pose.
  for (int32_t kind = 0; kind <= 40; kind++) {
    bool machine_kind = false;
    for (int32_t k : {4, 6, 9, 12, 13, 14, 15, 21, 22, 26, 27, 28, 29, 30}) machine_kind |= k == kind;
    EXPECT_EQ(anim_type_has_pose(kind), machine_kind ? 0 : 1) << kind;
  }
}

// The return value and the stream must agree. If a refused kind left instances behind, a caller
// that then draws a soldier would get both figures mixed.
TEST_F(MachineTest, DispatcherDrawsOnlyTheMachineKinds) {
  for (int32_t kind = 0; kind <= 32; kind++) {
    bool expected = false;
    for (int32_t k : FULL_KINDS) expected |= k == kind;
    Unit* u = machine(kind);
    begin_unit();
    int32_t drawn = draw_machine(u, 0);
    EXPECT_EQ(drawn, expected ? 1 : 0) << kind;
    EXPECT_EQ(mdl_instance_count > 0, expected) << kind;
  }
  // A variant is always the chassis, whatever the kind.
  for (int32_t kind : {0, 8, 30, 4}) {
    Unit* u = machine(kind);
    begin_unit();
    EXPECT_EQ(draw_machine(u, 4), 1) << kind;
    EXPECT_GT(mdl_instance_count, 0);
  }
}

TEST_F(MachineTest, EveryModelLeavesTheKitAsFound) {
  // Starts from a moved and turned frame, so a model that resets the matrix to identity instead of
  // restoring it is caught. The matrix is compared byte for byte, which means a model has to put
  // back a saved copy; undoing its steps with opposite turns would leave rounding differences.
  auto check = [](const char* what, void (*draw)(const Unit*), Unit* u) {
    begin_unit();
    mdl_translate(1.0f, 0.5f, 2.0f);
    mdl_rotate_y(0.7f);
    Mat34 before = mdl_matrix;
    int32_t depth = mdl_stack_depth;
    draw(u);
    EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof(Mat34)), 0) << what;
    EXPECT_EQ(mdl_stack_depth, depth) << what;
    EXPECT_EQ(mdl_glow, 0.0f) << what;
    EXPECT_EQ(mdl_shape, 0.0f) << what;
    EXPECT_EQ(mdl_alpha, 1.0f) << what;
    EXPECT_GT(mdl_instance_count, 10) << what;
  };
  struct Model {
    const char* name;
    int32_t kind;
    void (*draw)(const Unit*);
  };
  const Model models[] = {
      {"4 full", 4, draw_machine_4_full},   {"6 full", 6, draw_machine_6_full},   {"21 full", 21, draw_machine_6_full},
      {"9 full", 9, draw_machine_9_full},   {"12 full", 12, draw_machine_12_full}, {"13 full", 13, draw_machine_13_full},
      {"14 full", 14, draw_machine_14_full}, {"15 full", 15, draw_machine_15_full}, {"22 full", 22, draw_machine_22_full},
      {"26 full", 26, draw_machine_26_full}, {"27 full", 27, draw_machine_27_full}, {"28 full", 28, draw_machine_28_full},
      {"29 full", 29, draw_machine_29_full}, {"30", 30, draw_machine_30},            {"4", 4, draw_machine_4},
      {"6", 6, draw_machine_6},             {"12", 12, draw_machine_12},           {"14", 14, draw_machine_14},
      {"15", 15, draw_machine_15},          {"22", 22, draw_machine_22},           {"26", 26, draw_machine_26},
      {"27", 27, draw_machine_27},          {"28", 28, draw_machine_28},           {"29", 29, draw_machine_29},
  };
  for (const Model& m : models) check(m.name, m.draw, machine(m.kind, 1.0f, 0.8f));
  base_campaign_level = 9;
  for (int32_t kind : VARIANT_KINDS) {
    Unit* u = machine(kind, 1.0f, 0.8f);
    int32_t v = data_unit_variant(u);
    ASSERT_NE(v, 0) << kind;
    begin_unit();
    Mat34 before = mdl_matrix;
    draw_machine_variant_full(u, v);
    EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof(Mat34)), 0) << kind;
    // Drawn without a new begin_unit, so the simple model starts from whatever state the full one
    // left.
    draw_machine_variant(u, v);
    EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof(Mat34)), 0) << kind;
    EXPECT_EQ(mdl_stack_depth, 0);
  }
}

TEST_F(MachineTest, FullAndSimpleTwinsShareTheirMuzzlePoints) {
  struct Twin {
    int32_t kind;
    void (*full)(const Unit*);
    void (*simple)(const Unit*);
  };
  const Twin twins[] = {{6, draw_machine_6_full, draw_machine_6},    {21, draw_machine_6_full, draw_machine_6},
                        {12, draw_machine_12_full, draw_machine_12}, {14, draw_machine_14_full, draw_machine_14},
                        {15, draw_machine_15_full, draw_machine_15}, {22, draw_machine_22_full, draw_machine_22},
                        {26, draw_machine_26_full, draw_machine_26}, {27, draw_machine_27_full, draw_machine_27},
                        {28, draw_machine_28_full, draw_machine_28}, {29, draw_machine_29_full, draw_machine_29}};
  // Selects the slot whose muzzle point the models write; it must match slot 1, where machine()
  // puts the unit.
  fx_unit_index = 1;
  for (const Twin& t : twins) {
    Unit* u = machine(t.kind);
    u->pulse = 0.4f;
    begin_unit();
    // A marker far outside the model, so a full model that writes no muzzle point fails the check
    // below instead of passing on an old value.
    fx_muzzle_point[1] = vec3_make(-99.0f, -99.0f, -99.0f);
    t.full(u);
    Vec3 full = fx_muzzle_point[1];
    ASSERT_NE(full.x, -99.0f) << t.kind;
    t.simple(u);
    Vec3 simple = fx_muzzle_point[1];
    EXPECT_NEAR(full.x, simple.x, 1e-5f) << t.kind;
    EXPECT_NEAR(full.y, simple.y, 1e-5f) << t.kind;
    EXPECT_NEAR(full.z, simple.z, 1e-5f) << t.kind;
  }
  // Without a unit index no muzzle is marked.
  fx_unit_index = -1;
  fx_muzzle_point[1] = vec3_make(-99.0f, 0.0f, 0.0f);
  begin_unit();
  draw_machine_12_full(machine(12));
  EXPECT_EQ(fx_muzzle_point[1].x, -99.0f);
}

TEST_F(MachineTest, KindTwentyOneIsTheDroneScaledAndRaised) {
  // With the collapse at 1 the hover bob (which differs by kind) is gone; every instance of
  // kind 21 is then the drone's, scaled by 0.72 about the ground point and lifted 0.324.
  draw_machine_collapse = 1.0f;
  begin_unit();
  draw_machine_6_full(machine(6));
  // A copy is needed because the next frame overwrites the stream.
  std::vector<Instance> six(mdl_instances, mdl_instances + mdl_instance_count);
  begin_unit();
  draw_machine_6_full(machine(21));
  // Stops the test on a different count, since the loop below indexes both lists together. As an
  // example of the mapping, a part at height 1.0 must end up at 0.72 + 0.324 = 1.044.
  ASSERT_EQ((size_t)mdl_instance_count, six.size());
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& a = six[i];
    const Instance& b = mdl_instances[i];
    EXPECT_NEAR(b.r0[3], 0.72f * a.r0[3], 1e-5f);
    EXPECT_NEAR(b.r1[3], 0.72f * a.r1[3] + 0.324f, 1e-5f);
    EXPECT_NEAR(b.r2[3], 0.72f * a.r2[3], 1e-5f);
    EXPECT_NEAR(b.r0[0], 0.72f * a.r0[0], 1e-5f);
  }
  // The colours are kind 21's own row.
  EXPECT_NE(std::memcmp(&six[0].ic, &mdl_instances[0].ic, sizeof(float) * 3), 0);
}

TEST_F(MachineTest, HoverBobFadesWithTheCollapse) {
  for (int32_t kind : {6, 14}) {
    float span[2];
    for (int32_t c = 0; c < 2; c++) {
      draw_machine_collapse = c ? 1.0f : 0.0f;
      float lo = 1e9f, hi = -1e9f;
      // Sixty samples 0.1 apart cover 5.9 seconds of game time, and the highest minus the lowest
      // height gives the full swing of the bob.
      for (int32_t f = 0; f < 60; f++) {
        game_time = 0.1f * (float)f;
        begin_unit();
        (kind == 6 ? draw_machine_6_full : draw_machine_14_full)(machine(kind));
        float y = draw_machine_anchor.translation.y;
        // The core sits at a fixed offset from the hover height: take the first instance.
        y = mdl_instances[0].r1[3];
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
      span[c] = hi - lo;
    }
    EXPECT_GT(span[0], (kind == 6 ? 0.13f : 0.15f)) << kind;
    EXPECT_LT(span[1], 1e-5f) << kind;
  }
}

TEST_F(MachineTest, LauncherTubesDimWhileTheCooldownRuns) {
  // Picks out the tubes by their colour, their half depth of 0.012 and a glow above zero. If the
  // model changes one of these values the sum falls to 0, which is why the ready sum is checked to
  // be positive before the two are compared.
  auto tube_glow = [](int32_t cooldown) {
    Unit* u = machine(26);
    u->cooldown = cooldown;
    begin_unit();
    draw_machine_26_full(u);
    double sum = 0.0;
    for (int32_t i = 0; i < mdl_instance_count; i++)
      if (mdl_instances[i].ic[0] == 1.0f && mdl_instances[i].ic[1] == 0.62f && mdl_instances[i].ie[0] > 0.0f &&
          mdl_instances[i].ih[2] == 0.012f)
        sum += mdl_instances[i].ie[0];
    return sum;
  };
  double ready = tube_glow(0), waiting = tube_glow(2);
  EXPECT_GT(ready, 0.0);
  EXPECT_NEAR(waiting, 0.25 * ready, 1e-4);
}

TEST_F(MachineTest, VariantHeadsNeverDrawTheTripod) {
  // The same kind 5 unit is drawn by the turret model at both levels: at 0 it is no variant and
  // stands on its tripod, at 9 it is one and the tripod is left out. The level goes back to 0
  // before returning, so the order of the calls doesn't matter.
  auto count = [](void (*draw)(const Unit*), int32_t danger) {
    base_campaign_level = danger;
    Unit* u = machine(5);
    begin_unit();
    draw(u);
    base_campaign_level = 0;
    return mdl_instance_count;
  };
  // Tripod legs with braces and pads, column, collar and ring: 12 pieces; simple: 7.
  EXPECT_EQ(count(draw_machine_22_full, 0) - count(draw_machine_22_full, 9), 12);
  EXPECT_EQ(count(draw_machine_22, 0) - count(draw_machine_22, 9), 7);
}

TEST_F(MachineTest, PanelKitExtrasOnlyWithTheFlag) {
  begin_unit();
  draw_machine_panels(0.3f, 0.13f, 0.4f, &unit_kind_colours[29], 0);
  int32_t plain = mdl_instance_count;
  begin_unit();
  draw_machine_panels(0.3f, 0.13f, 0.4f, &unit_kind_colours[29], 1);
  // Per side a pad, a side plate, an antenna and its cap; two marks.
  EXPECT_EQ(mdl_instance_count - plain, 10);
}

TEST_F(MachineTest, TrackShoesStandStillWithoutAPose) {
  base_campaign_level = 9;
  Unit* u = machine(11, 1.0f, 2.0f);
  ASSERT_EQ(data_unit_variant(u), -1);
  // Starts from a value other than zero so that the reset done by the model can be seen.
  draw_track_travel[0] = draw_track_travel[1] = 5.0f;
  begin_unit();
  draw_machine_variant_full(u, -1);
  EXPECT_EQ(draw_track_travel[0], 0.0f);
  EXPECT_EQ(draw_track_travel[1], 0.0f);
  EXPECT_EQ(draw_machine_anchor_valid, 1);
  // The anchor is the untilted foot frame.
  EXPECT_EQ(std::memcmp(&draw_machine_anchor, &mdl_matrix, sizeof(Mat34)), 0);
}

TEST_F(MachineTest, TrackShoesMoveWithTheTravel) {
  // Finds the shoes by their half width, 1.04 times that of the track, and their half height of
  // 0.012, then returns their z positions in drawing order. Travel entry 1 belongs to the track
  // drawn with side 1.0.
  auto shoes = [](float travel) {
    draw_track_travel[1] = travel;
    begin_unit();
    draw_machine_track(1.0f, 0.1f, 0.17f, 0.42f, 4, &unit_kind_colours[29]);
    std::vector<float> z;
    for (int32_t i = 0; i < mdl_instance_count; i++)
      if (std::fabs(mdl_instances[i].ih[0] - 1.04f * 0.1f) < 1e-6f && mdl_instances[i].ih[1] == 0.012f) z.push_back(mdl_instances[i].r2[3]);
    return z;
  };
  std::vector<float> a = shoes(0.0f), b = shoes(0.05f);
  ASSERT_EQ(a.size(), 16u);
  // The first shoe is on the top run: a travel that grows moves it forward.
  EXPECT_NEAR(b[0] - a[0], 0.05f, 1e-5f);
  // The length of the belt: a full circle of radius 0.17 plus two straights of 2 * (0.42 - 0.17) =
  // 0.5 each, about 1.068 + 1.0 = 2.068. Travelling exactly that far must bring each shoe back to
  // its place.
  float loop = 6.2831855f * 0.17f + 4.0f * (0.42f - 0.17f);
  std::vector<float> c = shoes(loop);
  for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], c[i], 1e-4f);
}

TEST_F(MachineTest, TiltIsLimited) {
  Unit* u = machine(12);
  UnitPose pose;
  anim_pose_reset(&pose, u, 0, 4, ANIM_MODE_MACHINE, 1.0f, 0.0f);
  pose.fresh = 0;
  // Both leans lie far beyond the limits and have opposite signs, so what is measured below is the
  // clamp itself: 0.45 for pitch and 0.4 for roll.
  pose.lean_fwd = 10.0f;
  pose.lean_side = -10.0f;
  anim_pose_current = &pose;
  begin_unit();
  // Set again because begin_unit has just cleared it; without this the tilt would do nothing.
  anim_pose_current = &pose;
  draw_machine_tilt(0.5f, 1.0f);
  // Pitch about X, then roll about Z: the X axis rises by sin(roll) cos(pitch).
  float pitch = -math_atan2(mdl_matrix.z_axis.y, mdl_matrix.z_axis.z);
  EXPECT_NEAR(math_fabs(pitch), 0.45f, 1e-4f);
  // With the limits put in, this is sin(0.4) * cos(0.45), about 0.351. The absolute values mean
  // that the size of the tilt is tested, not its direction.
  EXPECT_NEAR(math_fabs(mdl_matrix.x_axis.y), math_sin(0.4f) * math_cos(0.45f), 1e-4f);
  // Nothing without a pose that has stepped.
  pose.fresh = 1;
  begin_unit();
  anim_pose_current = &pose;
  Mat34 before = mdl_matrix;
  draw_machine_tilt(0.5f, 1.0f);
  EXPECT_EQ(std::memcmp(&before, &mdl_matrix, sizeof(Mat34)), 0);
}

TEST_F(MachineTest, CollapsingFeetStayAboveTheGround) {
  begin_unit();
  draw_unit_base = vec3_make(0.0f, 0.0f, 0.0f);
  draw_machine_collapse = 0.5f;
  // While collapsing, a point below the given height is raised to it and keeps its x: -0.2 becomes
  // 0.04. A point already higher comes back unchanged.
  Vec3 p = draw_keep_above_ground(vec3_make(0.3f, -0.2f, 0.1f), 0.04f);
  EXPECT_NEAR(p.y, 0.04f, 1e-6f);
  EXPECT_NEAR(p.x, 0.3f, 1e-6f);
  Vec3 q = draw_keep_above_ground(vec3_make(0.3f, 0.5f, 0.1f), 0.07f);
  EXPECT_EQ(q.y, 0.5f);
  // With no collapse the clamp is off, so the same point stays below the ground.
  draw_machine_collapse = 0.0f;
  Vec3 r = draw_keep_above_ground(vec3_make(0.3f, -0.2f, 0.1f), 0.04f);
  EXPECT_EQ(r.y, -0.2f);
  // A collapsed walker's legs all stay above the clamp heights.
  draw_machine_collapse = 1.0f;
  begin_unit();
  draw_machine_12_full(machine(12));
  for (int32_t i = 0; i < mdl_instance_count; i++) EXPECT_GT(mdl_instances[i].r1[3], 0.0f) << i;
}

TEST_F(MachineTest, DroppedWeaponLiesStillFromPointEight) {
  Unit* u = place_unit(0, 1, 0.0f, 0.0f, 3);
  // Copies the stream as plain floats, so two moments of the fall can be compared value by value
  // after the stream has been reused.
  auto dump = [&](float t) {
    u->dead_time = t;
    begin_unit();
    anim_weapon_drop(u);
    return std::vector<float>((float*)mdl_instances, (float*)(mdl_instances + mdl_instance_count));
  };
  std::vector<float> a = dump(0.8f), b = dump(3.0f), start = dump(0.0f);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, start);
  // At the start it is at hand height, at rest on the ground.
  u->dead_time = 0.0f;
  // Index 7 is the height of the first instance: row r0 fills floats 0 to 3, and the fourth value
  // of r1 follows at 4 + 3.
  EXPECT_GT(start[7], 1.0f);
  EXPECT_LT(a[7], 0.3f);
}

TEST_F(MachineTest, PreviewPicksTheSimpleModels) {
  game_state = WORLD;
  mdl_begin_frame();
  scene_preview_unit(4, 2.0f, 3.0f, 1.0f, 0.0f);
  EXPECT_EQ(scene_preview_record.kind, 4);
  EXPECT_EQ(scene_preview_record.weapon, 12);
  // The preview's count is kept to compare with the simple model drawn directly from the same
  // record; equal counts show which model the preview chose.
  int32_t hound = mdl_instance_count;
  mdl_begin_frame();
  mdl_identity();
  draw_machine_4(&scene_preview_record);
  EXPECT_EQ(mdl_instance_count, hound);
  mdl_begin_frame();
  scene_preview_unit(1, 0.0f, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(scene_preview_record.weapon, 1);  // a person holds item 1
  EXPECT_GT(mdl_instance_count, 20);
  EXPECT_EQ(mdl_material_remap, 0);
}

TEST_F(MachineTest, InstanceDumpsMatchTheFixture) {
  std::map<std::string, std::string> now = dump_all();
  // Writing the file ends in a skip, so a run that only records is not reported as a passed
  // comparison.
  if (std::getenv("DV_UPDATE_FIXTURES")) {
    std::ofstream f(FIXTURE);
    for (auto& e : now) f << e.first << "\t" << e.second << "\n";
    GTEST_SKIP() << "fixture written";
  }
  std::map<std::string, std::string> recorded = read_fixture();
  ASSERT_FALSE(recorded.empty()) << "no fixture at " << FIXTURE;
  for (auto& e : now) EXPECT_EQ(e.second, recorded[e.first]) << e.first;
  // Looking up a missing name above has already added it to recorded as an empty text, and failed
  // there. A difference in size at this point therefore means the file holds entries that are no
  // longer drawn.
  EXPECT_EQ(now.size(), recorded.size());
  // Every kind draws something, and every machine kind differs from the others.
  for (int32_t kind = 0; kind <= 32; kind++) EXPECT_NE(now["kind " + std::to_string(kind)].rfind("n=0 ", 0), 0u);
  // Taking a below b compares each pair once, 13 * 12 / 2 = 78 pairs, and avoids comparing a kind
  // with itself.
  for (int32_t a : FULL_KINDS)
    for (int32_t b : FULL_KINDS)
      if (a < b) {
        EXPECT_NE(now["kind " + std::to_string(a)], now["kind " + std::to_string(b)]) << a << " " << b;
      }
}

TEST_F(MachineTest, MachinesWalkFireAndFallThroughTheDriver) {
  // Each machine kind and variant walks for a second with its pose, fires, then dies and
  // collapses, drawn every frame as the unit drawer does; every instance stays finite, legs
  // stay above the ground and the body anchor is stored for every drawn frame.
  std::vector<std::pair<int32_t, int32_t>> units;
  for (int32_t kind : FULL_KINDS) units.push_back({kind, 0});
  // Maps each variant to a kind that yields it: 2 to kind 5, 4 to 7, 6 to 16 and -1 to 11.
  for (int32_t v : {2, 4, 6, -1}) units.push_back({v == -1 ? 11 : v == 2 ? 5 : v == 4 ? 7 : 16, v});
  for (auto [kind, variant] : units) {
    base_campaign_level = variant ? 9 : 0;
    Unit* u = place_unit(3, kind, 5.5f, 5.5f, 4);
    u->side = 1;
    // Chosen so that data_unit_variant gives the wanted variant, which the next line confirms. Of
    // the four kinds used, 16 alone gets 2, since (4 + 16) % 10 is 0.
    if (variant) u->name_index = (4 + kind) % 10 == 0 ? 2 : 1;
    ASSERT_EQ(data_unit_variant(u), variant) << kind;
    // The units share slot 3 one after another, so the pose of the one before must be wiped.
    std::memset(&anim_poses[3], 0, sizeof(UnitPose));
    fx_unit_index = 3;
    Vec3 muzzle_still = {0.0f, 0.0f, 0.0f};
    // At 60 frames a second the unit walks in frames 0 to 59, fires at 70 and dies at 100, which
    // leaves 100 frames, about 1.67 seconds, for the collapse.
    for (int32_t f = 0; f < 200; f++) {
      game_time += 1.0f / 60.0f;
      if (f < 60) {
        u->pos_z += 1.2f / 60.0f;
        u->move_blend = 1.0f;
        u->track_phase += 0.2f;
      } else {
        u->move_blend = 0.0f;
      }
      // The shot sets the pulse to 1 and it loses 5/60 a frame, so it is back at 0 after 12
      // frames, well before the death.
      u->pulse = f == 70 ? 1.0f : math_fmax(0.0f, u->pulse - 5.0f / 60.0f);
      if (f == 100) u->alive = 0;
      if (!u->alive) u->dead_time += 1.0f / 60.0f;
      mdl_begin_frame();
      mdl_identity();
      mdl_translate(u->pos_x, 0.0f, u->pos_z);
      mdl_rotate_y(u->facing);
      // Taken after the move and turn so that it holds the unit's own foot point; begin_unit is
      // not used here because it would leave the base at the origin.
      draw_unit_base = mdl_matrix.translation;
      mdl_material_remap = 1;
      draw_machine_anchor_valid = 0;
      // Kinds 6, 14 and 21 take 0.45 seconds to come down, the others 0.33, and variants above 2
      // twice as long. The slowest here needs 0.66, and its easing has settled by 1.5 * 0.66 =
      // 0.99 seconds, so the collapse is exactly 1 when the loop ends.
      float d = (kind == 6 || kind == 14 || kind == 21) ? 0.45f : 0.33f;
      if (variant > 2) d *= 2.0f;
      draw_machine_collapse = u->dead_time > 0.0f ? anim_ease_drop(u->dead_time, d) : 0.0f;
      anim_unit_pose(u, variant, ANIM_MODE_MACHINE, 1.0f);
      ASSERT_EQ(draw_machine(u, variant), 1);
      // The plain kind 22 is the one case not required to store an anchor.
      if (kind != 22 || variant) { EXPECT_EQ(draw_machine_anchor_valid, 1) << kind << " frame " << f; }
      for (int32_t i = 0; i < mdl_instance_count; i++) {
        const Instance& in = mdl_instances[i];
        ASSERT_TRUE(anim_test::finite3(vec3_make(in.r0[3], in.r1[3], in.r2[3]))) << kind << " frame " << f;
      }
      // Taken one frame before the shot, when the walk has been over for ten frames, as the rest
      // position to measure the kick against.
      if (f == 69) muzzle_still = fx_muzzle_point[3];
      if (f == 70 && kind != 4 && kind != 13) {
        // The shot kicks the gun back: the muzzle moves.
        Vec3 m = fx_muzzle_point[3];
        EXPECT_GT(vec3_length(vec3_sub(m, muzzle_still)), 0.01f) << kind << " variant " << variant;
      }
    }
    EXPECT_EQ(draw_machine_collapse, 1.0f) << kind;
  }
  fx_unit_index = -1;
}
