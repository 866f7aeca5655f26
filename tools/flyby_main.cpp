// sonavel-flyby: writes the WAV recording of a simulated model aircraft passing
// a microphone, for trying and testing Sonavel.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/flyby_simulator.h"

namespace {

const char* kUsage =
    "Usage: sonavel-flyby [OPTION]... -o FILE.wav\n"
    "Write the recording of a model aircraft flying past a microphone.\n"
    "\n"
    "  --speed KMH        speed of the aircraft in km/h (default 150)\n"
    "  --distance M       closest distance to the microphone in metres (default 20)\n"
    "  --temp C           air temperature in degrees Celsius (default 15)\n"
    "  --rpm N            propeller revolutions per minute (default 9000)\n"
    "  --blades N         propeller blades (default 2)\n"
    "  --harmonics N      harmonics of the blade-pass tone (default 12)\n"
    "  --length S         length of the recording in seconds (default 8)\n"
    "  --pass S           time of the closest approach in seconds (default: the middle)\n"
    "  --rate HZ          sample rate (default 22050)\n"
    "  --bits 8|16        bits per sample (default 16)\n"
    "  --channels 1|2     mono, or two microphones 0.5 m apart (default 1)\n"
    "  --engine-noise X   engine noise relative to the blade tone (default 0.15)\n"
    "  --noise X          background noise relative to full scale (default 0.01)\n"
    "  --seed N           seed of the noise; a seed always gives the same file (default 1)\n"
    "  -o, --output FILE  the WAV file to write\n"
    "  -h, --help         show this help\n";

double Number(const char* option, const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0')
    throw std::invalid_argument(std::string(option) + ": not a number: " + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  sonavel::flyby::FlybyOptions o;
  std::string output;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string option = argv[i];
      if (option == "-h" || option == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (i + 1 >= argc) throw std::invalid_argument(option + ": missing value");
      const char* value = argv[++i];
      if (option == "--speed")
        o.speed_kmh = Number(argv[i - 1], value);
      else if (option == "--distance")
        o.distance_m = Number(argv[i - 1], value);
      else if (option == "--temp")
        o.temperature_c = Number(argv[i - 1], value);
      else if (option == "--rpm")
        o.rpm = Number(argv[i - 1], value);
      else if (option == "--blades")
        o.blades = static_cast<int>(Number(argv[i - 1], value));
      else if (option == "--harmonics")
        o.harmonics = static_cast<int>(Number(argv[i - 1], value));
      else if (option == "--length")
        o.seconds = Number(argv[i - 1], value);
      else if (option == "--pass")
        o.pass_time_s = Number(argv[i - 1], value);
      else if (option == "--rate")
        o.rate = static_cast<int>(Number(argv[i - 1], value));
      else if (option == "--bits")
        o.bits = static_cast<int>(Number(argv[i - 1], value));
      else if (option == "--channels")
        o.channels = static_cast<int>(Number(argv[i - 1], value));
      else if (option == "--engine-noise")
        o.engine_noise = Number(argv[i - 1], value);
      else if (option == "--noise")
        o.background = Number(argv[i - 1], value);
      else if (option == "--seed")
        o.seed = static_cast<uint32_t>(Number(argv[i - 1], value));
      else if (option == "-o" || option == "--output")
        output = value;
      else
        throw std::invalid_argument("unknown option " + option);
    }
    if (output.empty()) throw std::invalid_argument("no output file (-o FILE.wav)");
    const std::vector<uint8_t> wav = sonavel::flyby::FlybyWav(o);
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    if (!file) throw std::runtime_error("cannot write " + output);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "sonavel-flyby: %s\nTry 'sonavel-flyby --help'.\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sonavel-flyby: %s\n", e.what());
    return 1;
  }
  return 0;
}
