#include "measure/live_measurement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "measure/measure_tuning.h"
#include "measure/pass_search.h"
#include "measure/spectrogram_picture.h"
#include "measure/streaming_search.h"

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
// The search follows the stream, each frame transformed once, so it costs
// little more run often than rarely: every half second, it finds a pass
// within half a second of its recede being heard.
constexpr double kRunEveryS = 0.5;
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

// What the runs carry from one to the next: the searches that follow the
// stream, and the passes and candidates already dealt with (a time and how
// far from it another view of the same is taken to lie).
struct LiveMeasurement::RunState {
  RunState(int32_t rate, const MeasureSettings& settings)
      : band(SearchBand(rate, settings)),
        main(rate, band.low_hz, band.high_hz, kTuning.window_s),
        low(rate, band.low_hz, std::min(band.high_hz, kTuning.low_band_top_hz),
            kTuning.low_tone_window_s),
        // As the measurement: the low band is searched again with a longer
        // window when its fundamentals' harmonics would merge in the short one.
        low_band(band.low_hz < kTuning.low_tone_hz &&
                 std::min(band.high_hz, kTuning.low_band_top_hz) > 1.5 * band.low_hz),
        measurable(band.high_hz > 1.5 * band.low_hz) {}
  SearchedBand band;
  StreamingSearch main, low;
  bool low_band, measurable;
  struct Mark {
    double time_s;
    double reach_s;
    double heard_s = 0.0;  // of the run that made it: the stream heard by then
  };
  std::vector<Mark> passes, refusals, looked;

  static bool Near(const std::vector<Mark>& marks, double t, double reach_s,
                   double settled_s = 0.0) {
    return std::any_of(marks.begin(), marks.end(), [&](const Mark& m) {
      return std::fabs(t - m.time_s) < std::max(m.reach_s, reach_s) && m.heard_s >= settled_s;
    });
  }
  // A candidate settled at `settled_s` is known when a pass or a refusal lies
  // near it, or a run looked near it once it had settled: a run before that
  // (made by a weaker candidate just ahead of it) saw its pass only half
  // heard, and must not keep it from its own run.
  bool Known(double t, double reach_s, double settled_s) const {
    return Near(passes, t, reach_s) || Near(refusals, t, reach_s) ||
           Near(looked, t, reach_s, settled_s);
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
      state_(std::make_unique<RunState>(rate, settings)) {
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
  RunState& state = *state_;
  state.Forget(offset_s - kSideS);
  auto settled = [&](double recede_end_s) { return final || recede_end_s + kSettleS <= end_s; };

  // The candidates heard to the end of their recede plateau that no whole
  // measurement has looked at: only they are worth one. The searches follow
  // the stream even when the run is the last.
  if (!state.measurable) return;
  state.main.Add(window, window.FirstFrame());
  if (state.low_band) state.low.Add(window, window.FirstFrame());
  std::vector<PassCandidate> seen =
      state.main.Candidates(kTuning.min_score, kTuning.most_passes, offset_s);
  if (state.low_band) {
    const std::vector<PassCandidate> low =
        state.low.Candidates(kTuning.min_score, kTuning.most_passes, offset_s);
    seen.insert(seen.end(), low.begin(), low.end());
  }
  std::vector<PassCandidate> due;
  for (const PassCandidate& c : seen) {
    if (final || !settled(RecedeEnd(c)) ||
        state.Known(c.closest_s, c.guard_s + 0.5, RecedeEnd(c) + kSettleS))
      continue;
    // A stronger candidate just after it that settles by the next run will
    // be measured over a stretch that holds this one too: one measurement
    // for both, a run later.
    const bool covered = std::any_of(seen.begin(), seen.end(), [&](const PassCandidate& o) {
      return o.score > c.score && !settled(RecedeEnd(o)) &&
             RecedeEnd(o) + kSettleS <= end_s + kRunEveryS && o.closest_s > c.closest_s &&
             o.closest_s - c.closest_s <= kSideS;
    });
    if (!covered) due.push_back(c);
  }
  if (!final && due.empty()) return;
  // From a side's reach before the earliest due candidate: the passes
  // reported before lie outside, and are not fitted again.
  double from_s = end_s;
  for (const PassCandidate& c : due) from_s = std::min(from_s, c.closest_s - kSideS);
  from_s = due.empty() ? offset_s : std::max(offset_s, from_s);
  const int64_t skipped = static_cast<int64_t>(std::floor((from_s - offset_s) * rate_));
  const LaterPart measured_part(window, skipped);
  const Measurement measured = MeasureFlyBys(measured_part, settings_);
  const double part_s = offset_s + double(skipped) / rate_;
  // Every settled candidate the measurement saw has been looked at.
  for (const PassCandidate& c : seen)
    if (settled(RecedeEnd(c)) && c.closest_s >= part_s)
      state.looked.push_back({c.closest_s, c.guard_s + 0.5, end_s});

  // Where the search saw a time's recede plateau end: a due candidate's
  // first, so that what made this run is reported by it; the slowest change
  // searched when no candidate lies there.
  auto recede_end = [&](double t) {
    for (const std::vector<PassCandidate>* candidates : {&due, &seen})
      for (const PassCandidate& c : *candidates)
        if (std::fabs(c.closest_s - t) <= c.guard_s + 0.5) return RecedeEnd(c);
    return t + kLargestGuardS + Plateau(kLargestGuardS);
  };
  std::vector<LivePass> passes;
  for (FlyByPass pass : measured.passes) {
    Shift(pass, part_s);
    const double t = pass.time_s.value;
    const double end = recede_end(t);
    const double change = ChangeSeconds(pass);
    if (!settled(end) || RunState::Near(state.passes, t, change)) continue;
    state.passes.push_back({t, change});
    passes.push_back({t, std::move(pass), end, end_s});
  }
  std::vector<LiveRefusal> refusals;
  if (measured.passes.empty() && measured.candidate) {
    RejectedCandidate candidate = *measured.candidate;
    candidate.time_s += part_s;
    const double end = recede_end(candidate.time_s);
    const double reach = std::max(0.5, end - candidate.time_s);
    if (settled(end) && !RunState::Near(state.passes, candidate.time_s, reach) &&
        !RunState::Near(state.refusals, candidate.time_s, reach)) {
      state.refusals.push_back({candidate.time_s, reach});
      refusals.push_back({candidate, end_s});
    }
  }
  std::lock_guard lock(mutex_);
  for (LivePass& p : passes) finished_.push_back(std::move(p));
  for (LiveRefusal& r : refusals) refused_.push_back(r);
}

}  // namespace sonavel
