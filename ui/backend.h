// The 2D backend under the interface kit: untextured rectangles and batches of textured glyph
// quads from the atlas, in window pixels. The game draws through the fixed-function OpenGL
// one; tests swap in a recording one to check layouts without a GL context.
#pragma once
#include <cstdint>

struct UiBackend {
  // One filled rectangle: texturing off, the colour, one quad.
  void (*rect)(float x, float y, float w, float h, float r, float g, float b, float a);
  // Texturing on with the atlas bound; one quad batch begins.
  void (*text_begin)();
  // The colour of the glyphs that follow in the batch.
  void (*text_colour)(float r, float g, float b, float a);
  // One glyph: a side x side square with its top-left at (x, y), showing the atlas from
  // (u0, v0) to (u1, v1).
  void (*glyph)(float x, float y, float side, float u0, float v0, float u1, float v1);
  void (*text_end)();
  // Makes the atlas texture from the 1024 x 1024 coverage bytes; its name (0 on failure).
  uint32_t (*atlas_upload)(const uint8_t* pixels);
  // A closed outline (filled 0: a line loop) or a filled fan (filled 1) through n points,
  // xy holding x0, y0, x1, y1 ...; texturing off, the colour. May be null (nothing drawn).
  void (*polygon)(const float* xy, int32_t n, int32_t filled, float r, float g, float b, float a);
  // A filled fan through n points whose colours blend between them, rgba holding r, g, b, a for
  // each point; texturing off. May be null (nothing drawn).
  void (*polygon_shaded)(const float* xy, const float* rgba, int32_t n);
};

// The fixed-function OpenGL backend (immediate-mode quads, an alpha texture with mipmaps).
extern const UiBackend ui_backend_gl;
// The backend in use: &ui_backend_gl unless a test put its own.
extern const UiBackend* ui_backend;
