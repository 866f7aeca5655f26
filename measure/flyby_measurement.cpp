#include "measure/flyby_measurement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <numeric>
#include <optional>

#include "measure/doppler_fit.h"
#include "measure/measuring_transform.h"
#include "measure/pass_search.h"
#include "measure/tone_tracker.h"

namespace sonavel {
namespace {

constexpr double kMinScore = 12.0;      // dB over harmonics: the search's evidence of a pass
constexpr double kLineDb = 6.0;         // a line stands this far above the local median
constexpr int kMaxHarmonics = 16;
// How far from the search's frequency a harmonic is looked for: within the
// search's bin error, yet under half the spacing of the 16th harmonic.
constexpr double kSeedWidth = 0.03;
constexpr int kMostPasses = 4;
constexpr size_t kKeptFrameBytes = size_t{96} << 20;  // frames kept from the search for tracking
constexpr double kTrackMargin = 12.0;   // seconds tracked beyond the search's windows
constexpr int kMinPoints = 30;
// The fit must explain the tones far better than steady ones.
constexpr double kMinImprovement = 20.0;
constexpr double kMaxRelativeInterval = 0.5;  // refused beyond a 95 % interval of +-25 %
constexpr double kPlateauShare = 0.15;  // of the step still to come where the recording starts
constexpr double kLargeScatter = 0.004;  // relative: warned of
constexpr double kWildScatter = 0.008;   // relative: no curve of a pass
constexpr double kMinDistance = 1.0;     // m: closer, the fit has run off
constexpr int kMinPointsASide = 20;      // used points before and after the closest approach
constexpr double kSearchAgreement = 0.04;  // the fitted curve where the search saw the tone
// Beyond these no model aircraft is heard passing: a fit out there has
// followed something else.
constexpr double kMaxDistance = 250.0;   // m
constexpr double kMaxSpeedShare = 0.6;   // of the speed of sound
constexpr double kStrongDrift = 0.03;
constexpr double kDriftGain = 0.85;  // scatter left with the drift fitted, at most    // of the engine speed over the tracked time

constexpr size_t kFitPoints = 2500;
constexpr double kHarmonicShare = 0.3;    // of the best harmonic's points, at least
constexpr double kHarmonicScatter = 5.0;  // times the finest harmonic's scatter, at most

// Every n-th point, so that at most about `most` remain.
std::vector<TrackedPoint> Thinned(const std::vector<TrackedPoint>& points, size_t most) {
  const size_t step = std::max<size_t>(1, (points.size() + most - 1) / most);
  std::vector<TrackedPoint> thin;
  for (size_t i = 0; i < points.size(); i += step) thin.push_back(points[i]);
  return thin;
}

// Leaves out the harmonics whose points are few or scatter far more than the
// best harmonic's; true when any went.
bool DropNoiseHarmonics(std::vector<TrackedPoint>& points, const DopplerFitResult& fit, double c) {
  std::map<int, std::vector<double>> relative;
  for (const TrackedPoint& p : points) {
    if (!p.used) continue;
    const double model = p.harmonic * DopplerHeardHz(fit.p.f0, p.time_s, fit.p.v, fit.p.d,
                                                     fit.p.t0, c, fit.p.drift);
    relative[p.harmonic].push_back(std::fabs(p.frequency_hz / model - 1));
  }
  size_t most = 0;
  double finest = 1e300;
  std::map<int, double> scatter;
  for (auto& [k, errors] : relative) {
    std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
    scatter[k] = errors[errors.size() / 2];
    most = std::max(most, errors.size());
    finest = std::min(finest, scatter[k]);
  }
  std::vector<int> noise;
  for (const auto& [k, errors] : relative)
    if (errors.size() < kHarmonicShare * most || scatter[k] > kHarmonicScatter * finest)
      noise.push_back(k);
  if (noise.empty() || noise.size() == relative.size()) return false;
  std::erase_if(points, [&](const TrackedPoint& p) {
    return std::find(noise.begin(), noise.end(), p.harmonic) != noise.end();
  });
  return true;
}

class Progress {
 public:
  explicit Progress(const MeasureProgress& report) : report_(report) {}
  bool operator()(double done) { return !report_ || report_(std::clamp(done, 0.0, 1.0)); }

 private:
  const MeasureProgress& report_;
};

// The share of the pass's change in frequency still ahead of (approach) or
// behind (recede) time t, by the fitted curve.
double RemainingShare(const DopplerParameters& p, double c, double t, bool approach) {
  const double high = 1.0 / (1.0 - p.v / c), low = 1.0 / (1.0 + p.v / c);
  const double now = DopplerHeardHz(1.0, t, p.v, p.d, p.t0, c);
  return approach ? (high - now) / (high - low) : (now - low) / (high - low);
}

struct PassWork {
  MeasuringTransform& transform;
  double c;
  const FrameSpan* whole;  // every frame, when the recording is short enough to keep them
};

// Tracks and fits one candidate; false when it is no pass after all.
bool MeasurePass(PassWork& work, const PassCandidate& candidate, double fmin, double fmax,
                 FlyByPass& pass) {
  MeasuringTransform& transform = work.transform;
  const double hop = transform.Hop();
  const double plateau = std::max(1.0, candidate.guard_s);
  const double from = candidate.closest_s - candidate.guard_s - plateau - kTrackMargin;
  const double to = candidate.closest_s + candidate.guard_s + plateau + kTrackMargin;
  const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(from / hop), 0,
                                            transform.FrameCount() - 1);
  const int64_t last = std::clamp<int64_t>(static_cast<int64_t>(to / hop), 0,
                                           transform.FrameCount() - 1);
  std::optional<FrameSpan> own;
  if (work.whole == nullptr) {
    own.emplace(transform, first, last - first + 1);
    own->ComputeMissing();
  }
  const FrameSpan& span = work.whole != nullptr ? *work.whole : *own;

  auto frame_at = [&](double t) {
    return std::clamp<int64_t>(std::llround((t - transform.FrameTime(0)) / hop), first, last);
  };
  const int64_t approach_seed = frame_at(candidate.closest_s - candidate.guard_s - plateau / 2);
  const int64_t recede_seed = frame_at(candidate.closest_s + candidate.guard_s + plateau / 2);

  // The harmonics that stand out on both sides of the pass, with where each
  // was seen: the search's frequencies are only as fine as its log bins.
  std::vector<int> harmonics;
  std::vector<std::pair<double, double>> seeds;
  for (int k = 1; k <= kMaxHarmonics; ++k) {
    if (k * candidate.approach_hz * 1.02 > fmax || k * candidate.recede_hz * 0.98 < fmin) break;
    Peak a, r;
    if (FindPeak(span, approach_seed, k * candidate.approach_hz, kSeedWidth * k * candidate.approach_hz,
                 kLineDb, a) &&
        FindPeak(span, recede_seed, k * candidate.recede_hz, kSeedWidth * k * candidate.recede_hz,
                 kLineDb, r)) {
      harmonics.push_back(k);
      seeds.emplace_back(a.hz, r.hz);
    }
  }
  if (harmonics.empty()) return false;
  // A series found on a sub-multiple of its fundamental is renumbered.
  const int common = std::accumulate(harmonics.begin(), harmonics.end(), 0,
                                     [](int a, int b) { return std::gcd(a, b); });

  // First by following each line from both plateaus, near the pass only (other
  // sounds may cross the line further away), then along the fitted curve.
  std::vector<TrackedPoint> points;
  const int64_t follow_from = frame_at(candidate.closest_s - candidate.guard_s - plateau - 1.0);
  const int64_t follow_to = frame_at(candidate.closest_s + candidate.guard_s + plateau + 1.0) + 1;
  for (size_t h = 0; h < harmonics.size(); ++h) {
    const int k = harmonics[h];
    std::vector<TrackedPoint> line;
    for (int direction : {-1, 1}) {
      const int64_t stop = direction < 0 ? follow_from - 1 : follow_to;
      FollowLine(span, k / common, approach_seed, seeds[h].first, direction, stop, kLineDb, line);
      FollowLine(span, k / common, recede_seed, seeds[h].second, direction, stop, kLineDb, line);
    }
    // One point a frame: where the followers disagree, neither.
    std::sort(line.begin(), line.end(), [](const TrackedPoint& a, const TrackedPoint& b) {
      return a.time_s < b.time_s;
    });
    for (size_t i = 0; i < line.size();) {
      size_t j = i;
      bool agree = true;
      while (j < line.size() && line[j].time_s == line[i].time_s) {
        agree &= std::fabs(line[j].frequency_hz - line[i].frequency_hz) < 2 * transform.BinHz();
        ++j;
      }
      if (agree) points.push_back(line[i]);
      i = j;
    }
  }
  if (static_cast<int>(points.size()) < kMinPoints) return false;

  const double c = work.c;
  const double f_approach = candidate.approach_hz * common, f_recede = candidate.recede_hz * common;
  DopplerParameters start;
  start.v = c * (f_approach - f_recede) / (f_approach + f_recede);
  start.f0 = 2 * f_approach * f_recede / (f_approach + f_recede);
  start.t0 = candidate.closest_s;
  start.d = std::max(1.0, start.v * candidate.guard_s);
  // The search for the curve runs on a thinned set of points; the last fit,
  // which gives the intervals, on all of them. Each time the engine's drift
  // is kept when it explains the tones significantly better.
  auto fit_thinned = [&](const std::vector<TrackedPoint>& all, const DopplerParameters& from) {
    std::vector<TrackedPoint> steady = Thinned(all, kFitPoints), drifting = steady;
    const DopplerFitResult plain = FitDoppler(steady, c, from, false);
    const DopplerFitResult drift = FitDoppler(drifting, c, plain.p, true);
    // Each fit weighs by its own scatter, so the two are compared by their
    // scatter about the curve: the drift must take a good share of it away.
    const bool better = drift.used >= kMinPoints &&
                        drift.relative_scatter < kDriftGain * plain.relative_scatter;
    return better ? drift : plain;
  };
  DopplerFitResult fit = fit_thinned(points, start);
  // Again along the fitted curve, which also finds the fast sweep near the
  // closest approach that the followers may have lost.
  for (int round = 0; round < 2; ++round) {
    std::vector<TrackedPoint> along;
    for (int k : harmonics) {
      const int harmonic = k / common;
      TrackAlong(span, harmonic, [&](double t) {
        return harmonic * DopplerHeardHz(fit.p.f0, t, fit.p.v, fit.p.d, fit.p.t0, c, fit.p.drift);
      }, 0.006, kLineDb, along);
    }
    if (static_cast<int>(along.size()) < kMinPoints) break;
    points = along;
    fit = fit_thinned(points, fit.p);
  }
  fit = FitDoppler(points, c, fit.p, fit.with_drift);
  // A harmonic the source does not make still yields peaks of noise along
  // the curve: sparse, and scattered far more than the real lines.
  if (DropNoiseHarmonics(points, fit, c)) fit = FitDoppler(points, c, fit.p, fit.with_drift);

  if (fit.used < kMinPoints || fit.flat_rss < kMinImprovement * fit.weighted_rss) return false;
  if (fit.relative_scatter > kWildScatter || fit.d.value > kMaxDistance ||
      fit.d.value < kMinDistance || fit.v.value > kMaxSpeedShare * c)
    return false;
  // Both sides of the pass, in more than one harmonic: a series that only
  // one tone makes, or that only one side holds, may be two sounds joined.
  int before = 0, after = 0;
  std::vector<int> harmonics_used;
  for (const TrackedPoint& p : points) {
    if (!p.used) continue;
    (p.time_s < fit.p.t0 ? before : after) += 1;
    if (std::find(harmonics_used.begin(), harmonics_used.end(), p.harmonic) == harmonics_used.end())
      harmonics_used.push_back(p.harmonic);
  }
  if (before < kMinPointsASide || after < kMinPointsASide || harmonics_used.size() < 2) {
    return false;
  }
  // The curve must pass where the search saw the tone on either side: on
  // average over the search's windows, as the search sums them.
  auto mean_curve = [&](double from_s, double to_s) {
    double sum = 0;
    int n = 0;
    for (double t = std::max(from_s, transform.FrameTime(0)); t <= to_s; t += hop, ++n)
      sum += common * DopplerHeardHz(fit.p.f0, t, fit.p.v, fit.p.d, fit.p.t0, c, fit.p.drift);
    return n > 0 ? sum / n : 0.0;
  };
  const double seen_before = mean_curve(candidate.closest_s - candidate.guard_s - plateau,
                                        candidate.closest_s - candidate.guard_s);
  const double seen_after = mean_curve(candidate.closest_s + candidate.guard_s,
                                       candidate.closest_s + candidate.guard_s + plateau);
  if (std::fabs(seen_before / (common * candidate.approach_hz) - 1) > kSearchAgreement ||
      std::fabs(seen_after / (common * candidate.recede_hz) - 1) > kSearchAgreement) {
    return false;
  }
  if (!(fit.v.low > 0) || (fit.v.high - fit.v.low) > kMaxRelativeInterval * fit.v.value)
    return false;
  double first_used = 1e300, last_used = -1e300;
  for (const TrackedPoint& p : points)
    if (p.used) {
      first_used = std::min(first_used, p.time_s);
      last_used = std::max(last_used, p.time_s);
    }
  const bool approach = RemainingShare(fit.p, c, first_used, true) < kPlateauShare;
  const bool recede = RemainingShare(fit.p, c, last_used, false) < kPlateauShare;
  // A tone that only glides one way is no pass: neither plateau is there.
  if (!approach && !recede) return false;

  pass.speed_ms = fit.v;
  pass.distance_m = fit.d;
  pass.time_s = fit.t0;
  pass.f0_hz = fit.f0;
  pass.drift_per_s = fit.with_drift ? fit.p.drift : 0.0;
  pass.sound_speed_ms = c;
  pass.harmonics = harmonics_used;
  std::sort(pass.harmonics.begin(), pass.harmonics.end());
  pass.points = points;
  if (!approach) pass.warnings.push_back(PassWarning::NoApproachPlateau);
  if (!recede) pass.warnings.push_back(PassWarning::NoRecedePlateau);
  if (fit.relative_scatter > kLargeScatter) pass.warnings.push_back(PassWarning::LargeResiduals);
  if (fit.with_drift && std::fabs(fit.p.drift) * (last_used - first_used) > kStrongDrift)
    pass.warnings.push_back(PassWarning::StrongDrift);
  return true;
}

}  // namespace

Measurement MeasureFlyBys(const RecordingSamples& recording, const MeasureSettings& settings,
                          const MeasureProgress& report) {
  Measurement result;
  Progress progress(report);
  const int32_t rate = recording.SampleRate();
  if (rate <= 0 || recording.Seconds() < 1.0) {
    result.refusal = Refusal::TooShort;
    return result;
  }
  const double fmin = settings.fmin_hz > 0 ? settings.fmin_hz : 30.0;
  const double fmax = settings.fmax_hz > 0 ? std::min(settings.fmax_hz, 0.49 * rate)
                                           : std::min(0.45 * rate, 16000.0);
  if (fmax <= fmin * 1.5) {
    result.refusal = Refusal::TooShort;
    return result;
  }
  MeasuringTransform transform(recording, fmin, fmax);
  const int bins = transform.BinCount();
  const int64_t frames = transform.FrameCount();
  constexpr int kFramesPerStep = 4;
  HarmonicEvidence evidence(fmin, fmax, transform.BinFrequency(0), transform.BinHz(), bins,
                            kFramesPerStep, kFramesPerStep * transform.Hop(),
                            transform.FrameTime(0) - transform.Hop() / 2);
  // Short recordings keep their frames for tracking instead of transforming twice.
  const bool keep = static_cast<size_t>(frames) * bins * 2 * sizeof(float) <= kKeptFrameBytes;
  std::optional<FrameSpan> whole;
  if (keep) whole.emplace(transform, 0, frames);
  std::vector<float> level(bins), white(bins);
  // The picture: frames pooled so that it stays a few thousand rows.
  const int64_t pool = std::max<int64_t>(1, (frames + 2999) / 3000);
  MeasuringSpectrogram& picture = result.spectrogram;
  if (settings.keep_spectrogram) {
    picture.frames = static_cast<int>((frames + pool - 1) / pool);
    picture.bins = bins;
    picture.first_time_s = transform.FrameTime(0) + (pool - 1) * transform.Hop() / 2;
    picture.frame_step_s = pool * transform.Hop();
    picture.first_hz = transform.BinFrequency(0);
    picture.bin_step_hz = transform.BinHz();
    picture.level_db.assign(static_cast<size_t>(picture.frames) * bins, 0.0f);
  }
  for (int64_t f = 0; f < frames; ++f) {
    if (whole) {
      whole->Compute(f);
      white.assign(whole->Whitened(f), whole->Whitened(f) + bins);
    } else {
      transform.Frame(f, level.data(), white.data());
    }
    evidence.AddFrame(white.data());
    if (settings.keep_spectrogram) {
      float* row = &picture.level_db[static_cast<size_t>(f / pool) * bins];
      for (int b = 0; b < bins; ++b) row[b] = std::max(row[b], white[b]);
    }
    if (f % 256 == 0 && !progress(0.8 * double(f) / double(frames))) {
      result.refusal = Refusal::Cancelled;
      return result;
    }
  }
  const std::vector<PassCandidate> candidates = evidence.Search(kMinScore, kMostPasses);
  PassWork work{transform, SoundSpeedMs(settings.temperature_c),
                whole ? &*whole : nullptr};
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!progress(0.8 + 0.2 * double(i) / double(candidates.size()))) {
      result.refusal = Refusal::Cancelled;
      result.passes.clear();
      return result;
    }
    // A second view of a pass already measured (another series of its tones).
    const PassCandidate& candidate = candidates[i];
    const bool seen = std::any_of(result.passes.begin(), result.passes.end(), [&](const FlyByPass& p) {
      const double change = 3 * p.distance_m.value / p.speed_ms.value + 1.0;
      if (std::fabs(candidate.closest_s - p.time_s.value) < change) return true;
      // Or where a harmonic of its curve runs through both of the candidate's tones.
      const double before = candidate.closest_s - candidate.guard_s - 0.5;
      const double after = candidate.closest_s + candidate.guard_s + 0.5;
      for (int k = 1; k <= kMaxHarmonics; ++k)
        if (std::fabs(p.HeardHz(k, before) / candidate.approach_hz - 1) < 0.01 &&
            std::fabs(p.HeardHz(k, after) / candidate.recede_hz - 1) < 0.01)
          return true;
      return false;
    });
    if (seen) continue;
    FlyByPass pass;
    const bool ok = MeasurePass(work, candidates[i], fmin, fmax, pass);
    if (ok) result.passes.push_back(pass);
  }
  // Two candidates of one pass (a harmonic series seen twice) give one result.
  std::sort(result.passes.begin(), result.passes.end(),
            [](const FlyByPass& a, const FlyByPass& b) { return a.time_s.value < b.time_s.value; });
  result.passes.erase(std::unique(result.passes.begin(), result.passes.end(),
                                  [](const FlyByPass& a, const FlyByPass& b) {
                                    return std::fabs(a.time_s.value - b.time_s.value) < 1.0;
                                  }),
                      result.passes.end());
  if (result.passes.empty()) result.refusal = Refusal::NoFlyBy;
  progress(1.0);
  return result;
}

}  // namespace sonavel
