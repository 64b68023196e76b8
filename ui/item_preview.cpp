// The 3D item previews the interface asks for: each request is a rectangle and an id; the
// scene draws the models into their rectangles after the interface and empties the list.
#include "ui/item_preview.h"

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
