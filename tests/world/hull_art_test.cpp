// The hull art: the envelope table as transcribed (each column's sum), where a piece of art lies
// on the envelope (both sides reading bow to stern, the twin envelopes, the rigid hull, the
// shipyard's lower emblems), the emblem's size and atlas cells, the light at night, the name
// raster (white letters in a dark outline, Latin and Cyrillic), and the name cache: a nick is
// rasterised once, a 21st replaces the least recently used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/gl_api.h"
#include "scene/ship_model.h"
#include "ui/cards.h"
#include "world/scene/hull_art.h"
#include "world/sky.h"
#include "world/world.h"

namespace {

Mat34 identity() {
  Mat34 m;
  m.x_axis = vec3_make(1.0f, 0.0f, 0.0f);
  m.y_axis = vec3_make(0.0f, 1.0f, 0.0f);
  m.z_axis = vec3_make(0.0f, 0.0f, 1.0f);
  m.translation = vec3_make(0.0f, 0.0f, 0.0f);
  return m;
}

std::vector<uint16_t> nick_of(const std::u16string& s) {
  std::vector<uint16_t> n(14, 0);
  for (size_t k = 0; k < s.size() && k < n.size(); k++) n[k] = s[k];
  return n;
}

uint32_t s_next_texture = 0;
int32_t s_uploads = 0;
uint32_t fake_upload(uint32_t texture, const uint8_t* la) {
  s_uploads++;
  return texture ? texture : ++s_next_texture;
}

// OpenGL answered by empty functions, with the vertices of the hull art caught.
std::vector<Vec3> s_vertices;
intptr_t gl_nothing() { return 0; }
const GLubyte* gl_version(GLenum) { return (const GLubyte*)"3.3 empty"; }
void* gl_empty_loader(const char* name) {
  return std::strcmp(name, "glGetString") == 0 ? (void*)&gl_version : (void*)&gl_nothing;
}
void gl_vertex(GLfloat x, GLfloat y, GLfloat z) { s_vertices.push_back(vec3_make(x, y, z)); }

bool same_point(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class HullArt : public ::testing::Test {
 protected:
  void SetUp() override {
    game_state = WORLD;
    world_sky_night = 0.0f;
    ship_name_test_reset();
    ship_name_test_set_upload(fake_upload);
    s_next_texture = 0;
    s_uploads = 0;
  }
  void TearDown() override { ship_name_test_set_upload(nullptr); }
};

}  // namespace

TEST_F(HullArt, EnvelopeTableAsTranscribed) {
  float sums[8] = {};
  for (const ShipEnvelopeArt& e : SHIP_ENVELOPE_ART) {
    const float row[8] = {e.R, e.L, e.y_c, e.H, e.z_min, e.z_max, e.d, e.x_c};
    for (int32_t k = 0; k < 8; k++) sums[k] += row[k];
  }
  const float expected[8] = {9.15f, 34.7f, 18.85f, 9.9f, -20.75f, 15.33f, 0.66f, 1.2f};
  for (int32_t k = 0; k < 8; k++) EXPECT_NEAR(sums[k], expected[k], 1e-4f) << "column " << k;
  EXPECT_EQ(SHIP_ENVELOPE_ART[4].z_max, -0.62f) << "the bomber's art stays behind its bomb bay";
}

TEST_F(HullArt, ArtLiesOnTheEnvelopeAndReadsBowToSternOnBothSides) {
  Mat34 m = identity();
  // An emblem glyph of size 1 at the middle of a type 0 envelope, 0.5 rad below its top.
  Vec3 n;
  Vec3 p = ship_hull_art_point(&m, 0, 1, 0.5f, 0.5f, 0.0f, 1.0f, 0, &n);
  float r = 0.06f + 1.46f + 0.015f;
  EXPECT_NEAR(p.x, r * math_sin(0.5f), 1e-5f);
  EXPECT_NEAR(p.y, 2.75f + r * math_cos(0.5f), 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6f);
  EXPECT_NEAR(n.x, math_sin(0.5f), 1e-5f);
  EXPECT_NEAR(vec3_length(n), 1.0f, 1e-5f);
  // The text's start (u = 0) lies toward the bow on the starboard side, toward the stern on the
  // port side: seen from either side it reads left to right.
  EXPECT_NEAR(ship_hull_art_point(&m, 0, 1, 0.0f, 0.5f, 0.0f, 1.0f, 0, nullptr).z, 0.5f, 1e-6f);
  EXPECT_NEAR(ship_hull_art_point(&m, 0, -1, 0.0f, 0.5f, 0.0f, 1.0f, 0, nullptr).z, -0.5f, 1e-6f);
  EXPECT_LT(ship_hull_art_point(&m, 0, -1, 0.5f, 0.5f, 0.0f, 1.0f, 0, nullptr).x, 0.0f);
  // Toward the ends the envelope narrows, and the art with it.
  EXPECT_LT(ship_hull_art_point(&m, 0, 1, 0.5f, 0.5f, 4.0f, 1.0f, 0, nullptr).x, p.x);
  // A name plate on the twin envelopes (type 2) lies on the side envelope, on the rigid hull
  // (type 6) at its full radius.
  Vec3 twin = ship_hull_art_point(&m, 2, 1, 0.5f, 0.5f, 0.0f, 2.0f, 1, nullptr);
  EXPECT_NEAR(twin.x, 1.2f + (0.06f + 1.16f) * math_sin(1.012f), 1e-5f);
  Vec3 rigid = ship_hull_art_point(&m, 6, -1, 0.5f, 0.5f, 0.0f, 2.0f, 1, nullptr);
  EXPECT_NEAR(rigid.x, -(0.23f + 1.15f) * math_sin(1.012f), 1e-5f);
  // The plate spans its height H across v.
  Vec3 top = ship_hull_art_point(&m, 0, 1, 0.5f, 0.0f, 0.0f, 2.0f, 1, nullptr);
  Vec3 bottom = ship_hull_art_point(&m, 0, 1, 0.5f, 1.0f, 0.0f, 2.0f, 1, nullptr);
  EXPECT_GT(top.y, bottom.y);
  EXPECT_NEAR(math_atan2(bottom.x, bottom.y - 2.75f) - math_atan2(top.x, top.y - 2.75f), 1.6f / 1.52f, 1e-4f);
  // On the shipyard's previews the emblems sit lower.
  EXPECT_EQ(ship_emblem_angle(0), 0.5f);
  game_state = BASE;
  EXPECT_EQ(ship_emblem_angle(0), 1.72f);
  EXPECT_EQ(ship_emblem_angle(6), 2.12f);
}

TEST_F(HullArt, EmblemSizeCellsAndLight) {
  struct Case {
    int32_t type, n;
    float size;
  } cases[] = {
      {1, 1, 0.56f * 1.12f},                   // one glyph: 0.56 R
      {4, 6, 2.68f * 0.9259259f / 6.0f},       // six on the bomber's short span: the span
      {1, 6, 0.56f * 1.12f},                   // six on type 1 still fit at 0.56 R
  };
  for (const Case& c : cases) {
    float size, centre;
    ship_emblem_layout(c.type, c.n, &size, &centre);
    EXPECT_NEAR(size, c.size, 1e-5f) << c.type << " " << c.n;
    const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[c.type];
    EXPECT_NEAR(centre - 1.08f * size * (float)(c.n - 1) * 0.5f, (e.z_min + e.z_max) * 0.5f, 1e-4f)
        << "the glyphs are centred on the span";
  }
  struct Cell {
    uint8_t code;
    int32_t row, column;
  } cells[] = {{1, 0, 1}, {5, 1, 2}, {5 | 64, 1, 5}, {48, 15, 3}, {48 | 64, 15, 6}};
  for (const Cell& c : cells) {
    int32_t row, column;
    ship_emblem_cell(c.code, &row, &column);
    EXPECT_EQ(row, c.row) << (int)c.code;
    EXPECT_EQ(column, c.column) << (int)c.code;
  }
  // At full night in the world the art is drawn at 0.55; emblems elsewhere at 1.05.
  world_sky_night = 1.0f;
  EXPECT_NEAR(ship_hull_art_light(1), 0.55f, 1e-6f);
  EXPECT_NEAR(ship_hull_art_light(0), 0.55f, 1e-6f);
  world_sky_night = 0.0f;
  EXPECT_NEAR(ship_hull_art_light(0), 1.1f, 1e-6f);
  game_state = BASE;
  EXPECT_EQ(ship_hull_art_light(1), 1.05f);
}

TEST_F(HullArt, NamesAreWhiteLettersInADarkOutline) {
  static uint8_t la[SHIP_NAME_TEX_W * SHIP_NAME_TEX_H * 2];
  for (const std::u16string& text : {std::u16string(u"Hawk"), std::u16string(u"Сокол"), std::u16string(u"ШШШШШШШШШШШ")}) {
    std::vector<uint16_t> nick = nick_of(text);
    nick[11] = 0;
    int32_t width = ship_name_raster(nick.data(), la);
    ASSERT_GT(width, 16 + 20 * (int32_t)text.size()) << "a font is installed: the letters have width";
    ASSERT_LE(width, SHIP_NAME_TEX_W);
    int32_t letters = 0, outline = 0, outside = 0;
    for (int32_t y = 0; y < SHIP_NAME_TEX_H; y++) {
      for (int32_t x = 0; x < SHIP_NAME_TEX_W; x++) {
        const uint8_t* p = &la[2 * (y * SHIP_NAME_TEX_W + x)];
        EXPECT_GE(p[1], p[0]) << "the letters are never more transparent than white";
        letters += p[0] > 200 ? 1 : 0;
        outline += p[1] > 200 && p[0] < 30 ? 1 : 0;
        outside += p[1] != 0 && x >= width ? 1 : 0;
      }
    }
    EXPECT_GT(letters, 300) << (int)text.size();
    EXPECT_GT(outline, 300) << (int)text.size();
    EXPECT_EQ(outside, 0) << "nothing is painted beyond the text's width";
  }
  EXPECT_EQ(ship_name_raster_count, 3);
}

TEST_F(HullArt, ANickIsRasterisedOnceAndTheLeastRecentlyUsedMakesRoom) {
  // A frame of 24 plates with 20 distinct nicks rasterises 20, the next frame none.
  std::vector<std::vector<uint16_t>> nicks;
  for (int32_t k = 0; k < 20; k++) nicks.push_back(nick_of(u"Ship-" + std::u16string(1, (char16_t)(u'A' + k))));
  for (int32_t frame = 1; frame <= 3; frame++) {
    ship_name_frame++;
    for (int32_t p = 0; p < 24; p++) ship_name_texture(nicks[(size_t)(p % 20)].data());
    EXPECT_EQ(ship_name_raster_count, 20) << frame;
    EXPECT_EQ(s_uploads, 20) << frame;
  }
  // In the next frame all but "Ship-C" are used; a 21st nick takes its slot and texture.
  ship_name_frame++;
  for (int32_t k = 0; k < 20; k++) {
    if (k != 2) ship_name_texture(nicks[(size_t)k].data());
  }
  int32_t c_slot = -1;
  for (int32_t i = 0; i < SHIP_NAME_SLOTS; i++) {
    if (ship_name_slots[i].nick[5] == u'C') c_slot = i;
  }
  ASSERT_GE(c_slot, 0);
  uint32_t c_texture = ship_name_slots[c_slot].texture;
  std::vector<uint16_t> newcomer = nick_of(u"Newcomer");
  EXPECT_EQ(ship_name_texture(newcomer.data()), c_slot);
  EXPECT_EQ(ship_name_slots[c_slot].texture, c_texture) << "the texture name is reused";
  EXPECT_EQ(ship_name_raster_count, 21);
  // Only the first 12 units of a nick count.
  std::vector<uint16_t> a = nick_of(u"ABCDEFGHIJKLMN"), b = nick_of(u"ABCDEFGHIJKLXY");
  int32_t slot = ship_name_texture(a.data());
  EXPECT_EQ(ship_name_texture(b.data()), slot);
  EXPECT_EQ(ship_name_raster_count, 22);
  EXPECT_FLOAT_EQ(ship_name_plate_length(0, 128), 1.6f) << "128 pixels of text are one plate height long";
  EXPECT_FLOAT_EQ(ship_name_plate_length(4, 1024), 2.68f) << "a long name is held to the span";
}

TEST_F(HullArt, TheDrawnStripsAreTheEnvelopePointsExactly) {
  // A turned and moved airship of each kind of envelope (round, twin, rigid); its plate and a
  // two-glyph emblem drawn with the vertices caught: every vertex, in strip order, is the point
  // of the envelope at its texture coordinate, to the bit.
  GfxGl saved_gl = gfx_gl;
  GfxGl11 saved_gl11 = gfx_gl11;
  uint32_t saved_atlas = ui_card_atlas_texture;
  gfx_test_set_proc_loader(gl_empty_loader);
  ASSERT_TRUE(gfx_load_gl());
  gfx_test_set_proc_loader(nullptr);
  gfx_gl11.Vertex3f = gl_vertex;
  ui_card_atlas_texture = 9;
  for (int32_t type : {0, 2, 6}) {
    Mat34 m = identity();
    m.x_axis = vec3_make(0.8f, 0.0f, -0.6f);
    m.z_axis = vec3_make(0.6f, 0.0f, 0.8f);
    m.translation = vec3_make(11.3f, 2.7f, 9.1f);
    ShipNamePlate& plate = ship_name_plates[0];
    plate = ShipNamePlate{};
    plate.matrix = m;
    plate.type = type;
    std::vector<uint16_t> nick = nick_of(u"Kestrel");
    std::memcpy(plate.nick, nick.data(), sizeof plate.nick);
    ship_name_plate_count = 1;
    s_vertices.clear();
    ship_draw_hull_names();
    int32_t slot = ship_name_texture(plate.nick);
    ASSERT_GT(ship_name_slots[slot].width, 0);
    const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[type];
    float W = ship_name_plate_length(type, ship_name_slots[slot].width), z0 = (e.z_min + e.z_max) * 0.5f;
    std::vector<Vec3> want;
    for (int32_t side = -1; side <= 1; side += 2) {
      for (int32_t strip = 0; strip < 6; strip++) {
        for (int32_t q = 0; q <= 20; q++) {
          for (int32_t h = 0; h < 2; h++) {
            want.push_back(ship_hull_art_point(&m, type, side, 0.05f * (float)q, (float)(strip + h) / 6.0f, z0, W, 1,
                                               nullptr));
          }
        }
      }
    }
    ASSERT_EQ(s_vertices.size(), want.size()) << type;
    for (size_t i = 0; i < want.size(); i++) ASSERT_TRUE(same_point(s_vertices[i], want[i])) << type << " " << i;

    ShipEmblem& emblem = ship_emblems[0];
    emblem = ShipEmblem{};
    emblem.matrix = m;
    emblem.type = type;
    emblem.codes[0] = 5;
    emblem.codes[1] = 12 | 64;
    ship_emblem_count = 1;
    s_vertices.clear();
    ship_draw_hull_emblems();
    float size, zc;
    ship_emblem_layout(type, 2, &size, &zc);
    want.clear();
    for (int32_t side = -1; side <= 1; side += 2) {
      for (int32_t j = 0; j < 2; j++) {
        int32_t i = side > 0 ? j : 1 - j;
        for (int32_t strip = 0; strip < 4; strip++) {
          for (int32_t q = 0; q <= 4; q++) {
            for (int32_t h = 0; h < 2; h++) {
              want.push_back(ship_hull_art_point(&m, type, side, 0.25f * (float)q, 0.25f * (float)(strip + h),
                                                 zc - 1.08f * size * (float)i, size, 0, nullptr));
            }
          }
        }
      }
    }
    ASSERT_EQ(s_vertices.size(), want.size()) << type;
    for (size_t i = 0; i < want.size(); i++) ASSERT_TRUE(same_point(s_vertices[i], want[i])) << type << " " << i;
  }
  ui_card_atlas_texture = saved_atlas;
  gfx_gl = saved_gl;
  gfx_gl11 = saved_gl11;
}
