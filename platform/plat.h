// The platform layer: the few operating-system services the game asks for, on Linux.
// Game code calls only these plat_* functions; SDL, curl, FreeType, fontconfig and OpenSSL
// headers are included by platform/*.cpp and nowhere else. Paths cross this boundary as UTF-8.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- clocks -----------------------------------------------------------------------------

// Milliseconds since some start, wrapping at 2^32 like the Windows tick count.
uint32_t plat_tick_count();
// High-resolution counter and its ticks per second.
uint64_t plat_perf_counter();
uint64_t plat_perf_frequency();

struct PlatLocalTime {
  int32_t year, month, day, hour, minute, second, millisecond;
};
void plat_local_time(PlatLocalTime* out);
// UTC in 100-nanosecond steps since 1601-01-01 (the Windows file time).
uint64_t plat_file_time_utc();
void plat_sleep(uint32_t ms);

// ---- files and places -------------------------------------------------------------------

enum { PLAT_PATH_MAX = 1024 };

// The executable's full path and its folder (with a trailing '/'); false when unknown or
// the buffer is too small.
bool plat_exe_path(char* buf, size_t cap);
bool plat_exe_dir(char* buf, size_t cap);
// A per-user file next to the executable: the executable's path without its extension plus
// the suffix (".cfg", ".sav", ".wld", ".acc", ".log", ".rcv").
bool plat_user_file_path(char* buf, size_t cap, const char* suffix);
// The application-data root: LOCALAPPDATA, else $XDG_DATA_HOME, else ~/.local/share.
bool plat_appdata_root(char* buf, size_t cap);
// The system's temporary folder (TMPDIR, else /tmp), without a trailing '/'.
bool plat_temp_dir(char* buf, size_t cap);

// Writes the whole file through a temporary file of its own in the same folder
// ("<path>.<pid>-<n>.tmp"): write, flush to disk, rename over the target. On any failure the
// temporary file is removed and the old file is untouched. Refused (false, nothing written)
// while another copy of the game owns the save folder.
bool plat_write_file_atomic(const char* path, const void* data, size_t len);
// Removes the temporary files of atomic writes left in the folder by processes that no longer
// run (a copy killed mid-write); the count removed.
int32_t plat_remove_stale_temps(const char* dir);
// The save folder (the folder of the per-user files) belongs to one copy of the game at a
// time: an advisory lock on "<exe>.lock", held until the process ends. PLAT_SAVE_IN_USE: another
// copy holds it, and from then on this process writes no kept file. PLAT_SAVE_NO_LOCK: the lock
// file cannot be made (a read-only folder); writes are left to succeed or fail on their own.
enum { PLAT_SAVE_NO_LOCK = -1, PLAT_SAVE_IN_USE = 0, PLAT_SAVE_OWNED = 1 };
int32_t plat_claim_save_folder();
// False once another copy was found to own the save folder.
bool plat_saves_allowed();
// Reads at most cap bytes of the file into buf; the count read, or -1 when it cannot be
// opened or read. Reading cap = expected + 1 tells a too-long file from a right one.
int64_t plat_read_file(const char* path, void* buf, size_t cap);
// Reads a file that must be a regular file of this user's, not reached through a symbolic link:
// at most cap bytes into buf; the count read, or -1 when it is missing, is anything else
// (a link, a folder, a device, another user's file) or cannot be read. For files that hold
// secrets of the player (the remembered account).
int64_t plat_read_user_file(const char* path, void* buf, size_t cap);
// Appends bytes to a file, creating it when missing (logs only: they are never atomic). A
// symbolic link in the file's place is not followed: the append fails.
bool plat_append_file(const char* path, const void* data, size_t len);
// The size of a file, or -1 when it does not exist.
int64_t plat_file_size(const char* path);
bool plat_file_exists(const char* path);
bool plat_delete_file(const char* path);
bool plat_rename_file(const char* from, const char* to);
// Creates one folder level; true when it exists afterwards. *created tells whether it is new.
bool plat_make_dir(const char* path, bool* created);
// Creates one folder level private to the user (0700), or accepts an existing one only when it
// is a real folder (no symbolic link) owned by the user, closing it to others if it was open.
// For folders in a shared place such as the temporary folder.
bool plat_make_private_dir(const char* path);
// Shows a folder in the desktop's file manager: starts "xdg-open" with the path as its one
// argument (no shell) and does not wait for it. False when the process could not be started.
bool plat_open_folder(const char* path);
// Opens a web address in the default browser the same way (xdg-open, the address its one
// argument, no shell). The caller has checked the address.
bool plat_open_url(const char* url);

// ---- sealing secrets for this user ---------------------------------------------------------
// The stand-in for the system's data protection: bytes sealed with AES-256-GCM under a random
// key of this user's, kept in "seal.key" inside key_folder (made private: 0700; the key file
// 0600, made on first use). A blob opens only with that key and only unaltered, so a copy taken
// to another user or machine opens nowhere.

enum { PLAT_SEAL_OVERHEAD = 29 };  // a version byte, a 12-byte nonce and a 16-byte tag

// Seals len bytes into out (cap at least len + PLAT_SEAL_OVERHEAD); the sealed length, or -1.
int64_t plat_seal(const char* key_folder, const void* plain, size_t len, void* out, size_t cap);
// Opens a sealed blob into out; the plain length, or -1 when the key is missing or the blob was
// not sealed with it or was altered (out then holds nothing of it).
int64_t plat_unseal(const char* key_folder, const void* sealed, size_t len, void* out, size_t cap);
// Overwrites memory with zeros in a way the compiler keeps (buffers that held secrets).
void plat_wipe(void* data, size_t len);

// ---- threads and locks ------------------------------------------------------------------

typedef void (*PlatThreadFn)(void* arg);
struct PlatThread;  // opaque
// Starts a thread; nullptr when it cannot start.
PlatThread* plat_thread_start(PlatThreadFn fn, void* arg);
// Waits for the thread to end and frees its handle.
void plat_thread_join(PlatThread* t);
// Lets the thread run on alone; its handle is freed.
void plat_thread_detach(PlatThread* t);

// A recursive lock (the Windows critical section): the owner may enter again.
struct PlatLock {
  alignas(16) unsigned char storage[64];
};
void plat_lock_init(PlatLock* l);
void plat_lock_destroy(PlatLock* l);
void plat_lock_enter(PlatLock* l);
bool plat_lock_try_enter(PlatLock* l);
void plat_lock_leave(PlatLock* l);

// ---- environment and system -------------------------------------------------------------

// Copies the variable's value; false when it is unset, empty or does not fit.
bool plat_getenv(const char* name, char* buf, size_t cap);
uint64_t plat_memory_total_bytes();
uint32_t plat_cpu_count();
// The kernel's version (major, minor, build) for the start line.
void plat_system_version(uint32_t* major, uint32_t* minor, uint32_t* build);
// This system's name for the start line ("Linux").
const char* plat_system_name();

// ---- sound output -----------------------------------------------------------------------
// One 16-bit signed mono stream at 44100 Hz, filled from the main loop in blocks of 512
// samples. When no sound device opens, SDL's dummy driver consumes the blocks at the same pace
// in silence (tests run it with SDL_AUDIODRIVER=dummy).

enum { PLAT_AUDIO_RATE = 44100, PLAT_AUDIO_BLOCK = 512 };

// Opens the output and starts it playing; false when not even the silent driver opened.
bool plat_audio_open();
bool plat_audio_is_open();
// The name of the audio driver in use ("pulseaudio", "alsa", "dummy" ...); "" before opening.
const char* plat_audio_driver();
// Blocks queued and not yet played (a part-played block counts as one); 0 when closed.
int32_t plat_audio_queued_blocks();
// Appends one block of PLAT_AUDIO_BLOCK samples to the queue (copied); false when closed.
bool plat_audio_queue_block(const int16_t* samples);
// Closes the output (the blocks still queued are dropped); a disk driver's file is complete
// afterwards.
void plat_audio_close();

// ---- HTTP downloads ---------------------------------------------------------------------

// One HTTP(S) GET of host:port/path into buf (the path starts with '/'); true only on status
// 200 with the whole body received. *got is the count of body bytes stored, also after a
// failure. A body that fills the buffer (no room left) is a failure, so cap must exceed the
// longest body expected. When expected_total > 0 and progress is given, the percent received
// (0..100) is stored after every piece. The agent is "Dunvarrowick", the proxy comes from the
// environment, TLS is verified against the system's authorities (or SSL_CERT_FILE when set).
// Blocks the calling thread: download threads only.
bool plat_http_get(const char* host, int32_t port, bool tls, const char* path, void* buf, size_t cap,
                   size_t* got, uint64_t expected_total, std::atomic<int32_t>* progress);
// Why the calling thread's last plat_http_get failed ("" after a success), for the log: the
// transfer's error text or the HTTP status. Holds no secret.
const char* plat_http_last_error();
// What kind of failure that was, for the player's message: no connection (no answer at all: the
// name, the connection or a time-out), the secure connection (the server's certificate did not
// pass the check, or the TLS handshake failed), or an answer that was not the file (a status
// other than 200, a body too long).
enum { PLAT_HTTP_OK = 0, PLAT_HTTP_NO_CONNECTION = 1, PLAT_HTTP_TLS = 2, PLAT_HTTP_ANSWER = 3 };
int32_t plat_http_last_failure();

// ---- WebSocket --------------------------------------------------------------------------
// One WebSocket client connection to host:port, path "/": TCP, the environment's proxy (as a
// tunnel) and TLS through libcurl, verified exactly as the downloads are; then the upgrade and
// the frames of the WebSocket protocol of our own. Each message goes out as one masked binary
// frame; data frames that come in (binary or text, whole or in pieces) arrive as one byte
// stream without their boundaries; pings are answered and a close frame is echoed.
//
// Threads: the thread that opened the connection receives on it and finally closes it; other
// threads may send and shut it down meanwhile. Every call into the connection's socket holds
// its lock briefly and never blocks inside it: the receiver waits on the socket and a wake-up
// event without holding the lock, and a shutdown from another thread wakes it at once.

struct PlatWs;  // opaque

enum {
  PLAT_WS_TIMEOUT_MS = 8000,  // the upgrade's answer, and each send (the connect limit is apart)
  PLAT_WS_SEND_MAX = 65535,   // the longest message one send takes
};
enum { PLAT_WS_FAILED = -1, PLAT_WS_CLOSED = 0, PLAT_WS_DATA = 1 };

// Connects and upgrades; nullptr on failure, with a number for the log in *error (libcurl's code
// below 1000, the upgrade's own steps from 1000 on) and the reason in plat_ws_last_error().
// cancel (may be null) is asked while connecting; true abandons the attempt. Blocks the
// calling thread: the socket thread only.
PlatWs* plat_ws_open(const char* host, int32_t port, bool tls, bool (*cancel)(void*), void* cancel_arg,
                     uint32_t* error);
// Why the calling thread's last plat_ws_open failed ("" after a success). Holds no secret.
const char* plat_ws_last_error();
// Waits for message bytes: PLAT_WS_DATA with 1..cap bytes in *got; PLAT_WS_CLOSED when the
// server closed the connection or it was shut down; PLAT_WS_FAILED when the connection broke or
// the server broke the protocol. Waits as long as the server is silent (the game watches its
// silence itself). The opening thread only.
int32_t plat_ws_receive(PlatWs* ws, void* buf, size_t cap, size_t* got);
// Sends one message as one binary frame (at most PLAT_WS_SEND_MAX bytes); false when it could
// not go out whole within PLAT_WS_TIMEOUT_MS, after a shutdown, or after an earlier failed send
// (a frame cut short leaves the connection useless). Any thread.
bool plat_ws_send(PlatWs* ws, const void* data, size_t len);
// Starts the closing handshake with the status code (only when the socket takes the close frame
// at once: it never waits), wakes the receiver and refuses every later send. Any thread; once.
void plat_ws_shutdown(PlatWs* ws, uint16_t status);
// Frees the connection. The opening thread, once no other thread can reach the handle.
void plat_ws_close(PlatWs* ws);
// ---- the self-update --------------------------------------------------------------------

// Creates path anew (a file left there is removed first) with the run bit, writes the bytes and
// flushes them to disk; false, and no file, on any failure.
bool plat_write_executable(const char* path, const void* data, size_t len);
// Puts the file fresh in path's place, keeping the file that was there as old (an earlier old
// is replaced). The path names a whole program at every moment where the file system has hard
// links; elsewhere the old file is moved back when the new one cannot be moved in. False when
// nothing was replaced (fresh is then still there for the caller to remove).
bool plat_replace_keeping_old(const char* path, const char* fresh, const char* old);
// Replaces this process with the program at path (its path as its only argument, the same
// environment); every descriptor above the standard three is closed on the way. Returns only
// when the program could not be started.
void plat_exec(const char* path);

// ---- test seams -------------------------------------------------------------------------
// Tests run side by side in their own temporary folders, and time-driven rules run without
// waiting. None of these is called by the game itself.

void plat_test_set_exe_path(const char* path);     // nullptr: the real one again
void plat_test_set_appdata_root(const char* path); // nullptr: from the environment again
void plat_test_set_tick(bool frozen, uint32_t value);
void plat_test_advance_tick(uint32_t ms);
void plat_test_set_file_time(bool frozen, uint64_t value);
// The next n atomic writes fail after writing part of the temporary file.
void plat_test_fail_writes(int32_t n);
// Drops this process's claim on the save folder (or the refusal after a failed claim).
void plat_test_release_save_folder();
// The next n WebSocket sends fail as a broken connection would (nothing is written).
void plat_test_fail_ws_sends(int32_t n);
// The next self-update fails at the given step: writing the new executable, keeping the old
// one, or moving the new one in.
enum { PLAT_UPDATE_STEP_WRITE = 1, PLAT_UPDATE_STEP_KEEP_OLD = 2, PLAT_UPDATE_STEP_MOVE_IN = 3 };
void plat_test_fail_update_step(int32_t step);
// Without a window the game is never in front; a test that plays a first-person mode's frame
// puts it in front (1) or behind (0); -1 asks the window again.
void plat_test_set_foreground(int32_t in_front);
// While on, plat_open_url records the address and plat_open_folder the folder (and counts)
// instead of starting a browser or the file manager.
void plat_test_capture_opens(bool on);
const char* plat_test_last_open();
int32_t plat_test_open_count();

// ---- crash report -----------------------------------------------------------------------
// A fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) runs the report on an alternate
// stack. Everything the report calls must be async-signal-safe: no allocation, no stdio, no
// locale, no locks that another thread may hold.

enum { PLAT_CRASH_STACK_MAX = 16, PLAT_CRASH_MODULE_MAX = 79 };

// What the handler found out about the crash.
struct PlatCrashInfo {
  int32_t signal;             // the signal number; it stands where the game's report names a code
  uint64_t pc;                // the address of the faulting instruction
  char module[PLAT_CRASH_MODULE_MAX];  // file name of the module holding it (at most 78 bytes), "?"
  uint64_t module_offset;     // pc minus the module's base (the executable's base when unknown)
  uint64_t exe_offset;        // pc minus the executable's base
  uint32_t thread_id;
  int32_t access_kind;        // -1 unknown or not an access fault, 0 read, 1 write, 8 execute
  uint64_t access_address;    // the address the faulting access touched
  uint32_t stack_count;       // words found on the stack that point into the executable
  uint64_t stack_offsets[PLAT_CRASH_STACK_MAX];  // their offsets from the executable's base
};

typedef void (*PlatCrashReportFn)(const PlatCrashInfo* info);

// Installs the handler for the fatal signals; the report function runs once, on the first
// crash. After it returns the process ends with the same signal. A crash inside the report,
// or a second thread that crashes meanwhile, does not run it again. True when installed.
bool plat_crash_install(PlatCrashReportFn report);
// Async-signal-safe helpers for the report.
bool plat_crash_append(const char* path, const void* data, size_t len);  // open, write, close
void plat_crash_local_time(PlatLocalTime* out);  // the local time, without the C library's locks
// Shows a message box from a separate process started for it and waits until it closes; the
// handler itself never touches the window system. Texts are UTF-8. Nothing happens when the
// environment switch DV_NO_CRASH_BOX was set at install (tests that crash on purpose).
void plat_crash_message_box(const char* title, const char* text);
// At the very start of main: when this process was started to show the crash message box,
// shows it and returns true (the process then ends); false for a normal start.
bool plat_crash_box_run();

// ---- dialogs ----------------------------------------------------------------------------

// A modal error message box (UTF-8; CR LF line ends are shown as line breaks). Blocks until
// dismissed; false when no box could be shown (no display).
bool plat_message_box(const char* title, const char* text);

// ---- window, OpenGL context and input ---------------------------------------------------
// One borderless window covering the primary screen, with an OpenGL 3.3 compatibility
// context (8-bit red, green, blue, no alpha asked for, 24-bit depth, double-buffered).
// Input arrives as PlatEvents in the shape the game's window procedure expects.

// The primary screen's size in pixels (starts the video system); false without a display.
bool plat_screen_size(int32_t* width, int32_t* height);
// Creates the window at (0, 0) with the given size and brings it to the front.
bool plat_window_create(const char* title_utf8, int32_t width, int32_t height);
// Creates the OpenGL context and makes it current: 3.3 compatibility profile, or, when the
// driver refuses that, whatever older context it gives (so its strings can still be logged);
// false when no context at all could be made.
bool plat_gl_create_context();
// An OpenGL entry point by name (nullptr without a context). Mesa answers any name.
void* plat_gl_proc(const char* name);
// glGetString of 0 vendor, 1 renderer, 2 version; nullptr when missing.
const char* plat_gl_string(int32_t which);
// Reads "major.minor" from the front of a GL_VERSION string; false when there is none.
bool plat_gl_parse_version(const char* version, int32_t* major, int32_t* minor);
// The current context's version is at least major.minor.
bool plat_gl_version_at_least(int32_t major, int32_t minor);
// Sets the swap interval (1: vertical sync); false when the driver does not support it.
bool plat_gl_swap_interval(int32_t interval);
// The primary display's refresh rate in Hz; 0 when the system does not say.
int32_t plat_display_refresh_hz();
void plat_gl_swap();
bool plat_window_exists();
// Deletes the context, destroys the window and stops the video system, so that the next
// plat_screen_size or plat_window_create starts them anew on the display DISPLAY names then;
// events not yet taken are dropped. Nothing happens without them.
void plat_window_close();
// The window has the keyboard focus (it is the foreground window).
bool plat_window_foreground();
void plat_window_hide();
// Renames the window (UTF-8); nothing without a window.
void plat_window_set_title(const char* title_utf8);
// The video system's last error text, for the log.
const char* plat_window_error();

// Mouse capture (buttons held outside the window still report), cursor confinement to the
// window, and relative mode (the cursor hidden and held in place, only raw motion arrives; the
// platform lets it go while the window is behind another and takes it up again on return).
// plat_mouse_relative is false when the mode could not be set (no window, or the system
// refuses it); then a caller steers by the cursor and plat_cursor_warp puts it back to a
// window pixel.
void plat_mouse_capture(bool on);
void plat_cursor_clip(bool on);
bool plat_mouse_relative(bool on);
void plat_cursor_warp(int32_t x, int32_t y);

struct PlatCursor;  // opaque
// A cursor from width x height pixels of 0xAARRGGBB, row by row, with its hot spot;
// nullptr when it cannot be made.
PlatCursor* plat_cursor_create(const uint32_t* argb, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);
PlatCursor* plat_cursor_system_cross();
// Shows the cursor over the window; nullptr hides it.
void plat_cursor_show(PlatCursor* cursor);

enum PlatEventKind : int32_t {
  PLAT_EVENT_CLOSE = 1,     // the window's close, Alt+F4, or SIGTERM
  PLAT_EVENT_FOCUS_LOST,    // the window went to the background
  PLAT_EVENT_FOCUS_GAINED,
  PLAT_EVENT_KEY_DOWN,      // key, repeat, system
  PLAT_EVENT_KEY_UP,        // key
  PLAT_EVENT_CHAR,          // ch: one UTF-16 unit (a pair arrives as two events)
  PLAT_EVENT_MOUSE_MOVE,    // x, y
  PLAT_EVENT_BUTTON_DOWN,   // button, x, y
  PLAT_EVENT_BUTTON_UP,     // button, x, y
  PLAT_EVENT_WHEEL,         // wheel, x, y
  PLAT_EVENT_RAW_MOTION,    // dx, dy
  PLAT_EVENT_CAPTURE_LOST,  // the mouse capture was taken away
};
enum { PLAT_BUTTON_LEFT = 0, PLAT_BUTTON_RIGHT = 1, PLAT_BUTTON_MIDDLE = 2 };

struct PlatEvent {
  int32_t kind;
  int32_t key;     // the Windows virtual-key code, 1..255
  int32_t repeat;  // 1 for an auto-repeated key down
  int32_t system;  // 1 for a key down with Alt held, Alt itself or F10
  int32_t ch;      // one UTF-16 unit: typed text, and 8, 9, 13, 27 from Backspace, Tab, Enter, Esc
  int32_t x, y;    // mouse position in window pixels
  int32_t button;  // PLAT_BUTTON_*
  int32_t shift;   // mouse buttons: 1 while Shift is held
  int32_t wheel;   // +120 per notch away from the player, -120 toward
  int32_t dx, dy;  // relative motion
};

// The next input event; false when none is waiting.
bool plat_next_event(PlatEvent* out);
// The virtual-key code of a key position (USB usage code as SDL numbers it); 0 for none.
int32_t plat_vk_from_scancode(int32_t scancode);
// UTF-8 text to UTF-16 units (pairs beyond the basic plane; malformed bytes are skipped);
// returns the count written, at most cap.
int32_t plat_utf8_to_utf16(const char* text, char16_t* out, int32_t cap);

// ---- clipboard ----------------------------------------------------------------------------

// Puts UTF-8 text on the system clipboard; false when there is no clipboard (no display).
bool plat_clipboard_set(const char* utf8);
// The clipboard's text as UTF-8, cut to cap - 1 bytes and terminated; false when the clipboard
// holds no text or cannot be read.
bool plat_clipboard_get(char* buf, size_t cap);

// ---- interface font ---------------------------------------------------------------------
// The interface draws its text from a glyph atlas rasterised once at start. The font the game
// asks for ("Bahnschrift" semibold) is not on this system; a close substitute with Latin and
// Cyrillic is taken through fontconfig: Roboto Condensed at medium weight or bolder, else
// DejaVu Sans Condensed Bold. Characters the chosen face lacks come from DejaVu Sans Condensed
// Bold when that is installed. Coverage is antialiased, 8 bits a pixel.

// Opens the substitute at the given character height (em height in pixels, like a negative
// font height on Windows) and weight (100..900, 600 semibold). False when no usable font was
// found; plat_font_description() then says why.
bool plat_font_open(int32_t pixel_height, int32_t weight);
// The font in use ("family style (file)"), or the reason the last open failed.
const char* plat_font_description();
// Draws one character white-on-black into a byte image (coverage 0..255, kept at the larger
// value where glyphs meet) with the top-left of its character cell at (x, y): the baseline
// lies the font's ascent below y. Nothing is written outside the clip rectangle
// [clip_x0, clip_x1) x [clip_y0, clip_y1), which the caller keeps inside the image. Returns
// the character's advance in whole pixels (its text extent), or -1 when no font is open.
int32_t plat_font_draw_char(uint32_t ch, uint8_t* image, int32_t stride, int32_t x, int32_t y, int32_t clip_x0,
                            int32_t clip_y0, int32_t clip_x1, int32_t clip_y1);
// The open font's ascent in pixels (the baseline's distance below a cell's top); 0 when closed.
int32_t plat_font_ascent();
void plat_font_close();
// The same substitute opened a second time, at its own size and weight, beside the interface
// font: font 0 is the interface font the calls above use; font 1 paints the airship names on
// their hulls. Each font has its own FreeType state, so one may be open while the other is
// opened or closed.
enum { PLAT_FONT_INTERFACE = 0, PLAT_FONT_NAMES = 1, PLAT_FONTS = 2 };
bool plat_font_open_in(int32_t font, int32_t pixel_height, int32_t weight);
int32_t plat_font_draw_char_in(int32_t font, uint32_t ch, uint8_t* image, int32_t stride, int32_t x, int32_t y,
                               int32_t clip_x0, int32_t clip_y0, int32_t clip_x1, int32_t clip_y1);
int32_t plat_font_ascent_in(int32_t font);
// The text height of one line (ascent and descent, as the Windows text metrics give it); 0 when
// the font is closed.
int32_t plat_font_height_in(int32_t font);
void plat_font_close_in(int32_t font);
