// Social, market and administration messages: each handler checks the message's length against
// its counts before anything is stored, then copies the records into the state the WORLD panels
// read; a few show a notice or play a tone. The payment page opens in the browser only for an
// address of one of the two payment services.
#include "net/social.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/update.h"
#include "core/text.h"
#include "net/handlers.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "world/server_lists.h"
#include "worldui/worldui.h"

// The addresses of the payment pages: settings of the build (CMake DV_PAYMENT_PREFIX_1 and _2).
#ifndef DV_PAYMENT_PREFIX_1
#define DV_PAYMENT_PREFIX_1 "https://pay.dunvarrowick.example/"
#endif
#ifndef DV_PAYMENT_PREFIX_2
#define DV_PAYMENT_PREFIX_2 "https://shop.dunvarrowick.example/"
#endif
// net_payment_address_ok compares an address with these from its first byte. Each should end with
// the slash after the host name: without it, a longer host that merely begins the same way would
// match as well.
const char* const net_payment_prefixes[2] = {DV_PAYMENT_PREFIX_1, DV_PAYMENT_PREFIX_2};

// Records stay in wire form: the byte at 0 is tested against 1 when a contact request waits, the
// player id is the u32 at 1 and the nick starts at 5.
uint8_t world_contacts[WORLD_CONTACTS_MAX][WORLD_CONTACT_BYTES];
int32_t world_contact_count = 0;
// Wire form again, but here the nick starts at 4, so its last unit is at bytes 26 and 27.
uint8_t world_party[WORLD_PARTY_MAX][WORLD_PARTY_MEMBER_BYTES];
int32_t world_party_count = 0;
SmallGroup small_group;
uint8_t world_named_sites[WORLD_NAMED_SITES_MAX][WORLD_NAMED_SITE_BYTES];
int32_t world_named_site_count = 0;
Outpost outposts[OUTPOSTS_MAX];
// Other players' bases on cells: no message of this protocol fills them, so no base cell is
// listed.
WorldBaseCell world_base_cells[WORLD_BASE_CELLS_MAX];
int32_t world_base_cell_count = 0;
// A deadline of 0 means that no invitation waits; the contact list sets it to 0 to withdraw a
// request.
NetInvitation net_invitation;
NetGroupCall net_group_call;
NetExchange net_exchange;
uint8_t group_state[GROUP_HEADER_BYTES];
GroupMember group_members[GROUP_MEMBERS_MAX];
int32_t group_member_count = 0;
float group_state_time = 0.0f;
int32_t group_state_received = 0;
NetMarket net_market;
NetRowList net_row_list;
AirGroupEntry air_enc_list[AIR_GROUP_MAX];
int32_t air_enc_list_count = 0;
NetList170 net_list170;
NetTaskPanel net_task_panel;
NetService net_service;
int32_t service_known = 0;
int32_t service_sent = 0;
uint8_t net_standing_head[STANDING_HEAD_BYTES];
uint8_t net_standing_entries[STANDING_ENTRIES_MAX][3];
int32_t net_standing_count = 0;
int32_t net_standing_received = 0;
NetMarketLists net_market_lists;
// The market_notice arrays form one queue, with the oldest notice at index 0. An index means the
// same notice in all six, so they must be filled and shifted together.
int32_t market_notice_x[MARKET_NOTICES_MAX], market_notice_y[MARKET_NOTICES_MAX];
int32_t market_notice_count = 0;
float market_notice_end[MARKET_NOTICES_MAX];
uint8_t market_notice_kind[MARKET_NOTICES_MAX], market_notice_byte[MARKET_NOTICES_MAX];
uint8_t market_notice_base[MARKET_NOTICES_MAX];
// Set by the first accepted record of sub-type 4. From then until net_social_reset the shorter
// sub-type 0 records are refused, so they cannot overwrite outposts[0].
int32_t market_full_records = 0;
uint32_t online_ids[ONLINE_LIST_MAX];
uint8_t online_ranks[ONLINE_LIST_MAX];
int32_t online_count = 0;
int32_t net_own_rank = 0;
NetAdmin net_admin_state;
// 1 after an accepted administration page (116, sub-type 1), 0 after the refusal (sub-type 0) or a
// reset.
int32_t net_admin = 0;

// Hashes of the cells that already raised a market notice. The lists repeat the same cells, and
// this ring keeps each repeat from queueing another notice.
static uint32_t market_seen[MARKET_SEEN_RING];
static int32_t market_seen_next = 0;

enum {
  PAYMENT_ADDRESS_MAX = 410,
  // The names from here to PAIR_VALUES_BYTES are exact lengths of whole messages, counted from
  // byte 0; a message of another length is dropped. ADMIN_DETAIL_HEAD differs: it is the part in
  // front of two texts of variable length.
  PARTNER_STATE_BYTES = 82,
  INVITATION_BYTES = 32,
  PARTNER_LOADOUT_BYTES = 27,
  GROUP_CALL_BYTES = 32,
  PAIR_VALUES_BYTES = 19,
  ADMIN_DETAIL_HEAD = 40,
};
static const float k_group_call_s = 20.0f;

// ---- contacts (41) ----

static int32_t on_player_list(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  if (n > WORLD_CONTACTS_MAX || len != WORLD_CONTACT_BYTES * n + 4) return 1;
  // The records as received, each nick ending at unit 11.
  for (int32_t i = 0; i < n; i++) {
    uint8_t* c = world_contacts[i];
    std::memcpy(c, m + 4 + WORLD_CONTACT_BYTES * i, WORLD_CONTACT_BYTES);
    c[27] = c[28] = 0;
  }
  world_contact_count = n;
  // A contact request answered elsewhere no longer waits.
  if (net_invitation.kind == 2 && net_invitation.deadline > 0.0f) {
    bool still = false;
    for (int32_t i = 0; i < n && !still; i++)
      still = world_contacts[i][0] == 1 && msg_u32(world_contacts[i], 1) == net_invitation.inviter;
    if (!still) net_invitation.deadline = 0.0f;
  }
  return 1;
}

// ---- the small group (45) ----

static int32_t on_party_list(const uint8_t* m, int32_t len) {
  if (len < 17) return 1;
  int32_t d = m[3];
  if (d > WORLD_PARTY_MAX || len != WORLD_PARTY_MEMBER_BYTES * d + 17) return 1;
  // The old count is kept so that a notice marks just the change from or to an empty group: 0 to 3
  // members announces it with a tone, 3 to 2 says nothing, 2 to 0 announces the end.
  int32_t before = world_party_count;
  SmallGroup& g = small_group;
  g.leader = msg_u32(m, 4);
  g.target_flag = m[8];
  g.target_x = msg_i32(m, 9);
  g.target_y = msg_i32(m, 13);
  // The members as received, each nick ending at unit 11.
  for (int32_t i = 0; i < d; i++) {
    uint8_t* e = world_party[i];
    std::memcpy(e, m + 17 + WORLD_PARTY_MEMBER_BYTES * i, WORLD_PARTY_MEMBER_BYTES);
    e[26] = e[27] = 0;
  }
  world_party_count = d;
  if (before > 0 && d == 0) ui_notify(net_cat(1581));
  if (before == 0 && d > 0) {
    ui_notify(net_cat(1580));
    snd_tone(520.0f, 780.0f, 0.3f, 0.2f, WAVEFORM_SINE);
  }
  return 1;
}

// ---- the exchange (47, 67, 138) ----

static int32_t on_partner_state(const uint8_t* m, int32_t len) {
  if (len != PARTNER_STATE_BYTES) return 1;
  NetExchange& x = net_exchange;
  // A zero here ends the exchange. Clearing the whole struct also drops the goods, the stocks and
  // the three wait flags, so nothing carries over to the next partner.
  if (!m[3]) {
    std::memset(&x, 0, sizeof x);
    return 1;
  }
  // Must be read before active is set below; it restricts the tone, the camera release and the
  // closing of the player list to the first message of an exchange.
  bool became = !x.active;
  x.active = 1;
  x.partner = msg_u32(m, 4);
  msg_copy_nick(x.nick, m + 8);
  // While offer_wait is set, the player's own offer is not overwritten by the server's copy; the
  // partner's offer is taken either way. The two offers are six i32 each, at 32 and 56, which puts
  // the confirmations at 80 and 81.
  if (!x.offer_wait)
    for (int32_t i = 0; i < 6; i++) x.own_offer[i] = msg_i32(m, 32 + 4 * i);
  for (int32_t i = 0; i < 6; i++) x.partner_offer[i] = msg_i32(m, 56 + 4 * i);
  x.own_confirmed = m[80];
  x.partner_confirmed = m[81];
  if (became) {
    snd_tone(620.0f, 900.0f, 0.2f, 0.15f, WAVEFORM_SINE);
    wui_camera_focus_release();
    wui_players_open = 0;
  }
  return 1;
}

static int32_t on_partner_loadout(const uint8_t* m, int32_t len) {
  if (len != PARTNER_LOADOUT_BYTES) return 1;
  // The same rule as for the offers: goods_wait protects the local values, while the partner's 12
  // bytes are always replaced.
  if (!net_exchange.goods_wait) std::memcpy(net_exchange.own_goods, m + 3, 12);
  std::memcpy(net_exchange.partner_goods, m + 15, 12);
  return 1;
}

static int32_t on_pair_values(const uint8_t* m, int32_t len) {
  if (len != PAIR_VALUES_BYTES) return 1;
  // stock_wait plays this part for the two 8-byte stocks.
  if (!net_exchange.stock_wait) std::memcpy(net_exchange.own_stock, m + 3, 8);
  std::memcpy(net_exchange.partner_stock, m + 11, 8);
  return 1;
}

// ---- invitations and calls (52, 77, 78) ----

static int32_t on_invitation(const uint8_t* m, int32_t len) {
  if (len != INVITATION_BYTES) return 1;
  net_invitation.kind = m[3];
  net_invitation.inviter = msg_u32(m, 4);
  msg_copy_nick(net_invitation.nick, m + 8);
  // A contact request (kind 2) waits 20 s of game time, any other invitation 58 s. There is one
  // slot, so a new invitation replaces the one before it.
  net_invitation.deadline = game_time + (m[3] == 2 ? 20.0f : 58.0f);
  snd_tone(660.0f, 990.0f, 0.2f, 0.18f, WAVEFORM_SINE);
  return 1;
}

static int32_t on_group_call(const uint8_t* m, int32_t len) {
  if (len != GROUP_CALL_BYTES) return 1;
  uint32_t id = msg_u32(m, 4);
  // Nonzero starts a call and replaces the current one. Zero ends a call, but only that of the
  // same caller, so a late end from an earlier caller leaves the present call alone.
  if (m[3]) {
    net_group_call.caller = id;
    msg_copy_nick(net_group_call.nick, m + 8);
    net_group_call.until = game_time + k_group_call_s;
    // snd_delay is shared by all sounds, so it is restored after the loop. The three tones start
    // 0, 0.45 and 0.9 after the delay that was set before.
    float saved = snd_delay;
    for (int32_t i = 0; i < 3; i++) {
      snd_delay = saved + 0.45f * (float)i;
      snd_tone(520.0f, 1040.0f, 0.3f, 0.2f, WAVEFORM_SINE);
    }
    snd_delay = saved;
  } else if (net_group_call.caller == id) {
    net_group_call = NetGroupCall{};
  }
  return 1;
}

// ---- the market's offers (68) and small lists ----

int32_t net_market_goods_valid(int32_t kind, int32_t index) {
  static const int8_t k_first[7] = {0, 1, 0, 0, 0, 0, 0};
  static const int8_t k_last[7] = {5, 5, 5, 2, 1, 0, 1};
  if (kind < 0 || kind > 6 || index < 0) return 0;
  return index >= k_first[kind] && index <= k_last[kind];
}

static int32_t on_offer_list(const uint8_t* m, int32_t len) {
  if (len < 8) return 1;
  // c counts the offers of 44 bytes and n the history rows of 10 bytes, but the rows come first.
  // With c = 2 and n = 3 the offers start at 8 + 30 = 38 and the message is 126 bytes long.
  int32_t c = m[3], n = m[7];
  if (c > MARKET_OFFERS_MAX || n > MARKET_HISTORY_MAX || len != 44 * c + 10 * n + 8) return 1;
  const uint8_t* rows = m + 8;
  const uint8_t* offers = rows + 10 * n;
  // Both lists are checked in full before net_market is touched, so one bad pair of goods rejects
  // the message and leaves the previous page whole.
  for (int32_t i = 0; i < n; i++)
    if (!net_market_goods_valid(rows[10 * i], rows[10 * i + 1])) return 1;
  for (int32_t i = 0; i < c; i++)
    if (!net_market_goods_valid(offers[44 * i + 4], offers[44 * i + 5])) return 1;
  NetMarket& k = net_market;
  k.page = m[4];
  // At least one page, even when the server reports none.
  k.pages = m[5] < 1 ? 1 : m[5];
  k.active_listings = m[6];
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* r = rows + 10 * i;
    k.history[i] = MarketHistoryRow{r[0], r[1], (uint16_t)msg_u16(r, 2), msg_u32(r, 4), (uint16_t)msg_u16(r, 8)};
  }
  k.history_count = n;
  for (int32_t i = 0; i < c; i++) {
    const uint8_t* r = offers + 44 * i;
    MarketOffer& o = k.offers[i];
    o.id = msg_u32(r, 0);
    o.kind = r[4];
    o.index = r[5];
    o.quantity = (uint16_t)msg_u16(r, 6);
    o.price = msg_u32(r, 8);
    // The nick takes the 24 bytes from 12 to 35, which is why the single bytes go on at 36.
    msg_copy_nick(o.seller, r + 12);
    o.own = r[36];
    o.seller_level = r[37];
    std::memcpy(o.goods, r + 38, 6);
  }
  k.offer_count = c;
  k.received = 1;
  return 1;
}

static int32_t on_row_list(const uint8_t* m, int32_t len) {
  if (len < 5) return 1;
  int32_t f = m[4];
  // The length must fit the announced count f, even though records beyond ROW_LIST_MAX are then
  // dropped rather than the message refused.
  if (len != 3 * f + 5) return 1;
  net_row_list.shown = m[3];
  if (!m[3]) wui_list70_open = 0;
  net_row_list.count = f < ROW_LIST_MAX ? f : ROW_LIST_MAX;
  for (int32_t i = 0; i < net_row_list.count; i++) {
    net_row_list.kinds[i] = m[5 + 3 * i];
    net_row_list.values[i] = (uint16_t)msg_u16(m, 6 + 3 * i);
  }
  return 1;
}

static int32_t on_air_group(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  if (len != 10 * n + 4) return 1;
  // Read before the list is replaced, to detect below that a group has just formed.
  int32_t before = air_enc_list_count;
  int32_t keep = n < AIR_GROUP_MAX ? n : AIR_GROUP_MAX;
  for (int32_t i = 0; i < keep; i++) {
    const uint8_t* e = m + 4 + 10 * i;
    air_enc_list[i] = AirGroupEntry{msg_u32(e, 0), (uint16_t)msg_u16(e, 4), (uint16_t)msg_u16(e, 6), e[8], e[9]};
  }
  air_enc_list_count = keep;
  // The world's formation flies the same list: who is still present, and the own airship left out.
  for (int32_t i = 0; i < keep; i++)
    air_enc_participants[i] = AirEncParticipant{air_enc_list[i].id, air_enc_list[i].c, air_enc_list[i].d};
  air_enc_participant_count = keep;
  // The banner needs a jump from an empty list to two or more entries; growing from 0 to 1 and
  // then to 2 shows nothing. The number in the line is the server's n, which can be larger than
  // the entries kept.
  if (before == 0 && keep >= 2) {
    MsgLine().add(net_cat(1582)).num(n).show();
    ui_show_center_banner(net_cat(1583));
  }
  return 1;
}

static int32_t on_site_list(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  if (len != WORLD_NAMED_SITE_BYTES * n + 4) return 1;
  // A longer list is cut to the table's size, not refused; the length was already checked against
  // the full n.
  int32_t keep = n < WORLD_NAMED_SITES_MAX ? n : WORLD_NAMED_SITES_MAX;
  // The records as received ([14] the site's u16 id): state and flags keep their low 3 bits, the
  // name ends at unit 11.
  for (int32_t i = 0; i < keep; i++) {
    uint8_t* s = world_named_sites[i];
    std::memcpy(s, m + 4 + WORLD_NAMED_SITE_BYTES * i, WORLD_NAMED_SITE_BYTES);
    s[9] &= 7;
    s[10] &= 7;
    s[38] = s[39] = 0;
  }
  world_named_site_count = keep;
  return 1;
}

static int32_t on_group_state(const uint8_t* m, int32_t len) {
  if (len < GROUP_HEADER_BYTES) return 1;
  int32_t n = m[6];
  if (len != 30 * n + GROUP_HEADER_BYTES) return 1;
  // Compares the old header with the new one, so it has to stand before the copy that overwrites
  // group_state.
  bool showed_up = group_state[3] == 0 && m[3] != 0;
  std::memcpy(group_state, m, GROUP_HEADER_BYTES);
  // Both names inside the raw header get a zero as their twelfth unit, so readers can treat them
  // as ended strings.
  for (int32_t at : {GROUP_NAME_AT, GROUP_INVITER_NAME_AT}) group_state[at + 22] = group_state[at + 23] = 0;
  int32_t keep = n < GROUP_MEMBERS_MAX ? n : GROUP_MEMBERS_MAX;
  for (int32_t i = 0; i < keep; i++) {
    const uint8_t* e = m + GROUP_HEADER_BYTES + 30 * i;
    GroupMember& g = group_members[i];
    g.id = msg_u32(e, 0);
    msg_copy_nick(g.nick, e + 4);
    g.rank = e[28];
    g.online = e[29];
  }
  group_member_count = keep;
  group_state_time = game_time;
  group_state_received = 1;
  if (showed_up) ui_notify(net_cat(1814));
  return 1;
}

// Reads the count at m[3] without a length check of its own: the dispatcher calls it only with at
// least 36 bytes, the fixed part of the message.
static int32_t on_list170(const uint8_t* m, int32_t len) {
  int32_t n = m[3];
  if (n > LIST170_MAX || len != 40 * n + 36) return 1;
  NetList170& l = net_list170;
  l.value = msg_u32(m, 4);
  std::memcpy(l.bytes, m + 8, 28);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 36 + 40 * i;
    List170Entry& x = l.entries[i];
    x.a = e[0];
    x.b = e[1];
    x.flag = e[2] & 1;
    x.v1 = msg_u32(e, 4);
    x.v2 = msg_u32(e, 8);
    x.v3 = msg_u32(e, 12);
    msg_copy_nick(x.nick, e + 16);
  }
  l.count = n;
  wui_events_summary_open = 1;  // the away summary pops up
  return 1;
}

// Needs at least 14 bytes, which the dispatcher ensures before the count at m[4] is read.
static int32_t on_list171(const uint8_t* m, int32_t len) {
  int32_t n = m[4];
  if (n > TASKS_MAX || len != 12 * n + 14) return 1;
  NetTaskPanel& t = net_task_panel;
  t.flags = m[3];
  t.flag = m[3] & 1;
  t.byte5 = m[5];
  // The server sends the time left; adding it to game_time on arrival gives a fixed end that can
  // be compared later without knowing when the message came.
  t.expiry = game_time + (float)msg_u32(m, 6);
  t.value10 = (int32_t)msg_u16(m, 10);
  t.value12 = (int32_t)msg_u16(m, 12);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 14 + 12 * i;
    ServerTask& k = t.tasks[i];
    // Kinds above 7 are stored as 7, so a reader meets only 0 to 7.
    k.kind = e[0] > 7 ? 7 : e[0];
    k.byte1 = e[1];
    for (int32_t j = 0; j < 4; j++) k.values[j] = (uint16_t)msg_u16(e, 2 + 2 * j);
  }
  t.count = n;
  t.received = 1;
  // The tasks were replaced, so a claim made on the previous list no longer counts.
  t.claimed = 0;
  return 1;
}

static int32_t on_standing(const uint8_t* m, int32_t len) {
  if (len < 30) return 1;
  int32_t n = m[29];
  if (n > STANDING_ENTRIES_MAX || len != 3 * n + 30) return 1;
  std::memcpy(net_standing_head, m, STANDING_HEAD_BYTES);
  // One copy fills all rows, which relies on net_standing_entries having rows of exactly 3 bytes,
  // as on the wire.
  std::memcpy(net_standing_entries, m + 30, (size_t)(3 * n));
  net_standing_count = n;
  net_standing_received = 1;
  return 1;
}

// ---- the second site list (108): parts only, in the server sites' 200-byte form ----

static int32_t on_list108(const uint8_t* m, int32_t len) {
  if (len < 4) return 1;
  int32_t n = m[3];
  if (n > SERVER_SITES2_MAX) return 1;
  // Walk the records first: the list is taken only when it ends exactly after the last one.
  int32_t at = 4;
  // Records vary in length: 11 bytes and 3 for each part. Two records with 2 and 0 parts make 4 +
  // 17 + 11 = 32 bytes.
  for (int32_t i = 0; i < n; i++) {
    // The 11-byte head must lie inside the message before its part count at offset 10 may be read;
    // the parts are tested against the end after that.
    if (at + 11 > len) return 1;
    int32_t p = m[at + 10];
    if (m[at + 8] > 3 || p > SERVER_SITE_PARTS || at + 11 + 3 * p > len) return 1;
    at += 11 + 3 * p;
  }
  if (at != len) return 1;
  // The second pass starts over and needs no checks, since the first proved every offset and the
  // part counts within SERVER_SITE_PARTS.
  at = 4;
  for (int32_t i = 0; i < n; i++) {
    ServerSite& s = server_sites2[i];
    // Clears the fields this message does not carry and the parts beyond part_count left by an
    // earlier, longer record.
    std::memset(&s, 0, sizeof s);
    s.x = msg_i32(m, at);
    s.y = msg_i32(m, at + 4);
    s.kind = m[at + 8];
    s.flags = m[at + 9];
    s.part_count = m[at + 10];
    for (int32_t k = 0; k < s.part_count; k++) {
      const uint8_t* q = m + at + 11 + 3 * k;
      // The first two bytes of a part are signed: 0xFF becomes -1.
      s.parts[k][0] = (int8_t)q[0];
      s.parts[k][1] = (int8_t)q[1];
      s.part_state[k] = q[2];
    }
    at += 11 + 3 * s.part_count;
  }
  server_site2_count = n;
  return 1;
}

// ---- the payment page (72) ----

int32_t net_payment_address_ok(const uint8_t* a, int32_t n) {
  if (n <= 0 || n > PAYMENT_ADDRESS_MAX) return 0;
  for (int32_t i = 0; i < n; i++)
    if (a[i] < '!' || a[i] == '"' || a[i] > '~') return 0;
  for (const char* prefix : net_payment_prefixes) {
    // The length test keeps memcmp inside the address when it is shorter than the prefix, and a
    // prefix of length 0 matches nothing instead of everything.
    int32_t k = (int32_t)std::strlen(prefix);
    if (k > 0 && k <= n && std::memcmp(a, prefix, (size_t)k) == 0) return 1;
  }
  return 0;
}

static int32_t on_payment_page(const uint8_t* m, int32_t len) {
  // The address starts at byte 3, so a message is at most 413 bytes long.
  if (len < 4 || len > 3 + PAYMENT_ADDRESS_MAX) return 1;
  // The address ends at the message's end or at a zero byte.
  int32_t n = 0;
  while (3 + n < len && m[3 + n]) n++;
  // Must pass before the copy: it limits n to 410, so the address and its final zero fit the
  // buffer, and nothing unchecked reaches plat_open_url.
  if (!net_payment_address_ok(m + 3, n)) return 1;
  char address[PAYMENT_ADDRESS_MAX + 1];
  std::memcpy(address, m + 3, (size_t)n);
  address[n] = 0;
  plat_open_url(address);
  ui_notify(net_cat(1785));
  return 1;
}

// ---- the market (196): base records and lists ----

static void market_remember(int32_t x, int32_t y, float end, int32_t kind, int32_t byte, int32_t base) {
  // The casts make the products wrap as unsigned values; negative coordinates or large ones would
  // otherwise overflow signed arithmetic.
  uint32_t h = ((uint32_t)y * 19349663u) ^ ((uint32_t)x * 73856093u) ^ 0x2B5Eu;
  for (uint32_t seen : market_seen)
    if (seen == h) return;
  market_seen[market_seen_next] = h;
  // Once the ring is full, the oldest hash gives way to the next one.
  market_seen_next = (market_seen_next + 1) % MARKET_SEEN_RING;
  if (market_notice_count >= MARKET_NOTICES_MAX) return;
  market_notice_x[market_notice_count] = x;
  market_notice_y[market_notice_count] = y;
  market_notice_end[market_notice_count] = end;
  market_notice_kind[market_notice_count] = (uint8_t)kind;
  market_notice_byte[market_notice_count] = (uint8_t)byte;
  market_notice_base[market_notice_count] = (uint8_t)base;
  market_notice_count++;
}

// Removes the oldest notice and moves the rest down one place in all six arrays; does nothing on
// an empty queue.
void market_notice_pop() {
  if (market_notice_count <= 0) return;
  for (int32_t i = 1; i < market_notice_count; i++) {
    market_notice_x[i - 1] = market_notice_x[i];
    market_notice_y[i - 1] = market_notice_y[i];
    market_notice_end[i - 1] = market_notice_end[i];
    market_notice_kind[i - 1] = market_notice_kind[i];
    market_notice_byte[i - 1] = market_notice_byte[i];
    market_notice_base[i - 1] = market_notice_base[i];
  }
  market_notice_count--;
}

// Stores one outpost record. Sub-type 0 has no index and goes to outposts[0]; sub-type 4 appends a
// tail with the index, the limits and the routes. The caller has checked for 36 bytes, the fixed
// part.
static int32_t market_base(const uint8_t* m, int32_t len, int32_t sub) {
  int32_t h = m[15];
  if (h > OUTPOST_LOG_MAX) return 1;
  // The log rows follow the fixed part, 20 bytes each, and the tail of sub-type 4 starts after
  // them. With h = 3 that is at 96, and with c = 2 routes the message ends at 96 + 8 + 24 = 128.
  int32_t rows_end = 36 + 20 * h;
  int32_t index = 0, c = 0;
  if (sub == 0) {
    if (len != rows_end || market_full_records) return 1;
  } else {
    if (len < rows_end + 8) return 1;
    const uint8_t* t = m + rows_end;
    index = t[0];
    c = t[5];
    // Index, route count and total length are checked together before the outpost is touched, so a
    // bad tail does not leave a half-written record.
    if (index > OUTPOSTS_MAX - 1 || c > OUTPOST_ROUTE_MAX || len != rows_end + 8 + 12 * c) return 1;
  }
  Outpost& o = outposts[index];
  o.present = m[4];
  std::memcpy(o.bytes, m + 5, 8);
  // The top bit of this byte is dropped; readers get its low 7 bits.
  o.bytes[1] &= 0x7F;
  o.byte14 = m[14];
  o.log_count = h;
  o.x = msg_i32(m, 16);
  o.y = msg_i32(m, 20);
  o.expiry = game_time + (float)msg_u32(m, 24);
  o.arrival = game_time;
  std::memcpy(o.members, m + 28, 7);
  o.byte35 = m[35];
  std::memcpy(o.log, m + 36, (size_t)(20 * h));
  // Members stationed in an outpost cannot be chosen for a battle.
  world_bases_lock_update();
  // Sub-type 0 stops here and leaves the level, the limits and the routes of the outpost as they
  // were.
  if (sub == 4) {
    market_full_records = 1;
    const uint8_t* t = m + rows_end;
    // The tail's values are forced into range instead of refusing the record: the level to at most
    // 3, both limits to at least 1.
    o.level = t[1] > 3 ? 3 : t[1];
    o.limit = t[2] < 1 ? 1 : t[2];
    o.limit2 = t[3] < 1 ? 1 : t[3];
    o.byte_after = t[4];
    o.route_count = c;
    o.route_bytes[0] = t[6];
    o.route_bytes[1] = t[7];
    for (int32_t i = 0; i < c; i++) {
      const uint8_t* e = t + 8 + 12 * i;
      OutpostRoute& r = o.routes[i];
      r.x = msg_i32(e, 0);
      r.y = msg_i32(e, 4);
      r.end_time = game_time + (float)msg_u16(e, 8);
      r.state = e[10];
      r.byte11 = e[11];
      // Routes in state 2 raise a notice that carries this outpost's index. The full record may
      // come again; market_remember drops the repeats.
      if (r.state == 2) market_remember(r.x, r.y, r.end_time, r.state, r.byte11, index);
    }
  }
  return 1;
}

// Returns 0 for any type but 196, so that the message can be offered elsewhere, and 1 otherwise,
// even when it is refused. The sub-type at byte 3 selects the layout.
int32_t net_on_market(const uint8_t* m, int32_t len) {
  if (m[2] != 196) return 0;
  if (len < 5) return 1;
  // n is a count in sub-types 2, 3, 6 and 7 only; in 0, 1 and 4 the same byte is a plain value.
  int32_t sub = m[3], n = m[4];
  NetMarketLists& l = net_market_lists;
  switch (sub) {
    case 0:
    case 4:
      // market_base reads the log count at byte 15 before it checks any length, so the fixed part
      // must be present here.
      if (len < 36) return 1;
      return market_base(m, len, sub);
    case 1:
      if (len != 13) return 1;
      l.byte1 = m[4];
      l.value1a = msg_u32(m, 5);
      l.value1b = msg_u32(m, 9);
      return 1;
    case 2:
      if (n > MARKET_PAIRS_MAX || len != 8 * n + 5) return 1;
      for (int32_t i = 0; i < n; i++) {
        l.pairs[i][0] = msg_u32(m, 5 + 8 * i);
        l.pairs[i][1] = msg_u32(m, 9 + 8 * i);
      }
      l.pair_count = n;
      return 1;
    case 3:
      if (n > MARKET_SITES_MAX || len != 9 * n + 5) return 1;
      std::memcpy(l.entries3, m + 5, (size_t)(9 * n));
      l.entry3_count = n;
      return 1;
    case 6:
      if (n > MARKET_SITES_MAX || len != 18 * n + 5) return 1;
      std::memcpy(l.entries6, m + 5, (size_t)(18 * n));
      l.entry6_count = n;
      return 1;
    case 7:
      if (n > MARKET_TIMED_MAX || len != 14 * n + 5) return 1;
      for (int32_t i = 0; i < n; i++) {
        const uint8_t* e = m + 5 + 14 * i;
        NetMarketLists::Timed& t = l.timed[i];
        t.x = msg_i32(e, 0);
        t.y = msg_i32(e, 4);
        std::memcpy(t.bytes, e + 8, 3);
        t.expiry = game_time + (float)msg_u16(e, 11);
        // Timed entries belong to no particular outpost, so their notices carry base index 0.
        if (t.bytes[0] == 2) market_remember(t.x, t.y, t.expiry, t.bytes[0], t.bytes[1], 0);
      }
      l.timed_count = n;
      return 1;
    default:
      return 1;
  }
}

// ---- the online list (128) and ranks ----

int32_t net_on_online_list(const uint8_t* m, int32_t len) {
  // Entries are 5 bytes after a 3-byte head, so lengths of 8 to 88 mean 1 to 17 players. The limit
  // of 88 is the only bound on the writes below: ONLINE_LIST_MAX must not fall under 17. An empty
  // list is refused and leaves the old one.
  if (len < 8 || len > 88 || (len - 3) % 5 != 0) return 1;
  int32_t n = (len - 3) / 5;
  // Cleared first, so the player's own rank falls to 0 when the new list does not contain the
  // account.
  net_own_rank = 0;
  for (int32_t i = 0; i < n; i++) {
    online_ids[i] = msg_u32(m, 3 + 5 * i);
    // A rank above RANK_MAX counts as 0, not as the highest rank.
    online_ranks[i] = (uint8_t)(m[7 + 5 * i] > RANK_MAX ? 0 : m[7 + 5 * i]);
    if (online_ids[i] == account_id) net_own_rank = online_ranks[i];
  }
  online_count = n;
  return 1;
}

// The player's own rank comes from net_own_rank without a search. Anyone not in the online list
// has rank 0, the same as a listed player without a rank.
int32_t net_player_rank(uint32_t id) {
  if (id == account_id) return net_own_rank;
  for (int32_t i = 0; i < online_count; i++)
    if (online_ids[i] == id) return online_ranks[i];
  return 0;
}

// Setting the count to 0 is enough, since lookups stop at online_count; the old ids stay in the
// array unread.
void net_online_list_clear() {
  online_count = 0;
  net_own_rank = 0;
}

// ---- the timed service (243) ----

int32_t net_on_service_list(const uint8_t* m, int32_t len) {
  if (m[2] != 243) return 0;
  if (len < 12) return 1;
  int32_t n = m[11];
  if (n > SERVICE_ENTRIES_MAX || len != 8 * n + 12) return 1;
  NetService& s = net_service;
  s.active = m[3] & 1;
  // Unknown variants above 2 are taken as variant 0.
  s.variant = m[4] > 2 ? 0 : m[4];
  s.minutes_left = (int32_t)msg_u16(m, 5);
  s.value_a = (int32_t)msg_u16(m, 7);
  s.value_b = (int32_t)msg_u16(m, 9);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 12 + 8 * i;
    s.entries[i] = ServiceEntry{(uint16_t)msg_u16(e, 0), e[2], e[3], (uint16_t)msg_u16(e, 4), (uint16_t)msg_u16(e, 6)};
  }
  s.count = n;
  service_known = 1;
  service_sent = 0;
  return 1;
}

// ---- administration (116..119) ----

static void copy_units(char16_t* dst, int32_t cap, const uint8_t* src, int32_t n) {
  char16_t* end = msg_append_server_text(dst, dst + cap, src, n);
  (void)end;
}

// A text of several lines: each line as msg_append_server_text keeps it, the line breaks kept.
static void append_lines(char16_t* dst, char16_t* end, const uint8_t* src, int32_t n) {
  int32_t from = 0;
  // Runs one step past the last unit and treats the end as a zero, so the last line is written
  // too. For "ab", a break and "cd" (n = 5) it writes units 0 and 1 at i = 2, and units 3 and 4 at
  // i = 5. A zero inside the text ends it early.
  for (int32_t i = 0; i <= n; i++) {
    char16_t ch = i < n ? (char16_t)msg_u16(src, 2 * i) : 0;
    if (ch != 0 && ch != u'\n') continue;
    dst = msg_append_server_text(dst, end, src + 2 * from, i - from);
    // The break and the zero after it need two free units, so the text is cut when fewer are left.
    if (ch == 0 || dst >= end - 1) return;
    *dst++ = u'\n';
    *dst = 0;
    from = i + 1;
  }
}

int32_t net_on_admin(const uint8_t* m, int32_t len) {
  NetAdmin& a = net_admin_state;
  switch (m[2]) {
    case 116: {
      if (len < 4) return 1;
      int32_t sub = m[3];
      // 0 refuses access, 1 brings a page of entries and grants it, 2 is a notice and 3 a longer
      // text. Other values are ignored.
      if (sub == 0) {
        a.no_access = 1;
        net_admin = 0;
      } else if (sub == 1) {
        if (len < 13) return 1;
        int32_t n = m[12];
        if (n > ADMIN_ENTRIES_MAX || len != 47 * n + 13) return 1;
        std::memcpy(a.page_head, m + 4, 9);
        for (int32_t i = 0; i < n; i++) {
          std::memcpy(a.entries[i], m + 13 + 47 * i, ADMIN_ENTRY_BYTES);
          a.entries[i][26] = a.entries[i][27] = 0;  // the nick at 4: unit 11
        }
        a.count = n;
        a.no_access = 0;
        net_admin = 1;
      } else if (sub == 2) {
        // Under 124 bytes the notice has at most (123 - 4) / 2 = 59 units.
        if (len >= 124) return 1;
        char16_t text[UI_NOTICE_MAX + 1];
        copy_units(text, UI_NOTICE_MAX + 1, m + 4, (len - 4) / 2);
        ui_notify(text);
      } else if (sub == 3) {
        // The length must be even because the text is made of 2-byte units; 332 bytes allow (332 -
        // 12) / 2 = 160 of them.
        if (len < 12 || len > 332 || (len & 1)) return 1;
        a.text_id = msg_u32(m, 4);
        a.text_value = msg_u32(m, 8);
        copy_units(a.text, ADMIN_TEXT_UNITS + 1, m + 12, (len - 12) / 2);
      }
      return 1;
    }
    case 117: {
      if (len < 8) return 1;
      int32_t n = m[5];
      if (n > ADMIN_LIST2_MAX || len != 113 * n + 8) return 1;
      std::memcpy(a.list2_head, m + 3, 4);
      for (int32_t i = 0; i < n; i++) {
        std::memcpy(a.list2[i], m + 8 + 113 * i, ADMIN_LIST2_BYTES);
        a.list2[i][31] = a.list2[i][32] = 0;  // the nick at 9: unit 11
      }
      a.list2_count = n;
      return 1;
    }
    case 118: {
      if (len < ADMIN_DETAIL_HEAD) return 1;
      int32_t e = (int32_t)msg_u16(m, 36), d = (int32_t)msg_u16(m, 38);
      // e and d are the lengths of the two texts in units. With e = 10 and d = 5 the message is 40
      // + 20 + 10 = 70 bytes long.
      if (e + d > ADMIN_DETAIL_UNITS || len != ADMIN_DETAIL_HEAD + 2 * e + 2 * d) return 1;
      a.detail_id = msg_u32(m, 3);
      // Each helper returns where the next piece goes and is given the same end, so a long line is
      // cut at the buffer's 128 units.
      char16_t* end = a.detail_line + 128;
      char16_t* p = wstr_copy_bounded(a.detail_line, end, u"#");
      // The formatter takes a signed number; ids above 0x7FFFFFFF are shown as that value instead
      // of as negative numbers.
      p = fmt_int_bounded(p, end, (int32_t)(a.detail_id > 0x7FFFFFFFu ? 0x7FFFFFFFu : a.detail_id));
      p = wstr_copy_bounded(p, end, net_cat(m[7] ? 1922 : 1923));
      p = msg_append_server_text(p, end, m + 12, 11);
      p = wstr_copy_bounded(p, end, u" ");
      msg_duration_text(p, end, msg_u32(m, 8));
      // The two texts one after the other, each ended by a zero.
      char16_t* t = msg_append_server_text(a.detail_texts, a.detail_texts + ADMIN_DETAIL_UNITS + 2, m + 40, e);
      // The length as written, which need not equal e; the second text starts one unit after it,
      // behind the zero.
      a.detail_first_units = (int32_t)(t - a.detail_texts);
      append_lines(t + 1, a.detail_texts + ADMIN_DETAIL_UNITS + 2, m + 40 + 2 * e, d);
      a.detail_received = 1;
      return 1;
    }
    case 119:
      if (len != 4) return 1;
      if (m[3] == 0) {
        ui_notify(net_cat(1924));
        // The answer is to the report that went out: the form closes and empties with it when it
        // still holds that report. What was typed since (after the send, or in a form opened
        // anew) is the next report and stays as it is.
        if (ui_report_sent) {
          ui_report_visible = 0;
          ui_report_text[0] = 0;
        }
      } else {
        ui_notify(net_cat(m[3] == 1 ? 1925 : 1926));
      }
      // Cleared for every answer. After a failure the form and its text stay, and a later answer
      // does not close the form unless a report has been sent again.
      ui_report_sent = 0;
      return 1;
    default:
      return 0;
  }
}

// Closing forgets the refusal, while net_admin and the lists received so far are kept.
void net_admin_on_close() { net_admin_state.no_access = 0; }

// ---- the rest of the social messages ----

int32_t net_on_social_message(const uint8_t* m, int32_t len) {
  switch (m[2]) {
    case 41: return on_player_list(m, len);
    case 45: return on_party_list(m, len);
    case 47: return on_partner_state(m, len);
    case 52: return on_invitation(m, len);
    case 65: return net_on_profile_message(m, len);  // the workshop tier
    case 67: return on_partner_loadout(m, len);
    case 68: return on_offer_list(m, len);
    case 70: return on_row_list(m, len);
    case 71:
      if (len == 4) base_server_counter = m[3];
      return 1;
    case 72: return on_payment_page(m, len);
    case 73: return on_air_group(m, len);
    case 74: return on_site_list(m, len);
    case 76: return on_group_state(m, len);
    // The group's answer to a named-site attack: no membership, so no attack is ever asked.
    case 77: return 1;
    case 78: return on_group_call(m, len);
    case 108: return on_list108(m, len);
    case 109: return on_standing(m, len);
    case 138: return on_pair_values(m, len);
    // The length is tested here because the handlers for 170 and 171 read their counts at once.
    case 170: return len >= 36 ? on_list170(m, len) : 1;
    case 171: return len >= 14 ? on_list171(m, len) : 1;
    default: return 0;
  }
}

void net_social_reset() {
  // Without this, cells that were announced before the reset would raise no notice after it.
  std::memset(market_seen, 0, sizeof market_seen);
  market_seen_next = 0;
  std::memset(air_enc_list, 0, sizeof air_enc_list);
  // With the count at 0, the next list of two or more airships shows its banner again.
  air_enc_list_count = 0;
  group_member_count = 0;
  std::memset(group_members, 0, sizeof group_members);
  // Byte 3 becomes 0, so the first group message with a nonzero byte there counts as a group that
  // has just shown up and is announced.
  std::memset(group_state, 0, sizeof group_state);
  group_state_received = 0;
  group_state_time = 0.0f;
  // Lets records of sub-type 0 fill outposts[0] again until the first full record arrives.
  market_full_records = 0;
  std::memset(market_notice_base, 0, sizeof market_notice_base);
  std::memset(market_notice_byte, 0, sizeof market_notice_byte);
  market_notice_count = 0;
  std::memset(market_notice_end, 0, sizeof market_notice_end);
  std::memset(market_notice_kind, 0, sizeof market_notice_kind);
  std::memset(market_notice_x, 0, sizeof market_notice_x);
  std::memset(market_notice_y, 0, sizeof market_notice_y);
  net_admin = 0;
  net_admin_state = {};
  net_exchange = {};
  net_group_call = {};
  net_invitation = {};
  net_list170 = {};
  net_market = {};
  net_market_lists = {};
  net_own_rank = 0;
  net_row_list = {};
  net_service = {};
  net_standing_count = 0;
  std::memset(net_standing_entries, 0, sizeof net_standing_entries);
  std::memset(net_standing_head, 0, sizeof net_standing_head);
  net_standing_received = 0;
  net_task_panel = {};
  online_count = 0;
  std::memset(online_ids, 0, sizeof online_ids);
  std::memset(online_ranks, 0, sizeof online_ranks);
  std::memset(outposts, 0, sizeof outposts);
  service_known = 0;
  service_sent = 0;
  small_group = {};
  world_base_cell_count = 0;
  std::memset(world_base_cells, 0, sizeof world_base_cells);
  world_contact_count = 0;
  std::memset(world_contacts, 0, sizeof world_contacts);
  world_named_site_count = 0;
  std::memset(world_named_sites, 0, sizeof world_named_sites);
  std::memset(world_party, 0, sizeof world_party);
  // Set directly, not through on_party_list, so the reset shows no notice that the group ended;
  // the next list with members is announced as a new group.
  world_party_count = 0;
}
