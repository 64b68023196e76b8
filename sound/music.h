// The procedural music: a song is a small record of harmony and rhythm chosen from built-in
// tables by hashing a seed; the mixer runs one music step per sixteenth note, and each step
// starts ordinary synthesiser voices (pad, bass, melody, drums) by the music mode.
#pragma once
#include <cstdint>

struct MusicSong {
  int8_t chord_root[8];     // semitones from the song's root, one per bar of the eight-bar cycle
  uint8_t chord_third[8];   // 3 minor, 4 major
  uint8_t scale[7];         // semitone offsets of the scale degrees
  int8_t root_offset;       // -5..4, transposes the whole song
  uint8_t bass[16];         // 0..4 per step: root, third, fifth, octave, octave third
  uint8_t pluck[16];        // 0..2 per step: none, root, octave
  uint8_t drum_a[16];       // kick accents
  uint8_t drum_b[16];       // snare accents
  float step_fast;          // seconds per sixteenth in contact and the factory
  float step_slow;          // seconds per sixteenth elsewhere
};
static_assert(sizeof(MusicSong) == 96, "MusicSong is 96 bytes");

extern MusicSong music_song;       // the song being played
extern MusicSong music_song_next;  // made by music_setup, taken at an eight-bar boundary
extern int32_t music_song_pending;
extern float music_bar_intensity;  // music_intensity latched at the start of each bar
extern uint32_t music_melody_state;  // the melody's own generator; 777 at start, never reset in play

// The song music_setup makes from a seed (a pure function of it).
void music_song_from_seed(uint32_t seed, MusicSong* out);
// One sixteenth note; called by the mixer.
void music_step();
// The music as at start-up: the menu song at its own pace, nothing pending, the count at 0.
void music_reset();
// 55 Hz times 2^(n / 12): note 0 is A at 55 Hz.
float music_note(float n);
