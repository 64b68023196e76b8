// The main screens the interface frame draws: the main menu with its settings panel and the
// language switch, the battle frame's layers and the end screens; and a few small helpers.
#pragma once
#include <cstdint>

#include "ui/ui.h"

// ---- main menu (MENU) ----
// The main menu for the frame, drawn over the dimmed backdrop battle.
void ui_main_menu();
// The line the menu shows while the static data is not installed.
const char16_t* ui_menu_data_status();
// The size line's text for a file of the given size in bytes ("вся игра: 2500,0 КБ"); out
// holds at least 64 units.
void ui_menu_size_text(uint32_t size, char16_t* out);
// Forgets the executable's size the menu read once (for tests that change the executable), and
// closes the question below.
void ui_menu_reset();
// 1 while the menu asks whether a new game may replace the saved campaign: New game with a save
// asks first; the question's own buttons or Esc answer it, and only "start anew" replaces the save.
extern int32_t ui_new_game_question;
// The interface's own windows: the main menu's settings panel and the question of a new game (Esc
// answers no), the battle's pause overlay (Esc quits the game, Enter and Space click at the pointer,
// M and F1 go on to the battle's keys), the duel's give-up prompt (Enter gives up, Esc closes it), the
// overwatch choice (1 and 2 answer it) and an armed order.
struct UiWindow;
extern UiWindow ui_settings_window, ui_new_game_window, ui_pause_window, ui_surrender_window, ui_overwatch_window,
    ui_order_window;

// ---- settings panel and language ----
enum { UI_LANGUAGE_RU = 0, UI_LANGUAGE_EN = 1 };
void ui_settings_panel();
// Shows the folder of the log in the file manager (creating "log.txt" first).
void ui_open_log_folder();
// The "RU / EN" button at (x, y) units; 1 on the frame it takes the click (the language is
// switched by then).
int32_t ui_language_button(float x, float y, UiSite site = UI_HERE);
// Switches the interface to language 0 (Russian) or 1 (English); nothing for the current one
// or any other number.
void ui_set_language(int32_t lang);

// ---- small helpers ----
// The WORLD toolbar slot in window pixels.
void ui_world_tool_rect(float* x, float* y, float* size);
// The unit of an amount kind after an amount given in hundredths (a count x 100), in the form
// the amount shown to tenths asks for ("1 part", "1.5 parts"; "2 детали"); kinds other than
// 0..6 are resource units.
const char16_t* ui_amount_kind_text(int32_t kind, int32_t hundredths);
float ui_scale_get();
// A circle of n segments (3..UI_CIRCLE_MAX) around (cx, cy) pixels, radius r, starting at the
// top and running clockwise on screen: filled (a fan) or an outline; another n draws nothing.
enum { UI_CIRCLE_MAX = 256 };
void ui_circle(float cx, float cy, float r, int32_t n, int32_t filled, float cr, float cg, float cb, float ca);

// ---- battle layers and end screens the frame draws ----
// The battle frame (unit labels, mission panel, squad list, action bar, target panel,
// banners), the deployment and hold elements, and the duel lines.
void ui_battle_frame();
// The battle frame's loot option: auto-play leaves ground items alone or not; saved at once
// and announced by the banner.
void ui_battle_loot_toggle();
void ui_battle_deploy();
void ui_battle_duel_lines();
// The duel's "Give up?" prompt while it is open (Esc opens it, Enter gives up): over the battle,
// and over the landing too, which is when a player may first press Esc and then Enter.
void ui_duel_surrender_prompt();
// The squad list's first column at the battle frame's top right holds at most this many rows,
// with the two toggles under them; a longer list goes on in columns to its left.
enum { UI_SQUAD_FIRST_COLUMN_ROWS = 11 };
// How many of a list of that many rows stand in the first column, over the toggles.
int32_t ui_squad_first_column_rows(int32_t rows);
// Where the battle's pause overlay puts its language switch (units; 150 x 44, as every language
// switch): at the right, under the squad list and its two toggles, which the overlay dims but
// leaves in view, so that it covers none of their rows.
void ui_pause_language_place(float* x, float* y);
// The rectangles (units: left, top, right, bottom) of the pause overlay's title, of the line under
// it and of its bug-report button (drawn online), as the overlay lays them out in the language
// loaded: the squad list's later columns, which the overlay dims, keep their rows off them.
void ui_pause_overlay_boxes(float boxes[3][4]);
// The end screen of a won or lost battle (WIN, LOSE).
void ui_end_screen();
