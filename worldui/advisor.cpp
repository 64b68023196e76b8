// The adviser: twice a second, in the world, it walks a fixed list of checks and has the radio
// operator say the first thing worth saying. A check whose message the radio refuses (too soon
// after the last one, muted, no catalogue) lets the next check of the same tick try. Things
// reported once (points of interest, sites, events, the home cell) are kept in a ring of keys so
// that they are not repeated while the ring still holds them.
#include "worldui/advisor.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/recovery_code.h"
#include "net/server_lists.h"
#include "net/social.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "squad/base.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/goals.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/world_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

// Each tick empties voice_radio_detail; a check appends its words there and hands them to say(),
// which offers them to the radio. The order of the checks in wui_advisor_tick is their priority,
// and a check that returns true ends the tick. What was said is recorded in advisor after the
// radio accepts it, as keys, levels, counts and times, so a refused report comes up again on a
// later tick. The tutorial and the task report do not use say(): they fill the radio's fields
// themselves and so test first whether it can speak.
AdvisorState advisor;

static const float TICK_SECONDS = 0.5f;
// Far enough in the past that the default repeat of 900 seconds has already run out at game time
// 0; a start value of 0 would hold the first report back.
static const float NEVER = -1.0e9f;
enum { SEP = 35958 };  // the separator between parts of a message (byte position)

// Radio events of the shortages by level 1..4, and their repeat intervals.
static const int32_t k_shortage_events[3][4] = {{5, 16, 17, 6}, {23, 24, 25, 26}, {27, 28, 29, 30}};
// Level 4 repeats more slowly than level 3. A rise in level is said without waiting for these.
static const float k_shortage_repeat[4] = {300.0f, 150.0f, 60.0f, 90.0f};

// After the memset, the fields for which 0 is a real count, level or step get -1, which means
// nothing said yet. Distance 99 is beyond the range of a report, so a player's airship first seen
// close by counts as having come nearer.
void wui_advisor_reset() {
  std::memset(&advisor, 0, sizeof advisor);
  wui_radio_panel_reset();
  advisor.last_wounded = -1;
  advisor.last_goal = -1;
  advisor.last_goal_done_level = -1;
  advisor.tutorial_step = -1;
  advisor.tutorial_time = NEVER;
  advisor.npc_report_time = NEVER;
  for (AdvisorPlayerShip& p : advisor.players) p.distance = 99, p.report_time = -999.0f;
  for (AdvisorNpcShip& n : advisor.npcs) n.report_time = NEVER;
}

namespace {
// Its constructor runs the reset at start-up; with plain zeros, tutorial step 0 would look as if
// it had been said.
struct AdvisorInit {
  AdvisorInit() { wui_advisor_reset(); }
} advisor_init;
}  // namespace

bool wui_advisor_reported(uint32_t key) {
  for (int32_t i = 0; i < advisor.key_count; i++)
    if (advisor.keys[i] == key) return true;
  return false;
}

// Once the ring is full the oldest key is overwritten, and that thing may be said again. Callers
// test the key first and store it after the radio has accepted the message, so a refusal does not
// use it up.
void wui_advisor_remember(uint32_t key) {
  advisor.keys[advisor.key_next] = key;
  advisor.key_next = (advisor.key_next + 1) % ADVISOR_KEYS;
  if (advisor.key_count < ADVISOR_KEYS) advisor.key_count++;
}

// ---- the detail line, bounded by its buffer ----

static char16_t* detail_end() { return voice_radio_detail + VOICE_RADIO_DETAIL_UNITS; }
// Looks for the terminator on each call, so the add functions append in the order they are called.
// In a full buffer it stops at the last unit and later words are lost.
static char16_t* detail_at() {
  char16_t* p = voice_radio_detail;
  while (*p && p < detail_end() - 1) p++;
  return p;
}
static void add(const char16_t* t) { wstr_copy_bounded(detail_at(), detail_end(), t); }
static void add_num(int32_t v) { fmt_int_bounded(detail_at(), detail_end(), v); }
static void add_sep() { add(lang(SEP)); }
static void add_direction(int32_t x, int32_t y) {
  char16_t d[2 * CATALOG_SLOT_UNITS + 32];
  d[0] = 0;
  wui_direction_text(d, axis_delta(x, ship_cell_x), axis_delta(y, ship_cell_y));
  add(d);
}
static void add_duration(int32_t seconds) {
  char16_t d[3 * CATALOG_SLOT_UNITS + 40];
  fmt_duration(d, seconds < 0 ? 0 : seconds);
  add(d);
}
static void clear_detail() { voice_radio_detail[0] = 0; }

// Says the detail with a radio event; a refusal clears the detail for the next check.
static bool say(int32_t event, int32_t force, bool with_cell, int32_t x, int32_t y) {
  if (voice_radio_message(event, force, with_cell ? x : 0, with_cell ? y : 0, with_cell ? 1 : 0)) return true;
  clear_detail();
  return false;
}

// The larger of the two axis distances: a cell 3 across and 1 down is 3 away, and a diagonal
// neighbour is 1 away.
static int32_t cheb(int32_t x, int32_t y) {
  int32_t dx = math_iabs(axis_delta(x, ship_cell_x)), dy = math_iabs(axis_delta(y, ship_cell_y));
  return dx > dy ? dx : dy;
}
// A circle, where cheb measures squares: with a radius of 5, (3, 4) is in sight since 25 <= 25,
// and (4, 4) with 32 is not. The squares are taken in 64 bits so that far cells do not overflow.
static bool in_sight(int32_t x, int32_t y) {
  int64_t dx = axis_delta(x, ship_cell_x), dy = axis_delta(y, ship_cell_y);
  int64_t r = world_sight_radius;
  return dx * dx + dy * dy <= r * r;
}
static int32_t player_level() { return profile_words[PROFILE_LEVEL]; }
static bool radio_can_speak() { return catalog_ready && !snd_mute && !film_running; }
static bool uncleared_site(int32_t x, int32_t y) {
  return world_cell_class(x, y) == 2 && world_site_exists(x, y) && !world_cell_cleared(x, y);
}
// Another player's building: a class-3 cell of the kind whose owner is someone (an owner id of
// 0 is nobody, never the player).
static bool foreign_building(int32_t x, int32_t y, int32_t kind) {
  if (world_cell_class(x, y) != 3 || world_building_kind(x, y) != kind) return false;
  uint32_t owner = world_cell_owner(x, y);
  return owner != 0 && !world_is_own_id(owner);
}

// ---- 1. the tutorial ----

// True when the tutorial holds the tick.
static bool tutorial_step() {
  int32_t s = net_flags.byte6;
  if (!online_mode || s < 0 || s >= 6) return false;
  if (!radio_can_speak() || world_substate != 0) return true;
  // While the code dialog is up the step counts as unsaid: it is shown again whenever the radio
  // has been quiet for 12 seconds, and the action below is not sent.
  if (acct_code_dialog) advisor.tutorial_step = -1;
  float now = game_time;
  if (s == advisor.tutorial_step) {
    // After 16 seconds on show the step's number goes to the server, and again every 16 seconds
    // while byte6 stays the same. Nothing here advances the step.
    if (now - advisor.tutorial_time >= 16.0f) {
      net_send_action(23, s, 0);
      advisor.tutorial_time = now;
    }
    return true;
  }
  if (now - voice_radio_last_time < 12.0f) return true;
  wstr_copy_bounded(voice_radio_speaker, voice_radio_speaker + VOICE_RADIO_SPEAKER_UNITS, cat(2232));
  wui_radio_show_text(cat(2226 + s));
  voice_radio_last_time = now;
  voice_radio_last_event = 12;
  voice_radio_values[0] = voice_radio_values[1] = voice_radio_values[2] = 0;
  voice_radio_reveal = 0;
  voice_radio_next_time = now + 16.0f;
  snd_radio_beep();
  advisor.tutorial_step = s;
  advisor.tutorial_time = now;
  return true;
}

// ---- 2. new server tasks ----

static bool task_report() {
  NetTaskPanel& t = net_task_panel;
  if (!t.flag || t.count <= 0 || wui_events_summary_open || world_substate != 0 || game_state != WORLD) return false;
  if (!radio_can_speak() || game_time - voice_radio_last_time < 6.0f) return false;
  // Cleared after the tests above, so tasks that arrive while a dialog is open or the radio is
  // busy are reported later.
  t.flag = 0;
  char16_t* end = voice_radio_speaker + VOICE_RADIO_SPEAKER_UNITS;
  char16_t* p = wstr_copy_bounded(voice_radio_speaker, end, cat(1504));
  int32_t op = squad_find_marked();
  if (op >= 0 && op < SQUAD_ROSTER_MAX && squad_roster[op].name) {
    p = wstr_copy_bounded(p, end, cat(1505));
    wstr_copy_bounded(p, end, squad_roster[op].name);
  } else {
    wstr_copy_bounded(p, end, cat(1506));
  }
  wui_radio_show_text(cat(2278));
  char16_t* q = voice_radio_line2;
  char16_t* q_end = voice_radio_line2 + VOICE_RADIO_LINE2_UNITS;
  *q = 0;
  int32_t n = math_imin(t.count, TASKS_MAX);
  for (int32_t i = 0; i < n; i++) {
    if (i) q = wstr_copy_bounded(q, q_end, lang(SEP));
    q = wui_task_text(q, q_end, i, 0);
  }
  float now = game_time;
  voice_radio_last_time = now;
  voice_radio_last_event = 12;
  // Also restarts the 180 seconds that the idle remark at the end of the tick waits for.
  voice_radio_event_time[12] = now;
  voice_radio_values[0] = voice_radio_values[1] = voice_radio_values[2] = 0;
  voice_radio_reveal = 0;
  voice_radio_next_time = now + 30.0f;
  snd_radio_beep();
  return true;
}

// ---- 3. points of interest ----

// 1: said, the tick ends; 0: go on.
static int32_t point_of_interest() {
  int32_t n = math_imin(world_poi_count, WORLD_POIS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* p = world_pois[i];
    int32_t x = (int32_t)data_read_u32(p), y = (int32_t)data_read_u32(p + 4);
    if (!p[10] || (p[11] & 2)) continue;
    int32_t d = cheb(x, y);
    if (d > 3) continue;
    // The constant keeps keys of different kinds apart in the shared ring, so one cell can be
    // reported both as a point of interest and as a site. Cell (10, 20) gives 79190 + 20 = 0x1356A
    // and the key 0xFA01356A.
    uint32_t key = ((uint32_t)x * 7919u + (uint32_t)y) ^ 0xFA000000u;
    if (wui_advisor_reported(key)) continue;
    add(cat(2444));
    add_num(d);
    add(cat(2445));
    if (!say(15, 1, true, x, y)) return 0;
    wui_advisor_remember(key);
    return player_level() >= 12 ? 1 : 0;
  }
  return 0;
}

// ---- 6. the server's alerts ----

static void remove_alert(int32_t i) {
  if (i < 0 || i >= radio_alert_count) return;
  for (int32_t k = i; k + 1 < radio_alert_count; k++) radio_alerts[k] = radio_alerts[k + 1];
  radio_alert_count--;
}

static const char16_t* row_name(const RadioAlert& e) { return cat(857 + (e.byte & 3)); }

// A lower-case Cyrillic first letter becomes upper case.
static void capitalise_detail() {
  char16_t& c = voice_radio_detail[0];
  // These are the letters from U+0430 to U+044F, whose capitals lie 0x20 lower: U+0431 becomes
  // U+0411. A letter outside the range, such as U+0451, stays as it is.
  if (c >= 0x0430 && c <= 0x044F) c = (char16_t)(c - 0x20);
}

// An alert of kind 4 or above goes first when it is at the front. Otherwise the first of kind 0 or
// 3 overtakes the rest, and without one the front alert is taken: kinds 1, 2, 3 in the queue pick
// the third. An alert leaves the queue once it has been said.
static bool server_alerts() {
  int32_t count = math_imin(radio_alert_count, RADIO_ALERTS_MAX);
  if (!online_mode || count <= 0) return false;
  const RadioAlert first = radio_alerts[0];
  if (first.kind >= 4) {
    // Kinds 4, 5 and 6 take texts 1530 to 1532, and kind 7 starts again at 1530.
    add(cat(1530 + (first.kind - 4) % 3));
    add_sep();
    add_direction(first.x2, first.y2);
    if (!say(22, 1, true, first.x2, first.y2)) return false;
    remove_alert(0);
    return true;
  }
  int32_t pick = 0;
  for (int32_t i = 0; i < count; i++)
    if (radio_alerts[i].kind == 0 || radio_alerts[i].kind == 3) {
      pick = i;
      break;
    }
  const RadioAlert e = radio_alerts[pick];
  if (e.kind == 1) {
    // Every move alert with its own first cell, in one list.
    int32_t items[RADIO_ALERTS_MAX], n = 0;
    for (int32_t i = 0; i < count; i++) {
      if (radio_alerts[i].kind != 1) continue;
      bool seen = false;
      for (int32_t k = 0; k < n; k++)
        if (radio_alerts[items[k]].x1 == radio_alerts[i].x1 && radio_alerts[items[k]].y1 == radio_alerts[i].y1) seen = true;
      if (!seen) items[n++] = i;
    }
    for (int32_t k = 0; k < n && k < 3; k++) {
      const RadioAlert& a = radio_alerts[items[k]];
      if (k) add(u";  ");
      add(row_name(a));
      add_direction(a.x1, a.y1);
      if (a.x2 != a.x1 || a.y2 != a.y1) {
        add(uncleared_site(a.x2, a.y2) ? lang(62414) : lang(31232));
        add_direction(a.x2, a.y2);
        add(lang(62522));
      } else {
        add(lang(62550));
      }
    }
    if (n > 3) {
      add(lang(62588));
      add_num(n - 3);
    }
    capitalise_detail();
    const RadioAlert& a = radio_alerts[items[0]];
    // The message carries the second cell of the first alert listed, or no cell when both its
    // cells are the same.
    bool moved = a.x2 != a.x1 || a.y2 != a.y1;
    if (!say(19, 0, moved, a.x2, a.y2)) return false;
    // Takes out all the move alerts, including the duplicates and those that were just counted. It
    // runs backwards because each removal shifts the later entries.
    for (int32_t i = radio_alert_count - 1; i >= 0; i--)
      if (radio_alerts[i].kind == 1) remove_alert(i);
    return true;
  }
  int32_t row = e.byte & 3;
  add(row_name(e));
  add(cat(1526 + e.kind));
  if (e.kind == 3 && (row == 0 || row == 3)) add(cat(1533));
  add_sep();
  if (e.kind == 0) add(cat(1534));
  add_direction(e.x2, e.y2);
  voice_radio_name_row = row;
  // Kind 1 has returned above, so this is event 18, 20 or 21. The forced kinds are the two that
  // the pick prefers.
  if (!say(18 + e.kind, e.kind == 0 || e.kind == 3, true, e.x2, e.y2)) return false;
  remove_alert(pick);
  return true;
}

// ---- 7. and 8. airships ----

static float npc_tunable(int32_t i, float fallback) {
  int32_t v = data_rules[2603 + i];
  return v > 0 ? (float)v : fallback;
}

// Finds the slot of this id or takes one over, where id 0 marks a free slot. A slot taken over
// forgets its report time, so the new airship can be reported at once. The caller has to set
// seen_time, by which the slot to give up is chosen.
static AdvisorNpcShip* npc_slot(uint32_t id) {
  AdvisorNpcShip* oldest = &advisor.npcs[0];
  for (AdvisorNpcShip& n : advisor.npcs) {
    if (n.id == id) return &n;
    if (n.seen_time < oldest->seen_time || (oldest->id != 0 && n.id == 0)) oldest = &n;
  }
  // A free slot first, else the one seen longest ago.
  for (AdvisorNpcShip& n : advisor.npcs)
    if (n.id == 0) {
      oldest = &n;
      break;
    }
  oldest->id = id;
  oldest->report_time = NEVER;
  return oldest;
}

// Airships with bit 1 or bit 2 of their status set are passed over by both airship checks.
static bool ship_flagged(int32_t i) { return ((world_ship_status[i] >> 1) & 3) != 0; }
static int32_t ship_x(int32_t i) { return (int32_t)data_read_u32(world_ships[i] + 4); }
static int32_t ship_y(int32_t i) { return (int32_t)data_read_u32(world_ships[i] + 8); }
static uint32_t ship_id(int32_t i) { return data_read_u32(world_ships[i]); }
static void add_ship_nick(int32_t i) {
  char16_t nick[13];
  // Twelve units from byte 12, low byte first; the thirteenth is the terminator for a name that
  // fills its field.
  for (int32_t k = 0; k < 12; k++) nick[k] = (char16_t)(world_ships[i][12 + 2 * k] | world_ships[i][13 + 2 * k] << 8);
  nick[12] = 0;
  add(nick);
}
static void add_ship_level(int32_t i) {
  int32_t level = world_ships[i][37] | world_ships[i][38] << 8;
  if (!level) return;
  add(cat(1193));
  add_num(level);
}

// Gathers the airships in sight that are near and due, names the one with the best score and gives
// the count when there are several. All of them are then marked as reported, so they do not follow
// one by one.
static bool npc_airships() {
  float now = game_time;
  int32_t n = math_imin(world_ship_count, WORLD_SHIPS_MAX);
  float repeat = npc_tunable(0, 900.0f), report_distance = npc_tunable(3, 4.0f);
  int32_t candidates[WORLD_SHIPS_MAX], count = 0, best = -1, best_score = 0;
  bool dangerous_any = false;
  int32_t own_power = wui_own_ship_power();
  for (int32_t i = 0; i < n; i++) {
    uint32_t id = ship_id(i);
    if (id < WORLD_NON_PLAYER_ID || ship_flagged(i) || !in_sight(ship_x(i), ship_y(i))) continue;
    AdvisorNpcShip* slot = npc_slot(id);
    slot->seen_time = now;
    int32_t d = cheb(ship_x(i), ship_y(i));
    if ((float)d > report_distance || now - slot->report_time < repeat) continue;
    // A 1 in byte 70 makes an airship harmless whatever its power; otherwise a power equal to the
    // own one already counts as dangerous.
    bool dangerous = !(world_ships[i][70] == 1 || world_ships[i][69] < own_power);
    // Danger outweighs distance: a dangerous airship 4 cells away scores 146, a harmless one next
    // to the own airship 49.
    int32_t score = (dangerous ? 100 : 0) - d + 50;
    if (best < 0 || score > best_score) best = i, best_score = score;
    dangerous_any = dangerous_any || dangerous;
    candidates[count++] = i;
  }
  if (count == 0) return false;
  // One interval serves the whole check: a single dangerous candidate shortens it from 150 to 45
  // seconds by default, and also forces the message.
  float interval = dangerous_any ? npc_tunable(2, 45.0f) : npc_tunable(1, 150.0f);
  if (now - advisor.npc_report_time < interval) return false;
  if (count >= 2) {
    add(lang(62384));
    add_num(count);
    add_sep();
  }
  add_ship_nick(best);
  add_sep();
  add_direction(ship_x(best), ship_y(best));
  add_ship_level(best);
  if (!say(0, dangerous_any, true, ship_x(best), ship_y(best))) return false;
  for (int32_t k = 0; k < count; k++) npc_slot(ship_id(candidates[k]))->report_time = now;
  advisor.npc_report_time = now;
  return true;
}

// Reports an airship that is within 3 cells and nearer than at the last look, with at least 120
// seconds between two reports of the same one.
static bool player_airships() {
  float now = game_time;
  int32_t n = math_imin(world_ship_count, WORLD_SHIPS_MAX);
  for (int32_t i = 0; i < n; i++) {
    uint32_t id = ship_id(i);
    if (ship_flagged(i) || id >= WORLD_NON_PLAYER_ID || !in_sight(ship_x(i), ship_y(i))) continue;
    // The player's own airship is never reported; an id of 0 is nobody's, not the player's.
    if (id != 0 && world_is_own_id(id)) continue;
    if (world_is_friend(id) || world_is_group_member(id)) continue;
    // Two ids with the same remainder share a slot and push each other out; the newcomer starts at
    // distance 99, as if never seen.
    AdvisorPlayerShip& slot = advisor.players[id % ADVISOR_PLAYER_SHIPS];
    if (slot.id != id) slot = {id, 99, -999.0f};
    int32_t before = slot.distance;
    int32_t d = cheb(ship_x(i), ship_y(i));
    slot.distance = d;
    if (d >= 4 || d >= before || now - slot.report_time < 120.0f) continue;
    add_ship_nick(i);
    add_sep();
    add_direction(ship_x(i), ship_y(i));
    add_ship_level(i);
    if (say(1, 0, true, ship_x(i), ship_y(i))) {
      slot.report_time = now;
      return true;
    }
    // Puts the old distance back after a refusal. An airship that came from 5 to 3 cells and stays
    // there still counts as nearer on the next tick; with 3 stored it would not.
    slot.distance = before;
  }
  return false;
}

// ---- 10. to 12. the goal ----

static bool goal_checks() {
  if (!online_mode || player_level() >= 13) return false;
  LevelGoal goal;
  profile_goal_for_level(&goal);
  bool complete = world_goal_progress(&goal) >= goal.target;
  int32_t level = player_level();
  // Level and completion in one number, so reaching a goal of type 19 is announced like a new
  // goal: at level 4 the value goes from 8 to 9.
  int32_t value = level * 2 + (goal.type == 19 && complete ? 1 : 0);
  if (value != advisor.last_goal) {
    int32_t gx = 0, gy = 0;
    bool has_cell = world_goal_cell(&gx, &gy);
    // The row whose name goes into the text: the kind of the server's site on the goal cell,
    // unless the goal's type sets it below; -1 for none.
    int32_t row = -1;
    if (has_cell) {
      const ServerSite* site = world_server_site_at(gx, gy);
      if (site) row = site->kind;
    }
    const char16_t* text;
    switch (goal.type) {
      case 21: text = cat(1541), row = goal.param - 1; break;
      case 4:
        if (goal.param == 6) text = cat(1538), row = 0;
        else if (goal.param == 1) text = cat(1539), row = 1;
        else if (goal.param == 5) text = lang(62608), row = -1;
        else text = cat(1540), row = 3;
        break;
      case 20: text = cat(1537); break;
      case 16: text = cat(1542); break;
      case 17: text = cat(1543); break;
      case 18: text = cat(1544); break;
      case 22: text = cat(1545); break;
      default: text = cat(level == 12 || complete ? 1546 : 1547); break;
    }
    // Set before the names are expanded and the message is sent, as neither call takes the row as
    // an argument.
    voice_radio_name_row = row;
    add(text);
    voice_expand_names(voice_radio_detail, VOICE_RADIO_DETAIL_UNITS, 1);
    if (say(goal.type == 19 ? 32 : 31, 1, has_cell, gx, gy)) {
      wui_radio_show_text(cat(level == 12 || (goal.type == 19 && complete) ? 1548 : 1549));
      advisor.last_goal = value;
      return true;
    }
  }
  if (complete && advisor.last_goal_done_level != level) {
    add(goal_text(goal.title));
    add(cat(1550));
    if (say(3, 0, false, 0, 0)) {
      advisor.last_goal_done_level = level;
      return true;
    }
  }
  if (goal.type == 13 && !complete) {
    int32_t hx = 0, hy = 0;
    world_goal_home_cell(&hx, &hy);
    int32_t d = cheb(hx, hy);
    uint32_t key = ((uint32_t)hx * 7919u) ^ (uint32_t)hy ^ 0x51000000u;
    // At distance 0 the airship is already there, so nothing is said.
    if (d >= 1 && d <= 3 && !wui_advisor_reported(key)) {
      add(goal_text(goal.title));
      add_sep();
      add_direction(hx, hy);
      if (say(4, 0, true, hx, hy)) {
        wui_advisor_remember(key);
        return true;
      }
    }
  }
  return false;
}

// ---- 13. world events ----

static bool world_events_near() {
  int32_t n = math_imin(world_event_count, WORLD_EVENTS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const WorldEvent& e = world_events[i];
    if (cheb(e.x, e.y) > 5) continue;
    uint32_t key = e.id | 1u;
    if (wui_advisor_reported(key)) continue;
    add(contract_title(e.id, e.kind));
    add_sep();
    add_direction(e.x, e.y);
    add(cat(1551));
    // Rounded so that a running event never shows 0 minutes: 59 seconds give 1, 60 give 2.
    add_num(e.seconds_left / 60 + 1);
    add(cat(1211));
    if (!say(2, 0, true, e.x, e.y)) return false;
    if (e.kind == 2 && !contract_is_special(e.id, e.kind)) wui_radio_show_text(cat(2233));
    wui_advisor_remember(key);
    return true;
  }
  return false;
}

// ---- 14. to 16. shortages and their nearest sources ----

enum { SOURCE_FUEL = 0, SOURCE_POINTS = 1, SOURCE_SUPPLIES = 2 };

// Appends the nearest source of the shortage (its text and the direction to it); its cell.
static bool add_nearest_source(int32_t what, int32_t* sx, int32_t* sy) {
  int32_t best = 1 << 30, found_slot = -1, bx = 0, by = 0;
  for (int32_t dy = -12; dy <= 12; dy++)
    for (int32_t dx = -12; dx <= 12; dx++) {
      if (dx == 0 && dy == 0) continue;
      // Added as unsigned numbers, where wrapping at the end of the range is defined; a signed
      // overflow would not be.
      int32_t x = (int32_t)((uint32_t)ship_cell_x + (uint32_t)dx), y = (int32_t)((uint32_t)ship_cell_y + (uint32_t)dy);
      int32_t d = math_imax(math_iabs(dx), math_iabs(dy));
      // Asks for a strictly smaller distance, so among equally near cells the first one scanned
      // wins.
      if (d >= best || !world_cell_explored(x, y)) continue;
      int32_t slot = -1;
      if (what == SOURCE_FUEL) slot = world_fuel_pickup_at(x, y) > 0 ? 1509 : foreign_building(x, y, 6) ? 1510 : -1;
      else if (what == SOURCE_POINTS) slot = world_point_cache_at(x, y) > 0 ? 1521 : foreign_building(x, y, 7) ? 1522 : -1;
      else slot = world_supply_pickup_at(x, y) > 0 ? 1517 : foreign_building(x, y, 1) ? 1518 : -1;
      if (slot < 0) continue;
      best = d, found_slot = slot, bx = x, by = y;
    }
  if (what == SOURCE_FUEL) {
    // An event whose reward includes fuel (reward 3) counts as a source too.
    int32_t n = math_imin(world_event_count, WORLD_EVENTS_MAX);
    for (int32_t i = 0; i < n; i++) {
      const WorldEvent& e = world_events[i];
      int32_t d = cheb(e.x, e.y);
      // An event has to be nearer than the cell already found, so at equal distance the cell wins.
      // Distance 0 is the airship's own cell.
      if (d == 0 || d > 12 || d >= best || world_event_reward(&e, 3) <= 0) continue;
      best = d, found_slot = 1511, bx = e.x, by = e.y;
    }
  }
  if (found_slot < 0) {
    // Both tables are indexed by the SOURCE_ values: fuel looks for site kind 6, points for 7,
    // supplies for 1.
    static const int32_t site_kind[3] = {6, 7, 1}, site_slot[3] = {1507, 1519, 1512};
    if (world_server_site_of_kind(site_kind[what], &bx, &by)) found_slot = site_slot[what];
  }
  if (found_slot >= 0) {
    add(cat(found_slot));
    add_direction(bx, by);
    *sx = bx, *sy = by;
    return true;
  }
  // For supplies the first obstacle decides the hint: no building 16, then less fuel than
  // data_rules[232], then bit 1 of the status byte. With none of these the text gives the two
  // numbers, rules 232 and 233.
  if (what == SOURCE_FUEL) add(cat(1508));
  else if (what == SOURCE_POINTS) add(cat(1520));
  else if (base_building_level(16) <= 0) add(cat(1513));
  else if (world_fuel < data_rules[232]) add(cat(1516));
  else if (net_world_status[3] & 2) add(cat(1515));
  else {
    add(cat(1514));
    add_num(data_rules[232]);
    add(cat(1468));
    add_num(data_rules[233]);
    add(catalog_count_unit(1170, data_rules[233]));
  }
  return false;
}

// Says shortage `what` at its level when it is new or higher, or when its repeat came due.
static bool shortage(int32_t what, int32_t level) {
  // Falls back to 0 when the shortage is over, so the next one is said as new.
  int32_t& remembered = advisor.shortage_level[what];
  if (level == 0) {
    remembered = 0;
    return false;
  }
  int32_t event = k_shortage_events[what][level - 1];
  // A rise from level 1 to 2 is due at once. A fall from 3 to 2 is not news: for fuel it waits
  // until 150 seconds after event 16 was last said.
  bool due = level > remembered || game_time > voice_radio_event_time[event] + k_shortage_repeat[level - 1];
  if (!due) return false;
  if (what == SOURCE_FUEL) {
    if (level == 4) {
      add(cat(1552));
      char16_t t[3 * CATALOG_SLOT_UNITS + 40];
      t[0] = 0;
      world_timer_text(t, t + sizeof t / sizeof t[0]);
      add(t);
    } else {
      // The cost is in tenths of a unit, as is the fuel it divides below: 95 tenths at 20 a step
      // reach 4 cells. At least 1, so the division cannot be by zero.
      int32_t k = math_imax(1, world_step_fuel_cost(0));
      add(cat(1015));
      add_num(world_fuel);
      add(u" / ");
      add_num(world_fuel_capacity());
      add(cat(1553));
      int32_t cells = world_fuel_tenths() / k;
      add_num(cells);
      add(catalog_cells_unit(cells, 1033));
    }
  } else if (what == SOURCE_POINTS) {
    int32_t p = world_action_points, m = net_action_points.value12;
    add(cat(1554));
    add_num(p);
    add(u" / ");
    add_num(world_action_point_cap);
    if (level == 4) {
      add(cat(1555));
      if (world_points_fatigue > 0) {
        add(u" -");
        add_num(world_points_fatigue);
        add(u"%");
      }
    } else if (m < 65535) {
      add(cat(1553));
      add_duration(60 * m);
    }
  } else {
    int32_t m = world_status.value;
    add(cat(1556));
    add_num(profile_words[25]);
    if (level == 4) add(cat(1557));
    else if (m < 65535) {
      add(cat(1553));
      add_duration(60 * m);
    }
  }
  add_sep();
  int32_t sx = 0, sy = 0;
  bool has_cell = add_nearest_source(what, &sx, &sy);
  if (!say(event, level >= 3, has_cell, sx, sy)) return false;
  remembered = level;
  return true;
}

// The worst case is tested first. With a capacity of 100, 30 units and a step of 20 tenths, 15
// cells remain: more than 7, and 30 * 4 is not below 100, but 30 * 2 is, so the level is 1.
static int32_t fuel_level() {
  int32_t C = world_fuel_capacity();
  int32_t k = math_imax(1, world_step_fuel_cost(0));
  int32_t tenths = world_fuel_tenths();
  int32_t c = tenths / k;
  if (tenths < k) return 4;
  if (c <= 2) return 3;
  if ((int64_t)world_fuel * 4 < C || c <= 7) return 2;
  if ((int64_t)world_fuel * 2 < C) return 1;
  return 0;
}

// Either little time or a small share raises the level, and time comes first: 20 of 30 points with
// m at 35 is already level 3.
static int32_t points_level() {
  int32_t p = world_action_points, cap = world_action_point_cap, m = net_action_points.value12;
  if (p == 0) return 4;
  if (m <= 40) return 3;
  if ((int64_t)p * 4 < cap || m <= data_rules[213]) return 2;
  if ((int64_t)p * 2 < cap) return 1;
  return 0;
}

// The managed flag gives level 4 whatever the time. If rule 235 were 100, m = 90 would give 2, 250
// would give 1 and 301 would give 0.
static int32_t supplies_level() {
  int32_t m = world_status.value;
  if (world_status.managed) return 4;
  if (m <= 40) return 3;
  if (m <= data_rules[235]) return 2;
  if ((int64_t)m <= 3 * (int64_t)data_rules[235]) return 1;
  return 0;
}

// ---- 17. unvisited sites ----

static bool unvisited_sites() {
  for (int32_t r = 1; r <= 3; r++)
    for (int32_t dy = -r; dy <= r; dy++)
      for (int32_t dx = -r; dx <= r; dx++) {
        // Skips the inside of the square, which smaller r have covered, so a nearer site is always
        // named before a farther one.
        if (math_iabs(dx) != r && math_iabs(dy) != r) continue;
        int32_t x = (int32_t)((uint32_t)ship_cell_x + (uint32_t)dx), y = (int32_t)((uint32_t)ship_cell_y + (uint32_t)dy);
        if (!world_cell_explored(x, y) || !uncleared_site(x, y)) continue;
        uint32_t key = ((uint32_t)x * 7919u) ^ (uint32_t)y ^ 0xB0000000u;
        if (wui_advisor_reported(key)) continue;
        add(cat(1558));
        add_direction(x, y);
        add(cat(1559));
        add_num(wui_label_height(x, y));
        if (!say(10, 0, true, x, y)) return false;
        wui_advisor_remember(key);
        return true;
      }
  return false;
}

// ---- the tick ----

void wui_advisor_tick() {
  float now = game_time;
  if (now < advisor.next_tick) return;
  advisor.next_tick = now + TICK_SECONDS;
  if (game_state != WORLD || world_encounter_pending != ENC_NONE) return;
  // Words left from the last message would otherwise stand in front of the next one.
  clear_detail();

  if (tutorial_step()) return;
  if (task_report()) return;
  if (point_of_interest()) return;

  int32_t wounded = squad_count_wounded(1);
  bool sub = world_substate != 0;
  // Fewer wounded than last reported. The count is stored when the radio accepts it, so after a
  // refusal the difference is still there on the next tick.
  if (advisor.last_wounded >= 0 && wounded < advisor.last_wounded && !sub) {
    add(cat(1523));
    add_num(wounded);
    if (say(8, 0, false, 0, 0)) {
      advisor.last_wounded = wounded;
      return;
    }
  }
  // An open dialog gets at most one remark and ends the tick, so alerts, airships and shortages
  // wait until it closes. A refused remark leaves the flag at 0 and is tried again. The flag is
  // reset when no dialog is open, so going straight from one dialog to another brings no second
  // remark.
  if (sub) {
    if (!advisor.substate_said) {
      if (world_substate == 3) {
        add(cat(1524));
        advisor.substate_said = say(9, 1, false, 0, 0);
      } else if (wounded > 0 && world_substate != 4) {
        add(cat(1271));
        add_num(wounded);
        add(cat(1525));
        advisor.substate_said = say(9, 1, false, 0, 0);
      } else {
        // With nothing to say the dialog counts as dealt with, so a member wounded later while it
        // is open is not mentioned.
        advisor.substate_said = 1;
      }
    }
    return;
  }
  advisor.substate_said = 0;

  if (server_alerts()) return;
  if (online_mode && npc_airships()) return;
  if (player_airships()) return;

  // At the first look, no wounded is stored silently; any wounded are more than -1 and are
  // reported by the next branch.
  if (advisor.last_wounded < 0 && wounded == 0) {
    advisor.last_wounded = 0;
  } else if (wounded > advisor.last_wounded) {
    add(cat(1271));
    add_num(wounded);
    add(cat(1536));
    if (say(7, 0, false, 0, 0)) {
      advisor.last_wounded = wounded;
      return;
    }
  }
  if (goal_checks()) return;
  if (world_events_near()) return;
  if (shortage(SOURCE_FUEL, fuel_level())) return;
  if (online_mode && world_points_enabled && shortage(SOURCE_POINTS, points_level())) return;
  // Before a status has come, or with a value of 0 that is not managed, there is nothing to
  // report; supplies_level would take that 0 for level 3.
  if (online_mode && world_status.received && (world_status.managed || world_status.value != 0) &&
      shortage(SOURCE_SUPPLIES, supplies_level()))
    return;
  if (unvisited_sites()) return;

  // Needs 600 seconds since event 11 and a free first construction slot. The first building that
  // can be upgraded is the one offered; after a refusal the loop ends without trying another.
  if (now - voice_radio_event_time[11] >= 600.0f && world_upgrade_slot(0)[0] == 0) {
    for (int32_t b = 0; b < 10; b++) {
      if (!base_can_upgrade_building(b)) continue;
      add(cat(1560));
      add(base_building_name(b));
      add(cat(1561));
      if (say(11, 0, false, 0, 0)) return;
      break;
    }
  }
  // The idle remark: 180 seconds after the last event 12 and 120 after the last message. With a
  // marked member its detail stays empty.
  if (now - voice_radio_event_time[12] >= 180.0f && now - voice_radio_last_time >= 120.0f) {
    if (squad_find_marked() < 0) add(cat(1562));
    say(12, 0, false, 0, 0);
  }
}
