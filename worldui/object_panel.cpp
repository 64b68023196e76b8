// The panel of one world object (kinds 0..5): what and where it is, its levels and statistics,
// and for its owner the upgrades and actions it offers. It serves the cell details of the WORLD
// screen (any owner) and the outposts page of the airship base (own objects). Every action is a
// MSG_OBJECT_ACTION request; the second level rises at once so that one click is not sent twice.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/outposts.h"
#include "worldui/panel_text.h"
#include "worldui/worldui.h"

using namespace wpanel;

namespace {

// The first two are positions in the language block for lang(), not catalogue numbers for cat().
// The third is the number of target rows on one page.
enum { L_TARGET_DONE = 56580, L_NEXT_LEVEL = 56568, TARGETS_PER_PAGE = 4 };
// Catalogue numbers of the stat labels. Entry k labels o.stats[k], so both must keep the same
// order.
const int32_t k_stat_names[7] = {865, 867, 1444, 1443, 871, 1442, 1445};

// An index outside the rule table reads as 0, so a missing limit or switch counts as zero.
int32_t object_panel_rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }
// Brings a 64-bit product back into 32-bit range, so that a huge cost shows as 2000000000 and does
// not wrap to a negative number.
int32_t cap(int64_t v) { return v > 2000000000 ? 2000000000 : v < -2000000000 ? -2000000000 : (int32_t)v; }

// The panel's box and its text column, inset by 16 on both sides: a width of 300 leaves tw = 268.
// All are unscaled units; only the ui_panel calls multiply them by ui_scale.
struct Panel {
  float x, y, w, tx, tw;
};

void line(const Panel& P, float dy, float size, const char16_t* t, const float* rgb) {
  text_at(P.tx, P.y + dy, fit_size(t, size, 11.0f, P.tw), t, rgb, 1.0f, 0);
}

bool wide_button(const Panel& P, float dy, const char16_t* label, int32_t enabled, float size) {
  return ui_button(P.tx, P.y + dy, P.tw, 38.0f, label, enabled, size) != 0;
}

// The title: the kind's name, optionally its level, and the cell.
void title(const Panel& P, const WorldObjectView& o, bool level, int32_t shown_level, float size) {
  Line l;
  l.add(wui_object_kind_name(o.kind));
  if (level) l.add(cat(2129)).num(shown_level);
  l.p = wui_append_cell(l.p, l.end, o.x, o.y);
  line(P, 16.0f, size, l.text(), TITLE);
}

// The second level's line and button (at dy and dy + 28 or + 32); 1 on its click.
void second_level(const Panel& P, int32_t object, const WorldObjectView& o, float dy, float button_dy, int32_t head,
                  int32_t button_text, float button_size) {
  Line l;
  l.add(cat(head)).num(o.level2).add(u" / ").num(object_panel_rule(526));
  line(P, dy, 18.0f, l.text(), NORMAL);
  // The next step costs its own number times rule 527: at second level 2 with a rule of 50, the
  // cost is 3 * 50 = 150.
  int32_t cost = cap((int64_t)(o.level2 + 1) * object_panel_rule(527));
  int32_t held = profile_words[PROFILE_CURRENCY2];
  Line b;
  b.add(cat(button_text)).checked(cost, held);
  int32_t enabled = o.ready && o.level2 < object_panel_rule(526) && held >= cost;
  if (wide_button(P, button_dy, b.text(), enabled, button_size)) {
    wui_send_object_msg(3, world_objects[object], 0, 0);
    // The byte stops at 255, since one more step would wrap it to 0. The label drawn above came
    // from the view read earlier, so it keeps the old level for this frame.
    if (world_objects[object][14] < 255) world_objects[object][14]++;
  }
}

// The names of the target kinds: the low three bits, kind 8 its own.
const char16_t* target_kind_name(int32_t kind) { return kind == 8 ? cat(1047) : cat(837 + (kind & 7)); }

// Lists the targets a page at a time and lets a click send this object to one. The page number is
// shared state that outlives the frame, so it is checked again on each call.
void targets(const Panel& P, const WorldObjectView& o, int32_t object, float dy) {
  line(P, dy, 18.0f, cat(2143), TITLE);
  int32_t n = world_object_b_count < WORLD_OBJECTS_B_MAX ? world_object_b_count : WORLD_OBJECTS_B_MAX;
  if (n < 0) n = 0;
  // Rounded up: 9 targets give (9 + 3) / 4 = 3 pages, and none give 0.
  int32_t pages = (n + TARGETS_PER_PAGE - 1) / TARGETS_PER_PAGE;
  // The list may have shrunk since the page was chosen. With no targets the page becomes 0 and the
  // loop below ends at its first row.
  if (wui_tab_target_page < 0 || wui_tab_target_page >= pages) wui_tab_target_page = 0;
  float ty = P.y + dy + 30.0f;
  for (int32_t j = 0; j < TARGETS_PER_PAGE; j++) {
    int32_t i = wui_tab_target_page * TARGETS_PER_PAGE + j;
    if (i >= n) break;
    const uint8_t* e = world_objects_b[i];
    int32_t ex = msg_i32(e, 0), ey = msg_i32(e, 4), ax = msg_i32(e, 8), ay = msg_i32(e, 12);
    int32_t state = e[16], flag = e[17], kind = e[18];
    Line l;
    l.add(target_kind_name(kind));
    l.p = wui_append_cell(l.p, l.end, ex, ey);
    l.add(u" ");
    // A target with a nonzero state whose second cell is this object's is shown as this object's
    // own. Otherwise the text only tells whether the state is zero.
    if (ax == o.x && ay == o.y && state != 0)
      l.add(state == 2 ? lang(L_TARGET_DONE) : cat(flag ? 2144 : 2145));
    else
      l.add(cat(state != 0 ? 2146 : 2147));
    float size = fit_size(l.text(), 16.0f, 11.0f, P.tw - 16.0f);
    if (ui_button(P.tx, ty + 42.0f * (float)j, P.tw, 36.0f, l.text(), 1, size)) wui_send_object_msg(5, world_objects[object], ex, ey);
  }
  // The button keeps its place under the fourth row even when the last page is shorter, and leads
  // from the last page back to the first.
  if (n > TARGETS_PER_PAGE &&
      ui_button(P.tx, ty + 42.0f * (float)TARGETS_PER_PAGE, P.tw, 34.0f, cat(2148), 1, 16.0f))
    wui_tab_target_page = wui_tab_target_page + 1 >= pages ? 0 : wui_tab_target_page + 1;
}

// Draws kinds 0 and 1 and returns the panel's height. Strangers get the title, the state and one
// line of figures; the owner also gets the actions.
int32_t small_kinds(const Panel& P, int32_t object, const WorldObjectView& o, int32_t base_tab, float bottom) {
  bool owner = o.owner == account_id;
  // On the base's outposts page the panel reaches no further down than the page's list would (its
  // targets end 134 units above its own bottom).
  int32_t height = o.kind == 0 ? 356 : base_tab ? 890 : 644;
  // A bottom of 0 or less sets no limit. With bottom 800 and the panel at 120, the height is 680
  // instead of 890.
  if (base_tab && o.kind != 0 && bottom > 0.0f) height = math_imin(height, math_trunc_int(bottom - P.y));
  float s = ui_scale;
  ui_panel(P.x * s, P.y * s, P.w * s, (float)height * s, 0.9f);
  title(P, o, true, o.level, 23.0f);
  line(P, 52.0f, 18.0f, cat(!owner ? 2130 : o.ready ? 2131 : 2132), o.ready ? GOOD : NORMAL);
  Line l;
  // For kind 0 the second figure falls by rule 513 with each level above the first: 60 with a step
  // of 5 is 50 at level 3.
  if (o.kind == 0)
    l.add(cat(2133)).num(object_panel_rule(511)).add(cat(2134)).num((int32_t)((int64_t)object_panel_rule(512) - (int64_t)(o.level - 1) * object_panel_rule(513))).add(cat(1332));
  else
    l.add(cat(2135)).num(o.bonus);
  line(P, 82.0f, 18.0f, l.text(), NORMAL);
  if (!owner) return height;

  Line c;
  int32_t affordable = wui_object_cost_text(c.p, c.end, o.kind, o.level + 1);
  line(P, 114.0f, 16.0f, c.text(), NORMAL);
  bool below = o.level < object_panel_rule(510);
  if (wide_button(P, 140.0f, cat(below ? 1424 : 2136), below && affordable && o.ready, 18.0f))
    wui_send_object_msg(2, world_objects[object], 0, 0);
  second_level(P, object, o, 188.0f, 216.0f, 2137, 2138, 17.0f);
  if (o.kind != 1) return height;

  for (int32_t k = 0; k < 7; k++) {
    Line st;
    st.add(cat(k_stat_names[k])).add(u": ").num(o.stats[k]);
    line(P, 264.0f + 25.0f * (float)k, 16.0f, st.text(), NORMAL);
  }
  // The distance is the larger of the two axis offsets, so (-3, 5) is 5 cells away. The offsets
  // are 64-bit because the difference of two far 32-bit cells could overflow.
  int64_t dx = (int64_t)o.x - ship_cell_x, dy = (int64_t)o.y - ship_cell_y;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  int64_t d = dx > dy ? dx : dy;
  bool near = d <= object_panel_rule(517);
  if (wide_button(P, 446.0f, cat(2139), o.ready && near, 18.0f)) wui_send_object_msg(4, world_objects[object], 0, 0);
  line(P, 490.0f, 15.0f, cat(near ? 2140 : 2141), DIM);
  if (!base_tab) {
    if (wide_button(P, 520.0f, cat(2142), 1, 18.0f)) {
      wui_tab_object = object;
      wui_tab_target_page = 0;
      battle_enter_base();
      base_tab = BASE_TAB_OUTPOSTS;
    }
  } else {
    targets(P, o, object, 524.0f);
  }
  return height;
}

// Draws the kinds above 1. Rule 1380 switches their levels on; without it the level counts as 1
// and the upgrade block is left out.
int32_t large_kinds(const Panel& P, int32_t object, const WorldObjectView& o) {
  bool owner = o.owner == account_id;
  bool levels = object_panel_rule(1380) > 0;
  int32_t L = levels ? (o.level > 1 ? o.level : 1) : 1;
  int32_t M = levels ? object_panel_rule(1392) : 1;
  // The extra 104 units hold the upgrade block, which moves Y from 136 to 240 for the parts below
  // it.
  int32_t height = owner && levels ? 504 : 400;
  float s = ui_scale;
  ui_panel(P.x * s, P.y * s, P.w * s, (float)height * s, 0.9f);
  title(P, o, levels, L, 22.0f);
  line(P, 56.0f, 18.0f, cat(o.ready ? 2322 : 2323), o.ready ? GOOD : NORMAL);
  Line l;
  int32_t per = object_panel_rule(1030) > 1 ? object_panel_rule(1030) : 1;
  l.num(L).add(u" / ").num(object_panel_rule(1029)).add(cat(2679)).num(cap((int64_t)per * L)).add(u")");
  line(P, 96.0f, 18.0f, l.text(), NORMAL);
  float Y = 136.0f;
  if (owner && levels) {
    // Chooses which of three consecutive rules gives the gain per level: kind 4 takes the first,
    // kind 3 the second, the rest the third.
    int32_t j = o.kind == 4 ? 0 : o.kind == 3 ? 1 : 2;
    int32_t step = object_panel_rule(1393 + j);
    int32_t product = o.kind == 4 ? 2321 : o.kind == 3 ? 2319 : 2320;
    Line p;
    // The first level adds nothing: with a step of 10, level 3 shows +20 and announces +30 for
    // level 4.
    p.add(cat(2681)).num(L).add(cat(2682)).add(cat(product)).add(u"+").num((L - 1) * step);
    if (L < M) p.add(lang(L_NEXT_LEVEL)).num(L + 1).add(u", +").num(L * step);
    line(P, 136.0f, 17.0f, p.text(), NORMAL);
    // Stays 0 at the top level, where no cost is worked out.
    int32_t affordable = 0;
    if (L < M) {
      Line c;
      c.add(cat(2680)).num(L + 1).add(u": ");
      affordable = wui_object_level_cost_text(c.p, c.end, o.kind, L);
      line(P, 164.0f, 16.0f, c.text(), NORMAL);
    }
    if (wide_button(P, 192.0f, cat(L < M ? 1424 : 2136), L < M && affordable && o.ready, 18.0f))
      wui_send_object_msg(2, world_objects[object], 0, 0);
    Y = 240.0f;
  }
  if (owner) {
    second_level(P, object, o, Y, Y + 32.0f, 2325, 2326, 18.0f);
    // Prices grow with the step being bought: at bonus 2, rules of 100 and 40 ask for 300 of the
    // currency and 120 of each material. The checks below compare the full 64-bit amounts; only
    // the shown numbers are capped.
    int32_t B = o.bonus + 1;
    int64_t gold = (int64_t)object_panel_rule(237) * B, each = (int64_t)object_panel_rule(238) * B;
    Line b;
    b.add(cat(2327)).num(B).add(u": ").num(cap(gold)).add(cat(2328));
    b.num(cap(each)).add(u" + ").num(cap(each));
    int32_t enabled = o.ready && o.bonus < object_panel_rule(236) && profile_words[PROFILE_CURRENCY2] >= gold &&
                      base_materials[0] >= each && base_materials[1] >= each;
    if (ui_button(P.tx, P.y + Y + 80.0f, P.tw, 38.0f, b.text(), enabled, 16.0f))
      wui_send_object_msg(6, world_objects[object], 0, 0);
  }
  // Offered to strangers as well as the owner. For kind 5 the first two stats hold the cell the
  // ship is sent to.
  if (o.kind == 5 && wide_button(P, Y + 128.0f, cat(2329), 1, 18.0f)) {
    battle_enter_world();
    wui_move_ship_to(o.stats[0], o.stats[1]);
  }
  return height;
}

}  // namespace

// Requests for an object pass through here. The panels send sub 2 for a level, 3 for the second
// level, 4 for the action that needs the ship near, 5 for a target with its cell in v0 and v1, and
// 6 for the bonus.
void wui_send_object_msg(int32_t sub, const uint8_t* record, int32_t v0, int32_t v1) {
  if (!record) return;
  wui_send_cell_scan(sub, record[12], record[13], msg_i32(record, 4), msg_i32(record, 8), v0, v1);
}

// Returns the height of the panel drawn, or 0 when the object cannot be read or has a negative
// kind, in which case nothing is drawn. base_tab and bottom matter only to kinds 0 and 1.
int32_t wui_object_panel(float x, float y, float width, int32_t object, int32_t base_tab, float bottom) {
  WorldObjectView o;
  if (!wui_object_read(object, &o) || o.kind < 0) return 0;
  Panel P{x, y, width, x + 16.0f, width - 32.0f};
  return o.kind <= 1 ? small_kinds(P, object, o, base_tab, bottom) : large_kinds(P, object, o);
}
