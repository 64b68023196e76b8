// The outposts page of the airship base: a card for every kind of world object (and the
// outposts) with its claim or place button, and below it the paged list of what the player owns.
// Here too: what objects cost and how many may stand, the timed claims that unlock a kind, and
// the spiral search that asks the server about free cells near the airship, one at a time.
#include "worldui/outposts.h"

#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/server_tables.h"
#include "render/camera.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/world_screen.h"

using namespace wpanel;

// Works in immediate mode: wui_outposts_tab reads the shared server tables, draws from them and
// handles clicks in the same call, so the globals below carry what must outlast a frame. It shows
// an outpost's detail, an object's detail, or the cards with the list. On the card page the
// free-cell search and the unlock check run before the cards, because kind_state and
// wui_search_state decide what a card says and whether its button works. Prices, counts and limits
// come from numbered rules and are checked here for display. Placing and claiming end in messages,
// sent while connected.
WuiCellSearch wui_search;
// The end time of -1 keeps kind 0 from pulsing at the start, since the card compares game_time
// with it.
WuiHighlight wui_highlight = {0, 0, 0, -1.0f};
// An index into the object list, with -1 for none. wui_tab_outpost instead holds the slot plus
// one, so there 0 means none.
int32_t wui_tab_object = -1;
int32_t wui_tab_target_page = 0;
int32_t wui_tab_outpost = 0;
int32_t wui_tab_page = 0;

namespace {

enum { OUTPOSTS_TAB_L_OUTPOST = 33644, OUTPOSTS_TAB_L_SEP = 33486, L_UNKNOWN_KIND = 58786 };
const int32_t k_kind_names[6] = {2115, 2116, 2342, 2343, 2344, 2345};

// An index outside the table reads as 0, which the callers take as a limit of nothing, a cost of
// nothing or a switched-off feature.
int32_t outposts_tab_rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }
bool outposts_tab_connected() { return online_mode && net_state == NET_ONLINE; }
// Clamps a 64-bit result into 32 bits. The lower bound is -2147483647, so a clamped value can be
// negated without overflow.
int32_t sat(int64_t v) { return v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : (int32_t)v; }

// The group of a kind for the limits: kinds 2 and 5 share one, every other kind its own.
int32_t kind_group(int32_t k) { return k == 5 ? 2 : k; }

// Text at (x, y) shrunk in steps of 0.5 down to floor to fit width.
void fit_text(float x, float y, float size, float floor, float width, const char16_t* t, const float* rgb) {
  text_at(x, y, fit_size(t, size, floor, width), t, rgb, 1.0f, 0);
}

}  // namespace

// ---- world object records --------------------------------------------------------------------

bool wui_object_read(int32_t i, WorldObjectView* o) {
  // The index must pass both the count and the array size. On failure *o stays unwritten, so
  // callers have to test the result before using it.
  if (i < 0 || i >= world_object_count || i >= WORLD_OBJECTS_MAX) return false;
  const uint8_t* r = world_objects[i];
  o->owner = msg_u32(r, 0);
  o->x = msg_i32(r, 4);
  o->y = msg_i32(r, 8);
  // A kind byte above 5 becomes -1, and wui_object_is_own then refuses the record. Code that has
  // passed that test may read byte 12 directly and rely on 0 to 5.
  o->kind = r[12] <= 5 ? r[12] : -1;
  o->level = r[13];
  o->level2 = r[14];
  o->ready = r[15] != 0;
  // The seven values fill bytes 16 to 43, which is why the bonus starts at 44.
  for (int32_t k = 0; k < 7; k++) o->stats[k] = msg_i32(r, 16 + 4 * k);
  o->bonus = msg_i32(r, 44);
  return true;
}

// Offline nothing counts as owned, so the counts, the list and the ownership part of the unlock
// test come out empty.
bool wui_object_is_own(int32_t i) {
  WorldObjectView o;
  return wui_object_read(i, &o) && o.kind >= 0 && online_mode && o.owner == account_id;
}

// ---- kinds, costs and limits -----------------------------------------------------------------

const char16_t* wui_object_kind_name(int32_t kind) {
  if (kind == WUI_KIND_OUTPOST) return lang(OUTPOSTS_TAB_L_OUTPOST);
  return kind >= 0 && kind < 6 ? cat(k_kind_names[kind]) : lang(L_UNKNOWN_KIND);
}

// The price grows linearly with mult. The card passes the number the next object would have, so
// with two standing the third costs three times the base. Entries follow the order of
// wui_currency_held; those without a rule stay 0 and are skipped in the texts.
void wui_object_costs(int32_t kind, int32_t mult, int32_t out[WUI_COSTS]) {
  int64_t base[WUI_COSTS] = {0, 0, 0, 0, 0, 0, 0};
  if (kind == 0 || kind == 1) {
    // Kinds 0 and 1 use four rules each, 518 to 521 and 522 to 525. One rule prices both
    // materials.
    base[0] = outposts_tab_rule(518 + 4 * kind);
    base[1] = base[2] = outposts_tab_rule(519 + 4 * kind);
    base[3] = outposts_tab_rule(520 + 4 * kind);
    base[4] = outposts_tab_rule(521 + 4 * kind);
  } else if (kind >= 2 && kind <= 5) {
    // Seven consecutive rules per kind: kind 2 reads 1031 to 1037, kind 3 reads 1038 to 1044.
    for (int32_t i = 0; i < WUI_COSTS; i++) base[i] = outposts_tab_rule(1017 + 7 * kind + i);
  } else if (kind == WUI_KIND_OUTPOST) {
    for (int32_t i = 0; i < 5; i++) base[i] = outposts_tab_rule(1501 + i);
  }
  // The product is formed in 64 bits and clamped afterwards, so a large multiplier cannot wrap
  // into a small or negative price.
  for (int32_t i = 0; i < WUI_COSTS; i++) out[i] = sat(base[i] * mult);
}

// Kinds outside 2 to 5 get zeros. The others use three rules each, kind 2 reading 1380 to 1382,
// multiplied by the level; entries 4 to 6 stay 0.
void wui_object_level_costs(int32_t kind, int32_t level, int32_t out[WUI_COSTS]) {
  for (int32_t i = 0; i < WUI_COSTS; i++) out[i] = 0;
  if (kind < 2 || kind > 5) return;
  out[0] = sat((int64_t)level * outposts_tab_rule(1374 + 3 * kind));
  out[1] = out[2] = sat((int64_t)level * outposts_tab_rule(1375 + 3 * kind));
  out[3] = sat((int64_t)level * outposts_tab_rule(1376 + 3 * kind));
}

// This order is shared with the cost arrays and with the catalogue texts from 2315 on. Changing it
// means changing those together.
void wui_currency_held(int32_t out[WUI_COSTS]) {
  out[0] = profile_money;
  out[1] = base_materials[0];
  out[2] = base_materials[1];
  out[3] = profile_parts;
  out[4] = profile_words[PROFILE_CURRENCY3];
  out[5] = world_action_points;
  out[6] = world_fuel;
}

// Returns 1 when the player can pay each positive cost. With no positive cost nothing is written
// to dst, so the caller must pass a buffer that is already terminated, as a fresh Line is.
int32_t wui_cost_text(char16_t* dst, char16_t* end, const int32_t costs[WUI_COSTS]) {
  int32_t held[WUI_COSTS];
  wui_currency_held(held);
  int32_t ok = 1;
  char16_t* p = dst;
  bool first = true;
  for (int32_t i = 0; i < WUI_COSTS; i++) {
    if (costs[i] <= 0) continue;
    // Tested before the text is written, so the result stays right even when the buffer is too
    // short for the whole list.
    if (costs[i] > held[i]) ok = 0;
    if (!first) p = wstr_copy_bounded(p, end, u", ");
    first = false;
    p = wstr_copy_bounded(p, end, cat(2315 + i));
    p = wstr_copy_bounded(p, end, u" ");
    // The number writer is given no end pointer, so it is called only while more than 16 units
    // remain; otherwise the number is left out.
    if (end - p > 16) p = ui_append_checked_number(p, costs[i], held[i]);
  }
  return ok;
}

int32_t wui_object_cost_text(char16_t* dst, char16_t* end, int32_t kind, int32_t mult) {
  int32_t c[WUI_COSTS];
  wui_object_costs(kind, mult, c);
  return wui_cost_text(dst, end, c);
}

int32_t wui_object_level_cost_text(char16_t* dst, char16_t* end, int32_t kind, int32_t level) {
  int32_t c[WUI_COSTS];
  wui_object_level_costs(kind, level, c);
  return wui_cost_text(dst, end, c);
}

// Lists just the shortfalls: a cost of 300 with 120 held gives 180. It returns the new end of the
// text, unlike wui_cost_text, which returns whether the price can be paid.
char16_t* wui_cost_missing_text(char16_t* dst, char16_t* end, const int32_t costs[WUI_COSTS]) {
  int32_t held[WUI_COSTS];
  wui_currency_held(held);
  char16_t* p = dst;
  bool first = true;
  for (int32_t i = 0; i < WUI_COSTS; i++) {
    // Subtracted in 64 bits, since a negative holding could push the difference past the 32-bit
    // range.
    int64_t miss = (int64_t)costs[i] - held[i];
    if (costs[i] <= 0 || miss <= 0) continue;
    if (!first) p = wstr_copy_bounded(p, end, u", ");
    first = false;
    p = wstr_copy_bounded(wstr_copy_bounded(p, end, cat(2315 + i)), end, u" ");
    p = fmt_int_bounded(p, end, sat(miss));
  }
  return p;
}

int32_t wui_outpost_count() {
  int32_t n = 0;
  for (const Outpost& o : outposts) n += o.present != 0;
  return n;
}

// Takes the largest limit found in the slots, absent ones included, and at least 1, so a player
// without an outpost may still place the first.
int32_t wui_outpost_limit() {
  int32_t l = 1;
  for (const Outpost& o : outposts) l = o.limit > l ? o.limit : l;
  return l;
}

int32_t wui_outpost_limit2() {
  int32_t l = 1;
  for (const Outpost& o : outposts) l = o.limit2 > l ? o.limit2 : l;
  return l;
}

// The own objects: all of them, those of kinds 2 and above, and those of one limit group.
static void own_counts(int32_t kind, int32_t* all, int32_t* high, int32_t* group, int32_t* same) {
  *all = *high = *group = *same = 0;
  for (int32_t i = 0; i < world_object_count && i < WORLD_OBJECTS_MAX; i++) {
    if (!wui_object_is_own(i)) continue;
    // The raw byte is good here because the ownership test has already dropped kinds above 5.
    int32_t k = world_objects[i][12];
    (*all)++;
    if (k >= 2) (*high)++;
    if (kind_group(k) == kind_group(kind)) (*group)++;
    if (k == kind) (*same)++;
  }
}

// The count of this exact kind plus one, used as the price multiplier. Kinds 2 and 5 are numbered
// apart here, although they share a limit.
int32_t wui_object_next_number(int32_t kind) {
  if (kind == WUI_KIND_OUTPOST) return wui_outpost_count() + 1;
  int32_t all, high, group, same;
  own_counts(kind, &all, &high, &group, &same);
  return same + 1;
}

int32_t wui_object_kind_limit(int32_t kind) {
  switch (kind) {
    case 0: case 1: return outposts_tab_rule(509);
    case 2: case 5: return outposts_tab_rule(1026);
    case 3: return outposts_tab_rule(1027);
    case 4: return outposts_tab_rule(1028);
    case WUI_KIND_OUTPOST: return wui_outpost_limit();
    default: return 0;
  }
}

// Checks counts alone; price, unlocking and a free cell are judged elsewhere. Outposts have their
// own switch and limit and do not count towards the total in rule 509.
int32_t wui_object_can_add(int32_t kind) {
  if (kind == WUI_KIND_OUTPOST) return outposts_tab_rule(1496) > 0 && wui_outpost_count() < wui_outpost_limit();
  if (kind < 0 || kind > 5) return 0;
  int32_t all, high, group, same;
  own_counts(kind, &all, &high, &group, &same);
  // The total applies to kinds 0 to 5 together, and kinds 0 and 1 have no further limit.
  if (all >= outposts_tab_rule(509)) return 0;
  if (kind <= 1) return 1;
  // Kinds 2 to 5 must also fit their joint limit and that of their group. If rule 1026 were 2, one
  // object of kind 2 and one of kind 5 would block both kinds.
  return high < outposts_tab_rule(1025) && group < wui_object_kind_limit(kind);
}

int32_t wui_object_kind_unlocked(int32_t kind) {
  if (kind == WUI_KIND_OUTPOST && wui_outpost_count() > 0) return 1;
  // Rule 1364 is also the unlock time of kind 0. When it is not positive, unlocking is off and
  // each kind counts as open.
  if (outposts_tab_rule(1364) <= 0) return 1;
  // The bound on kind keeps the shift within the eight bits that wui_unlocked_bits can return.
  if (kind >= 0 && kind < 8 && (wui_unlocked_bits() >> kind) & 1) return 1;
  for (int32_t i = 0; i < world_object_count && i < WORLD_OBJECTS_MAX; i++)
    if (wui_object_is_own(i) && world_objects[i][12] == kind) return 1;
  return 0;
}

// The unlock time, resource and money costs of a kind.
static int32_t unlock_rule(int32_t kind, int32_t n) {
  // By its uses, n 0 is the resource, 1 the money and 2 the time in seconds. Kind 3 therefore
  // reads rules 1371, 1372 and 1373.
  return kind == WUI_KIND_OUTPOST ? outposts_tab_rule(1498 + n) : outposts_tab_rule(3 * kind + 1362 + n);
}

// ---- unlocking -------------------------------------------------------------------------------

int32_t wui_unlocked_bits() { return net_timer.received ? (net_timer.a & 0xFF) : 0; }

// Gives -1 before the timer has been received and when its kind is out of range, so a result of 0
// or more can be used as a kind. There is one timer, hence one unlock at a time.
int32_t wui_unlocking_kind() {
  if (!net_timer.received || net_timer.b < 0 || net_timer.b >= WUI_OBJECT_KINDS) return -1;
  return net_timer.b;
}

int32_t wui_unlock_seconds_left() {
  if (wui_unlocking_kind() < 0) return 0;
  // Adding 0.999 before the cut rounds up: 2.3 seconds left show as 3, and 0 appears only when
  // practically nothing remains.
  float left = net_timer.expiry - game_time + 0.999f;
  return left > 0.0f ? (int32_t)left : 0;
}

// Called on each draw of the card page. The sent flag holds it to one message per expiry, and it
// is set only once connected, so an expiry reached offline is reported later.
void wui_unlock_finish_check() {
  if (wui_unlocking_kind() < 0 || game_time < net_timer.expiry || net_timer.finish_sent || !outposts_tab_connected()) return;
  net_timer.finish_sent = 1;
  wui_send_cell_scan(0, 0, 0, 0, 0, 0, 0);
}

// ---- messages --------------------------------------------------------------------------------

void wui_send_cell_scan(int32_t sub, int32_t b1, int32_t b2, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
  // Offline the request is dropped without a sign to the caller. The calls here use sub 0 for a
  // finished unlock, 8 to ask about a cell and 9 to claim a kind.
  if (!outposts_tab_connected()) return;
  const int32_t values[4] = {v0, v1, v2, v3};
  uint8_t m[24];
  // The builder fills m and returns the length. Both happen before net_send is entered, because
  // arguments are evaluated before the call.
  net_send(m, msg_object_action(m, sub, b1, b2, values));
}

// Offline no move is sent, but the cell still gets the focus and the camera still turns.
void wui_move_ship_to(int32_t x, int32_t y) {
  if (outposts_tab_connected()) {
    uint8_t m[11];
    net_send(m, msg_move_ship(m, x, y));
  }
  wui_focus_cell(x, y);
  // A cell is 1.5 scene units wide and the ship's cell lies at 11, so a cell 4 further along x
  // lands at 17. Target and eased value are set together, which leaves no distance to glide over.
  // The difference is taken in double, where 32-bit coordinates neither overflow nor lose digits.
  cam_focus_x = cam_focus_eased_x = (float)(((double)x - ship_cell_x) * 1.5 + 11.0);
  cam_focus_z = cam_focus_eased_z = (float)(((double)y - ship_cell_y) * 1.5 + 11.0);
}

char16_t* wui_append_cell(char16_t* dst, char16_t* end, int32_t x, int32_t y) {
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(dst, end, u" ["), end, x);
  return wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, u", "), end, y), end, u"]");
}

// ---- the free-cell search --------------------------------------------------------------------

void wui_spiral_offset(int32_t n, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  // Number 0 is the centre. Ring b then covers the numbers from (2b-1)² up to (2b+1)²-1, which
  // lets the search resume from a plain counter.
  if (n <= 0) return;
  int32_t b = 1;
  while (n >= (2 * b + 1) * (2 * b + 1)) b++;
  // m is the place within the ring, whose four sides take 2b cells each, so a corner belongs to
  // one side only. For n = 10, b is 2, m is 1, side 0 and p 1, giving the offset (-1, -2).
  int32_t m = n - (2 * b - 1) * (2 * b - 1);
  int32_t side = m / (2 * b), p = m % (2 * b);
  switch (side) {
    case 0: *dx = p - b, *dy = -b; break;
    case 1: *dx = b, *dy = p - b; break;
    case 2: *dx = b - p, *dy = b; break;
    default: *dx = -b, *dy = b - p; break;
  }
}

static bool may_act(int32_t x, int32_t y) { return world_can_act_on_cell(x, y); }

// Returns one bit per kind, with bit 6 for the outposts. It is a local filter that saves requests;
// the server is still asked about a cell that passes.
uint8_t wui_cell_kind_mask(int32_t x, int32_t y) {
  if (!world_cell_explored(x, y) || world_object_index_at(x, y) >= 0 || world_base_kind_at(x, y) != 0) return 0;
  if (world_is_server_marked_cell(x, y) || world_site_exists(x, y) || world_has_kind2_site(x, y)) return 0;
  int32_t c = world_cell_class(x, y);
  if (c == CELL_BUILDING) return 0;
  // Water can carry kind 5 alone (32 is bit 5), and it needs one of the eight neighbours to be a
  // cell the player may act on. The water cell itself is not tested for that.
  if (world_cell_is_water(x, y)) {
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++)
        if ((dx || dy) && may_act(wgen_cell_add(x, dx), wgen_cell_add(y, dy))) return 32;
    return 0;
  }
  if (!may_act(x, y)) return 0;
  bool open = c == CELL_SITE_GROUND ||
              (c == CELL_EMPTY && world_cell_scatter_kind(x, y) == 0 && world_cell_resource_amount(x, y) == 0);
  bool listed = world_in_server_cell_lists(x, y) != 0;
  // Open ground takes kind 4 (16) if the server lists the cell, otherwise kinds 0 to 3 and the
  // outposts (79 = 64+8+4+2+1). Ground that is not open takes kinds 0, 1 and the outposts (67 =
  // 64+2+1), and nothing when listed.
  if (open) return listed ? 16 : 79;
  return listed ? 0 : 67;
}

// Gives 0 while undecided, 1 when a cell is known and 2 when none was found. x and y may be null
// and are written only for 1.
int32_t wui_search_state(int32_t kind, int32_t* x, int32_t* y) {
  if (kind < 0 || kind >= WUI_OBJECT_KINDS) return 2;
  if (site_flag_slots[kind].used) {
    if (x) *x = site_flag_slots[kind].x;
    if (y) *y = site_flag_slots[kind].y;
    return 1;
  }
  return wui_search.nothing[kind] ? 2 : 0;
}

// Records the conditions the results depend on and forgets the results. last_request is kept, so a
// restart does not get round the spacing between requests.
static void search_reset() {
  WuiCellSearch& s = wui_search;
  s.origin_x = ship_cell_x;
  s.origin_y = ship_cell_y;
  s.objects = world_object_count;
  s.unlocked = wui_unlocked_bits();
  s.requests = 0;
  s.index = 0;
  s.started = 1;
  site_flag_candidate_count = 0;
  for (SiteFlagSlot& f : site_flag_slots) f = SiteFlagSlot{};
  for (uint8_t& n : s.nothing) n = 0;
}

void wui_free_cell_search() {
  // With rule 509 at 0 no object may stand, so the search, outposts included, does not run.
  if (!outposts_tab_connected() || outposts_tab_rule(509) <= 0) return;
  WuiCellSearch& s = wui_search;
  float now = game_time;
  // Results hold for one ship position, object count and set of unlocks. A gap of over a second,
  // as after leaving the page, or a clock that ran backwards also starts afresh.
  if (!s.started || s.origin_x != ship_cell_x || s.origin_y != ship_cell_y || s.objects != world_object_count ||
      s.unlocked != wui_unlocked_bits() || now - s.last_frame > 1.0f || now < s.last_frame)
    search_reset();
  s.last_frame = now;
  // Answers that stay out for more than 2 seconds after the last request are given up; otherwise
  // they would fill the pending places and block the end of the search.
  if (site_flag_candidate_count > 0 && now - s.last_request > 2.0f) site_flag_candidate_count = 0;

  // Kinds already settled, full or locked are left out, so cells suiting only those cost no
  // request.
  int32_t wanted = 0;
  for (int32_t k = 0; k < WUI_OBJECT_KINDS; k++)
    if (wui_search_state(k, nullptr, nullptr) == 0 && wui_object_can_add(k) && wui_object_kind_unlocked(k))
      wanted |= 1 << k;
  if (!wanted) return;

  // Three brakes apply: the number of open requests, the total per search, and 0.05 seconds
  // between sends, which is at most 20 a second.
  if (site_flag_candidate_count < WUI_SEARCH_PENDING_MAX && s.requests < WUI_SEARCH_REQUESTS_MAX &&
      now - s.last_request >= 0.05f) {
    // At most 900 cells are examined per call to bound the work in a frame. The index lives in
    // wui_search and moves on before the cell is tested, so the next call continues behind it.
    for (int32_t walked = 0; walked < 900 && s.index <= WUI_SPIRAL_LAST; walked++) {
      int32_t dx, dy;
      wui_spiral_offset(s.index++, &dx, &dy);
      int32_t x = wgen_cell_add(ship_cell_x, dx), y = wgen_cell_add(ship_cell_y, dy);
      // The outposts stand where kind 0 may (the answer's first flag serves both).
      int32_t mask = wui_cell_kind_mask(x, y);
      if (!(mask & wanted)) continue;
      // The candidate is noted before its request goes out, and it counts as pending from then on.
      net_site_flags_add_candidate(x, y);
      s.requests++;
      s.last_request = now;
      wui_send_cell_scan(8, 0, 0, x, y, 0, 0);
      break;
    }
  }
  // A kind is declared hopeless only after the spiral or the request budget has run out and no
  // answer is pending, since a late answer could still supply a cell.
  if (site_flag_candidate_count == 0 && (s.index > WUI_SPIRAL_LAST || s.requests >= WUI_SEARCH_REQUESTS_MAX))
    for (int32_t k = 0; k < WUI_OBJECT_KINDS; k++)
      if (wanted & (1 << k)) s.nothing[k] = 1;
}

// ---- the page --------------------------------------------------------------------------------

namespace {

// Measures are in interface units: ui_panel and ui_fill_rect need them multiplied by ui_scale,
// while text_at and ui_button take them as they are. cw is the width of one card.
struct TabFrame {
  float x, wp, cw, H;
  int32_t cols, rows;
};

// The own list: the own objects in list order (at most 63), then the outposts.
struct OwnEntry {
  int32_t object;  // index into the object list, or -1
  int32_t slot;    // outpost slot, or -1
};
int32_t collect_own(OwnEntry* out) {
  int32_t n = 0;
  // Objects stop one short of the array, which keeps a place for an outpost however many objects
  // there are.
  for (int32_t i = 0; i < world_object_count && i < WORLD_OBJECTS_MAX && n < WUI_OWN_ENTRIES_MAX - 1; i++)
    if (wui_object_is_own(i)) out[n++] = OwnEntry{i, -1};
  for (int32_t k = 0; k < OUTPOSTS_MAX && n < WUI_OWN_ENTRIES_MAX; k++)
    if (outposts[k].present) out[n++] = OwnEntry{-1, k};
  return n;
}

// 0 is unlocked, 1 unlocking now, 2 claimable, 3 not claimable. State 3 covers both a shortage and
// another kind's unlock in progress, and card tells them apart again for its message.
int32_t kind_state(int32_t k) {
  if (wui_object_kind_unlocked(k)) return 0;
  if (wui_unlocking_kind() == k) return 1;
  if (wui_unlocking_kind() < 0 && world_resource >= unlock_rule(k, 0) && profile_money >= unlock_rule(k, 1)) return 2;
  return 3;
}

// The unlock time as whole minutes when it is some, else as seconds.
Line& unlock_time(Line& l, int32_t seconds) {
  // 120 seconds read as 2 minutes, while 90 stay 90 seconds so that no remainder is lost.
  if (seconds > 0 && seconds % 60 == 0) return l.num(seconds / 60).add(cat(1211));
  return l.num(seconds).add(cat(1332));
}

// Draws card number i for kind k. Each state fills in label, enabled and action, and the single
// button at the end acts on them.
void card(const TabFrame& F, int32_t i, int32_t k) {
  float cx = F.x + 16.0f + (float)(i % F.cols) * (F.cw + 16.0f);
  // Cards are 108 high with a gap of 8. In two columns, card 3 stands in the second column and
  // second row, at 252.
  float cy = 136.0f + 116.0f * (float)(i / F.cols);
  float s = ui_scale;
  // Only the card marker in x makes a card pulse; a highlight set for a map cell keeps its
  // coordinate there. It is drawn before the panel, so mainly a rim 6 units wide shows.
  if (wui_highlight.kind == k && game_time < wui_highlight.end && wui_highlight.x == WUI_HIGHLIGHT_CARD) {
    float a = 0.425f + 0.175f * math_sin(6.0f * game_time);
    ui_fill_rect((cx - 6.0f) * s, (cy - 6.0f) * s, (F.cw + 12.0f) * s, 120.0f * s, 1.0f, 0.72f, 0.25f, a);
  }
  ui_panel(cx * s, cy * s, F.cw * s, 108.0f * s, 0.95f);
  // Text beside the button ends 8 units short of it; the lines lower down may use the full width.
  float top_w = F.cw - 220.0f, low_w = F.cw - 32.0f, tx = cx + 16.0f;
  fit_text(tx, cy + 10.0f, 21.0f, 11.0f, top_w, wui_object_kind_name(k), TITLE);
  int32_t state = kind_state(k);
  const char16_t* label = cat(2671);
  int32_t enabled = 0;
  int32_t action = 0;  // 1 place, 2 claim
  if (state == 1) {
    int32_t left = wui_unlock_seconds_left();
    Line l;
    l.add(cat(2674));
    char16_t* p = wui_append_min_sec(l.p, l.end, left);
    l.p = p;
    fit_text(tx, cy + 38.0f, 16.0f, 11.0f, top_w, l.text(), NORMAL);
    int32_t total = unlock_rule(k, 2);
    // The divisor is at least 1, so a rule of 0 cannot divide by zero. With 30 of 120 seconds left
    // the bar is 0.75 full, and clamping covers a remainder longer than the rule.
    float fill = 1.0f - (float)left / (float)(total > 1 ? total : 1);
    fill = fill < 0.0f ? 0.0f : fill > 1.0f ? 1.0f : fill;
    ui_fill_rect(tx * s, (cy + 68.0f) * s, low_w * s, 10.0f * s, 0.1f, 0.14f, 0.18f, 0.9f);
    ui_fill_rect(tx * s, (cy + 68.0f) * s, low_w * fill * s, 10.0f * s, 0.35f, 0.8f, 0.45f, 1.0f);
    label = cat(2672);
  } else if (state == 0) {
    int32_t next = wui_object_next_number(k);
    Line l;
    l.add(cat(2678)).num(next - 1).add(cat(2338)).num(wui_object_kind_limit(k));
    fit_text(tx, cy + 38.0f, 16.0f, 11.0f, top_w, l.text(), NORMAL);
    int32_t costs[WUI_COSTS];
    wui_object_costs(k, next, costs);
    Line c;
    // The call returns affordability, not the new end, so the loop below moves the pointer to the
    // terminator.
    int32_t affordable = wui_cost_text(c.p, c.end, costs);
    while (*c.p) c.p++;
    fit_text(tx, cy + 62.0f, 15.0f, 11.0f, low_w, c.text(), NORMAL);
    Line r;
    int32_t fx = 0, fy = 0, found = wui_search_state(k, &fx, &fy);
    // The first obstacle wins: limit, then price, then the search. Searching makes no sense to
    // report for an object that could not be placed anyway.
    if (!wui_object_can_add(k)) {
      r.add(cat(2664));
      if (k == WUI_KIND_OUTPOST) r.p = wui_outpost_limit_note(r.p, r.end);
    } else if (!affordable) {
      r.add(cat(2665));
      r.p = wui_cost_missing_text(r.p, r.end, costs);
    } else if (found == 0) {
      r.add(cat(2666));
    } else if (found == 2) {
      r.add(cat(k == 4 ? 2668 : k == 5 ? 2669 : 2667));
    }
    if (r.b[0]) fit_text(tx, cy + 81.0f, 16.0f, 11.0f, low_w, r.text(), WARN);
    label = cat(2662);
    // The reason line doubles as the condition, so whatever must block placing has to put text
    // into r. An empty line implies search state 1, hence a known cell.
    enabled = r.b[0] == 0;
    action = 1;
  } else {
    Line l;
    l.add(cat(2673)).add(cat(1014)).num(unlock_rule(k, 0)).add(lang(OUTPOSTS_TAB_L_SEP)).add(cat(2315)).add(u" ").num(unlock_rule(k, 1));
    l.add(lang(OUTPOSTS_TAB_L_SEP));
    unlock_time(l, unlock_rule(k, 2));
    fit_text(tx, cy + 38.0f, 16.0f, 11.0f, top_w, l.text(), NORMAL);
    Line c;
    c.add(cat(2677));
    wui_object_cost_text(c.p, c.end, k, 1);
    fit_text(tx, cy + 62.0f, 16.0f, 11.0f, low_w, c.text(), NORMAL);
    Line r;
    int32_t other = wui_unlocking_kind();
    // A running unlock is named before any shortage, because no claim is possible until it ends.
    if (other >= 0 && other != k) {
      r.add(cat(2675)).add(wui_object_kind_name(other));
    } else if (state == 3) {
      bool short_res = world_resource < unlock_rule(k, 0), short_money = profile_money < unlock_rule(k, 1);
      r.add(cat(2665));
      if (short_res) r.add(cat(1014)).num(sat((int64_t)unlock_rule(k, 0) - world_resource));
      if (short_res && short_money) r.add(lang(OUTPOSTS_TAB_L_SEP));
      if (short_money) r.add(cat(2315)).add(u" ").num(sat((int64_t)unlock_rule(k, 1) - profile_money));
    }
    if (r.b[0]) fit_text(tx, cy + 81.0f, 16.0f, 11.0f, low_w, r.text(), WARN);
    enabled = state == 2;
    action = 2;
  }
  if (!ui_button(cx + F.cw - 196.0f, cy + 6.0f, 184.0f, 44.0f, label, enabled, 19.0f)) return;
  if (action == 2) {
    // Nothing changes locally on a claim. The card moves to its next state when the timer data
    // does.
    wui_send_cell_scan(9, k, 0, 0, 0, 0, 0);
    return;
  }
  int32_t fx = 0, fy = 0;
  // The button was enabled only with a cell found, so fx and fy are filled here.
  wui_search_state(k, &fx, &fy);
  battle_enter_world();
  wui_move_ship_to(fx, fy);
  // The previous answer is wiped before the new cell is entered, so no flags from another cell
  // remain beside these coordinates.
  site_flag_answer = SiteFlagAnswer{};
  site_flag_answer.asked = 1;
  site_flag_answer.x = fx;
  site_flag_answer.y = fy;
  wui_highlight = WuiHighlight{k, fx, fy, game_time + 6.0f};
}

void own_list(const TabFrame& F, const OwnEntry* list, int32_t n) {
  // The room under the cards is divided into rows of 48. At H 1080 with 4 card rows, 370 units
  // give 7 rows, or 14 entries in two columns; a very low screen still gets one row.
  int32_t per = (int32_t)((F.H - 24.0f - (116.0f * (float)F.rows + 140.0f) - 82.0f) / 48.0f);
  if (per < 1) per = 1;
  per *= F.cols;
  int32_t pages = (n + per - 1) / per;
  // The list can shrink between calls, so the page is pulled back to the last one. The second test
  // catches the -1 that an empty list would give.
  if (wui_tab_page >= pages) wui_tab_page = pages - 1;
  if (wui_tab_page < 0) wui_tab_page = 0;
  float top = 116.0f * (float)F.rows + 170.0f;
  text_at(F.x + 16.0f, top - 30.0f, 18.0f, cat(2670), TITLE, 1.0f, 0);
  int32_t several = wui_outpost_count() > 1;
  for (int32_t j = 0; j < per && wui_tab_page * per + j < n; j++) {
    const OwnEntry& e = list[wui_tab_page * per + j];
    float ex = F.x + 16.0f + (float)(j % F.cols) * (F.cw + 16.0f);
    float ey = top + 48.0f * (float)(j / F.cols);
    Line l;
    int32_t x, y;
    if (e.slot >= 0) {
      const Outpost& o = outposts[e.slot];
      l.add(lang(OUTPOSTS_TAB_L_OUTPOST));
      if (several) l.add(u" ").num(e.slot + 1);
      l.add(cat(2129)).num(o.level);
      x = o.x, y = o.y;
    } else {
      // The result needs no test, since collect_own read the same index earlier in this call.
      WorldObjectView o;
      wui_object_read(e.object, &o);
      l.add(wui_object_kind_name(o.kind));
      if (o.kind <= 1 || outposts_tab_rule(1380) > 0) l.add(cat(2129)).num(o.level);
      x = o.x, y = o.y;
    }
    l.p = wui_append_cell(l.p, l.end, x, y);
    float size = fit_size(l.text(), 19.0f, 12.5f, F.cw - 220.0f);
    if (ui_button(ex, ey, F.cw - 196.0f, 40.0f, l.text(), 1, size)) {
      battle_enter_world();
      wui_move_ship_to(x, y);
      // Leaves the loop at once, as the click has already switched to the world.
      return;
    }
    if (ui_button(ex + F.cw - 186.0f, ey, 186.0f, 40.0f, cat(2151), 1, 17.0f)) {
      if (e.slot >= 0) {
        wui_tab_outpost = e.slot + 1;
        wui_outpost_abandon = 0;
      } else {
        wui_tab_object = e.object;
        wui_tab_target_page = 0;
      }
      return;
    }
  }
  if (n > per && ui_button(F.x + 16.0f, F.H - 76.0f, 240.0f, 40.0f, cat(2148), 1, 18.0f))
    wui_tab_page = wui_tab_page + 1 >= pages ? 0 : wui_tab_page + 1;
}

}  // namespace

void wui_outposts_tab(float x, float w, float bottom) {
  (void)w;
  // Runs ahead of the branches, so the queue is also served while a detail view is open.
  wui_outpost_queue_pump();
  float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
  float wp = math_fmin(1100.0f, W - x - 20.0f);
  // Presence is checked again on each call because an outpost can vanish while its detail is open;
  // the page then falls back to the list.
  if (wui_tab_outpost >= 1 && wui_tab_outpost <= OUTPOSTS_MAX && outposts[wui_tab_outpost - 1].present) {
    if (ui_button(x, 82.0f, 240.0f, 38.0f, cat(2149), 1, 19.0f)) {
      wui_tab_outpost = 0;
      return;
    }
    const Outpost& o = outposts[wui_tab_outpost - 1];
    wui_outpost_panel(x, 130.0f, wp, wui_tab_outpost - 1, o.x, o.y, 1);
    return;
  }
  wui_tab_outpost = 0;
  // The ownership test also drops an index that no longer names one of the player's objects.
  if (wui_tab_object >= 0 && wui_object_is_own(wui_tab_object)) {
    if (ui_button(x, 82.0f, 240.0f, 38.0f, cat(2149), 1, 19.0f)) {
      wui_tab_object = -1;
      return;
    }
    wui_object_panel(x, 130.0f, wp, wui_tab_object, 1, bottom);
    return;
  }
  wui_tab_object = -1;

  TabFrame F;
  F.x = x;
  F.wp = wp;
  // The list is laid out for a screen whose bottom stands 24 units below its own.
  F.H = bottom > 0.0f ? bottom + 24.0f : H;
  F.cols = wp >= 860.0f ? 2 : 1;
  // Two columns share the width less three gaps of 16: at 1100 a card is 526 wide.
  F.cw = F.cols == 2 ? (wp - 48.0f) / 2.0f : wp - 32.0f;
  int32_t kinds = outposts_tab_rule(1496) > 0 ? 7 : 6;
  F.rows = (kinds + F.cols - 1) / F.cols;
  OwnEntry list[WUI_OWN_ENTRIES_MAX];
  int32_t n = collect_own(list);
  float s = ui_scale;
  float height = n > 0 ? F.H - 24.0f - 84.0f : 116.0f * (float)F.rows + 64.0f;
  ui_panel(x * s, 84.0f * s, wp * s, height * s, 0.9f);
  text_at(x + 16.0f, 98.0f, 25.0f, cat(1455), TITLE, 1.0f, 0);
  wui_free_cell_search();
  wui_unlock_finish_check();
  // The cards by state (unlocked, unlocking, claimable, out of reach), kind order within one.
  int32_t order[WUI_OBJECT_KINDS], m = 0;
  // One pass per state keeps the kind order within a state, and since a kind has one state it
  // appears once.
  for (int32_t st = 0; st < 4; st++)
    for (int32_t k = 0; k < kinds; k++)
      if (kind_state(k) == st) order[m++] = k;
  for (int32_t i = 0; i < m; i++) card(F, i, order[i]);
  if (n > 0) own_list(F, list, n);
}
