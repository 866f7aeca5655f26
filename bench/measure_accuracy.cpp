// The accuracy tables of the automatic measurement, run on demand (it takes
// minutes; not part of the tests):
//   1. real sounds without a fly-by (the corpus's classes without a vehicle):
//      every one must be refused;
//   2. real sources (engines, saws, a helicopter, household machines) moved
//      past a virtual microphone by the simulator, over real backgrounds, at
//      several rates, through AAC and MP3 and a 4 kHz low-pass;
//   3. passes outside the fit's model: pitch that speeds up, blips or
//      wanders, an accelerating aircraft, a curved path, wind, several
//      rotors, passes near an end, short recordings;
//   4. the simulator's own harder cases.
// The measurement's constants may be tuned on `--seeds tune` only; quote
// `--seeds report` (the default). Corpus clips are split in two halves by
// clip id, class by class, so no clip serves both. The corpus is read from
// ../shared/corpus beside the project (never copied into it).
//
//   build/release/bench/measure_accuracy [--table N] [--count N]
//       [--seeds tune|report] [--csv FILE] [--keep DIR] [--corpus DIR]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "measure/flyby_measurement.h"
#include "tools/flyby_simulator.h"
#include "tools/flyby_sound_file.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;
using flyby::FlybyOptions;
using flyby::Sound;

// Builds a list of trials, measures them on a pool of threads and prints how far the measured
// speeds lie from the true ones. main draws the trials on one thread, so the random sequences do
// not depend on scheduling. Workers then turn a Trial into samples (Recording), measure them
// (Measure) and store an Outcome at the same index; after the join, PrintTable and the CSV pair
// the two vectors by that index. Trials hold pointers into main's clips vector, which must not
// change once they exist.
RecordingSamples ToRecording(const std::vector<std::vector<double>>& channels, int rate) {
  RecordingSamples r;
  r.Reset(static_cast<int>(channels.size()), rate, RecordingSamples::Precision::Int16);
  std::vector<float> frames;
  frames.reserve(channels[0].size() * channels.size());
  // Interleaves the channels: sample 0 of every channel, then sample 1, and so on. The first
  // channel's length is used for the rest, so there must be at least one channel and none may be
  // shorter than the first.
  for (size_t n = 0; n < channels[0].size(); ++n)
    for (const auto& channel : channels) frames.push_back(static_cast<float>(channel[n]));
  // The count is in frames, not floats: two channels of 1000 samples are 2000 floats but 1000
  // frames.
  r.AppendFloat(frames.data(), static_cast<int64_t>(channels[0].size()));
  return r;
}

enum class Kind {
  Clean,
  LowLineToNoise,
  Drift,
  Reflection,
  BackgroundTones,
  Absorption,
  TwoSources
};
const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Clean:
      return "clean";
    case Kind::LowLineToNoise:
      return "low line-to-noise";
    case Kind::Drift:
      return "engine drift";
    case Kind::Reflection:
      return "ground reflection";
    case Kind::BackgroundTones:
      return "background tones";
    case Kind::Absorption:
      return "air absorption";
    case Kind::TwoSources:
      return "two sources";
  }
  return "";
}
// MakeTrial steps through this list by index. A new Kind has to be added here to be drawn at all,
// and in Name to get its own row in table 4.
constexpr Kind kKinds[] = {Kind::Clean,      Kind::LowLineToNoise,  Kind::Drift,
                           Kind::Reflection, Kind::BackgroundTones, Kind::Absorption,
                           Kind::TwoSources};

struct SimulatedTrial {
  Kind kind;
  flyby::FlybyOptions options;
};

// The kind, blade count and rate follow from the index, the rest from the shared generator. Index
// 8 gives kind 8 % 7 = 1 (low line-to-noise), 2 blades and 22050 Hz. An added or removed draw
// shifts the values of the trials after it, so results before and after such a change are not of
// the same passes.
SimulatedTrial MakeTrial(int index, std::mt19937& random, uint32_t seed_offset) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Equal ratios are equally likely, so slow and near passes are not crowded out: from 30 to 400
  // km/h, half the draws fall below sqrt(30 * 400), about 110 km/h.
  auto log_uniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(random)); };
  SimulatedTrial trial;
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
  // At 30 m and 108 km/h (30 m/s) settle is 4 s and the recording 2 * 4 + 3 = 11 s. At 100 m and
  // 30 km/h the sum would be 99 s, and the upper bound cuts it to 24 s.
  o.seconds = std::clamp(2 * settle + 3, 6.0, 24.0);
  o.pass_time_s = o.seconds * (0.4 + 0.2 * unit(random));
  // The offset keeps the noise seeds of the two halves apart: 1000 upwards for tune, 501000
  // upwards for report.
  o.seed = static_cast<uint32_t>(1000 + index) + seed_offset;
  o.background = 0.01;
  switch (trial.kind) {
    case Kind::Clean:
      break;
    case Kind::LowLineToNoise:
      // Noise at 0.3 to 1 times the blade tone's own amplitude. It is computed from the options,
      // so the blade count, rpm and harmonics have to be set before the switch.
      o.background = flyby::BladeToneAmplitude(o) * (0.3 + 0.7 * unit(random));
      break;
    case Kind::Drift:
      o.drift_per_s = (unit(random) < 0.5 ? -1 : 1) * (0.002 + 0.01 * unit(random));
      break;
    case Kind::Reflection:
      o.reflection = 0.5 + 0.3 * unit(random);
      // Drawn before the source height, whose upper bound uses it: at 10 m distance and a
      // microphone at 1.5 m, the source is at most 0.8 * 10 + 1.5 = 9.5 m high.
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
      // Relative to the shaft's turns per second, not to the blade tone: 6000 rpm is 100 Hz, which
      // puts the second source between 130 and 230 Hz.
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
  // The pitch ends 5 to 35 % above or below where it began, without the fall between two plateaus
  // that a pass has.
  const double glide =
      (unit(random) < 0.5 ? -1 : 1) * (0.05 + 0.3 * unit(random));  // over the recording
  const double noise = 0.005 + 0.1 * unit(random);
  double phase = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    const double t = double(n) / rate;
    double s = noise * gauss(random);
    // Three kinds in turn, so the 60 consecutive indices of table 4 hold 20 of each, whichever
    // number they start from.
    switch (index % 3) {
      case 0:  // steady harmonic tones
        for (int k = 1; k <= 8; ++k) s += 0.1 / k * std::sin(2 * M_PI * f0 * k * t + k);
        break;
      case 1:  // noise whose level swells and fades, as a car's tyres
        // The level peaks at 9 times the base in the middle and is back to about 3.9 times 1.5 s
        // away from it (1 + 8 / e). It has the loudness curve of a pass but no tone to follow.
        s *= 1 + 8 * std::exp(-std::pow((t - seconds / 2) / 1.5, 2));
        break;
      case 2: {  // a tone gliding one way
        const double f = f0 * (1 + glide * t / seconds);
        // The phase is summed sample by sample because f changes: sin(2 * pi * f * t) with a
        // moving f would sound at another pitch than f. The harmonics multiply this one phase and
        // so stay exact multiples of it.
        phase += 2 * M_PI * f / rate;
        for (int k = 1; k <= 6; ++k) s += 0.1 / k * std::sin(k * phase);
        break;
      }
    }
    x[n] = std::clamp(s, -1.0, 1.0);
  }
  return ToRecording({x}, rate);
}

// The classes of the corpus (ESC-50) the tables use.
constexpr int kVehicleClasses[] = {40, 42, 43, 44, 45, 47};  // may hold a passing vehicle
// RealSourceTrials takes these in turn, so the default 240 passes give 40 to each class. Classes
// 44 and 40 are vehicle classes too: left out of table 1, yet used as sources here.
constexpr int kSourceClasses[] = {44, 41, 40, 49, 36, 35};
constexpr int kBackgroundClasses[] = {16, 10, 14, 13};
// The name becomes a row of table 2, so a class added to the sources needs a case here, or its
// passes land in a row called "other".
const char* ClassName(int category) {
  switch (category) {
    case 44:
      return "engine";
    case 41:
      return "chainsaw";
    case 40:
      return "helicopter";
    case 49:
      return "hand saw";
    case 36:
      return "vacuum cleaner";
    case 35:
      return "washing machine";
    case 16:
      return "wind";
    case 10:
      return "rain";
    case 14:
      return "chirping birds";
    case 13:
      return "crickets";
  }
  return "other";
}

// CorpusClips fills the path, class and id; main then loads the sound and decides the half. The
// sound is shared, so many trials can use one decoded clip without copying its samples.
struct Clip {
  fs::path path;
  int category = -1;
  long id = 0;  // the clip id
  bool tune_half = false;
  std::shared_ptr<const Sound> sound;
};

// "<fold>-<clip id>-<take>-<class>.flac".
std::vector<Clip> CorpusClips(const fs::path& dir) {
  std::vector<Clip> clips;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().stem().string();
    // For "1-19840-A-36" the dashes are at 1, 7 and 9, giving id 19840 and class 36. A name with
    // fewer than three dashes fails the tests below and is skipped, as is any file that is not
    // .flac.
    const size_t first = name.find('-'), second = name.find('-', first + 1), last = name.rfind('-');
    if (entry.path().extension() != ".flac" || first == std::string::npos ||
        second == std::string::npos || last <= second)
      continue;
    clips.push_back({entry.path(), std::atoi(name.c_str() + last + 1),
                     std::atol(name.substr(first + 1, second - first - 1).c_str()), false,
                     nullptr});
  }
  // A directory is listed in no particular order, and Pick chooses clips by position. Sorting
  // makes the same seed pick the same clips on every run.
  std::sort(clips.begin(), clips.end(),
            [](const Clip& a, const Clip& b) { return a.path < b.path; });
  return clips;
}

// RealSourceTrials casts a counter modulo 3 to this type, so a fourth codec needs that modulus
// changed too.
enum class Codec { Wav, Aac, Mp3 };
const char* CodecName(Codec codec) {
  return codec == Codec::Wav ? "WAV" : codec == Codec::Aac ? "AAC" : "MP3";
}

// One of three inputs, tested by Recording in this order: a clip as it is, a generated recording
// without a fly-by (synthetic_empty of 0 or more), else a pass simulated from the options.
struct Trial {
  int table = 0;
  // The order counts: PrintTable sorts its rows by position in this list and looks at the first
  // six. The CSV writes the first entry, so the list must not be empty.
  std::vector<std::string> groups;  // the rows it counts in
  std::string detail;               // how it was made, for the CSV
  const Clip* clip = nullptr;       // table 1: the clip as it is
  int synthetic_empty = -1;         // table 4: a simulated recording without a fly-by
  FlybyOptions options;             // otherwise: the pass
  Codec codec = Codec::Wav;
  bool low_pass = false;
};

// done says that the recording was made and measured without an exception; measured says that a
// pass was found in it. done without measured is a refusal, and neither means the trial failed,
// with the reason in error.
struct Outcome {
  bool done = false;
  bool measured = false;
  double value = 0, low = 0, high = 0;  // m/s
  int refusal = 0;
  size_t passes = 0;
  std::string error;
};

// Filled in by main before the threads start and only read afterwards, so the workers share it
// without a lock.
struct Run {
  std::string keep;  // folder for the generated recordings; empty: none kept
  std::string scratch;
  bool ffmpeg = false;
};

std::string Number(double x, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, x);
  return text;
}

// Effects are appended when switched on, so a plain pass keeps a short line. The seed and blade
// count are not in the text; a trial is repeated by running the same table, count and seeds again.
std::string Describe(const Trial& t) {
  const FlybyOptions& o = t.options;
  std::string d = Number(o.speed_kmh) + " km/h, " + Number(o.distance_m) + " m, " +
                  Number(o.temperature_c) + " C, " + std::to_string(o.rate) + " Hz, " +
                  Number(o.seconds) + " s, pass " + Number(o.pass_time_s, 2) + " s, " +
                  CodecName(t.codec) + (t.low_pass ? ", 4 kHz low-pass" : "");
  if (o.source)
    d += ", source " + fs::path(o.source->name).filename().string() + " from " +
         Number(o.source_start_s, 2) + " s";
  else
    d += ", tone " + Number(flyby::BladePassHz(o)) + " Hz x" + std::to_string(o.harmonics);
  if (o.background_sound)
    d += ", background " + fs::path(o.background_sound->name).filename().string() + " at " +
         Number(o.snr_db) + " dB";
  if (o.speedup_per_s != 0) d += ", --speedup " + Number(o.speedup_per_s, 3);
  if (o.blip.width_s > 0)
    d += ", --blip " + Number(o.blip.time_s, 2) + ":" + Number(o.blip.depth, 3) + ":" +
         Number(o.blip.width_s, 2);
  // The fraction is written as a percentage: 0.012 over 0.5 s becomes "1.20:0.50".
  if (o.wander_fraction > 0)
    d += ", --wander " + Number(100 * o.wander_fraction, 2) + ":" + Number(o.wander_seconds, 2);
  if (o.accel != 0) d += ", --accel " + Number(o.accel, 3);
  if (o.curve_radius_m != 0) d += ", --curve " + Number(o.curve_radius_m);
  if (o.wind_ms != 0) d += ", --wind " + Number(o.wind_ms);
  if (o.rotors > 1) d += ", --rotors " + std::to_string(o.rotors) + ":" + Number(o.rotor_spread, 3);
  if (o.drift_per_s != 0) d += ", --drift " + Number(o.drift_per_s, 4);
  if (o.reflection != 0) d += ", --reflection " + Number(o.reflection, 2);
  if (o.absorption_db_per_km_khz != 0) d += ", --absorption " + Number(o.absorption_db_per_km_khz);
  if (o.second_source_hz > 0) d += ", --second-source " + Number(o.second_source_hz);
  return d;
}

// The recording the measurement sees: the simulated pass written as a 16-bit
// file, through the codec, and read back by the project's decoder.
RecordingSamples Recording(const Trial& t, int index, const Run& run) {
  // A clip is measured at its own rate, without simulation, codec or low-pass.
  if (t.clip) return ToRecording({t.clip->sound->samples}, t.clip->sound->rate);
  if (t.synthetic_empty >= 0) {
    // A generator of its own, seeded by the trial's number, gives the same recording whichever
    // thread takes the trial.
    std::mt19937 own(static_cast<uint32_t>(t.synthetic_empty));
    return NoFlyBy(t.synthetic_empty, own);
  }
  const FlybyOptions& o = t.options;
  auto channels = flyby::Simulate(o);
  if (t.low_pass)
    for (auto& channel : channels) channel = flyby::LowPass(channel, o.rate, 4000);
  const Codec codec = run.ffmpeg ? t.codec : Codec::Wav;
  // Nothing to encode and nothing to keep, so no file is written. ToRecording stores the samples
  // with 16-bit precision.
  if (codec == Codec::Wav && run.keep.empty()) return ToRecording(channels, o.rate);
  const fs::path folder = run.keep.empty() ? fs::path(run.scratch) : fs::path(run.keep);
  // The index is the trial's place in the whole list, so no two workers write to the same file
  // name.
  const std::string stem = "table" + std::to_string(t.table) + "-" + std::to_string(index);
  const fs::path wav = folder / (stem + ".wav");
  {
    // The block ends the stream's life, which flushes and closes the file before ffmpeg opens it.
    const auto bytes = flyby::WavBytes(channels, o.rate, 16);
    std::ofstream out(wav, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Reached when the recordings are kept: the WAV file stays in the folder, while the measurement
  // gets the samples from memory.
  if (codec == Codec::Wav) return ToRecording(channels, o.rate);
  const fs::path coded = folder / (stem + (codec == Codec::Aac ? ".m4a" : ".mp3"));
  const std::string command =
      "ffmpeg -nostdin -y -loglevel error -i '" + wav.string() + "' " +
      (codec == Codec::Aac ? "-c:a aac -b:a 96k" : "-c:a libmp3lame -b:a 128k") + " '" +
      coded.string() + "'";
  // The exception ends this one trial: Measure catches it, and the table counts it as not
  // simulated.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
  // The rate is taken from the decoded file rather than from the options, and the decoded sound is
  // measured as a single channel.
  const Sound sound = flyby::LoadSound(coded.string());
  if (run.keep.empty()) {
    fs::remove(wav);
    fs::remove(coded);
  }
  return ToRecording({sound.samples}, sound.rate);
}

// Runs on a pool thread, where an escaping exception would end the program. One derived from
// std::exception is therefore turned into an error text; thrown while recording or measuring, it
// leaves done false.
Outcome Measure(const Trial& t, int index, const Run& run) {
  Outcome out;
  try {
    MeasureSettings settings;
    // A simulated pass is measured at the temperature it was simulated with, because the speed of
    // sound, and with it the speed found, depends on it. Recordings without a known temperature
    // get 15 degrees.
    settings.temperature_c = t.clip || t.synthetic_empty >= 0 ? 15.0 : t.options.temperature_c;
    const Measurement m = MeasureFlyBys(Recording(t, index, run), settings);
    out.done = true;
    out.passes = m.passes.size();
    out.refusal = static_cast<int>(m.refusal);
    // The pass nearest the truth's time, as a user would read it.
    const FlyByPass* best = nullptr;
    // Of two passes equally far from the true time, the earlier in the list stays. A clip has no
    // true time, so there the choice merely decides which speed is reported.
    for (const FlyByPass& p : m.passes)
      if (!best || std::fabs(p.time_s.value - t.options.pass_time_s) <
                       std::fabs(best->time_s.value - t.options.pass_time_s))
        best = &p;
    if (best) {
      out.measured = true;
      out.value = best->speed_ms.value;
      out.low = best->speed_ms.low;
      out.high = best->speed_ms.high;
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

// Takes the nearest element without interpolating, on a copy because it sorts. With 10 values,
// share 0.5 gives index 5 (4.5 + 0.5) and 0.95 gives index 9, the largest. An empty list gives
// NaN, which PrintTable shows as a dash.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t at =
      std::min(values.size() - 1, static_cast<size_t>(share * (values.size() - 1) + 0.5));
  return values[at];
}

double LogUniform(std::mt19937& random, double lo, double hi) {
  return lo * std::pow(hi / lo, std::uniform_real_distribution<double>(0, 1)(random));
}
double Uniform(std::mt19937& random, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(random);
}

// The geometry every table-2 and table-3 pass draws: long enough for both
// plateaus, the tone settling within a few d / v.
void DrawPass(FlybyOptions& o, std::mt19937& random) {
  constexpr int kRates[] = {16000, 22050, 44100, 48000};
  o.speed_kmh = LogUniform(random, 30, 300);
  o.distance_m = LogUniform(random, 5, 60);
  o.temperature_c = Uniform(random, -10, 35);
  o.rate = kRates[random() % 4];
  const double settle = 4 * o.distance_m / (o.speed_kmh / 3.6);
  // 5 m at 300 km/h settles in 0.24 s, which would make 3.5 s; the lower bound raises it to 6 s.
  // OutsideModelTrials replaces this length and pass time for its last kinds.
  o.seconds = std::clamp(2 * settle + 3, 6.0, 24.0);
  o.pass_time_s = o.seconds * Uniform(random, 0.4, 0.6);
}

// The list must not be empty, since the remainder is taken by its size. The reference points into
// main's clips.
const Clip& Pick(const std::vector<const Clip*>& clips, std::mt19937& random) {
  return *clips[random() % clips.size()];
}

struct Corpus {
  // A class without a clip in the chosen half has no entry, and the at() calls of the trial
  // builders throw for it.
  std::map<int, std::vector<const Clip*>> half;  // by class: the clips of this half
};

std::vector<Trial> RealSourceTrials(int count, const Corpus& corpus, uint32_t seed) {
  std::vector<Trial> trials;
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    Trial t;
    t.table = 2;
    FlybyOptions& o = t.options;
    DrawPass(o, random);
    const int source_class = kSourceClasses[i % std::size(kSourceClasses)];
    const Clip& source = Pick(corpus.half.at(source_class), random);
    const Clip& background =
        Pick(corpus.half.at(kBackgroundClasses[random() % std::size(kBackgroundClasses)]), random);
    o.source = source.sound;
    o.source_start_s =
        Uniform(random, 0, static_cast<double>(source.sound->samples.size()) / source.sound->rate);
    o.background_sound = background.sound;
    o.snr_db = Uniform(random, -3, 20);
    o.background = 0;  // the recorded background is the noise
    o.seed = seed + static_cast<uint32_t>(i);
    // The codec changes after each round of the six classes: trials 0 to 5 are WAV, 6 to 11 AAC,
    // 12 to 17 MP3. Every 18 trials thus pair each class with each codec once.
    t.codec = static_cast<Codec>((i / std::size(kSourceClasses)) % 3);
    t.low_pass = Uniform(random, 0, 1) < 0.25;
    // A pass counts in several rows at once: its class, its codec, its noise band and "all". At 3
    // dB it is in the middle band, at 10 dB in the upper one.
    t.groups = {ClassName(source_class), CodecName(t.codec),
                o.snr_db >= 10  ? "SNR 10 to 20 dB"
                : o.snr_db >= 3 ? "SNR 3 to 10 dB"
                                : "SNR -3 to 3 dB"};
    if (t.low_pass) t.groups.push_back("4 kHz low-pass");
    t.groups.push_back("all");
    trials.push_back(std::move(t));
  }
  return trials;
}

std::vector<Trial> OutsideModelTrials(int count, const Corpus& corpus, bool have_corpus,
                                      uint32_t seed) {
  // The position is the case number in the switch below, so the two must be changed together.
  const char* const kinds[] = {"speed-up",     "throttle blip",    "pitch wander",
                               "acceleration", "curved path",      "wind",
                               "rotors",       "pass near an end", "short recording"};
  std::vector<Trial> trials;
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    Trial t;
    t.table = 3;
    FlybyOptions& o = t.options;
    DrawPass(o, random);
    o.seed = seed + static_cast<uint32_t>(i);
    const int kind = i % static_cast<int>(std::size(kinds));
    // Whole rounds of the nine kinds alternate: trials 0 to 8 are synthetic, 9 to 17 real. The
    // default 180 passes give 20 of each kind, 10 of them from real sources. Without the corpus
    // they are synthetic throughout.
    const bool real = have_corpus && (i / std::size(kinds)) % 2 == 1;
    if (real) {
      const Clip& source =
          Pick(corpus.half.at(kSourceClasses[random() % std::size(kSourceClasses)]), random);
      const Clip& background = Pick(
          corpus.half.at(kBackgroundClasses[random() % std::size(kBackgroundClasses)]), random);
      o.source = source.sound;
      o.source_start_s = Uniform(random, 0, 4);
      o.background_sound = background.sound;
      o.snr_db = Uniform(random, 5, 20);
      o.background = 0;
    } else {
      o.blades = 2 + i % 2;
      o.rpm = LogUniform(random, 80, 500) * 60 / o.blades;  // a blade tone of 80 to 500 Hz
      o.harmonics = 4 + static_cast<int>(Uniform(random, 0, 10));
    }
    // Drawn for every kind, also for those that do not use it.
    const double sign = Uniform(random, 0, 1) < 0.5 ? -1 : 1;
    switch (kind) {
      case 0:
        o.speedup_per_s = sign * Uniform(random, 0.01, 0.05);
        break;
      case 1:
        o.blip = {o.pass_time_s + Uniform(random, -2, 2), Uniform(random, 0.03, 0.1),
                  Uniform(random, 0.3, 1.5)};
        break;
      case 2:
        o.wander_fraction = Uniform(random, 0.003, 0.02);
        o.wander_seconds = LogUniform(random, 0.2, 2);
        break;
      case 3:
        o.accel = sign * Uniform(random, 0.05, 0.3);
        break;
      case 4:
        // The radius grows with the distance, so the bend is equally marked near and far: at 20 m
        // it is 100 to 600 m. The sign sets the direction of the bend.
        o.curve_radius_m = sign * o.distance_m * LogUniform(random, 5, 30);
        break;
      case 5:
        o.wind_ms = sign * Uniform(random, 2, 12);
        break;
      case 6:
        o.rotors = 2 + static_cast<int>(random() % 5);
        o.rotor_spread = Uniform(random, 0.01, 0.06);
        break;
      case 7:
        // Overrides the middle position from DrawPass: in a 20 s recording the pass comes at 2 to
        // 5 s or at 15 to 18 s, leaving little sound on one side.
        o.pass_time_s =
            o.seconds * (sign < 0 ? Uniform(random, 0.1, 0.25) : Uniform(random, 0.75, 0.9));
        break;
      case 8:
        o.seconds = Uniform(random, 2, 4);
        // The pass time has to be drawn again with the new length: one drawn for a 24 s recording
        // would lie far beyond the end of a 3 s one.
        o.pass_time_s = o.seconds * Uniform(random, 0.4, 0.6);
        break;
    }
    t.groups = {kinds[kind], real ? "real sources" : "synthetic sources", "all"};
    trials.push_back(std::move(t));
  }
  return trials;
}

std::vector<Trial> SimulatedTrials(int count, int empty, bool tune) {
  std::vector<Trial> trials;
  // The seeds the measurement was first developed on are the tune half.
  std::mt19937 random(tune ? 20261217 : 20271217);
  const uint32_t offset = tune ? 0 : 500000;
  for (int i = 0; i < count; ++i) {
    const SimulatedTrial s = MakeTrial(i, random, offset);
    Trial t;
    t.table = 4;
    t.options = s.options;
    t.groups = {Name(s.kind), "all"};
    trials.push_back(std::move(t));
  }
  for (int i = 0; i < empty; ++i) {
    Trial t;
    t.table = 4;
    // This number both seeds the recording and picks its kind in NoFlyBy. The offset keeps the
    // halves apart: 0 to 59 for tune, 500000 to 500059 for report.
    t.synthetic_empty = static_cast<int>(offset) + i;
    // Not in "all": these have no true speed and must not enter the error columns.
    t.groups = {"without a fly-by"};
    trials.push_back(std::move(t));
  }
  return trials;
}

// Reads the trials from first up to but not including last, together with the outcomes at the same
// indices.
void PrintTable(const char* title, const std::vector<Trial>& trials,
                const std::vector<Outcome>& outcomes, size_t first, size_t last) {
  std::printf("\n%s\n\n", title);
  std::printf(
      "| passes | n | refused | median abs error | 95th pct abs error | interval covers truth "
      "| confident wrong |\n|---|---|---|---|---|---|---|\n");
  // Rows by the place of the group in the trials' lists (kind, then codec,
  // then ...), each place in the order its groups first appear.
  std::vector<std::string> order;
  // For table 2 this lists the classes first, then the codecs, then the noise bands, then the
  // low-pass. "all" sits at different places in the trials' lists, so it is held back and added as
  // the last row.
  for (size_t slot = 0; slot < 6; ++slot)
    for (size_t i = first; i < last; ++i)
      if (slot < trials[i].groups.size()) {
        const std::string& g = trials[i].groups[slot];
        if (std::find(order.begin(), order.end(), g) == order.end() && g != "all")
          order.push_back(g);
      }
  order.push_back("all");
  for (const std::string& group : order) {
    std::vector<double> errors;
    int n = 0, refused = 0, covered = 0, wrong = 0, failed = 0, with_speed = 0;
    bool empty_group = false;
    for (size_t i = first; i < last; ++i) {
      const Trial& t = trials[i];
      if (std::find(t.groups.begin(), t.groups.end(), group) == t.groups.end()) continue;
      const Outcome& o = outcomes[i];
      // A failed trial is left out of n and mentioned at the end of its row, so it counts neither
      // as a refusal nor as an error.
      if (!o.done) {
        ++failed;
        continue;
      }
      ++n;
      if (t.synthetic_empty >= 0) {
        empty_group = true;
        with_speed += o.passes > 0;
        continue;
      }
      // Refusals are part of n, but the error and interval columns are taken over the measured
      // passes alone.
      if (!o.measured) {
        ++refused;
        continue;
      }
      const double v = t.options.speed_kmh / 3.6;
      errors.push_back(std::fabs(o.value - v) / v);
      covered += o.low <= v && v <= o.high;
      // At a true 50 m/s the margin is 1 m/s. An interval from 51.5 to 53 is wrong; one from 50.8
      // to 52 misses the truth too, yet by less than the margin, so it is neither covered nor
      // wrong.
      wrong += v < o.low - 0.02 * v || v > o.high + 0.02 * v;
    }
    if (empty_group) {
      std::printf("| %s | %d | %d with a speed | | | | |\n", group.c_str(), n, with_speed);
      continue;
    }
    const double measured = static_cast<double>(errors.size());
    // Without a measured pass there is no share to give, so a dash is printed. The callers' max
    // with 1 keeps the division from being by zero.
    auto percent = [measured](double share, int digits) {
      return measured > 0 ? Number(100 * share, digits) + " %" : std::string("-");
    };
    std::printf("| %s | %d | %d | %s | %s | %s | %s |%s\n", group.c_str(), n, refused,
                percent(Percentile(errors, 0.5), 2).c_str(),
                percent(Percentile(errors, 0.95), 2).c_str(),
                percent(covered / std::max(measured, 1.0), 1).c_str(),
                percent(wrong / std::max(measured, 1.0), 1).c_str(),
                failed ? (" (" + std::to_string(failed) + " not simulated)").c_str() : "");
  }
}

// Returns the exit status, so that main can print the text and leave in one statement.
int Usage() {
  std::fputs(
      "Usage: measure_accuracy [--table 1|2|3|4] [--count N] [--seeds tune|report]\n"
      "                        [--csv FILE] [--keep DIR] [--corpus DIR]\n"
      "  --table N     run one table only (default: all four)\n"
      "  --count N     passes in each of tables 2, 3 and 4 (default 240, 180, 210)\n"
      "  --seeds S     tune: the half the measurement's constants may be set on;\n"
      "                report: the held-out half quoted in the README (default)\n"
      "  --csv FILE    every trial: table, group, truth, measured, interval, refusal\n"
      "  --keep DIR    keep the generated recordings there, for sonavel-cli measure --plot\n"
      "  --corpus DIR  the real sounds (default ../shared/corpus beside the project)\n",
      stderr);
  return 2;
}

}  // namespace
}  // namespace sonavel

int main(int argc, char** argv) {
  using namespace sonavel;
  // Zero stands for not given: all four tables, and each table's own default count.
  int only = 0, count = 0;
  bool tune = false;
  std::string csv, keep, corpus_dir = SONAVEL_SHARED_CORPUS;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so a last word without one leads to the usage text.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--table")
      only = std::atoi(value.c_str());
    else if (arg == "--count")
      count = std::atoi(value.c_str());
    else if (arg == "--seeds" && (value == "tune" || value == "report"))
      tune = value == "tune";
    else if (arg == "--csv")
      csv = value;
    else if (arg == "--keep")
      keep = value;
    else if (arg == "--corpus")
      corpus_dir = value;
    else
      return Usage();
  }
  if (only < 0 || only > 4 || count < 0) return Usage();
  auto wanted = [only](int table) { return only == 0 || only == table; };

  // The corpus: every clip loaded once.
  const fs::path folder = fs::path(corpus_dir) / "esc50-fold1";
  std::vector<Clip> clips;
  const bool have_corpus = fs::is_directory(folder);
  if (!have_corpus && (wanted(1) || wanted(2) || wanted(3)))
    std::fprintf(stderr,
                 "measure_accuracy: the corpus %s is missing: tables 1 and 2 are left out, "
                 "table 3 has synthetic sources only\n",
                 folder.c_str());
  Corpus corpus;
  // Table 4 needs no clips, so a run of that table alone skips decoding the corpus.
  if (have_corpus && (wanted(1) || wanted(2) || wanted(3))) {
    clips = CorpusClips(folder);
    for (Clip& clip : clips)
      clip.sound = std::make_shared<const Sound>(flyby::LoadSound(clip.path));
    // Within each class, its clip ids in order fall in turn into the tune and
    // the report half (the takes of one id together), so that every class has
    // clips in both and no clip is in both.
    std::map<int, std::set<long>> ids;
    // The ids of a class must all be known before a clip's place among them can be told, hence two
    // loops.
    for (const Clip& clip : clips) ids[clip.category].insert(clip.id);
    for (Clip& clip : clips) {
      const auto& own = ids[clip.category];
      // Of the ids 10, 20 and 30 in a class, 10 and 30 go to tune and 20 to report. Takes that
      // share an id have the same place and so stay in one half.
      clip.tune_half = std::distance(own.begin(), own.find(clip.id)) % 2 == 0;
      // Stores addresses of elements of clips: the vector must not grow or be sorted from here on.
      if (clip.tune_half == tune) corpus.half[clip.category].push_back(&clip);
    }
  }

  std::vector<Trial> trials;
  // Indexed by table number, with entry 0 unused. A table that is not run keeps 0 and 0, an empty
  // span, and is not printed.
  std::vector<std::pair<size_t, size_t>> spans(5);
  if (wanted(1) && have_corpus) {
    spans[1].first = trials.size();
    for (const Clip& clip : clips) {
      if (clip.tune_half != tune ||
          std::find(std::begin(kVehicleClasses), std::end(kVehicleClasses), clip.category) !=
              std::end(kVehicleClasses))
        continue;
      Trial t;
      t.table = 1;
      t.clip = &clip;
      t.detail = clip.path.filename().string();
      t.groups = {"all"};
      trials.push_back(std::move(t));
    }
    spans[1].second = trials.size();
  }
  // The generator seeds follow from this: 1000002 and 1000003 for tables 2 and 3 of tune, 2000002
  // and 2000003 for report.
  const uint32_t base = tune ? 1000 : 2000;
  if (wanted(2) && have_corpus) {
    spans[2].first = trials.size();
    for (Trial& t : RealSourceTrials(count ? count : 240, corpus, base * 1000 + 2))
      trials.push_back(std::move(t));
    spans[2].second = trials.size();
  }
  if (wanted(3)) {
    spans[3].first = trials.size();
    for (Trial& t : OutsideModelTrials(count ? count : 180, corpus, have_corpus, base * 1000 + 3))
      trials.push_back(std::move(t));
    spans[3].second = trials.size();
  }
  if (wanted(4)) {
    spans[4].first = trials.size();
    for (Trial& t : SimulatedTrials(count ? count : 210, 60, tune)) trials.push_back(std::move(t));
    spans[4].second = trials.size();
  }
  // Table 1 already has its file names, and recordings without a fly-by get their text when the
  // CSV is written, so this describes the simulated passes.
  for (Trial& t : trials)
    if (t.detail.empty() && t.synthetic_empty < 0) t.detail = Describe(t);

  Run run;
  run.keep = keep;
  run.ffmpeg = std::system("ffmpeg -version > /dev/null 2>&1") == 0;
  if (!run.ffmpeg && (wanted(2)))
    std::fprintf(stderr, "measure_accuracy: no ffmpeg command: the AAC and MP3 passes stay WAV\n");
  if (!keep.empty()) fs::create_directories(keep);
  // The process id keeps two runs at the same time out of each other's files.
  run.scratch =
      (fs::temp_directory_path() / ("measure_accuracy." + std::to_string(::getpid()))).string();
  fs::create_directories(run.scratch);

  // Sized before the threads start: each worker writes just the element whose index it took, which
  // needs no lock.
  std::vector<Outcome> outcomes(trials.size());
  std::vector<double> seconds(5, 0.0);
  std::mutex timing;
  std::atomic<size_t> next{0};
  auto work = [&] {
    // The atomic increment hands every index to exactly one worker, and a thread that finishes
    // early takes the next trial. Long and short trials therefore even out without a fixed
    // division.
    for (size_t i; (i = next++) < trials.size();) {
      const auto start = std::chrono::steady_clock::now();
      outcomes[i] = Measure(trials[i], static_cast<int>(i), run);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      // Guards the sums per table, which workers add to at the same time, and keeps the error
      // lines from mixing.
      std::lock_guard lock(timing);
      seconds[trials[i].table] += took.count();
      if (!outcomes[i].error.empty())
        std::fprintf(stderr, "trial %zu (%s): %s\n", i, trials[i].detail.c_str(),
                     outcomes[i].error.c_str());
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0 when the number is unknown; at least one worker is started.
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
    pool.emplace_back(work);
  // The outcomes may be read, and the scratch folder removed, only once every worker is done.
  for (std::thread& t : pool) t.join();
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  fs::remove_all(run.scratch);

  const char* half = tune ? "tune" : "report";
  if (spans[1].second > spans[1].first) {
    int with_speed = 0;
    std::printf(
        "\nTable 1: real sounds without a fly-by (%s half of the corpus, %.0f s of work)\n\n", half,
        seconds[1]);
    for (size_t i = spans[1].first; i < spans[1].second; ++i) {
      const Outcome& o = outcomes[i];
      // Every clip here should be refused, so a measured speed is a false find and is listed by
      // file name.
      if (!o.measured) continue;
      ++with_speed;
      std::printf("  %s: %.1f km/h (%.1f to %.1f)\n", trials[i].detail.c_str(), o.value * 3.6,
                  o.low * 3.6, o.high * 3.6);
    }
    std::printf("clips: %zu, with a speed: %d\n", spans[1].second - spans[1].first, with_speed);
  }
  const char* titles[] = {"", "", "Table 2: real sources moved past the microphone",
                          "Table 3: passes outside the measurement's model",
                          "Table 4: the simulator's harder cases"};
  for (int table = 2; table <= 4; ++table) {
    if (spans[table].second == spans[table].first) continue;
    // The seconds are summed over the workers, so with several threads they can exceed the wall
    // time printed at the end.
    const std::string title = std::string(titles[table]) + " (" + half + " seeds, " +
                              Number(seconds[table], 0) + " s of work)";
    PrintTable(title.c_str(), trials, outcomes, spans[table].first, spans[table].second);
  }
  std::printf(
      "\nconfident wrong: measured, and the interval misses the truth by more than 2 %% of "
      "the speed; wall time %.0f s\n",
      wall.count());

  if (!csv.empty()) {
    std::ofstream out(csv);
    out << "table,group,truth_kmh,measured_kmh,low_kmh,high_kmh,refusal,detail\n";
    for (size_t i = 0; i < trials.size(); ++i) {
      const Trial& t = trials[i];
      const Outcome& o = outcomes[i];
      // Only a simulated pass has a true speed; for clips and recordings without a fly-by the
      // truth column stays empty.
      const bool pass = !t.clip && t.synthetic_empty < 0;
      // Group and detail are quoted because the detail itself contains commas. Speeds are turned
      // from m/s into km/h and left empty when nothing was measured; a refusal of -1 marks a trial
      // that failed.
      out << t.table << ",\"" << t.groups.front() << "\","
          << (pass ? Number(t.options.speed_kmh, 3) : "") << ","
          << (o.measured ? Number(o.value * 3.6, 3) : "") << ","
          << (o.measured ? Number(o.low * 3.6, 3) : "") << ","
          << (o.measured ? Number(o.high * 3.6, 3) : "") << "," << (o.done ? o.refusal : -1)
          << ",\""
          << (t.detail.empty() ? "synthetic without a fly-by " + std::to_string(t.synthetic_empty)
                               : t.detail)
          << "\"\n";
    }
  }
  return 0;
}
