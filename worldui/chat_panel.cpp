// The chat in the lower left corner of the WORLD screen. Closed: a button and the last lines,
// which fade out 22 to 25 seconds after they arrive. Open: five tabs with unread counters, the
// recent lines of the selected tab and the input line. Lines are wrapped into rows every frame;
// cell links "[x,y]" in them move the camera to the cell, and a click on another player's nick
// starts a private line to that player. Enter opens the chat, sends the line; Esc closes; Tab
// steps through the tabs.
#include <cstring>

#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/duel.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "ui/ui.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

enum {
  WRAP_ROWS = 5,       // rows one line may take
  WRAP_ROW_UNITS = 100,
  WRAP_ROW_MAX = 98,   // characters one row holds
  LINES_OPEN = 13,
  LINES_CLOSED = 6,
  LINK_INPUT_MAX = 58, // a link is only put into an input of at most this many characters
  LINK_NUMBER_LIMIT = 100000000,
  LANG_SEPARATOR = 35958,
};
// The virtual keys the chat takes.
enum { KEY_TAB = 0x09, KEY_RETURN = 0x0D, KEY_ESCAPE = 0x1B };

static const float ROW_HEIGHT = 23.0f;
static const float ROW_SIZE = 17.0f;
static const float ROW_WIDTH = 470.0f;
static const float SHOW_SECONDS = 25.0f;  // a closed chat's line is gone this long after it arrived
static const float FADE_SECONDS = 3.0f;   // ... and fades over the last three of them

static const float LINK_RGB[3] = {0.4f, 0.95f, 0.75f};
static const float NICK_RGB[3] = {1.0f, 0.8f, 0.45f};
static const float OWN_NICK_RGB[3] = {0.72f, 0.6f, 0.42f};

static const char16_t* chat_panel_cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }
static const char16_t* chat_panel_lang(int32_t byte_at) { return data_text + byte_at / 2; }

static int32_t chat_panel_units(const char16_t* s) {
  int32_t n = 0;
  while (s[n]) n++;
  return n;
}

// ---- keys ----

int32_t chat_is_open() { return chat_open; }

int32_t chat_open_key(int32_t vk) {
  if (chat_open || vk != KEY_RETURN || !chat_ready || world_substate != 0 || duel_invite_time > 0.0f ||
      duel_challenge_state != 0)
    return 0;
  chat_open = 1;
  chat_unseen = 0;
  return 1;
}

int32_t chat_on_key(int32_t vk) {
  if (!chat_open) return 0;
  if (vk == KEY_RETURN) chat_send_input();
  else if (vk == KEY_ESCAPE) chat_open = 0;
  else if (vk == KEY_TAB) chat_tab = (chat_tab + 1) % CHAT_TABS;
  return 1;
}

void chat_open_private(const char16_t* nick) {
  wstr_copy_bounded(chat_reply_nick, chat_reply_nick + CHAT_NICK_UNITS, nick);
  chat_tab = 4;
  chat_unseen = 0;
  wui_players_open = 0;
  chat_open = 1;
}

void chat_insert_link(int32_t x, int32_t y) {
  int32_t n = chat_panel_units(chat_input);
  if (n > LINK_INPUT_MAX) return;
  char16_t link[40];
  char16_t* end = link + 40;
  char16_t* p = link;
  if (n > 0 && chat_input[n - 1] != u' ') p = wstr_copy_bounded(p, end, u" ");
  p = wstr_copy_bounded(p, end, u"[");
  p = fmt_int_bounded(p, end, x);
  p = wstr_copy_bounded(p, end, u",");
  p = fmt_int_bounded(p, end, y);
  p = wstr_copy_bounded(p, end, u"] ");
  // Far cells have long numbers: a link that would not fit whole is not put in.
  if (n + (int32_t)(p - link) > CHAT_INPUT_MAX) return;
  wstr_copy_bounded(chat_input + n, chat_input + CHAT_INPUT_MAX + 1, link);
  chat_open = 1;
  chat_unseen = 0;
}

// ---- links ----

// A whole number at *i: an optional '-' and at least one digit, below the limit.
static bool read_number(const char16_t* t, int32_t* i, int32_t* out) {
  int32_t k = *i;
  bool negative = t[k] == u'-';
  if (negative) k++;
  if (t[k] < u'0' || t[k] > u'9') return false;
  int32_t v = 0;
  for (; t[k] >= u'0' && t[k] <= u'9'; k++) {
    v = 10 * v + (t[k] - u'0');
    if (v >= LINK_NUMBER_LIMIT) return false;
  }
  *out = negative ? -v : v;
  *i = k;
  return true;
}

int32_t chat_find_link(const char16_t* text, int32_t* start, int32_t* end, int32_t* x, int32_t* y) {
  for (int32_t s = 0; text[s]; s++) {
    if (text[s] != u'[') continue;
    int32_t i = s + 1, a = 0, b = 0;
    if (!read_number(text, &i, &a) || text[i] != u',') continue;
    i++;
    if (text[i] == u' ') i++;
    if (!read_number(text, &i, &b) || text[i] != u']') continue;
    *start = s, *end = i + 1, *x = a, *y = b;
    return 1;
  }
  return 0;
}

// ---- drawing ----

static float width_of(const char16_t* t, int32_t n) {
  char16_t part[WRAP_ROW_UNITS + 32];
  if (n > WRAP_ROW_UNITS + 31) n = WRAP_ROW_UNITS + 31;
  std::memcpy(part, t, (size_t)n * sizeof(char16_t));
  part[n] = 0;
  return ui_text_width(ROW_SIZE * ui_scale, part) / ui_scale;
}

// Text at (x, y) units.
static void text_at(float x, float y, float size, const char16_t* t, const float* rgb, float a, int32_t align) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, t, rgb[0], rgb[1], rgb[2], a, align);
}
static void rect_at(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}

// Breaks the text into at most five rows that fit the width at the row size, each at the last
// blank that fits (inside a word without one); the number of rows.
static int32_t wrap_rows(const char16_t* text, char16_t rows[WRAP_ROWS][WRAP_ROW_UNITS], int32_t starts[WRAP_ROWS]) {
  int32_t n = chat_panel_units(text), pos = 0, count = 0;
  while (pos < n && count < WRAP_ROWS) {
    // The most characters from pos that fit.
    int32_t k = 0;
    float w = 0.0f;
    while (pos + k < n && k < WRAP_ROW_MAX) {
      char16_t one[2] = {text[pos + k], 0};
      float cw = ui_text_width(ROW_SIZE * ui_scale, one) / ui_scale;
      if (k > 0 && w + cw > ROW_WIDTH) break;
      w += cw;
      k++;
    }
    int32_t take = k, next = pos + k;
    if (pos + k < n) {
      for (int32_t j = k - 1; j > 0; j--) {
        if (text[pos + j] == u' ') {
          take = j;
          next = pos + j + 1;
          break;
        }
      }
    }
    std::memcpy(rows[count], text + pos, (size_t)take * sizeof(char16_t));
    rows[count][take] = 0;
    starts[count] = pos;
    count++;
    pos = next;
  }
  return count;
}

// The prefix of a line by its kind (empty when the line's own tab is selected).
static const char16_t* kind_prefix(const ChatLine& l) {
  switch (l.kind) {
    case CHAT_KIND_PRIVATE:
      return chat_panel_cat(1144);
    case CHAT_KIND_GROUP:
      return chat_tab == l.tab ? u"" : chat_panel_cat(1145);
    case CHAT_KIND_3:
      return chat_panel_cat(1147);
    case CHAT_KIND_4:
      return chat_tab == l.tab ? u"" : chat_panel_cat(1146);
    default:
      return u"";
  }
}

static float kind_brightness(const ChatLine& l) {
  if (l.sender == 0) return 0.45f;
  if (l.kind == CHAT_KIND_GROUP) return 1.0f;
  if (l.kind == CHAT_KIND_GENERAL) return 0.97f;
  return 0.95f;
}

// The links of one row drawn again over it, underlined; a click moves the camera to the cell.
static int32_t row_links(const char16_t* row, float y, float alpha) {
  int32_t offset = 0;
  for (;;) {
    int32_t s, e, x, yy;
    if (!chat_find_link(row + offset, &s, &e, &x, &yy)) return 0;
    s += offset, e += offset;
    float lx = 30.0f + width_of(row, s);
    float lw = width_of(row + s, e - s);
    char16_t link[WRAP_ROW_UNITS];
    std::memcpy(link, row + s, (size_t)(e - s) * sizeof(char16_t));
    link[e - s] = 0;
    bool over = ui_mouse_in(lx, y, lw, ROW_HEIGHT);
    text_at(lx, y, ROW_SIZE, link, LINK_RGB, alpha, 0);
    rect_at(lx, y + 20.0f, lw, over ? 2.0f : 1.0f, LINK_RGB[0], LINK_RGB[1], LINK_RGB[2], alpha);
    if (over) {
      ui_hover = 1;
      if (input_click) {
        input_click = 0;
        wui_focus_cell(x, yy);
        chat_open = 0;
        return 1;
      }
    }
    offset = e;
  }
}

// One history line drawn with its bottom at y; the y of its top, or a negative value when the
// list ends here (it would reach above the open panel). *used: a click was taken.
static float draw_line(const ChatLine& l, float y, float alpha, float H, int32_t* used) {
  bool player = l.sender != 0;
  char16_t full[CHAT_TEXT_UNITS + 2 * CATALOG_SLOT_UNITS + CHAT_NICK_UNITS + 4];
  char16_t* end = full + sizeof full / sizeof full[0];
  const char16_t* prefix = kind_prefix(l);
  char16_t* p = wstr_copy_bounded(full, end, prefix);
  int32_t nick_at = (int32_t)(p - full);
  if (player) p = wstr_copy_bounded(wstr_copy_bounded(p, end, l.nick), end, u": ");
  int32_t nick_end = (int32_t)(p - full);
  wstr_copy_bounded(p, end, l.text);

  char16_t rows[WRAP_ROWS][WRAP_ROW_UNITS];
  int32_t starts[WRAP_ROWS];
  int32_t n = wrap_rows(full, rows, starts);
  float top = y - ROW_HEIGHT * (float)n;
  if (chat_open && top < H - 416.0f) return -1.0f;
  if (!chat_open) rect_at(26.0f, top, 486.0f, ROW_HEIGHT * (float)n, 0.0f, 0.0f, 0.0f, 0.02f * alpha);
  float b = kind_brightness(l);
  const float rgb[3] = {b, b, b};
  for (int32_t r = 0; r < n; r++) text_at(30.0f, top + ROW_HEIGHT * (float)r, ROW_SIZE, rows[r], rgb, alpha, 0);

  if (player && nick_at < WRAP_ROW_MAX) {
    // The nick and ": " again over the first row in the nick colour (it may run on to the next
    // row only when the prefix fills the first, which a nick of 11 characters cannot).
    int32_t row_len = chat_panel_units(rows[0]);
    int32_t ne = nick_end < row_len ? nick_end : row_len;
    if (ne > nick_at) {
      char16_t nick[CHAT_NICK_UNITS + 4];
      std::memcpy(nick, full + nick_at, (size_t)(ne - nick_at) * sizeof(char16_t));
      nick[ne - nick_at] = 0;
      float nx = 30.0f + width_of(full, nick_at);
      float nw = width_of(nick, ne - nick_at);
      bool own = (uint32_t)l.sender == account_id;
      if (!own && ui_mouse_in(nx, top, nw, ROW_HEIGHT)) {
        rect_at(nx - 2.0f, top, nw + 4.0f, ROW_HEIGHT, NICK_RGB[0], NICK_RGB[1], NICK_RGB[2], 0.18f * alpha);
        ui_hover = 1;
        if (input_click && !*used) {
          input_click = 0;
          *used = 1;
          wstr_copy_bounded(chat_reply_nick, chat_reply_nick + CHAT_NICK_UNITS, l.nick);
          chat_tab = 4;
          chat_open = 1;
        }
      }
      text_at(nx, top, ROW_SIZE, nick, own ? OWN_NICK_RGB : NICK_RGB, alpha, 0);
    }
  }
  for (int32_t r = 0; r < n && !*used; r++)
    if (row_links(rows[r], top + ROW_HEIGHT * (float)r, alpha)) *used = 1;
  return top;
}

// The lines, newest first, stacked upwards from above the input or the button. A link that closes
// the chat or a nick that opens it on the reply tab changes the chat after the lines are drawn:
// the frame of the click shows every line as the frame before it did.
static int32_t draw_lines(float H) {
  int32_t used = 0, shown = 0, most = chat_open ? LINES_OPEN : LINES_CLOSED;
  const int32_t open = chat_open, tab = chat_tab;
  int32_t asked_open = open, asked_tab = tab;
  float y = H - 96.0f;
  for (int32_t i = chat_history_count - 1; i >= 0 && shown < most; i--) {
    const ChatLine& l = chat_history[i];
    if (open && tab != 0 && l.tab != tab) continue;
    float alpha = 1.0f;
    if (!open) {
      alpha = math_fmin(1.0f, (SHOW_SECONDS - (game_time - l.game_time)) / FADE_SECONDS);
      if (alpha <= 0.0f) break;
    }
    float top = draw_line(l, y, alpha, H, &used);
    if (chat_open != open || chat_tab != tab) {
      asked_open = chat_open, asked_tab = chat_tab;
      chat_open = open, chat_tab = tab;
    }
    if (top < 0.0f) break;
    y = top;
    shown++;
  }
  chat_open = asked_open, chat_tab = asked_tab;
  return used;
}

// The input line with its caret; a long line shows its end.
static void input_line(float H) {
  const char16_t* shown = chat_input;
  char16_t line[CHAT_INPUT_MAX + 2];
  for (;;) {
    char16_t* p = wstr_copy_bounded(line, line + CHAT_INPUT_MAX + 2, shown);
    if (math_trunc_int(2.0f * game_time) & 1) wstr_copy_bounded(p, line + CHAT_INPUT_MAX + 2, u"_");
    if (!shown[0] || ui_text_width(18.0f * ui_scale, line) / ui_scale <= 456.0f) break;
    shown++;
  }
  static const float WHITE[3] = {1.0f, 1.0f, 1.0f};
  text_at(36.0f, H - 86.0f, 18.0f, line, WHITE, 1.0f, 0);
  if (chat_input[0]) return;
  char16_t hint[2 * CATALOG_SLOT_UNITS];
  char16_t* end = hint + 2 * CATALOG_SLOT_UNITS;
  if (chat_tab == 4 && chat_reply_nick[0]) wstr_copy_bounded(wstr_copy_bounded(hint, end, chat_panel_cat(1133)), end, chat_reply_nick);
  else if (chat_tab == 2) wstr_copy_bounded(hint, end, chat_panel_cat(1134));
  else if (chat_tab == 3) wstr_copy_bounded(hint, end, chat_panel_cat(1135));
  else if (chat_tab == 4) wstr_copy_bounded(hint, end, chat_panel_cat(1136));
  else wstr_copy_bounded(hint, end, chat_panel_cat(1137));
  static const float HINT[3] = {0.55f, 0.6f, 0.66f};
  text_at(50.0f, H - 85.0f, 16.0f, hint, HINT, 1.0f, 0);
}

// The tabs of the open chat, the current one lit; the tab clicked (-1: none), which the panel
// turns to once its lines are drawn as the frame began.
static int32_t tabs(float H) {
  int32_t chosen = -1;
  if (chat_tab == 0) std::memset(chat_unread, 0, sizeof chat_unread);
  else chat_unread[chat_tab] = 0;
  for (int32_t t = 0; t < CHAT_TABS; t++) {
    float x = 26.0f + 96.0f * (float)t;
    if (ui_button(x, H - 452.0f, 94.0f, 32.0f, chat_panel_cat(1138 + t), 1, 15.0f)) chosen = t;
    if (t == chat_tab) rect_at(x, H - 423.0f, 94.0f, 3.0f, 1.0f, 0.82f, 0.42f, 1.0f);
    if (chat_unread[t] > 0) {
      rect_at(x + 70.0f, H - 466.0f, 24.0f, 19.0f, 0.75f, 0.16f, 0.12f, 0.95f);
      char16_t count[16];
      fmt_int(count, chat_unread[t] > 99 ? 99 : chat_unread[t]);
      static const float WHITE[3] = {1.0f, 1.0f, 1.0f};
      text_at(x + 82.0f, H - 465.0f, 13.0f, count, WHITE, 1.0f, 1);
    }
  }
  return chosen;
}

// The open chat takes every key (Enter sends, Esc closes, Tab the next tab) and its input line
// the characters, only while it is drawn. A frame that does not draw it (a view that holds the
// screen, another screen) closes it; the line typed stays for its next opening.
UiWindow wui_chat_window = {"chat", [] { return chat_open != 0; }, [] { chat_open = 0; }, chat_on_key,
                            [](int32_t ch) {
                              ui_field_type(chat_input, CHAT_INPUT_MAX, ch, 1);
                              return 1;
                            },
                            0, 0};

static int32_t chat_panel_drawn(float scale, float height) {
  float H = height;
  if (!chat_ready) {
    chat_open = 0;
    return 0;
  }
  // The button that closes or opens the chat, or a tab, takes the click; the chat changes after
  // the frame is drawn as it began, so that its lines stay in the frame of the click.
  int32_t used = 0, toggled = 0, chosen = -1;
  if (chat_open) {
    ui_window_drawn(&wui_chat_window);
    // The open chat owns its clicks, from the close button above the panel to the input box.
    ui_claim_clicks(20.0f * scale, (H - CHAT_OPEN_TOP) * scale, 494.0f * scale, (CHAT_OPEN_TOP - 48.0f) * scale);
    if (ui_button(398.0f, H - CHAT_OPEN_TOP, 116.0f, 28.0f, chat_panel_cat(1132), 1, 14.0f)) toggled = used = 1;
    ui_panel(20.0f * scale, (H - 458.0f) * scale, 494.0f * scale, 410.0f * scale, 0.9f);
    rect_at(30.0f, H - 92.0f, 470.0f, 36.0f, 0.02f, 0.05f, 0.08f, 0.9f);
    input_line(H);
    chosen = tabs(H);
    if (chosen >= 0) used = 1;
  } else {
    char16_t label[CATALOG_SLOT_UNITS + 40];
    char16_t* end = label + sizeof label / sizeof label[0];
    char16_t* p = wstr_copy_bounded(label, end, chat_panel_cat(1143));
    if (chat_unseen > 0) fmt_int_bounded(wstr_copy_bounded(p, end, chat_panel_lang(LANG_SEPARATOR)), end, chat_unseen);
    if (ui_button(20.0f, H - 92.0f, 210.0f, 36.0f, label, 1, 17.0f)) toggled = used = 1;
  }
  if (draw_lines(H)) used = 1;
  // The open panel (and its input box, a text field) keeps its clicks from the map behind it.
  if (chat_open && ui_mouse_over(20.0f, H - CHAT_OPEN_TOP, 494.0f, CHAT_OPEN_TOP - 48.0f) && input_click) {
    input_click = 0;
    used = 1;
  }
  if (toggled) {
    chat_open = !chat_open;
    if (chat_open) chat_unseen = 0;
  }
  if (chosen >= 0) {
    chat_tab = chosen;
    chat_unread[chosen] = 0;
    if (chosen == 0) std::memset(chat_unread, 0, sizeof chat_unread);
  }
  return used;
}

int32_t chat_panel(float scale, float height) { return chat_panel_drawn(scale, height); }
