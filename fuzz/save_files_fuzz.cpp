// Fuzz target for the save-file readers: the input is taken both as a squad file (read from
// disk; then loaded the way Continue loads it: its first block checked field by field and,
// when accepted, applied, after which the block the game builds must be accepted again) and as
// a world file image (its framing checked before any part of it is used).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/log.h"
#include "app/save_files.h"
#include "fuzz_exe_dir.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"

static std::string s_sav;

// Every part the image hands out must lie inside it: touching the first and last byte of each
// is enough for the address checker to catch a part that runs past the image.
static void check_world_image(const uint8_t* data, size_t size) {
  SaveWorldImage img;
  if (!save_world_image_parse(data, size, &img)) return;
  if (size != SAVE_WORLD_RECORDS_AT + (size_t)img.explored_count * SAVE_EXPLORE_RECORD_BYTES) abort();
  volatile uint8_t sink = 0;
  sink = sink + img.world_block[0] + img.world_block[WORLD_BLOCK_BYTES - 1];
  sink = sink + img.cells[0] + img.cells[262143];
  if (img.explored_count)
    sink = sink + img.explored[0] + img.explored[(size_t)img.explored_count * SAVE_EXPLORE_RECORD_BYTES - 1];
}

// The framed world image is built at the end of one allocation made once: an image of length
// len starts len bytes before its end, so a read past the image is still a read past the
// allocation, and no quarter megabyte is allocated and cleared per run. The bytes a run lays
// in are cleared again after it, so the rest of the buffer stays zero.
constexpr size_t FRAMED_MAX = SAVE_WORLD_EXPLORE_AT + 8 + 4 * SAVE_EXPLORE_RECORD_BYTES + 1;
static uint8_t* s_framed;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sav = fuzz_exe_dir_setup(".sav");
  log_state = -1;  // a refused save is logged: no log file for a million runs
  s_framed = (uint8_t*)calloc(FRAMED_MAX, 1);
  if (!s_framed) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The squad file: its first block when it holds at least one, else refused with the block
  // untouched; a block that is read is then checked and, when accepted, applied.
  size_t file_size = size > 4096 ? 4096 : size;
  if (!plat_write_file_atomic(s_sav.c_str(), data, file_size)) abort();
  uint8_t block[SQUAD_BLOCK_BYTES];
  std::memset(block, 0xC3, sizeof block);
  bool ok = save_squad_file_read(block);
  if (ok != (file_size >= SQUAD_BLOCK_BYTES)) abort();
  if (ok && std::memcmp(block, data, SQUAD_BLOCK_BYTES) != 0) abort();
  if (!ok) {
    for (uint8_t b : block)
      if (b != 0xC3) abort();
  }
  // Loaded as Continue loads it. Most inputs would stop at the magic word, so the last byte
  // of a file long enough may lay it over; then the checks past it are reached.
  if (file_size >= SQUAD_BLOCK_BYTES && (data[file_size - 1] & 1)) {
    uint8_t* file = (uint8_t*)malloc(file_size);
    if (!file) abort();
    std::memcpy(file, data, file_size);
    const uint8_t magic[4] = {0x08, 0x06, 0x47, 0x53};
    std::memcpy(file, magic, 4);
    bool written = plat_write_file_atomic(s_sav.c_str(), file, file_size);
    free(file);
    if (!written) abort();
  }
  if (squad_load_save(1)) {
    if (wmode != 0 || squad_count < SQUAD_SIZE_MIN || squad_count > SQUAD_ROSTER_MAX) abort();
    if (base_campaign_level < 1 || profile_money < 0 || profile_parts < 0) abort();
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++)
      if (squad_roster[i].level < 0 || squad_roster[i].level > SQUAD_LEVEL_CAP) abort();
    // What the game writes back from it is a save it accepts.
    squad_block_build();
    if (!squad_block_validate()) abort();
  }

  // The world image as given (libFuzzer's own copy is exactly size bytes long).
  check_world_image(data, size);
  // A raw input is almost always too short, so the input also frames a full-size image: its
  // first four bytes choose the length around the fixed part and whether the head carries the
  // world block's magic word, and the rest is laid over the head of the "FGK1" block.
  if (size >= 4) {
    uint32_t pick = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24;
    size_t len = SAVE_WORLD_EXPLORE_AT + (pick & 0xFFFFu) % (FRAMED_MAX - SAVE_WORLD_EXPLORE_AT + 1);
    uint8_t* image = s_framed + (FRAMED_MAX - len);
    if (pick & 0x80000000u) {
      const uint8_t magic[4] = {0x70, 0x06, 0x33, 0x57};
      std::memcpy(image, magic, 4);
    }
    size_t n = size - 4, tail = len - SAVE_WORLD_EXPLORE_AT;
    size_t laid = n < tail ? n : tail;
    std::memcpy(image + SAVE_WORLD_EXPLORE_AT, data + 4, laid);
    check_world_image(image, len);
    std::memset(image, 0, 4);
    std::memset(image + SAVE_WORLD_EXPLORE_AT, 0, laid);
  }
  return 0;
}
