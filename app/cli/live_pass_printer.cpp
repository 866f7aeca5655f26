#include "app/cli/live_pass_printer.h"

#include <cstdio>
#include <utility>

namespace sonavel::cli {

LivePassPrinter::LivePassPrinter(int32_t rate, int channels, const MeasureSettings& settings,
                                 ReportFormat format, std::string name, std::time_t started,
                                 LivePassTable& table,
                                 std::function<void(const std::string&)> table_failed)
    // Measured on the run's own thread, behind the queue that keeps the
    // capture going: no run is skipped however fast the sound comes, and
    // the results do not depend on timing.
    : live_(rate, channels, settings, LiveMeasurement::Runs::InCall),
      settings_(settings),
      format_(format),
      name_(std::move(name)),
      started_(started),
      table_(table),
      table_failed_(std::move(table_failed)) {
  std::fputs(LiveRowHeader(format_).c_str(), stdout);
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
    Print(PassRow(live, name_, settings_, started_));
    ++passes_;
  }
  for (const LiveRefusal& refused : live_.TakeRefused())
    Print(RefusalRow(refused, name_, settings_, started_));
}

// Printed first: the table on the disk is the copy, the line is what the
// user waits for.
void LivePassPrinter::Print(LiveRow row) {
  std::fputs(LiveRowLines(row, format_).c_str(), stdout);
  std::fflush(stdout);
  if (!table_.Add(std::move(row))) table_failed_(table_.Error());
}

}  // namespace sonavel::cli
