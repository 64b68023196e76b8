// The world's text chat: the history of the last 40 lines with their tabs and unread counts,
// the two incoming chat messages, the mute list, the typed line turned into commands or
// outgoing chat messages (worldui/chat.cpp), and the panel in the lower left corner of the
// WORLD screen with its tabs, fading lines, keys and the cell links that move the camera
// (worldui/chat_panel.cpp). The input line itself and the key routing are in worldui/worldui.h,
// the panel's call and chat_ready in worldui/world_screen.h.
#pragma once
#include <cstdint>

enum {
  CHAT_HISTORY_MAX = 40,  // lines kept; a new one drops the oldest
  CHAT_NICK_UNITS = 12,   // a nick: 11 characters and the terminator
  CHAT_TEXT_UNITS = 84,   // a line's text: 83 characters and the terminator
  CHAT_TEXT_IN_MAX = 80,  // characters taken from a server line or sent in one message
  CHAT_TABS = 5,          // 0 all, 1 general, 2 small group, 3 third channel, 4 private
  CHAT_MUTES_MAX = 8,
  // The language text Enter shows online while the chat cannot open: it opens with the
  // server's first general line.
  CHAT_TEXT_NOT_READY = 27780,
};
// The open panel's top, with its close button above the lines: this many units above the
// screen's bottom. The panel takes the left column below it, to this right edge (units).
constexpr float CHAT_OPEN_TOP = 490.0f;
constexpr float CHAT_RIGHT = 514.0f;

// Line kinds: what the line came through.
enum { CHAT_KIND_GENERAL = 0, CHAT_KIND_PRIVATE = 1, CHAT_KIND_GROUP = 2, CHAT_KIND_3 = 3, CHAT_KIND_4 = 4 };

// One history record.
struct ChatLine {
  int32_t sender;                  // the player's id; 0 = a notice of the client itself
  float game_time;                 // when it arrived
  int32_t kind;                    // CHAT_KIND_*
  int32_t tab;                     // 1..4 (a local notice: the tab selected when it was added, 0..4)
  char16_t nick[CHAT_NICK_UNITS];  // zero-terminated
  char16_t text[CHAT_TEXT_UNITS];  // zero-terminated
};

// ---- state ----
extern ChatLine chat_history[CHAT_HISTORY_MAX];  // oldest first
extern int32_t chat_history_count;
extern int32_t chat_tab;                      // the selected tab, 0..4
extern int32_t chat_open;                     // the panel is open and takes the keys
extern int32_t chat_unread[CHAT_TABS];        // lines per tab not yet looked at
extern int32_t chat_unseen;                   // lines that arrived while the chat was closed
extern int32_t chat_line_kind;                // the kind of the next added line (reset by every add)
extern char16_t chat_reply_nick[CHAT_NICK_UNITS];            // who private lines go to ("" none)
extern char16_t chat_mutes[CHAT_MUTES_MAX][CHAT_NICK_UNITS];  // muted nicks; "" is a free slot
// chat_ready (world_screen.h): set by the first general line, cleared when the connection closes.

// The tab each kind of line is listed under.
extern const uint8_t chat_kind_tab[5];

// ---- the history and the incoming lines ----
// Adds a line of the kind in chat_line_kind (then resets it): a muted player's line is dropped;
// a player's line from someone else counts as unread and, while the chat is closed, as unseen
// with a soft tone in WORLD.
void chat_add_line(int32_t sender, const char16_t* nick, const char16_t* text);
// 1 + the nick's slot in the mute list (exact comparison); 0 when not muted.
int32_t chat_mute_index(const char16_t* nick);
// The general line (MSG_CHAT_LINE, type 22) and the channel line (MSG_CHAT_NOTICE, type 43) as
// the dispatcher hands them (net/handlers.h: chat_on_line, chat_on_notice).
int32_t chat_on_line_msg(const uint8_t* m, int32_t len);

// ---- sending ----
// Enter in the open chat: the typed line becomes a command, a mute or a general line.
void chat_send_input();
// Runs a line that starts with a chat command ("/a ", "/g ", "/w " or their Cyrillic letters);
// 0 when the line is no command.
int32_t chat_command(const char16_t* text);
// MSG_CHAT_TO on a channel (1 private to the nick, 2 small group, 3 the third channel); nothing
// for an empty text.
void chat_send(int32_t channel, const char16_t* nick, const char16_t* text);

// ---- the panel ----
// Starts a private line to the nick: it becomes the reply nick, the private tab is selected, the
// contact list closes and the chat opens (the typed line is kept).
void chat_open_private(const char16_t* nick);
// Finds the next cell link "[x,y]" in the text (an optional '-' before each number, an optional
// blank after the comma, numbers below 100000000); 1 with the index of its '[', the index after
// its ']' and the cell; text that does not complete a link is skipped.
int32_t chat_find_link(const char16_t* text, int32_t* start, int32_t* end, int32_t* x, int32_t* y);
