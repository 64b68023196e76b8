// A private folder for a fuzz target whose reader works on a file beside the executable: the
// executable's path is placed in it (memory-backed when /dev/shm exists, since every run
// writes a file), and the folder goes when the fuzzer ends.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/plat.h"

// Makes the folder, points the executable's path into it and returns the user file's path
// with the suffix (".cfg", ".sav" ...).
inline std::string fuzz_exe_dir_setup(const char* suffix) {
  static std::string s_dir, s_file;
  static char shm[] = "/dev/shm/dvfuzz-XXXXXX";
  static char tmp[] = "/tmp/dvfuzz-XXXXXX";
  const char* dir = mkdtemp(shm);
  if (!dir) dir = mkdtemp(tmp);
  if (!dir) abort();
  s_dir = dir;
  std::string exe = s_dir + "/dunvarrowick";
  plat_test_set_exe_path(exe.c_str());
  s_file = exe + suffix;
  atexit([] {
    unlink(s_file.c_str());
    rmdir(s_dir.c_str());
  });
  return s_file;
}
