#include "app/cli/measure_memory.h"

#include "controls/edition.h"
#include "decode/kept_recording_limit.h"
#include "decode/recording_plan.h"

namespace sonavel::cli {
namespace {

// The measurement's spectrogram, tracks and buffers with the program itself:
// a peak of 76 to 113 MB measured for recordings of 1 to 60 minutes, read in
// place; it does not grow with the length.
constexpr uint64_t kMeasurementBytes = uint64_t{128} << 20;

}  // namespace

uint64_t MeasureMemoryBudget() {
  const uint64_t physical = PhysicalMemoryBytes();
  return physical > 0 ? physical / 2 : uint64_t{4} << 30;
}

uint64_t MeasureMemoryNeed(const std::string& file, bool in_place, const MemoryBudget& budget) {
  if (in_place) return kMeasurementBytes;
  // A file the decoder cannot open fails at once and needs nothing more.
  const auto plan = PlanKeptRecording(file, kEnglishEdition);
  if (!plan) return kMeasurementBytes;
  if (!plan->known) return budget.Bytes();
  return kMeasurementBytes + plan->bytes;
}

}  // namespace sonavel::cli
