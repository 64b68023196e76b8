// The clip bank loader shared by the radio voices and the film voices: the local copy, the
// server's description, the download and the atomic store. It runs on the bank's own thread
// and touches no game state; the caller publishes the result.
#include "data/bank_download.h"

#include <cstdlib>
#include <cstring>

#include "core/sha256.h"
#include "data/datafile.h"
#include "net/server_address.h"
#include "platform/plat.h"

int32_t data_parse_hex_digest(const char* c, uint8_t digest[32]) {
  for (int32_t i = 0; i < 32; i++) {
    int32_t hi = data_hex_digit(c[0]);
    if (hi < 0) return 0;
    int32_t lo = data_hex_digit(c[1]);  // c[0] was a digit, so c[1] is inside the text
    if (lo < 0) return 0;
    digest[i] = (uint8_t)(hi << 4 | lo);
    c += 2;
  }
  return 1;
}

int32_t data_bank_parse_description(const DataBankKind* kind, const char* text, uint32_t len, uint32_t* length,
                                    uint8_t digest[32]) {
  if (!kind || !text || len < 4 || len >= (uint32_t)BANK_DESCRIPTION_CAP) return 0;
  char s[BANK_DESCRIPTION_CAP + 1];
  std::memcpy(s, text, len);
  s[len] = 0;
  if (std::memcmp(s, kind->magic, 4) != 0) return 0;
  const char* c = s + 4;
  uint32_t n = data_parse_uint(&c);
  if (n < kind->min_length || n > kind->max_length) return 0;
  while (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') c++;
  if (!data_parse_hex_digest(c, digest)) return 0;
  *length = n;
  return 1;
}

// The local copy when it is whole and passes the check; nullptr otherwise.
static uint8_t* data_bank_read_local(const DataBankKind* kind, const char* path, uint32_t* size) {
  int64_t on_disk = plat_file_size(path);
  if (on_disk <= 0 || on_disk > (int64_t)kind->max_local) return nullptr;
  // One byte more than the file, so a file that grew meanwhile is not taken for a whole one.
  uint8_t* image = (uint8_t*)std::malloc((size_t)on_disk + 1);
  if (!image) return nullptr;
  int64_t got = plat_read_file(path, image, (size_t)on_disk + 1);
  if (got != on_disk || !kind->check(image, (uint32_t)got)) {
    std::free(image);
    return nullptr;
  }
  *size = (uint32_t)got;
  return image;
}

static bool data_bank_digest_is(const uint8_t* image, uint32_t size, const uint8_t digest[32]) {
  uint8_t d[32];
  sha256(image, size, d);
  return std::memcmp(d, digest, 32) == 0;
}

uint8_t* data_bank_load(const DataBankKind* kind, uint32_t* size) {
  *size = 0;
  char path[PLAT_PATH_MAX];
  bool have_path = data_appdata_path(path, sizeof path, kind->local_name) != nullptr;
  uint32_t local_size = 0;
  uint8_t* local = have_path ? data_bank_read_local(kind, path, &local_size) : nullptr;

  // What the server holds now. Without an answer the local bank is the best there is.
  net_read_server_txt();
  char text[BANK_DESCRIPTION_CAP];
  uint32_t got = 0, length = 0;
  uint8_t digest[32];
  if (!data_http_get(kind->description_path, text, sizeof text, &got, 0) ||
      !data_bank_parse_description(kind, text, got, &length, digest)) {
    *size = local_size;
    return local;
  }
  if (local && local_size == length && data_bank_digest_is(local, local_size, digest)) {
    *size = local_size;
    return local;
  }
  // The local file is another bank than the server's (an old one, or damaged). It stays where it
  // is until a verified replacement has arrived: a refused or broken download leaves the player
  // the bank they had.
  uint8_t* bank = (uint8_t*)std::malloc((size_t)length + BANK_DOWNLOAD_SPARE);
  bool ok = bank && data_http_get(kind->bank_path, bank, length + BANK_DOWNLOAD_SPARE, &got, 0) && got == length &&
            kind->check(bank, length) && data_bank_digest_is(bank, length, digest);
  if (!ok) {
    std::free(bank);
    *size = local_size;
    return local;
  }
  std::free(local);
  // The atomic store replaces the old file only when the new one is whole on disk. A failed store
  // (a full disk, a read-only folder) only means the next start downloads again.
  if (have_path) plat_write_file_atomic(path, bank, length);
  *size = length;
  return bank;
}
