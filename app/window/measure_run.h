#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "measure/flyby_measurement.h"

namespace sonavel {

// What measures a recording: MeasureFlyBys, or a stand-in in tests.
using Measurer = std::function<Measurement(const RecordingSamples&, const MeasureSettings&,
                                           const MeasureProgress&)>;

// One measurement on a thread of its own, so that the window stays
// responsive. The window's thread asks how far it has come, may cancel it,
// and takes the result once it has finished. The recording must stay as it
// is until then.
class MeasureRun {
 public:
  MeasureRun(const Measurer& measurer, const RecordingSamples& recording,
             const MeasureSettings& settings);
  // Cancels a run that has not finished and waits for its thread.
  ~MeasureRun();
  MeasureRun(const MeasureRun&) = delete;
  MeasureRun& operator=(const MeasureRun&) = delete;

  // How far it has come, 0 to 1.
  double Done() const { return done_.load(); }
  bool Finished() const { return finished_.load(); }
  // Its next progress report answers false.
  void Cancel() { cancel_.store(true); }
  bool Cancelled() const { return cancel_.load(); }

  // The result, once Finished(); rethrows what the measurement threw.
  Measurement Take();

 private:
  std::atomic<double> done_{0.0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  Measurement result_;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace sonavel
