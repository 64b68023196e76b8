// The player's airship as the loopback game server knows it: its type and the figures the airship
// page shows for it, taken from the rules table. The encounter's report (56) and the air match's
// start (246) give the player this airship. The server changes no account's airship (it answers no
// construction, selection or module upgrade), so every account flies the starting type with its
// modules at level 0, whose figures are the type's base figures.
#pragma once
#include <cstdint>
#include <vector>

struct TestAirship {
  uint8_t type = 0;                        // 0..6
  int32_t hull = 0, armour = 0, guns = 0, dodge = 0, crew = 0;
  int32_t gun_damage = 0;                  // per gun, in tenths
  int32_t bombs = 0, bomb_damage = 0;
};

// The base figures of an airship type (taken mod 7) from the rules table: eight values a type,
// from index 1 for types 0..5 and from index 150 for type 6.
TestAirship test_airship(int type, const std::vector<int32_t>& rules);
// The same from the rules of content/rules.tsv, which the server sends at every login.
TestAirship test_airship(int type);
