// The card deck of the online world: sixteen cards with levels 0..3, up to six active at once
// in the slots the server unlocks, five groups, the server's deck and statistics messages and
// the requests that change the active list; the deck bar of the shipyard and the card screen.
#pragma once
#include <cstdint>
#include "net/outgoing.h"

enum {
  CARD_COUNT = 16,
  CARD_ACTIVE_MAX = 6,
  CARD_GROUPS = 5,
  CARD_LEVEL_MAX = 3,
  CARD_EMPTY = 255,              // an empty entry of the active list
  CARD_PLAYER_LISTS = 24,        // other players' card codes kept
  CARD_TEXT_UNITS = 64,
  MSG_CARD_DATA = 248,           // server to client: sub 1 deck, 2 player lists, 3 statistics
  CARD_DECK_LENGTH = 94,
  CARD_STATS_LENGTH = 40,
};

// 16 level bytes (0..3), then the active list: six card ids in the order of activation,
// CARD_EMPTY for an empty entry.
extern uint8_t card_deck[CARD_COUNT + CARD_ACTIVE_MAX];
extern int32_t card_slot_count;                 // unlocked active slots 0..6
extern int32_t card_progress[CARD_COUNT];       // the server's progress counter of each card
extern int32_t card_deck_received;              // the server has sent the deck
extern uint32_t card_stats_total;               // players the ownership statistics count
extern uint16_t card_stats_permille[CARD_COUNT];  // share owning each card, tenths of a percent
// Other players' card codes: a code holds 1 + 3 * card + (level - 1) in bits 0..5 (1..48),
// bit 6 a complete group; 0 no card.
struct CardPlayerList {
  uint32_t player_id;
  uint8_t codes[CARD_ACTIVE_MAX];
};
extern CardPlayerList card_player_lists[CARD_PLAYER_LISTS];
extern int32_t card_player_list_count;
// The decoration codes chosen for one airship (copied by card_select_for_player) and whether
// they are set; the world paints them on the hull.
extern uint8_t card_emblem_selection[CARD_ACTIVE_MAX];
extern int32_t card_emblem_selection_set;
extern int32_t card_group_filter;               // card screen: 0 all, g + 1 group g

// ---- queries ----
int32_t card_level(int32_t c);                  // 0..3; 0 outside 0..15
int32_t card_group(int32_t c);                  // 0..4 from the rules table
// Owned cards of group g; the group's size through size (may be null).
int32_t card_group_owned(int32_t g, int32_t* size);
int32_t card_group_complete(int32_t g);
int32_t card_is_active(int32_t c);
int32_t card_value(int32_t c, int32_t level);   // the effect value at level 1..3
int32_t card_active_value(int32_t c);           // the effect that applies now, 0 when none
int32_t card_owned_count();
int32_t card_free_slots();
int32_t card_style(int32_t c);                  // level, + 8 when its group is complete
int32_t card_rarity(int32_t c);                 // 0 common, 1 rare, 2 very rare
int32_t card_target(int32_t c, int32_t level);  // progress needed to go from level to level + 1
// The requirement shown on locked slot i. The slot number is shifted by a server value, so the
// index is held to the three requirement entries and never reads outside the rules table.
int32_t card_slot_requirement(int32_t i);
// The cards effects apply (the deck has arrived and the rules switch is on).
int32_t card_effects_on();
// No deck, no active card and the card screen's filter off, as before the server sent any.
void card_reset();

// ---- formatting (each returns the end of what it wrote; bounded by end) ----
// v / 10, then the tenth after a point (English) or comma (Russian) below 10 %, then "%".
char16_t* card_fmt_permille(char16_t* dst, char16_t* end, int32_t v);
// Minutes, ":" and two-digit seconds.
char16_t* card_fmt_min_sec(char16_t* dst, char16_t* end, int32_t s);

// ---- requests ----
void card_request_deck();
void card_send_active();
// Switches card c on or off; 1 when the active list changed (then it is sent and a tone plays).
int32_t card_toggle_active(int32_t c);
void card_select_for_player(uint32_t id);

// ---- the server's message 248: the whole message, its 16-bit length first. 1 when taken,
// 0 when refused (wrong length, unknown sub); a refused message changes nothing.
int32_t card_receive(const uint8_t* msg, int32_t length);

// ---- drawing (interface units) ----
// Card c's picture from the card atlas; nothing while the atlas is being painted.
void card_icon_draw(float x, float y, float size, int32_t c, int32_t style);
// The six active slots; 1 when it took the click.
int32_t card_active_strip(float x, float y, float size, float gap, int32_t on_screen);
// The deck bar of the shipyard; 1 when it took the click.
int32_t card_deck_bar(float x, float y, float w);
// The card screen that replaces the shipyard page while card_screen_open is set.
void card_screen(float x, float w);
void card_tile(int32_t c, float x, float y, float w, float h, int32_t show_group);
