/*
 * Turns the simulator's command line into a FlybyRequest and holds its help text. Each option is
 * registered with the variable or the handler that receives it; parsing then fills the request,
 * checking each number against its own range. What depends on several options is checked only
 * afterwards, because they may come in any order: first the options that need another one, then
 * CheckTogether on the complete set. A violation ends the parse with a UsageError, so a returned
 * request that asks for neither help nor version has passed them all.
 */
#include "tools/flyby_args.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app/cli/cli_options.h"

namespace sonavel::flyby {

// The ranges here are written by hand and repeated as intervals in ParseFlybyArgs, so a change to
// one needs the same change in the other. Limits that refer to another option, such as "below half
// the rate", are kept by CheckTogether.
const char* const kFlybyUsage =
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
    "\n"
    "Harder recordings (each is off by default):\n"
    "  --drift X          change of the engine's speed per second, relative, -0.5 to\n"
    "                     0.5: --rpm is its speed at the closest approach (default 0)\n"
    "  --reflection X     ground reflection coefficient, -1 to 1; the sound also comes\n"
    "                     from the mirror image below the ground (default 0: none)\n"
    "  --mic-height M     height of the microphone above the ground, 0 to 1000\n"
    "                     (default 1.5)\n"
    "  --source-height M  height of the flight line above the ground, 0 to 1000; it\n"
    "                     differs from --mic-height by at most --distance (default 10)\n"
    "  --absorption X     air absorption of the tones in dB per km per kHz, 0 to 1000\n"
    "                     (default 0)\n"
    "  --tone HZ:LEVEL    a steady tone nearby (a generator, mains hum) below half the\n"
    "                     rate, its level 0 to 100 relative to the blade tone; repeatable\n"
    "  --second-source HZ:LEVEL\n"
    "                     a second harmonic series on the aircraft (an engine), its\n"
    "                     fundamental below half the rate, its level 0 to 100 relative\n"
    "                     to the blade tone\n"
    "  --second-pass S    the aircraft passes again, closest at S seconds within the\n"
    "                     length; the two passes' sounds add\n"
    "\n"
    "Real sound (any recording the project reads; the mean of its channels):\n"
    "  --source FILE      the aircraft emits this sound in place of the propeller's\n"
    "                     tones and engine noise, looped if short; the Doppler shift\n"
    "                     and pitch changes warp its time\n"
    "  --source-start S   where in FILE the sound starts, 0 and up (default 0)\n"
    "  --source-level X   its root mean square at the closest distance, above 0, up\n"
    "                     to 1 (default: that of the blade tone's fundamental)\n"
    "  --background FILE  a recorded background mixed in, looped if short\n"
    "  --snr DB           the passing sound's power over the whole recording against\n"
    "                     the background's, -60 to 60 dB (default 10)\n"
    "\n"
    "Cases the measurement's model leaves out (each is off by default):\n"
    "  --speedup R        the engine's pitch grows as e^(R s), s seconds from the\n"
    "                     closest approach, -0.5 to 0.5 per second\n"
    "  --blip T:DEPTH:WIDTH\n"
    "                     a throttle blip: the pitch rises by DEPTH (a fraction,\n"
    "                     above -1, up to 2) for WIDTH seconds (above 0, up to 60)\n"
    "                     around source time T, as a raised cosine\n"
    "  --wander PERCENT:SECONDS\n"
    "                     the pitch wanders at random by PERCENT rms (0 to 20), with a\n"
    "                     correlation time of about SECONDS (above 0, up to 60);\n"
    "                     seeded by --seed\n"
    "  --accel X          the speed changes linearly, from (1 - X) times --speed half\n"
    "                     a length before the closest approach to (1 + X) times it\n"
    "                     half a length after, -0.9 to 0.9\n"
    "  --curve M          the path is an arc of radius M, bending away from the\n"
    "                     microphone; below 0 round it, beyond --distance; its\n"
    "                     closest distance stays --distance\n"
    "  --wind MS          wind along the flight's direction in m/s (below 0: against\n"
    "                     it), -50 to 50; the sound travels in the moving air\n"
    "  --rotors N:SPREAD  N rotors (1 to 8), their fundamentals spread evenly over\n"
    "                     SPREAD (0 to 0.5) of the blade tone about it, so they beat\n"
    "\n"
    "  -o, --output FILE  the WAV file to write; - writes it to standard output. It\n"
    "                     replaces FILE only once it is complete, and is never a\n"
    "                     write-protected file, a pipe or a device (-o - and the\n"
    "                     shell's > reach those)\n"
    "  -h, --help         show this help\n"
    "  --version          show the version and license\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be written, 2 wrong options.\n";

namespace {

using cli::Interval;
using cli::NumberText;
using cli::UsageError;

// Bounds --length and also the times of --pass, --second-pass and --blip. With two channels of two
// bytes at 384000 Hz, 600 s and the 44 bytes of header come to 921,600,044 bytes.
constexpr double kMaxSeconds = 600;
// The longest recording at the highest rate stays well inside the 32-bit sizes
// of a RIFF file.
static_assert(kMaxSeconds * 384000 * 2 * 2 + 44 < 4294967295.0);

// "HZ:LEVEL", such as "50:0.3".
Tone ToneIn(const std::string& option, const std::string& text) {
  // The first colon divides the text, so "50:0.3" gives 50 Hz at level 0.3. The `false` in the
  // interval excludes its lower end: the frequency must be above 0, while a level of 0 is allowed.
  // The 100000 Hz are only a coarse limit, since the sample rate may not have been read yet; half
  // the rate is checked in CheckTogether.
  const size_t colon = text.find(':');
  if (colon == std::string::npos)
    throw UsageError(option + ": '" + text + "' is not HZ:LEVEL, such as 50:0.3");
  return {cli::NumberIn(option, text.substr(0, colon), {0, 100000, false}),
          cli::NumberIn(option, text.substr(colon + 1), {0, 100})};
}

// "T:DEPTH:WIDTH", such as "4:0.05:0.5".
Blip BlipIn(const std::string& option, const std::string& text) {
  // Without any colon, first + 1 wraps round to 0 and the second search finds nothing either, so
  // the test below catches both cases. In "4:0.05:0.5" the colons are at 1 and 6, and the middle
  // part is the 6 - 1 - 1 = 4 characters from 2 on, "0.05".
  const size_t first = text.find(':'), second = text.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos)
    throw UsageError(option + ": '" + text + "' is not T:DEPTH:WIDTH, such as 4:0.05:0.5");
  // DEPTH stays above -1 because the pitch is scaled by 1 + DEPTH at the blip's peak, which must
  // not reach zero. WIDTH excludes 0.
  return {cli::NumberIn(option, text.substr(0, first), {0, kMaxSeconds}),
          cli::NumberIn(option, text.substr(first + 1, second - first - 1), {-1, 2, false}),
          cli::NumberIn(option, text.substr(second + 1), {0, 60, false})};
}

// "A:B" as two numbers in their ranges.
std::pair<double, double> PairIn(const std::string& option, const std::string& text,
                                 const char* form, const Interval& a, const Interval& b) {
  // `form` completes the sentence "is not ...", so the caller passes the pattern together with an
  // example. `a` applies to the number before the colon and `b` to the one after it.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw UsageError(option + ": '" + text + "' is not " + form);
  return {cli::NumberIn(option, text.substr(0, colon), a),
          cli::NumberIn(option, text.substr(colon + 1), b)};
}

// Half the rate itself is refused too: at 22050 Hz a tone of 11025 Hz fails. Dividing by 2.0 keeps
// the half of an odd rate, 5512.5 Hz for 11025.
void CheckBelowHalfTheRate(const std::string& option, double hz, int rate) {
  if (hz >= rate / 2.0)
    throw UsageError(option + ": " + NumberText(hz) + " Hz is not below half the rate (" +
                     NumberText(rate / 2.0) + " Hz)");
}

// The very end of the recording is still accepted. The check also runs for options that were not
// given, so their defaults must not compare greater than the length.
void CheckWithinLength(const std::string& option, double time_s, double seconds) {
  if (time_s > seconds)
    throw UsageError(option + ": " + NumberText(time_s) +
                     " s is after the end of the recording (--length " + NumberText(seconds) + ")");
}

// The checks that need more than one option.
void CheckTogether(const FlybyOptions& o) {
  // The limit moves with --temp, which is why --speed is registered with a lower bound only. The
  // factor 3.6 turns m/s into the km/h of the option.
  const double sound_kmh = SoundSpeed(o.temperature_c) * 3.6;
  if (o.speed_kmh >= sound_kmh)
    throw UsageError("--speed: " + NumberText(o.speed_kmh) +
                     " km/h is not below the speed of sound at " + NumberText(o.temperature_c) +
                     " C (" + NumberText(sound_kmh) + " km/h)");
  // A length above 0 can still hold no sample: 0.0005 s at 1000 Hz is half of one.
  if (o.seconds * o.rate < 1)
    throw UsageError("--length: " + NumberText(o.seconds) + " s is shorter than one sample");
  CheckWithinLength("--pass", o.pass_time_s, o.seconds);
  CheckWithinLength("--second-pass", o.second_pass_time_s, o.seconds);
  for (const Tone& tone : o.background_tones) CheckBelowHalfTheRate("--tone", tone.hz, o.rate);
  // A given --second-source is always above 0 Hz, so 0 can stand for none.
  if (o.second_source_hz > 0) CheckBelowHalfTheRate("--second-source", o.second_source_hz, o.rate);
  // The closest distance is measured along the slope, so its vertical part cannot exceed it;
  // otherwise the horizontal part would be the root of a negative number. With heights of 10 m and
  // 1.5 m the difference is 8.5 m: a distance of 20 m passes, 5 m does not. The heights matter
  // only with a reflection, so without one they are not compared.
  if (o.reflection != 0 && std::abs(o.source_height_m - o.mic_height_m) > o.distance_m)
    throw UsageError("--source-height: " + NumberText(o.source_height_m) + " m and --mic-height " +
                     NumberText(o.mic_height_m) + " m differ by more than --distance " +
                     NumberText(o.distance_m) + " m");
  // The engine's speed follows 1 + drift * s, with s in seconds from the closest approach. At -0.5
  // per second that reaches zero after 2 s, so whether a drift is allowed depends on the length
  // and the time of the pass.
  if (!EngineKeepsTurning(o))
    throw UsageError("--drift: " + NumberText(o.drift_per_s) +
                     " per second stops the engine within the recording");
  // The top speed is reached at one end of the acceleration, at the start if --accel is negative,
  // hence the absolute value: 150 km/h with 0.9 gives 41.67 * 1.9 = 79.2 m/s. The wind is taken
  // off the sound's speed whichever way it blows, which covers the worse direction.
  const double fastest = o.speed_kmh / 3.6 * (1 + std::fabs(o.accel));
  if (fastest >= SoundSpeed(o.temperature_c) - std::fabs(o.wind_ms))
    throw UsageError("--accel, --wind: the aircraft would fly at " + NumberText(fastest) +
                     " m/s, not below the sound's speed against the wind");
  // Only a negative radius bends round the microphone; 0 and positive values skip this check. Half
  // a metre is kept to spare: at a distance of 20 m a radius of -20.5 is refused and -21 passes.
  if (o.curve_radius_m < 0 && -o.curve_radius_m <= o.distance_m + 0.5)
    throw UsageError(
        "--curve: a path bending round the microphone needs a radius beyond "
        "--distance");
}

}  // namespace

// Registering an option changes nothing yet; the values arrive when Parse runs. The handlers hold
// references to this function's locals, and `o` refers into `request`, so parsing must finish
// before the function returns.
FlybyRequest ParseFlybyArgs(const std::vector<std::string>& args) {
  FlybyRequest request;
  FlybyOptions& o = request.options;
  cli::Options options;
  options.Number("--speed", o.speed_kmh, Interval::Above(0));
  options.Number("--distance", o.distance_m, {0, 10000, false});
  options.Number("--temp", o.temperature_c, {-50, 60});
  options.Number("--rpm", o.rpm, {0, 100000, false});
  options.WholeNumber("--blades", o.blades, 1, 12);
  options.WholeNumber("--harmonics", o.harmonics, 1, 100);
  options.Number("--length", o.seconds, {0, kMaxSeconds, false});
  options.Number("--pass", o.pass_time_s, {0, kMaxSeconds});
  options.WholeNumber("--rate", o.rate, 1000, 384000);
  // OneOf gives the position of the text in the list, so 0 means "8" and 1 means "16". A new entry
  // has to keep the order and this mapping in step.
  options.Value("--bits", [&o](const std::string& option, const std::string& text) {
    o.bits = cli::OneOf(option, text, {"8", "16"}) == 0 ? 8 : 16;
  });
  // Here the position plus one is the channel count itself.
  options.Value("--channels", [&o](const std::string& option, const std::string& text) {
    o.channels = 1 + cli::OneOf(option, text, {"1", "2"});
  });
  options.Number("--engine-noise", o.engine_noise, {0, 10});
  options.Number("--noise", o.background, {0, 1});
  // The largest seed does not fit a signed 32-bit int, so the bounds are spelled as uint32_t.
  options.WholeNumber("--seed", o.seed, uint32_t{0}, uint32_t{4294967295});
  options.Number("--drift", o.drift_per_s, {-0.5, 0.5});
  options.Number("--reflection", o.reflection, {-1, 1});
  options.Number("--mic-height", o.mic_height_m, {0, 1000});
  options.Number("--source-height", o.source_height_m, {0, 1000});
  options.Number("--absorption", o.absorption_db_per_km_khz, {0, 1000});
  // Every --tone adds to the list, and CheckTogether goes through all of them.
  options.Repeated("--tone", [&o](const std::string& option, const std::string& text) {
    o.background_tones.push_back(ToneIn(option, text));
  });
  options.Value("--second-source", [&o](const std::string& option, const std::string& text) {
    const Tone tone = ToneIn(option, text);
    o.second_source_hz = tone.hz;
    o.second_source_level = tone.level;
  });
  options.Number("--second-pass", o.second_pass_time_s, {0, kMaxSeconds});
  options.Text("--source", request.source_path);
  // These remember that an option was given, which its value cannot tell: a --snr 10 that merely
  // repeats the default still needs a background.
  bool source_start = false, source_level = false, snr = false;
  options.Value("--source-start", [&](const std::string& option, const std::string& text) {
    o.source_start_s = cli::NumberIn(option, text, {0, 1e6});
    source_start = true;
  });
  options.Value("--source-level", [&](const std::string& option, const std::string& text) {
    o.source_level = cli::NumberIn(option, text, {0, 1, false});
    source_level = true;
  });
  options.Text("--background", request.background_path);
  options.Value("--snr", [&](const std::string& option, const std::string& text) {
    o.snr_db = cli::NumberIn(option, text, {-60, 60});
    snr = true;
  });
  options.Number("--speedup", o.speedup_per_s, {-0.5, 0.5});
  options.Value("--blip", [&o](const std::string& option, const std::string& text) {
    o.blip = BlipIn(option, text);
  });
  options.Value("--wander", [&o](const std::string& option, const std::string& text) {
    // "1:0.5" becomes a fraction of 0.01 and a correlation time of 0.5 s. A PERCENT of 0 is
    // allowed, a time of 0 is not.
    const auto [percent, seconds] =
        PairIn(option, text, "PERCENT:SECONDS, such as 1:0.5", {0, 20}, {0, 60, false});
    o.wander_fraction = percent / 100;
    o.wander_seconds = seconds;
  });
  options.Number("--accel", o.accel, {-0.9, 0.9});
  options.Number("--curve", o.curve_radius_m, {-1e6, 1e6});
  options.Number("--wind", o.wind_ms, {-50, 50});
  options.Value("--rotors", [&o](const std::string& option, const std::string& text) {
    // Both numbers are read as doubles, so 2.5 rotors would pass the range of 1 to 8; the test
    // below refuses it before the cast could cut it down to 2.
    const auto [count, spread] = PairIn(option, text, "N:SPREAD, such as 4:0.03", {1, 8}, {0, 0.5});
    if (count != std::floor(count))
      throw UsageError(option + ": " + NumberText(count) + " rotors is not a whole number");
    o.rotors = static_cast<int>(count);
    o.rotor_spread = spread;
  });
  options.Text("-o,--output", request.output);
  bool version = false;
  options.Flag("--version", version);
  // A false result means help was asked for. Help and version each return a new request, so no
  // half-filled options leave the function, and both come before the demand for an output file, so
  // that --help or --version works alone.
  if (!options.Parse(args)) return {.help = true};
  if (version) return {.version = true};
  if (request.output.empty())
    throw UsageError("no output file: give -o FILE.wav, or -o - for standard output");
  if ((source_start || source_level) && request.source_path.empty())
    throw UsageError("--source-start and --source-level need --source FILE");
  if (snr && request.background_path.empty()) throw UsageError("--snr needs --background FILE");
  // Comes last because it relies on every value being in its own range already, such as a rate of
  // at least 1000.
  CheckTogether(o);
  return request;
}

}  // namespace sonavel::flyby
