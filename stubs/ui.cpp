// Stand-ins for the rest of the interface until it is built: nothing is drawn or hovered.
#include "ui/ui.h"

int32_t ui_menu_open = 0;
int32_t ui_settings_open = 0;

// ---- the passes after the interface frame and the battle layers: nothing is drawn ----
#include "ui/frame.h"

void ui_draw_item_tooltips() {}
void ui_hover_cursor_kind() {}

#include "ui/screens.h"

void ui_battle_deploy() {}
void ui_battle_duel_lines() {}
