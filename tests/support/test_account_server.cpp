#include "support/test_account_server.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "net/login_key.h"
#include "support/test_world_server.h"

#ifndef DV_TEST_SOURCE_DIR
#error "the account server reads the catalogue texts from the source tree's content/"
#endif

namespace {

// Message types as the protocol numbers them.
enum {
  C_LOGIN = 1, C_SHIP_STATE = 2, C_UPLOAD = 5, C_PENDING = 25, C_ACTION = 27, C_BASE_REPORT = 28, C_DELETE = 31,
  C_CODE_LOGIN = 88, C_NEW_CODE = 89, C_STATUS = 102, C_LANGUAGE = 229,
  S_LOGIN_OK = 10, S_CHAT_LINE = 22, S_BATTLE_REPORT = 26, S_REJECT = 14, S_PROFILE = 15, S_NEW_CODE = 87, S_HEAD = 129,
  S_PART = 132, S_BATTLE_COUNTERS = 131,
  // A type the client takes without effect: the server's answer to a keep-alive, so that a quiet
  // session still shows signs of life.
  S_ALIVE = 200,
};
const int kSlots = 2686;

std::u16string fold(const std::u16string& nick) {
  std::u16string out;
  for (char16_t d : nick) {
    if (d >= u'A' && d <= u'Z') d = (char16_t)(d + 32);
    if (d >= 0x0410 && d <= 0x042F) d = (char16_t)(d + 32);
    if (d >= 0x0400 && d <= 0x040F) d = (char16_t)(d + 80);
    out += d;
  }
  return out;
}

// A nick of 2 to 11 Latin or Cyrillic letters or digits.
bool nick_allowed(const std::u16string& n) {
  if (n.size() < 2 || n.size() > 11) return false;
  for (char16_t c : n) {
    bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
              (c >= 0x0400 && c <= 0x045F);
    if (!ok) return false;
  }
  return true;
}

std::u16string units(const std::string& m, size_t at, size_t count) {
  std::u16string s;
  for (size_t i = 0; i < count; i++) {
    char16_t c = (char16_t)test_read_u16(m, at + 2 * i);
    if (!c) break;
    s += c;
  }
  return s;
}

std::string reject(int code) { return test_msg(S_REJECT, std::string(1, (char)code)); }

}  // namespace

// ---- the key, the packer and the catalogue ------------------------------------------------

void test_login_key(const std::u16string& nick, const std::u16string& password, uint32_t key[2]) {
  auto mix = [](uint32_t x, uint32_t v) {
    x ^= v;
    x *= LOGIN_KEY_M;
    return x ^ (x >> 15);
  };
  std::u16string folded = fold(nick);
  uint32_t a = LOGIN_KEY_K1, b = LOGIN_KEY_K2;
  for (uint32_t r = 0; r < 60000; r++) {
    for (size_t j = 0; j < password.size(); j++) {
      a = mix(a + (uint32_t)j, password[j]);
      b = mix(b ^ a, r + LOGIN_KEY_F * password[j]);
    }
    for (char16_t d : folded) a = mix(b ^ a, d);
  }
  key[0] = a | 1u;
  key[1] = b;
}

std::string test_lz_pack(const std::string& in) {
  std::string out, literals;
  auto flush = [&] {
    for (size_t i = 0; i < literals.size(); i += 128) {
      size_t n = std::min<size_t>(128, literals.size() - i);
      out += (char)(n - 1);
      out += literals.substr(i, n);
    }
    literals.clear();
  };
  std::vector<int64_t> head(1 << 16, -1), prev(in.size(), -1);
  auto hash = [&](size_t i) {
    return ((uint8_t)in[i] * 2654435761u ^ (uint8_t)in[i + 1] * 40503u ^ (uint8_t)in[i + 2]) & 0xFFFF;
  };
  size_t i = 0;
  while (i < in.size()) {
    size_t best = 0, best_d = 0;
    if (i + 3 <= in.size()) {
      int tries = 64;
      for (int64_t j = head[hash(i)]; j >= 0 && tries-- > 0 && i - (size_t)j <= 0xFFFF; j = prev[(size_t)j]) {
        size_t n = 0;
        while (n < 130 && i + n < in.size() && in[(size_t)j + n] == in[i + n]) n++;
        if (n > best) best = n, best_d = i - (size_t)j;
      }
    }
    size_t step = best >= 3 ? best : 1;
    for (size_t k = 0; k < step; k++)
      if (i + k + 3 <= in.size()) {
        size_t h = hash(i + k);
        prev[i + k] = head[h];
        head[h] = (int64_t)(i + k);
      }
    if (best >= 3) {
      flush();
      out += (char)(0x80 | (best - 3));
      out += (char)(best_d & 0xFF);
      out += (char)(best_d >> 8);
    } else {
      literals += in[i];
    }
    i += step;
  }
  flush();
  return out;
}

std::vector<std::string> test_catalogue_messages(const std::map<int32_t, std::u16string>& texts, uint32_t flags,
                                                 size_t head_bytes, size_t part_bytes) {
  std::string records;
  for (int slot = 0; slot < kSlots; slot++) {
    auto it = texts.find(slot);
    std::u16string t;
    if (it != texts.end()) t = it->second;
    if (t.empty()) {
      std::string n = "#" + std::to_string(slot);
      t.assign(n.begin(), n.end());
    }
    records += test_u16((uint32_t)t.size());
    for (char16_t c : t) records += test_u16(c);
  }
  std::string packed = test_lz_pack(records);
  std::vector<std::string> out;
  size_t first = std::min(head_bytes, packed.size());
  out.push_back(test_msg(S_HEAD, test_u32(20) + test_u32(flags) + test_u32((uint32_t)records.size()) +
                                     test_u16(kSlots) + test_u32((uint32_t)packed.size()) + packed.substr(0, first)));
  for (size_t at = first; at < packed.size(); at += part_bytes) out.push_back(test_msg(S_PART, packed.substr(at, part_bytes)));
  return out;
}

std::map<int32_t, std::u16string> test_content_catalogue(const std::string& language) {
  std::map<int32_t, std::u16string> out;
  std::ifstream in(std::string(DV_TEST_SOURCE_DIR) + "/content/catalogue-" + language + ".tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t');
    if (t1 == std::string::npos || t1 == 0) continue;
    size_t t2 = line.find('\t', t1 + 1);
    std::string text = line.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::u16string u;
    for (size_t i = 0; i < text.size();) {
      unsigned char c = (unsigned char)text[i];
      char32_t cp;
      if (c < 0x80) cp = c, i += 1;
      else if (c < 0xE0 && i + 1 < text.size()) cp = (c & 0x1F) << 6 | (text[i + 1] & 0x3F), i += 2;
      else if (i + 2 < text.size()) cp = (c & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F), i += 3;
      else break;
      if (cp == u'\\' && i < text.size()) {
        char e = text[i++];
        cp = e == 'n' ? u'\n' : (char32_t)e;
      }
      u.push_back((char16_t)cp);
    }
    out[std::stoi(line.substr(0, t1))] = u;
  }
  return out;
}

std::vector<int32_t> test_content_rules() {
  std::vector<int32_t> out(3079, 0);
  std::ifstream in(std::string(DV_TEST_SOURCE_DIR) + "/content/rules.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    char* end = nullptr;
    long index = std::strtol(line.c_str(), &end, 10);
    if (*end != '\t' || index < 0 || index >= (long)out.size()) continue;
    out[(size_t)index] = (int32_t)std::strtol(end + 1, nullptr, 10);
  }
  return out;
}

// ---- the server --------------------------------------------------------------------------

TestAccountServer::TestAccountServer(TestGameServer& server) : server_(server) {
  using namespace std::placeholders;
  server_.on(C_LOGIN, std::bind(&TestAccountServer::on_login, this, _1, _2));
  server_.on(C_CODE_LOGIN, std::bind(&TestAccountServer::on_code_login, this, _1, _2));
  server_.on(C_DELETE, std::bind(&TestAccountServer::on_delete, this, _1, _2));
  server_.on(C_NEW_CODE, std::bind(&TestAccountServer::on_new_code, this, _1, _2));
  server_.on(C_PENDING, std::bind(&TestAccountServer::on_pending, this, _1, _2));
  server_.on(C_LANGUAGE, std::bind(&TestAccountServer::on_language, this, _1, _2));
  server_.on(C_UPLOAD, std::bind(&TestAccountServer::on_upload, this, _1, _2));
  server_.on(C_SHIP_STATE, std::bind(&TestAccountServer::on_ship_state, this, _1, _2));
  server_.on(C_ACTION, std::bind(&TestAccountServer::on_action, this, _1, _2));
  server_.on(C_BASE_REPORT, std::bind(&TestAccountServer::on_base_report, this, _1, _2));
  server_.on(C_STATUS, [](TestGameSession& s, const std::string& m) { s.send(test_msg(S_ALIVE)); });
}

std::string TestAccountServer::next_code() {
  static const char k_alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  for (int i = 0; i < 12; i++) {
    code_state_ = code_state_ * 1664525u + 1013904223u;
    code += k_alphabet[(code_state_ >> 24) % 32];
  }
  return code;
}

TestAccountServer::Account* TestAccountServer::find(const std::u16string& nick) {
  auto it = accounts_.find(fold(nick));
  return it == accounts_.end() ? nullptr : &it->second;
}
const TestAccountServer::Account* TestAccountServer::find(const std::u16string& nick) const {
  auto it = accounts_.find(fold(nick));
  return it == accounts_.end() ? nullptr : &it->second;
}

std::string TestAccountServer::add_account(const std::u16string& nick, const std::u16string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  Account a;
  a.nick = nick;
  test_login_key(nick, password, a.key);
  a.code = next_code();
  a.id = next_id_++;
  accounts_[fold(nick)] = a;
  return a.code;
}

bool TestAccountServer::has_account(const std::u16string& nick) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return find(nick) != nullptr;
}

std::string TestAccountServer::recovery_code(const std::u16string& nick) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Account* a = find(nick);
  return a ? a->code : "";
}

std::vector<std::string> TestAccountServer::pending_records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

bool TestAccountServer::session_account(const TestGameSession* s, uint32_t* id, std::u16string* nick) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto who = logged_in_.find(s);
  const Account* a = who == logged_in_.end() ? nullptr : find(who->second);
  if (!a) return false;
  *id = a->id;
  *nick = a->nick;
  return true;
}

// The catalogue in the player's language, the kept profile block, then the login reply; a new
// account also gets its first recovery code; the rules, the greeting and the server's login
// script follow.
void TestAccountServer::welcome(TestGameSession& s, Account& a, int language, bool registered) {
  logged_in_[&s] = fold(a.nick);
  if (send_catalogue)
    for (const std::string& m : test_catalogue_messages(test_content_catalogue(language == 1 ? "en" : "ru"),
                                                        catalogue_flags))
      s.send(m);
  if (!a.profile.empty()) s.send(test_msg(S_PROFILE, a.profile));
  // The airship stands where its last state put it, or at home before the first.
  int32_t x = a.placed ? a.ship_x : home_x, y = a.placed ? a.ship_y : home_y;
  s.send(test_msg(S_LOGIN_OK, test_u32(a.id) + test_u32(world_seed) + test_u32((uint32_t)x) + test_u32((uint32_t)y) +
                                  std::string(1, '\0') + test_u32((uint32_t)home_x) + test_u32((uint32_t)home_y)));
  if (registered) s.send(test_msg(S_NEW_CODE, a.code));
  if (send_rules) s.send(test_rules_at(0, test_content_rules()));
  if (greet) {
    // [3] u32 the sender's id (1, which no player is given), [7] its nick in 12 units, [31] the text.
    const std::u16string from = language == 1 ? u"Server" : u"Сервер";
    const std::u16string text = language == 1 ? u"Welcome to the shared world! Enter opens the chat."
                                              : u"Добро пожаловать в общий мир! Enter открывает чат.";
    std::string m = test_u32(1);
    for (size_t i = 0; i < 12; i++) m += test_u16(i < from.size() && i < 11 ? from[i] : 0);
    for (char16_t c : text) m += test_u16(c);
    s.send(test_msg(S_CHAT_LINE, m));
  }
  // What the server shows of the world around the player (a hand-run server's small world).
  for (const std::string& m : server_.login_script()) s.send(m);
}

namespace {

// The airship's tank as the client's base report tells what it depends on: the tank of the
// current type ([8]) grown by the level of the fuel tanks (base building 6, [29]). The report
// carries no level of building 15, which adds to the tank too, so this is at most the tank.
int32_t reported_tank(const std::string& base, const std::vector<int32_t>& rules) {
  int t = (uint8_t)base[8] % 7;
  int64_t f = rules[t == 6 ? 173 : 167 + (size_t)t];
  return (int32_t)(((int64_t)(uint8_t)base[23 + 6] * rules[174] + 100) * f / 100);
}

// The battle report (118 bytes) that answers with the player's figures as the client's base
// report (57 bytes) tells them, raised by what is owed: the money, the parts, the fuel (never
// past the tank, nor taken away when the tank holds more) and the level; each gain is also its
// result line's delta.
std::string figures_report(const std::string& base, int code, uint32_t money, int levels, uint16_t parts,
                           uint16_t fuel, const std::vector<int32_t>& rules) {
  TestReport r;
  r.code = code;
  r.second = test_read_u32(base, 3);
  r.airship[0] = (uint8_t)base[7];
  r.airship[1] = (uint8_t)base[8];
  r.level = (uint16_t)(test_read_u16(base, 9) + levels);
  r.money = test_read_u32(base, 11) + money;
  uint32_t had_parts = test_read_u16(base, 15), had_fuel = test_read_u16(base, 21);
  r.parts = (uint16_t)std::min<uint32_t>(65000, had_parts + parts);
  r.resource = (uint16_t)test_read_u16(base, 17);
  r.supplies = (uint16_t)test_read_u16(base, 19);
  r.fuel = (uint16_t)had_fuel;
  if (fuel > 0) r.fuel = (uint16_t)std::max<int64_t>(had_fuel, std::min<int64_t>(had_fuel + fuel, reported_tank(base, rules)));
  r.deltas[1] = (int16_t)(money > 30000 ? 30000 : money);
  r.deltas[2] = (int16_t)(r.parts - had_parts);
  r.deltas[4] = (int16_t)(r.fuel - had_fuel);
  return test_battle_report(r);
}

// The counters of an online battle (131, 24 bytes) as the battle's pay: [3] kind 1 (paid), three
// u32 reward amounts from [4] (fuel, supplies, parts: none of them here), three u16 further
// amounts from [16] (money, glory, resource), two bytes left 0.
std::string battle_pay_counters(uint32_t money) {
  uint32_t paid = std::min<uint32_t>(money, 65535);
  return TestWire().u8(1).u32(0).u32(0).u32(0).u16(paid).u16(0).u16(0).u16(0).msg(S_BATTLE_COUNTERS);
}

// The battle report that asks the client for its base report (code 9).
std::string base_report_request() {
  std::string report(115, '\0');
  report[39 - 3] = 9;
  return test_msg(26, report);
}

}  // namespace

void TestAccountServer::on_login(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  TestLogin l = test_parse_login(m);
  if (!l.ok) return;
  if (refuse_code) return s.send(reject(refuse_code));
  if (l.protocol != 13) return s.send(reject(3));
  if (!nick_allowed(l.nick)) return s.send(reject(4));
  Account* a = find(l.nick);
  if (l.create == 1) {
    if (a) return s.send(reject(6));
    Account fresh;
    fresh.nick = l.nick;
    fresh.key[0] = l.key_low;
    fresh.key[1] = l.key_high;
    fresh.code = next_code();
    fresh.id = next_id_++;
    Account& made = accounts_[fold(l.nick)] = fresh;
    return welcome(s, made, l.language, true);
  }
  if (!a || a->key[0] != l.key_low || a->key[1] != l.key_high) return s.send(reject(1));
  welcome(s, *a, l.language, false);
}

void TestAccountServer::on_code_login(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (m.size() != 51 || test_read_u16(m, 0) != 51) return;
  std::u16string nick = units(m, 11, 11);
  std::string code = m.substr(35, 12);
  Account* a = find(nick);
  if (test_read_u32(m, 47) != 13) return s.send(reject(3));
  if (!a || code != a->code) return s.send(reject(8));
  a->key[0] = test_read_u32(m, 3);
  a->key[1] = test_read_u32(m, 7);
  welcome(s, *a, (uint8_t)m[34], false);
}

void TestAccountServer::on_delete(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (m.size() != 27) return;
  auto who = logged_in_.find(&s);
  std::u16string nick = fold(units(m, 3, 11));
  if (who == logged_in_.end() || who->second != nick) return;
  accounts_.erase(nick);
  logged_in_.erase(who);
  s.send(reject(7));
}

void TestAccountServer::on_new_code(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto who = logged_in_.find(&s);
  if (m.size() != 3 || who == logged_in_.end()) return;
  Account& a = accounts_[who->second];
  a.code = next_code();
  s.send(test_msg(S_NEW_CODE, a.code));
}

void TestAccountServer::on_pending(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (m.size() != 44) return;
  pending_.push_back(m);
  if (!acknowledge_pending) return;
  if (!pending_answer.empty()) {
    s.send(pending_answer);
    return;
  }
  // The record is taken (code 1) with the player's figures as they stand, which the server asks
  // for first; a won battle ([3] a battle's type, [4] 1) pays 30 and 5 a kill ([5]). A boarding
  // is paid per engagement: only the report of an engagement still open.
  int type = (uint8_t)m[3];
  bool battle = type != 8 && type != 9 && type != 10 && type != 16;
  if (type == 4 || type == 11) battle = engaged_.erase(&s) > 0;
  Owed o;
  o.code = 1;
  if (battle && (uint8_t)m[4] == 1) {
    o.money = 30 + 5 * (uint32_t)(uint8_t)m[5];
    o.battle_paid = true;
  }
  owed_[&s].push_back(o);
  s.send(base_report_request());
}

// A player action (type 27, 6 bytes: [3] the action, [4] and [5] its values): the claim of a
// reached goal (action 5 with the player's level) is granted with the next level.
void TestAccountServer::on_action(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (m.size() != 6 || test_read_u16(m, 0) != 6 || (uint8_t)m[3] != 5) return;
  Owed o;
  o.code = 5;
  o.levels = 1;
  owed_[&s].push_back(o);
  s.send(base_report_request());
}

void TestAccountServer::grant(TestGameSession& s, const Grant& g) {
  std::lock_guard<std::mutex> lock(mutex_);
  Owed o;
  o.code = g.code;
  o.money = g.money;
  o.parts = g.parts;
  o.fuel = g.fuel;
  if (g.fuel > 0 && rules_.empty()) rules_ = test_content_rules();
  owed_[&s].push_back(o);
  s.send(base_report_request());
}

// The client's own figures (type 28, 57 bytes): every answer owed to the session goes out with them.
void TestAccountServer::on_base_report(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (m.size() != 57 || test_read_u16(m, 0) != 57) return;
  auto it = owed_.find(&s);
  if (it == owed_.end()) return;
  std::string base = m;
  for (const Owed& o : it->second) {
    std::string report = figures_report(base, o.code, o.money, o.levels, o.parts, o.fuel, rules_);
    // A paid battle's end screen is told what the battle brought just before the figures change.
    if (o.battle_paid) s.send(battle_pay_counters(o.money));
    s.send(report);
    // A second answer in the same batch starts from the figures the first one left.
    std::string next = base;
    next.replace(9, 2, test_u16(test_read_u16(report, 14)));
    next.replace(11, 4, test_u32(test_read_u32(report, 40)));
    next.replace(15, 2, test_u16(test_read_u16(report, 44)));
    next.replace(21, 2, test_u16(test_read_u16(report, 50)));
    base = next;
  }
  owed_.erase(it);
}

void TestAccountServer::on_language(TestGameSession& s, const std::string& m) {
  if (m.size() != 4) return;
  for (const std::string& part : test_catalogue_messages(test_content_catalogue(m[3] == 1 ? "en" : "ru"), catalogue_flags))
    s.send(part);
}

void TestAccountServer::on_upload(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto who = logged_in_.find(&s);
  if (who == logged_in_.end() || m.size() < 1655) return;
  accounts_[who->second].profile = m.substr(3);
}

// [u16 43][2][i32 cell x][i32 cell y][32 bytes of the squad's summary]: the airship's cell is kept
// for the account's next login.
void TestAccountServer::on_ship_state(TestGameSession& s, const std::string& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto who = logged_in_.find(&s);
  if (who == logged_in_.end() || m.size() != 43 || test_read_u16(m, 0) != 43) return;
  Account& a = accounts_[who->second];
  a.placed = true;
  a.ship_x = (int32_t)test_read_u32(m, 3);
  a.ship_y = (int32_t)test_read_u32(m, 7);
}

void TestAccountServer::open_engagement(const TestGameSession* s) {
  std::lock_guard<std::mutex> lock(mutex_);
  engaged_[s] = true;
}

bool TestAccountServer::airship_cell(const std::u16string& nick, int32_t* x, int32_t* y) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Account* a = find(nick);
  if (!a || !a->placed) return false;
  *x = a->ship_x;
  *y = a->ship_y;
  return true;
}
