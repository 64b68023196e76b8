// A private folder for a fuzz target whose reader works on a file beside the executable: the
// executable's path is placed in it (memory-backed when /dev/shm exists, since every run
// writes a file), and the folder goes when the fuzzer ends.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "data/datafile.h"
#include "platform/plat.h"

// Makes the folder, points the executable's path into it and returns the user file's path
// with the suffix (".cfg", ".sav" ...). Everything in the folder goes at the end. DV_FUZZ_WORK
// names a folder to make it in instead: scripts/fuzz gives each run one and removes it after the
// run, also when it ended the run before its own exit could.
inline std::string fuzz_exe_dir_setup(const char* suffix) {
  static std::string s_dir, s_file;
  static char shm[] = "/dev/shm/dvfuzz-XXXXXX";
  static char tmp[] = "/tmp/dvfuzz-XXXXXX";
  const char* work = getenv("DV_FUZZ_WORK");
  std::string in_work = work && *work ? std::string(work) + "/dvfuzz-XXXXXX" : std::string();
  const char* dir = !in_work.empty() ? mkdtemp(in_work.data()) : mkdtemp(shm);
  if (!dir && in_work.empty()) dir = mkdtemp(tmp);
  if (!dir) abort();
  s_dir = dir;
  std::string exe = s_dir + "/dunvarrowick";
  plat_test_set_exe_path(exe.c_str());
  s_file = exe + suffix;
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(s_dir, ec);
  });
  return s_file;
}

// Installs the static data file beside the fuzz program (the build puts it there), so that a
// target that plays the game has its texts and rules; a missing or broken file ends the run.
inline void fuzz_install_data_file(char*** argv) {
  std::string exe = (*argv)[0];
  size_t slash = exe.rfind('/');
  std::string path = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/dv.dat";
  if (plat_read_file(path.c_str(), data_buffer, DATA_FILE_SIZE + 1) != DATA_FILE_SIZE ||
      !data_check(data_buffer, DATA_FILE_SIZE))
    abort();
  data_install();
}

// The folder of the run (after fuzz_exe_dir_setup), also made the application-data root, so
// that what a reader keeps there (the sealing key of the remembered account) stays in it.
inline std::string fuzz_exe_dir_appdata(const std::string& user_file) {
  static std::string s_root;
  s_root = user_file.substr(0, user_file.rfind('/'));
  plat_test_set_appdata_root(s_root.c_str());
  return s_root;
}
