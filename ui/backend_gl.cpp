// The interface's drawing on fixed-function OpenGL: the frame has set a pixel orthographic
// projection with alpha blending, so every primitive is one immediate-mode quad, glyphs
// modulated by the alpha atlas.
#include "render/gl_api.h"
#include "ui/backend.h"
#include "ui/ui.h"

// Implements the UiBackend table with immediate-mode calls. Rectangles and polygons are each a
// complete Begin/End pair, while text is spread over several calls: text_begin opens a quad batch,
// text_colour and glyph feed it, and text_end closes it, so no shape may be drawn in between. The
// texturing switch and current colour are GL state that nobody restores, so each shape turns
// texturing off and sets its own colour.
static_assert(sizeof(GLuint) == sizeof(uint32_t), "a texture name fits ui_font_texture");

static void gl_rect(float x, float y, float w, float h, float r, float g, float b, float a) {
  gfx_gl11.Disable(GL_TEXTURE_2D);
  gfx_gl11.Color4f(r, g, b, a);
  gfx_gl11.Begin(GL_QUADS);
  gfx_gl11.Vertex2f(x, y);
  gfx_gl11.Vertex2f(x + w, y);
  gfx_gl11.Vertex2f(x + w, y + h);
  gfx_gl11.Vertex2f(x, y + h);
  gfx_gl11.End();
}

// The bind must precede Begin, since GL rejects it inside a batch. No colour is set here: glyphs
// take the last one given until text_colour is called.
static void gl_text_begin() {
  gfx_gl11.Enable(GL_TEXTURE_2D);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, ui_font_texture);
  gfx_gl11.Begin(GL_QUADS);
}

static void gl_text_colour(float r, float g, float b, float a) { gfx_gl11.Color4f(r, g, b, a); }

// GL latches the current texture coordinate at each Vertex2f, so each TexCoord2f comes first.
static void gl_glyph(float x, float y, float side, float u0, float v0, float u1, float v1) {
  gfx_gl11.TexCoord2f(u0, v0);
  gfx_gl11.Vertex2f(x, y);
  gfx_gl11.TexCoord2f(u1, v0);
  gfx_gl11.Vertex2f(x + side, y);
  gfx_gl11.TexCoord2f(u1, v1);
  gfx_gl11.Vertex2f(x + side, y + side);
  gfx_gl11.TexCoord2f(u0, v1);
  gfx_gl11.Vertex2f(x, y + side);
}

static void gl_text_end() { gfx_gl11.End(); }

static uint32_t gl_atlas_upload(const uint8_t* pixels) {
  GLuint tex = 0;
  gfx_gl11.GenTextures(1, &tex);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  gfx_gl11.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // An alpha texture carries no colour: the glyph's comes from Color4f, with coverage scaling its
  // alpha.
  gfx_gl11.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, UI_ATLAS_SIZE, UI_ATLAS_SIZE, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
  // Text is drawn from 10 to 60 pixels high: mipmaps keep the small sizes smooth.
  gfx_gl.GenerateMipmap(GL_TEXTURE_2D);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return tex;
}

static void gl_polygon(const float* xy, int32_t n, int32_t filled, float r, float g, float b, float a) {
  enum : GLenum { MODE_LINE_LOOP = 0x0002, MODE_TRIANGLE_FAN = 0x0006 };
  gfx_gl11.Disable(GL_TEXTURE_2D);
  gfx_gl11.Color4f(r, g, b, a);
  // The fan joins every triangle to point 0, so a filled outline must be wholly visible from
  // there, as a convex one is.
  gfx_gl11.Begin(filled ? MODE_TRIANGLE_FAN : MODE_LINE_LOOP);
  for (int32_t i = 0; i < n; i++) gfx_gl11.Vertex2f(xy[2 * i], xy[2 * i + 1]);
  gfx_gl11.End();
}

static void gl_polygon_shaded(const float* xy, const float* rgba, int32_t n) {
  enum : GLenum { MODE_TRIANGLE_FAN = 0x0006 };
  gfx_gl11.Disable(GL_TEXTURE_2D);
  gfx_gl11.Begin(MODE_TRIANGLE_FAN);
  for (int32_t i = 0; i < n; i++) {
    // Colour precedes its vertex; point 2 reads rgba[8..11] and xy[4..5].
    gfx_gl11.Color4f(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
    gfx_gl11.Vertex2f(xy[2 * i], xy[2 * i + 1]);
  }
  gfx_gl11.End();
}

// Entries are matched by position: text_begin and text_end share a signature, so swapping them
// would still compile.
const UiBackend ui_backend_gl = {gl_rect,     gl_text_begin,   gl_text_colour, gl_glyph,
                                 gl_text_end, gl_atlas_upload, gl_polygon,     gl_polygon_shaded};
const UiBackend* ui_backend = &ui_backend_gl;
