// The loopback game server run by hand, to look at the game's online screens: it serves the
// built data file at "/client/dv.dat" and the game's WebSocket on "/" with the account side
// (registration, login, recovery codes, deletion, the text catalogue), prints every message the
// game sends, and runs until Ctrl+C. Point the game at it with the server.txt line it prints.
//   dv_test_server [tls]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_account_server.h"
#include "support/test_air_server.h"
#include "support/test_coop_event_server.h"
#include "support/test_crew_server.h"
#include "support/test_duel_relay.h"
#include "support/test_encounter_server.h"
#include "support/test_game_server.h"
#include "support/test_race_server.h"
#include "support/test_factory_server.h"
#include "support/test_world_server.h"

static volatile sig_atomic_t s_stop = 0;
static void on_signal(int) { s_stop = 1; }

static const char k_usage[] =
    "usage: dv_test_server [tls]\n"
    "  starts the loopback game server on a free port of 127.0.0.1 and prints the server.txt line\n"
    "  for the game; tls: over TLS with a test certificate authority made for this run.\n";

int main(int argc, char** argv) {
  bool tls = argc > 1 && std::strcmp(argv[1], "tls") == 0;
  if (argc > 2 || (argc == 2 && !tls)) {
    std::fprintf(stderr, "%s", k_usage);
    return 2;
  }
  TestGameServer server;
  std::ifstream data(DV_TEST_BUILD_DIR "/dv.dat", std::ios::binary);
  std::stringstream bytes;
  bytes << data.rdbuf();
  if (!bytes.str().empty()) server.http.set_file("/client/dv.dat", bytes.str());
  // Every client message is shown; accounts live as long as the server runs; after the login the
  // login script ends with a small world around (0, 0), and the world requests get their
  // scripted answers.
  TestAccountServer accounts(server);
  accounts.send_rules = true;
  server.set_login_script(test_world_script());
  test_world_server_install(server);
  // Duels: challenges, answers, the relayed payloads and the results between the players, each
  // known by the id and nick of the account it logged in to.
  TestDuelRelay duels;
  test_duel_relay_install(server, duels, &accounts);
  // The scripted world's big airship of no player takes a challenge (its dialog's duel button) as
  // an air encounter: the game then attacks it, and the attack is fought out in volleys below.
  duels.encounter_ids = {0xF0000005u};
  // Crew fights: each session fights its own, resolved turn by turn; a victory's money, parts and
  // fuel are granted.
  test_crew_server_install(server, 6, &accounts);
  // Air encounters: an attack (an encounter start of kind 11, which only the challenge of the big
  // airship above leads to) meets the scripted world's big airship of no player and is fought out
  // in volleys first; every other encounter start gets the world's scripted answer. The game
  // attacks the cell beside its airship, not the big airship's own, so any cell will do.
  // Beaten, the big airship leaves the map for three minutes; the boarding after an attack is paid
  // once, retried or not.
  TestAirEncounterSetup air;
  air.enemy_id = 0xF0000005u;
  air.enemy_nick = u"Бродяга";
  air.rest_ms = 180000;
  air.listing = [&server](bool listed) { test_world_list_big_airship(server, listed); };
  air.engaged = [&accounts](TestGameSession& s) { accounts.open_engagement(&s); };
  TestAirEncounterServer encounters(air);
  encounters.install(server, [](TestGameSession& s, const std::string& m) {
    if (m.size() != 20) return;
    s.send(TestWire().u8(0).u8(1).u8(2).u8(1).u8(30).bytes("SESSION1").u8(4).u8(2).u8(0).u8(0).u32(77).msg(146));
  });
  // Races: lobbies, scheduled live races started when their time comes, relayed states, results.
  TestRaceServer races;
  test_race_server_install(server, races);
  // The co-operative factory: joins, level starts and the members' relays.
  TestFactoryServer factory;
  test_factory_server_install(server, factory);
  // One co-operative event next to the scripted world's start: listed by the event panel, called
  // once two members are ready, its level started when both joined; the results are kept.
  TestCoopEventSetup event_setup;
  event_setup.x = 2, event_setup.y = 1;
  TestCoopEventServer event(server, accounts, factory, event_setup);
  event.install();
  // Air combat: the queue, matches filled with bots, the relay of each match, the results; the
  // encounter's own subs of 57 go on to the encounter.
  TestAirServer air_combat;
  test_air_server_install(server, air_combat,
                          [&encounters](TestGameSession& s, const std::string& m) { encounters.on_encounter_message(s, m); });
  if (!server.start(tls)) {
    std::fprintf(stderr, "the server could not start\n");
    return 1;
  }
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  std::printf("game server on 127.0.0.1:%d%s\nserver.txt next to the game: %s", server.port(),
              tls ? " (TLS)" : "", server.server_txt().c_str());
  if (tls) std::printf("start the game with SSL_CERT_FILE=%s\n", std::getenv("SSL_CERT_FILE"));
  std::fflush(stdout);
  size_t shown = 0;
  while (!s_stop) {
    usleep(50000);
    test_duel_relay_poll(server, duels);
    races.poll();
    air_combat.poll();
    encounters.poll();
    std::vector<std::string> got = server.received();
    for (; shown < got.size(); shown++) {
      const std::string& m = got[shown];
      std::printf("message type %d, %zu bytes:", m.size() >= 3 ? (uint8_t)m[2] : -1, m.size());
      for (size_t i = 0; i < m.size() && i < 48; i++) std::printf(" %02x", (uint8_t)m[i]);
      std::printf(m.size() > 48 ? " ...\n" : "\n");
      std::fflush(stdout);
    }
  }
  encounters.stop();
  server.stop();
  return 0;
}
