// The server's messages about the player's own figures: money, levels, stocks, the rules table,
// the workshop's records and the notices they bring. Most values go straight into the profile
// and squad state (squad/); what has no home there is kept here.
#pragma once
#include <cstdint>

#include "world/server_lists.h"  // world_points_enabled

enum {
  NET_BATTLE_REPORT_BYTES = 118,
  NET_WORLD_STATUS_BYTES = 44,
  NET_TRAINING_LEVELS_BYTES = 17,
  NET_EVENT_CODES = 67,          // codes of MSG_EVENT_CODE that show a notice
  NET_STATS_REASONS = 9,         // reasons 1..9 of MSG_STATS_BLOCK sub 1
  NET_SERVER_MODE_AFTER_CONNECT = 7,
};

// ---- the last battle report (26) ----
extern uint8_t net_battle_report[NET_BATTLE_REPORT_BYTES];
extern int32_t net_battle_report_received;
extern uint32_t net_battle_report_clock;  // the server clock of its arrival

// ---- airship stats (58, 86) ----
extern uint8_t net_ship_stats[36];   // six airship types x six stat bytes, as received
extern uint32_t net_ship_stats_value;
extern uint8_t net_ship_stats2[6];   // MSG_SHIP_STATS2: airship type 6

// ---- known flags: the first message after a connect shows nothing, later ones what rose ----
extern int32_t net_stock_counters_known;
extern int32_t net_unlock_levels_known;
extern int32_t net_crates_known;
extern int32_t net_tier_value_known;

// ---- the squad's request and the server's item records (30) ----
// The item counts of [3..38] arrived: the server keeps the stock (its counts of item kinds 0..35
// are what the squad owns), and each new list marks the stock changed until the world re-equips
// the squad from it (world_reequip_after_stock).
extern int32_t net_item_counts_received;
extern int32_t net_stock_changed;

// ---- training, world flag, values and flags ----
extern uint8_t net_training_levels[NET_TRAINING_LEVELS_BYTES];  // the whole MSG_TRAINING_LEVELS
extern int32_t net_training_levels_received;
extern int32_t world_flag_second;   // MSG_WORLD_FLAG [4]
extern int32_t net_digit;           // type 90: a digit of the squad state
extern int32_t net_feature_values[3];  // MSG_FEATURE_BITS [3], [4] and u16 [5]
// MSG_SERVER_FLAGS (121).
struct NetServerFlags {
  int32_t story;      // the story value the film triggers read
  int32_t bit0;       // the goal of the story level is done (the world's goal progress reads it)
  int32_t bit1;       // the server has placed the goal itself, at the cell of value7, value11
  int32_t mode;       // 3 bits; 7 after a connect
  int32_t films;      // bit 5
  int32_t byte6;      // 0..4 (the adviser's tutorial value; -1 after a connect)
  uint32_t value7, value11;  // the server's goal cell x, y (signed) while bit1 is set
};
extern NetServerFlags net_flags;
// MSG_WORLD_STATUS (24): the whole message and its arrival.
extern uint8_t net_world_status[NET_WORLD_STATUS_BYTES];
extern int32_t net_world_status_received;
extern float net_world_status_time;
// MSG_STATUS_NOTICE (100): the action points and what comes with them.
struct NetActionPoints {
  int32_t points, cap;
  int32_t byte7, byte10, byte11, value12, byte14, byte15;
  float time;  // game time of arrival
};
extern NetActionPoints net_action_points;
// MSG_LEVEL_EVENT (103).
struct NetLevelEvent {
  int32_t byte5, on, bit1, value7, byte11;
  int32_t received;
};
extern NetLevelEvent net_level_event;
// MSG_LEVELS (114).
struct NetLevels {
  int32_t value3, value5, value6;
  int32_t tail;  // the 16 + n form's [n + 14]
};
extern NetLevels net_levels;
// MSG_STATS_BLOCK sub 0: the order record the route overlay reads.
struct NetOrderRecord {
  int32_t type, state, byte6, byte7;
  uint8_t bytes8[16], bytes24[32], bytes56[14];
  int32_t value70;
  uint8_t bytes72[16];
  float time;  // game time of arrival
  int32_t received;
};
extern NetOrderRecord net_order_record;
// The travel boost may be used online (the rules reached past entry 1251).
extern int32_t world_boost_allowed;
// The shop's answer to an event code: while the shop is open its reply time moves on, and code
// 21 sends it back to its list page with nothing selected (the shop reads and clears the flag).
extern float net_shop_reply_time;
extern int32_t net_shop_back_to_list;
// The notice texts of event codes 0..66 and of the reasons 1..9 of MSG_STATS_BLOCK: catalogue
// slots of the built-in tables.
extern const int16_t net_event_code_slots[NET_EVENT_CODES];
extern const int16_t net_stats_reason_slots[NET_STATS_REASONS + 1];

// The money a player event takes at the given level of base building 5: (150 - 12 L) x M / 1000,
// never below 0 (a level of 13 or more takes nothing).
int32_t net_player_event_loss(int32_t level, int32_t money);
// The server acknowledged the pending record it was sent (net/pending.cpp).
void net_pending_acknowledge();
