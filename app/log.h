// The diagnostic log: "log.txt" in the game's own folder with one generation of backup,
// the last 32 lines in memory for the crash report, and the small start-up log beside the
// executable. Any thread may log once the first line (written by start-up) exists.
#pragma once
#include <atomic>
#include <cstdint>

struct PlatCrashInfo;

enum { LOG_RING_SLOTS = 32, LOG_RING_BYTES = 200, LOG_SIZE_CAP = 524288 };

extern int32_t log_state;  // 0 not set up, 1 ready, -1 no usable folder
extern uint32_t log_count; // lines written since start
extern char log_ring[LOG_RING_SLOTS][LOG_RING_BYTES];
extern std::atomic<int32_t> log_crashed;  // 1 once the crash report has run

// One line of ASCII/UTF-8 text, stamped with the local time.
void log_line(const char* text);
// Formats with the %d %u %s %X %08X ... conventions (at most 407 characters) and logs the line.
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The ASCII prefix followed by the UTF-16 text as UTF-8.
void log_text_w(const char* prefix, const char16_t* text);
// Appends raw bytes to "log.txt" (sets the paths up on first use).
void log_write(const void* bytes, uint32_t count);
void log_init_paths();
// The log as at start-up: the ring emptied and the folder forgotten, found again by the next line
// (the lock stays). The log lives as long as the program: only tests call it.
void log_reset();
// The start-up log: a call without a prefix starts the file anew, a call with one appends.
void log_startup(const char* prefix, const char* text);
// Installs the crash report (the platform's fatal-signal handler). Sets the log's paths up
// and prepares the message box texts, so that the report itself only writes.
void log_install_crash_handler();
// The crash report: the crash line, the access kind, the return addresses on the stack and
// the last log lines, then the message box that names the log file. Runs in the signal handler.
void log_crash_filter(const PlatCrashInfo* info);
// The folder of the log and the full path of "log.txt" ("" when logging is off).
const char* log_folder();
const char* log_file_path();
