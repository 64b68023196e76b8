// Points of interest: the information box of the WORLD screen's right-hand column for a cell
// that holds one, and the centred dialog (world sub-state 10) in which the player chooses the
// soldier who enters, reads the soldiers' remarks and asks the server to let him in, alone or
// together with other players. The soldier remarks serve the factory mode as well.
#pragma once
#include <cstdint>

#include "worldui/world_panels.h"

enum {
  POI_REMARK_UNITS = 120,  // one remark line, terminator included
  POI_RECORD_BYTES = 24,
  POI_GRADE_MAX = 4,
};

// The dialog's state (one dialog at a time). wui_poi_dialog_index (net/world_calls.h) is the
// point of interest shown, set by the WORLD screen; poi_request and its cell are in
// net/encounters.h (the site-entry reply ends the request).
extern int32_t poi_page;                         // 0 the squad page, 1 the confirmation page
extern float poi_request_time;                   // game time the waiting request was sent
extern uint8_t poi_request_record[POI_RECORD_BYTES];  // the record it was sent for (the factory's lobby record)
// The roster index of the chosen soldier, -1 none: kept from one point of interest's dialog to
// the next (the player sends the same soldier on), and unchosen when he can no longer go.
extern int32_t poi_soldier;
extern char16_t poi_remarks[2][POI_REMARK_UNITS];  // the chosen soldier's and another soldier's remark
// Non-zero while a factory level entered from a point of interest runs (blocks new requests).
extern int32_t poi_factory_run;

// The grade 0..4 of point of interest i (0: not open), its text (catalogue 2471, the grade's
// name and, above grade 1, catalogue 2472 and the bonus percent) and its colour.
int32_t wui_poi_grade(int32_t poi);
char16_t* wui_poi_grade_text(char16_t* dst, char16_t* end, int32_t poi);
void wui_poi_grade_colour(int32_t poi, float rgb[3]);
// The two status lines of point of interest i; each needs WUI_TEXT_UNITS units.
void wui_poi_status(int32_t poi, char16_t* line1, char16_t* line2);
// Appends a soldier's remark on a topic (0 chosen for the site, 1 another soldier's comment,
// 2 entering, 3 and beyond the factory's): his name, the remark and the closing mark, or the
// name alone while the remark's text is empty; never at or past end.
char16_t* wui_soldier_remark(char16_t* dst, char16_t* end, int32_t soldier, int32_t topic);
// Chooses roster member i (-1 none) and fills the remark lines.
void wui_poi_choose(int32_t i);
// The information box of point of interest i (the WORLD screen goes on 254 units from the top).
void wui_poi_info(int32_t poi, float scale, float width);
// The centred dialog; non-zero on a frame in which one of its buttons acted.
int32_t wui_poi_dialog(float scale, float width);
// The dialog's panel in units (left, top, right, bottom) while it is open (world sub-state 10
// on a point of interest the list holds); false when it is not.
bool wui_poi_dialog_box(float W, float box[4]);
