// The interface font: a substitute for "Bahnschrift" semibold found through fontconfig and
// rasterised with FreeType into the caller's byte image, with the cell placement and whole-pixel
// advances the glyph atlas expects of the Windows text calls.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>

#include "platform/plat.h"

namespace {

struct FontCandidate {
  const char* family;
  int32_t min_weight;  // fontconfig weight the match must reach
  const char* package;
};

// In order of preference. Both have Latin and Cyrillic; DejaVu also has the arrows and signs
// Roboto lacks, so it serves as the second face for those.
const FontCandidate k_candidates[2] = {
    {"Roboto Condensed", FC_WEIGHT_MEDIUM, "fonts-roboto-unhinted"},
    {"DejaVu Sans Condensed", FC_WEIGHT_BOLD, "fonts-dejavu-extra"},
};

// One open font: its own FreeType library, so that two fonts never share state.
struct OpenFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;      // the chosen substitute
  FT_Face fallback = nullptr;  // DejaVu for characters the substitute lacks, or none
  int32_t ascent = 0;
  int32_t height = 0;          // ascent + descent: the text height of a line
};
OpenFont s_fonts[PLAT_FONTS];
char s_description[PLAT_PATH_MAX + 128] = "no interface font opened";

OpenFont* font_at(int32_t font) { return font >= 0 && font < PLAT_FONTS ? &s_fonts[font] : nullptr; }

bool family_matches(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; i++) {
    if (FcStrCmpIgnoreCase(name, (const FcChar8*)family) == 0) return true;
  }
  return false;
}

// The ascent the Windows text calls place the baseline by: the face's Windows ascent when it
// has one, else its typographic ascender, at the face's current size.
int32_t face_ascent(FT_Face face) {
  const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
  if (os2 && os2->version != 0xFFFFu && os2->usWinAscent > 0 && face->units_per_EM > 0) {
    int64_t num = (int64_t)os2->usWinAscent * face->size->metrics.y_ppem;
    return (int32_t)((num + face->units_per_EM / 2) / face->units_per_EM);
  }
  return (int32_t)((face->size->metrics.ascender + 32) >> 6);
}

// The line height the Windows text calls report (ascent + descent), from the same tables.
int32_t face_height(FT_Face face) {
  const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
  if (os2 && os2->version != 0xFFFFu && os2->usWinAscent > 0 && face->units_per_EM > 0) {
    int64_t num = ((int64_t)os2->usWinAscent + os2->usWinDescent) * face->size->metrics.y_ppem;
    return (int32_t)((num + face->units_per_EM / 2) / face->units_per_EM);
  }
  return (int32_t)((face->size->metrics.ascender - face->size->metrics.descender + 32) >> 6);
}

// Looks the candidate up; on success opens its face at the size and describes it in desc.
FT_Face open_candidate(FT_Library library, FcConfig* config, const FontCandidate& c, int32_t pixel_height,
                       int32_t weight, char* desc, size_t desc_cap) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  int fc_weight = FcWeightFromOpenType(weight);
  if (fc_weight < c.min_weight) fc_weight = c.min_weight;
  FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)c.family);
  FcPatternAddInteger(pattern, FC_WEIGHT, fc_weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return nullptr;
  FT_Face face = nullptr;
  // fontconfig always answers with its nearest font; only the family itself at a heavy
  // enough upright weight will do.
  FcChar8* file = nullptr;
  FcChar8* style = nullptr;
  int got_weight = 0, got_slant = 0, index = 0;
  if (family_matches(font, c.family) && FcPatternGetInteger(font, FC_WEIGHT, 0, &got_weight) == FcResultMatch &&
      got_weight >= c.min_weight && (FcPatternGetInteger(font, FC_SLANT, 0, &got_slant) != FcResultMatch ||
                                     got_slant == FC_SLANT_ROMAN) &&
      FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    if (FcPatternGetString(font, FC_STYLE, 0, &style) != FcResultMatch) style = nullptr;
    if (FT_New_Face(library, (const char*)file, index, &face) != 0) {
      face = nullptr;
    } else if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixel_height) != 0) {
      FT_Done_Face(face);
      face = nullptr;
    } else {
      snprintf(desc, desc_cap, "%s %s (%s)", c.family, style ? (const char*)style : "", (const char*)file);
    }
  }
  FcPatternDestroy(font);
  return face;
}

}  // namespace

bool plat_font_open_in(int32_t font, int32_t pixel_height, int32_t weight) {
  OpenFont* f = font_at(font);
  if (!f) {
    snprintf(s_description, sizeof s_description, "interface font: no font slot %d", font);
    return false;
  }
  plat_font_close_in(font);
  if (pixel_height < 1 || pixel_height > 512) {
    snprintf(s_description, sizeof s_description, "interface font: bad character height %d", pixel_height);
    return false;
  }
  if (FT_Init_FreeType(&f->library) != 0) {
    f->library = nullptr;
    snprintf(s_description, sizeof s_description, "interface font: FreeType could not start");
    return false;
  }
  // A configuration of our own, read now: the environment (FONTCONFIG_FILE) of this moment
  // holds, and nothing stays loaded after the atlas is built.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    snprintf(s_description, sizeof s_description, "interface font: fontconfig could not load its configuration");
    plat_font_close_in(font);
    return false;
  }
  char desc[sizeof s_description];
  char unused[sizeof s_description];
  f->face = open_candidate(f->library, config, k_candidates[0], pixel_height, weight, desc, sizeof desc);
  if (f->face) {
    f->fallback = open_candidate(f->library, config, k_candidates[1], pixel_height, weight, unused, sizeof unused);
  } else {
    f->face = open_candidate(f->library, config, k_candidates[1], pixel_height, weight, desc, sizeof desc);
  }
  FcConfigDestroy(config);
  if (!f->face) {
    snprintf(s_description, sizeof s_description,
             "interface font: neither %s (package %s) nor %s Bold (package %s) was found through fontconfig",
             k_candidates[0].family, k_candidates[0].package, k_candidates[1].family, k_candidates[1].package);
    plat_font_close_in(font);
    return false;
  }
  f->ascent = face_ascent(f->face);
  f->height = face_height(f->face);
  snprintf(s_description, sizeof s_description, "%s", desc);
  return true;
}

bool plat_font_open(int32_t pixel_height, int32_t weight) {
  return plat_font_open_in(PLAT_FONT_INTERFACE, pixel_height, weight);
}

const char* plat_font_description() { return s_description; }

int32_t plat_font_ascent_in(int32_t font) {
  OpenFont* f = font_at(font);
  return f && f->face ? f->ascent : 0;
}

int32_t plat_font_ascent() { return plat_font_ascent_in(PLAT_FONT_INTERFACE); }

int32_t plat_font_height_in(int32_t font) {
  OpenFont* f = font_at(font);
  return f && f->face ? f->height : 0;
}

int32_t plat_font_draw_char_in(int32_t font, uint32_t ch, uint8_t* image, int32_t stride, int32_t x, int32_t y,
                               int32_t clip_x0, int32_t clip_y0, int32_t clip_x1, int32_t clip_y1) {
  OpenFont* f = font_at(font);
  if (!f || !f->face) return -1;
  FT_Face face = f->face;
  FT_UInt glyph = FT_Get_Char_Index(f->face, ch);
  if (glyph == 0 && f->fallback) {
    FT_UInt other = FT_Get_Char_Index(f->fallback, ch);
    if (other != 0) {
      face = f->fallback;
      glyph = other;  // drawn on the first face's baseline
    }
  }
  // Light hinting keeps the outlines' shapes and only snaps them vertically; the advance is
  // the outline's own, rounded to whole pixels as the Windows text extent is.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return 0;
  FT_GlyphSlot slot = face->glyph;
  int32_t advance = (int32_t)((slot->linearHoriAdvance + 0x8000) >> 16);
  // A character neither face has keeps the missing-glyph advance but draws blank, not a box.
  if (glyph == 0 || !image) return advance;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return advance;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer || bm.pitch < 0) return advance;
  int32_t left = x + slot->bitmap_left;
  int32_t top = y + f->ascent - slot->bitmap_top;
  for (int32_t row = 0; row < (int32_t)bm.rows; row++) {
    int32_t py = top + row;
    if (py < clip_y0 || py >= clip_y1) continue;
    const uint8_t* src = bm.buffer + (ptrdiff_t)row * bm.pitch;
    uint8_t* dst = image + (ptrdiff_t)py * stride;
    for (int32_t col = 0; col < (int32_t)bm.width; col++) {
      int32_t px = left + col;
      if (px < clip_x0 || px >= clip_x1) continue;
      if (src[col] > dst[px]) dst[px] = src[col];
    }
  }
  return advance;
}

int32_t plat_font_draw_char(uint32_t ch, uint8_t* image, int32_t stride, int32_t x, int32_t y, int32_t clip_x0,
                            int32_t clip_y0, int32_t clip_x1, int32_t clip_y1) {
  return plat_font_draw_char_in(PLAT_FONT_INTERFACE, ch, image, stride, x, y, clip_x0, clip_y0, clip_x1, clip_y1);
}

void plat_font_close_in(int32_t font) {
  OpenFont* f = font_at(font);
  if (!f) return;
  if (f->fallback) FT_Done_Face(f->fallback);
  if (f->face) FT_Done_Face(f->face);
  if (f->library) FT_Done_FreeType(f->library);
  *f = OpenFont{};
}

void plat_font_close() { plat_font_close_in(PLAT_FONT_INTERFACE); }
