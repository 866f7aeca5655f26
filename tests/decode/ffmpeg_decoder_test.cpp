// Every recording a phone, a camera or a field recorder makes, made in the test
// with the ffmpeg program from one simulated fly-by, loads through the decoder:
// with its rate, frame count and duration; lossless codings with exactly the
// PCM file's 8-bit store, lossy ones with the same tone lines.
#include "decode/ffmpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "controls/errors.h"
#include "support/ffmpeg_file.h"
#include "support/temp_dir.h"
#include "tools/flyby_simulator.h"
#include "wav/open_recording.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 3 * kRate;

struct Loaded {
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  LoadResult result;
  std::string error;
};

Loaded Open(const std::string& path, const Edition& edition = kEnglishEdition) {
  Loaded loaded;
  loaded.state->FileName = path;
  FfmpegDecoder decoder;
  LoadObserver quiet;
  try {
    loaded.result = OpenRecording(*loaded.state, edition, quiet, &decoder);
  } catch (const SonavelError& e) {
    loaded.error = e.what();
  }
  return loaded;
}

// The level of every bin of each left-channel frame after the adaptive line
// detector: a bin is a line where its level is above 0.
std::vector<std::vector<double>> CleanedSpectra(AnalysisState& s) {
  s.FftExponent = 10;
  s.FileValid = s.DetectorOn = true;
  FFTinit(s);
  AnalysisSettings settings;
  settings.graphic_mode = 2;
  settings.hop_units = Optimum(s, 2);
  struct Spectra : FrameObserver {
    void FrameAnalysed(const FrameReport& frame) override {
      std::vector<double> levels;
      for (const ComplexEntry& bin : frame.spectrum) levels.push_back(bin.re);
      frames.push_back(levels);
    }
    std::vector<std::vector<double>> frames;
  } spectra;
  Refresh(s, settings, spectra);
  return spectra.frames;
}

// The tone lines: in each of the reference's frames, the peaks of its five
// strongest lines (the fly-by's harmonics; the rest is noise the detector
// lets through). The share of them that the other recording's frame also
// has as a line within one bin.
double SharedToneShare(AnalysisState& reference, AnalysisState& other) {
  const auto want = CleanedSpectra(reference);
  const auto got = CleanedSpectra(other);
  int tones = 0, found = 0;
  for (size_t f = 0; f < std::min(want.size(), got.size()); ++f) {
    const std::vector<double>& w = want[f];
    std::vector<int> peaks;
    for (int k = 2; k + 1 < static_cast<int>(w.size()); ++k)
      if (w[k] > 0 && w[k] >= w[k - 1] && w[k] > w[k + 1]) peaks.push_back(k);
    std::sort(peaks.begin(), peaks.end(), [&](int a, int b) { return w[a] > w[b]; });
    peaks.resize(std::min<size_t>(peaks.size(), 5));
    for (int k : peaks) {
      ++tones;
      if (got[f][k - 1] > 0 || got[f][k] > 0 || got[f][k + 1] > 0) ++found;
    }
  }
  return tones == 0 ? 0.0 : double(found) / tones;
}

class DecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir("sonavel-decoder");
    flyby::FlybyOptions pass;
    pass.speed_kmh = 160;
    pass.rpm = 9000;
    pass.harmonics = 8;
    pass.seconds = double(kFrames) / kRate;
    pass.rate = kRate;
    pass.channels = 2;
    dir_->Write("pass.wav", flyby::FlybyWav(pass));
    pass.rate = 8000;
    pass.channels = 1;
    pass.rpm = 3000;
    dir_->Write("pass8k.wav", flyby::FlybyWav(pass));
  }
  static void TearDownTestSuite() { delete dir_; }

  // Makes `name` from the pass with the ffmpeg program; its path.
  static std::string Ffmpeg(const std::string& name, const std::string& before_input,
                            const std::string& output_options,
                            const std::string& source = "pass.wav") {
    return test::FfmpegFile(before_input + " -i " + dir_->PathOf(source) + " " + output_options,
                            dir_->PathOf(name));
  }

  static inline test::TempDir* dir_ = nullptr;
};

enum class Expect { SameStore, SameLines, LoadsOnly };

struct FormatCase {
  const char* name;
  const char* before_input;  // e.g. a test video source for the picture of a clip
  const char* output;        // codec options
  Expect expect;
  int rate;
  int frames;
  int frame_slack;  // samples a block codec may pad or trim at the end
  const char* source = "pass.wav";
};

const char* const kVideo = "-f lavfi -i color=c=blue:s=32x32:r=5:d=3";

const FormatCase kFormats[] = {
    {"mulaw.wav", "", "-c:a pcm_mulaw", Expect::SameLines, kRate, kFrames, 0},
    {"alaw.wav", "", "-c:a pcm_alaw", Expect::SameLines, kRate, kFrames, 0},
    {"ima_adpcm.wav", "", "-c:a adpcm_ima_wav", Expect::SameLines, kRate, kFrames, 2048},
    {"ms_adpcm.wav", "", "-c:a adpcm_ms", Expect::SameLines, kRate, kFrames, 2048},
    {"gsm.wav", "", "-c:a libgsm_ms", Expect::LoadsOnly, 8000, 3 * 8000, 320, "pass8k.wav"},
    {"rf64.wav", "", "-c:a pcm_s16le -rf64 always", Expect::SameStore, kRate, kFrames, 0},
    {"pass.flac", "", "-c:a flac", Expect::SameStore, kRate, kFrames, 0},
    {"alac.m4a", "", "-c:a alac", Expect::SameStore, kRate, kFrames, 0},
    {"pass.mp3", "", "-c:a libmp3lame -b:a 192k", Expect::SameLines, kRate, kFrames, 0},
    {"pass.ogg", "", "-c:a libvorbis -q:a 5", Expect::SameLines, kRate, kFrames, 0},
    {"pass.opus", "", "-c:a libopus -b:a 128k", Expect::SameLines, kRate, kFrames, 0},
    {"pass.m4a", "", "-c:a aac -b:a 192k", Expect::SameLines, kRate, kFrames, 0},
    {"clip.mp4", kVideo, "-map 1:a -map 0:v -c:v mpeg4 -c:a aac -b:a 192k -shortest",
     Expect::SameLines, kRate, kFrames, 1024},
    {"clip.mov", kVideo, "-map 1:a -map 0:v -c:v mpeg4 -c:a aac -b:a 192k -shortest",
     Expect::SameLines, kRate, kFrames, 1024},
    {"clip.mkv", kVideo, "-map 0:v -map 1:a -c:v mpeg4 -c:a flac", Expect::SameStore, kRate,
     kFrames, 0},
    {"clip.webm", kVideo, "-map 0:v -map 1:a -c:v libvpx -b:v 50k -c:a libopus", Expect::SameLines,
     kRate, kFrames, 0},
};

TEST_F(DecoderTest, EveryFormatLoadsWithItsRateFramesAndSamples) {
  Loaded pcm = Open(dir_->PathOf("pass.wav"));
  ASSERT_EQ(pcm.error, "");
  ASSERT_EQ(pcm.state->SampleCount, kFrames);
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const std::string path = Ffmpeg(c.name, c.before_input, c.output, c.source);
    Loaded got = Open(path);
    ASSERT_EQ(got.error, "");
    AnalysisState& s = *got.state;
    EXPECT_EQ(s.SampleRate, c.rate);
    EXPECT_NEAR(s.FrameTotal, c.frames, c.frame_slack);
    EXPECT_EQ(s.SampleCount, s.FrameTotal);
    EXPECT_EQ(got.result.status[1], std::to_string(c.rate) + " Hz Samplerate");
    EXPECT_EQ(got.result.status[2], std::to_string(s.FrameTotal) + " Samples");
    EXPECT_EQ(got.result.status[3], DurationText(s.FrameTotal, s.SampleRate));
    EXPECT_EQ(s.Recording.Frames(), s.FrameTotal);
    switch (c.expect) {
      case Expect::SameStore:
        EXPECT_EQ(s.Recording.Channels(), 2);
        for (int channel = 0; channel < 2; ++channel)
          EXPECT_TRUE(std::equal(s.Samples[channel] + 1, s.Samples[channel] + kFrames + 1,
                                 pcm.state->Samples[channel] + 1))
              << "channel " << channel;
        break;
      case Expect::SameLines:
        EXPECT_GE(SharedToneShare(*pcm.state, s), 0.95);
        break;
      case Expect::LoadsOnly:
        break;
    }
  }
}

TEST_F(DecoderTest, TheWavReaderKeepsPcmFilesAndTheDecoderAddsNothingToThem) {
  // The same PCM file with and without the decoder: byte for byte the same load.
  const std::string path = dir_->PathOf("pass.wav");
  Loaded with = Open(path);
  auto without = NewAnalysisState();
  without->FileName = path;
  LoadObserver quiet;
  const LoadResult result = OpenWavefile(*without, kEnglishEdition, quiet);
  EXPECT_EQ(with.result.format, result.format);
  EXPECT_EQ(with.result.status, result.status);
  EXPECT_TRUE(std::equal(with.state->Samples[0] + 1, with.state->Samples[0] + kFrames + 1,
                         without->Samples[0] + 1));
  EXPECT_EQ(with.state->Recording.Frames(), kFrames);
}

TEST_F(DecoderTest, AFileNoDecoderReadsGetsOneMessageNamingWhatWasFound) {
  const std::string m4a = Ffmpeg("whole.m4a", "", "-c:a aac");
  std::ifstream in(m4a, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() / 2);
  const std::string cut = dir_->Write("cut.m4a", bytes);
  const std::string silent =
      Ffmpeg("clip.mp4", "-f lavfi -i color=c=red:s=32x32:r=5:d=1", "-map 0:v -c:v mpeg4");
  const std::string text = dir_->Write("notes.txt", {'f', 'l', 'y', '-', 'b', 'y', '\n'});
  const std::string empty = dir_->Write("empty.wav", {});
  struct Row {
    std::string path;
    const Edition& edition;
    std::string message;
  };
  const Row rows[] = {
      {cut, kEnglishEdition, "damaged or cut-off file (Invalid data found when processing input)"},
      {silent, kEnglishEdition, "no audio stream in clip.mp4"},
      {silent, kGermanEdition, "keine Tonspur in clip.mp4"},
      {text, kEnglishEdition, "not a sound file"},
      {text, kGermanEdition, "keine Tondatei"},
      {empty, kEnglishEdition, "not a sound file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Loaded got = Open(row.path, row.edition);
    EXPECT_EQ(got.error, row.message);
    EXPECT_EQ(got.state->SampleCount, 0);
    EXPECT_EQ(got.state->Recording.Frames(), 0);
  }
}

TEST_F(DecoderTest, ACompressedWavFileNoDecoderKnowsIsNamedAsTheWavReaderNamesIt) {
  // Format tag 0x1234 in a RIFF WAVE file: no codec of that number.
  const std::vector<uint8_t> bytes = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W',  'A',  'V', 'E',
                                      'f',  'm',  't', ' ', 16,   0,    0, 0, 0x34, 0x12, 1,   0,
                                      0x40, 0x1F, 0,   0,   0x40, 0x1F, 0, 0, 1,    0,    8,   0,
                                      'd',  'a',  't', 'a', 4,    0,    0, 0, 1,    2,    3,   4};
  Loaded got = Open(dir_->Write("odd.wav", bytes));
  EXPECT_EQ(got.error, "Unsupported WAV format: format tag 0x1234");
}

TEST_F(DecoderTest, AReferenceToAnotherFileIsNeverFollowed) {
  // A playlist that names a recording beside it: it is not opened.
  Ffmpeg("segment.wav", "", "-c:a pcm_s16le -t 1");
  const std::string playlist =
      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsegment.wav\n"
      "#EXT-X-ENDLIST\n";
  Loaded got =
      Open(dir_->Write("list.m3u8", std::vector<uint8_t>(playlist.begin(), playlist.end())));
  EXPECT_NE(got.error, "");
  EXPECT_EQ(got.state->Recording.Frames(), 0);
}

}  // namespace
}  // namespace sonavel
