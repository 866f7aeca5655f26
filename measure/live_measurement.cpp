#include "measure/live_measurement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "measure/pass_candidates.h"
#include "measure/pass_search.h"

namespace sonavel {
namespace {

// The search looks a guard and a plateau (at least 1 s) to either side of a
// closest approach, and the tracker follows the lines 1 s beyond that.
constexpr double Plateau(double guard_s) { return guard_s > 1.0 ? guard_s : 1.0; }
constexpr double kLargestGuardS = pass_search::kGuards[std::size(pass_search::kGuards) - 1];
constexpr double kFollowS = 1.0;
constexpr double kSideS = kLargestGuardS + Plateau(kLargestGuardS) + kFollowS;
// A pass is measured once its recede plateau has been heard and a little
// more, so that the plateau's last windows are not at the sound's end.
constexpr double kSettleS = 0.5;
// The search is a tenth of a measurement: run each second it finds a pass
// within a second of its recede being heard.
constexpr double kRunEveryS = 1.0;
// The kept sound holds the slowest change searched whole, both sides of it
// with the tracker's reach, when it has just settled: it settles at most a
// run's interval before a run sees it, and a run may wait one more interval
// for a busy worker.
constexpr double kWindowS = 2 * kSideS + kSettleS + 2 * kRunEveryS;

double RecedeEnd(const PassCandidate& c) { return c.closest_s + c.guard_s + Plateau(c.guard_s); }

// The times of a pass measured in a window that starts `offset_s` into the stream.
void Shift(FlyByPass& pass, double offset_s) {
  pass.time_s.value += offset_s;
  pass.time_s.low += offset_s;
  pass.time_s.high += offset_s;
  for (TrackedPoint& p : pass.points) p.time_s += offset_s;
}

// How far from a pass another view of it may lie: the time its tone takes
// to change, as the measurement tells two passes apart.
double ChangeSeconds(const FlyByPass& pass) {
  return pass.speed_ms.value > 0 ? 3 * pass.distance_m.value / pass.speed_ms.value + 1.0 : 1.0;
}

}  // namespace

double LiveWindowSeconds() { return kWindowS; }
double LiveRunEverySeconds() { return kRunEveryS; }

// Passes and candidates already dealt with: a time and how far from it
// another view of the same is taken to lie.
struct LiveMeasurement::Reported {
  struct Mark {
    double time_s;
    double reach_s;
  };
  std::vector<Mark> passes, refusals, looked;

  static bool Near(const std::vector<Mark>& marks, double t, double reach_s) {
    return std::any_of(marks.begin(), marks.end(), [&](const Mark& m) {
      return std::fabs(t - m.time_s) < std::max(m.reach_s, reach_s);
    });
  }
  bool Known(double t, double reach_s) const {
    return Near(passes, t, reach_s) || Near(refusals, t, reach_s) || Near(looked, t, reach_s);
  }
  // Marks before the kept sound can match nothing again: memory stays flat.
  void Forget(double before_s) {
    for (std::vector<Mark>* marks : {&passes, &refusals, &looked})
      std::erase_if(*marks, [&](const Mark& m) { return m.time_s + m.reach_s < before_s; });
  }
};

LiveMeasurement::LiveMeasurement(int32_t rate, int channels, const MeasureSettings& settings,
                                 Runs runs)
    : rate_(rate),
      settings_(settings),
      runs_(runs),
      ring_(channels, static_cast<int64_t>(std::ceil(kWindowS * rate))),
      next_run_frame_(static_cast<int64_t>(std::llround(kRunEveryS * rate))),
      job_(rate, channels),
      reported_(std::make_unique<Reported>()) {
  settings_.near_time_s = -1.0;
  settings_.explain = false;
  settings_.keep_spectrogram = false;
  if (runs_ == Runs::Worker) worker_ = std::thread([this] { WorkerLoop(); });
}

LiveMeasurement::~LiveMeasurement() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void LiveMeasurement::Append(const int16_t* interleaved, int frames) {
  ring_.Append(interleaved, frames);
  Due();
}

void LiveMeasurement::Append(const float* interleaved, int frames) {
  ring_.Append(interleaved, frames);
  Due();
}

void LiveMeasurement::Due() {
  if (ring_.FramesHeard() < next_run_frame_) return;
  if (runs_ == Runs::InCall) {
    job_.CopyFrom(ring_);
    Measure(job_, false);
  } else {
    std::lock_guard lock(mutex_);
    if (busy_) return;  // the next Append tries again
    job_.CopyFrom(ring_);
    job_final_ = false;
    busy_ = true;
    wake_.notify_all();
  }
  next_run_frame_ = ring_.FramesHeard() + static_cast<int64_t>(std::llround(kRunEveryS * rate_));
}

void LiveMeasurement::Finish() {
  if (runs_ == Runs::InCall) {
    job_.CopyFrom(ring_);
    Measure(job_, true);
    return;
  }
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [&] { return !busy_; });
  job_.CopyFrom(ring_);
  job_final_ = true;
  busy_ = true;
  wake_.notify_all();
  wake_.wait(lock, [&] { return !busy_; });
}

void LiveMeasurement::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || busy_; });
    if (!busy_) return;
    const bool final = job_final_;
    lock.unlock();
    Measure(job_, final);
    lock.lock();
    busy_ = false;
    wake_.notify_all();
  }
}

std::vector<LivePass> LiveMeasurement::TakeFinished() {
  std::lock_guard lock(mutex_);
  return std::exchange(finished_, {});
}

std::vector<LiveRefusal> LiveMeasurement::TakeRefused() {
  std::lock_guard lock(mutex_);
  return std::exchange(refused_, {});
}

std::size_t LiveMeasurement::SoundMemoryBytes() const {
  std::lock_guard lock(mutex_);
  return ring_.MemoryBytes() + job_.MemoryBytes();
}

void LiveMeasurement::Measure(const HeldWindow& window, bool final) {
  if (window.Seconds() < 1.0) return;
  const double offset_s = double(window.FirstFrame()) / rate_;
  const double end_s = offset_s + window.Seconds();
  Reported& reported = *reported_;
  reported.Forget(offset_s - kSideS);
  auto settled = [&](double recede_end_s) { return final || recede_end_s + kSettleS <= end_s; };

  // The candidates heard to the end of their recede plateau that no whole
  // measurement has looked at: only they are worth one.
  std::vector<PassCandidate> due;
  if (!final) {
    auto take = [&](std::vector<PassCandidate> found) {
      for (PassCandidate& c : found) {
        c.closest_s += offset_s;
        if (settled(RecedeEnd(c)) && !reported.Known(c.closest_s, c.guard_s + 0.5))
          due.push_back(c);
      }
    };
    take(SearchedCandidates(window, settings_, false));
    if (due.empty() && SearchesLowBand(window, settings_))
      take(SearchedCandidates(window, settings_, true));
    if (due.empty()) return;
  }
  const Measurement measured = MeasureFlyBys(window, settings_);
  for (const PassCandidate& c : due) reported.looked.push_back({c.closest_s, c.guard_s + 0.5});

  // Where the search saw a time's recede plateau end; the slowest change
  // searched when no due candidate lies there.
  auto recede_end = [&](double t) {
    for (const PassCandidate& c : due)
      if (std::fabs(c.closest_s - t) <= c.guard_s + 0.5) return RecedeEnd(c);
    return t + kLargestGuardS + Plateau(kLargestGuardS);
  };
  std::vector<LivePass> passes;
  for (FlyByPass pass : measured.passes) {
    Shift(pass, offset_s);
    const double t = pass.time_s.value;
    const double end = recede_end(t);
    const double change = ChangeSeconds(pass);
    if (!settled(end) || Reported::Near(reported.passes, t, change)) continue;
    reported.passes.push_back({t, change});
    passes.push_back({t, std::move(pass), end, end_s});
  }
  std::vector<LiveRefusal> refusals;
  if (measured.passes.empty() && measured.candidate) {
    RejectedCandidate candidate = *measured.candidate;
    candidate.time_s += offset_s;
    const double end = recede_end(candidate.time_s);
    const double reach = std::max(0.5, end - candidate.time_s);
    if (settled(end) && !Reported::Near(reported.passes, candidate.time_s, reach) &&
        !Reported::Near(reported.refusals, candidate.time_s, reach)) {
      reported.refusals.push_back({candidate.time_s, reach});
      refusals.push_back({candidate, end_s});
    }
  }
  std::lock_guard lock(mutex_);
  for (LivePass& p : passes) finished_.push_back(std::move(p));
  for (LiveRefusal& r : refusals) refused_.push_back(r);
}

}  // namespace sonavel
