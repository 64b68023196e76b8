// The soldier-class card shown while the mouse rests on a soldier's panel or portrait (the
// class ability's numbers and the class's perks), and the cursor kind chosen after the
// interface from what lies under the mouse.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "scene/base_scene.h"
#include "squad/squad.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/world.h"

// The card registered this frame: the kind (-1 none), the unit whose numbers it shows (null:
// the kind's base numbers) and the left, top and height of the rectangle that registered it.
static int32_t s_card_kind = -1;
// Borrowed, not owned: the unit must stay valid from the registration until ui_draw_item_tooltips
// reads it. Once the kind is back at -1 the pointer is no longer read.
static const Unit* s_card_unit = nullptr;
static float s_card_x, s_card_y, s_card_h;

// Only records the request; ui_draw_item_tooltips draws it later, on top of what was drawn before.
// If several rectangles under the mouse register in one frame, the last one wins.
void ui_hover_tooltip(int32_t kind, const Unit* unit, float x, float y, float w, float h) {
  if (kind < 0 || kind > 32 || !unit_kind_is_soldier(kind)) return;
  float s = ui_scale;
  // The rectangle arrives in pixels, while ui_mouse_over takes interface units, hence the division
  // by the scale.
  if (!ui_mouse_over(x / s, y / s, w / s, h / s)) return;
  s_card_kind = kind, s_card_unit = unit, s_card_x = x, s_card_y = y, s_card_h = h;
}

void ui_hover_tooltip_test_reset() {
  s_card_kind = -1, s_card_unit = nullptr;
  s_card_x = s_card_y = s_card_h = 0.0f;
}

// ---- the card's lines ----------------------------------------------------------------------

static int32_t skill(const Unit* u, int32_t k) { return u ? squad_skill_bonus(u, k) : 0; }
// Without a unit the bonus is 0, so the sums in ability_line fall back to the kind's base numbers.
static int32_t perk(const Unit* u, int32_t a, int32_t b) { return u ? unit_perk_value(u, a, b) : 0; }

// The class ability's numbers, each written between the texts of the kind's row.
static void ability_line(char16_t* p, char16_t* end, int32_t kind, const Unit* u) {
  // A kind without a unit shows a cooldown of 4 and no extra charges.
  int32_t cooldown = u ? unit_ability_cooldown(u) : 4, extra = u ? unit_perk_extra_charges(u) : 0;
  // Adds one to the last number of kinds 18 and 20 once this upgrade is above level 1, with or
  // without a unit.
  int32_t lab = base_upgrade_levels[4] > 1 ? 1 : 0;
  // Both helpers move the shared p forward, so the order of the calls below is the order of the
  // text.
  auto text = [&](int32_t at) { p = ui_put_text(p, end, data_text + at); };
  auto num = [&](int32_t v) { p = ui_put_int(p, end, v); };
  switch (kind) {
    case 0: text(24367), num(cooldown), text(24118); break;
    case 1: {
      // Without a unit this is -10. The plus sign is added by hand for zero and above.
      int32_t aim = perk(u, 16, 1) - 10 + skill(u, 20);
      text(24405);
      if (aim >= 0) p = ui_put_text(p, end, u"+");
      num(aim), text(24448), num(cooldown), text(24118);
      break;
    }
    case 2: text(24464), num(cooldown), text(24118); break;
    case 3: text(24501), num(skill(u, 18) + 4), text(24538), num(skill(u, 8) + base_upgrade_levels[3] + 2); break;
    case 18:
      text(24557), num(perk(u, 10, 1) + 12), text(24567), num(perk(u, 11, 1) + 4 + skill(u, 21));
      text(24582), num(extra + skill(u, 8) + 2 + lab);
      break;
    case 19:
      text(24611), num(skill(u, 23) + 5), text(24649), num(skill(u, 24) + perk(u, 8, 2) + 70);
      text(24661), num(perk(u, 8, 1) + 4), text(24675), num(extra + skill(u, 8) + 1);
      break;
    case 20:
      text(24690), num(skill(u, 23) + perk(u, 12, 1) + 8), text(24649), num(skill(u, 24) + perk(u, 12, 2) + 70);
      text(24717), num(perk(u, 13, 2) + 3), text(24731), num(extra + skill(u, 8) + 1 + lab);
      break;
    case 25: {
      // The halving is an integer division: a bonus of 5 at level 3 gives 2 + 12 = 14, and the
      // line shows 55 + 14 = 69 before the perk's share. The sum is capped at 95.
      int32_t d = skill(u, 0) / 2 + 4 * (u ? u->level : 0);
      text(24747), num(skill(u, 40) + perk(u, 15, 1) + 2), text(24768), num(math_imin(95, perk(u, 14, 1) + 55 + d));
      text(24785), num(skill(u, 39) + perk(u, 14, 2) + 4), text(24800), num(extra + skill(u, 8) + 1);
      break;
    }
    default: text(24812); break;
  }
}

// A perk's description up to its tail (" · то…", the part that names the trade-off).
static char16_t* perk_summary(char16_t* p, char16_t* end, int32_t id) {
  // The whole description is written here first, because the cut can only be found in the finished
  // text.
  char16_t text[512];
  unit_perk_text(text, text + 512, id);
  static const char16_t tail[] = u" \u00B7 \u0442\u043E";
  for (int32_t i = 0; text[i]; i++) {
    int32_t k = 0;
    while (tail[k] && text[i + k] == tail[k]) k++;
    // Reaching the tail's terminator means that it matched in full. The text's own terminator
    // never equals a tail character, so the comparison cannot run past the end. A description
    // without the tail is kept whole.
    if (!tail[k]) {
      text[i] = 0;
      break;
    }
  }
  return ui_put_text(p, end, text);
}

int32_t ui_class_card_lines(int32_t kind, const Unit* u, char16_t lines[UI_CARD_LINES][UI_CARD_LINE_UNITS]) {
  for (int32_t i = 0; i < UI_CARD_LINES; i++) lines[i][0] = 0;
  // A kind outside the table borrows entry 0 for the heading only; ability_line still gets the
  // original number and falls to its default text.
  const UnitType& type = data_unit_types[kind < 0 || kind >= UNIT_KIND_COUNT ? 0 : kind];
  char16_t* end0 = lines[0] + UI_CARD_LINE_UNITS;
  char16_t* p = ui_put_text(lines[0], end0, type.name);
  // A description that is missing, empty or starts with a dash is left out together with its
  // surrounding texts.
  if (type.text && type.text[0] && type.text[0] != u'\u2014') {
    p = ui_put_text(p, end0, data_text + 24355);
    p = ui_put_text(p, end0, type.text);
    ui_put_text(p, end0, data_text + 11430);
  }
  ability_line(lines[1], lines[1] + UI_CARD_LINE_UNITS, kind, u);
  int32_t n = 2;
  if (!unit_perks_enabled()) return n;
  int32_t own = u ? unit_perk_id(u) : 0;
  int32_t listed = 0;
  if (data_rules[RULE_PERK_VALUES_ON] == 1) {
    for (int32_t id = 8; id <= 16 && n < UI_CARD_LINES; id++) {
      if (unit_perk_param(id, 13) != kind) continue;
      char16_t* end = lines[n] + UI_CARD_LINE_UNITS;
      // Only the first perk carries the label; the following ones start with blanks in its place.
      p = ui_put_text(lines[n], end, listed ? u"         " : data_text + 24823);
      p = ui_put_text(p, end, unit_perk_name(id));
      p = ui_put_text(p, end, data_text + 13780);
      p = perk_summary(p, end, id);
      if (id == own) ui_put_text(p, end, data_text + 24837);
      listed++, n++;
    }
  }
  // Also reached when the rule is off and the loop never ran.
  if (!listed && n < UI_CARD_LINES) {
    ui_put_text(lines[n], lines[n] + UI_CARD_LINE_UNITS, data_text + 24848);
    n++;
  }
  // Perks 1..7 lie outside the range listed above, so a unit owning one gets a line of its own, at
  // index 4 at the latest.
  if (own >= 1 && own <= 7 && n <= 4) {
    char16_t* end = lines[n] + UI_CARD_LINE_UNITS;
    ui_put_text(ui_put_text(lines[n], end, data_text + 24902), end, unit_perk_name(own));
    n++;
  }
  return n;
}

void ui_draw_item_tooltips() {
  int32_t kind = s_card_kind;
  // Taking the request also clears it, so a card stays on screen only while its panel registers
  // again each frame.
  s_card_kind = -1;
  if (kind < 0) return;
  static char16_t lines[UI_CARD_LINES][UI_CARD_LINE_UNITS];
  int32_t n = ui_class_card_lines(kind, s_card_unit, lines);
  // Measured at the sizes used for drawing, 21 for the heading and 17 for the rest; the card is as
  // wide as its longest line.
  float s = ui_scale, widest = ui_text_width(21 * s, lines[0]);
  for (int32_t i = 1; i < n; i++) widest = math_fmax(widest, ui_text_width(17 * s, lines[i]));
  // Lines stand 24 units apart from 14 units under the heading; below the last line the card keeps
  // 12 units, so that its descenders stay clear of the frame's inner line 7 units above the edge.
  float W = 32 * s + widest, Hc = (24.0f * n + 22) * s;
  float x = math_clamp(s_card_x, 8 * s, (float)screen_w - W - 8 * s);
  float y = s_card_y + s_card_h + 6 * s;
  // The card goes above the rectangle when it does not fit below. At scale 1 on a 1080-pixel
  // screen, a rectangle ending at 1000 with four lines (118 high) would reach 1124, past the limit
  // of 1072. The maximum keeps the top edge on screen.
  if (s_card_y + s_card_h + Hc + 6 * s > (float)screen_h - 8 * s) y = math_fmax(8 * s, s_card_y - Hc - 6 * s);
  const float* accent = battle_hud_kind_colour(kind);
  ui_tip_panel(x, y, W, Hc, 0.96f);
  ui_fill_rect(x, y, W, 3 * s, accent[0], accent[1], accent[2], 1);
  ui_text(x + 16 * s, y + 8 * s, 21 * s, lines[0], accent[0], accent[1], accent[2], 1, 0);
  for (int32_t i = 1; i < n; i++) {
    if (i == 1) ui_text(x + 16 * s, y + (24.0f * i + 14) * s, 17 * s, lines[i], 1, 1, 1, 1, 0);
    else ui_text(x + 16 * s, y + (24.0f * i + 14) * s, 17 * s, lines[i], 0.75f, 0.9f, 0.8f, 1, 0);
  }
}

// ---- cursor kind ---------------------------------------------------------------------------

void ui_hover_cursor_kind() {
  if (game_state == PLAY) {
    if (ui_menu_open || battle_intro_timer > 0.0f) return;
    // A hovered slot takes precedence over the cell under the mouse.
    if (battle_hover_slot >= 0) {
      ui_hover = 1;
      return;
    }
    if (battle_hover_x < 0 || battle_hover_y < 0) return;
    int32_t slot = unit_at_cell(battle_hover_x, battle_hover_y);
    if (slot < 0 || slot >= battle_unit_count) return;
    const Unit& u = battle_units[slot];
    // A unit the player cannot see leaves the cursor unchanged, so the pointer does not give away
    // its position.
    if (!u.alive || !unit_visible_to_player(&u)) return;
    ui_hover = u.side == 0 ? 1 : 2;
    return;
  }
  if (game_state == BASE && base_hover_member >= 0) ui_hover = 1;
  // Asks the map only while ui_hover is still 0, so a cursor already chosen by the interface is
  // kept.
  if (game_state == WORLD && world_hover_valid && world_substate == 0 && ui_hover == 0)
    ui_hover = ui_world_cell_cursor(world_hover_x, world_hover_y);
}

// The first match decides. Ships and events are tested before the explored check, so they change
// the cursor over unexplored cells too.
int32_t ui_world_cell_cursor(int32_t x, int32_t y) {
  if (online_mode) {
    const uint8_t* ship = world_ship_at(x, y);
    // The ship's index is recovered from its byte offset in world_ships. A ship faded out
    // completely is passed over, and the cell beneath decides.
    if (ship && world_ship_fade((int32_t)((ship - world_ships[0]) / WORLD_SHIP_BYTES)) > 0.0f) return 2;
  }
  if (world_event_at(x, y)) return 1;
  if (!world_cell_explored(x, y)) return 0;
  int32_t c = world_cell_class(x, y);
  bool cleared = world_cell_cleared(x, y) != 0;
  // A cleared site falls through to the pickup test at the end.
  if (c == CELL_SITE_GROUND && !cleared) return 2;
  if (c == CELL_BUILDING) return world_is_own_id(world_cell_owner(x, y)) ? 1 : 2;
  if (c == CELL_OBSTACLE) return 0;
  // Empty land or a taken site: worth a look while a pickup still lies there.
  const OwnedCell* r = world_cell_record(x, y, 0);
  if (!r || r->visited) return 0;
  return world_supply_pickup_at(x, y) || world_fuel_pickup_at(x, y) || world_find_at(x, y) ? 1 : 0;
}
