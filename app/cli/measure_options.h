#pragma once

#include <string>
#include <vector>

#include "app/measure_report.h"
#include "measure/flyby_measurement.h"

namespace sonavel::cli {

// What `sonavel-cli measure` was asked to do.
struct MeasureOptions {
  MeasureSettings settings;
  ReportFormat format = ReportFormat::Text;
  std::string plot_dir;
  std::vector<std::string> files;
};

// The options of `measure`; false when help was asked for. A UsageError
// says what is wrong. Without --temp the measurement takes 15 C and says
// that it assumed it.
bool ParseMeasure(const std::vector<std::string>& args, MeasureOptions& o);

// The air's temperature as --temp gives it ("20C", "68F"), in degrees
// Celsius, from -50C to 60C; a UsageError otherwise.
double AirCelsius(const std::string& text);

// The hint of --near: "TIME" or "TIME:HZ", TIME in seconds (0 or more), HZ
// above 0; a UsageError otherwise. Sets near_time_s and near_hz (0: no tone).
void ParseNear(const std::string& text, MeasureSettings& settings);

}  // namespace sonavel::cli
