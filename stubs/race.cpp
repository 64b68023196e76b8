// Stand-ins for the race pieces not built yet: the race scene and head-up display, the
// weather, the live race's network side, and the race panels in the world.
#include "race/race.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "app/input.h"
#include "world/world.h"

void race_scene_track() {}
void race_hud() {}

int32_t race_weather = 0;
Vec3 race_sun_dir = {0.5f, 0.7f, -0.4f};
float race_sun_colour[3] = {3.2f, 2.9f, 2.4f};
float race_fog_colour[3] = {0.12f, 0.18f, 0.27f};
float race_ambient_colour[3] = {1.15f, 1.25f, 1.35f};
void race_set_weather(int32_t preset) {}
void race_drape_instances(int32_t first, int32_t count) {}
void race_draw_track_mesh() {}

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
