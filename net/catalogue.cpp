// The server's text catalogue: receiving the head and parts of packed bytes, unpacking them,
// checking every record against its slot's limit, and installing all slots at once.
#include "net/catalogue.h"

#include <cstring>

#include "app/settings.h"
#include "core/lz.h"
#include "core/plural.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/handlers.h"
#include "net/net.h"

// The unit after one cell, " cell" (a position of the language block chosen for it).
enum { TEXT_ONE_CELL = 38760 };

// The units the catalogue puts after a count of an amount kind, each with its one, few and many
// forms at positions of the language block chosen for them: fuel, supplies, parts, money, gold,
// scrap and points. The many form is the unit as the catalogue says it.
static const int32_t k_counted_units[][PLURAL_FORMS] = {
    {5940, 5956, 5972}, {3228, 3240, 3252}, {3264, 3276, 3288}, {3300, 3312, 3324},
    {3336, 3348, 3360}, {5796, 5808, 5820}, {5832, 5844, 5856},
};

char16_t catalog_text[CATALOG_SLOTS][CATALOG_SLOT_UNITS];
uint32_t catalog_flags = 0;
int32_t catalog_ready = 0;
int32_t catalog_rerequest = 0;

// ---- reception state (main thread; fixed areas, nothing allocated) ----
static uint8_t s_packed[CATALOG_PACKED_MAX];
static uint8_t s_unpacked[CATALOG_UNPACKED_MAX];
static uint32_t s_packed_len = 0;      // announced by the head; 0 when nothing is expected
static uint32_t s_received = 0;        // packed bytes received so far
static uint32_t s_unpacked_len = 0;    // announced by the head
static uint32_t s_head_flags = 0;      // the head's flags, kept with the catalogue it announced

// Slots whose texts may be longer than a data-file byte can say.
static const struct {
  int16_t slot, max;
} k_exceptions[CATALOG_EXCEPTIONS] = {
    {874, 271}, {878, 382}, {882, 331}, {1163, 346}, {1249, 275},
    {1840, 316}, {1870, 293}, {1876, 392}, {2430, 299},
};

static uint32_t get_u16(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
static uint32_t catalogue_get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

const char16_t* catalog_cells_unit(int32_t count, int32_t slot) {
  if (count == 1) return data_text + TEXT_ONE_CELL;
  return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u"";
}

// A slot that says a unit as its many form takes the form the count asks for. A slot the server
// words otherwise keeps its own text after every count: the language block's forms are of
// another word and would contradict it ("1 fuel" beside "5 coal").
static const char16_t* unit_form(int32_t slot, int32_t form) {
  if (slot < 0 || slot >= CATALOG_SLOTS) return u"";
  const char16_t* said = catalog_text[slot];
  if (said[0] == 0) return said;
  for (const auto& unit : k_counted_units)
    if (wstr_equal(said, data_text + unit[PLURAL_MANY])) return data_text + unit[form];
  return said;
}

const char16_t* catalog_count_unit(int32_t slot, int64_t count) {
  return unit_form(slot, plural_form(cfg_language, count));
}

const char16_t* catalog_tenths_unit(int32_t slot, int64_t tenths) {
  return unit_form(slot, plural_form_tenths(cfg_language, tenths));
}

const char16_t* catalog_count_lead(int32_t slot, int64_t count, const char16_t** rest) {
  *rest = u"";
  if (slot < 0 || slot >= CATALOG_SLOTS) return u"";
  const char16_t* said = catalog_text[slot];
  *rest = said;
  for (const auto& unit : k_counted_units) {
    const char16_t* many = data_text + unit[PLURAL_MANY];
    int32_t n = 0;
    while (many[n] && said[n] == many[n]) n++;
    // The whole unit, and not the start of a longer word ("parts" in "partsmith").
    char16_t next = said[n];
    bool word_ends = next == 0 || (next < 0x80 && !(next >= u'a' && next <= u'z') && !(next >= u'A' && next <= u'Z'));
    if (n > 0 && many[n] == 0 && word_ends) {
      *rest = said + n;
      return data_text + unit[plural_form(cfg_language, count)];
    }
  }
  return u"";
}

int32_t catalog_slot_max(int32_t slot) {
  if (slot < 0 || slot >= CATALOG_SLOTS) return 0;
  int32_t limit = catalog_max_len[slot];
  if (limit != CATALOG_LIMIT_BUILTIN) return limit;
  for (const auto& e : k_exceptions)
    if (e.slot == slot) return e.max;
  return 0;
}

void catalog_reception_reset() {
  s_packed_len = 0;
  s_received = 0;
  s_unpacked_len = 0;
}

void catalog_reset() {
  catalog_reception_reset();
  std::memset(s_packed, 0, sizeof s_packed);
  std::memset(s_unpacked, 0, sizeof s_unpacked);
  s_head_flags = 0;
  catalog_flags = 0;
  catalog_ready = 0;
  catalog_rerequest = 0;
  std::memset(catalog_text, 0, sizeof catalog_text);
}

int32_t catalog_outstanding() { return s_packed_len != 0 && s_received < s_packed_len ? 1 : 0; }

int32_t catalog_receive(const uint8_t* m, int32_t len) {
  // 1.
  if (!m || len < 3) return 0;
  int32_t type = m[2];
  int32_t at;
  if (type == MSG_CATALOGUE_HEAD && len > CATALOG_HEAD_PAYLOAD_AT - 1) {
    // 2. A head starts over, whatever came before.
    catalog_reception_reset();
    uint32_t head_size = catalogue_get_u32(m + 3);
    uint32_t count = get_u16(m + 15);
    uint32_t packed = catalogue_get_u32(m + 17);
    if (head_size != CATALOG_HEAD_SIZE || count != CATALOG_SLOTS) return 0;
    if (packed < 1 || packed > CATALOG_PACKED_MAX) return 0;
    s_head_flags = catalogue_get_u32(m + 7);
    s_unpacked_len = catalogue_get_u32(m + 11);
    s_packed_len = packed;
    at = CATALOG_HEAD_PAYLOAD_AT;
  } else if (type == MSG_CATALOGUE_PART) {
    // 3. A part belongs to a head whose bytes are still outstanding.
    if (!catalog_outstanding()) return 0;
    at = CATALOG_PART_PAYLOAD_AT;
  } else {
    return 0;
  }
  // 4.
  uint32_t n = (uint32_t)(len - at);
  if (n > s_packed_len - s_received) {
    catalog_reception_reset();
    return 0;
  }
  std::memcpy(s_packed + s_received, m + at, n);
  s_received += n;
  if (s_received < s_packed_len) return 1;
  return catalog_install();
}

int32_t catalog_install() {
  // 1. Whatever the outcome, nothing more is expected.
  uint32_t packed = s_received < s_packed_len ? s_received : s_packed_len;
  uint32_t total = s_unpacked_len;
  catalog_reception_reset();
  // 2.
  if (total > CATALOG_UNPACKED_MAX || packed == 0) return 0;
  if (!lz_unpack(s_unpacked, total, s_packed, packed)) return 0;
  // 3-4. Every record is checked before any slot is written.
  uint32_t pos = 0;
  for (int32_t slot = 0; slot < CATALOG_SLOTS; slot++) {
    if (total - pos < 2) return 0;
    uint32_t n = get_u16(s_unpacked + pos);
    pos += 2;
    if (n == 0 || n > (uint32_t)catalog_slot_max(slot) || n >= CATALOG_SLOT_UNITS) return 0;
    if (total - pos < 2 * n) return 0;
    for (uint32_t i = 0; i < n; i++)
      if (get_u16(s_unpacked + pos + 2 * i) == 0) return 0;
    pos += 2 * n;
  }
  if (pos != total) return 0;
  // 5. All slots at once.
  pos = 0;
  for (int32_t slot = 0; slot < CATALOG_SLOTS; slot++) {
    uint32_t n = get_u16(s_unpacked + pos);
    pos += 2;
    for (uint32_t i = 0; i < n; i++) catalog_text[slot][i] = (char16_t)get_u16(s_unpacked + pos + 2 * i);
    catalog_text[slot][n] = 0;
    pos += 2 * n;
  }
  // 6.
  catalog_ready = 1;
  catalog_flags = s_head_flags;
  return 1;
}
