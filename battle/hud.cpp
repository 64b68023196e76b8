// The battle's own pieces of the head-up display: the selected soldier's panel with its skill
// and status badges, the weapon boxes, the badge and tooltip drawing they share, the hit-chance
// tip shown at the cursor when the soldier would move and then fire, the battle's titles, the
// scripted operation's texts and the squad's radio chatter.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/operation.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "net/net.h"
#include "render/gfx.h"
#include "scene/figure.h"
#include "scene/soldier.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "ui/hud.h"
#include "ui/backend.h"
#include "ui/item_preview.h"
#include "ui/screens.h"
#include "ui/ui.h"

// ---- badges and tooltips -------------------------------------------------------------------

void battle_hud_badge(float x, float y, float r, int32_t diamond, const float* colour, char16_t letter) {
  // Position and radius arrive in interface units and become pixels once here, so callers must not
  // scale them first.
  float s = ui_scale, X = x * s, Y = y * s, R = r * s;
  int32_t n = diamond ? 4 : 20;
  ui_circle(X, Y, R, n, 1, colour[0] * 0.28f, colour[1] * 0.28f, colour[2] * 0.28f, 0.95f);
  // The outline is 1.6 units wide: two loops a little apart.
  ui_circle(X, Y, R, n, 0, colour[0], colour[1], colour[2], 1);
  ui_circle(X, Y, R - 0.8f * s, n, 0, colour[0], colour[1], colour[2], 1);
  // ui_text takes a terminated string, so the single letter gets its own terminator.
  char16_t text[2] = {letter, 0};
  ui_text(X, Y - 0.62f * R, 1.05f * R, text, 1, 1, 1, 1, 1);
}

// Here x is the horizontal centre and y the bottom edge, both in interface units: the box grows
// upward from y, 42 units high with a title alone and 70 with a body. The body may be null or
// empty.
void battle_hud_tooltip(float x, float y, const char16_t* title, const char16_t* body) {
  float s = ui_scale, wu = (float)screen_w / s;
  bool has_body = body && body[0];
  // The text is measured at its pixel size and divided back by the scale, so that width is in
  // units like everything else until the drawing calls. The 36 added below are the 18 units of
  // margin on either side.
  float width = ui_text_width(23 * s, title) / s;
  if (has_body) width = math_fmax(width, ui_text_width(18 * s, body) / s);
  width += 36;
  float height = has_body ? 70.0f : 42.0f;
  // Near the side edges the box stops following x and stays 8 units inside the window: with x =
  // 100 and a width of 236 the left edge would be -18 and becomes 8.
  float left = math_clamp(x - width / 2, 8.0f, wu - width - 8.0f), top = y - height;
  ui_tip_panel(left * s, top * s, width * s, height * s, 0.95f);
  ui_text((left + 18) * s, (top + 8) * s, 23 * s, title, 1, 1, 1, 1, 0);
  if (has_body) ui_text((left + 18) * s, (top + 40) * s, 18 * s, body, 0.8f, 0.9f, 0.95f, 1, 0);
}

// ---- the selected soldier's panel ----------------------------------------------------------

const float* battle_hud_kind_colour(int32_t kind) {
  // A kind outside the table takes the colours of row 0. The result points into the table itself,
  // so it stays valid after the call and is not the caller's to release.
  if (kind < 0 || kind >= UNIT_KIND_COLOUR_ROWS) kind = 0;
  return unit_kind_colours[kind].rgb[3];
}

// One status badge: when it shows, its colour, and its title and body texts.
struct StatusBadge {
  float colour[3];
  // Both are offsets into data_text. The first character of the title also serves as the letter on
  // the badge.
  int32_t title, body;
};
// The row index is the badge number that battle_hud_status_shown switches on, so a row may only be
// added or moved together with its case there.
static const StatusBadge k_status_badges[BATTLE_HUD_STATUS_BADGES] = {
    {{0.4f, 0.9f, 1.0f}, 16911, 16969},   {{1.0f, 0.75f, 0.3f}, 7177, 17021},  {{0.5f, 1.0f, 0.6f}, 16917, 17079},
    {{1.0f, 0.45f, 0.1f}, 16927, 17113},  {{0.75f, 0.6f, 1.0f}, 16933, 17140}, {{1.0f, 0.8f, 0.2f}, 13676, 17170},
    {{1.0f, 0.35f, 0.15f}, 16941, 17193}, {{0.6f, 0.75f, 0.9f}, 12489, 17249}, {{0.4f, 1.0f, 0.5f}, 16950, 17289},
    {{1.0f, 0.55f, 0.3f}, 16959, 17328},  {{0.75f, 0.78f, 0.8f}, 16965, 17365},
};

// Tells whether a badge applies to the unit right now; a slot outside the battle shows none. The
// panel asks this for each row of k_status_badges, so the case order is also the drawing order.
int32_t battle_hud_status_shown(int32_t slot, int32_t badge) {
  if (slot < 0 || slot >= battle_unit_count) return 0;
  const Unit& u = battle_units[slot];
  switch (badge) {
    // Overwatch is split over this badge and the next by the unit's hold-fire flag, so the two
    // never show together.
    case 0: return u.overwatch && !unit_hold_fire[slot];
    case 1: return u.overwatch && unit_hold_fire[slot];
    case 2: return u.hunker != 0;
    case 3: return u.burning >= 1;
    case 4: return u.stunned != 0;
    case 5: {
      if (!wmode || !online_mode) return 0;
      // A negative row means that no squad member is marked. The slot is checked against the squad
      // count before unit_slot_row is read, since the mark is compared by squad row and not by
      // battle slot.
      int32_t row = squad_find_marked();
      return row >= 0 && slot < battle_squad_count && unit_slot_row[slot] == row;
    }
    case 6: return draw_unit_highlighted(&u) != 0;
    case 7: return unit_has_perk_item(&u) != 0;
    // The sprint used this turn, then the turns of recovery after it.
    case 8: return unit_perk_sprint[slot] != 0;
    case 9: return unit_perk_countdown[slot] > 0;
    case 10: return battle_smoke_zones > 0 && bmap_in_smoke(u.cell_x, u.cell_y);
    default: return 0;
  }
}

// The badge under the mouse (within 14 units in x and y of its centre): its hover shows its
// tooltip, it takes no click.
static bool badge_hovered(float x, float y) { return ui_mouse_over(x - 14.0f, y - 14.0f, 28.0f, 28.0f) != 0; }

// Draws the panel in the lower left corner: name, kind and level, then one row of badges, first
// the skills and then the statuses. Hovering a badge only records its texts; the tooltip itself is
// drawn at the end.
void battle_hud_unit_panel(int32_t slot) {
  if (slot < 0 || slot >= battle_unit_count) return;
  const Unit& u = battle_units[slot];
  // The panel is 128 units high and starts 146 above the bottom of the window, which leaves 18
  // units below it.
  float s = ui_scale, y0 = (float)screen_h / s - 146.0f;
  const float* kc = battle_hud_kind_colour(u.kind);
  const UnitType& type = data_unit_types[u.kind < 0 || u.kind >= UNIT_KIND_COUNT ? 0 : u.kind];
  ui_panel(20 * s, y0 * s, 296 * s, 128 * s, 0.85f);
  ui_fill_rect(20 * s, y0 * s, 4 * s, 128 * s, kc[0], kc[1], kc[2], 1);
  if (u.name) ui_text(36 * s, (y0 + 8) * s, 28 * s, u.name, 1, 1, 1, 1, 0);
  char16_t line[96];
  // Each ui_put call returns where the next one continues, and all share the same end, so the
  // pieces join into one line within the 96 units.
  char16_t* p = ui_put_text(line, line + 96, type.name);
  p = ui_put_text(p, line + 96, data_text + 16900);
  // The stored level counts from 0 and is shown counting from 1.
  ui_put_int(p, line + 96, u.level + 1);
  ui_text(36 * s, (y0 + 44) * s, 19 * s, line, kc[0], kc[1], kc[2], 1, 0);

  // The hovered badge's tooltip is drawn last, over the row.
  const char16_t* tip_title = nullptr;
  const char16_t* tip_body = nullptr;
  static char16_t skill_name[SQUAD_LINE_UNITS], skill_body[SQUAD_LINE_UNITS];
  // Counts the badges drawn so far over both loops, so the statuses continue the row right after
  // the skills: centres at 50, 85, 120 and so on.
  int32_t k = 0;
  float by = y0 + 96;
  if (unit_kind_is_soldier(u.kind) && u.look >= 4096) {
    int32_t cls = unit_kind_class_index(u.kind);
    // A unit of level 3 has i = 0, 1, 2, which look up the skill entries of levels 1, 2 and 3; at
    // most eight are shown.
    for (int32_t i = 0; i < u.level && i < 8; i++) {
      int32_t c = squad_skill_choice(&u, i);
      const SkillEntry* e = squad_skill_entry(cls, i + 1, c);
      // A level without a choice of 1 or 2, or without an entry, is passed over before k advances,
      // so it leaves no gap in the row.
      if ((c != 1 && c != 2) || !e) continue;
      const char16_t* name = e->name_at >= 0 && e->name_at < DATA_TEXT_UNITS ? data_text + e->name_at : u"";
      float bx = 50.0f + 35.0f * k++;
      battle_hud_badge(bx, by, 14, 1, kc, name[0] ? name[0] : u'?');
      if (badge_hovered(bx, by)) {
        // The texts go into buffers that outlive the loop, because the tip pointers are read only
        // after both rows are drawn. Badges stand 35 units apart with hover squares 28 wide, so no
        // two can be hovered at once.
        ui_put_text(skill_name, skill_name + SQUAD_LINE_UNITS, name);
        squad_skill_text(skill_body, u.kind, e);
        tip_title = skill_name, tip_body = skill_body;
      }
    }
  }
  for (int32_t b = 0; b < BATTLE_HUD_STATUS_BADGES; b++) {
    if (!battle_hud_status_shown(slot, b)) continue;
    const StatusBadge& sb = k_status_badges[b];
    const char16_t* title = data_text + sb.title;
    float bx = 50.0f + 35.0f * k++;
    battle_hud_badge(bx, by, 14, 0, sb.colour, title[0] ? title[0] : u'?');
    if (badge_hovered(bx, by)) tip_title = title, tip_body = data_text + sb.body;
  }
  // With neither a skill nor a status to show, a line of text fills the place of the row.
  if (k == 0) ui_text(36 * s, (y0 + 86) * s, 17 * s, data_text + 17396, 0.55f, 0.6f, 0.65f, 1, 0);
  // The panel opens the class card; a hovered badge's own tooltip takes its place, since both
  // would open above the panel.
  if (tip_title) battle_hud_tooltip((float)mouse_x / s, y0 - 8, tip_title, tip_body);
  else ui_hover_tooltip(u.kind, &u, 20 * s, y0 * s, 296 * s, 128 * s);
}

// ---- the weapon boxes ----------------------------------------------------------------------

static const char16_t* item_name(int32_t item) {
  // An unknown item or one without a name gives an empty string, so callers can pass the result on
  // without a null check.
  return item >= 0 && item < ITEM_TYPE_COUNT && data_item_types[item].name ? data_item_types[item].name : u"";
}

// Draws the held weapon with its ammunition and the second item in the lower right corner, and
// animates their exchange for 0.35 seconds after battle_weapon_swap_time. A negative item2 means
// there is no second item, and its box is left out.
void battle_hud_weapons(int32_t slot) {
  if (slot < 0 || slot >= battle_unit_count) return;
  const Unit& u = battle_units[slot];
  float s = ui_scale, wu = (float)screen_w / s, hu = (float)screen_h / s;
  float t = math_clamp((game_time - battle_weapon_swap_time) / 0.35f, 0.0f, 1.0f);
  // Eases the movement in and out: a quarter of the way through the time the boxes have covered
  // about 0.16 of the distance, at half time exactly half.
  float e = t * t * (3.0f - 2.0f * t);
  // Box A (the hand) and box B (the second item); the held weapon's box slides from B to A.
  const float A[4] = {wu - 290, hu - 132, 260, 100}, B[4] = {wu - 250, hu - 206, 200, 70};
  // The two boxes run in opposite directions with the same e. At e = 0 each item still stands in
  // the box it had before the exchange, at e = 1 it has reached its own.
  float held[4], second[4];
  for (int32_t i = 0; i < 4; i++) {
    held[i] = B[i] + (A[i] - B[i]) * e;
    second[i] = A[i] + (B[i] - A[i]) * e;
  }
  if (u.item2 >= 0) ui_add_item_preview(second[0] * s, second[1] * s, second[2] * s, second[3] * s, u.item2);
  ui_add_item_preview(held[0] * s, held[1] * s, held[2] * s, held[3] * s, u.weapon);
  if (u.item2 >= 0) {
    // The shade over the second item works out to 0.45 * e: nothing at the start of the swap,
    // 0.225 at half time and 0.45 once it has settled in the back box.
    ui_fill_rect(second[0] * s, second[1] * s, second[2] * s, second[3] * s, 0, 0, 0, (1.35f - 0.9f * t) * t * t);
    ui_text((second[0] + 10) * s, (second[1] + 5) * s, 14 * s, item_name(u.item2), 0.7f, 0.75f, 0.8f, e, 0);
    ui_text((second[0] + second[2] - 8) * s, (second[1] + second[3] - 22) * s, 15 * s, u"7", 0.4f, 0.85f, 1.0f, e, 2);
  }
  if (battle_hover_slot == 6 && battle_order_available(6) && battle_orders_allowed()) {
    float x, y, w, h;
    // The button rectangle comes back in pixels, so the bars use it as it is while the tooltip,
    // which takes units, needs it divided by the scale.
    ui_hud_button_rect(6, &x, &y, &w, &h);
    ui_fill_rect(x, y, w, 3 * s, 0.55f, 0.9f, 1.0f, 0.8f);
    ui_fill_rect(x, y + h - 3 * s, w, 3 * s, 0.55f, 0.9f, 1.0f, 0.5f);
    battle_hud_tooltip((x + w / 2) / s, y / s, data_text + 17422, data_text + 17437);
  }
  char16_t line[96];
  char16_t* p = ui_put_text(line, line + 96, item_name(u.weapon));
  // Weapons of item class 3 show the name alone, without an ammunition count. The index is checked
  // first because the held weapon may lie outside the item table.
  bool melee = u.weapon >= 0 && u.weapon < ITEM_TYPE_COUNT && data_item_types[u.weapon].item_class == 3;
  if (!melee) {
    p = ui_put_text(p, line + 96, u"  ");
    p = ui_put_int(p, line + 96, u.ammo);
    p = ui_put_text(p, line + 96, u" / ");
    ui_put_int(p, line + 96, unit_ammo_max(&u));
  }
  ui_text((held[0] + held[2] - 10) * s, (held[1] + held[3] - 28) * s, 20 * s, line, 1.0f, 0.85f, 0.5f, 1, 2);
}

// ---- the tip at the cursor -----------------------------------------------------------------

int32_t battle_hud_cursor_tip(int32_t slot, int32_t x, int32_t y, int32_t target, char16_t* out, char16_t* end) {
  // Cleared before any check, so a return of 0 always leaves an empty text. The buffer must have
  // room for at least the terminator.
  out[0] = 0;
  if (slot < 0 || slot >= battle_unit_count || target < 0 || target >= battle_unit_count) return 0;
  const Unit& u = battle_units[slot];
  const Unit& t = battle_units[target];
  if (!bmap_in_bounds(x, y)) return 0;
  // Read from the scratch of the last reach map, which must have been made for this unit;
  // otherwise the cost and the path sight below belong to somebody else.
  int32_t cost = bmap_reach_cost[y * BATTLE_GRID + x];
  // Cost 0 is the cell the unit already stands on and 999 one it cannot reach, so only 1..998 is a
  // real move. A target its side does not see gets no tip either.
  if (cost < 1 || cost > 998 || !unit_seen_by_side(u.side, &t)) return 0;
  bool teammate_sees = false;
  for (int32_t i = 0; i < battle_unit_count && !teammate_sees; i++)
    if (i != slot && battle_units[i].side == u.side && unit_sees(&battle_units[i], &t)) teammate_sees = true;
  // The target stays in sight if a teammate sees it or if the unit sees it from the path; when
  // both fail, the tip says so instead of giving a chance.
  if (!teammate_sees && !unit_sees_from_path(&u, x, y, &t)) {
    ui_put_text(out, end, data_text + 607);
    return 1;
  }
  // A move costing more than the unit's mobility takes two action points, and one must remain for
  // the shot. With 2 points a near cell needs 1 and passes, while a far one needs 2 and ends in
  // the message.
  int32_t need = cost > u.mobility ? 2 : 1;
  if (need >= u.ap) {
    ui_put_text(out, end, data_text + 624);
    return 1;
  }
  bool line = bmap_line_of_fire(&u, x, y, t.cell_x, t.cell_y) != 0;
  // With the target in range but no line of fire there is no tip at all. Out of range the code
  // goes on, so that the blocked reason can be given.
  if (!line && bmap_weapon_in_range(&u, x, y, t.cell_x, t.cell_y)) return 0;
  const char16_t* reason = unit_blocked_reason_at(&u, x, y, &t);
  if (reason && reason[0]) {
    ui_put_text(out, end, reason);
    return 1;
  }
  // The chance from the present cell counts as 0 when the unit cannot attack from there, so the
  // tip compares staying with moving: 45 now and 70 after the move print as 45, the joining text,
  // then 70%.
  int32_t here = unit_can_attack(&u, u.cell_x, u.cell_y, &t)
                     ? battle_hit_chance(slot, u.cell_x, u.cell_y, target, nullptr, 0, 0, 0)
                     : 0;
  int32_t there = battle_hit_chance(slot, x, y, target, nullptr, 0, 0, 0);
  char16_t* p = ui_put_int(out, end, math_imax(0, here));
  p = ui_put_text(p, end, data_text + 652);
  p = ui_put_int(p, end, math_imax(0, there));
  ui_put_text(p, end, u"%");
  return 1;
}

// ---- titles of the running battle ----------------------------------------------------------

// The objective types' short titles are the objective lines of the mission panel.
static const int32_t k_objective_title[16] = {19091, 19153, 19193, 19491, 19113, 20790, 19302, 19267,
                                              20808, 19321, 19396, 19451, 16090, 19457, 19249, 15573};

// Kind 19 has a name of its own while its world form is in play. Other kinds outside the table
// fall back to row 0, and a missing name gives an empty string, never null.
const char16_t* battle_map_name() {
  if (battle_bio == 19 && battle_map_kind19_world()) return data_text + MAPGEN_ROAD_NAME_TEXT;
  int32_t kind = battle_bio < 0 || battle_bio >= MAPGEN_KIND_COUNT ? 0 : battle_bio;
  return mapgen_kind_table[kind].name ? mapgen_kind_table[kind].name : u"";
}

// The sources are tried in a fixed order: the world mode's title, a rescue mission, a chosen base
// offer, then the campaign level. The result is never a null constant, since typed() reads it
// unchecked; the rescue title lives in a static buffer that the next such call overwrites.
const char16_t* battle_mission_title() {
  if (wmode) return battle_title;
  static char16_t title[BATTLE_TITLE_UNITS];
  int32_t mission = battle_mission_type();
  // The mission type doubles as a unit kind, whose name completes the rescue title; 0 and values
  // outside the kind table pass on to the next source.
  if (mission > 0 && mission < UNIT_KIND_COUNT) {
    char16_t* p = ui_put_text(title, title + BATTLE_TITLE_UNITS, data_text + BATTLE_HUD_RESCUE_TEXT);
    ui_put_text(p, title + BATTLE_TITLE_UNITS, data_unit_types[mission].name);
    return title;
  }
  if (base_offer_chosen > 0) {
    int32_t obj = battle_obj < 0 || battle_obj > 15 ? 0 : battle_obj;
    return data_text + k_objective_title[obj];
  }
  const CampaignLevel* row = battle_campaign_row();
  return row && row->name ? row->name : u"";
}

// ---- the landing intro overlay -------------------------------------------------------------

// The first n characters of a text, cut into a line buffer.
static const char16_t* typed(char16_t* line, int32_t cap, const char16_t* text, int32_t n) {
  int32_t i = 0;
  // One unit is kept back for the terminator, and a zero or negative n gives an empty line, which
  // the intro relies on before its typing starts.
  for (; i < n && i < cap - 1 && text[i]; i++) line[i] = text[i];
  line[i] = 0;
  return line;
}

void battle_hud_intro() {
  float t = battle_intro_timer, s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  float wu = W / s, hu = H / s;
  // The strength of bars and texts: it rises over the first 0.6 seconds, holds, and falls to 0
  // between 10.2 and 11.2 seconds. As it also scales the bars' height, they slide in and out.
  float e = (1.0f - math_smoothstep(10.2f, 11.2f, t)) * math_smoothstep(0.0f, 0.6f, t);
  ui_fill_rect(0, 0, W, 120 * e * s, 0, 0, 0, 1);
  ui_fill_rect(0, H - 120 * e * s, W, 120 * e * s, 0, 0, 0, 1);
  ui_fill_rect(0, 0, W, H, 0, 0, 0, 1.0f - math_smoothstep(0.0f, 0.8f, t));
  // The title types out at 16 characters a second from 0.8 s; the map name 14 characters behind.
  int32_t n = math_imax(0, (int32_t)((t - 0.8f) * 16.0f));
  // One buffer serves both texts in turn, so ui_text must be finished with the first before the
  // second is typed into it.
  char16_t line[BATTLE_TITLE_UNITS];
  ui_text(70 * s, (hu - 108) * s, 46 * s, typed(line, BATTLE_TITLE_UNITS, battle_mission_title(), n), 1, 1, 1, e, 0);
  ui_text(70 * s, (hu - 54) * s, 26 * s, typed(line, BATTLE_TITLE_UNITS, battle_map_name(), n - 14), 1.0f, 0.65f,
          0.35f, e, 0);
  ui_text((wu - 70) * s, (hu - 54) * s, 20 * s, data_text + 18766, 0.6f, 0.65f, 0.7f, e, 2);
}

// ---- the scripted operation's texts and markers --------------------------------------------

static int32_t points_taken() {
  int32_t n = 0;
  for (int32_t i = 0; i < battle_point_count && i < BATTLE_POINTS_MAX; i++) n += battle_points[i].taken != 0;
  return n;
}

// Stage kinds without a case of their own, such as 5, 7 and 9, share the default title.
const char16_t* mission_stage_title() {
  switch (mission_stage_kind()) {
    case 0: return data_text + 15428;
    case 1: return data_text + 15445;
    case 2: return data_text + 15459;
    case 3: return data_text + 15474;
    case 4: return data_text + (op_stage_flag ? 15490 : 15505);
    case 6: return data_text + 15523;
    case 8: return data_text + (op_stages[0] == 1 ? 15539 : 15557);
    default: return data_text + 15573;
  }
}

// Appends the stage's status line at p and returns the new end, so a caller can go on writing
// there. For an unknown stage kind nothing is written, not even a terminator, and p comes back
// unchanged.
char16_t* mission_status_text(char16_t* p, char16_t* end) {
  // Captures p by reference, so each call moves the writing position on for the ui_put calls that
  // follow it.
  auto text = [&](int32_t at) { p = ui_put_text(p, end, data_text + at); };
  int32_t taken = points_taken();
  switch (mission_stage_kind()) {
    case 0: text(op_stage_flag ? 15590 : 15605); break;
    case 1: text(14630); break;
    case 2:
      text(unit_squad_alive_count() > 1 ? 15633 : 15661);
      p = ui_put_int(p, end, taken), p = ui_put_text(p, end, u"/2");
      break;
    case 3: text(taken > 0 ? 15683 : 15720); break;
    case 4: text(op_stage_flag ? 14706 : 15754); break;
    case 5:
      text(15771), p = ui_put_int(p, end, op_progress), p = ui_put_text(p, end, u"/");
      p = ui_put_int(p, end, op_hold_goal);
      break;
    case 6:
      if (taken <= 1) text(15811), p = ui_put_int(p, end, taken), p = ui_put_text(p, end, u"/2");
      else text(15850);
      break;
    case 7: {
      // The sign of the holder chooses between three texts: negative, positive and zero each have
      // their own.
      int32_t holder = mission_point_holder(0);
      text(holder < 0 ? 15881 : holder > 0 ? 15909 : 15940);
      break;
    }
    case 8: text(op_stage_flag ? 16024 : op_stages[0] == 1 ? 15968 : 15996); break;
    case 9: text(op_stage_flag ? 16064 : 16090); break;
    default: break;
  }
  return p;
}

void mission_hud_markers() {
  if (mission_stage_kind() != 3) return;
  // The size follows the window height and not the interface scale: 40 pixels in a window 1080
  // high.
  float H = (float)screen_h, size = H / 27.0f;
  for (int32_t i = 0; i < battle_point_count && i < BATTLE_POINTS_MAX; i++) {
    const ObjectivePoint& pt = battle_points[i];
    if (pt.taken) continue;
    float x, y;
    // The half cell added to x and z puts the number over the middle of the cell; a point that
    // cannot be projected is skipped.
    if (!gfx_project(Vec3{(float)pt.cell_x + 0.5f, 2.6f, (float)pt.cell_y + 0.5f}, &x, &y)) continue;
    char16_t number[4];
    ui_put_int(number, number + 4, i + 1);
    // A number over the battle, as the units' labels are: one that a panel of the frame covers
    // (the mission panel, a row of the squad list) is left out.
    float half = ui_text_width(size, number) / 2, top = y - 0.015f * H;
    if (ui_battle_panels_cover(x - half, top, x + half, top + 1.2f * size)) continue;
    ui_text(x, top, size, number, 1.0f, 0.8f, 0.3f, 1, 1);
  }
}

// ---- radio chatter -------------------------------------------------------------------------

int32_t battle_radio_can_speak(int32_t i) {
  if (i < 0 || i >= battle_squad_count || i >= battle_unit_count || battle_duel) return 0;
  const Unit& u = battle_units[i];
  // The result is 0 or 1, which battle_radio_pick adds up to count the speakers.
  return u.alive && u.side == 0 && unit_kind_is_soldier(u.kind);
}

// Picks one of the squad members able to speak at random, or gives -1 when there is none, which
// callers must check before they use it as a slot.
int32_t battle_radio_pick() {
  int32_t n = 0;
  for (int32_t i = 0; i < battle_squad_count; i++) n += battle_radio_can_speak(i);
  if (n == 0) return -1;
  // Three speakers and a draw of 0.7 give 2, the third of them. The minimum keeps the index valid
  // should the product round up to n.
  int32_t k = math_imin(n - 1, (int32_t)(rng_fx_next() * (float)n));
  for (int32_t i = 0; i < battle_squad_count; i++)
    if (battle_radio_can_speak(i) && k-- == 0) return i;
  return -1;
}

// The state seen on the previous call; battle_radio_lines compares it with the present one to
// notice a battle starting or being won. Starting as MENU makes the first battle count as a start.
static uint32_t s_radio_state = MENU;
static int32_t s_radio_turn = 0, s_radio_auto = 0;

// The speech bubble over a speaking unit: a pale box with a tail down to the unit's head.
static void speech_bubble(const VoiceSubtitle& v, float now, float s) {
  if (v.slot < 0 || v.slot >= battle_unit_count || !v.text[0]) return;
  const Unit& u = battle_units[v.slot];
  float age = now - v.start;
  int32_t kind = u.kind < 0 || u.kind > UNIT_KIND_MAX ? 0 : u.kind;
  float X, Y;
  if (!gfx_project(Vec3{u.pos_x, 0.55f + 0.93f * unit_kind_height[kind], u.pos_z}, &X, &Y)) return;
  // Fades in over the first sixth of a second and out over the last third before 3.2 seconds, the
  // age at which battle_radio_lines drops the line. At 0.1 and at 3.0 seconds it is 0.6.
  float a = math_fmin(1.0f, math_fmin(6.0f * age, 3.0f * (3.2f - age)));
  // The 37 units above the projected point are 31 for the box and 6 for its tail.
  float w = ui_text_width(18 * s, v.text) + 22 * s, top = Y - 37 * s;
  if (game_state == WIN) {
    // Over the summary the bubble would cover its title and the squad's lines: it shows only
    // clear of them (from 60 units above the title to below the last squad line).
    float y0 = 0.2f * (float)screen_h, lines = (float)(battle_squad_count > 4 ? 32 : 44) * (float)battle_squad_count;
    if (top + 37 * s > y0 - 60 * s && top < y0 + (200.0f + lines) * s) return;
  }
  if (game_state == PLAY && ui_battle_panels_cover(X - w / 2, top, X + w / 2, top + 37 * s)) return;
  ui_fill_rect(X - w / 2, top, w, 31 * s, 0.96f, 0.96f, 0.92f, 0.92f * a);
  // The tail is drawn only where the backend offers polygons; without it the box and text still
  // appear.
  if (ui_backend && ui_backend->polygon) {
    float tail[6] = {X - 5 * s, top + 31 * s, X + 5 * s, top + 31 * s, X, top + 37 * s};
    ui_backend->polygon(tail, 3, 1, 0.96f, 0.96f, 0.92f, 0.92f * a);
  }
  ui_text(X, top + 6 * s, 18 * s, v.text, 0.1f, 0.1f, 0.12f, a, 1);
}

// Meant to run once a frame in every state, since it works by comparing the present state, turn
// and automatic play with those of the previous call. It starts the squad's lines and retires old
// subtitles.
void battle_radio_lines(float s) {
  // Kept in a local because game_state itself is changed for a moment below.
  uint32_t state = game_state;
  if (state == PLAY && s_radio_state != PLAY) {
    // Taking over the present turn and setting keeps the start of a battle from being announced as
    // a new turn or as a switch to automatic play.
    s_radio_turn = battle_turn, s_radio_auto = battle_auto_play;
    voice_lines_battle_start();
  }
  if (state == WIN && s_radio_state == PLAY) {
    // The win line is spoken as if still in the battle, where voice lines are allowed.
    int32_t speaker = battle_radio_pick();
    game_state = PLAY;
    if (speaker >= 0) voice_unit_line(speaker, 11);
    game_state = state;
  }
  if (state == PLAY) {
    // A new turn stays pending while the other side moves or the intro runs, and is then handled
    // once.
    if (battle_side_to_move == 0 && battle_turn != s_radio_turn && battle_intro_timer <= 0.0f) {
      if (battle_turn > 1) {
        int32_t speaker = battle_radio_pick();
        if (speaker >= 0) voice_unit_line(speaker, 12);
      }
      // Recorded even when nothing was said, on the first turn or for lack of a speaker, so the
      // turn is not tried again every frame.
      s_radio_turn = battle_turn;
    }
    if (battle_auto_play && !s_radio_auto) {
      int32_t speaker = battle_radio_pick();
      if (speaker >= 0) voice_unit_line(speaker, 13);
    }
    // Updated in both directions, so switching automatic play off and on again brings the line
    // again.
    s_radio_auto = battle_auto_play;
  }
  // Stored before the return below, so that leaving for another state is noticed too and the next
  // PLAY counts as a fresh start.
  s_radio_state = state;
  if (state != PLAY && state != WIN) return;
  for (int32_t i = 0; i < VOICE_SUBTITLES; i++) {
    VoiceSubtitle& v = voice_subtitles[i];
    if (v.slot < 0) continue;
    float age = game_time - v.start;
    bool alive = v.slot < battle_unit_count && battle_units[v.slot].alive;
    // A slot of -1 marks the entry as empty. A speaker who has died loses the bubble after half a
    // second instead of 3.2.
    if (age >= 3.2f || (!alive && age >= 0.5f)) v.slot = -1;  // the bubble has had its time
  }
  // In the battle the frame draws the bubbles after the units' labels, so that a speaker's own
  // name and pips do not cover its words.
  if (state == WIN) battle_radio_bubbles(s);
}

// Draws the subtitles that battle_radio_lines has left in place, so on each frame it belongs after
// that call.
void battle_radio_bubbles(float s) {
  for (int32_t i = 0; i < VOICE_SUBTITLES; i++)
    if (voice_subtitles[i].slot >= 0) speech_bubble(voice_subtitles[i], game_time, s);
}
