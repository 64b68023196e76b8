// A duel between two real game processes on the loopback game server with its account side and
// duel relay: each registers its own nick by input and enters its base in the world; the host
// calls the guest (the challenge test seam, as the fight button of another player's airship
// does), the guest accepts the invitation by a click on its popup, and the duel is played to its
// result: the host's squad plays itself (the auto-play test seam), the guest ends each of its
// turns with Enter. Both show the same result from their own side, and the guest's
// units as the guest holds them hash the same as the host's (both log the hash). Or the guest
// gives up, and the host plays on to its own result. Each game runs on a private screen of its
// own; both screens are saved mid-duel as online_duel_*.png under the build folder. The test
// waits on the games' progress (their logs grow with every mode change and, under the speed
// seam, every battle turn), not on a fixed time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_duel_relay.h"
#include "support/test_game_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float C = 960;  // the centre of the 1920-unit wide interface

// The hash of a "DUEL ... units=" line that starts with head ("" when there is none).
std::string units_of(const std::string& log, const std::string& head) {
  size_t at = log.find(head);
  if (at == std::string::npos) return "";
  size_t u = log.find("units=", at);
  size_t end = log.find('\n', at);
  if (u == std::string::npos || u > end) return "";
  return log.substr(u + 6, 8);
}

// The guest's orders the host got through the relay (relayed payloads of kind 5).
int guest_orders(const TestGameServer& server) {
  int n = 0;
  for (const std::string& m : server.received())
    if (m.size() > 3 && (uint8_t)m[2] == 8 && (uint8_t)m[3] == 5) n++;
  return n;
}

}  // namespace

// Two games on the loopback server, each online in its base, the host's squad playing itself:
// the host calls the guest, which accepts by a click on the invitation's first answer, and the
// duel begins on both.
struct DuelOfTwo {
  TestGameProcess host, guest;
  TestGameServer server;
  TestAccountServer accounts{server};
  TestDuelRelay relay;
  TestGameProgress progress{{&host, &guest}, std::chrono::seconds(150), std::chrono::seconds(900)};
  uint32_t host_id = 0, guest_id = 0;
  // Why the games cannot run here ("" when they can).
  std::string cannot_run() {
    if (!host.display.usable()) return "no DISPLAY: the game's window cannot open";
    if (!host.display.private_screen() || !guest.display.private_screen())
      return "keys on a shared display could reach another window";
    if (!x_program_exists("xdotool")) return "xdotool is not installed";
    return "";
  }
  // The new account's recovery code is shown once over the world, and takes every key while it
  // shows: the player goes on by its button (once a frame has shown it) before pressing B.
  static void go_on_from_the_code(TestGameProcess& g) {
    g.settle();
    g.click(C + 20 + 150, 546 + 27);  // "continue"
    g.settle();
  }
  void begin() {
    accounts.send_rules = true;
    test_duel_relay_install(server, relay, &accounts);
    ASSERT_TRUE(server.start(false));
    ASSERT_TRUE(host.prepare(server.server_txt()));
    ASSERT_TRUE(guest.prepare(server.server_txt()));
    // The guest gets online and waits in its base.
    ASSERT_TRUE(guest.start({"DV_TEST_SPEED=16"}));
    guest_id = test_register_by_input(guest, progress, "Wren5", "duel-pass-42");
    ASSERT_NE(guest_id, 0u) << guest.log();
    go_on_from_the_code(guest);
    ASSERT_TRUE(guest.key("b"));
    ASSERT_TRUE(progress.wait_line(guest, "MODE BASE")) << guest.log();
    // The host calls it as soon as it is online and its world shows the duel's pop-ups, once it
    // went on from its recovery code; the call's waiting pop-up then takes every key, and the host
    // waits in the world for the answer.
    ASSERT_TRUE(host.start(
        {"DV_TEST_SPEED=16", "DV_TEST_DUEL_AUTO=1", "DV_TEST_DUEL_CALL=" + std::to_string(guest_id)}));
    host_id = test_register_by_input(host, progress, "Heron8", "duel-pass-42");
    ASSERT_NE(host_id, 0u) << host.log();
    ASSERT_NE(host_id, guest_id);
    go_on_from_the_code(host);
    // The invitation names the host; the guest accepts with the popup's first answer.
    ASSERT_TRUE(progress.wait_line(guest, "DUEL invitation from " + std::to_string(host_id))) << guest.log();
    guest.shot("online_duel_invitation_ru.png");
    // Again for a new invitation when this one ran out before the click was taken.
    ASSERT_TRUE(test_accept_duel(progress, guest, host, host_id, C - 365 + 118, 566 + 31)) << host.log() << guest.log();
    ASSERT_TRUE(progress.wait_line(guest, "DUEL guest squad=")) << guest.log() << host.log();
  }
  // Both games close as a player closes the window, and the server stops.
  void end() {
    for (const std::string& l : {host.log(), guest.log()}) {
      EXPECT_EQ(l.find("CRASH"), std::string::npos) << l;
      EXPECT_EQ(l.find("NET fail"), std::string::npos) << l;
    }
    EXPECT_EQ(host.close(), 0) << host.log();
    EXPECT_EQ(guest.close(), 0) << guest.log();
    server.stop();
  }
};

TEST(OnlineDuel, TwoGamesCallAcceptAndPlayToOneResultWithTheSameUnits) {
  DuelOfTwo duel;
  if (!duel.cannot_run().empty()) GTEST_SKIP() << duel.cannot_run();
  ASSERT_NO_FATAL_FAILURE(duel.begin());
  TestGameProcess &host = duel.host, &guest = duel.guest;
  TestGameProgress& progress = duel.progress;
  TestGameServer& server = duel.server;
  TestDuelRelay& relay = duel.relay;
  uint32_t host_id = duel.host_id, guest_id = duel.guest_id;

  // The duel runs: the guest ends each of its turns by Enter (again when a press found the
  // guest waiting for the host), until both have the result.
  int pressed_turn = -1, guest_turns = 0;
  Clock::time_point pressed_at = Clock::now();
  bool shots = false;
  bool decided = progress.wait([&] {
    test_duel_relay_poll(server, relay);
    std::string gl = guest.log();
    if (gl.find("DUEL result") != std::string::npos && host.count("DUEL result") > 0) return true;
    std::pair<int, int> turn = test_last_battle_turn(gl);
    if (turn.second == 0 && gl.find("DUEL result") == std::string::npos &&
        (turn.first != pressed_turn || Clock::now() - pressed_at > std::chrono::seconds(3))) {
      if (turn.first != pressed_turn) guest_turns++;
      pressed_turn = turn.first;
      pressed_at = Clock::now();
      guest.key("Return");
    }
    // Both screens while the host's squad plays its turn after the guest's first.
    if (!shots && guest_turns >= 1 && turn.second == 1) {
      shots = true;
      host.shot("online_duel_host_ru.png");
      guest.shot("online_duel_guest_ru.png");
    }
    return false;
  });
  std::string hl = host.log(), gl = guest.log();
  write_whole_file(DV_TEST_BUILD_DIR "/online_duel_host_log.txt", hl);
  write_whole_file(DV_TEST_BUILD_DIR "/online_duel_guest_log.txt", gl);
  ASSERT_TRUE(decided) << "the duel stopped moving before it was decided\nHOST\n" << hl << "\nGUEST\n" << gl;

  // One result, opposite on the two sides; the guest's units hash the same on both.
  ASSERT_EQ(relay.results().size(), 1u);
  bool host_won = relay.results()[0].first == host_id;
  EXPECT_EQ(relay.results()[0], host_won ? std::make_pair(host_id, guest_id) : std::make_pair(guest_id, host_id));
  EXPECT_NE(hl.find(std::string("DUEL result ") + (host_won ? "won" : "lost") + " role=host"), std::string::npos) << hl;
  EXPECT_NE(gl.find(std::string("DUEL result ") + (host_won ? "lost" : "won") + " role=guest"), std::string::npos) << gl;
  EXPECT_NE(hl.find(std::string("DUEL host result ") + (host_won ? "won" : "lost")), std::string::npos) << hl;
  std::string host_units = units_of(hl, "DUEL host result");
  EXPECT_EQ(host_units.size(), 8u) << hl;
  EXPECT_EQ(units_of(hl, "DUEL result"), host_units) << hl;
  EXPECT_EQ(units_of(gl, "DUEL result"), host_units) << "HOST\n" << hl << "\nGUEST\n" << gl;

  // The host's squad played itself; the guest kept its own side by its orders, which reached
  // the host.
  EXPECT_NE(hl.find("TEST the host's squad plays itself"), std::string::npos) << hl;
  EXPECT_EQ(hl.find("DUEL the guest missed two turns"), std::string::npos) << hl;
  EXPECT_GE(guest_turns, 2);
  EXPECT_GE(guest_orders(server), guest_turns - 1);
  EXPECT_TRUE(shots);
  duel.end();
}

// The guest gives up at once (Esc, then Enter on its "Give up?"): its screen shows the defeat. The
// host is told that its opponent left and plays on against the machines, which now play the
// squad that left; its battle goes on to its own result, which the squad that left cannot take
// from it (it no longer takes or holds the arena). That result, the host's word to the server,
// is the duel's: the server tells both. The guest's defeat stands whatever the server says (it
// logs the word), and it sends no word of its own on the battle it gave up.
TEST(OnlineDuel, TheGuestGivesUpAndTheHostPlaysOnToItsOwnResult) {
  DuelOfTwo duel;
  if (!duel.cannot_run().empty()) GTEST_SKIP() << duel.cannot_run();
  ASSERT_NO_FATAL_FAILURE(duel.begin());
  TestGameProcess &host = duel.host, &guest = duel.guest;
  TestGameProgress& progress = duel.progress;

  // Esc opens the question, Enter answers it: again when the first keys reached the landing.
  bool gave_up = progress.wait([&] {
    if (guest.count("DUEL gave up role=guest") > 0) return true;
    guest.key("Escape");
    guest.key("Return");
    return false;
  });
  ASSERT_TRUE(gave_up) << guest.log();
  ASSERT_TRUE(progress.wait_line(guest, "MODE LOSE")) << guest.log();
  ASSERT_TRUE(progress.wait_line(host, "DUEL the opponent left")) << host.log() << guest.log();
  bool decided = progress.wait([&] {
    test_duel_relay_poll(duel.server, duel.relay);
    return host.count("DUEL result") > 0 && guest.count("DUEL result") > 0;
  });
  std::string hl = host.log(), gl = guest.log();
  write_whole_file(DV_TEST_BUILD_DIR "/online_duel_gave_up_host_log.txt", hl);
  write_whole_file(DV_TEST_BUILD_DIR "/online_duel_gave_up_guest_log.txt", gl);
  ASSERT_TRUE(decided) << "the host's battle stopped before its result\nHOST\n" << hl << "\nGUEST\n" << gl;
  guest.shot("online_duel_gave_up_guest_ru.png");

  // The host played on after its opponent left, to its own result; the server's word is that one.
  size_t left = hl.find("DUEL the opponent left");
  size_t own = hl.find("DUEL host result ");
  ASSERT_NE(own, std::string::npos) << hl;
  EXPECT_LT(left, own);
  bool host_won = hl.compare(own, 20, "DUEL host result won") == 0;
  // A host that lost lost its squad in the fight: the arena did not decide against it.
  if (!host_won) {
    EXPECT_EQ(test_logged_number(hl, "DUEL host result", "standing="), 0) << hl;
  }
  EXPECT_GT(test_logged_number(hl.substr(left), "TEST battle turn", "turn"),
            test_logged_number(hl.substr(0, left), "TEST battle turn", "turn"))
      << "the host played no turn after its opponent left";
  ASSERT_EQ(duel.relay.results().size(), 1u);
  EXPECT_EQ(duel.relay.results()[0], host_won ? std::make_pair(duel.host_id, duel.guest_id)
                                              : std::make_pair(duel.guest_id, duel.host_id));
  EXPECT_NE(hl.find(std::string("DUEL result ") + (host_won ? "won" : "lost") + " role=host"), std::string::npos) << hl;
  // The guest's defeat stands: the server's word is logged, and no victory follows it.
  size_t word = gl.find(std::string("DUEL result ") + (host_won ? "lost" : "won") + " role=guest after giving up");
  EXPECT_NE(word, std::string::npos) << gl;
  size_t defeat = gl.find("MODE LOSE", gl.find("DUEL gave up"));
  ASSERT_NE(defeat, std::string::npos) << gl;
  EXPECT_EQ(gl.find("MODE WIN", defeat), std::string::npos) << gl;
  // The words on the duel's outcome the server got (statuses 1 to 3; 4 is a wait run out).
  int words = 0;
  for (const std::string& m : duel.server.received())
    words += m.size() == 4 && (uint8_t)m[2] == 9 && m[3] >= 1 && m[3] <= 3;
  EXPECT_EQ(words, 2) << "the guest's give-up and the host's result, and no other word";
  duel.end();
}
