// World events: computed per 6 x 6-cell block and 30-minute epoch from the world hash, listed
// every frame within 8 cells of the airship, remembered by id once finished; their levels and
// rewards; and the event report queued for the server.
#include "world/events.h"

#include "app/app_main.h"
#include "app/clock.h"
#include "app/update.h"
#include "battle/loot.h"
#include "battle/result.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/encounters.h"
#include "net/outgoing.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/server_tables.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cell_model.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"

#include <cstring>

// Rebuilds the list of nearby events from scratch on every update, drawing cell, id and kind from
// the world hash, so the same block and epoch give the same draw. The level, money, reward and
// text functions then derive their figures from a listed event on demand: the server's site bonus
// feeds the level, and the level feeds xp, money and point cost. Server tables and the profile's
// finished ids decide which drawn events are hidden. The report half packs the battle counters
// into a record first and clears them afterwards, an order the two report functions depend on.
WorldEvent world_events[WORLD_EVENTS_MAX];
int32_t world_event_count = 0;
WorldEvent world_engage_target;

// Ring of ids already announced. The count doubles as write position: below 32 it is the number of
// entries, and once full it cycles through 32..63, so count % 32 is the next slot and min(count,
// 32) the entries in use.
static uint32_t s_announced[WORLD_EVENT_ANNOUNCED];
static int32_t s_announced_count;

// clang-format off
const int16_t world_event_rewards[6][WORLD_EVENT_KINDS] = {
    {70, 25, 20, 20, 20, 0, 30, 40, 35, 30, 60},  // money base
    {0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 5},
    {0, 0, 7, 0, 0, 6, 0, 3, 0, 0, 0},
    {0, 0, 0, 30, 0, 0, 0, 0, 18, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
};
// clang-format on

static const char16_t* events_cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }
// Cell coordinates may wrap at the ends of the int32 axis; going through unsigned avoids the
// undefined behaviour of signed overflow.
static int32_t wrap_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static int32_t wrap_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
// The wrapped difference makes cells on both sides of the axis end neighbours, and the squares
// need 64 bits. Callers compare with 64, which is 8 cells squared.
static int64_t dist2_to_ship(int32_t x, int32_t y) {
  int64_t dx = wrap_sub(x, ship_cell_x), dy = wrap_sub(y, ship_cell_y);
  return dx * dx + dy * dy;
}

// ---- the events ----------------------------------------------------------------------------------

bool world_event_in_block(int32_t bx, int32_t by, WorldEvent* out) {
  // The block's own phase of 0..1799 seconds keeps neighbouring blocks from changing their events
  // at the same moment.
  int64_t t = app_time_now() + app_clock_offset + (int64_t)(hash_cell((uint32_t)bx, (uint32_t)by, 20) % 1800u);
  // Rounds down for negative times too: t = -1 gives (-1 - 1799) / 1800 = -1, where plain division
  // would give 0 and stretch epoch 0 over both sides of zero.
  int64_t epoch = t >= 0 ? t / WORLD_EVENT_EPOCH : (t - (WORLD_EVENT_EPOCH - 1)) / WORLD_EVENT_EPOCH;
  uint32_t e = (uint32_t)epoch;
  // A block holds an event in about 45 of 100 epochs. The offsets 100, 200 and 300 give the
  // presence, place and id draws different hash inputs.
  if (hash_cell((uint32_t)bx, (uint32_t)by, e + 100u) % 100u >= 45u) return false;
  // Runs from 1800 at the epoch's first second down to 1 at its last.
  int32_t left = WORLD_EVENT_EPOCH - (int32_t)(t - epoch * WORLD_EVENT_EPOCH);
  // Up to eight candidate cells are tried, and the first empty dry one settles the outcome.
  for (int32_t i = 0; i < 8; i++) {
    uint32_t f = hash_cell((uint32_t)bx * 8u + (uint32_t)i, (uint32_t)by, e + 200u);
    // The remainders place the cell at offset 0..5 in the block. Unsigned products wrap correctly
    // for negative blocks: bx = -1 with f % 6 = 2 gives x = -6 + 2 = -4.
    int32_t x = (int32_t)((uint32_t)bx * 6u + f % 6u), y = (int32_t)((uint32_t)by * 6u + (f / 64u) % 6u);
    if (world_cell_class(x, y) != CELL_EMPTY || world_cell_is_water(x, y)) continue;
    // An occupied candidate ends the search with no event instead of moving on to the next try.
    if (world_object_index_at(x, y) >= 0 || world_has_base_at(x, y)) return false;
    out->x = x;
    out->y = y;
    // Setting bit 0 makes the id odd, so it can't be 0.
    out->id = hash_cell((uint32_t)x, (uint32_t)y, e + 300u) | 1u;
    int32_t kind = (int32_t)((f >> 12) % 11u);
    // Kind 10 needs a danger of at least 4; in milder cells its share of the draws goes to kind 4.
    if (kind == 10 && world_cell_danger(x, y) < 4) kind = 4;
    out->kind = kind;
    out->seconds_left = left;
    return true;
  }
  return false;
}

static bool announced(uint32_t id) {
  int32_t n = math_imin(s_announced_count, WORLD_EVENT_ANNOUNCED);
  for (int32_t i = 0; i < n; i++)
    if (s_announced[i] == id) return true;
  return false;
}

// The finished ids in the profile are left alone, so those events stay hidden, while unfinished
// ones nearby can be announced again.
void world_events_clear() {
  world_event_count = 0;
  std::memset(s_announced, 0, sizeof s_announced);
  s_announced_count = 0;
  world_engage_target = WorldEvent{};
  net_engaged_event = NetEngagedEvent{};
  world_event_state_count = 0;
  server_site_state_count = 0;
  server_site_states_updated = 0;
}

void world_events_update() {
  world_event_count = 0;
  // The blocks touching the 17-cell span around the ship. At ship cell 0 the span -8..8 gives
  // blocks -2..1, four per axis; at cell 3 the span -5..11 gives -1..1, three.
  int64_t y0 = math_floor_div(wrap_sub(ship_cell_y, 8), WORLD_EVENT_BLOCK);
  int64_t y1 = math_floor_div(wrap_add(ship_cell_y, 8), WORLD_EVENT_BLOCK);
  int64_t x0 = math_floor_div(wrap_sub(ship_cell_x, 8), WORLD_EVENT_BLOCK);
  int64_t x1 = math_floor_div(wrap_add(ship_cell_x, 8), WORLD_EVENT_BLOCK);
  // Across the end of the cell axis the block range wraps: walk it by count, not by bound.
  int32_t ny = (int32_t)((uint32_t)(y1 - y0) & 0xFFu) + 1, nx = (int32_t)((uint32_t)(x1 - x0) & 0xFFu) + 1;
  for (int32_t j = 0; j < ny && world_event_count < WORLD_EVENTS_MAX; j++) {
    for (int32_t i = 0; i < nx && world_event_count < WORLD_EVENTS_MAX; i++) {
      WorldEvent e;
      if (!world_event_in_block((int32_t)(x0 + i), (int32_t)(y0 + j), &e)) continue;
      // The block range is a square reaching past the radius, so the true distance is tested here.
      if (dist2_to_ship(e.x, e.y) > 64 || world_event_done(e.id)) continue;
      // Online, any nonzero state from the server hides the event.
      if (online_mode && world_event_state_byte(&e, 0) != 0) continue;
      world_events[world_event_count++] = e;
    }
  }
  LevelGoal goal;
  profile_goal_for_level(&goal);
  // A type 14 goal keeps an event of kind 4 at its home cell until the goal's target is reached.
  // Its time is set to 1799 again on each update, so it doesn't count down.
  if (goal.type == 14 && world_goal_progress(&goal) < goal.target && world_event_count < WORLD_EVENTS_MAX) {
    int32_t hx, hy;
    world_goal_home_cell(&hx, &hy);
    if (dist2_to_ship(hx, hy) <= 64)
      world_events[world_event_count++] = WorldEvent{hx, hy, (uint32_t)profile_level_id(), 4, 1799};
  }
  const NetEngagedEvent& g = net_engaged_event;
  int32_t left = world_engaged_event_seconds_left();
  // The server's engaged event is listed as kind 10, whatever the hash would draw for that cell,
  // and carries the server's remaining time.
  if (g.state == 1 && !(g.byte4 & 1) && left > 0 && world_event_count < WORLD_EVENTS_MAX &&
      !world_event_done(g.id) && dist2_to_ship(g.x, g.y) <= 64)
    world_events[world_event_count++] = WorldEvent{g.x, g.y, g.id, 10, left};
  for (int32_t i = 0; i < world_event_count; i++) {
    const WorldEvent* e = &world_events[i];
    if (world_is_engaged_event(e) || announced(e->id)) continue;
    // The id is recorded before the notice check, so an event that appears while another notice is
    // showing counts as announced and stays silent.
    s_announced[s_announced_count % WORLD_EVENT_ANNOUNCED] = e->id;
    s_announced_count = s_announced_count < WORLD_EVENT_ANNOUNCED ? s_announced_count + 1
                                                                    : WORLD_EVENT_ANNOUNCED + (s_announced_count + 1) % WORLD_EVENT_ANNOUNCED;
    if (ui_notice_time <= 0.0f) {
      char16_t line[UI_NOTICE_MAX + 1];
      char16_t* p = wstr_copy_bounded(line, line + UI_NOTICE_MAX + 1, events_cat(1011));
      wstr_copy_bounded(p, line + UI_NOTICE_MAX + 1, world_event_title(e));
      ui_notify(line);
      snd_tone(620.0f, 930.0f, 0.25f, 0.2f, 0);
    }
  }
}

// The pointer leads into world_events, which the next update overwrites; copy the event to keep it
// longer.
const WorldEvent* world_event_at(int32_t x, int32_t y) {
  for (int32_t i = 0; i < world_event_count && i < WORLD_EVENTS_MAX; i++)
    if (world_events[i].x == x && world_events[i].y == y) return &world_events[i];
  return nullptr;
}

int32_t world_event_on_cell(int32_t x, int32_t y) { return world_event_at(x, y) != nullptr; }

const char16_t* world_event_title(const WorldEvent* e) { return contract_title(e->id, e->kind); }

// ---- levels and rewards ------------------------------------------------------------------------

// The contract of a special event: its kind D and percent P; false for an ordinary event.
static bool special(const WorldEvent* e, int32_t* d, int32_t* p) {
  // On false, d and p stay unwritten, so callers may read them only after true.
  if (!contract_is_special(e->id, e->kind)) return false;
  int32_t c[CONTRACT_WORDS];
  // Generated anew from the id on each call, so nothing needs storing. Clamping the kind to 0..4
  // keeps the callers' index 2914 + 5 * d within five rows of five words.
  contract_generate(c, e->id);
  *d = math_imax(0, math_imin(4, c[CONTRACT_KIND]));
  *p = c[CONTRACT_REWARD];
  return true;
}

// Folds any kind into 0..10 for table lookups, negatives included: -1 % 11 is -1, plus 11 is 10.
static int32_t kind_of(const WorldEvent* e) { return ((e->kind % WORLD_EVENT_KINDS) + WORLD_EVENT_KINDS) % WORLD_EVENT_KINDS; }

// Caps at 40 but sets no floor; world_event_level applies the minimum of 1 after adding the bonus.
int32_t world_event_base_level(const WorldEvent* e) {
  int64_t l = (int64_t)world_cell_danger(e->x, e->y) + (e->kind == 10 ? data_rules[191] : data_rules[190]);
  return (int32_t)(l > 40 ? 40 : l);
}

int32_t world_event_level(const WorldEvent* e) {
  int32_t bonus = 0;
  int32_t i = world_site_index(e);
  // The state byte is read as signed, so 0xFE is a bonus of -2 and lowers a base level of 12 to
  // 10.
  if (i >= 0) bonus = (int8_t)server_site_states[i].state;
  return math_imax(1, math_imin(40, world_event_base_level(e) + bonus));
}

int32_t world_event_point_cost(const WorldEvent* e) {
  // The lower bound of 1 guards the division against a zero rule. The per-kind surcharge comes
  // from rules 217..227.
  return world_event_level(e) / math_imax(1, data_rules[216]) + data_rules[217 + kind_of(e)];
}

int32_t world_event_xp(const WorldEvent* e) {
  int32_t xp = 30 + 6 * world_event_level(e);
  int32_t d, p;
  // The percentage scales the whole sum, rounding down: level 10 gives 90, and at 150 percent 135.
  if (special(e, &d, &p)) xp = (int32_t)((int64_t)xp * p / 100);
  return xp;
}

int32_t world_event_money(const WorldEvent* e) {
  int32_t d, p;
  int32_t level = world_event_level(e);
  if (special(e, &d, &p)) {
    int64_t b = data_rules[2914 + 5 * d];
    // A zero base means no money at all, whatever the level. With b = 40, level 10 and p = 150 the
    // result is 150 * 90 / 100 = 135.
    return b != 0 ? (int32_t)((int64_t)p * (b + 5 * level) / 100) : 0;
  }
  int32_t base = world_event_rewards[0][kind_of(e)];
  // Kind 0 at level 10 pays 50 + 70 = 120, while kind 5, with base 0, pays nothing.
  return base != 0 ? level * 5 + base : 0;
}

int32_t world_event_reward(const WorldEvent* e, int32_t k) {
  if (k < 1 || k > 5) return 0;
  int32_t d, p;
  // Special events have rewards 1..3 only; word 4 of the row belongs to world_event_extra_reward.
  if (special(e, &d, &p)) return k > 3 ? 0 : (int32_t)((int64_t)p * data_rules[2914 + 5 * d + k] / 100);
  return world_event_rewards[k][kind_of(e)];
}

int32_t world_event_extra_reward(const WorldEvent* e) {
  int32_t d, p;
  if (special(e, &d, &p)) return (int32_t)((int64_t)data_rules[2914 + 5 * d + 4] * p / 100);
  return e->kind == 3 || e->kind == 6 ? 2 : 0;
}

char16_t* world_event_reward_text(char16_t* out, char16_t* end, const WorldEvent* e) {
  bool first = true;
  for (int32_t k = 0; k <= 5; k++) {
    // Reward 5 is shown at twenty times its table value, so a 1 reads as 20.
    int32_t amount = k == 0 ? world_event_money(e) : k == 5 ? world_event_reward(e, 5) * 20 : world_event_reward(e, k);
    // Zero amounts drop out with their label, and the first flag keeps commas strictly between the
    // printed entries.
    if (amount == 0) continue;
    if (!first) out = wstr_copy_bounded(out, end, u", ");
    first = false;
    out = wstr_copy_bounded(out, end, events_cat(1012 + k));
    out = wstr_copy_bounded(out, end, u"+");
    out = fmt_int_bounded(out, end, amount);
  }
  out = wstr_copy_bounded(out, end, events_cat(1018));
  out = fmt_int_bounded(out, end, world_event_xp(e));
  int32_t extra = world_event_extra_reward(e);
  if (extra != 0) {
    out = wstr_copy_bounded(out, end, events_cat(1019));
    out = fmt_int_bounded(out, end, extra);
  }
  return out;
}

// ---- engagement and finished events ---------------------------------------------------------------

void world_engage_event(const WorldEvent* e) {
  world_substate = 6;
  ship_dest_set = 0;
  // Copied by value because e may point into world_events, which is rebuilt on the next update.
  world_engage_target = *e;
  world_target_x = e->x;
  world_target_y = e->y;
}

bool world_is_engaged_event(const WorldEvent* e) {
  const NetEngagedEvent& g = net_engaged_event;
  // Id and cell must both match; kind and remaining time are not compared.
  return g.state == 1 && g.id == e->id && g.x == e->x && g.y == e->y;
}

int32_t world_engaged_event_seconds_left() {
  float left = net_engaged_event.end_time - game_time;
  // Fractions are dropped, so with 0.9 seconds left this returns 0 and the event leaves the list.
  return left > 0.0f ? (int32_t)left : 0;
}

int32_t world_engaged_event(uint32_t* id) {
  // id is written only when 1 is returned.
  if (net_engaged_event.state != 1) return 0;
  *id = net_engaged_event.id;
  return 1;
}

const char16_t* world_engaged_event_title() { return net_engaged_event.name; }

int32_t world_event_state_byte(const WorldEvent* e, int32_t second) {
  // The count is clamped to the table size so that the scan can't run outside the array.
  int32_t n = math_imin(math_imax(0, world_event_state_count), WORLD_EVENT_STATES_MAX);
  for (int32_t i = 0; i < n; i++) {
    const WorldEventState& s = world_event_states[i];
    if (s.id == e->id && s.x == e->x && s.y == e->y) return second ? s.state_flagged : s.state;
  }
  // An event the server hasn't listed has state 0, but its second byte falls back to the server's
  // default flag.
  return second ? world_event_default_flag : 0;
}

int32_t world_site_index(const WorldEvent* e) {
  int32_t n = math_imin(math_imax(0, server_site_state_count), SERVER_SITE_STATES_MAX);
  for (int32_t i = 0; i < n; i++) {
    const ServerSiteState& b = server_site_states[i];
    // The entry's kind field is matched against the event's id, not its kind.
    if (b.kind == e->id && b.x == e->x && b.y == e->y) return i;
  }
  return -1;
}

bool world_event_done(uint32_t id) {
  const int32_t* profile = profile_get();
  for (int32_t i = 0; i < WORLD_EVENT_DONE; i++)
    if ((uint32_t)profile[i] == id) return true;
  return false;
}

void world_push_done_event(uint32_t id) {
  int32_t* profile = profile_get();
  // Moves from the end so that no entry is overwritten before it is copied; the oldest id drops
  // out and the newest sits in word 0.
  for (int32_t i = WORLD_EVENT_DONE - 1; i > 0; i--) profile[i] = profile[i - 1];
  profile[0] = (int32_t)id;
}

int32_t world_site_type(const WorldEvent* e) {
  static const int32_t k_types[4] = {5, 6, 0, 7};
  // Bit 7 of the id picks between a style drawn from bits 9 and 10 and the cell's own look. Id
  // 0x481 has bit 7 set and index 2, giving type 0.
  if (e->id & 0x80u) return k_types[(e->id >> 9) % 4u];
  return world_cell_visual_type(e->x, e->y);
}

// ---- the event report ---------------------------------------------------------------------------

static void put_u16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
static void put_u32(uint8_t* p, uint32_t v) {
  for (int32_t k = 0; k < 4; k++) p[k] = (uint8_t)(v >> (8 * k));
}

// The battle's own figures (result byte, loot, kill counters) go with the reports of battles:
// types below 8, 11 (an engagement's retry) and 15.
static bool battle_type(int32_t type) { return type < 8 || type == 11 || type == 15; }
// The battle token goes with the reports of the kinds the server allowed: 1, 2, 4, 6, 12, 15
// and 17 (a rescue).
static bool token_type(int32_t type) {
  return type == 1 || type == 2 || type == 4 || type == 6 || type == 12 || type == 15 || type == 17;
}

void world_report_record(uint8_t out[44], int32_t type, int32_t value, int32_t count, int32_t x, int32_t y,
                         int32_t extra) {
  // Fields skipped below stay zero: the kill bytes of reports that aren't battles and the token
  // when none is held.
  std::memset(out, 0, 44);
  put_u16(out, 44);
  out[2] = MSG_PENDING_RECORD;
  out[3] = (uint8_t)type;
  out[4] = (uint8_t)value;
  // Clamped, whereas the value above keeps just its low byte.
  out[5] = (uint8_t)(count < 0 ? 0 : count > 255 ? 255 : count);
  put_u32(out + 6, (uint32_t)x);
  put_u32(out + 10, (uint32_t)y);
  put_u32(out + 14, (uint32_t)extra);
  int32_t losses = base_losses_total < 0 ? 0 : base_losses_total > 65000 ? 65000 : base_losses_total;
  put_u16(out + 18, (uint32_t)losses);
  out[20] = (uint8_t)math_imin(255, math_imax(0, base_kills_total));
  out[21] = (uint8_t)battle_report_result;
  // Loot: the items found in the battle, in the order they were picked up, then 255.
  int32_t found = battle_type(type) ? math_imax(0, math_imin(BATTLE_FOUND_MAX, battle_found_count)) : 0;
  // Reports outside battle_type have found = 0, so all ten bytes become 255.
  for (int32_t i = 0; i < 10; i++) out[22 + i] = i < found ? (uint8_t)battle_found_items[i] : 255;
  if (battle_type(type)) {
    for (int32_t i = 0; i < 7; i++) out[32 + i] = (uint8_t)math_imax(0, math_imin(255, battle_kills_gained[i]));
  }
  int32_t s = 0;
  // Type 15 counts as a battle above but leaves this count at zero.
  if (type < 8 || type == 11) {
    for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) {
      const Unit& u = squad_roster[i];
      // Both item slots are checked, so one unit can add 2.
      for (int32_t item : {u.weapon, u.item2}) {
        if (item == 7 || item == 8 || item == 9 || item == 26 || item == 37 || item == 38) s++;
      }
    }
  }
  // Two counts share the byte, each capped at 15 to fit four bits: s = 3 with a squad of 5 gives
  // 0x35.
  out[39] = (uint8_t)(math_imin(15, s) << 4 | math_imin(15, math_imax(0, squad_count)));
  const NetEncounterReply& r = net_encounter_reply;
  if (token_type(type) && r.token_held) put_u32(out + 40, r.value20);
}

void world_report_event(int32_t type, int32_t value, int32_t count, int32_t x, int32_t y, int32_t extra) {
  if (!online_mode) return;
  NetEncounterReply& r = net_encounter_reply;
  // 1. The server's move awaits this report: its token goes back at once.
  if (r.session_held) {
    uint8_t m[20];
    net_send(m, msg_world_event_report(m, r.session, r.value20, r.byte5));
    // Cleared so that the same session token isn't sent again with the next report.
    r.session_held = 0;
  }
  // 2. The record itself, queued until the server acknowledges it.
  uint8_t record[NET_PENDING_BYTES];
  // Must run before the resets below, since it reads the kill counters, result byte, loot and held
  // token that they clear.
  world_report_record(record, type, value, count, x, y, extra);
  net_pending_add(record);
  if (battle_type(type)) {
    for (int32_t i = 0; i < 7; i++) battle_kills_gained[i] = 0;
  }
  // 3. A battle token written holds every report back until the server has had the time the
  // reply asked for: the won battle's seconds and tenths of a second for each kill.
  if (token_type(type) && r.token_held) {
    r.token_held = 0;
    // With value 1, byte5 = 3, count 4 and byte6 = 5 the hold ends at tick + 3000 + 2000 + 400.
    // The count is capped at 24, and a zero value drops the seconds from byte5.
    uint32_t hold = (value ? (uint32_t)r.byte5 * 1000u : 0u) + r.tick +
                    (uint32_t)math_imin(24, math_imax(0, count)) * (uint32_t)r.byte6 * 100u + 400u;
    if (hold == 0) hold = 1;  // 0 means no hold
    // The signed difference orders times correctly across the 32-bit wrap, and an existing hold is
    // only ever extended.
    if (net_hold_until == 0 || (int32_t)(hold - net_hold_until) > 0) net_hold_until = hold;
  }
  // 4. The battle's result byte and its loot are told once.
  if (battle_type(type)) {
    battle_report_result = 0;
    battle_found_count = 0;
  }
}
