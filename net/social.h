// Social, market and administration messages: what the server says about other players and
// the markets, kept for the WORLD panels (the contact list, the small and the large group,
// invitations, the exchange between two players, offers, the task and service panels, the
// market and the administration list), and the payment page. The lists the world itself asks
// about (friends, the small group, named sites, outposts) are in net/server_tables.h.
#pragma once
#include <cstdint>

#include "net/server_tables.h"

// ---- invitations, calls and the group's wait ----
struct NetInvitation {
  int32_t kind;  // 2 a contact request
  uint32_t inviter;
  char16_t nick[12];
  float deadline;  // game time; 0 when none waits
};
extern NetInvitation net_invitation;
struct NetGroupCall {
  uint32_t caller;
  char16_t nick[12];
  float until;  // game time; 0 when none
};
extern NetGroupCall net_group_call;

// ---- the exchange between two players ----
struct NetExchange {
  int32_t active;
  uint32_t partner;
  char16_t nick[12];
  int32_t own_offer[6], partner_offer[6];
  int32_t own_confirmed, partner_confirmed;
  uint8_t own_goods[12], partner_goods[12];  // MSG_PARTNER_LOADOUT
  uint8_t own_stock[8], partner_stock[8];    // MSG_PAIR_VALUES
  // The exchange panel's changes not yet sent: while one waits, the server's copy of the own
  // side is not taken.
  int32_t offer_wait, goods_wait, stock_wait;
};
extern NetExchange net_exchange;

// ---- the large group (MSG_GROUP_STATE) ----
enum {
  GROUP_HEADER_BYTES = 156,  // message bytes 0..155, as received (the two names terminated)
  GROUP_NAME_AT = 24,
  GROUP_INVITER_NAME_AT = 52,
  GROUP_MEMBERS_MAX = 40,
};
struct GroupMember {
  uint32_t id;
  char16_t nick[12];
  uint8_t rank, online;
};
extern uint8_t group_state[GROUP_HEADER_BYTES];
extern GroupMember group_members[GROUP_MEMBERS_MAX];
extern int32_t group_member_count;
extern float group_state_time;
extern int32_t group_state_received;

// ---- the market (MSG_OFFER_LIST) ----
enum { MARKET_HISTORY_MAX = 6, MARKET_OFFERS_MAX = 8 };
struct MarketHistoryRow {
  uint8_t kind, index;
  uint16_t quantity;
  uint32_t money;
  uint16_t minutes_ago;
};
struct MarketOffer {
  uint32_t id;
  uint8_t kind, index;
  uint16_t quantity;
  uint32_t price;
  char16_t seller[12];
  uint8_t own, seller_level;
  uint8_t goods[6];
};
struct NetMarket {
  int32_t page, pages, active_listings;
  int32_t history_count;
  MarketHistoryRow history[MARKET_HISTORY_MAX];
  int32_t offer_count;
  MarketOffer offers[MARKET_OFFERS_MAX];
  int32_t received;
};
extern NetMarket net_market;
// (kind, index) names goods the market deals in.
int32_t net_market_goods_valid(int32_t kind, int32_t index);

// ---- small lists ----
enum { ROW_LIST_MAX = 8, AIR_GROUP_MAX = 4, LIST170_MAX = 12, TASKS_MAX = 3, SERVICE_ENTRIES_MAX = 8 };
struct NetRowList {
  int32_t shown;
  int32_t count;
  uint8_t kinds[ROW_LIST_MAX];
  uint16_t values[ROW_LIST_MAX];
};
extern NetRowList net_row_list;
// An air group entry of message 73: a hit points, b their maximum, c present (0: out of the
// fight), d flags (bit 3 the own airship, bit 4 highlighted).
struct AirGroupEntry {
  uint32_t id;
  uint16_t a, b;
  uint8_t c, d;
};
extern AirGroupEntry air_enc_list[AIR_GROUP_MAX];
extern int32_t air_enc_list_count;
struct List170Entry {
  uint8_t a, b, flag;
  uint32_t v1, v2, v3;
  char16_t nick[12];
};
struct NetList170 {
  uint32_t value;
  uint8_t bytes[28];
  int32_t count;
  List170Entry entries[LIST170_MAX];
};
extern NetList170 net_list170;
// The server task panel (MSG_LIST171).
struct ServerTask {
  uint8_t kind;  // 0..7
  uint8_t byte1;
  uint16_t values[4];
};
struct NetTaskPanel {
  int32_t flag;  // bit 0 of [3]
  int32_t flags, byte5;
  float expiry;
  int32_t value10, value12;
  int32_t count;
  ServerTask tasks[TASKS_MAX];
  int32_t received;
  // The claims sent since the block arrived: bit i task i, bit 3 the bonus (the task panel sets
  // them; every new block clears them).
  int32_t claimed;
};
extern NetTaskPanel net_task_panel;
// The timed service (MSG_LIST243).
struct ServiceEntry {
  uint16_t minutes_ago;
  uint8_t kind, param;
  uint16_t value1, value2;
};
struct NetService {
  int32_t active, variant, minutes_left, value_a, value_b;
  int32_t count;
  ServiceEntry entries[SERVICE_ENTRIES_MAX];
};
extern NetService net_service;
extern int32_t service_known;
extern int32_t service_sent;
// The standing block (MSG_LIST109): its 30 header bytes as received and its entries.
enum { STANDING_HEAD_BYTES = 30, STANDING_ENTRIES_MAX = 60 };
extern uint8_t net_standing_head[STANDING_HEAD_BYTES];
extern uint8_t net_standing_entries[STANDING_ENTRIES_MAX][3];
extern int32_t net_standing_count;
extern int32_t net_standing_received;
// The market's other sub-commands (MSG_MARKET 1, 2, 3, 6, 7).
enum { MARKET_PAIRS_MAX = 60, MARKET_SITES_MAX = 32, MARKET_TIMED_MAX = 16, MARKET_NOTICES_MAX = 4 };
struct NetMarketLists {
  int32_t byte1;
  uint32_t value1a, value1b;
  int32_t pair_count;
  uint32_t pairs[MARKET_PAIRS_MAX][2];
  int32_t entry3_count;
  uint8_t entries3[MARKET_SITES_MAX][9];
  int32_t entry6_count;
  uint8_t entries6[MARKET_SITES_MAX][18];
  int32_t timed_count;
  struct Timed {
    int32_t x, y;
    uint8_t bytes[3];
    float expiry;
  } timed[MARKET_TIMED_MAX];
};
extern NetMarketLists net_market_lists;
// Market entries of kind 2 whose cell was not among the last 16 seen: remembered (at most 4)
// for the market notices, which take them.
enum { MARKET_SEEN_RING = 16 };
extern int32_t market_notice_x[MARKET_NOTICES_MAX], market_notice_y[MARKET_NOTICES_MAX];
extern int32_t market_notice_count;
// With each remembered cell: the game time its entry ends, its kind, its byte (the radio voice
// of the outposts' alert) and the base slot it came from (0 for the timed entries).
extern float market_notice_end[MARKET_NOTICES_MAX];
extern uint8_t market_notice_kind[MARKET_NOTICES_MAX], market_notice_byte[MARKET_NOTICES_MAX];
extern uint8_t market_notice_base[MARKET_NOTICES_MAX];
// Drops the first remembered cell (the outposts' radio announced it).
void market_notice_pop();
// A full base record (sub-command 4) has arrived: from then on the short form (0) is ignored.
extern int32_t market_full_records;

// ---- the online players and ranks ----
enum { ONLINE_LIST_MAX = 17, RANK_MAX = 56 };
extern uint32_t online_ids[ONLINE_LIST_MAX];
extern uint8_t online_ranks[ONLINE_LIST_MAX];
extern int32_t online_count;
extern int32_t net_own_rank;
// The rank byte of a player: the own rank for account_id, else the online list's, else 0.
int32_t net_player_rank(uint32_t id);
void net_online_list_clear();
// Forgets every social list, panel and request of a session (log-out; start-up state).
void net_social_reset();

// ---- administration ----
enum { ADMIN_ENTRIES_MAX = 10, ADMIN_ENTRY_BYTES = 47, ADMIN_LIST2_MAX = 8, ADMIN_LIST2_BYTES = 113,
       ADMIN_TEXT_UNITS = 160, ADMIN_DETAIL_UNITS = 1380 };
struct NetAdmin {
  int32_t no_access;
  uint8_t page_head[9];  // [4..12] of sub 1
  int32_t count;
  uint8_t entries[ADMIN_ENTRIES_MAX][ADMIN_ENTRY_BYTES];  // nicks terminated
  // Sub 3: a text for the entry with that id.
  uint32_t text_id, text_value;
  char16_t text[ADMIN_TEXT_UNITS + 1];
  // MSG_ADMIN_ENTRIES.
  uint8_t list2_head[4];
  int32_t list2_count;
  uint8_t list2[ADMIN_LIST2_MAX][ADMIN_LIST2_BYTES];
  // MSG_ADMIN_DETAIL: the header line and the two texts.
  uint32_t detail_id;
  char16_t detail_line[128];
  char16_t detail_texts[ADMIN_DETAIL_UNITS + 2];
  int32_t detail_first_units;
  int32_t detail_received;
};
extern NetAdmin net_admin_state;

// ---- the payment page ----
// The two addresses a payment page may begin with (settings of the build).
extern const char* const net_payment_prefixes[2];
// 1 when the address may be opened: it begins with one of the two prefixes and holds no byte
// below '!' and no '"'.
int32_t net_payment_address_ok(const uint8_t* address, int32_t n);
