// The workshop screen: the tab bar of the full workshop and the item page, a grid of the item
// kinds the stash holds (or, in recipe mode, that have a recipe) beside the details of the
// selected one with its dismantle, craft and upgrade actions.
#include "app/app_main.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/tables.h"
#include "net/net.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "squad/workshop_draw.h"
#include "ui/item_preview.h"
#include "world/world.h"

static int32_t workshop_screen_workshop_level() { return base_building_level(WORKSHOP_BUILDING); }

// The craft or upgrade button: below the workshop level it needs, it names that level and opens
// the workshop building instead; otherwise it asks the server online and acts at once offline.
static bool action_button(float x, float y, int32_t need, const char16_t* caption, bool can, int32_t action,
                          int32_t item, int32_t (*offline)(int32_t)) {
  bool low = workshop_screen_workshop_level() < need;
  char16_t label[96];
  if (low) {
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(label, label + 96, ws_cat(1419)), label + 96, need);
    wstr_copy_bounded(p, label + 96, ws_cat(2574));
  }
  if (!ui_button(x, y, 424.0f, 40.0f, low ? label : caption, can || low, 19.0f)) return false;
  if (low) base_show_building(WORKSHOP_BUILDING);
  else if (online_mode) net_send_action(action, item, 0);
  else offline(item);
  return true;
}

// The tab bar of the full workshop; the tab clicked (-1: none), which the screen applies once the
// page it began the frame with is drawn.
static int32_t tab_bar(float W) {
  static const int32_t k_ids[5] = {WORKSHOP_TAB_ITEMS, WORKSHOP_TAB_BLUEPRINTS, WORKSHOP_TAB_RESOURCES,
                                   WORKSHOP_TAB_EQUIPMENT, WORKSHOP_TAB_STOCKS};
  static const int32_t k_labels[5] = {1394, 1396, 1397, 1398, 2209};
  ws_panel(290.0f, 78.0f, W - 310.0f, 46.0f);
  int32_t chosen = -1;
  for (int32_t j = 0; j < 5; j++) {
    float x = 296.0f + 150.0f * (float)j;
    char16_t label[CATALOG_SLOT_UNITS + 16];
    char16_t* end = label + sizeof label / sizeof label[0];
    char16_t* p = wstr_copy_bounded(label, end, ws_cat(k_labels[j]));
    if (k_ids[j] == WORKSHOP_TAB_BLUEPRINTS) {
      int64_t held = math_imax(0, math_imin(base_crate_count, BASE_CRATES));
      for (int32_t t = 1; t <= 5; t++) held += base_blueprint_counts[t];
      if (held != 0) fmt_int_bounded(wstr_copy_bounded(p, end, u"  "), end, (int32_t)math_clamp((float)held, -2e9f, 2e9f));
    }
    bool current = base_workshop_tab == k_ids[j];
    if (ui_button(x, 82.0f, 144.0f, 38.0f, label, !current, 17.0f)) chosen = k_ids[j];
    if (current) ws_fill(x, 118.0f, 144.0f, 4.0f, ws_accent[0], ws_accent[1], ws_accent[2], 1.0f);
  }
  return chosen;
}

static void storage_header(float W) {
  char16_t line[CATALOG_SLOT_UNITS + 32];
  char16_t* end = line + sizeof line / sizeof line[0];
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1399)), end, base_storage_used());
  fmt_int_bounded(wstr_copy_bounded(p, end, u" / "), end, base_storage_capacity());
  float size = roster_fit(line, 18.0f, 11.5f, W - 504.0f - 290.0f);
  float right = W - 504.0f;
  if (right - ui_text_width(size * ui_scale, line) / ui_scale < 1056.0f) right = W - 30.0f;
  roster_text(right, 90.0f, size, line, roster_white, 1.0f, 2);
}

// The reach of an item's weapon in cells (1 for melee).
static int32_t item_reach(int32_t item) {
  int32_t code = unit_weapon_stat_code(item);
  if (code < -1) return 0;
  if (code == -1) return 1;
  return 34 + code < BATTLE_RULE_CONST_COUNT ? battle_rule_const[34 + code] : 0;
}

// The details column of the selected item, drawn whole also in the frame of a click on one of
// its buttons.
static void item_details(float W, int32_t item, bool recipe_mode) {
  // The picture stands beside the tab bar's end on a screen 16:10 or wider; on a narrower one the
  // tabs and the storage line would reach under it, so it stands below the bar, as in the
  // recipe list.
  float T = recipe_mode || W - 472.0f < 1056.0f ? 130.0f : 78.0f, dx = W - 472.0f, tx = W - 458.0f, s = ui_scale;
  // The 3D picture is drawn before the interface with its own backdrop: its box is only framed.
  ui_add_item_preview(dx * s, T * s, 452.0f * s, 190.0f * s, item);
  ws_frame(dx, T, 452.0f, 190.0f, 2.0f, 0.45f);
  ws_fill(dx, T + 187.0f, 452.0f, 3.0f, ws_accent[0], ws_accent[1], ws_accent[2], 0.9f);
  ws_panel(dx, T + 190.0f, 452.0f, 620.0f);
  const ItemType& it = data_item_types[item];
  int32_t u = item_upgrade_levels[item];
  ws_text_fit(tx, T + 200.0f, 24.0f, 14.5f, 424.0f, it.name, roster_white, 0);
  char16_t line[ITEM_COST_UNITS + 64];
  char16_t* end = line + sizeof line / sizeof line[0];
  item_stats_line(line, item);
  ws_text_fit(tx, T + 234.0f, 18.0f, 11.5f, 424.0f, line, roster_white, 0);
  int32_t accuracy = it.accuracy + (u >= 1 ? 5 : 0);
  char16_t* p = wstr_copy_bounded(line, end, ws_txt(23022));
  if (accuracy > 0) p = wstr_copy_bounded(p, end, u"+");
  p = fmt_int_bounded(p, end, accuracy);
  p = fmt_int_bounded(wstr_copy_bounded(p, end, ws_txt(25824)), end, it.percent);
  p = wstr_copy_bounded(p, end, u"%");
  if (it.item_class != 3) fmt_int_bounded(wstr_copy_bounded(p, end, ws_txt(25832)), end, item_reach(item));
  ws_text_fit(tx, T + 260.0f, 18.0f, 11.5f, 424.0f, line, roster_dim, 0);
  float shift = 0.0f;
  char16_t special[ITEM_SPECIAL_UNITS];
  if (item_special_text(special, item) != special) {
    ws_text_fit(tx, T + 284.0f, 18.0f, 12.5f, 424.0f, special, ws_good, 0);
    shift = 24.0f;
  }
  float y = T + shift;
  int32_t stash = squad_stash_count_item(item);
  p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1404)), end, stash);
  fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1411)), end, squad_item_holders(item));
  roster_text(tx, y + 284.0f, 17.0f, line, roster_white, 1.0f, 0);
  // Dismantle.
  roster_text(tx, y + 324.0f, 20.0f, ws_cat(1412), ws_accent, 1.0f, 0);
  if (unit_item_is_default_weapon(item)) {
    ws_text_fit(tx, y + 352.0f, 16.0f, 11.0f, 424.0f, ws_cat(1413), roster_dim, 0);
  } else {
    item_cost_text(line, ws_cat(1414), item_dismantle_yield(item, 0), item_dismantle_yield(item, 1),
                   item_dismantle_yield(item, 2), 0, 0, 1);
    ws_text_fit(tx, y + 352.0f, 16.0f, 11.0f, 424.0f, line, roster_white, 0);
    if (ui_button(tx, y + 378.0f, 424.0f, 40.0f, ws_cat(stash > 0 ? 1415 : 1416), stash > 0 && !world_server_managed(), 19.0f)) {
      if (online_mode) net_send_action(PA_DISMANTLE_ITEM, item, 0);
      else item_dismantle_offline(item);
    }
  }
  // Craft.
  roster_text(tx, y + 442.0f, 20.0f, ws_cat(1417), ws_accent, 1.0f, 0);
  int32_t level = item_recipe_value(item, 5);
  if (level != 0) {
    item_cost_text(line, u"", item_recipe_value(item, 0), item_recipe_value(item, 1), item_recipe_value(item, 2),
                   item_recipe_value(item, 3), item_recipe_value(item, 4), 0);
    ws_text_fit(tx, y + 470.0f, 16.0f, 11.5f, 424.0f, line, roster_white, 0);
    action_button(tx, y + 496.0f, level, ws_cat(1417), item_can_craft(item), PA_CRAFT_ITEM, item, item_craft_offline);
  } else {
    ws_text_fit(tx, y + 470.0f, 16.0f, 11.0f, 424.0f, ws_cat(1418), roster_dim, 0);
  }
  // Upgrade.
  p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1420)), end, u);
  wstr_copy_bounded(p, end, u" / 3");
  roster_text(tx, y + 560.0f, 20.0f, line, ws_accent, 1.0f, 0);
  for (int32_t k = 0; k < 3; k++)
    ws_text_fit(tx, y + 588.0f + 22.0f * (float)k, 16.0f, 11.0f, 424.0f, ws_cat(1421 + k), k < u ? ws_good : roster_dim, 0);
  if (u < 3) {
    int32_t n = u + 1, need = item_upgrade_required_level(n);
    item_cost_text(line, u"", item_upgrade_cost(item, n, 0), item_upgrade_cost(item, n, 1), item_upgrade_cost(item, n, 2),
                   item_upgrade_cost(item, n, 3), 0, 0);
    ws_text_fit(tx, y + 658.0f, 16.0f, 11.5f, 424.0f, line, roster_white, 0);
    action_button(tx, y + 684.0f, need, ws_cat(1424), item_can_upgrade(item), PA_UPGRADE_ITEM, item,
                  item_upgrade_offline);
  }
  ws_text_fit(tx, y + 736.0f, 15.0f, 10.0f, 424.0f, ws_cat(1425), roster_dim, 0);
}

// The item page: the grid of listed item kinds and the details of the selected one.
static void item_page(float W, bool recipe_mode) {
  int32_t listed[ITEM_ID_MAX + 1], n = 0;
  for (int32_t id = 0; id <= ITEM_ID_MAX; id++)
    if (item_workshop_listed(id)) listed[n++] = id;
  if (n > 0 && !item_workshop_listed(base_workshop_selected_item)) base_workshop_selected_item = listed[0];
  // An item clicked shows its details from the next frame on: this one is drawn as it began.
  const int32_t shown = base_workshop_selected_item;
  if (n == 0) {
    ws_panel(290.0f, 134.0f, W - 784.0f, 88.0f);
    roster_text(306.0f, 148.0f, 19.0f, ws_cat(recipe_mode ? 1406 : 1407), roster_white, 1.0f, 0);
    ws_text_fit(306.0f, 180.0f, 16.0f, 10.0f, W - 814.0f, ws_cat(recipe_mode ? 1408 : 1409), roster_dim, 0);
    return;
  }
  int32_t d = math_imax(2, math_imin(6, math_floor_int((W - 774.0f) / 205.0f)));
  int32_t rows = math_imax(1, (n + d - 1) / d);
  float B = (W - 774.0f) / (float)d, G = math_clamp(940.0f / (float)rows, 0.0f, 206.0f), s = ui_scale;
  for (int32_t k = 0; k < n; k++) {
    int32_t id = listed[k];
    float x = 290.0f + B * (float)(k % d), y = 130.0f + G * (float)(k / d), w = B - 6.0f, h = G - 6.0f;
    int32_t stash = squad_stash_count_item(id);
    bool selected = id == shown;
    // The picture's box is left clear for the 3D picture behind the interface; an item the
    // player neither holds nor can craft is shaded.
    ws_fill(x, y + G - 56.0f, w, h - (G - 56.0f), 0.04f, 0.06f, 0.09f, 0.92f);
    if (stash == 0 && !item_can_craft(id)) ws_fill(x, y, w, G - 56.0f, 0.0f, 0.0f, 0.0f, 0.5f);
    ui_add_item_preview(x * s, y * s, w * s, (G - 56.0f) * s, id);
    ws_fill(x, y + h - 50.0f, w, 50.0f, 0.07f, 0.1f, 0.14f, 0.95f);
    ws_text_fit(x + w / 2.0f, y + h - 46.0f, 17.0f, 10.5f, B - 18.0f, data_item_types[id].name, roster_white, 1);
    char16_t line[96];
    char16_t* end = line + 96;
    char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, ws_cat(1404)), end, stash);
    if (recipe_mode) fmt_int_bounded(wstr_copy_bounded(p, end, ws_cat(1410)), end, item_recipe_value(id, 5));
    ws_text_fit(x + w / 2.0f, y + h - 23.0f, 14.0f, 9.5f, B - 18.0f, line, roster_dim, 1);
    ws_frame(x, y, w, h, selected ? 4.0f : 2.0f, selected ? 0.95f : 0.45f);
    ws_level_marks(x, y, item_upgrade_levels[id]);
    if (roster_mouse_in(x, y, w, h)) {
      ui_hover = 1;
      if (input_click) {
        input_click = 0;
        base_workshop_selected_item = id;
        roster_click_tone();
      }
    }
  }
  item_details(W, shown, recipe_mode);
}

void base_workshop_screen() {
  float W = (float)screen_w / ui_scale;
  if (squad_detail_page != SQUAD_PAGE_NONE) {
    squad_detail_dispatch(290.0f, W - 30.0f);
    return;
  }
  bool recipe_mode = base_workshop_recipe_mode();
  if (!recipe_mode) {
    int32_t chosen = tab_bar(W);
    float x0 = 290.0f, width = W - 310.0f;
    if (base_workshop_tab == WORKSHOP_TAB_STOCKS) base_stocks_page(x0, width);
    else if (base_workshop_tab == WORKSHOP_TAB_EQUIPMENT) base_equipment_stock_page(x0, width);
    else if (base_blueprint_popup) base_blueprint_popup_draw();
    else if (base_crate_popup) base_crate_popup_draw();
    else if (base_workshop_tab == WORKSHOP_TAB_BLUEPRINTS) base_blueprints_page(x0, width);
    else if (base_workshop_tab == WORKSHOP_TAB_RESOURCES) base_resources_page(x0, width);
    else {
      storage_header(W);
      item_page(W, false);
    }
    if (chosen >= 0) {
      base_workshop_tab = chosen;
      // Both pop-ups belong to the blueprints and crates tab: the crate's would stand in the place
      // of the tab chosen (it is drawn before the pages of tabs 0, 1 and 2).
      base_blueprint_popup = 0;
      base_crate_popup = 0;
    }
  } else {
    item_page(W, true);
  }
}
