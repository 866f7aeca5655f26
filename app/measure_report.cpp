/*
 * Turns measurements into report lines as plain text, CSV or JSON. FromMeasurement first reduces a
 * Measurement to a FileMeasurement that holds either passes or an error sentence with its key and
 * candidate; ReportLines then writes one line per pass, or a single line for the error. The CSV
 * header, the row of a pass and the row of an error are put together in separate places, so a
 * column added or moved has to change in all three. live_pass_table.cpp puts a time of day in
 * front of these same lines.
 */
#include "app/measure_report.h"

#include <cmath>

#include "app/editions/measure_texts_en.h"
#include "app/measure_text.h"
#include "app/printable_text.h"
#include "controls/number_format.h"
#include "measure/measure_tuning.h"

namespace sonavel {
namespace {

// One metre per second is 3600 m in an hour, or 3.6 km: 20 m/s gives 72 km/h.
constexpr double kKmhPerMs = 3.6;

// The fields of a pass as numbers, in the order of the CSV header.
struct PassNumbers {
  // Both arrays and kFieldNames share one index, so their orders must change together.
  double values[6];
  int decimals[6];
};

PassNumbers NumbersOf(const FlyByPass& pass) {
  return {
      {pass.speed_ms.value * kKmhPerMs, pass.speed_ms.low * kKmhPerMs,
       pass.speed_ms.high * kKmhPerMs, pass.distance_m.value, pass.time_s.value, pass.f0_hz.value},
      {2, 2, 2, 2, 3, 2}};
}

// NaN and infinity have no form in JSON and would upset readers of a CSV number column, so the
// caller names what stands in their place: "null" for JSON, nothing for CSV.
std::string Number(double value, int decimals, const char* not_finite) {
  return std::isfinite(value) ? FormatFixed(value, decimals) : not_finite;
}

// These serve both as CSV column names and as JSON keys, so renaming one changes both formats for
// whoever reads them.
constexpr const char* kFieldNames[] = {"speed_kmh",  "speed_kmh_low", "speed_kmh_high",
                                       "distance_m", "time_s",        "f0_hz"};
// The candidate a refusal turned down: its time and its fundamental before and after.
constexpr const char* kCandidateNames[] = {"time_s", "approach_hz", "recede_hz"};
// The air temperature the speeds were reckoned with, last: added after the others.
constexpr const char* kTemperatureName = "temperature_c";

// The file's name as JSON: a name that is not UTF-8 loses bytes in a JSON
// string, so its bytes follow as numbers, from which it can be made again.
std::string JsonFile(const std::string& file) {
  std::string fields = "\"file\":" + JsonString(file);
  if (IsUtf8(file)) return fields;
  fields += ",\"file_bytes\":[";
  // The cast to unsigned char makes a byte such as 0xE9 come out as 233 and not as a negative
  // number.
  for (size_t i = 0; i < file.size(); ++i)
    fields += (i > 0 ? "," : "") + std::to_string(static_cast<unsigned char>(file[i]));
  return fields + "]";
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = Utf8Length(text.substr(i));
    // Length 0 marks a byte that starts no valid sequence. It costs one replacement character, and
    // reading resumes at the very next byte, so valid text after it is kept.
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // A valid sequence of several bytes is copied as it is; the cases below deal with single bytes
    // only.
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  return out + "\"";
}

std::string CsvField(std::string_view text) {
  // A field without any of these characters goes out bare. Otherwise it is wrapped and its quotes
  // doubled: 5" pipe becomes "5"" pipe".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> WarningWords(const FlyByPass& pass) {
  std::vector<std::string> words;
  for (PassWarning warning : ShownWarnings(pass))
    words.push_back(WarningText(warning, EnglishMeasureTexts()));
  return words;
}

std::string RefusalKey(Refusal refusal) {
  // There is no default case, so a compiler that checks switches over enums can point out a
  // refusal added without a key.
  switch (refusal) {
    case Refusal::None:
      return "none";
    case Refusal::NoFlyBy:
      return "no_fly_by";
    case Refusal::TooShort:
      return "too_short";
    case Refusal::Cancelled:
      return "cancelled";
    case Refusal::LostTones:
      return "lost_tones";
    case Refusal::SteadyTones:
      return "steady_tones";
    case Refusal::WideScatter:
      return "wide_scatter";
    case Refusal::OneSide:
      return "one_side";
    case Refusal::OneHarmonic:
      return "one_harmonic";
    case Refusal::Distance:
      return "distance";
    case Refusal::SpeedOutOfRange:
      return "speed_out_of_range";
    case Refusal::AmbiguousHarmonics:
      return "ambiguous_harmonics";
    case Refusal::Glide:
      return "glide";
    case Refusal::Loudness:
      return "loudness";
    case Refusal::NotConverged:
      return "not_converged";
    case Refusal::WideInterval:
      return "wide_interval";
    case Refusal::CurveMisplaced:
      return "curve_misplaced";
    case Refusal::OneWayGlide:
      return "one_way_glide";
  }
  return "none";
}

double ReckonedTemperature(const MeasureSettings& settings) {
  // When the temperature is assumed, the value in settings.temperature_c is ignored.
  return settings.temperature_assumed ? kTuning.assumed_temperature_c : settings.temperature_c;
}

FileMeasurement FromMeasurement(const std::string& file, const Measurement& measured,
                                const MeasureSettings& settings) {
  FileMeasurement result;
  result.file = file;
  result.temperature_c = ReckonedTemperature(settings);
  result.passes = measured.passes;
  // The |= keeps the mark on a pass that already carried it. ShownWarnings later turns the mark
  // into a warning.
  for (FlyByPass& pass : result.passes) pass.temperature_assumed |= settings.temperature_assumed;
  result.stages = measured.stages;
  // Passes take precedence: once there is one, error, reason and candidate stay empty, even if the
  // measurement names a refusal.
  if (!result.passes.empty()) return result;
  result.error = RefusalText(measured.refusal, measured.candidate, EnglishMeasureTexts());
  // A measurement without passes that names no refusal still found none.
  const Refusal refusal = measured.refusal == Refusal::None ? Refusal::NoFlyBy : measured.refusal;
  // RefusalText gives nothing for Refusal::None, so the sentence is supplied here.
  if (result.error.empty()) result.error = EnglishMeasureTexts().NoFlyBy;
  // The key follows the candidate's own reason where there is one: NoFlyBy with a candidate turned
  // down for WideScatter gives "wide_scatter", not "no_fly_by".
  result.reason = RefusalKey(CandidateReason(refusal, measured.candidate));
  result.candidate = measured.candidate;
  return result;
}

std::string StageLines(const FileMeasurement& result) {
  std::string lines;
  for (const std::string& stage : result.stages) lines += stage + "\n";
  return lines;
}

std::string ReportHeader(ReportFormat format) {
  if (format != ReportFormat::Csv) return {};
  std::string header = "file";
  for (const char* name : kFieldNames) header += std::string(",") + name;
  header += ",warnings,error,reason";
  for (const char* name : kCandidateNames) header += std::string(",candidate_") + name;
  return header + "," + kTemperatureName + "\n";
}

std::string ReportLines(const FileMeasurement& result, ReportFormat format) {
  std::string lines;
  const auto temperature_csv = [](double c) { return Number(c, 2, ""); };
  const auto temperature_json = [](double c) {
    return std::string(",\"") + kTemperatureName + "\":" + Number(c, 2, "null");
  };
  if (result.passes.empty()) {
    const RejectedCandidate* c = result.candidate ? &*result.candidate : nullptr;
    // The zeros only fill the array when there is no candidate. They are not printed: CSV then
    // leaves the columns empty and JSON writes null.
    const double numbers[] = {c ? c->time_s : 0, c ? c->approach_hz : 0, c ? c->recede_hz : 0};
    const int decimals[] = {3, 2, 2};
    switch (format) {
      case ReportFormat::Text:
        return PrintableText(result.file) + ": no measurement: " + PrintableText(result.error) +
               "\n";
      case ReportFormat::Csv: {
        // The run of commas leaves the six number columns and the warnings empty, so that the
        // error lands under its header.
        std::string row = CsvField(result.file) + ",,,,,,,," + CsvField(result.error) + "," +
                          CsvField(result.reason);
        for (int i = 0; i < 3; ++i) row += "," + (c ? Number(numbers[i], decimals[i], "") : "");
        return row + "," + temperature_csv(result.temperature_c) + "\n";
      }
      case ReportFormat::Json: {
        std::string line = "{" + JsonFile(result.file) + ",\"error\":" + JsonString(result.error) +
                           ",\"reason\":" + JsonString(result.reason) + ",\"candidate\":";
        if (c == nullptr) return line + "null" + temperature_json(result.temperature_c) + "}\n";
        for (int i = 0; i < 3; ++i)
          line += std::string(i == 0 ? "{\"" : ",\"") + kCandidateNames[i] +
                  "\":" + Number(numbers[i], decimals[i], "null");
        return line + "}" + temperature_json(result.temperature_c) + "}\n";
      }
    }
  }
  for (const FlyByPass& pass : result.passes) {
    const PassNumbers numbers = NumbersOf(pass);
    const std::vector<std::string> warnings = WarningWords(pass);
    switch (format) {
      case ReportFormat::Text:
        lines += PrintableText(result.file) + ": " + PassText(pass, EnglishMeasureTexts()) + "\n";
        break;
      case ReportFormat::Csv: {
        lines += CsvField(result.file);
        for (int i = 0; i < 6; ++i)
          lines += "," + Number(numbers.values[i], numbers.decimals[i], "");
        std::string joined;
        // All warnings share one CSV column, parted by "; " so that the separator itself does not
        // call for quoting: "temperature assumed; engine pitch wanders".
        for (const std::string& w : warnings) joined += (joined.empty() ? "" : "; ") + w;
        // No error, reason or candidate.
        lines += "," + CsvField(joined) + ",,,,,," + temperature_csv(pass.temperature_c) + "\n";
        break;
      }
      case ReportFormat::Json: {
        lines += "{" + JsonFile(result.file);
        for (int i = 0; i < 6; ++i)
          lines += std::string(",\"") + kFieldNames[i] +
                   "\":" + Number(numbers.values[i], numbers.decimals[i], "null");
        // The array is written even without warnings, as [], so a reader finds the key in the
        // object of each pass.
        lines += ",\"warnings\":[";
        for (size_t i = 0; i < warnings.size(); ++i)
          lines += (i > 0 ? "," : "") + JsonString(warnings[i]);
        // Each pass tells its own temperature; result.temperature_c is used only for the row
        // without a pass.
        lines += "]" + temperature_json(pass.temperature_c) + "}\n";
        break;
      }
    }
  }
  return lines;
}

}  // namespace sonavel
