// The film voice bank: its check and its loader thread. Every failure ends in the best bank
// there is, or none, and the films then play without voice; nothing is shown or logged.
#include "net/film_bank.h"

#include <cstring>

#include "core/text.h"
#include "data/bank_download.h"
#include "platform/plat.h"

std::atomic<int32_t> dl_film_state{DL_FILM_IDLE};
FilmBank dl_film_bank = {nullptr, 0};

int32_t dl_film_check(const uint8_t* image, uint32_t size) {
  if (!image || size <= 15) return 0;
  if (std::memcmp(image, "DVFM", 4) != 0 || data_read_u32(image + 4) != 1u) return 0;
  uint32_t clips = data_read_u32(image + 8), rate = data_read_u32(image + 12);
  if (clips < 1 || clips > (uint32_t)FILM_CLIPS_MAX) return 0;
  if (rate < (uint32_t)FILM_RATE_MIN || rate > (uint32_t)FILM_RATE_MAX) return 0;
  uint32_t header = 16 + 12 * clips;
  if (size < header) return 0;
  for (uint32_t i = 0; i < clips; i++) {
    const uint8_t* e = image + 16 + 12 * i;
    uint32_t offset = data_read_u32(e + 4), samples = data_read_u32(e + 8);
    // No entry may be empty: every clip's data lies after the entries and inside the file.
    if (offset < header || samples > (uint32_t)FILM_MAX_SAMPLES) return 0;
    if ((uint64_t)offset + (samples + 1u) / 2u > size) return 0;
  }
  return 1;
}

static const DataBankKind k_film_bank = {"film.dat", "/client/film.txt", "/client/film.dat", {'D', 'V', 'F', 'M'},
                                         17u, (uint32_t)FILM_BANK_MAX_FILE, (uint32_t)FILM_BANK_MAX_FILE,
                                         dl_film_check};

void dl_film_thread() {
  uint32_t size = 0;
  uint8_t* image = data_bank_load(&k_film_bank, &size);
  if (image) {
    dl_film_bank.image = image;
    dl_film_bank.size = size;
  }
  dl_film_state.store(image ? DL_FILM_LOADED : DL_FILM_NONE, std::memory_order_release);
}

static void dl_film_entry(void*) { dl_film_thread(); }

void dl_film_start() {
  int32_t idle = DL_FILM_IDLE;
  if (!dl_film_state.compare_exchange_strong(idle, DL_FILM_RUNNING, std::memory_order_acq_rel)) return;
  PlatThread* thread = plat_thread_start(dl_film_entry, nullptr);
  if (!thread) {
    dl_film_state.store(DL_FILM_NONE, std::memory_order_release);
    return;
  }
  plat_thread_detach(thread);
}
