// The fit of a straight pass's curve, on exact and scattered data.
#include "measure/doppler_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "measure/flyby_measurement.h"

namespace sonavel {
namespace {

// Points of harmonics 1 to 5 every 10 ms over a pass, exactly on its curve,
// or with Gaussian scatter of `sigma` Hz.
std::vector<TrackedPoint> Points(const DopplerParameters& p, double c, double sigma,
                                 std::mt19937* random) {
  std::normal_distribution<double> gauss(0.0, sigma);
  std::vector<TrackedPoint> points;
  for (int k = 1; k <= 5; ++k)
    for (double t = p.t0 - 4; t <= p.t0 + 4; t += 0.01) {
      double f = k * DopplerHeardHz(p.f0, t, p.v, p.d, p.t0, c, p.drift);
      if (random) f += gauss(*random);
      points.push_back({t, f, k, true});
    }
  return points;
}

TEST(DopplerFitTest, RecoversTheParametersOfExactDataFromAFarStart) {
  const double c = 340.0;
  struct Case {
    DopplerParameters truth;
    bool drift;
  };
  const Case cases[] = {{{41.67, 20, 5, 300, 0}, false},
                        {{16.7, 8, 3, 180, 0}, false},
                        {{95, 60, 7, 450, 0}, false},
                        {{55, 25, 5, 250, -0.008}, true}};
  for (const Case& c_ : cases) {
    const DopplerParameters& truth = c_.truth;
    std::vector<TrackedPoint> points = Points(truth, c, 0, nullptr);
    DopplerParameters start = truth;
    start.v *= 1.15;
    start.d *= 1.8;
    start.t0 += 0.3;
    start.f0 *= 0.98;
    start.drift = 0;
    const DopplerFitResult fit = FitDoppler(points, c, start, c_.drift);
    SCOPED_TRACE(truth.v);
    EXPECT_NEAR(fit.p.v, truth.v, 1e-5 * truth.v);
    EXPECT_NEAR(fit.p.d, truth.d, 1e-4 * truth.d);
    EXPECT_NEAR(fit.p.t0, truth.t0, 1e-5);
    EXPECT_NEAR(fit.p.f0, truth.f0, 1e-6 * truth.f0);
    EXPECT_NEAR(fit.p.drift, truth.drift, 1e-7);
  }
}

TEST(DopplerFitTest, AnIllPosedFitIsNotTakenAsConverged) {
  // Steady tones: no pass to fit. Without a pitch term the curve's timing
  // and distance are lost with its speed, and the rank shows it; with one,
  // whatever the solver returns explains the tones no better than steady ones.
  const double c = 340.0;
  std::vector<TrackedPoint> steady;
  for (int k = 1; k <= 4; ++k)
    for (double t = 0; t <= 8; t += 0.01) steady.push_back({t, 300.0 * k, k, true});
  const DopplerParameters start{30, 20, 4, 300, 0};
  {
    std::vector<TrackedPoint> points = steady;
    EXPECT_FALSE(FitDoppler(points, c, start, 0).converged);
  }
  for (int terms : {1, 2}) {
    std::vector<TrackedPoint> points = steady;
    const DopplerFitResult fit = FitDoppler(points, c, start, terms);
    EXPECT_TRUE(!fit.converged || fit.flat_rss < 20 * fit.weighted_rss) << terms << " pitch terms";
  }
  // The same start on a real pass converges, every pitch model.
  const DopplerParameters truth{41.67, 20, 5, 300, 0};
  for (int terms : {0, 1, 2}) {
    std::vector<TrackedPoint> points = Points(truth, c, 0, nullptr);
    const DopplerFitResult fit = FitDoppler(points, c, start, terms);
    EXPECT_TRUE(fit.converged) << terms << " pitch terms, status " << fit.solver_status;
    EXPECT_NEAR(fit.p.v, truth.v, 1e-3 * truth.v);
  }
}

TEST(DopplerFitTest, IntervalsCoverTheTruthNinetyFivePercentOfTheTime) {
  // Independent scatter, far above the tracking's bias: the interval must be
  // neither too narrow nor too wide.
  const double c = 340.0;
  const DopplerParameters truth{41.67, 20, 5, 300, 0};
  std::mt19937 random(11);
  int covered = 0;
  const int trials = 200;
  for (int i = 0; i < trials; ++i) {
    std::vector<TrackedPoint> points = Points(truth, c, 10.0, &random);
    const DopplerFitResult fit = FitDoppler(points, c, truth, false);
    covered += fit.v.low <= truth.v && truth.v <= fit.v.high;
  }
  EXPECT_GE(covered, trials * 90 / 100);
  EXPECT_LE(covered, trials * 99 / 100);
}

TEST(DopplerFitTest, ErrorsSharedByAllHarmonicsWidenTheInterval) {
  // The engine's speed wanders: all harmonics move together, frame after
  // frame for a while. Treating the points as independent would claim far
  // too much; the interval must still cover the truth most of the time.
  const double c = 340.0;
  const DopplerParameters truth{41.67, 20, 5, 300, 0};
  std::mt19937 random(5);
  std::normal_distribution<double> gauss(0.0, 1.0);
  int covered = 0;
  const int trials = 120;
  for (int i = 0; i < trials; ++i) {
    std::vector<TrackedPoint> points = Points(truth, c, 0.0, nullptr);
    // A wander of 0.1 % with a correlation time of about 0.1 s.
    std::map<long, double> wander;
    double w = 0;
    for (long frame = 0; frame < 900; ++frame)
      wander[frame] = w = 0.9 * w + 0.00044 * gauss(random);
    for (TrackedPoint& p : points)
      p.frequency_hz *= 1 + wander[std::lround((p.time_s - truth.t0 + 4) / 0.01)];
    const DopplerFitResult fit = FitDoppler(points, c, truth, false);
    covered += fit.v.low <= truth.v && truth.v <= fit.v.high;
  }
  EXPECT_GE(covered, trials * 85 / 100);
}

}  // namespace
}  // namespace sonavel
