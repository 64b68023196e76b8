// The interface frame: decides from the game state and a few modal flags which screen owns
// the frame, and layers the overlays (the failure dialog, the films, the pause overlay).
#include "ui/frame.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "data/datafile.h"
#include "factory/factory.h"
#include "net/net.h"
#include "squad/squad.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/world.h"
#include "worldui/worldui.h"

int32_t ui_menu_open = 0;

// Set only for the duration of the nested call made under the world events summary.
static int32_t s_nested = 0;

// The modal dialog of a lost connection or of waiting for the server: only its quit button
// reacts, and nothing behind it receives the click.
static void ui_failure_dialog() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  float wu = W / s, hu = H / s;
  ui_click_modal_layer();
  ui_fill_rect(0, 0, W, H, 0, 0, 0, 0.78f);
  ui_panel((wu / 2 - 250) * s, (hu / 2 - 110) * s, 500 * s, 220 * s, 0.98f);
  const char16_t* title = net_fail_modal ? data_text + 18784 : data_text + 18798;
  ui_text(W / 2, (hu / 2 - 65) * s, 36 * s, title, 1.0f, 0.9f, 0.75f, 1.0f, 1);
  if (net_fail_modal) {
    // The reason is read as the title's second line: centred under it, between its foot (36
    // units high from hu/2 - 65) and the button, large enough to read at a glance. A reason too
    // wide for one line of the panel wraps from the panel's left instead.
    if (net_status_text && net_status_text[0]) {
      constexpr float reason = 20;
      if (ui_text_width(reason * s, net_status_text) <= 460 * s)
        ui_text(W / 2, (hu / 2 - 14) * s, reason * s, net_status_text, 0.8f, 0.7f, 0.6f, 1.0f, 1);
      else
        ui_text_wrapped(wu / 2 - 230, hu / 2 - 20, 460, 15, net_status_text, 0.8f, 0.7f, 0.6f);
    }
    if (ui_button(wu / 2 - 140, hu / 2 + 20, 280, 56, data_text + 18810, 1, 26)) app_quit = 1;
  }
  input_click = 0;
}

// The slow replay of a killing hit: letterbox bars and two captions.
static void ui_crit_film_bars() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h, bar = 42 * s;
  ui_fill_rect(0, 0, W, bar, 0, 0, 0, 0.85f);
  ui_fill_rect(0, H - bar, W, bar, 0, 0, 0, 0.85f);
  // Each caption stands in the middle of its bar (a line is 1.2 times its size tall, as on a
  // button), so that neither reaches past its bar nor past the screen's edge.
  float upper = 21 * s, lower = 18 * s;  // the captions' sizes
  ui_text(32 * s, (bar - 1.2f * upper) / 2, upper, data_text + 18816, 1.0f, 0.75f, 0.3f, 1.0f, 0);
  ui_text(W - 24 * s, H - bar + (bar - 1.2f * lower) / 2, lower, data_text + 18821, 0.8f, 0.85f, 0.9f, 1.0f, 2);
}

// The overlay's keys: Esc quits the game (the second Esc of a pause), Enter and Space are a click at
// the pointer on the overlay; M (the music) and F1 (the report form) go on to the battle's keys, and
// every other key stops here.
static int32_t pause_key(int32_t vk) {
  if (vk == 0x1B) {
    app_quit = 1;
  } else if (vk == 0x0D || vk == 0x20) {
    input_click_dispatch();
  } else if (vk == 'M' || vk == 0x70) {
    return 0;
  }
  return 1;
}

UiWindow ui_pause_window = {"pause overlay", [] { return ui_menu_open != 0; }, [] { ui_menu_open = 0; }, pause_key,
                            nullptr, 0, 0};

// The pause overlay's title and the line under it, which says how to go on.
static const char16_t* pause_title() { return data_text + 22116; }
static const char16_t* pause_line() { return wmode ? data_text + 22122 : data_text + 22176; }

void ui_pause_overlay_boxes(float boxes[3][4]) {
  float s = ui_scale, C = (float)screen_w / s / 2, top = 0.2f * (float)screen_h / s;
  float title = ui_text_width(80 * s, pause_title()) / s / 2, line = ui_text_width(28 * s, pause_line()) / s / 2;
  const float b[3][4] = {{C - title, top, C + title, top + 1.2f * 80},
                         {C - line, top + 110, C + line, top + 110 + 1.2f * 28},
                         {C - 180, top + 166, C + 180, top + 166 + 48}};
  for (int32_t i = 0; i < 3; i++)
    for (int32_t k = 0; k < 4; k++) boxes[i][k] = b[i][k];
}

// The battle's pause overlay: the language switch, the bug-report button when online, the
// title and the line that says how to go on.
static void ui_pause_overlay() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  // The battle frame under the dim takes no click while the overlay shows.
  ui_click_modal_layer();
  ui_window_drawn(&ui_pause_window);
  // The switch takes the click; the overlay is drawn on, in the language chosen.
  float lx, ly;
  ui_pause_language_place(&lx, &ly);
  ui_language_button(lx, ly);
  // Opening through ui_report_open clears the sent mark, so a second report can be sent.
  if (online_mode && ui_button(W / s / 2 - 180, 0.2f * H / s + 166, 360, 48, data_text + 22095, 1, 20))
    ui_report_open();
  ui_text(W / 2, 0.2f * H, 80 * s, pause_title(), 1, 1, 1, 1, 1);
  ui_text(W / 2, 0.2f * H + 110 * s, 28 * s, pause_line(), 0.7f, 0.9f, 1.0f, 1.0f, 1);
}

int32_t ui_failure_dialog_shown() {
  return net_fail_modal || net_sync_block || (game_state == WMENU && net_state == NET_LOGIN_SENT && !catalog_ready);
}

void ui_frame() {
  uint32_t state = game_state;
  if (film_running && state == WORLD) {
    film_draw_overlay();
    return;
  }
  // The failure dialog is modal and takes every click: the summary waits behind it, as the joint
  // events panel does.
  if (wui_events_summary_open && state == WORLD && !s_nested && !ui_failure_dialog_shown()) {
    // Once the summary was shown, the world screen is drawn under it without the click (a view of
    // it that swallows the clicks it does not take would take the summary's); the summary's layer
    // lies over it. In the summary's first frame the click is what the player saw there.
    int32_t click = input_click;
    if (ui_window_shown(&wui_summary_window)) input_click = 0;
    s_nested = 1;
    ui_frame();
    ui_set_tall_offset(0);
    s_nested = 0;
    if (ui_window_shown(&wui_summary_window)) input_click = click;
    wui_events_summary();
    return;
  }
  if (ui_failure_dialog_shown()) {
    ui_failure_dialog();
    return;
  }
  if (state == PLAY || state == FAC) {
    if (wui_modal_overlay()) return;
    if (state == FAC) {
      fac_draw_hud();
      return;
    }
  }
  if (state == PLAY && !ui_menu_open) {
    if (battle_intro_timer > 0.0f) {
      battle_hud_intro();
      ui_duel_surrender_prompt();
      return;
    }
    if (battle_crit_film_active()) {
      ui_crit_film_bars();
      return;
    }
  }
  battle_radio_lines(ui_scale);
  if (state == PLAY) ui_battle_frame();
  if (state == WORLD) {
    wui_world_screen();
    return;
  }
  if (state == WMENU) {
    ui_set_tall_offset(acct_form_top());
    acct_screen();
    return;
  }
  if (state == PLAY) ui_battle_deploy();
  if (state == BASE) {
    if (wmode && wui_duel_popups()) return;
    base_campaign_screen();
    return;
  }
  if (state == PLAY) {
    ui_battle_duel_lines();
    if (!ui_menu_open) return;
  }
  ui_fill_rect(0, 0, (float)screen_w, (float)screen_h, 0.0f, 0.01f, 0.02f, state == MENU ? 0.45f : 0.65f);
  if (state == PLAY) {
    ui_pause_overlay();
    return;
  }
  if (state == MENU) {
    ui_main_menu();
    return;
  }
  if (state == WIN || state == LOSE) ui_end_screen();
}

void ui_frame_and_event_panel() {
  ui_click_frame_begin();
  // The WORLD map's labels and airship names stand right under the panels: over the map a panel
  // hides what it covers.
  ui_panel_solid = game_state == WORLD;
  // The joint events panel sits on top of the interface and takes the click and the mouse itself,
  // unless the failure dialog holds the screen: that one is modal and takes every click.
  int32_t panel = wui_event_panel_open && (game_state == WORLD || (game_state == BASE && wmode)) &&
                  !ui_failure_dialog_shown();
  // The screen under it is drawn without the click once the panel was shown, as under the world
  // events summary.
  int32_t held_click = 0;
  bool hold = panel && ui_window_shown(&wui_event_panel_window);
  if (hold) {
    held_click = input_click;
    input_click = 0;
  }
  ui_frame();
  ui_set_tall_offset(0.0f);
  if (panel) {
    if (hold) input_click = held_click;
    wui_event_panel();
  }
}
