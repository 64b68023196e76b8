// Stand-ins for the world interface until it is built: no panel or chat takes a key or a
// character.
#include "worldui/worldui.h"

char16_t chat_input[CHAT_INPUT_MAX + 1];
int32_t wui_admin_open = 0;
int32_t wui_admin_dialog = 0;
int32_t wui_events_summary_open = 0;

int32_t chat_is_open() { return 0; }
int32_t chat_on_key(int32_t vk) { return 0; }
int32_t wui_players_key(int32_t vk) { return 0; }
int32_t wui_shop_key(int32_t vk) { return 0; }
int32_t wui_group_key(int32_t vk) { return 0; }
int32_t wui_players_nick_char(char16_t ch) { return 0; }
int32_t wui_shop_amount_char(char16_t ch) { return 0; }
int32_t wui_group_fields_char(char16_t ch) { return 0; }
void wui_players_show() {}
void wui_shop_toggle() {}
void wui_group_toggle() {}
void wui_autopilot_toggle() {}
int32_t wui_event_panel_open = 0;
void wui_event_panel() {}
void wui_world_screen() {}
void wui_events_summary() {}
int32_t wui_modal_overlay() { return 0; }
int32_t wui_duel_popups() { return 0; }
