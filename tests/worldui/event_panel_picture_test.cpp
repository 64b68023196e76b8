// The joint event panel and the radio panel drawn in a real OpenGL context with the texts of
// content/ in both languages: the events tab with a called event and three open events (the
// player's own with its ready button) beside a radio message, and the leaderboard with the
// player's own rank below it; read back, checked where the panels stand, and saved as
// event_panel_*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/gfx.h"
#include "sound/voice_lines.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "world/world.h"
#include "worldui/advisor.h"
#include "worldui/event_panel.h"
#include "worldui/worldui.h"

namespace {

// Fills a 13-unit nick field. Zeroing it first and copying at most 12 units keeps the last unit
// zero, so a longer name is cut and still ends properly. An empty name leaves the whole field
// zero, and dst must have room for all 13 units.
void nick(char16_t* dst, const char16_t* n) {
  std::memset(dst, 0, 13 * sizeof(char16_t));
  for (int i = 0; n[i] && i < 12; i++) dst[i] = n[i];
}

// Fills the event state that both tabs draw from. It reads game_time for the called event's end,
// so the clock must be set first.
void set_up_events() {
  std::memset(acct_nick, 0, sizeof acct_nick);
  std::memcpy(acct_nick, u"Kestrel", 8 * sizeof(char16_t));
  ship_cell_x = ship_cell_y = 0;
  data_rules[1186] = 5;
  const char16_t* names[3][4] = {{u"Kestrel", u"Heron", u"", u""}, {u"Гром", u"Ветер", u"Сокол", u""}, {u"", u"", u"", u""}};
  int counts[3] = {2, 3, 0};
  for (int i = 0; i < 3; i++) {
    CoopEventRow& r = coop_events[i];
    r = {};
    // The rows get cells (12, -4), (3, 3) and (-6, 10), which mixes signs and one- and two-digit
    // numbers.
    r.x = 12 - 9 * i, r.y = -4 + 7 * i;
    // Gives difficulties 1, 2 and 4: the last row skips 3, which the called event below uses.
    r.difficulty = (uint8_t)(i + 1 + (i == 2));
    r.count = (uint8_t)counts[i];
    r.ready = i == 0 ? 2 : 0;
    for (int k = 0; k < 4; k++) nick(r.nicks[k], names[i][k]);
  }
  coop_event_count = 3;
  // An index into coop_events: row 0, whose first nick is the account's own.
  coop_event_own = 0;
  CoopCalledEvent& c = coop_called_event;
  c = {};
  c.count = 3, c.difficulty = 3, c.x = -6, c.y = 2, c.id = 77;
  c.end_time = game_time + 185.0f;
  nick(c.nicks[0], u"Kestrel");
  nick(c.nicks[1], u"Heron");
  nick(c.nicks[2], u"Сокол");
  EventLeaderboard& b = event_leaderboard;
  b.count = 6;
  const char16_t* leaders[6] = {u"Буря", u"Heron", u"Сокол", u"Flint", u"Гром", u"Ash"};
  for (int i = 0; i < 6; i++) {
    // Scores fall in steps of 11 from 90 to 35, so the rows are already in descending order.
    b.scores[i] = (uint8_t)(90 - 11 * i);
    nick(b.nicks[i], leaders[i]);
  }
  b.head3 = 12;
  // Rank 15 lies outside the six listed leaders, so the own rank needs a row of its own.
  b.rank = 15;
}

void set_up_radio() {
  wstr_copy(voice_radio_speaker, catalog_text[1504]);
  wui_radio_show_text(catalog_text[2226]);
  voice_radio_values[0] = 4, voice_radio_values[1] = -3, voice_radio_values[2] = 1;
  voice_radio_last_event = 10;
  voice_radio_last_time = game_time - 6.0f;
  voice_radio_reveal = 0;
  advisor.next_tick = 1.0e9f;  // the adviser keeps quiet
}

// Draws one frame with the given tab open, saves it and returns its RGB pixels. A failed save is
// recorded, but the image is still returned for the checks.
std::vector<uint8_t> draw(const std::string& file, int32_t tab) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mouse_x = mouse_y = 2;
  input_click = 0;
  float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
  wui_advisor_draw(ui_scale, W, H);
  // W and H are in interface units while the mouse is in pixels, hence the multiplication by the
  // scale. The pointer moves from the corner to the middle only after the first panel is drawn.
  mouse_x = (int32_t)(W / 2 * ui_scale), mouse_y = (int32_t)(300 * ui_scale);
  wui_event_panel_open = 1;
  wui_event_tab = tab;
  wui_event_panel();
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

TEST(EventPanelPicture, EventsLeaderboardAndRadioInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  // The helper returns an error text, empty on success; stopping here keeps the OpenGL calls below
  // from running without a window.
  ASSERT_EQ(test_open_base_interface_window(display, "event panel test"), "");
  game_state = WORLD;
  wmode = 1;
  online_mode = 1;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  game_time = 400.0f;
  net_event_request_time = game_time;
  for (const char* lang : {"ru", "en"}) {
    // The language must be loaded before set_up_radio, which copies the speaker's name out of the
    // catalogue.
    test_load_content_language(lang);
    set_up_events();
    set_up_radio();
    float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
    std::vector<uint8_t> events = draw(std::string("event_panel_events_") + lang + ".png", 0);
    EXPECT_TRUE(painted(events, W / 2 - 420.0f, 130.0f)) << "the panel";
    EXPECT_TRUE(painted(events, W / 2, 250.0f)) << "the called event's box";
    EXPECT_TRUE(painted(events, W / 2 - 400.0f, 346.0f + 2 * 66.0f + 30.0f)) << "the third row";
    // With the check at 420 units above, this places the panel's left edge between 420 and 440
    // units from the centre.
    EXPECT_FALSE(painted(events, W / 2 - 440.0f, 300.0f)) << "nothing left of the panel";
    EXPECT_TRUE(painted(events, W - 300.0f, H - 110.0f)) << "the radio panel";
    // Sets the radio state again so the second picture starts from the same message and timing as
    // the first.
    set_up_radio();
    std::vector<uint8_t> leaders = draw(std::string("event_panel_leaders_") + lang + ".png", 1);
    // Six rows of 30 units start at 255, so y = 445 falls 10 units below the last of them.
    EXPECT_TRUE(painted(leaders, W / 2 - 400.0f, 228.0f + 27.0f + 6 * 30.0f + 10.0f)) << "the own rank's row";
  }
  // These globals outlive the test, so they are put back for whatever runs next in the same
  // process.
  wui_event_panel_open = 0;
  wmode = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  net_test_capture = 0;
  game_state = MENU;
}
