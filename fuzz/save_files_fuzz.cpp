// Fuzz target for the save-file readers: the input is taken both as a squad file (read from
// disk, its first block checked field by field and applied when accepted) and as a world file image (its framing checked before
// any part of it is used).
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/save_files.h"
#include "fuzz_exe_dir.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"

static std::string s_sav;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sav = fuzz_exe_dir_setup(".sav");
  return 0;
}

static void check_world_image(const uint8_t* data, size_t size) {
  uint8_t* copy = (uint8_t*)malloc(size ? size : 1);
  if (!copy) return;
  if (size) std::memcpy(copy, data, size);
  SaveWorldImage img;
  if (save_world_image_parse(copy, size, &img)) {
    if (size != SAVE_WORLD_RECORDS_AT + (size_t)img.explored_count * SAVE_EXPLORE_RECORD_BYTES) abort();
    // Touch every part the image hands out.
    uint32_t sum = 0;
    for (size_t i = 0; i < WORLD_BLOCK_BYTES; i++) sum += img.world_block[i];
    for (size_t i = 0; i < 262144; i++) sum += img.cells[i];
    for (size_t i = 0; i < (size_t)img.explored_count * SAVE_EXPLORE_RECORD_BYTES; i++) sum += img.explored[i];
    if (sum == 0xFFFFFFFFu) abort();
  }
  free(copy);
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

  // The world image. A raw input is almost always too short, so the input also frames a
  // full-size image: its first four bytes choose the length around the fixed part and whether
  // the head carries the world block's magic word, and the rest is laid over the head of the
  // "FGK1" block. The image is a buffer of exactly that length, so that any read past it is
  // caught.
  check_world_image(data, size);
  if (size >= 4) {
    uint32_t pick = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24;
    size_t len = SAVE_WORLD_EXPLORE_AT + (pick & 0xFFFFu) % (8 + 4 * SAVE_EXPLORE_RECORD_BYTES + 2);
    uint8_t* image = (uint8_t*)calloc(len, 1);
    if (!image) return 0;
    if (pick & 0x80000000u) {
      const uint8_t magic[4] = {0x70, 0x06, 0x33, 0x57};
      std::memcpy(image, magic, 4);
    }
    size_t n = size - 4, tail = len - SAVE_WORLD_EXPLORE_AT;
    std::memcpy(image + SAVE_WORLD_EXPLORE_AT, data + 4, n < tail ? n : tail);
    check_world_image(image, len);
    free(image);
  }
  return 0;
}
