// Profile, rules and notice messages: in the online world the server decides the player's money,
// levels, stocks and rules. These handlers take its figures into the profile, the squad and the
// rules table, answer its requests for the client's own figures, and tell the player what changed
// with a notice and a short tone.
#include "net/profile_msgs.h"

#include <cstring>

#include "app/clock.h"
#include "app/game_state.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/notify.h"
#include "world/film/film.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/worldui.h"
#include "net/social.h"

// The last report whose figures were taken, kept as the whole message with its head, so a reader
// uses the same offsets as on_battle_report. Code 9 and an unawaited code 1 return before the copy
// and leave it untouched.
uint8_t net_battle_report[NET_BATTLE_REPORT_BYTES];
int32_t net_battle_report_received = 0;
uint32_t net_battle_report_clock = 0;
int32_t net_battle_report_number = 0;
uint8_t net_ship_stats[36];
uint32_t net_ship_stats_value = 0;
uint8_t net_ship_stats2[6];
// The four known marks are 0 until the first message of their kind in a connection. That first
// message only sets the baseline, so a player is not told that everything just rose from nothing;
// net_server_flags_on_connect clears them again.
int32_t net_stock_counters_known = 0;
int32_t net_unlock_levels_known = 0;
int32_t net_crates_known = 0;
int32_t net_tier_value_known = 0;
int32_t net_item_counts_received = 0;
int32_t net_stock_changed = 0;
uint8_t net_training_levels[NET_TRAINING_LEVELS_BYTES];
int32_t net_training_levels_received = 0;
int32_t world_flag_second = 0;
int32_t net_digit = 0;
int32_t net_feature_values[3];
NetServerFlags net_flags = {0, 0, 0, NET_SERVER_MODE_AFTER_CONNECT, 0, -1, 0, 0};
int32_t net_server_flags = 0;
int32_t net_value_115 = -1;
uint8_t net_world_status[NET_WORLD_STATUS_BYTES];
int32_t net_world_status_received = 0;
float net_world_status_time = 0.0f;
NetActionPoints net_action_points;
int32_t world_points_enabled = 0;
// The fatigue percent and the status value of the action points, and the world status block:
// the points message's bytes that carry them are not named, so they stay 0 (no fatigue, no
// server-run base timers).
int32_t world_points_fatigue = 0;
int32_t world_points_status = 0;
WorldStatus world_status;
int32_t net_action_points_on = 0;
NetLevelEvent net_level_event;
NetLevels net_levels;
NetOrderRecord net_order_record;
int32_t world_boost_allowed = 0;
float net_shop_reply_time = 0.0f;
int32_t net_shop_back_to_list = 0;

// The notices of the event codes: catalogue slots, in code order.
const int16_t net_event_code_slots[NET_EVENT_CODES] = {
    1589, 1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597, 1598, 1599, 1600, 1601, 1602, 1603, 1604, 1605,
    1606, 1607, 1608, 1609, 1610, 1611, 1612, 1614, 1615, 1616, 1617, 1618, 1619, 1620, 1621, 1622, 1623,
    1624, 1625, 1626, 1627, 1628, 1629, 1630, 1631, 1632, 1633, 1634, 1635, 1636, 1637, 1638, 1639, 1640,
    1641, 1642, 1643, 1644, 1645, 1646, 1647, 1648, 1649, 1650, 973,  974,  975,  976,  977,  978};
// The reasons 1..9 of a statistics notice (entry 0 unused).
const int16_t net_stats_reason_slots[NET_STATS_REASONS + 1] = {0, 1564, 1565, 1566, 1567, 979, 980, 981, 982, 2227};

enum {
  MONEY_MAX = 9999999,
  COUNTER_MAX = 65000,
  REPORT_CODE_ACK = 1,
  REPORT_CODE_BASE = 9,
  // The top bit of a report's code byte; the low seven bits are the request being answered. 0x85
  // is a refused code 5, and 0x05 the same request granted.
  REFUSED = 0x80,
};

// The comparison is unsigned, so a wire value with its top bit set becomes max instead of a
// negative amount: 0xFFFFFFFF with max 9999999 gives 9999999. max itself must not be negative.
static int32_t clamp_u32(uint32_t v, int32_t max) { return v > (uint32_t)max ? max : (int32_t)v; }
static int32_t clamp_i(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The loss is 150 thousandths of the money, less 12 thousandths per level. Level 5 with 10000
// gives 90 * 10000 / 1000 = 900; from level 13 the rate is below zero and nothing is lost. The
// result stays between 0 and the money held, and the product is 64-bit so that it cannot overflow
// on the way.
int32_t net_player_event_loss(int32_t level, int32_t money) {
  int64_t loss = (int64_t)(150 - 12 * (int64_t)level) * money / 1000;
  if (loss < 0) loss = 0;
  return loss > money ? (money > 0 ? money : 0) : (int32_t)loss;
}

// ---- MSG_BATTLE_REPORT (26) ----

// The answer to code 9: the client's own figures of its base.
static void send_base_report() {
  // Zeroed first, then filled at fixed offsets up to byte 56. The length in the head and the
  // length given to net_send must agree, or net_send refuses the message.
  uint8_t m[57] = {};
  msg_put_u16(m, 57);
  m[2] = MSG_BASE_REPORT;
  int32_t* pw = profile_words;
  // A negative balance is sent as 0, because the cast to unsigned would turn it into a number of
  // billions.
  msg_put_u32(m + 3, (uint32_t)(pw[PROFILE_CURRENCY2] < 0 ? 0 : pw[PROFILE_CURRENCY2]));
  m[7] = (uint8_t)(pw[PROFILE_AIRSHIP] & 0x7F);
  m[8] = (uint8_t)profile_airship_type();
  msg_put_u16(m + 9, (uint32_t)clamp_i(profile_level(), 0, 65535));
  msg_put_u32(m + 11, (uint32_t)(profile_money < 0 ? 0 : profile_money));
  msg_put_u16(m + 15, (uint32_t)clamp_i(profile_parts, 0, COUNTER_MAX));
  msg_put_u16(m + 17, (uint32_t)clamp_i(world_resource, 0, COUNTER_MAX));
  msg_put_u16(m + 19, (uint32_t)clamp_i(pw[PROFILE_CURRENCY3], 0, COUNTER_MAX));
  msg_put_u16(m + 21, (uint32_t)clamp_i(world_fuel, 0, 65535));
  for (int32_t b = 0; b < 10; b++) m[23 + b] = (uint8_t)base_building_level(b);
  // Each of the two slots takes five bytes: its number, then its seconds left. They fill 33..37
  // and 38..42, and the seven recovery times follow directly from 43 to 56.
  for (int32_t s = 0; s < 2; s++) {
    m[33 + 5 * s] = (uint8_t)world_upgrade_slot(s)[0];
    msg_put_u32(m + 34 + 5 * s, (uint32_t)world_upgrade_seconds_left(s));
  }
  for (int32_t i = 0; i < 7; i++) msg_put_u16(m + 43 + 2 * i, (uint32_t)clamp_i(squad_recovery_left(i), 0, 65535));
  net_send(m, 57);
}

// The rising counters of a dismantling, named, for the notice that comes first.
static void report_counters(const uint8_t* m, bool list_rises) {
  // The counters are stored on each call, but the notice appears only when list_rises is set and
  // one of them grew. The rise has to be computed before the old value is overwritten, and all
  // three are collected first so that the line's heading is not built for nothing.
  int32_t rises[3];
  bool any = false;
  for (int32_t k = 0; k < 3; k++) {
    int32_t v = (int32_t)msg_u16(m, 112 + 2 * k);
    rises[k] = v - base_materials[k];
    any = any || rises[k] > 0;
    base_materials[k] = v;
  }
  if (!list_rises || !any) return;
  MsgLine l;
  l.add(net_cat(2165));
  bool first = true;
  for (int32_t k = 0; k < 3; k++) {
    if (rises[k] <= 0) continue;
    // The first entry follows the heading after a blank, later ones after a comma; skipped
    // counters do not count as first.
    l.add(first ? u" " : u", ").add(net_cat(1320 + k)).add(u" +").num(rises[k]);
    first = false;
  }
  l.show();
}

// The result line of the report: the six deltas and, for a short stay, the reason.
static void report_result_line(const uint8_t* m) {
  // Builds the line in ui_result_text in place, each part appended at p and bounded by end. With
  // no delta and no stay it returns before touching the buffer, so an earlier result stays on
  // screen for its remaining time.
  static const int32_t k_delta_at[6] = {36, 86, 88, 90, 92, 94};
  static const int32_t k_delta_names[6] = {1899, 1367, 1368, 1369, 2166, 2167};
  static const int32_t k_kind_names[4] = {25842, 25852, 25872, 25890};
  static const int32_t k_stay_names[5] = {24962, 24970, 24978, 24986, 858};
  // One byte holds two choices: the low two bits pick the kind, the rest the stay name. 14 gives
  // kind 14 & 3 = 2 and name 14 >> 2 = 3. Values from 20 on mean no stay, which also keeps the
  // name index within its five entries.
  int32_t stay = m[38];
  bool any = false;
  for (int32_t k = 0; k < 6; k++) any = any || msg_i16(m, k_delta_at[k]) != 0;
  if (!any && stay >= 20) return;
  char16_t* end = ui_result_text + UI_RESULT_MAX + 1;
  char16_t* p = ui_result_text;
  *p = 0;
  bool first = true;
  for (int32_t k = 0; k < 6; k++) {
    int32_t d = msg_i16(m, k_delta_at[k]);
    if (d == 0) continue;
    if (!first) p = wstr_copy_bounded(p, end, u", ");
    first = false;
    p = wstr_copy_bounded(p, end, net_cat(k_delta_names[k]));
    // The sign is written as text with its own blank, so the number that follows must be the
    // magnitude.
    p = wstr_copy_bounded(p, end, d >= 1 ? u" +" : u" -");
    p = fmt_int_bounded(p, end, d < 0 ? -d : d);
  }
  if (stay < 20) {
    if (!first) p = wstr_copy_bounded(p, end, net_lang(33058));
    p = wstr_copy_bounded(p, end, net_cat(2168));
    p = wstr_copy_bounded(p, end, net_lang(k_kind_names[stay & 3]));
    p = wstr_copy_bounded(p, end, net_lang(33074));
    p = wstr_copy_bounded(p, end, net_lang(k_stay_names[stay >> 2]));
    // The closing mark answers the opening one after the deltas: a line of the damage alone has
    // neither.
    if (!first) p = wstr_copy_bounded(p, end, net_lang(22864));
  }
  snd_tone(700.0f, 1400.0f, 0.5f, 0.22f, WAVEFORM_SINE);
  // A line that also names the stay is longer and is shown for 8 seconds instead of 5.
  ui_result_time = stay < 20 ? 8.0f : 5.0f;
}

// Tells the player how a request ended; c is the code without its refused bit. It changes no
// profile figures: the caller stores those afterwards for refused and granted answers alike, so a
// refusal also brings the client back to the server's amounts.
static void report_answer(int32_t c, bool refused, const uint8_t* m) {
  // Any answer to a request, granted or refused, ends the cooldown, so the player can send the
  // next one at once.
  if (c >= 2 && c <= 13) net_request_cooldown = 0.0f;
  switch (c) {
    case 2:
      if (refused) ui_notify(net_cat(1613));
      // Cleared on both outcomes; otherwise a refused purchase would stay marked as pending.
      base_pending_purchase = -1;
      break;
    case 3:
      if (refused) ui_notify(net_cat(2159));
      else if (m[9] >= 1 && m[9] <= 6) snd_tone(300.0f, 500.0f, 0.2f, 0.2f, WAVEFORM_SAW);
      break;
    case 5:
      if (refused) {
        ui_notify(net_cat(2158));
      } else {
        snd_tone(440.0f, 1320.0f, 0.6f, 0.3f, WAVEFORM_SINE);
        int32_t level = (int32_t)msg_u16(m, 14);
        // True at every fifth level after 28: 33, 38, 43 and so on. The level is read from the
        // message because the profile still holds the old one here.
        if (level > 28 && (level - 28) % 5 == 0) ui_notify(net_cat(983));
      }
      break;
    case 6: case 7: case 8: case 10: case 11: case 12: case 13: {
      // Indexed directly by the code, so the entries of codes that this case does not handle are 0
      // and are not reached. A new code in the case list needs its slot at the matching index.
      static const int32_t k_refused[14] = {0, 0, 0, 0, 0, 0, 2162, 2163, 2163, 0, 2160, 2161, 2161, 2156};
      if (refused) {
        ui_notify(net_cat(k_refused[c]));
        break;
      }
      if (c == 13) ui_notify(net_cat(2157));
      snd_tone(300.0f, 900.0f, 0.4f, 0.22f, WAVEFORM_SINE);
      break;
    }
    case 20:
      ui_notify(net_cat(2164));
      snd_tone(440.0f, 880.0f, 0.6f, 0.25f, WAVEFORM_SINE);
      break;
    default:
      break;
  }
}

// Code 9 is a question: it is answered and the message's own figures are ignored. Code 1 counts
// only while a sent record waits. Every other code, refused or not, runs through to the end and
// replaces the client's figures with the server's.
static void on_battle_report(const uint8_t* m) {
  int32_t code = m[39];
  int32_t c = code & 0x7F;
  bool refused = (code & REFUSED) != 0;
  if (c == REPORT_CODE_BASE) {
    send_base_report();
    return;
  }
  if (c == REPORT_CODE_ACK) {
    // An acknowledgement carries the profile only for the record the client sent and waits on:
    // an acknowledgement nobody asked for (a late copy, another session's) changes nothing.
    if (!net_ack_wait || net_pending_count <= 0) return;
    // This clears the wait before the figures are taken, so a second copy of the same
    // acknowledgement fails the test above unless a record has been sent again in between.
    net_pending_acknowledge();
  }
  report_answer(c, refused, m);

  // The server's figures of the profile.
  int32_t* pw = profile_words;
  pw[PROFILE_CURRENCY2] = clamp_u32(msg_u32(m, 3), MONEY_MAX);
  // Packs three message bytes into one word: bits 0..7 from m[7], bits 8..10 from m[8], bits
  // 16..18 from m[9]. Bit 24 does not come from this message, so it is carried over from the old
  // word; a plain assignment would lose it.
  pw[PROFILE_AIRSHIP] = (pw[PROFILE_AIRSHIP] & (1 << 24)) | m[7] | (m[8] & 7) << 8 | (m[9] & 7) << 16;
  // The message carries a remaining time, stored as an end on the server clock so that it need not
  // be counted down. The sum is unsigned and may wrap, as the clock itself does.
  pw[PROFILE_AIRSHIP_END] = (int32_t)(app_server_clock() + (uint32_t)msg_i32(m, 10));
  profile_money = clamp_u32(msg_u32(m, 40), MONEY_MAX);
  profile_parts = (int32_t)msg_u16(m, 44);
  world_resource = (int32_t)msg_u16(m, 46);
  pw[PROFILE_CURRENCY3] = (int32_t)msg_u16(m, 48);
  world_fuel = (int32_t)msg_u16(m, 50);
  // Only a granted code 10 lists what rose. With other codes the material counters are still
  // taken, but silently.
  report_counters(m, c == 10 && !refused);
  int32_t level = (int32_t)msg_u16(m, 14);
  // Progress belongs to one level, so it restarts when the level differs in either direction. The
  // comparison must come before the new level is stored.
  if (level != pw[PROFILE_LEVEL]) pw[PROFILE_GOAL_PROGRESS] = 0;
  pw[PROFILE_LEVEL] = level;

  std::memcpy(net_battle_report, m, NET_BATTLE_REPORT_BYTES);
  net_battle_report_received = 1;
  net_battle_report_clock = app_server_clock();
  report_result_line(m);
  save_world();
}

// ---- MSG_SQUAD_STATS_REQUEST (30) ----

static void on_squad_stats_request(const uint8_t* m) {
  // One message type with two uses: a nonzero byte 75 asks for the client's counts, and zero means
  // that the message itself delivers the server's counts and levels.
  if (m[75]) {
    uint8_t out[39] = {};
    msg_put_u16(out, 39);
    out[2] = MSG_SQUAD_STATS;
    for (int32_t id = 0; id < 36; id++) {
      // Skipped items keep the 0 of the cleared buffer, so each item's count stays at 3 + id
      // whatever is left out.
      if (!item_is_stockable(id) || unit_item_is_default_weapon(id)) continue;
      int32_t n = squad_item_holders(id) + squad_stash_count_item(id);
      // The count has one byte on the wire; without the limit 256 would be sent as 0.
      out[3 + id] = (uint8_t)(n > 255 ? 255 : n);
    }
    net_send(out, 39);
    return;
  }
  // Two runs of 36 bytes: counts at 3..38 and upgrade levels at 39..74. A level above 3 is stored
  // as 3.
  for (int32_t id = 0; id < 36; id++) {
    item_counters[id] = m[3 + id];
    item_upgrade_levels[id] = (uint8_t)(m[39 + id] > 3 ? 3 : m[39 + id]);
  }
  net_item_counts_received = net_stock_changed = 1;
  // 254 and 253 are notices of their own and are tested before the item range; other values name
  // the item the notice is about, and one that is no stockable item gives no notice.
  int32_t what = m[76];
  if (what == 254) {
    ui_notify(net_cat(2170));
  } else if (what == 253) {
    ui_notify(net_lang(33080));
    snd_tone(520.0f, 1560.0f, 0.5f, 0.25f, WAVEFORM_SINE);
  } else if (what <= ITEM_ID_MAX && item_is_stockable(what)) {
    MsgLine().add(net_cat(2169)).add(data_item_types[what].name).show();
    snd_tone(660.0f, 1320.0f, 0.3f, 0.2f, WAVEFORM_SINE);
  }
}

// ---- MSG_PLAYER_EVENT_NOTICE (12) ----

static void on_player_event(const uint8_t* m) {
  // The name lies at 4..25, the variant at 26 and the amount at 28. Variants 1 and 2 replace the
  // outcome's text and its change of money, but the outcome still decides below whether the second
  // currency is gained or lost.
  int32_t outcome = m[3], variant = m[26];
  int32_t amount = (int32_t)msg_u16(m, 28);
  // Worked out from the money before any branch changes it, so the sum subtracted and the sum
  // shown are the same.
  int32_t loss = net_player_event_loss(base_building_level(5), profile_money);
  MsgLine l;
  if (variant == 1 || variant == 2) {
    l.add(net_cat(2174)).server_text(m + 4, 11).add(u". ").add(net_cat(variant == 1 ? 2280 : 2279));
  } else if (outcome == 0) {
    l.server_text(m + 4, 11).add(net_cat(2178));
  } else if (outcome == 1) {
    profile_money -= loss;
    l.server_text(m + 4, 11).add(net_cat(2177)).num(loss);
  } else if (outcome == 2) {
    profile_money -= loss;
    l.add(net_cat(2174)).server_text(m + 4, 11).add(net_cat(2175)).num(loss);
  } else {
    profile_money = squad_add_capped(profile_money, 40, SQUAD_AMOUNT_MAX);
    l.add(net_cat(2174)).server_text(m + 4, 11).add(net_cat(2176));
  }
  bool gain = outcome == 0 || outcome == 3;
  int32_t& second = profile_words[PROFILE_CURRENCY2];
  // A loss is cut to what is held, which keeps the balance from going below zero and makes the
  // notice name the real loss: 50 lost with 30 held shows 30.
  if (!gain && amount > second) amount = second > 0 ? second : 0;
  // Online the balance is not changed here, only reported; the battle report is what sets this
  // word from the server's figure.
  if (!online_mode) second = gain ? squad_add_capped(second, amount, PROFILE_CURRENCY2_MAX) : second - amount;
  if (amount) l.add(net_cat(gain ? 2179 : 2180)).num(amount);
  save_world();
  l.show();
  if (variant == 1 || variant == 2) snd_tone(300.0f, 120.0f, 0.5f, 0.3f, WAVEFORM_SAW);
  else snd_tone(200.0f, 80.0f, 0.6f, 0.3f, WAVEFORM_SAW);
}

// ---- small profile messages ----

static void on_world_status(const uint8_t* m) {
  // Before the first status the old value counts as 0, so a first message with byte 3 set is
  // announced too. It must be read before the copy overwrites it.
  int32_t was = net_world_status_received ? net_world_status[3] : 0;
  std::memcpy(net_world_status, m, NET_WORLD_STATUS_BYTES);
  net_world_status[30] = net_world_status[31] = 0;  // unit 11 of the name at 8
  net_world_status_received = 1;
  net_world_status_time = game_time;
  if (was == 0 && m[3] != 0 && game_state == WORLD) MsgLine().add(net_cat(2173)).server_text(m + 8, 11).show();
}

static void on_world_flag(const uint8_t* m) {
  int32_t was = world_flag;
  world_flag = m[3];
  world_flag_second = m[4];
  // Both values are stored in any game state; only the notice is limited to the world screen and
  // to a change between zero and nonzero. A step from 1 to 2 is silent.
  if (game_state != WORLD || (was != 0) == (world_flag != 0)) return;
  ui_notify(net_cat(world_flag ? 2172 : 2171));
}

static void on_status_block(const uint8_t* m) {
  base_stocks[0] = clamp_u32(msg_u32(m, 4), SQUAD_AMOUNT_MAX);
  base_stocks[1] = clamp_u32(msg_u32(m, 8), SQUAD_AMOUNT_MAX);
  int32_t kind = m[3];
  // Kind 4 alone carries six further stocks, at 20..43. For the other kinds those bytes are not
  // read and the old stocks stay.
  if (kind == 4) {
    base_stocks[8] = 1;
    for (int32_t i = 0; i < 6; i++) base_stocks[2 + i] = clamp_u32(msg_u32(m, 20 + 4 * i), SQUAD_AMOUNT_MAX);
  } else if (kind >= 1 && kind <= 3) {
    static const int32_t k_texts[4] = {0, 2215, 2213, 2214};
    ui_notify(net_cat(k_texts[kind]));
  }
  uint32_t a = msg_u32(m, 12), b = msg_u32(m, 16);
  // Two zero amounts mean there is nothing to announce, so the closing line is left out.
  if (a == 0 && b == 0) return;
  int32_t fuel = clamp_u32(a, SQUAD_AMOUNT_MAX), supplies = clamp_u32(b, SQUAD_AMOUNT_MAX);
  MsgLine().add(net_cat(2216)).num(fuel).add(catalog_count_unit(2191, fuel)).add(u", ")
      .num(supplies).add(catalog_count_unit(2192, supplies)).show();
}

static void on_counter_notice(const uint8_t* m) {
  static const int32_t k_names[3] = {24838, 24850, 24864};
  static const int32_t k_notices[6] = {0, 2263, 2264, 2265, 2150, 2152};
  base_stocks[13] = m[3] & 7;
  base_stocks[12] = clamp_u32(msg_u32(m, 4), SQUAD_AMOUNT_MAX);
  MsgLine l;
  bool any = false;
  for (int32_t k = 0; k < 3; k++) {
    int32_t v = (int32_t)msg_u16(m, 8 + 2 * k);
    // A zero leaves the stored value as it was instead of clearing it, and is left out of the
    // line.
    if (!v) continue;
    base_stocks[14 + k] = v;
    if (!any) l.add(net_lang(32562));
    l.add(any ? u", " : u" ").add(net_lang(k_names[k])).add(u" ").num(v);
    any = true;
  }
  if (any) l.show();
  if (m[14] >= 1 && m[14] <= 5) ui_notify(net_cat(k_notices[m[14]]));
  if (m[15]) MsgLine().add(net_lang(32622)).num(m[15]).show();
}

static void on_stats_block(const uint8_t* m, int32_t len) {
  // Byte 3 chooses the form and each form has one exact length; any other pairing is ignored, so
  // the fixed offsets below stay inside the message.
  if (m[3] == 0 && len == 88) {
    NetOrderRecord& o = net_order_record;
    o.type = m[4];
    o.state = m[5];
    o.byte6 = m[6];
    o.byte7 = m[7];
    std::memcpy(o.bytes8, m + 8, 16);
    std::memcpy(o.bytes24, m + 24, 32);
    std::memcpy(o.bytes56, m + 56, 14);
    o.value70 = (int32_t)msg_u16(m, 70);
    std::memcpy(o.bytes72, m + 72, 16);
    o.time = game_time;
    o.received = 1;
    // The production order the stocks page and the shipyard read.
    ProductionOrder& p = base_production_order;
    p.state = o.state;
    p.kind = o.type;
    p.duration = clamp_u32(msg_u32(m, 8), 0x7FFFFFFF);
    p.received_at = game_time;
    // The same bytes that were copied raw into bytes24 and bytes56 are read again as numbers:
    // seven 32-bit amounts at 24..51 and seven 16-bit figures at 56..69.
    for (int32_t i = 0; i < 7; i++) p.amounts[i] = clamp_u32(msg_u32(m, 24 + 4 * i), MONEY_MAX);
    for (int32_t i = 0; i < 7; i++) p.per_type[i] = (uint16_t)msg_u16(m, 56 + 2 * i);
    return;
  }
  if (m[3] == 1 && len == 60) {
    int32_t reason = m[4];
    // Keeps the index inside the slot table, whose entry 0 is unused.
    if (reason < 1 || reason > NET_STATS_REASONS) return;
    MsgLine l;
    l.add(net_cat(net_stats_reason_slots[reason]));
    if (reason == 2 || reason == 4 || reason == 7) l.add(u" ").server_text(m + 36, 11);
    if (reason == 1 || reason == 5) {
      int32_t amounts[7];
      for (int32_t k = 0; k < 7; k++) amounts[k] = clamp_u32(msg_u32(m, 8 + 4 * k), MONEY_MAX);
      l.add(u" ");
      // The list is appended where the line now ends, and l.p must take the returned position, or
      // the line would not include it.
      l.p = msg_amounts_text(l.p, l.end(), amounts);
    }
    l.show();
  }
}

static void on_event_code(const uint8_t* m) {
  int32_t code = m[3];
  if (code < NET_EVENT_CODES) ui_notify(net_cat(net_event_code_slots[code]));
  if (code == 56) {
    // snd_delay is shared by all tones, so it is saved, moved for each of the four and put back.
    // The tones start 0, 0.6, 1.2 and 1.8 seconds after the saved delay, at 440, 550, 660 and 770
    // Hz.
    float saved = snd_delay;
    for (int32_t i = 0; i < 4; i++) {
      snd_delay = saved + 0.6f * (float)i;
      snd_tone(440.0f + 110.0f * (float)i, 660.0f + 165.0f * (float)i, 0.5f, 0.25f, WAVEFORM_SINE);
    }
    snd_delay = saved;
  }
  if ((code >= 21 || code == 57) && wui_shop_open) {
    net_shop_reply_time = game_time + 0.4f;
    if (code == 21) net_shop_back_to_list = 1;
  }
}

// Replaces the received rules as a whole, starting at index 0, while on_rules_at adds a run to
// those already received. The count in byte 3 must match the length exactly: 10 values need 44
// bytes. Fewer than 8 values are refused before anything is cleared.
static void on_rules(const uint8_t* m, int32_t len) {
  if (len < 4) return;
  int32_t g = m[3];
  if (g < 8 || len != 4 + 4 * g) return;
  // The server-sent upgrade blocks of the squad are built on the old rules: they come again.
  std::memset(squad_gear_grade_stock, 0, sizeof squad_gear_grade_stock);
  std::memset(squad_module_stock, 0, sizeof squad_module_stock);
  std::memset(squad_perk_stock, 0, sizeof squad_perk_stock);
  std::memset(item_module_entry_levels, 0, sizeof item_module_entry_levels);
  squad_gear_grades_received = squad_modules_received = squad_perks_received = 0;
  data_rules_clear_received();
  // A longer list than the table is accepted, but only the part that fits is stored and marked.
  int32_t count = g < RULES_COUNT ? g : RULES_COUNT;
  data_rules_set(0, m + 4, count);
  data_rules_mark_received(0, count);
}

static void on_rules_at(const uint8_t* m, int32_t len) {
  if (len < 7) return;
  int32_t first = (int32_t)msg_u16(m, 3), t = (int32_t)msg_u16(m, 5);
  // first is checked against the table before the subtraction below, so the room left is at least
  // one value.
  if (first > RULES_COUNT - 1 || len != 7 + 4 * t) return;
  // Values past the end of the table are not taken, nor marked as received.
  int32_t count = t < RULES_COUNT - first ? t : RULES_COUNT - first;
  data_rules_set(first, m + 7, count);
  // True when the run reaches index 1251, since its last index is first + t - 1: first 1250 with 2
  // values covers 1250 and 1251, and 1252 > 1251. The flag is only ever raised here.
  if (first + t > 1251) world_boost_allowed = 1;
  data_rules_mark_received(first, count);
}

static void on_stock_counters(const uint8_t* m) {
  static const int32_t k_names[6] = {24838, 24850, 24864, 24894, 24910, 24920};
  MsgLine l;
  l.add(net_cat(1586));
  bool any = false;
  for (int32_t k = 0; k < 6; k++) {
    int32_t v = (int32_t)msg_u16(m, 3 + 2 * k);
    int32_t rise = v - base_stock_counters[k];
    base_stock_counters[k] = v;
    // The new value is already stored at this point, so a fall or the first message of a
    // connection updates the baseline without a line.
    if (!net_stock_counters_known || rise <= 0) continue;
    l.add(any ? u", " : u" ").add(net_lang(k_names[k])).add(u" +").num(rise);
    any = true;
  }
  if (any) l.show();
  net_stock_counters_known = 1;
}

static void on_unlock_levels(const uint8_t* m) {
  static const int32_t k_names[6] = {0, 24962, 24970, 24978, 24986, 858};
  // Byte 3 is kept twice, as the flags and as entry 0 of the raw bytes. The counts proper start at
  // index 1, which is why the loop below does too.
  base_blueprint_flags = m[3];
  for (int32_t i = 0; i < 6; i++) base_unlock_bytes[i] = m[3 + i];
  for (int32_t t = 1; t <= 5; t++) {
    int32_t v = m[3 + t];
    bool rose = v > base_blueprint_counts[t];
    base_blueprint_counts[t] = v;
    if (!net_unlock_levels_known || !rose) continue;
    MsgLine().add(net_cat(1585)).add(net_lang(k_names[t])).add(net_cat(1584)).show();
    snd_tone(520.0f, 1040.0f, 0.6f, 0.3f, WAVEFORM_SINE);
  }
  net_unlock_levels_known = 1;
}

static void on_crates(const uint8_t* m) {
  int32_t count = m[3] < (int32_t)BASE_CRATES ? m[3] : (int32_t)BASE_CRATES;
  // Must be decided before the new count is stored. The first list of a connection never counts as
  // growth.
  bool grew = net_crates_known && count > base_crate_count;
  std::memcpy(base_crates, m + 4, sizeof base_crates);
  base_crate_count = count;
  net_crates_known = 1;
  if (!grew) return;
  // Takes the last entry as the new crate; if several came at once only that one is announced.
  int32_t b = count - 1;
  // A type number above 25 is shown under the name of type 18, which keeps the name lookup in
  // range.
  int32_t kind = base_crates[b][0] > 25 ? 18 : base_crates[b][0];
  MsgLine().add(net_cat(1360)).add(data_unit_types[kind].name).add(net_lang(33074)).add(base_crate_tier_name(b))
      .add(net_cat(1584)).show();
  snd_tone(600.0f, 1200.0f, 0.6f, 0.3f, WAVEFORM_SINE);
}

static void on_levels(const uint8_t* m, int32_t len) {
  if (len < 14) return;
  int32_t n = m[7];
  // The n level bytes may be followed by two more for the tail, so two lengths are right for each
  // n: with 3 levels, 17 or 19. Without the tail the old tail value stays.
  if (len != 14 + n && len != 16 + n) return;
  net_levels.value3 = (int32_t)msg_u16(m, 3);
  net_levels.value5 = m[5];
  net_levels.value6 = m[6];
  base_supply_cap = net_levels.value3;
  // Bytes 5 and 6 are used in two ways: singly as value5 and value6, and together as one 16-bit
  // cap.
  base_material_cap = (int32_t)msg_u16(m, 5);
  if (len == 16 + n) net_levels.tail = (int32_t)msg_u16(m, n + 14);
  // Only the first three levels are used, for modules 21, 22 and 23, each limited to its module's
  // own maximum. Further levels are accepted and ignored.
  for (int32_t k = 0; k < 3 && k < n; k++) {
    int32_t b = 21 + k;
    int32_t level = m[8 + k];
    int32_t max = world_module_max_level(b);
    world_set_module_level(b, level > max ? max : level);
  }
}

static void on_module_levels(const uint8_t* m) {
  for (int32_t g = 1; g <= 3; g++) squad_gear_grade_stock[g] = m[3 + g];
  // An unknown grade becomes 0, not the highest one: 3 stays 3, but 4 is stored as 0.
  for (int32_t i = 0; i < 7; i++) squad_gear_grades[i] = (uint8_t)(m[7 + i] > 3 ? 0 : m[7 + i]);
  squad_gear_grades_received = 1;
  static const int32_t k_grade_names[4] = {0, 22906, 22926, 842};
  if (m[3]) ui_notify(net_cat(1587));
  else if (m[14] >= 1 && m[14] <= 3) MsgLine().add(net_cat(1588)).add(net_lang(k_grade_names[m[14]])).show();
  // Runs last, so the reset in the base already finds the new grades.
  if (game_state == BASE) battle_reset_for_base();
}

static void on_status_notice(const uint8_t* m) {
  int32_t was_on = world_points_enabled;
  world_points_enabled = 1;
  net_action_points_on = 1;
  NetActionPoints& a = net_action_points;
  a.points = (int32_t)msg_u16(m, 3);
  a.cap = (int32_t)msg_u16(m, 5);
  // A cap of 0 from the server is raised to 1, and both copies of the cap, here and in the world,
  // take the raised value.
  if (a.cap < 1) a.cap = 1;
  a.byte7 = m[7];
  a.byte10 = m[10];
  a.byte11 = m[11];
  a.value12 = (int32_t)msg_u16(m, 12);
  a.byte14 = m[14];
  a.byte15 = m[15];
  a.time = game_time;
  world_action_points = a.points;
  world_action_point_cap = a.cap;
  if (m[8] == 2) ui_notify(net_cat(1568));
  else if (m[8] == 3) MsgLine().add(net_cat(1569)).add(u" ").num(m[9]).show();
  else if (m[8] == 4) ui_notify(net_cat(1570));
  // Only the message that first switches the points on is answered with a status; was_on was read
  // before the switch, so later ones send nothing.
  if (!was_on) net_send_status(0, 0, 0, 0);
}

static void on_level_event(const uint8_t* m) {
  NetLevelEvent& e = net_level_event;
  // Both are read before the new state is stored. Without them the notice below could not tell a
  // change from a repeat, nor from the first event, which is taken silently.
  int32_t was_on = e.on, known = e.received;
  e.byte5 = m[5];
  e.on = m[6] & 1;
  e.bit1 = (m[6] >> 1) & 1;
  e.value7 = (int32_t)msg_u16(m, 7);
  e.byte11 = m[11];
  e.received = 1;
  base_auto_convert = e.on;
  int32_t what = m[9], value = m[10];
  if (what == 1 || what == 2) {
    // The value scaled by building 16's energy row of its level: so much fuel gives so much.
    int32_t row = base_level_rule_index(base_building_level(16));
    // Both rule values are raised to at least 1, so an empty rule cannot divide by zero, and the
    // 64-bit types keep the product from overflowing. A value of 10 with gain 30 and fuel 20 shows
    // 10 * 30 / 20 = 15.
    int64_t fuel = data_rules[row] > 1 ? data_rules[row] : 1, gain = data_rules[row + 1] > 1 ? data_rules[row + 1] : 1;
    MsgLine().add(net_cat(what == 1 ? 1571 : 1572)).num(value).add(net_cat(1573)).num((int32_t)(value * gain / fuel)).show();
  } else if (what >= 3 && what <= 5) {
    ui_notify(net_cat(1574 + what - 3));
  }
  if (!known || was_on == e.on) return;
  if (e.on) {
    ui_notify(net_cat(1577));
    snd_tone(300.0f, 120.0f, 0.5f, 0.3f, WAVEFORM_SAW);
  } else {
    ui_notify(net_cat(1578));
  }
}

// Returns 1 for each type it owns even when the length is wrong: such a message is dropped here
// and not offered on as unknown. The exact lengths are checked in this switch because most
// handlers read fixed offsets without a test; 59, 110 and 114 vary in length and check it
// themselves.
int32_t net_on_profile_message(const uint8_t* m, int32_t len) {
  switch (m[2]) {
    case 26: if (len == NET_BATTLE_REPORT_BYTES) on_battle_report(m); return 1;
    case 30: if (len == 77) on_squad_stats_request(m); return 1;
    case 12: if (len == 30) on_player_event(m); return 1;
    case 24: if (len == NET_WORLD_STATUS_BYTES) on_world_status(m); return 1;
    case 54:
      if (len == NET_TRAINING_LEVELS_BYTES) {
        std::memcpy(net_training_levels, m, NET_TRAINING_LEVELS_BYTES);
        net_training_levels_received = 1;
      }
      return 1;
    case 62: if (len == 5) on_world_flag(m); return 1;
    case 115: if (len == 4) net_value_115 = m[3]; return 1;
    case 139: if (len == 44) on_status_block(m); return 1;
    case 231: if (len == 16) on_counter_notice(m); return 1;
    case 58:
      if (len == 43) {
        // The raw 36 bytes are kept as sent, while the base's copy, read as six rows of six from
        // the same bytes, is limited to the highest module level.
        std::memcpy(net_ship_stats, m + 3, 36);
        net_ship_stats_value = msg_u32(m, 39);
        for (int32_t t = 0; t < 6; t++)
          for (int32_t s = 0; s < AIRSHIP_MODULES; s++)
            base_airship_modules[t][s] = (uint8_t)(m[3 + 6 * t + s] > (int32_t)AIRSHIP_MODULE_MAX ? (int32_t)AIRSHIP_MODULE_MAX : m[3 + 6 * t + s]);
      }
      return 1;
    case 63: if (len == 15) on_stock_counters(m); return 1;
    case 64: if (len == 9) on_unlock_levels(m); return 1;
    case 65:
      if (len == 4) {
        base_workshop_tier = m[3] > 20 ? 20 : m[3];
        net_tier_value_known = 1;
      }
      return 1;
    case 66: if (len == 40) on_crates(m); return 1;
    case 114: on_levels(m, len); return 1;
    case 127: if (len == 15) on_module_levels(m); return 1;
    case 90: if (len == 4) net_digit = m[3] % 10; return 1;
    case 215:
      if (len == 8) {
        net_feature_values[0] = m[3];
        net_feature_values[1] = m[4];
        net_feature_values[2] = (int32_t)msg_u16(m, 5);
        base_server_features = m[3];
      }
      return 1;
    case 100: if (len == 16) on_status_notice(m); return 1;
    case 103: if (len == 12) on_level_event(m); return 1;
    case 55: if (len == 4) on_event_code(m); return 1;
    case 59: on_rules(m, len); return 1;
    case 110: on_rules_at(m, len); return 1;
    default: return 0;
  }
}

// 173: the first group asks it for every message; it takes its own type at any length.
int32_t net_on_stats_block(const uint8_t* m, int32_t len) {
  if (m[2] != 173) return 0;
  // Byte 3 selects the form, so a shorter message is taken but not handled.
  if (len >= 4) on_stats_block(m, len);
  return 1;
}

// Byte 5 packs four fields: bit 0, bit 1, the mode in bits 2..4 and the film switch in bit 5. 0x2D
// gives bit0 1, bit1 0, mode 3 and films 1. A message of the wrong length is still claimed, and
// changes nothing.
int32_t net_on_server_flags(const uint8_t* m, int32_t len) {
  if (len != 15) return 1;
  NetServerFlags& f = net_flags;
  f.story = (int32_t)msg_u16(m, 3);
  f.bit0 = m[5] & 1;
  f.bit1 = (m[5] >> 1) & 1;
  f.mode = (m[5] >> 2) & 7;
  f.films = (m[5] >> 5) & 1;
  f.byte6 = m[6] > 4 ? 0 : m[6];
  f.value7 = msg_u32(m, 7);
  f.value11 = msg_u32(m, 11);
  net_server_flags = m[5];
  // The story value and the films' switch start the story films.
  film_story_value = f.story;
  film_no_films = f.films;
  return 1;
}

// To be called for each new connection, before its messages are handled: it puts the mode and
// byte6 back to their starting values and makes the first counters, levels and crates a silent
// baseline again. The stored figures themselves are kept.
void net_server_flags_on_connect() {
  net_flags.mode = NET_SERVER_MODE_AFTER_CONNECT;
  net_flags.byte6 = -1;
  net_stock_counters_known = net_unlock_levels_known = net_crates_known = net_tier_value_known = 0;
  net_item_counts_received = net_stock_changed = 0;
}

// ---- what the squad screens read ----

// No message of the protocol carries the special-contract switch or the level-4 goal's choice
// value: they keep the values a new online session starts with.
int32_t net_special_contracts = 0;
int32_t net_goal_choice = 0;

// Appends the nonzero amounts at dst, separated by commas, and returns the new end, so that calls
// can be chained. amounts must hold seven values in the order of the names; if all are 0, nothing
// is written and dst comes back unchanged.
char16_t* msg_amounts_text(char16_t* dst, char16_t* end, const int32_t* amounts) {
  static const int32_t k_names[7] = {1169, 1170, 2194, 1171, 1172, 1391, 2220};
  bool first = true;
  for (int32_t i = 0; i < 7; i++) {
    if (amounts[i] == 0) continue;
    if (!first) dst = wstr_copy_bounded(dst, end, u", ");
    first = false;
    // The kind's name is the unit after the amount, its blank included, in the count's form:
    // "5 fuel", "1 part".
    dst = fmt_int_bounded(dst, end, amounts[i]);
    dst = wstr_copy_bounded(dst, end, catalog_count_unit(k_names[i], amounts[i]));
  }
  return dst;
}
