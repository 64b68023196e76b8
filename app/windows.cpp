// The game's table of windows for the interface kit: every window, pop-up, form and pending choice
// a screen can show, so that an interface frame that does not draw one closes it (unless it is
// kept on purpose, as its own record says) and the keys reach only those a frame drew.
#include "aircombat/aircombat.h"
#include "app/input.h"
#include "net/account.h"
#include "net/recovery_code.h"
#include "squad/base.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "worldui/worldui.h"

static UiWindow* const k_windows[] = {
    // Over every screen.
    &ui_report_window, &wui_admin_window,
    // The main menu and the account screen.
    &ui_settings_window, &ui_new_game_window, &acct_form_window,
    // The WORLD screen: over it, under its toolbar, on its map.
    &acct_code_window, &wui_summary_window, &wui_event_panel_window, &wui_duel_window, &wui_event_prompt_window,
    &air_enc_window, &wui_engage_window, &wui_exchange_window, &wui_market_window, &wui_row_list_window,
    &wui_group_window, &wui_players_window, &wui_leave_window, &wui_objects_window, &wui_service_window,
    &air_queue_window, &wui_race_panel_window, &wui_details_window, &wui_object_dialog_window, &wui_poi_window,
    &wui_chat_window, &wui_object_choice_window, &wui_outpost_search_window, &wui_outpost_abandon_window,
    // The bases.
    &squad_page_window, &squad_views_window, &squad_panel_window, &base_card_window, &base_blueprint_window,
    &base_crate_window, &base_emblem_window,
    // The battle.
    &ui_pause_window, &ui_surrender_window, &ui_overwatch_window, &ui_order_window,
};

void input_windows_install() {
  ui_windows_install(k_windows, (int32_t)(sizeof k_windows / sizeof k_windows[0]));
}
