#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonavel::cli {

// Where a program's result goes. A regular file is written to a temporary
// file beside it and renamed into place by Commit, so that a run that fails
// leaves an existing file as it was and no temporary file behind (also when
// a signal ends it: see temporary_files.h). A write-protected file is
// refused, as cp refuses it, rather than replaced by a writable one. A
// symbolic link is followed, a dangling one to the file it names. "-" is
// standard output; any other output that is not a regular file (a pipe, a
// device) is refused: "-" with the shell's redirection reaches it.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the temporary file unless it was committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // True when writing to `output` would replace the file `other`: the same
  // file through any name, a "./" path, a symbolic or a hard link. For "-",
  // when standard output is that file.
  static bool Replaces(const std::string& output, const std::string& other);

  // Makes the temporary file, so that a folder that cannot be written is
  // found before the work. False with Error() set when it cannot.
  bool Open();
  bool Write(std::span<const uint8_t> bytes);
  bool Write(std::string_view text);
  // Puts the written file in place.
  bool Commit();

  // Why the last call failed, as the system says it.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what);

  std::string path_;    // as given
  std::string target_;  // the file that is written: symbolic links followed
  std::string temp_;    // the temporary file while it exists
  int fd_ = -1;
  std::string error_;
};

}  // namespace sonavel::cli
