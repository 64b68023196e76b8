// The shader gallery: every shape code and every material of the main-pass programs drawn one
// per cell on a grid, each page read back and saved as <build>/pictures/gallery-*.png for
// people to look at. The programs are driven directly (fixed camera per cell, fixed sun, full
// visibility), so the pages depend only on the shaders' inputs and uniforms, not on a battle.
// Each cell must show something, and something clearly different from the cells beside it
// and from the page's fallback look (a plain box or ellipsoid for shapes, the plain default
// surface for materials, the instance colour for ground kinds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "support/picture_cells.h"
#include "support/pictures.h"
#include "support/x_session.h"

namespace {

// ---- what a page shows ------------------------------------------------------------------------

enum Program : int32_t { PROG_MAIN = 0, PROG_UF, PROG_UFPK };
// What a cell's instance is drawn on: the shared box mesh, or a small patch in the vertex
// layout of the race's water mesh (shape 89) or of the air combat's terrain (material 32).
enum Mesh : int32_t { MESH_BOX = 0, MESH_WATER, MESH_AIR, MESH_COUNT };

struct Cell {
  std::string label;  // empty: an unused slot
  float shape = 0.0f;
  int32_t material = 0;
  float seed = 1.0f;
  float glow = 0.0f;
  float alpha = 1.0f;
  float hx = 0.0f, hy = 0.0f, hz = 0.0f;  // 0: the page's half extents
  float radius = -1.0f;                   // < 0: the page's rounding
  int32_t program = PROG_MAIN;
  // Cells of one nonzero group look alike by design and are never held against each other.
  int32_t group = 0;
  // Grid neighbours are compared only within one family: drawn as the same kind of object by
  // the same camera, so that a difference comes from what the cell is about.
  int32_t family = 0;
  bool compared = true;      // false: shown only (it must still draw something)
  int32_t ground_kind = -1;  // the battle-map ground kind under the cell, -1 the page's
  bool drape = false;        // shape 99: r1 carries the corner heights
  int32_t mesh = MESH_BOX;
};

struct Page {
  const char* file = "";
  int32_t cols = 1, rows = 1, cell = 128;               // grid and cell size in pixels
  Vec3 view_dir = {0.55f, 0.6f, 1.0f};                  // from the object toward the camera
  float fit = 0.9f;                                     // radius of the sphere every cell's camera frames
  Vec3 half = {0.5f, 0.5f, 0.5f};                       // default half extents
  float radius = 0.06f;                                 // default rounding
  float rgb[3] = {0.5f, 0.5f, 0.5f};                    // instance colour of every cell
  bool world_anchored = false;                          // the looks are tied to the map, not to the object
  std::vector<Cell> cells;                              // row by row from the top left, cols * rows
  std::vector<std::pair<int32_t, int32_t>> references;  // (cell, fallback look it must differ from)
  std::vector<std::pair<int32_t, int32_t>> controls;    // the same drawing twice: must come out alike
};

Page page_of(const char* file, int32_t cols, int32_t rows, float r, float g, float b) {
  Page p;
  p.file = file;
  p.cols = cols;
  p.rows = rows;
  p.rgb[0] = r, p.rgb[1] = g, p.rgb[2] = b;
  return p;
}

Cell shape_cell(const std::string& label, float shape, float seed = 1.0f, int32_t group = 0) {
  Cell c;
  c.label = label;
  c.shape = shape;
  c.seed = seed;
  c.group = group;
  return c;
}

Cell material_cell(const std::string& label, int32_t material, float seed = 1.0f, int32_t group = 0) {
  Cell c;
  c.label = label;
  c.material = material;
  c.seed = seed;
  c.group = group;
  return c;
}

int32_t find_cell(const Page& p, const std::string& label) {
  for (size_t i = 0; i < p.cells.size(); i++)
    if (p.cells[i].label == label) return (int32_t)i;
  ADD_FAILURE() << "no cell " << label;
  return 0;
}

// Every shape code on the plain default surface (material 0: instance colour, roughness 0.65),
// so that only the geometry tells the cells apart. Every shape must differ from the plain box
// (0) and the plain ellipsoid (96), the two looks a missing recipe falls back to; 90 is the
// same ellipsoid with its visor opening cut out, so it must differ from 96 too. The heads and
// their hair caps (91 lies 0.002 outside 97; whether its hairline cut shows on a plain surface
// is the hair material's business) share a group per sex, as do hull styles 2 and 3 (3 follows
// 2); the pairs sit apart on the grid. Fog puffs (94) glow in their own emissive material and
// leaf clusters (95) are flat leaf boxes in leaf material 23 as the trees draw them (their
// geometry is the rounded box). Shape 89 is drawn on a small patch in the race's water-mesh
// layout.
Page shapes_page() {
  Page p = page_of("gallery-shapes.png", 8, 6, 0.62f, 0.55f, 0.45f);
  p.view_dir = vec3_make(0.55f, 0.5f, 1.0f);
  p.fit = 0.95f;
  p.half = vec3_make(0.5f, 0.6f, 0.5f);
  p.radius = 0.1f;
  enum { G_HEAD_MALE = 1, G_HEAD_FEMALE, G_HULL_2 };
  std::vector<Cell>& c = p.cells;
  c.push_back(shape_cell("0 BOX", 0.0f));
  c.push_back(shape_cell("-0.3", -0.3f));
  c.push_back(shape_cell("+0.5", 0.5f));
  c.push_back(shape_cell("85", 85.0f));
  c.push_back(shape_cell("86", 86.0f));
  c.push_back(shape_cell("88 S0", 88.0f, 0.0f));
  c.push_back(shape_cell("88 S41", 88.0f, 41.0f));
  Cell water = shape_cell("89", 89.0f);
  water.mesh = MESH_WATER;
  c.push_back(water);

  c.push_back(shape_cell("90", 90.0f));
  // Male hair style 1 (seed 16) has the extra volume of the hair cap.
  c.push_back(shape_cell("91 M", 91.0f, 16.0f, G_HEAD_MALE));
  c.push_back(shape_cell("92", 92.0f));
  for (int32_t s = 0; s < 3; s++) {
    Cell hull = shape_cell("93.5 S" + std::to_string(s), 93.5f, (float)s, s == 2 ? G_HULL_2 : 0);
    hull.hx = 0.36f, hull.hy = 0.32f, hull.hz = 0.85f;
    c.push_back(hull);
  }
  Cell puff = shape_cell("94 M5", 94.0f);
  puff.material = 5;
  puff.glow = 0.6f;
  c.push_back(puff);
  Cell leaf = shape_cell("95 M23", 95.0f, 1.73f);
  leaf.material = 23;
  leaf.hx = 0.62f, leaf.hy = 0.002f, leaf.hz = 0.75f;
  c.push_back(leaf);

  c.push_back(shape_cell("97 M", 97.0f, 16.0f, G_HEAD_MALE));
  c.push_back(shape_cell("97 F", 97.0f, 65536.0f + 16.0f, G_HEAD_FEMALE));
  Cell drape = shape_cell("99", 99.0f);
  drape.drape = true;
  drape.hy = 0.3f;
  c.push_back(drape);
  c.push_back(shape_cell("96", 96.0f));
  Cell hull3 = shape_cell("93.5 S3", 93.5f, 3.0f, G_HULL_2);
  hull3.hx = 0.36f, hull3.hy = 0.32f, hull3.hz = 0.85f;
  c.push_back(hull3);
  c.push_back(shape_cell("91 F", 91.0f, 65536.0f + 16.0f, G_HEAD_FEMALE));
  for (int32_t k = 0; k < 25; k++) c.push_back(shape_cell(std::to_string(60 + k), 60.0f + (float)k));
  c.push_back(shape_cell("60 COPY", 60.0f));
  p.controls.push_back({find_cell(p, "60"), find_cell(p, "60 COPY")});
  // Each shape against the two looks a missing recipe falls back to.
  int32_t box = find_cell(p, "0 BOX"), ellipsoid = find_cell(p, "96");
  for (int32_t i = 0; i < (int32_t)c.size(); i++) {
    if (c[i].label.empty()) continue;
    if (i != box) p.references.push_back({i, box});
    if (i != ellipsoid && i != box) p.references.push_back({i, ellipsoid});
  }
  return p;
}

// Every material on the same rounded box in the same colour, so that a material that falls
// back to the default surface looks like the default cell (material 0). 21 and 22 are matte
// only (roughness 1, no reflection): they share the default's group and sit apart. The last
// row: the olive variant of 19, a second copy of 11 (the control: identical drawings must
// come out alike), and, shown only, materials on the shapes they are made for.
Page materials_page() {
  Page p = page_of("gallery-materials.png", 8, 5, 0.5f, 0.42f, 0.32f);
  p.fit = 0.85f;
  p.half = vec3_make(0.6f, 0.42f, 0.55f);
  enum { G_PLAIN = 1, G_BRICKS };
  std::vector<Cell>& c = p.cells;
  c.push_back(material_cell("0 DEFAULT", 0, 1.0f, G_PLAIN));
  Cell ground = material_cell("1 GRASS", 1);
  ground.ground_kind = 1;
  c.push_back(ground);
  for (int32_t m = 2; m <= 20; m++) {
    Cell cell = material_cell(std::to_string(m), m, 1.0f, m == 11 ? G_BRICKS : 0);
    if (m == 5) cell.glow = 0.8f;  // lights show their colour times the glow
    if (m == 8) cell.glow = 1.5f;  // the lit windows glow by it
    c.push_back(cell);
  }
  c.push_back(material_cell("21", 21, 1.0f, G_PLAIN));
  c.push_back(material_cell("23", 23));
  c.push_back(material_cell("24", 24));
  for (int32_t m = 25; m <= 31; m++) c.push_back(material_cell(std::to_string(m), m));
  c.push_back(material_cell("22", 22, 1.0f, G_PLAIN));

  c.push_back(material_cell("19 S3", 19, 3.0f));
  c.push_back(material_cell("11 COPY", 11, 1.0f, G_BRICKS));
  struct Showcase {
    const char* label;
    int32_t material;
    float shape, seed;
  } shown[] = {{"12 ON 99", 12, 99.0f, 1.0f},
               {"25 ON 97", 25, 97.0f, 16.0f},
               {"26 ON 91", 26, 91.0f, 16.0f},
               {"27 ON 90", 27, 90.0f, 1.0f},
               {"28 ON 93.5", 28, 93.5f, 1.0f}};
  for (const Showcase& s : shown) {
    Cell cell = material_cell(s.label, s.material, s.seed);
    cell.shape = s.shape;
    cell.compared = false;
    cell.family = 1;
    if (s.shape == 99.0f) {
      cell.drape = true;
      cell.hy = 0.3f;
    }
    if (s.shape == 90.0f) cell.hx = cell.hy = cell.hz = 0.5f;
    if (s.shape == 97.0f || s.shape == 91.0f) cell.hx = 0.45f, cell.hy = 0.58f, cell.hz = 0.5f;
    if (s.shape == 93.5f) cell.hx = 0.36f, cell.hy = 0.32f, cell.hz = 0.85f;
    c.push_back(cell);
  }
  c.push_back(Cell());
  // Every compared cell against the default surface; the matte ones share its group.
  int32_t plain = find_cell(p, "0 DEFAULT");
  for (int32_t i = 0; i < (int32_t)c.size(); i++) {
    if (c[i].label.empty() || !c[i].compared || c[i].group == G_PLAIN) continue;
    p.references.push_back({i, plain});
  }
  p.controls.push_back({find_cell(p, "11"), find_cell(p, "11 COPY")});
  return p;
}

// The ground kinds of material 1, each on a flat slab over a 4 x 4 block of its kind on the
// battle map (block (c, r) spans x 4c..4c+4, z 4r..4r+4; 3 sits by the asphalt markings
// around (11, 11.5), 9 by the rings around (11, 13)). Soft kinds (1, 2, 11, 14, 15, 16, 19)
// blend only into other soft kinds, so their blocks keep a block between them and every
// slab shows its own kind. The looks are tied to the map, so cells are compared by their mix
// of colours and of fine detail, not pixel by pixel. 7 and 8 are both tiles, 11 and 19 water
// edges and shallow water: each pair shares a group. 21 and 22 stand for the kinds that keep
// the instance colour: every listed kind must differ from 21, and 21 and 22 must come out
// alike, as must concrete (6) here and in a second place.
Page ground_page() {
  Page p = page_of("gallery-ground.png", 6, 5, 0.45f, 0.42f, 0.36f);
  p.view_dir = vec3_make(0.3f, 1.0f, 0.7f);
  p.fit = 0.95f;
  p.half = vec3_make(0.9f, 0.05f, 0.9f);
  p.radius = 0.0f;
  p.world_anchored = true;
  enum { G_TILES = 1, G_WATER, G_PLAIN, G_CONCRETE };
  const int32_t kinds[27] = {1, 0,  2,  4,  11, 5, 6, 7,  10, 12, 13, 17, 14, 18,
                             3, 20, 15, 27, 28, 8, 9, 29, 21, 22, 16, 6,  19};
  for (int32_t i = 0; i < 27; i++) {
    int32_t kind = kinds[i];
    Cell c = material_cell("K" + std::to_string(kind) + (i == 25 ? " COPY" : ""), 1);
    c.ground_kind = kind;
    c.group = kind == 7 || kind == 8     ? G_TILES
              : kind == 11 || kind == 19 ? G_WATER
              : kind == 21 || kind == 22 ? G_PLAIN
              : kind == 6                ? G_CONCRETE
                                         : 0;
    p.cells.push_back(c);
  }
  while (p.cells.size() < 30) p.cells.push_back(Cell());
  int32_t plain = find_cell(p, "K21");
  for (int32_t i = 0; i < 27; i++)
    if (p.cells[i].group != G_PLAIN) p.references.push_back({i, plain});
  p.controls.push_back({plain, find_cell(p, "K22")});
  p.controls.push_back({find_cell(p, "K6"), find_cell(p, "K6 COPY")});
  return p;
}

// The finer unit surfaces (UF: 40..44) and the air-combat terrain (PK: 32, on a patch of
// terrain mesh as the air combat draws it). Top row: the main program, which has no recipe for
// them and gives the plain default surface; middle row: the variant programs (UF+PK for 32,
// UF for the rest) on the same objects; bottom row: the UF program on a unit body (lathe 62),
// whose seams follow the profile. Each variant cell must differ from its neighbours and from
// the main program's drawing above it; 32 is compared only with its own main drawing.
Page variants_page() {
  Page p = page_of("gallery-variants.png", 6, 3, 0.36f, 0.39f, 0.29f);
  p.half = vec3_make(0.6f, 0.42f, 0.55f);
  const int32_t materials[6] = {32, 40, 41, 42, 43, 44};
  for (int32_t row = 0; row < 3; row++) {
    for (int32_t m : materials) {
      if (row == 2 && m == 32) {
        p.cells.push_back(Cell());  // the air terrain has no unit body
        continue;
      }
      const char* program = row == 0 ? " MAIN" : m == 32 ? " PK" : " UF";
      // The dial's colour bytes: 0xC08030.
      Cell c = material_cell(std::to_string(m) + program, m, m == 44 ? 12615728.0f : 1.0f);
      c.program = row == 0 ? PROG_MAIN : m == 32 ? PROG_UFPK : PROG_UF;
      c.family = m == 32 ? 10 + row : row;
      if (m == 32) c.mesh = MESH_AIR;
      if (row == 0) c.group = 1;  // all the plain default surface by design
      if (row == 2) {
        c.shape = 62.0f;
        c.hx = 0.45f, c.hy = 0.6f, c.hz = 0.42f;
        c.label = std::to_string(m) + " ON 62";
      }
      p.cells.push_back(c);
    }
  }
  for (int32_t i = 0; i < 6; i++) p.references.push_back({6 + i, i});
  p.controls.push_back({find_cell(p, "40 MAIN"), find_cell(p, "43 MAIN")});
  return p;
}

// ---- matrices (column-major, as the programs take them) ----------------------------------------

void mat_mul(const float* a, const float* b, float* out) {
  for (int32_t c = 0; c < 4; c++)
    for (int32_t r = 0; r < 4; r++) {
      float s = 0.0f;
      for (int32_t k = 0; k < 4; k++) s += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = s;
    }
}

// A perspective camera at eye looking at target, y up.
void view_projection(Vec3 eye, Vec3 target, float fovy, float aspect, float* out) {
  Vec3 f = vec3_normalize(vec3_sub(target, eye));
  Vec3 s = vec3_normalize(vec3_cross(f, vec3_make(0.0f, 1.0f, 0.0f)));
  Vec3 u = vec3_cross(s, f);
  // clang-format off
  const float view[16] = {s.x, u.x, -f.x, 0.0f,
                          s.y, u.y, -f.y, 0.0f,
                          s.z, u.z, -f.z, 0.0f,
                          -vec3_dot(s, eye), -vec3_dot(u, eye), vec3_dot(f, eye), 1.0f};
  const float n = 0.1f, fa = 60.0f, t = 1.0f / std::tan(fovy * 0.5f);
  const float proj[16] = {t / aspect, 0.0f, 0.0f, 0.0f,
                          0.0f, t, 0.0f, 0.0f,
                          0.0f, 0.0f, (fa + n) / (n - fa), -1.0f,
                          0.0f, 0.0f, 2.0f * fa * n / (n - fa), 0.0f};
  // clang-format on
  mat_mul(proj, view, out);
}

// ---- uniforms ---------------------------------------------------------------------------------

GLint loc(GLuint p, const char* n) { return gfx_gl.GetUniformLocation(p, n); }
void set_i(GLuint p, const char* n, int32_t v) {
  if (loc(p, n) >= 0) gfx_gl.Uniform1i(loc(p, n), v);
}
void set_f(GLuint p, const char* n, float v) {
  if (loc(p, n) >= 0) gfx_gl.Uniform1f(loc(p, n), v);
}
void set_3f(GLuint p, const char* n, float x, float y, float z) {
  if (loc(p, n) >= 0) gfx_gl.Uniform3f(loc(p, n), x, y, z);
}
void set_4f(GLuint p, const char* n, float x, float y, float z, float w) {
  if (loc(p, n) >= 0) gfx_gl.Uniform4f(loc(p, n), x, y, z, w);
}
void set_4fv(GLuint p, const char* n, int32_t count, const float* v) {
  if (loc(p, n) >= 0) gfx_gl.Uniform4fv(loc(p, n), count, v);
}
void set_mat4(GLuint p, const char* n, const float* m) {
  if (loc(p, n) >= 0) gfx_gl.UniformMatrix4fv(loc(p, n), 1, 0, m);
}

// A plain midday: the battle sun direction, a warm sun, neutral ambient, no point lights,
// everything in full view, dry ground, no fog within the map.
const Vec3 kSun = {0.62f, 0.62f, -0.48f};

void set_scene_uniforms(GLuint p, const float* light_w) {
  static const float zeros[64 * 4] = {};
  Vec3 j = vec3_normalize(kSun);
  gfx_gl.UseProgram(p);
  set_f(p, "Wet", 0.0f);
  set_f(p, "Sm", 1.0f);
  set_f(p, "MapArt", 0.0f);
  set_4fv(p, "A", GFX_LIGHTS_MAX, zeros);
  set_4fv(p, "B", GFX_LIGHTS_MAX, zeros);
  set_i(p, "Nl", 0);
  set_mat4(p, "W", light_w);
  set_3f(p, "J", j.x, j.y, j.z);
  set_3f(p, "Sc", 2.7f, 2.45f, 2.1f);
  set_3f(p, "Fg", 0.035f, 0.045f, 0.06f);
  set_3f(p, "Am", 1.0f, 1.0f, 1.0f);
  set_f(p, "Vh", 0.0f);
  set_f(p, "Vz", 1.0f);
  set_f(p, "t", 3.0f);
  set_f(p, "MN", 26.0f);
  set_3f(p, "Ro", 0.0f, 0.0f, 0.0f);
  set_f(p, "Rc", 0.0f);
  set_i(p, "S", 0);
  set_i(p, "T", 1);
  set_i(p, "Y", 2);
  set_i(p, "Kc", 3);
  set_i(p, "MapC", 4);
  set_4fv(p, "Q", GFX_UNIT_SPHERES, zeros);
  set_f(p, "Hi", 1.0f);
  set_f(p, "Mk", 0.0f);
  set_f(p, "Kh", 2.18f);
  set_f(p, "Kb", 0.0f);
  set_f(p, "Ps", 0.0f);
  set_4f(p, "X", 0.0f, 0.0f, 0.0f, 0.0f);
  set_i(p, "Mc", 0);
  set_4f(p, "MapO", 0.0f, 0.0f, 0.0f, 0.0f);
  set_4f(p, "Se", -100.0f, -100.0f, 1000.0f, 2000.0f);
}

// ---- the data textures ------------------------------------------------------------------------

void upload(int32_t unit, GLuint tex, int32_t w, int32_t h, GLenum format, GLenum type, const void* data) {
  gfx_gl.ActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  gfx_gl11.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gfx_gl11.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, type, data);
}

// Full visibility, flat cells, the ground kinds of the page and a made-up WORLD map (a
// green-to-brown land gradient with the biome weights turning across it).
void upload_textures(const uint8_t zone[676]) {
  static float fog[676], world[GFX_WORLD_MAP_FLOATS];
  static uint8_t cells[676], battle_map[GFX_BATTLE_MAP_BYTES];
  for (float& f : fog) f = 1.0f;
  for (int32_t y = 0; y < 17; y++) {
    for (int32_t x = 0; x < 17; x++) {
      float u = (float)x / 16.0f, v = (float)y / 16.0f;
      float* land = &world[((size_t)y * 34 + x) * 4];
      land[0] = 0.25f + 0.3f * u, land[1] = 0.4f - 0.1f * v, land[2] = 0.18f, land[3] = 1.0f;
      float* biome = &world[((size_t)y * 34 + 17 + x) * 4];
      biome[0] = 1.0f - u, biome[1] = u * (1.0f - v), biome[2] = u * v, biome[3] = 0.5f * v;
    }
  }
  gfx_battlemap_texture(zone, battle_map);
  upload(1, gfx_fog_tex, 26, 26, GL_LUMINANCE, GL_FLOAT, fog);
  upload(2, gfx_battle_map_tex, GFX_BATTLE_MAP_SIZE, GFX_BATTLE_MAP_SIZE, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
         battle_map);
  upload(3, gfx_cell_map_tex, 26, 26, GL_LUMINANCE, GL_UNSIGNED_BYTE, cells);
  upload(4, gfx_world_map_tex, 34, 17, GL_RGBA, GL_FLOAT, world);
  gfx_gl.ActiveTexture(GL_TEXTURE0);  // unit 0 gets the shadow map once it is drawn
}

// ---- the static-mesh patches -------------------------------------------------------------------

// A 17 x 17 grid of heights over local x, z in -1..1: a round hill with a terrace on the +x
// side.
float patch_height(float x, float z) { return 0.8f * std::exp(-(x * x + z * z) / 0.25f) + (x > 0.35f ? 0.3f : 0.0f); }

// Vertices of six floats (attributes 0 and 1) and 16-bit indices, two triangles per square.
struct MeshBuffers {
  GLuint vbo = 0, ibo = 0;
  int32_t index_count = 0;
};

// The water layout of the race (shape 89): floats 0..2 the lateral position, the half width
// and the distance along the course (here the local x, 0.7 and the local z), floats 3..5 x /
// 1000, the packed height and z / 1000, the packed height being the integer part of (height
// x 8 + 512.5) x 0.016 plus turbulence x 0.001 (turbulence 0 here). The patch is 1.4 units
// across and drawn with half extents 1000.
// The terrain layout of the air combat (material 32): floats 0..2 the unit normal times the
// shade (1 here), floats 3..5 the position / 1000. The patch is an arena piece 160 units
// across and up to 88 high, drawn scaled by 0.01 so that its local heights stay those of an
// arena.
MeshBuffers build_patch(int32_t mesh) {
  const int32_t n = 17;
  std::vector<float> v;
  std::vector<uint16_t> idx;
  for (int32_t j = 0; j < n; j++) {
    for (int32_t i = 0; i < n; i++) {
      float u = -1.0f + 2.0f * (float)i / (float)(n - 1), w = -1.0f + 2.0f * (float)j / (float)(n - 1);
      float h = patch_height(u, w);
      if (mesh == MESH_WATER) {
        float x = 0.7f * u, z = 0.7f * w;
        float packed = std::floor((h * 8.0f + 512.5f)) * 0.016f;
        float vert[6] = {x, 0.7f, z, x / 1000.0f, packed, z / 1000.0f};
        v.insert(v.end(), vert, vert + 6);
      } else {
        const float e = 0.02f, size = 80.0f, height = 80.0f;
        float dx = (patch_height(u + e, w) - patch_height(u - e, w)) / (2.0f * e) * height / size;
        float dz = (patch_height(u, w + e) - patch_height(u, w - e)) / (2.0f * e) * height / size;
        Vec3 normal = vec3_normalize(vec3_make(-dx, 1.0f, -dz));
        float vert[6] = {normal.x, normal.y, normal.z, size * u / 1000.0f, height * h / 1000.0f, size * w / 1000.0f};
        v.insert(v.end(), vert, vert + 6);
      }
    }
  }
  for (int32_t j = 0; j + 1 < n; j++) {
    for (int32_t i = 0; i + 1 < n; i++) {
      uint16_t a = (uint16_t)(j * n + i), b = (uint16_t)(a + 1), c = (uint16_t)(a + n), d = (uint16_t)(c + 1);
      uint16_t tri[6] = {a, c, b, b, c, d};
      idx.insert(idx.end(), tri, tri + 6);
    }
  }
  MeshBuffers m;
  gfx_gl.GenBuffers(1, &m.vbo);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v.size() * 4), v.data(), GL_STATIC_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_gl.GenBuffers(1, &m.ibo);
  gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gfx_gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  m.index_count = (int32_t)idx.size();
  return m;
}

// ---- drawing a page ---------------------------------------------------------------------------

struct Placed {
  Vec3 centre;  // what the cell's camera looks at
  int32_t instance;
};

Instance make_instance(const Page& p, const Cell& c, float x, float z, Vec3* centre) {
  Instance in;
  std::memset(&in, 0, sizeof in);
  float hx = c.hx > 0.0f ? c.hx : p.half.x, hy = c.hy > 0.0f ? c.hy : p.half.y, hz = c.hz > 0.0f ? c.hz : p.half.z;
  float radius = c.radius >= 0.0f ? c.radius : p.radius;
  float r[3][4] = {{1, 0, 0, x}, {0, 1, 0, hy}, {0, 0, 1, z}};
  *centre = vec3_make(x, hy, z);
  if (c.drape) {
    // The ground under the slab rises toward +x and +z; its top follows the four corners.
    const float corners[4] = {0.9f, 1.25f, 1.05f, 1.45f};
    for (int32_t k = 0; k < 4; k++) r[1][k] = corners[k];
    *centre = vec3_make(x, 1.16f - hy, z);
  } else if (c.mesh == MESH_WATER) {
    r[1][3] = 0.0f;
    hx = hy = hz = 1000.0f;  // the mesh stores thousandths
    *centre = vec3_make(x, 0.3f, z);
  } else if (c.mesh == MESH_AIR) {
    const float s = 0.01f;
    r[0][0] = r[1][1] = r[2][2] = s;
    r[1][3] = 0.0f;
    hx = hy = hz = 1000.0f;
    *centre = vec3_make(x, 0.3f, z);
  } else if (p.world_anchored) {
    r[1][3] = -hy;
    *centre = vec3_make(x, 0.0f, z);
  }
  for (int32_t k = 0; k < 4; k++) in.r0[k] = r[0][k], in.r1[k] = r[1][k], in.r2[k] = r[2][k];
  in.ih[0] = hx, in.ih[1] = hy, in.ih[2] = hz;
  in.ih[3] = std::fmin(radius, std::fmin(hx, std::fmin(hy, hz)));
  for (int32_t k = 0; k < 3; k++) in.ic[k] = p.rgb[k];
  in.ic[3] = (float)c.material;
  in.ie[0] = c.glow, in.ie[1] = c.shape, in.ie[2] = c.alpha, in.ie[3] = c.seed;
  if (c.material == 5) in.ic[0] = 0.9f, in.ic[1] = 0.72f, in.ic[2] = 0.4f;
  if (c.shape == 94.0f) in.ic[0] = 0.85f, in.ic[1] = 0.88f, in.ic[2] = 0.92f;
  if (c.mesh == MESH_AIR) {
    // As the air combat fills its terrain instance: its colour and 1 in the other fields.
    in.ic[0] = 0.3f, in.ic[1] = 0.28f, in.ic[2] = 0.26f;
    for (float& f : in.ie) f = 1.0f;
  }
  return in;
}

// Draws instance i of the uploaded stream once, on the shared box mesh or on a patch.
void draw_instance(int32_t i, int32_t mesh) {
  static MeshBuffers patches[MESH_COUNT];
  gfx_bind_instances(i);
  GLsizei count = gfx_lod_count[0];
  const void* first = (const void*)(uintptr_t)(gfx_lod_first[0] * 2);
  if (mesh != MESH_BOX) {
    if (!patches[mesh].vbo) patches[mesh] = build_patch(mesh);
    gfx_gl.BindBuffer(GL_ARRAY_BUFFER, patches[mesh].vbo);
    for (GLuint a = 0; a < 2; a++)
      gfx_gl.VertexAttribPointer(a, 3, GL_FLOAT, 0, GFX_VERTEX_FLOATS * 4, (const void*)(uintptr_t)(a * 12));
    gfx_gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, patches[mesh].ibo);
    count = patches[mesh].index_count;
    first = nullptr;
  }
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, first, 1);
  gfx_unbind_instances();
}

GLuint program_of(int32_t which) {
  if (which == PROG_UF) return gfx_prog_uf;
  if (which == PROG_UFPK) return gfx_prog_ufpk;
  return gfx_prog_main;
}

// The pixels of the last page whose read-back colour was not a finite number (a division by
// zero or the square root of a negative in a recipe), which the tone curve would hide.
std::vector<uint8_t> g_nonfinite;

// Renders the page into a float target of its own and reads colour (tone-mapped) and depth
// back; with shadow_program, every cell is drawn by the shadow pass's program instead (depth
// only, the colour stays the background). Each cell has its own viewport and a camera aimed at its object.
PicturePage render_page(const Page& p, bool shadow_program = false) {
  const int32_t w = p.cols * p.cell, h = p.rows * p.cell;

  // Where each cell's object stands on the map: a grid across the middle of the 26-unit map
  // (well inside the fog-free radius), or for map-anchored pages the middle of 4 x 4 blocks.
  std::vector<Instance> stream;
  std::vector<Placed> placed(p.cells.size(), Placed{vec3_make(0, 0, 0), -1});
  uint8_t zone[676];
  for (uint8_t& z : zone) z = 6;  // concrete
  for (size_t i = 0; i < p.cells.size(); i++) {
    const Cell& c = p.cells[i];
    if (c.label.empty()) continue;
    int32_t col = (int32_t)i % p.cols, row = (int32_t)i / p.cols;
    float x = p.world_anchored ? 2.0f + 4.0f * (float)col : 3.2f + 2.8f * (float)col;
    float z = p.world_anchored ? 2.0f + 4.0f * (float)row : 4.5f + 2.8f * (float)row;
    if (c.ground_kind >= 0) {
      // The 4 x 4 map cells around the object.
      int32_t cx = (int32_t)std::floor(x), cz = (int32_t)std::floor(z);
      for (int32_t dz = -2; dz <= 1; dz++)
        for (int32_t dx = -2; dx <= 1; dx++) {
          int32_t gx = cx + dx, gz = cz + dz;
          if (gx >= 0 && gz >= 0 && gx < 26 && gz < 26) zone[gz * 26 + gx] = (uint8_t)c.ground_kind;
        }
    }
    placed[i].instance = (int32_t)stream.size();
    stream.push_back(make_instance(p, c, x, z, &placed[i].centre));
  }
  upload_textures(zone);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_instance_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(sizeof(Instance) * stream.size()), stream.data(), GL_STREAM_DRAW);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gfx_uploaded_count = (int32_t)stream.size();

  // The shadow map over the whole map, as a battle frame has it.
  float light_w[16];
  gfx_light_matrix(vec3_normalize(kSun), vec3_make(13.0f, 0.0f, 13.0f), 1.0f / 19.0f, 1.0f / 30.0f, light_w);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, gfx_shadow_fbo);
  gfx_gl11.Viewport(0, 0, GFX_SHADOW_SIZE, GFX_SHADOW_SIZE);
  gfx_gl11.Enable(GL_DEPTH_TEST);
  gfx_gl11.DepthFunc(GL_LESS);
  gfx_gl11.DepthMask(1);
  gfx_gl11.Disable(GL_BLEND);
  gfx_gl11.Disable(GL_CULL_FACE);
  gfx_gl11.ClearDepth(1.0);
  gfx_gl11.Clear(GL_DEPTH_BUFFER_BIT);
  gfx_gl.UseProgram(gfx_prog_depth);
  set_mat4(gfx_prog_depth, "V", light_w);
  set_i(gfx_prog_depth, "Mc", 0);
  gfx_gl11.Enable(GL_POLYGON_OFFSET_FILL);
  gfx_gl11.PolygonOffset(1.5f, 2.0f);
  for (size_t i = 0; i < p.cells.size(); i++)
    if (placed[i].instance >= 0) draw_instance(placed[i].instance, p.cells[i].mesh);
  gfx_gl11.Disable(GL_POLYGON_OFFSET_FILL);

  // The page's own float target.
  static GLuint fbo = 0, colour = 0, depth = 0;
  static int32_t fbo_w = 0, fbo_h = 0;
  if (fbo_w != w || fbo_h != h) {
    colour = gfx_texture(GL_RGBA16F, w, h, GL_RGBA, GL_NEAREST);
    depth = gfx_texture(GL_DEPTH_COMPONENT24, w, h, GL_DEPTH_COMPONENT, GL_NEAREST);
    if (!fbo) gfx_gl.GenFramebuffers(1, &fbo);
    gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gfx_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    gfx_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    fbo_w = w, fbo_h = h;
  }
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  EXPECT_EQ(gfx_gl.CheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
  gfx_gl11.Viewport(0, 0, w, h);
  gfx_gl11.ClearColor(0.02f, 0.022f, 0.028f, 0.0f);
  gfx_gl11.ClearDepth(1.0);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int32_t which : {PROG_MAIN, PROG_UF, PROG_UFPK})
    if (program_of(which)) set_scene_uniforms(program_of(which), light_w);
  gfx_gl.ActiveTexture(GL_TEXTURE0);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, gfx_shadow_tex);

  Vec3 dir = vec3_normalize(p.view_dir);
  const float fovy = 0.52f;  // 30 degrees
  float dist = p.fit / std::sin(fovy * 0.5f);
  for (size_t i = 0; i < p.cells.size(); i++) {
    if (placed[i].instance < 0) continue;
    const Cell& c = p.cells[i];
    // The shadow pass's own program, seen from the cell's camera: what it keeps and cuts away
    // can then be laid over what the main pass draws, pixel for pixel.
    GLuint prog = shadow_program ? gfx_prog_depth : program_of(c.program);
    int32_t col = (int32_t)i % p.cols, row = (int32_t)i / p.cols;
    gfx_gl11.Viewport(col * p.cell, h - (row + 1) * p.cell, p.cell, p.cell);
    Vec3 target = placed[i].centre;
    Vec3 eye = vec3_add(target, vec3_scale(dir, dist));
    float vp[16];
    view_projection(eye, target, fovy, 1.0f, vp);
    gfx_gl.UseProgram(prog);
    set_mat4(prog, "V", vp);
    set_3f(prog, "I", eye.x, eye.y, eye.z);
    // A fog puff fades into the fog colour from 0.2 to 0.75 units around its middle.
    if (c.shape == 94.0f && c.material == 5) set_4f(prog, "Se", target.x, target.z, 0.2f, 0.75f);
    draw_instance(placed[i].instance, c.mesh);
    if (c.shape == 94.0f) set_4f(prog, "Se", -100.0f, -100.0f, 1000.0f, 2000.0f);
  }
  gfx_gl11.Finish();

  PicturePage page;
  page.w = w, page.h = h;
  std::vector<float> hdr((size_t)w * h * 4);
  page.depth.resize((size_t)w * h);
  page.rgb.resize((size_t)w * h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, hdr.data());
  gfx_gl11.ReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, page.depth.data());
  g_nonfinite.assign((size_t)w * h, 0);
  for (size_t i = 0; i < (size_t)w * h; i++) {
    for (int32_t k = 0; k < 3; k++) {
      if (!std::isfinite(hdr[i * 4 + k])) g_nonfinite[i] = 1;
      page.rgb[i * 3 + k] = picture_tone(hdr[i * 4 + k]);
    }
  }
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  return page;
}

// ---- the checks -------------------------------------------------------------------------------

// A cell shows something when it covers at least 2 % of its square.
const float kMinCoverage = 0.02f;
// Two cells are told apart when at least 3 % of their object pixels differ clearly (cell
// against cell: more than 24 of 255 in a channel, or covered in one only), or when at least
// 5 % of their colour mix or of their mix of fine detail lies elsewhere. Pages whose looks are
// tied to the map leave the pixel part out (the same ground elsewhere shows other pixels).
// The same drawing at another place scores 0 to 0.003 (the controls on each page hold the
// measure to that); a shape or material that falls back to the plain look scores the same
// against the plain cell; the closest pairs that differ by design (lathe profiles 76 and 77,
// 62 and 63) score about 0.08 in pixels.
const float kPixelsApart = 0.03f;
const float kMixApart = 0.05f;

// How far past the thresholds a pair lies: 1 on the line, below 1 alike.
float margin(const Page& p, const CellDistance& d) {
  float m = std::fmax(d.colour / kMixApart, d.detail / kMixApart);
  return p.world_anchored ? m : std::fmax(m, d.pixels / kPixelsApart);
}

bool apart(const Page& p, const CellDistance& d) { return margin(p, d) >= 1.0f; }

std::string describe(const CellDistance& d) {
  char s[96];
  std::snprintf(s, sizeof s, "pixels %.3f colour %.3f detail %.3f", d.pixels, d.colour, d.detail);
  return s;
}

struct Verdict {
  std::vector<std::string> empty, alike, controls, broken;
};

// A cell whose colour is broken: some pixel not a finite number, or everything it covers
// black (a recipe that multiplies its light away). "" when it is sound.
std::string broken_cell(const PicturePage& page, const CellStats& c) {
  int32_t covered = 0, lit = 0;
  for (int32_t y = c.y; y < c.y + c.h; y++) {
    for (int32_t x = c.x; x < c.x + c.w; x++) {
      size_t i = (size_t)y * page.w + x;
      if (g_nonfinite.size() == page.depth.size() && g_nonfinite[i]) return "a colour that is not a finite number";
      if (page.depth[i] >= 1.0f) continue;
      covered++;
      if (page.rgb[i * 3] | page.rgb[i * 3 + 1] | page.rgb[i * 3 + 2]) lit++;
    }
  }
  return covered > 0 && lit == 0 ? "nothing but black" : "";
}

Verdict check_page(const Page& p, const PicturePage& page) {
  Verdict v;
  std::vector<CellStats> stats(p.cells.size());
  for (size_t i = 0; i < p.cells.size(); i++) {
    int32_t col = (int32_t)i % p.cols, row = (int32_t)i / p.cols;
    stats[i] = cell_stats(page, col * p.cell, page.h - (row + 1) * p.cell, p.cell, p.cell);
    const Cell& c = p.cells[i];
    if (!c.label.empty() && stats[i].coverage < kMinCoverage) v.empty.push_back(c.label);
    std::string why = c.label.empty() ? "" : broken_cell(page, stats[i]);
    if (!why.empty()) v.broken.push_back(c.label + ": " + why);
  }
  // The pairs that passed by the smallest margin are printed too, to show how close it was.
  std::vector<std::pair<float, std::string>> passed;
  auto compare = [&](int32_t a, int32_t b, const char* how) {
    CellDistance d = cell_distance(page, stats[a], stats[b]);
    std::string line = p.cells[a].label + " " + how + " " + p.cells[b].label + " (" + describe(d) + ")";
    if (apart(p, d))
      passed.push_back({margin(p, d), line});
    else
      v.alike.push_back(line);
  };
  // Grid neighbours: right and below, within a family, not within a look-alike group.
  for (int32_t i = 0; i < (int32_t)p.cells.size(); i++) {
    const Cell& a = p.cells[i];
    if (a.label.empty() || !a.compared) continue;
    int32_t col = i % p.cols;
    for (int32_t j : {col + 1 < p.cols ? i + 1 : -1, i + p.cols < (int32_t)p.cells.size() ? i + p.cols : -1}) {
      if (j < 0) continue;
      const Cell& b = p.cells[j];
      if (b.label.empty() || !b.compared || a.family != b.family || (a.group != 0 && a.group == b.group)) continue;
      compare(i, j, "|");
    }
  }
  for (const auto& r : p.references) compare(r.first, r.second, "vs");
  std::sort(passed.begin(), passed.end());
  for (size_t i = 0; i < passed.size() && i < 5; i++)
    std::printf("%s: close but apart: %s\n", p.file, passed[i].second.c_str());
  for (const auto& c : p.controls) {
    CellDistance d = cell_distance(page, stats[c.first], stats[c.second]);
    std::printf("%s: control %s = %s %s\n", p.file, p.cells[c.first].label.c_str(), p.cells[c.second].label.c_str(),
                describe(d).c_str());
    if (apart(p, d)) v.controls.push_back(p.cells[c.first].label + " = " + p.cells[c.second].label);
  }
  return v;
}

std::string joined(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += "\n  " + i;
  return s;
}

void save_page(const Page& p, PicturePage page) {
  for (size_t i = 0; i < p.cells.size(); i++) {
    int32_t col = (int32_t)i % p.cols, row = (int32_t)i / p.cols;
    if (!p.cells[i].label.empty()) picture_label(page, col * p.cell + 2, row * p.cell + 2, p.cells[i].label);
  }
  std::filesystem::create_directories(std::string(DV_TEST_BUILD_DIR) + "/pictures");
  EXPECT_TRUE(test_save_png(std::string("pictures/") + p.file, page.w, page.h, 3, page.rgb.data(), true)) << p.file;
}

// Opens the window, builds the programs, draws, saves and checks the page.
void run_page(const Page& p) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "shader gallery"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;
  for (const Cell& c : p.cells) {
    if (c.program == PROG_UF) {
      ASSERT_NE(gfx_prog_uf, 0u) << "the UF variant did not build";
    }
    if (c.program == PROG_UFPK) {
      gfx_get_ufpk_program();
      ASSERT_NE(gfx_prog_ufpk, 0u) << "the UF+PK variant did not build: " << gfx_log_buffer;
    }
  }
  PicturePage page = render_page(p);
  Verdict v = check_page(p, page);
  save_page(p, page);
  EXPECT_TRUE(v.controls.empty()) << "the same drawing twice was told apart:" << joined(v.controls);
  EXPECT_TRUE(v.empty.empty()) << p.file << ": cells with nothing drawn:" << joined(v.empty);
  EXPECT_TRUE(v.broken.empty()) << p.file << ": cells whose colour is broken:" << joined(v.broken);
  EXPECT_TRUE(v.alike.empty()) << p.file << ": cells that do not differ clearly:" << joined(v.alike);
}

}  // namespace

TEST(ShaderGallery, EveryShapeCodeDrawsItsOwnGeometry) { run_page(shapes_page()); }

TEST(ShaderGallery, EveryMaterialPaintsItsOwnLook) { run_page(materials_page()); }

TEST(ShaderGallery, EveryGroundKindOfTheBattleMapHasItsOwnLook) { run_page(ground_page()); }

TEST(ShaderGallery, TheVariantProgramsPaintTheFinerUnitSurfacesAndTheAirTerrain) { run_page(variants_page()); }

// The shadow pass cuts away exactly what the main pass cuts away, so that a hole casts no
// shadow and nothing casts a shadow of a hole: each cell drawn once by the main program and
// once by the shadow program from the same camera, the two coverages compared pixel for pixel.
// Lights cast no shadow at all, and a leaf card casts its shadow only where its leaves cover.
TEST(ShaderGallery, ShadowPassCutsOutWhatTheMainPassCutsOut) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "shadow cut-outs"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;
  Page p = page_of("gallery-shadow-cutouts.png", 4, 2, 0.6f, 0.5f, 0.4f);
  p.half = vec3_make(0.5f, 0.6f, 0.5f);
  p.radius = 0.1f;
  enum Expect { SAME, NO_SHADOW, LEAVES };
  struct Case {
    Cell cell;
    Expect expect;
  };
  std::vector<Case> cases = {
      {shape_cell("0 BOX", 0.0f), SAME},           {shape_cell("85 GHOST", 85.0f), SAME},
      {shape_cell("90 HOOD", 90.0f), SAME},        {shape_cell("91 HAIR", 91.0f, 16.0f), SAME},
      {material_cell("M5 LIGHT", 5), NO_SHADOW},   {shape_cell("97 FACE", 97.0f), SAME},
  };
  Cell beard = shape_cell("97 BEARD", 97.0f);
  beard.material = 26;
  cases.push_back({beard, SAME});
  Cell leaf = shape_cell("95 LEAF", 95.0f);
  leaf.material = 23;
  leaf.hy = 0.02f;
  cases.push_back({leaf, LEAVES});
  for (const Case& c : cases) p.cells.push_back(c.cell);

  PicturePage main_page = render_page(p);
  PicturePage shadow_page = render_page(p, true);
  save_page(p, main_page);
  for (size_t i = 0; i < cases.size(); i++) {
    int32_t col = (int32_t)i % p.cols, row = (int32_t)i / p.cols;
    int32_t x0 = col * p.cell, y0 = main_page.h - (row + 1) * p.cell;
    int32_t in_main = 0, in_shadow = 0, only_main = 0, only_shadow = 0;
    for (int32_t y = y0; y < y0 + p.cell; y++) {
      for (int32_t x = x0; x < x0 + p.cell; x++) {
        size_t k = (size_t)y * main_page.w + x;
        bool m = main_page.depth[k] < 1.0f, sh = shadow_page.depth[k] < 1.0f;
        in_main += m, in_shadow += sh, only_main += m && !sh, only_shadow += sh && !m;
      }
    }
    const std::string& label = cases[i].cell.label;
    ASSERT_GT(in_main, 100) << label << ": the main pass drew nothing";
    EXPECT_EQ(only_shadow, 0) << label << ": the shadow pass keeps pixels the main pass cuts away";
    if (cases[i].expect == SAME) { EXPECT_EQ(only_main, 0) << label << ": the shadow pass cuts away what the main pass keeps"; }
    if (cases[i].expect == NO_SHADOW) { EXPECT_EQ(in_shadow, 0) << label << ": a light casts a shadow"; }
    if (cases[i].expect == LEAVES) {
      EXPECT_GT(in_shadow, in_main / 10) << label << ": the leaves cast no shadow";
      EXPECT_LT(in_shadow, in_main * 9 / 10) << label << ": the gaps between the leaves cast a shadow";
    }
  }
}
