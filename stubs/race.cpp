// Stand-ins for the race pieces not built yet: the head-up display, the draping of the scene onto
// the course heights, the live race's network side, and the race panels in the world.
#include "race/race.h"
#include "race/scenery.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "app/input.h"
#include "world/world.h"

void race_hud() {}

void race_drape_instances(int32_t first, int32_t count) {}

// ---- no live race is known: no remote racers, nothing sent ----
int32_t race_live = 0;
int32_t race_live_cell_x = 0, race_live_cell_y = 0;
int32_t race_remote_active(int32_t k) { return 0; }
void race_remotes_reset() {}
void race_remote_advance(float h) {}
void race_remote_nudge(int32_t slot, float d_progress, float d_lateral, float d_yaw) {}
void race_net_tick(float dt) {}
void race_send_result() {}
void race_send_restart(int32_t cell_x, int32_t cell_y) {}
void race_note_item_use(int32_t item) {}
int32_t race_start_cell_hard() { return 0; }

// ---- the race's messages: type 177 of at least 4 bytes is the race's, and nothing is kept ----
int32_t race_on_msg177(const uint8_t* m, int32_t len) { return len >= 4 && m[2] == 177; }

// ---- the WORLD screen's race icon and panel: none shows; a click leaves the panel's sub-state ----
int32_t race_start_button(float scale, float W) { return 0; }
int32_t race_column_shown = 0;
int32_t race_notice_panel(float scale, float W) { return 0; }
void race_panel(float scale, float W) {
  if (!input_click) return;
  input_click = 0;
  world_substate = 0;
}
void race_open_panel_at(int32_t x, int32_t y) {}
