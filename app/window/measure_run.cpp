/*
 * Runs a measurer on its own thread and carries its progress, result or exception back to the
 * owner.
 */
#include "app/window/measure_run.h"

#include <algorithm>

namespace sonavel {

MeasureRun::MeasureRun(const Measurer& measurer, const RecordingSamples& recording,
                       const MeasureSettings& settings) {
  thread_ = std::thread([this, measurer, &recording, settings] {
    const MeasureProgress progress = [this](double done) {
      done_.store(std::clamp(done, 0.0, 1.0));
      return !cancel_.load();
    };
    try {
      result_ = measurer(recording, settings, progress);
    } catch (...) {
      // An exception leaving the thread would end the program, so it is kept for Take() to
      // rethrow.
      error_ = std::current_exception();
    }
    // Set last, so that result_ or error_ is in place once Finished() is true.
    finished_.store(true);
  });
}

MeasureRun::~MeasureRun() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

Measurement MeasureRun::Take() {
  if (thread_.joinable()) thread_.join();
  if (error_) std::rethrow_exception(error_);
  return std::move(result_);
}

}  // namespace sonavel
