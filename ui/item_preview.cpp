// The 3D item previews the interface asks for: each request is a rectangle and an id; the next
// frame's scene draws the models into their rectangles before its interface and empties the list.
// A page a click switches asks for its own, laid out unseen.
#include "ui/item_preview.h"

#include "app/input.h"
#include "ui/backend.h"
#include "ui/ui.h"

ItemPreview ui_item_previews[UI_ITEM_PREVIEWS];
int32_t ui_item_preview_count = 0;

void ui_add_item_preview(float x, float y, float w, float h, int32_t id) {
  if (ui_item_preview_count < 0 || ui_item_preview_count >= UI_ITEM_PREVIEWS) return;
  ItemPreview* p = &ui_item_previews[ui_item_preview_count++];
  p->x = x;
  p->y = y;
  p->w = w;
  p->h = h;
  p->id = id;
}

// The backend of a page laid out unseen: it draws nothing.
static void none_rect(float, float, float, float, float, float, float, float) {}
static void none_begin() {}
static void none_colour(float, float, float, float) {}
static void none_glyph(float, float, float, float, float, float, float) {}
static uint32_t none_atlas(const uint8_t*) { return 0; }
static const UiBackend k_unseen = {none_rect,  none_begin, none_colour, none_glyph,
                                   none_begin, none_atlas, nullptr,     nullptr};

void ui_item_previews_ask_unseen(void (*lay_out)()) {
  const UiBackend* backend = ui_backend;
  int32_t click = input_click, mx = mouse_x, my = mouse_y, recording = ui_click_recording, hover = ui_hover;
  const char16_t* hint = ui_hint_text;
  ui_unseen_begin();
  ui_backend = &k_unseen;
  input_click = 0;
  mouse_x = mouse_y = -1000000;
  ui_click_recording = 0;
  ui_item_preview_count = 0;
  lay_out();
  ui_unseen_end();
  ui_backend = backend;
  input_click = click, mouse_x = mx, mouse_y = my, ui_click_recording = recording, ui_hover = hover;
  ui_hint_text = hint;
}
