// Message boxes through SDL: the fatal start-up messages and the crash report's box.
#include <SDL2/SDL.h>

#include "platform/plat.h"

bool plat_message_box(const char* title, const char* text) {
  // The game's texts end their lines with CR LF; SDL breaks lines at LF alone.
  static char shown[8192];
  size_t n = 0;
  for (const char* p = text ? text : ""; *p && n + 1 < sizeof shown; p++) {
    if (*p != '\r') shown[n++] = *p;
  }
  shown[n] = 0;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title ? title : "", shown, nullptr) == 0;
}
