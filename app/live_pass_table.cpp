/*
 * Keeps the rows of a listening run and writes them out whole after each new one. PassRow and
 * RefusalRow wrap a single pass or refusal in a Measurement, so that FromMeasurement treats it
 * like a file's result, and LiveRowLines adds the time of day to what ReportLines makes of it.
 * Unless its path is empty, LivePassTable writes once when it is made and again at every Add,
 * through ReplaceWhole: temporary file, sync, rename, then sync of the folder.
 */
#include "app/live_pass_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace sonavel {
namespace {

std::string TimeOfDay(std::time_t started, double stream_s) {
  // Whole seconds are counted, rounded down: a stream started at 12:00:00 with a pass at 65.9 s
  // gives 12:01:05.
  const std::time_t at = started + static_cast<std::time_t>(std::floor(stream_s));
  std::tm local{};
  localtime_r(&at, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string Beside(const std::string& recording_path, const char* extension) {
  if (recording_path.empty()) return {};
  // Only the last extension is exchanged: "run.2.wav" becomes "run.2.csv".
  return std::filesystem::path(recording_path).replace_extension(extension).string();
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    // A signal may interrupt write() before it has taken a byte, which is no failure. A short
    // write is none either: the loop goes on from `done`.
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could turn forever without progress.
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// `path` holds `text` whole, or what it held before: the text goes to a
// temporary file beside it, which replaces it only once it is on the disk.
// Empty, or the error with the file's name.
std::string ReplaceWhole(const std::string& path, const std::string& text) {
  // One table writes this name: its recording's name is never shared.
  const std::string temporary = path + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return temporary + ": " + std::strerror(errno);
  // The sync must come before the rename: otherwise a power cut could leave the final name on a
  // file whose contents never reached the disk.
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  // Saved now because close() and unlink() may overwrite errno.
  const int error = errno;
  if (close(fd) != 0 || !written) {
    unlink(temporary.c_str());
    return temporary + ": " + std::strerror(written ? errno : error);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string message = path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return message;
  }
  // The new name survives a power cut only once its folder is synced.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, which stands for the current folder. When the
  // folder cannot be opened or synced, the write still counts as done, as the rename has already
  // succeeded.
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

}  // namespace

LiveRow PassRow(const LivePass& pass, const std::string& name, const MeasureSettings& settings,
                std::time_t started) {
  Measurement one;
  one.passes.push_back(pass.pass);
  return {TimeOfDay(started, pass.time_s), pass.time_s, FromMeasurement(name, one, settings)};
}

LiveRow RefusalRow(const LiveRefusal& refusal, const std::string& name,
                   const MeasureSettings& settings, std::time_t started) {
  Measurement none;
  // With no passes and the candidate's own reason as the refusal, FromMeasurement fills in the
  // error sentence, the key and the candidate.
  none.refusal = refusal.candidate.reason;
  none.candidate = refusal.candidate;
  const double at = refusal.candidate.time_s;
  return {TimeOfDay(started, at), at, FromMeasurement(name, none, settings)};
}

std::string LiveRowLines(const LiveRow& row, ReportFormat format) {
  const std::string lines = ReportLines(row.result, format);
  std::string out;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    std::string line = lines.substr(start, end - start);
    start = end == std::string::npos ? lines.size() : end + 1;
    // The field goes in right after the opening brace: {"file":… becomes
    // {"time_of_day":"12:01:05","file":…. The time holds digits and colons, so it needs no
    // escaping.
    if (format == ReportFormat::Json && !line.empty() && line[0] == '{')
      line.insert(1, "\"time_of_day\":\"" + row.time_of_day + "\",");
    else if (format == ReportFormat::Csv)
      line = row.time_of_day + "," + line;
    else
      line = row.time_of_day + " " + line;
    out += line + "\n";
  }
  return out;
}

std::string LiveRowHeader(ReportFormat format) {
  const std::string header = ReportHeader(format);
  return header.empty() ? header : "time_of_day," + header;
}

LivePassTable::LivePassTable(std::string recording_path)
    : csv_path_(Beside(recording_path, ".csv")), json_path_(Beside(recording_path, ".json")) {
  Write();
}

bool LivePassTable::Add(LiveRow row) {
  rows_.push_back(std::move(row));
  return Write();
}

bool LivePassTable::Write() {
  // An empty path is the sign for rows kept in memory only, which counts as success.
  if (csv_path_.empty()) return true;
  std::string csv = LiveRowHeader(ReportFormat::Csv), json;
  for (const LiveRow& row : rows_) {
    csv += LiveRowLines(row, ReportFormat::Csv);
    json += LiveRowLines(row, ReportFormat::Json);
  }
  // Both are tried: one that can be written is kept up to date.
  const std::string csv_error = ReplaceWhole(csv_path_, csv);
  const std::string json_error = ReplaceWhole(json_path_, json);
  // When both files fail, the CSV file's error is the one told.
  error_ = csv_error.empty() ? json_error : csv_error;
  return error_.empty();
}

}  // namespace sonavel
