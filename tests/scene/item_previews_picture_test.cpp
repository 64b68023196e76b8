// The airship base's pictures of items drawn through the frame's passes in a real OpenGL
// context, as the player sees them: the interface of one frame asks for the pictures, the next
// frame's scene draws them and its interface goes over them. The shop's weapons, the workshop's
// item grid and details, its equipment cards and the module workshop must each come out about
// as bright as the same kind of picture with nothing in front of it over the campaign base's
// hall, not a dark shape behind a panel. Saved as scene_item_previews_*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "scene/scene.h"
#include "scene_pictures.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/item_preview.h"
#include "world/world.h"

namespace {

struct Rect {
  float x, y, w, h;
  int32_t id;
};

// Mean brightness (0..255) of the pixels of the rectangle (window pixels) that differ from its
// backdrop panel, read near the rectangle's corner: the weapon itself.
float model_brightness(const std::vector<uint8_t>& rgb, const Rect& r, int32_t* pixels) {
  auto at = [&](int32_t x, int32_t y) { return &rgb[((size_t)y * screen_w + x) * 3]; };
  const uint8_t* panel = at((int32_t)r.x + 4, (int32_t)r.y + 4);
  double sum = 0.0;
  int32_t n = 0;
  for (int32_t y = (int32_t)r.y + 2; y < (int32_t)(r.y + r.h) - 2; y++)
    for (int32_t x = (int32_t)r.x + 2; x < (int32_t)(r.x + r.w) - 2; x++) {
      const uint8_t* p = at(x, y);
      int32_t d = std::abs(p[0] - panel[0]) + std::abs(p[1] - panel[1]) + std::abs(p[2] - panel[2]);
      if (d < 12) continue;
      sum += (p[0] + p[1] + p[2]) / 3.0;
      n++;
    }
  *pixels = n;
  return n > 0 ? (float)(sum / n) : 0.0f;
}

// Brightness (0..255) of the backdrop near the rectangle's corner, where the model never reaches.
float backdrop_brightness(const std::vector<uint8_t>& rgb, const Rect& r) {
  const uint8_t* p = &rgb[((size_t)((int32_t)r.y + 4) * screen_w + (size_t)((int32_t)r.x + 4)) * 3];
  return (p[0] + p[1] + p[2]) / 3.0f;
}

// Draws the frame's passes with the range marks the scene builder left, as the game's frame
// does (the interface last), reads it back and saves it.
std::vector<uint8_t> frame_picture(const char* name) {
  gfx_frame_passes(gfx_sun_direction());
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  return rgb;
}

// The open picture's brightness: a weapon picture over the campaign base's hall with nothing in
// front of it, in a frame of its own.
float open_picture_brightness(float* backdrop) {
  wmode = 0;
  base_tab = BASE_TAB_HANGAR;
  const Rect open = {560.0f, 120.0f, 300.0f, 150.0f, 5};
  cam_update();
  ui_add_item_preview(open.x, open.y, open.w, open.h, open.id);
  scene_build();
  EXPECT_EQ(ui_item_preview_count, 0);
  std::vector<uint8_t> rgb = frame_picture("scene_item_previews_hall.png");
  int32_t pixels = 0;
  float reference = model_brightness(rgb, open, &pixels);
  EXPECT_GT(pixels, 800) << "the open picture shows no weapon";
  *backdrop = backdrop_brightness(rgb, open);
  std::printf("open picture over the hall: %d pixels, mean %.1f, backdrop %.1f\n", pixels, reference, *backdrop);
  return reference;
}

// The airship base's shop tab: each row's weapon lit like the open picture.
void shop_weapons(float reference) {
  // The airship base's shop tab as the player sees it: the first frame's interface asks for the
  // rows' pictures, the second frame draws them behind its interface.
  wmode = 1;
  base_tab = BASE_TAB_SHOP;
  base_shop_subtab = 0;
  std::vector<uint8_t> rgb;
  for (int32_t frame = 0; frame < 2; frame++) {
    cam_update();
    scene_build();
    rgb = frame_picture("scene_item_previews_shop_room.png");
  }
  // The rows' picture boxes, as the shop lays them out (interface units to pixels).
  float W = (float)screen_w / ui_scale, s = ui_scale;
  float cc = std::fmin(760.0f, (W - 320.0f) / 2.0f), box = cc < 560.0f ? 170.0f : 220.0f;
  for (int32_t i = 0; i < 3; i++) {
    float x = 290.0f + (float)(i % 2) * (cc + 10.0f), y = 134.0f + 124.0f * (float)(i / 2);
    Rect r = {(x + 6.0f) * s, (y + 4.0f) * s, (box - 12.0f) * s, 108.0f * s, 4 + i};
    int32_t pixels = 0;
    float mean = model_brightness(rgb, r, &pixels);
    std::printf("shop row %d (weapon %d): %d pixels, mean %.1f\n", i, r.id, pixels, mean);
    EXPECT_GT(pixels, 150) << "shop row " << i << " shows no weapon";
    EXPECT_GT(mean, 0.6f * reference) << "shop row " << i << ": the weapon is nearly black";
  }
  wmode = 0;
  base_tab = BASE_TAB_HANGAR;
  ui_item_preview_count = 0;  // the last frame's interface asked for the next frame's pictures
}


// The workshop's pictures as the player sees them on the airship base: the item grid and the
// selected item's details, the equipment cards, and the module workshop's grid and details. The
// interface of each view's second frame asks again for the pictures its scene has just drawn, so
// the requests give the boxes to read.
void workshop_pictures(float reference, float backdrop) {
  // Three weapons in the stash, a free armour tier and two kinds of soldier module in stock.
  squad_stash_len = 0;
  for (int32_t id : {4, 5, 8}) squad_stash_add(id);
  base_workshop_selected_item = 5;
  squad_gear_grade_stock[1] = 2;
  squad_module_stock[2] = 2;
  squad_module_stock[5] = 1;
  struct View {
    const char* name;
    int32_t tab, workshop_tab, shop_subtab;
  } views[] = {
      {"scene_item_previews_workshop_items.png", BASE_TAB_WORKSHOP, WORKSHOP_TAB_ITEMS, 0},
      {"scene_item_previews_workshop_equipment.png", BASE_TAB_WORKSHOP, WORKSHOP_TAB_EQUIPMENT, 0},
      {"scene_item_previews_module_workshop.png", BASE_TAB_SHOP, WORKSHOP_TAB_ITEMS, 2},
  };
  wmode = 1;
  for (const View& v : views) {
    base_tab = v.tab;
    base_workshop_tab = v.workshop_tab;
    base_shop_subtab = v.shop_subtab;
    std::vector<uint8_t> rgb;
    for (int32_t frame = 0; frame < 2; frame++) {
      cam_update();
      scene_build();
      rgb = frame_picture(v.name);
    }
    int32_t count = ui_item_preview_count, lit = 0;
    EXPECT_GE(count, 3) << v.name;
    for (int32_t i = 0; i < count; i++) {
      const ItemPreview& q = ui_item_previews[i];
      // The module workshop shades the cards of what can be neither had nor made; its last
      // request is the details' picture.
      if (v.shop_subtab == 2 && i < MODULE_ENTRIES && item_module_entry_owned(i + 1) == 0 &&
          !item_module_entry_can_make(i + 1, 0))
        continue;
      // The box shows the scene's own backdrop as an open picture does, not a panel over it;
      // some models are dark themselves, so the model's own brightness has a lower bar.
      // The full workshop's tab bar (down to 124 units) crosses the top of the details'
      // picture: only the part below it is read.
      float top = v.tab == BASE_TAB_WORKSHOP ? std::fmax(q.y, 124.0f * ui_scale) : q.y;
      const Rect r = {q.x, top, q.w, q.h - (top - q.y), q.id};
      int32_t pixels = 0;
      float mean = model_brightness(rgb, r, &pixels), back = backdrop_brightness(rgb, r);
      std::printf("%s picture %d (%d): %d pixels, mean %.1f, backdrop %.1f\n", v.name, i, q.id, pixels, mean, back);
      EXPECT_GT(back, 0.5f * backdrop) << v.name << " picture " << i << " (" << q.id << ") is covered";
      EXPECT_GT(pixels, 100) << v.name << " picture " << i << " shows nothing";
      EXPECT_GT(mean, 0.4f * reference) << v.name << " picture " << i << " (" << q.id << ") is nearly black";
      lit++;
    }
    EXPECT_GE(lit, 2) << v.name;
  }
  wmode = 0;
  base_tab = BASE_TAB_HANGAR;
  base_workshop_tab = WORKSHOP_TAB_ITEMS;
  base_shop_subtab = 0;
  base_workshop_selected_item = 4;
  squad_stash_len = 0;
  squad_gear_grade_stock[1] = squad_module_stock[2] = squad_module_stock[5] = 0;
  ui_item_preview_count = 0;
}

}  // namespace

// The shop's and the workshop's pictures against one open picture, in one window: the context,
// its programs and the driver's compiled shaders are made once for both.
TEST(ItemPreviewPictures, ShopAndWorkshopPicturesAreLitLikeAnOpenPicture) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "item previews"), "");
  scene_test_concrete(11.0f, 8.0f, 20.0f);
  game_state = BASE;
  game_time = 3.0f;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  squad_stash_len = 0;
  float saved_scale = ui_scale;
  ui_scale = (float)screen_h / 1080.0f;
  float backdrop = 0.0f;
  float reference = open_picture_brightness(&backdrop);
  shop_weapons(reference);
  workshop_pictures(reference, backdrop);
  ui_scale = saved_scale;
  game_state = MENU;
  game_time = 0.0f;
}
