// Placing and removing the player's world objects and outposts from the WORLD screen, sending an
// outpost's squad to a cell, and the labels of the squads on the march. The server decides every
// placement and every march: the client asks (MSG_OBJECT_ACTION for objects, MSG_CELL_ACTION for
// outposts and squads) and shows the server's answer for the focused cell.
#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "squad/base.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/panel_text.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

using namespace wpanel;

// Draws the building part of the focused cell's panel frame by frame and turns its clicks into
// requests. wui_object_buttons is the entry: it points the shared site_flag_answer record at the
// focused cell, then draws either one of two dialogs or the plain button with the squad panel
// below it. object_dialog picks between them: 0 is none, 1 the kind selection, 2 the removal's
// confirmation. Buttons that depend on the server's word stay disabled until an answer for that
// very cell is in. The outpost row polls for a separate answer of its own, and the squad labels
// work independently of the dialogs.
int32_t object_dialog = 0;

namespace {

// Kinds 0 to 5 are the rows of the selection loop. The outpost takes the next number, 6, so that
// the cost and unlock helpers can serve it as well, while its row is drawn apart.
enum { KINDS = 6, OUTPOST_KIND = 6 };

const float k_amber[3] = {1.0f, 0.72f, 0.25f};
const float k_squad_text[3] = {1.0f, 0.9f, 0.65f};
const float k_squad_label[3] = {0.55f, 1.0f, 0.6f};

// The pending removal: the value the server's answer held when the remove button was pressed.
uint32_t s_pending_removal = 0;
// The outpost question: the cell last asked about, when, and the answer (-1 none, 1 yes).
int32_t s_asked_x = 0, s_asked_y = 0, s_asked = 0;
float s_asked_time = -100.0f;
int32_t s_outpost_answer = -1;

// Distance in cells where a diagonal step counts as one: from (0, 0) to (3, -7) it is 7. The
// differences are taken in 64 bits because two int32 coordinates can lie further apart than an
// int32 holds.
int64_t chebyshev(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  int64_t dx = (int64_t)ax - bx, dy = (int64_t)ay - by;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// Takes units and scales them to pixels here, since ui_fill_rect and ui_panel work in pixels while
// text_at and ui_button are given units.
void rect(float x, float y, float w, float h, const float* c, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, c[0], c[1], c[2], a);
}

// The server's answer about the focused cell (its site flags answer): the cell it is asked for
// follows the focus; a new cell waits for its own answer.
const SiteFlagAnswer& answer_for(int32_t cx, int32_t cy) {
  SiteFlagAnswer& a = site_flag_answer;
  // The whole record is replaced, not just its coordinates: that clears received too, so an answer
  // about the previous cell cannot enable a button for the new one.
  if (!a.asked || a.x != cx || a.y != cy) a = SiteFlagAnswer{1, cx, cy, 0, 0, 0, {}};
  return a;
}
bool answer_here(int32_t cx, int32_t cy) {
  const SiteFlagAnswer& a = site_flag_answer;
  return a.asked && a.received && a.x == cx && a.y == cy;
}

// The most objects of a kind the rules allow.
int32_t rules_limit(int32_t kind) {
  // Kinds 0 and 1 share one limit and 2 and 5 another; kind 4 takes the default. The selection
  // shows these figures only until the server's answer brings its own.
  switch (kind) {
    case 0:
    case 1: return data_rules[509];
    case 2:
    case 5: return data_rules[1026];
    case 3: return data_rules[1027];
    default: return data_rules[1028];
  }
}

bool outposts_offered() { return data_rules[1496] > 0; }

// Sends the player to the outposts tab with the card of a kind highlighted.
void open_outposts_tab(int32_t kind) {
  object_dialog = 0;
  battle_enter_base();
  base_tab = BASE_TAB_OUTPOSTS;
  wui_tab_object = -1;
  wui_tab_page = 0;
  // The highlight ends six seconds from now.
  wui_highlight_request = WuiHighlightRequest{kind, WUI_HIGHLIGHT_CARD, 0, game_time + 6.0f};
}

void locked_line(float x, float y, float fit, float size) {
  Line l;
  l.add(net_cat(2676)).add(net_lang(56628)).add(net_cat(1455));
  text_at(x, y, fit_size(l.text(), size, 10.0f, fit), l.text(), DIM, 1.0f, 0);
}

bool may_act_around(int32_t cx, int32_t cy) {
  // Looks at the eight neighbours and skips the cell itself. The sums are made unsigned so that a
  // cell at the edge of the int32 range wraps round instead of overflowing a signed value.
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++)
      if ((dx || dy) && world_can_act_on_cell((int32_t)((uint32_t)cx + (uint32_t)dx), (int32_t)((uint32_t)cy + (uint32_t)dy)))
        return true;
  return false;
}

// A world object may be built on the cell: no building, no site; land the player may act on, or
// water beside such land.
bool buildable(int32_t cx, int32_t cy) {
  if (world_cell_class(cx, cy) == 3 || world_site_exists(cx, cy)) return false;
  // For water the cell's own permission is not consulted, only that of its neighbours.
  if (world_cell_is_water(cx, cy)) return may_act_around(cx, cy);
  return world_can_act_on_cell(cx, cy);
}

void kind_selection(float W, float H, int32_t cx, int32_t cy) {
  ui_window_drawn(&wui_object_choice_window);
  bool outposts = outposts_offered();
  // The seventh row needs tighter spacing: 56 + 7 * 98 = 742 fits in 758, and without it 56 + 6 *
  // 110 = 716 fits in 734. Change height and step together.
  float height = outposts ? 758.0f : 734.0f, step = outposts ? 98.0f : 110.0f;
  // The panel is centred vertically but starts no lower than 92: with outposts, a height of 800
  // units gives (800 - 758) / 2 = 21, and 1080 gives 161, cut to 92.
  float X = (W - 680.0f) / 2.0f, T = math_fmin(92.0f, (H - height) / 2.0f);
  float s = ui_scale;
  ui_panel(X * s, T * s, 680.0f * s, height * s, 0.96f);
  const char16_t* title = net_cat(2335);
  text_at(X + 16.0f, T + 12.0f, fit_size(title, 26.0f, 12.0f, 530.0f), title, TITLE, 1.0f, 0);
  if (ui_button(X + 550.0f, T + 8.0f, 114.0f, 36.0f, net_cat(2336), 1, 18.0f)) {
    object_dialog = 0;
    return;
  }
  const WuiHighlightRequest& hl = wui_highlight_request;
  bool here = answer_here(cx, cy);
  const SiteFlagAnswer& a = site_flag_answer;
  for (int32_t k = 0; k < KINDS; k++) {
    float y = T + 56.0f + step * (float)k;
    if (hl.kind == k && hl.x == cx && hl.y == cy) rect(X + 8.0f, y - 6.0f, 664.0f, step - 8.0f, k_amber, 0.16f);
    const char16_t* name = wui_object_kind_name(k);
    text_at(X + 16.0f, y, fit_size(name, 22.0f, 12.0f, 648.0f), name, NORMAL, 1.0f, 0);
    int32_t next = wui_object_next_number(k);
    Line cost;
    // Kinds 0 and 1 are priced as number 1 whatever the player has; the others are priced by the
    // number the next one would get.
    int32_t covered = wui_object_cost_text(cost.p, cost.end, k, k <= 1 ? 1 : next);
    text_at(X + 16.0f, y + 29.0f, fit_size(cost.text(), 16.0f, 10.0f, 648.0f), cost.text(), DIM, 1.0f, 0);
    if (wui_object_kind_unlocked(k)) {
      // The answer holds four bytes for each kind, so kind 2 reads bytes 8 to 11. Byte 0 permits
      // building and byte 3 is the limit shown; byte 2 is added to the line only where it differs
      // from byte 1. They count only while here is true.
      const uint8_t* b = a.bytes + 4 * k;
      Line count;
      count.add(net_cat(2337)).num(next - 1).add(net_cat(2338)).num(here ? b[3] : rules_limit(k));
      if (here && b[1] != b[2]) count.add(net_cat(2339)).num(b[2]);
      text_at(X + 16.0f, y + 65.0f, fit_size(count.text(), 17.0f, 10.0f, 470.0f), count.text(), NORMAL, 1.0f, 0);
      // Needs the server's permission for this cell and a cost the player can cover; before the
      // answer arrives the button is drawn disabled.
      bool enabled = here && b[0] != 0 && covered;
      if (ui_button(X + 500.0f, y + 58.0f, 164.0f, 38.0f, net_cat(2340), enabled ? 1 : 0, 19.0f)) {
        wui_send_cell_scan(1, k, 0, cx, cy, 0, 0);
        object_dialog = 0;
        return;
      }
    } else {
      locked_line(X + 16.0f, y + 65.0f, 470.0f, 17.0f);
      // Stays enabled for a locked kind, because it leads to the outposts tab instead of building.
      if (ui_button(X + 500.0f, y + 58.0f, 164.0f, 38.0f, net_cat(2671), 1, 19.0f)) {
        open_outposts_tab(k);
        return;
      }
    }
  }
  if (outposts) wui_outpost_row(X, T + 56.0f + step * (float)KINDS, 680.0f, cx, cy);
}

void remove_confirmation(float W, int32_t cx, int32_t cy) {
  ui_window_drawn(&wui_object_choice_window);
  float X = (W - 600.0f) / 2.0f, s = ui_scale;
  ui_panel(X * s, 220.0f * s, 600.0f * s, 230.0f * s, 0.96f);
  text_at(X + 20.0f, 238.0f, fit_size(net_cat(2331), 26.0f, 12.0f, 560.0f), net_cat(2331), TITLE, 1.0f, 0);
  text_at(X + 20.0f, 282.0f, fit_size(net_cat(2332), 20.0f, 10.0f, 560.0f), net_cat(2332), NORMAL, 1.0f, 0);
  int32_t object = world_object_index_at(cx, cy);
  const SiteFlagAnswer& a = site_flag_answer;
  // The answer can change while the question is open. Confirming is possible only while its value
  // still equals the one kept when the remove button was pressed, so the player never confirms a
  // different state. The index is checked here because the click below uses it on world_objects.
  bool enabled = answer_here(cx, cy) && a.code != 0 && object >= 0 && object < WORLD_OBJECTS_MAX &&
                 s_pending_removal == a.value;
  // Both answers stay drawn in the frame of a click on either (the click goes to one only).
  if (ui_button(X + 20.0f, 350.0f, 270.0f, 44.0f, net_cat(2333), enabled ? 1 : 0, 21.0f)) {
    wui_send_object_msg(7, world_objects[object], (int32_t)s_pending_removal, 0);
    object_dialog = 0;
    // Marks the answer as used up: answer_here fails from now on, which keeps the remove button
    // disabled until a new answer arrives.
    site_flag_answer.received = 0;
  }
  if (ui_button(X + 310.0f, 350.0f, 270.0f, 44.0f, net_cat(2334), 1, 21.0f)) object_dialog = 0;
}

// The build or the remove button; true when one was drawn.
bool build_or_remove(float x, float y, float width, int32_t cx, int32_t cy) {
  if (world_has_base_at(cx, cy)) return false;
  int32_t object = world_object_index_at(cx, cy);
  // An index outside the table means that no object stands here, so only building can be offered.
  if (object < 0 || object >= WORLD_OBJECTS_MAX) {
    if (!buildable(cx, cy)) return false;
    const WuiHighlightRequest& hl = wui_highlight_request;
    // The glow looks at the cell and the time, not the kind; its opacity swings between 0.3 and
    // 0.7 about once a second.
    if (hl.x == cx && hl.y == cy && game_time < hl.end_time)
      rect(x - 3.0f, y - 3.0f, width + 6.0f, 44.0f, k_amber, 0.5f + 0.2f * math_sin(6.0f * game_time));
    if (ui_button(x, y, width, 38.0f, net_cat(2335), 1, 20.0f)) object_dialog = 1;
    return true;
  }
  // The record's first four bytes are compared with the player's account, so an object of another
  // account gets no button.
  if (data_read_u32(world_objects[object]) != account_id) return false;
  const SiteFlagAnswer& a = site_flag_answer;
  bool allowed = answer_here(cx, cy) && a.code != 0;
  if (ui_button(x, y, width, 38.0f, net_cat(2341), allowed ? 1 : 0, 20.0f)) {
    s_pending_removal = a.value;
    object_dialog = 2;
  }
  return true;
}

}  // namespace

// Minutes of a march of d cells; base counts from 0. Cells within the outpost's range add nothing:
// with a range of 5 and d = 12, the result is rule 2651 plus 7 times rule 2652. The sum is made in
// 64 bits and clamped to int32.
int32_t wui_squad_travel_minutes(int32_t base, int64_t d) {
  int64_t beyond = d - world_base_range(base);
  if (beyond < 0) beyond = 0;
  return clamp32((int64_t)data_rules[2651] + beyond * (int64_t)data_rules[2652]);
}

// The kind selection and the removal's confirmation of the details view.
UiWindow wui_object_choice_window = {"object choice", [] { return object_dialog != 0; }, [] { object_dialog = 0; },
                                     nullptr, nullptr, 0, 0};

// Returns the y at which the caller can go on drawing. An open dialog takes the place of both the
// button and the squad panel.
float wui_object_buttons(float x, float y, float width, int32_t cx, int32_t cy) {
  int32_t fx, fy;
  // Losing any of these conditions also closes the dialog, so it does not reappear when the focus
  // returns. The coordinates fetched here serve only the test; the drawing uses cx and cy.
  if (!online_mode || data_rules[509] == 0 || !wui_focus_target(&fx, &fy) || world_substate != 0) {
    object_dialog = 0;
    return y;
  }
  answer_for(cx, cy);
  float W = (float)screen_w / ui_scale, H = (float)screen_h / ui_scale;
  if (object_dialog == 2) {
    remove_confirmation(W, cx, cy);
    // Just below the confirmation panel, which starts at 220 and is 230 high: 220 + 230 + 8 = 458.
    return 458.0f;
  }
  if (object_dialog == 1) {
    kind_selection(W, H, cx, cy);
    return y;
  }
  if (build_or_remove(x, y, width, cx, cy)) y += 46.0f;
  return wui_squad_target_panel(x, y, width, cx, cy);
}

float wui_outpost_row(float x, float y, float width, int32_t cx, int32_t cy) {
  bool moved = !s_asked || s_asked_x != cx || s_asked_y != cy;
  // Asks at once for a new cell and again every two seconds for the same one, so that a change on
  // the server shows while the row stays open.
  if (moved || game_time - s_asked_time > 2.0f) {
    // Only a change of cell forgets the answer; a repeated question keeps the old one, and the
    // button does not flicker while waiting.
    if (moved) s_outpost_answer = -1;
    s_asked = 1, s_asked_x = cx, s_asked_y = cy;
    s_asked_time = game_time;
    wui_send_cell_action(6, 0, cx, cy);
  }
  // The server's answer (market sub-command 1: the answer byte and the cell it is for).
  const NetMarketLists& m = net_market_lists;
  // The reply carries the cell it is for, so a late one about an earlier cell is ignored. This
  // must come after the reset above, or a matching reply would be wiped.
  if ((int32_t)m.value1a == cx && (int32_t)m.value1b == cy) s_outpost_answer = m.byte1;

  const char16_t* name = net_lang(33644);
  text_at(x + 16.0f, y, fit_size(name, 22.0f, 12.0f, width - 32.0f), name, NORMAL, 1.0f, 0);
  Line cost;
  int32_t covered = wui_object_cost_text(cost.p, cost.end, OUTPOST_KIND, 1);
  text_at(x + 16.0f, y + 29.0f, fit_size(cost.text(), 16.0f, 10.0f, width - 32.0f), cost.text(), DIM, 1.0f, 0);
  if (!wui_object_kind_unlocked(OUTPOST_KIND)) {
    locked_line(x + 16.0f, y + 62.0f, width - 210.0f, 17.0f);
    if (ui_button(x + width - 180.0f, y + 55.0f, 164.0f, 38.0f, net_cat(2671), 1, 19.0f)) open_outposts_tab(OUTPOST_KIND);
    return y + 98.0f;
  }
  int32_t count = wui_outpost_count(), limit = wui_outpost_limit();
  Line line;
  line.add(net_cat(2337)).num(count).add(net_cat(2338)).num(limit);
  // The note is written straight into the line's buffer, and the returned end becomes the place
  // where the next text is added.
  line.p = wui_outpost_limit_note(line.p, line.end);
  if (count < limit) line.add(net_lang(58402));
  text_at(x + 16.0f, y + 62.0f, fit_size(line.text(), 16.0f, 10.0f, width - 210.0f), line.text(), NORMAL, 1.0f, 0);
  bool enabled = count < limit && s_outpost_answer == 1 && covered;
  if (ui_button(x + width - 180.0f, y + 55.0f, 164.0f, 38.0f, net_cat(2340), enabled ? 1 : 0, 19.0f)) {
    wui_send_cell_action(1, 0, cx, cy);
    object_dialog = 0;
  }
  return y + 98.0f;
}

float wui_squad_target_panel(float x, float y, float width, int32_t cx, int32_t cy) {
  // The home outpost counts from 1, with 0 for none chosen, hence the H - 1 at each table access.
  // The panel lasts until sending or cancelling sets it back to 0.
  int32_t H = wui_outpost_home, fx, fy;
  if (H < 1 || H > OUTPOSTS_MAX || !outposts[H - 1].present || !wui_focus_target(&fx, &fy) || world_has_base_at(cx, cy))
    return y;
  const Outpost& base = outposts[H - 1];
  // A cell of class 2 must be uncleared and without a server site; a cell marked by the server
  // qualifies regardless of those tests.
  bool allowed = (world_cell_class(cx, cy) == 2 && !world_cell_cleared(cx, cy) && !world_server_site_at(cx, cy)) ||
                 world_is_server_marked_cell(cx, cy);
  int64_t d = chebyshev(base.x, base.y, cx, cy);
  int32_t farthest = data_rules[2653];
  Line text;
  text.add(net_lang(33494)).num(H);
  // A forbidden cell is reported before a distant one. The limit itself is still in reach: with a
  // farthest of 20, a distance of 20 shows the travel time and 21 the refusal.
  if (!allowed) text.add(net_lang(58154));
  else if (d > farthest) text.add(net_lang(58212)).num(farthest).add(net_lang(58232));
  else text.add(net_lang(58270)).num(wui_squad_travel_minutes(H - 1, d)).add(net_cat(1211));
  float s = ui_scale;
  ui_panel(x * s, y * s, width * s, 88.0f * s, 0.92f);
  text_at(x + 16.0f, y + 10.0f, fit_size(text.text(), 16.0f, 10.0f, width - 32.0f), text.text(), k_squad_text, 1.0f, 0);
  bool can_send = allowed && d <= farthest;
  if (ui_button(x + 16.0f, y + 40.0f, width - 168.0f, 38.0f, net_lang(58312), can_send ? 1 : 0, 18.0f)) {
    // The send call takes no outpost argument, so the selection is switched for its duration and
    // then put back; the player's own selection stays as it was.
    int32_t selected = world_base_selected;
    world_base_selected = H - 1;  // the squad of the home outpost goes
    wui_send_cell_action(8, 0, cx, cy);
    world_base_selected = selected;
    wui_outpost_home = 0;
    ui_notify(net_lang(58336));
  }
  if (ui_button(x + width - 144.0f, y + 40.0f, 128.0f, 38.0f, net_lang(57438), 1, 16.0f)) wui_outpost_home = 0;
  return y + 96.0f;
}

// Returns 1 when the mouse is on a squad's marker, else 0. Only the first marker hit gets a label,
// even where several overlap.
int32_t wui_squad_labels(float scale) {
  int32_t n = math_imin(math_imax(0, world_squad_label_count), SQUAD_LABELS_MAX);
  for (int32_t i = 0; i < n; i++) {
    const SquadLabel& q = world_squad_labels[i];
    if (!ui_mouse_on_marker_px(q.x, q.y, 28.0f * scale)) continue;
    // Checked before the base is used as an index into outposts on a click.
    if (q.base < 0 || q.base >= OUTPOSTS_MAX) return 0;
    ui_hover = 1;
    Line l;
    l.add(net_lang(58458));
    int32_t bases = 0;
    for (int32_t b = 0; b < OUTPOSTS_MAX; b++) bases += outposts[b].present != 0;
    // The outpost's number, counted from 1, is added only when the player has more than one to
    // tell apart.
    if (bases > 1) l.add(u" ").num(q.base + 1);
    static const int32_t k_phases[3] = {58496, 58542, 58556};
    // A phase outside 0 to 2 is shown with the text of phase 0, which keeps the table access in
    // range.
    l.add(net_lang(k_phases[q.phase >= 0 && q.phase <= 2 ? q.phase : 0]));
    // Phase 1 has no countdown; in the others a time already past shows as zero.
    if (q.phase != 1) l.p = wui_append_min_sec(l.p, l.end, math_imax(0, q.seconds_left));
    // Marker positions are in pixels and text_at takes units, so they are divided by the scale;
    // the label sits 46 units above the marker.
    text_at(q.x / scale, q.y / scale - 46.0f, 17.0f, l.text(), k_squad_label, 1.0f, 1);
    // The click is consumed so that code running later in the frame does not act on it too. It
    // also cancels a pending choice of target before moving the focus to the squad's outpost.
    if (input_click) {
      input_click = 0;
      wui_outpost_home = 0;
      wui_focus_cell(outposts[q.base].x, outposts[q.base].y);
      world_select_base(q.base);
    }
    return 1;
  }
  return 0;
}
