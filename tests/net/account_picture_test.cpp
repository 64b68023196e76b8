// The account screen's forms and the recovery code dialog in a real OpenGL compatibility
// context, in Russian and in English, read back, checked where the picture is the point and
// saved as account_<form>_<language>.png for people to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/text.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/recovery_code.h"
#include "net/transport.h"
#include "render/gfx.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/ui.h"

namespace {

// Draws each form of the account screen once per language and checks the pixels that come back. A
// row of the form table holds a file name part and a function that puts the shared account globals
// into the state to show. The test first opens a window and builds the font atlas, then for every
// picture runs reset(), the row's function, the drawing, the read-back and the checks, in that
// order. The rows rely on reset() having run, since each sets only what differs from the plain
// login form.
void set(char16_t* field, int cap, const std::u16string& text) {
  std::memset(field, 0, sizeof(char16_t) * (size_t)cap);
  // Stopping at cap - 1 leaves the last unit zero from the memset, so long text is cut but stays
  // terminated: cap 4 turns "abcde" into "abc".
  for (size_t i = 0; i < text.size() && (int)i < cap - 1; i++) field[i] = text[i];
}

struct Form {
  const char* name;
  void (*prepare)();
};

// Undoes what the rows change except acct_new_code, which stays filled while the dialog flag is
// cleared.
void reset() {
  acct_focus = acct_register = acct_recovery_form = acct_delete_state = acct_remembered = 0;
  acct_code_dialog = 0;
  net_state = NET_OFFLINE;
  net_status_text = u"";
  set(acct_nick, ACCT_NICK_UNITS, u"Стрелок7");
  set(acct_password, ACCT_PASSWORD_UNITS, u"");
  set(acct_password2, ACCT_PASSWORD_UNITS, u"");
  set(acct_code, ACCT_CODE_UNITS, u"");
  set(acct_confirm_nick, ACCT_NICK_UNITS, u"");
}

const Form k_forms[] = {
    {"login", [] { acct_remembered = 1; }},
    {"login_refused",
     [] {
       set(acct_password, ACCT_PASSWORD_UNITS, u"секрет");
       // Looked up when the row runs, after the language switch, so the refusal appears in the
       // language being drawn.
       net_status_text = app_builtin_text(ACCT_TXT_REJECT_PASSWORD);
       acct_focus = ACCT_FIELD_PASSWORD;
     }},
    {"registration",
     [] {
       acct_register = 1;
       set(acct_password, ACCT_PASSWORD_UNITS, u"12345678");
       set(acct_password2, ACCT_PASSWORD_UNITS, u"1234567");
       acct_focus = ACCT_FIELD_PASSWORD2;
     }},
    {"recovery",
     [] {
       acct_recovery_form = 1;
       set(acct_code, ACCT_CODE_UNITS, u"ABCD-EFGH");
       acct_focus = ACCT_FIELD_CODE;
     }},
    {"deletion",
     [] {
       // The confirmation equals the nick from reset() exactly, which the delete button needs to
       // be enabled.
       acct_delete_state = 1;
       set(acct_confirm_nick, ACCT_NICK_UNITS, u"Стрелок7");
       acct_focus = ACCT_FIELD_CONFIRM_NICK;
     }},
    {"connecting", [] { net_state = NET_CONNECTING; }},
    {"code_dialog",
     [] {
       // 24 bytes are twelve char16_t units, without the terminator.
       std::memcpy(acct_new_code, u"K7QZ2MXRP4WA", 24);
       acct_code_dialog = 1;
     }},
};

}  // namespace

TEST(AccountPicture, EveryFormInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "account screen test"), "");
  ui_backend = &ui_backend_gl;
  gfx_font_atlas();
  ASSERT_NE(ui_font_texture, 0u);
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  ui_theme = 0;
  // Half the screen width in interface units: 1280x720 gives a scale of 2/3 and a centre of 960.
  float s = ui_scale, c = (float)screen_w / s / 2;
  game_time = 0.1f;  // the caret shows
  mouse_x = mouse_y = -100;
  for (const char* lang : {"ru", "en"}) {
    int32_t want = std::string(lang) == "en" ? 1 : 0;
    if (cfg_applied_language != want) {
      cfg_language = want;
      cfg_swap_texts();
    }
    test_load_content_language(lang);
    for (const Form& f : k_forms) {
      reset();
      f.prepare();
      input_click = 0;
      test_pixel_projection();
      gfx_gl11.ClearColor(0.16f, 0.2f, 0.26f, 1.0f);
      gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (acct_code_dialog) acct_new_code_dialog(s, (float)screen_w / s);
      else acct_screen();
      gfx_gl11.Finish();
      EXPECT_EQ(gfx_gl11.GetError(), 0u) << f.name;
      std::vector<uint8_t> image = test_read_screen_rgb();
      std::string name = std::string("account_") + f.name + "_" + lang + ".png";
      EXPECT_TRUE(test_save_png(name, screen_w, screen_h, 3, image.data(), false)) << name;
      // Takes interface units and returns the pixel's three bytes, counting rows from the top.
      auto at = [&](float ux, float uy) { return &image[((size_t)(uy * s) * screen_w + (size_t)(ux * s)) * 3]; };
      // Something is drawn in the panel's upper half (a title) and the far corner stays dark.
      int bright = 0;
      for (float x = c - 200; x < c + 200; x += 2)
        for (float y = acct_code_dialog ? 246 : 300; y < (acct_code_dialog ? 270 : 330); y += 2) {
          const uint8_t* p = at(x, y);
          if (p[0] + p[1] + p[2] > 450) bright++;
        }
      EXPECT_GT(bright, 20) << name;
      // The clear colour alone sums to about 158 (41 + 51 + 66), so this passes only if the screen
      // darkened the corner.
      const uint8_t* corner = at(10, 1070);
      EXPECT_LT(corner[0] + corner[1] + corner[2], 120) << name;
    }
  }
  // The loop ends in English, so the texts are swapped back to language 0 for later tests.
  cfg_language = 0;
  cfg_swap_texts();
  reset();
  game_time = 0.0f;
}
