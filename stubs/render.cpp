// Stand-ins for the renderer until it is built: start-up succeeds, the frame clears the screen
// to a plain background, and the camera stays where it starts.
#include "platform/plat.h"
#include "render/camera.h"
#include "render/gfx.h"

const char* gfx_error_text = nullptr;
int32_t gfx_reset_frames = 0;

Vec3 cam_eye = {0.0f, 0.0f, 0.0f};
Vec3 cam_forward = {0.0f, 0.0f, 0.0f};
Vec3 cam_right = {0.0f, 0.0f, 0.0f};
Vec3 cam_up = {0.0f, 0.0f, 0.0f};
float cam_tan_y = 0.36f;
float cam_tan_x = 0.64f;
float cam_focus_x = 13.0f;
float cam_focus_z = 13.0f;
float cam_focus_eased_x = 13.0f;
float cam_focus_eased_z = 13.0f;
float cam_yaw = 0.6f;
float cam_yaw_target = 0.6f;
float cam_dist = 15.0f;
float cam_dist_target = 15.0f;
float cam_shake = 0.0f;
float cam_world_pitch = 0.9f;
float cam_craft_pose[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

int32_t gfx_load_gl() { return 1; }
int32_t gfx_unpack_shaders() { return 1; }
void gfx_init() {}

void gfx_frame() {
  typedef void (*ClearColorFn)(float, float, float, float);
  typedef void (*ClearFn)(unsigned int);
  static ClearColorFn clear_color = (ClearColorFn)plat_gl_proc("glClearColor");
  static ClearFn clear = (ClearFn)plat_gl_proc("glClear");
  if (!clear_color || !clear) return;
  clear_color(0.06f, 0.08f, 0.11f, 1.0f);
  clear(0x00004000u | 0x00000100u);  // colour and depth
}

int32_t gfx_project(Vec3 p, float* sx, float* sy) { return 0; }

void cam_update() {}
int32_t cam_focus_cell(int32_t axis) { return 0; }
