// The base screens' shared state, the jump to a building the player needs, the keys of the
// soldier pages and the cost line that every crafting page writes.
#include "squad/base.h"

#include "app/app_main.h"
#include "app/update.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "ui/ui.h"

int32_t base_tab = BASE_TAB_HANGAR;
int32_t base_shop_subtab = 0;
int32_t base_highlight_building = -1;
float base_highlight_until = 0.0f;
int32_t squad_detail_page = SQUAD_PAGE_NONE;
int32_t base_workshop_tab = 0;
int32_t base_workshop_selected_item = 4;
int32_t card_screen_open = 0;
int32_t base_blueprint_counts[6];
int32_t base_blueprint_flags = 0;
int32_t roster_skill_view_open = 0;
int32_t roster_veteran_view_open = 0;

void base_show_building(int32_t b) {
  base_tab = BASE_TAB_BUILDINGS;
  base_highlight_building = b;
  base_highlight_until = game_time + 4.0f;
  snd_tone(800.0f, 1000.0f, 0.06f, 0.12f, 2);
}

int32_t base_view_tab() { return wmode ? base_tab : BASE_TAB_HANGAR; }

int32_t base_workshop_recipe_mode() { return base_tab == BASE_TAB_SHOP && base_shop_subtab == 1; }

static int32_t page_key(int32_t vk) {
  if (vk != 37 && vk != 39) return 0;
  squad_cycle_member(vk == 37 ? -1 : 1);
  return 1;
}

UiWindow squad_page_window = {"soldier page", [] { return squad_detail_page != SQUAD_PAGE_NONE; },
                              [] { squad_detail_page = SQUAD_PAGE_NONE; }, page_key, nullptr, 0, 0};
UiWindow squad_views_window = {"skill and veteran views",
                               [] { return roster_skill_view_open != 0 || roster_veteran_view_open != 0; },
                               [] {
                                 roster_skill_view_open = roster_veteran_view_open = 0;
                                 squad_veteran_choice = -1;
                               },
                               nullptr, nullptr, 0, 0};
// The soldier's pages open from his panel and show in its place (and the airship base shows it on
// the roster tab only): the panel stays open while a frame draws something else there, and takes
// nothing until one draws it again.
UiWindow squad_panel_window = {"soldier panel", [] { return squad_panel_open != 0; }, [] { squad_panel_open = 0; },
                               nullptr, nullptr, UI_WINDOW_KEPT, 0};
UiWindow base_card_window = {"card screen", [] { return card_screen_open != 0; }, [] { card_screen_open = 0; },
                             nullptr, nullptr, 0, 0};
UiWindow base_blueprint_window = {"blueprint pop-up", [] { return base_blueprint_popup != 0; },
                                  [] { base_blueprint_popup = 0; }, nullptr, nullptr, 0, 0};
UiWindow base_crate_window = {"crate pop-up", [] { return base_crate_popup != 0; }, [] { base_crate_popup = 0; },
                              nullptr, nullptr, 0, 0};
// Closed, the unsaved choice is undone: the airship keeps the emblem it wears.
UiWindow base_emblem_window = {"emblem choice", [] { return base_emblem_choice >= 0; }, [] { base_emblem_choice = -1; },
                               nullptr, nullptr, 0, 0};

void item_cost_text(char16_t* out, const char16_t* prefix, int32_t m0, int32_t m1, int32_t m2, int32_t money,
                    int32_t parts, int32_t yield_mode) {
  static const int32_t k_names[5] = {1323, 1324, 1325, 1012, 1013};
  const int32_t amounts[5] = {m0, m1, m2, money, parts};
  const int32_t held[5] = {base_materials[0], base_materials[1], base_materials[2], profile_money, profile_parts};
  // The checked number needs 14 units; the names are cut to leave room for it.
  char16_t* end = out + ITEM_COST_UNITS - 16;
  char16_t* p = wstr_copy_bounded(out, end, prefix);
  bool first = true;
  for (int32_t i = 0; i < 5; i++) {
    if (amounts[i] == 0) continue;
    if (p >= end - 1) break;  // full: the rest would not fit
    if (!first) p = wstr_copy_bounded(p, end, u", ");
    first = false;
    p = wstr_copy_bounded(p, end, catalog_text[k_names[i]]);
    if (yield_mode) {
      p = wstr_copy_bounded(p, end, u"+");
      p = fmt_int(p, amounts[i]);
    } else {
      p = ui_append_checked_number(p, amounts[i], held[i]);
    }
  }
}
