// The accuracy table of the automatic measurement: hundreds of simulated
// passes from clean to hard, and recordings without any fly-by. Run on
// demand (it takes minutes): build/release/bench/measure_accuracy [PASSES]
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "measure/flyby_measurement.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

enum class Kind { Clean, LowLineToNoise, Drift, Reflection, BackgroundTones, Absorption, TwoSources };
const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Clean: return "clean";
    case Kind::LowLineToNoise: return "low line-to-noise";
    case Kind::Drift: return "engine drift";
    case Kind::Reflection: return "ground reflection";
    case Kind::BackgroundTones: return "background tones";
    case Kind::Absorption: return "air absorption";
    case Kind::TwoSources: return "two sources";
  }
  return "";
}
constexpr Kind kKinds[] = {Kind::Clean,           Kind::LowLineToNoise, Kind::Drift,
                           Kind::Reflection,      Kind::BackgroundTones, Kind::Absorption,
                           Kind::TwoSources};

struct Trial {
  Kind kind;
  flyby::FlybyOptions options;
};

struct Outcome {
  Kind kind;
  bool measured = false;
  double error = 0.0;  // relative error of the speed
  bool covered = false;
};

RecordingSamples ToRecording(const std::vector<std::vector<double>>& channels, int rate) {
  RecordingSamples r;
  r.Reset(static_cast<int>(channels.size()), rate, RecordingSamples::Precision::Int16);
  std::vector<float> frames;
  frames.reserve(channels[0].size() * channels.size());
  for (size_t n = 0; n < channels[0].size(); ++n)
    for (const auto& channel : channels) frames.push_back(static_cast<float>(channel[n]));
  r.AppendFloat(frames.data(), static_cast<int64_t>(channels[0].size()));
  return r;
}

Trial MakeTrial(int index, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto log_uniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(random)); };
  Trial trial;
  trial.kind = kKinds[index % std::size(kKinds)];
  flyby::FlybyOptions& o = trial.options;
  o.speed_kmh = log_uniform(30, 400);
  o.distance_m = log_uniform(5, 100);
  o.temperature_c = -10 + 45 * unit(random);
  o.blades = 2 + index % 2;
  o.rpm = log_uniform(80, 500) * 60 / o.blades;  // a blade tone of 80 to 500 Hz
  o.harmonics = 4 + static_cast<int>(unit(random) * 10);
  const int rates[] = {22050, 32000, 44100, 48000};
  o.rate = rates[index % 4];
  // Long enough for both plateaus: the tone settles within a few d / v.
  const double settle = 4 * o.distance_m / (o.speed_kmh / 3.6);
  o.seconds = std::clamp(2 * settle + 3, 6.0, 24.0);
  o.pass_time_s = o.seconds * (0.4 + 0.2 * unit(random));
  o.seed = static_cast<uint32_t>(1000 + index);
  o.background = 0.01;
  switch (trial.kind) {
    case Kind::Clean:
      break;
    case Kind::LowLineToNoise:
      o.background = flyby::BladeToneAmplitude(o) * (0.3 + 0.7 * unit(random));
      break;
    case Kind::Drift:
      o.drift_per_s = (unit(random) < 0.5 ? -1 : 1) * (0.002 + 0.01 * unit(random));
      break;
    case Kind::Reflection:
      o.reflection = 0.5 + 0.3 * unit(random);
      o.mic_height_m = 1 + unit(random);
      // The flight line passes above the ground, at most as high as it is far.
      o.source_height_m = std::min(3 + 20 * unit(random), 0.8 * o.distance_m + o.mic_height_m);
      break;
    case Kind::BackgroundTones:
      o.background_tones = {{60 + 400 * unit(random), 0.5}, {500 + 3000 * unit(random), 0.3}};
      break;
    case Kind::Absorption:
      o.absorption_db_per_km_khz = 5 + 10 * unit(random);
      break;
    case Kind::TwoSources:
      o.second_source_hz = o.rpm / 60 * (1.3 + unit(random));
      o.second_source_level = 0.5;
      break;
  }
  return trial;
}

// Recordings without a fly-by: steady tones, noise, a tone gliding one way.
RecordingSamples NoFlyBy(int index, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const int rate = 22050;
  const double seconds = 10;
  std::vector<double> x(static_cast<size_t>(seconds * rate));
  const double f0 = 80 + 600 * unit(random);
  const double glide = (unit(random) < 0.5 ? -1 : 1) * (0.05 + 0.3 * unit(random));  // over the recording
  const double noise = 0.005 + 0.1 * unit(random);
  double phase = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    const double t = double(n) / rate;
    double s = noise * gauss(random);
    switch (index % 3) {
      case 0:  // steady harmonic tones
        for (int k = 1; k <= 8; ++k) s += 0.1 / k * std::sin(2 * M_PI * f0 * k * t + k);
        break;
      case 1:  // noise whose level swells and fades, as a car's tyres
        s *= 1 + 8 * std::exp(-std::pow((t - seconds / 2) / 1.5, 2));
        break;
      case 2: {  // a tone gliding one way
        const double f = f0 * (1 + glide * t / seconds);
        phase += 2 * M_PI * f / rate;
        for (int k = 1; k <= 6; ++k) s += 0.1 / k * std::sin(k * phase);
        break;
      }
    }
    x[n] = std::clamp(s, -1.0, 1.0);
  }
  return ToRecording({x}, rate);
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * (values.size() - 1) + 0.5));
  return values[at];
}

}  // namespace
}  // namespace sonavel

int main(int argc, char** argv) {
  using namespace sonavel;
  const int passes = argc > 1 ? std::atoi(argv[1]) : 210;
  const int empty = argc > 2 ? std::atoi(argv[2]) : 60;
  std::vector<Trial> trials;
  std::mt19937 random(20261217);
  for (int i = 0; i < passes; ++i) trials.push_back(MakeTrial(i, random));
  std::vector<Outcome> outcomes(trials.size());
  std::vector<int> false_speeds(static_cast<size_t>(empty), 0);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next++) < passes + empty;) {
      if (const char* only = std::getenv("SONAVEL_ACCURACY_ONLY"); only && std::atoi(only) != i)
        continue;
      if (i < passes) {
        const Trial& trial = trials[i];
        const flyby::FlybyOptions& o = trial.options;
        MeasureSettings settings;
        settings.temperature_c = o.temperature_c;
        const Measurement m =
            MeasureFlyBys(ToRecording(flyby::Simulate(o), o.rate), settings);
        Outcome& out = outcomes[i];
        out.kind = trial.kind;
        const double v = o.speed_kmh / 3.6;
        // The pass nearest the truth's time, as a user would read it.
        const FlyByPass* best = nullptr;
        for (const FlyByPass& p : m.passes)
          if (!best || std::fabs(p.time_s.value - o.pass_time_s) <
                           std::fabs(best->time_s.value - o.pass_time_s))
            best = &p;
        if (best != nullptr) {
          out.measured = true;
          out.error = (best->speed_ms.value - v) / v;
          out.covered = best->speed_ms.low <= v && v <= best->speed_ms.high;
        }
        if (std::getenv("SONAVEL_ACCURACY_LIST"))
          std::fprintf(stderr, "%3d %-18s %6.1f km/h %5.1f m %5.1f C f0 %5.1f drift %+.4f len %.1f pass %.1f: %s %+.3f%% %s\n", i,
                       Name(trial.kind), o.speed_kmh, o.distance_m, o.temperature_c,
                       o.rpm / 60 * o.blades, o.drift_per_s, o.seconds, o.pass_time_s, out.measured ? "measured" : "refused",
                       100 * out.error, out.covered ? "covered" : "");
      } else {
        std::mt19937 own(static_cast<uint32_t>(i));
        const Measurement m = MeasureFlyBys(NoFlyBy(i - passes, own), MeasureSettings{});
        false_speeds[i - passes] = static_cast<int>(m.passes.size());
        if (std::getenv("SONAVEL_ACCURACY_LIST") && !m.passes.empty())
          std::fprintf(stderr, "%3d without a fly-by (kind %d): %.1f km/h\n", i, (i - passes) % 3,
                       m.passes[0].speed_ms.value * 3.6);
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
    pool.emplace_back(work);
  for (std::thread& t : pool) t.join();

  std::printf("| passes | n | refused | median abs error | 95th pct abs error | interval covers truth |\n");
  std::printf("|---|---|---|---|---|---|\n");
  auto row = [&](const char* name, const std::function<bool(const Outcome&)>& in) {
    std::vector<double> errors;
    int n = 0, refused = 0, covered = 0;
    for (const Outcome& o : outcomes) {
      if (!in(o)) continue;
      ++n;
      if (!o.measured) {
        ++refused;
        continue;
      }
      errors.push_back(std::fabs(o.error));
      covered += o.covered;
    }
    std::printf("| %s | %d | %d | %.3f %% | %.3f %% | %.1f %% |\n", name, n, refused,
                100 * Percentile(errors, 0.5), 100 * Percentile(errors, 0.95),
                errors.empty() ? 0.0 : 100.0 * covered / errors.size());
  };
  for (Kind kind : kKinds) row(Name(kind), [kind](const Outcome& o) { return o.kind == kind; });
  row("all", [](const Outcome&) { return true; });
  int with_speed = 0;
  for (int s : false_speeds) with_speed += s > 0;
  std::printf("\nRecordings without a fly-by: %d, with a speed reported: %d\n", empty, with_speed);
  return 0;
}
