// Fuzz target for the bug report's header and message, built from texts that come from the
// server (catalogue texts, notifications, the nick) and from the player (the typed text): any
// units in any slot, none of them need end within its buffer. The header must stay within its
// 800 units with no zero inside, and the message's head must describe exactly the bytes that
// follow it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/game_state.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "ui/notify.h"
#include "ui/report.h"

static const int32_t k_slots[] = {1927, 1928, 1929, 1930, 1931, 1932, 1933, 1934, 1935, 1936, 1937, 1938, 1939};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  game_state = data[0] % 8;
  ui_notice_count = data[1];
  size_t at = 2;
  // Fills a buffer of units from the input, cycling; a zero byte pair ends a text early only
  // where the input says so.
  auto fill = [&](char16_t* dst, int32_t units) {
    for (int32_t i = 0; i < units; i++) {
      if (at + 1 >= size) at = 2;
      dst[i] = (char16_t)(data[at] | data[at + 1] << 8);
      at += 2;
    }
  };
  for (int32_t slot : k_slots) fill(catalog_text[slot], (int32_t)(data[1] & 1 ? CATALOG_SLOT_UNITS : 40));
  fill(acct_nick, ACCT_NICK_UNITS);
  for (auto& line : ui_notice_history) fill(line, UI_NOTICE_HISTORY_UNITS);
  fill(ui_report_text, UI_REPORT_TEXT_MAX + 1);
  ui_report_category = data[0] >> 4;

  static char16_t header[UI_REPORT_HEADER_UNITS];
  int32_t m = ui_report_header(header);
  if (m < 0 || m >= UI_REPORT_HEADER_UNITS || header[m] != 0) abort();
  for (int32_t i = 0; i < m; i++)
    if (header[i] == 0) abort();
  static uint8_t message[UI_REPORT_MESSAGE_BYTES];
  int32_t length = ui_report_message(message);
  int32_t n = message[4] | message[5] << 8;
  if (length < 6 || length > UI_REPORT_MESSAGE_BYTES) abort();
  if ((message[0] | message[1] << 8) != length || message[2] != MSG_BUG_REPORT || message[3] > 1) abort();
  if (n > UI_REPORT_TEXT_MAX || 6 + 2 * n > length) abort();
  // Little-endian units: the bytes after the text are the header's own.
  if (length - 6 - 2 * n != 2 * m || std::memcmp(message + 6 + 2 * n, header, (size_t)(2 * m)) != 0) abort();
  return 0;
}
