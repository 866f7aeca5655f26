// sonavel-flyby: writes the WAV recording of a simulated model aircraft passing
// a microphone, for trying and testing Sonavel.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/output_file.h"
#include "tools/flyby_simulator.h"

namespace {

using sonavel::cli::Interval;
using sonavel::cli::NumberText;
using sonavel::cli::UsageError;

const char* kUsage =
    "Usage: sonavel-flyby [OPTION]... -o FILE.wav\n"
    "Write the recording of a model aircraft flying past a microphone.\n"
    "\n"
    "  --speed KMH        speed of the aircraft in km/h, above 0 and below the speed of\n"
    "                     sound (default 150)\n"
    "  --distance M       closest distance to the microphone in metres, above 0, up to\n"
    "                     10000 (default 20)\n"
    "  --temp C           air temperature in degrees Celsius, -50 to 60 (default 15)\n"
    "  --rpm N            propeller revolutions per minute, above 0, up to 100000\n"
    "                     (default 9000)\n"
    "  --blades N         propeller blades, 1 to 12 (default 2)\n"
    "  --harmonics N      harmonics of the blade-pass tone, 1 to 100 (default 12)\n"
    "  --length S         length of the recording in seconds, above 0, up to 600\n"
    "                     (default 8)\n"
    "  --pass S           time of the closest approach in seconds, within the length\n"
    "                     (default: the middle)\n"
    "  --rate HZ          sample rate, 1000 to 384000 (default 22050)\n"
    "  --bits 8|16        bits per sample (default 16)\n"
    "  --channels 1|2     mono, or two microphones 0.5 m apart (default 1)\n"
    "  --engine-noise X   engine noise relative to the blade tone, 0 to 10 (default 0.15)\n"
    "  --noise X          background noise relative to full scale, 0 to 1 (default 0.01)\n"
    "  --seed N           seed of the noise, 0 to 4294967295; a seed always gives the\n"
    "                     same file (default 1)\n"
    "  -o, --output FILE  the WAV file to write; - writes it to standard output. It\n"
    "                     replaces FILE only once it is complete\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be written, 2 wrong options.\n";

constexpr double kMaxSeconds = 600;
// The longest recording at the highest rate stays well inside the 32-bit sizes
// of a RIFF file.
static_assert(kMaxSeconds * 384000 * 2 * 2 + 44 < 4294967295.0);

// The checks that need more than one option.
void CheckTogether(const sonavel::flyby::FlybyOptions& o) {
  const double sound_kmh = sonavel::flyby::SoundSpeed(o.temperature_c) * 3.6;
  if (o.speed_kmh >= sound_kmh)
    throw UsageError("--speed: " + NumberText(o.speed_kmh) +
                     " km/h is not below the speed of sound at " + NumberText(o.temperature_c) +
                     " C (" + NumberText(sound_kmh) + " km/h)");
  if (o.seconds * o.rate < 1)
    throw UsageError("--length: " + NumberText(o.seconds) + " s is shorter than one sample");
  if (o.pass_time_s > o.seconds)
    throw UsageError("--pass: " + NumberText(o.pass_time_s) +
                     " s is after the end of the recording (--length " + NumberText(o.seconds) +
                     ")");
}

int Run(const std::vector<std::string>& args) {
  sonavel::flyby::FlybyOptions o;
  std::string output;
  sonavel::cli::Options options;
  options.Number("--speed", o.speed_kmh, Interval::Above(0));
  options.Number("--distance", o.distance_m, {0, 10000, false});
  options.Number("--temp", o.temperature_c, {-50, 60});
  options.Number("--rpm", o.rpm, {0, 100000, false});
  options.WholeNumber("--blades", o.blades, 1, 12);
  options.WholeNumber("--harmonics", o.harmonics, 1, 100);
  options.Number("--length", o.seconds, {0, kMaxSeconds, false});
  options.Number("--pass", o.pass_time_s, {0, kMaxSeconds});
  options.WholeNumber("--rate", o.rate, 1000, 384000);
  options.Value("--bits", [&o](const std::string& option, const std::string& text) {
    o.bits = sonavel::cli::OneOf(option, text, {"8", "16"}) == 0 ? 8 : 16;
  });
  options.Value("--channels", [&o](const std::string& option, const std::string& text) {
    o.channels = 1 + sonavel::cli::OneOf(option, text, {"1", "2"});
  });
  options.Number("--engine-noise", o.engine_noise, {0, 10});
  options.Number("--noise", o.background, {0, 1});
  options.WholeNumber("--seed", o.seed, uint32_t{0}, uint32_t{4294967295});
  options.Text("-o,--output", output);
  if (!options.Parse(args)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (output.empty())
    throw UsageError("no output file: give -o FILE.wav, or -o - for standard output");
  CheckTogether(o);

  // Opened first, so that a folder that cannot be written is found before
  // the simulation.
  sonavel::cli::OutputFile file(output);
  if (file.Open()) {
    const std::vector<uint8_t> wav = sonavel::flyby::FlybyWav(o);
    if (file.Write(wav) && file.Commit()) return 0;
  }
  std::fprintf(stderr, "sonavel-flyby: %s: cannot be written: %s\n", output.c_str(),
               file.Error().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "sonavel-flyby: %s\nTry 'sonavel-flyby --help'.\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sonavel-flyby: %s\n", e.what());
    return 1;
  }
}
