// What the message handlers ask of the online world and its interface beyond world/world.h,
// world/cells.h and world/cell_model.h: the encounter start, the panels the messages touch, and
// the air encounter of the airship combat modes.
#pragma once
#include <cstdint>

#include "world/cell_model.h"
#include "world/cells.h"
#include "world/world.h"

// Starts an encounter of the type at the world target cell (the site mode is type 14, a named
// site attack 13).
void world_begin_encounter(int32_t type, int32_t value);
// The point-of-interest dialog shows this index of the points of interest (-1 closed).
extern int32_t wui_poi_dialog_index;
// The contact list panel is open; the camera's focus on a panel's cell is released.
extern int32_t wui_players_open;
void wui_camera_focus_release();
// The row list panel is open; a row list that is no longer shown closes it.
extern int32_t wui_list70_open;

// ---- the modes built later: their messages are handed over whole ----
// MSG_AIR_ENCOUNTER (56, 78 bytes): the air encounter between two airships, the last one kept
// in air_enc ([74] the enemy's id, air_enc_id of aircombat/aircombat.h).
extern uint8_t air_enc[78];
extern int32_t air_enc_received;
// Type 189 of 30 bytes: the rival squad of a factory level (factory/rivals.h).
int32_t fac_on_rival_setup(const uint8_t* m, int32_t len);
// Until the air combat's messages are all built, the last of its 246 and 247 is kept whole.
enum { AIR_RAW_MESSAGE_MAX = 65535 };
extern uint8_t air_raw_messages[2][AIR_RAW_MESSAGE_MAX];
extern int32_t air_raw_lengths[2];
