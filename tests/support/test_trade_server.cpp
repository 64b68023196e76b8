// The loopback server's market and exchange between players, and a second player's WebSocket
// client (see test_trade_server.h).
#include "support/test_trade_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "support/test_game_server.h"
#include "support/test_world_server.h"

namespace {

// SHOP and PARTNER are received, the others are sent. SHOP and OFFER_LIST share the number 68 and
// differ only in direction.
enum { SHOP = 68, PARTNER = 46, OFFER_LIST = 68, PARTNER_STATE = 47, INVITATION = 52, LOADOUT = 67, PAIRS = 138 };
const int PAGE_OFFERS = 8;
const int FEE_PERCENT = 5;

int32_t i32_at(const std::string& m, size_t at) { return (int32_t)test_read_u32(m, at); }

}  // namespace

// The key is the session's own address, by which handle() finds the sender. Adding a key again
// overwrites these four fields and leaves the player's history and exchange as they were.
void TestTradeServer::add_player(Key key, uint32_t id, const std::u16string& nick, int32_t currency) {
  std::lock_guard<std::mutex> lock(mutex_);
  Player& p = players_[key];
  p.session = const_cast<TestGameSession*>(key);
  p.id = id;
  p.nick = nick;
  p.currency = currency;
}

std::vector<TestTradeServer::Offer> TestTradeServer::offers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return offers_;
}
std::vector<TestTradeServer::Done> TestTradeServer::exchanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_;
}
int32_t TestTradeServer::currency(uint32_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& e : players_)
    if (e.second.id == id) return e.second.currency;
  return -1;
}
int TestTradeServer::refused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_;
}

TestTradeServer::Player* TestTradeServer::find(uint32_t id) {
  for (auto& e : players_)
    if (e.second.id == id) return &e.second;
  return nullptr;
}

// Holds the lock through the whole command, including the replies, so each trade is one step for
// the other sessions. A refused message still returns 1; 0 means an unknown sender, a foreign type
// or fewer than 3 bytes.
int TestTradeServer::handle(TestGameSession& from, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = players_.find(&from);
  if (m.size() < 3 || it == players_.end()) return 0;
  int type = (uint8_t)m[2];
  if (type == SHOP) {
    // The real size and the size written in the message must both match before the fixed offsets
    // are read.
    if (m.size() != 16 || test_read_u16(m, 0) != 16) refused_++;
    else market(it->second, m);
    return 1;
  }
  if (type == PARTNER) {
    if (m.size() != 32 || test_read_u16(m, 0) != 32) refused_++;
    else exchange(it->second, m);
    return 1;
  }
  return 0;
}

// ---- the market ----

void TestTradeServer::market(Player& p, const std::string& m) {
  int sub = (uint8_t)m[3], a = (uint8_t)m[4], b = (uint8_t)m[5];
  uint32_t count = test_read_u16(m, 6), v1 = test_read_u32(m, 8), v2 = test_read_u32(m, 12);
  switch (sub) {
    case 0:
      send_list(p, a, b);
      return;
    case 1:
      // The price limit also keeps the fee sum below within 32 bits: 1000000 x 5 + 99 is 5000099.
      if (count < 1 || v1 < 1 || v1 > 1000000 || v2 != 0) {
        refused_++;
      } else {
        offers_.push_back(Offer{next_offer_++, p.id, (uint8_t)a, (uint8_t)b, (uint16_t)count, v1});
      }
      // The list goes out after a refusal as well, so the sender sees the actual state.
      send_list(p, a, 0);
      return;
    case 2:
    case 3: {
      // v2 names the offer by its id; k ends at the size of the list when the offer is already
      // gone.
      size_t k = 0;
      while (k < offers_.size() && offers_[k].id != v2) k++;
      if (k == offers_.size()) {
        refused_++;
      } else if (sub == 2) {
        Offer o = offers_[k];
        Player* seller = find(o.seller);
        // The buyer repeats the price it saw, and a difference refuses the purchase. So do buying
        // one's own offer, too little currency and a seller who is not registered.
        if (o.seller == p.id || v1 != o.price || p.currency < (int64_t)o.price || !seller) {
          refused_++;
        } else {
          p.currency -= (int32_t)o.price;
          // The fee is rounded up: a price of 50 costs 3 and leaves the seller 47, and a price of
          // 1 leaves 0.
          uint32_t gets = o.price - (o.price * FEE_PERCENT + 99) / 100;
          seller->currency += (int32_t)gets;
          TestWire row;
          row.u8(o.kind).u8(o.index).u16(o.quantity).u32(gets).u16(0);
          seller->history.push_back(row.b);
          offers_.erase(offers_.begin() + (long)k);
        }
      } else if (a != 254 || offers_[k].seller != p.id) {
        refused_++;
      } else {
        // A withdrawal, taken only with a at 254 and from the seller, leaves a history row shaped
        // like a sale's but with the amount 0.
        TestWire row;
        row.u8(offers_[k].kind).u8(offers_[k].index).u16(offers_[k].quantity).u32(0).u16(0);
        p.history.push_back(row.b);
        offers_.erase(offers_.begin() + (long)k);
      }
      // A purchase stays on the buyer's page, which send_list() lowers if that page has vanished;
      // a withdrawal goes back to the first.
      send_list(p, a, sub == 3 ? 0 : b);
      return;
    }
    default:
      refused_++;
  }
}

// Kind 254 shows the player's own offers, 255 shows all, and other values show that kind alone.
// own counts the player's offers whatever the filter.
void TestTradeServer::send_list(Player& p, int kind, int page) {
  std::vector<const Offer*> shown;
  int own = 0;
  for (const Offer& o : offers_) {
    if (o.seller == p.id) own++;
    if (kind == 254 ? o.seller == p.id : kind == 255 || o.kind == kind) shown.push_back(&o);
  }
  // Rounds up, so 17 offers make 3 pages; an empty list still counts as one page.
  int pages = ((int)shown.size() + PAGE_OFFERS - 1) / PAGE_OFFERS;
  if (pages < 1) pages = 1;
  if (page >= pages) page = pages - 1;
  size_t first = (size_t)page * PAGE_OFFERS;
  int n = 0;
  // Built apart from the header because the header, which goes first, holds the number of rows.
  TestWire offers;
  for (size_t i = first; i < shown.size() && n < PAGE_OFFERS; i++, n++) {
    const Offer& o = *shown[i];
    Player* seller = find(o.seller);
    offers.u32(o.id).u8(o.kind).u8(o.index).u16(o.quantity).u32(o.price);
    offers.nick(seller ? seller->nick : u"").u8(o.seller == p.id).u8(48).zeros(6);
  }
  // At most six history rows are sent, newest first: with 8 entries they are those at index 7 down
  // to 2.
  int rows = p.history.size() > 6 ? 6 : (int)p.history.size();
  TestWire w;
  w.u8(n).u8(page).u8(pages).u8(own).u8(rows);
  for (int i = 0; i < rows; i++) w.b += p.history[p.history.size() - 1 - i];
  w.b += offers.b;
  p.session->send(w.msg(OFFER_LIST));
}

// ---- the exchange ----

void TestTradeServer::send_state(Player& p) {
  // The receiver's side is written before the partner's, so the two players get mirrored messages.
  // Without a partner the partner's fields are zero and only this first message is sent.
  Player* q = find(p.partner);
  TestWire w;
  w.u8(q ? 1 : 0).u32(q ? q->id : 0).nick(q ? q->nick : u"");
  for (int i = 0; i < 6; i++) w.i32(p.side.offer[i]);
  for (int i = 0; i < 6; i++) w.i32(q ? q->side.offer[i] : 0);
  w.u8(p.side.confirmed).u8(q && q->side.confirmed);
  p.session->send(w.msg(PARTNER_STATE));
  if (!q) return;
  TestWire g;
  g.b.append((const char*)p.side.goods, 12).append((const char*)q->side.goods, 12);
  p.session->send(g.msg(LOADOUT));
  TestWire s;
  s.u32(p.side.stock[0]).u32(p.side.stock[1]).u32(q->side.stock[0]).u32(q->side.stock[1]);
  p.session->send(s.msg(PAIRS));
}

void TestTradeServer::end_exchange(Player& p, Player& q) {
  // The partners are cleared before the states go out, so both players are told that they have
  // none.
  p.partner = q.partner = 0;
  p.side = q.side = Side{};
  send_state(p);
  send_state(q);
}

void TestTradeServer::exchange(Player& p, const std::string& m) {
  int sub = (uint8_t)m[3];
  uint32_t value = test_read_u32(m, 4);
  Player* q = find(p.partner);
  // Every byte past the sub-command's payload is zero.
  static const int k_payload[9] = {0, 0, 0, 0, 24, 0, 0, 12, 8};
  int used = sub >= 0 && sub <= 8 ? k_payload[sub] : 0;
  for (size_t i = 8 + (size_t)used; i < 32; i++)
    if (m[i] != 0) {
      refused_++;
      return;
    }
  switch (sub) {
    case 1: {
      Player* t = find(value);
      if (!t || t == &p || p.partner || t->partner) {
        refused_++;
        return;
      }
      // Only one invitation is remembered per player, so a newer one replaces the older.
      t->invited_by = p.id;
      TestWire w;
      w.u8(1).u32(p.id).nick(p.nick);
      t->session->send(w.msg(INVITATION));
      return;
    }
    case 2: {
      Player* inviter = find(value);
      // The partners are checked again because either player may have joined another exchange
      // since the invitation.
      if (!inviter || p.invited_by != value || p.partner || inviter->partner) {
        refused_++;
        return;
      }
      p.invited_by = 0;
      p.partner = inviter->id;
      inviter->partner = p.id;
      p.side = inviter->side = Side{};
      send_state(p);
      send_state(*inviter);
      return;
    }
    case 3:
      // Declining an invitation that has been replaced changes nothing and is not counted as
      // refused.
      if (p.invited_by == value) p.invited_by = 0;
      return;
    case 4:
    case 7:
    case 8:
      if (!q) {
        refused_++;
        return;
      }
      if (sub == 4)
        for (int i = 0; i < 6; i++) p.side.offer[i] = i32_at(m, 8 + 4 * (size_t)i);
      if (sub == 7) std::memcpy(p.side.goods, m.data() + 8, 12);
      if (sub == 8)
        for (int i = 0; i < 2; i++) p.side.stock[i] = test_read_u32(m, 8 + 4 * (size_t)i);
      // Any change withdraws both confirmations, so neither player can be bound to terms that
      // changed after confirming.
      p.side.confirmed = q->side.confirmed = false;
      send_state(p);
      send_state(*q);
      return;
    case 5:
      if (!q) {
        refused_++;
        return;
      }
      p.side.confirmed = true;
      // The second confirmation completes the exchange, and its sender is recorded as a. Both
      // sides must be copied before end_exchange() resets them.
      if (q->side.confirmed) {
        Done d{};
        d.a = p.id, d.b = q->id;
        std::memcpy(d.a_offer, p.side.offer, sizeof d.a_offer);
        std::memcpy(d.b_offer, q->side.offer, sizeof d.b_offer);
        std::memcpy(d.a_goods, p.side.goods, 12);
        std::memcpy(d.b_goods, q->side.goods, 12);
        std::memcpy(d.a_stock, p.side.stock, sizeof d.a_stock);
        std::memcpy(d.b_stock, q->side.stock, sizeof d.b_stock);
        done_.push_back(d);
        end_exchange(p, *q);
      } else {
        send_state(p);
        send_state(*q);
      }
      return;
    case 6:
      if (q) end_exchange(p, *q);
      return;
    default:
      refused_++;
  }
}

// The handlers hold a reference, so trade must stay alive for as long as the server may call them.
void test_trade_install(TestGameServer& server, TestTradeServer& trade) {
  server.on(SHOP, [&trade](TestGameSession& s, const std::string& m) { trade.handle(s, m); });
  server.on(PARTNER, [&trade](TestGameSession& s, const std::string& m) { trade.handle(s, m); });
}

// ---- the second player's client ----

TestWsClient::~TestWsClient() {
  if (fd_ >= 0) close(fd_);
}

bool TestWsClient::connect(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, (sockaddr*)&a, sizeof a) != 0) return false;
  std::string req = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) != (ssize_t)req.size()) return false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (in_.find("\r\n\r\n") == std::string::npos) {
    // A false from read_more() may only mean that nothing came within 100 ms, so the loop goes on
    // until the 5 seconds are over.
    if (std::chrono::steady_clock::now() > until || !read_more(100)) {
      if (std::chrono::steady_clock::now() > until) return false;
    }
  }
  // Frames may have arrived right behind the head, so only the head is removed. open_ stays false
  // until then, which keeps read_more() from parsing the head as frames.
  size_t end = in_.find("\r\n\r\n") + 4;
  bool ok = in_.rfind("HTTP/1.1 101", 0) == 0;
  in_.erase(0, end);
  open_ = ok;
  return ok;
}

bool TestWsClient::send(const std::string& message) {
  std::string f;
  // One final binary frame. The top bit of the length byte marks it as masked, which WebSocket
  // requires of clients: 5 bytes give 0x85, and 300 bytes give 0xFE, 0x01, 0x2C.
  f += (char)0x82;
  size_t n = message.size();
  if (n < 126) {
    f += (char)(0x80 | n);
  } else {
    f += (char)(0x80 | 126);
    f += (char)(n >> 8), f += (char)(n & 0xFF);
  }
  const uint8_t mask[4] = {0x37, 0xA1, 0x5C, 0x09};
  f.append((const char*)mask, 4);
  for (size_t i = 0; i < n; i++) f += (char)((uint8_t)message[i] ^ mask[i % 4]);
  return ::send(fd_, f.data(), f.size(), MSG_NOSIGNAL) == (ssize_t)f.size();
}

// Returns false on a time-out, a closed connection or an error alike. Once the connection is open,
// complete frames are split into messages_.
bool TestWsClient::read_more(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  ssize_t n = recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) return false;
  in_.append(buf, (size_t)n);
  if (!open_) return true;
  // Whole server frames (unmasked) into whole messages.
  for (;;) {
    if (in_.size() < 2) break;
    size_t len = (uint8_t)in_[1] & 0x7F, at = 2;
    if (len == 126) {
      if (in_.size() < 4) break;
      len = (size_t)(uint8_t)in_[2] << 8 | (uint8_t)in_[3];
      at = 4;
    } else if (len == 127) {
      return false;
    }
    // An incomplete frame stays in in_ until a later read brings the rest.
    if (in_.size() < at + len) break;
    int opcode = (uint8_t)in_[0] & 0x0F;
    std::string payload = in_.substr(at, len);
    in_.erase(0, at + len);
    // Frames that are not binary, such as pings, are dropped without an answer.
    if (opcode != 2) continue;
    while (payload.size() >= 3) {
      // A frame may hold several messages, each starting with its own size, which counts the size
      // field too: sizes 5 and 16 in a payload of 21 bytes give two. An impossible size discards
      // the rest of the frame.
      size_t m = test_read_u16(payload, 0);
      if (m < 3 || m > payload.size()) break;
      messages_.push_back(payload.substr(0, m));
      payload.erase(0, m);
    }
  }
  return true;
}

std::string TestWsClient::wait(int type, int timeout_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Takes the oldest message of the type and leaves the others queued for later calls. The queue
    // is searched before the deadline is checked, so a message already there is found even with a
    // time-out of 0.
    for (size_t i = 0; i < messages_.size(); i++)
      if ((uint8_t)messages_[i][2] == type) {
        std::string m = messages_[i];
        messages_.erase(messages_.begin() + (long)i);
        return m;
      }
    if (std::chrono::steady_clock::now() > until) return "";
    read_more(20);
  }
}
