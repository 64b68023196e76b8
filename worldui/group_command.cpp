// The group command message (75): the group panels and the duel call send their sub-commands
// through one builder, with the emblem colours chosen for the group.
#include "net/net.h"
#include "worldui/worldui.h"

int32_t wui_group_emblem[3] = {1, 5, 3};

void wui_send_msg75(int32_t sub, int32_t value, const char16_t* text) {
  uint8_t m[36] = {};
  m[0] = 36;
  m[2] = 75;
  m[3] = (uint8_t)sub;
  for (int32_t i = 0; i < 4; i++) m[4 + i] = (uint8_t)((uint32_t)value >> (8 * i));
  for (int32_t i = 0; text && i < 11 && text[i]; i++) {
    m[8 + 2 * i] = (uint8_t)text[i];
    m[9 + 2 * i] = (uint8_t)(text[i] >> 8);
  }
  for (int32_t k = 0; k < 3; k++) m[32 + k] = (uint8_t)wui_group_emblem[k];
  net_send(m, 36);
}
