// The software mixer: 56 synthesiser voices, two PCM channels for recorded speech, the
// air-combat engine drone and the music clock, summed per sample into an echo line and a soft
// clipper. Everything runs on the main thread between frames; the output only reads the blocks
// once they are queued.
#pragma once
#include <cstdint>

enum {
  SND_RATE = 44100,
  SND_VOICES = 56,
  SND_BLOCK = 512,         // samples mixed per block
  SND_QUEUE_AHEAD = 5,     // blocks kept ahead of the speaker (2560 samples, 58 ms)
  SND_ECHO_LENGTH = 20500, // 0.4649 s of delay
  SND_PCM_CHANNELS = 2,
  SND_DRONE_CHANNELS = 2,
  SND_DRONE_HOLD = 14700,  // samples a drone target lasts after the last snd_engine_set
};

struct SoundVoice {
  int32_t active;        // 0 free, 1 sounding
  int32_t waveform;      // SoundWaveform
  int32_t samples_left;  // remaining length in output samples
  float frequency;       // Hz (sine, saw, square)
  float frequency_factor;  // multiplied into the frequency after every sample
  float phase;           // [0, 1)
  float gain;            // current amplitude
  float gain_factor;     // multiplied into the gain after every sample
  float cutoff;          // filter Hz; 0 no filter
  float cutoff_factor;   // multiplied into the cutoff after every filtered sample
  float filter1;         // the two one-pole stages
  float filter2;
  float attack_level;    // rises from 0 to 1
  float attack_step;     // added per sample while the level is below 1
  float echo_send;       // share of the output that enters the echo line
  int32_t start_delay;   // output samples to wait before sounding
};
static_assert(sizeof(SoundVoice) == 64, "SoundVoice is sixteen words");

extern SoundVoice snd_voices[SND_VOICES];
// The slot taken when no voice is free; advances by one each time it is used.
extern int32_t snd_voice_victim;

// A recorded clip being played: the radio and film voices share channel 0.
struct PcmChannel {
  const int16_t* samples;  // owned by the clip's decoder; null = idle
  int32_t count;
  float position;          // in clip samples
  float step;              // clip rate / 44100
  float volume;            // the caller's volume / 32768
};
extern PcmChannel snd_pcm[SND_PCM_CHANNELS];

// The echo line: the voices' echo sends, delayed, low-passed and fed back.
extern float snd_echo_ring[SND_ECHO_LENGTH];
extern int32_t snd_echo_index;
extern float snd_echo_feedback;

// One engine drone channel: three targets and the eased state that follows them.
struct EngineDroneChannel {
  float target_level, target_speed, target_hiss;
  float level, speed, hiss;
  float phase1, phase2;
  float lowpass[7];  // body 2, rumble 1, hiss low 2, hiss high 1, hiss band 1
};
extern EngineDroneChannel snd_drone[SND_DRONE_CHANNELS];
extern int32_t snd_drone_hold;  // samples left of the last snd_engine_set

// The music clock: seconds to the next sixteenth note, and the two step lengths of the song.
extern float music_step_timer;
extern float music_step_fast;
extern float music_step_slow;

// The output is open (false: the game runs silent, the in-memory state still works).
extern int32_t snd_output_open;

// Silences the mixer as the program starts it: no voice, clip, echo or engine drone sounding,
// the next voice taken from slot 0, and no delay or echo send for the voices to come.
void snd_mixer_reset();

// Computes 512 output samples in place.
void snd_mix_buffer(int16_t* samples);
// One sample of both engine drone channels.
float snd_engine_drone();
// One one-pole low-pass step over state; returns the new state.
float snd_lowpass(float* state, float x, float cutoff);
// The soft clipper: 12500 * out / sqrt(0.175 * out^2 + 1), truncated.
int16_t snd_soft_clip(float out);
