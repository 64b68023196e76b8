// The card deck's state and rules: levels, groups, active slots, effect values, rarity, the
// requests that change the active list, and the reader of the server's message 248.
#include "squad/cards.h"

#include <cstring>

#include "app/app_main.h"
#include "app/settings.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/net.h"
#include "sound/sound.h"
#include "ui/notify.h"

// Keeps the player's card deck in globals, answers questions about it and exchanges it with the
// server. Incoming data enters through card_receive, which checks the message and passes it to one
// of three readers that overwrite the globals. The queries work from those globals and from
// data_rules on each call, so nothing needs refreshing after a change. card_toggle_active edits
// the active list locally and then sends it whole. In card_deck the first CARD_COUNT bytes are
// levels by card id and the rest are active card ids, where a value of CARD_COUNT or more marks an
// empty slot.
uint8_t card_deck[CARD_COUNT + CARD_ACTIVE_MAX] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   255, 255, 255, 255, 255, 255};
int32_t card_slot_count = 0;
int32_t card_progress[CARD_COUNT];
int32_t card_deck_received = 0;
uint32_t card_stats_total = 0;
uint16_t card_stats_permille[CARD_COUNT];
CardPlayerList card_player_lists[CARD_PLAYER_LISTS];
int32_t card_player_list_count = 0;
uint8_t card_emblem_selection[CARD_ACTIVE_MAX];
int32_t card_emblem_selection_set = 0;
int32_t card_group_filter = 0;

// Language-block texts of the deck.
static const int32_t k_card_names[CARD_COUNT] = {25868, 25875, 25886, 25904, 25916, 25921, 25929, 25939,
                                                 25942, 25953, 25963, 25972, 25984, 25993, 26002, 26010};
static const int32_t k_level_names[4] = {26942, 26954, 26961, 26969};

static bool card_valid(int32_t c) { return c >= 0 && c < CARD_COUNT; }
static uint8_t* active_list() { return card_deck + CARD_COUNT; }
// Clamping the count keeps every loop over the active list inside its CARD_ACTIVE_MAX bytes.
static int32_t slots() { return math_imax(0, math_imin(card_slot_count, CARD_ACTIVE_MAX)); }

// ---- queries ----------------------------------------------------------------------------------

int32_t card_level(int32_t c) { return card_valid(c) ? math_imin(card_deck[c], CARD_LEVEL_MAX) : 0; }

// A group number outside the range falls back to 0, the same answer an invalid card gets.
int32_t card_group(int32_t c) {
  if (!card_valid(c)) return 0;
  int32_t g = data_rules[2802 + c];
  return g >= 0 && g < CARD_GROUPS ? g : 0;
}

int32_t card_group_owned(int32_t g, int32_t* size) {
  int32_t n = 0, owned = 0;
  for (int32_t c = 0; c < CARD_COUNT; c++) {
    if (card_group(c) != g) continue;
    n++;
    owned += card_level(c) > 0;
  }
  if (size) *size = n;
  return owned;
}

int32_t card_group_complete(int32_t g) {
  int32_t size = 0;
  int32_t owned = card_group_owned(g, &size);
  // Without the size check a group with no cards would count as complete, since 0 of 0 are owned.
  return card_deck_received && size > 0 && owned == size;
}

int32_t card_is_active(int32_t c) {
  if (!card_valid(c)) return 0;
  for (int32_t i = 0; i < slots(); i++)
    if (active_list()[i] == c) return 1;
  return 0;
}

// Each card has six consecutive rules from 2703 on: card_target reads from the first, this from
// the fourth. Card 2 at level 3 reads 2706 + 12 + 2 = 2720.
int32_t card_value(int32_t c, int32_t level) {
  if (!card_valid(c) || level < 1 || level > CARD_LEVEL_MAX) return 0;
  return data_rules[2706 + 6 * c + level - 1];
}

int32_t card_effects_on() { return card_deck_received && data_rules[2697] != 0; }

void card_reset() {
  // The deck is the server's record of the player: none is held until the next one is sent.
  std::memset(card_deck, 0, CARD_COUNT);
  // The list is filled with 255 rather than 0 because 0 is a valid card id.
  std::memset(card_deck + CARD_COUNT, 255, CARD_ACTIVE_MAX);
  card_slot_count = 0;
  std::memset(card_progress, 0, sizeof card_progress);
  card_deck_received = 0;
  card_stats_total = 0;
  std::memset(card_stats_permille, 0, sizeof card_stats_permille);
  std::memset(card_player_lists, 0, sizeof card_player_lists);
  card_player_list_count = 0;
  std::memset(card_emblem_selection, 0, sizeof card_emblem_selection);
  card_emblem_selection_set = 0;
  card_group_filter = 0;
}

int32_t card_active_value(int32_t c) {
  if (!card_effects_on() || !card_is_active(c)) return 0;
  return card_value(c, card_level(c));
}

int32_t card_owned_count() {
  int32_t n = 0;
  for (int32_t c = 0; c < CARD_COUNT; c++) n += card_level(c) > 0;
  return n;
}

int32_t card_free_slots() {
  int32_t used = 0;
  for (int32_t i = 0; i < slots(); i++) used += active_list()[i] < CARD_COUNT;
  return slots() - used;
}

// Adding 8 marks a complete group on top of the level: level 2 gives 10 there and 2 elsewhere.
int32_t card_style(int32_t c) { return card_level(c) + (card_group_complete(card_group(c)) ? 8 : 0); }

int32_t card_rarity(int32_t c) {
  // A negative minimum is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number and keep the rarity at 0.
  if (!card_valid(c) || card_stats_total == 0 || card_stats_total < (uint32_t)math_imax(0, data_rules[2801])) return 0;
  int32_t share = card_stats_permille[c];
  // This limit is tested first, so a share below both limits gives 2.
  if (share < data_rules[2800]) return 2;
  if (share < data_rules[2799]) return 1;
  return 0;
}

int32_t card_target(int32_t c, int32_t level) {
  if (!card_valid(c) || level < 0 || level >= CARD_LEVEL_MAX) return 0;
  return data_rules[2703 + 6 * c + level];
}

int32_t card_slot_requirement(int32_t i) { return data_rules[2700 + math_imin(math_imax(i, 0), 2)]; }

// ---- formatting -------------------------------------------------------------------------------

char16_t* card_fmt_permille(char16_t* dst, char16_t* end, int32_t v) {
  char16_t* p = fmt_int_bounded(dst, end, v / 10);
  // The tenth is shown only below 10 percent and only when it is not zero: 57 gives 5 and 7
  // tenths, 50 gives 5%, 123 gives 12%.
  if (v < 100 && v % 10 != 0) {
    p = wstr_copy_bounded(p, end, fmt_decimal_mark(cfg_language));
    p = fmt_int_bounded(p, end, v % 10 < 0 ? -(v % 10) : v % 10);
  }
  return wstr_copy_bounded(p, end, u"%");
}

char16_t* card_fmt_min_sec(char16_t* dst, char16_t* end, int32_t s) {
  if (s < 0) s = 0;
  char16_t* p = fmt_int_bounded(dst, end, s / 60);
  // Seconds are padded to two digits: 65 becomes 1:05.
  p = wstr_copy_bounded(p, end, s % 60 < 10 ? u":0" : u":");
  return fmt_int_bounded(p, end, s % 60);
}

// ---- requests ---------------------------------------------------------------------------------

static bool connected() { return online_mode && net_state == NET_ONLINE; }

void card_request_deck() {
  if (!connected()) return;
  uint8_t m[4];
  net_send(m, msg_byte(m, MSG_CARD_DECK, 0));
}

void card_send_active() {
  if (!connected()) return;
  uint8_t ids[CARD_ACTIVE_MAX];
  // The message always carries CARD_ACTIVE_MAX ids; positions beyond the open slots go out as
  // empty.
  for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++) ids[i] = i < slots() ? active_list()[i] : (uint8_t)CARD_EMPTY;
  uint8_t m[10];
  net_send(m, msg_card_deck_active(m, ids));
}

// Collects the other active cards, appends c if it was not active, and writes the result back
// without gaps. With three slots holding 4, 7, 9, toggling 7 leaves 4, 9 and an empty slot. The
// local list changes even when not connected, as only the sending depends on that.
int32_t card_toggle_active(int32_t c) {
  if (!card_valid(c) || card_level(c) == 0) return 0;
  uint8_t others[CARD_ACTIVE_MAX];
  int32_t n = 0;
  for (int32_t i = 0; i < slots(); i++) {
    uint8_t id = active_list()[i];
    if (id < CARD_COUNT && id != c) others[n++] = id;
  }
  // This must read the list before it is rewritten below, as it decides between adding and
  // removing.
  if (!card_is_active(c)) {
    if (n >= slots()) return 0;  // no free slot
    others[n++] = (uint8_t)c;
  }
  for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++) active_list()[i] = i < n ? others[i] : (uint8_t)CARD_EMPTY;
  card_send_active();
  snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
  return 1;
}

void card_select_for_player(uint32_t id) {
  for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++) card_emblem_selection[i] = 0;
  // Cleared first, so an id found in no list leaves the selection empty and unset.
  card_emblem_selection_set = 0;
  for (int32_t k = 0; k < card_player_list_count && k < CARD_PLAYER_LISTS; k++) {
    if (card_player_lists[k].player_id != id) continue;
    for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++) card_emblem_selection[i] = card_player_lists[k].codes[i];
    card_emblem_selection_set = 1;
    return;
  }
}

// ---- message 248 from the server --------------------------------------------------------------

static uint32_t read_u32(const uint8_t* p) { return data_read_u32(p); }

// The level indexes k_level_names unchecked, so the caller must pass a valid card and level.
static void level_up_notice(int32_t c, int32_t level) {
  char16_t line[UI_NOTICE_MAX + 1];
  char16_t* end = line + UI_NOTICE_MAX + 1;
  char16_t* p = wstr_copy_bounded(line, end, data_text + 27038);
  p = wstr_copy_bounded(p, end, data_text + k_card_names[c]);
  p = wstr_copy_bounded(p, end, data_text + 27057);
  p = wstr_copy_bounded(p, end, data_text + k_level_names[level]);
  if (!card_is_active(c)) wstr_copy_bounded(p, end, data_text + 27062);
  ui_notify(line);
  snd_tone(660.0f, 990.0f, 0.25f, 0.18f, WAVEFORM_SINE);
}

static void take_deck(const uint8_t* m) {
  card_slot_count = math_imin(m[4], CARD_ACTIVE_MAX);
  int32_t n = 0;
  for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++)
    if (m[8 + i] < CARD_COUNT) active_list()[n++] = m[8 + i];
  for (int32_t i = n; i < CARD_ACTIVE_MAX; i++) active_list()[i] = CARD_EMPTY;
  for (int32_t c = 0; c < CARD_COUNT; c++) {
    // A level above the maximum is stored as 0, not owned, rather than cut to the maximum.
    card_deck[c] = m[14 + c] > CARD_LEVEL_MAX ? 0 : m[14 + c];
    card_progress[c] = (int32_t)read_u32(m + 30 + 4 * c);
  }
  card_deck_received = 1;
  int32_t c = m[5], level = m[6];
  // Runs last because the notice looks up c in the new active list. A card id or level out of
  // range means no notice.
  if (c < CARD_COUNT && level >= 1 && level <= CARD_LEVEL_MAX) level_up_notice(c, level);
}

static void take_player_lists(const uint8_t* m, int32_t n) {
  // Entries beyond the table's room are dropped.
  int32_t kept = math_imin(n, CARD_PLAYER_LISTS);
  for (int32_t k = 0; k < kept; k++) {
    const uint8_t* e = m + 5 + 10 * k;
    card_player_lists[k].player_id = read_u32(e);
    for (int32_t i = 0; i < CARD_ACTIVE_MAX; i++) {
      uint8_t code = e[4 + i] & 0x7F;  // bit 7 carries nothing
      int32_t low = code & 0x3F;
      // The low six bits must be 1 to 48, while bit 6 is kept with them: 0x45 stays 0x45, but 0x40
      // and 0x71 become 0.
      card_player_lists[k].codes[i] = low >= 1 && low <= 48 ? code : 0;
    }
  }
  card_player_list_count = kept;
}

static void take_stats(const uint8_t* m) {
  card_stats_total = read_u32(m + 4);
  for (int32_t c = 0; c < CARD_COUNT; c++) {
    int32_t v = m[8 + 2 * c] | m[9 + 2 * c] << 8;
    card_stats_permille[c] = (uint16_t)math_imin(v, 1000);
  }
}

// Returns 1 when the message was taken; a rejected one returns 0 before any state changes. The
// readers index the bytes without checks of their own, so the exact lengths tested here are what
// keep them inside the message.
int32_t card_receive(const uint8_t* msg, int32_t length) {
  if (!msg || length < 4 || msg[2] != MSG_CARD_DATA) return 0;
  int32_t stated = msg[0] | msg[1] << 8;
  if (stated != length) return 0;
  switch (msg[3]) {
    case 1:
      if (length != CARD_DECK_LENGTH) return 0;
      take_deck(msg);
      return 1;
    case 2:
      // Length is tested before byte 4, the entry count, is read. Each entry is a four-byte player
      // id and six codes, so three entries need 35 bytes.
      if (length < 5 || length != 10 * msg[4] + 5) return 0;
      take_player_lists(msg, msg[4]);
      return 1;
    case 3:
      if (length != CARD_STATS_LENGTH) return 0;
      take_stats(msg);
      return 1;
    default:
      return 0;
  }
}
