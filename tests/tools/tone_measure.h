#pragma once

// What a tone in a stretch of samples measures, without the simulator's
// help: the simulator's tests compare these with the truth of the pass.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace sonavel::test {

// The samples of a window of `window_s` centred on `centre_s`.
struct Span {
  size_t first = 0, count = 0;
};
inline Span Window(size_t size, int rate, double centre_s, double window_s) {
  const auto count = static_cast<size_t>(window_s * rate);
  const auto start = static_cast<long>(std::lround(centre_s * rate)) - static_cast<long>(count / 2);
  const auto first = static_cast<size_t>(std::clamp(start, 0L, static_cast<long>(size - count)));
  return {first, count};
}

// The amplitude of the tone at `hz`: a Hann-windowed DFT at that one
// frequency, scaled so that a steady sine of amplitude A gives A.
inline double ToneAmplitude(const std::vector<double>& x, int rate, double centre_s,
                            double window_s, double hz) {
  const Span span = Window(x.size(), rate, centre_s, window_s);
  std::complex<double> sum = 0;
  double weights = 0;
  for (size_t k = 0; k < span.count; ++k) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (k + 0.5) / span.count);
    const double n = static_cast<double>(span.first + k);
    sum += w * x[span.first + k] * std::polar(1.0, -2 * std::numbers::pi * hz * n / rate);
    weights += w;
  }
  return 2 * std::abs(sum) / weights;
}

// The frequency of the strongest tone between `low` and `high`: a scan in
// quarter bins, then a golden-section search around the best one.
inline double PeakFrequency(const std::vector<double>& x, int rate, double centre_s,
                            double window_s, double low, double high) {
  auto level = [&](double hz) { return ToneAmplitude(x, rate, centre_s, window_s, hz); };
  const double step = 0.25 / window_s;
  double best = low;
  for (double hz = low; hz <= high; hz += step)
    if (level(hz) > level(best)) best = hz;
  double a = best - step, b = best + step;
  const double golden = (std::sqrt(5.0) - 1) / 2;
  while (b - a > 1e-3) {
    const double c = b - golden * (b - a), d = a + golden * (b - a);
    if (level(c) > level(d))
      b = d;
    else
      a = c;
  }
  return (a + b) / 2;
}

// The frequency of a single tone from its zero crossings between `from_s`
// and `to_s`, each crossing placed between its samples by linear
// interpolation: whole periods over the time they take.
inline double CrossingFrequency(const std::vector<double>& x, int rate, double from_s,
                                double to_s) {
  const auto from = static_cast<size_t>(from_s * rate), to = static_cast<size_t>(to_s * rate);
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t n = from; n < to; ++n) {
    if ((x[n] < 0) == (x[n + 1] < 0)) continue;
    const double at = static_cast<double>(n) + x[n] / (x[n] - x[n + 1]);
    if (first < 0) first = at;
    last = at;
    ++crossings;
  }
  return (crossings - 1) / 2.0 / ((last - first) / rate);
}

// The root mean square of a window.
inline double Rms(const std::vector<double>& x, int rate, double centre_s, double window_s) {
  const Span span = Window(x.size(), rate, centre_s, window_s);
  double sum = 0;
  for (size_t k = 0; k < span.count; ++k) sum += x[span.first + k] * x[span.first + k];
  return std::sqrt(sum / static_cast<double>(span.count));
}

}  // namespace sonavel::test
