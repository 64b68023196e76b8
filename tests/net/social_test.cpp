// Social, market and administration messages, driven over the wire from the loopback server:
// each list taken at its counts and refused beyond them (one byte short, one long, a count past
// its bound), changing nothing; the payment page opened only for a payment service's address.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "net/msg_read.h"
#include "app/game_state.h"
#include "app/update.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "squad/airship.h"
#include "support/net_wire.h"
#include "ui/notify.h"
#include "ui/report.h"

namespace {

// Builds server messages byte by byte with TestWire, hands them to deliver or expect_refused, and
// then reads the globals that the handlers fill. The tests differ in how a count beyond the bound
// is met: some lists refuse the whole message, while others take it and keep only as many records
// as they have room for. Steps inside a test lean on each other, because contacts, invitations,
// notice counts and exchange state stay from one message to the next. Two tests send a request
// through net_send instead and pump until the loopback server's own answer has arrived.
class SocialWire : public NetWire {
 protected:
  // Takes a message as the sender would build it and tries it one byte short and one byte long. It
  // never delivers the message itself, so a caller that needs the accepted case must deliver it
  // separately.
  void expect_length_refused(const std::string& m, const char* what) {
    expect_refused(test_msg_shorter(m), what);
    expect_refused(test_msg_longer(m), what);
  }
};

// Ids run upwards from 1000, so entry i can be recognised by its id, and x and y are i and -i so
// that a swap of the two would show. The kind applies to the whole list, which lets a test turn
// the same people from friends (0) into incoming requests (1).
std::string player_list(int n, int kind = 0) {
  TestWire w;
  w.u8((uint32_t)n);
  for (int i = 0; i < n; i++) w.u8((uint32_t)kind).u32(1000u + (uint32_t)i).nick(u"Друг", 0x4444).u8(1).i32(i).i32(-i).u32(60);
  return w.msg(41);
}

TEST_F(SocialWire, ContactsAndTheInvitationTheyAnswer) {
  deliver(player_list(100));
  ASSERT_EQ(world_contact_count, 100);
  // The records as received: [1] id, [5] nick, [34] y.
  EXPECT_EQ(msg_u32(world_contacts[99], 1), 1099u);
  // The nick takes 24 bytes from offset 5, so its twelfth and last unit lies at 5 + 22 = 27. One
  // more byte and the four of x follow, which puts y at 5 + 24 + 1 + 4 = 34. The last unit must be
  // zero for the name to end inside its field.
  EXPECT_EQ(msg_u16(world_contacts[99], 5 + 2 * 11), 0u);
  EXPECT_EQ(msg_i32(world_contacts[99], 34), -99);
  EXPECT_TRUE(world_is_friend(1099u));
  expect_refused(player_list(101), "101 contacts");
  expect_length_refused(player_list(3), "contacts");
  // A contact request waits while its inviter stays an incoming request.
  deliver(TestWire().u8(2).u32(1001).nick(u"Гость").msg(52));
  EXPECT_FLOAT_EQ(net_invitation.deadline, game_time + 20.0f);
  // Ids 1000 to 1002 include the inviter 1001. As kind 1 it keeps the invitation waiting; the next
  // list has the same id as kind 0, which answers the request and clears the deadline.
  deliver(player_list(3, 1));
  EXPECT_GT(net_invitation.deadline, 0.0f);
  deliver(player_list(3, 0));
  EXPECT_EQ(net_invitation.deadline, 0.0f);
  deliver(TestWire().u8(1).u32(1001).nick(u"Гость").msg(52));
  // The first byte of the message chooses the waiting time: 2 gave 20 seconds above, 1 gives 58.
  EXPECT_FLOAT_EQ(net_invitation.deadline, game_time + 58.0f);
  expect_length_refused(TestWire().u8(1).u32(1001).nick(u"Гость").msg(52), "invitation");
}

TEST_F(SocialWire, SmallGroupFillsAndEmpties) {
  // d is both the announced count and the number of member records written, so party(5) is well
  // formed in length and only its count can refuse it. Member ids start at 50, which makes the
  // fourth member 53.
  auto party = [](int d) {
    TestWire w;
    w.u8((uint32_t)d).u32(7).u8(1).i32(3).i32(4);
    for (int i = 0; i < d; i++) w.u32(50u + (uint32_t)i).nick(u"Член").u8(1).i32(1).i32(2).u8(9).u8(80).u8(0);
    return w.msg(45);
  };
  int notices = ui_notice_count;
  deliver(party(4));
  EXPECT_EQ(world_party_count, 4);
  EXPECT_EQ(msg_u32(world_party[3], 0), 53u);
  EXPECT_EQ(msg_u16(world_party[3], 4 + 2 * 11), 0u);
  EXPECT_EQ(small_group.leader, 7u);
  EXPECT_TRUE(world_is_group_member(53u));
  EXPECT_EQ(ui_notice_count, notices + 1);
  expect_refused(party(5), "five members");
  expect_length_refused(party(2), "small group");
  deliver(party(0));
  EXPECT_EQ(world_party_count, 0);
  // Exactly two notices since the start: one for the group filling and one for it emptying. The
  // refused messages in between must not have raised any.
  EXPECT_EQ(ui_notice_count, notices + 2);
}

TEST_F(SocialWire, ExchangeKeepsTheOwnSideWhileAChangeWaits) {
  // The own six offers count up from own0 and the partner's from 100, so the last partner offer is
  // 105 and the two sides can't be mistaken for each other.
  auto state = [](int active, int32_t own0) {
    TestWire w;
    w.u8((uint32_t)active).u32(77).nick(u"Партнёр");
    for (int i = 0; i < 6; i++) w.i32(own0 + i);
    for (int i = 0; i < 6; i++) w.i32(100 + i);
    w.u8(1).u8(0);
    return w.msg(47);
  };
  // Set beforehand so that the check below shows the starting exchange closing the players window.
  wui_players_open = 1;
  deliver(state(1, 10));
  EXPECT_EQ(net_exchange.active, 1);
  EXPECT_EQ(net_exchange.own_offer[0], 10);
  EXPECT_EQ(net_exchange.partner_offer[5], 105);
  EXPECT_EQ(wui_players_open, 0);
  // While the player's own change is unanswered, a state from the server must not overwrite it:
  // the message says 20, but own_offer[0] stays at 10.
  net_exchange.offer_wait = 1;
  deliver(state(1, 20));
  EXPECT_EQ(net_exchange.own_offer[0], 10);
  expect_length_refused(state(1, 30), "partner state");
  std::string load = TestWire().bytes(std::string(12, '\x01')).bytes(std::string(12, '\x02')).msg(67);
  deliver(load);
  // The own twelve bytes come first and the partner's second, hence 2 and not 1 at the partner's
  // last place.
  EXPECT_EQ(net_exchange.partner_goods[11], 2);
  expect_length_refused(load, "partner loadout");
  std::string pairs = TestWire().bytes(std::string(8, '\x03')).bytes(std::string(8, '\x04')).msg(138);
  deliver(pairs);
  EXPECT_EQ(net_exchange.own_stock[0], 3);
  expect_length_refused(pairs, "pair values");
  // An inactive state ends the exchange and also drops what belonged to it: the pending change and
  // the stock values received in the message before.
  deliver(state(0, 0));
  EXPECT_EQ(net_exchange.active, 0);
  EXPECT_EQ(net_exchange.offer_wait, 0);
  EXPECT_EQ(net_exchange.own_stock[0], 0);
}

TEST_F(SocialWire, TheShopsOffersComeAsItsAnswerAndBadGoodsRefuseTheList) {
  std::string ask = TestWire().u8(0).u8(0).u8(0).u16(0).u32(0).u32(0).msg(68);
  net_send((const uint8_t*)ask.data(), (int32_t)ask.size());
  ASSERT_TRUE(server.wait_received(68, 1, 5000));
  // The answer comes in through the socket thread and is handled only by the pump, so the test has
  // to keep pumping until the list is marked as received.
  ASSERT_TRUE(pump_until([] { return net_market.received == 1; }));
  EXPECT_EQ(net_market.offer_count, 1);
  EXPECT_EQ(net_market.offers[0].price, 450u);
  EXPECT_EQ(net_market.offers[0].seller[0], u'Т');
  EXPECT_EQ(net_market.history[0].money, 120u);
  // Writes one offer in which only the goods' kind and index vary. All lengths are equal, so a
  // refusal of a bad kind or index can't come from the size.
  auto offers = [](int kind, int index) {
    TestWire w;
    w.u8(1).u8(0).u8(0).u8(0).u8(0);
    w.u32(1).u8((uint32_t)kind).u8((uint32_t)index).u16(1).u32(5).nick(u"П").u8(0).u8(0).zeros(6);
    return w.msg(68);
  };
  expect_refused(offers(1, 0), "airship goods of index 0");
  expect_refused(offers(7, 0), "goods of kind 7");
  expect_refused(offers(3, 3), "a fourth material");
  expect_length_refused(offers(6, 1), "offer list");
}

TEST_F(SocialWire, PaymentPageOpensOnlyAPaymentServicesAddress) {
  std::string good = std::string(net_payment_prefixes[0]) + "order?id=42";
  int notices = ui_notice_count;
  deliver(TestWire().bytes(good).msg(72));
  EXPECT_EQ(plat_test_open_count(), 1);
  EXPECT_EQ(std::string(plat_test_last_open()), good);
  EXPECT_EQ(ui_notice_count, notices + 1);
  std::string second = std::string(net_payment_prefixes[1]) + "x";
  deliver(TestWire().bytes(second).msg(72));
  EXPECT_EQ(plat_test_open_count(), 2);
  // The prefix counts only at the very start of the address, so a known prefix behind another host
  // is refused. The last entry is padded to 411 characters in total, one more than the longest
  // accepted.
  const std::string refused[] = {
      std::string(net_payment_prefixes[0]) + "a b",          // a blank
      std::string(net_payment_prefixes[0]) + "a\"b",         // a quote
      std::string(net_payment_prefixes[0]) + "a\tb",         // a control byte
      "https://evil.example/" + std::string(net_payment_prefixes[0]),
      "file:///etc/passwd",
      std::string(net_payment_prefixes[0]) + std::string(411 - std::strlen(net_payment_prefixes[0]), 'a'),
  };
  for (const std::string& a : refused) expect_refused(TestWire().bytes(a).msg(72), a.c_str());
  // Still 2: none of the refused addresses reached the platform's open call.
  EXPECT_EQ(plat_test_open_count(), 2);
  std::string longest = std::string(net_payment_prefixes[0]) + std::string(410 - std::strlen(net_payment_prefixes[0]), 'a');
  deliver(TestWire().bytes(longest).msg(72));
  EXPECT_EQ(plat_test_open_count(), 3);
}

TEST_F(SocialWire, SmallListsOfThePanels) {
  TestWire rows;
  rows.u8(1).u8(9);
  for (int i = 0; i < 9; i++) rows.u8((uint32_t)i).u16((uint32_t)(100 + i));
  deliver(rows.msg(70));
  // Nine rows are sent and eight kept; the ninth is dropped without refusing the message. Its
  // bytes still belong to the length, so the nine-row message is the one that is tried a byte
  // short and long. The last row kept has the value 100 + 7.
  EXPECT_EQ(net_row_list.count, 8);
  EXPECT_EQ(net_row_list.values[7], 107);
  expect_length_refused(rows.msg(70), "row list");
  deliver(TestWire().u8(6).msg(71));
  EXPECT_EQ(base_server_counter, 6);
  expect_length_refused(TestWire().u8(6).msg(71), "base counter");

  TestWire air;
  air.u8(5);
  for (int i = 0; i < 5; i++) air.u32((uint32_t)i).u16(1).u16(2).u8(3).u8(4);
  int notices = ui_notice_count;
  deliver(air.msg(73));
  // Five groups come and four are kept, again without a refusal.
  EXPECT_EQ(air_enc_list_count, 4);
  EXPECT_EQ(ui_notice_count, notices + 1);
  EXPECT_EQ(ui_center_banner_text, catalog_text[1583]);
  expect_length_refused(air.msg(73), "air group");

  TestWire tasks;
  tasks.u8(3).u8(2).u8(0).u32(90).u16(1).u16(2);
  for (int i = 0; i < 2; i++) tasks.u8(9).u8(1).u16(1).u16(2).u16(3).u16(4).zeros(2);
  deliver(tasks.msg(171));
  // Values out of range are brought into range instead of refusing the panel: the flag sent as 3
  // reads as 1, and the kind sent as 9 reads as 7.
  EXPECT_EQ(net_task_panel.flag, 1);
  EXPECT_EQ(net_task_panel.tasks[1].kind, 7);
  TestWire four;
  // Each task takes 12 bytes, so 48 zeros are exactly four tasks. The length agrees with the
  // count, and only the bound of three can refuse it.
  four.u8(0).u8(4).u8(0).u32(0).u16(0).u16(0).zeros(48);
  expect_refused(four.msg(171), "four tasks");
  expect_length_refused(tasks.msg(171), "task panel");

  TestWire service;
  service.u8(1).u8(5).u16(30).u16(1).u16(2).u8(1).u16(5).u8(3).u8(4).u16(6).u16(7);
  // Stands for a request under way, so that the check below can show the answer clearing it.
  service_sent = 1;
  deliver(service.msg(243));
  EXPECT_EQ(net_service.active, 1);
  EXPECT_EQ(net_service.variant, 0);
  EXPECT_EQ(service_known, 1);
  EXPECT_EQ(service_sent, 0);
  expect_length_refused(service.msg(243), "service");

  TestWire l170;
  l170.u8(1).u32(5).zeros(28).u8(1).u8(2).u8(3).u8(0).u32(4).u32(5).u32(6).nick(u"Н");
  deliver(l170.msg(170));
  EXPECT_EQ(net_list170.count, 1);
  EXPECT_EQ(net_list170.entries[0].flag, 1);
  expect_length_refused(l170.msg(170), "list 170");

  TestWire standing;
  standing.u8(1).u8(2).zeros(24).u8(2).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
  deliver(standing.msg(109));
  EXPECT_EQ(net_standing_count, 2);
  expect_length_refused(standing.msg(109), "standing");
}

TEST_F(SocialWire, NamedSitesAndTheGroup) {
  TestWire sites;
  sites.u8(65);
  for (int i = 0; i < 65; i++)
    sites.i32(i).i32(2).u8(3).u8(0xFF).u8(0xFF).u8(4).u8(20).u8(0).u16(300 + (uint32_t)i).nick(u"Форт", 0x4545).zeros(12);
  deliver(sites.msg(74));
  // 65 sites are sent and 64 kept, so the last one has index 63 and site id 300 + 63 = 363. Its
  // state byte comes as 0xFF and is stored as 7, and its name is ended at the twelfth unit.
  EXPECT_EQ(world_named_site_count, 64);
  // The 52-byte records as received: [14] u16 site id, [9] state, [16] name.
  EXPECT_EQ(msg_u16(world_named_sites[63], 14), 363u);
  EXPECT_EQ(world_named_sites[63][9], 7);
  EXPECT_EQ(msg_u16(world_named_sites[63], 16 + 2 * 11), 0u);
  // Looked up by cell: record i was sent at x = i, y = 2.
  EXPECT_EQ(world_block_record_at(63, 2), world_named_sites[63]);
  expect_length_refused(sites.msg(74), "named sites");

  TestWire group;
  group.u8(1).u8(2).u8(3).u8(2).zeros(17).nick(u"Клан", 0x4646).zeros(4).nick(u"Орден", 0x4747).zeros(80);
  group.u32(9).nick(u"Лидер").u8(3).u8(1).u32(10).nick(u"Боец").u8(1).u8(0);
  std::string g = group.msg(76);
  // Checks the test's own layout before using it: 3 bytes of header and 153 of fixed part make
  // 156, and two members of 4 + 24 + 1 + 1 = 30 bytes make 60.
  ASSERT_EQ(g.size(), 156u + 60u);
  int notices = ui_notice_count;
  deliver(g);
  EXPECT_EQ(group_member_count, 2);
  EXPECT_EQ(group_members[0].rank, 3);
  // The names are checked by byte here, not by unit: bytes 22 and 23 together are the twelfth
  // unit.
  EXPECT_EQ(group_state[GROUP_NAME_AT + 22], 0);
  EXPECT_EQ(group_state[GROUP_INVITER_NAME_AT + 23], 0);
  EXPECT_EQ(ui_notice_count, notices + 1);
  expect_length_refused(g, "group state");

  // The group's answer to a named-site attack: the player is no member and asks none, so it
  // changes nothing.
  std::string gather = TestWire().u8(2).zeros(36).msg(77);
  ASSERT_EQ(gather.size(), 40u);
  expect_refused(gather, "a group event with no attack asked");
  EXPECT_EQ(duel_challenge_state, 0);

  std::string call = TestWire().u8(1).u32(31).nick(u"Зов").msg(78);
  deliver(call);
  EXPECT_EQ(net_group_call.caller, 31u);
  std::string off = TestWire().u8(0).u32(32).nick(u"Зов").msg(78);
  deliver(off);
  EXPECT_EQ(net_group_call.caller, 31u);  // another caller's end changes nothing
  // Byte 4 is the low byte of the caller's id, after the 3-byte header and the on/off byte. The
  // change turns 32 into 31, so the same message now ends the call that is really open.
  off[4] = 31;
  deliver(off);
  EXPECT_EQ(net_group_call.caller, 0u);
  expect_length_refused(call, "group call");
}

TEST_F(SocialWire, OnlineListAndRanks) {
  TestWire w;
  // No count is sent: entries are 5 bytes each, an id and a rank, so 15 bytes give three. A byte
  // more or less leaves a broken entry.
  w.u32(1).u8(5).u32(account_id).u8(57).u32(3).u8(12);
  deliver(w.msg(128));
  EXPECT_EQ(online_count, 3);
  EXPECT_EQ(net_player_rank(1), 5);
  EXPECT_EQ(net_player_rank(account_id), 0);  // a rank above 56 counts as 0
  EXPECT_EQ(net_player_rank(3), 12);
  EXPECT_EQ(net_player_rank(4), 0);
  expect_length_refused(w.msg(128), "online list");
}

TEST_F(SocialWire, MarketBasesAndLists) {
  // The first byte picks the form. Form 0 is the record of base 0 alone; form 4 adds a tail that
  // names the base it is for and lists its routes. rows and routes are written as announced, so
  // the refusals below come from the bounds of eight rows, eight routes and base index 2.
  auto base = [](int sub, int rows, int which, int routes) {
    TestWire w;
    w.u8((uint32_t)sub).u8(1).u8(1).u8(0xFF).zeros(6).u8(0).u8(5).u8((uint32_t)rows).u32(1).u32(2).u32(600).zeros(7).u8(9);
    for (int i = 0; i < rows; i++) w.i32(i).i32(i).u32(10).u8(1).u8(2).u16(4).u16(5).u8(3).zeros(1);
    if (sub == 4) {
      w.u8((uint32_t)which).u8(5).u8(0).u8(2).u8(1).u8((uint32_t)routes).u8(0).u8(0);
      for (int i = 0; i < routes; i++) w.i32(100 + i).i32(7).u16(30).u8(2).u8(0);
    }
    return w.msg(196);
  };
  deliver(base(0, 2, 0, 0));
  EXPECT_EQ(outposts[0].present, 1);
  // Sent as 0xFF: the top bit is dropped, leaving the seven bits that also make up the lock mask.
  EXPECT_EQ(outposts[0].bytes[1], 0x7F);
  EXPECT_EQ(net_roster_lock_mask, 0x7Fu);  // the members stationed there
  EXPECT_EQ(outposts[0].log_count, 2);
  EXPECT_EQ(world_base_index_at(1, 2), 0);  // the base's cell, [16] and [20]
  world_select_base(0);
  EXPECT_EQ(world_base_view.bytes[1], 0x7F);
  deliver(base(4, 8, 2, 8));
  EXPECT_EQ(outposts[2].level, 3);
  EXPECT_EQ(outposts[2].limit, 1);
  EXPECT_EQ(outposts[2].route_count, 8);
  EXPECT_EQ(market_notice_count, 4);  // kind-2 entries remembered, at most four
  expect_refused(base(0, 9, 0, 0), "nine rows");
  expect_refused(base(4, 1, 3, 0), "a fourth base");
  expect_refused(base(4, 1, 0, 9), "nine routes");
  expect_length_refused(base(4, 1, 1, 1), "base record");

  std::string one = TestWire().u8(1).u8(2).u32(3).u32(4).msg(196);
  deliver(one);
  EXPECT_EQ(net_market_lists.value1b, 4u);
  expect_length_refused(one, "market sub 1");
  TestWire pairs;
  pairs.u8(2).u8(60);
  for (int i = 0; i < 60; i++) pairs.u32((uint32_t)i).u32(1);
  deliver(pairs.msg(196));
  EXPECT_EQ(net_market_lists.pair_count, 60);
  TestWire many;
  // A pair is 8 bytes, so the length fits 61 pairs and only the count is beyond the bound of 60.
  many.u8(2).u8(61).zeros(8 * 61);
  expect_refused(many.msg(196), "61 pairs");
  TestWire timed;
  timed.u8(7).u8(1).i32(1).i32(2).u8(2).u8(0).u8(0).u16(50).zeros(1);
  deliver(timed.msg(196));
  EXPECT_EQ(net_market_lists.timed_count, 1);
  expect_length_refused(timed.msg(196), "market sub 7");
}

TEST_F(SocialWire, SecondSiteListEndsExactlyAfterItsLastRecord) {
  TestWire w;
  // Records vary in length: 11 bytes, then 3 for each part. The first has two parts and takes 17
  // bytes, so the second is found only if the parts of the first are stepped over correctly. The
  // part byte 0xFF must come out signed, as -1.
  w.u8(2).i32(1).i32(2).u8(3).u8(1).u8(2).u8(1).u8(0xFF).u8(1).u8(0).u8(0).u8(0).i32(5).i32(6).u8(0).u8(0).u8(0);
  deliver(w.msg(108));
  ASSERT_EQ(server_site2_count, 2);
  EXPECT_EQ(server_sites2[0].parts[0][0], 1);
  EXPECT_EQ(server_sites2[0].parts[0][1], -1);
  EXPECT_EQ(server_sites2[0].part_state[1], 0);
  expect_length_refused(w.msg(108), "second site list");
  TestWire k;
  k.u8(1).i32(1).i32(2).u8(4).u8(1).u8(0);
  expect_refused(k.msg(108), "kind 4");
  TestWire p;
  // 183 bytes are 61 parts of 3, so the size is right and the part count alone refuses it.
  p.u8(1).i32(1).i32(2).u8(1).u8(1).u8(61).zeros(183);
  expect_refused(p.msg(108), "61 parts");
}

TEST_F(SocialWire, AdministrationAndTheBugReportReply) {
  std::string ask = TestWire().u8(1).u32(0).msg(116);
  net_send((const uint8_t*)ask.data(), (int32_t)ask.size());
  ASSERT_TRUE(pump_until([] { return net_admin_state.count == 1; }));
  EXPECT_EQ(net_admin, 1);
  EXPECT_EQ(net_admin_state.entries[0][27], 0);
  // A leading 0 is the refusal of access: it withdraws the administration state gained above and
  // sets a mark that lasts until the panel is closed.
  deliver(TestWire().u8(0).msg(116));
  EXPECT_EQ(net_admin_state.no_access, 1);
  EXPECT_EQ(net_admin, 0);
  net_admin_on_close();
  EXPECT_EQ(net_admin_state.no_access, 0);
  TestWire eleven;
  // Entries are 47 bytes each; the length matches eleven of them, so the count is what refuses.
  eleven.u8(1).zeros(8).u8(11).zeros(47 * 11);
  expect_refused(eleven.msg(116), "eleven entries");
  std::string text = TestWire().u8(3).u32(4242).u32(1).u16(u'Т').u16(u'ы').msg(116);
  deliver(text);
  EXPECT_EQ(net_admin_state.text[1], u'ы');
  // The text's length follows from the message's length, so one byte more leaves half of a 16-bit
  // unit.
  expect_refused(test_msg_longer(text), "an odd text");

  TestWire entries;
  entries.u8(0).u8(0).u8(1).u16(0).u32(1).u32(2).u8(3).nick(u"А").zeros(80);
  deliver(entries.msg(117));
  EXPECT_EQ(net_admin_state.list2_count, 1);
  expect_length_refused(entries.msg(117), "admin entries");

  // Two texts share one run of units, with e and d saying how many belong to each. The bound is on
  // their sum: 1000 + 380 passes and 1000 + 381 does not.
  auto detail = [](int e, int d) {
    TestWire w;
    w.u32(5).u8(1).u32(7200).nick(u"Ник").u16((uint32_t)e).u16((uint32_t)d);
    for (int i = 0; i < e + d; i++) w.u16(u'ж');
    return w.msg(118);
  };
  deliver(detail(3, 2));
  EXPECT_EQ(net_admin_state.detail_received, 1);
  EXPECT_EQ(net_admin_state.detail_first_units, 3);
  EXPECT_EQ(net_admin_state.detail_line[0], u'#');
  expect_refused(detail(1000, 381), "texts of 1381 units");
  deliver(detail(1000, 380));
  expect_length_refused(detail(2, 2), "admin detail");

  ui_report_visible = 1;
  ui_report_sent = 1;
  ui_report_text[0] = u'x';
  // A reply of 0 closes the report window and empties its text, and clears the sent mark so that
  // another report can be written.
  deliver(TestWire().u8(0).msg(119));
  EXPECT_EQ(ui_report_visible, 0);
  EXPECT_EQ(ui_report_text[0], 0);
  EXPECT_EQ(ui_report_sent, 0);
  expect_length_refused(TestWire().u8(1).msg(119), "bug report reply");
}

}  // namespace
