// The OpenGL entry points the renderer calls, fetched by name at start (the game links no GL
// library), with the few types and constants it uses. gfx_gl holds the 2.0-3.3 functions in
// the order they are looked up; gfx_gl11 the older ones (textures, state, clears, the
// fixed-function 2D pass).
#pragma once
#include <cstddef>
#include <cstdint>

// Everything here grows from two X-macro lists: this header expands them into structs of typed
// function pointers, and render/gfx_gl.cpp expands them again into name tables and assignments, so
// field, GL name and array slot agree by position. gfx_load_gl looks up every name first, fills
// both tables, then calls the new gfx_gl11.GetString to check the version. Until that has happened
// the pointers are null and no GL call may go through them. The types and constants are spelled
// out by hand, so their widths and values must match the GL standard exactly.
typedef unsigned int GLenum;
typedef unsigned int GLuint;
// Signed because glGetUniformLocation answers -1 for a name that is not an active uniform, and the
// glUniform calls silently ignore that location.
typedef int GLint;
// Signed, so the info log readers in render/gfx_shaders.cpp can test a returned length for being
// below zero as well as too large.
typedef int GLsizei;
typedef float GLfloat;
typedef double GLdouble;
typedef unsigned char GLboolean;
// glGetString returns this unsigned type, which is why gfx_load_gl casts the version to const
// char* before parsing it.
typedef unsigned char GLubyte;
typedef unsigned int GLbitfield;
typedef char GLchar;
// As wide as a pointer. gfx_init casts the element count to this type before multiplying, so the
// byte size is worked out in the wide type and not in 32 bits.
typedef ptrdiff_t GLsizeiptr;
typedef ptrdiff_t GLintptr;

// The 39 entry points of OpenGL 2.0 to 3.3, in lookup order: X(type name, GL name, return
// type, parameters).
#define GFX_GL_ENTRIES(X)                                                                                  \
  X(CreateShader, "glCreateShader", GLuint, (GLenum))                                                     \
  X(ShaderSource, "glShaderSource", void, (GLuint, GLsizei, const GLchar* const*, const GLint*))          \
  X(CompileShader, "glCompileShader", void, (GLuint))                                                     \
  X(CreateProgram, "glCreateProgram", GLuint, (void))                                                     \
  X(AttachShader, "glAttachShader", void, (GLuint, GLuint))                                               \
  X(LinkProgram, "glLinkProgram", void, (GLuint))                                                         \
  X(UseProgram, "glUseProgram", void, (GLuint))                                                           \
  X(GetShaderInfoLog, "glGetShaderInfoLog", void, (GLuint, GLsizei, GLsizei*, GLchar*))                   \
  X(GetShaderiv, "glGetShaderiv", void, (GLuint, GLenum, GLint*))                                         \
  X(GetProgramiv, "glGetProgramiv", void, (GLuint, GLenum, GLint*))                                       \
  X(GetProgramInfoLog, "glGetProgramInfoLog", void, (GLuint, GLsizei, GLsizei*, GLchar*))                 \
  X(GetUniformLocation, "glGetUniformLocation", GLint, (GLuint, const GLchar*))                           \
  X(Uniform1i, "glUniform1i", void, (GLint, GLint))                                                       \
  X(Uniform1f, "glUniform1f", void, (GLint, GLfloat))                                                     \
  X(Uniform3f, "glUniform3f", void, (GLint, GLfloat, GLfloat, GLfloat))                                   \
  X(Uniform4f, "glUniform4f", void, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                          \
  X(Uniform4fv, "glUniform4fv", void, (GLint, GLsizei, const GLfloat*))                                   \
  X(UniformMatrix4fv, "glUniformMatrix4fv", void, (GLint, GLsizei, GLboolean, const GLfloat*))            \
  X(GenBuffers, "glGenBuffers", void, (GLsizei, GLuint*))                                                 \
  X(BindBuffer, "glBindBuffer", void, (GLenum, GLuint))                                                   \
  X(BufferData, "glBufferData", void, (GLenum, GLsizeiptr, const void*, GLenum))                          \
  X(EnableVertexAttribArray, "glEnableVertexAttribArray", void, (GLuint))                                 \
  X(DisableVertexAttribArray, "glDisableVertexAttribArray", void, (GLuint))                               \
  X(VertexAttribPointer, "glVertexAttribPointer", void, (GLuint, GLint, GLenum, GLboolean, GLsizei,       \
                                                         const void*))                                    \
  X(VertexAttribDivisor, "glVertexAttribDivisor", void, (GLuint, GLuint))                                 \
  X(DrawElementsInstanced, "glDrawElementsInstanced", void, (GLenum, GLsizei, GLenum, const void*,        \
                                                             GLsizei))                                    \
  X(ActiveTexture, "glActiveTexture", void, (GLenum))                                                     \
  X(GenerateMipmap, "glGenerateMipmap", void, (GLenum))                                                   \
  X(GenFramebuffers, "glGenFramebuffers", void, (GLsizei, GLuint*))                                       \
  X(BindFramebuffer, "glBindFramebuffer", void, (GLenum, GLuint))                                         \
  X(FramebufferTexture2D, "glFramebufferTexture2D", void, (GLenum, GLenum, GLenum, GLuint, GLint))        \
  X(GenRenderbuffers, "glGenRenderbuffers", void, (GLsizei, GLuint*))                                     \
  X(BindRenderbuffer, "glBindRenderbuffer", void, (GLenum, GLuint))                                       \
  X(RenderbufferStorageMultisample, "glRenderbufferStorageMultisample", void,                             \
    (GLenum, GLsizei, GLenum, GLsizei, GLsizei))                                                          \
  X(FramebufferRenderbuffer, "glFramebufferRenderbuffer", void, (GLenum, GLenum, GLenum, GLuint))         \
  X(BlitFramebuffer, "glBlitFramebuffer", void,                                                           \
    (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))                         \
  X(CheckFramebufferStatus, "glCheckFramebufferStatus", GLenum, (GLenum))                                 \
  X(BlendFuncSeparate, "glBlendFuncSeparate", void, (GLenum, GLenum, GLenum, GLenum))                     \
  X(BlendEquationSeparate, "glBlendEquationSeparate", void, (GLenum, GLenum))

// The OpenGL 1.1 functions the renderer and the 2D pass call.
#define GFX_GL11_ENTRIES(X)                                                                                \
  X(GetString, "glGetString", const GLubyte*, (GLenum))                                                   \
  X(GetIntegerv, "glGetIntegerv", void, (GLenum, GLint*))                                                 \
  X(GetError, "glGetError", GLenum, (void))                                                               \
  X(Enable, "glEnable", void, (GLenum))                                                                   \
  X(Disable, "glDisable", void, (GLenum))                                                                 \
  X(Viewport, "glViewport", void, (GLint, GLint, GLsizei, GLsizei))                                       \
  X(ClearColor, "glClearColor", void, (GLfloat, GLfloat, GLfloat, GLfloat))                               \
  X(ClearDepth, "glClearDepth", void, (GLdouble))                                                         \
  X(Clear, "glClear", void, (GLbitfield))                                                                 \
  X(DepthFunc, "glDepthFunc", void, (GLenum))                                                             \
  X(DepthMask, "glDepthMask", void, (GLboolean))                                                          \
  X(ColorMask, "glColorMask", void, (GLboolean, GLboolean, GLboolean, GLboolean))                         \
  X(BlendFunc, "glBlendFunc", void, (GLenum, GLenum))                                                     \
  X(CullFace, "glCullFace", void, (GLenum))                                                               \
  X(FrontFace, "glFrontFace", void, (GLenum))                                                             \
  X(PolygonOffset, "glPolygonOffset", void, (GLfloat, GLfloat))                                           \
  X(DrawBuffer, "glDrawBuffer", void, (GLenum))                                                           \
  X(ReadBuffer, "glReadBuffer", void, (GLenum))                                                           \
  X(ReadPixels, "glReadPixels", void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))            \
  X(DrawArrays, "glDrawArrays", void, (GLenum, GLint, GLsizei))                                           \
  X(DrawElements, "glDrawElements", void, (GLenum, GLsizei, GLenum, const void*))                         \
  X(Finish, "glFinish", void, (void))                                                                     \
  X(GenTextures, "glGenTextures", void, (GLsizei, GLuint*))                                               \
  X(BindTexture, "glBindTexture", void, (GLenum, GLuint))                                                 \
  X(TexImage2D, "glTexImage2D", void,                                                                     \
    (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                         \
  X(TexSubImage2D, "glTexSubImage2D", void,                                                               \
    (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))                         \
  X(TexParameteri, "glTexParameteri", void, (GLenum, GLenum, GLint))                                      \
  X(PixelStorei, "glPixelStorei", void, (GLenum, GLint))                                                  \
  X(MatrixMode, "glMatrixMode", void, (GLenum))                                                           \
  X(LoadIdentity, "glLoadIdentity", void, (void))                                                         \
  X(Ortho, "glOrtho", void, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                 \
  X(Begin, "glBegin", void, (GLenum))                                                                     \
  X(End, "glEnd", void, (void))                                                                           \
  X(Vertex2f, "glVertex2f", void, (GLfloat, GLfloat))                                                     \
  X(TexCoord2f, "glTexCoord2f", void, (GLfloat, GLfloat))                                                 \
  X(Color4f, "glColor4f", void, (GLfloat, GLfloat, GLfloat, GLfloat))                                   \
  X(LoadMatrixf, "glLoadMatrixf", void, (const GLfloat*))                                                 \
  X(Vertex3f, "glVertex3f", void, (GLfloat, GLfloat, GLfloat))                                            \
  X(TexEnvi, "glTexEnvi", void, (GLenum, GLenum, GLint))

// Turns one list entry into one member: the CreateShader entry becomes GLuint(*CreateShader)
// (GLenum);. The GL name is ignored here. The parameter list keeps its own parentheses, so its
// commas do not split the macro argument.
#define GFX_GL_FIELD(field, name, ret, params) ret(*field) params;
// The members follow the list order, and gfx_load_gl assigns them from an array filled in that
// same order. Add or move a function in the list only, never here, so that all expansions move
// together.
struct GfxGl {
  GFX_GL_ENTRIES(GFX_GL_FIELD)
};
// Needs no count kept by hand: gfx_load_gl takes the number from the size of the name array, so a
// new list entry is looked up and installed by itself. One missing name still fails the whole
// load.
struct GfxGl11 {
  GFX_GL11_ENTRIES(GFX_GL_FIELD)
};
#undef GFX_GL_FIELD

// Must equal the number of entries in GFX_GL_ENTRIES. If it is too small, the name array has too
// many initialisers and does not compile; if it is too large, the array ends in null names, which
// would go to the look-up.
enum { GFX_GL_COUNT = 39 };

extern GfxGl gfx_gl;
// Filled together with gfx_gl before the version is known. A context that reports 3.2 therefore
// makes gfx_load_gl return 0 with both tables already installed; only a missing name leaves them
// untouched.
extern GfxGl11 gfx_gl11;

// The names of gfx_gl in lookup order.
extern const char* const gfx_gl_names[GFX_GL_COUNT];

// Test seam: the function that answers a name (nullptr: plat_gl_proc again).
void gfx_test_set_proc_loader(void* (*loader)(const char* name));

// ---- constants ----
enum : GLenum {
  // shadow_target passes this to glDrawBuffer and glReadBuffer because its framebuffer has depth
  // but no colour; GL 3.3 can otherwise call such a framebuffer incomplete.
  GL_NONE = 0,
  GL_ZERO = 0,
  GL_ONE = 1,
  GL_TRIANGLES = 0x0004,
  // Quads, like glBegin, the matrix calls and the luminance formats, exist only in a compatibility
  // context; a core profile rejects them.
  GL_QUADS = 0x0007,
  GL_QUAD_STRIP = 0x0008,
  GL_NEVER = 0x0200,
  GL_LESS = 0x0201,
  // As the shadow compare function it passes when the reference depth is at most the stored one:
  // 0.40 against a stored 0.50 gives 1, 0.60 gives 0, and equal depths give 1.
  GL_LEQUAL = 0x0203,
  GL_GREATER = 0x0204,
  GL_SRC_ALPHA = 0x0302,
  GL_ONE_MINUS_SRC_ALPHA = 0x0303,
  GL_FRONT = 0x0404,
  GL_BACK = 0x0405,
  GL_CULL_FACE = 0x0B44,
  GL_DEPTH_TEST = 0x0B71,
  GL_BLEND = 0x0BE2,
  GL_UNPACK_ROW_LENGTH = 0x0CF2,
  // The default is 4. A one-byte-per-pixel row of width 5 would then be read as 8 bytes; with 1 it
  // is read as 5. The setting stays in the context until it is changed again.
  GL_UNPACK_ALIGNMENT = 0x0CF5,
  GL_PACK_ALIGNMENT = 0x0D05,
  GL_TEXTURE_2D = 0x0DE1,
  GL_UNSIGNED_BYTE = 0x1401,
  // Matches the uint16_t mesh indices, whose highest value is 65535; hence the limit of 65536
  // vertices in gfx_mesh_add_box.
  GL_UNSIGNED_SHORT = 0x1403,
  GL_FLOAT = 0x1406,
  GL_MODELVIEW = 0x1700,
  GL_PROJECTION = 0x1701,
  // The format that must go with GL_DEPTH_COMPONENT24 in glTexImage2D, even with null pixels: GL
  // rejects a depth storage format paired with a colour format.
  GL_DEPTH_COMPONENT = 0x1902,
  GL_ALPHA = 0x1906,
  GL_RGB = 0x1907,
  GL_RGBA = 0x1908,
  // A shader samples this as (L, L, L, 1); the two-channel form below gives (L, L, L, A).
  GL_LUMINANCE = 0x1909,
  GL_LUMINANCE_ALPHA = 0x190A,
  GL_VERSION = 0x1F02,
  // Needed where texels are codes: blending neighbours 2 and 4 would give 3, a code that neither
  // cell holds.
  GL_NEAREST = 0x2600,
  GL_LINEAR = 0x2601,
  // Valid only as a minifying filter. A texture that uses it without a full mipmap chain is
  // incomplete and does not sample properly, so the resolved colour needs glGenerateMipmap before
  // it is read.
  GL_LINEAR_MIPMAP_LINEAR = 0x2703,
  GL_MODULATE = 0x2100,
  GL_TEXTURE_ENV_MODE = 0x2200,
  GL_TEXTURE_ENV = 0x2300,
  GL_TEXTURE_MAG_FILTER = 0x2800,
  GL_TEXTURE_MIN_FILTER = 0x2801,
  GL_TEXTURE_WRAP_S = 0x2802,
  GL_TEXTURE_WRAP_T = 0x2803,
  GL_POLYGON_OFFSET_FILL = 0x8037,
  GL_CLAMP_TO_EDGE = 0x812F,
  GL_DEPTH_COMPONENT24 = 0x81A6,
  // Further units follow by adding to this value, but a sampler uniform takes the plain unit
  // number: 2 for GL_TEXTURE0 + 2.
  GL_TEXTURE0 = 0x84C0,
  GL_TEXTURE_MAX_ANISOTROPY = 0x84FE,
  GL_TEXTURE_BINDING_2D = 0x8069,
  GL_ACTIVE_TEXTURE = 0x84E0,
  GL_RGBA32F = 0x8814,
  // Eight bytes a pixel, and values above 1 are kept, which the HDR scene needs before the post
  // pass.
  GL_RGBA16F = 0x881A,
  GL_TEXTURE_COMPARE_MODE = 0x884C,
  GL_TEXTURE_COMPARE_FUNC = 0x884D,
  // Makes a lookup return the comparison result instead of the depth. Reading a depth texture
  // through a shadow sampler without this mode is undefined.
  GL_COMPARE_REF_TO_TEXTURE = 0x884E,
  GL_ARRAY_BUFFER = 0x8892,
  GL_ELEMENT_ARRAY_BUFFER = 0x8893,
  GL_STREAM_DRAW = 0x88E0,
  GL_STATIC_DRAW = 0x88E4,
  GL_FRAGMENT_SHADER = 0x8B30,
  GL_VERTEX_SHADER = 0x8B31,
  GL_COMPILE_STATUS = 0x8B81,
  GL_LINK_STATUS = 0x8B82,
  GL_READ_FRAMEBUFFER = 0x8CA8,
  GL_DRAW_FRAMEBUFFER = 0x8CA9,
  // build_targets compares the multisampled scene's status with this, and on any other value sets
  // gfx_error_text to "FBO".
  GL_FRAMEBUFFER_COMPLETE = 0x8CD5,
  GL_COLOR_ATTACHMENT0 = 0x8CE0,
  GL_DEPTH_ATTACHMENT = 0x8D00,
  // Binds the read and the draw target at once; the two separate targets above let a blit read one
  // framebuffer and write another.
  GL_FRAMEBUFFER = 0x8D40,
  GL_RENDERBUFFER = 0x8D41,
  GL_SAMPLE_ALPHA_TO_COVERAGE = 0x809E,
  GL_FUNC_ADD = 0x8006,
};
// Bits to be combined: 0x4000 | 0x0100 = 0x4100 selects colour and depth. glClear still obeys the
// colour and depth write masks, and a blit that includes depth must use GL_NEAREST.
enum : GLbitfield { GL_DEPTH_BUFFER_BIT = 0x00000100, GL_COLOR_BUFFER_BIT = 0x00004000 };
