// The player's airship from the rules table.
#include "support/test_airship.h"

#include "support/test_account_server.h"

TestAirship test_airship(int type, const std::vector<int32_t>& rules) {
  TestAirship a;
  // The second mod brings a negative type into range: -1 stays -1 after the first, then becomes 6.
  a.type = (uint8_t)(((type % 7) + 7) % 7);
  // Type 5 reads indexes 41 to 48, type 6 reads 150 to 157; an index outside the table gives 0.
  int first = a.type == 6 ? 150 : 8 * a.type + 1;
  auto rule = [&rules](int i) { return i >= 0 && i < (int)rules.size() ? rules[(size_t)i] : 0; };
  a.hull = rule(first), a.armour = rule(first + 1), a.guns = rule(first + 2), a.dodge = rule(first + 3);
  a.crew = rule(first + 4), a.gun_damage = rule(first + 5), a.bombs = rule(first + 6), a.bomb_damage = rule(first + 7);
  return a;
}

TestAirship test_airship(int type) { return test_airship(type, test_content_rules()); }
