// What the race shows around the water: the static water and bank meshes with the bank height
// profile, the four weathers, the track scene built every frame (banks, bridges, objects, the
// start and the finish, the land plane, the boats), the cached far scenery, waterfalls, bank
// buildings and arches, near-bank props, plants, islands and birds, and the boat, driver and
// spectator models. Everything here is drawn in race coordinates: a race point (x, y, z) is
// emitted at (race_origin_x + x, y, race_origin_z + z).
#pragma once
#include <cstdint>

#include "render/model_kit.h"

enum {
  RACE_WATER_COLUMNS_N = 11,
  RACE_BANK_SAMPLES = 17,
  RACE_BANK_ROWS_BEHIND = 8,  // bank rows before the start line
  RACE_WATER_VERTICES = 1100 * 11,
  RACE_BANK_VERTICES = 2 * (1100 + 8) * 17,
  RACE_SCENERY_STORE = 6000,  // instances the scenery cache keeps
  RACE_SCENE_BEHIND = 10,
  RACE_SCENE_AHEAD = 70,
};
// Both meshes are indexed with 16 bits: the larger (the banks) stays below 65536 vertices.
static_assert(RACE_BANK_VERTICES <= 65536 && RACE_WATER_VERTICES <= 65536, "16-bit indices");

// ---- what the scene reads of a racer (filled by the race flow) ----
struct RaceSceneRacer {
  float x, z;        // race coordinates
  float heading;     // course heading of the boat
  float pitch, roll; // the pose the boat is drawn with (springs and lean included)
  float lift;        // hull height plus bob above the surface
  float progress;    // distance along the course
  float steer, throttle, odometer, speed, hit_wait;
  int32_t point;     // current course point
  int32_t kind;      // boat kind 0..2
  int32_t colour;    // livery 0..3
  int32_t driver;    // driver code
  int32_t held_item; // held pickup, 0 none
  int32_t boosting;  // boost time above 0
  int32_t airborne;
};
// Slot 0..7 of the race as the scene draws it; 0 when the slot is not in use.
int32_t race_scene_racer(int32_t slot, RaceSceneRacer* out);

// The frame's view of the scene: the player's position and point, and the camera's heading.
struct RaceSceneView {
  float x, z;
  float progress;
  int32_t point;
  int32_t finished;       // the race is over for the player
  float finish_timer;     // seconds since the finish
  int32_t close_view;     // the player's boat is seen from the driver's seat
  int32_t marked_cell;    // the server marked this race's start cell
};
extern RaceSceneView race_view;

// ---- the static meshes (built at the end of course generation) ----
extern const float RACE_WATER_COLUMNS[RACE_WATER_COLUMNS_N];
extern const float RACE_BANK_OFFSETS[RACE_BANK_SAMPLES];
extern float race_water_vertices[RACE_WATER_VERTICES * 6];
extern uint16_t race_water_indices[(1100 - 1) * 60];
extern float race_bank_vertices[RACE_BANK_VERTICES * 6];
extern uint16_t race_bank_indices[2 * (1100 + 7) * 96];
extern int32_t race_water_index_count, race_water_points;  // points built for, 0 none
extern int32_t race_bank_index_count, race_bank_points;
// Distance of each bank sample from the centre line and its ground height against the water.
extern float race_bank_profile_dist[1100][2][RACE_BANK_SAMPLES];
extern float race_bank_profile_height[1100][2][RACE_BANK_SAMPLES];
extern float race_height_base;  // height origin of the frame
void race_build_water_mesh();
void race_build_bank_mesh();
// The indices the window around point p draws: first index and count of the water, and of
// each bank side. False when no current mesh exists.
struct RaceMeshWindow {
  int32_t water_first, water_count;
  int32_t bank_first[2], bank_count;
};
bool race_track_mesh_window(int32_t p, RaceMeshWindow* out);
void race_draw_water_mesh(int32_t start, int32_t end);
float race_bank_height(int32_t point, int32_t side, float d);

// ---- weather ----
struct RaceWeatherPreset {
  float light[3], sun[3], fog[3], ambient[3];
};
extern const RaceWeatherPreset RACE_WEATHER_PRESETS[4];
void race_set_weather(int32_t k);

// ---- the track scene ----
extern int32_t race_cache_first;
extern int32_t race_model_driver, race_model_colour;
// The whole scene for a view (race_scene_track fills the view from the player's racer).
void race_scene_draw(const RaceSceneView* view);
float race_water_seed(int32_t point, float angle, int32_t mouth);
void race_mark_placed(int32_t first);
void race_box(float x, float y, float z, float yaw, float hx, float hy, float hz, float rounding, const float rgb[3],
              int32_t material);
void race_rock(float x, float y, float z, float yaw, float hx, float hy, float hz, uint32_t seed, const float rgb[3]);
void race_rock_local(float x, float y, float z, float yaw, float hx, float hy, float hz, uint32_t seed,
                     const float rgb[3], float water);
void race_ring(float radius, float width, int32_t n, const float rgb[3], int32_t material);
void race_item_model(float x, float y, float z, float yaw, int32_t kind);
void race_start_banner(float distance, float half_span, float height);
// A point at lateral l (side sign included) and along-offset a from the base (bx, bz).
void race_lateral(float bx, float bz, float dx, float dz, float l, float a, float* x, float* z);
float race_player_dist2(float x, float z);

// ---- moving water and the drape ----
void race_bow_waves();
void race_wake_draw();
void race_town_haze();
// The water surface height at race (x, z), searched from the point in *hint (a full search when
// it is out of range); *hint keeps the point found.
float race_surface_height_at(float x, float z, int32_t* hint);

// ---- the static scenery cache ----
extern Instance race_scenery_store[RACE_SCENERY_STORE];
extern int32_t race_scenery_count;
extern uint32_t race_scenery_key;
extern int32_t race_far_mode;
void race_scenery_cache();
// Stores a build of n instances from first (n > 6000 stores nothing); the number kept or -1.
int32_t race_scenery_store_build(int32_t first, int32_t n);
// Copies the stored instances to the end of the stream, never past its 18000 places; how many.
int32_t race_scenery_copy_back();
void race_bank_band(int32_t point, int32_t side);
void race_mountain(float x, float y, float z, float height, float yaw, float width, const float base[3],
                   const float top[3], int32_t material);
void race_cone(float x, float y, float z, float height, float width, const float rgb[3], int32_t material);
void race_house(float x, float y, float z, float yaw, uint32_t hash, int32_t floors, int32_t style);
void race_plank(Vec3 a, Vec3 b, float thickness, float width, const float rgb[3], int32_t material);

// ---- waterfalls ----
void race_waterfall(int32_t point);
// The spray and foam jets in the pool below the fall at a drop point, at their final heights and
// marked placed; drawn with the blended effects so that they fade over the water.
void race_waterfall_spray(int32_t point);

// ---- bank buildings, landmarks, arches ----
int32_t race_building_at(int32_t point, int32_t side);
bool race_building_near(int32_t point, int32_t side);
void race_building(int32_t point, int32_t side, int32_t type, uint32_t h);
int32_t race_main_arch_point();
void race_draw_main_arch();
void race_arch(int32_t point);
void race_rowing_boat(float x, float y, float z, float yaw, const float rgb[3]);

// ---- near-bank props ----
float race_town_share(int32_t point);
void race_bank_props(int32_t point, int32_t side);
void race_edge_details(int32_t point, int32_t side, float d2);
void race_windmill(float x, float y, float z, float yaw);

// ---- vegetation, islands, birds ----
extern float race_plant_scale;
bool race_clear_of_course(float x, float z, float margin);
void race_bank_vegetation(int32_t point, int32_t side, int32_t building_blocked);
void race_plant(float x, float y, float z, uint32_t h);
void race_bush(float x, float y, float z, float s, uint32_t h);
void race_flowers(float x, float y, float z, uint32_t h);
void race_tree(float x, float y, float z, float size, uint32_t h, int32_t variant);
void race_leaf_tree(float x, float y, float z, float size, uint32_t h, int32_t species, int32_t detail,
                    const float* tint);
// Height of the first leaf layer and of the top layer of a species at a detail level.
float race_leaf_crown_top(int32_t species, int32_t detail);
void race_island(const struct TrackObject* object);
void race_course_birds();
void race_soaring_birds();

// ---- boats, drivers, spectators ----
struct RaceFigurePreset {
  int32_t hair, headgear;
  float cap[3], jacket[3], trousers[3], gloves[3], scarf[3];
};
extern const RaceFigurePreset RACE_FIGURE_PRESETS[8];
extern const float RACE_CROWD_COLOURS[9][3];
void race_vehicle_model(float x, float y, float z, float heading, float pitch, float roll, int32_t colour, int32_t kind,
                        float steer, float throttle, float odometer, float speed, int32_t close_view, int32_t celebrate,
                        int32_t boosting, float hit_wait);
void race_driver_model(float steer, float speed, float phase, int32_t celebrate, int32_t close_view);
void race_person_model(float x, float y, float z, float yaw, uint32_t code);
// The gauge needles: the speed gauge and the throttle gauge, radians about the face's axis.
float race_speed_needle(float speed);
float race_throttle_needle(float throttle, int32_t boosting);
// The extra roll of the hit shake (0 once the first 0.4 s after the hit are over).
float race_hit_shake(float hit_wait);
// Whether a boat at squared ground distance d2 from the player gets its close-up fittings.
bool race_boat_fittings(float d2, int32_t close_view);
void race_hull_section(int32_t kind, float t, float* width, float* deck, float* keel, float* chine);
