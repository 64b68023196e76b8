// The radio panel at the bottom right of the WORLD screen: the last radio message in a small box
// with a radio set, its signal bars and the speaker, typed out letter by letter with a click per
// letter; it fades out after the reading time, and a click on it goes to the cell it is about.
#include <cstring>

#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "race/race.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "ui/ui.h"
#include "world/world.h"
#include "worldui/advisor.h"
#include "worldui/panel_text.h"
#include "worldui/poi_dialog.h"
#include "worldui/world_panels.h"
#include "worldui/world_screen.h"

using namespace wpanel;

static const float TYPE_DELAY = 0.45f;   // the operator starts typing after this
static const float TYPE_RATE = 45.0f;    // characters a second
enum { FIRST_LINE_SHOWN_MAX = 127 };

static int32_t length_of(const char16_t* t) {
  int32_t n = 0;
  while (t && t[n]) n++;
  return n;
}

void wui_radio_show_text(const char16_t* text) {
  char16_t* end = voice_radio_text + VOICE_RADIO_TEXT_UNITS;
  voice_radio_line2[0] = 0;
  const char16_t* split = nullptr;
  for (const char16_t* p = text; p && *p; p++)
    if (p[0] == u'.' && p[1] == u' ') {
      split = p;
      break;
    }
  if (!split) {
    wstr_copy_bounded(voice_radio_text, end, text ? text : u"");
  } else {
    // The first line ends after the full stop; what follows the blank is the second line. Both
    // copies stop at their buffer's end.
    int32_t n = (int32_t)(split - text) + 1;
    if (n > VOICE_RADIO_TEXT_UNITS - 1) n = VOICE_RADIO_TEXT_UNITS - 1;
    std::memcpy(voice_radio_text, text, sizeof(char16_t) * (size_t)n);
    voice_radio_text[n] = 0;
    wstr_copy_bounded(voice_radio_line2, voice_radio_line2 + VOICE_RADIO_LINE2_UNITS, split + 2);
  }
  voice_radio_shown = voice_radio_text;
}

float wui_radio_panel_seconds() {
  int32_t l1 = length_of(voice_radio_shown), l2 = length_of(voice_radio_line2);
  return 7.0f + (float)(l1 + l2) / TYPE_RATE + width_of(25.0f, voice_radio_shown ? voice_radio_shown : u"") / 300.0f;
}

static void fill(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}

// The little radio set at the panel's left: body, grille, dial with its swaying needle, knob,
// and the antenna whose lamp blinks while the operator types.
static void radio_set(float R, float E, float t, float a, bool typing) {
  float x = R - 556.0f, y = E + 34.0f;
  fill(x, y, 72.8f, 52.0f, 0.23f, 0.25f, 0.22f, a);
  fill(x, y, 72.8f, 3.0f, 0.42f, 0.45f, 0.4f, a);
  for (int32_t i = 0; i < 5; i++) fill(x + 6.0f, y + 10.0f + 7.0f * (float)i, 28.0f, 3.0f, 0.1f, 0.11f, 0.1f, a);
  fill(x + 42.0f, y + 9.0f, 24.0f, 16.0f, 0.85f, 0.78f, 0.5f, a);
  float needle = x + 54.0f + 4.0f * math_sin(0.7f * t);
  fill(needle, y + 10.0f, 1.5f, 14.0f, 0.6f, 0.1f, 0.05f, a);
  fill(x + 48.0f, y + 32.0f, 12.0f, 12.0f, 0.12f, 0.12f, 0.12f, a);
  fill(x + 53.0f, y + 33.0f, 2.0f, 5.0f, 0.8f, 0.8f, 0.75f, a);
  fill(x + 62.0f, y - 33.8f, 2.0f, 33.8f, 0.5f, 0.52f, 0.5f, a);
  float lamp = typing ? (math_floor_int(t * 16.0f) % 2 == 0 ? 1.0f : 0.35f) : 0.25f;
  fill(x + 60.0f, y - 37.8f, 6.0f, 5.0f, 1.0f, 0.3f, 0.15f, a * lamp);
}

// A message held back behind a dialog keeps the age it had when the dialog came over it: each
// frame, until one draws it, its start moves up to the frame's time less that age, and the radio's
// next time for an unforced message moves with it, before the adviser looks at them. So the rules
// that count from a message's start (the next message no sooner than 6 s after it, an unforced one
// not before the next time, the adviser's quiet spells) count only the time it was on the screen:
// no later message takes its place unseen, and however long it waited (the player may even have
// gone from the dialog into a race or a battle) it shows the rest of its time once the dialog is
// gone. s_held_start is the start the panel gave the held message, which tells it from a message
// given meanwhile; s_held_age is below 0 while none is held.
static float s_held_age = -1.0f;
static float s_held_start = 0.0f;
static float s_held_next = 0.0f;  // the radio's next time after the held message's start

void wui_radio_panel_reset() {
  s_held_age = -1.0f;
  s_held_start = s_held_next = 0.0f;
}

// Puts the held message's start, and the radio's next time with it, its held age before now.
static void keep_held_age(float now) {
  voice_radio_last_time = s_held_start = now - s_held_age;
  voice_radio_next_time = voice_radio_last_time + s_held_next;
}

// A dialog at the bottom of the screen (the race panel, the landmark dialog or the object dialog)
// is drawn after the radio panel and so over it: it covers the panel where their rectangles share
// any ground. Their places depend on the screen's shape (they narrow between the two columns or
// move right of the centre), the landmark dialog's height on its rows and the panel's top on its
// message. The right-hand column, drawn before it, reaches down into its place under a tall cell
// panel with the alert list or the small group's box: the panel would stand over their rows and
// buttons. top: the panel's top in units; it spans x from W - 570 to W - 20 and ends at bottom.
static bool dialog_over_the_panel(float W, float top, float bottom) {
  if (wui_right_column_bottom() > top) return true;
  float box[4];
  if (!race_panel_box(W, box) && !wui_poi_dialog_box(W, box) && !wui_object_dialog_box(W, box)) return false;
  return box[0] < W - 20.0f && box[2] > W - 570.0f && box[1] < bottom && box[3] > top;
}

void wui_advisor_draw(float scale, float W, float H) {
  float now = game_time;
  // A message held in the last frame keeps its age up to this one before the adviser looks at it.
  if (s_held_age >= 0.0f && voice_radio_last_time == s_held_start) keep_held_age(now);
  wui_advisor_tick();
  if (voice_radio_last_event == -1 || !voice_radio_shown || !voice_radio_shown[0]) {
    s_held_age = -1.0f;
    return;
  }
  int32_t l1 = length_of(voice_radio_shown), l2 = length_of(voice_radio_line2);
  bool has_cell = voice_radio_values[2] != 0;
  float R = W, B = H - 104.0f;
  float h2 = 0.0f;
  if (l2 > 0) {
    ui_wrap_measure_only = 1;
    h2 = ui_text_wrapped(R - 474.0f, 0.0f, 438.0f, 17.0f, voice_radio_line2, 1.0f, 1.0f, 1.0f);
    ui_wrap_measure_only = 0;
  }
  float D = h2 + (has_cell ? 18.0f : 0.0f);
  float E = B - (D + 82.0f);
  // While such a dialog is open (or the column reaches there) the panel waits with its message,
  // neither drawn nor clicked, and its time on the screen stands still: the player reads it once
  // the dialog is closed.
  if (dialog_over_the_panel(W, E, B)) {
    if (s_held_age < 0.0f || voice_radio_last_time != s_held_start) {
      s_held_age = math_fmax(0.0f, now - voice_radio_last_time);
      s_held_next = voice_radio_next_time - voice_radio_last_time;
    }
    keep_held_age(now);
    return;
  }
  s_held_age = -1.0f;
  float l = now - voice_radio_last_time;
  float T = wui_radio_panel_seconds();
  if (l < 0.0f || l > T) {
    voice_radio_last_event = -1;
    return;
  }
  float a = math_fmin(1.0f, math_fmin(4.0f * l, 1.5f * (T - l)));

  fill(R - 570.0f, E, 550.0f, D + 82.0f, 0.05f, 0.07f, 0.08f, 0.86f * a);
  // Drawn half see-through, the panel still owns the clicks inside it.
  ui_claim_clicks((R - 570.0f) * scale, E * scale, 550.0f * scale, (D + 82.0f) * scale);
  fill(R - 570.0f, E, 5.0f, D + 82.0f, 1.0f, 0.72f, 0.3f, a);
  for (int32_t j = 0; j < 4; j++) {
    int32_t bar = ((5 * j + math_floor_int(9.0f * now)) % 7) * (1 + math_floor_int(6.0f * now) % 2) + 4;
    fill(R - 66.0f + 8.0f * (float)j, E + 24.0f - (float)bar, 5.0f, (float)bar, 0.55f, 1.0f, 0.62f, a);
  }
  int32_t typed = l < TYPE_DELAY ? 0 : math_floor_int((l - TYPE_DELAY) * TYPE_RATE);
  int32_t V = math_imin(l1 + l2, typed);
  radio_set(R, E, now, a, V < l1 + l2);
  text_at(R - 474.0f, E + 8.0f, 15.0f, voice_radio_speaker, DIM, a, 0);

  // A click for each letter typed since the last frame (blanks make no sound).
  for (int32_t k = voice_radio_reveal; k < V; k++) {
    char16_t c = k < l1 ? voice_radio_shown[k] : voice_radio_line2[k - l1];
    if (c != u' ') {
      snd_voice_start(3, 3000.0f, 3000.0f, 0.01f, 0.05f, 0.0f, 0.0f, 0.0f);
      break;
    }
  }
  if (V > voice_radio_reveal) voice_radio_reveal = V;

  char16_t first[FIRST_LINE_SHOWN_MAX + 1];
  int32_t n1 = math_imin(math_imin(V, l1), FIRST_LINE_SHOWN_MAX);
  std::memcpy(first, voice_radio_shown, sizeof(char16_t) * (size_t)n1);
  first[n1] = 0;
  float size = fit_size(voice_radio_shown, 21.0f, 14.0f, 450.0f);
  text_at(R - 474.0f, E + 34.0f, size, first, NORMAL, a, 0);
  if (V > l1 && l2 > 0) {
    char16_t second[VOICE_RADIO_LINE2_UNITS];
    int32_t n2 = math_imin(V - l1, l2);
    std::memcpy(second, voice_radio_line2, sizeof(char16_t) * (size_t)n2);
    second[n2] = 0;
    ui_text_wrapped(R - 474.0f, E + 70.0f, 438.0f, 17.0f, second, DIM[0], DIM[1], DIM[2]);
  }

  // With a cell to show, the whole panel is its button.
  bool over = has_cell ? ui_mouse_in(R - 570.0f, E, 550.0f, D + 82.0f) : ui_mouse_over(R - 570.0f, E, 550.0f, D + 82.0f);
  if (!over) return;
  if (has_cell) text_at(R - 32.0f, E + D + 60.0f, 13.0f, cat(1563), INFO, a, 2);
  if (!input_click) return;
  input_click = 0;
  if (!has_cell) return;
  int32_t x = voice_radio_values[0], y = voice_radio_values[1];
  if (voice_radio_last_event == 19) {
    wui_focus_cell(x, y);
  } else {
    wui_selected = 1;
    wui_selected_x = x;
    wui_selected_y = y;
  }
}
