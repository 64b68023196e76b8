// The hull art: name plates and card emblems bent onto the gas envelope of every airship drawn
// this frame, in the fixed-function pass after the instances, with the main pass's depth. The
// names come from a 20-slot texture cache that rasterises a nick only when it is new.
#include "world/scene/hull_art.h"

#include <cstring>

#include "app/game_state.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "scene/ship_model.h"
#include "ui/cards.h"
#include "world/sky.h"
#include "world/world.h"

// Turns the records queued in ship_emblems and ship_name_plates into textured quad strips laid
// over the hulls. Both passes share art_begin and art_end for the GL state and one set of surface
// functions, where the plate argument chooses between name plate and emblem. Names also pass
// through ship_name_texture, which finds a slot or has ship_name_raster and the uploader fill one.
// Each pass sets its record count to zero on the way out, even when it draws nothing, so the ships
// have to be queued again for the next frame.
int32_t world_emblems_on = 0;

// One row per envelope type. art_type folds types modulo 7 and row 6 has branches of its own in
// art_column and ship_emblem_angle, so rows cannot be added or moved without changing those.
const ShipEnvelopeArt SHIP_ENVELOPE_ART[7] = {
    {1.46f, 5.0f, 2.75f, 1.6f, -2.82f, 2.82f, 0.06f, 0.0f},  {1.12f, 4.6f, 2.35f, 1.25f, -2.73f, 2.73f, 0.06f, 0.0f},
    {1.16f, 5.0f, 2.75f, 1.3f, -3.0f, 3.0f, 0.06f, 1.2f},    {1.46f, 4.7f, 2.75f, 1.6f, -2.6f, 2.6f, 0.13f, 0.0f},
    {1.46f, 5.0f, 2.75f, 1.4f, -3.3f, -0.62f, 0.06f, 0.0f},  {1.34f, 5.0f, 2.75f, 1.5f, -2.9f, 2.9f, 0.06f, 0.0f},
    {1.15f, 5.4f, 2.75f, 1.25f, -3.4f, 1.9f, 0.23f, 0.0f},
};

ShipNameSlot ship_name_slots[SHIP_NAME_SLOTS];
// The clock of the cache: it advances once per name pass that has plates, and last_use is compared
// against it.
uint32_t ship_name_frame = 0;
int32_t ship_name_raster_count = 0;

namespace {

// The second modulo handles negative types, whose remainder is negative in C++: -1 becomes 6.
int32_t art_type(int32_t type) { return ((type % 7) + 7) % 7; }

// ---- the GL state of both passes ----

struct ArtState {
  GLint active_unit;
  GLint bound;
};

ArtState art_begin() {
  ArtState st = {0, 0};
  // The unit is saved before switching to unit 0, and the binding is read after, because a binding
  // belongs to the active unit.
  gfx_gl11.GetIntegerv(GL_ACTIVE_TEXTURE, &st.active_unit);
  gfx_gl.ActiveTexture(GL_TEXTURE0);
  gfx_gl11.GetIntegerv(GL_TEXTURE_BINDING_2D, &st.bound);
  gfx_gl.UseProgram(0);
  gfx_gl11.MatrixMode(GL_PROJECTION);
  // The art's points are already in world space, so the whole camera transform goes here and the
  // modelview stays identity.
  gfx_gl11.LoadMatrixf(cam_viewproj);
  gfx_gl11.MatrixMode(GL_MODELVIEW);
  gfx_gl11.LoadIdentity();
  gfx_gl11.Enable(GL_TEXTURE_2D);
  gfx_gl11.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gfx_gl11.Enable(GL_BLEND);
  // The art takes the scene's colour but leaves its alpha (the reflectivity) as it was.
  gfx_gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  gfx_gl11.DepthMask(0);
  gfx_gl11.DepthFunc(GL_LEQUAL);
  gfx_gl11.Disable(GL_CULL_FACE);  // the two sides' strips turn opposite ways
  return st;
}

// Just the binding and the active unit come from st; the other states are set to fixed values. The
// binding is restored while unit 0 is still active, since that is where it was read.
void art_end(const ArtState& st) {
  gfx_gl11.DepthFunc(GL_LESS);
  gfx_gl11.DepthMask(1);
  gfx_gl11.Disable(GL_BLEND);
  gfx_gl11.Disable(GL_TEXTURE_2D);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, (GLuint)st.bound);
  gfx_gl11.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  gfx_gl.ActiveTexture((GLenum)st.active_unit);
}

float sun_light(const Mat34* m, int32_t type, int32_t side, float z0, float size, int32_t plate) {
  Vec3 n;
  // Samples the normal at the middle of the art, so one brightness serves a whole emblem or plate.
  // A side turned away from the sun gets 0, not a negative.
  ship_hull_art_point(m, type, side, 0.5f, 0.5f, z0, size, plate, &n);
  return math_fmax(0.0f, vec3_dot(n, gfx_sun));
}

// ---- the name raster ----

uint8_t s_halo[SHIP_NAME_TEX_W * SHIP_NAME_TEX_H];
uint8_t s_text[SHIP_NAME_TEX_W * SHIP_NAME_TEX_H];
uint8_t s_raster[SHIP_NAME_TEX_W * SHIP_NAME_TEX_H * 2];
// 0 not tried, 1 open for the process's life, -1 no font (names stay blank, never tried again).
int32_t s_font_state = 0;
uint32_t (*s_upload)(uint32_t texture, const uint8_t* la) = nullptr;

bool names_font() {
  // Opened on first use; a failure is remembered too, so the attempt is made once.
  if (s_font_state == 0) s_font_state = plat_font_open_in(PLAT_FONT_NAMES, SHIP_NAME_FONT_PIXELS, 700) ? 1 : -1;
  return s_font_state > 0;
}

int32_t nick_units(const uint16_t* nick) {
  int32_t n = 0;
  while (n < SHIP_NICK_UNITS && nick[n] != 0) n++;
  return n;
}

// Draws the nick with its pen starting at (x, y) into a coverage image.
void draw_text(const uint16_t* nick, int32_t n, int32_t x, int32_t y, uint8_t* image) {
  for (int32_t k = 0; k < n; k++) {
    int32_t advance = plat_font_draw_char_in(PLAT_FONT_NAMES, nick[k], image, SHIP_NAME_TEX_W, x, y, 0, 0,
                                             SHIP_NAME_TEX_W, SHIP_NAME_TEX_H);
    // A failed or negative advance counts as 0, the same rule ship_name_raster measures with, so
    // the drawn text fits the measured width.
    x += advance > 0 ? advance : 0;
  }
}

uint32_t upload_gl(uint32_t texture, const uint8_t* la) {
  GLuint tex = texture;
  if (tex == 0) gfx_gl11.GenTextures(1, &tex);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  gfx_gl11.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gfx_gl11.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, SHIP_NAME_TEX_W, SHIP_NAME_TEX_H, 0, GL_LUMINANCE_ALPHA,
                      GL_UNSIGNED_BYTE, la);
  gfx_gl.GenerateMipmap(GL_TEXTURE_2D);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Where the driver has no anisotropic filtering the call only raises an error flag.
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, 8);
  return tex;
}

bool same_nick(const uint16_t* a, const uint16_t* b) {
  for (int32_t k = 0; k < SHIP_NICK_UNITS; k++) {
    if (a[k] != b[k]) return false;
    // Ends at the shared terminator, so units after it do not matter; a nick filling all the units
    // needs no terminator.
    if (a[k] == 0) return true;
  }
  return true;
}

}  // namespace

// ---- the envelope surface ----

float ship_emblem_angle(int32_t type) {
  // Angles run from the top of the envelope, where 0 is straight up and about 1.57 is the flank.
  // Emblems thus sit near the top outside BASE and just below the flank inside it.
  if (game_state != BASE) return 0.5f;
  return art_type(type) == 6 ? 2.12f : 1.72f;
}

float ship_hull_art_light(int32_t emblem) {
  if (emblem && game_state != WORLD) return 1.05f;
  return 1.1f - 0.55f * world_sky_night;
}

// The envelope surface in two halves that a strip of art shares: along the length (the place z
// and the surface radius there, one per column of the strip) and around the envelope (the angle's
// sine and cosine, one per row), so that a strip works each out once; a point of the grid is then
// the very point ship_hull_art_point gives.
namespace {

struct ArtColumn {
  float z, r;
};
struct ArtRow {
  float sa, ca;
};

ArtColumn art_column(int32_t t, float s, float u, float z0, float size, int32_t plate) {
  const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[t];
  // Mirrored on the port side, so that the art reads from bow to stern on both.
  float z = s * size * (0.5f - u) + z0;
  // Type 6 keeps one radius along its length; the others follow the envelope's taper at z. The
  // small lifts hold emblems clear of the surface that plates lie on.
  float r = e.d + (t == 6 ? (plate ? e.R : e.R + 0.05f) : ship_envelope_radius(e.R, e.L, z));
  if (!plate) r += 0.015f;
  return ArtColumn{z, r};
}

float art_angle(int32_t t, float v, float size, int32_t plate) {
  const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[t];
  // An arc length divided by the radius gives an angle, so art keeps its height when bent round
  // the hull. v = 0 is the upper edge, v = 1 the lower.
  return plate ? 1.012f + (v - 0.5f) * e.H / (e.d + e.R) : ship_emblem_angle(t) + (v - 0.5f) * size / (e.d + e.R);
}

ArtRow art_row(int32_t t, float v, float size, int32_t plate) {
  float a = art_angle(t, v, size, plate);
  return ArtRow{math_sin(a), math_cos(a)};
}

Vec3 art_place(const Mat34* matrix, int32_t t, float s, ArtColumn c, ArtRow w) {
  const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[t];
  return vec3_transform_point(matrix, s * e.x_c + s * c.r * w.sa, e.y_c + c.r * w.ca, c.z);
}

}  // namespace

Vec3 ship_hull_art_point(const Mat34* matrix, int32_t type, int32_t side, float u, float v, float z0, float size,
                         int32_t plate, Vec3* normal_out) {
  int32_t t = art_type(type);
  float s = side < 0 ? -1.0f : 1.0f;
  ArtColumn c = art_column(t, s, u, z0, size, plate);
  ArtRow w = art_row(t, v, size, plate);
  if (normal_out) {
    // The normal follows the angle round the hull and ignores the taper along it. It is normalised
    // because the matrix may carry a scale.
    Vec3 n = vec3_add(vec3_scale(matrix->x_axis, s * w.sa), vec3_scale(matrix->y_axis, w.ca));
    *normal_out = vec3_normalize(n);
  }
  return art_place(matrix, t, s, c, w);
}

// ---- emblems ----

void ship_emblem_layout(int32_t type, int32_t n, float* size, float* centre) {
  const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[art_type(type)];
  // At least 1, as the size divides by it. Emblems are spaced 1.08 sizes apart, and 0.9259259 is 1
  // / 1.08, so the row fits between z_min and z_max. The centre returned is that of the first
  // emblem: with three, it lies 1.08 sizes ahead of the middle, and the caller steps back from
  // there.
  int32_t m = n < 1 ? 1 : n;
  *size = math_fmin(0.56f * e.R, (e.z_max - e.z_min) * 0.9259259f / (float)m);
  *centre = (e.z_min + e.z_max) * 0.5f + (float)(m - 1) * *size * 0.54f;
}

void ship_emblem_cell(uint8_t code, int32_t* row, int32_t* column) {
  // The low six bits number the emblem from 1, with 0 treated like 1; bit 64 moves it three
  // columns on. Code 5 gives row 1, column 2, and code 69 gives row 1, column 5.
  int32_t g = code & 63;
  int32_t k = g > 0 ? g - 1 : 0;
  *row = k / 3;
  *column = k % 3 + ((code & 64) ? 4 : 1);
}

void ship_draw_hull_emblems() {
  int32_t ready = ui_card_atlas_build();
  int32_t count = math_imin(ship_emblem_count, SHIP_RECORDS_MAX);
  // Without the atlas the queued records are dropped, not kept for a later frame.
  if (count <= 0 || !ready) {
    ship_emblem_count = 0;
    return;
  }
  ArtState st = art_begin();
  gfx_gl11.BindTexture(GL_TEXTURE_2D, ui_card_atlas_texture);
  float k = ship_hull_art_light(1);
  for (int32_t e = 0; e < count; e++) {
    const ShipEmblem& rec = ship_emblems[e];
    int32_t n = 0;
    while (n < SHIP_EMBLEM_CODES && rec.codes[n] != 0) n++;
    if (n == 0) continue;
    float size, zc;
    ship_emblem_layout(rec.type, n, &size, &zc);
    for (int32_t side = -1; side <= 1; side += 2) {
      for (int32_t j = 0; j < n; j++) {
        // The order is reversed on the second side, matching the mirroring of u in art_column;
        // otherwise the pictures would be mirrored but their sequence would not.
        int32_t i = side > 0 ? j : n - 1 - j;
        float z0 = zc - 1.08f * size * (float)i;
        int32_t row, column;
        ship_emblem_cell(rec.codes[j], &row, &column);
        float b = (0.8f + 0.3f * sun_light(&rec.matrix, rec.type, side, z0, size, 0)) * k;
        gfx_gl11.Color4f(b, b, b, 1.0f);
        int32_t t = art_type(rec.type);
        float s = side < 0 ? -1.0f : 1.0f;
        // Five columns and five rows bound the four by four patches. Neighbouring strips reuse the
        // same row values, so no cracks open between them.
        ArtColumn cols[5];
        ArtRow rows[5];
        for (int32_t q = 0; q <= 4; q++) cols[q] = art_column(t, s, 0.25f * (float)q, z0, size, 0);
        for (int32_t k = 0; k <= 4; k++) rows[k] = art_row(t, 0.25f * (float)k, size, 0);
        for (int32_t strip = 0; strip < 4; strip++) {
          gfx_gl11.Begin(GL_QUAD_STRIP);
          for (int32_t q = 0; q <= 4; q++) {
            float u = 0.25f * (float)q;
            for (int32_t h = 0; h < 2; h++) {
              float v = 0.25f * (float)(strip + h);
              Vec3 p = art_place(&rec.matrix, t, s, cols[q], rows[strip + h]);
              // The atlas row runs along the texture's first coordinate, sixteen to the width, and
              // the column along the second, eight to the height.
              gfx_gl11.TexCoord2f(((float)row + u) / 16.0f, ((float)column + v) / 8.0f);
              gfx_gl11.Vertex3f(p.x, p.y, p.z);
            }
          }
          gfx_gl11.End();
        }
      }
    }
  }
  art_end(st);
  ship_emblem_count = 0;
}

// ---- name plates ----

int32_t ship_name_raster(const uint16_t* nick, uint8_t* la) {
  ship_name_raster_count++;
  std::memset(s_halo, 0, sizeof s_halo);
  std::memset(s_text, 0, sizeof s_text);
  int32_t width = 0;
  if (names_font()) {
    int32_t n = nick_units(nick);
    int32_t extent = 0;
    for (int32_t k = 0; k < n; k++) {
      // A measuring pass: with a null image and an empty clip it serves for the advance alone.
      int32_t advance = plat_font_draw_char_in(PLAT_FONT_NAMES, nick[k], nullptr, 0, 0, 0, 0, 0, 0, 0);
      extent += advance > 0 ? advance : 0;
    }
    // Eight pixels of margin on both sides leave room for the halo, which reaches 5 pixels after
    // truncation. An extent of 100 gives 116; longer names are cut at the texture's width.
    width = math_imin(SHIP_NAME_TEX_W, extent + 16);
    int32_t top = (SHIP_NAME_TEX_H - plat_font_height_in(PLAT_FONT_NAMES)) / 2;
    // The halo: the text sixteen times around a circle of 5.5 pixels; its coverage is the alpha.
    for (int32_t k = 0; k < 16; k++) {
      float a = (float)k * MATH_PI / 8.0f;
      draw_text(nick, n, 8 + math_trunc_int(5.5f * math_cos(a)), top + math_trunc_int(5.5f * math_sin(a)), s_halo);
    }
    draw_text(nick, n, 8, top, s_text);
  }
  for (int32_t p = 0; p < SHIP_NAME_TEX_W * SHIP_NAME_TEX_H; p++) {
    // Brightness holds the text alone, so the halo comes out black. Alpha takes the larger
    // coverage, which keeps the letters solid over it.
    la[2 * p] = s_text[p];
    la[2 * p + 1] = s_text[p] > s_halo[p] ? s_text[p] : s_halo[p];
  }
  return width;
}

int32_t ship_name_texture(const uint16_t* nick) {
  for (int32_t i = 0; i < SHIP_NAME_SLOTS; i++) {
    ShipNameSlot& s = ship_name_slots[i];
    if (s.texture != 0 && same_nick(s.nick, nick)) {
      s.last_use = ship_name_frame;
      return i;
    }
  }
  int32_t pick = -1;
  for (int32_t i = 0; i < SHIP_NAME_SLOTS && pick < 0; i++) {
    if (ship_name_slots[i].texture == 0) pick = i;
  }
  if (pick < 0) {
    pick = 0;
    for (int32_t i = 1; i < SHIP_NAME_SLOTS; i++) {
      // With no empty slot the least recently used one goes, the lowest index on a tie. Reuse
      // within a frame is harmless because ship_draw_hull_names draws with a slot before asking
      // for the next.
      if (ship_name_slots[i].last_use < ship_name_slots[pick].last_use) pick = i;
    }
  }
  ShipNameSlot& s = ship_name_slots[pick];
  s.width = ship_name_raster(nick, s_raster);
  // Passing the old texture name lets the uploader refill that object instead of making another.
  s.texture = (s_upload ? s_upload : upload_gl)(s.texture, s_raster);
  int32_t n = nick_units(nick);
  for (int32_t k = 0; k < SHIP_NICK_UNITS; k++) s.nick[k] = k < n ? nick[k] : 0;
  s.last_use = ship_name_frame;
  return pick;
}

float ship_name_plate_length(int32_t type, int32_t width) {
  const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[art_type(type)];
  // A long name is squeezed to the room on the hull, not cut, because the texture span does not
  // depend on this length.
  return math_fmin((float)width / 128.0f * e.H, e.z_max - e.z_min);
}

void ship_draw_hull_names() {
  int32_t count = math_imin(ship_name_plate_count, SHIP_RECORDS_MAX);
  if (count <= 0) {
    ship_name_plate_count = 0;
    return;
  }
  // Advanced before the lookups, so slots used in this pass rank as newer than those of earlier
  // passes.
  ship_name_frame++;
  ArtState st = art_begin();
  float k = ship_hull_art_light(0);
  for (int32_t p = 0; p < count; p++) {
    const ShipNamePlate& rec = ship_name_plates[p];
    int32_t slot = ship_name_texture(rec.nick);
    const ShipNameSlot& s = ship_name_slots[slot];
    // Width 0 means that no font was available, so there is nothing to show.
    if (s.texture == 0 || s.width <= 0) continue;
    gfx_gl11.BindTexture(GL_TEXTURE_2D, s.texture);
    const ShipEnvelopeArt& e = SHIP_ENVELOPE_ART[art_type(rec.type)];
    float W = ship_name_plate_length(rec.type, s.width);
    float z0 = (e.z_min + e.z_max) * 0.5f;
    float span = (float)s.width / (float)SHIP_NAME_TEX_W;
    for (int32_t side = -1; side <= 1; side += 2) {
      float b = (0.78f + 0.3f * sun_light(&rec.matrix, rec.type, side, z0, W, 1)) * k;
      // Squaring darkens the middle tones and leaves 0 and 1 alone: 0.5 becomes 0.25.
      gfx_gl11.Color4f(rec.colour[0] * rec.colour[0] * b, rec.colour[1] * rec.colour[1] * b,
                       rec.colour[2] * rec.colour[2] * b, 1.0f);
      int32_t t = art_type(rec.type);
      float s = side < 0 ? -1.0f : 1.0f;
      ArtColumn cols[21];
      ArtRow rows[7];
      for (int32_t q = 0; q <= 20; q++) cols[q] = art_column(t, s, 0.05f * (float)q, z0, W, 1);
      for (int32_t k = 0; k <= 6; k++) rows[k] = art_row(t, (float)k / 6.0f, W, 1);
      for (int32_t strip = 0; strip < 6; strip++) {
        gfx_gl11.Begin(GL_QUAD_STRIP);
        for (int32_t q = 0; q <= 20; q++) {
          float u = 0.05f * (float)q;
          for (int32_t h = 0; h < 2; h++) {
            float v = (float)(strip + h) / 6.0f;
            Vec3 pt = art_place(&rec.matrix, t, s, cols[q], rows[strip + h]);
            gfx_gl11.TexCoord2f(u * span, v);
            gfx_gl11.Vertex3f(pt.x, pt.y, pt.z);
          }
        }
        gfx_gl11.End();
      }
    }
  }
  art_end(st);
  ship_name_plate_count = 0;
}

// Replaces the GL upload for tests; a null pointer brings upload_gl back.
void ship_name_test_set_upload(uint32_t (*upload)(uint32_t texture, const uint8_t* la)) { s_upload = upload; }

// Empties the slots and restarts the clock and the raster count; the font state and the upload
// hook stay as they are.
void ship_name_test_reset() {
  for (ShipNameSlot& s : ship_name_slots) s = ShipNameSlot{};
  ship_name_frame = 0;
  ship_name_raster_count = 0;
}
