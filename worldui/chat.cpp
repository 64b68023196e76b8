// The chat's history, its two incoming messages, the mute list and the typed line: Enter turns
// it into a command (group, third channel, private), a mute or a general line for the server.
// Lines from the server are text only: characters the interface font cannot draw (and so the
// colour codes) are dropped from the text and shown as '?' in a nick.
#include "worldui/chat.h"

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "sound/sound.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/server_lists.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

ChatLine chat_history[CHAT_HISTORY_MAX];
int32_t chat_history_count = 0;
int32_t chat_tab = 0;
int32_t chat_open = 0;
int32_t chat_ready = 0;
int32_t chat_unread[CHAT_TABS];
int32_t chat_unseen = 0;
int32_t chat_line_kind = 0;
char16_t chat_input[CHAT_INPUT_MAX + 1];
char16_t chat_reply_nick[CHAT_NICK_UNITS];
char16_t chat_mutes[CHAT_MUTES_MAX][CHAT_NICK_UNITS];

const uint8_t chat_kind_tab[5] = {1, 4, 2, 4, 3};

// The language texts of the tab commands and the notice of a mute line that is too long, and
// the notice of a full mute list (byte positions in the language block).
enum {
  LANG_GROUP_COMMAND = 32956,
  LANG_THIRD_COMMAND = 32964,
  LANG_PRIVATE_COMMAND = 32972,
  LANG_MUTE_TOO_LONG = 32980,
  LANG_MUTES_FULL = 67994,
};
// The longest mute line: the command and an 11-character nick.
enum { MUTE_LINE_MAX = 16 };

static const char16_t MUTE_LATIN[] = u"/mute ";
static const char16_t MUTE[] = u"/мут ";

static const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }
static const char16_t* lang(int32_t byte_at) { return data_text + byte_at / 2; }

static int32_t units(const char16_t* s) {
  int32_t n = 0;
  while (s[n]) n++;
  return n;
}

static bool starts_with(const char16_t* s, const char16_t* prefix) {
  for (int32_t i = 0; prefix[i]; i++)
    if (s[i] != prefix[i]) return false;
  return true;
}

static bool drawable(char16_t c) { return c == u' ' || ui_glyph_index(c) != 0; }

// ---- the history ----

int32_t chat_mute_index(const char16_t* nick) {
  if (!nick[0]) return 0;
  for (int32_t i = 0; i < CHAT_MUTES_MAX; i++)
    if (chat_mutes[i][0] && wstr_equal(chat_mutes[i], nick)) return i + 1;
  return 0;
}

void chat_add_line(int32_t sender, const char16_t* nick, const char16_t* text) {
  int32_t kind = chat_line_kind;
  chat_line_kind = 0;
  if (kind < 0 || kind > 4) kind = 0;
  if (sender != 0 && chat_mute_index(nick)) return;
  if (chat_history_count >= CHAT_HISTORY_MAX) {
    std::memmove(chat_history, chat_history + 1, (CHAT_HISTORY_MAX - 1) * sizeof(ChatLine));
    chat_history_count = CHAT_HISTORY_MAX - 1;
  }
  ChatLine& l = chat_history[chat_history_count++];
  l.sender = sender;
  l.game_time = game_time;
  l.kind = kind;
  l.tab = sender != 0 ? chat_kind_tab[kind] : chat_tab;
  wstr_copy_bounded(l.nick, l.nick + CHAT_NICK_UNITS, nick);
  wstr_copy_bounded(l.text, l.text + CHAT_TEXT_UNITS, text);
  if (sender == 0 || (uint32_t)sender == account_id || kind == CHAT_KIND_3) return;
  if (!chat_open || (chat_tab != 0 && chat_tab != l.tab)) chat_unread[l.tab]++;
  if (!chat_open) {
    chat_unseen++;
    if (game_state == WORLD) snd_tone(880.0f, 990.0f, 0.08f, 0.06f, WAVEFORM_SINE);
  }
}

// A notice of the client itself, under the selected tab.
static void local_notice(const char16_t* a, const char16_t* b = u"") {
  char16_t text[CHAT_TEXT_UNITS];
  char16_t* end = text + CHAT_TEXT_UNITS;
  wstr_copy_bounded(wstr_copy_bounded(text, end, a), end, b);
  chat_line_kind = 0;
  chat_add_line(0, u"", text);
}

// ---- the incoming lines ----

static uint32_t read_u32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
static char16_t read_unit(const uint8_t* p) { return (char16_t)(p[0] | p[1] << 8); }

// A nick of 12 units: unit 11 forced to 0, every character the font cannot draw shown as '?'.
static void read_nick(char16_t* nick, const uint8_t* p) {
  for (int32_t i = 0; i < CHAT_NICK_UNITS; i++) nick[i] = read_unit(p + 2 * i);
  nick[CHAT_NICK_UNITS - 1] = 0;
  for (int32_t i = 0; nick[i]; i++)
    if (!drawable(nick[i])) nick[i] = u'?';
}

// The text of n units (at most 80 taken), keeping only blanks and drawable characters.
static int32_t read_text(char16_t* text, const uint8_t* p, int32_t n) {
  if (n > CHAT_TEXT_IN_MAX) n = CHAT_TEXT_IN_MAX;
  int32_t k = 0;
  for (int32_t i = 0; i < n; i++) {
    char16_t c = read_unit(p + 2 * i);
    if (c && drawable(c)) text[k++] = c;
  }
  text[k] = 0;
  return k;
}

int32_t chat_on_line_msg(const uint8_t* m, int32_t len) {
  if (len < 31 || len > 195 || !(len & 1)) return 0;
  char16_t nick[CHAT_NICK_UNITS];
  char16_t text[CHAT_TEXT_IN_MAX + 1];
  read_nick(nick, m + 7);
  chat_ready = 1;
  if (read_text(text, m + 31, (len - 31) / 2) == 0) return 1;
  chat_line_kind = CHAT_KIND_GENERAL;
  chat_add_line((int32_t)read_u32(m + 3), nick, text);
  return 1;
}

int32_t chat_on_line(const uint8_t* m, int32_t len) { return chat_on_line_msg(m, len); }

// Every message of type 43 is the chat's: one of a wrong length is taken and dropped here.
int32_t chat_on_notice(const uint8_t* m, int32_t len) {
  if (len < 32 || len > 200 || (len & 1)) return 1;
  int32_t channel = m[3];
  char16_t nick[CHAT_NICK_UNITS];
  char16_t text[CHAT_TEXT_IN_MAX + 1];
  read_nick(nick, m + 8);
  if (read_text(text, m + 32, (len - 32) / 2) == 0 || chat_mute_index(nick)) return 1;
  chat_line_kind = channel == 4 ? CHAT_KIND_4 : channel & 3;
  chat_add_line((int32_t)read_u32(m + 4), nick, text);
  if (channel == 1 || channel == 3) wstr_copy_bounded(chat_reply_nick, chat_reply_nick + CHAT_NICK_UNITS, nick);
  if (channel == 1) {
    char16_t notice[UI_NOTICE_MAX + 1];
    char16_t* end = notice + UI_NOTICE_MAX + 1;
    wstr_copy_bounded(wstr_copy_bounded(notice, end, cat(1579)), end, nick);
    ui_notify(notice);
    snd_tone(740.0f, 990.0f, 0.12f, 0.12f, WAVEFORM_SINE);
  }
  return 1;
}

void chat_on_close() {
  chat_open = 0;
  chat_ready = 0;
}

// ---- sending ----

void chat_send(int32_t channel, const char16_t* nick, const char16_t* text) {
  int32_t n = units(text);
  if (n == 0) return;
  if (n > CHAT_TEXT_IN_MAX) n = CHAT_TEXT_IN_MAX;
  uint8_t m[28 + 2 * CHAT_TEXT_IN_MAX];
  net_send(m, msg_chat_to(m, channel, nick ? nick : u"", text, n));
}

// "/x " where x is the Latin or the Cyrillic letter.
static bool command_is(const char16_t* text, char16_t latin, char16_t cyrillic) {
  return text[0] == u'/' && (text[1] == latin || text[1] == cyrillic) && text[2] == u' ';
}

int32_t chat_command(const char16_t* text) {
  if (command_is(text, u'a', u'а')) {
    chat_send(3, nullptr, text + 3);
    return 1;
  }
  if (command_is(text, u'g', u'г')) {
    if (world_party_count >= 1) chat_send(2, nullptr, text + 3);
    else local_notice(cat(1651));
    return 1;
  }
  if (command_is(text, u'w', u'л')) {
    // The nick runs to the next blank; a nick holds at most 11 characters.
    const char16_t* p = text + 3;
    char16_t nick[CHAT_NICK_UNITS];
    int32_t n = 0;
    for (; *p && *p != u' '; p++)
      if (n < CHAT_NICK_UNITS - 1) nick[n++] = *p;
    nick[n] = 0;
    while (*p == u' ') p++;
    if (n > 0 && *p) chat_send(1, nick, p);
    else local_notice(cat(1652));
    return 1;
  }
  return 0;
}

// "/мут nick": unmutes a muted nick, else mutes it in the first free slot.
static void mute_line(const char16_t* line) {
  if (units(line) > MUTE_LINE_MAX) {
    local_notice(lang(LANG_MUTE_TOO_LONG));
    return;
  }
  const char16_t* nick = line + units(MUTE);
  if (!nick[0]) return;
  int32_t at = chat_mute_index(nick);
  if (at) {
    chat_mutes[at - 1][0] = 0;
    local_notice(cat(2154), nick);
    return;
  }
  for (int32_t i = 0; i < CHAT_MUTES_MAX; i++) {
    if (chat_mutes[i][0]) continue;
    wstr_copy_bounded(chat_mutes[i], chat_mutes[i] + CHAT_NICK_UNITS, nick);
    local_notice(cat(2155), nick);
    return;
  }
  // Every slot is taken: say so rather than claim the nick was muted.
  local_notice(lang(LANG_MUTES_FULL));
}

void chat_send_input() {
  chat_open = 0;
  if (!chat_input[0]) return;
  if (starts_with(chat_input, MUTE_LATIN)) {
    // "/mute " is one unit longer than "/мут ": the rest moves one place left.
    int32_t n = units(chat_input);
    for (int32_t i = 0; MUTE[i]; i++) chat_input[i] = MUTE[i];
    for (int32_t i = 6; i <= n; i++) chat_input[i - 1] = chat_input[i];
  }
  if (chat_input[0] != u'/' && chat_tab >= 2 && chat_tab <= 4) {
    if (chat_tab == 4 && !chat_reply_nick[0]) {
      // Nobody to send to yet: the chat stays open with the typed line.
      local_notice(cat(1136));
      chat_open = 1;
      return;
    }
    static const int32_t prefix[3] = {LANG_GROUP_COMMAND, LANG_THIRD_COMMAND, LANG_PRIVATE_COMMAND};
    char16_t line[8 + CHAT_NICK_UNITS + CHAT_INPUT_MAX + 8];
    char16_t* end = line + sizeof line / sizeof line[0];
    char16_t* p = wstr_copy_bounded(line, end, lang(prefix[chat_tab - 2]));
    if (chat_tab == 4) p = wstr_copy_bounded(wstr_copy_bounded(p, end, chat_reply_nick), end, u" ");
    wstr_copy_bounded(p, end, chat_input);
    chat_command(line);
  } else if (chat_command(chat_input)) {
  } else if (starts_with(chat_input, MUTE)) {
    mute_line(chat_input);
  } else {
    uint8_t m[3 + 2 * CHAT_INPUT_MAX];
    net_send(m, msg_chat_say(m, chat_input, units(chat_input)));
  }
  chat_input[0] = 0;
}
