// What the film tests share: the built data file installed in a language, and a film played
// frame by frame at 60 frames a second.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/settings.h"
#include "app/update.h"
#include "data/datafile.h"
#include "support/temp_dir.h"
#include "world/film/film.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "net/net.h"

// Installs build/dv.dat with its texts in the language (0 Russian, 1 English).
inline ::testing::AssertionResult film_test_install_data(int32_t language) {
  std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
  if (file.size() != (size_t)DATA_FILE_SIZE) return ::testing::AssertionFailure() << "dv.dat missing";
  std::memcpy(data_buffer, file.data(), file.size());
  cfg_language = language;
  data_install();
  return ::testing::AssertionSuccess();
}

// Runs the running film for the given seconds (or to its end); the game time follows.
inline void film_test_play(float seconds) {
  for (int32_t f = 0; f < (int32_t)(seconds * 60.0f + 0.5f) && film_running; f++) {
    film_update(1.0f / 60.0f);
    game_time += 1.0f / 60.0f;
  }
}

// Plays from the start of the first film that has the scene kind up to its first shot of it.
inline bool film_test_seek_kind(int32_t kind) {
  for (int32_t n = 0; n < FILM_COUNT; n++) {
    film_start(n, -1);
    while (film_running) {
      if (film_shots[film_shot].scene == kind) return true;
      film_update(1.0f / 60.0f);
      game_time += 1.0f / 60.0f;
    }
  }
  return false;
}

// Online with a server window of building cells all around the airship, so that no cell is free
// (on), or offline with no window again (off).
inline void film_test_fill_cells(bool on) {
  online_mode = on ? 1 : 0;
  server_grid_a.x = ship_cell_x - SERVER_GRID_SIDE / 2;
  server_grid_a.y = ship_cell_y - SERVER_GRID_SIDE / 2;
  std::memset(server_grid_a.kinds, on ? 1 : 0, sizeof server_grid_a.kinds);
  server_grid_a.received = on ? 1 : 0;
}
