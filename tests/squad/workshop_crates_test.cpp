// The workshop's blueprints and crates tab as the player meets it in the online airship base: the
// blueprint's and the crate's pop-ups against Esc, the way to the map and back and the logout, and
// a crate's delivery from its Deliver button to the airship reaching the cell it was sent to, or
// the session's end. Keys and clicks go through the window procedure between drawn frames, the
// server's grants through the dispatcher.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/screen_input.h"
#include "support/temp_dir.h"
#include "support/test_world_server.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "ui/ui.h"
#include "world/cells.h"
#include "world/ship.h"

namespace {

enum { KEY_ESC = 0x1B, KEY_B = 'B' };

// The cards of the tab on a full-HD screen: six to a row of 1610 units from x 290, 222 high from
// y 134, the blueprints first and then the crates.
constexpr float CARD_STEP = 1610.0f / 6.0f;
int32_t card_x(int32_t n) { return (int32_t)(290.0f + CARD_STEP * (float)n + CARD_STEP / 2.0f); }
constexpr int32_t CARD_Y = 134 + 111;

struct WorkshopCrates : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ASSERT_TRUE(world_sim_reset(7));
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    mouse_x = mouse_y = 1;
    input_reset();
    net_test_capture = 1;
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_file_time(false, 0);
  }

  // A login: the online world of the account on its map, with the server's texts.
  static void log_in() {
    test_load_content_language("en");
    wmode = 1;
    online_mode = 1;
    net_state = NET_ONLINE;
    game_state = WORLD;
    profile_words[PROFILE_LEVEL] = 12;
  }
  // The player logs out of the online world.
  static void log_out() {
    net_shutdown();
    wmode = 0;
    game_state = MENU;
  }
  static void deliver(const std::string& m) { net_dispatch((const uint8_t*)m.data(), (int32_t)m.size()); }
  // The server's word of the account's blueprints (one of airship type 3) and of its crates,
  // recruits of the kinds given.
  static void grant(std::initializer_list<int32_t> crate_kinds) {
    deliver(TestWire().u8(0).u8(0).u8(0).u8(1).u8(0).u8(0).msg(64));
    TestWire crates;
    crates.u8((uint32_t)crate_kinds.size());
    for (int32_t kind : crate_kinds) crates.u8(kind).u8(3).u8(0x21).u8(4).u8(2).u8(0);
    crates.zeros(6 * (BASE_CRATES - crate_kinds.size()));
    deliver(crates.msg(66));
  }
  // From the map into the base, its Workshop from the tab column and the blueprints and crates tab
  // from the workshop's tab bar.
  static void to_the_blueprints_tab() {
    screen_frame();
    screen_key(KEY_B);
    ASSERT_EQ(game_state, (uint32_t)BASE);
    screen_click(24 + 118, 148 + 28);   // the column's second button, 236 x 56 at (24, 148)
    screen_click(296 + 150 + 72, 101);  // the bar's second button, 144 x 38 at (446, 82)
    ASSERT_EQ(base_tab, BASE_TAB_WORKSHOP);
    ASSERT_EQ(base_workshop_tab, WORKSHOP_TAB_BLUEPRINTS);
    screen_frame();  // the tab's page shows
  }
  // The pop-up of the card opens and shows.
  static void open_card(int32_t n) {
    screen_click(card_x(n), CARD_Y);
    screen_frame();
  }
  static bool drawn_containing(const std::u16string& t) {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().find(t) != std::u16string::npos) return true;
    return false;
  }
  // A crate's card says its recruit is on its way.
  static bool a_crate_on_its_way() { return catalog_text[1361][0] && drawn_containing(catalog_text[1361]); }
};

}  // namespace

// Esc closes the pop-up shown and the base stays; the next Esc leaves for the map, and back in the
// base the tab shows its cards. Logged out with a pop-up open, the next account's workshop opens
// on no pop-up of its own index.
TEST_F(WorkshopCrates, EscClosesAPopUpAndNoneOutlivesItsBaseOrSession) {
  struct Case {
    const char* name;
    int32_t card;   // the card that opens it
    int32_t* open;  // its flag
  } cases[] = {{"the blueprint's", 0, &base_blueprint_popup}, {"the crate's", 1, &base_crate_popup}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_in();
    grant({1, 2});
    to_the_blueprints_tab();
    open_card(c.card);
    ASSERT_NE(*c.open, 0);
    screen_key(KEY_ESC);
    EXPECT_EQ(*c.open, 0) << "Esc closes the pop-up";
    EXPECT_EQ(game_state, (uint32_t)BASE) << "and the base stays";
    if (game_state == BASE) screen_key(KEY_ESC);
    ASSERT_EQ(game_state, (uint32_t)WORLD) << "the next Esc leaves for the map";
    screen_frame();
    screen_key(KEY_B);
    EXPECT_EQ(base_blueprint_popup + base_crate_popup, 0) << "back in the base";

    open_card(c.card);
    ASSERT_NE(*c.open, 0);
    log_out();
    log_in();
    grant({3, 4});
    screen_frame();
    screen_key(KEY_B);
    screen_click(24 + 118, 148 + 28);  // the Workshop, on its first tab
    screen_frame();
    EXPECT_EQ(base_blueprint_popup + base_crate_popup, 0) << "the next account's workshop";
    log_out();
  }
}

// A crate's delivery lasts until the airship reaches the cell it was sent to: its card reads "on
// its way" until then, and then another crate may be delivered and the map shows no beacon (the
// beacon stands for the delivery under way). A logout ends the delivery under way: the next
// account's crates read nothing of it and deliver at once.
TEST_F(WorkshopCrates, ADeliveryEndsWhenTheAirshipReachesItsCellOrTheSessionEnds) {
  log_in();
  grant({1, 2});
  to_the_blueprints_tab();
  const int32_t deliver_x = 960 - 270 + 150, deliver_y = 524 + 28;  // Deliver, 300 x 56 at (cx - 270, 524)
  open_card(1);
  screen_click(deliver_x, deliver_y);
  ASSERT_EQ(base_crate_delivery.crate, 1);
  const int32_t x = base_crate_delivery.x, y = base_crate_delivery.y;
  screen_frame();
  EXPECT_TRUE(a_crate_on_its_way());

  screen_key(KEY_ESC);
  ASSERT_EQ(game_state, (uint32_t)WORLD);
  // The airship flies to the cell over land it has seen (no ambush on the way).
  for (int32_t i = -6; i <= 6; i++)
    for (int32_t j = -6; j <= 6; j++) world_cell_record(i, j, 1)->visited = 1;
  ship_dest_set = 1, ship_dest_x = x, ship_dest_y = y;
  for (int32_t f = 0; f < 20000 && (ship_dest_set || ship_arrival_pending); f++) {
    plat_test_advance_tick(50);
    net_last_rx = plat_tick_count();  // the server's signs of life on the way
    app_update(0.05f);
  }
  ASSERT_EQ(ship_cell_x, x);
  ASSERT_EQ(ship_cell_y, y);
  EXPECT_EQ(base_crate_delivery.crate, 0) << "carried out: its beacon goes";
  screen_frame();
  screen_key(KEY_B);
  screen_frame();
  EXPECT_FALSE(a_crate_on_its_way());
  open_card(2);
  screen_click(deliver_x, deliver_y);
  EXPECT_EQ(base_crate_delivery.crate, 2) << "another crate's Deliver";

  log_out();
  log_in();
  grant({3, 4});
  to_the_blueprints_tab();
  EXPECT_FALSE(a_crate_on_its_way()) << "the next account's crates";
  open_card(2);
  screen_click(deliver_x, deliver_y);
  EXPECT_EQ(base_crate_delivery.crate, 2) << "the next account's own delivery";
}
