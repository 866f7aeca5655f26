#include "app/qt/sound_player.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "controls/errors.h"
#include "support/alsa_file_device.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

namespace fs = std::filesystem;
using test::Int16Samples;
using test::RawFileDevice;
using test::WavBuilder;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Little(const std::vector<int32_t>& values, int width) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint32_t>(v) >> (8 * i) & 0xFF);
  return out;
}

// A cosine of the given amplitude with `cycles` periods over `count` samples,
// ending in both extremes of the sample range so that clipping would show.
std::vector<int32_t> Cosine(size_t count, double amplitude, double cycles, int bits) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back(static_cast<int32_t>(std::lround(
        amplitude * std::cos(2 * std::numbers::pi * cycles * static_cast<double>(i) / count))));
  out.push_back(-(1 << (bits - 1)));
  out.push_back((1 << (bits - 1)) - 1);
  return out;
}

class SoundPlayerTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return temp_.Write(name, bytes);
  }

  // Plays the file into the raw file device and returns what the device received.
  std::vector<uint8_t> PlayToBytes(const fs::path& wav) {
    fs::path out = dir_ / "out.raw";
    PlaySoundFile(wav.string(), RawFileDevice(out));
    return ReadAll(out);
  }

  // The message of the SonavelError that playing throws, or a failure.
  std::string ErrorOf(const fs::path& path, const std::string& device) {
    try {
      PlaySoundFile(path.string(), device);
    } catch (const SonavelError& e) {
      return e.what();
    }
    ADD_FAILURE() << "no SonavelError for " << path << " on " << device;
    return {};
  }

  test::TempDir temp_{"sonavel-sound"};
  const fs::path& dir_ = temp_.Path();
};

TEST_F(SoundPlayerTest, DeviceReceivesTheSamplesInTheFilesOwnLayout) {
  // Stereo 16-bit at 44.1 kHz, longer than one decode block and than the device
  // buffer: left a cosine of amplitude 20000 with 50 cycles, right one of 9000 with 7.
  std::vector<int16_t> stereo;
  std::vector<int32_t> left = Cosine(30000, 20000, 50, 16), right = Cosine(30000, 9000, 7, 16);
  for (size_t i = 0; i < left.size(); ++i) {
    stereo.push_back(static_cast<int16_t>(left[i]));
    stereo.push_back(static_cast<int16_t>(right[i]));
  }
  // Mono 8-bit at 8 kHz: every unsigned byte value once, the silent 128 included.
  std::vector<uint8_t> every_byte(256);
  for (int i = 0; i < 256; ++i) every_byte[i] = static_cast<uint8_t>(i);
  // Mono 24-bit at 48 kHz: a cosine of amplitude 8000000 with 3 cycles; the
  // device takes it as 32-bit samples, the 24 bits at the top.
  std::vector<int32_t> wide = Cosine(500, 8000000, 3, 24);
  std::vector<int32_t> wide_as_32;
  for (int32_t v : wide) wide_as_32.push_back(static_cast<int32_t>(static_cast<uint32_t>(v) << 8));
  // Stereo 32-bit float at 22.05 kHz: values beyond full scale pass unchanged.
  std::vector<uint8_t> floats = test::Float32Samples({0.0f, -1.0f, 0.25f, 1.5f, -0.125f, 1e-7f});

  struct Case {
    const char* name;
    std::vector<uint8_t> wav;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"stereo16", WavBuilder().Pcm(2, 44100, 16).Data(Int16Samples(stereo)).Bytes(),
       Int16Samples(stereo)},
      {"mono8", WavBuilder().Pcm(1, 8000, 8).Data(every_byte).Bytes(), every_byte},
      {"mono24", WavBuilder().Pcm(1, 48000, 24).Data(Little(wide, 3)).Bytes(),
       Little(wide_as_32, 4)},
      {"float", WavBuilder().Fmt(3, 2, 22050, 32, 8).Data(floats).Bytes(), floats},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> played = PlayToBytes(Write(std::string(c.name) + ".wav", c.wav));
    ASSERT_EQ(played.size(), c.expected.size());
    EXPECT_TRUE(played == c.expected);
  }
}

TEST_F(SoundPlayerTest, FailuresThrowWithTheReason) {
  fs::path good =
      Write("good.wav", WavBuilder().Pcm(1, 8000, 16).Data(Int16Samples({1, 2, 3})).Bytes());
  std::mt19937 random(7);
  std::vector<uint8_t> noise(4000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  fs::path not_sound = Write("noise.wav", noise);
  fs::path missing = dir_ / "missing.wav";
  const std::string null_device = RawFileDevice(dir_ / "out.raw");

  struct Case {
    fs::path path;
    std::string device;
    std::string expected;  // the message's start
  };
  const Case cases[] = {
      {missing, null_device, "Cannot play " + missing.string() + ": System error"},
      {not_sound, null_device, "Cannot play " + not_sound.string() + ": Format not recognised"},
      {good, "sonavel_no_such_device",
       "Cannot open the sound device \"sonavel_no_such_device\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + " on " + c.device);
    std::string message = ErrorOf(c.path, c.device);
    if (message.empty()) continue;
    EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << message;
    EXPECT_NE(message.back(), '.') << "the error box adds the full stop";
  }
}

}  // namespace
}  // namespace sonavel
