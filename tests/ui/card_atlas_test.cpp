// The card picture atlas: painted 32 rows per frame and uploaded once, band 7 left empty,
// coverage in quarters, and the emblems and shields where a slip in a formula would show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/update.h"
#include "support/pictures.h"
#include "ui/cards.h"

namespace {

int32_t g_uploads = 0;
const uint8_t* g_uploaded = nullptr;
uint32_t g_upload_result = 42;  // the texture the fake hands out; 0 = the upload failed
uint32_t fake_upload(const uint8_t* rgba) {
  g_uploads++;
  g_uploaded = rgba;
  return g_upload_result;
}

struct CardAtlas : ::testing::Test {
  void SetUp() override {
    ui_card_atlas_test_reset();
    ui_card_atlas_test_set_upload(fake_upload);
    g_uploads = 0;
    g_upload_result = 42;
    game_time = 5.0f;
  }
  void TearDown() override {
    ui_card_atlas_test_set_upload(nullptr);
    ui_card_atlas_test_reset();
    game_time = 0.0f;
  }
};

// The pixel of a card's cell in band whose centre lies nearest to (x, y) of the cell.
void pixel_at(int32_t card, int32_t band, float x, float y, uint8_t* rgba) {
  int32_t px = (int32_t)((x + 1.0f) * 64.0f), py = (int32_t)((1.0f - y) * 64.0f);
  ui_card_atlas_pixel(band * 128 + py, card * 128 + px, rgba);
}

void expect_rgba(const uint8_t* got, int r, int g, int b, int a, int tolerance, const char* what) {
  EXPECT_LE(std::abs(got[0] - r), tolerance) << what << " r " << (int)got[0];
  EXPECT_LE(std::abs(got[1] - g), tolerance) << what << " g " << (int)got[1];
  EXPECT_LE(std::abs(got[2] - b), tolerance) << what << " b " << (int)got[2];
  EXPECT_EQ(got[3], a) << what;
}

}  // namespace

TEST_F(CardAtlas, PaintsThirtyTwoRowsPerFrameThenUploadsOnce) {
  EXPECT_EQ(ui_card_atlas_texture, 0u);
  EXPECT_EQ(ui_card_atlas_build(), 0);
  EXPECT_EQ(ui_card_atlas_next_row, 32);
  // Another call in the same frame paints nothing.
  EXPECT_EQ(ui_card_atlas_build(), 0);
  EXPECT_EQ(ui_card_atlas_next_row, 32);
  int32_t steps = 1;
  int32_t done = 0;
  while (!done && steps < 100) {
    game_time += 0.016f;
    done = ui_card_atlas_build();
    steps++;
    if (!done) {
      EXPECT_EQ(ui_card_atlas_next_row, 32 * steps);
    }
  }
  EXPECT_EQ(steps, 32);
  EXPECT_EQ(g_uploads, 1);
  EXPECT_EQ(g_uploaded, ui_card_atlas_pixels);
  // Once made, it answers at once and never paints or uploads again.
  game_time += 1.0f;
  EXPECT_EQ(ui_card_atlas_build(), 1);
  EXPECT_EQ(g_uploads, 1);

  // Band 7 stays fully transparent; coverage comes in quarters (two samples: 127); every
  // band above it has some covered pixels of each card.
  int32_t alpha_seen[256] = {};
  for (int32_t i = 0; i < UI_CARD_ATLAS_H; i++) {
    for (int32_t j = 0; j < UI_CARD_ATLAS_W; j++) {
      const uint8_t* p = ui_card_atlas_pixels + ((size_t)i * UI_CARD_ATLAS_W + j) * 4;
      if (i >= 7 * 128) {
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) << i << " " << j;
      }
      alpha_seen[p[3]]++;
    }
  }
  int32_t other = 0;
  for (int32_t a = 0; a < 256; a++)
    if (a != 0 && a != 63 && a != 127 && a != 191 && a != 255) other += alpha_seen[a];
  EXPECT_EQ(other, 0);
  EXPECT_GT(alpha_seen[127], 0);
  EXPECT_GT(alpha_seen[255], 0);
  EXPECT_TRUE(test_save_png("card_atlas.png", UI_CARD_ATLAS_W, UI_CARD_ATLAS_H, 4, ui_card_atlas_pixels, false));
}

// A failed upload is not retried every frame: the cards go without pictures for the run
// instead of repainting 1024 rows and uploading again and again.
TEST_F(CardAtlas, FailedUploadIsNotRepeated) {
  g_upload_result = 0;
  int32_t frames = 0;
  while (ui_card_atlas_next_row < UI_CARD_ATLAS_H && frames < 100) {
    game_time += 0.016f;
    EXPECT_EQ(ui_card_atlas_build(), 0);
    frames++;
  }
  ASSERT_EQ(g_uploads, 1);
  for (int32_t i = 0; i < 10; i++) {
    game_time += 0.016f;
    EXPECT_EQ(ui_card_atlas_build(), 0);
  }
  EXPECT_EQ(g_uploads, 1);
  EXPECT_EQ(ui_card_atlas_texture, 0u);
}

TEST(CardAtlasPixels, ColoursOfShieldsFramesAndEmblems) {
  uint8_t p[4];
  // Card 5 (cross-hair), the centre dot: level 0 is a grey emblem, level 3 gold-tinted.
  pixel_at(5, 0, 0.0f, 0.0f, p);
  expect_rgba(p, 113, 113, 113, 255, 1, "grey emblem");
  pixel_at(5, 3, 0.0f, 0.0f, p);
  expect_rgba(p, 251, 214, 120, 255, 1, "gold emblem");
  // The framed band shows the same shield at 80 %: its centre matches level 1's.
  uint8_t q[4];
  pixel_at(5, 1, 0.0f, 0.0f, q);
  pixel_at(5, 4, 0.0f, 0.0f, p);
  expect_rgba(p, q[0], q[1], q[2], 255, 2, "framed centre");
  // The field of level 2 (lit from above), away from the emblem.
  pixel_at(5, 2, 0.25f, 0.25f, p);
  expect_rgba(p, 24, 62, 24, 255, 1, "field");
  // The emblem's shadow falls right and down of the dot: the field x 0.4.
  pixel_at(5, 1, 0.07f, -0.07f, p);
  expect_rgba(p, 8, 22, 8, 255, 1, "shadow");
  // One pip at the bottom centre for level 1; for level 2 the two pips sit either side of it.
  pixel_at(5, 1, 0.0f, -0.71f, p);
  expect_rgba(p, 234, 143, 70, 255, 1, "pip");
  pixel_at(5, 2, 0.0f, -0.71f, p);
  EXPECT_LT(p[0], 60) << "no pip between the two of level 2";
  pixel_at(5, 2, 0.085f, -0.71f, p);
  expect_rgba(p, 234, 246, 255, 255, 1, "silver pip");
  // The gold ring of the frame straight above the shield, and a lobe of the frame (group 0).
  pixel_at(5, 5, 0.0f, 0.797f, p);
  expect_rgba(p, 255, 251, 82, 255, 1, "gold ring");
  pixel_at(5, 5, 0.88f * 0.7934f, 0.88f * 0.6088f, p);
  expect_rgba(p, 255, 118, 106, 255, 4, "lobe");
  // The corners of a cell are empty in every band.
  for (int32_t band = 0; band < 8; band++) {
    ui_card_atlas_pixel(band * 128, 3 * 128, p);
    EXPECT_EQ(p[3], 0) << band;
  }
  // Round shields reach higher than pointed ones (cards 0 and 3).
  pixel_at(0, 1, 0.0f, 0.9f, p);
  EXPECT_EQ(p[3], 255);
  pixel_at(3, 1, 0.0f, 0.9f, p);
  EXPECT_EQ(p[3], 0);
}

TEST(CardAtlasShapes, ShieldOutlines) {
  struct Case {
    int32_t shape;
    float x, y, scale;
    int32_t inside;
  } cases[] = {
      {0, 0.0f, 0.95f, 1.0f, 1},  {0, 0.0f, 0.96f, 1.0f, 0},   {0, 0.0f, 0.9f, 0.94f, 1},
      {0, 0.0f, 0.9f, 0.9f, 0},   {1, 0.0f, 0.86f, 1.0f, 1},   {1, 0.0f, 0.87f, 1.0f, 0},
      {1, 0.84f, 0.5f, 1.0f, 1},  {1, 0.85f, 0.5f, 1.0f, 0},   {1, 0.84f, -0.05f, 1.0f, 1},
      {1, 0.6f, -0.7f, 1.0f, 0},  {1, 0.0f, -0.96f, 1.0f, 1},  {1, 0.0f, -0.98f, 1.0f, 0},
      {1, 0.0f, -0.9f, 0.9f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui_card_shield_inside(c.shape, c.x, c.y, c.scale), c.inside) << c.shape << " " << c.x << " " << c.y << " " << c.scale;
}

TEST(CardAtlasShapes, Emblems) {
  // Points chosen where a wrong sign, a missing hole, a swapped axis or a wrong angle shows.
  struct Case {
    int32_t card;
    float x, y;
    int32_t inside;
    const char* what;
  } cases[] = {
      {0, 0.0f, 0.3f, 1, "cup bowl"},          {0, 0.0f, -0.1f, 1, "cup stem"},
      {0, 0.3f, -0.45f, 1, "cup foot"},        {0, 0.3f, 0.1f, 0, "beside the bowl"},
      {0, 0.52f, 0.3f, 1, "cup handle"},       {0, 0.4f, 0.3f, 0, "inside the handle"},
      {1, 0.0f, 0.58f, 1, "star top point"},   {1, 0.0f, -0.66f, 0, "below the star's lowest point"},
      {1, 0.0f, 0.0f, 1, "star centre"},       {1, 0.26f, 0.3f, 0, "between two points"},
      {2, 0.0f, 0.0f, 0, "gear axle hole"},    {2, 0.3f, 0.0f, 1, "gear body"},
      {2, 0.5f, 0.2f, 1, "gear tooth"},        {2, 0.5f, 0.0f, 0, "between teeth"},
      {3, 0.17f, 0.07f, 0, "skull eye"},       {3, 0.0f, -0.1f, 0, "skull nose"},
      {3, 0.0f, 0.4f, 1, "cranium"},           {3, 0.0f, -0.35f, 0, "gap between teeth"},
      {3, 0.06f, -0.35f, 1, "tooth"},          {4, 0.0f, 0.05f, 1, "bolt middle"},
      {4, 0.3f, 0.5f, 0, "beside the bolt"},   {5, 0.46f, 0.0f, 1, "cross-hair ring"},
      {5, 0.25f, 0.1f, 0, "inside the ring"},  {5, 0.0f, 0.6f, 1, "upper tick"},
      {6, -0.35f, 0.0f, 1, "flag pole"},       {6, 0.2f, 0.3f, 1, "flag cloth"},
      {6, 0.2f, -0.3f, 0, "below the cloth"},  {7, 0.0f, 0.4f, 1, "blade at 90 degrees"},
      {7, 0.0f, -0.4f, 0, "no blade at 270"},  {7, -0.35f, -0.2f, 1, "blade at 210"},
      {8, 0.0f, 0.47f, 0, "anchor ring hole"}, {8, 0.0f, 0.0f, 1, "anchor shank"},
      {8, -0.3f, -0.4f, 1, "anchor arm"},      {8, 0.5f, 0.0f, 1, "right fluke"},
      {9, 0.0f, -0.4f, 0, "door"},             {9, 0.25f, -0.15f, 0, "window"},
      {9, -0.3f, -0.3f, 1, "wall"},            {9, 0.0f, 0.4f, 1, "roof"},
      {9, 0.3f, 0.45f, 1, "chimney"},          {10, 0.0f, -0.2f, 0, "gate arch"},
      {10, 0.0f, 0.1f, 0, "arrow slit"},       {10, 0.2f, 0.1f, 1, "tower body"},
      {10, 0.0f, 0.4f, 1, "middle merlon"},    {10, 0.17f, 0.4f, 0, "crenel"},
      {10, -0.34f, 0.4f, 1, "left merlon"},    {11, 0.0f, 0.0f, 1, "crown"},
      {11, 0.0f, 0.56f, 1, "crown jewel"},     {11, 0.28f, 0.3f, 0, "between two points"},
      {12, 0.0f, 0.0f, 1, "heart"},            {12, 0.0f, 0.5f, 0, "heart's notch"},
      {12, 0.3f, 0.3f, 1, "heart lobe"},       {12, 0.0f, -0.55f, 1, "heart point"},
      {13, 0.0f, 0.0f, 1, "compass centre"},   {13, 0.47f, 0.1f, 1, "compass ring"},
      {13, 0.3f, 0.3f, 0, "between the rays"}, {14, 0.0f, 0.0f, 1, "swords cross"},
      {14, 0.3f, 0.3f, 1, "blade up right"},   {14, 0.0f, -0.4f, 0, "below the crossing"},
      {14, -0.4f, -0.4f, 1, "grip"},           {15, 0.0f, 0.4f, 1, "top chevron"},
      {15, 0.0f, 0.3f, 0, "between chevrons"}, {15, 0.0f, 0.06f, 1, "middle chevron"},
      {15, 0.4f, 0.05f, 1, "chevron arm"},      {15, 0.6f, -0.5f, 0, "beyond the arms"},
      {16, 0.0f, 0.0f, 0, "no card 16"},       {-1, 0.0f, 0.0f, 0, "no card -1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui_card_emblem(c.card, c.x, c.y), c.inside) << c.card << " " << c.what;
}
