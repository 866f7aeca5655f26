#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sonavel::test {

// What a program run as a process left: its exit status and both outputs.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Runs a shell command line as a batch script would, with standard output and
// error caught in files of `scratch`. `stdout_to` replaces the capture of
// standard output with a redirection of the test's own, such as ">>file".
inline ProgramRun RunProgram(const std::string& line, const std::filesystem::path& scratch,
                             const std::string& stdout_to = "") {
  const std::filesystem::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  const std::string command =
      line + " " + (stdout_to.empty() ? ">" + out.string() : stdout_to) + " 2>" + err.string();
  std::filesystem::remove(out);
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(out), ReadBytes(err)};
}

}  // namespace sonavel::test
