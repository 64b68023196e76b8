// The humanoid figure's models: the soldier assembly, its heads and head gear, the two-legged
// machines' limbs, the class kits and gear pieces, and the services of the unit drawer that they
// call. Every function emits into the instance stream at the kit's current matrix and leaves the
// matrix as it found it.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/figure.h"

struct Unit;

// ---- the soldier assembly ----
// Draws one humanoid figure with its feet at the kit's current matrix (turned to its heading).
// scale: the body scale; heavy: the heavy build of kinds 7, 16 and 24. Writes draw_chest_matrix.
void draw_soldier(const Unit* unit, float scale, int32_t heavy);
void draw_soldier_leg(Vec3 hip, Vec3 knee, Vec3 ankle, Vec3 foot_dir, float build, const Mat34* foot,
                      const SoldierColours* colours, const float* sole);
// plates: -1 none, 0 a back plate, 1 front and back plates.
void draw_soldier_torso(float build, const SoldierColours* colours, int32_t plates);
void draw_perk_gear(const Unit* unit, float build);
void draw_perk_device_arm(const Unit* unit, Vec3 elbow, Vec3 hand_point, float side);
void draw_perk_marker(const Unit* unit);

extern SoldierColours draw_soldier_colours;  // the working colours when a row is changed
extern const float draw_pad_sizes[8][2];     // shoulder-pad size by class, left and right

// ---- heads and hands ----
extern const float draw_skin_tones[4][3];    // by name slot & 3
extern const float draw_hair_colours[4][3];  // by (name slot >> 1) & 3
// Head gear styles 1..15 (0: the default helmet) in the head frame.
void draw_soldier_headgear(int32_t style, const SoldierColours* colours, const Unit* unit);
void draw_helmet(const SoldierColours* colours, const float* strap, int32_t straps);
void draw_hooded_head(const SoldierColours* colours, const Unit* unit);
// The full-detail face; with_hair 0 leaves the scalp bare for a helmet on top.
void draw_head_detailed(const float* skin, const float* hair, const Unit* unit, int32_t with_hair);
void draw_hand(float side, const float* colour);
// 1 when the model at the current matrix is near enough on screen for full detail; always 1 in
// BASE. draw_detail_factor scales the test (a close-up view raises it while it draws).
int32_t draw_is_large_on_screen();
extern float draw_detail_factor;
void draw_head_lod(const float* skin, const float* hair, const Unit* unit);
void draw_head_simple(const float* skin, const float* hair, const Unit* unit);
// Head and head gear of a person by its kind.
void draw_head_by_type(const SoldierColours* colours, const Unit* unit);

// ---- two-legged machines ----
void draw_mech_leg(Vec3 hip, Vec3 knee, Vec3 ankle, Vec3 foot_dir, const Mat34* foot, float side, float build,
                   const SoldierColours* colours, int32_t heavy);
void draw_mech_pelvis(const Mat34* pelvis, Vec3 pelvis_point, Vec3 neck_point, float build,
                      const SoldierColours* colours);
void draw_mech_torso(float build, const SoldierColours* colours, int32_t heavy);
void draw_mech_head(const Unit* unit, const SoldierColours* colours, int32_t heavy);
void draw_mech_arm(Vec3 shoulder, Vec3 elbow, Vec3 hand_point, float side, float build, const SoldierColours* colours,
                   int32_t heavy);
void draw_mech_shoulder(float side, float build, const SoldierColours* colours);

// ---- class kits and gear pieces ----
void draw_class_kit(const Unit* unit, const SoldierColours* colours, float build);
// The outfit 1..9 chosen by the look bits, in the chest frame; nothing for other numbers.
void draw_outfit(int32_t outfit, const Unit* unit, const SoldierColours* colours, float build);
// A backpack centred at (0, y, z), facing backward.
void draw_kit_pack(float y, float z, float w, float h, float d, const float* colour, const float* trim,
                   int32_t material);
// Hanging cloth hinged at (0, y, z): a lathe-71 body of the half width and half length, tilted
// about x (laid flat as the body falls). The flap of the kits and modules is the same cloth
// given by its whole width and length.
void draw_cape(float y, float z, float half_width, float length, float tilt, const float* colour, int32_t material);
void draw_hanging_flap(float y, float z, float width, float length, float angle, const float* colour,
                       int32_t material);
// A plate of lathe shape 68 with half extents (hx, 1.08 hy, 1.1 hz); behind the body (z < 0) it
// is turned to face outward.
void draw_armor_plate(float x, float y, float z, float hx, float hy, float hz, float edge, const float* colour,
                      int32_t material);
void draw_armor_tier_piece(int32_t tier, float build);
void draw_body_module(int32_t module, float build, const Unit* unit);
void draw_head_module(int32_t module, const Unit* unit);
void draw_perk_piece(int32_t perk);
void draw_perk_device();

// ---- items and weapons (+z the firing direction, +y up, the grip at the origin) ----
// The model of item 0..53 in the current space, slid back by 0.06 per unit of kick; nothing
// for item 17.
void draw_item(int32_t item, float kick);
// The shop equipment models, ids 40..53.
void draw_equipment_item(int32_t item);
// A pistol grip at z, with its trigger block.
void draw_item_grip(float z, const float* colour, int32_t material);
// A shoulder stock at (0, y, z) tilted by pitch, with its butt plate.
void draw_item_stock(float y, float z, float half_length, float pitch, const float* colour, int32_t material,
                     const float* butt);
// A flat red cross on both flanks at x.
void draw_item_red_cross(float x);

// ---- item previews of the interface ----
// Draws every preview the interface asked for this frame in front of the camera inside its
// rectangle, then empties the list and loads the identity matrix.
void scene_item_previews();
// The model of a preview code that is not an item (1..100 modules, 101..200 armour tiers,
// above 200 perk gadgets), and a perk gadget on its turntable.
void draw_preview_special(int32_t c);
void draw_perk_preview(int32_t perk);

// ---- what the unit drawer provides ----
extern float draw_unit_scale;  // the model scale of the unit being drawn
int32_t draw_unit_highlighted(const Unit* unit);
