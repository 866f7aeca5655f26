#include "tools/flyby_simulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>

#include "tools/flyby_motion.h"
#include "tools/flyby_pitch.h"

namespace sonavel::flyby {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMicSpacing = 0.5;  // between the two microphones of a stereo recording
// Seeds the draws the plain pass does not make, so that adding a feature
// leaves the plain pass's noise and phases as they were.
constexpr uint32_t kExtraSeed = 0x9E3779B9u;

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

// A harmonic series the aircraft emits, with fixed random phases.
struct Series {
  double hz = 0;
  double level = 1;
  std::vector<double> phase;
};

// One flight past the microphone, with the engine noise it carries held on a
// grid of source time.
struct Flight {
  double pass_time = 0;
  std::vector<double> engine;
};

// One way from the aircraft to a microphone.
struct Path {
  double distance = 0;     // its closest distance
  double coefficient = 1;  // 1 for the direct path, the ground's for the mirror
};

std::vector<double> Phases(Noise& noise, int count) {
  std::vector<double> phase(count);
  for (double& p : phase) p = kTwoPi * (noise.Next() * 0.5 + 0.5);
  return phase;
}

std::vector<double> EngineGrid(Noise& noise, size_t size) {
  std::vector<double> engine(size);
  for (double& e : engine) e = noise.Next();
  return engine;
}

// How far before the recording and after it the source's time reaches: at
// the fastest the aircraft flies, against the slowest sound.
double SourceMargin(const FlybyOptions& o, double v, double c) {
  const double fastest = v * (1 + std::fabs(o.accel)), slowest = c - std::fabs(o.wind_ms);
  return 1.0 + 2 * o.distance_m / slowest + o.seconds * fastest / slowest;
}

// The fundamentals' factors of several rotors, spread evenly about 1.
std::vector<double> RotorFactors(const FlybyOptions& o) {
  if (o.rotors <= 1) return {1.0};
  std::vector<double> factors(o.rotors);
  for (int k = 0; k < o.rotors; ++k)
    factors[k] = 1 + o.rotor_spread * (static_cast<double>(k) / (o.rotors - 1) - 0.5);
  return factors;
}

// The closest distances of the paths to the microphone `channel`.
std::vector<Path> Paths(const FlybyOptions& o, int channel) {
  const double mic_offset =
      o.channels == 2 ? (channel == 0 ? -kMicSpacing / 2 : kMicSpacing / 2) : 0;
  const double d = o.distance_m + mic_offset;
  std::vector<Path> paths{{d, 1}};
  if (o.reflection != 0)
    paths.push_back({MirrorDistance(d, o.mic_height_m, o.source_height_m), o.reflection});
  return paths;
}

std::vector<double> PassTimes(const FlybyOptions& o) {
  std::vector<double> times{PassTime(o)};
  if (o.second_pass_time_s >= 0) times.push_back(o.second_pass_time_s);
  return times;
}

void Check(const FlybyOptions& o) {
  if (o.speed_kmh < 0 || o.distance_m <= 0 || o.seconds <= 0 || o.rate <= 0 || o.harmonics < 1 ||
      (o.channels != 1 && o.channels != 2))
    throw std::invalid_argument(
        "flyby: speed, distance, length, rate, harmonics or channels out of range");
  if (o.speed_kmh / 3.6 >= SoundSpeed(o.temperature_c))
    throw std::invalid_argument("flyby: the source must be slower than sound");
  if (!(o.reflection >= -1 && o.reflection <= 1) || !(o.mic_height_m >= 0) ||
      !(o.source_height_m >= 0))
    throw std::invalid_argument("flyby: reflection or heights out of range");
  if (o.reflection != 0 && std::fabs(o.source_height_m - o.mic_height_m) > o.distance_m)
    throw std::invalid_argument(
        "flyby: the heights differ by more than the closest distance of the flight line");
  if (!(o.absorption_db_per_km_khz >= 0))
    throw std::invalid_argument("flyby: the absorption must not be negative");
  for (const Tone& tone : o.background_tones)
    if (!(tone.hz > 0 && tone.hz < o.rate / 2.0) || !(tone.level >= 0))
      throw std::invalid_argument("flyby: a steady tone lies outside 0 to half the rate");
  if (!(o.second_source_hz >= 0) || !(o.second_source_level >= 0))
    throw std::invalid_argument("flyby: the second source's frequency or level is negative");
  if (!EngineKeepsTurning(o))
    throw std::invalid_argument("flyby: the drift stops the engine within the recording");
  const double c = SoundSpeed(o.temperature_c), v = o.speed_kmh / 3.6;
  if (!(std::fabs(o.accel) < 1) || !(std::fabs(o.wind_ms) < 0.5 * c) ||
      v * (1 + std::fabs(o.accel)) >= c - std::fabs(o.wind_ms))
    throw std::invalid_argument(
        "flyby: the acceleration or the wind makes the source as fast as its sound");
  if (o.curve_radius_m < 0 && -o.curve_radius_m <= o.distance_m + kMicSpacing)
    throw std::invalid_argument("flyby: a path bending round the microphone must pass outside it");
  if (o.rotors < 1 || !(o.rotor_spread >= 0 && o.rotor_spread < 1))
    throw std::invalid_argument("flyby: rotors or their spread out of range");
  if (!(o.wander_fraction >= 0) || !(o.wander_seconds > 0) || !(o.blip.width_s >= 0) ||
      !(o.blip.depth > -1))
    throw std::invalid_argument("flyby: the wander or the blip out of range");
  if (o.source && !(o.source_level >= 0 && o.source_start_s >= 0))
    throw std::invalid_argument("flyby: the source's level or start out of range");
}

// Where in its own clock each flight's source starts: the pitch's phase when
// the sound that the first microphone hears first on the direct path left,
// so that the recording opens with the recorded sound's start.
double PhaseOrigin(const FlybyOptions& o, const Pitch& pitch, double pass_time) {
  const double tau = Motion(o, Paths(o, 0).front().distance, pass_time).At(0).tau;
  return pitch.Phase(tau, pass_time);
}

}  // namespace

double BladeToneAmplitude(const FlybyOptions& o) {
  // Scaled so that the loudest moment, at the closest distance, stays below
  // full scale, even where the ground's reflection adds to it. Steady tones
  // are heard without a reflection.
  double peak = 0;
  for (int h = 1; h <= o.harmonics; ++h) peak += 1 / std::sqrt(h);
  double aircraft = peak * std::max(o.rotors, 1);
  if (o.second_source_hz > 0) aircraft += o.second_source_level * peak;
  double loudest = (aircraft + 3 * o.engine_noise) * (1 + std::fabs(o.reflection));
  for (const Tone& tone : o.background_tones) loudest += tone.level;
  return 0.8 / loudest;
}

bool EngineKeepsTurning(const FlybyOptions& o) {
  if (o.drift_per_s == 0) return true;
  const double c = SoundSpeed(o.temperature_c);
  const double v = o.speed_kmh / 3.6;
  // The earliest sound comes over the longest path; none leaves after the end.
  double farthest = o.distance_m + (o.channels == 2 ? kMicSpacing / 2 : 0);
  if (o.reflection != 0) farthest = MirrorDistance(farthest, o.mic_height_m, o.source_height_m);
  for (double t0 : PassTimes(o)) {
    const double earliest = EmissionTime(0, v, farthest, t0, c);
    for (double tau : {earliest, o.seconds})
      if (!(1 + o.drift_per_s * (tau - t0) > 0)) return false;
  }
  return true;
}

std::vector<std::vector<double>> Simulate(const FlybyOptions& o) {
  Check(o);
  const double c = SoundSpeed(o.temperature_c);
  const double v = o.speed_kmh / 3.6;
  const auto frames = static_cast<size_t>(o.seconds * o.rate);
  const double nyquist = o.rate / 2.0;

  // The source's sound as a function of its own time: harmonics of falling
  // strength with fixed random phases, and engine noise held on a grid of
  // source time and interpolated, so that it is Doppler-shifted like the tone.
  // A recorded source still draws them, so that the seed's noise stays.
  Noise noise(o.seed);
  const std::vector<double> rotor = RotorFactors(o);
  std::vector<Series> series{{BladePassHz(o), 1, Phases(noise, o.harmonics)}};
  const double grid_start = -SourceMargin(o, v, c);
  const auto grid_size = static_cast<size_t>((o.seconds - 2 * grid_start) * o.rate) + 2;
  std::vector<Flight> flights{{PassTime(o), EngineGrid(noise, grid_size)}};
  Noise extra(o.seed + kExtraSeed);
  if (o.second_source_hz > 0)
    series.push_back({o.second_source_hz, o.second_source_level, Phases(extra, o.harmonics)});
  const std::vector<double> tone_phase = Phases(extra, static_cast<int>(o.background_tones.size()));
  if (o.second_pass_time_s >= 0)
    flights.push_back({o.second_pass_time_s, EngineGrid(extra, grid_size)});
  if (rotor.size() > 1) {
    // The propeller's series becomes one per rotor, each with its own phases.
    series.front().hz *= rotor.front();
    for (size_t k = 1; k < rotor.size(); ++k)
      series.push_back({BladePassHz(o) * rotor[k], 1, Phases(extra, o.harmonics)});
  }
  // A recorded source replaces the propeller's series; a second source stays.
  if (o.source) {
    std::vector<Series> kept;
    if (o.second_source_hz > 0) kept.push_back(series[1]);
    series = std::move(kept);
  }

  const double last_tau = o.seconds + SourceMargin(o, v, c);
  const Pitch pitch(o, grid_start, last_tau);
  for (const Flight& flight : flights)
    if (!pitch.Positive(flight.pass_time))
      throw std::invalid_argument("flyby: the pitch changes stop the engine within the recording");

  std::vector<double> root(o.harmonics + 1);
  for (int h = 1; h <= o.harmonics; ++h) root[h] = std::sqrt(h);
  // dB per km per kHz as the exponent of e per metre per Hz.
  const double absorption = o.absorption_db_per_km_khz * std::numbers::ln10 / 20 / 1e6;
  const double gain = BladeToneAmplitude(o);

  // A recorded source, filtered below what its fastest reading would fold
  // above half the rate.
  std::optional<SoundReader> source;
  double source_gain = 0;
  if (o.source) {
    double fastest_pitch = 0;
    for (const Flight& flight : flights)
      for (int k = 0; k <= 400; ++k)
        fastest_pitch =
            std::max(fastest_pitch,
                     pitch.Scale(grid_start + (last_tau - grid_start) * k / 400, flight.pass_time));
    const double slowest = c - std::fabs(o.wind_ms);
    const double doppler = (c + std::fabs(o.wind_ms)) / (slowest - v * (1 + std::fabs(o.accel)));
    source.emplace(*o.source, 0.47 * o.rate / (doppler * fastest_pitch * rotor.back()));
    // Copies for rotors add as uncorrelated sounds: their power adds.
    source_gain = (o.source_level > 0 ? o.source_level : gain / std::numbers::sqrt2) /
                  std::sqrt(static_cast<double>(rotor.size()));
  }
  std::vector<double> phase_origin;
  for (const Flight& flight : flights)
    phase_origin.push_back(PhaseOrigin(o, pitch, flight.pass_time));

  // The sound heard at time t through one path from one flight: the emitted
  // frequencies scaled by the pitch, the phase their integral.
  auto heard = [&](size_t which, const Motion& motion, const Path& path, double t) {
    const Flight& flight = flights[which];
    const Arrival arrival = motion.At(t);
    const double tau = arrival.tau, r = arrival.r;
    const double speed_up = pitch.Scale(tau, flight.pass_time);
    const double phase_time = pitch.Phase(tau, flight.pass_time);
    const double doppler = arrival.doppler;
    double s = 0;
    for (const Series& line : series) {
      const double first = line.hz * speed_up * doppler;  // heard fundamental
      // A recorder's anti-alias filter takes what lies above half the rate;
      // folded back, it would be lines moving the wrong way.
      const double audible = nyquist / first;
      const double step = absorption > 0 ? std::exp(-absorption * first * r) : 1;
      double kept = 1;
      for (int h = 1; h <= o.harmonics && h < audible; ++h) {
        kept *= step;
        s += line.level * std::sin(kTwoPi * line.hz * h * phase_time + line.phase[h - 1]) /
             root[h] * kept;
      }
    }
    if (source) {
      // The source's clock since the first sound heard, each rotor's copy
      // at its own rate and from its own place in the sound.
      const double own = phase_time - phase_origin[which];
      double recorded = 0;
      for (size_t k = 0; k < rotor.size(); ++k)
        recorded += source->At(o.source_start_s + 1.37 * static_cast<double>(k) + rotor[k] * own);
      return (s * gain + recorded * source_gain) * o.distance_m / r * path.coefficient;
    }
    const double at = (tau - grid_start) * o.rate;
    const auto& engine = flight.engine;
    const auto i = static_cast<size_t>(std::clamp(at, 0.0, static_cast<double>(engine.size() - 2)));
    const double frac = std::clamp(at - static_cast<double>(i), 0.0, 1.0);
    const double sound = s + o.engine_noise * (engine[i] * (1 - frac) + engine[i + 1] * frac);
    return sound * gain * o.distance_m / r * path.coefficient;
  };

  // The aircraft's sound first, so that a recorded background can be scaled
  // against its power.
  std::vector<std::vector<double>> out(o.channels, std::vector<double>(frames));
  for (int ch = 0; ch < o.channels; ++ch) {
    std::vector<Motion> motions;
    std::vector<Path> paths = Paths(o, ch);
    for (const Flight& flight : flights)
      for (const Path& path : paths) motions.emplace_back(o, path.distance, flight.pass_time);
    for (size_t n = 0; n < frames; ++n) {
      const double t = static_cast<double>(n) / o.rate;
      double x = 0;
      for (size_t f = 0; f < flights.size(); ++f)
        for (size_t p = 0; p < paths.size(); ++p)
          x += heard(f, motions[f * paths.size() + p], paths[p], t);
      out[ch][n] = x;
    }
  }
  std::optional<SoundReader> background;
  double background_gain = 0;
  if (o.background_sound) {
    background.emplace(*o.background_sound, 0.47 * o.rate);
    double pass = 0, back = 0;
    for (size_t n = 0; n < frames; ++n) {
      const double b = background->At(static_cast<double>(n) / o.rate);
      pass += out[0][n] * out[0][n];
      back += b * b;
    }
    background_gain = std::sqrt(pass / back * std::pow(10.0, -o.snr_db / 10));
  }
  for (int ch = 0; ch < o.channels; ++ch) {
    for (size_t n = 0; n < frames; ++n) {
      const double t = static_cast<double>(n) / o.rate;
      double x = out[ch][n];
      for (size_t k = 0; k < o.background_tones.size(); ++k) {
        const Tone& tone = o.background_tones[k];
        x += tone.level * gain * std::sin(kTwoPi * tone.hz * t + tone_phase[k]);
      }
      x += o.background * noise.Next();
      if (background) x += background_gain * background->At(t);
      out[ch][n] = std::clamp(x, -1.0, 1.0);
    }
  }
  return out;
}

double SimulatedHeardHz(const FlybyOptions& o, double frequency, double t) {
  const double c = SoundSpeed(o.temperature_c), v = o.speed_kmh / 3.6;
  const Pitch pitch(o, -SourceMargin(o, v, c), o.seconds + SourceMargin(o, v, c));
  const Arrival arrival = Motion(o, o.distance_m, PassTime(o)).At(t);
  return frequency * pitch.Scale(arrival.tau, PassTime(o)) * arrival.doppler;
}

}  // namespace sonavel::flyby
