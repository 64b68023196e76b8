// What the squad says: the radio operator's messages in the world (a catalogue line with its
// names declined, the radio beep and, when the bank has it, the recorded voice) and the
// soldiers' short battle remarks shown as speech bubbles. Shuffled bags of variants and rate
// limits keep both from repeating themselves; each soldier speaks with one of four voices.
#pragma once
#include <cstdint>

#include "sound/sound.h"

struct Unit;

enum {
  VOICE_RADIO_EVENTS = 33,   // radio line of event e, voice v, variant k: catalogue slot e * 24 + v * 6 + k
  VOICE_RADIO_VARIANTS = 6,
  VOICE_LINE_EVENTS = 14,    // battle remark of event e, voice v, variant k: (e * 4 + v) * 8 + k
  VOICE_LINE_VARIANTS = 8,
  VOICE_VOICES = 4,
  VOICE_UNITS = 40,          // battle unit slots
  VOICE_RADIO_TEXT_UNITS = 160,
  VOICE_RADIO_LINE2_UNITS = 320,
  VOICE_RADIO_SPEAKER_UNITS = 48,
  VOICE_RADIO_DETAIL_UNITS = 320,
  VOICE_LINE_TEXT_MAX = 79,  // characters of a battle remark
};

// ---- radio messages ---------------------------------------------------------------------

extern float voice_radio_last_time;   // game_time of the last message
extern float voice_radio_next_time;   // an unforced message waits until then
extern int32_t voice_radio_last_event;  // -1: no message to show
extern float voice_radio_event_time[VOICE_RADIO_EVENTS];  // game_time of each event's last message
extern char16_t voice_radio_text[VOICE_RADIO_TEXT_UNITS];  // the message's first line
extern char16_t voice_radio_line2[VOICE_RADIO_LINE2_UNITS];  // its second line (the caller's detail)
extern char16_t voice_radio_speaker[VOICE_RADIO_SPEAKER_UNITS];  // "Radio operator: name"
extern const char16_t* voice_radio_shown;  // the first line the radio panel shows
extern int32_t voice_radio_values[3];      // the cell x, y a message is about, and 1 when it is about one
extern int32_t voice_radio_reveal;         // characters the panel has typed out; 0 per message
extern char16_t voice_radio_detail[VOICE_RADIO_DETAIL_UNITS];  // filled by a caller before a message
// The row of the name table that "#" plus a case letter names: 0..3 the site kinds, any other
// value the generic row.
extern int32_t voice_radio_name_row;

// Gives radio message event (0..32): refused (0) before the catalogue is installed, while muted
// or a film runs, within 6 s of the last message, and, unless forced, before the next time.
// first, second and third are the cell the message is about (x, y, 1) or zeros.
int32_t voice_radio_message(int32_t event, int32_t force, int32_t first, int32_t second, int32_t third);
// The open-channel sound of the radio.
void snd_radio_beep();
// Rewrites "#" plus a case letter (и р д в т п) in place with the name of that case from the
// name table; at most min(capacity, 160) - 1 units are kept.
void voice_expand_names(char16_t* text, int32_t capacity, int32_t capitalise_first);

// ---- soldiers' battle remarks -----------------------------------------------------------

extern float voice_line_next_time;                 // nobody speaks before then
extern float voice_line_unit_time[VOICE_UNITS];    // when each unit last spoke; 0 never
extern int32_t voice_line_wounded_said[VOICE_UNITS];  // the unit said it is badly hurt

// The radio and the remarks as at start-up: no message given or shown, nobody has spoken, the
// bags to be shuffled again.
void voice_lines_reset();

// Which of the four voices a soldier speaks with.
int32_t voice_soldier_variant(const Unit* unit);
// The closest other soldier who can speak (Chebyshev cells, below 99; ties keep the lower
// slot), -1 when none.
int32_t voice_nearest_speaker(int32_t unit);
