// The radio voice bank at run time: the loader thread of the interface language's bank, the
// release of a bank when the language changes, and playing a radio line through the radio
// treatment on PCM channel 0.
#include "sound/voice_bank.h"

#include <cstdlib>

#include "app/settings.h"
#include "core/text.h"
#include "data/bank_download.h"
#include "net/catalogue.h"
#include "platform/plat.h"
#include "sound/sound.h"

std::atomic<int32_t> voice_bank_state{VOICE_BANK_IDLE};
int32_t voice_bank_language = 0;
uint8_t* voice_bank_image = nullptr;
uint32_t voice_bank_size = 0;
uint32_t voice_bank_rate = 0;
const uint8_t* voice_bank_variant_table = nullptr;
int32_t voice_bank_variant_count = 0;
int16_t voice_samples[VOICE_MAX_SAMPLES];

// The bank of each language: its file in the app-data folder and its two paths on the server.
static const DataBankKind k_voice_banks[2] = {
    {"voice.dat", "/client/voice.txt", "/client/voice.dat", {'D', 'V', 'V', 'C'}, (uint32_t)VOICE_BANK_HEADER + 1u,
     (uint32_t)VOICE_BANK_MAX_FILE, (uint32_t)VOICE_BANK_MAX_FILE, voice_bank_check},
    {"voice-en.dat", "/client/voice-en.txt", "/client/voice-en.dat", {'D', 'V', 'V', 'C'},
     (uint32_t)VOICE_BANK_HEADER + 1u, (uint32_t)VOICE_BANK_MAX_FILE, (uint32_t)VOICE_BANK_MAX_FILE,
     voice_bank_check},
};

static int32_t voice_interface_language() { return cfg_language == 1 ? 1 : 0; }

// ---- loading ----------------------------------------------------------------------------

void voice_bank_thread() {
  uint32_t size = 0;
  uint8_t* image = data_bank_load(&k_voice_banks[voice_bank_language == 1 ? 1 : 0], &size);
  if (!image) {
    voice_bank_state.store(VOICE_BANK_NONE, std::memory_order_release);
    return;
  }
  voice_bank_image = image;
  voice_bank_size = size;
  voice_bank_rate = data_read_u32(image + 12);
  uint32_t table = 0;
  voice_bank_variant_count = voice_bank_variants(image, size, &table);
  voice_bank_variant_table = voice_bank_variant_count > 0 ? image + table : nullptr;
  voice_bank_state.store(VOICE_BANK_LOADED, std::memory_order_release);
}

static void voice_bank_entry(void*) { voice_bank_thread(); }

void voice_bank_start() {
  if (cfg_no_voice || voice_bank_state.load(std::memory_order_acquire) != VOICE_BANK_IDLE) return;
  voice_bank_language = voice_interface_language();
  voice_bank_state.store(VOICE_BANK_LOADING, std::memory_order_release);
  PlatThread* thread = plat_thread_start(voice_bank_entry, nullptr);
  if (!thread) {
    voice_bank_state.store(VOICE_BANK_NONE, std::memory_order_release);
    return;
  }
  plat_thread_detach(thread);
}

void voice_language_changed() {
  int32_t state = voice_bank_state.load(std::memory_order_acquire);
  if (state != VOICE_BANK_LOADED && state != VOICE_BANK_NONE) return;
  if (voice_bank_language == voice_interface_language()) return;
  voice_bank_state.store(VOICE_BANK_IDLE, std::memory_order_release);
  // The clip playing now is decoded into voice_samples, not read from the image.
  voice_bank_release();
  voice_bank_start();
}

void voice_bank_release() {
  std::free(voice_bank_image);
  voice_bank_image = nullptr;
  voice_bank_size = 0;
  voice_bank_rate = 0;
  voice_bank_variant_table = nullptr;
  voice_bank_variant_count = 0;
}

// ---- playing ----------------------------------------------------------------------------

int32_t voice_play_clip(int32_t index, const char16_t* text) {
  if (cfg_no_voice || index < 0 || index >= VOICE_CLIPS) return 0;
  int32_t state = voice_bank_state.load(std::memory_order_acquire);
  if ((state == VOICE_BANK_LOADED || state == VOICE_BANK_NONE) && voice_bank_language != voice_interface_language()) {
    voice_language_changed();
    return 0;
  }
  if (state != VOICE_BANK_LOADED) return 0;

  // The recording of the catalogue's own text, else one recorded for the text being shown
  // (the server may have reworded the line since the bank was made).
  const uint8_t* entry = voice_bank_image + 16 + 12 * index;
  uint32_t offset = data_read_u32(entry), count = data_read_u32(entry + 4);
  bool found = offset != 0 && count != 0 && data_read_u32(entry + 8) == voice_text_hash(catalog_text[index]);
  if (!found && text) {
    uint32_t hash = voice_text_hash(text);
    for (int32_t v = 0; v < voice_bank_variant_count; v++) {
      const uint8_t* r = voice_bank_variant_table + 16 * v;
      if (data_read_u32(r) != (uint32_t)index || data_read_u32(r + 12) != hash) continue;
      offset = data_read_u32(r + 4);
      count = data_read_u32(r + 8);
      found = offset != 0 && count != 0;
      break;
    }
  }
  if (!found) return 0;

  // A little silence of the open channel before the speech and its carrier after it.
  int32_t rate = (int32_t)voice_bank_rate;
  int32_t lead = rate / 7, tail = rate / 5;
  int32_t n = (int32_t)count;
  if (lead + n + tail > VOICE_MAX_SAMPLES) n = VOICE_MAX_SAMPLES - lead - tail;
  // The mixer may be reading the buffer: the channel stops before it is overwritten.
  film_clear_voice_slot(0);
  voice_adpcm_decode(voice_bank_image + offset, n, voice_samples + lead);
  voice_radio_filter(lead, n, tail, index);
  snd_play_pcm(0, voice_samples, lead + n + tail, rate, 3.0f * snd_gain);
  return 1;
}
