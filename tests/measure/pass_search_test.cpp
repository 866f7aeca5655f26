// The streaming pass search against the plain one over the whole evidence,
// and each step's evidence against its plain sum over frames and harmonics.
#include "measure/pass_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "measure/measuring_transform.h"
#include "state/recording_samples.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

// The evidence of a whole recording, steps x log bins, as the search saw it.
struct Evidence {
  // Row by row: the bins of step t start at t * bins.
  std::vector<float> rows;
  int bins = 0;
  int steps = 0;
  double first_hz = 0, step_s = 0, first_time_s = 0;
};

// The plain search: running sums over the whole recording, every closest
// approach scored guard by guard, then the strongest taken apart.
std::vector<PassCandidate> PlainSearch(const Evidence& e, double min_score, int most) {
  using namespace pass_search;
  const int steps = e.steps, bins = e.bins;
  std::vector<PassCandidate> found;
  if (steps < 8) return found;
  // Row t holds the sum of steps 0 to t - 1, and row 0 stays zero, so the sum over steps a up to
  // but not including b is row b minus row a.
  std::vector<double> sums(static_cast<size_t>(steps + 1) * bins, 0.0);
  for (int t = 0; t < steps; ++t)
    for (int j = 0; j < bins; ++j)
      sums[(t + 1) * size_t(bins) + j] = sums[t * size_t(bins) + j] + e.rows[t * size_t(bins) + j];
  // A shift in log bins is a fixed frequency ratio, exp(shift * kLogStep), wherever it starts. At
  // least one bin keeps the approach tone apart from the recede tone.
  const int min_shift = std::max(1, static_cast<int>(kMinStep / kLogStep));
  const int max_shift = std::min(bins - 1, static_cast<int>(kMaxStep / kLogStep));
  const auto hz = [&](int j) { return e.first_hz * std::exp(j * kLogStep); };
  std::vector<float> approach(bins), recede(bins);
  std::vector<PassCandidate> best_at(steps);
  for (double guard_s : kGuards) {
    const int guard = std::max(1, static_cast<int>(std::lround(guard_s / e.step_s)));
    // The plateau averaged on either side lasts as long as the guard, but at least a second and at
    // least 4 steps. With steps of 0.04 s, a guard of 0.4 s is 10 steps and its plateau 25: around
    // t0 = 100 the approach is steps 65 to 89 and the recede 110 to 134.
    const int plateau =
        std::max(4, static_cast<int>(std::lround(std::max(1.0, guard_s) / e.step_s)));
    for (int t0 = 0; t0 < steps; t0 += std::max(1, guard / 3)) {
      const int a0 = std::max(0, t0 - guard - plateau), a1 = t0 - guard;
      const int r0 = t0 + guard, r1 = std::min(steps, t0 + guard + plateau);
      // Near the ends a window is cut short, or its bounds cross and the difference turns
      // negative. This check has to come before the sums are indexed, since a1 can be below zero.
      if (a1 - a0 < 3 || r1 - r0 < 3) continue;
      for (int j = 0; j < bins; ++j) {
        approach[j] = static_cast<float>(
            (sums[a1 * size_t(bins) + j] - sums[a0 * size_t(bins) + j]) / (a1 - a0));
        recede[j] = static_cast<float>((sums[r1 * size_t(bins) + j] - sums[r0 * size_t(bins) + j]) /
                                       (r1 - r0));
      }
      PassCandidate& best = best_at[t0];
      // Here j is the lower bin, where the tone arrives after the pass, and j + shift the higher
      // one it leaves.
      for (int j = 0; j < bins; ++j) {
        const float up = recede[j] - approach[j];
        // The score below is never more than `up`, so a bin whose rise does not beat both the
        // threshold and the best so far needs no search over shifts.
        if (!(up > std::max<double>(min_score, best.score))) continue;
        for (int shift = min_shift; shift <= max_shift && j + shift < bins; shift += 2) {
          // Both changes must be present, so the weaker one counts: a fall of 9 above and a rise
          // of 6 below score 6, while a tone that merely starts has no fall and scores about 0.
          const float score = std::min(approach[j + shift] - recede[j + shift], up);
          if (score > best.score) {
            // The time is the middle of step t0, and the guard is the one actually used, rounded
            // to whole steps.
            best = {e.first_time_s + (t0 + 0.5) * e.step_s, guard * e.step_s, hz(j + shift), hz(j),
                    score};
          }
        }
      }
    }
  }
  std::vector<PassCandidate> all;
  for (const PassCandidate& c : best_at)
    if (c.score >= min_score) all.push_back(c);
  std::sort(all.begin(), all.end(),
            [](const PassCandidate& a, const PassCandidate& b) { return a.score > b.score; });
  for (const PassCandidate& c : all) {
    if (static_cast<int>(found.size()) >= most) break;
    // Taken strongest first, a candidate is dropped if it lies too close to one already kept. With
    // guards of 0.5 and 1 s the two must be more than 2.5 s apart.
    if (std::all_of(found.begin(), found.end(), [&](const PassCandidate& f) {
          return std::fabs(f.closest_s - c.closest_s) > std::max(f.guard_s, c.guard_s) + 1.5;
        }))
      found.push_back(c);
  }
  return found;
}

// Feeds frames to the streaming search and keeps every finished step's evidence.
class Recorder {
 public:
  Recorder(double first_hz, double last_hz, double band_first_hz, double bin_hz, int band_bins,
           int frames_per_step, double step_s, double first_time_s)
      : search_(first_hz, last_hz, band_first_hz, bin_hz, band_bins, frames_per_step, step_s,
                first_time_s) {
    e_.bins = search_.LogBins();
    e_.first_hz = first_hz;
    e_.step_s = step_s;
    e_.first_time_s = first_time_s;
  }
  // A step is finished only by the last of its frames, so the row is copied when the step count
  // has gone up. One call is expected to finish at most one step.
  void Add(const float* frame) {
    search_.AddFrame(frame);
    if (search_.Steps() > e_.steps) {
      e_.rows.insert(e_.rows.end(), search_.LastStep().begin(), search_.LastStep().end());
      ++e_.steps;
    }
  }
  const HarmonicEvidence& Search() const { return search_; }
  const Evidence& Whole() const { return e_; }

 private:
  HarmonicEvidence search_;
  Evidence e_;
};

// Equality is exact, so the streaming search has to round as the plain one does, and a change in
// the order or precision of the arithmetic in either can fail here.
void ExpectSame(const std::vector<PassCandidate>& streamed,
                const std::vector<PassCandidate>& plain) {
  ASSERT_EQ(streamed.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "candidate " << i << " at " << plain[i].closest_s << " s");
    EXPECT_EQ(streamed[i].closest_s, plain[i].closest_s);
    EXPECT_EQ(streamed[i].guard_s, plain[i].guard_s);
    EXPECT_EQ(streamed[i].approach_hz, plain[i].approach_hz);
    EXPECT_EQ(streamed[i].recede_hz, plain[i].recede_hz);
    EXPECT_EQ(streamed[i].score, plain[i].score);
  }
}

// The measurement's own transform and step over a simulated recording.
Recorder SimulatedEvidence(const flyby::FlybyOptions& o) {
  const auto channels = flyby::Simulate(o);
  RecordingSamples r;
  r.Reset(1, o.rate, RecordingSamples::Precision::Float);
  std::vector<float> samples(channels[0].begin(), channels[0].end());
  r.AppendFloat(samples.data(), static_cast<int64_t>(samples.size()));
  const double fmin = 30, fmax = std::min(0.45 * o.rate, 16000.0);
  MeasuringTransform transform(r, fmin, fmax);
  const int bins = transform.BinCount();
  // Four frames make a step. Starting half a hop before the first frame's time puts the middle of
  // step 0 at 1.5 hops after it, the mean time of frames 0 to 3.
  Recorder recorder(fmin, fmax, transform.BinFrequency(0), transform.BinHz(), bins, 4,
                    4 * transform.Hop(), transform.FrameTime(0) - transform.Hop() / 2);
  std::vector<float> level(bins), white(bins);
  for (int64_t f = 0; f < transform.FrameCount(); ++f) {
    transform.Frame(f, level.data(), white.data());
    recorder.Add(white.data());
  }
  return recorder;
}

// Each log bin's level is the largest over its span of linear bins, found
// from windows of two, four... bins, and the step sums the harmonics in
// the band: spans of one bin shared by many log bins, spans of many bins,
// spans cut at the band's end and fewer log bins than the harmonics reach.
TEST(PassSearchTest, StepEvidenceIsTheCappedSpanMaximaSummedOverHarmonics) {
  using namespace pass_search;
  struct Case {
    const char* name;
    double band_first_hz, bin_hz;
    int band_bins;
    double first_hz, last_hz;
    int frames_per_step;
  };
  // In the second case the band ends at 100 + 10 * 299 = 3090 Hz, so log bins further up all read
  // the last linear bin. In the third the second harmonic of 150 Hz is already past 200 Hz.
  const Case cases[] = {
      {"spans of up to 10 bins", 50, 5, 2000, 60, 9500, 3},
      {"log bins past the band's end", 100, 10, 300, 100, 4000, 1},
      {"fewer log bins than the harmonics reach", 100, 10, 300, 150, 200, 2},
  };
  std::mt19937 random(11);
  std::exponential_distribution<float> noise(0.2f);  // some above the cap
  std::bernoulli_distribution silent(0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HarmonicEvidence search(c.first_hz, c.last_hz, c.band_first_hz, c.bin_hz, c.band_bins,
                            c.frames_per_step, 0.04, 0.0);
    const int bins = search.LogBins();
    std::vector<int> lo(bins), hi(bins), shift;
    for (int j = 0; j < bins; ++j) {
      // The span reaches half a log step either side of the centre, in linear bins counted from
      // the band's first. Edges round to the nearest bin, so 3.2 to 5.6 covers bins 3 to 6, and
      // `hi` is never below `lo`, which leaves at least one bin.
      const double f = c.first_hz * std::exp(j * kLogStep);
      const double from = f * std::exp(-kLogStep / 2) / c.bin_hz - c.band_first_hz / c.bin_hz;
      const double to = f * std::exp(kLogStep / 2) / c.bin_hz - c.band_first_hz / c.bin_hz;
      lo[j] = std::clamp(static_cast<int>(std::floor(from + 0.5)), 0, c.band_bins - 1);
      hi[j] = std::clamp(static_cast<int>(std::floor(to + 0.5)), lo[j], c.band_bins - 1);
    }
    for (int k = 1; k <= kHarmonics; ++k)
      shift.push_back(static_cast<int>(std::lround(std::log(double(k)) / kLogStep)));
    std::vector<float> frame(c.band_bins), pooled(bins, 0.0f);
    for (int step = 0; step < 5; ++step) {
      for (int f = 0; f < c.frames_per_step; ++f) {
        for (float& level : frame) level = silent(random) ? 0.0f : noise(random);
        for (int j = 0; j < bins; ++j) {
          float level = 0.0f;
          for (int b = lo[j]; b <= hi[j]; ++b) level = std::max(level, frame[b]);
          // The cap applies to each frame before the frames are added up; capping the step's sum
          // instead would give other values.
          pooled[j] += std::min(level, kLineCap);
        }
        search.AddFrame(frame.data());
      }
      ASSERT_EQ(search.Steps(), step + 1);
      for (int j = 0; j < bins; ++j) {
        float sum = 0.0f;
        // Harmonics beyond the last log bin are left out, and the sum is not scaled up for them.
        for (int s : shift)
          if (j + s < bins) sum += pooled[j + s];
        ASSERT_EQ(search.LastStep()[j], sum / static_cast<float>(c.frames_per_step))
            << "step " << step << ", log bin " << j;
      }
      // Clearing the pool for each step shows up anything the search carries over from the step
      // before.
      std::fill(pooled.begin(), pooled.end(), 0.0f);
    }
  }
}

TEST(PassSearchTest, StreamingFindsThePlainSearchsCandidatesOnSimulatedPasses) {
  struct Case {
    const char* name;
    double kmh, distance, seconds, pass_s, second_pass_s, min_score;
    int most;
  };
  // The last case leaves 0.7 s after the pass, less than the one-second plateau, so its recede
  // windows are cut by the recording's end.
  const Case cases[] = {
      {"one pass at 150 km/h, 20 m", 150, 20, 12, 6, -1, 12.0, 4},
      {"a far slow pass and its return, low threshold", 60, 80, 30, 8, 21, 3.0, 6},
      {"a pass at the very end", 200, 15, 9, 8.3, -1, 6.0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flyby::FlybyOptions o;
    o.speed_kmh = c.kmh;
    o.distance_m = c.distance;
    o.seconds = c.seconds;
    o.pass_time_s = c.pass_s;
    o.second_pass_time_s = c.second_pass_s;
    const Recorder recorder = SimulatedEvidence(o);
    const auto plain = PlainSearch(recorder.Whole(), c.min_score, c.most);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(plain.empty());
    ExpectSame(recorder.Search().Search(c.min_score, c.most), plain);
  }
}

TEST(PassSearchTest, StreamingFindsThePlainSearchsCandidatesOnRandomEvidence) {
  // Bins of 10 Hz from 100 Hz; whitened levels drawn at random, some frames
  // with a tone stepping down from `high` to `low` bin at a random time.
  struct Case {
    const char* name;
    unsigned seed;
    int frames, frames_per_step, passes;
    double min_score;
    int most;
  };
  const Case cases[] = {
      {"noise only, every weak candidate", 1, 1500, 1, 0, 0.5, 20},
      {"three passes in noise", 2, 4000, 2, 3, 4.0, 4},
      {"many passes, few taken", 3, 6000, 4, 12, 2.0, 5},
      {"shorter than the widest window", 4, 60, 1, 1, 1.0, 3},
      {"too short to search", 5, 7, 1, 0, 0.0, 3},
  };
  constexpr int kBand = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(c.seed);
    std::exponential_distribution<float> noise(0.5f);
    std::uniform_int_distribution<int> when(0, c.frames - 1), bin(20, kBand - 60), drop(5, 40);
    struct Pass {
      // For `half` frames either side of the pass neither tone sounds, which stands in for the
      // glide between the plateaus.
      int frame, high, low, half;
    };
    std::vector<Pass> passes;
    for (int p = 0; p < c.passes; ++p) {
      const int high = bin(random);
      passes.push_back({when(random), high, high - drop(random), 1 + drop(random) / 4});
    }
    const double step_s = 0.01 * c.frames_per_step;
    // The first time is not zero, so an offset lost by the streaming search would show in
    // closest_s.
    Recorder recorder(100, 100 + 10.0 * (kBand - 1), 100, 10, kBand, c.frames_per_step, step_s,
                      0.25);
    std::vector<float> frame(kBand);
    for (int f = 0; f < c.frames; ++f) {
      for (float& level : frame) level = noise(random);
      for (const Pass& p : passes) {
        if (f < p.frame - p.half) frame[p.high] += 15;
        if (f > p.frame + p.half) frame[p.low] += 15;
      }
      recorder.Add(frame.data());
    }
    const auto plain = PlainSearch(recorder.Whole(), c.min_score, c.most);
    // Below 8 steps the plain search returns nothing, as in the case of 7 frames, and the
    // streaming one must then be empty too.
    if (c.frames / c.frames_per_step >= 8) {
      ASSERT_FALSE(plain.empty());
    }
    ExpectSame(recorder.Search().Search(c.min_score, c.most), plain);
  }
}

}  // namespace
}  // namespace sonavel
