// The radio voice clip bank: the recorded radio lines of one language ("voice.dat" or
// "voice-en.dat"), downloaded from the game server and kept in the game's application-data
// folder. A line is found by its number and the hash of its text, decoded from 4-bit IMA-ADPCM,
// given a randomised radio treatment and played on PCM channel 0 of the mixer.
#pragma once
#include <atomic>
#include <cstdint>

// ---- the bank file (little-endian) ------------------------------------------------------
//   0  "DVVC"
//   4  u32 version, 1
//   8  u32 clip count, 792 (one per radio line)
//  12  u32 sample rate, 4000..48000 Hz
//  16  792 entries of 12 bytes: u32 data offset (0 = no clip), u32 sample count, u32 text hash
// 9520 clip data (two samples per byte, the low nibble first), then optionally the variants
//      table of 16-byte records (u32 clip index, u32 data offset, u32 sample count, u32 text
//      hash) and a 12-byte trailer: "DVVX", u32 table offset, u32 variant count.
enum {
  VOICE_CLIPS = 792,
  VOICE_BANK_HEADER = 16 + VOICE_CLIPS * 12,  // 9520: where clip data may begin
  VOICE_MAX_SAMPLES = 400000,                 // per clip, and the size of the play buffer
  VOICE_BANK_MAX_FILE = 0x2FFFFFF,            // a local file above this is not read
  VOICE_VARIANTS_MAX = 20000,
  VOICE_RATE_MIN = 4000,
  VOICE_RATE_MAX = 48000,
};
static_assert(VOICE_BANK_HEADER == 9520, "the clip entries end at byte 9520");

// voice_bank_state values.
enum { VOICE_BANK_IDLE = 0, VOICE_BANK_LOADING = 1, VOICE_BANK_LOADED = 2, VOICE_BANK_NONE = 3 };

// ---- state ------------------------------------------------------------------------------
// The loader thread writes the image, its size, rate and variants, then the state (release);
// the main thread reads them only after it sees VOICE_BANK_LOADED (acquire), and releases the
// image only in states 2 and 3, after the thread has ended.
extern std::atomic<int32_t> voice_bank_state;  // VOICE_BANK_*
extern int32_t voice_bank_language;            // the language loading or loaded: 0 Russian, 1 English
extern uint8_t* voice_bank_image;              // the whole bank (owned), null when none
extern uint32_t voice_bank_size;
extern uint32_t voice_bank_rate;               // Hz, from the header
extern const uint8_t* voice_bank_variant_table;  // into the image; null when none
extern int32_t voice_bank_variant_count;
// Every clip is decoded here and played from here; a new play stops the channel first.
extern int16_t voice_samples[VOICE_MAX_SAMPLES];
// The radio treatment's noise generator (a linear congruential one of its own).
extern uint32_t voice_radio_noise_state;

// ---- the file ---------------------------------------------------------------------------

// 1 when the image is a bank: magic, version, count and rate right, and every clip inside the
// file (offset past the entries, at most 400000 samples, its bytes within the size).
int32_t voice_bank_check(const uint8_t* image, uint32_t size);
// The variants table of a checked bank: its count (0 when the file has none, or when any
// record is bad, which discards the whole table) and its offset.
int32_t voice_bank_variants(const uint8_t* image, uint32_t size, uint32_t* table_offset);
// FNV-1a over the text's UTF-16 units, low byte first; the text ends at its zero.
uint32_t voice_text_hash(const char16_t* text);

// ---- decoding ---------------------------------------------------------------------------

// One IMA-ADPCM step: the next sample from a 4-bit code, advancing the predictor and step index.
int16_t voice_adpcm_step(int32_t code, int32_t* predictor, int32_t* step_index);
// Decodes count samples (two per byte, the low nibble first) from predictor 0 and step index 0.
void voice_adpcm_decode(const uint8_t* data, int32_t count, int16_t* out);

// ---- the radio treatment ----------------------------------------------------------------

// One second-order section (a low-pass or high-pass of the audio-equalizer cookbook, Q 0.7071)
// with its own history.
struct VoiceBiquad {
  float b0, b1, b2, a1, a2;
  float x1, x2, y1, y2;
};
// Sets the section for the cutoff f Hz at the sample rate; the history is zeroed.
void voice_biquad_set(VoiceBiquad* q, int32_t high_pass, float f, float rate);
float voice_biquad_run(VoiceBiquad* q, float x);
// The radio treatment of voice_samples[0 .. lead + count + tail): band-pass, saturation,
// wobble, drop-outs, hiss, crackle and squelch clicks around the speech at [lead, lead + count),
// then a normalisation of at most three times. clip makes each line sound a little different.
void voice_radio_filter(int32_t lead, int32_t count, int32_t tail, int32_t clip);

// ---- loading and playing ----------------------------------------------------------------

// Starts the loader thread for the interface language, unless the radio voice is off or a
// bank is loading, loaded or found missing.
void voice_bank_start();
// After a language switch: a bank loaded (or found missing) for the other language is
// released and the loader started again. Nothing while a load runs.
void voice_language_changed();
// Frees the loaded bank's image and forgets its clips and variants (the state is the caller's).
void voice_bank_release();
// Speaks radio line index (0..791) whose shown text is text (may be null): the bank's clip when
// its recorded text is the catalogue's, else a variant recorded for the shown text. 1 when a
// clip was started.
int32_t voice_play_clip(int32_t index, const char16_t* text);
// The loader thread's body (tests call it directly): sets the state to 2 or 3 at its end.
void voice_bank_thread();
