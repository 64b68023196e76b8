// The account side of the loopback game server: accounts kept in memory, the text catalogue made
// from our own content/catalogue-*.tsv, the login reply and the refusals, registration, a new
// password by recovery code, new recovery codes, account deletion, the profile block kept from
// the last upload, the airship's cell kept from its last state, and the acknowledgement of
// pending records. Written from the protocol's description, not from the client's message code:
// it reads the client's bytes itself and derives login keys with its own code from the shared
// key settings (net/login_key.h).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_game_server.h"

// The login key from a nick and a password, as the server derives it.
void test_login_key(const std::u16string& nick, const std::u16string& password, uint32_t key[2]);

// The program's LZ format, packed greedily (literal runs and back references).
std::string test_lz_pack(const std::string& bytes);

// A catalogue of 2686 texts as the server sends it: the head (with the first bytes) and the
// parts; texts[slot] (missing or empty slots get "#<slot>"). flags is the head's flags word.
std::vector<std::string> test_catalogue_messages(const std::map<int32_t, std::u16string>& texts, uint32_t flags,
                                                 size_t head_bytes = 4000, size_t part_bytes = 16000);
// The texts of content/catalogue-<language>.tsv ("ru" or "en") by slot.
std::map<int32_t, std::u16string> test_content_catalogue(const std::string& language);
// The whole rules table of content/rules.tsv (3079 values, an index not listed is 0).
std::vector<int32_t> test_content_rules();

class TestAccountServer {
 public:
  struct Account {
    std::u16string nick;        // as registered
    uint32_t key[2] = {0, 0};
    std::string code;           // the current recovery code, 12 characters
    uint32_t id = 0;
    std::string profile;        // the payload of the last profile upload, sent back at login
    bool placed = false;        // the airship's cell from its last state message, sent back at login
    int32_t ship_x = 0, ship_y = 0;
  };

  // Serves the account messages on the game server (replacing their exchanges); an accepted login
  // is followed by the game server's login script.
  explicit TestAccountServer(TestGameServer& server);

  // An account made directly (as if registered earlier); returns its recovery code.
  std::string add_account(const std::u16string& nick, const std::u16string& password);
  bool has_account(const std::u16string& nick) const;
  std::string recovery_code(const std::u16string& nick) const;
  // The pending records received, in order, and how many were acknowledged.
  std::vector<std::string> pending_records() const;
  // The airship's cell the server keeps for the account (from its last state message); false
  // before the first.
  bool airship_cell(const std::u16string& nick, int32_t* x, int32_t* y) const;
  // The account a session is logged in to: its id and nick; false before a login.
  bool session_account(const TestGameSession* s, uint32_t* id, std::u16string* nick) const;
  // An attack of the session's player won in the air and led aboard: the boarding report that
  // follows (its battle kind 4, or 11 for a retried boarding) is paid once it is won. A boarding
  // report without such an engagement pays nothing, and every report closes the engagement.
  // A won battle's pay goes out as the online battle's counters (131: kind 1, the money as its
  // first further amount) just before the battle report that carries the figures.
  void open_engagement(const TestGameSession* s);
  // Grants the session's player the amounts (a won fight's spoils), as the game server does: it
  // asks the game for its figures first and answers with a battle report of the code that carries
  // them raised (the fuel up to the tank the figures give), the gains as its result line's deltas.
  struct Grant {
    int code = 20;  // "reward received"
    uint32_t money = 0;
    uint16_t parts = 0, fuel = 0;
  };
  void grant(TestGameSession& s, const Grant& g);

  // ---- settings of the server ----
  uint32_t world_seed = 0x5EED0042u;
  int32_t home_x = 3, home_y = -2;
  uint32_t catalogue_flags = 0x80000000u;  // the language may switch while online
  bool acknowledge_pending = true;
  // The battle report that acknowledges a pending record (its code 1); empty: one with every
  // figure zero. Set before the server starts.
  std::string pending_answer;
  bool send_catalogue = true;              // false: the login reply comes without a catalogue
  int refuse_code = 0;                     // non-zero: every login is refused with this code
  // true: the whole rules table of content/rules.tsv follows every login reply in one message
  // (110), as the game server sends its rules anew at every login; duels need them.
  bool send_rules = false;
  // true: every login is greeted with a general chat line from the server (the chat opens with
  // the first one), as a game server does.
  bool greet = true;

 private:
  void on_login(TestGameSession& s, const std::string& m);
  void on_code_login(TestGameSession& s, const std::string& m);
  void on_delete(TestGameSession& s, const std::string& m);
  void on_new_code(TestGameSession& s, const std::string& m);
  void on_pending(TestGameSession& s, const std::string& m);
  void on_language(TestGameSession& s, const std::string& m);
  void on_upload(TestGameSession& s, const std::string& m);
  void on_ship_state(TestGameSession& s, const std::string& m);
  void on_action(TestGameSession& s, const std::string& m);
  void on_base_report(TestGameSession& s, const std::string& m);
  void welcome(TestGameSession& s, Account& a, int language, bool registered);
  std::string next_code();
  Account* find(const std::u16string& nick);
  const Account* find(const std::u16string& nick) const;

  TestGameServer& server_;
  mutable std::mutex mutex_;
  std::map<std::u16string, Account> accounts_;  // by the nick folded to lower case
  std::map<const TestGameSession*, std::u16string> logged_in_;
  // Answers that carry the player's figures, owed to a session until its base report tells the
  // figures as they stand: a pending record's acknowledgement (code 1) with the battle's reward,
  // or a reached goal's claim (code 5) with the next level.
  struct Owed {
    int code = 1;
    uint32_t money = 0;  // added to the player's money
    int levels = 0;      // added to the player's level
    uint16_t parts = 0, fuel = 0;  // added to the parts and to the fuel
    bool battle_paid = false;      // a won battle's pay: its counters (131) go first
  };
  std::map<const TestGameSession*, std::vector<Owed>> owed_;
  std::map<const TestGameSession*, bool> engaged_;  // an engagement waits for its report
  std::vector<std::string> pending_;
  std::vector<int32_t> rules_;  // the tank sizes, read at the first grant of fuel
  uint32_t next_id_ = 1001;
  uint32_t code_state_ = 0x1234567u;
};
