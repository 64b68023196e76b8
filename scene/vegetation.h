// Trees and the world's instanced vegetation: the plant models, tree placement by game state,
// the per-kind prototypes and copy lists that the world scene fills through tree markers, and
// their instanced drawing.
#pragma once
#include <cstdint>

#include "render/model_kit.h"

enum {
  SCENE_VEG_KINDS = 5,     // plant kinds 0..4 (4 the bare tree)
  SCENE_VEG_PARTS = 34,    // parts of one prototype group (the Mt uniform holds 34)
  SCENE_VEG_COPIES = 4096  // tree markers of a frame, all kinds together
};

// The parts draw_plant emits for the reference cell (17, 23) with the identity matrix: group 0
// the solid parts, group 1 the leaves (material 23).
struct VegPrototype {
  Instance parts[2][SCENE_VEG_PARTS];
  int32_t count[2];
};

// The frame's tree markers sorted into one list per kind.
struct VegCopyLists {
  Instance copies[SCENE_VEG_KINDS][SCENE_VEG_COPIES];
  int32_t count[SCENE_VEG_KINDS];
  int32_t total;        // stored over all kinds, at most 4096
  int32_t dropped;      // markers beyond 4096 this frame
  uint32_t generation;  // rebuilds so far
};

extern VegPrototype scene_veg_prototypes[SCENE_VEG_KINDS];
extern VegCopyLists scene_veg;
// Set by the scene builder outside WORLD: trees carry 12 leaf clusters instead of 16.
extern int32_t scene_plant_low_detail;
// The height factor the tree placement applies (1 except while the arena ring draws a tree).
extern float scene_tree_height;

// The bare tree of plant kind 4.
void draw_dead_tree(int32_t x, int32_t z, int32_t kind);
// A tree of variant v and scale s at the current matrix: a marker in WORLD, a stylised fir in
// BASE, the plant model of kind 0 elsewhere.
void scene_tree(float v, float s);
// The marker of a tree at cell (x, z): its placement relative to the prototype.
void scene_tree_marker(int32_t x, int32_t z, int32_t kind);
// The tiers of the base's fir for a height factor.
int32_t scene_fir_tier_count(float f);
// WORLD: builds the prototypes before the world scene; after it moves the markers out of the
// stream into the copy lists (split, when given, is the world scene's split index, lowered for
// every marker before it).
void scene_vegetation_begin();
void scene_vegetation_collect(int32_t* split);
