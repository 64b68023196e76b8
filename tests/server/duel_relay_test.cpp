// The loopback server's duels with recording players: a challenge becomes an invitation, an
// answer pairs the two with their stance picks, payloads go to the partner untouched, the first
// result status decides for both, a guest that gives up leaves the decision to its host's battle,
// and a player who gives up, refuses or goes away is told to the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_duel_relay.h"
#include "support/test_game_server.h"

namespace {

struct Recorder {
  std::vector<std::string> got;
  TestDuelRelay::Send send() {
    return [this](const std::string& m) { got.push_back(m); };
  }
  std::string last() const { return got.empty() ? std::string() : got.back(); }
};

std::string status_of(int s, int c = 0, int amount = 0) {
  return test_msg(17, std::string{(char)s, (char)c} + test_u16((uint32_t)amount));
}

struct DuelRelay : ::testing::Test {
  TestDuelRelay relay;
  Recorder a, b, c;
  int ka = 0, kb = 0, kc = 0;  // their keys are these addresses
  void SetUp() override {
    relay.add_player(&ka, 11, u"Alder", a.send());
    relay.add_player(&kb, 22, u"Birch", b.send());
    relay.add_player(&kc, 33, u"Cedar", c.send());
  }
  // Alder challenges Birch with stance 2; Birch answers.
  void pair(int answer) {
    relay.handle(&ka, test_msg(6, test_u32(22) + std::string(1, (char)2)));
    relay.handle(&kb, test_msg(7, std::string(1, (char)answer)));
  }
};

TEST_F(DuelRelay, AChallengeIsAnInvitationAndAnAcceptedOnePairsBoth) {
  EXPECT_EQ(relay.handle(&ka, test_msg(6, test_u32(22) + std::string(1, (char)2))), 1);
  ASSERT_EQ(b.got.size(), 1u);
  const std::string& invite = b.got[0];
  ASSERT_EQ(invite.size(), 63u);
  EXPECT_EQ((uint8_t)invite[2], 16);
  EXPECT_EQ(test_read_u32(invite, 3), 11u);
  EXPECT_EQ(test_read_u16(invite, 7), (uint32_t)u'A');
  EXPECT_EQ(test_read_u16(invite, 7 + 2 * 5), 0u);
  relay.handle(&kb, test_msg(7, std::string(1, (char)1)));
  // Each hears its own pick in bits 0-1 and the other's in bits 2-3.
  EXPECT_EQ(a.last(), status_of(1, 2 | 1 << 2));
  EXPECT_EQ(b.last(), status_of(1, 1 | 2 << 2));
  // Payloads cross untouched, in both directions.
  std::string setup(188, '\x07');
  setup[0] = 1;
  relay.handle(&kb, test_msg(8, setup));
  EXPECT_EQ(a.last(), test_msg(18, setup));
  relay.handle(&ka, test_msg(8, std::string("\x05\x01\x04\x09\x09\x00", 6)));
  EXPECT_EQ(b.last(), test_msg(18, std::string("\x05\x01\x04\x09\x09\x00", 6)));
  EXPECT_TRUE(c.got.empty());
}

TEST_F(DuelRelay, TheFirstResultDecidesForBoth) {
  pair(2);
  relay.handle(&ka, test_msg(9, std::string(1, (char)1)));  // the host won
  EXPECT_EQ(a.last(), status_of(5, 1, 10));
  EXPECT_EQ(b.last(), status_of(5, 0, 10));
  size_t before = a.got.size() + b.got.size();
  relay.handle(&kb, test_msg(9, std::string(1, (char)2)));  // the guest's own word comes late
  EXPECT_EQ(a.got.size() + b.got.size(), before);
  ASSERT_EQ(relay.results().size(), 1u);
  EXPECT_EQ(relay.results()[0], (std::pair<uint32_t, uint32_t>{11, 22}));
  // Unpaired now: payloads go nowhere.
  relay.handle(&ka, test_msg(8, "\x03"));
  EXPECT_EQ(b.got.size() + a.got.size(), before);
}

TEST_F(DuelRelay, DeclinedUnknownOrBusyChallengesComeBackRefused) {
  pair(0);
  EXPECT_EQ(a.last(), status_of(4));
  relay.handle(&ka, test_msg(6, test_u32(99) + std::string(1, '\0')));
  EXPECT_EQ(a.last(), status_of(4));
  pair(1);
  relay.handle(&kc, test_msg(6, test_u32(22) + std::string(1, '\0')));  // Birch is fighting
  EXPECT_EQ(c.last(), status_of(4));
}

// An invitation left unanswered until its challenger's wait ran out (the challenger then refuses)
// is withdrawn: the next challenge reaches that player as a new invitation, not as "busy".
TEST_F(DuelRelay, AnInvitationWhoseChallengerStoppedWaitingIsWithdrawn) {
  relay.handle(&kc, test_msg(6, test_u32(22) + std::string(1, '\0')));
  relay.handle(&kc, test_msg(9, std::string(1, (char)4)));
  relay.handle(&kc, test_msg(6, test_u32(22) + std::string(1, '\0')));
  ASSERT_EQ(b.got.size(), 2u);
  EXPECT_EQ((uint8_t)b.got[1][2], 16);
  EXPECT_TRUE(c.got.empty()) << "the second challenge was refused";
  // Another challenger's refusal leaves the invitation standing.
  relay.handle(&ka, test_msg(9, std::string(1, (char)4)));
  relay.handle(&ka, test_msg(6, test_u32(22) + std::string(1, '\0')));
  EXPECT_EQ(a.last(), status_of(4));
}

// The server's own airship takes a challenge as an air encounter; any other id nobody flies is
// refused as before.
TEST_F(DuelRelay, AChallengeOfTheServersAirshipIsAnAirEncounter) {
  relay.encounter_ids = {0xF0000005u};
  relay.handle(&ka, test_msg(6, test_u32(0xF0000005u) + std::string(1, '\0')));
  EXPECT_EQ(a.last(), status_of(8, 1));
  relay.handle(&ka, test_msg(6, test_u32(0xF0000006u) + std::string(1, '\0')));
  EXPECT_EQ(a.last(), status_of(4));
  EXPECT_TRUE(b.got.empty() && c.got.empty());
}

TEST_F(DuelRelay, GivingUpRefusingAndLeavingAreToldToThePartner) {
  pair(1);
  size_t paired = a.got.size() + b.got.size();
  relay.handle(&ka, test_msg(9, std::string(1, (char)3)));  // the host has no such word
  EXPECT_EQ(a.got.size() + b.got.size(), paired);
  size_t guest_got = b.got.size();
  relay.handle(&kb, test_msg(9, std::string(1, (char)3)));  // the guest gives up
  EXPECT_EQ(a.last(), status_of(3));                         // the host: its opponent is gone
  EXPECT_EQ(b.got.size(), guest_got);
  EXPECT_TRUE(relay.results().empty()) << "the host's battle decides";
  relay.handle(&kb, test_msg(9, std::string(1, (char)1)));  // the guest that gave up has no say
  relay.handle(&kb, test_msg(9, std::string(1, (char)3)));
  EXPECT_EQ(a.last(), status_of(3));
  EXPECT_TRUE(relay.results().empty());
  relay.handle(&ka, test_msg(9, std::string(1, (char)2)));  // the host's battle, played on, is lost
  EXPECT_EQ(a.last(), status_of(5, 0, 10));
  EXPECT_EQ(b.last(), status_of(5, 1, 10));
  ASSERT_EQ(relay.results().size(), 1u);
  EXPECT_EQ(relay.results()[0], (std::pair<uint32_t, uint32_t>{22, 11}));
  // A guest that gave up and then goes away: its host, told once, plays on.
  pair(1);
  relay.handle(&kb, test_msg(9, std::string(1, (char)3)));
  size_t told = a.got.size();
  relay.player_gone(&kb);
  EXPECT_EQ(a.got.size(), told);
  relay.add_player(&kb, 22, u"Birch", b.send());
  pair(1);
  relay.handle(&ka, test_msg(9, std::string(1, (char)4)));  // the host refused the set-up
  EXPECT_EQ(b.last(), status_of(6));
  pair(1);
  relay.player_gone(&ka);  // the host goes: the guest plays on alone
  EXPECT_EQ(b.last(), status_of(7));
  relay.add_player(&ka, 11, u"Alder", a.send());
  pair(1);
  relay.player_gone(&kb);  // the guest goes: the host plays on against the machines
  EXPECT_EQ(a.last(), status_of(3));
}

TEST_F(DuelRelay, AnAcceptedCallPairsTheCallerAsTheChallenger) {
  std::string call = std::string(1, (char)19) + test_u32(11) + std::string(28, '\0');
  relay.handle(&kb, test_msg(75, call));
  EXPECT_EQ(a.last(), status_of(1, 0 | 1 << 2));
  EXPECT_EQ(b.last(), status_of(1, 1));
  // Another group command is not the relay's.
  EXPECT_EQ(relay.handle(&kb, test_msg(75, std::string(1, (char)2) + std::string(32, '\0'))), 0);
}

}  // namespace
