// What the sound tests share: rendering the mixer offline into a buffer, and WAV files and
// spectrum pictures saved under the build folder for people to listen to and look at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Puts the mixer back to its start: all voices free, echo, drone and PCM silent, group
// settings at their defaults, music switched off at the start of its grid with its melody
// generator at its start value, cosmetic generator at the given state.
void test_sound_reset(uint32_t fx_state);
// The samples in the whole 512-sample blocks that cover the given seconds.
int32_t test_sound_render_length(float seconds);
// Mixes whole 512-sample blocks covering at least the given seconds.
std::vector<int16_t> test_sound_render(float seconds);
// Voices now sounding or waiting to sound.
int32_t test_sound_active_voices();
// Saves 16-bit mono 44100-Hz samples as <build folder>/<name>.
bool test_save_wav(const std::string& name, const std::vector<int16_t>& samples);
// Saves a spectrum picture (time across, 0..11025 Hz up, brightness by level in decibels) as
// <build folder>/<name>.
bool test_save_spectrogram(const std::string& name, const std::vector<int16_t>& samples);
// Energy of the samples in the band [lo, hi) Hz, summed over 1024-sample windows.
double test_band_energy(const std::vector<int16_t>& samples, float lo, float hi);
