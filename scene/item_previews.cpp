// The item previews of the interface drawn in the 3D scene: each requested model placed in
// front of the camera so that it lies inside its interface rectangle, in front of a glowing
// backdrop panel, swinging slowly about the vertical.
#include <cstdint>

#include "app/app_main.h"
#include "app/update.h"
#include "data/tables.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/soldier.h"
#include "squad/squad.h"
#include "ui/item_preview.h"

namespace {

const float DUMMY[3] = {0.06f, 0.065f, 0.075f};

int32_t class_of(int32_t item) { return item >= 0 && item < ITEM_TYPE_COUNT ? data_item_types[item].item_class : 0; }

}  // namespace

void draw_perk_preview(int32_t perk) {
  float u = math_sin(0.6f * game_time);
  Mat34 saved = mdl_matrix;
  mdl_rotate_y(0.5f * u + (perk == 1 ? 0.4f : 0.0f));
  mdl_scale(perk == 1 ? 1.25f : 1.5f);
  draw_perk_piece(perk);
  mdl_matrix = saved;
}

void draw_preview_special(int32_t c) {
  float u = math_sin(0.6f * game_time);
  Mat34 saved = mdl_matrix;
  if (c > 200) {
    draw_perk_preview(c - 200);
  } else if (c >= 101) {
    mdl_rotate_y(0.4f * u);
    mdl_translate(0.0f, -0.02f, -0.02f);
    mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.205f, 0.22f, 0.13f, DUMMY, 6);
    draw_armor_tier_piece(c - 100, 1.0f);
  } else if (c >= 1 && item_module_stat(c, 0) == 0) {
    mdl_rotate_y(0.5f * u);
    mdl_scale(1.6f);
    mdl_translate(0.0f, -0.04f, -0.02f);
    mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.092f, 0.12f, 0.102f, DUMMY, 6);
    draw_head_module(c, nullptr);
  } else if (c >= 1) {
    mdl_rotate_y(0.4f * u + (c == 8 ? MATH_PI : 0.0f));  // the cape hangs behind
    mdl_scale(c >= 7 ? 0.55f : 1.0f);
    mdl_translate(0.0f, c >= 7 ? 0.3f : 0.05f, -0.08f);
    mdl_ellipsoid_at(0.0f, 0.0f, 0.0f, 0.205f, 0.22f, 0.13f, DUMMY, 6);
    draw_body_module(c, 1.0f, nullptr);
  }
  mdl_matrix = saved;
}

void scene_item_previews() {
  float ty = cam_tan_y, tx = cam_tan_x;
  float W = (float)screen_w, H = (float)screen_h;
  int32_t count = ui_item_preview_count;
  if (count > UI_ITEM_PREVIEWS) count = UI_ITEM_PREVIEWS;
  if (H > 0.0f && W > 0.0f) {
    // The requests come in window pixels; the layout below is in interface units, 1080 high.
    float to_units = 1080.0f / H;
    for (int32_t i = 0; i < count; i++) {
      const ItemPreview* p = &ui_item_previews[i];
      float x = p->x * to_units, y = p->y * to_units, w = p->w * to_units, h = p->h * to_units;
      int32_t id = p->id;
      int32_t special = id >= 1000 ? id - 1000 : 0;
      if (id < 0 || (id < 1000 && id >= ITEM_TYPE_COUNT) || (id >= 1000 && special < 1)) continue;
      float cx = ((x + w * 0.5f) * H / (540.0f * W) - 1.0f) * tx;
      float cy = (1.0f - (y + h * 0.5f) / 540.0f) * ty;
      Vec3 d = vec3_add(cam_forward, vec3_add(vec3_scale(cam_right, cx), vec3_scale(cam_up, cy)));
      float f;
      if (!special) {
        float kw = class_of(id) == 2 ? 0.0011337f : 0.0013037f;
        f = math_fmin(w * 2.0f * ty * kw, h * 2.0f * ty * 0.0035556f);
      } else {
        f = 1.3f * math_fmin(w * 2.0f * ty * 0.0013037f, h * 2.0f * ty * 0.0017778f);
      }
      // The backdrop covers the rectangle exactly at twice the model's distance.
      draw_frame_make(&mdl_matrix, cam_right, cam_up, vec3_scale(cam_forward, -1.0f),
                      vec3_add(cam_eye, vec3_scale(d, 2.0f)));
      static const float BACKDROP[3] = {0.025f, 0.085f, 0.115f};
      mdl_glow = 0.9f;
      mdl_box(2.0f * ty * w / 1080.0f, 2.0f * ty * h / 1080.0f, 0.01f, 0.004f, BACKDROP[0], BACKDROP[1], BACKDROP[2],
              5);
      mdl_glow = 0.0f;
      // The model lies across the view and swings about the vertical, each out of step.
      float s = 0.55f * math_sin(0.7f * game_time + (float)i);
      Vec3 r = vec3_add(vec3_scale(cam_right, math_cos(s)), vec3_scale(cam_forward, math_sin(s)));
      draw_frame_make(&mdl_matrix, vec3_scale(vec3_cross(cam_up, r), f), vec3_scale(cam_up, f), vec3_scale(r, f),
                      vec3_add(cam_eye, vec3_scale(d, 1.6f)));
      if (!special) {
        int32_t c = class_of(id);
        mdl_translate(0.0f, 0.02f, c == 3 ? -0.28f : c == 2 ? -0.18f : -0.09f);
        draw_item(id, 0.0f);
      } else {
        mdl_rotate_y(-1.5708f);
        draw_preview_special(special);
      }
    }
  }
  ui_item_preview_count = 0;
  mdl_identity();
}
