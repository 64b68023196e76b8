// The recovery code dialog: the code as the server sent it, the dialog that shows it once, and
// its copy on the clipboard, which does not outlive the dialog.
#include "net/recovery_code.h"

#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/log.h"
#include "net/catalogue.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "ui/ui.h"

char16_t acct_new_code[ACCT_NEW_CODE_UNITS];
int32_t acct_code_dialog = 0;

int32_t acct_on_new_code(const uint8_t* m, int32_t len) {
  if (len != MSG_NEW_RECOVERY_CODE_BYTES) return 1;
  for (int32_t i = 0; i < 12; i++)
    if (m[3 + i] < 0x21 || m[3 + i] > 0x7E) {
      log_line("NET recovery code with a character that is not printable, dropped");
      return 1;
    }
  for (int32_t i = 0; i < 12; i++) acct_new_code[i] = (char16_t)m[3 + i];
  acct_new_code[12] = 0;
  acct_code_dialog = 1;
  return 1;
}

char16_t* acct_code_text(char16_t* out) {
  int32_t n = 0;
  for (int32_t i = 0; i < 12 && acct_new_code[i]; i++) {
    if (i == 4 || i == 8) out[n++] = u'-';
    out[n++] = acct_new_code[i];
  }
  out[n] = 0;
  return out + n;
}

// The code's text as the clipboard takes it (ASCII, so one byte a character).
static void code_utf8(char* out) {
  char16_t text[ACCT_CODE_TEXT_UNITS];
  acct_code_text(text);
  int32_t i = 0;
  for (; text[i]; i++) out[i] = (char)text[i];
  out[i] = 0;
  plat_wipe(text, sizeof text);
}

void acct_copy_code() {
  char text[ACCT_CODE_TEXT_UNITS];
  code_utf8(text);
  plat_clipboard_set(text);
  plat_wipe(text, sizeof text);
}

void acct_code_dialog_close() {
  if (acct_new_code[0]) {
    char mine[ACCT_CODE_TEXT_UNITS], held[64];
    code_utf8(mine);
    // Only our own copy is taken back: whatever the player copied since stays.
    if (plat_clipboard_get(held, sizeof held) && std::strcmp(held, mine) == 0) plat_clipboard_set("");
    plat_wipe(mine, sizeof mine);
    plat_wipe(held, sizeof held);
  }
  acct_code_dialog = 0;
  plat_wipe(acct_new_code, sizeof acct_new_code);
}

UiWindow acct_code_window = {"recovery code", [] { return acct_code_dialog != 0; }, nullptr, nullptr, nullptr,
                             UI_WINDOW_KEPT | UI_WINDOW_MODAL, 0};

void acct_new_code_dialog(float scale, float width) {
  ui_window_drawn(&acct_code_window);
  float s = scale;
  float c = width / 2.0f;
  // 1-2.
  ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 0.0f, 0.0f, 0.0f, 0.62f);
  ui_panel((c - 360.0f) * s, 230.0f * s, 720.0f * s, 400.0f * s, 0.97f);
  ui_claim_screen();  // it takes every click while it shows
  ui_fill_rect((c - 360.0f) * s, 230.0f * s, 720.0f * s, 4.0f * s, 1.0f, 0.72f, 0.3f, 1.0f);
  // 3.
  ui_text(c * s, 246.0f * s, 28.0f * s, catalog_text[1162], 1.0f, 1.0f, 1.0f, 1.0f, 1);
  // 4.
  ui_fill_rect((c - 250.0f) * s, 296.0f * s, 500.0f * s, 80.0f * s, 0.05f, 0.08f, 0.1f, 0.85f);
  char16_t code[ACCT_CODE_TEXT_UNITS];
  acct_code_text(code);
  ui_text(c * s, 308.0f * s, 50.0f * s, code, 1.0f, 0.86f, 0.5f, 1.0f, 1);
  plat_wipe(code, sizeof code);
  // 5.
  ui_text_wrapped(c - 320.0f, 398.0f, 640.0f, 19.0f, catalog_text[1163], 0.82f, 0.86f, 0.9f);
  // 6.
  if (ui_button(c - 320.0f, 546.0f, 300.0f, 54.0f, catalog_text[1164], 1, 22.0f)) {
    acct_copy_code();
    snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
  }
  // 7.
  if (ui_button(c + 20.0f, 546.0f, 300.0f, 54.0f, catalog_text[1165], 1, 22.0f)) acct_code_dialog_close();
  // 8.
  input_click = 0;
}
