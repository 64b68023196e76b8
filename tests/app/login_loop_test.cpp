// Logging in to the world through the game's own update step against the loopback server's
// account side: registering a nick enters WORLD online with the server's catalogue and its
// recovery code; the remembered key logs in again with an empty password and brings back the
// uploaded profile; a wrong password and a wrong code show their refusals; a new password by
// code; pending records from an earlier session block the game until acknowledged; a language
// switch online brings the other catalogue; a deletion removes the remembered account; logging
// out, and every way a session ends on the account screen, leave the offline game as at start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <cstring>
#include <string>
#include <thread>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/run.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "net/updater.h"
#include "platform/plat.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/start_state.h"
#include "support/temp_dir.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"

namespace {

void set(char16_t* field, int cap, const std::u16string& text) {
  std::memset(field, 0, sizeof(char16_t) * (size_t)cap);
  for (size_t i = 0; i < text.size() && (int)i < cap - 1; i++) field[i] = text[i];
}

struct LoginLoop : ::testing::Test {
  TempDir dir;
  TestGameServer server;
  std::unique_ptr<TestAccountServer> accounts;

  void SetUp() override {
    std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
    ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
    std::memcpy(data_buffer, file.data(), file.size());
    cfg_language = 0;
    data_install();
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    plat_test_set_appdata_root(dir.file("appdata").c_str());
    net_test_forget_server_address();
    accounts = std::make_unique<TestAccountServer>(server);
    ASSERT_TRUE(server.start(false));
    write_whole_file(dir.file("server.txt"), server.server_txt());
  }
  void TearDown() override {
    net_close(u"");
    for (int i = 0; i < 300 && net_socket_threads_running.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.stop();
    plat_test_set_appdata_root(nullptr);
    online_mode = wmode = 0;
  }
  // Runs update steps until done() or about twelve seconds.
  template <typename Done>
  bool run(Done done) {
    for (int frame = 0; frame < 6000; frame++) {
      app_update(1.0f / 60.0f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The account screen as the main menu's online button leaves it.
  void open_screen() {
    net_close(u"");
    game_state = WMENU;
    online_mode = wmode = 0;
    acct_focus = 0;
    acct_register = 0;
    net_status_text = u"";
    acct_remembered = acct_load();
  }
  bool login(const std::u16string& nick, const std::u16string& password, int reg) {
    set(acct_nick, ACCT_NICK_UNITS, nick);
    set(acct_password, ACCT_PASSWORD_UNITS, password);
    set(acct_password2, ACCT_PASSWORD_UNITS, password);
    acct_register = reg;
    acct_start_login();
    return net_state == NET_CONNECTING;
  }
  bool in_world() { return run([] { return game_state == WORLD && net_state == NET_ONLINE; }); }
  bool refused() { return run([] { return net_state == NET_OFFLINE; }); }

  // The game's window procedure: a key pressed and let go, characters typed, a left click at
  // (x, y) pixels; the click waits for the frame below to take it.
  static void key(int32_t vk) {
    PlatEvent e{};
    e.kind = PLAT_EVENT_KEY_DOWN, e.key = vk;
    app_wndproc(&e);
    e.kind = PLAT_EVENT_KEY_UP;
    app_wndproc(&e);
  }
  static void type(const std::u16string& text) {
    for (char16_t c : text) {
      PlatEvent e{};
      e.kind = PLAT_EVENT_CHAR, e.ch = c;
      app_wndproc(&e);
    }
  }
  // One frame of the interface on the recording kit at 1920 x 1080 (a pixel a unit), after a left
  // click at (x, y) pixels when x >= 0, which goes to what the last frame showed there; the frame
  // is then what the player sees (the next click and keys go to it), and the mouse goes off the
  // screen.
  static void frame(int32_t x = -1, int32_t y = -1) {
    const UiBackend* kept_backend = ui_backend;
    ui_fake_install();
    screen_w = 1920, screen_h = 1080;
    mouse_x = mouse_y = -100;
    input_click = 0;
    PlatEvent e{};
    e.x = x, e.y = y, e.button = PLAT_BUTTON_LEFT;
    if (x >= 0) {
      e.kind = PLAT_EVENT_BUTTON_DOWN;
      app_wndproc(&e);
    }
    ui_scale = 1.0f;
    ui_frame_and_event_panel();
    ui_click_frame_end();
    if (x >= 0) {
      e.kind = PLAT_EVENT_BUTTON_UP;
      app_wndproc(&e);
    }
    mouse_x = mouse_y = -100;
    ui_backend = kept_backend;
  }
  // A text the last frame drew.
  static bool drawn(const std::u16string& text) {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == text) return true;
    return false;
  }

  // The globals of the online client, the world and its panels, the squad, its profile and the
  // base's figures that differ from their values at start-up, one "file:name" a line, but for
  // what outlives a session (named here with why) and the names in also_kept.
  static std::string left_of_the_session(const std::set<std::string>& also_kept = {}) {
    for (int i = 0; i < 300 && net_socket_threads_running.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::set<std::string> files;
    // The squad's files hold the squad and the profile the session played and the base's figures.
    for (const char* folder : {"net", "world", "world/film", "worldui", "squad"})
      for (const auto& e : std::filesystem::directory_iterator(std::string(DV_TEST_SOURCE_DIR) + "/" + folder))
        if (e.path().extension() == ".cpp") files.insert(e.path().filename().string());
    // What the resets keep on purpose.
    const std::set<std::string> kept = {
        // The save blocks and the upload's copy, each built whole before it is written or sent.
        "save_blocks.cpp:squad_block", "save_blocks.cpp:world_block", "save_blocks.cpp:_ZL8s_upload",
        // The connection's lock and its generation: a retired socket thread still compares it.
        "transport.cpp:net_lock", "transport.cpp:net_lock_ready", "transport.cpp:net_generation",
        // The server address, read once from server.txt.
        "server_address.cpp:server_host", "server_address.cpp:server_port", "server_address.cpp:server_tls",
        "server_address.cpp:_ZL13s_server_read",
        // The site array's memory (its records are emptied).
        "server_lists.cpp:server_sites", "server_lists.cpp:server_site_capacity", "server_lists.cpp:_ZL7staging",
        "server_lists.cpp:cell_bonus_x", "server_lists.cpp:cell_bonus_y", "server_lists.cpp:cell_bonus_level",
        "server_lists.cpp:cell_bonus_percent",
        // app/update.cpp shares world/update.cpp's file name: the game clock is not the world's.
        "update.cpp:game_time",
        // The WORLD screen's tooltips of its flag and autopilot buttons, written by every frame
        // before it draws them.
        "world_toggles.cpp:_ZN12_GLOBAL__N_110s_flag_tipE", "world_toggles.cpp:_ZN12_GLOBAL__N_115s_autopilot_tipE"};
    // The generated world's caches answer for the seed they were built for (emptied, not zeroed),
    // the route search's work arrays are written before they are read, and a function's own
    // static buffer is scratch.
    auto scratch = [](const std::string& g) {
      return g.rfind("gen_", 0) == 0 || g.rfind("route.cpp:_ZL", 0) == 0 || g.find(":_ZZ") != std::string::npos;
    };
    std::string left;
    for (const std::string& g : start_state_differences()) {
      std::string file = g.substr(0, g.find(':'));
      if (files.count(file) && !kept.count(g) && !also_kept.count(g) && !scratch(g)) left += g + "\n";
    }
    return left;
  }
};

// The server's figures of the base: the caps of the supplies and the materials, the stock
// counters, the workshop's tier, the automatic conversion switched on, a production order, the
// infirmary counter, and a site for the airship base's list of sites.
std::vector<std::string> base_figures() {
  return {TestWire().u16(500).u16(300).u8(0).zeros(6).msg(114), TestWire().u16(4).u16(1).zeros(8).msg(63),
          TestWire().u8(3).msg(65), TestWire().zeros(3).u8(1).zeros(5).msg(103),
          test_order_record(2, 1, {{4, 4, 0}}), TestWire().u8(6).msg(71), test_array_size(1, 1),
          test_world_objects({{5, -3, 0, 0, 0, 0, 2}}, {}, {}), test_array_size(1, 0)};
}
bool base_figures_arrived() {
  return base_supply_cap == 500 && base_material_cap == 300 && base_stock_counters[0] == 4 && base_workshop_tier == 3 &&
         base_auto_convert == 1 && base_production_order.kind == 2 && base_server_counter == 6 && base_site_count == 1;
}

TEST_F(LoginLoop, RegisterThenLogInWithTheRememberedKey) {
  open_screen();
  EXPECT_EQ(acct_remembered, 0);
  ASSERT_TRUE(login(u"Пилот", u"крепкий-1", 1));
  ASSERT_TRUE(in_world()) << (int)net_fail_modal;
  EXPECT_EQ(online_mode, 1);
  EXPECT_EQ(catalog_ready, 1);
  EXPECT_EQ(std::u16string(catalog_text[1020]), u"Сейчас базой управляет сервер.");
  EXPECT_EQ(world_seed, accounts->world_seed);
  EXPECT_EQ(world_home_x, 3);
  EXPECT_TRUE(accounts->has_account(u"пилот"));
  // The new account's recovery code arrives once and opens its dialog.
  ASSERT_TRUE(run([] { return acct_code_dialog == 1; }));
  char16_t code[ACCT_CODE_TEXT_UNITS];
  acct_code_text(code);
  std::string want = accounts->recovery_code(u"Пилот");
  EXPECT_EQ(std::u16string(code), std::u16string(want.begin(), want.begin() + 4) + u"-" +
                                      std::u16string(want.begin() + 4, want.begin() + 8) + u"-" +
                                      std::u16string(want.begin() + 8, want.end()));
  acct_code_dialog_close();

  // Leaving uploads the world; the next visit fills in the nick and an empty password logs in.
  net_shutdown();
  ASSERT_TRUE(server.wait_received(MSG_PROFILE_UPLOAD, 1, 3000));
  set(acct_nick, ACCT_NICK_UNITS, u"");
  open_screen();
  EXPECT_EQ(acct_remembered, 1);
  EXPECT_EQ(std::u16string(acct_nick), u"Пилот");
  ASSERT_TRUE(login(u"Пилот", u"", 0));
  ASSERT_TRUE(in_world());
  EXPECT_EQ(acct_code_dialog, 0);  // no new code at a plain login
}

// The server keeps the airship's cell from its last state message: the next login's reply puts
// the airship there, with home where it was.
TEST_F(LoginLoop, TheNextLoginFindsTheAirshipWhereItsLastStateLeftIt) {
  open_screen();
  ASSERT_TRUE(login(u"Lotsman", u"tihiy-veter", 1));
  ASSERT_TRUE(in_world());
  acct_code_dialog_close();
  int states = server.count_received(MSG_SHIP_STATE);
  ship_cell_x = 9, ship_cell_y = -7;
  net_send_ship_state();
  ASSERT_TRUE(server.wait_received(MSG_SHIP_STATE, states + 1, 3000));
  // A state the game sent at the login may reach the server after the count above was taken:
  // the frames run until the server keeps the cell sent last.
  int32_t x = 0, y = 0;
  ASSERT_TRUE(run([&] { return accounts->airship_cell(u"lotsman", &x, &y) && x == 9 && y == -7; }))
      << "the server kept (" << x << ", " << y << ")";
  net_shutdown();
  ship_cell_x = ship_cell_y = 0;
  open_screen();
  ASSERT_TRUE(login(u"Lotsman", u"", 0));
  ASSERT_TRUE(in_world());
  EXPECT_EQ(ship_cell_x, 9);
  EXPECT_EQ(ship_cell_y, -7);
  EXPECT_EQ(world_home_x, accounts->home_x);
  EXPECT_EQ(world_home_y, accounts->home_y);
}

TEST_F(LoginLoop, RefusalsKeepThePlayerOnTheScreen) {
  accounts->add_account(u"Штурман", u"верный-пароль");
  open_screen();
  ASSERT_TRUE(login(u"Штурман", u"неверный", 0));
  ASSERT_TRUE(refused());
  EXPECT_EQ(game_state, (uint32_t)WMENU);
  EXPECT_EQ(net_fail_modal, 0);
  EXPECT_EQ(std::u16string(net_status_text), u"неверный ник или пароль");
  // Registering a taken nick (case does not matter).
  ASSERT_TRUE(login(u"штурман", u"другой-пароль", 1));
  ASSERT_TRUE(refused());
  EXPECT_EQ(std::u16string(net_status_text), u"этот ник уже занят");
  // A wrong recovery code.
  acct_recovery_form = 1;
  set(acct_code, ACCT_CODE_UNITS, u"aaaa-bbbb-cccc");
  acct_code_login = 1;
  ASSERT_TRUE(login(u"Штурман", u"новый-пароль", 0));
  ASSERT_TRUE(refused());
  EXPECT_EQ(std::u16string(net_status_text), u"неверный ник или код восстановления");
  EXPECT_EQ(acct_code_login, 0);
}

TEST_F(LoginLoop, ANewPasswordByCodeAndTheCodeRequest) {
  std::string code = accounts->add_account(u"Механик", u"забытый-1");
  open_screen();
  acct_recovery_form = 1;
  std::u16string typed;
  for (size_t i = 0; i < code.size(); i++) {
    if (i == 4) typed += u' ';
    if (i == 8) typed += u'-';
    typed += (char16_t)std::tolower((unsigned char)code[i]);
  }
  set(acct_code, ACCT_CODE_UNITS, typed);
  acct_code_login = 1;
  ASSERT_TRUE(login(u"Механик", u"свежий-22", 0));
  ASSERT_TRUE(in_world());
  EXPECT_EQ(acct_recovery_form, 0);
  EXPECT_EQ(acct_code[0], 0);
  // The new password works from now on, and asks for a new code.
  open_screen();
  std::memset(acct_password, 0, sizeof acct_password);
  acct_remembered = 0;
  acct_new_code_wanted = 1;
  ASSERT_TRUE(login(u"Механик", u"свежий-22", 0));
  ASSERT_TRUE(in_world());
  ASSERT_TRUE(run([] { return acct_code_dialog == 1; }));
  EXPECT_NE(accounts->recovery_code(u"Механик"), code);
  acct_code_dialog_close();
}

TEST_F(LoginLoop, PendingRecordsOfAnEarlierSessionBlockUntilAcknowledged) {
  accounts->add_account(u"Связист", u"пароль-связи");
  open_screen();
  ASSERT_TRUE(login(u"Связист", u"пароль-связи", 0));
  ASSERT_TRUE(in_world());
  // Two records left by a session that broke off.
  std::string r1 = test_msg(25, std::string(41, '\x01')), r2 = test_msg(25, std::string(41, '\x02'));
  char path[PLAT_PATH_MAX];
  ASSERT_TRUE(net_pending_path(path, sizeof path));
  write_whole_file(path, r1 + r2);
  open_screen();
  ASSERT_TRUE(login(u"Связист", u"", 0));
  ASSERT_TRUE(in_world());
  EXPECT_EQ(net_sync_block, 1);
  float frozen = game_time;
  ASSERT_TRUE(run([] { return net_sync_block == 0; }));
  EXPECT_LE(game_time - frozen, 1.0f / 60.0f + 1e-4f);  // the game waited: at most the frame that lifted the block
  std::vector<std::string> got = accounts->pending_records();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], r1);
  EXPECT_EQ(got[1], r2);
  EXPECT_EQ(read_whole_file(path), "");
}

TEST_F(LoginLoop, TheServerGreetsEveryLoginAndTheChatOpens) {
  accounts->add_account(u"Связист", u"пароль-связи");
  for (int round = 0; round < 2; round++) {
    open_screen();
    ASSERT_TRUE(login(u"Связист", round ? u"" : u"пароль-связи", 0));
    ASSERT_TRUE(in_world());
    ASSERT_TRUE(run([] { return chat_ready == 1; })) << "no greeting at login " << round;
    ASSERT_GE(chat_history_count, 1);
    EXPECT_EQ(std::u16string(chat_history[chat_history_count - 1].nick), u"Сервер");
  }
  // With the greeting shown, a pickup found on arrival still goes to the server as its record.
  int32_t px = 0, py = 0;
  bool found = false;
  for (int32_t r = 1; r <= 6 && !found; r++)
    for (int32_t dy = -r; dy <= r && !found; dy++)
      for (int32_t dx = -r; dx <= r && !found; dx++) {
        px = world_home_x + dx, py = world_home_y + dy;
        found = world_cell_class(px, py) == CELL_EMPTY && world_supply_pickup_at(px, py) > 0;
      }
  ASSERT_TRUE(found);
  ASSERT_TRUE(run([] { return net_sync_block == 0 && net_pending_count == 0; }));
  world_arrival_pickup(world_cell_record(px, py, 1));
  ASSERT_TRUE(run([&] {
    for (const std::string& m : accounts->pending_records())
      if (m.size() == 44 && (uint8_t)m[3] == 9 && (int32_t)test_read_u32(m, 6) == px && (int32_t)test_read_u32(m, 10) == py)
        return true;
    return false;
  })) << "no pickup record for " << px << " " << py;
}

// A hand-run server's small world follows every accepted login: a registration, a login with the
// remembered key and one by recovery code each bring its big airship of no player at (-5, 4).
TEST_F(LoginLoop, TheServersWorldFollowsEveryAcceptedLogin) {
  server.set_login_script(test_world_script());
  auto big_airship = [] {
    const uint8_t* s = world_ship_at(-5, 4);
    return s && (s[0] | s[1] << 8 | s[2] << 16 | (uint32_t)s[3] << 24) == 0xF0000005u;
  };
  open_screen();
  ASSERT_TRUE(login(u"Лоцман", u"речной-ветер", 1));
  ASSERT_TRUE(in_world());
  EXPECT_TRUE(run(big_airship)) << "after the registration";
  acct_code_dialog_close();
  open_screen();
  ASSERT_EQ(world_ship_count, 0);
  ASSERT_TRUE(login(u"Лоцман", u"", 0));
  ASSERT_TRUE(in_world());
  EXPECT_TRUE(run(big_airship)) << "after the login with the remembered key";
  open_screen();
  ASSERT_EQ(world_ship_count, 0);
  acct_recovery_form = 1;
  std::string code = accounts->recovery_code(u"Лоцман");
  set(acct_code, ACCT_CODE_UNITS, std::u16string(code.begin(), code.end()));
  acct_code_login = 1;
  ASSERT_TRUE(login(u"Лоцман", u"новый-курс", 0));
  ASSERT_TRUE(in_world());
  EXPECT_TRUE(run(big_airship)) << "after the login by recovery code";
}

TEST_F(LoginLoop, AnswersKeepThePlayersFiguresAndPayTheBattle) {
  accounts->add_account(u"Связист", u"пароль-связи");
  open_screen();
  ASSERT_TRUE(login(u"Связист", u"пароль-связи", 0));
  ASSERT_TRUE(in_world());
  ASSERT_TRUE(run([] { return net_sync_block == 0 && net_pending_count == 0; }));
  profile_money = 500;
  world_fuel = 60;
  profile_words[PROFILE_LEVEL] = 4;
  // A won battle (type 1, value 1) with two kills: the server asks for the figures, then takes
  // the record with them and pays 30 and 5 a kill.
  uint8_t record[NET_PENDING_BYTES] = {44, 0, 25, 1, 1, 2};
  ASSERT_TRUE(net_pending_add(record));
  ASSERT_TRUE(run([] { return net_pending_count == 0 && !net_ack_wait; }));
  EXPECT_EQ(profile_money, 540);
  EXPECT_EQ(world_fuel, 60) << "the fuel as it was";
  EXPECT_EQ(profile_words[PROFILE_LEVEL], 4);
  EXPECT_NE(std::u16string(ui_result_text).find(u"+40"), std::u16string::npos);
  // A reached goal's claim: the level moves on, the figures stay.
  net_request_cooldown = 0.0f;
  ASSERT_EQ(net_send_action(5, 4, 0), 1);
  ASSERT_TRUE(run([] { return profile_words[PROFILE_LEVEL] == 5; }));
  EXPECT_EQ(profile_money, 540);
  EXPECT_EQ(world_fuel, 60);
}

TEST_F(LoginLoop, ALanguageSwitchOnlineBringsTheOtherCatalogue) {
  accounts->add_account(u"Radist", u"password-1");
  open_screen();
  ASSERT_TRUE(login(u"Radist", u"password-1", 0));
  ASSERT_TRUE(in_world());
  ui_set_language(1);
  EXPECT_EQ(catalog_rerequest, 1);
  ASSERT_TRUE(run([] { return catalog_rerequest == 0; }));
  EXPECT_EQ(std::u16string(catalog_text[1020]), u"The server runs your base right now.");
  EXPECT_EQ(net_state, NET_ONLINE);
  ui_set_language(0);
  ASSERT_TRUE(run([] { return catalog_rerequest == 0; }));
}

TEST_F(LoginLoop, DeletionRemovesTheRememberedAccount) {
  accounts->add_account(u"Игрок", u"удаляемый-1");
  open_screen();
  ASSERT_TRUE(login(u"Игрок", u"удаляемый-1", 0));
  ASSERT_TRUE(in_world());
  char path[PLAT_PATH_MAX];
  ASSERT_TRUE(acct_path(path, sizeof path));
  ASSERT_TRUE(plat_file_exists(path));
  net_shutdown();
  open_screen();
  ASSERT_EQ(acct_remembered, 1);
  acct_delete_state = 1;
  set(acct_confirm_nick, ACCT_NICK_UNITS, u"Игрок");
  acct_delete_state = 2;
  acct_start_login();
  ASSERT_TRUE(run([] { return acct_delete_state == 0 && net_state == NET_OFFLINE; }));
  EXPECT_EQ(game_state, (uint32_t)WMENU);
  EXPECT_FALSE(accounts->has_account(u"Игрок"));
  EXPECT_FALSE(plat_file_exists(path));
  EXPECT_EQ(std::u16string(net_status_text), u"Аккаунт удалён");
  open_screen();
  EXPECT_EQ(acct_remembered, 0);
}

TEST_F(LoginLoop, AReplyWithoutTheCatalogueFailsTheLogin) {
  accounts->add_account(u"Тихий", u"пароль-тихий");
  accounts->send_catalogue = false;
  open_screen();
  ASSERT_TRUE(login(u"Тихий", u"пароль-тихий", 0));
  ASSERT_TRUE(run([] { return net_fail_modal != 0; }));
  EXPECT_EQ(std::u16string(net_status_text), u"Сервер не прислал каталог текстов");
  EXPECT_EQ(game_state, (uint32_t)WMENU);
  net_fail_modal = 0;
}

// Logging out the way the player does (Esc, the confirmation answered with "leave anyway") puts
// the online client, the world and its panels, the squad, its profile and the base's figures
// back as the program started: every global of their files is compared with its value at
// start-up (left_of_the_session names what outlives a session, with why).
TEST_F(LoginLoop, LoggingOutLeavesTheOnlineGameAsAtStartUp) {
  if (!k_start_state_readable) GTEST_SKIP() << "the globals cannot be read whole under the address checker";
  ASSERT_TRUE(start_state_capture());
  open_screen();
  ASSERT_TRUE(login(u"Навигатор", u"надёжный-7", 1));
  ASSERT_TRUE(in_world());
  ASSERT_TRUE(run([] { return acct_code_dialog == 1; }));
  acct_code_dialog_close();
  for (const std::string& m : base_figures()) server.session(0)->send(m);
  ASSERT_TRUE(run(base_figures_arrived)) << "the base's figures arrive";
  // A little of a session: frames of the world online, a destination chosen.
  ship_dest_x = ship_cell_x + 3, ship_dest_y = ship_cell_y, ship_dest_set = 1;
  for (int i = 0; i < 60; i++) app_update(1.0f / 60.0f);
  // The first Esc drops the destination; the next leaves.
  world_leave_confirm = 2;
  input_key_down(27);
  EXPECT_EQ(ship_dest_set, 0);
  input_key_down(27);
  EXPECT_EQ(game_state, (uint32_t)MENU);
  EXPECT_EQ(online_mode, 0);
  EXPECT_EQ(left_of_the_session(), "") << "left changed by the session after logging out";
}

// Every way a session ends on the account screen rather than by the player's logout: the server
// blocks the account, resets its progress or deletes it while the player plays; a deletion asked
// for on the screen; a login refused, or refused for another version of the game, after the
// catalogue, a profile block and the base's figures came; and a login the player leaves before
// its answer. The screen says why (the refusal's text) with the nick as the form has it (a
// deletion empties it), and once the player has gone back to the menu the offline game meets
// nothing of the session: every global of the online client, the world and its panels, the
// squad and the base's figures is as at start-up, but the account screen's form and status line.
TEST_F(LoginLoop, EveryWayASessionEndsOnTheAccountScreenLeavesTheOfflineGameAsAtStartUp) {
  if (!k_start_state_readable) GTEST_SKIP() << "the globals cannot be read whole under the address checker";
  ASSERT_TRUE(start_state_capture());
  enum Stage { PLAYING, DELETING, LOGGING_IN };
  const struct {
    const char* name;
    Stage stage;          // where the session stands when it ends
    int refusal;          // the server's refusal that ends it; 0: the player backs out with Esc
    const char16_t* status;  // the account screen's status line after it
    bool nick_kept;          // the form keeps the nick
  } paths[] = {
      {"blocked while playing", PLAYING, 9, u"аккаунт заблокирован владельцем игры", true},
      {"progress reset while playing", PLAYING, 10, u"прогресс обнулён владельцем игры — войдите снова", true},
      {"deleted while playing", PLAYING, 7, u"Аккаунт удалён", false},
      {"deleted from the account screen", DELETING, 7, u"Аккаунт удалён", false},
      // Last: these take the login over from the account side, with an answer in part.
      {"refused after a profile came", LOGGING_IN, 2, u"на сервере нет мест", true},
      {"refused for another version", LOGGING_IN, 3, u"другая версия игры — обновление", true},
      {"left before the answer", LOGGING_IN, 0, u"", true},
  };
  // The account screen's form as the player typed it and its status line stay; so does the
  // remembered login an accepted login saved (the screen logs in with it again). Besides: the
  // last message taken (the refusal itself: its bytes, the route it took and the sign of life it
  // gave, which its handler's reset must leave to the dispatcher still reading it), and the sight
  // radius that the world update works out every frame from the figures of the game at hand.
  const std::set<std::string> kept = {
      "account.cpp:acct_nick",   "account.cpp:acct_password", "account.cpp:acct_password2",
      "account.cpp:acct_focus",  "account.cpp:acct_remembered", "account_file.cpp:_ZL16s_remembered_key",
      "transport.cpp:net_status_text", "dispatch.cpp:net_dispatch_route", "pump.cpp:net_msg_buf",
      "pump.cpp:net_msg_len",    "pump.cpp:net_last_rx",      "update.cpp:world_sight_radius"};
  int n = 0;
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    const std::u16string nick = u"Vahta" + std::u16string(1, (char16_t)(u'1' + n++)), password = u"dozor-nochyu";
    accounts->add_account(nick, password);
    if (p.stage == LOGGING_IN) {
      // The server answers the login with its catalogue, a profile block and the base's figures,
      // and waits.
      server.on(1, [](TestGameSession& s, const std::string&) {
        for (const std::string& m : test_catalogue_messages(test_content_catalogue("ru"), 0x80000000u)) s.send(m);
        s.send(test_msg(15, std::string(64, '\x11')));
        for (const std::string& m : base_figures()) s.send(m);
      });
    }
    open_screen();
    if (p.stage == DELETING) {
      set(acct_confirm_nick, ACCT_NICK_UNITS, nick);
      acct_delete_state = 2;
    }
    ASSERT_TRUE(login(nick, password, 0));
    if (p.stage == PLAYING) {
      ASSERT_TRUE(in_world());
      for (const std::string& m : base_figures()) server.last_session()->send(m);
      ASSERT_TRUE(run(base_figures_arrived)) << "the base's figures arrive";
    } else if (p.stage == LOGGING_IN) {
      ASSERT_TRUE(run([] { return base_figures_arrived() && catalog_ready && net_profile_payload_len > 0; }));
      ASSERT_EQ(game_state, (uint32_t)WMENU);
    }
    // An update already under way: the version refusal starts no second one.
    if (p.refusal == 3) update_state.store(UPDATE_DOWNLOADING);
    if (p.stage == DELETING) {
      ASSERT_TRUE(run([] { return acct_delete_state == 0 && net_state == NET_OFFLINE; }));
    } else if (p.refusal) {
      server.last_session()->send(test_msg(14, std::string(1, (char)p.refusal)));
      ASSERT_TRUE(refused());
    }
    if (p.refusal) {
      EXPECT_EQ(game_state, (uint32_t)WMENU);
      EXPECT_EQ(std::u16string(net_status_text), p.status);
      EXPECT_EQ(std::u16string(acct_nick), p.nick_kept ? nick : u"");
      // The screen as drawn shows the reason and the nick.
      const UiBackend* kept_backend = ui_backend;
      ui_fake_install();
      screen_w = 1024, screen_h = 768, ui_scale = 768.0f / 1080.0f;
      mouse_x = mouse_y = -100;
      input_click = 0;
      ui_fake_clear();
      ui_frame_and_event_panel();
      ui_click_frame_end();  // the screen the player sees, where the Esc below goes
      bool reason = false, nick_shown = false;
      for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
        reason = reason || o->text() == p.status;
        nick_shown = nick_shown || o->text().rfind(nick, 0) == 0;
      }
      ui_backend = kept_backend;
      EXPECT_TRUE(reason) << "the account screen shows the refusal";
      EXPECT_EQ(nick_shown, p.nick_kept) << "the nick field";
    }
    // Back to the menu, and from it to the offline game: Esc on the account screen as it shows.
    if (!p.refusal) frame();
    input_key_down(27);
    update_state.store(UPDATE_IDLE);
    EXPECT_EQ(game_state, (uint32_t)MENU);
    EXPECT_EQ(online_mode, 0);
    EXPECT_EQ(wmode, 0);
    EXPECT_EQ(left_of_the_session(kept), "") << "left changed by the session";
  }
}


// The server's caps of the supplies and of the materials come with the session. Logged out, the
// offline game has none: its WORLD status line, the airship's top bar and the workshop's stocks
// and resources pages show the supplies and the materials without the server's " / cap" (which
// the status line's room, chosen for the offline texts, does not count on at 4:3).
TEST_F(LoginLoop, AfterLoggingOutTheOfflineGameShowsNoCapOfTheServer) {
  accounts->add_account(u"Intendant", u"zapasy-est");
  open_screen();
  ASSERT_TRUE(login(u"Intendant", u"zapasy-est", 0));
  ASSERT_TRUE(in_world());
  server.session(0)->send(TestWire().u16(4321).u16(8765).u8(0).zeros(6).msg(114));
  ASSERT_TRUE(run([] { return base_supply_cap == 4321 && base_material_cap == 8765; }));
  for (int i = 0; i < 3 && game_state == WORLD; i++) {
    world_leave_confirm = 2;
    input_key_down(27);
  }
  ASSERT_EQ(game_state, (uint32_t)MENU);

  // The offline airship world with its supplies and materials, on a 4:3 screen.
  wmode = 1;
  profile_words[PROFILE_CURRENCY3] = 1234;
  base_materials[0] = 567;
  const UiBackend* kept_backend = ui_backend;
  ui_fake_install();
  screen_w = 1024, screen_h = 768, ui_scale = 768.0f / 1080.0f;
  mouse_x = mouse_y = -100;
  const struct {
    const char* name;
    uint32_t state;
    int32_t tab, workshop_tab;
    std::u16string figure;  // the figure its line shows
  } screens[] = {
      {"the WORLD status line", WORLD, BASE_TAB_HANGAR, 0, u"1234"},
      {"the airship's top bar", BASE, BASE_TAB_HANGAR, 0, u"1234"},
      {"the workshop's stocks", BASE, BASE_TAB_WORKSHOP, WORKSHOP_TAB_STOCKS, u"1234"},
      {"the workshop's resources", BASE, BASE_TAB_WORKSHOP, WORKSHOP_TAB_RESOURCES, u"567"},
  };
  for (const auto& c : screens) {
    SCOPED_TRACE(c.name);
    game_state = c.state, base_tab = c.tab, base_workshop_tab = c.workshop_tab;
    input_click = 0;
    ui_fake_clear();
    ui_frame_and_event_panel();
    bool figure = false;
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
      const std::u16string t = o->text();
      figure = figure || t.find(c.figure) != std::u16string::npos;
      EXPECT_EQ(t.find(u"4321"), std::u16string::npos) << "the server's cap of the supplies";
      EXPECT_EQ(t.find(u"8765"), std::u16string::npos) << "the server's cap of the materials";
    }
    EXPECT_TRUE(figure) << "the line with the figure is drawn";
  }
  ui_backend = kept_backend;
  game_state = MENU;
}

// The server's rules rewrite item rows; logging out puts back the rows the offline game had: the
// built-in table with the data file's own records over it (here a data file that switches rows
// 0..39 on and gives row 5 its own record), not the server's.
TEST_F(LoginLoop, LoggingOutPutsBackTheItemRowsOfTheDataFile) {
  auto put = [](int32_t at, int32_t value) {
    uint8_t* p = data_image + DATA_OFS_RULES + 4 * at;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)((uint32_t)value >> (8 * i));
  };
  // The image is the data file every later test installs: its rules go back when this test ends.
  struct KeepRules {
    uint8_t bytes[DATA_RULES_BYTES];
    KeepRules() { std::memcpy(bytes, data_image + DATA_OFS_RULES, sizeof bytes); }
    ~KeepRules() { std::memcpy(data_image + DATA_OFS_RULES, bytes, sizeof bytes); }
  };
  const auto keep = std::make_unique<KeepRules>();
  put(1939, 1);
  const int32_t offline5[6] = {3, 9, 4, 11, 22, 2};
  for (int i = 0; i < 6; i++) put(1940 + 6 * 5 + i, offline5[i]);
  data_install();
  const ItemType offline_row5 = data_item_types[5], offline_row6 = data_item_types[6];
  ASSERT_EQ(offline_row5.damage_max, 9);
  const int32_t rules_offline = data_rules[1940 + 6 * 6];

  accounts->add_account(u"Oruzheynik", u"stal-i-med");
  open_screen();
  ASSERT_TRUE(login(u"Oruzheynik", u"stal-i-med", 0));
  ASSERT_TRUE(in_world());
  // The server's records of rows 5 and 6 (entries 1970..1981).
  std::string values;
  for (int32_t v : {5, 30, 2, 8, 40, 1, 7, 12, 6, 20, 35, 3}) values += test_u32((uint32_t)v);
  server.session(0)->send(test_msg(110, test_u16(1940 + 6 * 5) + test_u16(12) + values));
  ASSERT_TRUE(run([] { return data_item_types[6].damage_max == 12; }));
  EXPECT_EQ(data_item_types[5].damage_max, 30);

  net_shutdown();
  EXPECT_EQ(std::memcmp(&data_item_types[5], &offline_row5, sizeof offline_row5), 0);
  EXPECT_EQ(std::memcmp(&data_item_types[6], &offline_row6, sizeof offline_row6), 0);
  EXPECT_EQ(data_rules[1940 + 6 * 6], rules_offline);
}

// The bug-report form a session left open ends with that session when it ends on the account
// screen (the account blocked, its progress reset, deleted): a click there gives a field the
// focus and the letters typed go into it, the first Esc leaves for the menu, and the next login
// finds no report of the last session.
TEST_F(LoginLoop, TheReportFormEndsWithTheSessionThatEndsOnTheAccountScreen) {
  int n = 0;
  for (int refusal : {REJECT_BLOCKED, REJECT_PROGRESS_RESET, REJECT_ACCOUNT_DELETED}) {
    SCOPED_TRACE(refusal);
    const std::u16string nick = u"Otchet" + std::u16string(1, (char16_t)(u'1' + n++)), password = u"pishu-otchet";
    accounts->add_account(nick, password);
    open_screen();
    ASSERT_TRUE(login(nick, password, 0));
    ASSERT_TRUE(in_world());
    // The WORLD screen's report button opens the form, and the player types.
    frame();
    const UiFakeOp* button = nullptr;
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == catalog_text[1248] && !o->glyphs.empty()) button = o;
    ASSERT_NE(button, nullptr);
    frame((int32_t)button->glyphs[0].x + 4, (int32_t)button->glyphs[0].y + 8);
    ASSERT_EQ(ui_report_visible, 1);
    frame();  // the form opened by the click shows
    type(u"lag");
    ASSERT_EQ(std::u16string(ui_report_text), u"lag");
    server.last_session()->send(test_msg(MSG_LOGIN_REJECT, std::string(1, (char)refusal)));
    ASSERT_TRUE(refused());
    ASSERT_EQ(game_state, (uint32_t)WMENU);
    EXPECT_EQ(ui_report_visible, 0);
    // The nick field takes the click and the letters (a deletion has emptied it).
    frame();
    frame(800, 395);
    EXPECT_EQ(acct_focus, ACCT_FIELD_NICK);
    const std::u16string before(acct_nick);
    type(u"xy\b");
    EXPECT_EQ(std::u16string(acct_nick), before + u"x");
    EXPECT_EQ(ui_report_text[0], 0);
    key(27);
    EXPECT_EQ(game_state, (uint32_t)MENU) << "the first Esc leaves the account screen";
    open_screen();
    ASSERT_TRUE(login(nick, password, 0));
    ASSERT_TRUE(in_world());
    EXPECT_EQ(ui_report_visible, 0);
    EXPECT_EQ(ui_report_text[0], 0);
  }
}

// Esc while a deletion's login waits for the server's answer leaves the deletion with the login:
// back on the account screen its login form shows, and its Play button logs in.
TEST_F(LoginLoop, LeavingADeletionsLoginOpensTheScreenOnItsLoginForm) {
  const std::u16string nick = u"Peredumal", password = u"ne-udalyat";
  accounts->add_account(nick, password);
  server.on(1, [](TestGameSession&, const std::string&) {});  // the login is taken, not answered
  open_screen();
  frame();
  frame(800, 395);  // the nick field
  type(nick);
  key(9);
  type(password);
  frame();
  frame(800, 842);  // "delete the account"
  ASSERT_EQ(acct_delete_state, 1);
  type(nick);
  frame();
  frame(960, 565);  // "delete forever"
  ASSERT_EQ(acct_delete_state, 2);
  ASSERT_TRUE(run([] { return net_state == NET_LOGIN_SENT; }));
  key(27);
  ASSERT_EQ(game_state, (uint32_t)MENU);
  open_screen();
  frame();
  EXPECT_TRUE(drawn(app_builtin_text(ACCT_TXT_PLAY)));
  EXPECT_FALSE(drawn(app_builtin_text(ACCT_TXT_DELETE_TITLE)));
  EXPECT_EQ(acct_confirm_nick[0], 0);
  frame(960, 565);
  EXPECT_NE(net_state, NET_OFFLINE) << "the Play button starts a login";
}

// A new recovery code is asked for by the login its button starts, and by no later one: not after
// that login was refused, nor after the player left it before its answer.
TEST_F(LoginLoop, ANewCodeIsAskedForOnlyByTheLoginItsButtonStarted) {
  for (bool refused_first : {true, false}) {
    SCOPED_TRACE(refused_first ? "refused" : "left");
    const std::u16string nick = refused_first ? u"Kododin" : u"Koddva", password = u"staryi-kod";
    accounts->add_account(nick, password);
    open_screen();
    set(acct_nick, ACCT_NICK_UNITS, nick);
    set(acct_password, ACCT_PASSWORD_UNITS, refused_first ? u"nevernyi" : password);
    frame();
    frame(1050, 842);  // "new recovery code"
    ASSERT_NE(net_state, NET_OFFLINE);
    if (refused_first) {
      ASSERT_TRUE(refused());
      ASSERT_EQ(std::u16string(net_status_text), app_builtin_text(ACCT_TXT_REJECT_PASSWORD));
    } else {
      key(27);
      ASSERT_EQ(game_state, (uint32_t)MENU);
      open_screen();
    }
    // A plain login next: the airship's state it sends comes after any code request it made.
    int states = server.count_received(MSG_SHIP_STATE);
    set(acct_password, ACCT_PASSWORD_UNITS, password);
    frame();
    frame(960, 565);  // "play"
    ASSERT_TRUE(in_world());
    ASSERT_TRUE(server.wait_received(MSG_SHIP_STATE, states + 1, 3000));
    EXPECT_EQ(server.count_received(MSG_NEW_CODE_REQUEST), 0);
    EXPECT_EQ(acct_code_dialog, 0);
  }
}

// A factory run's result that the closed connection could not take stays queued for its own
// account alone: blocked, the account's next login sends it; another account's login never does,
// nor is that account's own result held up by it (the landmark dialog's buttons wait for an empty
// queue); deleted or reset, the account's result is dropped, so that the login after a reset
// starts from the reset.
TEST_F(LoginLoop, AResultQueuedWhenTheSessionEndedGoesOutOnlyForItsOwnAccount) {
  const struct {
    const char* name;
    int refusal;
    bool same_account;  // the next login is the same account's
    bool sent;          // the queued result goes out then
  } ways[] = {
      {"blocked, the same account again", REJECT_BLOCKED, true, true},
      {"blocked, another account", REJECT_BLOCKED, false, false},
      {"deleted, another account", REJECT_ACCOUNT_DELETED, false, false},
      {"progress reset, the same account again", REJECT_PROGRESS_RESET, true, false},
  };
  // A level of the site at (x, 5) as the lobby starts it, and the results the server took from it.
  auto start_level = [](int32_t x) {
    fac_site_session = SiteSession{x, 5, 1, 0x20, 77u, 1};
    fac_reported = 0;
    world_site_member = -1;
    fac_start_from_lobby();
  };
  auto results_of = [this](int32_t x) {
    int count = 0;
    for (const std::string& m : server.received())
      if (m.size() == 20 && (uint8_t)m[2] == MSG_WORLD_ACTION && (int32_t)test_read_u32(m, 4) == x) count++;
    return count;
  };
  int n = 0;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    const std::u16string first = u"Zavod" + std::u16string(1, (char16_t)(u'1' + n)), password = u"tsekh-nomer";
    const std::u16string second = first + u"b";
    const int32_t x = 100 + 10 * n++;
    accounts->add_account(first, password);
    accounts->add_account(second, password);
    open_screen();
    ASSERT_TRUE(login(first, password, 0));
    ASSERT_TRUE(in_world());
    start_level(x);
    ASSERT_EQ(game_state, (uint32_t)FAC);
    server.last_session()->send(test_msg(MSG_LOGIN_REJECT, std::string(1, (char)w.refusal)));
    ASSERT_TRUE(refused());
    ASSERT_EQ(game_state, (uint32_t)WMENU);
    key(27);
    open_screen();
    ASSERT_TRUE(login(w.same_account ? first : second, password, 0));
    ASSERT_TRUE(in_world());
    // The account's own run, left with Esc: its result goes out at once.
    start_level(x + 5);
    ASSERT_EQ(game_state, (uint32_t)FAC);
    key(27);
    EXPECT_TRUE(run([&] { return results_of(x + 5) == 1; })) << "the account's own result";
    EXPECT_EQ(net_world_action_count, 0);
    EXPECT_EQ(results_of(x), w.sent ? 1 : 0) << "the result queued when the session ended";
  }
}

}  // namespace
