// A WAV file read where it lies gives the samples the full load keeps, and
// the measurement of it is the measurement of the loaded recording.
#include "measure/wav_file_samples.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "measure/flyby_measurement.h"
#include "state/analysis_state.h"
#include "support/temp_dir.h"
#include "tools/flyby_simulator.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

// Loads the file through OpenWavefile, the full load that both comparisons below take as their
// reference. The recording lives in the returned state, so a caller keeps the pointer for as long
// as it reads the samples.
std::unique_ptr<AnalysisState> Loaded(const std::string& path) {
  auto state = NewAnalysisState();
  state->FileName = path;
  LoadObserver quiet;
  OpenWavefile(*state, kEnglishEdition, quiet);
  return state;
}

TEST(WavFileSamplesTest, SpansAreTheChannelsOfTheLoadedRecording) {
  // Every layout the WAV reader keeps at 16 bits or as floats, one and two
  // (or more) channels.
  for (const char* name : {"pcm_u8_mono.wav", "pcm_u8_stereo.wav", "pcm_s16_mono.wav",
                           "pcm_s16_stereo.wav", "pcm_s16_3ch.wav", "pcm_s24_stereo.wav",
                           "pcm_s32_stereo.wav", "float32_mono.wav", "float64_stereo.wav"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(SONAVEL_CORPUS_DIR) + "/" + name;
    const auto state = Loaded(path);
    const HeldRecording loaded(state->Recording);
    const auto samples = WavFileSamples::Open(path, kEnglishEdition);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->SampleRate(), loaded.SampleRate());
    // These two stop the test on a mismatch, because the spans and the channel loop below take
    // their bounds from the loaded recording and use them on both readers.
    ASSERT_EQ(samples->Frames(), loaded.Frames());
    ASSERT_EQ(samples->Channels(), loaded.Channels());
    // The whole, and spans reaching past either end (zeros there).
    const int64_t frames = loaded.Frames();
    // The second span starts 100 frames early, so it expects 100 zeros and then frames 0 to 199.
    // The last one holds the final 50 frames and then 150 zeros. The third starts inside the data,
    // where an error in the byte offset of a frame would show.
    for (auto [first, count] : {std::pair<int64_t, int64_t>{0, frames},
                                {-100, 300},
                                {frames / 3, 5000},
                                {frames - 50, 200}}) {
      for (int channel = 0; channel < loaded.Channels(); ++channel) {
        // Filled with 99 beforehand, a value outside full scale, so that a sample ReadChannel
        // leaves unwritten differs from the expected one. The zeros past either end must really be
        // written.
        std::vector<float> expected(count), got(count, 99.0f);
        loaded.ReadChannel(channel, first, count, expected.data());
        samples->ReadChannel(channel, first, count, got.data());
        EXPECT_EQ(got, expected) << channel << ": " << first << " " << count;
      }
    }
  }
}

TEST(WavFileSamplesTest, FilesTheFullLoadMustJudgeAreNotOpened) {
  test::TempDir dir("wav-file-samples");
  const std::string cut = std::string(SONAVEL_CORPUS_DIR) + "/pcm_s16_mono.wav";
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(cut, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes.resize(bytes.size() - 20);  // its data chunk promises more than it holds
  // Four reasons to get null: a data chunk cut short, bytes that are no WAV file, a mu-law
  // encoding, and a path where nothing exists.
  for (const std::string& path :
       {dir.Write("cut.wav", bytes), dir.Write("text.wav", {'h', 'e', 'l', 'l', 'o'}),
        std::string(SONAVEL_CORPUS_DIR) + "/mulaw_mono.wav", dir.PathOf("missing.wav")})
    EXPECT_EQ(WavFileSamples::Open(path, kEnglishEdition), nullptr) << path;
}

TEST(WavFileSamplesTest, AMeasurementFromTheFileIsTheMeasurementOfTheLoadedRecording) {
  flyby::FlybyOptions o;
  o.seconds = 8;
  o.rate = 22050;
  o.pass_time_s = 4;
  const auto channels = flyby::Simulate(o);
  test::TempDir dir("wav-file-measure");
  // Both sides read this one 16-bit file, so the rounding of the simulated sound is common to them
  // and cannot cause a difference.
  const std::string path = dir.Write("pass.wav", flyby::WavBytes(channels, o.rate, 16));
  const auto state = Loaded(path);
  const auto samples = WavFileSamples::Open(path, kEnglishEdition);
  ASSERT_NE(samples, nullptr);
  MeasureSettings settings;
  settings.explain = true;
  const Measurement loaded = MeasureFlyBys(state->Recording, settings);
  const Measurement read = MeasureFlyBys(*samples, settings);
  ASSERT_EQ(loaded.passes.size(), 1u);
  ASSERT_EQ(read.passes.size(), 1u);
  // Compared without a tolerance: equal samples put through the same computation give the same
  // doubles, so even a last-bit difference means that the samples or their handling differ.
  EXPECT_EQ(read.passes[0].speed_ms.value, loaded.passes[0].speed_ms.value);
  EXPECT_EQ(read.passes[0].speed_ms.low, loaded.passes[0].speed_ms.low);
  EXPECT_EQ(read.passes[0].speed_ms.high, loaded.passes[0].speed_ms.high);
  EXPECT_EQ(read.stages, loaded.stages);
}

}  // namespace
}  // namespace sonavel
