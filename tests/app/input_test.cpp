// The window procedure and input: the key map state by state, auto-repeat and held keys,
// focus loss, typed characters into the text fields, the wheel's limits, right clicks against
// drags, and left clicks into the interface latch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "net/account.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/world.h"
#include "world/encounter.h"
#include "worldui/chat.h"
#include "worldui/social_panels.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

enum { ESC = 0x1B, ENTER = 0x0D, SPACE = 0x20, TAB = 0x09, BACK = 0x08, F1 = 0x70, KEY_W = 0x57 };

PlatEvent event(int32_t kind) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind;
  return e;
}

// The frame the player sees, as the game's loop makes it: the picking, then the interface drawn
// (on the recording backend) and ended. The next key goes to the windows it drew, the next
// click to what it showed under the pointer.
void frame() {
  input_pick();
  ui_fake_clear();
  ui_frame_and_event_panel();
  ui_click_frame_end();
}

// A key pressed on the screen as it stands: the loop passes one key a frame, so each comes after
// a frame that showed what the one before did.
void key_down(int32_t vk, int32_t repeat = 0) {
  frame();
  PlatEvent e = event(PLAT_EVENT_KEY_DOWN);
  e.key = vk;
  e.repeat = repeat;
  app_wndproc(&e);
}

void key_up(int32_t vk) {
  PlatEvent e = event(PLAT_EVENT_KEY_UP);
  e.key = vk;
  app_wndproc(&e);
}

// Characters typed one a frame, as each comes with its key.
void type(const char16_t* text) {
  for (; *text; text++) {
    frame();
    PlatEvent e = event(PLAT_EVENT_CHAR);
    e.ch = *text;
    app_wndproc(&e);
  }
}

// A mouse event; a left press comes on a frame the player has seen.
void mouse(int32_t kind, int32_t button, int32_t x, int32_t y, int32_t shift = 0) {
  if (kind == PLAT_EVENT_BUTTON_DOWN && button == PLAT_BUTTON_LEFT) frame();
  PlatEvent e = event(kind);
  e.button = button;
  e.x = x;
  e.y = y;
  e.shift = shift;
  app_wndproc(&e);
}

void wheel(int32_t notches) {
  PlatEvent e = event(PLAT_EVENT_WHEEL);
  e.wheel = notches * 120;
  app_wndproc(&e);
}

// A soldier of the squad on the field, selected, on the player's turn: the action bar shows with
// what it draws over it (an armed order, the overwatch choice).
void a_soldier_selected() {
  battle_unit_count = 1;
  battle_units[0] = Unit{};
  battle_units[0].alive = 1, battle_units[0].side = 0, battle_units[0].hp = battle_units[0].max_hp = 10;
  battle_units[0].ap = 2;
  battle_selected_unit = 0;
  battle_side_to_move = 0, battle_action_count = 0, battle_result_countdown = 0, battle_deploy_phase = 0;
}

// One soldier in the offline base's hangar, the current one: the soldier panel shows over her.
void a_soldier_in_the_hangar() {
  squad_count = 1;
  squad_roster[0] = Unit{};
  squad_roster[0].alive = 1, squad_roster[0].item2 = -1, squad_roster[0].name = u"Test";
  battle_units[0] = squad_roster[0];
  battle_unit_count = 1;
  squad_current_member = 0;
}

// A 1920 x 1080 screen and the game's start values, with the settings file in a folder of
// the test's own.
struct Input : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ui_fake_install();
    screen_w = 1920;
    screen_h = 1080;
    ui_scale = 1.0f;
    game_state = MENU;
    // What one case leaves behind must not reach the next one in the same process.
    net_sync_block = net_fail_modal = 0;
    for (int32_t& k : input_keys) k = 0;
    input_click = input_drag = 0;
    ui_report_visible = ui_menu_open = ui_settings_open = 0;
    ui_report_text[0] = 0;
    acct_nick[0] = acct_password[0] = acct_password2[0] = acct_code[0] = acct_confirm_nick[0] = 0;
    wmode = online_mode = film_running = wui_admin_open = air_enc_active = 0;
    battle_auto_play = battle_duel = 0;
    battle_intro_timer = 0.0f;
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    net_sync_block = net_fail_modal = 0;
    ui_backend = &ui_backend_gl;
  }
};

}  // namespace

// ---- the key map ----

TEST_F(Input, EscapeByState) {
  struct Case {
    const char* what;
    uint32_t state;
    void (*setup)();
    uint32_t want_state;
    int32_t want_quit;
    int32_t (*check)();
  } cases[] = {
      {"menu quits", MENU, [] {}, MENU, 1, nullptr},
      {"menu closes settings first", MENU, [] { ui_settings_open = 1; }, MENU, 0, [] { return (int32_t)!ui_settings_open; }},
      {"account screen back to menu", WMENU, [] {}, MENU, 0, nullptr},
      {"battle opens the pause overlay", PLAY, [] {}, PLAY, 0, [] { return ui_menu_open; }},
      {"second Esc in battle quits", PLAY, [] { ui_menu_open = 1; }, PLAY, 1, nullptr},
      {"battle cancels aiming first", PLAY, [] { a_soldier_selected(); battle_order_mode = 1; }, PLAY, 0,
       [] { return (int32_t)(battle_order_mode == 0 && !ui_menu_open); }},
      {"battle closes the sub-menu first", PLAY, [] { a_soldier_selected(); battle_overwatch_menu = 1; }, PLAY, 0,
       [] { return (int32_t)(!battle_overwatch_menu && !ui_menu_open); }},
      // The pause overlay hides the action bar with the overwatch choice over it: the frame that
      // draws the overlay closes the choice, and Esc is the overlay's second Esc.
      {"the pause closes the sub-menu it hides", PLAY,
       [] {
         a_soldier_selected();
         battle_overwatch_menu = 1;
         ui_menu_open = 1;
       },
       PLAY, 1, [] { return (int32_t)!battle_overwatch_menu; }},
      {"duel opens the surrender prompt", PLAY, [] { battle_duel = 1; }, PLAY, 0, [] { return duel_surrender_prompt; }},
      {"result screen finishes the battle, back to the base", WIN, [] {}, BASE, 0, nullptr},
      {"base back to menu offline", BASE, [] {}, MENU, 0, nullptr},
      {"base back to the world", BASE, [] { wmode = 1; }, WORLD, 0, nullptr},
      {"base closes the card screen first", BASE,
       [] {
         wmode = 1;
         base_tab = BASE_TAB_SHIPYARD;  // the tab that shows it
         card_screen_open = 1;
         squad_detail_page = 1;
       },
       // The soldier's page the shipyard tab does not show is closed by the frame.
       BASE, 0, [] { return (int32_t)(!card_screen_open && squad_detail_page == 0); }},
      {"base closes a soldier page first", BASE, [] { squad_detail_page = 2; squad_panel_open = 1; }, BASE, 0,
       [] { return (int32_t)(squad_detail_page == 0 && squad_panel_open); }},
      {"base closes the soldier panel before leaving", BASE,
       [] {
         a_soldier_in_the_hangar();
         squad_panel_open = 1;
       },
       BASE, 0, [] { return (int32_t)!squad_panel_open; }},
      {"world base keeps a panel its tab does not show", BASE,
       [] { wmode = 1; squad_panel_open = 1; base_tab = BASE_TAB_SHIPYARD; }, WORLD, 0, nullptr},
      {"world left offline", WORLD, [] { wmode = 1; }, MENU, 0, [] { return (int32_t)(wmode == 0); }},
      {"world popup closes first", WORLD, [] { wmode = 1; world_popup_open = 1; }, WORLD, 0,
       [] { return (int32_t)(!world_popup_open && wmode == 1); }},
      {"world travel cancelled first", WORLD,
       [] {
         wmode = 1;
         ship_dest_set = 1;
         ship_dest_x = 40;
         ship_cell_x = 7;
       },
       WORLD, 0, [] { return (int32_t)(!ship_dest_set && ship_dest_x == 7); }},
      {"world online asks first", WORLD, [] { wmode = 1; online_mode = 1; }, WORLD, 0, [] { return world_leave_confirm; }},
      {"world confirmation hidden", WORLD, [] { wmode = 1; online_mode = 1; world_leave_confirm = 1; }, WORLD, 0,
       [] { return (int32_t)!world_leave_confirm; }},
      {"world details view closes first", WORLD,
       [] {
         wmode = 1;
         wui_selected = 1;
         frame();  // the cell selected is shown, then its details view opens
         wui_focus_flag = 1;
       },
       WORLD, 0, [] { return (int32_t)(!wui_focus_flag && wui_selected); }},
      {"factory leaves to its return state", FAC, [] { fac_return_state = WORLD; fx_particle_count = 5; }, WORLD, 0,
       [] { return (int32_t)(fx_particle_count == 0); }},
      {"film stops, nothing else", MENU, [] { film_running = 1; }, MENU, 0, [] { return (int32_t)!film_running; }},
      {"report form closes, nothing else", PLAY,
       [] {
         online_mode = 1;  // the form shows only online
         net_state = NET_ONLINE;
         ui_report_visible = 1;
       },
       PLAY, 0,
       [] { return (int32_t)(!ui_report_visible && !ui_menu_open); }},
      {"frozen: ignored", MENU, [] { net_sync_block = 1; }, MENU, 0, nullptr},
  };
  for (const Case& c : cases) {
    game_state = c.state;
    app_quit = 0;
    wmode = online_mode = 0;
    net_state = NET_OFFLINE;
    ui_settings_open = ui_menu_open = ui_report_visible = 0;
    battle_order_mode = battle_overwatch_menu = battle_duel = duel_surrender_prompt = 0;
    world_popup_open = ship_dest_set = world_leave_confirm = film_running = 0;
    wui_selected = wui_focus_flag = 0;
    net_sync_block = 0;
    card_screen_open = squad_detail_page = squad_panel_open = 0;
    base_tab = BASE_TAB_HANGAR;
    c.setup();
    key_down(ESC);
    EXPECT_EQ(game_state, c.want_state) << c.what;
    EXPECT_EQ(app_quit, c.want_quit) << c.what;
    if (c.check) {
      EXPECT_EQ(c.check(), 1) << c.what;
    }
  }
  // The world is left anyway from the confirmation by its leave button (Esc only closes it): the
  // button (660, 560), 190 x 60, takes the click in the frame after the one that showed it.
  game_state = WORLD;
  net_sync_block = 0;
  wmode = online_mode = 1;
  world_leave_confirm = 1;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 755, 590);
  mouse(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_LEFT, 755, 590);
  frame();
  EXPECT_EQ(game_state, MENU) << "left anyway from the confirmation";
  EXPECT_EQ(wmode, 0);
  EXPECT_EQ(world_leave_confirm, 0);
  online_mode = 0;
  squad_count = battle_unit_count = 0;
}

TEST_F(Input, OtherKeysByState) {
  // Q and E turn the camera by a quarter of a half turn in the battle and the world.
  for (uint32_t state : {PLAY, WORLD}) {
    game_state = state;
    cam_yaw_target = 1.0f;
    key_down('Q');
    EXPECT_FLOAT_EQ(cam_yaw_target, 1.0f - 3.1415927f / 4.0f) << state;
    key_down('E');
    key_down('E');
    EXPECT_FLOAT_EQ(cam_yaw_target, 1.0f + 3.1415927f / 4.0f) << state;
  }
  // M switches the music everywhere but in the account form, whose fields take letters.
  for (uint32_t state : {MENU, PLAY, WORLD, BASE, WIN}) {
    game_state = state;
    music_off = 0;
    key_down('M');
    EXPECT_EQ(music_off, 1) << state;
  }
  game_state = WMENU;
  music_off = 0;
  key_down('M');
  EXPECT_EQ(music_off, 0);
  // F1 opens the bug report online in the battle, the factory and a world air encounter, not
  // in the menu or the world without an encounter; offline it never opens.
  struct F1Case {
    uint32_t state;
    int32_t encounter, online, opens;
  } f1_cases[] = {
      {PLAY, 0, 1, 1},  {FAC, 0, 1, 1},   {WORLD, 1, 1, 1}, {WORLD, 0, 1, 0}, {MENU, 0, 1, 0},
      {PLAY, 0, 0, 0},  {FAC, 0, 0, 0},   {WORLD, 1, 0, 0}, {MENU, 0, 0, 0},
  };
  for (const F1Case& c : f1_cases) {
    game_state = c.state;
    air_enc_active = c.encounter;
    online_mode = c.online;
    ui_report_visible = 0;
    key_down(F1);
    EXPECT_EQ(ui_report_visible, c.opens) << c.state << " encounter " << c.encounter << " online " << c.online;
  }
  air_enc_active = online_mode = 0;
  ui_report_visible = 0;
  // P toggles auto-play outside duels; C brings the world camera back to the airship.
  game_state = PLAY;
  key_down('P');
  EXPECT_EQ(battle_auto_play, 1);
  battle_duel = 1;
  key_down('P');
  EXPECT_EQ(battle_auto_play, 1);
  battle_duel = 0;
  game_state = WORLD;
  cam_focus_x = cam_focus_z = 3.0f;
  key_down('C');
  EXPECT_FLOAT_EQ(cam_focus_x, 11.0f);
  EXPECT_FLOAT_EQ(cam_focus_z, 11.0f);
  // B goes to the base.
  key_down('B');
  EXPECT_EQ(game_state, BASE);
}

TEST_F(Input, WorldKeysWhileTheAutopilotRuns) {
  game_state = WORLD;
  world_autopilot_on = 1;
  for (int32_t vk : {(int32_t)'Q', (int32_t)'E', (int32_t)'W', (int32_t)'A', (int32_t)'S', (int32_t)'D', (int32_t)'M', 0x25, 0x28}) {
    key_down(vk);
    EXPECT_EQ(world_autopilot_interrupted, 0) << vk;
  }
  key_down('C');  // back to the airship is steering too
  EXPECT_EQ(world_autopilot_interrupted, 0);
  key_down('F');
  EXPECT_EQ(world_autopilot_interrupted, 1);
  // During an encounter every key is ignored.
  game_state = WORLD;
  air_enc_active = 1;
  cam_yaw_target = 0.0f;
  key_down('Q');
  EXPECT_FLOAT_EQ(cam_yaw_target, 0.0f);
}

// The boarding offer a crew fight driven back leaves on the WORLD screen: Enter or Space boards
// (online: the request to engage goes to the server, fighting by hand); other keys wait for it.
TEST_F(Input, EnterOrSpaceTakesTheBoardingOffer) {
  game_state = WORLD;
  online_mode = 1;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  for (int32_t vk : {(int32_t)ENTER, (int32_t)SPACE}) {
    SCOPED_TRACE(vk);
    wui_engage_pending = 1;
    battle_request_sent = battle_reply_ok = 0;
    world_local_ship_battle = 0;
    net_test_sent_count = 0;
    cam_yaw_target = 0.0f;
    key_down('Q');
    EXPECT_FLOAT_EQ(cam_yaw_target, 0.0f);
    EXPECT_EQ(wui_engage_pending, 1);
    key_down(vk);
    EXPECT_EQ(wui_engage_pending, 0);
    ASSERT_EQ(net_test_sent_count, 1);
    EXPECT_EQ(net_test_sent[2], MSG_ENCOUNTER_START);
    EXPECT_EQ(net_encounter_request.kind, 11);
    EXPECT_EQ(net_encounter_request.value, 0);
  }
  battle_request_sent = 0;
  net_encounter_request = {};
  net_test_capture = 0;
  net_state = NET_OFFLINE;
  online_mode = 0;
}

TEST_F(Input, FactoryKeys) {
  game_state = FAC;
  cfg_factory_option = 0;
  key_down('H');
  EXPECT_EQ(cfg_factory_option, 1);
  EXPECT_EQ(read_whole_file(dir.file("dunvarrowick.cfg")).size(), 3u);  // the option is saved
  EXPECT_FLOAT_EQ(fac_notice_time, 1.5f);
  key_down(TAB);
  key_down(TAB);
  key_down(TAB);
  EXPECT_EQ(fac_map, 0);
  key_down(TAB);
  EXPECT_EQ(fac_map, 1);
  // Two weapons: F, Q and the wheel switch; 1 and 2 take one. Every change holds the next shot
  // back while the weapon comes up; a switch also kicks the weapon model.
  fac_carried[0] = 4;
  fac_carried[1] = 9;
  fac_carried_count = 2;
  fac_weapon_slot = 4;
  fac_fire_delay = 0.0f;
  key_down('F');
  EXPECT_EQ(fac_weapon_slot, 9);
  EXPECT_FLOAT_EQ(fac_fire_delay, 0.35f);
  EXPECT_FLOAT_EQ(fac_weapon_kick, 0.6f);
  fac_fire_delay = 0.5f;  // a longer wait is kept
  wheel(1);
  EXPECT_EQ(fac_weapon_slot, 4);
  EXPECT_FLOAT_EQ(fac_fire_delay, 0.5f);
  key_down('Q');
  EXPECT_EQ(fac_weapon_slot, 9);
  key_down('1');
  EXPECT_EQ(fac_weapon_slot, 4);
  key_down('2');
  EXPECT_EQ(fac_weapon_slot, 9);
  // With one weapon carried, 2, F and Q do nothing.
  fac_carried_count = 1;
  fac_weapon_slot = 4;
  for (int32_t vk : {(int32_t)'2', (int32_t)'F', (int32_t)'Q'}) {
    key_down(vk);
    EXPECT_EQ(fac_weapon_slot, 4) << vk;
  }
  // E swaps the weapon in hand for the focused one lying at the feet: the new one comes into
  // hand with a pickup's rounds, the old one is left lying a little ahead, and the focus ends.
  fac_carried_count = 2;
  fac_pickup_count = 2;
  fac_pickups[1] = FacPickup{10.0f, 20.0f, 0, 12, 0, 0};
  fac_focus_pickup = 1;
  fac_player_yaw = 0.0f;
  fac_ammo[12] = 5;
  key_down('E');
  EXPECT_EQ(fac_weapon_slot, 12);
  EXPECT_EQ(fac_carried[0], 12);
  EXPECT_EQ(fac_carried[1], 9);
  EXPECT_EQ(fac_pickups[1].value, 4);
  EXPECT_FLOAT_EQ(fac_pickups[1].z, 20.3f);
  int32_t cls = data_item_types[12].item_class;
  EXPECT_EQ(fac_ammo[12], 5 + (cls == 1 ? 16 : cls == 2 ? 8 : 60));
  EXPECT_EQ(fac_focus_pickup, -1);
  EXPECT_EQ(fac_notice_text[0], u'+');
  EXPECT_FLOAT_EQ(fac_notice_time, 2.5f);
  // Space jumps from the floor only.
  fac_player_vy = 0.0f;
  fac_player_h = 0.3f;
  key_down(SPACE);
  EXPECT_FLOAT_EQ(fac_player_vy, 0.0f);
  fac_player_h = 0.0f;
  key_down(SPACE);
  EXPECT_FLOAT_EQ(fac_player_vy, 4.6f);
  // Enter leaves an ended level only 1.5 s after its end.
  fac_return_state = BASE;
  key_down(ENTER);
  EXPECT_EQ(game_state, FAC);
  fac_state = 1;
  fac_end_time = 1.0f;
  key_down(ENTER);
  EXPECT_EQ(game_state, FAC);
  fac_end_time = 1.6f;
  key_down(ENTER);
  EXPECT_EQ(game_state, BASE);
}

TEST_F(Input, AutoRepeatKeepsTheKeyHeldButNeverReachesTheKeyMap) {
  game_state = MENU;
  key_down(ESC, 1);
  EXPECT_EQ(app_quit, 0);
  EXPECT_EQ(input_keys[ESC], 1);
  key_up(ESC);
  EXPECT_EQ(input_keys[ESC], 0);
  // Keys pressed with Alt belong to the system.
  PlatEvent e = event(PLAT_EVENT_KEY_DOWN);
  e.key = 'W';
  e.system = 1;
  app_wndproc(&e);
  EXPECT_EQ(input_keys[KEY_W], 0);
}

TEST_F(Input, FocusLossReleasesEveryKeyAndTheBugReportRecordsNone) {
  game_state = PLAY;
  key_down('W');
  key_down(0x10);
  fac_fire_held = 1;
  EXPECT_EQ(input_keys[KEY_W], 1);
  PlatEvent e = event(PLAT_EVENT_FOCUS_LOST);
  app_wndproc(&e);
  for (int i = 0; i < 256; i++) EXPECT_EQ(input_keys[i], 0) << i;
  EXPECT_EQ(fac_fire_held, 0);
  // With the form open (online, where it shows), held keys read as released so the camera cannot
  // pan while typing.
  online_mode = 1;
  net_state = NET_ONLINE;
  ui_report_visible = 1;
  key_down('W');
  EXPECT_EQ(input_keys[KEY_W], 0);
  online_mode = 0;
  net_state = NET_OFFLINE;
}

TEST_F(Input, CloseEndsTheLoop) {
  PlatEvent e = event(PLAT_EVENT_CLOSE);
  app_wndproc(&e);
  EXPECT_EQ(app_quit, 1);
}

// ---- typed characters ----

TEST_F(Input, AccountFieldsRefuseBlanksAndKeepTheirLimits) {
  game_state = WMENU;
  acct_focus = ACCT_FIELD_NICK;
  type(u"ab cД\t\r");
  EXPECT_EQ(std::u16string(acct_nick), u"abcД");
  type(u"\b");
  EXPECT_EQ(std::u16string(acct_nick), u"abc");
  type(u"defghijklmnop");
  EXPECT_EQ(std::u16string(acct_nick), u"abcdefghij");  // 10 for the nick
  acct_focus = ACCT_FIELD_CODE;
  type(u"0123456789abcdefghij");
  EXPECT_EQ(std::u16string(acct_code), u"0123456789abcdef");  // 16 for the code
  acct_focus = ACCT_FIELD_PASSWORD2;
  type(u"0123456789abcdefghij");
  EXPECT_EQ(std::u16string(acct_password2), u"0123456789abcd");  // 14 for a password
  // Outside the account screen nothing takes characters.
  game_state = MENU;
  acct_focus = ACCT_FIELD_CONFIRM_NICK;
  type(u"abc");
  EXPECT_EQ(acct_confirm_nick[0], 0);
}

TEST_F(Input, BugReportTextTakesBlanksOnlyBetweenWords) {
  game_state = PLAY;
  online_mode = 1;  // the form shows only online
  net_state = NET_ONLINE;
  ui_report_visible = 1;
  type(u"  bad  crash\r\t\x1b");
  EXPECT_EQ(std::u16string(ui_report_text), u"bad crash");
  type(u"\b\b\b\b\b\b");
  EXPECT_EQ(std::u16string(ui_report_text), u"bad");
  std::u16string many(600, u'z');
  type(many.c_str());
  EXPECT_EQ(std::u16string(ui_report_text).size(), 500u);
  // The form keeps the keys too: Esc closes it and nothing else happens.
  key_down(ESC);
  EXPECT_EQ(ui_report_visible, 0);
  EXPECT_EQ(ui_menu_open, 0);
  // The admin list swallows every character: over the WORLD screen the open chat, which takes
  // them otherwise, gets none.
  ui_report_text[0] = 0;
  game_state = WORLD;
  wmode = 1;
  chat_ready = chat_open = 1;
  chat_input[0] = 0;
  type(u"x");
  ASSERT_EQ(std::u16string(chat_input), u"x") << "the chat takes what is typed";
  wui_admin_open = 1;
  type(u"abc");
  EXPECT_EQ(std::u16string(chat_input), u"x");
  EXPECT_EQ(wui_admin_open, 1);
  wui_admin_open = chat_ready = chat_open = 0;
  chat_input[0] = 0;
  wmode = online_mode = 0;
  net_state = NET_OFFLINE;
}

// ---- the wheel ----

TEST_F(Input, WheelMovesTheCameraWithinTheStateLimits) {
  struct Case {
    uint32_t state;
    float lo, hi;
  } cases[] = {{WORLD, 11.0f, 19.0f}, {BASE, 8.6f, 13.0f}, {MENU, 9.0f, 20.0f}, {PLAY, 9.0f, 20.0f}, {WIN, 9.0f, 20.0f}};
  for (const Case& c : cases) {
    game_state = c.state;
    cam_dist_target = 12.6f;
    wheel(1);  // one notch away from the player brings the camera 1.6 nearer
    EXPECT_NEAR(cam_dist_target, 11.0f, 1e-5f) << c.state;
    wheel(-30);
    EXPECT_FLOAT_EQ(cam_dist_target, c.hi) << c.state;
    wheel(30);
    EXPECT_FLOAT_EQ(cam_dist_target, c.lo) << c.state;
  }
  net_fail_modal = 1;
  game_state = MENU;
  wheel(-3);
  EXPECT_FLOAT_EQ(cam_dist_target, 9.0f);
}

// ---- drags and clicks ----

TEST_F(Input, ShortRightClickCancelsAimingALongDragTurnsTheCamera) {
  game_state = PLAY;
  battle_order_mode = 1;
  battle_overwatch_menu = 1;
  cam_yaw = cam_yaw_target = 0.5f;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_RIGHT, 100, 100);
  mouse(PLAT_EVENT_MOUSE_MOVE, 0, 103, 102);  // 5 px of wobble
  EXPECT_FLOAT_EQ(cam_yaw, 0.5f);
  mouse(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_RIGHT, 103, 102);
  EXPECT_EQ(battle_order_mode, 0);
  EXPECT_EQ(battle_overwatch_menu, 0);
  EXPECT_EQ(input_drag, 0);

  battle_order_mode = 1;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_RIGHT, 100, 100);
  mouse(PLAT_EVENT_MOUSE_MOVE, 0, 105, 100);  // travel 5: nothing yet
  mouse(PLAT_EVENT_MOUSE_MOVE, 0, 120, 100);  // travel 20: this move's 15 px turn the camera
  EXPECT_FLOAT_EQ(cam_yaw, 0.5f - 0.006f * 15.0f);
  EXPECT_FLOAT_EQ(cam_yaw_target, cam_yaw);
  mouse(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_RIGHT, 120, 100);
  EXPECT_EQ(battle_order_mode, 1);
}

TEST_F(Input, PanningMovesTheFocusWithoutLagAndStaysOnTheMap) {
  game_state = PLAY;
  cam_yaw = cam_yaw_target = 0.0f;
  cam_dist = 15.0f;
  cam_tan_y = 0.36f;
  cam_focus_x = cam_focus_eased_x = 13.0f;
  cam_focus_z = cam_focus_eased_z = 13.0f;
  // A middle drag to the right carries the ground right: the focus moves left (-x at yaw 0).
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_MIDDLE, 500, 500);
  mouse(PLAT_EVENT_MOUSE_MOVE, 0, 510, 500);
  float p = 2.0f * 0.36f * 15.0f / 1080.0f;
  EXPECT_NEAR(cam_focus_x, 13.0f - 10.0f * p, 1e-4f);
  EXPECT_FLOAT_EQ(cam_focus_eased_x, cam_focus_x);
  EXPECT_FLOAT_EQ(cam_focus_z, 13.0f);
  EXPECT_FLOAT_EQ(cam_yaw, 0.0f);
  mouse(PLAT_EVENT_MOUSE_MOVE, 0, 30000, 500);
  EXPECT_FLOAT_EQ(cam_focus_x, 0.0f);
  mouse(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_MIDDLE, 30000, 500);
  // A right drag with Shift pans too.
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_RIGHT, 500, 500, 1);
  EXPECT_EQ(input_drag_pan, 1);
  mouse(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_RIGHT, 500, 500);
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_RIGHT, 500, 500, 0);
  EXPECT_EQ(input_drag_pan, 0);
}

// What a slow frame finds waiting: a click on the nick's box, the nick typed, a click on the
// password's box, the password typed. Each click reaches its own frame, and the characters
// after it wait for the frame that reads it.
std::vector<PlatEvent> s_pending;
bool next_pending(PlatEvent* out) {
  if (s_pending.empty()) return false;
  *out = s_pending.front();
  s_pending.erase(s_pending.begin());
  return true;
}

TEST_F(Input, AFrameTakesEventsUpToItsFirstClick) {
  game_state = WMENU;
  acct_focus = ACCT_FIELD_NICK;
  auto press = [](int32_t kind, int32_t button, int32_t x, int32_t y) {
    PlatEvent e = event(kind);
    e.button = button, e.x = x, e.y = y;
    return e;
  };
  auto ch = [](char16_t c) {
    PlatEvent e = event(PLAT_EVENT_CHAR);
    e.ch = c;
    return e;
  };
  s_pending = {press(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_RIGHT, 5, 5), press(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_RIGHT, 5, 5),
               ch(u'a'), press(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 100, 200),
               press(PLAT_EVENT_BUTTON_UP, PLAT_BUTTON_LEFT, 100, 200), ch(u'b'),
               press(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 300, 400), ch(u'c')};
  input_click = 0;
  frame();  // the account screen as it shows before the events
  EXPECT_EQ(app_pump_events(next_pending), 1);
  // A right click is not a click of the interface: the frame goes on to the left one.
  EXPECT_EQ(input_click, 1);
  EXPECT_EQ(mouse_x, 100);
  EXPECT_EQ(mouse_y, 200);
  EXPECT_EQ(std::u16string(acct_nick), u"a");
  EXPECT_EQ(s_pending.size(), 4u);
  // The frame's screen reads the click and moves the focus; the next frame types into it.
  input_click = 0;
  acct_focus = ACCT_FIELD_PASSWORD;
  frame();
  EXPECT_EQ(app_pump_events(next_pending), 1);
  EXPECT_EQ(std::u16string(acct_password), u"b");
  EXPECT_EQ(mouse_x, 300);
  EXPECT_EQ(s_pending.size(), 1u);
  input_click = 0;  // read by that frame's screen as well
  frame();
  EXPECT_EQ(app_pump_events(next_pending), 0);
  EXPECT_EQ(std::u16string(acct_password), u"bc");
  EXPECT_TRUE(s_pending.empty());
}

TEST_F(Input, LeftClicksGoToTheLatchOrTheScreen) {
  for (uint32_t state : {MENU, BASE, WMENU, WORLD}) {
    game_state = state;
    input_click = 0;
    mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 50, 60);
    EXPECT_EQ(input_click, 1) << state;
    EXPECT_EQ(mouse_x, 50);
    EXPECT_EQ(mouse_y, 60);
  }
  // In the world a click away from the toolbar interrupts the autopilot.
  world_autopilot_on = 1;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 50, 60);
  EXPECT_EQ(world_autopilot_interrupted, 1);
  // The factory reads its buttons itself.
  game_state = FAC;
  input_click = 0;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 50, 60);
  EXPECT_EQ(input_click, 0);
  // Offline any click closes the pause overlay but one on its language switch, which stands under
  // the squad list and its toggles (with no unit listed, from 110 units down and 180 from the right).
  game_state = PLAY;
  battle_unit_count = 0;
  ui_menu_open = 1;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 960, 432 + 190);
  EXPECT_EQ(ui_menu_open, 0);
  ui_menu_open = 1;
  input_click = 0;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1920 - 100, 110 + 22);
  EXPECT_EQ(ui_menu_open, 1);
  EXPECT_EQ(input_click, 1);
  // Online the report button takes it where the overlay draws it (0.2 of the height + 166);
  // a click lower down closes the overlay.
  online_mode = 1;
  ui_menu_open = 1;
  input_click = 0;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 960, 216 + 190);
  EXPECT_EQ(ui_menu_open, 1);
  EXPECT_EQ(input_click, 1);
  input_click = 0;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 960, 432 + 190);
  EXPECT_EQ(ui_menu_open, 0);
  EXPECT_EQ(input_click, 0);
  // The auto-play button under the squad list at the right edge, with two own units listed: the
  // frame after the press takes it.
  online_mode = 0;
  ui_menu_open = 0;
  battle_unit_count = 3;
  battle_units[0].side = 0;
  battle_units[1].side = 0;
  battle_units[2].side = 1;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1920 - 200, 24 + 68 * 2 + 10);
  frame();
  EXPECT_EQ(battle_auto_play, 1);
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1920 - 200, 24 + 68 * 2 + 45);
  frame();
  EXPECT_EQ(battle_auto_play, 1);
  // The loot option below it flips the setting.
  int32_t loot = cfg_option_b2;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1920 - 200, 70 + 68 * 2 + 14);
  frame();
  EXPECT_EQ(cfg_option_b2, !loot);
  EXPECT_EQ(battle_auto_play, 1);
  // A click skips the landing intro.
  battle_intro_timer = 3.0f;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 10, 10);
  EXPECT_FLOAT_EQ(battle_intro_timer, 0.0f);
  // A click ends a running replay of a killing hit (auto-play off, or none runs) and is used up
  // by it; once the replay's two seconds are over, its flag still up, the click is the screen's.
  battle_auto_play = 0;
  battle_crit_film = 1;
  battle_crit_film_start = game_time - 0.5f;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1920 - 200, 24 + 68 * 2 + 10);
  EXPECT_EQ(battle_crit_film, 0);
  EXPECT_EQ(battle_auto_play, 0);
  battle_crit_film = 1;
  battle_crit_film_start = game_time - 5.0f;
  mouse(PLAT_EVENT_BUTTON_DOWN, PLAT_BUTTON_LEFT, 1920 - 200, 24 + 68 * 2 + 10);
  frame();
  EXPECT_EQ(battle_auto_play, 1);
}

TEST_F(Input, RawMotionReachesOnlyTheFirstPersonModes) {
  PlatEvent e = event(PLAT_EVENT_RAW_MOTION);
  e.dx = 5;
  e.dy = -3;
  game_state = PLAY;
  app_wndproc(&e);
  EXPECT_EQ(input_raw_seen, 0);
  game_state = FAC;
  app_wndproc(&e);
  app_wndproc(&e);
  EXPECT_EQ(input_raw_dx, 10);
  EXPECT_EQ(input_raw_dy, -6);
  EXPECT_EQ(input_raw_seen, 1);
}

TEST_F(Input, PickingSetsTheScaleAndFindsNothingOffTheBattle) {
  screen_h = 1440;
  game_state = MENU;
  battle_hover_x = battle_hover_slot = 5;
  input_pick();
  EXPECT_FLOAT_EQ(ui_scale, 1440.0f / 1080.0f);
  EXPECT_EQ(battle_hover_x, -1);
  EXPECT_EQ(battle_hover_slot, -1);
  // The picking runs the camera: the orbit with yaw 0 looks down the -z axis at pitch 0.9, so
  // the middle of the screen meets the ground 0.6 / tan 0.9 = 0.476 short of the focus.
  game_state = PLAY;
  screen_w = 1000;
  screen_h = 1000;
  cam_yaw = 0.0f;
  cam_dist = 15.0f;
  cam_shake = 0.0f;
  cam_focus_eased_x = 13.5f;
  cam_focus_eased_z = 7.75f;
  mouse_x = 500;
  mouse_y = 500;
  input_pick();
  EXPECT_EQ(battle_hover_x, 13);
  EXPECT_EQ(battle_hover_y, 7);
  // 0.1 of the half-width right: 0.036 of the ray's 15.8 units, 0.57 units to the right.
  mouse_x = 550;
  input_pick();
  EXPECT_EQ(battle_hover_x, 14);
  EXPECT_EQ(battle_hover_y, 7);
  // Off the map: nothing.
  cam_focus_eased_x = 40.0f;
  input_pick();
  EXPECT_EQ(battle_hover_x, -1);
  // The world: one cell is 1.5 units, the airship's cell sits at 11; a cell more than 8 away
  // from the camera's focus is not offered.
  game_state = WORLD;
  ship_cell_x = 100;
  ship_cell_y = -50;
  cam_world_pitch = 0.9f;
  cam_focus_x = cam_focus_eased_x = 11.0f;
  cam_focus_z = cam_focus_eased_z = 11.0f;
  mouse_x = 1000;  // the right edge: 15.8 x 0.36 = 5.7 units right of the airship
  mouse_y = 500;
  input_pick();
  EXPECT_EQ(world_hover_x, 104);
  EXPECT_EQ(world_hover_y, -50);
  EXPECT_EQ(world_hover_valid, 1);
  EXPECT_EQ(battle_hover_x, -1);
  cam_focus_x = 11.0f + 1.5f * 15.0f;  // the focus moves 15 cells away; the view has not yet
  input_pick();
  EXPECT_EQ(world_hover_x, 104);
  EXPECT_EQ(world_hover_valid, 0);
}
