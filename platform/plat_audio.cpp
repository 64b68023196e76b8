// The sound output on SDL2 audio: one 16-bit mono 44100-Hz stream that the main loop refills in
// blocks of 512 samples, with the count of blocks still waiting to be played. When no sound
// device opens, SDL's dummy driver takes its place: it consumes the blocks at the same pace and
// plays nothing, so the game behaves the same and runs silent.
#include "platform/plat.h"

#include <SDL2/SDL.h>

static SDL_AudioDeviceID s_audio_device;
static const char* s_audio_driver = "";

// Opens the default device of the current driver for the game's format; 0 on failure.
static SDL_AudioDeviceID plat_audio_try_open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = PLAT_AUDIO_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = PLAT_AUDIO_BLOCK;  // the device's own buffer is one block
  want.callback = nullptr;          // pushed with SDL_QueueAudio from the main loop
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (dev == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return dev;
}

bool plat_audio_open() {
  if (s_audio_device) return true;
  SDL_AudioDeviceID dev = plat_audio_try_open();
  if (dev == 0) {
    // No device (no sound server, no card, a driver named in SDL_AUDIODRIVER that is not
    // there): the dummy driver, which SDL only takes by name, over whatever the variable says.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    dev = plat_audio_try_open();
  }
  if (dev == 0) return false;
  s_audio_device = dev;
  const char* name = SDL_GetCurrentAudioDriver();
  s_audio_driver = name ? name : "";
  SDL_PauseAudioDevice(dev, 0);
  return true;
}

bool plat_audio_is_open() { return s_audio_device != 0; }

const char* plat_audio_driver() { return s_audio_driver; }

int32_t plat_audio_queued_blocks() {
  if (!s_audio_device) return 0;
  uint32_t bytes = SDL_GetQueuedAudioSize(s_audio_device);
  const uint32_t block_bytes = PLAT_AUDIO_BLOCK * 2;
  return (int32_t)((bytes + block_bytes - 1) / block_bytes);
}

bool plat_audio_queue_block(const int16_t* samples) {
  if (!s_audio_device) return false;
  return SDL_QueueAudio(s_audio_device, samples, PLAT_AUDIO_BLOCK * 2) == 0;
}

void plat_audio_close() {
  if (!s_audio_device) return;
  SDL_CloseAudioDevice(s_audio_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // The silent driver forced when no device opened: an output opened again chooses afresh.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  s_audio_device = 0;
  s_audio_driver = "";
}
