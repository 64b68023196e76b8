// The map labels through the recording backend, with a camera that projects the world straight
// down (cell (dx, dy) from the airship at 960 + 120 dx, 540 + 80 dy pixels, 53.3 pixels higher
// per unit of height): which cells around the focus get a label and what it says, the airship
// labels' texts and colours, the event labels and the events list's corner, the world object,
// base and named site labels, the engaged event's label and the skull mark; and cells so far
// away that a 32-bit offset would wrap round next to the airship.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/server_tables.h"
#include "race/race.h"
#include "render/camera.h"
#include "support/catalogue_file.h"
#include "support/top_down_view.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "world/scene/airships.h"
#include "worldui/world_hud.h"

namespace {

const float PX_PER_HEIGHT = 1080.0f / 2.0f / 10.125f;

std::u16string u16(const char16_t* s) { return std::u16string(s); }
std::u16string num(int32_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}
std::u16string sep() { return u16(data_text + 17979); }

struct Drawn {
  float x, top;  // the text's centre and top, pixels
  const UiFakeOp* op;
  float half;    // half the text's width, pixels
  float size;    // pixels
};

// Whether a label centred at x with its top at top would show on the screen, whole or in part.
bool shows(float x, float top, float half, float size) {
  return x + half > 0.0f && x - half < (float)screen_w && top + size + 4.0f * ui_scale > 0.0f && top < (float)screen_h;
}
// Where a label meant to be centred at x shows: one that would show near or across an edge is
// moved in so that the whole text is read.
float shown_x(float x, float top, float half, float size) {
  float W = (float)screen_w, margin = 4.0f * ui_scale;
  if (!shows(x, top, half, size)) return x;
  return std::max(half + margin, std::min(x, W - half - margin));
}
// ... and a label meant to stand across the top edge or below the screen's last line is put on it.
float shown_top(float x, float top, float half, float size) {
  if (!shows(x, top, half, size)) return top;
  return std::max(4.0f * ui_scale, std::min(top, (float)screen_h - size - 4.0f * ui_scale));
}

struct MapLabels : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(20260101));
    test_load_content_language("en");
    ui_fake_install();
    ui_theme = 0;
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    online_mode = 1;
    project_down(1.0f);
    cam_up = vec3_make(0.0f, 1.0f, 0.0f);
    cam_focus_x = cam_focus_z = 11.0f;
    world_sight_radius = 10;
    world_marked_cell_count = world_ship_count = world_object_count = world_base_cell_count = 0;
    world_named_site_count = server_site_state_count = 0;
    std::memset(world_ship_status, 0, sizeof world_ship_status);
    std::memset(world_ship_motion, 0, sizeof world_ship_motion);
    for (Outpost& o : outposts) o.present = 0;
    server_site_count = 0;
    net_engaged_event = NetEngagedEvent{};
  }
  void TearDown() override {
    online_mode = 0;
    ui_theme = 1;
    server_site_count = 0;
    net_engaged_event = NetEngagedEvent{};
    world_marked_cell_count = world_ship_count = world_object_count = world_base_cell_count = 0;
    world_named_site_count = server_site_state_count = 0;
  }
  static void project_down(float w) { test_top_down_view(w); }
  static float px(float dx) { return 960.0f + 120.0f * dx; }
  static float py(float dy, float height = 0.0f) { return 540.0f + 80.0f * dy - PX_PER_HEIGHT * height; }
  static void explore(int32_t x, int32_t y) {
    OwnedCell* c = world_cell_record(x, y, 1);
    ASSERT_NE(c, nullptr);
    c->explored = 1;
  }
  static void mark(int32_t x, int32_t y) { world_marked_cells[world_marked_cell_count++] = WorldCellXY{x, y}; }

  void frame() {
    ui_fake_clear();
    wui_map_labels(1.0f, 1920.0f);
  }
  // Every text drawn, with its centre x and top y (the kit draws each glyph 4/46 and 2/46 of the
  // size up and left of its pen).
  std::vector<Drawn> texts() const {
    std::vector<Drawn> out;
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
      float size = o->glyphs[0].side * 46.0f / 64.0f;
      float width = 0.0f;
      for (const UiFakeGlyph& g : o->glyphs) width += (float)ui_glyph_advance[g.glyph] * size / 46.0f;
      float left = o->glyphs[0].x + size * 4.0f / 46.0f;
      out.push_back({left + width / 2.0f, o->glyphs[0].y + size * 2.0f / 46.0f, o, width / 2.0f, size});
    }
    return out;
  }
  std::vector<Drawn> find(const std::u16string& t) const {
    std::vector<Drawn> out;
    for (const Drawn& d : texts())
      if (d.op->text() == t) out.push_back(d);
    return out;
  }
  // Some label with this text stands at (x, top).
  bool labelled(const std::u16string& t, float x, float top) const {
    for (const Drawn& d : find(t))
      if (std::abs(d.x - shown_x(x, top, d.half, d.size)) < 0.05f &&
          std::abs(d.top - shown_top(x, top, d.half, d.size)) < 0.05f)
        return true;
    return false;
  }
  // A marked cell's label where the cell's point (moved off a river's decoration) lies.
  bool mark_labelled(int32_t x, int32_t y) const {
    float ddx = 0.0f, ddz = 0.0f;
    if (!world_site_exists(x, y)) world_cell_decor_offset(x, y, &ddx, &ddz);
    return labelled(u16(catalog_text[1190]) + num(world_site_level(x, y)), px((float)x + ddx), py((float)y + ddz) - 26.0f);
  }
  // The one label with this text, checked at its place; null when there is none.
  const UiFakeOp* at(const std::u16string& t, float x, float top) const {
    std::vector<Drawn> f = find(t);
    if (f.empty()) return nullptr;
    EXPECT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0].x, shown_x(x, top, f[0].half, f[0].size), 0.05f);
    EXPECT_NEAR(f[0].top, shown_top(x, top, f[0].half, f[0].size), 0.05f);
    return f[0].op;
  }
};

TEST_F(MapLabels, MarkedCellsWithinEightCellsOfTheFocusAreLabelled) {
  struct Case {
    int32_t x, y;
    bool explored, labelled;
  } cases[] = {
      {8, 0, true, true},    {0, -8, true, true},  {-8, 0, true, true}, {5, 6, true, true},  // 61 <= 64
      {6, 6, true, false},   {9, 0, true, false},                                            // 72, 81
      {3, 3, false, false},  {12, 0, true, false},                                           // unexplored; too far
      {-5, -4, true, false},                                                                 // under the minimap
      {-5, 4, true, true},
  };
  for (const Case& c : cases) {
    mark(c.x, c.y);
    if (c.explored) explore(c.x, c.y);
  }
  frame();
  for (const Case& c : cases) EXPECT_EQ(mark_labelled(c.x, c.y), c.labelled) << c.x << "," << c.y;
  // Four cells east of the airship the camera's focus reaches (12, 0) and leaves (-8, 0).
  cam_focus_x = 11.0f + 4.0f * 1.5f;
  frame();
  EXPECT_TRUE(mark_labelled(12, 0));
  EXPECT_FALSE(mark_labelled(-8, 0));
  EXPECT_TRUE(mark_labelled(8, 0));
  // Behind the camera nothing is labelled.
  project_down(-1.0f);
  frame();
  EXPECT_TRUE(ui_fake_state.colour_passes().empty());
}

TEST_F(MapLabels, SitesAndStrongholdsSayWhatStandsThere) {
  // An uncleared site somewhere near the origin, and the airship over it.
  int32_t sx = 0, sy = 0;
  bool found = false;
  for (int32_t r = 0; r < 200 && !found; r++)
    for (int32_t y = -r; y <= r && !found; y++)
      for (int32_t x = -r; x <= r && !found; x++)
        if ((std::abs(x) == r || std::abs(y) == r) && world_site_exists(x, y) && world_cell_class(x, y) == CELL_SITE_GROUND &&
            !world_cell_cleared(x, y))
          sx = x, sy = y, found = true;
  ASSERT_TRUE(found);
  ship_cell_x = sx - 2, ship_cell_y = sy - 1;
  // Uncleared site ground around it without a site of its own: its danger, on the cell.
  int32_t gx = 0, gy = 0;
  bool ground = false;
  for (int32_t y = sy - 3; y <= sy + 3 && !ground; y++)
    for (int32_t x = sx - 3; x <= sx + 3 && !ground; x++)
      if (!world_site_exists(x, y) && world_cell_class(x, y) == CELL_SITE_GROUND && !world_cell_cleared(x, y))
        gx = x, gy = y, ground = true;
  explore(sx, sy);
  // A server stronghold (kind 2) on an explored cell of plain land.
  ASSERT_TRUE(net_grow_sites(1));
  ServerSite* sites = server_sites;
  sites[0] = ServerSite{};
  sites[0].x = ship_cell_x - 3, sites[0].y = ship_cell_y + 2, sites[0].kind = 2;
  server_site_count = 1;
  explore(sites[0].x, sites[0].y);
  if (ground) explore(gx, gy);
  frame();
  EXPECT_NE(at(u16(catalog_text[1192]) + num(world_site_level(sx, sy)), px(2), py(1) - 26.0f), nullptr);
  EXPECT_NE(at(u16(catalog_text[1191]), px(-3), py(2) - 26.0f), nullptr);
  if (ground) {
    float ddx, ddz;
    world_cell_decor_offset(gx, gy, &ddx, &ddz);
    std::vector<Drawn> f = find(num(world_cell_danger(gx, gy)));
    bool on_cell = false;
    for (const Drawn& d : f)
      on_cell |= std::abs(d.x - px(gx - ship_cell_x + ddx)) < 0.05f && std::abs(d.top - py(gy - ship_cell_y + ddz)) < 0.05f;
    EXPECT_TRUE(on_cell);
  }
  // A cleared site is no longer labelled.
  world_cell_record(sx, sy, 1)->cleared = 1;
  frame();
  EXPECT_TRUE(find(u16(catalog_text[1192]) + num(world_site_level(sx, sy))).empty());
}

// An explored race start is labelled at its cell, above the cell's own label when it has one;
// an unexplored one is not.
TEST_F(MapLabels, RaceStartsAreLabelledAboveTheCellsOwnLabel) {
  struct Start {
    int32_t x, y;
    bool labelled;  // the cell has a label of its own
  };
  std::vector<Start> starts;
  for (int32_t y = -60; y <= 60 && starts.size() < 2; y++)
    for (int32_t x = -60; x <= 60 && starts.size() < 2; x++)
      if ((wgen_cell_flags(x, y) & WGEN_FLAG_RIVER) && race_is_start_cell(x, y)) {
        bool own = world_cell_class(x, y) == CELL_SITE_GROUND && !world_cell_cleared(x, y);
        if (starts.empty() || own != starts[0].labelled) starts.push_back({x, y, own});
      }
  ASSERT_FALSE(starts.empty());
  const std::u16string race = u16(data_text + 34464);
  for (const Start& s : starts) {
    ship_cell_x = s.x - 2, ship_cell_y = s.y - 1;
    float top = py(1) - (s.labelled ? 50.0f : 26.0f);
    frame();
    EXPECT_FALSE(labelled(race, px(2), top)) << "unexplored " << s.x << "," << s.y;
    explore(s.x, s.y);
    frame();
    EXPECT_TRUE(labelled(race, px(2), top)) << s.x << "," << s.y;
  }
}

TEST_F(MapLabels, AirshipLabelsSayLevelStatusAndKindInTheirColours) {
  struct Case {
    uint32_t id;
    int32_t level;
    uint8_t status, protection;
    std::u16string text;  // empty: no label
    float r, g, b;
  } cases[] = {
      {100, 0, 0, 0, u"", 0, 0, 0},
      {101, 7, 0, 0, u16(catalog_text[1194]) + u"7", 1.0f, 0.5f, 0.4f},
      {102, 0, 4 | 2, 1, u16(catalog_text[1195]), 0.5f, 0.8f, 1.0f},
      {103, 3, 8 | 16, 0, u16(catalog_text[1194]) + u"3" + sep() + catalog_text[1196], 1.0f, 0.5f, 0.4f},
      {104, 0, 8, 0, u16(catalog_text[1197]), 1.0f, 0.5f, 0.4f},
      {105, 0, 32 | 1, 0, u16(catalog_text[1198]), 1.0f, 0.5f, 0.4f},
      {106, 0, 1 | 2, 0, u16(catalog_text[1199]), 1.0f, 0.5f, 0.4f},
      {107, 0, 2, 0, u16(catalog_text[1200]), 1.0f, 0.5f, 0.4f},
      {0xF0000009u, 12, 2, 0, u16(catalog_text[1194]) + u"12" + sep() + catalog_text[1200], 1.0f, 0.35f, 0.3f},
      {0xF1000005u, 0, 0, 0, u16(catalog_text[2643]), 1.0f, 0.85f, 0.5f},  // rank 0: the default colour
      {0xF1000006u, 0, 4, 0, u16(catalog_text[1195]) + sep() + catalog_text[2643], 1.0f, 0.85f, 0.5f},
      {200, 5, 0, 0, u16(catalog_text[1194]) + u"5", 0.4f, 1.0f, 0.6f},  // a friend
      {300, 5, 0, 0, u16(catalog_text[1194]) + u"5", 0.4f, 0.9f, 1.0f},  // a group member
  };
  world_contacts[0][0] = 0;
  uint32_t friend_id = 200, member_id = 300;
  std::memcpy(world_contacts[0] + 1, &friend_id, 4);
  world_contact_count = 1;
  std::memcpy(world_party[0], &member_id, 4);
  world_party_count = 1;
  for (const Case& c : cases) {
    world_ship_count = 1;
    uint8_t* r = world_ships[0];
    std::memset(r, 0, WORLD_SHIP_BYTES);
    int32_t x = 2, y = -1;
    std::memcpy(r, &c.id, 4);
    std::memcpy(r + 4, &x, 4);
    std::memcpy(r + 8, &y, 4);
    r[36] = c.protection;
    r[37] = (uint8_t)c.level, r[38] = (uint8_t)(c.level >> 8);
    world_ship_status[0] = c.status;
    // Where the airship scene would have drawn it: over its cell at the resting height.
    world_ship_scene_pos(0, &world_ship_point_x[0], &world_ship_point_z[0]);
    world_ship_point_y[0] = 2.5f;
    frame();
    if (c.text.empty()) {
      EXPECT_TRUE(ui_fake_state.colour_passes().empty()) << c.id;
      continue;
    }
    // Drawn 16 units above the point 0.66 above the ship and 0.34 along the camera's up.
    const UiFakeOp* o = at(c.text, px(2), py(-1, 2.5f + 0.66f + 0.34f) - 16.0f);
    ASSERT_NE(o, nullptr) << c.id;
    EXPECT_FLOAT_EQ(o->glyphs[0].r, c.r) << c.id;
    EXPECT_FLOAT_EQ(o->glyphs[0].g, c.g) << c.id;
    EXPECT_FLOAT_EQ(o->glyphs[0].b, c.b) << c.id;
  }
  world_contact_count = world_party_count = 0;
  // A ship that has faded out is not labelled.
  world_sight_radius = 0;
  world_ship_status[0] = 2;
  int32_t x = 30;
  std::memcpy(world_ships[0] + 4, &x, 4);
  frame();
  EXPECT_TRUE(ui_fake_state.colour_passes().empty());
}

TEST_F(MapLabels, RankColoursBrightenTheBaseColourOfEachRowOfSeven) {
  struct Case {
    int32_t rank;
    float r, g, b;
  } cases[] = {
      {0, 1.0f, 0.85f, 0.5f},          {1, 0.448f, 0.448f, 0.462f},  {7, 0.448f, 0.448f, 0.462f},
      {8, 0.98f, 0.854f, 0.658f},      {15, 0.91f, 0.42f, 0.42f},   {22, 1.0f, 1.0f, 1.0f},
      {29, 0.406f, 0.742f, 0.742f},    {36, 0.476f, 0.63f, 0.448f}, {43, 1.0f, 0.63f, 0.392f},
      {56, 0.658f, 0.448f, 0.77f},     {57, 1.0f, 0.85f, 0.5f},     {-3, 1.0f, 0.85f, 0.5f},
  };
  for (const Case& c : cases) {
    float rgb[3];
    wui_rank_colour(c.rank, rgb);
    EXPECT_NEAR(rgb[0], c.r, 1e-5f) << c.rank;
    EXPECT_NEAR(rgb[1], c.g, 1e-5f) << c.rank;
    EXPECT_NEAR(rgb[2], c.b, 1e-5f) << c.rank;
  }
}

TEST_F(MapLabels, EventLabelsKeepClearOfTheEventsListAndCarryTheSkull) {
  struct Case {
    int32_t x, y;
    bool labelled;
  } cases[] = {
      {3, 2, true},    // right of 520 and below 420
      {-4, -3, false}, // (480, 300): left of 520 and above 420, where the events list stands
      {-4, 2, true},   // below 420
      {-3, -3, true},  // (600, 300): right of 520
      {-5, -4, false}, // under the minimap
  };
  world_event_count = 0;
  for (const Case& c : cases) {
    world_events[world_event_count] = WorldEvent{c.x, c.y, (uint32_t)(2 * world_event_count + 1), 1, 900};
    world_event_count++;
  }
  frame();
  for (int32_t i = 0; i < world_event_count; i++) {
    const Case& c = cases[i];
    EXPECT_EQ(labelled(world_event_title(&world_events[i]), px(c.x), py(c.y)), c.labelled) << c.x << "," << c.y;
  }
  // The engaged event has its own label; none at all while a dialog is open.
  net_engaged_event.state = 1;
  net_engaged_event.id = world_events[0].id;
  net_engaged_event.x = 3, net_engaged_event.y = 2;
  frame();
  EXPECT_TRUE(find(world_event_title(&world_events[0])).empty());
  net_engaged_event.state = 0;
  world_substate = 1;
  frame();
  EXPECT_TRUE(ui_fake_state.colour_passes().empty());
  world_substate = 0;
  // A bonus entry whose second byte is below rules[1534] gives the skull beside the title.
  data_rules[1534] = 1;
  world_event_count = 1;
  server_site_states[0] = ServerSiteState{world_events[0].id, 3, 2, 0, 0};
  server_site_state_count = 1;
  EXPECT_TRUE(wui_event_has_skull(&world_events[0]));
  frame();
  std::u16string title = world_event_title(&world_events[0]);
  float half = (float)title.size() * 10.0f * 17.0f / 46.0f / 2.0f;
  float cx = px(3) - half - 14.0f, cy = py(2) + 10.0f;
  int32_t dark = 0, bone = 0;
  for (const UiFakeOp* o : ui_fake_state.rects()) {
    if (std::abs(o->x - (cx - 10.5f)) < 0.01f && std::abs(o->y - (cy - 10.5f)) < 0.01f && std::abs(o->w - 21.0f) < 0.01f) dark++;
    if (std::abs(o->w - 2.4f) < 0.01f && o->r == 0.93f) bone++;
  }
  EXPECT_EQ(dark, 1);
  EXPECT_EQ(bone, 32);
  server_site_states[0].bonus = 1;
  EXPECT_FALSE(wui_event_has_skull(&world_events[0]));
  server_site_states[0].x = 4;  // no entry for the event
  server_site_states[0].bonus = 0;
  EXPECT_FALSE(wui_event_has_skull(&world_events[0]));
}

TEST_F(MapLabels, TheSkullMarkIsTheSevenBySevenBitmapOverADarkSquareAndARedBar) {
  ui_fake_clear();
  ui_scale = 2.0f;
  wui_skull_mark(100.0f, 200.0f, 2.0f);
  std::vector<const UiFakeOp*> r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 2u + 32u);
  EXPECT_FLOAT_EQ(r[0]->x, 180.0f);
  EXPECT_FLOAT_EQ(r[0]->y, 380.0f);
  EXPECT_FLOAT_EQ(r[0]->w, 40.0f);
  EXPECT_FLOAT_EQ(r[0]->a, 0.78f);
  EXPECT_FLOAT_EQ(r[1]->y, (200.0f - 7.0f + 16.4f) * 2.0f);
  EXPECT_FLOAT_EQ(r[1]->h, 1.2f);
  EXPECT_FLOAT_EQ(r[1]->r, 0.75f);
  // Row 0 ".#####." starts at column 1; row 6 ".#.#.#." ends at column 5.
  EXPECT_FLOAT_EQ(r[2]->x, (100.0f - 7.0f + 2.0f) * 2.0f);
  EXPECT_FLOAT_EQ(r[2]->y, (200.0f - 7.0f) * 2.0f);
  EXPECT_FLOAT_EQ(r[2]->w, 4.6f);
  EXPECT_FLOAT_EQ(r.back()->x, (100.0f - 7.0f + 10.0f) * 2.0f);
  EXPECT_FLOAT_EQ(r.back()->y, (200.0f - 7.0f + 12.0f) * 2.0f);
  ui_scale = 1.0f;
}

TEST_F(MapLabels, WorldObjectsAndBasesWithin24CellsOfTheFocus) {
  auto object = [](int32_t x, int32_t y, int32_t kind, int32_t level) {
    uint8_t* o = world_objects[world_object_count++];
    std::memset(o, 0, WORLD_OBJECT_BYTES);
    std::memcpy(o + 4, &x, 4);
    std::memcpy(o + 8, &y, 4);
    o[12] = (uint8_t)kind, o[13] = (uint8_t)level;
  };
  object(5, 1, 0, 4);    // a kind with levels
  object(-20, 3, 3, 9);  // a kind without
  object(25, 0, 1, 2);   // 25 cells away
  object(2, 2, 2, 1);    // unexplored
  object(6, -6, 5, 1);
  for (int32_t i = 0; i < 5; i++)
    if (i != 3) explore((int32_t)data_read_u32(world_objects[i] + 4), (int32_t)data_read_u32(world_objects[i] + 8));
  outposts[1].present = 1, outposts[1].x = 3, outposts[1].y = -2;
  world_base_cells[0] = WorldBaseCell{-24, 24, 6};
  world_base_cells[1] = WorldBaseCell{-6, 7, 6};
  world_base_cell_count = 2;
  explore(3, -2), explore(-24, 24), explore(-6, 7);
  frame();
  std::u16string nn = u16(data_text + 16743);
  EXPECT_NE(at(u16(catalog_text[2115]) + nn + u"4", px(5), py(1) - 26.0f), nullptr);
  EXPECT_NE(at(u16(catalog_text[2343]), px(-20), py(3) - 26.0f), nullptr);
  EXPECT_NE(at(u16(catalog_text[2345]), px(6), py(-6) - 26.0f), nullptr);
  EXPECT_TRUE(find(u16(catalog_text[2116]) + nn + u"2").empty());
  EXPECT_TRUE(find(u16(catalog_text[2342])).empty());
  std::u16string outpost = u16(data_text + 16822) + nn;
  // The own outpost in slot 1 and the second of the other players' outposts are both number 2.
  EXPECT_TRUE(labelled(outpost + u"2", px(3), py(-2) - 26.0f));
  EXPECT_TRUE(labelled(outpost + u"1", px(-24), py(24) - 26.0f));
  EXPECT_TRUE(labelled(outpost + u"2", px(-6), py(7) - 26.0f));
}

TEST_F(MapLabels, ListedCellsAFull32BitWrapAwayAreNotNearby) {
  // The airship at the top of the x range; each list names a cell at the bottom, which a 32-bit
  // difference puts 3 cells west.
  ship_cell_x = INT32_MAX - 1;
  int32_t far = INT32_MIN + 1, near = INT32_MAX - 4;
  for (int32_t x : {far, near}) {
    uint8_t* o = world_objects[world_object_count++];
    std::memset(o, 0, WORLD_OBJECT_BYTES);
    std::memcpy(o + 4, &x, 4);
    o[12] = 2;
    explore(x, 0);
    uint8_t* s = world_named_sites[world_named_site_count++];
    std::memset(s, 0, WORLD_NAMED_SITE_BYTES);
    std::memcpy(s, &x, 4);
    s[16] = x == far ? 'F' : 'N';
  }
  frame();
  EXPECT_EQ(find(u16(catalog_text[2342])).size(), 1u);
  EXPECT_NE(at(u16(catalog_text[2342]), px(-3), py(0) - 26.0f), nullptr);
  ui_fake_clear();
  wui_site_list_labels(1.0f, 1920.0f);
  EXPECT_TRUE(find(u"F").empty());
  EXPECT_NE(at(u"N", px(-3), py(0)), nullptr);
  // The engaged event at the far cell has no label either.
  net_engaged_event.state = 1;
  net_engaged_event.end_time = game_time + 100.0f;
  net_engaged_event.x = far;
  ui_fake_clear();
  wui_engaged_event_label(1.0f, 1920.0f);
  EXPECT_TRUE(ui_fake_state.colour_passes().empty());
  net_engaged_event.x = near;
  ui_fake_clear();
  wui_engaged_event_label(1.0f, 1920.0f);
  EXPECT_FALSE(ui_fake_state.colour_passes().empty());
}

TEST_F(MapLabels, NamedSitesShowTheirStateInTheGroupColourEvenUnderTheMinimap) {
  struct Case {
    int32_t x, y;
    uint8_t state, flags, colour;
    std::u16string suffix;
    bool labelled;
  } cases[] = {
      {2, 3, 1, 3, 3, u16(catalog_text[1825]), true},
      {-2, 1, 2, 2, 0, u16(catalog_text[1826]), true},
      {1, -1, 0, 4, 7, u16(catalog_text[1827]), true},
      {0, 2, 0, 0, 4, u"", true},
      {-5, -4, 0, 0, 1, u"", true},   // under the minimap: still labelled
      {9, 0, 0, 0, 1, u"", false},    // 9 cells away
      {8, -8, 0, 0, 1, u"", true},
  };
  const char16_t* names[] = {u"Rook", u"Ford", u"Mill", u"Gate", u"Moor", u"Far", u"Edge"};
  int32_t i = 0;
  for (const Case& c : cases) {
    uint8_t* s = world_named_sites[i];
    std::memset(s, 0, WORLD_NAMED_SITE_BYTES);
    std::memcpy(s, &c.x, 4);
    std::memcpy(s + 4, &c.y, 4);
    s[9] = c.state, s[10] = c.flags, s[50] = c.colour;
    for (int32_t k = 0; names[i][k]; k++) s[16 + 2 * k] = (uint8_t)names[i][k];
    i++;
  }
  world_named_site_count = i;
  ui_fake_clear();
  wui_site_list_labels(1.0f, 1920.0f);
  static const float k_colours[8][3] = {{0.85f, 0.2f, 0.15f}, {0.95f, 0.6f, 0.1f},  {0.95f, 0.85f, 0.2f}, {0.25f, 0.75f, 0.3f},
                                        {0.2f, 0.6f, 0.95f},  {0.55f, 0.3f, 0.85f}, {0.9f, 0.9f, 0.92f},  {0.12f, 0.12f, 0.14f}};
  i = 0;
  for (const Case& c : cases) {
    std::u16string t = names[i++] + c.suffix;
    const UiFakeOp* o = at(t, px(c.x), py(c.y));
    EXPECT_EQ(o != nullptr, c.labelled) << c.x << "," << c.y;
    if (!o) continue;
    EXPECT_FLOAT_EQ(o->glyphs[0].r, k_colours[c.colour][0]);
    EXPECT_FLOAT_EQ(o->glyphs[0].g, k_colours[c.colour][1]);
    EXPECT_FLOAT_EQ(o->glyphs[0].b, k_colours[c.colour][2]);
    EXPECT_FLOAT_EQ(o->glyphs[0].side, 16.0f * 64.0f / 46.0f);
  }
}

TEST_F(MapLabels, TheEngagedEventLabelHangsOverItsCellWhileItRuns) {
  NetEngagedEvent& e = net_engaged_event;
  e.state = 1;
  e.end_time = game_time + 125.5f;
  e.x = 2, e.y = 2;
  std::memcpy(e.name, u"Raid", 10);
  char16_t left[32];
  fmt_duration(left, 125);
  auto frame_engaged = []() {
    ui_fake_clear();
    wui_engaged_event_label(1.0f, 1920.0f);
  };
  // The beacon's top projects well below 180: the label hangs from it.
  frame_engaged();
  float x = px(2), y = py(2, 5.5f);
  const UiFakeOp* name = at(u"Raid", x, y - 30.0f);
  ASSERT_NE(name, nullptr);
  EXPECT_FLOAT_EQ(name->glyphs[0].a, 1.0f);
  EXPECT_FLOAT_EQ(name->glyphs[0].side, 21.0f * 64.0f / 46.0f);
  EXPECT_NE(at(u16(left), x, y - 6.0f), nullptr);
  // Near the top of the screen the label keeps 180 units down, over the ground point.
  e.y = -4;
  frame_engaged();
  EXPECT_NE(at(u"Raid", px(2), 180.0f - 30.0f), nullptr);
  e.y = 2;
  // A hidden event is dimmed; with the skull entry the mark stands left of the name.
  e.byte4 = 1;
  data_rules[1534] = 1;
  server_site_states[0] = ServerSiteState{e.id, 2, 2, 0, 0};
  server_site_state_count = 1;
  frame_engaged();
  name = at(u"Raid", x, y - 30.0f);
  ASSERT_NE(name, nullptr);
  EXPECT_FLOAT_EQ(name->glyphs[0].a, 0.5f);
  float half = 4.0f * 10.0f * 21.0f / 46.0f / 2.0f;
  bool skull = false;
  for (const UiFakeOp* o : ui_fake_state.rects())
    skull |= std::abs(o->x - (x - half - 16.0f - 2.3f * 5.0f)) < 0.01f && std::abs(o->y - (y - 17.0f - 2.3f * 5.0f)) < 0.01f;
  EXPECT_TRUE(skull);
  e.byte4 = 0;
  // Hidden: a dialog open, no time left, 9 cells away on an axis, the ground point off the
  // window, the anchor under the minimap.
  struct Case {
    int32_t substate;
    float left;
    int32_t x, y;
  } hidden[] = {{1, 100.0f, 2, 2}, {0, 0.0f, 2, 2}, {0, 100.0f, 9, 0}, {0, 100.0f, 0, -9}, {0, 100.0f, 8, 0}, {0, 100.0f, -5, -3}};
  for (const Case& c : hidden) {
    world_substate = c.substate;
    e.end_time = game_time + c.left;
    e.x = c.x, e.y = c.y;
    frame_engaged();
    EXPECT_TRUE(ui_fake_state.ops.empty()) << c.substate << " " << c.left << " " << c.x << "," << c.y;
  }
  world_substate = 0;
}

TEST_F(MapLabels, ALabelAtTheScreensEdgeIsMovedInWhole) {
  // Wide letters: the labels of cells seven columns out reach past the left and right edges.
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 80;
  for (int32_t x : {7, -7}) {
    mark(x, 1);
    explore(x, 1);
  }
  frame();
  std::vector<Drawn> drawn = texts();
  ASSERT_GE(drawn.size(), 2u);
  for (const Drawn& d : drawn) {
    EXPECT_GE(d.x - d.half, 0.0f) << "cut at the left edge";
    EXPECT_LE(d.x + d.half, 1920.0f) << "cut at the right edge";
  }
}

// A far event whose cell lies just past the screen's top edge, or its left edge, would leave only
// part of its title on the screen: the title is moved in and read whole. One far past the edge
// shows nothing.
TEST_F(MapLabels, AFarEventsTitleAcrossTheScreensEdgeIsMovedInWhole) {
  // The view looks straight down: a cell's row dy stands at 540 + 80 dy pixels, its column dx at
  // 960 + 120 dx. Row -7 stands 20 pixels above the top edge, where the title's line reaches onto
  // the screen; row -8 a hundred pixels above it. Column -8 stands on the left edge, where the
  // title's right half shows; column -10 240 pixels left of it.
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 22;
  world_event_count = 0;
  const int32_t cells[4][2] = {{2, -7}, {3, -8}, {-8, 2}, {-10, 3}};
  for (const auto& c : cells) {
    world_events[world_event_count] = WorldEvent{c[0], c[1], (uint32_t)(2 * world_event_count + 1), 10, 900};
    world_event_count++;
  }
  frame();
  std::vector<Drawn> titles = find(world_event_title(&world_events[0]));
  ASSERT_EQ(titles.size(), 4u);
  int32_t whole = 0;
  for (const Drawn& d : titles) {
    bool inside = d.x - d.half >= 0.0f && d.x + d.half <= 1920.0f && d.top >= 0.0f && d.top + d.size <= 1080.0f;
    bool on = d.x + d.half > 0.0f && d.x - d.half < 1920.0f && d.top + d.size > 0.0f && d.top < 1080.0f;
    EXPECT_FALSE(on && !inside) << "a title cut at the screen's edge, at " << d.x << ", " << d.top;
    whole += inside;
  }
  EXPECT_EQ(whole, 2) << "the two across the edges are moved in; the two far past them show nothing";
}

}  // namespace
