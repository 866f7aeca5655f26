/*
 * Words load errors for display, filling the edition's patterns and turning error codes into
 * reasons.
 */
#include "app/window/load_messages.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "controls/number_format.h"
#include "wav/regular_file.h"

namespace sonavel {
namespace {

// A path ending in a slash has an empty last part, so "/a/b/" is given whole.
std::string FileNameOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

}  // namespace

std::string NamedLoadText(const std::string& pattern, const std::string& path,
                          const std::string& reason) {
  std::string text = pattern;
  ReplaceAll(text, "{file}", FileNameOf(path));
  ReplaceAll(text, "{reason}", reason);
  return text;
}

std::string OpenProblemText(const LoadTexts& texts, int error) {
  const std::string* own = &texts.OtherOpenReason;
  if (error == ENOENT || error == ENOTDIR)
    own = &texts.NotFound;
  else if (error == EACCES || error == EPERM)
    own = &texts.NoPermission;
  else if (error == EISDIR)
    own = &texts.IsFolder;
  else if (error == kNotRegularFile)
    own = &texts.NotRegularFile;
  // An edition text left empty gives way to the system's wording.
  return own->empty() ? OpenErrorText(error) : *own;
}

// A second try that succeeds brings no error of its own, so EIO stands in and leads to
// OtherOpenReason.
std::string OpenProblemOf(const LoadTexts& texts, const std::string& path) {
  int error = 0;
  const int fd = OpenRegularFile(path, error);
  if (fd >= 0) {
    ::close(fd);
    error = EIO;  // it opens now: the file changed between the two tries
  }
  return OpenProblemText(texts, error);
}

std::string NamedDecoderMessage(const LoadTexts& texts, const std::string& path,
                                const std::string& message) {
  // A plain search for the last part of the path: for "/a/fly.wav" the message "fly.wav: bad
  // header" comes back unchanged.
  if (message.find(FileNameOf(path)) != std::string::npos) return message;
  return NamedLoadText(texts.Named, path, message);
}

}  // namespace sonavel
