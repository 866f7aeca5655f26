#include "app/qt/sound_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "controls/errors.h"
#include "support/alsa_file_device.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"
#include "wav/wav_reader.h"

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

// The bytes of native floats, as the device takes FLOAT samples.
std::vector<uint8_t> NativeFloats(const std::vector<float>& values) {
  std::vector<uint8_t> out(values.size() * sizeof(float));
  std::memcpy(out.data(), values.data(), out.size());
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
  // The recording a load of these WAV bytes keeps.
  const RecordingSamples& Kept(const std::vector<uint8_t>& wav) {
    SpanByteSource source(wav);
    LoadObserver quiet;
    ReadWavefile(*state_, kEnglishEdition, source, quiet);
    return state_->Recording;
  }

  // Plays the recording into the raw file device and returns what the device received.
  std::vector<uint8_t> PlayToBytes(const RecordingSamples& recording) {
    const fs::path out = temp_.Path() / "out.raw";
    fs::remove(out);
    PlayRecording(recording, kEnglishEdition.Playback, RawFileDevice(out));
    return ReadAll(out);
  }

  test::TempDir temp_{"sonavel-sound"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
};

TEST_F(SoundPlayerTest, DeviceReceivesTheKeptSamplesInTheirOwnPrecision) {
  // Stereo 16-bit at 44.1 kHz, over more than one block of the kept samples and
  // of the device buffer: left a cosine of amplitude 20000 with 50 cycles,
  // right one of 9000 with 7. Kept as they are.
  std::vector<int16_t> stereo;
  std::vector<int32_t> left = Cosine(70000, 20000, 50, 16), right = Cosine(70000, 9000, 7, 16);
  for (size_t i = 0; i < left.size(); ++i) {
    stereo.push_back(static_cast<int16_t>(left[i]));
    stereo.push_back(static_cast<int16_t>(right[i]));
  }
  // Mono 8-bit at 8 kHz: every unsigned byte value once, the silent 128
  // included; kept as 16-bit samples, the byte at the top.
  std::vector<uint8_t> every_byte(256);
  std::vector<int16_t> every_byte_wide;
  for (int i = 0; i < 256; ++i) {
    every_byte[i] = static_cast<uint8_t>(i);
    every_byte_wide.push_back(static_cast<int16_t>((i - 128) * 256));
  }
  // Mono 24-bit at 48 kHz: a cosine of amplitude 8000000 with 3 cycles; kept
  // as floats of full scale 1, which hold 24 bits exactly.
  std::vector<int32_t> wide = Cosine(500, 8000000, 3, 24);
  std::vector<float> wide_as_float;
  for (int32_t v : wide) wide_as_float.push_back(static_cast<float>(v) / 8388608.0f);
  // Stereo 32-bit float at 22.05 kHz: values beyond full scale pass unchanged.
  const std::vector<float> floats = {0.0f, -1.0f, 0.25f, 1.5f, -0.125f, 1e-7f};

  struct Case {
    const char* name;
    std::vector<uint8_t> wav;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"stereo16", WavBuilder().Pcm(2, 44100, 16).Data(Int16Samples(stereo)).Bytes(),
       Int16Samples(stereo)},
      {"mono8", WavBuilder().Pcm(1, 8000, 8).Data(every_byte).Bytes(),
       Int16Samples(every_byte_wide)},
      {"mono24", WavBuilder().Pcm(1, 48000, 24).Data(Little(wide, 3)).Bytes(),
       NativeFloats(wide_as_float)},
      {"float", WavBuilder().Fmt(3, 2, 22050, 32, 8).Data(test::Float32Samples(floats)).Bytes(),
       NativeFloats(floats)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> played = PlayToBytes(Kept(c.wav));
    ASSERT_EQ(played.size(), c.expected.size());
    EXPECT_TRUE(played == c.expected);
  }
}

TEST_F(SoundPlayerTest, ADeviceThatDoesNotOpenThrowsWithTheReasonInTheEditionsWords) {
  const RecordingSamples& good =
      Kept(WavBuilder().Pcm(1, 8000, 16).Data(Int16Samples({1, 2, 3})).Bytes());
  struct Case {
    const Edition* edition;
    std::string start;  // the message up to the system's reason
  };
  const Case cases[] = {
      {&kEnglishEdition,
       "Cannot open the sound device \"sonavel_no_such_device\": No such file or directory"},
      {&kGermanEdition, "Das Tongerät \"sonavel_no_such_device\" lässt sich nicht öffnen: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition->Name);
    try {
      PlayRecording(good, c.edition->Playback, "sonavel_no_such_device");
      ADD_FAILURE() << "no SonavelError";
    } catch (const SonavelError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.substr(0, c.start.size()), c.start) << message;
      EXPECT_NE(message.back(), '.') << "the error box adds the full stop";
    }
  }
}

TEST_F(SoundPlayerTest, ARecordingWithoutFramesPlaysNothingAndOpensNoDevice) {
  const RecordingSamples& empty = Kept(WavBuilder().Pcm(2, 44100, 16).Data({}).Bytes());
  ASSERT_EQ(empty.Frames(), 0);
  EXPECT_NO_THROW(PlayRecording(empty, kEnglishEdition.Playback, "sonavel_no_such_device"));
}

}  // namespace
}  // namespace sonavel
