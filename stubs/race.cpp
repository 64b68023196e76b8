// Stand-ins for the race until it is built: no race runs.
#include "race/race.h"
#include "race/scenery.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "app/input.h"
#include "world/world.h"

int32_t race_active = 0;
float race_time_scale = 1.0f;
int32_t race_music = 0;

// No race starts yet; a leave ends a running one the way every FAC sub-mode ends.
void race_leave() {
  if (!race_active) return;
  race_active = 0;
  fac_mode_end(FAC_MODE_RACE);
}
void race_update(float dt) {}
void race_hud() {}
void race_on_key(int32_t vk) {}
int32_t race_camera_view(CamRaceView* out) { return 0; }
int32_t race_close_view() { return 0; }

float race_origin_x = 0.0f, race_origin_z = 0.0f;
void race_drape_instances(int32_t first, int32_t count) {}

// ---- what the scene reads of the race: no racer is in use, the height origin is 0 ----
float race_height_base = 0.0f;
int32_t race_scene_racer(int32_t slot, RaceSceneRacer* out) { return 0; }

// ---- no live race is known ----
int32_t race_live = 0;
int32_t race_live_cell_x = 0, race_live_cell_y = 0;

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
