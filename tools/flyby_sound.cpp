#include "tools/flyby_sound.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sonavel::flyby {

std::vector<double> LowPass(const std::vector<double>& x, int rate, double cutoff_hz) {
  // Four periods of the cutoff on each side: a short filter whose transition
  // spans about a third of the cutoff, flat well below it.
  const double fc = cutoff_hz / rate;
  const int half = std::clamp(static_cast<int>(std::ceil(4 / fc)), 8, 2048);
  std::vector<double> taps(2 * half + 1);
  double sum = 0;
  for (int k = -half; k <= half; ++k) {
    const double sinc =
        k == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * k) / (std::numbers::pi * k);
    const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * k / (half + 1)) +
                     0.08 * std::cos(2 * std::numbers::pi * k / (half + 1));
    taps[k + half] = sinc * w;
    sum += sinc * w;
  }
  for (double& t : taps) t /= sum;  // unit gain at 0 Hz
  const long n = static_cast<long>(x.size());
  std::vector<double> y(x.size());
  for (long i = 0; i < n; ++i) {
    double acc = 0;
    const long from = std::max(-static_cast<long>(half), -i), to = std::min<long>(half, n - 1 - i);
    for (long k = from; k <= to; ++k) acc += taps[k + half] * x[i + k];
    y[i] = acc;
  }
  return y;
}

SoundReader::SoundReader(const Sound& sound, double cutoff_hz) : rate_(sound.rate) {
  if (sound.samples.size() < 8 || sound.rate <= 0)
    throw std::invalid_argument("flyby: the sound " + sound.name + " holds too few samples");
  x_ = cutoff_hz < 0.48 * rate_ ? LowPass(sound.samples, rate_, cutoff_hz) : sound.samples;
  double mean = 0, power = 0;
  for (double v : x_) mean += v;
  mean /= static_cast<double>(x_.size());
  for (double& v : x_) {
    v -= mean;
    power += v * v;
  }
  power /= static_cast<double>(x_.size());
  if (!(power > 0)) throw std::invalid_argument("flyby: the sound " + sound.name + " is silent");
  for (double& v : x_) v /= std::sqrt(power);
  const long size = static_cast<long>(x_.size());
  fade_ = std::min<long>(rate_ / 10, size / 4);
  period_ = size - fade_;
}

double SoundReader::Sample(long index) const {
  // Every pass, the first too, starts by fading from the sound's tail (where
  // the previous pass left off) into its head: seamless both ways, so that a
  // read before the start is as good as one after the end.
  const long j = (index % period_ + period_) % period_;
  if (j >= fade_) return x_[j];
  const double a = static_cast<double>(j) / fade_;
  return x_[j] * a + x_[period_ + j] * (1 - a);
}

double SoundReader::At(double seconds) const {
  const double at = seconds * rate_;
  const double floor = std::floor(at);
  const auto i = static_cast<long>(floor);
  const double f = at - floor;
  const double p0 = Sample(i - 1), p1 = Sample(i), p2 = Sample(i + 1), p3 = Sample(i + 2);
  // Catmull-Rom: exact for quadratics, continuous slope between samples.
  return p1 +
         0.5 * f * (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0)));
}

}  // namespace sonavel::flyby
