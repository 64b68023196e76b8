// Tabs 1 to 4 of a member's group panel: the treasury with donations and the nine group
// buildings, the shared storage with deposits and withdrawals, the daily two-hour window with the
// contested sites, and the group's standing. Each request is a group command (75) to the server.
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/social.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "world/server_lists.h"
#include "worldui/group_state.h"
#include "worldui/panel_text.h"
#include "worldui/social_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

// The amounts being made up for a gift, in the order of the three treasury amounts. They outlive
// the frame: treasury_tab clamps them to what the player holds whenever it draws, and zeroes them
// once they are sent.
int32_t wui_group_donation[3] = {0, 0, 0};
// The start hour being picked for the window, 0..23; -1 makes schedule_tab take over the group's
// present hour.
int32_t wui_group_hour = -1;

enum {
  SUB_DONATE = 12, SUB_RAISE_BUILDING = 13, SUB_DEPOSIT = 14, SUB_WITHDRAW = 15, SUB_MOVE_WINDOW = 16,
  SUB_ATTACK = 17,
  GROUP_TABS_VK_SHIFT = 0x10,
  BUILDINGS = 9, BUILDING_TOP = 10, SITE_ROWS = 9,
};

// The group buildings: the three costs (against the three treasury amounts) and the minutes of
// one level step; raising from level L costs L + 1 times each and takes L + 1 steps.
struct GroupBuilding {
  int32_t cost[3];
  int32_t minutes;
};
// Example: raising building 0 from level 2 costs 3 times the row, 6000 / 4500 / 60, and takes 3 *
// 30 = 90 minutes.
const GroupBuilding k_group_buildings[BUILDINGS] = {
    {{2000, 1500, 20}, 30}, {{800, 600, 8}, 20},    {{600, 800, 5}, 20},
    {{1000, 900, 10}, 30},  {{1200, 1200, 12}, 30}, {{800, 700, 10}, 20},
    {{1500, 1000, 15}, 40}, {{1000, 800, 10}, 30},  {{1200, 1000, 12}, 30},
};
// Catalogue numbers for cat(). They are not consecutive (the sixth is 794), so they need a table,
// while the descriptions under the names run on from 1801.
static const int32_t k_building_names[BUILDINGS] = {1793, 1794, 1795, 1796, 1797, 794, 1798, 1799, 1800};
// Withdrawals a day by own rank 0..3.
static const int32_t k_daily_limit[4] = {0, 2, 5, 999};
// These are read with lang(), not cat() as the building names are; the two numberings must not be
// mixed.
static const int32_t k_material_names[6] = {24838, 24850, 24864, 24894, 24910, 24920};

static const float GROUP_TABS_ORANGE[3] = {1.0f, 0.6f, 0.2f};
static const float REDDISH[3] = {1.0f, 0.5f, 0.42f};
static const float ROW[3] = {0.04f, 0.06f, 0.08f};

// Takes interface units and scales them here, so callers must not multiply by ui_scale themselves.
static void group_tabs_fill(float x, float y, float w, float h, const float* rgb, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, rgb[0], rgb[1], rgb[2], a);
}

// An unsigned amount in full (treasury amounts may pass 2^31).
static Line& add_u32(Line& l, uint32_t v) {
  // The largest value, 4294967295, has ten digits, so 12 units leave room for the terminator.
  char16_t d[12];
  int32_t n = 0;
  // The body runs before the test so that 0 still gives one digit. The digits come out lowest
  // first and are turned round below.
  do {
    d[n++] = (char16_t)(u'0' + v % 10u);
    v /= 10u;
  } while (v);
  char16_t out[12];
  for (int32_t i = 0; i < n; i++) out[i] = d[n - 1 - i];
  out[n] = 0;
  return l.add(out);
}

// Held to 3 because the rank indexes k_daily_limit, which has four entries.
static int32_t own_rank() { return group_state[GRP_OWN_RANK] > 3 ? 3 : group_state[GRP_OWN_RANK]; }
static bool established() { return group_state[GRP_STATE] == 2; }
static bool shift_held() { return input_keys[GROUP_TABS_VK_SHIFT] != 0; }

// A command with its fields written in place after the sub-command: no text, no emblem colours.
static void send_fields(int32_t sub, const uint8_t* fields, int32_t n) {
  // The fields start at byte 4 of the 36-byte message, so at most 32 bytes of them fit. They must
  // be written after msg_group_command has built the message, or it could overwrite them.
  uint8_t m[36];
  msg_group_command(m, sub, 0, nullptr, 0, 0, 0);
  for (int32_t i = 0; i < n; i++) m[4 + i] = fields[i];
  net_send(m, 36);
}

// ---- tab 1: treasury and buildings ----

static int32_t holding(int32_t i) {
  // The order must match the treasury amounts and the building costs, since the same index is used
  // for all three. A negative count is taken as 0, which keeps the clamp in treasury_tab valid.
  int32_t h = i == 0 ? profile_words[PROFILE_CURRENCY2] : i == 1 ? profile_money : profile_parts;
  return h < 0 ? 0 : h;
}

static void treasury_tab(float C) {
  const uint8_t* g = group_state;
  uint32_t t[3] = {grp_u32(GRP_TREASURY), grp_u32(GRP_TREASURY + 4), grp_u32(GRP_TREASURY + 8)};
  Line head;
  head.add(cat(1896));
  add_u32(head, t[0]).add(cat(1897));
  add_u32(head, t[1]).add(cat(1898));
  add_u32(head, t[2]);
  text_at(C - 430.0f, 266.0f, 18.0f, head.text(), NORMAL, 1.0f, 0);

  static const int32_t labels[3] = {1899, 1367, 1368};
  int64_t sum = 0;
  for (int32_t i = 0; i < 3; i++) {
    // A reference, so the clamp and both buttons change the kept amount directly.
    int32_t& a = wui_group_donation[i];
    int32_t h = holding(i);
    // Clamped again on each draw because the holding can shrink between frames, after the amount
    // was chosen.
    a = a < 0 ? 0 : a > h ? h : a;
    float x = C + 200.0f * (float)i;
    Line l;
    l.add(cat(labels[i])).add(u" ").num(a);
    text_at(x - 390.0f, 298.0f, 15.0f, l.text(), NORMAL, 1.0f, 0);
    // The first two amounts move by 100 and the third by 1, ten times that with shift held: 1000
    // and 10.
    int64_t step = (i < 2 ? 100 : 1) * (shift_held() ? 10 : 1);
    if (ui_button(x - 430.0f, 294.0f, 34.0f, 26.0f, u"-", a > 0, 16.0f))
      a = (int32_t)math_imax(0, (int32_t)((int64_t)a - step));
    if (ui_button(x - 280.0f, 294.0f, 34.0f, 26.0f, u"+", a < h, 16.0f)) {
      // Added in 64 bits, since an amount near the int32 limit plus a step would overflow. With
      // 250 chosen of 300 held, a step of 100 gives 350 and is cut to 300.
      int64_t raised = (int64_t)a + step;
      a = raised > h ? h : (int32_t)raised;
    }
    // Summed after the buttons have acted, so the donate button below already reflects this
    // frame's step.
    sum += a;
  }
  if (ui_button(C + 190.0f, 292.0f, 220.0f, 34.0f, cat(1900), sum > 0, 15.0f)) {
    uint8_t f[12];
    for (int32_t i = 0; i < 3; i++) msg_put_u32(f + 4 * i, (uint32_t)wui_group_donation[i]);
    send_fields(SUB_DONATE, f, 12);
    wui_group_donation[0] = wui_group_donation[1] = wui_group_donation[2] = 0;
  }

  // Counted from 1, with 0 for no work in progress, unlike the index from 0 that the raise command
  // sends.
  int32_t building = g[GRP_CONSTRUCTION];
  if (building >= 1 && building <= BUILDINGS) {
    uint32_t left = grp_u32(GRP_CONSTRUCTION_SECONDS);
    // From a minute upward the time is shown in whole minutes, so 3725 s becomes 3720 s; below a
    // minute the seconds stay.
    if (left >= 60u) left -= left % 60u;
    Line l;
    l.add(cat(1901)).add(cat(k_building_names[building - 1])).add(cat(1251))
        .duration(left > 0x7FFFFFFFu ? 0x7FFFFFFF : (int32_t)left);
    text_at(C - 430.0f, 336.0f, 16.0f, l.text(), GROUP_TABS_ORANGE, 1.0f, 0);
  } else {
    text_at(C - 430.0f, 336.0f, 15.0f, cat(established() ? 1902 : 1903), DIM, 1.0f, 0);
  }
  int32_t R = own_rank();
  // The level of building 0, which limits how far the other buildings may be raised.
  int32_t first_level = g[GRP_BUILDINGS];
  for (int32_t b = 0; b < BUILDINGS; b++) {
    float y = 362.0f + 40.0f * (float)b;
    group_tabs_fill(C - 430.0f, y, 860.0f, 36.0f, ROW, 0.9f);
    int32_t L = g[GRP_BUILDINGS + b];
    Line name;
    name.add(cat(k_building_names[b])).add(cat(1888)).num(L);
    text_at(C - 420.0f, y + 2.0f, 15.0f, name.text(), NORMAL, 1.0f, 0);
    text_at(C - 420.0f, y + 20.0f, 12.0f, cat(1801 + b), DIM, 1.0f, 0);
    // This building shows its name and level but no cost, and its button is drawn disabled, so no
    // raise command can leave for it.
    if (b == 6) {
      ui_button(C + 290.0f, y + 4.0f, 130.0f, 28.0f, cat(1904), 0, 14.0f);
      continue;
    }
    if (L >= BUILDING_TOP) {
      float s = ui_scale;
      ui_text((C + 355.0f) * s, (y + 11.0f) * s, 12.0f * s, cat(1297), DIM[0], DIM[1], DIM[2], 1.0f, 2);
      continue;
    }
    const GroupBuilding& k = k_group_buildings[b];
    uint32_t cost[3];
    bool affordable = true;
    Line line;
    for (int32_t j = 0; j < 3; j++) {
      cost[j] = (uint32_t)((L + 1) * k.cost[j]);
      // All three amounts must suffice. The comparison is unsigned, so a treasury amount past 2^31
      // still counts as large.
      affordable = affordable && t[j] >= cost[j];
      if (j) line.add(u" / ");
      add_u32(line, cost[j]);
    }
    line.add(lang(35958)).duration((L + 1) * k.minutes * 60);
    text_at(C - 30.0f, y + 9.0f, 13.0f, line.text(), NORMAL, 1.0f, 0);
    // Building 0 may always go first. Another one needs building 0 at level 3 or more and above
    // its own level: with building 0 at 4, a level 3 building may rise to 4 and then has to wait.
    bool order = b == 0 || (first_level >= 3 && first_level > L);
    // Needs rank 2 or 3, group state 2 and no construction under way, besides the order and the
    // cost.
    bool can = R >= 2 && established() && building == 0 && order && affordable;
    if (ui_button(C + 290.0f, y + 4.0f, 130.0f, 28.0f, cat(1904), can, 14.0f)) {
      uint8_t f[1] = {(uint8_t)b};
      send_fields(SUB_RAISE_BUILDING, f, 1);
    }
  }
  text_at(C - 430.0f, 726.0f, 13.0f, cat(1905), DIM, 1.0f, 0);
}

// ---- tab 2: storage ----

static void storage_tab(float C) {
  const uint8_t* g = group_state;
  int32_t R = own_rank();
  // Ten places for each level of the third building; at level 0 there is no storage and the tab
  // ends after a note.
  int32_t capacity = 10 * g[GRP_BUILDINGS + 2];
  // One flat list in row order: 0..5 materials, 6..8 items, 9 the special one. The loop below
  // depends on this order to pair a row with its name, the player's own count and the command
  // fields.
  int32_t stored[10];
  for (int32_t r = 0; r < 6; r++) stored[r] = (int32_t)grp_u16(GRP_STORE_MATERIALS + 2 * r);
  for (int32_t r = 0; r < 3; r++) stored[6 + r] = (int32_t)grp_u16(GRP_STORE_ITEMS + 2 * r);
  stored[9] = g[GRP_STORE_SPECIAL];
  int32_t total = 0;
  for (int32_t v : stored) total += v;
  int32_t used = g[GRP_WITHDRAWALS], limit = k_daily_limit[R];
  Line head;
  // Held at 0 because the used count can exceed the limit, for instance when a lower rank brings a
  // smaller one.
  head.add(cat(1906)).num(total).add(cat(1157)).num(capacity).add(cat(1907)).num(math_imax(0, limit - used));
  text_at(C - 430.0f, 270.0f, 17.0f, head.text(), NORMAL, 1.0f, 0);
  if (capacity == 0) {
    text_at(C - 430.0f, 302.0f, 15.0f, cat(1908), DIM, 1.0f, 0);
    return;
  }
  for (int32_t r = 0; r < 10; r++) {
    float y = 302.0f + 36.0f * (float)r;
    group_tabs_fill(C - 430.0f, y, 860.0f, 32.0f, ROW, 0.9f);
    // Turns the row into the kind and index the server command carries: row 7 gives kind 1, index
    // 1, and row 9 gives kind 2, index 0.
    int32_t kind = r < 6 ? 0 : r < 9 ? 1 : 2, index = r < 6 ? r : r < 9 ? r - 6 : 0;
    int32_t own = r < 6 ? base_stock_counters[r] : r < 9 ? base_materials[r - 6] : base_workshop_tier;
    const char16_t* name = r < 6 ? lang(k_material_names[r]) : r < 9 ? cat(1695 + r - 6) : cat(1909);
    text_at(C - 420.0f, y + 6.0f, 15.0f, name, NORMAL, 1.0f, 0);
    Line l;
    l.add(cat(1404)).num(stored[r]).add(cat(1910)).num(own);
    text_at(C - 190.0f, y + 8.0f, 14.0f, l.text(), DIM, 1.0f, 0);
    // The third field is the quantity, 10 with shift held and 1 otherwise.
    uint8_t f[3] = {(uint8_t)kind, (uint8_t)index, (uint8_t)(shift_held() ? 10 : 1)};
    if (ui_button(C + 160.0f, y + 2.0f, 130.0f, 28.0f, cat(1911), own > 0 && total < capacity, 14.0f))
      send_fields(SUB_DEPOSIT, f, 3);
    // Rank 0 has a limit of 0, so this button stays disabled for it whatever is stored.
    if (ui_button(C + 300.0f, y + 2.0f, 130.0f, 28.0f, cat(1912), stored[r] >= 1 && used < limit, 14.0f))
      send_fields(SUB_WITHDRAW, f, 3);
  }
  text_at(C - 430.0f, 666.0f, 13.0f, cat(1913), DIM, 1.0f, 0);
}

// ---- tab 3: the window and the contested sites ----

const uint8_t* wui_named_site_find(uint32_t id) {
  // Returns a pointer into the site list itself, not a copy, or null when no site has the id;
  // callers must handle null.
  for (int32_t i = 0; i < world_named_site_count; i++)
    if (msg_u16(world_named_sites[i], 14) == id) return world_named_sites[i];
  return nullptr;
}

// The hour runs three ahead of UTC and turns at half past: 20:29 UTC gives 23, and 20:30 gives 21
// + 3 = 24, which wraps to 0.
int32_t wui_group_hour_now(uint64_t utc_seconds) { return (int32_t)(((utc_seconds + 1800u) / 3600u + 3u) % 24u); }

static uint64_t utc_now() {
  // The file time counts 100 ns steps from 1601; 11644473600 s lie between 1601 and 1970.
  uint64_t t = plat_file_time_utc() / 10000000u;
  // The subtraction is unsigned, so a clock set before 1970 would wrap to a huge time without this
  // test.
  return t > 11644473600u ? t - 11644473600u : 0u;
}

static void add_site_name(Line& l, uint32_t id) {
  const uint8_t* site = wui_named_site_find(id);
  if (!site) {
    l.add(u"?");
    return;
  }
  // Room for the 11 units read from the record and a terminator.
  char16_t name[12];
  msg_append_server_text(name, name + 12, site + 16, 11);
  l.add(name);
}

// The totals are as they stood when the group state was taken, so the time passed since is
// subtracted; an expired wait stays at 0.
static int32_t seconds_left(uint32_t total, int32_t elapsed) { return math_imax(0, (int32_t)total - elapsed); }

// The y of the site value line: below the minutes line and the two site lines the schedule
// shows.
static float schedule_value_y() {
  // Repeats the y steps of schedule_tab without drawing, so a change to the line spacing there
  // must be made here too. With the minutes line and both site lines it gives 384 + 30 + 30 = 444.
  int32_t flags = group_state[GRP_SCHEDULE_FLAGS];
  float y = grp_u16(GRP_MINUTES) != 0 ? 384.0f : 356.0f;
  if (flags & 3) y += 30.0f;
  if (flags & 0x60) y += 30.0f;
  return y;
}

// The named sites listed as rows: those not at the group's own cell, at most nine.
static int32_t schedule_site_rows() {
  int32_t gx = grp_i32(GRP_CELL_X), gy = grp_i32(GRP_CELL_Y), k = 0;
  for (int32_t i = 0; i < world_named_site_count && k < SITE_ROWS; i++) {
    const uint8_t* site = world_named_sites[i];
    // The same test as the row loop in schedule_tab; if the two differ, the panel height no longer
    // fits the rows drawn.
    if (!(msg_i32(site, 0) == gx && msg_i32(site, 4) == gy)) k++;
  }
  return k;
}

float wui_group_panel_bottom() {
  // Below the last row of sites, which the window's lines push down on the schedule tab.
  float standard = 760.0f;
  if (!group_state[GRP_IN_GROUP] || wui_group_tab != 3) return standard;
  // The rows start 106 below the value line and take 38 each, with 8 left under them. A value line
  // at 444 with nine rows gives 444 + 114 + 342 = 900; shorter lists keep the standard height.
  return math_fmax(standard, schedule_value_y() + 114.0f + 38.0f * (float)schedule_site_rows());
}

static void schedule_tab(float C) {
  const uint8_t* g = group_state;
  int32_t R = own_rank(), flags = g[GRP_SCHEDULE_FLAGS], hour = g[GRP_WINDOW_HOUR] % 24;
  // Whole seconds since the group state was taken, used by the countdowns below.
  int32_t e = math_trunc_int(game_time - group_state_time);
  // Bit 0x80 allows the window to be moved. While it is clear the pick follows the group's hour,
  // so an old choice does not linger.
  if (wui_group_hour < 0 || !(flags & 0x80)) wui_group_hour = hour;
  Line head;
  head.add(cat(1871)).num(hour).add(u":00 - ").num((hour + 2) % 24).add(cat(1872));
  if (flags & 0x10) head.add(cat(1873));
  text_at(C - 430.0f, 266.0f, 19.0f, head.text(), TITLE, 1.0f, 0);
  if (R == 3) {
    if (flags & 0x80) {
      // The hour shown is the one the frame began with; a step shows from the next frame on.
      int32_t shown = wui_group_hour;
      // Adding 23 steps back one hour without going negative: 0 becomes 23.
      if (ui_button(C + 70.0f, 262.0f, 34.0f, 30.0f, u"<", 1, 16.0f)) wui_group_hour = (shown + 23) % 24;
      Line l;
      l.add(cat(1874)).num(shown).add(u":00");
      if (ui_button(C + 110.0f, 262.0f, 200.0f, 30.0f, l.text(), 1, 14.0f))
        wui_send_msg75(SUB_MOVE_WINDOW, shown, nullptr);
      if (ui_button(C + 316.0f, 262.0f, 34.0f, 30.0f, u">", 1, 16.0f)) wui_group_hour = (shown + 1) % 24;
    } else {
      text_at(C + 70.0f, 270.0f, 13.0f, cat(1875), DIM, 1.0f, 0);
    }
  }
  ui_text_wrapped(C - 430.0f, 300.0f, 860.0f, 13.0f, cat(1876), DIM[0], DIM[1], DIM[2]);
  float y = 356.0f;
  uint32_t minutes = grp_u16(GRP_MINUTES);
  if (minutes != 0) {
    Line l;
    l.add(cat(1877)).duration(seconds_left(minutes * 60u, e));
    text_at(C - 430.0f, y, 17.0f, l.text(), NORMAL, 1.0f, 0);
    y = 384.0f;
  }
  if (flags & 3) {
    int32_t t = seconds_left(grp_u16(GRP_SITE_SECONDS), e);
    // Ready either by the server's bit 2 or because the countdown ran out here first. In the
    // second case there is no further time to show, so a fixed text takes its place.
    bool ready = (flags & 2) || t == 0;
    Line l;
    l.add(cat(ready ? 1878 : 1879));
    add_site_name(l, grp_u32(GRP_SITE_ID));
    if (ready && (flags & 2)) l.add(cat(1881)).duration(t);
    else if (ready) l.add(lang(22860));
    else l.add(cat(1880)).duration(t);
    text_at(C - 430.0f, y, 19.0f, l.text(), REDDISH, 1.0f, 0);
    y += 30.0f;
  }
  // Either of these bits also disables the attack buttons in the rows below.
  if (flags & 0x60) {
    uint32_t id2 = grp_u32(GRP_SITE2_ID);
    Line l;
    l.add(cat(1882));
    add_site_name(l, id2);
    // The port opens only to a member, and no message makes the player one: the wait is shown.
    l.add(cat(1883)).duration(seconds_left(grp_u16(GRP_SITE2_SECONDS), e));
    text_at(C - 430.0f, y, 18.0f, l.text(), NORMAL, 1.0f, 0);
    y += 30.0f;
  }
  int32_t gx = grp_i32(GRP_CELL_X), gy = grp_i32(GRP_CELL_Y);
  const uint8_t* own_site = world_block_record_at(gx, gy);
  Line value;
  value.add(cat(1885)).num(g[GRP_SITE_VALUE]).add(cat(1886)).num(own_site ? own_site[11] : 0);
  text_at(C - 430.0f, y, 16.0f, value.text(), NORMAL, 1.0f, 0);
  text_at(C - 430.0f, y + 34.0f, 14.0f, cat(2188), DIM, 1.0f, 0);
  text_at(C - 430.0f, y + 56.0f, 14.0f, cat(2189), DIM, 1.0f, 0);
  text_at(C - 430.0f, y + 78.0f, 14.0f, cat(1887), DIM, 1.0f, 0);

  int32_t H = wui_group_hour_now(utc_now());
  int32_t k = 0;
  for (int32_t i = 0; i < world_named_site_count && k < SITE_ROWS; i++) {
    const uint8_t* site = world_named_sites[i];
    // Skipped before k is raised, so the group's own site leaves no gap in the rows.
    if (msg_i32(site, 0) == gx && msg_i32(site, 4) == gy) continue;
    float yr = y + 106.0f + 38.0f * (float)k++;
    group_tabs_fill(C - 430.0f, yr, 860.0f, 34.0f, ROW, 0.9f);
    int32_t wh = site[12] % 24, state = site[9], sflags = site[10];
    // Hours since the site's window opened, wrapped over midnight: for a window at 23, hour 0
    // gives 1 (open) and hour 1 gives 2 (closed).
    int32_t d = (H - wh + 24) % 24;
    char16_t name[12];
    msg_append_server_text(name, name + 12, site + 16, 11);
    Line l;
    l.add(name).add(cat(1888)).num(site[8]).add(cat(1889)).num(wh).add(u"-").num((wh + 2) % 24);
    // One note at most, the first that applies: the flag bits come before the state, and the open
    // window is mentioned last.
    if (sflags & 4) l.add(cat(1890));
    else if (sflags & 3) l.add(cat(1891));
    else if (state != 2) l.add(cat(1892));
    else if (d < 2) l.add(cat(1893));
    text_at(C - 420.0f, yr + 8.0f, 15.0f, l.text(), NORMAL, 1.0f, 0);
    // Rank 2 or 3 in a group of state 2 may attack a site of state 2 with none of its low three
    // flag bits set, during the two hours of its window.
    bool can = R >= 2 && established() && state == 2 && !(flags & 0x60) && !(sflags & 7) && d <= 1;
    if (ui_button(C + 290.0f, yr + 3.0f, 130.0f, 28.0f, cat(1894), can, 14.0f)) {
      // Sends the site's 16-bit id, the same field wui_named_site_find matches.
      wui_send_msg75(SUB_ATTACK, (int32_t)msg_u16(site, 14), nullptr);
    }
  }
  if (k == 0) text_at(C - 430.0f, y + 106.0f, 15.0f, cat(1895), DIM, 1.0f, 0);
}

// ---- tab 4: standing ----
// The standing block: [3] flags, [4] value, [5..12] three current values and their maximum
// (u16 each), [17] and [19] two further values (u16).

static void standing_tab(float C) {
  const uint8_t* h = net_standing_head;
  // The block counts as usable once it has been received and its bit 0 is set; otherwise a short
  // text chosen by the group state replaces the bars.
  bool shown = net_standing_received && (h[3] & 1);
  float wrap_y;
  if (shown) {
    text_at(C - 430.0f, 270.0f, 20.0f, cat(1862), TITLE, 1.0f, 0);
    // One maximum serves all three bars.
    int32_t max = (int32_t)msg_u16(h, 11);
    static const int32_t labels[3] = {865, 867, 871};
    for (int32_t i = 0; i < 3; i++) {
      float y = 304.0f + 36.0f * (float)i;
      int32_t v = (int32_t)msg_u16(h, 5 + 2 * i);
      text_at(C - 430.0f, y, 15.0f, cat(labels[i]), NORMAL, 1.0f, 0);
      static const float TRACK[3] = {0.12f, 0.13f, 0.15f}, BAR[3] = {0.4f, 0.8f, 1.0f};
      group_tabs_fill(C - 280.0f, y + 4.0f, 520.0f, 12.0f, TRACK, 0.9f);
      // No bar for a maximum of 0, which would divide by zero, and a value above the maximum is
      // cut so the bar stays on its track. 30 of 120 fills 130 of the 520 units.
      if (max > 0) group_tabs_fill(C - 280.0f, y + 4.0f, 520.0f * (float)math_imin(v, max) / (float)max, 12.0f, BAR, 1.0f);
      Line l;
      l.num(v).add(u" / ").num(max);
      text_at(C + 260.0f, y, 15.0f, l.text(), NORMAL, 1.0f, 0);
    }
    int32_t flags = h[3];
    // Bit 2 takes precedence when bit 4 is set as well.
    int32_t slot = flags & 2 ? 1863 : flags & 4 ? 1864 : 1865;
    text_at(C - 430.0f, 418.0f, 16.0f, cat(slot), flags & 6 ? GROUP_TABS_ORANGE : NORMAL, 1.0f, 0);
    Line l;
    l.add(cat(1866)).num((int32_t)msg_u16(h, 17)).add(cat(1867)).num((int32_t)msg_u16(h, 19));
    text_at(C - 430.0f, 448.0f, 17.0f, l.text(), NORMAL, 1.0f, 0);
    wrap_y = 490.0f;
  } else {
    text_at(C - 430.0f, 270.0f, 18.0f, cat(group_state[GRP_STATE] == 1 ? 1860 : 1861), NORMAL, 1.0f, 0);
    wrap_y = 314.0f;
  }
  Line l;
  l.add(cat(1868)).num(net_standing_received ? h[4] : 0).add(cat(1869));
  // The wrapped text returns the y below it, so the closing paragraph moves down with the number
  // of lines.
  float below = ui_text_wrapped(C - 430.0f, wrap_y, 860.0f, 15.0f, l.text(), NORMAL[0], NORMAL[1], NORMAL[2]);
  ui_text_wrapped(C - 430.0f, below + 8.0f, 860.0f, 15.0f, cat(1870), DIM[0], DIM[1], DIM[2]);
}

// C is the middle of the page, whose rows reach 430 units to either side. A tab number other than
// 1 to 3 shows the standing, and the result is 1 in every case.
int32_t wui_group_tab_page(float C, int32_t tab) {
  // A click one of the page's controls takes leaves the rest of the page drawn in that frame.
  if (tab == 1) treasury_tab(C);
  else if (tab == 2) storage_tab(C);
  else if (tab == 3) schedule_tab(C);
  else standing_tab(C);
  return 1;
}
