// The server site dialog of the WORLD screen's right-hand column and the income figures of the
// sites and the player's buildings (wui_site_dialog and wui_income_text are declared with the
// other right-column panels in worldui/world_panels.h).
#pragma once
#include <cstdint>

#include "worldui/world_panels.h"

struct ServerSite;

// The income in percent at a tier: 100 below tier 2, else 100 + (tier - 1) x rules[1430].
int32_t wui_income_percent(int32_t tier);
// Minutes between two payouts of an income kind, and at a tier (shortened by rules[1431] percent
// a tier above the first, never below 1 minute).
int32_t wui_income_interval_base(int32_t kind);
int32_t wui_income_interval(int32_t kind, int32_t tier);
// Appends value / 100 and, when value % 100 > 9, the language's decimal mark and the tenths digit
// (1234 -> "12.3" in English, "12,3" in Russian; 1205 -> "12"); returns the end. dst needs room
// for 14 units.
char16_t* wui_append_hundredths(char16_t* dst, int32_t value);
// Turns the camera toward the cell for 10 s (the map marks the site action cells meanwhile).
void wui_look_at_cell(int32_t x, int32_t y);
// The income tier the dialog shows for a site (0: no tier block).
int32_t wui_site_tier(const ServerSite* site);
// The price in the second currency of the site's next level.
int32_t wui_site_level_price(const ServerSite* site);
