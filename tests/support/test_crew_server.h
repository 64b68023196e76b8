// The loopback game server's side of the crew fight: it reads the crew the client sends (240
// sub 0) and each order (240 sub 1), resolves the turn against a crew of its own and answers
// with the state and the events that led there (241), until one crew is down. Written from the
// protocol's description, apart from the client's readers and writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_game_server.h"

// One member entry of 240 sub 0 as the server reads it.
struct TestCrewMember {
  uint8_t kind, max_hp, dmg_min, dmg_max, accuracy, percent, mobility, roster;
};
// Message 240 as the server reads it: sub 0 the crew (ok when 9 + 8n bytes with n = 1..7),
// sub 1 an order (ok when exactly 7 bytes).
struct TestCrewOrder {
  bool ok = false;
  int sub = -1;
  uint32_t enemy_id = 0;
  std::vector<TestCrewMember> members;
  int action = 0, target = 0, token = 0;
};
TestCrewOrder test_parse_crew(const std::string& m);

// One fighter and one event of a state as the server writes them.
struct TestCrewFighter {
  uint8_t side, kind, hp, max_hp, status, cooldown, roster, spare;
};
struct TestCrewEvent {
  uint8_t actor, target, kind, flags;
  uint16_t value;
};
struct TestCrewState {
  uint8_t turn = 1, acting = 255, result = 0, token = 0, special_kind = 1;
  std::vector<TestCrewFighter> fighters;
  std::vector<uint8_t> order;
  std::vector<TestCrewEvent> events;
  bool reward = false;
  uint32_t reward1 = 0;
  uint16_t reward2 = 0, reward3 = 0;
  uint8_t reward4 = 0, reward5 = 255;
  uint16_t reward6 = 0, reward7 = 0;
};
// 241 with a non-zero sub: 12 + 8n + e + 6m bytes, and the 16 reward bytes when set.
std::string test_crew_state(const TestCrewState& s);
// 241 sub 0: the fight is over for the reason.
std::string test_crew_end(int reason);

class TestAccountServer;

// Installs the crew fight's exchange for message 240: every session fights its own fight. The
// enemy crew is as large as the crew sent, of kind 1, each with enemy_hp hit points; each enemy
// hits the first standing own member for 3 (1 while that member guards), every third shot
// missing. A victory's result lists a reward of money 120, experience 15, parts 4, trophy 2, no
// item, fuel 6 and reputation 1; with the account side the money, the parts and the fuel are
// granted too (its battle report of "reward received" carries them), the rest is only shown.
void test_crew_server_install(TestGameServer& server, int enemy_hp = 6, TestAccountServer* accounts = nullptr);
