// The state FAC: one of four sub-modes runs, chosen by the flags of air combat, the crew fight
// and the race in that order (the factory when none is set); the frame, the scene and the
// head-up display go to it, and every sub-mode starts and ends through the same bookkeeping.
#include "factory/modes.h"

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "factory/factory.h"
#include "race/race.h"
#include "render/camera.h"
#include "scene/fx.h"

uint32_t fac_return_state = MENU;
int32_t fac_saved_unit_count = 0;
int32_t fac_saved_light_count = 0;
int32_t fac_state = 0;
float fac_recoil_kick = 0.0f;

int32_t fac_sub_mode() {
  if (air_combat_active) return FAC_MODE_AIR;
  if (crew_fight_active) return FAC_MODE_CREW;
  if (race_active) return FAC_MODE_RACE;
  return FAC_MODE_FACTORY;
}

int32_t fac_closing_mode() {
  if (race_active) return FAC_MODE_RACE;
  if (crew_fight_active) return FAC_MODE_CREW;
  if (air_combat_active) return FAC_MODE_AIR;
  return FAC_MODE_FACTORY;
}

// ---- the entry points ---------------------------------------------------------------------

void fac_update(float dt) {
  switch (fac_sub_mode()) {
    case FAC_MODE_AIR: air_update(dt); break;
    case FAC_MODE_CREW: crew_update(dt); break;
    case FAC_MODE_RACE: race_update(dt); break;
    default: fac_level_update(dt); break;
  }
  // The motion of this frame was the sub-mode's to take; a paused one took none.
  input_raw_dx = 0;
  input_raw_dy = 0;
}

void fac_draw_scene() {
  switch (fac_sub_mode()) {
    case FAC_MODE_AIR: air_draw_ships(); break;
    case FAC_MODE_CREW: crew_draw_scene(); break;
    case FAC_MODE_RACE: race_scene_track(); break;
    default: fac_level_draw_scene(); break;
  }
}

void fac_draw_hud() {
  switch (fac_sub_mode()) {
    case FAC_MODE_AIR: air_draw_hud(); break;
    case FAC_MODE_CREW: crew_draw_hud(); break;
    case FAC_MODE_RACE: race_hud(); break;
    default: fac_level_draw_hud(); break;
  }
}

void fac_close_down() {
  switch (fac_closing_mode()) {
    case FAC_MODE_RACE: race_leave(); break;
    case FAC_MODE_CREW: crew_leave(); break;
    case FAC_MODE_AIR: air_leave(); break;
    default: fac_leave_level(); break;
  }
}

void fac_leave_level() {
  input_mouse_release();
  fac_view_reset();
  fac_leave();
  fac_mode_end(FAC_MODE_FACTORY);
}

// ---- the bookkeeping ------------------------------------------------------------------------

// The transient effects of the battle scene belong to the mode that made them.
static void empty_effect_pools() {
  fx_particle_count = 0;
  fx_text_count = 0;
  fx_tracer_count = 0;
  fx_light_count = 0;
  for (int32_t i = 0; i < FX_MUZZLE_SLOTS; i++) fx_muzzle_slots[i].shots = 0;
}

void fac_mode_begin(int32_t mode) {
  fac_return_state = mode == FAC_MODE_FACTORY ? game_state : WORLD;
  fac_saved_unit_count = battle_unit_count;
  fac_saved_light_count = bmap_light_count;
  battle_unit_count = 0;
  bmap_light_count = 0;
  empty_effect_pools();
  if (mode != FAC_MODE_FACTORY) {
    fac_state = 0;
    fac_recoil_kick = 0.0f;
    fac_cam_zoom = 1.0f;
    cam_shake = 0.0f;
  }
  game_state = FAC;
}

void fac_mode_end(int32_t mode) {
  input_mouse_release();
  fac_cam_zoom = 1.0f;
  battle_unit_count = fac_saved_unit_count;
  bmap_light_count = fac_saved_light_count;
  empty_effect_pools();
  fac_light_count = 0;
  fx_vignette = 0.0f;
  if (mode == FAC_MODE_RACE || mode == FAC_MODE_AIR) cam_shake = 0.0f;
  game_state = fac_return_state;
}
