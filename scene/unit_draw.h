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

// ---- the per-unit extras around the model ----
// The glowing sparks of armour stripped by hits (before the model; nothing for a dead unit or
// one dropping in).
void draw_armor_shred(const Unit* unit);
// The plates (trait 1) or the antenna (trait 2) of a machine trait, PLAY only (after the model).
void draw_machine_trait_mark(const Unit* unit);
// The height at which the slot's unit stands: on maps with raised levels a step down of less
// than a level height + 0.6 is walked down at 6.5 per second; rises and big drops are at once.
float draw_unit_ground_ease(int32_t slot, float ground_y);
// Sets the current matrix to a frame riding on the chest of the humanoid just drawn, at the
// attachment's own size (scale: the unit's draw scale).
void draw_chest_attach(float scale);
// The draw scale of a unit kind (the model scale).
float draw_kind_scale(int32_t kind);
