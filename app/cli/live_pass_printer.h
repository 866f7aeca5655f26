#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "app/live_pass_table.h"
#include "app/measure_report.h"
#include "capture/live_listener.h"
#include "measure/live_measurement.h"

namespace sonavel::cli {

// The passes of a listening run, measured as the sound comes and printed to
// standard output the moment each is settled, in `measure`'s fields with the
// time of day of the closest approach in front. A refused candidate is
// printed as `measure` prints it. Each row printed is added to the table.
class LivePassPrinter : public LiveListener {
 public:
  // `name`: what the lines name as their file (the kept recording, or the
  // device). `started`: the time of day of the stream's first frame.
  // `table_failed` is told the table's error each time it cannot be written.
  LivePassPrinter(int32_t rate, int channels, const MeasureSettings& settings, ReportFormat format,
                  std::string name, std::time_t started, LivePassTable& table,
                  std::function<void(const std::string&)> table_failed);

  void Samples(const int16_t* interleaved, int frames) override;
  // The stream has ended: what is left is measured and printed.
  void Finish();
  int Passes() const { return passes_; }

 private:
  void PrintReady();
  void Print(LiveRow row);

  LiveMeasurement live_;
  MeasureSettings settings_;
  ReportFormat format_;
  std::string name_;
  std::time_t started_;
  LivePassTable& table_;
  std::function<void(const std::string&)> table_failed_;
  int passes_ = 0;
};

}  // namespace sonavel::cli
