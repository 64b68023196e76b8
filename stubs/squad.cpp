// Stand-ins for the squad and the base until they are built: the base takes no keys, the save
// blocks are zero blocks with their magic words, and any squad file with the magic is accepted.
#include "squad/squad.h"

#include <cstring>

#include "app/save_files.h"
#include "squad/save_blocks.h"

Unit squad_roster[SQUAD_ROSTER_MAX];
int32_t base_panel_open = 0;
static int32_t s_profile[PROFILE_WORDS];

int32_t squad_detail_keys(int32_t vk) { return 0; }
int32_t* profile_get() { return s_profile; }

// ---- save blocks: a zero block with its magic word; any block with the magic is accepted ----

uint8_t squad_block[SQUAD_BLOCK_BYTES];
uint8_t world_block[WORLD_BLOCK_BYTES];
int32_t world_block_upload_pending = 0;

static void stub_put_u32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

void squad_block_build() {
  std::memset(squad_block, 0, sizeof squad_block);
  stub_put_u32(squad_block, SQUAD_BLOCK_MAGIC);
}

void world_block_build() {
  squad_block_build();
  std::memset(world_block, 0, sizeof world_block);
  stub_put_u32(world_block, WORLD_BLOCK_MAGIC);
  std::memcpy(world_block + 8, squad_block, sizeof squad_block);
}

int32_t squad_block_validate() {
  uint32_t magic = (uint32_t)squad_block[0] | (uint32_t)squad_block[1] << 8 | (uint32_t)squad_block[2] << 16 |
                   (uint32_t)squad_block[3] << 24;
  return magic == SQUAD_BLOCK_MAGIC;
}

void squad_block_apply() {}

int32_t squad_load_save(int32_t apply) {
  std::memset(squad_block, 0, sizeof squad_block);
  if (!save_squad_file_read(squad_block)) return 0;
  if (!squad_block_validate()) return 0;
  if (apply) squad_block_apply();
  return 1;
}
