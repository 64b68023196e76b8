// Logging in to the world by input on the real game, against the loopback server's account
// side: the main menu's online button, a new nick registered, the game in WORLD online; quit and
// start again: the nick is filled in and an empty password logs in with the remembered key; in
// English a wrong password shows the refusal; the deletion removes the remembered account.
// Screens along the way are saved as online_*.png under the build folder. Each run has a private
// X server of its own, so keys sent to it cannot land in another test's window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"

namespace {

// The game on a private screen of its own, waited on through its log's progress; the speed seam
// at one step a frame has it acknowledge each click, key and nudge once drawn.
struct OnlineGame : TestGameProcess {
  // The whole test within 280 s; a wait gives up after a minute without a line in the log.
  TestGameProgress progress{{this}, std::chrono::seconds(60), std::chrono::seconds(280)};
  bool wait_line(const std::string& line, int n) { return progress.wait_line(*this, line, n); }
  void shot(const std::string& name) {
    settle();  // the screen shows what the last input did
    TestGameProcess::shot(name);
  }
};

// The account screen in units (1920 x 1080 for a 16:9 screen): c is the centre.
constexpr float C = 960;
void open_account_screen(OnlineGame& g) {
  g.click(C, 552 + 32);  // the main menu's online button (no campaign saved: the second button)
}

// The language button switches to English. On a busy machine a click can be held back (the
// screen's first slow frames drop it), so it is clicked again until the log says the language
// is English; a late click that switched back counts as one more try.
void switch_to_english(OnlineGame& g) {
  auto last_language = [&g]() {
    std::string l = g.log();
    size_t at = l.rfind("LANG ");
    return at == std::string::npos ? -1 : std::atoi(l.c_str() + at + 5);
  };
  for (int attempt = 0; attempt < 4 && last_language() != 1; attempt++) {
    int lines = g.count("LANG ");
    g.click(1920 - 180 + 75, 24 + 22);  // the language button
    g.progress.wait([&] { return g.count("LANG ") != lines; });
  }
  ASSERT_EQ(last_language(), 1) << g.log();
}

}  // namespace

TEST(OnlineLogin, RegisterRememberRefuseAndDeleteByInput) {
  OnlineGame g;
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  const std::string acc = g.dir.file("dunvarrowick.acc");

  // 1. Register a new nick: the game enters the world online.
  ASSERT_TRUE(g.start({"DV_TEST_SPEED=1"}));
  ASSERT_TRUE(g.wait_line("MODE MENU", 1)) << g.log();
  open_account_screen(g);
  ASSERT_TRUE(g.wait_line("MODE WMENU", 1)) << g.log();
  g.click(C - 230 + 100, 606 + 18);  // "registration"
  g.click(C, 345 + 28 + 23);         // the nick's box
  g.type("Pilot7");
  g.click(C - 230 + 100, 435 + 28 + 23);  // the password's box
  g.type("sky-high-42");
  g.click(C + 6 + 100, 435 + 28 + 23);  // the repeat
  g.type("sky-high-42");
  g.shot("online_register_ru.png");
  g.click(C, 540 + 29);  // "register"
  ASSERT_TRUE(g.wait_line("NET online id=", 1)) << g.log();
  ASSERT_TRUE(g.wait_line("MODE WORLD", 1)) << g.log();
  EXPECT_TRUE(accounts.has_account(u"pilot7"));
  g.shot("online_world_code_ru.png");
  EXPECT_EQ(g.close(), 0) << g.log();
  std::string file = read_whole_file(acc);
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file.substr(0, 4), "KVA2");
  EXPECT_EQ(file.find("sky-high"), std::string::npos);
  EXPECT_EQ(file.find("P\0i\0l\0o\0t\0", 0, 10), std::string::npos);
  int logins = server.count_received(1);

  // 2. Start again: the nick is filled in and "play" with an empty password logs in.
  ASSERT_TRUE(g.start({"DV_TEST_SPEED=1"}));
  ASSERT_TRUE(g.wait_line("MODE MENU", 2)) << g.log();
  open_account_screen(g);
  ASSERT_TRUE(g.wait_line("MODE WMENU", 2)) << g.log();
  g.shot("online_remembered_ru.png");
  g.click(C, 540 + 29);  // "play"
  ASSERT_TRUE(g.wait_line("NET online id=", 2)) << g.log();
  ASSERT_TRUE(g.wait_line("MODE WORLD", 2)) << g.log();
  ASSERT_TRUE(server.wait_received(1, logins + 1, 3000));
  TestLogin second;
  for (const std::string& m : server.received())
    if (test_parse_login(m).ok) second = test_parse_login(m);
  EXPECT_EQ(second.nick, u"Pilot7");
  EXPECT_EQ(second.create, 0);
  EXPECT_EQ(g.close(), 0) << g.log();

  // 3. In English, a wrong password: the refusal, and the player stays on the screen.
  ASSERT_TRUE(g.start({"DV_TEST_SPEED=1"}));
  ASSERT_TRUE(g.wait_line("MODE MENU", 3)) << g.log();
  open_account_screen(g);
  ASSERT_TRUE(g.wait_line("MODE WMENU", 3)) << g.log();
  switch_to_english(g);
  g.click(C, 435 + 28 + 23);  // the password's box
  g.type("wrong-pass");
  g.click(C, 540 + 29);  // "play"
  ASSERT_TRUE(g.wait_line("NET login refused, code 1", 1)) << g.log();
  g.shot("online_refused_en.png");
  std::string l = g.log();
  EXPECT_EQ(l.find("MODE WORLD", l.rfind("MODE WMENU")), std::string::npos);
  // The login went out in English.
  std::vector<std::string> got = server.received();
  TestLogin wrong;
  for (const std::string& m : got)
    if (test_parse_login(m).ok) wrong = test_parse_login(m);
  EXPECT_EQ(wrong.language, 1);
  EXPECT_EQ(wrong.nick, u"Pilot7");

  // 4. Delete the account: the typed password goes, the remembered key logs in to delete.
  g.click(C, 435 + 28 + 23);
  for (int i = 0; i < 12; i++) g.xdotool({"key", "BackSpace"});
  g.settle();
  g.shot("online_cleared_en.png");
  g.click(C - 230 + 100, 824 + 18);  // "delete account"
  g.type("Pilot7");                  // the confirmation has the focus
  g.shot("online_delete_en.png");
  g.click(C, 540 + 27);  // "delete forever"
  ASSERT_TRUE(g.wait_line("NET login refused, code 7", 1)) << g.log();
  EXPECT_FALSE(accounts.has_account(u"Pilot7"));
  EXPECT_FALSE(std::filesystem::exists(acc));
  g.shot("online_deleted_en.png");
  EXPECT_EQ(g.close(), 0) << g.log();
  l = g.log();
  EXPECT_EQ(l.find("CRASH"), std::string::npos) << l;
  EXPECT_EQ(l.find("NET fail"), std::string::npos) << l;
  server.stop();
}
