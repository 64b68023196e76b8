// The large group panel: the founding view of a player outside any group (the six requirements,
// the name field, two emblem colours and the pending invitation) and a member's header with five
// tabs, of which the members tab is drawn here. Every action is a group command (75) to the
// server; the panel changes nothing of the group and waits for the next group state.
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/social.h"
#include "world/ship.h"
#include "worldui/group_state.h"
#include "worldui/panel_text.h"
#include "worldui/social_panels.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_group_open = 0;
int32_t wui_group_tab = 0;
int32_t wui_group_focus = 0;
char16_t wui_group_name[12];
char16_t wui_group_invite[12];

enum {
  FIELD_UNITS = 11,
  MEMBER_ROWS = 12,
  SUB_FOUND = 1, SUB_INVITE = 2, GROUP_PANEL_SUB_ACCEPT = 3, GROUP_PANEL_SUB_DECLINE = 4, SUB_LEAVE = 5, SUB_EXPEL = 6,
  SUB_RAISE = 7, SUB_LOWER = 8, SUB_LEADER_REQUEST = 9, SUB_REQUEST_STATE = 10,
  VK_RETURN = 13, VK_ESCAPE = 27, VK_G = 71, CH_BACKSPACE = 8,
};

const float wui_emblem_colours[8][3] = {
    {0.85f, 0.2f, 0.15f}, {0.95f, 0.6f, 0.1f}, {0.95f, 0.85f, 0.2f}, {0.25f, 0.75f, 0.3f},
    {0.2f, 0.6f, 0.95f},  {0.55f, 0.3f, 0.85f}, {0.9f, 0.9f, 0.92f},  {0.12f, 0.12f, 0.14f},
};
static const float GOLD[3] = {1.0f, 0.82f, 0.35f};
static const float GREEN[3] = {0.45f, 1.0f, 0.5f};
static const float ORANGE[3] = {1.0f, 0.6f, 0.2f};
static const float LIGHT[3] = {0.9f, 0.93f, 0.96f};
static const float WHITE[3] = {1.0f, 1.0f, 1.0f};
static const float WARM[3] = {1.0f, 0.78f, 0.4f};

static int32_t field_length(const char16_t* f) {
  int32_t n = 0;
  while (n < FIELD_UNITS && f[n]) n++;
  return n;
}

static void fill(float x, float y, float w, float h, const float* rgb, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, rgb[0], rgb[1], rgb[2], a);
}

// An emblem colour as the group's emblem wears it: the interface's amber theme would show its
// blue and purple as the orange and red of two other colours.
static void fill_emblem_colour(float x, float y, float w, float h, int32_t colour) {
  float s = ui_scale;
  const float* c = wui_emblem_colours[colour & 7];
  ui_fill_rect_as_is(x * s, y * s, w * s, h * s, c[0], c[1], c[2], 1.0f);
}

static const char16_t* rank_name(int32_t rank) { return cat(1810 + (rank < 0 ? 0 : rank > 3 ? 3 : rank)); }

// ---- founding view ----

static void founding_view(float C) {
  const uint8_t* g = group_state;
  int32_t y0 = 214, heading = 180;
  if (grp_invitation() != 0) {
    char16_t raw[12], name[12];
    wui_social_text(name, grp_unit_text(GROUP_INVITER_NAME_AT, raw), FIELD_UNITS);
    Line l;
    l.add(cat(1829)).add(name).add(lang(22860));
    text_at(C - 430.0f, 180.0f, 19.0f, l.text(), GREEN, 1.0f, 0);
    if (ui_button(C - 430.0f, 210.0f, 200.0f, 40.0f, cat(1830), 1, 18.0f))
      wui_send_msg75(GROUP_PANEL_SUB_ACCEPT, 0, nullptr);
    if (ui_button(C - 220.0f, 210.0f, 200.0f, 40.0f, cat(1670), 1, 18.0f))
      wui_send_msg75(GROUP_PANEL_SUB_DECLINE, 0, nullptr);
    y0 = 310, heading = 276;
  }
  text_at(C - 430.0f, (float)heading, 20.0f, cat(1831), LIGHT, 1.0f, 0);
  int32_t bits = g[GRP_REQUIREMENTS];
  for (int32_t i = 0; i < 6; i++) {
    float y = (float)(y0 + 30 * i);
    bool met = (bits >> i & 1) != 0;
    static const float MET[3] = {0.3f, 1.0f, 0.4f}, UNMET[3] = {0.5f, 0.2f, 0.15f};
    fill(C - 426.0f, y + 4.0f, 14.0f, 14.0f, met ? MET : UNMET, 1.0f);
    Line l;
    l.add(cat(1832 + i));
    if (i == 3 && g[GRP_REQUIREMENT_COUNT] != 0) l.add(cat(1838)).num(g[GRP_REQUIREMENT_COUNT]);
    if (i == 5 && grp_founding_seconds() != 0)
      l.add(cat(1839)).num((int32_t)(grp_founding_seconds() / 3600u)).add(cat(1308));
    text_at(C - 402.0f, y, 16.0f, l.text(), met ? LIGHT : GREY, 1.0f, 0);
  }
  float L = (float)(y0 + 150);
  ui_text_wrapped(C - 430.0f, L + 40.0f, 860.0f, 14.0f, cat(1840), DIM[0], DIM[1], DIM[2]);
  if (wui_text_field(C - 430.0f, L + 92.0f, 300.0f, 40.0f, wui_group_name, wui_group_focus, 18.0f, 1))
    wui_group_focus = 1;
  text_at(C - 110.0f, L + 102.0f, 15.0f, cat(1842), DIM, 1.0f, 0);
  for (int32_t j = 0; j < 2; j++) {
    float x = C - 60.0f + 60.0f * (float)j;
    int32_t& colour = wui_group_emblem[j];
    bool clicked = ui_button(x, L + 92.0f, 50.0f, 40.0f, u"", 1, 10.0f);
    fill_emblem_colour(x + 5.0f, L + 96.0f, 42.0f, 32.0f, colour);
    if (clicked) colour = (colour + 1) % 8;
  }
  bool all = (bits & 63) == 63;
  int32_t fx = grp_i32(GRP_FOUNDING_X), fy = grp_i32(GRP_FOUNDING_Y);
  bool near = grp_founding_seconds() != 0 && math_iabs(axis_delta(fx, ship_cell_x)) <= 1 &&
              math_iabs(axis_delta(fy, ship_cell_y)) <= 1;
  if (ui_button(C + 70.0f, L + 92.0f, 340.0f, 40.0f, cat(1843), all && near && field_length(wui_group_name) >= 3,
                19.0f))
    wui_send_msg75(SUB_FOUND, 0, wui_group_name);
  if (all && !near) text_at(C + 70.0f, L + 138.0f, 15.0f, cat(1844), ORANGE, 1.0f, 0);
}

// ---- member view: header and tabs ----

// The header with the tab bar; tab is the page the frame shows, which a tab clicked changes from
// the next frame on.
static void member_header(float C, int32_t tab) {
  const uint8_t* g = group_state;
  char16_t raw[12], name[12];
  wui_social_text(name, grp_unit_text(GROUP_NAME_AT, raw), FIELD_UNITS);
  Line l1;
  l1.add(cat(1845)).add(name).add(lang(22860));
  text_at(C - 430.0f, 132.0f, 30.0f, l1.text(), GOLD, 1.0f, 0);

  int32_t count = g[GRP_MEMBER_COUNT];
  uint32_t hours = grp_u32(GRP_DEADLINE) / 3600u;
  bool founding = g[GRP_STATE] == 1, request = g[GRP_LEADER_REQUEST] != 0;
  Line l2;
  l2.add(cat(1727)).num(g[GRP_LEVEL]).add(cat(1846)).num(count).add(lang(35958));
  if (founding) {
    l2.add(cat(1847));
    if (count < 4) l2.add(cat(1848)).num(4 - count);
    else l2.add(cat(1849));
    l2.add(cat(1251)).num((int32_t)hours).add(cat(1308));
  } else if (request) {
    l2.add(cat(1850)).num((int32_t)hours).add(cat(1308));
  } else {
    l2.add(cat(1851));
  }
  text_at(C - 430.0f, 172.0f, 16.0f, l2.text(), founding || request ? ORANGE : WHITE, 1.0f, 0);

  Line l3;
  l3.add(cat(1852)).add(rank_name(g[GRP_OWN_RANK])).add(cat(1853)).num(grp_i32(GRP_CELL_X)).add(u" : ")
      .num(grp_i32(GRP_CELL_Y)).add(cat(1854));
  text_at(C - 430.0f, 198.0f, 14.0f, l3.text(), GREY, 1.0f, 0);

  for (int32_t i = 0; i < 5; i++) {
    float x = C - 430.0f + 172.0f * (float)i;
    if (ui_button(x, 220.0f, 164.0f, 34.0f, cat(1855 + i), 1, 13.0f)) {
      wui_group_tab = i;
      wui_group_focus = 0;
    }
    if (i == tab) {
      static const float BAR[3] = {1.0f, 0.8f, 0.3f};
      fill(x, 252.0f, 164.0f, 3.0f, BAR, 1.0f);
    }
  }
  if ((g[GRP_SCHEDULE_FLAGS] & 3) != 0 && tab != 3 && (math_trunc_int(game_time * 3.0f) & 1)) {
    static const float RED[3] = {1.0f, 0.2f, 0.15f};
    fill(C + 236.0f, 226.0f, 8.0f, 8.0f, RED, 1.0f);
  }
}

static void members_tab(float C) {
  const uint8_t* g = group_state;
  int32_t R = g[GRP_OWN_RANK];
  int32_t rows = group_member_count < MEMBER_ROWS ? group_member_count : MEMBER_ROWS;
  for (int32_t r = 0; r < rows; r++) {
    const GroupMember& m = group_members[r];
    float y = 266.0f + 34.0f * (float)r;
    static const float ROW[3] = {0.04f, 0.06f, 0.08f};
    fill(C - 430.0f, y, 860.0f, 34.0f, ROW, 0.9f);
    static const float LIT[3] = {0.3f, 0.95f, 0.4f}, DARK[3] = {0.3f, 0.32f, 0.35f};
    fill(C - 420.0f, y + 12.0f, 10.0f, 10.0f, m.online ? LIT : DARK, 1.0f);
    char16_t nick[12];
    wui_social_text(nick, m.nick, FIELD_UNITS);
    text_at(C - 400.0f, y + 6.0f, fit_size(nick, 18.0f, 12.0f, 200.0f), nick, WHITE, 1.0f, 0);
    int32_t M = m.rank;
    text_at(C - 190.0f, y + 8.0f, 15.0f, rank_name(M), M == 3 ? WARM : DIM, 1.0f, 0);
    if (wstr_equal(m.nick, acct_nick)) continue;
    int32_t id = (int32_t)m.id;
    if (ui_button(C + 30.0f, y + 3.0f, 110.0f, 28.0f, cat(1914), (R == 3 && M <= 1) || (R == 2 && M == 0), 13.0f))
      wui_send_msg75(SUB_RAISE, id, nullptr);
    if (ui_button(C + 148.0f, y + 3.0f, 110.0f, 28.0f, cat(1915), 0 < M && M < R, 13.0f))
      wui_send_msg75(SUB_LOWER, id, nullptr);
    if (ui_button(C + 266.0f, y + 3.0f, 150.0f, 28.0f, cat(1916), R >= 2 && M < R, 13.0f))
      wui_send_msg75(SUB_EXPEL, id, nullptr);
  }
  if (wui_text_field(C - 430.0f, 696.0f, 260.0f, 40.0f, wui_group_invite, wui_group_focus, 17.0f, R >= 2))
    wui_group_focus = 1;
  if (ui_button(C - 160.0f, 696.0f, 180.0f, 40.0f, cat(1917), R >= 2 && wui_group_invite[0] != 0, 16.0f)) {
    wui_send_msg75(SUB_INVITE, 0, wui_group_invite);
    for (char16_t& u : wui_group_invite) u = 0;
    wui_group_focus = 0;
  }
  if (ui_button(C + 70.0f, 696.0f, 170.0f, 40.0f, cat(1151), R < 3 || group_member_count == 1, 16.0f))
    wui_send_msg75(SUB_LEAVE, 0, nullptr);
  if (R == 3 && ui_button(C + 250.0f, 696.0f, 180.0f, 40.0f, cat(g[GRP_LEADER_REQUEST] ? 1918 : 1919), 1, 15.0f))
    wui_send_msg75(SUB_LEADER_REQUEST, 0, nullptr);
}

// The panel holds the screen while it is open. A click one of its controls takes (but the close
// button) ends there: the rest of the panel is drawn in that frame as in any other, on the tab
// it began the frame with; the server's answer or the tab chosen shows from the next frame on.
int32_t wui_group_panel(float scale, float width) {
  ui_window_drawn(&wui_group_window);
  float s = scale, C = width / 2.0f;
  bool member = group_state[GRP_IN_GROUP] != 0;
  int32_t tab = wui_group_tab < 0 || wui_group_tab > 4 ? 0 : wui_group_tab;
  // The schedule's rows of sites may reach below the panel's usual bottom: it grows to hold them.
  ui_panel((C - 450.0f) * s, 120.0f * s, 900.0f * s, (wui_group_panel_bottom() - 120.0f) * s, 0.95f);
  // A member's panel wears the group's first emblem colour along its top.
  if (member) fill_emblem_colour(C - 450.0f, 120.0f, 900.0f, 4.0f, group_state[GRP_COLOUR1]);
  else fill(C - 450.0f, 120.0f, 900.0f, 4.0f, wui_emblem_colours[4], 1.0f);
  if (ui_button(C + 310.0f, 130.0f, 124.0f, 34.0f, cat(1338), 1, 15.0f)) {
    wui_group_open = 0;
    return 1;
  }
  if (!member) {
    text_at(C - 430.0f, 132.0f, 30.0f, cat(1828), GOLD, 1.0f, 0);
    founding_view(C);
  } else {
    member_header(C, tab);
    if (tab != 0) return wui_group_tab_page(C, tab);
    members_tab(C);
  }
  return 1;
}

// The group window takes its keys (G closes it, Esc its focused field and then it, Enter invites)
// and its fields the characters, only while it is drawn.
UiWindow wui_group_window = {"group", [] { return wui_group_open != 0; }, [] { wui_group_open = wui_group_focus = 0; },
                             wui_group_key, [](int32_t ch) { return wui_group_fields_char((char16_t)ch); }, 0, 0};

void wui_group_toggle() {
  wui_group_focus = 0;
  wui_group_open = !wui_group_open;
  if (!wui_group_open) return;
  wui_toolbar_window_opened(&wui_group_open);
  wui_send_msg75(SUB_REQUEST_STATE, 0, nullptr);
}

int32_t wui_group_key(int32_t vk) {
  if (!wui_group_open) return 0;
  if (vk == VK_ESCAPE) {
    if (wui_group_focus) wui_group_focus = 0;
    else wui_group_open = 0;
  } else if (vk == VK_G && !wui_group_focus) {
    wui_group_open = 0;
  } else if (vk == VK_RETURN && wui_group_focus) {
    // Enter invites in a group; it never founds one.
    if (group_state[GRP_IN_GROUP] && wui_group_invite[0]) {
      wui_send_msg75(SUB_INVITE, 0, wui_group_invite);
      for (char16_t& u : wui_group_invite) u = 0;
    }
    wui_group_focus = 0;
  }
  return 1;
}

int32_t wui_group_fields_char(char16_t ch) {
  if (!wui_group_open) return 0;
  if (!wui_group_focus) return 1;
  bool member = group_state[GRP_IN_GROUP] != 0;
  char16_t* f = member ? wui_group_invite : wui_group_name;
  int32_t n = field_length(f);
  if (ch == CH_BACKSPACE) {
    if (n > 0) f[n - 1] = 0;
    return 1;
  }
  if (n >= FIELD_UNITS) return 1;
  // Group names may hold blanks (never the first character); nicks may not.
  bool blank = ch == u' ' && n > 0 && !member;
  if (blank || (ch > 0x20 && ui_glyph_index(ch) != 0)) {
    f[n] = ch;
    f[n + 1] = 0;
  }
  return 1;
}
