// Loading the GL entry points through a stand-in loader: the order of the 39 names, the stop
// at the first missing one, and the context version that must also say 3.3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/gfx.h"

namespace {

// Holds every name the loader was given, in call order, the refused one included, so its size
// tells how far a load got.
std::vector<std::string> asked;
std::string missing;
const char* const k_version_33 = "3.3 (Compatibility Profile) Mesa 22.3.6";
const char* version_text = k_version_33;

void dummy() {}
// Reads version_text when called, not when looked up, so a test can change the version any time
// before gfx_load_gl runs.
const GLubyte* fake_get_string(GLenum name) {
  return name == GL_VERSION ? (const GLubyte*)version_text : (const GLubyte*)"";
}

void* fake_loader(const char* name) {
  // Recorded before the check for the missing name, so a refused look-up still counts.
  asked.push_back(name);
  if (missing == name) return nullptr;
  if (std::string(name) == "glGetString") return (void*)&fake_get_string;
  // One address serves all the other names: the tests only need it to be non-null, and its
  // signature matches few of them.
  return (void*)&dummy;
}

// Resets the shared state and installs the fake loader for one load. Build it first and set
// missing or version_text afterwards, since the constructor overwrites both.
struct LoaderScope {
  LoaderScope() {
    asked.clear();
    missing.clear();
    version_text = k_version_33;
    gfx_test_set_proc_loader(fake_loader);
  }
  ~LoaderScope() { gfx_test_set_proc_loader(nullptr); }
};

}  // namespace

TEST(GlLoad, AllNamesInTableOrderThenTheVersion) {
  LoaderScope scope;
  static const char* const order[GFX_GL_COUNT] = {
      "glCreateShader",        "glShaderSource",           "glCompileShader",
      "glCreateProgram",       "glAttachShader",           "glLinkProgram",
      "glUseProgram",          "glGetShaderInfoLog",       "glGetShaderiv",
      "glGetProgramiv",        "glGetProgramInfoLog",      "glGetUniformLocation",
      "glUniform1i",           "glUniform1f",              "glUniform3f",
      "glUniform4f",           "glUniform4fv",             "glUniformMatrix4fv",
      "glGenBuffers",          "glBindBuffer",             "glBufferData",
      "glEnableVertexAttribArray", "glDisableVertexAttribArray", "glVertexAttribPointer",
      "glVertexAttribDivisor", "glDrawElementsInstanced",  "glActiveTexture",
      "glGenerateMipmap",      "glGenFramebuffers",        "glBindFramebuffer",
      "glFramebufferTexture2D", "glGenRenderbuffers",      "glBindRenderbuffer",
      "glRenderbufferStorageMultisample", "glFramebufferRenderbuffer", "glBlitFramebuffer",
      "glCheckFramebufferStatus", "glBlendFuncSeparate",   "glBlendEquationSeparate",
  };
  EXPECT_EQ(gfx_load_gl(), 1);
  // Strictly greater, because the old functions are looked up as well. It is an ASSERT so that a
  // short list ends the test before the loop below indexes past its end.
  ASSERT_GT(asked.size(), (size_t)GFX_GL_COUNT);
  for (int32_t i = 0; i < GFX_GL_COUNT; i++) EXPECT_EQ(asked[i], order[i]) << i;
  // The old functions come through the same look-up (the game links no GL library).
  bool clear = false, tex = false;
  // Only the presence of the old names is checked, not their place in the order.
  for (const std::string& n : asked) {
    clear = clear || n == "glClear";
    tex = tex || n == "glTexImage2D";
  }
  EXPECT_TRUE(clear);
  EXPECT_TRUE(tex);
  EXPECT_NE(gfx_gl.BlendEquationSeparate, nullptr);
  EXPECT_NE(gfx_gl11.Clear, nullptr);
}

TEST(GlLoad, TheFirstMissingNameStopsTheLoad) {
  struct Case {
    const char* missing;
    // The missing name is counted too: glUniform4fv has index 16 in the table, so 17 names are
    // asked for.
    size_t asked;  // names looked up before stopping
  } cases[] = {
      {"glCreateShader", 1},
      {"glUniform4fv", 17},
      {"glBlendEquationSeparate", 39},  // only the last name missing still fails
  };
  for (const Case& c : cases) {
    // A fresh scope for each case empties asked; otherwise the counts would add up across cases.
    LoaderScope scope;
    missing = c.missing;
    EXPECT_EQ(gfx_load_gl(), 0) << c.missing;
    EXPECT_EQ(asked.size(), c.asked) << c.missing;
  }
  LoaderScope scope;
  // This name is outside the table of 39, so the load must fail for the old functions too. No
  // count is checked here.
  missing = "glColor4f";  // an old one
  EXPECT_EQ(gfx_load_gl(), 0);
}

TEST(GlLoad, EveryNameAnsweredIsNotEnoughBelowVersion33) {
  struct Case {
    const char* version;
    int32_t want;
  } cases[] = {
      {"3.0 Mesa 22.3.6", 0},
      {"3.2 (Core Profile)", 0},
      {"3.3 (Compatibility Profile) Mesa 22.3.6", 1},
      {"4.6 (Compatibility Profile) Mesa 22.3.6", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    LoaderScope scope;
    // With nothing missing, the version text alone decides the result: 3.2 is refused, 3.3 and 4.6
    // are accepted.
    version_text = c.version;
    EXPECT_EQ(gfx_load_gl(), c.want) << c.version;
  }
}
