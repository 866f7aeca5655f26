#include "app/cli/live_pass_printer.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace sonavel::cli {

LivePassPrinter::LivePassPrinter(int32_t rate, int channels, const MeasureSettings& settings,
                                 ReportFormat format, std::string name, std::time_t started)
    // Measured on the run's own thread, behind the queue that keeps the
    // capture going: no run is skipped however fast the sound comes, and
    // the results do not depend on timing.
    : live_(rate, channels, settings, LiveMeasurement::Runs::InCall),
      settings_(settings),
      format_(format),
      name_(std::move(name)),
      started_(started) {
  const std::string header = ReportHeader(format_);
  if (!header.empty()) std::fputs(("time_of_day," + header).c_str(), stdout);
  std::fflush(stdout);
}

void LivePassPrinter::Samples(const int16_t* interleaved, int frames) {
  live_.Append(interleaved, frames);
  PrintReady();
}

void LivePassPrinter::Finish() {
  live_.Finish();
  PrintReady();
}

void LivePassPrinter::PrintReady() {
  for (const LivePass& live : live_.TakeFinished()) {
    Measurement one;
    one.passes.push_back(live.pass);
    Print(FromMeasurement(name_, one, settings_), live.time_s);
    ++passes_;
  }
  for (const LiveRefusal& refused : live_.TakeRefused()) {
    Measurement none;
    none.refusal = refused.candidate.reason;
    none.candidate = refused.candidate;
    Print(FromMeasurement(name_, none, settings_), refused.candidate.time_s);
  }
}

std::string LivePassPrinter::TimeOfDay(double stream_s) const {
  const std::time_t at = started_ + static_cast<std::time_t>(std::floor(stream_s));
  std::tm local{};
  localtime_r(&at, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Each line as `measure` writes it, the time of day in front (text and CSV)
// or as the object's first field (JSON).
void LivePassPrinter::Print(const FileMeasurement& result, double stream_s) {
  const std::string time = TimeOfDay(stream_s);
  std::string lines = ReportLines(result, format_);
  std::string out;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    std::string line = lines.substr(start, end - start);
    start = end == std::string::npos ? lines.size() : end + 1;
    if (format_ == ReportFormat::Json && !line.empty() && line[0] == '{')
      line.insert(1, "\"time_of_day\":\"" + time + "\",");
    else if (format_ == ReportFormat::Csv)
      line = time + "," + line;
    else
      line = time + " " + line;
    out += line + "\n";
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace sonavel::cli
