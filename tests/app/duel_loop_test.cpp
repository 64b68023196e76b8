// A duel over the real connection, frame by frame as the main loop runs it: the game is the
// accepter on the loopback server with its duel relay, the other player a recording player on
// the same relay that plays the host with payloads a host made. The challenge arrives as an
// invitation, the answer pairs the two, the set-up reaches the host untouched, the host's map
// and states make the game the guest, the guest's order reaches the host, and the host's result
// ends the duel for both. And the game as the challenger of the DV_TEST_DUEL_CALL seam: after an
// invitation was left to run out, its next call reaches the other player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/duel.h"
#include "battle/orders.h"
#include "battle/turns.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "../battle/duel_support.h"
#include "support/temp_dir.h"
#include "support/test_duel_relay.h"
#include "support/test_game_server.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "worldui/worldui.h"

namespace {

// Runs update steps until done() or about five seconds of real time.
template <typename Done>
bool run_frames(Done done) {
  for (int frame = 0; frame < 2500; frame++) {
    app_update(1.0f / 60.0f);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The interface frame the player sees after the updates, drawn as the game draws it (on the
// recording backend, 1920 x 1080): the next key goes to the windows it drew, the give-up prompt.
void frame_seen() {
  const UiBackend* kept = ui_backend;
  ui_fake_install();
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  ui_frame_and_event_panel();
  ui_click_frame_end();
  ui_backend = kept;
}

// The other player (the host, or the guest when the game challenges): what the relay sends it,
// kept under a lock (the relay runs on the server's
// session thread).
struct RemoteHost {
  std::mutex mutex;
  std::vector<std::string> got;
  TestDuelRelay::Send send() {
    return [this](const std::string& m) {
      std::lock_guard<std::mutex> lock(mutex);
      got.push_back(m);
    };
  }
  // How many invitations (message 16) it was sent.
  int invitations() {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const std::string& m : got) n += m.size() > 2 && (uint8_t)m[2] == 16;
    return n;
  }
  // The argument of the last duel status s (message 17) it was sent, -1 when none.
  int status(int s) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->size() == 7 && (uint8_t)(*it)[2] == 17 && (uint8_t)(*it)[3] == s) return (uint8_t)(*it)[4];
    return -1;
  }
  // The payload of the last relayed message whose payload starts with kind, empty when none.
  std::string payload(int kind) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->size() > 3 && (uint8_t)(*it)[2] == 18 && (uint8_t)(*it)[3] == kind) return it->substr(3);
    return std::string();
  }
};

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The game connected to the loopback server with its duel relay, as player 500 ("Guest"), in a
// folder of its own; the connection is closed when the test ends.
struct Loopback {
  TempDir dir;
  TestGameServer server;
  TestDuelRelay relay;
  bool connect() {
    duel_challenge_state = 0;
    net_test_capture = 0;
    net_state = NET_OFFLINE;
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    net_test_forget_server_address();
    test_duel_relay_install(server, relay);
    if (!server.start(false)) return false;
    write_whole_file(dir.file("server.txt"), server.server_txt());
    net_connect();
    if (!run_frames([] { return net_state == NET_LOGIN_SENT; }) || !server.wait_sessions(1, 5000)) return false;
    std::shared_ptr<TestGameSession> game = server.session(0);
    relay.add_player(game.get(), 500, u"Guest", [game](const std::string& m) { game->send(m); });
    return true;
  }
  ~Loopback() {
    net_close(nullptr);
    server.stop();
    plat_test_set_exe_path(nullptr);
  }
};

TEST(NetDuelLoop, TheGameAcceptsAChallengeAndPlaysTheGuestOverTheRelay) {
  // A host's battle made here first: its map and three states (its own turn, the guest's turn,
  // and its win).
  duel_world_squad();
  duel_stances = 0;
  DuelHostStart host = duel_become_host(duel_guest_setup());
  ASSERT_EQ(battle_duel, 1);
  battle_landing_snap();
  duel_send_state();
  Bytes first = duel_sent_payload();
  battle_begin_side_turn(1);
  duel_send_state();
  Bytes guest_turn = duel_sent_payload();
  Bytes host_won = guest_turn;
  host_won[8] = 2;
  uint32_t host_hash = duel_units_hash();

  // The accepter: back in its world base, connected to the loopback server.
  battle_duel = 0;
  battle_unit_count = 0;
  game_state = BASE;
  RemoteHost remote;  // before the server, which may still call it until it stops
  int remote_key = 0;
  Loopback loop;
  ASSERT_TRUE(loop.connect());
  TestDuelRelay& relay = loop.relay;
  relay.add_player(&remote_key, 600, u"Hostile", remote.send());

  // The challenge: an invitation with the challenger's nick, answered with stance 2.
  relay.handle(&remote_key, test_msg(6, test_u32(500) + std::string(1, '\0')));
  ASSERT_TRUE(run_frames([] { return duel_invite_time > 0.0f; }));
  EXPECT_EQ(duel_invite_id, 600u);
  EXPECT_EQ(std::u16string(duel_invite_nick), u"Hostile");
  net_send_byte(MSG_DUEL_ANSWER, 2);
  // Paired: the game's set-up crosses to the host untouched.
  ASSERT_TRUE(run_frames([&] { return !remote.payload(DUEL_PAY_SETUP).empty(); }));
  EXPECT_EQ(duel_challenge_state, 3);
  EXPECT_EQ(duel_stances, 2);
  EXPECT_EQ(remote.payload(DUEL_PAY_SETUP), str(host.setup));

  // The host's map and first state: the game becomes the guest.
  relay.handle(&remote_key, test_msg(8, str(host.map)));
  relay.handle(&remote_key, test_msg(8, str(first)));
  ASSERT_TRUE(run_frames([] { return battle_duel == 2 && duel_states_received > 0; }));
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(battle_side_to_move, 1);
  EXPECT_EQ(duel_units_hash(), host_hash);

  // The guest's turn: its end-of-turn order reaches the host with the host's slot number.
  relay.handle(&remote_key, test_msg(8, str(guest_turn)));
  ASSERT_TRUE(run_frames([] { return battle_side_to_move == 0 && battle_orders_allowed(); }));
  int32_t own = battle_selected_unit;
  ASSERT_GE(own, 0);
  battle_order_key(ORDER_END_TURN);
  ASSERT_TRUE(run_frames([&] { return !remote.payload(DUEL_PAY_ORDER).empty(); }));
  std::string order = remote.payload(DUEL_PAY_ORDER);
  ASSERT_EQ(order.size(), (size_t)DUEL_ORDER_BYTES);
  EXPECT_EQ((uint8_t)order[1], DUEL_ORDER_END_TURN);
  EXPECT_EQ((uint8_t)order[2], duel_index_to_host(own));

  // The host won: its last state and its status; the relay tells both.
  relay.handle(&remote_key, test_msg(8, str(host_won)));
  relay.handle(&remote_key, test_msg(9, std::string(1, (char)1)));
  ASSERT_TRUE(run_frames([] { return game_state == LOSE; }));
  EXPECT_EQ(battle_duel, 3);
  ASSERT_EQ(relay.results().size(), 1u);
  EXPECT_EQ(relay.results()[0], (std::pair<uint32_t, uint32_t>{600, 500}));
  EXPECT_EQ(loop.server.count_received(9), 1);  // the guest's own word on the result went out too
  EXPECT_EQ(net_lock_reentries.load(), 0);
}

// The game challenges player 600, who accepts and sends its set-up: the game hosts the battle.
bool host_a_duel(TestDuelRelay& relay, RemoteHost& remote, int* remote_key, const Bytes& setup) {
  wui_send_challenge(600, 0);
  if (!run_frames([&] { return remote.invitations() == 1; })) return false;
  relay.handle(remote_key, test_msg(7, std::string(1, (char)1)));
  if (!run_frames([] { return duel_challenge_state == 2; })) return false;
  relay.handle(remote_key, test_msg(8, str(setup)));
  return run_frames([&] { return battle_duel == 1 && !remote.payload(DUEL_PAY_MAP).empty(); });
}

// The game's log holds a line with the text among its last lines.
bool logged(const std::string& text) {
  for (uint32_t k = 1; k <= LOG_RING_SLOTS && k <= log_count; k++)
    if (std::string(log_ring[(log_count - k) & (LOG_RING_SLOTS - 1)]).find(text) != std::string::npos) return true;
  return false;
}

// A duel given up: the game is either side, and the side that gives up is the game (Esc, then
// Enter on its "Give up?") or the other player (its host sends the status a host gives up with,
// 2). The side that gives up has lost, and its screen says so before any word of the server. A
// host that gives up decides the duel at once. A guest that gives up leaves the decision to the
// host's battle: the host is told its opponent is gone (status 3), no result comes yet, and the
// host plays on; the game follows that battle no more (the host's later state, with its result,
// draws no word of the game's). Whatever the server then says, even that the guest won (its host
// lost the battle played on, or had lost it in the state that crossed the give-up on its way,
// to which the game had answered that it won), the guest's Defeat stands, and the game logs the
// later word.
TEST(NetDuelLoop, ADuelGivenUpIsLostAtOnceByTheSideThatGaveUpWhateverComesLater) {
  struct Case {
    const char* name;
    bool game_hosts, game_gives_up;
    bool host_lost_first;  // the game is the guest: the host's state that it lost came before the give-up
  };
  const Case cases[] = {
      {"the game hosts and gives up", true, true, false},
      {"the game is the guest, its host gives up", false, false, false},
      {"the game is the guest and gives up; the host plays on and loses", false, true, false},
      {"the game is the guest and gives up after the host's last state", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    duel_world_squad();
    duel_stances = 0;
    // What the other player's game sends: as the guest its set-up, as the host its map, first
    // state and, once its battle was lost, its last state.
    Bytes setup = duel_guest_setup(), map, first, host_lost;
    if (!c.game_hosts) {
      DuelHostStart host = duel_become_host(setup);
      ASSERT_EQ(battle_duel, 1);
      battle_landing_snap();
      duel_send_state();
      map = host.map;
      first = duel_sent_payload();
      host_lost = first;
      host_lost[8] = 4;
    }
    battle_duel = 0;
    battle_unit_count = 0;
    game_state = BASE;
    RemoteHost remote;
    int remote_key = 0;
    Loopback loop;
    ASSERT_TRUE(loop.connect());
    TestDuelRelay& relay = loop.relay;
    relay.add_player(&remote_key, 600, u"Hostile", remote.send());
    if (c.game_hosts) {
      ASSERT_TRUE(host_a_duel(relay, remote, &remote_key, setup));
    } else {
      relay.handle(&remote_key, test_msg(6, test_u32(500) + std::string(1, '\0')));
      ASSERT_TRUE(run_frames([] { return duel_invite_time > 0.0f; }));
      net_send_byte(MSG_DUEL_ANSWER, 1);
      ASSERT_TRUE(run_frames([&] { return !remote.payload(DUEL_PAY_SETUP).empty(); }));
      relay.handle(&remote_key, test_msg(8, str(map)));
      relay.handle(&remote_key, test_msg(8, str(first)));
      ASSERT_TRUE(run_frames([] { return battle_duel == 2 && duel_states_received > 0; }));
    }
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    if (c.host_lost_first) {
      // The host's last state: the game answers that it won, and the server's answer is on its way.
      relay.handle(&remote_key, test_msg(8, str(host_lost)));
      ASSERT_TRUE(run_frames([] { return duel_result_sent == 1; }));
    }

    if (c.game_gives_up) {
      // Esc opens "Give up?", and Enter on the prompt the next frame shows answers it.
      frame_seen();
      input_key_down(27);
      ASSERT_EQ(duel_surrender_prompt, 1);
      frame_seen();
      input_key_down(13);
      EXPECT_EQ(game_state, (uint32_t)LOSE) << "its screen says so at once";
      if (!c.game_hosts) {
        EXPECT_EQ(battle_duel, 3) << "the guest still follows the host's battle";
      }
    } else {
      relay.handle(&remote_key, test_msg(9, std::string(1, (char)2)));
    }
    if (!c.game_hosts && c.game_gives_up && !c.host_lost_first) {
      // The host is told its opponent left, and nothing is decided: its battle goes on.
      ASSERT_TRUE(run_frames([&] { return remote.status(3) >= 0; }));
      for (int i = 0; i < 30; i++) app_update(1.0f / 60.0f);
      EXPECT_TRUE(relay.results().empty());
      EXPECT_EQ(remote.status(5), -1);
      EXPECT_EQ(duel_result_phase, 2) << "no result reached the game";
      // The host plays on against the machines and loses: its last state draws no word of the
      // game's; its own word decides.
      relay.handle(&remote_key, test_msg(8, str(host_lost)));
      for (int i = 0; i < 30; i++) app_update(1.0f / 60.0f);
      EXPECT_EQ(loop.server.count_received(9), 1) << "the game's word on a battle it gave up";
      relay.handle(&remote_key, test_msg(9, std::string(1, (char)2)));
    }
    // The server's result reaches both.
    ASSERT_TRUE(run_frames([&] { return duel_result_phase == 1 && remote.status(5) >= 0; }))
        << "the game's state " << game_state << ", duel " << battle_duel;
    bool game_won = !c.game_hosts;  // a guest wins the server's result when its host lost or gave up
    EXPECT_EQ(game_state, (uint32_t)(c.game_gives_up ? LOSE : WIN));
    EXPECT_EQ(battle_duel, 3);
    EXPECT_EQ(remote.status(5), game_won ? 0 : 1);
    ASSERT_EQ(relay.results().size(), 1u);
    EXPECT_EQ(relay.results()[0],
              game_won ? (std::pair<uint32_t, uint32_t>{500, 600}) : (std::pair<uint32_t, uint32_t>{600, 500}));
    if (c.game_gives_up) {
      EXPECT_TRUE(logged(std::string("DUEL result ") + (game_won ? "won" : "lost") + " role=" +
                         (c.game_hosts ? "host" : "guest") + " after giving up"));
    }
    // And so it stays.
    for (int i = 0; i < 30; i++) app_update(1.0f / 60.0f);
    EXPECT_EQ(game_state, (uint32_t)(c.game_gives_up ? LOSE : WIN));
  }
}

// The seam's calls against a player who never answers. The game's time runs by frames of 50 and
// 17 ms, with the tick held (the connection's silence and keep-alive rules stand still), so that
// its 24 s wait passes without waiting; after a frame that sent a call the test waits, in real
// time, only for the relay's answer to it. The invitation runs out 20 s after it arrived and the
// game's wait 4 s later: its refusal withdraws the challenge, and the next call is an invitation
// again (the loopback server kept the player waiting for the first one's answer, and took every
// later call of that player for one made while busy).
TEST(NetDuelLoop, AfterAnInvitationRunsOutTheTestCallComesAgainWithinFiveSeconds) {
  duel_world_squad();
  game_state = BASE;
  setenv("DV_TEST_DUEL_CALL", "600", 1);
  ui_fake_install();
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  RemoteHost remote;
  int remote_key = 0;
  Loopback loop;
  ASSERT_TRUE(loop.connect());
  loop.relay.add_player(&remote_key, 600, u"Wren", remote.send());
  // Online, as the login's reply leaves the game (the account side is not this test's), with a
  // sign of life just now and the tick held there.
  plat_test_set_tick(true, plat_tick_count());
  net_state = NET_ONLINE;
  net_last_rx = net_last_ping = plat_tick_count();
  int32_t frames = 0;
  auto frame = [&] {
    int before = remote.invitations();
    app_update(frames++ % 2 ? 0.017f : 0.05f);
    int32_t waiting = duel_challenge_state;  // the seam calls from the popups, after the update
    ui_fake_clear();
    ui_click_frame_begin();
    wui_duel_popups();
    if (waiting != 0 || duel_challenge_state != 1) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (remote.invitations() == before && duel_challenge_state == 1 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      app_update(0.0f);
    }
  };
  float start = game_time;
  while (remote.invitations() == 0 && game_time < start + 1.0f) frame();
  ASSERT_EQ(remote.invitations(), 1) << "the first call";
  float ran_out = game_time + 20.0f;
  while (remote.invitations() == 1 && game_time < ran_out + 5.0f) frame();
  EXPECT_EQ(remote.invitations(), 2) << "no call in the 5 s after the invitation ran out";
  EXPECT_GE(game_time, ran_out) << "called while the first invitation stood";
  EXPECT_EQ(loop.server.count_received(9), 1) << "the game's wait ran out once, with its refusal";
  unsetenv("DV_TEST_DUEL_CALL");
}

// The guest leaves, by its game closing or by giving up: the server tells the host its opponent
// left, and the host plays on against the machines, which now play the squad that left, standing
// round the arena's point where it landed; no result is decided for it. That squad's capture
// stops where it stood: the host plays its turns (Enter ends each) past the round in which the
// capture would have taken the arena and past the arena's last turn, and is not beaten.
TEST(NetDuelLoop, AHostWhoseGuestLeftPlaysOnAndIsNeverBeatenByTheSquadThatLeft) {
  for (bool gives_up : {false, true}) {
    SCOPED_TRACE(gives_up ? "the guest gives up" : "the guest's game closes");
    duel_world_squad();
    duel_stances = 0;
    Bytes setup = duel_guest_setup();
    game_state = BASE;
    RemoteHost remote;
    int remote_key = 0;
    Loopback loop;
    ASSERT_TRUE(loop.connect());
    loop.relay.add_player(&remote_key, 600, u"Hostile", remote.send());
    ASSERT_TRUE(host_a_duel(loop.relay, remote, &remote_key, setup));
    ASSERT_EQ(battle_score_mode, 1);
    if (gives_up) loop.relay.handle(&remote_key, test_msg(9, std::string(1, (char)3)));
    else loop.relay.player_gone(&remote_key);
    ASSERT_TRUE(run_frames([] { return duel_peer_timed_out == 1; }));
    EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(catalog_text[2371]));
    int32_t score = battle_score;
    int32_t last_turn = battle_score_start_turn + 15;
    for (int frame = 0; frame < 20000 && game_state == PLAY && battle_turn <= last_turn; frame++) {
      if (battle_intro_timer > 0.0f || battle_orders_allowed()) input_key_down(13);
      app_update(1.0f / 30.0f);
    }
    EXPECT_EQ(game_state, (uint32_t)PLAY) << "beaten in turn " << battle_turn << ", score " << battle_score;
    EXPECT_GT(battle_turn, last_turn);
    EXPECT_EQ(battle_score, score) << "the squad that left still takes the arena";
    EXPECT_EQ(battle_duel, 1);
    EXPECT_TRUE(loop.relay.results().empty()) << "the duel was decided for the host";
  }
}

}  // namespace
