// Where the measurement's curves go on the 2D picture: the rows and times of
// the frames the refresh drew, and the column a tone shows in.
#include "app/window/measure_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

#include "analysis/refresh.h"
#include "support/analysis_rig.h"
#include "support/long_recording.h"
#include "support/wav_builder.h"
#include "wav/recording_part.h"

namespace sonavel {
namespace {

// A sine of `hz` at 0.6 of full scale in hiss of 0.01, mono 16-bit.
std::vector<uint8_t> SineWav(double hz, int rate, int frames) {
  std::mt19937 random(5);
  std::normal_distribution<double> hiss(0.0, 330.0);
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (int n = 0; n < frames; ++n)
    samples[static_cast<size_t>(n)] = static_cast<int16_t>(
        std::lround(20000 * std::sin(2 * std::numbers::pi * hz * n / rate) + hiss(random)));
  return test::WavBuilder().Pcm(1, rate, 16).Data(test::Int16Samples(samples)).Bytes();
}

// Draws each frame as the window does, then notes the row the renderer drew
// it in and the recording's time at the middle of its samples.
class DrawnRows : public FrameObserver {
 public:
  DrawnRows(test::AnalysisRig& rig) : rig_(rig) {}
  void ChannelStarted(int32_t channel) override { rig_.display.ChannelStarted(channel); }
  void FrameAnalysed(const FrameReport& frame) override {
    rig_.display.FrameAnalysed(frame);
    const AnalysisState& s = *rig_.state;
    if (frame.channel != 0) return;
    const double middle = s.PartStart + frame.first_sample - 1 + s.FftLast / 2.0;
    rows.push_back({s.RowY, middle / s.SampleRate});
  }
  void ChannelEnded(int32_t channel) override { rig_.display.ChannelEnded(channel); }

  std::vector<PictureFrame> rows;

 private:
  test::AnalysisRig& rig_;
};

TEST(MeasureCurvesTest, TheFramesAreTheOnesTheRefreshDrew) {
  struct Case {
    const char* name;
    std::vector<uint8_t> wav;
    int fft_exponent;
    int64_t part_start;  // frames into a long recording
    int32_t baseline;
    double y_scale;
    int channels;  // 2: both drawn
  };
  const Case cases[] = {
      {"short, 1024 points", test::ToneWav(1, 44100, 16, 30000), 10, 0, 250, 1.0, 0},
      {"short, 128 points", test::ToneWav(1, 44100, 16, 30000), 7, 0, 250, 1.0, 0},
      {"both channels", test::ToneWav(2, 22050, 16, 90000), 10, 0, 250, 1.0, 2},
      {"a taller picture", test::ToneWav(1, 44100, 16, 30000), 9, 0, 450, 1.8, 0},
      {"a later part of a long recording", test::ThreeMinuteWav(), 10, 300000, 250, 1.0, 0},
      {"fewer samples than one frame", test::ToneWav(1, 8000, 16, 900), 10, 0, 250, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::AnalysisRig rig;
    AnalysisState& s = *rig.state;
    s.FftExponent = c.fft_exponent;
    rig.Load(c.wav);
    if (c.part_start > 0) StorePart(s, c.part_start);
    s.Baseline = c.baseline;
    s.YScale = c.y_scale;
    s.ChannelChoice = c.channels;
    DrawnRows drawn(rig);
    Refresh(s, WindowSettings(s, rig.w), drawn);

    const std::vector<PictureFrame> frames = SpectrogramFrames(s);
    ASSERT_EQ(frames.size(), drawn.rows.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].row, drawn.rows[i].row) << i;
      EXPECT_DOUBLE_EQ(frames[i].time_s, drawn.rows[i].time_s) << i;
    }
  }
}

TEST(MeasureCurvesTest, AToneShowsInTheColumnsOfItsBin) {
  // 10335.9 Hz is the middle of bin 240 of 1024 points at 44100 Hz, and of bin 30 of 128.
  const double hz = 240 * 44100.0 / 1024;
  struct Case {
    const char* name;
    int fft_exponent;
    double x_scale;
  };
  const Case cases[] = {
      {"1024 points", 10, 1.0},
      {"128 points", 7, 1.0},
      {"1024 points, a wider picture", 10, 1.6},
      {"128 points, a wider picture", 7, 1.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::AnalysisRig rig;
    AnalysisState& s = *rig.state;
    s.FftExponent = c.fft_exponent;
    rig.Load(SineWav(hz, 44100, 30000));
    s.XScale = c.x_scale;
    rig.Refresh();
    // The line: the columns coloured in most rows (hiss colours a few
    // points anywhere), and their middle.
    const double expected = FrequencyColumn(s, hz);
    std::map<int, int> rows_coloured;
    for (int y = s.Baseline - 150; y < s.Baseline - 5; ++y)
      for (int x = static_cast<int>(expected) - 20; x <= static_cast<int>(expected) + 20; ++x)
        if (rig.bitmap.Pixel(x, y) != kWhite) ++rows_coloured[x];
    int most = 0;
    for (const auto& [x, n] : rows_coloured) most = std::max(most, n);
    ASSERT_GT(most, 100);
    double sum = 0;
    int count = 0;
    for (const auto& [x, n] : rows_coloured)
      if (n >= most / 2) {
        sum += x;
        ++count;
      }
    EXPECT_NEAR(sum / count, expected, 1.0);
  }
}

TEST(MeasureCurvesTest, DrawsEachHarmonicWithinTheSpanOfItsPointsOnly) {
  test::AnalysisRig rig;
  AnalysisState& s = *rig.state;
  rig.Load(test::ToneWav(1, 22050, 16, 176400));  // 8 s
  DrawnRows refreshed(rig);
  Refresh(s, WindowSettings(s, rig.w), refreshed);
  rig.bitmap.FillWhite();
  // A pass with a steady tone (speed 0): each harmonic a straight column.
  FlyByPass pass;
  pass.speed_ms = {0, 0, 0};
  pass.distance_m = {20, 20, 20};
  pass.time_s = {4, 4, 4};
  pass.f0_hz = {1000, 1000, 1000};
  pass.sound_speed_ms = 340;
  pass.harmonics = {1, 3, 12};  // 12 kHz lies above the 11025 Hz of the scale
  pass.points = {{2, 1000, 1, true}, {6, 3000, 3, false}};
  const int drawn = DrawPassCurves(rig.bitmap, s, pass);

  int in_span = 0;
  for (const PictureFrame& frame : refreshed.rows)
    if (frame.time_s >= 2 && frame.time_s <= 6) ++in_span;
  ASSERT_GT(in_span, 50);
  EXPECT_EQ(drawn, 2 * in_span);
  for (int y = 0; y < rig.bitmap.Height(); ++y)
    for (int x = 0; x < rig.bitmap.Width(); ++x) {
      const uint32_t p = rig.bitmap.Pixel(x, y);
      if (p == kWhite) continue;
      EXPECT_EQ(p, kMeasuredCurveColour);
      // 1000 Hz and 3000 Hz, at 46.4 and 139.3 scale positions, half a bin left.
      EXPECT_TRUE(x == 55 || x == 148) << x << ", " << y;
    }
  EXPECT_EQ(rig.bitmap.Pixel(55, 250 - 100), kMeasuredCurveColour);  // frame 100 is at 4 s
  EXPECT_EQ(rig.bitmap.Pixel(148, 250 - 100), kMeasuredCurveColour);
}

}  // namespace
}  // namespace sonavel
