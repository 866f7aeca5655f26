#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "app/measure_report.h"
#include "measure/live_measurement.h"

namespace sonavel {

// One row of a listening run: a pass or a refused candidate, with the local
// time of day (HH:MM:SS) of its closest approach.
struct LiveRow {
  std::string time_of_day;
  double stream_s = 0;  // the closest approach, from the stream's start
  FileMeasurement result;
};

// The rows of a pass and of a refused candidate. `name`: what the row names
// as its file (the kept recording, or the device). `started`: the time of
// day of the stream's first frame.
LiveRow PassRow(const LivePass& pass, const std::string& name, const MeasureSettings& settings,
                std::time_t started);
LiveRow RefusalRow(const LiveRefusal& refusal, const std::string& name,
                   const MeasureSettings& settings, std::time_t started);

// A row as `listen` prints it, in `measure`'s fields with the time of day in
// front: a text line, a CSV row, or a JSON object whose first field is
// "time_of_day". Ends in "\n".
std::string LiveRowLines(const LiveRow& row, ReportFormat format);
// The CSV header with time_of_day first; empty for the others.
std::string LiveRowHeader(ReportFormat format);

// The rows of a listening run, kept beside its recording as a CSV table and
// as JSON lines: the recording's path with .csv and .json for .wav. Each file
// is written whole at every row, to a temporary file beside it that is
// synced and renamed over it, so that it holds a whole table at every moment
// and a crash leaves the table as of the last row.
class LivePassTable {
 public:
  // Writes the table without rows at once, so that it stands beside the
  // recording from its start; Error() tells when it could not be written.
  // An empty path keeps the rows in memory only.
  explicit LivePassTable(std::string recording_path);

  // Keeps the row and writes both files; false with Error() set when one
  // could not be written. The row is kept all the same, and the next write
  // that succeeds holds it.
  bool Add(LiveRow row);

  const std::vector<LiveRow>& Rows() const { return rows_; }
  // Empty when the rows are kept in memory only.
  const std::string& CsvPath() const { return csv_path_; }
  const std::string& JsonPath() const { return json_path_; }
  // Why the last write failed, naming the file; empty when it succeeded.
  const std::string& Error() const { return error_; }

 private:
  bool Write();

  std::string csv_path_, json_path_;
  std::vector<LiveRow> rows_;
  std::string error_;
};

}  // namespace sonavel
