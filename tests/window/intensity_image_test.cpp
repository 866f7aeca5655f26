// The intensity view's picture and its zoom: the measuring spectrogram in
// grey against levels computed apart, the legend's scale, the fitted curves
// where the pass lies, and the time and frequency under the pointer kept
// through zoom and pan.
#include "app/window/intensity_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <utility>

#include "app/window/intensity_scale.h"
#include "app/window/intensity_viewer.h"
#include "measure/spectrogram_picture.h"

namespace sonavel {
namespace {

// The levels of a spectrogram of `frames` x `bins`, all 0 dB.
MeasuringSpectrogram Silent(int frames, int bins, double first_hz, double bin_step_hz,
                            double first_time_s, double frame_step_s) {
  MeasuringSpectrogram g;
  g.frames = frames;
  g.bins = bins;
  g.first_hz = first_hz;
  g.bin_step_hz = bin_step_hz;
  g.first_time_s = first_time_s;
  g.frame_step_s = frame_step_s;
  g.level_db.assign(static_cast<size_t>(frames) * bins, 0.0f);
  return g;
}

// The viewport of the whole spectrogram: edges of its first and last cells.
IntensityViewport WholeOf(const MeasuringSpectrogram& g) {
  return {g.first_time_s - g.frame_step_s / 2, g.first_time_s + (g.frames - 0.5) * g.frame_step_s,
          g.first_hz - g.bin_step_hz / 2, g.first_hz + (g.bins - 0.5) * g.bin_step_hz};
}

int Grey(uint32_t colour) { return static_cast<int>(colour & 0xFF); }
bool IsGrey(uint32_t colour) {
  return (colour & 0xFF) == ((colour >> 8) & 0xFF) && (colour & 0xFF) == ((colour >> 16) & 0xFF);
}

// The level the legend gives a grey: its row of the nearest grey, read
// with the legend's own scale (0 dB at its bottom edge, 30 dB at its top).
double LevelByLegend(const OffscreenBitmap& bitmap, const IntensityGeometry& geo, int grey) {
  int best_row = -1, best = 1000;
  const int x = geo.LegendLeft() + IntensityGeometry::kLegendWidth / 2;
  for (int y = geo.top; y < geo.top + geo.plot_height; ++y) {
    const int distance = std::abs(Grey(bitmap.Pixel(x, y)) - grey);
    if (distance < best) best = distance, best_row = y;
  }
  return (geo.top + geo.plot_height - (best_row + 0.5)) / geo.plot_height * 30.0;
}

// 64 bins of 10 Hz from 100 Hz, 40 frames of 10 ms from 20 ms; bin 21 at
// 20 dB in frames 10 to 29. At 4 pixels a bin and a frame, it must darken
// exactly columns 4·21 to 4·21 + 3 of rows 4·(39 − 29) to 4·(39 − 10) + 3.
TEST(IntensityImageTest, ALitCellDarkensExactlyItsPixelsWithTheLegendsGrey) {
  MeasuringSpectrogram g = Silent(40, 64, 100.0, 10.0, 0.02, 0.01);
  for (int f = 10; f <= 29; ++f) g.level_db[static_cast<size_t>(f) * 64 + 21] = 20.0f;
  const IntensityGeometry geo = IntensityGeometry::Of(WholeOf(g), 46 + 256 + 62, 6 + 160 + 18);
  ASSERT_EQ(geo.plot_width, 256);
  ASSERT_EQ(geo.plot_height, 160);
  BoxFont font;
  OffscreenBitmap bitmap(font);
  DrawIntensity(bitmap, g, geo, {}, "dB");
  ASSERT_EQ(bitmap.Width(), geo.width);

  const int expected_grey = 255 - static_cast<int>(std::lround(20.0 / 30.0 * 255));  // 85
  int dark = 0;
  for (int y = geo.top; y < geo.top + geo.plot_height; ++y)
    for (int x = geo.left; x < geo.left + geo.plot_width; ++x) {
      const int column = x - geo.left, row = y - geo.top;
      const bool lit = column / 4 == 21 && row >= 4 * (39 - 29) && row <= 4 * (39 - 10) + 3;
      const uint32_t pixel = bitmap.Pixel(x, y);
      ASSERT_TRUE(IsGrey(pixel)) << x << "," << y;
      ASSERT_EQ(Grey(pixel), lit ? expected_grey : 255) << x << "," << y;
      dark += lit;
    }
  EXPECT_EQ(dark, 4 * 80);
  // Read back through the legend and under the pointer.
  EXPECT_NEAR(LevelByLegend(bitmap, geo, expected_grey), 20.0, 0.3);
  const int x = geo.left + 4 * 21 + 1, y = geo.top + 4 * 20;
  EXPECT_DOUBLE_EQ(LevelAtPixel(g, geo, x, y), 20.0);
  EXPECT_NEAR(geo.HzAtColumn(x), 100.0 + 21 * 10.0, 5.0);
  EXPECT_NEAR(geo.TimeAtRow(y), 0.02 + (39 - 20) * 0.01, 0.005);
}

// The legend runs from white at its bottom to black at its top, evenly.
TEST(IntensityImageTest, TheLegendSpansZeroToThirtyDecibels) {
  const MeasuringSpectrogram g = Silent(10, 10, 100.0, 10.0, 0.0, 0.01);
  const IntensityGeometry geo = IntensityGeometry::Of(WholeOf(g), 615, 271);
  BoxFont font;
  OffscreenBitmap bitmap(font);
  DrawIntensity(bitmap, g, geo, {}, "dB");
  const int x = geo.LegendLeft() + 3;
  const int bottom = geo.top + geo.plot_height - 1;
  EXPECT_GE(Grey(bitmap.Pixel(x, bottom)), 254);
  EXPECT_LE(Grey(bitmap.Pixel(x, geo.top)), 1);
  for (int y = geo.top; y <= bottom; ++y) {
    const double level = (geo.top + geo.plot_height - (y + 0.5)) / geo.plot_height * 30.0;
    ASSERT_NEAR(Grey(bitmap.Pixel(x, y)), 255 - 255 * level / 30.0, 0.51) << y;
  }
}

// A steady tone of 1000 Hz at 0.4 in white noise of 0.05, 3 s at 22050 Hz.
class ToneInNoise : public MeasureSamples {
 public:
  ToneInNoise() : samples_(3 * 22050) {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 0.05);
    for (size_t n = 0; n < samples_.size(); ++n)
      samples_[n] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 1000.0 * n / 22050) +
                                       noise(random));
  }
  int32_t SampleRate() const override { return 22050; }
  int64_t Frames() const override { return static_cast<int64_t>(samples_.size()); }
  void ReadChannel(int, int64_t first, int64_t count, float* out) const override {
    for (int64_t i = 0; i < count; ++i) {
      const int64_t n = first + i;
      out[i] = n >= 0 && n < Frames() ? samples_[static_cast<size_t>(n)] : 0.0f;
    }
  }

 private:
  std::vector<float> samples_;
};

// Through the measurement's own transform: the darkest columns hold the
// tone's bin, the dark ones (10 dB and more) reach as far from it as the
// Gaussian window's lobe, and every grey reads back the level under it.
TEST(IntensityImageTest, APureToneDarkensTheColumnsOfItsWindowsLobe) {
  const ToneInNoise tone;
  const MeasuringSpectrogram g = ComputeMeasuringSpectrogram(tone, MeasureSettings{});
  ASSERT_GT(g.frames, 200);
  const MeasuringTransform transform(tone, 30.0, 0.45 * 22050, 0.04);
  const double sigma_s = transform.WindowSigmaSeconds();
  IntensityViewport view = WholeOf(g);
  view.low_hz = 800;
  view.high_hz = 1200;
  const IntensityGeometry geo = IntensityGeometry::Of(view, 46 + 400 + 62, 271);
  ASSERT_DOUBLE_EQ(geo.HzAtColumn(geo.left) + 0.5, 801.0);  // 1 Hz a column
  BoxFont font;
  OffscreenBitmap bitmap(font);
  DrawIntensity(bitmap, g, geo, {}, "dB");

  for (int y : {geo.top + 40, geo.top + geo.plot_height / 2, geo.top + 200}) {
    int peak = geo.left;
    double peak_level = -1;
    for (int x = geo.left; x < geo.left + geo.plot_width; ++x)
      if (LevelAtPixel(g, geo, x, y) > peak_level)
        peak_level = LevelAtPixel(g, geo, x, y), peak = x;
    ASSERT_GT(peak_level, 30.0);
    EXPECT_EQ(Grey(bitmap.Pixel(peak, y)), 0);
    // The loudest bin is the one nearest the tone: within half a bin.
    EXPECT_NEAR(geo.HzAtColumn(peak), 1000.0, g.bin_step_hz / 2 + 1) << y;
    // A Gaussian window of sigma s seconds puts a tone's level at df from
    // it 10 log10(e) (2 pi s df)^2 dB below its peak.
    const double lobe_hz = std::sqrt((peak_level - 10.0) / (10 * std::log10(std::numbers::e))) /
                           (2 * std::numbers::pi * sigma_s);
    int first = peak, last = peak;
    while (first > geo.left && LevelAtPixel(g, geo, first - 1, y) >= 10.0) --first;
    while (last + 1 < geo.left + geo.plot_width && LevelAtPixel(g, geo, last + 1, y) >= 10.0)
      ++last;
    // The bins in the lobe, each drawn whole: within a bin at either end.
    EXPECT_NEAR(last - first + 1, 2 * lobe_hz, 2 * g.bin_step_hz + 2) << y;
    EXPECT_NEAR((geo.HzAtColumn(first) + geo.HzAtColumn(last)) / 2, 1000.0, g.bin_step_hz) << y;
    for (int x = first; x <= last; ++x) {
      const double level = LevelAtPixel(g, geo, x, y);
      if (level >= 29.5) continue;  // black says only "30 dB or more"
      ASSERT_NEAR(LevelByLegend(bitmap, geo, Grey(bitmap.Pixel(x, y))), level, 0.3)
          << x << "," << y;
    }
  }
}

// A pass at 60 m/s, 15 m, closest at 1.6 s, 310 Hz, harmonics 1 to 3,
// tracked from 0.3 to 2.2 s.
FlyByPass KnownPass() {
  FlyByPass pass;
  pass.speed_ms.value = 60;
  pass.distance_m.value = 15;
  pass.time_s.value = 1.6;
  pass.f0_hz.value = 310;
  pass.sound_speed_ms = 340;
  pass.harmonics = {1, 2, 3};
  pass.points = {{.time_s = 0.3, .frequency_hz = 360}, {.time_s = 2.2, .frequency_hz = 270}};
  return pass;
}

TEST(IntensityImageTest, TheCurvesLieWhereTheFittedPassIs) {
  const MeasuringSpectrogram g = Silent(250, 100, 200.0, 10.0, 0.02, 0.01);
  const FlyByPass pass = KnownPass();
  const IntensityGeometry geo = IntensityGeometry::Of(WholeOf(g), 615, 271);
  BoxFont font;
  OffscreenBitmap bitmap(font);
  DrawIntensity(bitmap, g, geo, {pass}, "dB");
  const IntensityViewport& v = geo.view;
  std::set<std::pair<int, int>> expected;
  for (int y = geo.top; y < geo.top + geo.plot_height; ++y) {
    const double t = v.first_s + (geo.top + geo.plot_height - y - 0.5) / geo.plot_height *
                                     (v.last_s - v.first_s);
    if (t < 0.3 || t > 2.2) continue;
    for (int k : {1, 2, 3}) {
      const double hz = k * DopplerHeardHz(310, t, 60, 15, 1.6, 340);
      const int x = static_cast<int>(
          std::lround(geo.left + (hz - v.low_hz) / (v.high_hz - v.low_hz) * geo.plot_width - 0.5));
      if (x < geo.left || x >= geo.left + geo.plot_width) continue;
      expected.insert({x, y});
      ASSERT_EQ(bitmap.Pixel(x, y), kIntensityCurveColour)
          << "harmonic " << k << " at " << t << " s";
    }
  }
  ASSERT_GT(expected.size(), 300u);
  // The lines between rows join neighbouring points and go no further.
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.Pixel(x, y) != kIntensityCurveColour) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -8; dx <= 8 && !near; ++dx) near = expected.count({x + dx, y + dy}) > 0;
      ASSERT_TRUE(near) << x << "," << y;
    }
}

// Refused at 1.2 s, 400 Hz before and 330 Hz after: each of its first six
// harmonics shows as a dashed step, down from the approach tone's column
// below the candidate's row to the recede tone's column above it; a
// measured pass's curves take its place.
TEST(IntensityImageTest, ARefusedCandidateShowsAsTheStepOfItsHarmonics) {
  const MeasuringSpectrogram g = Silent(250, 300, 100.0, 10.0, 0.02, 0.01);
  const RejectedCandidate candidate{1.2, 400.0, 330.0, Refusal::OneSide};
  const IntensityGeometry geo = IntensityGeometry::Of(WholeOf(g), 615, 271);
  BoxFont font;
  OffscreenBitmap bitmap(font);
  DrawIntensity(bitmap, g, geo, {}, "dB", candidate);
  const IntensityViewport& v = geo.view;
  const auto column = [&](double hz) {
    return static_cast<int>(
        std::lround(geo.left + (hz - v.low_hz) / (v.high_hz - v.low_hz) * geo.plot_width - 0.5));
  };
  const double row = geo.top + geo.plot_height -
                     (1.2 - v.first_s) / (v.last_s - v.first_s) * geo.plot_height - 0.5;
  const auto magenta_in = [&](int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += bitmap.Pixel(x, y) == kIntensityCandidateColour;
    return n;
  };
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const int below = static_cast<int>(std::lround(row)) + 2,
              above = static_cast<int>(std::lround(row)) - 2;
    EXPECT_GE(magenta_in(column(400.0 * k), below, below + 10), 4);  // the approach, before
    EXPECT_EQ(magenta_in(column(400.0 * k), above - 10, above), 0);
    EXPECT_GE(magenta_in(column(330.0 * k), above - 10, above), 4);  // the recede, after
    EXPECT_EQ(magenta_in(column(330.0 * k), below, below + 10), 0);
  }
  DrawIntensity(bitmap, g, geo, {KnownPass()}, "dB", candidate);
  int magenta = 0;
  for (uint32_t p : bitmap.Pixels()) magenta += p == kIntensityCandidateColour;
  EXPECT_EQ(magenta, 0);
}

// A spectrogram of 1000 frames of 10 ms and 1000 bins of 10 Hz, viewed
// zoomed in, away from its edges.
class IntensityZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer_.SetData(
        std::make_shared<const MeasuringSpectrogram>(Silent(1000, 1000, 50.0, 10.0, 0.02, 0.01)));
    viewer_.SetSize(615, 271);
    const IntensityGeometry geo = viewer_.Geometry();
    const int middle_x = geo.left + geo.plot_width / 2, middle_y = geo.top + geo.plot_height / 2;
    viewer_.ZoomFrequency(middle_x, 4);
    viewer_.ZoomTime(middle_y, 4);
  }
  IntensityViewer viewer_;
};

TEST_F(IntensityZoomTest, ZoomAndPanKeepTheTimeAndFrequencyUnderThePointer) {
  struct Case {
    const char* name;
    int x, y;
    std::function<void(IntensityViewer&)> act;
    int to_x, to_y;  // where the point lies afterwards
  };
  const IntensityGeometry geo = viewer_.Geometry();
  const int l = geo.left, t = geo.top;
  const Case cases[] = {
      {"frequency in", l + 100, t + 50, [&](IntensityViewer& v) { v.ZoomFrequency(l + 100, 2); },
       l + 100, t + 50},
      {"frequency out", l + 400, t + 50, [&](IntensityViewer& v) { v.ZoomFrequency(l + 400, -1); },
       l + 400, t + 50},
      {"times in", l + 30, t + 200, [&](IntensityViewer& v) { v.ZoomTime(t + 200, 3); }, l + 30,
       t + 200},
      {"times out", l + 30, t + 10, [&](IntensityViewer& v) { v.ZoomTime(t + 10, -2); }, l + 30,
       t + 10},
      {"drag", l + 200, t + 100,
       [&](IntensityViewer& v) { v.Pan(l + 200, t + 100, l + 260, t + 70); }, l + 260, t + 70},
  };
  for (const Case& c : cases) {
    IntensityViewer viewer = viewer_;
    const IntensityGeometry before = viewer.Geometry();
    c.act(viewer);
    const IntensityGeometry after = viewer.Geometry();
    EXPECT_NE(before.view, after.view) << c.name;
    const double hz_pixel = (after.view.high_hz - after.view.low_hz) / after.plot_width;
    const double s_pixel = (after.view.last_s - after.view.first_s) / after.plot_height;
    EXPECT_NEAR(after.HzAtColumn(c.to_x), before.HzAtColumn(c.x), 1e-6 * hz_pixel) << c.name;
    EXPECT_NEAR(after.TimeAtRow(c.to_y), before.TimeAtRow(c.y), 1e-6 * s_pixel) << c.name;
  }
}

TEST_F(IntensityZoomTest, TheViewStaysWithinTheSpectrogramAndResetsToItsWhole) {
  const IntensityViewport whole = WholeOf(*viewer_.Data());
  const IntensityGeometry geo = viewer_.Geometry();
  viewer_.Pan(geo.left, geo.top, geo.left + 100000, geo.top - 100000);  // far left and down
  EXPECT_DOUBLE_EQ(viewer_.View().low_hz, whole.low_hz);
  EXPECT_DOUBLE_EQ(viewer_.View().first_s, whole.first_s);
  for (int i = 0; i < 40; ++i) viewer_.ZoomFrequency(geo.left, 1);
  EXPECT_NEAR(viewer_.View().high_hz - viewer_.View().low_hz, 8 * 10.0, 1e-9);  // 8 bins at least
  viewer_.ZoomFrequency(geo.left, -60);
  viewer_.ZoomTime(geo.top, -60);
  EXPECT_NEAR(viewer_.View().low_hz, whole.low_hz, 1e-9);
  EXPECT_NEAR(viewer_.View().high_hz, whole.high_hz, 1e-9);
  EXPECT_NEAR(viewer_.View().last_s, whole.last_s, 1e-9);
  viewer_.ZoomFrequency(geo.left + 10, 3);
  viewer_.Reset();
  EXPECT_EQ(viewer_.View(), whole);
}

// With a pass, the view starts on the band of its curves, as the command
// line's plot does.
TEST(IntensityViewerTest, TheViewStartsOnTheBandOfTheCurves) {
  IntensityViewer viewer;
  auto g = std::make_shared<const MeasuringSpectrogram>(Silent(250, 1500, 30.0, 10.0, 0.02, 0.01));
  const FlyByPass pass = KnownPass();
  viewer.SetData(g, {pass});
  Measurement m;
  m.spectrogram = *g;
  m.passes = {pass};
  const FrequencyBand band = PlotBand(m);
  EXPECT_DOUBLE_EQ(viewer.View().low_hz, band.low_hz);
  EXPECT_DOUBLE_EQ(viewer.View().high_hz, band.high_hz);
  // From below the receding fundamental (263 Hz) to above the approaching
  // third harmonic (1129 Hz), by a tenth of the span.
  EXPECT_GT(band.low_hz, 150.0);
  EXPECT_LT(band.low_hz, 263.0);
  EXPECT_GT(band.high_hz, 1129.0);
  EXPECT_LT(band.high_hz, 1300.0);
}

// Bins 40 to 60 (of 10 Hz from 100 Hz) at 15 dB in 10 of 200 frames, bin
// 300 at 40 dB in one: the band is bins 40 to 60 with a tenth of their
// span more on each side, but at least four bins; without loud bins, the
// whole band.
TEST(IntensityScaleTest, TheSoundingBandHoldsTheHeldTonesAndNotAStrayPeak) {
  MeasuringSpectrogram g = Silent(200, 400, 100.0, 10.0, 0.0, 0.01);
  const FrequencyBand whole = SoundingBand(g);
  EXPECT_DOUBLE_EQ(whole.low_hz, 95.0);
  EXPECT_DOUBLE_EQ(whole.high_hz, 100.0 + 399.5 * 10);
  for (int f = 50; f < 60; ++f)
    for (int b = 40; b <= 60; ++b) g.level_db[static_cast<size_t>(f) * 400 + b] = 15.0f;
  g.level_db[static_cast<size_t>(120) * 400 + 300] = 40.0f;
  const FrequencyBand band = SoundingBand(g);
  const double low = 100 + 39.5 * 10, high = 100 + 60.5 * 10;  // 495 to 705 Hz
  EXPECT_DOUBLE_EQ(band.low_hz, low - 4 * 10.0);               // a tenth would be 21 Hz
  EXPECT_DOUBLE_EQ(band.high_hz, high + 4 * 10.0);
  IntensityViewer viewer;
  viewer.SetData(std::make_shared<const MeasuringSpectrogram>(g));
  EXPECT_DOUBLE_EQ(viewer.View().low_hz, band.low_hz);
  EXPECT_DOUBLE_EQ(viewer.View().high_hz, band.high_hz);
}

TEST(IntensityScaleTest, GreyRunsFromWhiteAtTheNoiseToBlackAtThirtyDecibels) {
  const std::pair<double, int> cases[] = {{-3.0, 255}, {0.0, 255}, {3.0, 229}, {15.0, 127},
                                          {29.9, 1},   {30.0, 0},  {55.0, 0},  {NAN, 255}};
  for (const auto& [db, grey] : cases) {
    EXPECT_EQ(GreyOfLevel(db), grey) << db;
    EXPECT_EQ(GreyColour(db), static_cast<uint32_t>(grey * 0x010101)) << db;
  }
}

}  // namespace
}  // namespace sonavel
