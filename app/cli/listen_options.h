#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/measure_report.h"
#include "capture/alsa_capture.h"

namespace sonavel::cli {

// What `sonavel-cli listen` was asked to do.
struct ListenOptions {
  std::string device = "default";
  CaptureRequest request;
  // The air's temperature for the passes measured as they come.
  double temperature_c = 15;
  bool temperature_assumed = true;
  ReportFormat format = ReportFormat::Text;  // of the passes on standard output
  std::string save_dir;                      // empty: nothing is written
  std::optional<double> seconds;             // of sound; none: until a signal
};

// The options of `listen`; false when help was asked for. A UsageError
// says what is wrong.
bool ParseListen(const std::vector<std::string>& args, ListenOptions& o);

}  // namespace sonavel::cli
