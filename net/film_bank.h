// The film voice bank "film.dat": the spoken lines of the story films, one bank for both
// languages (a clip is found by the hash of the line's text in the current language). A loader
// thread started once at start-up keeps the local copy when it is the server's bank, else
// downloads it; the films read the bank only once dl_film_state is 2.
#pragma once
#include <atomic>
#include <cstdint>

// ---- the bank file (little-endian) ------------------------------------------------------
//   0  "DVFM"
//   4  u32 version, 1
//   8  u32 clip count C, 1..128
//  12  u32 sample rate, 8000..48000 Hz
//  16  C entries of 12 bytes: u32 key (the hash of the spoken text), u32 data offset, u32 sample
//      count (at most 330000)
// 16 + 12 C  clip data: 4-bit IMA-ADPCM, two samples per byte, the low nibble first
enum {
  FILM_CLIPS_MAX = 128,
  FILM_MAX_SAMPLES = 330000,
  FILM_BANK_MAX_FILE = 0xFFFFFF,  // a local file above this is not read
  FILM_RATE_MIN = 8000,
  FILM_RATE_MAX = 48000,
};

// dl_film_state values.
enum { DL_FILM_IDLE = 0, DL_FILM_RUNNING = 1, DL_FILM_LOADED = 2, DL_FILM_NONE = 3 };

struct FilmBank {
  uint8_t* image;  // owned for the whole run once loaded; never released
  uint32_t size;
};

// The thread writes dl_film_bank, then the state (release); the films read the bank only after
// they see DL_FILM_LOADED (acquire).
extern std::atomic<int32_t> dl_film_state;
extern FilmBank dl_film_bank;

// 1 when the image is a film bank whose every clip lies inside the file.
int32_t dl_film_check(const uint8_t* image, uint32_t size);
// Starts the loader thread once (nothing unless the state is 0).
void dl_film_start();
// The loader thread's body (tests call it directly): sets the state to 2 or 3 at its end.
void dl_film_thread();
