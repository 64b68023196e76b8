// The hull art: the owner's name and card emblem painted on both sides of every airship's gas
// envelope. The airship model only records a name plate and an emblem per drawn ship
// (scene/ship_model.h); after the instance passes the frame calls ship_draw_hull_names and
// ship_draw_hull_emblems (world/world.h), which bend textured strips over the envelope, light
// them by the sun, dim them at night and empty the lists. Names are rasterised once per new nick
// into a 20-slot texture cache; emblems come from the card picture atlas.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/ship_model.h"

enum {
  SHIP_NAME_SLOTS = 20,
  SHIP_NAME_TEX_W = 1024,  // the name texture, luminance and alpha, top row first
  SHIP_NAME_TEX_H = 128,
  SHIP_NAME_FONT_PIXELS = 90,  // character height of the painted names
};

// Where the art sits on the envelope of an airship type: radius R, half-length L, centre height
// y_c, name plate height H, the span z_min..z_max along the length that the art may fill, the
// surface offset d and the envelope's side offset x_c (the twin envelopes of type 2).
struct ShipEnvelopeArt {
  float R, L, y_c, H, z_min, z_max, d, x_c;
};
extern const ShipEnvelopeArt SHIP_ENVELOPE_ART[7];

// The world point of texture coordinate (u, v) of a piece of art of the given size centred at
// z0 along the envelope of the recorded ship, on side -1 (port) or +1 (starboard); its outward
// unit normal into normal_out when that is not null. A name plate passes plate = 1 (fixed
// height band, no lift off the surface).
Vec3 ship_hull_art_point(const Mat34* matrix, int32_t type, int32_t side, float u, float v, float z0, float size,
                         int32_t plate, Vec3* normal_out);
// The angle from the top of the envelope at which emblems are centred: 0.5 rad, lower on the
// shipyard's previews (1.72, 2.12 for the rigid type).
float ship_emblem_angle(int32_t type);
// The light factor of the hull art: dimmed at night in the world; emblems outside the world
// keep 1.05.
float ship_hull_art_light(int32_t emblem);

// ---- emblems ----
// The glyph size and the centre along the length of an emblem of n glyphs on a type.
void ship_emblem_layout(int32_t type, int32_t n, float* size, float* centre);
// The badge atlas cell (row along s 0..15, column along t 0..7) of a glyph code.
void ship_emblem_cell(uint8_t code, int32_t* row, int32_t* column);

// ---- name plates ----
// One cached name texture: the nick it shows (12 units, 0-terminated), its GL texture, the
// text's width in pixels and the plate frame that last used it.
struct ShipNameSlot {
  uint16_t nick[SHIP_NICK_UNITS];
  uint32_t texture;
  int32_t width;
  uint32_t last_use;
};
extern ShipNameSlot ship_name_slots[SHIP_NAME_SLOTS];
extern uint32_t ship_name_frame;  // advanced once per frame that draws plates
// How many times a nick was rasterised (a cached nick is never rasterised again).
extern int32_t ship_name_raster_count;
// The slot of the nick's texture, rasterising and uploading it when it is not cached (an empty
// slot first, else the least recently used one).
int32_t ship_name_texture(const uint16_t* nick);
// Rasterises a nick into a luminance-alpha image of SHIP_NAME_TEX_W x SHIP_NAME_TEX_H (white
// text over a dark outline, two bytes a pixel); the text's width in pixels (at most 1024), 0
// when no font could be opened.
int32_t ship_name_raster(const uint16_t* nick, uint8_t* la);
// The plate's length along the envelope for a text width: min(width / 128 x H, the span).
float ship_name_plate_length(int32_t type, int32_t width);

// Test seams: the function that makes (or remakes, reusing texture) the GL texture of a raster
// (nullptr: OpenGL), and forgetting the cache.
void ship_name_test_set_upload(uint32_t (*upload)(uint32_t texture, const uint8_t* la));
void ship_name_test_reset();
