// The film overlay, drawn by the interface frame instead of the world screen while a film runs:
// letterbox bars, the night tint, flashes and fades, the title card, the scene title, the typed
// subtitle of the spoken line and the skip hint. A click anywhere ends the film.
#include "world/film/film.h"

#include "app/app_main.h"
#include "app/input.h"
#include "data/datafile.h"
#include "ui/ui.h"

enum {
  FILM_SUBTITLE_LINE_MAX = 128,  // units one subtitle line holds
  FILM_SUBTITLE_TEXT_MAX = 255,  // units of a whole line's text that are looked at
  FILM_TEXT_SKIP = 21000,        // "skip" hint in the language block
};

static float s(float a, float b, float x) { return math_smoothstep(a, b, x); }

static int32_t text_length(const char16_t* text) {
  int32_t n = 0;
  while (text[n] && n < FILM_SUBTITLE_TEXT_MAX) n++;
  return n;
}

// Copies at most count units of text (and at most one line's worth) into out, zero-terminated.
static void copy_units(char16_t* out, const char16_t* text, int32_t count) {
  if (count > FILM_SUBTITLE_LINE_MAX) count = FILM_SUBTITLE_LINE_MAX;
  int32_t i = 0;
  for (; i < count && text[i]; i++) out[i] = text[i];
  out[i] = 0;
}

void film_subtitle_layout(const char16_t* text, float w, float u, FilmSubtitleLayout* out) {
  int32_t length = text_length(text);
  out->length = length;
  out->split = -1;
  char16_t line[FILM_SUBTITLE_LINE_MAX + 1];
  if (ui_text_width(28.0f * u, text) > 0.84f * w) {
    // Break at the blank nearest the middle; without a blank the text stays one line.
    int32_t best = -1;
    for (int32_t j = 1; j <= length - 2; j++) {
      if (text[j] != u' ') continue;
      int32_t off = 2 * j - length < 0 ? length - 2 * j : 2 * j - length;
      int32_t was = best < 0 ? 0 : (2 * best - length < 0 ? length - 2 * best : 2 * best - length);
      if (best < 0 || off < was) best = j;
    }
    out->split = best;
  }
  float size = 28.0f;
  int32_t lines = out->split < 0 ? 1 : 2;
  for (int32_t k = 0; k < lines; k++) {
    if (out->split < 0) copy_units(line, text, length);
    else if (k == 0) copy_units(line, text, out->split);
    else copy_units(line, text + out->split + 1, length - out->split - 1);
    // The size shrinks while the line is too wide, and carries over to the second line.
    while (size > 16.0f && ui_text_width(size * u, line) > w - 100.0f * u) size -= 1.0f;
    out->size[k] = size;
  }
  if (lines == 1) out->size[1] = size;
}

void film_draw_subtitle(const char16_t* text, float alpha, float bar) {
  float W = (float)screen_w, H = (float)screen_h, u = ui_scale;
  FilmSubtitleLayout layout;
  film_subtitle_layout(text, W, u, &layout);
  // Typed at 55 characters a second, the first 0.3 s after the line begins.
  int32_t shown = math_trunc_int((film_line_clock - 0.3f) * 55.0f);
  char16_t line[FILM_SUBTITLE_LINE_MAX + 1];
  int32_t lines = layout.split < 0 ? 1 : 2;
  for (int32_t k = 0; k < lines; k++) {
    int32_t start = k == 0 ? 0 : layout.split + 1;
    int32_t end = lines == 1 ? layout.length : (k == 0 ? layout.split : layout.length);
    int32_t visible = k == 0 ? shown : shown - (layout.split + 1);
    if (visible > end - start) visible = end - start;
    if (visible <= 0) continue;
    copy_units(line, text + start, visible);
    float size = layout.size[k];
    float factor = lines == 1 ? 0.62f : (k == 0 ? 1.18f : 0.02f);
    float y = H - bar * 0.5f - factor * size * u;
    ui_text(W * 0.5f + 2.0f * u, y + 2.0f * u, size * u, line, 0.0f, 0.0f, 0.0f, 0.8f * alpha, 1);
    ui_text(W * 0.5f, y, size * u, line, 1.0f, 0.96f, 0.88f, alpha, 1);
  }
}

void film_draw_overlay() {
  if (!film_running) return;
  float W = (float)screen_w, H = (float)screen_h, u = ui_scale;
  float T = film_time, D = film_duration(film_index), t = film_shot_time;
  const FilmShot* shot = &film_shots[film_shot];
  float d = (float)shot->duration * 0.1f;
  bool first = film_shot == film_first_shot[film_index];

  // 1. The letterbox opens over 0.7 s and closes over the last half second.
  float r = (1.0f - s(D - 0.5f, D, T)) * s(0.0f, 0.7f, T);
  float h = 0.12f * H * r;
  // 2. Night tint.
  if (shot->scene == 10) ui_fill_rect(0.0f, 0.0f, W, H, 0.02f, 0.03f, 0.08f, 0.38f);
  // 3. Flash.
  if (film_flash > 0.0f) ui_fill_rect(0.0f, 0.0f, W, H, 1.0f, 0.97f, 0.9f, math_fmin(1.0f, film_flash));
  // 4. Fades: in from black, out at the end, and through black where the time of day changes.
  float c = 0.0f;
  if (!first && shot->day != film_shots[film_shot - 1].day) c = 1.0f - s(0.0f, 0.3f, t);
  float black = s(D - 0.45f, D, T) + (1.0f - s(0.0f, 0.9f, T)) + c;
  if (black > 0.0f) ui_fill_rect(0.0f, 0.0f, W, H, 0.0f, 0.0f, 0.0f, math_fmin(1.0f, black));
  // 5. Bars.
  ui_fill_rect(0.0f, 0.0f, W, h, 0.0f, 0.0f, 0.0f, 1.0f);
  ui_fill_rect(0.0f, H - h, W, h, 0.0f, 0.0f, 0.0f, 1.0f);
  // 6. Title card in the film's first shot.
  const char16_t* title = film_text(27 + film_index);
  const char16_t* subtitle = film_text(34 + film_index);
  if (first && *title) {
    float e = (1.0f - s(d - 1.2f, d - 0.4f, t)) * s(0.4f, 1.1f, t);
    ui_text(90.0f * u, 0.3f * H, 26.0f * u, title, 1.0f, 0.78f, 0.4f, e, 0);
    ui_text(88.0f * u, 0.3f * H + 34.0f * u, 64.0f * u, subtitle, 1.0f, 1.0f, 1.0f, e, 0);
    ui_fill_rect(90.0f * u, 0.3f * H + 112.0f * u, 220.0f * u * e, 3.0f * u, 1.0f, 0.7f, 0.3f, e);
  }
  // 7. Scene title.
  if (shot->scene == 11) {
    float a = s(0.6f, 1.8f, t);
    ui_text(W * 0.5f + 3.0f * u, 0.3f * H + 3.0f * u, 96.0f * u, subtitle, 0.0f, 0.0f, 0.0f, 0.7f * a, 1);
    ui_text(W * 0.5f, 0.3f * H, 96.0f * u, subtitle, 1.0f, 0.97f, 0.9f, a, 1);
    float bw = ui_text_width(96.0f * u, subtitle) * a;
    ui_fill_rect(W * 0.5f - bw * 0.5f, 0.3f * H + 112.0f * u, bw, 3.0f * u, 1.0f, 0.7f, 0.3f, a);
  }
  // 8. The spoken line, fading out in its last 0.3 s.
  if (shot->line) film_draw_subtitle(film_text(shot->line), s(0.0f, 0.3f, film_line_time_left()), h);
  // 9. Skip hint.
  ui_text(W - 40.0f * u, 0.06f * H * r - 11.0f * u, 17.0f * u, data_text + FILM_TEXT_SKIP, 0.62f, 0.66f, 0.7f, r,
          2);
  // 10. A click anywhere ends the film.
  if (input_click) {
    input_click = 0;
    film_stop();
  }
}
