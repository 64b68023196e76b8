// The main menu's settings panel, the language switch and a few small interface helpers.
#include <cmath>

#include "app/app_main.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "core/plural.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "scene/effects.h"
#include "sound/sound.h"
#include "ui/backend.h"
#include "ui/screens.h"
#include "ui/ui.h"

int32_t ui_settings_open = 0;

constexpr float SET_PANEL_W = 932;
constexpr float SET_PANEL_H = 396;
constexpr float SET_BUTTON_W = 430;
constexpr float SET_BUTTON_H = 56;
constexpr float SET_COLUMN_STEP = 454;
constexpr float SET_ROW_STEP = 70;

// Built-in text numbers of the labels: each toggle's "on" text, its "off" text follows it.
enum {
  TXT_SETTINGS = 8,
  TXT_BACK = 23,
  TXT_GRAPHICS_HIGH = 24,
  TXT_RAIN_ON = 26,
  TXT_FLASHES_OFF = 28,
  TXT_CRIT_FILM_OFF = 30,
  TXT_VOICE_OFF = 32,
  TXT_LOG_FOLDER = 34,
};

UiWindow ui_settings_window = {"settings", [] { return ui_settings_open != 0; }, [] { ui_settings_open = 0; },
                               nullptr, nullptr, 0, 0};

void ui_settings_panel() {
  ui_window_drawn(&ui_settings_window);
  float s = ui_scale;
  float L = ((float)screen_w / s - SET_PANEL_W) / 2;
  float T = ((float)screen_h / s - SET_PANEL_H) / 2;
  ui_panel(L * s, T * s, SET_PANEL_W * s, SET_PANEL_H * s, 1.0f);
  ui_text((float)screen_w / 2, (T + 24) * s, 40 * s, app_builtin_text(TXT_SETTINGS), 1, 1, 1, 1, 1);

  const char16_t* labels[6] = {
      app_builtin_text(cfg_graphics_high ? TXT_GRAPHICS_HIGH : TXT_GRAPHICS_HIGH + 1),
      app_builtin_text(cfg_rain ? TXT_RAIN_ON : TXT_RAIN_ON + 1),
      app_builtin_text(fx_shot_flashes_off ? TXT_FLASHES_OFF : TXT_FLASHES_OFF + 1),
      app_builtin_text(cfg_no_crit_film ? TXT_CRIT_FILM_OFF : TXT_CRIT_FILM_OFF + 1),
      app_builtin_text(cfg_no_voice ? TXT_VOICE_OFF : TXT_VOICE_OFF + 1),
      app_builtin_text(TXT_LOG_FOLDER),
  };
  for (int32_t i = 0; i < 6; i++) {
    float x = L + 24 + (float)(i % 2) * SET_COLUMN_STEP, y = T + 96 + (float)(i / 2) * SET_ROW_STEP;
    // Each toggle is known by its place in the panel, not by its label, which turns with the
    // setting: a second click on it after the first is the same button's.
    if (!ui_field(x, y, SET_BUTTON_W, SET_BUTTON_H, labels[i], (uint32_t)i + 1, 1, 20)) continue;
    switch (i) {
      case 0:
        cfg_graphics_high = !cfg_graphics_high;
        gfx_reset_frames = 2;
        break;
      case 1:
        cfg_rain = !cfg_rain;
        break;
      case 2:
        fx_shot_flashes_off = !fx_shot_flashes_off;
        break;
      case 3:
        cfg_no_crit_film = !cfg_no_crit_film;
        battle_crit_film = 0;
        break;
      case 4:
        cfg_no_voice = !cfg_no_voice;
        voice_bank_start();
        break;
      default:
        ui_open_log_folder();
        break;
    }
    if (i < 5) cfg_save();
  }
  if (ui_button(L + 251, T + 320, SET_BUTTON_W, SET_BUTTON_H, app_builtin_text(TXT_BACK), 1, 24))
    ui_settings_open = 0;
  input_click = 0;
}

void ui_open_log_folder() {
  const char* folder = log_folder();  // sets the paths up when they are not yet
  if (!folder[0]) return;
  // The folder shows the log file even before the first line is written.
  plat_append_file(log_file_path(), "", 0);
  plat_open_folder(folder);
}

int32_t ui_language_button(float x, float y, UiSite site) {
  float s = ui_scale;
  int32_t clicked = ui_button(x, y, 150, 44, u"RU / EN", 1, 20, site);
  float size = 20 * s;
  float full = ui_text_width(size, u"RU / EN");
  float left = (x + 75) * s - full / 2;
  float width, start;
  if (cfg_language == UI_LANGUAGE_EN) {
    width = ui_text_width(size, u"EN");
    start = left + full - width;
  } else {
    width = ui_text_width(size, u"RU");
    start = left;
  }
  ui_fill_rect(start, (y + 34) * s, width, 3 * s, 1.0f, 0.6f, 0.2f, 1.0f);
  if (!clicked) return 0;
  ui_set_language(1 - cfg_language);
  return 1;
}

void ui_set_language(int32_t lang) {
  if ((lang != UI_LANGUAGE_RU && lang != UI_LANGUAGE_EN) || lang == cfg_language) return;
  // While online the server's catalogue must follow, and the server says whether it can.
  if (net_state == NET_ONLINE && catalog_ready && !(catalog_flags & CATALOG_FLAG_LANGUAGE_ONLINE)) return;
  int32_t previous = cfg_language;
  cfg_language = lang;
  cfg_swap_texts();
  net_status_text_language_changed(previous);
  data_apply_language();
  voice_language_changed();
  cfg_save();
  log_printf("LANG %d", lang);
  if (net_state == NET_ONLINE && catalog_ready) {
    catalog_rerequest = 1;
    uint8_t msg[4];
    net_send(msg, msg_byte(msg, MSG_SET_LANGUAGE, lang));
  }
}

void ui_world_tool_rect(float* x, float* y, float* size) {
  float s = ui_scale;
  *x = (float)screen_w - 528 * s;
  *y = 20 * s;
  *size = 56 * s;
}

int32_t ui_world_tool_hit(int32_t px, int32_t py) {
  float x, y, side;
  ui_world_tool_rect(&x, &y, &side);
  float mx = (float)px, my = (float)py;
  return x <= mx && mx < x + side && y <= my && my < y + side;
}

const char16_t* ui_amount_kind_text(int32_t kind, int32_t hundredths) {
  // Amounts are shown to tenths ("1.5"): the form follows the amount as shown.
  int64_t tenths = hundredths / 10;
  static const int32_t k_catalog[5] = {1169, 1170, 1171, 1172, 1391};
  if (kind >= 0 && kind < 5) return catalog_tenths_unit(k_catalog[kind], tenths);
  if (kind == 6) return catalog_tenths_unit(2220, tenths);
  if (kind != 5) return data_text + 28132;
  // Kind 5 has its three forms in the language block itself.
  static const int32_t k_pieces[PLURAL_FORMS] = {28107, 28115, 28123};
  return data_text + k_pieces[plural_form_tenths(cfg_language, tenths)];
}

float ui_scale_get() { return ui_scale; }

void ui_circle(float cx, float cy, float r, int32_t n, int32_t filled, float cr, float cg, float cb, float ca) {
  if (n < 3 || n > UI_CIRCLE_MAX || !ui_backend->polygon) return;
  float xy[2 * UI_CIRCLE_MAX];
  for (int32_t i = 0; i < n; i++) {
    float a = (float)i * 6.2832f / (float)n;
    xy[2 * i] = cx + std::sin(a) * r;
    xy[2 * i + 1] = cy - std::cos(a) * r;
  }
  ui_backend->polygon(xy, n, filled, cr, cg, cb, ca);
}
