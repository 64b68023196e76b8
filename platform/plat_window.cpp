// The game window, its OpenGL context and its input, on SDL2: one borderless window the size
// of the primary screen, an OpenGL 3.3 compatibility context, and an event pump that hands the
// game Windows-style input (virtual-key codes, UTF-16 characters, wheel notches of 120, raw
// relative motion) so that game code never sees SDL.
#include "platform/plat.h"

#include <SDL2/SDL.h>

#include <clocale>
#include <cstring>

static SDL_Window* s_window;
static SDL_GLContext s_gl;
static bool s_video_ready;
static bool s_captured;
static bool s_cursor_hidden;
static SDL_Cursor* s_cursor_shown;
typedef const unsigned char* (*PlatGlGetString)(unsigned int);
static PlatGlGetString s_gl_get_string;

// Events translated but not yet taken: one SDL event can become several (a key and its
// character, a text of several characters, a move and its raw motion).
enum { PLAT_EVENT_QUEUE = 256 };
static PlatEvent s_queue[PLAT_EVENT_QUEUE];
static int32_t s_queue_head;
static int32_t s_queue_count;

// ---- virtual-key codes ------------------------------------------------------------------

// The Windows virtual-key code of each key position (SDL scancodes are USB usage codes, the
// position on the keyboard). Letters keep their Latin code on every layout, as Windows does
// for the Russian layout, so W A S D and the letter keys of the key map work everywhere.
static uint8_t plat_vk_table(int32_t sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return (uint8_t)('A' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return (uint8_t)('1' + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return (uint8_t)(0x70 + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return (uint8_t)(0x7C + (sc - SDL_SCANCODE_F13));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return (uint8_t)(0x61 + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    case SDL_SCANCODE_RETURN: return 0x0D;
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_NONUSHASH: return 0xDC;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
    case SDL_SCANCODE_CAPSLOCK: return 0x14;
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C;
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;
    case SDL_SCANCODE_PAUSE: return 0x13;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_DELETE: return 0x2E;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_0: return 0x60;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    case SDL_SCANCODE_LCTRL: return 0x11;
    case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LSHIFT: return 0x10;
    case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LALT: return 0x12;
    case SDL_SCANCODE_RALT: return 0x12;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    default: return 0;
  }
}

int32_t plat_vk_from_scancode(int32_t scancode) {
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return plat_vk_table(scancode);
}

// ---- UTF-8 to UTF-16 --------------------------------------------------------------------

int32_t plat_utf8_to_utf16(const char* text, char16_t* out, int32_t cap) {
  const unsigned char* p = (const unsigned char*)text;
  int32_t n = 0;
  while (*p) {
    uint32_t c = *p;
    int32_t extra;
    uint32_t min;
    if (c < 0x80) {
      extra = 0;
      min = 0;
    } else if ((c & 0xE0) == 0xC0) {
      c &= 0x1F;
      extra = 1;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      c &= 0x0F;
      extra = 2;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      c &= 0x07;
      extra = 3;
      min = 0x10000;
    } else {
      p++;  // a stray continuation byte or an invalid lead byte: skipped
      continue;
    }
    int32_t i = 1;
    for (; i <= extra; i++) {
      if ((p[i] & 0xC0) != 0x80) break;
      c = (c << 6) | (p[i] & 0x3F);
    }
    if (i <= extra) {  // cut short: drop the lead byte and go on from the next one
      p++;
      continue;
    }
    p += extra + 1;
    // Over-long forms, surrogate code points and values beyond Unicode are not characters.
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
    if (c >= 0x10000) {
      if (n + 2 > cap) break;
      c -= 0x10000;
      out[n++] = (char16_t)(0xD800 + (c >> 10));
      out[n++] = (char16_t)(0xDC00 + (c & 0x3FF));
    } else {
      if (n + 1 > cap) break;
      out[n++] = (char16_t)c;
    }
  }
  return n;
}

// ---- the window and the context ---------------------------------------------------------

// The X input method delivers typed text in the character set of the C library's LC_CTYPE,
// which a program starts with as plain "C": Cyrillic would never arrive. Take the user's, and
// when that is not UTF-8, the C library's UTF-8. Only the character type changes: numbers and
// messages keep the "C" rules.
static void plat_text_locale() {
  const char* got = std::setlocale(LC_CTYPE, "");
  bool utf8 = got && (std::strstr(got, "UTF-8") || std::strstr(got, "utf8") || std::strstr(got, "UTF8") ||
                      std::strstr(got, "utf-8"));
  if (!utf8 && !std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, got ? got : "C");
}

static bool plat_video_init() {
  if (s_video_ready) return true;
  plat_text_locale();
  // The game pauses nothing on focus loss; a full-screen window must not minimise itself.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The first click on the window also counts as a click, as it does on Windows.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  s_video_ready = true;
  return true;
}

bool plat_screen_size(int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (!plat_video_init()) return false;
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
  *width = r.w;
  *height = r.h;
  return true;
}

bool plat_window_create(const char* title_utf8, int32_t width, int32_t height) {
  if (s_window) return true;
  if (!plat_video_init()) return false;
  // The pixel format: 8-bit red, green and blue, no alpha asked for, 24-bit depth, no
  // stencil, double-buffered. The X visual is chosen when the window is created, so these
  // must be set first. A server that only offers visuals with alpha gives alpha anyway.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  s_window = SDL_CreateWindow(title_utf8, 0, 0, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                  SDL_WINDOW_SHOWN);
  if (!s_window) return false;
  SDL_RaiseWindow(s_window);
  SDL_SetWindowInputFocus(s_window);
  SDL_StartTextInput();
  return true;
}

bool plat_gl_create_context() {
  if (s_gl) return true;
  if (!s_window) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  s_gl = SDL_GL_CreateContext(s_window);
  if (!s_gl) {
    // A driver that cannot give 3.3 may still give an older context; the caller then logs
    // what the card offers before it stops on the version test.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    s_gl = SDL_GL_CreateContext(s_window);
  }
  if (!s_gl) return false;
  SDL_GL_MakeCurrent(s_window, s_gl);
  s_gl_get_string = (PlatGlGetString)SDL_GL_GetProcAddress("glGetString");
  return true;
}

void* plat_gl_proc(const char* name) {
  if (!s_gl || !name) return nullptr;
  return SDL_GL_GetProcAddress(name);
}

const char* plat_gl_string(int32_t which) {
  static const unsigned int names[3] = {0x1F00u, 0x1F01u, 0x1F02u};  // vendor, renderer, version
  if (!s_gl || !s_gl_get_string || which < 0 || which > 2) return nullptr;
  return (const char*)s_gl_get_string(names[which]);
}

bool plat_gl_parse_version(const char* version, int32_t* major, int32_t* minor) {
  *major = *minor = 0;
  if (!version) return false;
  // "4.5 (Compatibility Profile) Mesa 22.3.6"; an "OpenGL ES " prefix is skipped.
  const char* p = version;
  for (int32_t i = 0; i < 32 && *p && (*p < '0' || *p > '9'); i++) p++;
  if (*p < '0' || *p > '9') return false;
  int32_t a = 0, b = 0;
  while (*p >= '0' && *p <= '9' && a < 1000) a = a * 10 + (*p++ - '0');
  if (*p != '.') return false;
  p++;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9' && b < 1000) b = b * 10 + (*p++ - '0');
  *major = a;
  *minor = b;
  return true;
}

bool plat_gl_version_at_least(int32_t major, int32_t minor) {
  int32_t a, b;
  if (!plat_gl_parse_version(plat_gl_string(2), &a, &b)) return false;
  return a > major || (a == major && b >= minor);
}

bool plat_gl_swap_interval(int32_t interval) {
  if (!s_gl) return false;
  return SDL_GL_SetSwapInterval(interval) == 0;
}

int32_t plat_display_refresh_hz() {
  if (!plat_video_init()) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 0;
  return mode.refresh_rate;
}

void plat_gl_swap() {
  if (s_window && s_gl) SDL_GL_SwapWindow(s_window);
}

bool plat_window_exists() { return s_window != nullptr; }

void plat_window_close() {
  if (s_gl) SDL_GL_DeleteContext(s_gl);
  if (s_window) {
    SDL_StopTextInput();
    SDL_DestroyWindow(s_window);
  }
  if (s_video_ready) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s_gl = nullptr;
  s_window = nullptr;
  s_video_ready = false;
  s_gl_get_string = nullptr;
  s_captured = false;
  s_cursor_hidden = false;
  s_cursor_shown = nullptr;
  s_queue_head = s_queue_count = 0;
}

static int32_t s_test_foreground = -1;

void plat_test_set_foreground(int32_t in_front) { s_test_foreground = in_front; }

bool plat_window_foreground() {
  if (s_test_foreground >= 0) return s_test_foreground != 0;
  if (!s_window) return false;
  return (SDL_GetWindowFlags(s_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void plat_window_hide() {
  if (s_window) SDL_HideWindow(s_window);
}

void plat_window_set_title(const char* title_utf8) {
  if (s_window && title_utf8) SDL_SetWindowTitle(s_window, title_utf8);
}

const char* plat_window_error() { return SDL_GetError(); }

// ---- mouse ------------------------------------------------------------------------------

void plat_mouse_capture(bool on) {
  if (!s_window) return;
  if (on == s_captured) return;
  s_captured = on;
  SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void plat_cursor_clip(bool on) {
  if (!s_window) return;
  SDL_SetWindowGrab(s_window, on ? SDL_TRUE : SDL_FALSE);
}

bool plat_mouse_relative(bool on) {
  if (!s_window) return false;
  return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

void plat_cursor_warp(int32_t x, int32_t y) {
  if (s_window) SDL_WarpMouseInWindow(s_window, x, y);
}

PlatCursor* plat_cursor_create(const uint32_t* argb, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y) {
  if (!s_video_ready || !argb || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
  if (hot_x < 0 || hot_x >= width || hot_y < 0 || hot_y >= height) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_LockSurface(s);
  for (int32_t y = 0; y < height; y++) {
    std::memcpy((unsigned char*)s->pixels + (size_t)y * (size_t)s->pitch, argb + (size_t)y * (size_t)width,
                (size_t)width * 4u);
  }
  SDL_UnlockSurface(s);
  SDL_Cursor* c = SDL_CreateColorCursor(s, hot_x, hot_y);
  SDL_FreeSurface(s);
  return (PlatCursor*)c;
}

PlatCursor* plat_cursor_system_cross() {
  if (!s_video_ready) return nullptr;
  return (PlatCursor*)SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
}

void plat_cursor_show(PlatCursor* cursor) {
  if (!s_window) return;
  if (!cursor) {
    if (!s_cursor_hidden) SDL_ShowCursor(SDL_DISABLE);
    s_cursor_hidden = true;
    return;
  }
  if ((SDL_Cursor*)cursor != s_cursor_shown) SDL_SetCursor((SDL_Cursor*)cursor);
  s_cursor_shown = (SDL_Cursor*)cursor;
  if (s_cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
  s_cursor_hidden = false;
}

// ---- events -----------------------------------------------------------------------------

static PlatEvent* plat_queue_push(int32_t kind) {
  if (s_queue_count >= PLAT_EVENT_QUEUE) return nullptr;  // a flood: the newest are dropped
  PlatEvent* e = &s_queue[(s_queue_head + s_queue_count) % PLAT_EVENT_QUEUE];
  s_queue_count++;
  std::memset(e, 0, sizeof *e);
  e->kind = kind;
  return e;
}

static void plat_queue_char(int32_t unit) {
  PlatEvent* e = plat_queue_push(PLAT_EVENT_CHAR);
  if (e) e->ch = unit;
}

static void plat_translate(const SDL_Event* ev) {
  switch (ev->type) {
    case SDL_QUIT:  // the window's close, and SIGTERM/SIGINT, which SDL turns into a quit
      plat_queue_push(PLAT_EVENT_CLOSE);
      break;
    case SDL_WINDOWEVENT:
      if (ev->window.event == SDL_WINDOWEVENT_CLOSE) {
        plat_queue_push(PLAT_EVENT_CLOSE);
      } else if (ev->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        plat_queue_push(PLAT_EVENT_FOCUS_LOST);
        if (s_captured) {
          plat_mouse_capture(false);
          plat_queue_push(PLAT_EVENT_CAPTURE_LOST);
        }
      } else if (ev->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        plat_queue_push(PLAT_EVENT_FOCUS_GAINED);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int32_t vk = plat_vk_from_scancode(ev->key.keysym.scancode);
      if (!vk) break;
      bool down = ev->type == SDL_KEYDOWN;
      bool alt = (ev->key.keysym.mod & KMOD_ALT) != 0;
      if (down && alt && vk == 0x73) {  // Alt+F4 closes the window, as on the desktop it replaces
        plat_queue_push(PLAT_EVENT_CLOSE);
        break;
      }
      PlatEvent* e = plat_queue_push(down ? PLAT_EVENT_KEY_DOWN : PLAT_EVENT_KEY_UP);
      if (!e) break;
      e->key = vk;
      e->repeat = ev->key.repeat ? 1 : 0;
      // Keys pressed with Alt, Alt itself and F10 are system keys: they open no key map.
      e->system = (alt || vk == 0x12 || vk == 0x79) ? 1 : 0;
      // Text input carries printable characters only; the control characters the game's
      // text fields expect come from their keys, auto-repeat included.
      if (down && !e->system && (vk == 0x08 || vk == 0x09 || vk == 0x0D || vk == 0x1B)) plat_queue_char(vk);
      break;
    }
    case SDL_TEXTINPUT: {
      char16_t units[64];
      int32_t n = plat_utf8_to_utf16(ev->text.text, units, 64);
      for (int32_t i = 0; i < n; i++) plat_queue_char(units[i]);
      break;
    }
    case SDL_MOUSEMOTION: {
      PlatEvent* e = plat_queue_push(PLAT_EVENT_MOUSE_MOVE);
      if (e) {
        e->x = ev->motion.x;
        e->y = ev->motion.y;
      }
      if (ev->motion.xrel || ev->motion.yrel) {
        e = plat_queue_push(PLAT_EVENT_RAW_MOTION);
        if (e) {
          e->dx = ev->motion.xrel;
          e->dy = ev->motion.yrel;
        }
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int32_t b;
      if (ev->button.button == SDL_BUTTON_LEFT) b = PLAT_BUTTON_LEFT;
      else if (ev->button.button == SDL_BUTTON_RIGHT) b = PLAT_BUTTON_RIGHT;
      else if (ev->button.button == SDL_BUTTON_MIDDLE) b = PLAT_BUTTON_MIDDLE;
      else break;
      PlatEvent* e = plat_queue_push(ev->type == SDL_MOUSEBUTTONDOWN ? PLAT_EVENT_BUTTON_DOWN : PLAT_EVENT_BUTTON_UP);
      if (e) {
        e->button = b;
        e->x = ev->button.x;
        e->y = ev->button.y;
        e->shift = (SDL_GetModState() & KMOD_SHIFT) ? 1 : 0;
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      int32_t notches = ev->wheel.y;
      if (ev->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (!notches) break;
      PlatEvent* e = plat_queue_push(PLAT_EVENT_WHEEL);
      if (e) {
        e->wheel = notches * 120;
        int32_t x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        e->x = x;
        e->y = y;
      }
      break;
    }
    default:
      break;
  }
}

bool plat_next_event(PlatEvent* out) {
  if (!s_video_ready) return false;
  while (s_queue_count == 0) {
    SDL_Event ev;
    if (!SDL_PollEvent(&ev)) return false;
    plat_translate(&ev);
  }
  *out = s_queue[s_queue_head];
  s_queue_head = (s_queue_head + 1) % PLAT_EVENT_QUEUE;
  s_queue_count--;
  return true;
}

// ---- clipboard ----------------------------------------------------------------------------

bool plat_clipboard_set(const char* utf8) {
  if (!utf8 || !s_video_ready) return false;
  return SDL_SetClipboardText(utf8) == 0;
}

bool plat_clipboard_get(char* buf, size_t cap) {
  if (!buf || cap == 0) return false;
  buf[0] = 0;
  if (!s_video_ready || !SDL_HasClipboardText()) return false;
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  size_t n = std::strlen(text);
  if (n > cap - 1) n = cap - 1;
  std::memcpy(buf, text, n);
  buf[n] = 0;
  SDL_free(text);
  return true;
}
