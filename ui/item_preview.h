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

// The scene draws the requests before the interface lays the next frame out. A page that a click
// switches in this frame is drawn from the next frame on, so its pictures are asked for now: the
// requests made so far are dropped and lay_out lays the page out unseen to make its own. Nothing
// it lays out is drawn, meets the mouse or the click, claims the clicks or is recorded: the frame
// on the screen stays as drawn; only its areas stay among those laid out in the frame
// (ui_laid_mark), so a line placed clear of them is placed before.
void ui_item_previews_ask_unseen(void (*lay_out)());
