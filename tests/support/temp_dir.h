// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once
#include <string>

struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const char* name) const { return path + "/" + name; }
};

// Reads a whole file into a string ("" when missing).
std::string read_whole_file(const std::string& path);
// Writes bytes to a file directly (fixtures only).
void write_whole_file(const std::string& path, const std::string& bytes);
