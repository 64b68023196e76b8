// The loopback server's market and exchange between players, as the game server runs them,
// written from the protocol's description and not from the client's market or exchange code:
//
// - The market (MSG_SHOP 68, 16 bytes): sub 0 asks for a page of offers (kind byte: 255 every
//   kind, 254 the player's own offers, else one goods kind; page byte), sub 1 lists goods (kind,
//   index, quantity, total price), sub 2 buys an offer (its total price and id), sub 3 withdraws
//   an own offer (its id). Every request is answered with MSG_OFFER_LIST for the asker's page.
// - The exchange (MSG_PARTNER_COMMAND 46, 32 bytes): sub 1 proposes to a player (an invitation
//   of kind 1 to that player), sub 2 accepts (both get MSG_PARTNER_STATE active), 4 / 7 / 8 put
//   the sender's resources, goods and stocks, 5 confirms, 6 cancels. Any change of an offer
//   withdraws both confirmations; when both have confirmed the exchange is done and both get
//   MSG_PARTNER_STATE inactive.
//
// Players are the server's sessions, each with the id and nick the test gives it.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TestGameServer;
class TestGameSession;

class TestTradeServer {
 public:
  using Key = const TestGameSession*;
  void add_player(Key key, uint32_t id, const std::u16string& nick, int32_t currency);

  // A listed offer, as the server keeps it.
  struct Offer {
    uint32_t id;
    uint32_t seller;
    uint8_t kind, index;
    uint16_t quantity;
    uint32_t price;
  };
  // A finished exchange: what each side gave (6 resources, 12 goods bytes, 2 stocks).
  struct Done {
    uint32_t a, b;
    int32_t a_offer[6], b_offer[6];
    uint8_t a_goods[12], b_goods[12];
    uint32_t a_stock[2], b_stock[2];
  };
  // What the tests read back.
  std::vector<Offer> offers() const;
  std::vector<Done> exchanges() const;
  int32_t currency(uint32_t id) const;
  // Requests the server refused (bad length, bad sub-command, an unknown offer, a wrong price).
  int refused() const;

  // Handles one client message; 1 when it was a market or exchange message.
  int handle(TestGameSession& from, const std::string& m);

 private:
  struct Side {
    int32_t offer[6] = {};
    uint8_t goods[12] = {};
    uint32_t stock[2] = {};
    bool confirmed = false;
  };
  struct Player {
    TestGameSession* session = nullptr;
    uint32_t id = 0;
    std::u16string nick;
    int32_t currency = 0;
    uint32_t invited_by = 0;  // an invitation waits for this player's answer
    uint32_t partner = 0;
    Side side;
    std::vector<std::string> history;  // 10-byte rows of the seller's past sales
  };
  Player* find(uint32_t id);
  void market(Player& p, const std::string& m);
  void exchange(Player& p, const std::string& m);
  void send_list(Player& p, int kind, int page);
  void send_state(Player& p);
  void end_exchange(Player& p, Player& q);

  mutable std::mutex mutex_;
  std::map<Key, Player> players_;
  std::vector<Offer> offers_;
  std::vector<Done> done_;
  uint32_t next_offer_ = 7001;
  int refused_ = 0;
};

// Installs the market and the exchange on the server's message types 68 and 46.
void test_trade_install(TestGameServer& server, TestTradeServer& trade);

// A second player's client for the loopback server: a plain WebSocket connection of its own
// that sends whole messages in masked binary frames and collects the server's messages.
class TestWsClient {
 public:
  ~TestWsClient();
  bool connect(int port);
  bool send(const std::string& message);
  // Waits for the next message of the type (earlier ones of other types are kept); "" after
  // the timeout.
  std::string wait(int type, int timeout_ms);

 private:
  bool read_more(int timeout_ms);
  int fd_ = -1;
  bool open_ = false;  // the upgrade was answered: what follows are frames
  std::string in_;
  std::vector<std::string> messages_;
};
