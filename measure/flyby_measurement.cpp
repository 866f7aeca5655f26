#include "measure/flyby_measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>

#include "measure/doppler_fit.h"
#include "measure/measure_tuning.h"
#include "measure/measuring_transform.h"
#include "measure/pass_checks.h"
#include "measure/pass_search.h"
#include "measure/pass_temperature.h"
#include "measure/spectrogram_picture.h"
#include "measure/tone_tracker.h"
#include "measure/work_ahead.h"
#include "physics/sound_physics.h"

// The measurement runs in named stages: search -> candidates -> tracks ->
// fit -> checks -> result. Each stage says what it found or why it stops, so
// that a refusal always has a reason, and `explain` writes them down.
namespace sonavel {
namespace {

constexpr const MeasureTuning& T = kTuning;
// Frames kept from the search for tracking: about as many as the stretch of
// one pass holds (at 48 kHz, 45 s), so that a longer recording costs no more
// memory than one pass's stretch transformed again.
constexpr size_t kKeptFrameBytes = size_t{48} << 20;
// The speeds the search looks for, as the log ratio of approach to recede
// tone: about 25 to 490 km/h. A fit outside them has followed something else.
constexpr double kSearchedLogStep[2] = {0.04, 0.85};

bool InSearchedRange(double v, double c) {
  return v >= c * std::tanh(kSearchedLogStep[0] / 2) && v <= c * std::tanh(kSearchedLogStep[1] / 2);
}

// The stages' words, when asked for.
class StageLog {
 public:
  explicit StageLog(std::vector<std::string>* out) : out_(out) {}
  bool On() const { return out_ != nullptr; }
  void operator()(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (out_ == nullptr) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out_->push_back(line);
  }
  void Append(const std::vector<std::string>& lines) {
    if (out_ != nullptr) out_->insert(out_->end(), lines.begin(), lines.end());
  }

 private:
  std::vector<std::string>* out_;
};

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
    relative[p.harmonic].push_back(
        std::fabs(p.frequency_hz / CurveHz(fit.p, p.harmonic, p.time_s, c) - 1));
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
    if (errors.size() < T.harmonic_share * most || scatter[k] > T.harmonic_scatter * finest)
      noise.push_back(k);
  if (noise.empty() || noise.size() == relative.size()) return false;
  std::erase_if(points, [&](const TrackedPoint& p) {
    return std::find(noise.begin(), noise.end(), p.harmonic) != noise.end();
  });
  return true;
}

// The caller's progress, this run being the share from `from` to `to` of the work.
class Progress {
 public:
  Progress(const MeasureProgress& report, double from, double to)
      : report_(report), from_(from), to_(to) {}
  bool operator()(double done) {
    return !report_ || report_(from_ + (to_ - from_) * std::clamp(done, 0.0, 1.0));
  }

 private:
  const MeasureProgress& report_;
  double from_, to_;
};

// The first and last time of the points the fit used.
std::pair<double, double> UsedSpan(const std::vector<TrackedPoint>& points) {
  double first = 1e300, last = -1e300;
  for (const TrackedPoint& q : points)
    if (q.used) {
      first = std::min(first, q.time_s);
      last = std::max(last, q.time_s);
    }
  return {first, last};
}

// The harmonics of the points the fit used, in ascending order.
std::vector<int> UsedHarmonics(const std::vector<TrackedPoint>& points) {
  std::vector<int> harmonics;
  for (const TrackedPoint& q : points)
    if (q.used) harmonics.push_back(q.harmonic);
  std::sort(harmonics.begin(), harmonics.end());
  harmonics.erase(std::unique(harmonics.begin(), harmonics.end()), harmonics.end());
  return harmonics;
}

// The share of the pass's change in frequency still ahead of (approach) or
// behind (recede) time t, by the fitted curve of a steady source.
double RemainingShare(const DopplerParameters& p, double c, double t, bool approach) {
  const double high = 1.0 / (1.0 - p.v / c), low = 1.0 / (1.0 + p.v / c);
  const double now = DopplerHeardHz(1.0, t, p.v, p.d, p.t0, c);
  return approach ? (high - now) / (high - low) : (now - low) / (high - low);
}

struct PassWork {
  MeasuringTransform& transform;
  double c;
  // Every frame, when the recording is short enough to keep them, or those
  // of all the candidates' passes.
  const FrameSpan* whole;
  double fmin, fmax;
  double temperature_c;
  bool temperature_assumed;
  StageLog& log;
};

// The stage "tracks": the harmonics of a candidate followed through its pass.
struct Tracks {
  std::vector<int> harmonics;  // as the search numbered them
  int common = 1;              // their common divisor: the series' own numbering
  std::vector<TrackedPoint> points;
};

Refusal TrackTones(const FrameSpan& span, const PassWork& work, const PassCandidate& candidate,
                   Tracks& tracks) {
  const MeasuringTransform& transform = span.Transform();
  const double hop = transform.Hop();
  const double plateau = std::max(1.0, candidate.guard_s);
  const int64_t first = span.First(), last = span.First() + span.Count() - 1;
  auto frame_at = [&](double t) {
    return std::clamp<int64_t>(std::llround((t - transform.FrameTime(0)) / hop), first, last);
  };
  // Seeds in the middle of either side's window, or nearer the change when
  // the recording ends sooner.
  const int64_t approach_seed = frame_at(candidate.closest_s - candidate.guard_s - plateau / 2);
  const int64_t recede_seed = frame_at(candidate.closest_s + candidate.guard_s + plateau / 2);

  // The harmonics that stand out on both sides of the pass, with where each
  // was seen: the search's frequencies are only as fine as its log bins.
  // A seed frame may miss a line that wanders or fades: a few frames around
  // it are tried.
  std::vector<std::pair<double, double>> seeds;
  std::vector<std::pair<int64_t, int64_t>> seed_frames;
  const int64_t around = std::max<int64_t>(1, std::llround(0.05 / hop));
  auto seek = [&](int64_t frame, double hz, Peak& peak, int64_t& at) {
    for (int64_t offset = 0; offset <= around; ++offset)
      for (int64_t sign : {1, -1}) {
        at = std::clamp(frame + sign * offset, first, last);
        if (FindPeak(span, at, hz, T.seed_width * hz, T.line_db, peak)) return true;
      }
    return false;
  };
  for (int k = 1; k <= T.max_harmonics; ++k) {
    if (k * candidate.approach_hz * 1.02 > work.fmax || k * candidate.recede_hz * 0.98 < work.fmin)
      break;
    Peak a, r;
    int64_t at_a = 0, at_r = 0;
    if (seek(approach_seed, k * candidate.approach_hz, a, at_a) &&
        seek(recede_seed, k * candidate.recede_hz, r, at_r)) {
      tracks.harmonics.push_back(k);
      seeds.emplace_back(a.hz, r.hz);
      seed_frames.emplace_back(at_a, at_r);
    }
  }
  if (tracks.harmonics.empty()) return Refusal::LostTones;
  // A series found on a sub-multiple of its fundamental is renumbered.
  tracks.common = std::accumulate(tracks.harmonics.begin(), tracks.harmonics.end(), 0,
                                  [](int a, int b) { return std::gcd(a, b); });

  // By following each line from both sides, near the pass only (other sounds
  // may cross the line further away).
  const int64_t follow_from = frame_at(candidate.closest_s - candidate.guard_s - plateau - 1.0);
  const int64_t follow_to = frame_at(candidate.closest_s + candidate.guard_s + plateau + 1.0) + 1;
  for (size_t h = 0; h < tracks.harmonics.size(); ++h) {
    const int k = tracks.harmonics[h];
    std::vector<TrackedPoint> line;
    for (int direction : {-1, 1}) {
      const int64_t stop = direction < 0 ? follow_from - 1 : follow_to;
      FollowLine(span, k / tracks.common, seed_frames[h].first, seeds[h].first, direction, stop,
                 T.line_db, line);
      FollowLine(span, k / tracks.common, seed_frames[h].second, seeds[h].second, direction, stop,
                 T.line_db, line);
    }
    // One point a frame: where the followers disagree, neither.
    std::sort(line.begin(), line.end(),
              [](const TrackedPoint& a, const TrackedPoint& b) { return a.time_s < b.time_s; });
    for (size_t i = 0; i < line.size();) {
      size_t j = i;
      bool agree = true;
      while (j < line.size() && line[j].time_s == line[i].time_s) {
        agree &= std::fabs(line[j].frequency_hz - line[i].frequency_hz) < 2 * transform.BinHz();
        ++j;
      }
      if (agree) tracks.points.push_back(line[i]);
      i = j;
    }
  }
  work.log("  tracks: harmonics %zu (numbered from %d), %zu points", tracks.harmonics.size(),
           tracks.common, tracks.points.size());
  if (static_cast<int>(tracks.points.size()) < T.min_points) return Refusal::LostTones;
  return Refusal::None;
}

// The stage "fit": the curve of the pass, with as many terms of the engine's
// pitch as the tones ask for, and every other model that fits about as well.
struct CurveFit {
  DopplerFitResult best;
  std::vector<DopplerFitResult> comparable;  // the best among them
};

// How far the pitch model moves over the points' time: a model that bends
// more than an engine does is bending the curve instead.
double PitchChange(const DopplerParameters& p, const std::vector<TrackedPoint>& points, double c) {
  double lo = 1e300, hi = -1e300;
  for (const TrackedPoint& q : points) {
    const double pitch = p.Pitch(EmissionOffset(q.time_s - p.t0, p.v, p.d, c));
    lo = std::min(lo, pitch);
    hi = std::max(hi, pitch);
  }
  return hi > lo ? hi / std::max(lo, 1e-9) - 1 : 0.0;
}

// The models of 0 to 2 pitch terms on `points` from `start`, each from the
// last. A fit that did not converge still guides the tracking along the
// curve (its points are better next time); only the last fit must converge.
std::vector<DopplerFitResult> PitchModels(std::vector<TrackedPoint> points, double c,
                                          const DopplerParameters& start, StageLog& log) {
  std::vector<DopplerFitResult> models;
  DopplerParameters from = start;
  for (int terms = 0; terms <= 2; ++terms) {
    std::vector<TrackedPoint> mine = points;
    DopplerFitResult fit = FitDoppler(mine, c, from, terms);
    if (!fit.converged)
      log("  fit with %d pitch terms: not converged (solver status %d, rank %d of %d) at %.2f "
          "km/h, "
          "%.1f m, %.3f s, %.2f Hz",
          terms, fit.solver_status, fit.rank, 4 + terms, fit.p.v * 3.6, fit.p.d, fit.p.t0,
          fit.p.f0);
    if (PitchChange(fit.p, mine, c) > T.max_pitch_change) continue;
    if (fit.converged) from = fit.p;
    models.push_back(fit);
  }
  return models;
}

// Each further pitch term is kept when it takes a good share of the scatter
// away (each fit weighs by its own scatter, so they are compared by their
// scatter about the curve); a converged model before any other.
const DopplerFitResult* Chosen(const std::vector<DopplerFitResult>& models) {
  const DopplerFitResult* chosen = nullptr;
  for (const DopplerFitResult& m : models) {
    if (chosen == nullptr || (m.converged && !chosen->converged)) {
      chosen = &m;
    } else if (m.converged == chosen->converged && m.used >= T.min_points &&
               m.relative_scatter < T.pitch_term_gain * chosen->relative_scatter) {
      chosen = &m;
    }
  }
  return chosen;
}

// The curve among a grid of closest times and distances that lies nearest
// the points, each point's miss capped so that stray peaks count little.
DopplerParameters BestStart(const std::vector<TrackedPoint>& points, double c,
                            const DopplerParameters& start, double guard_s) {
  DopplerParameters best = start;
  double best_cost = 1e300;
  // The search's moment is only as fine as its windows, at least a third of a second.
  const double step = std::max(guard_s, 0.3);
  for (double shift : {0.0, -0.5, 0.5, -1.0, 1.0, -2.0, 2.0})
    for (double scale : {1.0, 0.3, 3.0}) {
      DopplerParameters p = start;
      p.t0 = start.t0 + shift * step;
      p.d = std::max(1.0, start.d * scale);
      double cost = 0;
      for (const TrackedPoint& q : points)
        cost +=
            std::min(std::pow(q.frequency_hz / CurveHz(p, q.harmonic, q.time_s, c) - 1, 2), 1e-4);
      if (cost < best_cost) {
        best_cost = cost;
        best = p;
      }
    }
  return best;
}

Refusal FitCurve(const FrameSpan& span, const PassWork& work, const PassCandidate& candidate,
                 Tracks& tracks, CurveFit& curve) {
  const double c = work.c;
  const double f_approach = candidate.approach_hz * tracks.common;
  const double f_recede = candidate.recede_hz * tracks.common;
  DopplerParameters start;
  start.v = c * (f_approach - f_recede) / (f_approach + f_recede);
  start.f0 = 2 * f_approach * f_recede / (f_approach + f_recede);
  start.t0 = candidate.closest_s;
  start.d = std::max(1.0, start.v * candidate.guard_s);
  // The search's timing and distance are coarse: the solver starts from the
  // best of a few curves around them, so that it does not run off to a
  // steady tone.
  start = BestStart(Thinned(tracks.points, T.fit_points / 4), c, start, candidate.guard_s);
  // The search for the curve runs on a thinned set of points; the last fits,
  // which give the intervals, on all of them.
  std::vector<DopplerFitResult> models =
      PitchModels(Thinned(tracks.points, T.fit_points), c, start, work.log);
  const DopplerFitResult* chosen = Chosen(models);
  if (chosen == nullptr) return Refusal::NotConverged;
  DopplerFitResult fit = *chosen;
  // Again along the fitted curve, which also finds the fast sweep near the
  // closest approach that the followers may have lost.
  for (int round = 0; round < 2; ++round) {
    std::vector<TrackedPoint> along;
    for (int k : tracks.harmonics) {
      const int harmonic = k / tracks.common;
      TrackAlong(
          span, harmonic, [&](double t) { return CurveHz(fit.p, harmonic, t, c); }, 0.006,
          T.line_db, along);
    }
    if (static_cast<int>(along.size()) < T.min_points) break;
    tracks.points = along;
    if (round == 0) {
      // Only the model chosen so far, to guide the last round: the choice
      // among them is made on the last round's points.
      std::vector<TrackedPoint> thin = Thinned(tracks.points, T.fit_points);
      const DopplerFitResult again = FitDoppler(thin, c, fit.p, fit.pitch_terms);
      if (again.converged || !fit.converged) fit = again;
      continue;
    }
    models = PitchModels(Thinned(tracks.points, T.fit_points), c, fit.p, work.log);
    chosen = Chosen(models);
    if (chosen == nullptr) return Refusal::NotConverged;
    fit = *chosen;
  }
  fit = FitDoppler(tracks.points, c, fit.p, fit.pitch_terms);
  // A harmonic the source does not make still yields peaks of noise along
  // the curve: sparse, and scattered far more than the real lines.
  if (fit.converged && DropNoiseHarmonics(tracks.points, fit, c))
    fit = FitDoppler(tracks.points, c, fit.p, fit.pitch_terms);
  if (!fit.converged) return Refusal::NotConverged;
  curve.best = fit;
  // The other pitch models that explain the tones about as well: the
  // engine's pitch can be read more than one way, and the speed with it.
  // Compared on the points they were fitted to: the last fit's own may have
  // lost harmonics of noise since.
  double chosen_scatter = fit.relative_scatter;
  for (const DopplerFitResult& m : models)
    if (m.pitch_terms == fit.pitch_terms) chosen_scatter = m.relative_scatter;
  // Each fitted again on all the points, on every core at once.
  struct Refit {
    bool tried = false;
    DopplerFitResult other;
    double pitch_change = 0.0;
  };
  std::vector<Refit> refits(models.size());
  auto refit = [&](int i) {
    const DopplerFitResult& m = models[static_cast<size_t>(i)];
    if (m.pitch_terms == fit.pitch_terms || !m.converged) return;
    if (m.relative_scatter > T.comparable_scatter * chosen_scatter) return;
    Refit& result = refits[static_cast<size_t>(i)];
    std::vector<TrackedPoint> points = tracks.points;
    result.other = FitDoppler(points, c, m.p, m.pitch_terms);
    result.pitch_change = PitchChange(result.other.p, points, c);
    result.tried = true;
  };
  WorkAhead ahead(static_cast<int>(models.size()),
                  static_cast<int>(std::thread::hardware_concurrency()), refit);
  for (size_t i = 0; i < models.size(); ++i) {
    const DopplerFitResult& m = models[i];
    ahead.Wait(static_cast<int>(i));
    work.log("  model with %d pitch terms: %.2f km/h, scatter %.5f%s", m.pitch_terms,
             m.v.value * 3.6, m.relative_scatter, m.converged ? "" : ", not converged");
    if (!refits[i].tried) continue;
    const DopplerFitResult& other = refits[i].other;
    work.log("  fit with %d pitch terms as well: %.2f km/h, scatter %.5f%s", other.pitch_terms,
             other.v.value * 3.6, other.relative_scatter, other.converged ? "" : ", not converged");
    if (other.converged && refits[i].pitch_change <= T.max_pitch_change &&
        other.relative_scatter <= T.comparable_scatter * fit.relative_scatter)
      curve.comparable.push_back(other);
  }
  work.log(
      "  fit: %.2f km/h (%.2f-%.2f), %.1f m, closest %.3f s, f0 %.2f Hz, pitch terms %d, "
      "scatter %.5f, %d points used; %zu other models fit as well",
      fit.v.value * 3.6, fit.v.low * 3.6, fit.v.high * 3.6, fit.d.value, fit.t0.value, fit.f0.value,
      fit.pitch_terms, fit.relative_scatter, fit.used, curve.comparable.size());
  return Refusal::None;
}

// How well the spectrogram holds a curve's lines through the change, from
// `from_s` to `to_s`: for every frame and line, the peak found along it,
// its miss relative to `scale` and capped, or the cap when none is there;
// the mean over them all. The curve's line before*after*m is the approach's
// line after*m and the recede's line before*m, for every m whose lines lie
// among `harmonics`.
double ChangeCost(const FrameSpan& span, const std::vector<int>& harmonics, int before, int after,
                  const DopplerParameters& p, double c, double from_s, double to_s, double scale) {
  const int highest = harmonics.back();
  const MeasuringTransform& transform = span.Transform();
  const double hop = transform.Hop();
  const size_t frames = static_cast<size_t>(std::max(0.0, (to_s - from_s) / hop)) + 1;
  // The span's frames from_s to to_s (the window lies within the span).
  const int64_t first =
      std::max<int64_t>(span.First(), std::llround((from_s - transform.FrameTime(0)) / hop) - 1);
  const int64_t last = std::min<int64_t>(span.First() + span.Count() - 1,
                                         std::llround((to_s - transform.FrameTime(0)) / hop) + 1);
  const double cap = T.numbering_cap * T.numbering_cap;
  double cost = 0;
  size_t cells = 0;
  for (int m = 1; before * m <= highest && after * m <= highest; ++m) {
    if (!std::binary_search(harmonics.begin(), harmonics.end(), after * m) &&
        !std::binary_search(harmonics.begin(), harmonics.end(), before * m))
      continue;
    const int label = before * after * m;
    std::vector<TrackedPoint> along;
    TrackAlong(
        span, label, [&](double t) { return CurveHz(p, label, t, c); }, 0.006, T.line_db, along,
        first, last + 1);
    std::vector<double> best(frames, cap);
    for (const TrackedPoint& q : along) {
      if (q.time_s < from_s || q.time_s > to_s) continue;
      const size_t f =
          std::min(frames - 1, static_cast<size_t>(std::lround((q.time_s - from_s) / hop)));
      const double z = (q.frequency_hz / CurveHz(p, label, q.time_s, c) - 1) / scale;
      best[f] = std::min(best[f], std::min(z * z, cap));
    }
    for (double b : best) cost += b;
    cells += frames;
  }
  return cells > 0 ? cost / cells : cap;
}

// Which harmonic of the approach meets which of the recede is read from the
// lines followed through the change. The sides' series may be joined
// otherwise, harmonic q*k of the approach with p*k of the recede, for a
// different speed: true when such a neighbouring joining's curve is held by
// the spectrogram through the change about as well as the pass's own.
bool AmbiguousJoining(const FrameSpan& span, const std::vector<TrackedPoint>& all,
                      const DopplerFitResult& fit, double c, StageLog& log) {
  const std::vector<int> harmonics = UsedHarmonics(all);
  if (harmonics.empty()) return false;
  std::vector<TrackedPoint> points;
  std::copy_if(all.begin(), all.end(), std::back_inserter(points),
               [](const TrackedPoint& q) { return q.used; });
  points = Thinned(points, T.fit_points);
  const DopplerParameters& p = fit.p;
  const double scale = std::max(fit.relative_scatter, 1e-4);
  const double ratio = (c + p.v) / (c - p.v);
  const double approach_hz = p.f0 * c / (c - p.v);
  // Through the change of either curve, and a little beyond.
  auto window = [&](const DopplerParameters& q) {
    const auto [t25, t75] = MiddleOfTheChange(q, c);
    const double margin = std::max(t75 - t25, 0.2);
    return std::pair{t25 - margin, t75 + margin};
  };
  const double first = span.Transform().FrameTime(span.First());
  const double last = span.Transform().FrameTime(span.First() + span.Count() - 1);
  constexpr std::pair<int, int> kJoinings[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5},
                                               {5, 4}, {4, 3}, {3, 2}, {2, 1}};
  // Each joining's curve and costs, worked out on every core ahead of the
  // order in which they are judged.
  struct Joined {
    bool tried = false;
    DopplerFitResult other;
    double own = 0.0, cost = 0.0;
  };
  constexpr int kCount = static_cast<int>(std::size(kJoinings));
  std::vector<Joined> joinings(kCount);
  auto join = [&](int i) {
    const auto [before, after] = kJoinings[i];
    const double other_ratio = ratio * after / before;
    if (other_ratio <= 1.0) return;
    DopplerParameters start = p;
    start.v = c * (other_ratio - 1) / (other_ratio + 1);
    if (!InSearchedRange(start.v, c)) return;
    start.f0 = approach_hz / before * (c - start.v) / c;
    start.d = std::max(1.0, p.d * start.v / p.v);
    std::vector<TrackedPoint> joined = points;
    for (TrackedPoint& q : joined) {
      q.harmonic *= q.time_s < p.t0 ? before : after;
      q.used = true;
    }
    Joined& result = joinings[static_cast<size_t>(i)];
    result.other = FitDoppler(joined, c, start, fit.pitch_terms);
    if (!result.other.converged) return;
    const auto [own_from, own_to] = window(p);
    const auto [other_from, other_to] = window(result.other.p);
    const double from = std::max(first, std::min(own_from, other_from));
    const double to = std::min(last, std::max(own_to, other_to));
    result.own = ChangeCost(span, harmonics, 1, 1, p, c, from, to, scale);
    result.cost = ChangeCost(span, harmonics, before, after, result.other.p, c, from, to, scale);
    result.tried = true;
  };
  WorkAhead ahead(kCount, static_cast<int>(std::thread::hardware_concurrency()), join);
  for (int i = 0; i < kCount; ++i) {
    ahead.Wait(i);
    const Joined& result = joinings[static_cast<size_t>(i)];
    if (!result.tried) continue;
    log("  checks: harmonics %d:%d joined across the pass: %.2f km/h, its lines through the "
        "change miss %.2f times as much",
        kJoinings[i].first, kJoinings[i].second, result.other.p.v * 3.6,
        result.cost / std::max(result.own, 1e-12));
    if (result.cost <= T.comparable_scatter * result.own) return true;
  }
  return false;
}

// The stage "checks": what else could have made these tones.
Refusal CheckPass(const PassWork& work, const PassCandidate& candidate, const Tracks& tracks,
                  const DopplerFitResult& fit, bool& approach, bool& recede) {
  const double c = work.c;
  const DopplerParameters& p = fit.p;
  const std::vector<TrackedPoint>& points = tracks.points;
  if (fit.used < T.min_points) return Refusal::LostTones;
  if (fit.flat_rss < T.min_improvement * fit.weighted_rss) return Refusal::SteadyTones;
  if (fit.relative_scatter > T.wild_scatter) return Refusal::WideScatter;
  if (p.d > T.max_distance_m || p.d < T.min_distance_m) return Refusal::Distance;
  if (!InSearchedRange(p.v, c)) return Refusal::SpeedOutOfRange;
  // Both sides of the pass, in more than one harmonic: a series that only
  // one tone makes, or that only one side holds, may be two sounds joined.
  int before = 0, after = 0;
  for (const TrackedPoint& q : points)
    if (q.used) (q.time_s < p.t0 ? before : after) += 1;
  if (before < T.min_points_a_side || after < T.min_points_a_side) return Refusal::OneSide;
  if (UsedHarmonics(points).size() < 2) return Refusal::OneHarmonic;
  // The curve must pass where the search saw the tone on either side: on
  // average over the search's windows, as the search sums them.
  const MeasuringTransform& transform = work.transform;
  const double plateau = std::max(1.0, candidate.guard_s);
  auto mean_curve = [&](double from_s, double to_s) {
    double sum = 0;
    int n = 0;
    for (double t = std::max(from_s, transform.FrameTime(0)); t <= to_s; t += transform.Hop(), ++n)
      sum += CurveHz(p, tracks.common, t, c);
    return n > 0 ? sum / n : 0.0;
  };
  const double seen_before = mean_curve(candidate.closest_s - candidate.guard_s - plateau,
                                        candidate.closest_s - candidate.guard_s);
  const double seen_after = mean_curve(candidate.closest_s + candidate.guard_s,
                                       candidate.closest_s + candidate.guard_s + plateau);
  if (std::fabs(seen_before / (tracks.common * candidate.approach_hz) - 1) > T.search_agreement ||
      std::fabs(seen_after / (tracks.common * candidate.recede_hz) - 1) > T.search_agreement)
    return Refusal::CurveMisplaced;
  if (!(fit.v.low > 0) || (fit.v.high - fit.v.low) > T.max_relative_interval * fit.v.value)
    return Refusal::WideInterval;
  const auto [first_used, last_used] = UsedSpan(points);
  const double ahead = RemainingShare(p, c, first_used, true);
  const double behind = RemainingShare(p, c, last_used, false);
  approach = ahead < T.plateau_share;
  recede = behind < T.plateau_share;
  work.log(
      "  checks: %.0f %% of the step still ahead where the tones start, %.0f %% behind where "
      "they end (at most %.0f %%); heard %.2f s before and %.2f s after (at least %.2f)",
      100 * ahead, 100 * behind, 100 * T.settled_share, p.t0 - first_used, last_used - p.t0,
      T.min_side_s);
  // A tone that only glides one way is no pass: neither side settles. Both
  // sides must come near their plateau, or a call that rises and falls
  // could be read as one.
  if (!approach && !recede) return Refusal::OneWayGlide;
  if (ahead > T.settled_share || behind > T.settled_share) return Refusal::OneSide;
  // An aircraft is heard for seconds on either side of its pass; a call or a
  // creak that steps in pitch lasts a moment.
  if (p.t0 - first_used < T.min_side_s || last_used - p.t0 < T.min_side_s) return Refusal::OneSide;
  // One harmonic must run through the middle of the change: a line that
  // stops before it and another that starts after it are two sounds.
  // A jump too fast to follow is two sounds as likely as one pass: the
  // tone must be heard in the middle of its change.
  const auto [t25, t75] = MiddleOfTheChange(p, c);
  std::vector<double> times;
  int in_change = 0;
  for (const TrackedPoint& q : points)
    if (q.used) {
      times.push_back(q.time_s);
      in_change += q.time_s >= t25 && q.time_s <= t75;
    }
  std::sort(times.begin(), times.end());
  double widest = 0;
  for (size_t i = 1; i < times.size(); ++i)
    if (times[i] > t25 && times[i - 1] < t75) widest = std::max(widest, times[i] - times[i - 1]);
  const double allowed = std::max(T.min_gap_allowed_s, T.max_gap_changes * (t75 - t25));
  work.log(
      "  checks: the change heard from %.3f to %.3f s with %d points in it, widest gap %.3f s "
      "(at most %.3f)",
      t25, t75, in_change, widest, allowed);
  if (in_change < T.min_points_in_change || widest > allowed) return Refusal::LostTones;
  // A change quicker than the window is a jump to the transform, which two
  // sounds make as well as one pass.
  if (t75 - t25 < T.min_change_windows * transform.WindowSeconds()) return Refusal::LostTones;
  const double glide = GlideRatio(points, p, c);
  work.log("  checks: a glide leaves %.2f times the pass's squares (at least %.2f)", glide,
           T.glide_ratio);
  if (glide < T.glide_ratio) return Refusal::Glide;
  const LoudnessRise rise = LoudnessAlongThePass(points, p, c);
  work.log(
      "  checks: the lines are %.1f dB louder near the closest approach (the geometry: %.1f dB)",
      rise.observed_db, rise.expected_db);
  // Its loudness follows its distance: it swells toward the closest approach
  // by about what the geometry asks (a sound that starts or stops at the
  // step swells far more, a steady one not at all).
  if (!std::isfinite(rise.observed_db)) return Refusal::Loudness;
  if (rise.expected_db >= T.loudness_rise_db &&
      (rise.observed_db < T.loudness_least_share * rise.expected_db - T.loudness_slack_db ||
       rise.observed_db > T.loudness_most_share * rise.expected_db + 2 * T.loudness_slack_db))
    return Refusal::Loudness;
  return Refusal::None;
}

constexpr double kZ95 = 1.959964;  // a 95 % interval's half width in standard deviations

// One standard deviation of an estimate, from its 95 % interval.
double StandardDeviation(const Estimate& e) { return (e.high - e.low) / (2 * kZ95); }

// Widens a speed's interval by an independent uncertainty of `sd` (one
// standard deviation) on either side.
void Widen(Estimate& e, double sd) { WidenEstimate(e, sd); }

// The speed from the tones near the change only, less the speed from all of
// them: a steady source on a straight line gives the same speed from any
// span, within the fits' own scatter; a wandering pitch, a curved path or a
// changing speed do not. Zero when the near span does not reach both
// plateaus or its fit fails.
double SpanDisagreement(const std::vector<TrackedPoint>& points, const DopplerFitResult& fit,
                        double c, StageLog& log) {
  const DopplerParameters& p = fit.p;
  const auto [t25, t75] = MiddleOfTheChange(p, c);
  const double reach = std::max(T.near_span_changes * (t75 - t25), T.near_span_least_s);
  const double from = p.t0 - reach, to = p.t0 + reach;
  const auto [first_used, last_used] = UsedSpan(points);
  if (first_used >= from && last_used <= to) return 0.0;  // the near span is all there is
  if (RemainingShare(p, c, std::max(from, first_used), true) > T.settled_share ||
      RemainingShare(p, c, std::min(to, last_used), false) > T.settled_share)
    return 0.0;
  std::vector<TrackedPoint> near;
  for (const TrackedPoint& q : points)
    if (q.used && q.time_s >= from && q.time_s <= to) near.push_back(q);
  if (static_cast<int>(near.size()) < T.min_points) return 0.0;
  const DopplerFitResult inner = FitDoppler(near, c, p, fit.pitch_terms);
  if (!inner.converged) return 0.0;
  // Nested spans: the difference's own scatter is what the near span lacks.
  const double sd = StandardDeviation(inner.v);
  const double sd_all = StandardDeviation(fit.v);
  const double sd_difference = std::sqrt(std::max(0.0, sd * sd - sd_all * sd_all));
  const double difference = inner.v.value - fit.v.value;
  log("  result: the tones within %.2f s of the pass give %.2f km/h (%.2f km/h from all; "
      "the difference's own scatter %.2f km/h)",
      reach, inner.v.value * 3.6, fit.v.value * 3.6, sd_difference * 3.6);
  return std::fabs(difference) > 2 * sd_difference ? difference : 0.0;
}

// The stage "result": the pass with intervals that hold what the fit cannot
// see: the engine's wander between the two sides, the temperature, and the
// other pitch models.
void Finish(const PassWork& work, const Tracks& tracks, const CurveFit& curve, bool approach,
            bool recede, FlyByPass& pass) {
  const double c = work.c;
  const DopplerFitResult& fit = curve.best;
  pass.speed_ms = fit.v;
  pass.distance_m = fit.d;
  pass.time_s = fit.t0;
  pass.f0_hz = fit.f0;
  pass.drift_per_s = fit.with_drift ? fit.p.drift : 0.0;
  pass.sound_speed_ms = c;
  pass.relative_scatter = fit.relative_scatter;
  pass.temperature_c = work.temperature_c;
  pass.temperature_assumed = work.temperature_assumed;
  pass.points = tracks.points;
  pass.harmonics = UsedHarmonics(pass.points);

  // The speed rests on the tone before the change against the tone after
  // it: whatever the engine's pitch does in between, beyond what the model
  // follows, moves it by c/2 of that (relative).
  const auto [t25, t75] = MiddleOfTheChange(fit.p, c);
  // The sides' tones weigh in from across the tracked time, so the wander
  // that counts spans the change and half the time heard.
  const auto [first_used, last_used] = UsedSpan(pass.points);
  const double lag = std::max({0.1, 2 * (t75 - t25), 0.5 * (last_used - first_used)});
  const double wander = PitchWander(pass.points, fit.p, c, lag);
  const double ratio_to_speed = c / 2 * (1 - std::pow(fit.p.v / c, 2));
  Widen(pass.speed_ms, ratio_to_speed * wander);
  pass.speed_but_temperature_ms = pass.speed_ms;
  Widen(pass.speed_ms, TemperatureSpeedSd(fit.p.v, work.temperature_c, work.temperature_assumed));
  // A speed that depends on the span it is read from is no better known
  // than that dependence.
  const double span_disagreement = SpanDisagreement(pass.points, fit, c, work.log);
  Widen(pass.speed_ms, span_disagreement);
  Widen(pass.speed_but_temperature_ms, span_disagreement);
  bool model_choice = false;
  for (const DopplerFitResult& other : curve.comparable) {
    Estimate e = other.v;
    Widen(e, ratio_to_speed * wander);
    pass.other_models_ms.push_back(e);
    if (e.low < pass.speed_ms.low || e.high > pass.speed_ms.high) {
      model_choice |= std::fabs(other.v.value - fit.v.value) > 0.25 * (fit.v.high - fit.v.low);
      pass.speed_ms.low = std::min(pass.speed_ms.low, e.low);
      pass.speed_ms.high = std::max(pass.speed_ms.high, e.high);
    }
  }
  work.log("  result: the pitch wanders %.5f over %.2f s; interval %.2f-%.2f km/h", wander, lag,
           pass.speed_ms.low * 3.6, pass.speed_ms.high * 3.6);

  if (!approach) pass.warnings.push_back(PassWarning::NoApproachPlateau);
  if (!recede) pass.warnings.push_back(PassWarning::NoRecedePlateau);
  if (fit.relative_scatter > T.large_scatter) pass.warnings.push_back(PassWarning::LargeResiduals);
  if (fit.with_drift && PitchChange(fit.p, pass.points, c) > T.strong_drift)
    pass.warnings.push_back(PassWarning::StrongDrift);
  if (model_choice) pass.warnings.push_back(PassWarning::ModelChoice);
  if (ratio_to_speed * wander > 0.01 * fit.p.v || std::fabs(span_disagreement) > 0.01 * fit.p.v)
    pass.warnings.push_back(PassWarning::PitchWanders);
  // The step at the edge of the sound: the tones start or stop within the
  // change's own time of the closest approach.
  const double change = std::max(t75 - t25, 0.05);
  if (first_used > t25 - change || last_used < t75 + change)
    pass.warnings.push_back(PassWarning::EdgeOfSound);
  if (work.temperature_assumed) pass.warnings.push_back(PassWarning::TemperatureAssumed);
}

// The first and last frame of the stretch a candidate's pass is tracked over.
std::pair<int64_t, int64_t> PassStretch(const MeasuringTransform& transform,
                                        const PassCandidate& candidate) {
  const double hop = transform.Hop();
  const double plateau = std::max(1.0, candidate.guard_s);
  const double from = candidate.closest_s - candidate.guard_s - plateau - T.track_margin_s;
  const double to = candidate.closest_s + candidate.guard_s + plateau + T.track_margin_s;
  return {std::clamp<int64_t>(static_cast<int64_t>(from / hop), 0, transform.FrameCount() - 1),
          std::clamp<int64_t>(static_cast<int64_t>(to / hop), 0, transform.FrameCount() - 1)};
}

// Tracks, fits and checks one candidate: the reason it is no pass, or None.
Refusal MeasurePass(PassWork& work, const PassCandidate& candidate, FlyByPass& pass) {
  MeasuringTransform& transform = work.transform;
  const auto [first, last] = PassStretch(transform, candidate);
  // Only the stretch of the pass is tracked, whether the frames were kept or
  // are transformed again: the result is the same for a short file and a
  // long one, and costs the same.
  std::optional<FrameSpan> span;
  if (work.whole != nullptr) {
    span.emplace(*work.whole, first, last - first + 1);
  } else {
    span.emplace(transform, first, last - first + 1);
    span->ComputeMissing();
  }

  Tracks tracks;
  Refusal why = TrackTones(*span, work, candidate, tracks);
  if (why != Refusal::None) return why;
  CurveFit curve;
  why = FitCurve(*span, work, candidate, tracks, curve);
  if (why != Refusal::None) return why;
  bool approach = false, recede = false;
  why = CheckPass(work, candidate, tracks, curve.best, approach, recede);
  if (why != Refusal::None) return why;
  if (AmbiguousJoining(*span, tracks.points, curve.best, work.c, work.log))
    return Refusal::AmbiguousHarmonics;
  Finish(work, tracks, curve, approach, recede, pass);
  // Judged on the whole interval, the wander, the temperature and the other
  // pitch models in it.
  if (pass.speed_ms.high - pass.speed_ms.low > T.max_relative_interval * pass.speed_ms.value)
    return Refusal::WideInterval;
  return Refusal::None;
}

// The candidates a person's hint points at: near its moment (and tone).
std::vector<PassCandidate> NearTheHint(const std::vector<PassCandidate>& all,
                                       const MeasureSettings& settings) {
  std::vector<PassCandidate> near;
  for (const PassCandidate& c : all) {
    const double reach = c.guard_s + std::max(1.0, c.guard_s) + 0.5;
    if (std::fabs(c.closest_s - settings.near_time_s) > reach) continue;
    if (settings.near_hz > 0) {
      bool heard = false;
      for (int k = 1; k <= T.max_harmonics && !heard; ++k)
        for (double f : {c.approach_hz, c.recede_hz, std::sqrt(c.approach_hz * c.recede_hz)})
          heard |= std::fabs(k * f / settings.near_hz - 1) < 0.06;
      if (!heard) continue;
    }
    near.push_back(c);
  }
  return near;
}

const char* RefusalWord(Refusal r) {
  switch (r) {
    case Refusal::None:
      return "passed";
    case Refusal::NoFlyBy:
      return "no fly-by";
    case Refusal::TooShort:
      return "too short";
    case Refusal::Cancelled:
      return "cancelled";
    case Refusal::LostTones:
      return "tones lost";
    case Refusal::SteadyTones:
      return "steady tones explain it";
    case Refusal::WideScatter:
      return "wide scatter";
    case Refusal::OneSide:
      return "one side only";
    case Refusal::OneHarmonic:
      return "one harmonic only";
    case Refusal::Distance:
      return "distance out of range";
    case Refusal::SpeedOutOfRange:
      return "speed out of range";
    case Refusal::AmbiguousHarmonics:
      return "ambiguous harmonics";
    case Refusal::Glide:
      return "a glide explains it";
    case Refusal::Loudness:
      return "not loudest near the pass";
    case Refusal::NotConverged:
      return "fit not converged";
    case Refusal::WideInterval:
      return "interval too wide";
    case Refusal::CurveMisplaced:
      return "curve misses the tones";
    case Refusal::OneWayGlide:
      return "glides one way only";
  }
  return "";
}

// One run of every stage over the band with one window length.
Measurement MeasureInBand(const MeasureSamples& recording, const MeasureSettings& settings,
                          double fmin, double fmax, double window_s, StageLog& log,
                          Progress& progress) {
  Measurement result;
  const int32_t rate = recording.SampleRate();
  MeasuringTransform transform(recording, fmin, fmax, window_s);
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
  // The picture of the work, when asked for.
  std::optional<SpectrogramPicture> picture;
  if (settings.keep_spectrogram) picture.emplace(transform);
  for (int64_t f = 0; f < frames; ++f) {
    if (whole) {
      whole->Compute(f);
      white.assign(whole->Whitened(f), whole->Whitened(f) + bins);
    } else {
      transform.Frame(f, level.data(), white.data());
    }
    evidence.AddFrame(white.data());
    if (picture) picture->Add(f, white.data());
    if (f % 256 == 0 && !progress(0.8 * double(f) / double(frames))) {
      result.refusal = Refusal::Cancelled;
      return result;
    }
  }
  if (picture) result.spectrogram = std::move(picture->Picture());
  // The stage "search" and its candidates.
  const bool hinted = settings.near_time_s >= 0;
  std::vector<PassCandidate> candidates =
      hinted ? NearTheHint(evidence.Search(T.hint_score, 4 * T.most_passes), settings)
             : evidence.Search(T.min_score, T.most_passes);
  log("search: %zu candidates in %.1f s at %d Hz, %.0f-%.0f Hz%s", candidates.size(),
      recording.Seconds(), rate, fmin, fmax, hinted ? ", near the hint" : "");
  for (const PassCandidate& c : candidates)
    log("  candidate at %.2f s: %.1f -> %.1f Hz, change within %.2f s, evidence %.1f dB",
        c.closest_s, c.approach_hz, c.recede_hz, c.guard_s, c.score);
  const double temperature =
      settings.temperature_assumed ? T.assumed_temperature_c : settings.temperature_c;
  PassWork work{transform,
                SoundSpeedMs(temperature),
                whole ? &*whole : nullptr,
                fmin,
                fmax,
                temperature,
                settings.temperature_assumed,
                log};
  // Each candidate measured on its own. With the frames kept, every core
  // measures one ahead of the order below, which stays the order of the
  // decisions; otherwise each is measured when its turn comes, transforming
  // its stretch on every core.
  struct Outcome {
    Refusal why = Refusal::None;
    FlyByPass pass;
    std::vector<std::string> stages;
  };
  std::vector<Outcome> outcomes(candidates.size());
  auto measure = [&](int i) {
    Outcome& outcome = outcomes[static_cast<size_t>(i)];
    StageLog own_log(log.On() ? &outcome.stages : nullptr);
    PassWork own{
        work.transform,           work.c, work.whole, work.fmin, work.fmax, work.temperature_c,
        work.temperature_assumed, own_log};
    outcome.why = MeasurePass(own, candidates[static_cast<size_t>(i)], outcome.pass);
  };
  // Frames not kept: the stretch of all the candidates' passes transformed
  // again at once, when it is small enough to keep, instead of each pass's.
  std::optional<FrameSpan> stretch;
  if (!whole && !candidates.empty()) {
    int64_t first = frames, last = -1;
    for (const PassCandidate& c : candidates) {
      const auto [from, to] = PassStretch(transform, c);
      first = std::min(first, from);
      last = std::max(last, to);
    }
    if (static_cast<size_t>(last - first + 1) * bins * 2 * sizeof(float) <= kKeptFrameBytes) {
      stretch.emplace(transform, first, last - first + 1);
      stretch->ComputeMissing();
      work.whole = &*stretch;
    }
  }
  std::optional<WorkAhead> ahead;
  if (work.whole != nullptr)
    ahead.emplace(static_cast<int>(candidates.size()),
                  static_cast<int>(std::thread::hardware_concurrency()), measure);
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!progress(0.8 + 0.2 * double(i) / double(candidates.size()))) {
      result.refusal = Refusal::Cancelled;
      result.passes.clear();
      return result;
    }
    // A second view of a pass already measured (another series of its tones).
    const PassCandidate& candidate = candidates[i];
    const bool seen =
        std::any_of(result.passes.begin(), result.passes.end(), [&](const FlyByPass& p) {
          // Where a harmonic of its curve runs through both of the candidate's tones.
          const double before = candidate.closest_s - candidate.guard_s - 0.5;
          const double after = candidate.closest_s + candidate.guard_s + 0.5;
          for (int k = 1; k <= T.max_harmonics; ++k)
            if (std::fabs(p.HeardHz(k, before) / candidate.approach_hz - 1) < 0.01 &&
                std::fabs(p.HeardHz(k, after) / candidate.recede_hz - 1) < 0.01)
              return true;
          return false;
        });
    if (seen) continue;
    log("candidate %zu at %.2f s:", i + 1, candidate.closest_s);
    if (ahead) {
      ahead->Wait(static_cast<int>(i));
    } else {
      measure(static_cast<int>(i));
    }
    log.Append(outcomes[i].stages);
    const FlyByPass& pass = outcomes[i].pass;
    const Refusal why = outcomes[i].why;
    log("  %s", RefusalWord(why));
    if (why == Refusal::None) {
      // Two passes at once are one pass read two ways, or a step between
      // lines read as a pass: the curve that fits its tones better stands.
      auto rival =
          std::find_if(result.passes.begin(), result.passes.end(), [&](const FlyByPass& p) {
            const double change = 3 * p.distance_m.value / p.speed_ms.value + 1.0;
            return std::fabs(pass.time_s.value - p.time_s.value) < change;
          });
      if (rival == result.passes.end()) {
        result.passes.push_back(pass);
      } else if (pass.relative_scatter < rival->relative_scatter) {
        log("  fits better than the pass at %.2f s, which it replaces", rival->time_s.value);
        *rival = pass;
      } else {
        log("  the pass at %.2f s fits better", rival->time_s.value);
      }
    } else if (!result.candidate) {
      result.candidate =
          RejectedCandidate{candidate.closest_s, candidate.approach_hz, candidate.recede_hz, why};
    }
  }
  // Two candidates of one pass (a harmonic series seen twice) give one result.
  std::sort(result.passes.begin(), result.passes.end(),
            [](const FlyByPass& a, const FlyByPass& b) { return a.time_s.value < b.time_s.value; });
  result.passes.erase(std::unique(result.passes.begin(), result.passes.end(),
                                  [](const FlyByPass& a, const FlyByPass& b) {
                                    return std::fabs(a.time_s.value - b.time_s.value) < 1.0;
                                  }),
                      result.passes.end());
  if (result.passes.empty()) {
    result.refusal = result.candidate ? result.candidate->reason : Refusal::NoFlyBy;
  } else {
    result.candidate.reset();
  }
  return result;
}

}  // namespace

Measurement MeasureFlyBys(const RecordingSamples& recording, const MeasureSettings& settings,
                          const MeasureProgress& report) {
  return MeasureFlyBys(HeldRecording(recording), settings, report);
}

Measurement MeasureFlyBys(const MeasureSamples& recording, const MeasureSettings& settings,
                          const MeasureProgress& report) {
  Measurement result;
  StageLog log(settings.explain ? &result.stages : nullptr);
  const int32_t rate = recording.SampleRate();
  if (rate <= 0 || recording.Seconds() < 1.0) {
    result.refusal = Refusal::TooShort;
    log("search: %.2f s of sound, too little to measure", recording.Seconds());
    return result;
  }
  const SearchedBand band = SearchBand(rate, settings);
  const double fmin = band.low_hz, fmax = band.high_hz;
  if (fmax <= fmin * 1.5) {
    result.refusal = Refusal::TooShort;
    log("search: the band %.0f-%.0f Hz is too narrow", fmin, fmax);
    return result;
  }
  const bool low_band = fmin < T.low_tone_hz && std::min(fmax, T.low_band_top_hz) > 1.5 * fmin;
  Progress progress(report, 0.0, low_band ? 0.5 : 1.0);
  Measurement found = MeasureInBand(recording, settings, fmin, fmax, T.window_s, log, progress);
  found.stages = std::move(result.stages);
  // The harmonics of a low tone lie closer than the window resolves: when
  // nothing was measured, the low band is looked at again with a window
  // long enough to part them.
  if (found.passes.empty() && found.refusal != Refusal::Cancelled && low_band) {
    std::vector<std::string> stages;
    StageLog low_log(settings.explain ? &stages : nullptr);
    low_log("again below %.0f Hz with a %.2f s window, for low tones",
            std::min(fmax, T.low_band_top_hz), T.low_tone_window_s);
    Progress rest(report, 0.5, 1.0);
    MeasureSettings low_settings = settings;
    low_settings.keep_spectrogram = false;
    Measurement low =
        MeasureInBand(recording, low_settings, fmin, std::min(fmax, T.low_band_top_hz),
                      T.low_tone_window_s, low_log, rest);
    found.stages.insert(found.stages.end(), stages.begin(), stages.end());
    // Only a fundamental the short window cannot part is taken from the
    // long one: above it, the short window's answer stands.
    std::erase_if(low.passes, [](const FlyByPass& p) { return p.f0_hz.value >= T.parted_tone_hz; });
    if (low.refusal == Refusal::Cancelled) {
      found.refusal = Refusal::Cancelled;
      found.candidate.reset();
    } else if (!low.passes.empty()) {
      found.passes = std::move(low.passes);
      found.refusal = Refusal::None;
      found.candidate.reset();
    } else if (!found.candidate && low.candidate) {
      found.candidate = low.candidate;
      found.refusal = low.refusal;
    }
  }
  if (found.refusal != Refusal::Cancelled) Progress(report, 0.0, 1.0)(1.0);
  return found;
}

}  // namespace sonavel
