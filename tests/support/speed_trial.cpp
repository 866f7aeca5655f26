#include "support/speed_trial.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/program_run.h"

namespace sonavel::test {
namespace {

namespace fs = std::filesystem;

// How each minute's pass is flown. The real sources are clips that the
// measurement measures over rain at 90 to 200 km/h and 15 to 30 m: a vacuum
// cleaner's motor whose tones wander, and a washing machine's low hum.
struct PassPlan {
  const char* source;      // a clip of esc50-fold1; null: the simulator's propeller
  const char* background;  // rain or wind, looped through the minute
  double speed_kmh, distance_m, pass_s;
  int seed;
};
constexpr PassPlan kPlan[] = {
    {"1-19840-A-36.flac", "1-17367-A-10.flac", 110, 15, 30, 11},
    {nullptr, "1-51035-A-16.flac", 160, 25, 31, 12},
    {"1-32373-A-35.flac", "1-29561-A-10.flac", 100, 20, 30, 13},
};
constexpr int kMinute = 60;
static_assert(std::size(kPlan) * kMinute == SpeedTrial::kSeconds);

std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | uint8_t(b[at + i]);
  return value;
}

// The samples of the 16-bit mono WAV file that sonavel-flyby writes.
std::vector<int16_t> WavSamples(const fs::path& path) {
  const std::string b = ReadBytes(path);
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0 ||
      Le(b, 22, 2) != 1 || Le(b, 24, 4) != SpeedTrial::kRate || Le(b, 34, 2) != 16)
    throw std::runtime_error(path.string() + " is not the 16-bit mono WAV file asked for");
  std::vector<int16_t> samples(std::min<size_t>(Le(b, 40, 4), b.size() - 44) / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(Le(b, 44 + 2 * i, 2));
  return samples;
}

// Runs the program; when it fails, throws with what it said on standard error.
void Run(const std::vector<std::string>& argv, const fs::path& scratch) {
  const std::string err = (scratch / "flyby-stderr.txt").string();
  const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = StartProgram(argv, (scratch / "flyby-stdout.txt").string(), fd);
  close(fd);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(argv.front() + " failed: " + ReadBytes(err));
}

}  // namespace

SpeedTrial WriteSpeedTrial(const std::string& flyby, const std::string& corpus,
                           const std::string& scratch, const std::string& raw) {
  const fs::path clips = fs::path(corpus) / "esc50-fold1";
  SpeedTrial trial;
  for (size_t i = 0; i < std::size(kPlan); ++i) {
    const PassPlan& p = kPlan[i];
    const fs::path wav = fs::path(scratch) / ("pass-" + std::to_string(i + 1) + ".wav");
    std::vector<std::string> argv = {
        flyby, "--rate", std::to_string(SpeedTrial::kRate), "--length", std::to_string(kMinute),
        "--pass", Number(p.pass_s), "--speed", Number(p.speed_kmh), "--distance",
        Number(p.distance_m), "--seed", std::to_string(p.seed),
        // The recorded background is the noise.
        "--noise", "0", "--background", (clips / p.background).string(), "--snr", "10", "-o",
        wav.string()};
    if (p.source) argv.insert(argv.end(), {"--source", (clips / p.source).string()});
    Run(argv, scratch);
    const std::vector<int16_t> minute = WavSamples(wav);
    if (minute.size() != size_t{kMinute} * SpeedTrial::kRate)
      throw std::runtime_error(wav.string() + " is not a minute long");
    trial.samples.insert(trial.samples.end(), minute.begin(), minute.end());
    trial.passes.push_back({p.speed_kmh, double(kMinute) * static_cast<double>(i) + p.pass_s,
                            p.source ? p.source : ""});
  }
  std::string bytes(trial.samples.size() * 2 + 2 * SpeedTrial::kRate, '\0');
  for (size_t i = 0; i < trial.samples.size(); ++i) {
    const auto s = static_cast<uint16_t>(trial.samples[i]);
    bytes[2 * i] = static_cast<char>(s & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(s >> 8);
  }
  std::ofstream(raw, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return trial;
}

}  // namespace sonavel::test
