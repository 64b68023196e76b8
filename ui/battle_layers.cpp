// The battle's layers over the frame: the deployment line and its button, the hold screen
// while the world or the server decides, the duel's turn and score lines with the surrender
// prompt, and the escort's progress under the VIP rule.
#include "app/app_main.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/turns.h"
#include "core/math.h"
#include "data/datafile.h"
#include "ui/hud.h"
#include "ui/screens.h"
#include "ui/ui.h"

void ui_deploy_done_rect(float* x, float* y, float* w, float* h) {
  float s = ui_scale;
  *x = (float)screen_w / 2 - 170 * s, *y = 900 * s, *w = 340 * s, *h = 76 * s;
}

void ui_battle_deploy() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  if (battle_deploy_phase && battle_intro_timer <= 0.0f && !ui_menu_open && !battle_hold) {
    ui_text(W / 2, 22 * s, 30 * s, data_text + 21668, 0.5f, 1.0f, 0.8f, 1, 1);
    float x, y, w, h;
    ui_deploy_done_rect(&x, &y, &w, &h);
    // The press is taken by the deployment's own press handling, which asks whether the last frame
    // showed this button under the pointer.
    ui_button(x / s, y / s, w / s, h / s, data_text + 21680, 1, 36);
    // It holds the deployment's pick where it stands: no cell to deploy on lights up behind it.
    ui_claim_row_clicks(x, y, w, h);
  }
  if (battle_hold) {
    ui_fill_rect(0, 0, W, H, 0, 0.01f, 0.02f, 0.8f);
    ui_text(W / 2, 0.45f * H, 60 * s, data_text + 21686, 0.75f, 0.97f, 1.0f, 1, 1);
  }
}

// The score line, its bar filled to a / b and the hint under it, as the duel arena and the
// escort share them.
static void score_bar(float y_line, const char16_t* line, float r, float g, float b, int32_t a, int32_t of,
                      const char16_t* hint) {
  float s = ui_scale, W = (float)screen_w;
  ui_text(W / 2, y_line * s, 20 * s, line, r, g, b, 1, 1);
  ui_fill_rect(W / 2 - 180 * s, 116 * s, 360 * s, 8 * s, 0.05f, 0.08f, 0.1f, 0.8f);
  float fill = of > 0 ? math_clamp((float)a / (float)of, 0.0f, 1.0f) : 0.0f;
  ui_fill_rect(W / 2 - 180 * s, 116 * s, 360 * s * fill, 8 * s, 0.3f, 1.0f, 0.55f, 0.95f);
  ui_text(W / 2, 130 * s, 15 * s, hint, 0.7f, 0.8f, 0.85f, 1, 1);
}

void ui_battle_duel_lines() {
  float s = ui_scale, W = (float)screen_w;
  if (battle_hold) return;
  char16_t line[128];
  if (!battle_duel) {
    if (!battle_vip_rule || battle_intro_timer > 0.0f) return;
    char16_t* p = ui_put_text(line, line + 128, data_text + 19504);
    p = ui_put_int(p, line + 128, battle_vip_progress);
    p = ui_put_text(p, line + 128, u" / ");
    ui_put_int(p, line + 128, battle_vip_needed);
    score_bar(90, line, 0.5f, 1.0f, 0.7f, battle_vip_progress, battle_vip_needed, data_text + 19523);
    return;
  }
  char16_t* p = ui_put_text(line, line + 128, data_text + (battle_side_to_move == 0 ? 21714 : 21700));
  if (battle_duel < 3) {
    p = ui_put_text(p, line + 128, data_text + 17979);
    ui_put_int(p, line + 128, (int32_t)duel_turn_clock);
  }
  if (battle_side_to_move == 0) ui_text(W / 2, 22 * s, 30 * s, line, 0.5f, 1.0f, 0.8f, 1, 1);
  else ui_text(W / 2, 22 * s, 30 * s, line, 1.0f, 0.6f, 0.5f, 1, 1);
  if (battle_duel == 4) ui_text(W / 2, 58 * s, 18 * s, data_text + 21722, 0.75f, 0.8f, 0.85f, 1, 1);
  else if (battle_duel == 5 || (battle_duel == 1 && duel_peer_timed_out))
    ui_text(W / 2, 58 * s, 18 * s, data_text + 21753, 1.0f, 0.7f, 0.4f, 1, 1);
  if (battle_score_mode) {
    bool own = battle_duel == 2 || battle_duel == 5;
    p = ui_put_text(line, line + 128, data_text + (own ? 21779 : 21822));
    p = ui_put_int(p, line + 128, battle_score);
    p = ui_put_text(p, line + 128, u" / ");
    p = ui_put_int(p, line + 128, battle_score_target);
    p = ui_put_text(p, line + 128, data_text + 21874);
    p = ui_put_int(p, line + 128, battle_score_hold_count);
    ui_put_text(p, line + 128, u" / 2");
    score_bar(86, line, 1.0f, 0.85f, 0.35f, battle_score, battle_score_target, data_text + (own ? 21893 : 21971));
  }
  ui_duel_surrender_prompt();
}

// Enter gives the duel up, Esc closes the prompt; the battle under its dim takes no other key.
static int32_t surrender_key(int32_t vk) {
  if (vk == 0x0D) duel_surrender();
  else if (vk == 0x1B) duel_surrender_prompt = 0;
  return 1;
}

UiWindow ui_surrender_window = {"give-up prompt", [] { return duel_surrender_prompt != 0; },
                                [] { duel_surrender_prompt = 0; }, surrender_key, [](int32_t) { return 1; }, 0, 0};

void ui_duel_surrender_prompt() {
  if (!duel_surrender_prompt) return;
  ui_window_drawn(&ui_surrender_window);
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  ui_fill_rect(0, 0, W, H, 0, 0, 0, 0.55f);
  ui_text(W / 2, 0.38f * H, 60 * s, data_text + 22021, 1.0f, 0.5f, 0.4f, 1, 1);
  ui_text(W / 2, 0.38f * H + 90 * s, 26 * s, data_text + 22030, 0.85f, 0.92f, 1.0f, 1, 1);
}
