// The requests the site panels send when the player raises a building's income tier or a cell's
// bonus, and the price of raising a site's level. Each request cools the world requests down for
// a second, so a second click cannot follow before the server answered the first.
#include "core/math.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "squad/squad.h"
#include "worldui/world_panels.h"

int32_t wui_requested_tier = 0;
int32_t wui_requested_bonus = 0;

void wui_send_building_upgrade(int32_t x, int32_t y, int32_t tier) {
  uint8_t m[12];
  net_send(m, msg_building_upgrade(m, x, y, tier));
  wui_requested_tier = tier;
  net_request_cooldown = 1.0f;
}

void wui_send_production_order(int32_t x, int32_t y, int32_t level) {
  uint8_t m[12];
  net_send(m, msg_production_order(m, x, y, level));
  wui_requested_bonus = level;
  net_request_cooldown = 1.0f;
}

int32_t wui_site_level_cost(int32_t level) {
  int64_t cost = (int64_t)(100 - 3 * base_building_level(0)) * (20 * (int64_t)level + 25) / 100;
  return cost > INT32_MAX ? INT32_MAX : cost < INT32_MIN ? INT32_MIN : (int32_t)cost;
}
