// Everything the frame draws with, made once at start: the shader programs, the shared mesh
// in its buffers, the shadow map, the multisampled scene, the resolve, post and history
// targets and the four data textures. The screen size never changes (full-screen window), so
// nothing here is made again.
#include "app/app_main.h"
#include "render/model_kit.h"
#include "platform/plat.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "ui/ui.h"

GLuint gfx_mesh_vbo = 0, gfx_mesh_ibo = 0, gfx_instance_vbo = 0;
GLuint gfx_shadow_tex = 0, gfx_shadow_fbo = 0;
GLuint gfx_shadow_low_tex = 0, gfx_shadow_low_fbo = 0;
GLuint gfx_msaa_fbo = 0, gfx_msaa_colour_rb = 0, gfx_msaa_depth_rb = 0;
GLuint gfx_resolve_fbo = 0, gfx_resolve_colour = 0, gfx_resolve_depth = 0;
GLuint gfx_post_fbo = 0, gfx_post_tex = 0;
GLuint gfx_history_fbo[2] = {0, 0}, gfx_history_tex[2] = {0, 0};
GLuint gfx_world_map_tex = 0, gfx_cell_map_tex = 0, gfx_fog_tex = 0, gfx_battle_map_tex = 0;

int32_t gfx_switches[6] = {1, 1, 1, 1, 1, 1};

// ---- switches -------------------------------------------------------------------------------

int32_t gfx_env_switch_set(const char* name) {
  char value[1024];
  return plat_getenv(name, value, sizeof value) ? 1 : 0;
}

void gfx_read_switches() {
  int32_t no_fr = gfx_env_switch_set("DV_NOFR");
  gfx_switches[0] = !gfx_env_switch_set("DV_NOLOD");
  gfx_switches[1] = !gfx_env_switch_set("DV_NOCULL");
  gfx_switches[2] = !gfx_env_switch_set("DV_NOCULLSH");
  gfx_switches[3] = !no_fr;
  gfx_switches[4] = !no_fr && !gfx_env_switch_set("DV_NOOCC");
  gfx_switches[5] = gfx_switches[0] || gfx_switches[1] || gfx_switches[3];
}

// ---- textures and targets -----------------------------------------------------------------

GLuint gfx_texture(GLenum internal_format, GLsizei width, GLsizei height, GLenum format, GLenum min_filter) {
  GLuint tex = 0;
  gfx_gl11.GenTextures(1, &tex);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  // The filter before the storage: a driver sizes the storage by the filter it sees, and the
  // default one asks for a whole mipmap chain, which a screen-sized target without mipmaps
  // would then carry (or have made again at its first use).
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)min_filter);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gfx_gl11.TexImage2D(GL_TEXTURE_2D, 0, (GLint)internal_format, width, height, 0, format, GL_FLOAT, nullptr);
  return tex;
}

uint32_t gfx_luminance_texture(uint32_t* name, const uint8_t* pixels, int32_t width, int32_t height) {
  if (!name || !pixels || width <= 0 || height <= 0) return name ? *name : 0;
  if (*name == 0) {
    GLuint tex = 0;
    gfx_gl11.GenTextures(1, &tex);
    gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
    gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    *name = tex;
  } else {
    gfx_gl11.BindTexture(GL_TEXTURE_2D, *name);
  }
  // Rows are tightly packed: an odd width is not padded to four bytes.
  gfx_gl11.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gfx_gl11.TexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, 0);
  return *name;
}

static void mag_nearest(GLuint tex) {
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A framebuffer with one colour texture.
static GLuint colour_target(GLuint tex) {
  GLuint fbo = 0;
  gfx_gl.GenFramebuffers(1, &fbo);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gfx_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  return fbo;
}

// A shadow map of the given size and its framebuffer: hardware percentage-closer lookups
// through a shadow sampler.
static void shadow_target(int32_t size, GLuint* tex, GLuint* fbo) {
  *tex = gfx_texture(GL_DEPTH_COMPONENT24, size, size, GL_DEPTH_COMPONENT, GL_LINEAR);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gfx_gl11.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gfx_gl.GenFramebuffers(1, fbo);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, *fbo);
  gfx_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *tex, 0);
  gfx_gl11.DrawBuffer(GL_NONE);
  gfx_gl11.ReadBuffer(GL_NONE);
}

void gfx_shadow_low_target() {
  if (gfx_shadow_low_fbo) return;
  shadow_target(GFX_SHADOW_SIZE_LOW, &gfx_shadow_low_tex, &gfx_shadow_low_fbo);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

static void build_targets(int32_t w, int32_t h) {
  shadow_target(GFX_SHADOW_SIZE, &gfx_shadow_tex, &gfx_shadow_fbo);
  // The low setting's shadow map comes with the first frame that needs it, in this context.
  gfx_shadow_low_tex = gfx_shadow_low_fbo = 0;

  // The multisampled HDR scene of the main pass.
  gfx_gl.GenFramebuffers(1, &gfx_msaa_fbo);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, gfx_msaa_fbo);
  gfx_gl.GenRenderbuffers(1, &gfx_msaa_colour_rb);
  gfx_gl.BindRenderbuffer(GL_RENDERBUFFER, gfx_msaa_colour_rb);
  gfx_gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, GFX_MSAA_SAMPLES, GL_RGBA16F, w, h);
  gfx_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gfx_msaa_colour_rb);
  gfx_gl.GenRenderbuffers(1, &gfx_msaa_depth_rb);
  gfx_gl.BindRenderbuffer(GL_RENDERBUFFER, gfx_msaa_depth_rb);
  gfx_gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, GFX_MSAA_SAMPLES, GL_DEPTH_COMPONENT24, w, h);
  gfx_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gfx_msaa_depth_rb);
  if (gfx_gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) gfx_error_text = "FBO";

  // The resolved scene: its mipmaps feed the bloom, its depth the ambient occlusion and the
  // temporal pass. Its mipmaps are made from each frame's picture after the resolve (nothing
  // samples it before that), so none are computed here from the empty texture.
  gfx_resolve_colour = gfx_texture(GL_RGBA16F, w, h, GL_RGBA, GL_LINEAR_MIPMAP_LINEAR);
  gfx_resolve_depth = gfx_texture(GL_DEPTH_COMPONENT24, w, h, GL_DEPTH_COMPONENT, GL_NEAREST);
  mag_nearest(gfx_resolve_depth);
  gfx_resolve_fbo = colour_target(gfx_resolve_colour);
  gfx_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gfx_resolve_depth, 0);

  // The data textures: the WORLD map (land colour and biome weights side by side), the cell
  // height codes, the fog of war and the ground kinds of the battle map.
  gfx_world_map_tex = gfx_texture(GL_RGBA32F, 34, 17, GL_RGBA, GL_LINEAR);
  gfx_cell_map_tex = gfx_texture(GL_LUMINANCE, 26, 26, GL_LUMINANCE, GL_NEAREST);
  mag_nearest(gfx_cell_map_tex);
  gfx_fog_tex = gfx_texture(GL_LUMINANCE, 26, 26, GL_LUMINANCE, GL_LINEAR);
  gfx_battle_map_tex = gfx_texture(GL_LUMINANCE_ALPHA, 416, 416, GL_LUMINANCE_ALPHA, GL_NEAREST);
  mag_nearest(gfx_battle_map_tex);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The two alternating histories of the temporal accumulation and the post target: three
// screen-sized half-float targets (48 MB at 1920 x 1080) that only high graphics reads.
static int32_t s_temporal_made = 0;

void gfx_temporal_targets() {
  if (s_temporal_made || gfx_post_fbo) return;
  s_temporal_made = 1;
  int32_t w = screen_w > 0 ? screen_w : 1;
  int32_t h = screen_h > 0 ? screen_h : 1;
  for (int32_t i = 0; i < 2; i++) {
    gfx_history_tex[i] = gfx_texture(GL_RGBA16F, w, h, GL_RGBA, GL_LINEAR);
    gfx_history_fbo[i] = colour_target(gfx_history_tex[i]);
  }
  gfx_post_tex = gfx_texture(GL_RGBA16F, w, h, GL_RGBA, GL_LINEAR);
  gfx_post_fbo = colour_target(gfx_post_tex);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

double gfx_init_shader_seconds = 0.0;
double gfx_init_target_seconds = 0.0, gfx_init_atlas_seconds = 0.0;

static double seconds_since(uint64_t begin) {
  uint64_t frequency = plat_perf_frequency();
  return frequency ? (double)(plat_perf_counter() - begin) / (double)frequency : 0.0;
}

void gfx_init() {
  // Every GL object is made anew here (a new context has none of the last one's): the temporal
  // targets wait for high graphics again, and the frame uploads its data once more.
  s_temporal_made = 0;
  gfx_post_fbo = gfx_post_tex = 0;
  gfx_history_fbo[0] = gfx_history_fbo[1] = gfx_history_tex[0] = gfx_history_tex[1] = 0;
  gfx_frame_forget_uploads();
  gfx_reset_frames = 2;
  uint64_t shaders_begin = plat_perf_counter();
  const char* main_vertex = gfx_source(GFX_SRC_MAIN_VERTEX);
  const char* fullscreen = gfx_source(GFX_SRC_FULLSCREEN_VERTEX);
  gfx_prog_main = gfx_build_program(main_vertex, gfx_source(GFX_SRC_MAIN_FRAGMENT));
  gfx_prog_scene = gfx_prog_main;
  gfx_prog_depth = gfx_build_program(main_vertex, gfx_source(GFX_SRC_SHADOW_FRAGMENT));
  gfx_prog_uf = gfx_build_variant("#define UF\n");
  gfx_prog_glow = gfx_build_variant("#define GLOW\n");
  gfx_prog_leaf = gfx_build_variant("#define LEAF\n");
  gfx_prog_post = gfx_build_program(fullscreen, gfx_source(GFX_SRC_POST_FRAGMENT));
  gfx_prog_temporal = gfx_build_program(fullscreen, gfx_source(GFX_SRC_TEMPORAL_FRAGMENT));
  gfx_prog_copy = gfx_build_program(fullscreen, gfx_source(GFX_SRC_COPY_FRAGMENT));
  gfx_init_shader_seconds = seconds_since(shaders_begin);

  gfx_mesh_build();
  gfx_read_switches();

  gfx_gl.GenBuffers(1, &gfx_mesh_vbo);
  gfx_gl.GenBuffers(1, &gfx_mesh_ibo);
  gfx_gl.GenBuffers(1, &gfx_instance_vbo);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_mesh_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)gfx_mesh_vertex_count * GFX_VERTEX_FLOATS * 4, gfx_mesh_vertices,
                    GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gfx_mesh_ibo);
  gfx_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)gfx_mesh_index_count * 2, gfx_mesh_indices, GL_STATIC_DRAW);
  // The instance stream is refilled every frame; room for a full frame from the start.
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_instance_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sizeof(Instance) * MDL_MAX_INSTANCES, nullptr, GL_STREAM_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);

  int32_t w = screen_w > 0 ? screen_w : 1;
  int32_t h = screen_h > 0 ? screen_h : 1;
  uint64_t targets_begin = plat_perf_counter();
  build_targets(w, h);
  gfx_init_target_seconds = seconds_since(targets_begin);
  uint64_t atlas_begin = plat_perf_counter();
  gfx_font_atlas();
  gfx_init_atlas_seconds = seconds_since(atlas_begin);
}
