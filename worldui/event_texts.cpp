// The small texts of world events: the label lines under an event's map label (its state, or
// the gain and loss its kind brings), the sentence that lists an event's conditions, and whether
// a cell is the engaged event's.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "squad/squad.h"
#include "world/events.h"
#include "worldui/holdings.h"

namespace {

// Each kind owns ten consecutive rules slots, two rows of five: row 0 is the gain, row 1 the loss.
// The eleven kinds fill slots 1252 to 1361.
enum { REWARD_ROWS_FIRST = 1252, REWARD_KINDS = 11 };

// The five rules slots of a reward row of a kind (kinds outside 0..10 read as 0).
const int32_t* reward_row(int32_t kind, int32_t row) {
  if (kind < 0 || kind >= REWARD_KINDS) kind = 0;
  // Kind 2 with row 1 starts at 1252 + 20 + 5 = 1277; a nonzero row counts as 1.
  return &data_rules[REWARD_ROWS_FIRST + 10 * kind + 5 * (row ? 1 : 0)];
}

char16_t* add(char16_t* p, char16_t* end, const char16_t* t) { return wstr_copy_bounded(p, end, t); }

// The language text of condition code c (code 8 has none of its own).
int32_t condition_text(int32_t c) {
  static const int32_t k_texts[10] = {29200, 29260, 29292, 29362, 29412, 29466, 29520, 29590, 0, 29648};
  return c >= 0 && c < 10 ? k_texts[c] : 0;
}

}  // namespace

// Slot 0 picks the wording, slot 1 is its amount and slot 4 the closing number, written for every
// type, even one the switch doesn't know. Returns the new end of the text, so calls can be
// chained.
char16_t* wui_event_reward_text(char16_t* dst, char16_t* end, int32_t kind, int32_t row) {
  const int32_t* r = reward_row(kind, row);
  int32_t type = r[0], amount = r[1], last = r[4];
  const char16_t* sign = row ? u"-" : u"+";
  char16_t* p = dst;
  if (type != 1) p = add(p, end, net_cat(row ? 2654 : 2653));
  switch (type) {
    case 1: p = add(p, end, net_cat(2200)); break;
    case 2: p = add(p, end, net_cat(2655)); break;
    case 7: p = add(p, end, net_cat(2661)); break;
    case 3:
      p = add(p, end, net_cat(row ? 2657 : 2656));
      p = fmt_int_bounded(p, end, amount);
      p = add(p, end, u", ");
      break;
    case 4:
    case 5:
      p = add(p, end, net_cat(type == 4 ? 2658 : 2659));
      p = add(p, end, sign);
      p = fmt_int_bounded(p, end, amount);
      p = add(p, end, u"%, ");
      break;
    case 6:
      p = add(p, end, net_cat(2660));
      p = add(p, end, sign);
      p = fmt_int_bounded(p, end, amount);
      p = add(p, end, u", ");
      break;
    default: break;
  }
  p = fmt_int_bounded(p, end, last);
  return add(p, end, net_cat(2201));
}

int32_t wui_event_label_lines(const WorldEvent* e, char16_t* dst, int32_t* has_state) {
  int32_t lines = 0;
  *has_state = 0;
  // dst must hold two lines of WUI_EVENT_LINE_UNITS each; both start empty, so an unused one reads
  // as blank.
  dst[0] = dst[WUI_EVENT_LINE_UNITS] = 0;
  char16_t* line = dst;
  char16_t* end = dst + WUI_EVENT_LINE_UNITS;
  int32_t state = world_event_state_byte(e, 0);
  // The first match wins: the id, then a nonzero state, then the gain, which therefore shows only
  // when neither of the others applies.
  if ((int32_t)e->id == profile_level_id()) {
    add(line, end, net_cat(2207));
    lines = 1;
  } else if (state != 0) {
    add(line, end, net_cat(state == 1 ? 2205 : 2206));
    lines = 1;
  } else if (reward_row(e->kind, 0)[0] != 0) {
    wui_event_reward_text(line, end, e->kind, 0);
    lines = 1;
  }
  *has_state = lines;
  if (reward_row(e->kind, 1)[0] != 0) {
    // With no first line the loss moves up to the start of dst, as lines is still 0.
    line = dst + WUI_EVENT_LINE_UNITS * lines;
    line[0] = 0;
    wui_event_reward_text(line, line + WUI_EVENT_LINE_UNITS, e->kind, 1);
    lines++;
  }
  return lines;
}

char16_t* wui_event_conditions_text(char16_t* dst, char16_t* end, const int32_t* record, int32_t ints) {
  char16_t* p = dst;
  if (ints < 2) return p;
  int32_t mode = record[0];
  int32_t count = record[1];
  if (count > WUI_EVENT_CONDITIONS_MAX) count = WUI_EVENT_CONDITIONS_MAX;
  // The count is held to the codes the record really has: with 5 ints and a count of 6, three are
  // read. A negative count skips the loop.
  if (count > ints - 2) count = ints - 2;
  for (int32_t i = 0; i < count; i++) {
    int32_t c = record[2 + i];
    // Code 8 is worded by the mode, and code 5 has a separate text when it comes last.
    int32_t text = c == 8 ? (mode == 1 ? 29686 : 29748) : c == 5 && i == count - 1 ? 29810 : condition_text(c);
    if (text == 0) continue;
    if (p != dst) p = add(p, end, u", ");
    p = add(p, end, net_lang(text));
  }
  if (p == dst) return p;  // no condition: no sentence
  char16_t f = dst[0];
  // Capitals lie 32 below their small letters in both ranges, so 0x0430 becomes 0x0410.
  if ((f >= 0x0430 && f <= 0x044F) || (f >= u'a' && f <= u'z')) dst[0] = (char16_t)(f - 32);
  return add(p, end, u".");
}

bool wui_is_engaged_event_cell(int32_t x, int32_t y) {
  const NetEngagedEvent& g = net_engaged_event;
  return g.state == 1 && world_engaged_event_seconds_left() > 0 && g.x == x && g.y == y;
}
