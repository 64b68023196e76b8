// The contact list: the server's list of friends, incoming friend requests and blocked players in
// three tabs of nine rows a page, with the nick field to add or block a player by name. Every
// button sends a request (MSG_GROUP_REQUEST); the list changes only when the server sends it again.
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/server_tables.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "worldui/panel_text.h"
#include "worldui/social_panels.h"
#include "worldui/world_screen.h"
#include "worldui/toolbar_panels.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_players_open = 0;
int32_t wui_players_tab = 0;
int32_t wui_players_page = 0;
char16_t wui_players_nick[12];
int32_t wui_players_focus = 0;
uint32_t wui_players_armed = 0;
float wui_players_armed_until = 0.0f;

enum {
  NICK_MAX = 11,
  ROWS_PER_PAGE = 9,
  SUB_ADD = 1, SUB_ACCEPT = 2, SUB_DECLINE = 3, SUB_REMOVE = 4, SUB_BLOCK = 5, SUB_UNBLOCK = 6,
  VK_RETURN = 13, VK_ESCAPE = 27, VK_F = 70, CH_BACKSPACE = 8,
  SMALL_INVITE = 1,
};
static const float ARM_SECONDS = 3.0f;
static const float WHITE[3] = {1.0f, 1.0f, 1.0f};

// ---- the contact record as received: [0] kind, [1] u32 id, [5] nick, [29] online, [30] i32 x,
// [34] i32 y, [38] u32 seconds since last seen ----
static int32_t kind_of(const uint8_t* c) { return c[0]; }
static uint32_t id_of(const uint8_t* c) { return msg_u32(c, 1); }
static int32_t online_of(const uint8_t* c) { return c[29]; }

void wui_social_text(char16_t* dst, const char16_t* src, int32_t max) {
  int32_t n = 0;
  for (int32_t i = 0; src && i < max && src[i]; i++)
    if (src[i] == u' ' || ui_glyph_index(src[i]) != 0) dst[n++] = src[i];
  dst[n] = 0;
}

static void nick_of(const uint8_t* c, char16_t out[12]) { msg_append_server_text(out, out + 12, c + 5, NICK_MAX); }

int32_t wui_contact_count(int32_t kind) {
  int32_t n = 0;
  for (int32_t i = 0; i < world_contact_count; i++) n += kind_of(world_contacts[i]) == kind;
  return n;
}

void wui_send_msg40(int32_t sub, int32_t value, const char16_t* nick) {
  uint8_t m[32];
  net_send(m, msg_group_request(m, sub, value, nick));
}

char16_t* wui_last_seen_text(char16_t* dst, uint32_t seconds) {
  char16_t* end = dst + 2 * CATALOG_SLOT_UNITS + 16;
  if (seconds > 20000000u) return wstr_copy_bounded(dst, end, cat(1653));
  char16_t* p = wstr_copy_bounded(dst, end, cat(1654));
  if (seconds < 3600u) return wstr_copy_bounded(fmt_int_bounded(p, end, (int32_t)(seconds / 60u + 1u)), end, cat(1211));
  if (seconds < 172800u) return wstr_copy_bounded(fmt_int_bounded(p, end, (int32_t)(seconds / 3600u)), end, cat(1308));
  return wstr_copy_bounded(fmt_int_bounded(p, end, (int32_t)(seconds / 86400u)), end, cat(1655));
}

static int32_t nick_length() {
  int32_t n = 0;
  while (n < NICK_MAX && wui_players_nick[n]) n++;
  return n;
}

static void send_typed(int32_t sub) {
  wui_send_msg40(sub, 0, wui_players_nick);
  for (char16_t& u : wui_players_nick) u = 0;
}

// A friend can be invited into the small group: online, not yet a member, the group has room
// and is either empty or led by the player.
static bool can_invite(uint32_t id) {
  for (int32_t i = 0; i < world_party_count; i++)
    if (msg_u32(world_party[i], 0) == id) return false;
  if (world_party_count > 3) return false;
  return world_party_count == 0 || small_group.leader == account_id;
}

// The nick field drawn as a button: the text with a caret blinking twice a second while it has
// focus, or the hint while it is empty and without focus. 1 when it was clicked.
int32_t wui_text_field(float x, float y, float w, float h, const char16_t* text, int32_t focus, float size,
                       int32_t enabled, UiSite site) {
  char16_t shown[16];
  char16_t* p = wstr_copy_bounded(shown, shown + 14, text);
  if (focus && (math_trunc_int(game_time * 2.0f) & 1)) wstr_copy_bounded(p, shown + 16, u"_");
  const char16_t* label = !text[0] && !focus ? cat(1659) : shown;
  return ui_field(x, y, w, h, label, 1, enabled, size, site);
}

static void status_square(float x, float y, int32_t online) {
  float s = ui_scale;
  if (online == 1) ui_fill_rect(x * s, y * s, 10.0f * s, 10.0f * s, 0.3f, 0.95f, 0.4f, 1.0f);
  else if (online == 2) ui_fill_rect(x * s, y * s, 10.0f * s, 10.0f * s, 1.0f, 0.7f, 0.2f, 1.0f);
  else ui_fill_rect(x * s, y * s, 10.0f * s, 10.0f * s, 0.4f, 0.42f, 0.45f, 1.0f);
}

// One row of the selected tab, drawn whole also in the frame one of its buttons acts in.
static void contact_row(float C, float y, const uint8_t* c, int32_t tab) {
  float s = ui_scale;
  ui_fill_rect((C - 370.0f) * s, y * s, 740.0f * s, 44.0f * s, 0.04f, 0.06f, 0.08f, 0.9f);
  int32_t online = online_of(c);
  status_square(C - 362.0f, y + 17.0f, online);
  char16_t nick[12];
  nick_of(c, nick);
  text_at(C - 342.0f, y + 4.0f, fit_size(nick, 19.0f, 12.0f, 290.0f), nick, WHITE, 1.0f, 0);
  uint32_t id = id_of(c);
  if (tab == 0) {
    Line second;
    if (online == 0) {
      char16_t seen[2 * CATALOG_SLOT_UNITS + 16];
      wui_last_seen_text(seen, msg_u32(c, 38));
      second.add(seen);
    } else {
      second.add(cat(online == 2 ? 1662 : 1663))
          .direction(axis_delta(msg_i32(c, 30), ship_cell_x), axis_delta(msg_i32(c, 34), ship_cell_y));
    }
    text_at(C - 342.0f, y + 25.0f, 14.0f, second.text(), DIM, 1.0f, 0);
    if (ui_button(C - 40.0f, y + 6.0f, 120.0f, 32.0f, cat(1664), online != 0, 14.0f)) {
      chat_open_private(nick);
      wui_players_open = 0;
    }
    if (ui_button(C + 86.0f, y + 6.0f, 120.0f, 32.0f, cat(1665), online != 0 && can_invite(id), 14.0f))
      wui_send_point_command(SMALL_INVITE, (int32_t)id, 0, 0);
    bool armed = wui_players_armed != 0 && wui_players_armed == id;
    if (ui_button(C + 212.0f, y + 6.0f, 150.0f, 32.0f, cat(armed ? 1666 : 1667), 1, 14.0f)) {
      if (armed) {
        wui_send_msg40(SUB_REMOVE, (int32_t)id, nullptr);
        wui_players_armed = 0;
      } else {
        wui_players_armed = id;
        wui_players_armed_until = game_time + ARM_SECONDS;
      }
    }
  } else if (tab == 1) {
    text_at(C - 342.0f, y + 25.0f, 14.0f, cat(1668), DIM, 1.0f, 0);
    static const float xs[3] = {-40.0f, 86.0f, 212.0f};
    static const float ws[3] = {120.0f, 120.0f, 150.0f};
    static const float sizes[3] = {14.0f, 14.0f, 13.0f};
    static const int32_t labels[3] = {1669, 1670, 1671};
    static const int32_t subs[3] = {SUB_ACCEPT, SUB_DECLINE, SUB_BLOCK};
    for (int32_t k = 0; k < 3; k++)
      if (ui_button(C + xs[k], y + 6.0f, ws[k], 32.0f, cat(labels[k]), 1, sizes[k]))
        wui_send_msg40(subs[k], (int32_t)id, nullptr);
  } else if (ui_button(C + 212.0f, y + 6.0f, 150.0f, 32.0f, cat(1672), 1, 14.0f)) {
    wui_send_msg40(SUB_UNBLOCK, (int32_t)id, nullptr);
  }
}

// The panel holds the screen while it is open. A click one of its controls takes (but the close
// button) ends there: the rest of the panel is drawn in that frame as in any other, with the tab
// and the page it began the frame with; a tab or a page chosen shows from the next frame on.
int32_t wui_players_panel(float scale, float width) {
  ui_window_drawn(&wui_players_window);
  float s = scale, C = width / 2.0f;
  int32_t counts[3] = {wui_contact_count(0), wui_contact_count(1), wui_contact_count(2)};
  int32_t tab = wui_players_tab < 0 || wui_players_tab > 2 ? 0 : wui_players_tab;
  int32_t page = wui_players_page;
  ui_panel((C - 390.0f) * s, 170.0f * s, 780.0f * s, 640.0f * s, 0.95f);
  text_at(C - 370.0f, 182.0f, 28.0f, cat(1656), WHITE, 1.0f, 0);
  if (ui_button(C + 260.0f, 182.0f, 114.0f, 34.0f, cat(1338), 1, 16.0f)) {
    wui_players_focus = 0;
    wui_players_open = 0;
    return 1;
  }
  for (int32_t i = 0; i < 3; i++) {
    float x = C - 370.0f + 248.0f * (float)i;
    Line label;
    label.add(cat(1656 + i)).add(u"  ").num(counts[i]);
    if (ui_button(x, 228.0f, 240.0f, 38.0f, label.text(), 1, 17.0f)) {
      wui_players_tab = i;
      wui_players_page = 0;
    }
    if (i == tab) ui_fill_rect(x * s, 264.0f * s, 240.0f * s, 3.0f * s, 1.0f, 0.8f, 0.3f, 1.0f);
  }
  if (wui_text_field(C - 370.0f, 280.0f, 340.0f, 40.0f, wui_players_nick, wui_players_focus, 18.0f, 1))
    wui_players_focus = 1;
  if (wui_players_focus) ui_fill_rect((C - 370.0f) * s, 318.0f * s, 340.0f * s, 2.0f * s, 1.0f, 0.8f, 0.3f, 1.0f);
  bool typed = nick_length() >= 2;
  if (ui_button(C - 20.0f, 280.0f, 180.0f, 40.0f, cat(1660), typed, 17.0f)) send_typed(SUB_ADD);
  if (ui_button(C + 170.0f, 280.0f, 200.0f, 40.0f, cat(1661), typed, 15.0f)) send_typed(SUB_BLOCK);
  if (wui_players_armed_until < game_time) wui_players_armed = 0;

  int32_t skip = page * ROWS_PER_PAGE, row = 0, seen = 0;
  for (int32_t i = 0; i < world_contact_count && row < ROWS_PER_PAGE; i++) {
    const uint8_t* c = world_contacts[i];
    if (kind_of(c) != tab) continue;
    if (seen++ < skip) continue;
    contact_row(C, 334.0f + 48.0f * (float)row, c, tab);
    row++;
  }
  int32_t n = counts[tab];
  if (n == 0) text_at(C - 366.0f, 342.0f, 18.0f, cat(1673 + tab), DIM, 1.0f, 0);
  if (n > ROWS_PER_PAGE) {
    if (ui_button(C - 60.0f, 768.0f, 50.0f, 32.0f, u"<", page > 0, 18.0f)) wui_players_page = page - 1;
    if (ui_button(C + 10.0f, 768.0f, 50.0f, 32.0f, u">", page < (n + 8) / 9 - 1, 18.0f)) wui_players_page = page + 1;
  }
  return 1;
}

// The contact list takes its keys (F closes it, Esc its focused field and then it, Enter adds the
// typed nick) and its nick field the characters, only while it is drawn.
UiWindow wui_players_window = {"contact list", [] { return wui_players_open != 0; },
                               [] { wui_players_open = wui_players_focus = 0; }, wui_players_key,
                               [](int32_t ch) { return wui_players_nick_char((char16_t)ch); }, 0, 0};

int32_t wui_players_show() {
  wui_toolbar_window_opened(&wui_players_open);
  wui_players_open = 1;
  wui_players_focus = 0;
  wui_players_page = 0;
  int32_t requests = wui_contact_count(1) > 0;
  wui_players_tab = requests ? 1 : 0;
  return requests;
}

int32_t wui_players_key(int32_t vk) {
  if (!wui_players_open) return 0;
  if (vk == VK_ESCAPE) {
    if (wui_players_focus) wui_players_focus = 0;
    else wui_players_open = 0;
  } else if (vk == VK_RETURN) {
    if (nick_length() >= 2) send_typed(SUB_ADD);
  } else if (vk == VK_F && !wui_players_focus) {
    wui_players_open = 0;
  }
  return 1;
}

int32_t wui_players_nick_char(char16_t ch) {
  if (!wui_players_open) return 0;
  if (!wui_players_focus) return 1;
  int32_t n = nick_length();
  if (ch == CH_BACKSPACE) {
    if (n > 0) wui_players_nick[n - 1] = 0;
  } else if (ch > 0x20 && ui_glyph_index(ch) != 0 && n < NICK_MAX) {
    wui_players_nick[n] = ch;
    wui_players_nick[n + 1] = 0;
  }
  return 1;
}
