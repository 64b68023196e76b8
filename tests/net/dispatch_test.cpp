// The dispatchers: every type reaches its handler only with a length its rule allows, in the
// fixed order; what counts as a sign of life; the gate during an account deletion; the
// catalogue's rules by connection state.
#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/test_game_server.h"

namespace {

const uint32_t kNow = 123456;

struct Routed {
  int32_t route;
  bool life;
};

Routed dispatch(int type, int len) {
  std::string m = test_msg(type, std::string((size_t)len - 3, '\0'));
  plat_test_set_tick(true, kNow);
  net_last_rx = 0;
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  return {net_dispatch_route, net_last_rx == kNow};
}

struct Case {
  int type, len, route;
  bool life;
};

TEST(NetDispatch, EveryTypeByItsLengthRuleAndSignOfLife) {
  const int D = NET_ROUTE_DROPPED;
  const Case cases[] = {
      // Steps 1 and 2: lists and grids, no sign of life except grid A.
      {141, 22, NET_ROUTE_CELL_LIST, false}, {141, 4, NET_ROUTE_CELL_LIST, false}, {141, 23, D, true},
      {140, 10827, NET_ROUTE_SERVER_GRID, true}, {142, 10827, NET_ROUTE_SERVER_GRID, false}, {142, 100, D, true},
      // Step 3: the first group asks each handler in turn.
      {146, 20, NET_ROUTE_ENCOUNTER_SNAPSHOT, false}, {143, 3, NET_ROUTE_ENCOUNTER_SNAPSHOT, false},
      {248, 4, D, true},  // the card handler refuses a message it cannot read
      {173, 10, NET_ROUTE_STATS_BLOCK, false}, {177, 4, NET_ROUTE_RACE, false}, {177, 3, D, true},
      {241, 5, NET_ROUTE_CREW, false}, {241, 4, D, true}, {246, 4, NET_ROUTE_AIR, false}, {247, 9, NET_ROUTE_AIR, false},
      {188, 8, NET_ROUTE_ENGAGED_EVENT, false}, {243, 8, NET_ROUTE_SERVICE_LIST, false},
      // Steps 4 to 10.
      {135, 16, NET_ROUTE_ENCOUNTER_ANSWER, false}, {135, 15, D, true},
      {214, 18, NET_ROUTE_STATE_LIST, false}, {251, 4, NET_ROUTE_STATE_LIST, false}, {136, 17, D, true},
      {128, 8, NET_ROUTE_ONLINE_LIST, false}, {128, 88, NET_ROUTE_ONLINE_LIST, false}, {128, 93, D, true},
      {128, 9, D, true},
      {151, 5, NET_ROUTE_WORLD_ENTRY, false}, {189, 10, NET_ROUTE_WORLD_ENTRY, false}, {124, 3, NET_ROUTE_WORLD_ENTRY, false},
      {189, 11, NET_ROUTE_WORLD_REQUEST, true},  // not the 10-byte entry: the world request's timer
      {196, 7, NET_ROUTE_MARKET, false}, {121, 15, NET_ROUTE_SERVER_FLAGS, false}, {121, 16, D, true},
      {120, 15, NET_ROUTE_CELL_BYTES, false}, {120, 13, NET_ROUTE_CELL_BYTES, false}, {120, 14, D, true},
      // Steps 12 and 14: signs of life from here on, taken or not.
      {10, 28, NET_ROUTE_LOGIN_REPLY, true}, {10, 27, D, true},
      {26, 118, NET_ROUTE_PROFILE, true}, {26, 117, D, true}, {30, 77, NET_ROUTE_PROFILE, true},
      {54, 17, NET_ROUTE_PROFILE, true}, {62, 5, NET_ROUTE_PROFILE, true}, {115, 4, NET_ROUTE_PROFILE, true},
      {139, 44, NET_ROUTE_PROFILE, true}, {231, 16, NET_ROUTE_PROFILE, true}, {231, 17, D, true},
      {131, 24, NET_ROUTE_COUNTERS, true}, {131, 25, D, true},
      // Step 15: the second dispatcher.
      {116, 9, NET_ROUTE_ADMIN, true}, {119, 3, NET_ROUTE_ADMIN, true}, {81, 6, NET_ROUTE_WORLD_REQUEST, true},
      {87, 15, NET_ROUTE_RECOVERY_CODE, true}, {87, 14, NET_ROUTE_RECOVERY_CODE, true}, {168, 40, NET_ROUTE_WORLD_REQUEST, true},
      {167, 9, NET_ROUTE_WORLD_REQUEST, true},
      {150, 11, NET_ROUTE_SERVER_LIST, true}, {150, 12, D, true}, {41, 30, NET_ROUTE_SOCIAL, true},
      {170, 36, NET_ROUTE_SOCIAL, true}, {170, 35, D, true}, {171, 14, NET_ROUTE_SOCIAL, true}, {171, 13, D, true},
      {186, 16, NET_ROUTE_WORLD_EVENT, true}, {186, 15, D, true}, {199, 16, NET_ROUTE_TIMED_VALUE, true},
      {199, 17, D, true}, {43, 10, NET_ROUTE_CHAT_NOTICE, true}, {56, 78, NET_ROUTE_AIR_ENCOUNTER, true},
      {65, 8, NET_ROUTE_SOCIAL, true}, {73, 14, NET_ROUTE_SOCIAL, true}, {138, 8, NET_ROUTE_SOCIAL, true},
      {58, 8, NET_ROUTE_PROFILE, true}, {215, 8, NET_ROUTE_PROFILE, true}, {91, 8, NET_ROUTE_WORLD_LIST, true},
      {206, 8, NET_ROUTE_WORLD_LIST, true}, {92, 8, NET_ROUTE_SERVER_LIST, true}, {106, 8, NET_ROUTE_SERVER_LIST, true},
      {107, 8, NET_ROUTE_SERVER_ROUTE, true}, {109, 8, NET_ROUTE_SOCIAL, true},
      // Step 16.
      {11, 8, NET_ROUTE_WORLD_LIST, true}, {13, 8, NET_ROUTE_WORLD_LIST, true}, {12, 8, NET_ROUTE_PROFILE, true},
      {14, 4, NET_ROUTE_LOGIN_REJECT, true}, {15, 3, NET_ROUTE_PROFILE_BLOCK, true}, {16, 9, NET_ROUTE_DUEL, true},
      {18, 5, NET_ROUTE_DUEL, true}, {22, 31, NET_ROUTE_CHAT_LINE, true}, {22, 195, NET_ROUTE_CHAT_LINE, true},
      {22, 32, D, true}, {22, 29, D, true}, {22, 197, D, true}, {24, 44, NET_ROUTE_PROFILE, true}, {24, 45, D, true},
      // Nobody's type: dropped, and still a sign of life.
      {200, 3, D, true}, {0, 3, D, true}, {255, 50, D, true},
  };
  for (const Case& c : cases) {
    Routed r = dispatch(c.type, c.len);
    EXPECT_EQ(r.route, c.route) << "type " << c.type << " length " << c.len;
    EXPECT_EQ(r.life, c.life) << "type " << c.type << " length " << c.len;
  }
}

TEST(NetDispatch, DeletionGateLetsOnlyTheRefusalThrough) {
  acct_delete_state = 2;
  EXPECT_EQ(dispatch(22, 31).route, NET_ROUTE_DELETION_GATE);
  EXPECT_EQ(dispatch(26, 118).route, NET_ROUTE_DELETION_GATE);
  EXPECT_EQ(dispatch(14, 4).route, NET_ROUTE_LOGIN_REJECT);
  EXPECT_EQ(dispatch(10, 28).route, NET_ROUTE_LOGIN_REPLY);     // before the gate
  EXPECT_EQ(dispatch(141, 22).route, NET_ROUTE_CELL_LIST);      // before the gate
  acct_delete_state = 3;
  Routed r = dispatch(43, 10);
  EXPECT_EQ(r.route, NET_ROUTE_DELETION_GATE);
  EXPECT_TRUE(r.life);
  acct_delete_state = 0;
}

TEST(NetDispatch, AMessageWhoseHeadDisagreesWithItsLengthIsNoMessage) {
  std::string m = test_msg(22, std::string(28, 'x'));
  plat_test_set_tick(true, kNow);
  net_last_rx = 0;
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size() - 1);
  EXPECT_EQ(net_dispatch_route, NET_ROUTE_DROPPED);
  EXPECT_EQ(net_last_rx, 0u);
  net_dispatch((const uint8_t*)m.data(), 2);
  EXPECT_EQ(net_last_rx, 0u);
}

// A catalogue head announcing `packed` bytes, carrying the first `carried` of them.
std::string catalogue_head(uint32_t packed, size_t carried) {
  return test_msg(129, test_u32(20) + test_u32(0) + test_u32(1000) + test_u16(2686) + test_u32(packed) +
                           std::string(carried, '\x01'));
}

Routed dispatch_bytes(const std::string& m) {
  plat_test_set_tick(true, kNow);
  net_last_rx = 0;
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  return {net_dispatch_route, net_last_rx == kNow};
}

TEST(NetDispatch, CatalogueByConnectionState) {
  // Logging in: an accepted piece is a sign of life.
  net_fail_modal = 0;
  net_state = NET_LOGIN_SENT;
  Routed r = dispatch_bytes(catalogue_head(50, 9));
  EXPECT_EQ(r.route, NET_ROUTE_CATALOGUE);
  EXPECT_TRUE(r.life);
  EXPECT_EQ(net_fail_modal, 0);
  // Online after a language change: a part is taken (not a sign of life) and the request stays
  // while bytes are outstanding; a refused part ends the request and keeps the connection.
  net_state = NET_ONLINE;
  catalog_rerequest = 1;
  catalog_ready = 1;
  r = dispatch_bytes(test_msg(132, std::string(10, '\x01')));
  EXPECT_FALSE(r.life);
  EXPECT_EQ(catalog_rerequest, 1);
  dispatch_bytes(test_msg(132, std::string(40, '\x01')));  // one byte beyond the announced 50
  EXPECT_EQ(catalog_rerequest, 0);
  EXPECT_EQ(net_fail_modal, 0);
  // Online without one asked for: the connection fails.
  dispatch(132, 10);
  EXPECT_EQ(net_fail_modal, 2);
  EXPECT_EQ(net_status_text, app_builtin_text(NET_BUILTIN_BAD_CATALOGUE));
  EXPECT_EQ(net_state, NET_OFFLINE);
}

TEST(NetDispatch, TheProfileBlockIsKeptWhole) {
  std::string m = test_msg(15, "world and squad");
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  ASSERT_EQ(net_profile_payload_len, 15);
  EXPECT_EQ(std::string((const char*)net_profile_payload, 15), "world and squad");
}

}  // namespace
