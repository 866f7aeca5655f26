#include "tools/flyby_simulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace sonavel::flyby {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMicSpacing = 0.5;  // between the two microphones of a stereo recording

// Gaussian noise from the engine's raw 32-bit outputs (Box-Muller), so that a
// seed gives the same noise with any standard library.
class Noise {
 public:
  explicit Noise(uint32_t seed) : engine_(seed) {}
  double Next() {
    const double u1 = (engine_() + 1.0) / 4294967297.0;
    const double u2 = engine_() / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(kTwoPi * u2);
  }

 private:
  std::mt19937 engine_;
};

double Distance(double tau, double speed_ms, double distance_m, double pass_time_s) {
  const double along = speed_ms * (tau - pass_time_s);
  return std::sqrt(distance_m * distance_m + along * along);
}

}  // namespace

double SoundSpeed(double celsius) { return 20.03 * std::sqrt(celsius + 273.15); }

double EmissionTime(double t, double speed_ms, double distance_m, double pass_time_s,
                    double sound_speed) {
  // g(tau) = tau + r(tau)/c - t grows strictly while the source is slower
  // than sound, so Newton's method from t - d/c settles in a few steps.
  double tau = t - distance_m / sound_speed;
  for (int step = 0; step < 50; ++step) {
    const double r = Distance(tau, speed_ms, distance_m, pass_time_s);
    const double g = tau + r / sound_speed - t;
    const double slope = 1 + speed_ms * speed_ms * (tau - pass_time_s) / (r * sound_speed);
    const double next = tau - g / slope;
    if (std::fabs(next - tau) < 1e-13) return next;
    tau = next;
  }
  return tau;
}

double HeardFrequency(double frequency, double t, double speed_ms, double distance_m,
                      double pass_time_s, double sound_speed) {
  const double tau = EmissionTime(t, speed_ms, distance_m, pass_time_s, sound_speed);
  const double r = Distance(tau, speed_ms, distance_m, pass_time_s);
  // dt/dtau = 1 + v^2 (tau - t0) / (c r): the Doppler factor of the moment.
  return frequency / (1 + speed_ms * speed_ms * (tau - pass_time_s) / (r * sound_speed));
}

std::vector<std::vector<double>> Simulate(const FlybyOptions& o) {
  if (o.speed_kmh < 0 || o.distance_m <= 0 || o.seconds <= 0 || o.rate <= 0 || o.harmonics < 1 ||
      (o.channels != 1 && o.channels != 2))
    throw std::invalid_argument(
        "flyby: speed, distance, length, rate, harmonics or channels out of range");
  const double c = SoundSpeed(o.temperature_c);
  const double v = o.speed_kmh / 3.6;
  if (v >= c) throw std::invalid_argument("flyby: the source must be slower than sound");
  const double t0 = PassTime(o);
  const double f0 = BladePassHz(o);
  const auto frames = static_cast<size_t>(o.seconds * o.rate);

  // The source's sound as a function of its own time: harmonics of falling
  // strength with fixed random phases, and engine noise held on a grid of
  // source time and interpolated, so that it is Doppler-shifted like the tone.
  Noise noise(o.seed);
  std::vector<double> phase(o.harmonics);
  for (double& p : phase) p = kTwoPi * (noise.Next() * 0.5 + 0.5);
  const double margin = 1.0 + 2 * o.distance_m / c + o.seconds * v / c;
  const double grid_start = -margin;
  std::vector<double> engine(static_cast<size_t>((o.seconds + 2 * margin) * o.rate) + 2);
  for (double& e : engine) e = noise.Next();
  auto source = [&](double tau) {
    double s = 0;
    for (int h = 1; h <= o.harmonics; ++h)
      s += std::sin(kTwoPi * f0 * h * tau + phase[h - 1]) / std::sqrt(h);
    const double at = (tau - grid_start) * o.rate;
    const auto i = static_cast<size_t>(std::clamp(at, 0.0, static_cast<double>(engine.size() - 2)));
    const double frac = std::clamp(at - static_cast<double>(i), 0.0, 1.0);
    return s + o.engine_noise * (engine[i] * (1 - frac) + engine[i + 1] * frac);
  };

  // Scaled so that the loudest moment, at the closest distance, stays below full scale.
  double peak = 0;
  for (int h = 1; h <= o.harmonics; ++h) peak += 1 / std::sqrt(h);
  const double gain = 0.8 / (peak + 3 * o.engine_noise);

  std::vector<std::vector<double>> out(o.channels, std::vector<double>(frames));
  for (int ch = 0; ch < o.channels; ++ch) {
    const double mic_offset = o.channels == 2 ? (ch == 0 ? -kMicSpacing / 2 : kMicSpacing / 2) : 0;
    const double d = o.distance_m + mic_offset;
    for (size_t n = 0; n < frames; ++n) {
      const double t = static_cast<double>(n) / o.rate;
      const double tau = EmissionTime(t, v, d, t0, c);
      const double r = Distance(tau, v, d, t0);
      const double heard = source(tau) * gain * o.distance_m / r + o.background * noise.Next();
      out[ch][n] = std::clamp(heard, -1.0, 1.0);
    }
  }
  return out;
}

std::vector<uint8_t> FlybyWav(const FlybyOptions& o) {
  if (o.bits != 8 && o.bits != 16) throw std::invalid_argument("flyby: bits must be 8 or 16");
  const auto channels = Simulate(o);
  const size_t frames = channels.front().size();
  const int bytes = o.bits / 8;
  const uint32_t data_size = static_cast<uint32_t>(frames * o.channels * bytes);
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t value, int width) {
    for (int i = 0; i < width; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto tag = [&wav](const char* id) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(id[i]));
  };
  tag("RIFF");
  put(36 + data_size, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(o.channels), 2);
  put(static_cast<uint32_t>(o.rate), 4);
  put(static_cast<uint32_t>(o.rate * o.channels * bytes), 4);
  put(static_cast<uint32_t>(o.channels * bytes), 2);
  put(static_cast<uint32_t>(o.bits), 2);
  tag("data");
  put(data_size, 4);
  for (size_t n = 0; n < frames; ++n) {
    for (const auto& channel : channels) {
      const double x = channel[n];
      if (o.bits == 8)
        put(static_cast<uint32_t>(std::lround(x * 127) + 128), 1);
      else
        put(static_cast<uint32_t>(static_cast<uint16_t>(std::lround(x * 32767))), 2);
    }
  }
  return wav;
}

}  // namespace sonavel::flyby
