// The duel popups of the base and the world: another player's incoming call, the agreed duel
// with its count-down and three answers, and the waiting box while the player's own challenge
// is pending. A popup that is shown takes the whole frame: no panel behind it gets the click.
#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "ui/ui.h"
#include "world/world.h"
#include "worldui/worldui.h"

uint32_t wui_duel_call_id = 0;
char16_t wui_duel_call_nick[DUEL_NICK_UNITS];
float wui_duel_call_end = 0.0f;

static const float CALL_SECONDS = 20.0f;
enum { SUB_ACCEPT_CALL = 19 };

static const char16_t* catalogue(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

void wui_duel_call_set(int32_t on, uint32_t id, const uint8_t* nick) {
  if (!on) {
    if (id == wui_duel_call_id) wui_duel_call_id = 0;
    return;
  }
  wui_duel_call_id = id;
  for (int32_t i = 0; i < DUEL_NICK_UNITS; i++) wui_duel_call_nick[i] = (char16_t)(nick[2 * i] | nick[2 * i + 1] << 8);
  wui_duel_call_nick[DUEL_NICK_UNITS - 1] = 0;
  wui_duel_call_end = game_time + CALL_SECONDS;
}

static int32_t base_or_world() { return game_state == BASE || game_state == WORLD; }

// The black veil over everything, breathing.
static void veil() {
  ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 0.0f, 0.0f, 0.0f, 0.45f + 0.12f * math_sin(6.0f * game_time));
}

// Centred text at y units on the line x (units).
static void line(float x, float y, float size, const char16_t* text, float r, float g, float b) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, text, r, g, b, 1.0f, 1);
}

// A name, a catalogue text and the whole seconds left + 1.
static void count_line(char16_t* out, int32_t cap, const char16_t* name, int32_t slot, float seconds) {
  char16_t* end = out + cap;
  char16_t* p = wstr_copy_bounded(out, end, name);
  p = wstr_copy_bounded(p, end, catalogue(slot));
  fmt_int_bounded(p, end, math_trunc_int(seconds) + 1);
}

int32_t wui_duel_call_popup(float scale, float W) {
  if (wui_duel_call_id == 0 || !base_or_world()) return 0;
  float left = wui_duel_call_end - game_time;
  if (left <= 0.0f) {
    wui_duel_call_id = 0;
    return 0;
  }
  float X = W / 2.0f;
  veil();
  ui_panel((X - 380.0f) * scale, 380.0f * scale, 760.0f * scale, 250.0f * scale, 0.95f);
  line(X, 396.0f, 42.0f, catalogue(1816), 1.0f, 0.85f, 0.5f);
  char16_t text[2 * CATALOG_SLOT_UNITS];
  count_line(text, 2 * CATALOG_SLOT_UNITS, wui_duel_call_nick, 1817, left);
  line(X, 460.0f, 23.0f, text, 0.9f, 0.95f, 1.0f);
  line(X, 500.0f, 16.0f, catalogue(1818), 0.7f, 0.78f, 0.85f);
  // Both answers stay drawn in the frame of a click on either (the click goes to one only).
  int32_t ready = unit_squad_ready_count() > 0;
  if (ui_button(X - 365.0f, 548.0f, 360.0f, 62.0f, catalogue(1819), ready, 22.0f)) {
    // The caller's nick (at most 11 units) names the opponent.
    std::memset(duel_opponent_name, 0, sizeof duel_opponent_name);
    wstr_copy_bounded(duel_opponent_name, duel_opponent_name + DUEL_NICK_UNITS, wui_duel_call_nick);
    wui_send_msg75(SUB_ACCEPT_CALL, (int32_t)wui_duel_call_id, nullptr);
    wui_duel_call_id = 0;
  }
  if (ui_button(X + 5.0f, 548.0f, 360.0f, 62.0f, catalogue(1820), 1, 18.0f)) wui_duel_call_id = 0;
  input_click = 0;
  return 1;
}

// The agreed duel: the challenger's name, the seconds left and the three answers.
static int32_t start_popup(float scale, float W) {
  if (duel_invite_time <= 0.0f || !base_or_world()) return 0;
  float X = W / 2.0f;
  veil();
  ui_panel((X - 380.0f) * scale, 380.0f * scale, 760.0f * scale, 270.0f * scale, 0.95f);
  line(X, 396.0f, 44.0f, catalogue(1114), 1.0f, 0.85f, 0.5f);
  char16_t text[2 * CATALOG_SLOT_UNITS];
  count_line(text, 2 * CATALOG_SLOT_UNITS, duel_invite_nick, 1115, duel_invite_time);
  line(X, 462.0f, 24.0f, text, 0.9f, 0.95f, 1.0f);
  line(X, 504.0f, 16.0f, catalogue(1116), 0.7f, 0.78f, 0.85f);
  line(X, 530.0f, 17.0f, catalogue(1117), 0.7f, 0.78f, 0.85f);
  static const float xs[3] = {-365.0f, -118.0f, 129.0f};
  static const int32_t labels[3] = {1118, 1119, 1120};
  static const float sizes[3] = {21.0f, 21.0f, 18.0f};
  static const int32_t answers[3] = {1, 2, 0};
  // The three answers stay drawn in the frame of a click on one of them (the click goes to one).
  for (int32_t k = 0; k < 3; k++) {
    if (ui_button(X + xs[k], 566.0f, 236.0f, 62.0f, catalogue(labels[k]), 1, sizes[k])) {
      net_send_byte(MSG_DUEL_ANSWER, answers[k]);
      duel_invite_time = 0.0f;
    }
  }
  input_click = 0;
  return 1;
}

// The player's own challenge waits for the server.
static int32_t waiting_box(float scale, float W) {
  if (duel_challenge_state == 0 || air_enc_active || !base_or_world()) return 0;
  float X = W / 2.0f;
  int32_t first = duel_challenge_state == 1;
  ui_panel((X - 300.0f) * scale, 440.0f * scale, 600.0f * scale, 130.0f * scale, 0.95f);
  line(X, 458.0f, 30.0f, catalogue(first ? 1121 : 1122), 1.0f, 0.85f, 0.5f);
  char16_t text[CATALOG_SLOT_UNITS + 16];
  char16_t* end = text + sizeof text / sizeof text[0];
  char16_t* p = wstr_copy_bounded(text, end, catalogue(first ? 1123 : 1124));
  fmt_int_bounded(p, end, math_imax(0, math_trunc_int(duel_wait_time)));
  line(X, 508.0f, 21.0f, text, 0.85f, 0.92f, 1.0f);
  input_click = 0;
  return 1;
}

void wui_send_challenge(uint32_t id, int32_t value) {
  uint8_t m[8];
  net_send(m, msg_select_object(m, (int32_t)id, value));
  duel_challenge_sent();
  world_substate = 0;
}

// Test seam: DV_TEST_DUEL_CALL=<player id> challenges that player when the popups are asked for
// while the game is online with no duel and no challenge running, as the fight button of another
// player's airship does, and again (at most every 5 s) after a call that ended without a duel,
// until a duel has begun. A test starts a duel by input with it; on a slow machine an invitation
// may run out before the test's click is taken, and the next call brings a new one.
static int32_t s_test_call_read = 0;
static uint32_t s_test_call_id = 0;
static float s_test_call_next = 0.0f;

void wui_duel_test_call_reset() {
  s_test_call_read = 0;
  s_test_call_id = 0;
  s_test_call_next = 0.0f;
}

static void test_call_from_env() {
  if (!s_test_call_read) {
    s_test_call_read = 1;
    char buf[16];
    if (plat_getenv("DV_TEST_DUEL_CALL", buf, sizeof buf)) {
      for (const char* c = buf; *c >= '0' && *c <= '9' && s_test_call_id < 100000000u; c++)
        s_test_call_id = 10 * s_test_call_id + (uint32_t)(*c - '0');
    }
  }
  if (s_test_call_id == 0 || net_state != NET_ONLINE) return;
  if (battle_duel != 0 || duel_role != 0) {
    s_test_call_id = 0;  // a duel began (its role stays until the session ends): no further calls
    return;
  }
  if (duel_challenge_state != 0 || game_time < s_test_call_next) return;
  s_test_call_next = game_time + 5.0f;
  wui_send_challenge(s_test_call_id, 0);
}

bool wui_duel_popup_up() { return wui_duel_call_id != 0 || duel_invite_time > 0.0f || duel_challenge_state != 0; }

// The duel's pop-ups lie over the screen and take every key: their answers go to the server, and
// each ends by its answer or its time (kept while the screen does not draw it).
UiWindow wui_duel_window = {"duel pop-ups", wui_duel_popup_up, nullptr, nullptr, nullptr,
                            UI_WINDOW_KEPT | UI_WINDOW_MODAL, 0};

int32_t wui_duel_popups() {
  test_call_from_env();
  float scale = ui_scale;
  float W = (float)screen_w / scale;
  // A popup shown holds every click of the screen, so nothing behind it is hovered either.
  int32_t r = wui_duel_call_popup(scale, W) || start_popup(scale, W) || waiting_box(scale, W);
  if (r) {
    ui_claim_screen();
    ui_window_drawn(&wui_duel_window);
  }
  return r;
}
