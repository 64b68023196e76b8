// The frame: the sun and the light-space matrix, the shadow pass, the multisampled main pass
// by instance ranges, the resolve, the post pass, the temporal accumulation with its copy, and
// the 2D pass of the interface; with the data the passes read: the atmosphere per map kind,
// the point-light list, the contact-shadow spheres of the units and the battle's data textures.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "render/gl_api.h"

enum {
  GFX_LIGHTS_MAX = 16,
  GFX_UNIT_SPHERES = 14,
  GFX_MAP_KINDS = 21,
  // The atmosphere rows after the 21 map kinds: the first-person modes and the WORLD sky.
  GFX_ROW_FACTORY = 21,
  GFX_ROW_RACE = 22,
  GFX_ROW_CREW = 23,
  GFX_ROW_AIR = 24,
  GFX_ROW_SKY = 25,
  GFX_ATMOSPHERE_ROWS = 26,
  // The battle-map texture: 16 x 16 texels per cell, two bytes a texel.
  GFX_BATTLE_MAP_CELL_TEXELS = 16,
  GFX_BATTLE_MAP_SIZE = 26 * 16,
  GFX_BATTLE_MAP_BYTES = GFX_BATTLE_MAP_SIZE * GFX_BATTLE_MAP_SIZE * 2,
  // The WORLD map texture: two 17 x 17 halves of RGBA floats side by side.
  GFX_WORLD_MAP_FLOATS = 34 * 17 * 4,
};

// The first-person sub-mode of the frame: none outside FAC, else the race, the crew fight,
// the air combat or (no flag) the factory.
enum GfxMode : int32_t { GFX_MODE_NONE = 0, GFX_MODE_FACTORY, GFX_MODE_RACE, GFX_MODE_CREW, GFX_MODE_AIR };
int32_t gfx_mode();

// ---- the atmosphere -----------------------------------------------------------------------

// Sun, fog and ambient colour of one look: the 21 battle map kinds, then the factory, the
// race, the crew fight and the air combat, and the WORLD sky row rewritten every WORLD frame.
struct GfxAtmosphere {
  float sun[3];
  float fog[3];
  float ambient[3];
};
extern GfxAtmosphere gfx_atmosphere[GFX_ATMOSPHERE_ROWS];

// The map-kind row of a map kind (any value is taken modulo 21).
int32_t gfx_map_kind_row(int32_t map_kind);
// The fog colour of a row; in PLAY during a night battle it is lifted toward a dim grey.
void gfx_fog_colour(float out[3], int32_t row);
// The battle is played at night (the battle sets it with its map; 0 by default).
extern int32_t gfx_battle_night;
// The uniform Wet: how wet the ground looks (race rain, battle rain by map kind, WORLD rain).
float gfx_wetness();

// ---- the point lights ---------------------------------------------------------------------

// Up to 16 lights: a = position and radius, b = colour and intensity.
struct GfxLightList {
  float a[GFX_LIGHTS_MAX][4];
  float b[GFX_LIGHTS_MAX][4];
  int32_t count;
};
extern GfxLightList gfx_lights;
// Appends a light; 0 (nothing written) when the list is full.
int32_t gfx_light_add(GfxLightList* list, float x, float y, float z, float radius, float r, float g, float b,
                      float intensity);
// The frame's lights in their fixed order (landing craft, encounter ships, WORLD night lamp,
// light flashes, map lights, factory lights), stopping at 16.
void gfx_build_lights(GfxLightList* out);
// The contact-shadow spheres of up to 14 visible units (x, z, radius, centre height each);
// the rest stays zero.
void gfx_unit_spheres(float out[GFX_UNIT_SPHERES * 4]);

// ---- the battle's data textures -------------------------------------------------------------

int32_t gfx_zone_is_soft(int32_t kind);
int32_t gfx_zone_blend_rank(int32_t kind);
// The 416 x 416 luminance-alpha texels of the ground kinds of a 26 x 26 zone layer: luminance
// ground kind x 8, alpha the water weight, with soft grounds blended across cell borders.
void gfx_battlemap_texture(const uint8_t* zone, uint8_t* out);
// Redraws only the cells x0..x1, y0..y1 (inclusive, clamped to the map) of that texture.
void gfx_battlemap_texture_area(const uint8_t* zone, uint8_t* out, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The cells whose texels change when the zone layer goes from before to now: the box around
// every changed byte grown by the two cells a texel reads beyond its own, as x0, y0, x1, y1.
// 0 when no byte changed.
int32_t gfx_battlemap_changed_area(const uint8_t* before, const uint8_t* now, int32_t area[4]);
// The battle asks for a rebuild of the battle-map texture (1 at start, cleared by the frame).
extern int32_t gfx_battle_map_changed;
// The 26 x 26 height/kind codes of the cell map for the cell height base kb and scale kh.
void gfx_cell_map_values(uint8_t out[676], float kb, float kh);

// ---- the passes ---------------------------------------------------------------------------

// The sun direction L of the state (unit vector toward the sun); in WORLD the sky's.
Vec3 gfx_sun_direction();
// The light-space matrix W, column-major: an orthographic view along -L around centre c with
// lateral scale s and depth scale d.
void gfx_light_matrix(Vec3 l, Vec3 c, float s, float d, float out[16]);
// The light-space matrix of the frame for the state (battle map, air arena or race).
void gfx_frame_light_matrix(Vec3 l, float out[16]);
extern float gfx_light_W[16];
extern Vec3 gfx_sun;

// 1 while the shadow pass draws (the bucket drawer reads it).
extern int32_t gfx_shadow_pass;
// The frame's draw statistics: indices x instances drawn by each pass of the last frame (0 the
// shadow pass, 1 the main pass), for profiling; nothing shows them. Every instanced draw adds
// its share with gfx_count_indices, into the pass that is running.
extern int64_t gfx_pass_indices[2];
void gfx_count_indices(int32_t indices, int32_t instances);
// Draws instances [first, first + count) of the uploaded stream with the current program.
void gfx_draw_range(int32_t first, int32_t count);
// Points the mesh attributes (0, 1) and the instance attributes (2..7, one step per instance)
// at the shared mesh and at instance first of the uploaded stream; and undoes it.
void gfx_bind_instances(int32_t first);
void gfx_unbind_instances();
// Instances uploaded this frame.
extern int32_t gfx_uploaded_count;
// The instances of [first, end) need the finer unit surfaces (materials 40..44).
int32_t gfx_scene_needs_uf(int32_t first, int32_t end);
// The UF+PK variant for the air combat, built on first use (a failure is never retried);
// falls back to UF, then to the main program.
GLuint gfx_get_ufpk_program();
// Sets I, Rr, Ru, Rf of the program from the camera.
void gfx_camera_uniforms(GLuint program);

// The temporal history: which of the two is written next, and the unjittered view-projection
// of the previous frame.
extern int32_t gfx_history_index;
extern float gfx_prev_viewproj[16];
// Restarts the history (gfx_reset_frames = 2) after a jump of the camera eye, a change of
// state or a move of the WORLD map by more than 3 units; remembers this frame's values.
// Returns the WORLD map move (x, z, in units) since the last frame into move.
void gfx_temporal_reset_check(float move[2]);
// Forgets what the frame uploaded to or built in the GL objects of gfx_init, which makes them anew:
// the battle map, the WORLD map and the UF+PK program are made again by the next frame that
// needs them.
void gfx_frame_forget_uploads();

// Everything of the frame after the camera and the scene builder: culling and upload, the
// shadow, main, resolve, post and temporal passes and the 2D pass.
void gfx_frame_passes(Vec3 sun);
