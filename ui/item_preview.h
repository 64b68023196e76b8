// The 3D previews of items, modules, armour tiers and perk gadgets that interface screens ask
// the scene to draw inside their rectangles this frame.
#pragma once
#include <cstdint>

enum { UI_ITEM_PREVIEWS = 32 };

// One request: a rectangle in window pixels and what to show: an item id 0..53, 1000 + k for
// soldier module k (1..8), 1100 + g for armour tier g (1..3), 1200 + p for perk p (1..16).
struct ItemPreview {
  float x, y, w, h;
  int32_t id;
};
static_assert(sizeof(ItemPreview) == 20, "a preview request is 20 bytes");

extern ItemPreview ui_item_previews[UI_ITEM_PREVIEWS];
extern int32_t ui_item_preview_count;

// Appends a request; those beyond 32 in a frame are dropped.
void ui_add_item_preview(float x, float y, float w, float h, int32_t id);
