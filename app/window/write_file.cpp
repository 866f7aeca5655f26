/*
 * Replaces a file's whole contents and returns false on failure.
 */
#include "app/window/write_file.h"

#include <filesystem>
#include <fstream>

namespace sonavel {

bool WriteWholeFile(const std::string& path, std::span<const char> bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, since buffered bytes may fail only here.
  out.close();
  return !out.fail();
}

}  // namespace sonavel
