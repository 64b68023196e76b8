// The card picture atlas: the sixteen cards as shield badges in four metal levels, plain and
// in a scalloped frame, painted by code into one RGBA texture a few rows per frame.
#pragma once
#include <cstdint>

enum {
  UI_CARD_ATLAS_W = 2048,   // 16 cells of 128 pixels across: one column a card
  UI_CARD_ATLAS_H = 1024,   // 8 bands of 128 pixels down
  UI_CARD_CELL = 128,
  UI_CARD_COUNT = 16,
  UI_CARD_ROWS_PER_STEP = 32,
};

// The atlas texture (a GL texture name); 0 until the atlas is complete. The card icon drawer
// and the hull emblem drawer draw from it.
extern uint32_t ui_card_atlas_texture;
// Called every frame before drawing from the atlas: paints the next 32 rows when the game
// time has moved since the last step, uploads the texture when the last row is done.
// 1 when the texture exists (draw nothing while 0).
int32_t ui_card_atlas_build();

// ---- the painting, also used by the tests ----
// The next pixel row to paint, 0..1024.
extern int32_t ui_card_atlas_next_row;
// The pixels being painted: row by row, 4 bytes (r, g, b, a) a pixel.
extern uint8_t ui_card_atlas_pixels[UI_CARD_ATLAS_W * UI_CARD_ATLAS_H * 4];
// 1 inside card's pictogram at (x, y) in the emblem's own coordinates (x right, y up, the
// field about -0.8..0.8); 0 outside and for any other card number.
int32_t ui_card_emblem(int32_t card, float x, float y);
// The shield outline: shape 0 round, 1 pointed, at the given scale.
int32_t ui_card_shield_inside(int32_t shape, float x, float y, float scale);
// One pixel of the atlas (row i, column j) into rgba[4].
void ui_card_atlas_pixel(int32_t i, int32_t j, uint8_t* rgba);
// Test seam: the function that makes the texture from the finished pixels (nullptr: OpenGL).
void ui_card_atlas_test_set_upload(uint32_t (*upload)(const uint8_t* rgba));
// Test seam: forgets the atlas so that painting starts again.
void ui_card_atlas_test_reset();
