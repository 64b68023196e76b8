// The unit drawer: one battle unit placed on the ground and drawn by its model.
#pragma once
#include <cstdint>

struct Unit;

// The hit reaction values the soldier model reads (0 unless a reaction runs).
extern float draw_hit_recoil;
extern float draw_hit_jolt;

// The model scale of a unit kind.
float unit_model_scale(int32_t kind);
// 0..1: how strongly the unit's last hit still shakes it (PLAY only, for 0.65 s).
float draw_hit_amount(const Unit* unit);
// Applies the hit reaction to the current matrix and sets the recoil and jolt.
void draw_hit_reaction(const Unit* unit);
// The height of squad slot i above its cell during the landing drop.
float draw_unit_drop_height(int32_t i);
// 1 for a walker (kind 30) that carries a unit the player sees.
int32_t draw_unit_carried_visible(const Unit* unit);
// Draws one unit: visibility, placement, fall and collapse, halo and chevrons, then the model.
void draw_unit(Unit* unit);
