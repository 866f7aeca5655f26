#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "measure/flyby_measurement.h"

namespace sonavel::cli {

// What `sonavel-cli measure` found in one file: its passes, or why there are
// none (the measurement's refusal or the load's error).
struct FileMeasurement {
  std::string file;
  std::vector<FlyByPass> passes;
  std::string error;  // empty when there are passes
};

enum class ReportFormat { Text, Csv, Json };

// The lines that stand before the first file's: the CSV header row.
std::string ReportHeader(ReportFormat format);

// One line per pass, or one for the error, each ending in "\n": plain words,
// CSV rows (RFC 4180) or JSON objects. All three carry the same fields:
// speed in km/h with its 95 % interval, closest distance in m, its time in s
// from the start of the file, f0 in Hz, the warnings in short English words.
std::string ReportLines(const FileMeasurement& result, ReportFormat format);

// `text` as a JSON string, quotes included: quotes, backslashes and control
// characters escaped, bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view text);

// `text` as a CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The warnings of a pass in short English words.
std::vector<std::string> WarningWords(const FlyByPass& pass);

}  // namespace sonavel::cli
