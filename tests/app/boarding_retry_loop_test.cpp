// The boarding battle after an online air encounter, retried, through the game's own update step
// against the loopback server: the player attacks a ship of no player, the server fights the
// encounter out and lets the boarding go ahead, the battle ends on its result screen, and the
// screen's retry asks the server again and, with its permission, replays the same battle; leaving
// it at last reports the engagement to the server as a retry. A battle on a cell asks twice (the
// start and then the query): its retry left with the query refused or unanswered leaves no
// permission for the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/loot.h"
#include "battle/mapgen.h"
#include "battle/start.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "net/account.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "support/test_account_server.h"
#include "support/test_encounter_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "support/ui_fake.h"
#include "ui/screens.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/ship.h"
#include "world/world.h"

namespace {

constexpr uint32_t ENEMY = 0xF0000021u;

void set(char16_t* field, int cap, const std::u16string& text) {
  std::memset(field, 0, sizeof(char16_t) * (size_t)cap);
  for (size_t i = 0; i < text.size() && (int)i < cap - 1; i++) field[i] = text[i];
}

// What makes the battle the same one: the map's layers and the machines on it.
uint64_t battle_fingerprint() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (int32_t c = 0; c < BATTLE_CELLS; c++) mix(battle_grid.kind[c] | battle_grid.object[c] << 8);
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit& u = battle_units[i];
    if (u.side == 0) continue;
    mix((uint64_t)u.kind << 40 | (uint64_t)(uint32_t)u.cell_x << 20 | (uint32_t)u.cell_y);
    mix((uint64_t)u.max_hp);
  }
  return h;
}

// The server's reply to a battle start: allowed or refused, with a session value (the move
// token), the report's hold of 2 s after a win and 0.1 s a kill, and battle token 77.
std::string start_reply(bool allowed) {
  return TestWire().u8(0).u8(allowed ? 1 : 0).u8(2).u8(1).u8(30).bytes("SESSION1").u8(4).u8(2).u8(0).u8(0).u32(77).msg(146);
}

// The server's answer to the query of a battle on a cell: it repeats kind and cell, allowed or
// refused, with no modifiers.
std::string query_answer_for(uint32_t kind, int32_t x, int32_t y, bool allowed) {
  return TestWire().u8(kind).i32(x).i32(y).u8(allowed ? 1 : 0).u8(0).u8(0).u8(0).msg(135);
}

struct BoardingRetryLoop : ::testing::Test {
  enum { ALLOW, REFUSE, SILENT };
  std::atomic<int> retry_answer{ALLOW};
  std::atomic<int> other_answer{ALLOW};  // starts of kinds other than 4
  std::atomic<int> query_answer{ALLOW};
  TempDir dir;
  TestGameServer server;
  std::unique_ptr<TestAccountServer> accounts;
  std::unique_ptr<TestAirEncounterServer> encounter;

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
    accounts->send_rules = true;
    test_world_server_install(server);
    // The attack meets the ship of no player; a quick encounter that the player wins.
    TestAirEncounterSetup air;
    air.enemy_id = ENEMY;
    air.own_damage = 80;
    air.step_ms = 100;
    air.end_ms = 200;
    // Beaten, the airship leaves the map; the boarding after the attack is paid once.
    air.listing = [this](bool listed) { server.last_session()->send(enemy_list(listed)); };
    air.engaged = [this](TestGameSession& s) { accounts->open_engagement(&s); };
    encounter = std::make_unique<TestAirEncounterServer>(air);
    // The boarding's retry (a start of kind 4: the first boarding follows the encounter's own
    // answer) and every other battle start are answered as the case says.
    encounter->install(server, [this](TestGameSession& s, const std::string& m) {
      if (m.size() != 20) return;
      int answer = (uint8_t)m[3] == 4 ? retry_answer.load() : other_answer.load();
      if (answer != SILENT) s.send(start_reply(answer == ALLOW));
    });
    // The query of a battle on a cell is answered as the case says.
    server.on(135, [this](TestGameSession& s, const std::string& m) {
      if (m.size() != 12 || query_answer == SILENT) return;
      s.send(query_answer_for((uint8_t)m[3], (int32_t)test_read_u32(m, 4), (int32_t)test_read_u32(m, 8),
                              query_answer == ALLOW));
    });
    ASSERT_TRUE(server.start(false));
    write_whole_file(dir.file("server.txt"), server.server_txt());
  }
  void TearDown() override {
    encounter->stop();
    net_close(u"");
    for (int i = 0; i < 300 && net_socket_threads_running.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.stop();
    plat_test_set_appdata_root(nullptr);
    online_mode = wmode = 0;
    game_state = WORLD;
    battle_auto_play = battle_result_countdown = 0;
  }
  // Runs update steps until done() or about 40 s of game time.
  template <typename Done>
  bool run(Done done, int frames = 2400) {
    for (int frame = 0; frame < frames; frame++) {
      app_update(1.0f / 60.0f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool log_in(const std::u16string& nick, const std::u16string& password) {
    net_close(u"");
    game_state = WMENU;
    online_mode = wmode = 0;
    acct_focus = 0;
    acct_remembered = acct_load();
    set(acct_nick, ACCT_NICK_UNITS, nick);
    set(acct_password, ACCT_PASSWORD_UNITS, password);
    set(acct_password2, ACCT_PASSWORD_UNITS, password);
    acct_register = 1;
    acct_start_login();
    return run([] { return game_state == WORLD && net_state == NET_ONLINE && net_pending_count == 0; });
  }
  // The boarding battle running, or its result screen.
  static bool boarding() { return game_state == PLAY && world_battle_kind() == 4; }
  static bool decided() { return game_state == WIN || game_state == LOSE; }
  // The airships the server lists: the one of no player beside the own airship, or none.
  static std::string enemy_list(bool listed) {
    std::vector<TestShip> ships;
    if (listed) ships.push_back({ENEMY, ship_cell_x + 1, ship_cell_y, u"Бродяга"});
    return test_world_update(ships, {});
  }
  static bool enemy_listed() {
    int32_t x, y;
    return world_ship_cell_of(ENEMY, &x, &y) != 0;
  }
  // The battle reports (pending records of battle kinds 4 and 11) the server received.
  int reported() {
    int n = 0;
    for (const std::string& m : accounts->pending_records()) n += (uint8_t)m[3] == 4 || (uint8_t)m[3] == 11;
    return n;
  }
  int count_146(int kind) {
    int n = 0;
    for (const std::string& m : server.received())
      if (m.size() == 20 && (uint8_t)m[2] == 146 && (uint8_t)m[3] == kind) n++;
    return n;
  }

  // What the boarding battle left when it was decided: the campaign's kill total, the kills of
  // this battle, and the item a soldier picked up into the stash with the stash's count of it.
  struct Fought {
    bool won = false;
    int32_t kills_total = 0, kills = 0;
    int32_t item = -1, stashed = 0, stash_len = 0;
  };
  // Logs in, has the ship of no player listed and attacks it, until the boarding battle begins;
  // *money_before (when given) is the player's money before the attack.
  void board_listed_ship(int32_t* money_before = nullptr) {
    ASSERT_TRUE(log_in(u"Абордаж", u"крюк-и-трос"));
    server.last_session()->send(enemy_list(true));
    ASSERT_TRUE(run(enemy_listed));
    if (money_before) *money_before = profile_money;
    world_engage_ship(0);
    ASSERT_TRUE(run(boarding, 3000)) << "the server received: " << test_received_types(server);
  }
  // Logs in, attacks the ship of no player and boards it; in the boarding battle the first
  // soldier kills a machine and picks up an item that goes to the stash, and the squad plays
  // the rest itself to the result screen.
  void fight_boarding(Fought* f) {
    ASSERT_NO_FATAL_FAILURE(board_listed_ship());
    int32_t enemy = -1;
    for (int32_t i = battle_squad_count; i < battle_unit_count && enemy < 0; i++)
      if (battle_units[i].alive && battle_units[i].side != 0 && battle_units[i].kind != 31 && battle_units[i].kind != 32)
        enemy = i;
    ASSERT_GE(enemy, 0) << "no machine to kill";
    const int32_t kills_before = base_kills_total;
    battle_apply_damage(enemy, 100000, 0, 0);
    ASSERT_EQ(base_kills_total, kills_before + 1);
    // An item the soldier cannot carry in the second hand, so that it goes to the stash.
    const Unit& u = battle_units[0];
    for (int32_t item = 4; item <= 11 && f->item < 0; item++)
      if (u.item2 >= 0 || !unit_item_usable(u.kind, 1, item)) f->item = item;
    ASSERT_GE(f->item, 0);
    const int32_t stashed_before = squad_stash_count_item(f->item);
    ASSERT_LT(battle_loot_count, BATTLE_LOOT_MAX);
    battle_loot[battle_loot_count++] = LootDrop{u.cell_x, u.cell_y, LOOT_ITEM, f->item, game_time};
    battle_loot_take(battle_loot_count - 1, 0);
    ASSERT_EQ(squad_stash_count_item(f->item), stashed_before + 1) << "the picked item is not in the stash";
    battle_auto_play = 1;
    ASSERT_TRUE(run(decided, 12000)) << "the boarding battle was not decided";
    f->won = game_state == WIN;
    f->kills_total = base_kills_total;
    f->kills = base_kills_total - battle_kills_at_start;
    f->stashed = squad_stash_count_item(f->item);
    f->stash_len = squad_stash_len;
  }
  // The boarding fought as above, then its retry, which the server receives and never answers.
  void retry_unanswered(Fought* f) {
    ASSERT_NO_FATAL_FAILURE(fight_boarding(f));
    retry_answer = SILENT;
    battle_retry();
    ASSERT_TRUE(run([&] { return count_146(4) == 1; })) << "the retry did not ask the server";
  }
  // The battle on the result screen and what the campaign kept are as they were fought.
  static void expect_as_fought(const Fought& f) {
    EXPECT_EQ(base_kills_total, f.kills_total) << "the kill total rolled back";
    EXPECT_EQ(base_kills_total - battle_kills_at_start, f.kills) << "the battle's kills are gone";
    EXPECT_EQ(squad_stash_count_item(f.item), f.stashed) << "the picked item left the stash";
    EXPECT_EQ(squad_stash_len, f.stash_len);
  }
  // A battle of kind 1 on the cell, which the server's reply and query allow, lost at once: its
  // result screen.
  void lose_cell_battle(int32_t x, int32_t y) {
    ASSERT_TRUE(log_in(u"Застава", u"вал-и-ров"));
    battle_cell_x = x;
    battle_cell_y = y;
    battle_start(1, 0);
    ASSERT_TRUE(run([] { return game_state == PLAY; }, 600)) << "the server received: " << test_received_types(server);
    battle_landing_snap();  // the squad on its cells at once: the battle is decided without the landing
    for (int32_t i = 0; i < battle_squad_count; i++) battle_apply_damage(i, 100000, 0, -1);
    ASSERT_TRUE(run(decided, 600)) << "the battle was not decided";
  }
  // Its retry: the server allows the start again, and the query that follows is answered as the
  // case says.
  void retry_cell_battle(int answer) {
    query_answer = answer;
    battle_retry();
    ASSERT_TRUE(run([&] { return count_146(1) == 2 && server.count_received(135) == 2; }))
        << "the retry did not ask twice; the server received: " << test_received_types(server);
  }
  // Next on the result screen, and the battle's report acknowledged.
  void leave_cell_battle() {
    const size_t before = accounts->pending_records().size();
    battle_finish(game_state == WIN ? 1 : 0);
    ASSERT_EQ(game_state, (uint32_t)WORLD);
    ASSERT_TRUE(run([&] { return accounts->pending_records().size() > before && net_pending_count == 0 && net_sync_block == 0; }));
  }
  // A battle of kind 1 on the cell asks the server with a start of its own.
  void expect_start_asks(int32_t x, int32_t y) {
    const int starts = count_146(1);
    battle_cell_x = x;
    battle_cell_y = y;
    battle_start(1, 0);
    EXPECT_EQ(game_state, (uint32_t)WORLD);
    ASSERT_TRUE(run([&] { return count_146(1) == starts + 1; }, 120))
        << "the start rode on the left battle's permission; the server received: " << test_received_types(server);
  }
  // Next on the result screen: the engagement's battle (kind 4, not a retry) is reported with
  // its result and its kills, and the campaign keeps what the battle won.
  void leave_and_expect_report(const Fought& f) {
    battle_finish(f.won ? 1 : 0);
    EXPECT_EQ(game_state, (uint32_t)WORLD);
    ASSERT_TRUE(run([&] { return reported() == 1; })) << "no battle report";
    const std::string record = accounts->pending_records().back();
    EXPECT_EQ((uint8_t)record[3], 4);
    EXPECT_EQ((uint8_t)record[4], f.won ? 1 : 0);
    EXPECT_EQ((uint8_t)record[5], std::min(40, f.kills)) << "the report's kills";
    EXPECT_EQ(base_kills_total, f.kills_total);
    EXPECT_EQ(squad_stash_count_item(f.item), f.stashed);
  }
};

}  // namespace

TEST_F(BoardingRetryLoop, TheRetryAsksTheServerReplaysTheSameBattleAndIsReportedAsARetry) {
  // The attack: the encounter is fought out and won, and the boarding battle follows.
  ASSERT_NO_FATAL_FAILURE(board_listed_ship());
  EXPECT_EQ(count_146(11), 1);
  const uint64_t first = battle_fingerprint();
  battle_auto_play = 1;  // the squad plays itself
  ASSERT_TRUE(run(decided, 12000)) << "the boarding battle was not decided";

  // The result screen offers the retry; it asks the server (a start of the boarding battle) and
  // the battle starts again from the result screen once the server agrees.
  ASSERT_TRUE(world_battle_can_leave());
  ASSERT_TRUE(battle_retry_offered());
  battle_retry();
  ASSERT_TRUE(run([] { return !decided(); }, 600)) << "the retry started nothing; the server received: "
                                                    << test_received_types(server);
  EXPECT_TRUE(boarding());
  EXPECT_EQ(count_146(4), 1) << "the retry asks the server once";
  EXPECT_EQ(count_146(11), 1) << "no second air encounter";
  EXPECT_EQ(battle_fingerprint(), first) << "the same map and the same enemies";
  EXPECT_EQ(battle_retry_waiting, 0);

  // Played out again and left: the server gets the engagement's report as a retry (type 11) with
  // the battle's result.
  battle_auto_play = 1;
  ASSERT_TRUE(run(decided, 12000)) << "the retried battle was not decided";
  const bool won = game_state == WIN;
  const size_t before = accounts->pending_records().size();
  battle_finish(won ? 1 : 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  ASSERT_TRUE(run([&] { return accounts->pending_records().size() > before; }));
  const std::string record = accounts->pending_records().back();
  EXPECT_EQ((uint8_t)record[3], 11);
  EXPECT_EQ((uint8_t)record[4], won ? 1 : 0);
}

// The server's side of one engagement: the boarding left without a retry is reported as the
// engagement's battle and paid, once; the beaten airship leaves the map, and an attack on it
// while it rests is refused.
TEST_F(BoardingRetryLoop, TheBeatenAirshipIsPaidOnceLeavesTheMapAndAnotherAttackIsRefused) {
  int32_t money = 0;
  ASSERT_NO_FATAL_FAILURE(board_listed_ship(&money));
  battle_auto_play = 1;
  ASSERT_TRUE(run(decided, 12000)) << "the boarding battle was not decided";
  const bool won = game_state == WIN;
  battle_finish(won ? 1 : 0);
  ASSERT_TRUE(run([&] { return reported() == 1; }));
  const std::string record = accounts->pending_records().back();
  EXPECT_EQ((uint8_t)record[3], 4) << "the engagement's battle of kind 4, not a retry";
  EXPECT_EQ((uint8_t)record[4], won ? 1 : 0);
  ASSERT_TRUE(run([] { return net_pending_count == 0 && net_sync_block == 0; }));
  EXPECT_EQ(profile_money, won ? money + 30 + 5 * (uint8_t)record[5] : money);

  // Beaten, the airship is off the map; attacked anyway, the server says no and nothing starts.
  ASSERT_TRUE(run([] { return !enemy_listed(); }));
  EXPECT_TRUE(encounter->resting());
  world_engage_ship(0);
  ASSERT_TRUE(run([] { return battle_request_sent == 0; }));
  run([] { return false; }, 60);
  EXPECT_EQ(count_146(11), 2);
  EXPECT_EQ(air_enc_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);

  // The same engagement reported once more is not paid again.
  const int32_t paid = profile_money;
  // The game sends a pending record no sooner than NET_RESEND_GAP_MS after the one before: the
  // wait covers that gap (a frame takes at least a millisecond) and the usual wait after it.
  world_report_event(4, 1, 3, ship_cell_x + 1, ship_cell_y, 0);
  ASSERT_TRUE(run([&] { return reported() == 2 && net_pending_count == 0 && net_sync_block == 0; },
                  NET_RESEND_GAP_MS + 2400));
  EXPECT_EQ(profile_money, paid);
}

// Refused, the retry takes nothing back: the battle on the result screen stays as it was fought,
// the retry may be asked again, and leaving reports the battle with its kills.
TEST_F(BoardingRetryLoop, ARefusedRetryLeavesTheBattleAsFought) {
  Fought f;
  ASSERT_NO_FATAL_FAILURE(fight_boarding(&f));
  ASSERT_GE(f.kills, 1);
  retry_answer = REFUSE;
  battle_retry();
  EXPECT_EQ(battle_retry_waiting, 1);
  expect_as_fought(f);
  ASSERT_TRUE(run([&] { return count_146(4) == 1 && battle_retry_waiting == 0; })) << "no answer to the retry";
  EXPECT_TRUE(decided());
  expect_as_fought(f);
  EXPECT_TRUE(battle_retry_offered()) << "after a refusal the retry is offered again";
  leave_and_expect_report(f);
}

// Left while the server's answer to the retry is awaited, the battle is reported as fought, and
// the answer that comes afterwards starts nothing.
TEST_F(BoardingRetryLoop, NextWhileTheRetryIsAwaitedReportsTheBattleAsFought) {
  Fought f;
  ASSERT_NO_FATAL_FAILURE(retry_unanswered(&f));
  run([] { return false; }, 30);
  EXPECT_EQ(battle_retry_waiting, 1);
  expect_as_fought(f);
  leave_and_expect_report(f);
  EXPECT_EQ(battle_request_sent, 0) << "the left retry's request still waits as the one out";
  EXPECT_EQ(net_requests_given_up, 1) << "the left retry's request is no longer counted";
  server.last_session()->send(start_reply(true));
  ASSERT_TRUE(run([] { return net_requests_given_up == 0; }, 120)) << "the late answer was not taken as its";
  run([] { return false; }, 60);
  EXPECT_EQ(game_state, (uint32_t)WORLD) << "the late answer started a battle";
  expect_as_fought(f);
}

// A request given up stays counted: the server answers in order, so the reply that comes after the
// left retry's request is that request's, also when the next engagement has asked meanwhile. A
// retry the server never answers therefore takes the next engagement's reply for its own, and the
// engagement waits, until the connection closes; on the next connection the engagement's reply is
// its own again.
TEST_F(BoardingRetryLoop, ARetryNeverAnsweredStaysCountedUntilTheConnectionCloses) {
  Fought f;
  ASSERT_NO_FATAL_FAILURE(retry_unanswered(&f));
  battle_finish(f.won ? 1 : 0);
  ASSERT_TRUE(run([&] { return reported() == 1 && net_pending_count == 0 && net_sync_block == 0; }));
  EXPECT_EQ(net_requests_given_up, 1);
  world_engage_ship(0);
  ASSERT_TRUE(run([&] { return count_146(11) == 2; })) << "the next engagement waited to ask";
  ASSERT_TRUE(run([] { return net_requests_given_up == 0; })) << "no reply came";
  EXPECT_EQ(battle_request_sent, 1) << "the left retry's reply was taken for the engagement's";
  ASSERT_TRUE(log_in(u"Абордажник", u"крюк-и-трос"));
  EXPECT_EQ(battle_request_sent, 0);
  world_engage_ship(0);
  ASSERT_TRUE(run([&] { return count_146(11) == 3; }));
  ASSERT_TRUE(run([] { return battle_request_sent == 0; })) << "the engagement's reply was not taken";
  EXPECT_EQ(game_state, (uint32_t)WORLD) << "the resting airship's refusal boarded it";
}

// Left while its retry's request is out, the boarding's retry is answered late, allowing it, after
// the next engagement has asked: that reply is the left request's and boards nothing, and the
// engagement's own reply, a refusal (the beaten airship rests), leaves the player in the world.
TEST_F(BoardingRetryLoop, ALeftRetrysLateAllowingReplyBoardsNothing) {
  Fought f;
  ASSERT_NO_FATAL_FAILURE(retry_unanswered(&f));
  ASSERT_NO_FATAL_FAILURE(leave_and_expect_report(f));
  // The reply is on its way before the engagement asks.
  server.last_session()->send(start_reply(true));
  world_engage_ship(0);
  ASSERT_TRUE(run([&] { return count_146(11) == 2; }, 60)) << "the engagement waited to ask";
  ASSERT_TRUE(run([] { return battle_request_sent == 0; })) << "the engagement's reply did not come";
  run([] { return false; }, 60);
  EXPECT_EQ(game_state, (uint32_t)WORLD) << "the left retry's reply boarded an airship";
  EXPECT_EQ(net_requests_given_up, 0);
}

// The same with the late reply refusing the left retry and the next engagement allowed (the
// airship is back and the attack is won in the air): the refusal is the left request's, and the
// engagement's own reply boards.
TEST_F(BoardingRetryLoop, ALeftRetrysLateRefusalLeavesTheNextEngagementItsOwnReply) {
  Fought f;
  ASSERT_NO_FATAL_FAILURE(retry_unanswered(&f));
  ASSERT_NO_FATAL_FAILURE(leave_and_expect_report(f));
  encounter->end_rest();
  ASSERT_TRUE(run(enemy_listed));
  server.last_session()->send(start_reply(false));
  world_engage_ship(0);
  ASSERT_TRUE(run(boarding, 3000)) << "the engagement's own reply boarded nothing; the server received: "
                                   << test_received_types(server);
  EXPECT_EQ(count_146(11), 2);
  EXPECT_EQ(net_requests_given_up, 0);
}

// The same with a battle on a cell: its query goes out on its own request's reply only. The left
// retry's late reply allows; the cell battle's own is refused, so no query goes out; the next
// start's, allowed, asks its query and the battle begins.
TEST_F(BoardingRetryLoop, ALeftRetrysLateReplyAsksNoQueryForTheNextCellBattle) {
  Fought f;
  ASSERT_NO_FATAL_FAILURE(retry_unanswered(&f));
  ASSERT_NO_FATAL_FAILURE(leave_and_expect_report(f));
  // The report acknowledged: the start goes out at once instead of waiting for it.
  ASSERT_TRUE(run([] { return net_pending_count == 0 && net_sync_block == 0; }));
  const int queries = server.count_received(135);
  other_answer = REFUSE;
  server.last_session()->send(start_reply(true));
  battle_cell_x = 6, battle_cell_y = -4;
  battle_start(1, 0);
  ASSERT_TRUE(run([&] { return count_146(1) == 1 && battle_request_sent == 0; })) << "no reply to the cell battle";
  run([] { return false; }, 60);
  EXPECT_EQ(server.count_received(135), queries) << "a query went out on the left retry's reply";
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  other_answer = ALLOW;
  battle_start(1, 0);
  ASSERT_TRUE(run([] { return game_state == PLAY; }, 600)) << "the server received: " << test_received_types(server);
  EXPECT_EQ(server.count_received(135), queries + 1);
  EXPECT_EQ(world_battle_kind(), 1);
}

// The retry of a battle on a cell whose query the server refuses: the battle stays on its result
// screen, and once it is left the reply's permission is gone with it.
TEST_F(BoardingRetryLoop, ACellBattlesRetryWithItsQueryRefusedLeavesNoPermission) {
  ASSERT_NO_FATAL_FAILURE(lose_cell_battle(6, -4));
  ASSERT_NO_FATAL_FAILURE(retry_cell_battle(REFUSE));
  ASSERT_TRUE(run([] { return net_encounter_query.kind == 0 && battle_retry_waiting == 0; })) << "no answer";
  EXPECT_TRUE(decided());
  ASSERT_NO_FATAL_FAILURE(leave_cell_battle());
  expect_start_asks(9, -4);
}

// Left while the retry's query is awaited: the answer that comes late, allowing the battle, starts
// nothing, and the next start asks on its own.
TEST_F(BoardingRetryLoop, ACellBattlesRetryLeftWhileItsQueryIsAwaitedLeavesNoPermission) {
  ASSERT_NO_FATAL_FAILURE(lose_cell_battle(6, -4));
  ASSERT_NO_FATAL_FAILURE(retry_cell_battle(SILENT));
  EXPECT_EQ(battle_retry_waiting, 1);
  ASSERT_NO_FATAL_FAILURE(leave_cell_battle());
  server.last_session()->send(query_answer_for(1, 6, -4, true));
  run([] { return false; }, 60);
  EXPECT_EQ(game_state, (uint32_t)WORLD) << "the late answer started a battle";
  expect_start_asks(9, -4);
}

// Left by Enter (the end screen's Next), a won boarding is reported and its end screen stays up
// for the server's answer: the rewards the server paid show there, below what the squad found,
// and the player's money afterwards is what it was plus that pay: online the money and parts
// found are not credited, and the server's figures are the player's.
TEST_F(BoardingRetryLoop, TheEndScreenShowsWhatTheServerPaidAndOnlyThatIsCredited) {
  constexpr int32_t ENTER = 0x0D;
  int32_t money = 0;
  ASSERT_NO_FATAL_FAILURE(board_listed_ship(&money));
  const int32_t parts = profile_parts;
  input_key_down(ENTER);  // the landing is skipped
  // A soldier picks up 12 money and 2 parts on the deck and a machine falls; then the boarding
  // is won.
  const Unit& u = battle_units[0];
  for (LootDrop d : {LootDrop{u.cell_x, u.cell_y, LOOT_MONEY, 12, game_time},
                     LootDrop{u.cell_x, u.cell_y, LOOT_BONUS, 2, game_time}}) {
    ASSERT_LT(battle_loot_count, BATTLE_LOOT_MAX);
    battle_loot[battle_loot_count++] = d;
    battle_loot_take(battle_loot_count - 1, 0);
  }
  for (int32_t i = battle_squad_count; i < battle_unit_count; i++) {
    const Unit& m = battle_units[i];
    if (!m.alive || m.side == 0 || m.kind == 31 || m.kind == 32) continue;
    battle_apply_damage(i, 100000, 0, 0);
    break;
  }
  const int32_t kills = base_kills_total - battle_kills_at_start;
  ASSERT_EQ(battle_money, 12);
  ASSERT_EQ(battle_parts, 2);
  ASSERT_EQ(kills, 1);
  battle_achieved = 1;
  ASSERT_TRUE(run(decided, 600));
  ASSERT_EQ(game_state, (uint32_t)WIN);

  input_key_down(ENTER);
  EXPECT_EQ(game_state, (uint32_t)WIN) << "the end screen left before the server's answer";
  ASSERT_TRUE(run([&] { return reported() == 1 && net_pending_count == 0 && world_battle_report.shown; }));
  run([] { return false; }, 30);
  EXPECT_EQ(game_state, (uint32_t)WIN) << "the end screen did not wait for the player";
  EXPECT_EQ(world_battle_report.kind, 1);
  const int32_t paid = world_battle_report.further[0];
  EXPECT_EQ(paid, 30 + 5 * kills) << "the pay of a won boarding";
  EXPECT_EQ(profile_money, money + paid) << "the money found was credited";
  EXPECT_EQ(profile_parts, parts) << "the parts found were credited";

  // What the screen says: what the squad found on its counter line, the server's pay in its
  // rewards.
  ui_fake_install();
  screen_w = 1280, screen_h = 720, ui_scale = 720.0f / 1080.0f;
  ui_end_screen();
  auto drawn = [](const std::u16string& part) {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().find(part) != std::u16string::npos) return true;
    return false;
  };
  auto number = [](int32_t v) {
    std::string d = std::to_string(v);
    return std::u16string(d.begin(), d.end());
  };
  EXPECT_TRUE(drawn(u" · найдено: деньги 12, детали 2, трофеи ")) << "what the squad found";
  EXPECT_TRUE(drawn(u"Награда за бой"));
  EXPECT_TRUE(drawn(u"Деньги +" + number(paid))) << "the server's pay";

  // A click goes back to the world, and the figures stay what the server made them.
  input_click_dispatch();
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  run([] { return false; }, 30);
  EXPECT_EQ(profile_money, money + paid);
  EXPECT_EQ(profile_parts, parts);
}
