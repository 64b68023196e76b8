// What the battle screens' picture tests share: the built data file installed with its rules,
// the interface drawn through OpenGL with the real font, and four fresh recruits selected for
// the battle the test then begins.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "data/datafile.h"
#include "squad/squad.h"
#include "support/headless_battle.h"
#include "ui/backend.h"
#include "ui/ui.h"

inline std::string battle_picture_read_file(const char* path) {
  std::string out;
  if (FILE* f = fopen(path, "rb")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
  }
  return out;
}

// Installs build/dv.dat and its rules, the GL interface with the atlas, and four recruits
// (kinds 0..3) selected; "" when all is well, else what failed.
inline std::string battle_picture_prepare() {
  std::string file = battle_picture_read_file(DV_TEST_BUILD_DIR "/dv.dat");
  if (file.size() != (size_t)DATA_FILE_SIZE) return "dv.dat missing or of the wrong size";
  memcpy(data_buffer, file.data(), file.size());
  data_install();
  if (!headless_load_rules()) return "rules";
  ui_backend = &ui_backend_gl;
  gfx_font_atlas();
  ui_theme = 1;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    squad_selected[i] = 1;
    unit_init_recruit(&squad_roster[i], i);
  }
  return "";
}
