// The local save files. The squad file is the squad block alone; the world file is the world
// block, the owned-cell table and the explored-map block. Each file image is built whole in
// memory and written with one atomic write: a crash or a full disk mid-save leaves the
// previous save as it was instead of a cut file.
#include "app/save_files.h"

#include <cstring>

#include "app/app_main.h"
#include "app/log.h"
#include "data/datafile.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"
#include "world/cells.h"

// Builds the save file images from the game's global state and checks them when they come back.
// save_game picks the branch by wmode: the squad block goes straight to disk, while save_world
// builds the world block and then either marks it for upload or has the file written. The squad
// reader leaves its result in save_squad_read_size, and a refusal noted in save_squad_refused is
// used up by save_squad_keep_refused. save_world_image_parse accepts the same layout that
// save_world_file_write produces.
static_assert((uint32_t)SAVE_WORLD_CELLS_AT == (uint32_t)WORLD_BLOCK_BYTES, "the cell table follows the world block");
static_assert((uint32_t)SAVE_WORLD_EXPLORE_AT == SAVE_WORLD_CELLS_AT + (uint32_t)WORLD_CELL_SLOTS * 16u,
              "FGK1 follows the cells");
// With 32768 slots this is 263800 + 1179648 = 1443448 bytes, so even a full map fits the static
// image.
static_assert((uint32_t)SAVE_WORLD_FILE_MAX ==
                  SAVE_WORLD_RECORDS_AT + SAVE_EXPLORE_RECORD_BYTES * (uint32_t)WORLD_EXPLORE_SLOTS,
              "room for every slot of the explored map");

static const uint8_t k_explore_magic[4] = {'F', 'G', 'K', '1'};

// The world file image (at most 1.4 MB) is built here; saves run on the main thread only.
static uint8_t s_world_image[SAVE_WORLD_FILE_MAX];

// Stores the low byte first whatever the machine's byte order, and p needs no alignment:
// 0x12345678 becomes 78 56 34 12.
static void save_put_u32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

static void save_put_u16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
static uint32_t save_get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// ---- the save folder ----------------------------------------------------------------------

int32_t save_folder_claim() {
  int32_t claim = plat_claim_save_folder();
  char dir[PLAT_PATH_MAX];
  // Returns before the clean-up below, since temporary files found now may belong to a save the
  // other copy is still writing.
  if (claim == PLAT_SAVE_IN_USE) {
    if (!plat_exe_dir(dir, sizeof dir)) dir[0] = 0;
    log_printf("SAVE folder %s is in use by another copy of the game: this copy will not save", dir);
    return claim;
  }
  if (claim == PLAT_SAVE_NO_LOCK) log_line("SAVE folder cannot be locked: another copy could overwrite the saves");
  int32_t removed = 0;
  if (plat_exe_dir(dir, sizeof dir)) removed += plat_remove_stale_temps(dir);
  if (data_dir_path(dir, sizeof dir, 1)) removed += plat_remove_stale_temps(dir);
  if (removed > 0) log_printf("SAVE %d unfinished temporary file(s) removed", removed);
  return claim;
}

// ---- squad file -------------------------------------------------------------------------

bool save_squad_file_write() {
  // The block is rebuilt from the current state first; the write below only copies what it holds.
  squad_block_build();
  char path[PLAT_PATH_MAX];
  if (!plat_user_file_path(path, sizeof path, ".sav") ||
      !plat_write_file_atomic(path, squad_block, SQUAD_BLOCK_BYTES)) {
    log_line("SAVE squad file not written");
    return false;
  }
  squad_save_exists = 1;
  return true;
}

void save_game() {
  if (wmode) {
    save_world();
    return;
  }
  save_squad_file_write();
}

int64_t save_squad_read_size = -1;
int32_t save_squad_refused = 0;

bool save_squad_file_read(uint8_t* block) {
  // Reset first, so that a path that cannot be formed does not leave the size of an earlier read
  // behind.
  save_squad_read_size = -1;
  char path[PLAT_PATH_MAX];
  if (!plat_user_file_path(path, sizeof path, ".sav")) return false;
  // A longer file is read to its first block only; a shorter one is refused.
  uint8_t buf[SQUAD_BLOCK_BYTES];
  save_squad_read_size = plat_read_file(path, buf, sizeof buf);
  if (save_squad_read_size != SQUAD_BLOCK_BYTES) return false;
  std::memcpy(block, buf, SQUAD_BLOCK_BYTES);
  return true;
}

bool save_squad_file_present() {
  char path[PLAT_PATH_MAX];
  return plat_user_file_path(path, sizeof path, ".sav") && plat_file_exists(path);
}

void save_squad_note_refused() { save_squad_refused = 1; }

void save_squad_keep_refused() {
  // While saving is not allowed the flag stays set, so a later call can still keep the file.
  if (!save_squad_refused || !plat_saves_allowed()) return;
  // Cleared before the attempt: each noted refusal gets one try, whether or not the rename
  // succeeds.
  save_squad_refused = 0;
  char path[PLAT_PATH_MAX], bad[PLAT_PATH_MAX];
  if (!plat_user_file_path(path, sizeof path, ".sav") || !plat_user_file_path(bad, sizeof bad, ".sav.bad")) return;
  if (!plat_file_exists(path)) return;
  if (plat_rename_file(path, bad)) log_printf("SAVE the refused squad file is kept as %s", bad);
  else log_printf("SAVE the refused squad file could not be kept as %s", bad);
}

// ---- the race's view option file ----------------------------------------------------------

int32_t save_race_view_read(int32_t* option) {
  char path[PLAT_PATH_MAX];
  uint8_t byte = 0;
  if (!plat_user_file_path(path, sizeof path, ".rcv") || plat_read_file(path, &byte, 1) != 1) return 0;
  *option = byte & 1;
  return 1;
}

bool save_race_view_write(int32_t option) {
  char path[PLAT_PATH_MAX];
  uint8_t byte = (uint8_t)(option & 1);
  if (!plat_user_file_path(path, sizeof path, ".rcv")) return false;
  return plat_write_file_atomic(path, &byte, 1);
}

// ---- world file -------------------------------------------------------------------------

bool world_save_path(char* buf, size_t cap, int32_t alt) {
  return plat_user_file_path(buf, cap, alt ? ".wlo" : ".wld");
}

// Counts first and checks the size before touching out, so a buffer that is too small stays
// unchanged. An empty map still takes 8 bytes and three records take 8 + 3 * 36 = 116, so 0 can
// only mean failure.
size_t world_explore_write(uint8_t* out, size_t cap) {
  // The count is taken from the slots themselves, so it always matches the records written.
  uint32_t count = 0;
  for (uint32_t i = 0; i < WORLD_EXPLORE_SLOTS; i++) count += world_explore_used[i] ? 1u : 0u;
  size_t need = 8 + (size_t)count * SAVE_EXPLORE_RECORD_BYTES;
  if (need > cap) return 0;
  std::memcpy(out, k_explore_magic, 4);
  save_put_u32(out + 4, count);
  uint8_t* p = out + 8;
  for (uint32_t i = 0; i < WORLD_EXPLORE_SLOTS; i++) {
    if (!world_explore_used[i]) continue;
    const WorldExploreChunk& c = world_explore_chunks[i];
    // The cast keeps the bit pattern of a negative coordinate: -1 is stored as FF FF.
    save_put_u16(p, (uint16_t)c.cx);
    save_put_u16(p + 2, (uint16_t)c.cy);
    for (int w = 0; w < 8; w++) save_put_u32(p + 4 + 4 * w, c.bits[w]);
    p += SAVE_EXPLORE_RECORD_BYTES;
  }
  return need;
}

// Copies world_block as it stands, so world_block_build must have run before, as save_world does.
bool save_world_file_write() {
  uint8_t* p = s_world_image;
  std::memcpy(p, world_block, WORLD_BLOCK_BYTES);
  p += WORLD_BLOCK_BYTES;
  // Every slot is written, in use or not: the table keeps its fixed size and the explored map its
  // fixed offset.
  for (uint32_t i = 0; i < WORLD_CELL_SLOTS; i++, p += 16) {
    const OwnedCell& c = world_cells[i];
    save_put_u32(p, (uint32_t)c.x);
    save_put_u32(p + 4, (uint32_t)c.y);
    save_put_u32(p + 8, c.owner);
    p[12] = c.explored;
    p[13] = c.cleared;
    p[14] = c.in_use;
    p[15] = c.visited;
  }
  // p now stands at SAVE_WORLD_EXPLORE_AT. Only n bytes from there go to the file, so records left
  // in the image by an earlier, larger save are not written.
  size_t n = world_explore_write(p, sizeof s_world_image - SAVE_WORLD_EXPLORE_AT);
  char path[PLAT_PATH_MAX];
  if (n == 0 || !world_save_path(path, sizeof path, 0) ||
      !plat_write_file_atomic(path, s_world_image, SAVE_WORLD_EXPLORE_AT + n)) {
    log_line("SAVE world file not written");
    return false;
  }
  return true;
}

void save_world() {
  world_block_build();
  if (online_mode) {
    world_block_upload_pending = 1;  // the world lives on the server: the block goes up
    return;
  }
  save_world_file_write();
}

// The minimum length is checked before the reads at fixed offsets, and out is filled only after
// every check has passed. The results point into data, which must outlive them.
bool save_world_image_parse(const uint8_t* data, size_t len, SaveWorldImage* out) {
  if (!data || len < SAVE_WORLD_RECORDS_AT || len > SAVE_WORLD_FILE_MAX) return false;
  if (save_get_u32(data) != WORLD_BLOCK_MAGIC) return false;
  if (std::memcmp(data + SAVE_WORLD_EXPLORE_AT, k_explore_magic, 4) != 0) return false;
  uint32_t count = save_get_u32(data + SAVE_WORLD_EXPLORE_AT + 4);
  if (count > WORLD_EXPLORE_SLOTS) return false;
  // The length must match exactly, so a cut file or one with trailing bytes is refused: a count of
  // 2 needs 263800 + 72 = 263872 bytes.
  if (len != SAVE_WORLD_RECORDS_AT + (size_t)count * SAVE_EXPLORE_RECORD_BYTES) return false;
  out->world_block = data;
  out->cells = data + SAVE_WORLD_CELLS_AT;
  out->explored_count = count;
  out->explored = data + SAVE_WORLD_RECORDS_AT;
  return true;
}
