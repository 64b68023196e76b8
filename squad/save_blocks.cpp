// The squad and world save blocks: building them from the live state, checking and applying
// them, the migrations every applied world profile passes, the offline save file, the profile
// upload and the server's block, and the two resets (a new campaign, a fresh online profile).
#include "squad/save_blocks.h"
#include "app/clock.h"

#include <bit>
#include <cstring>

#include "app/app_main.h"
#include "app/log.h"
#include "app/save_files.h"
#include "battle/battle.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "core/text.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "world/cells.h"
#include "world/world.h"

// The roster and profile go into the blocks as memory images of their little-endian words.
static_assert(std::endian::native == std::endian::little, "the blocks copy little-endian words");
static_assert(SQB_PROFILE == SQB_ROSTER + SQUAD_ROSTER_MAX * (int)sizeof(Unit), "the profile follows the roster");
static_assert(SQB_EVENTS == SQB_PROFILE + PROFILE_WORDS * 4, "the event counters follow the profile");
static_assert((int)WB_SEED == (int)WB_SQUAD + (int)SQUAD_BLOCK_BYTES, "the world values follow the squad block");
static_assert(WB_TIERS + 20 == WORLD_BLOCK_BYTES, "the tiers end the world block");

uint8_t squad_block[SQUAD_BLOCK_BYTES];
SquadBlockRefusal squad_block_refusal = {"", -1, 0};
uint8_t world_block[WORLD_BLOCK_BYTES];
int32_t world_block_upload_pending = 0;

enum { NAME_REF_AT = 152, NAME_REF_BYTES = 8 };  // the memory-only name reference of a record

static void put_u32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
static void put_i32(uint8_t* p, int32_t v) { put_u32(p, (uint32_t)v); }
static int32_t get_i32(const uint8_t* p) { return (int32_t)data_read_u32(p); }

// ---- the squad block -----------------------------------------------------------------------

void squad_block_build() {
  uint8_t* b = squad_block;
  std::memset(b, 0, SQUAD_BLOCK_BYTES);
  put_u32(b + SQB_MAGIC, SQUAD_BLOCK_MAGIC);
  put_i32(b + SQB_COUNT, squad_count);
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) put_i32(b + SQB_SELECTED + 4 * i, squad_selected[i]);
  put_i32(b + SQB_COOLDOWN, profile_recruit_cooldown);
  for (int32_t i = 0; i < BASE_EVENTS; i++) put_i32(b + SQB_EVENTS + 4 * i, base_event_counters[i]);
  put_i32(b + SQB_EVENT_MEMBER, base_event_member_slot);
  put_i32(b + SQB_CAMPAIGN_LEVEL, base_campaign_level);
  put_i32(b + SQB_MONEY, profile_money);
  put_i32(b + SQB_PARTS, profile_parts);
  for (int32_t i = 0; i < BASE_UPGRADES; i++) put_i32(b + SQB_UPGRADES + 4 * i, base_upgrade_levels[i]);
  // The world's stash holds up to 64 items; the block keeps the first 24. squad_stash_add
  // refuses a 25th wherever the block is the only record, so nothing is dropped here silently.
  for (int32_t i = 0; i < SQB_STASH_SLOTS; i++) put_i32(b + SQB_STASH + 4 * i, squad_stash[i]);
  int32_t stash = squad_stash_len < 0 ? 0 : squad_stash_len;
  put_i32(b + SQB_STASH_COUNT, stash > SQB_STASH_SLOTS ? SQB_STASH_SLOTS : stash);
  put_i32(b + SQB_LOSSES, base_losses_total);
  put_i32(b + SQB_KILLS, base_kills_total);
  // The materials the offline workshop pays with are kept in the block's spare words; online
  // the server keeps them, and the block it receives carries zero there.
  if (!online_mode) {
    put_i32(b + SQB_MATERIAL0, base_materials[0]);
    put_i32(b + SQB_MATERIAL1, base_materials[1]);
    put_i32(b + SQB_MATERIAL2, base_materials[2]);
  }
  std::memcpy(b + SQB_ROSTER, squad_roster, sizeof squad_roster);
  std::memcpy(b + SQB_PROFILE, profile_words, PROFILE_WORDS * 4);
  // The name reference is an address in memory; the block carries nothing there.
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) std::memset(b + SQB_ROSTER + 160 * i + NAME_REF_AT, 0, NAME_REF_BYTES);
}

static int32_t clamp_i32(int32_t v, int32_t lo, int32_t hi) { return math_imax(lo, math_imin(v, hi)); }
static int32_t get_clamped(const uint8_t* p, int32_t lo, int32_t hi) { return clamp_i32(get_i32(p), lo, hi); }

void squad_block_apply() {
  const uint8_t* b = squad_block;
  squad_count = get_i32(b + SQB_COUNT);
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = get_i32(b + SQB_SELECTED + 4 * i);
  profile_recruit_cooldown = get_i32(b + SQB_COOLDOWN);
  for (int32_t i = 0; i < BASE_EVENTS; i++)
    base_event_counters[i] = get_clamped(b + SQB_EVENTS + 4 * i, 0, BASE_EVENT_TURNS_MAX);
  base_event_member_slot = get_i32(b + SQB_EVENT_MEMBER);
  // The counters and amounts below only ever grow by small steps; held to their ranges here,
  // no sum the battle or the base makes on them can overflow.
  base_campaign_level = get_clamped(b + SQB_CAMPAIGN_LEVEL, 1, SQUAD_CAMPAIGN_LEVEL_MAX);
  profile_money = get_clamped(b + SQB_MONEY, 0, SQUAD_AMOUNT_MAX);
  profile_parts = get_clamped(b + SQB_PARTS, 0, SQUAD_AMOUNT_MAX);
  for (int32_t i = 0; i < BASE_UPGRADES; i++) base_upgrade_levels[i] = get_i32(b + SQB_UPGRADES + 4 * i);
  for (int32_t i = 0; i < SQB_STASH_SLOTS; i++) squad_stash[i] = get_i32(b + SQB_STASH + 4 * i);
  squad_stash_len = get_i32(b + SQB_STASH_COUNT);
  base_losses_total = get_clamped(b + SQB_LOSSES, 0, SQUAD_AMOUNT_MAX);
  base_kills_total = get_clamped(b + SQB_KILLS, 0, SQUAD_AMOUNT_MAX);
  static const int32_t k_material_at[3] = {SQB_MATERIAL0, SQB_MATERIAL1, SQB_MATERIAL2};
  for (int32_t k = 0; k < 3; k++) base_materials[k] = get_clamped(b + k_material_at[k], 0, SQUAD_AMOUNT_MAX);
  std::memcpy(squad_roster, b + SQB_ROSTER, sizeof squad_roster);
  std::memcpy(profile_words, b + SQB_PROFILE, PROFILE_WORDS * 4);
  squad_current_member = 0;
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
    Unit& u = squad_roster[i];
    bool named = i < squad_count && (uint32_t)u.name_index < (uint32_t)SQUAD_NAME_SLOTS;
    u.name = named ? squad_name_table[u.name_index] : nullptr;
    // A level above 8 counts as 8 (the skill tree and the training table have eight rows).
    u.level = clamp_i32(u.level, 0, SQUAD_LEVEL_CAP);
    u.kills = clamp_i32(u.kills, 0, SQUAD_AMOUNT_MAX);
    u.burning = clamp_i32(u.burning, 0, SQUAD_TRAINING_MAX);  // the roster's training points
  }
}

// Notes why a block is refused; returns 0 for the check to return.
static int32_t squad_block_refuse(const char* field, int32_t index, int32_t value) {
  squad_block_refusal = {field, index, value};
  return 0;
}

int32_t squad_block_validate() {
  const uint8_t* b = squad_block;
  if (data_read_u32(b + SQB_MAGIC) != SQUAD_BLOCK_MAGIC) return squad_block_refuse("magic word", -1, get_i32(b));
  int32_t count = get_i32(b + SQB_COUNT);
  if (count < SQUAD_SIZE_MIN || count > SQUAD_ROSTER_MAX) return squad_block_refuse("roster count", -1, count);
  int32_t stash = get_i32(b + SQB_STASH_COUNT);
  if ((uint32_t)stash > (uint32_t)SQB_STASH_SLOTS) return squad_block_refuse("stash count", -1, stash);
  int32_t level = get_i32(b + SQB_CAMPAIGN_LEVEL);
  if (level < 1) return squad_block_refuse("campaign level", -1, level);
  // A soldier level is not checked: above 8 it counts as 8, and the apply holds it there.
  for (int32_t i = 0; i < count; i++) {
    const uint8_t* r = b + SQB_ROSTER + 160 * i;
    int32_t kind = get_i32(r + 4), held = get_i32(r + 88), second = get_i32(r + 92), name = get_i32(r + 108);
    if (!unit_kind_is_soldier(kind)) return squad_block_refuse("kind of member", i, kind);
    if (!item_is_stockable(held)) return squad_block_refuse("held item of member", i, held);
    if (second >= 0 && !item_is_stockable(second)) return squad_block_refuse("second item of member", i, second);
    if ((uint32_t)name >= (uint32_t)SQUAD_NAME_SLOTS) return squad_block_refuse("name slot of member", i, name);
  }
  for (int32_t i = 0; i < stash; i++) {
    int32_t item = get_i32(b + SQB_STASH + 4 * i);
    if (!item_is_stockable(item)) return squad_block_refuse("stash item", i, item);
  }
  for (int32_t i = 0; i < BASE_UPGRADES; i++) {
    int32_t upgrade = get_i32(b + SQB_UPGRADES + 4 * i);
    if ((uint32_t)upgrade > 3u) return squad_block_refuse("upgrade level", i, upgrade);
  }
  return 1;
}

// ---- the world block -----------------------------------------------------------------------

void world_block_build() {
  squad_block_build();
  uint8_t* w = world_block;
  std::memset(w, 0, WORLD_BLOCK_BYTES);
  put_i32(w + WB_FUEL, world_fuel);
  put_i32(w + WB_RESOURCE, world_resource);
  put_u32(w + WB_MAGIC, WORLD_BLOCK_MAGIC);
  for (int32_t i = 0; i < 5; i++) put_i32(w + WB_TIERS + 4 * i, world_building_tiers[i]);
  std::memcpy(w + WB_SQUAD, squad_block, SQUAD_BLOCK_BYTES);
  put_u32(w + WB_SEED, world_seed);
  put_i32(w + WB_SHIP_X, ship_cell_x);
  put_i32(w + WB_SHIP_Y, ship_cell_y);
  put_i32(w + WB_VICTORIES, world_victories);
  put_i32(w + WB_ACTIVITY, world_activity);
  put_i32(w + WB_INCOME_TICKS, world_income_counter);
  uint64_t now = (uint64_t)app_time_now();
  put_u32(w + WB_BUILT_AT, (uint32_t)now);
  put_u32(w + WB_BUILT_AT + 4, (uint32_t)(now >> 32));
  put_u32(w + WB_ACCOUNT, account_id);
  for (int32_t i = 0; i < ACCT_NICK_UNITS; i++) {
    w[WB_NICK + 2 * i] = (uint8_t)acct_nick[i];
    w[WB_NICK + 2 * i + 1] = (uint8_t)(acct_nick[i] >> 8);
  }
}

void world_block_apply(int32_t online) {
  const uint8_t* w = world_block;
  std::memcpy(squad_block, w + WB_SQUAD, SQUAD_BLOCK_BYTES);
  squad_block_apply();
  int32_t fuel = get_i32(w + WB_FUEL), resource = get_i32(w + WB_RESOURCE);
  world_fuel = fuel < 0 ? 0 : fuel;
  world_resource = resource < 0 ? 0 : resource;
  for (int32_t i = 0; i < 5; i++) {
    int32_t t = get_i32(w + WB_TIERS + 4 * i);
    world_building_tiers[i] = t < 0 ? 0 : t > 3 ? 3 : t;
  }
  profile_migrate();
  world_seed = data_read_u32(w + WB_SEED);
  ship_cell_x = get_i32(w + WB_SHIP_X);
  ship_cell_y = get_i32(w + WB_SHIP_Y);
  world_victories = get_i32(w + WB_VICTORIES);
  world_activity = get_i32(w + WB_ACTIVITY);
  world_income_counter = get_i32(w + WB_INCOME_TICKS);
  // Income accrues from the moment the block was built.
  world_income_clock = (int64_t)((uint64_t)data_read_u32(w + WB_BUILT_AT) | (uint64_t)data_read_u32(w + WB_BUILT_AT + 4) << 32);
  wmode = 1;
  online_mode = online;
}

// ---- migrations ----------------------------------------------------------------------------

// A game-clock time later than the limit comes back to the limit (both on the u32 clock).
static void cap_time(int32_t* word, uint32_t limit) {
  if ((uint32_t)*word > limit) *word = (int32_t)limit;
}

void profile_migrate_rk01() {
  int32_t* p = profile_words;
  if ((uint32_t)p[PROFILE_MARK_RK01] == PROFILE_MARK_RK01_VALUE) return;
  p[PROFILE_MARK_RK01] = (int32_t)PROFILE_MARK_RK01_VALUE;
  int32_t n = squad_count < 0 ? 0 : squad_count > SQUAD_ROSTER_MAX ? SQUAD_ROSTER_MAX : squad_count;
  bool had_levels = false;
  for (int32_t i = 0; i < n; i++) {
    Unit& u = squad_roster[i];
    if (u.level > 0) had_levels = true;
    u.level = 0;
    u.look &= 0xFFF;
    u.burning = 100;  // the roster keeps its training points in this word
  }
  if (had_levels) squad_levels_reset_notice = 1;
}

void profile_check_airship() {
  int32_t* p = profile_words;
  uint32_t word = (uint32_t)p[PROFILE_AIRSHIP];
  uint32_t current = (word >> 8) & 7u;
  if (current == 7 || !base_ship_type_unlocked((int32_t)current)) word &= ~(7u << 8);
  if (((word >> 16) & 7u) == 7) word &= ~(7u << 16);
  p[PROFILE_AIRSHIP] = (int32_t)word;
  cap_time(&p[PROFILE_AIRSHIP_END], app_server_clock() + 86400u);
}

void profile_migrate() {
  int32_t* p = profile_words;
  uint32_t now = app_server_clock();
  // Building levels replace the old upgrade tiers.
  if ((uint32_t)p[PROFILE_MARK_W3L1] != PROFILE_MARK_W3L1_VALUE) {
    static const int32_t tier_level[4] = {0, 3, 6, 10};
    p[PROFILE_MARK_W3L1] = (int32_t)PROFILE_MARK_W3L1_VALUE;
    for (int32_t i = 0; i < 5; i++) {
      world_set_module_level(i, tier_level[base_upgrade_levels[i] & 3]);
      world_set_module_level(5 + i, tier_level[world_building_tiers[i] & 3]);
    }
    for (int32_t w = PROFILE_BUILD0_SLOT; w <= PROFILE_BUILD1_END; w++) p[w] = 0;
  }
  if (p[PROFILE_STAGE] < 1 || p[PROFILE_STAGE] > 6) {
    p[PROFILE_STAGE] = 1;
    p[PROFILE_CURRENCY2] = 60;
    p[PROFILE_CURRENCY3] = 3;
    for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) p[PROFILE_RECOVERY + i] = 0;
  }
  // The level goals were renumbered over five stages. Sums run unsigned: an outlandish level
  // wraps instead of overflowing, and the clamp below clears it.
  for (int32_t stage = p[PROFILE_STAGE]; stage < 6; stage++) {
    uint32_t level = (uint32_t)p[PROFILE_LEVEL];
    if (stage == 1) {
      for (int32_t w = PROFILE_LEVEL; w <= PROFILE_MARK_RK01; w++) p[w] = 0;
      continue;
    }
    if (stage == 2 && level >= 4 && level <= 100000) level += 4;
    if (stage == 3) level += 1;
    if (stage == 4) level += (level >= 4 ? 1u : 0u) + (level >= 8 ? 1u : 0u);
    if (stage == 5 && level >= 6 && level <= 100000) level += 1;
    p[PROFILE_LEVEL] = (int32_t)level;
  }
  p[PROFILE_STAGE] = 6;
  if ((uint32_t)p[PROFILE_LEVEL] > 100000u) p[PROFILE_LEVEL] = 0;
  if ((uint32_t)p[PROFILE_CURRENCY2] > (uint32_t)PROFILE_CURRENCY2_MAX) p[PROFILE_CURRENCY2] = 0;
  if ((uint32_t)p[PROFILE_CURRENCY3] > (uint32_t)PROFILE_CURRENCY3_MAX) p[PROFILE_CURRENCY3] = 0;
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) cap_time(&p[PROFILE_RECOVERY + i], now + 3600u);
  profile_migrate_rk01();
  profile_check_airship();
  for (int32_t b = 0; b < 12; b++) {
    int32_t level = base_building_level(b);
    if (b < 10 && level > 10) world_set_module_level(b, 10);
    if (b >= 10 && level > world_module_max_level(b)) world_set_module_level(b, 0);
  }
  uint32_t slot2 = (uint32_t)p[PROFILE_BUILD2_SLOT];
  if (slot2 > 24 || (slot2 >= 1 && slot2 <= 12)) p[PROFILE_BUILD2_SLOT] = 0;
  else if (slot2 >= 13) cap_time(&p[PROFILE_BUILD2_END], now + 86400u);
  uint32_t slot0 = (uint32_t)p[PROFILE_BUILD0_SLOT];
  if (slot0 > 5) p[PROFILE_BUILD0_SLOT] = 0;
  else if (slot0 != 0) cap_time(&p[PROFILE_BUILD0_END], now + 86400u);
  uint32_t slot1 = (uint32_t)p[PROFILE_BUILD1_SLOT];
  if (slot1 > 12 || (slot1 >= 1 && slot1 <= 5)) p[PROFILE_BUILD1_SLOT] = 0;
  else if (slot1 >= 6) cap_time(&p[PROFILE_BUILD1_END], now + 86400u);
  world_update_module_tiers();
}

// ---- the server's block and the upload -----------------------------------------------------

int32_t profile_apply_server_block() {
  int32_t len = net_profile_payload_len;
  const uint8_t* payload = net_profile_payload;
  if (len < WORLD_BLOCK_BYTES + 4 || len > NET_PROFILE_PAYLOAD_MAX) return 0;
  std::memcpy(world_block, payload, WORLD_BLOCK_BYTES);
  if (data_read_u32(world_block + WB_MAGIC) != WORLD_BLOCK_MAGIC) return 0;
  std::memcpy(squad_block, world_block + WB_SQUAD, SQUAD_BLOCK_BYTES);
  if (!squad_block_validate()) return 0;
  uint32_t n = data_read_u32(payload + WORLD_BLOCK_BYTES);
  if (n > (uint32_t)PROFILE_BLOCK_CELLS_MAX) return 0;
  if ((uint32_t)len != (uint32_t)WORLD_BLOCK_BYTES + 4u + (uint32_t)PROFILE_CELL_ENTRY_BYTES * n) return 0;

  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  world_explore_clear();
  world_block_apply(1);
  const uint8_t* e = payload + WORLD_BLOCK_BYTES + 4;
  for (uint32_t i = 0; i < n; i++, e += PROFILE_CELL_ENTRY_BYTES) {
    int32_t x = (int16_t)(e[0] | e[1] << 8), y = (int16_t)(e[2] | e[3] << 8);
    uint8_t flags = e[4];
    OwnedCell* c = world_cell_record(x, y, 1);
    if (!c) continue;
    c->explored = flags & 1;
    c->cleared = (flags >> 1) & 1;
    c->visited = (flags >> 2) & 1;
    if (flags & 1) world_explore_mark(x, y);
  }
  return 1;
}

// The upload message is built here; uploads run on the main thread only.
static uint8_t s_upload[PROFILE_UPLOAD_MAX];

void profile_upload() {
  if (net_state != NET_ONLINE || net_sync_block) return;
  world_block_build();
  uint8_t* w = world_block;
  std::memset(w + WB_ZERO64, 0, 8);
  // The name references of the seven roster records and of the profile (its words 38, 39).
  for (int32_t i = 0; i <= SQUAD_ROSTER_MAX; i++) std::memset(w + WB_SQUAD + SQB_ROSTER + 160 * i + NAME_REF_AT, 0, NAME_REF_BYTES);
  uint8_t* m = s_upload;
  std::memcpy(m + 3, w, WORLD_BLOCK_BYTES);
  // Cleared and visited cells first, then cells that are only explored.
  uint32_t n = 0, at = 3 + WORLD_BLOCK_BYTES + 4;
  for (int32_t pass = 0; pass < 2; pass++) {
    for (int32_t i = 0; i < WORLD_CELL_SLOTS && at < (uint32_t)PROFILE_UPLOAD_ENTRY_LIMIT; i++) {
      const OwnedCell& c = world_cells[i];
      if (!c.in_use) continue;
      bool marked = c.cleared || c.visited;
      if (pass == 0 ? !marked : (marked || !c.explored)) continue;
      if (c.x <= -PROFILE_UPLOAD_CELL_BOUND || c.x >= PROFILE_UPLOAD_CELL_BOUND || c.y <= -PROFILE_UPLOAD_CELL_BOUND ||
          c.y >= PROFILE_UPLOAD_CELL_BOUND)
        continue;
      m[at] = (uint8_t)c.x;
      m[at + 1] = (uint8_t)((uint32_t)c.x >> 8);
      m[at + 2] = (uint8_t)c.y;
      m[at + 3] = (uint8_t)((uint32_t)c.y >> 8);
      m[at + 4] = (uint8_t)((c.explored ? 1 : 0) | (c.cleared ? 2 : 0) | (c.visited ? 4 : 0));
      m[at + 5] = 0;
      at += PROFILE_CELL_ENTRY_BYTES;
      n++;
    }
  }
  net_send(m, msg_profile_upload_close(m, n));
  world_block_upload_pending = 0;
  net_upload_timer = 6.0f;
}

// ---- the offline save file -----------------------------------------------------------------

void squad_save_path(char16_t* out, int32_t cap) {
  if (cap <= 0) return;
  char path[PLAT_PATH_MAX];
  int32_t n = plat_user_file_path(path, sizeof path, ".sav") ? plat_utf8_to_utf16(path, out, cap - 1) : 0;
  out[n] = 0;
}

int32_t squad_load_save(int32_t apply) {
  std::memset(squad_block, 0, sizeof squad_block);
  if (!save_squad_file_read(squad_block)) {
    // No file is no save; a file that is there but is no save is refused, and the log says why.
    int64_t size = save_squad_read_size;
    if (size >= 0) {
      save_squad_note_refused();
      log_printf("SAVE squad file refused: %d bytes, a save holds %d", (int32_t)size, (int32_t)SQUAD_BLOCK_BYTES);
    } else if (save_squad_file_present()) {
      save_squad_note_refused();
      log_line("SAVE squad file refused: it is not a regular file, or it cannot be read");
    } else {
      save_squad_refused = 0;
    }
    return 0;
  }
  if (!squad_block_validate()) {
    save_squad_note_refused();
    const SquadBlockRefusal& r = squad_block_refusal;
    if (r.index < 0) log_printf("SAVE squad file refused: %s is %d", r.field, r.value);
    else log_printf("SAVE squad file refused: %s %d is %d", r.field, r.index, r.value);
    return 0;
  }
  save_squad_refused = 0;
  if (apply) {
    wmode = 0;
    squad_block_apply();
    int32_t level = base_campaign_level;
    base_note_text = level > 1 ? battle_campaign_story_note(level - 1 < 18 ? level - 1 : 18) : u"";
  }
  return 1;
}

// ---- resets --------------------------------------------------------------------------------

// Steps shared by a new campaign and a fresh online profile: the squad starts over with four
// recruits of the four first classes.
static void squad_reset_records() {
  std::memset(squad_gear_grades, 0, sizeof squad_gear_grades);
  std::memset(unit_slot_gear_grade, 0, sizeof unit_slot_gear_grade);
  std::memset(squad_module_slots, 0, sizeof squad_module_slots);
  std::memset(unit_slot_modules, 0, sizeof unit_slot_modules);
  std::memset(squad_perks, 0, sizeof squad_perks);
  std::memset(unit_slot_perk, 0, sizeof unit_slot_perk);
  battle_burning_cell_count = 0;
  std::memset(unit_shred, 0, sizeof unit_shred);
  std::memset(item_module_entry_levels, 0, sizeof item_module_entry_levels);
  squad_gear_grades_received = 0;

  base_note_text = u"";
  battle_special_mode = 0;
  battle_clear_mission();
  wmode = 0;

  base_campaign_level = 1;
  std::memset(squad_stash, 0, sizeof squad_stash);
  squad_stash_len = 0;
  profile_parts = 0;
  base_kills_total = 0;
  base_losses_total = 0;
  profile_money = 60;
  std::memset(base_event_counters, 0, sizeof base_event_counters);
  base_event_member_slot = -1;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);

  unit_recruit_counter = rng_int(12);
  squad_count = 4;
  squad_current_member = 0;
  profile_recruit_cooldown = 0;
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = i < 4 ? 1 : 0;
  for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
}

void squad_reset_new_game() {
  // A save that could not be read is kept beside the new one, never overwritten by it.
  save_squad_keep_refused();
  squad_reset_records();
  // The materials belong to the campaign's save now: a new campaign starts without them.
  std::memset(base_materials, 0, sizeof base_materials);
  // Nothing of the last campaign's battle, nor its auto-play switch, carries into the new one.
  battle_reset();
  battle_enter_base();
}

void profile_reset_session(uint32_t seed) {
  world_reset_online_state();
  squad_reset_records();

  wmode = 1;
  world_seed = seed;
  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  world_explore_clear();
  world_income_counter = 0;
  world_victories = 0;
  world_activity = 0;
  ship_cell_x = 0;
  ship_cell_y = 0;
  world_income_clock = app_time_now();

  battle_clear_mission();
  battle_special_mode = 0;
  std::memset(profile_words, 0, PROFILE_WORDS * 4);
  net_pending_count = 0;
  squad_recovery_bits = 0;
  std::memset(world_module_levels_hi, 0, sizeof world_module_levels_hi);
  std::memset(item_upgrade_levels, 0, sizeof item_upgrade_levels);
  std::memset(item_counters, 0, sizeof item_counters);
  // Gear grades, module slots and perks with their battle copies went with the squad above.
  std::memset(squad_module_stock, 0, sizeof squad_module_stock);
  squad_modules_received = 0;
  std::memset(base_materials, 0, sizeof base_materials);
  std::memset(base_material_counters, 0, sizeof base_material_counters);
  std::memset(base_airship_parts, 0, sizeof base_airship_parts);
  std::memset(world_building_tiers, 0, sizeof world_building_tiers);
  // The base's stocks (amounts, automatic-collection mask and counters) belong to the old
  // profile; the new one starts with none until the server says otherwise.
  std::memset(base_stocks, 0, sizeof base_stocks);

  profile_migrate();

  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) squad_roster[i].burning = 0;
  profile_words[PROFILE_CURRENCY3] = 0;
  squad_levels_reset_notice = 0;
  world_resource = 0;
  world_fuel = world_fuel_capacity();
}
