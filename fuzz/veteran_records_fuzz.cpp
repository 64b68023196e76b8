// Fuzz target for the veteran records the server sends (eight records of 424 bytes, the token,
// the availability words and the waiting time): every reader of them and the veteran view that
// draws them. A field read from the wire is a number (a NaN counts as 0), a label is one of the
// catalogue's veteran stat names, a stat is open or not, the view's choice stays one of the
// fourteen, and every line drawn stays in its buffer (the address checker sees a step past it).
//
// Input: six bytes (whether the records count as received, the row shown, the chosen stat, a
// click and its place), the three column thresholds, then the eight records, the token, the
// availability words and the waiting time. The choices come first, so short inputs draw too.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "app/input.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "fuzz_input.h"
#include "ui/ui.h"


extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_ui_install();
  // The messages the view sends are kept and counted instead of going out.
  net_test_capture = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader in{data, size};
  uint8_t pick[6];
  in.take(pick, sizeof pick);
  // The thresholds of the stats' columns are rules values: any value the server may send.
  in.take(&data_rules[651], 3 * 4);
  in.take(squad_veteran_records, sizeof squad_veteran_records);
  in.take(squad_veteran_token, sizeof squad_veteran_token);
  in.take(squad_veteran_avail, sizeof squad_veteran_avail);
  in.take(&squad_veteran_seconds, sizeof squad_veteran_seconds);
  squad_veteran_received = pick[0] & 1;

  for (int32_t row = 0; row < VETERAN_ROWS; row++) {
    const uint8_t* r = squad_veteran_records[row];
    for (int32_t offset = 0; offset + 8 <= VETERAN_RECORD_BYTES; offset += 8) {
      double v = squad_veteran_field(r, offset);
      if (v != v) abort();
    }
    int32_t cls = squad_veteran_class((int32_t)(r[0] | r[1] << 8 | r[2] << 16 | (uint32_t)r[3] << 24));
    if (cls < 0 || cls > 8) abort();
    for (int32_t a = -1; a <= VETERAN_STATS; a++) {
      int32_t open = squad_veteran_stat_open(r, a);
      if (open != 0 && open != 1) abort();
      if ((a < 0 || a >= VETERAN_STATS) && open) abort();
      if (a < 0 || a >= VETERAN_STATS) continue;
      const char16_t* label = squad_veteran_label(r, a);
      if (label < catalog_text[2526] || label > catalog_text[2526 + 35]) abort();
    }
  }

  // The view of one row, with or without a click somewhere on it.
  int32_t row = pick[1] % (VETERAN_ROWS + 2) - 1;  // -1 and 8 are no rows
  squad_veteran_choice = pick[2] % 15 - 1;
  mouse_x = pick[3] * 4;
  mouse_y = pick[4] * 2;
  input_click = pick[5] & 1;
  ui_fake_clear();
  int32_t sent_before = net_test_sent_count;
  squad_veteran_view(40.0f, 60.0f, 524.0f, row);
  // A confirmed choice goes to the server as one message of 20 bytes naming the row shown and a
  // stat of the fourteen.
  if (net_test_sent_count != sent_before) {
    if (net_test_sent_length != 20 || net_test_sent[2] != MSG_SKILL_POINT || net_test_sent[4] != row ||
        net_test_sent[5] > 13 || squad_veteran_choice != -1)
      abort();
  }
  squad_veteran_bar(40.0f, 420.0f, 512.0f, row);
  if (squad_veteran_choice < -1 || squad_veteran_choice > 13) abort();
  if (ui_fake_state.unbalanced != 0 || ui_fake_state.in_batch) abort();
  input_click = 0;
  return 0;
}
