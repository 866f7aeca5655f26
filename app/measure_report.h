#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measure/flyby_measurement.h"

namespace sonavel {

// What a measurement found in one file, as `sonavel-cli measure` reports it
// and the window saves the session's results: its passes, or why there are
// none (the measurement's refusal or the load's error).
struct FileMeasurement {
  std::string file;
  // The air temperature the measurement reckoned with (the assumed one when
  // none was given), for the rows without a pass; each pass has its own.
  double temperature_c = 15.0;
  std::vector<FlyByPass> passes;
  std::string error;   // empty when there are passes: the reason in a sentence
  std::string reason;  // and as a short stable key: RefusalKey's, "unreadable" or "failed"
  std::optional<RejectedCandidate> candidate;  // the one a refusal turned down
  std::vector<std::string> stages;             // the measurement's stages in words
};

// A file's measurement as the report tells it. The passes say that their
// temperature was assumed when `settings` assumed it.
FileMeasurement FromMeasurement(const std::string& file, const Measurement& measured,
                                const MeasureSettings& settings);

// The temperature a measurement with these settings reckons with.
double ReckonedTemperature(const MeasureSettings& settings);

// A short stable English key of a refusal, such as "no_fly_by" or "wide_scatter".
std::string RefusalKey(Refusal refusal);

enum class ReportFormat { Text, Csv, Json };

// The lines that stand before the first file's: the CSV header row.
std::string ReportHeader(ReportFormat format);

// One line per pass, or one for the error, each ending in "\n": plain words,
// CSV rows (RFC 4180) or JSON objects. All three carry the same fields:
// speed in km/h with its 95 % interval, closest distance in m, its time in s
// from the start of the file, f0 in Hz, the warnings in short English words;
// for none, the reason in a sentence and as a key, and the candidate turned
// down (its time and its fundamental before and after); last, the air
// temperature in °C. Text shows the name and the error with PrintableText's
// escapes; JSON adds "file_bytes" after a name that is not UTF-8.
std::string ReportLines(const FileMeasurement& result, ReportFormat format);

// The measurement's stages, one a line, for --explain.
std::string StageLines(const FileMeasurement& result);

// `text` as a JSON string, quotes included: quotes, backslashes and control
// characters escaped, bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view text);

// `text` as a CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
std::string CsvField(std::string_view text);

// The warnings of a pass in short English words.
std::vector<std::string> WarningWords(const FlyByPass& pass);

}  // namespace sonavel
