#include "analysis/line_detector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "app/window/display.h"

namespace sonavel {
namespace {

// The detector as the plain procedure: every window summed afresh on every
// scan, every scan writing the im halves. Returns the number of scans.
int LiteralDetectLines(AnalysisState& s, WindowControls& w) {
  if (!s.DataLoaded) return 0;
  if (!w.CFARCheckBox.Checked()) s.DetectLimit = w.LimTrackBar.Position();
  w.LimLabel.SetCaption("Limit : " + std::to_string(s.DetectLimit));
  const int p = w.CFARTrackBar.Position();
  const int high = 2 * p;
  const int low = static_cast<int>(std::nearbyint(p * 0.5));  // default mode: half to even
  w.CFARLabel.SetCaption("CFAR : " + std::to_string(low) + " .. " + std::to_string(high));
  const int h = (s.FftLast + 1) / 2 - 1;
  ComplexBuffer& b = s.SpectrumBuffer;
  int pass = 0;
  for (;;) {
    int count = 0;
    ++pass;
    for (int k = 10; k <= h - 10; ++k) {
      double sum = 0;
      for (int j = k - 10; j <= k + 10; ++j) sum += b[j].re / 10 / 2;
      const double threshold = s.DetectLimit / 10.0 * sum;
      if (b[k].re >= threshold) {
        b[k].im = b[k].re;
        ++count;
      } else {
        b[k].im = 0;
      }
    }
    if (count > high) ++s.DetectLimit;
    if (count < low) --s.DetectLimit;
    if ((low < count && count < high) || pass > 20 || !w.CFARCheckBox.Checked()) break;
  }
  for (int k = 0; k <= 9; ++k) b[k].re = 0;
  for (int k = h - 9; k <= h; ++k) b[k].re = 0;
  for (int k = 10; k <= h - 10; ++k) b[k].re = b[k].im;
  return pass;
}

double Uniform01(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }

enum class Shape { Noise, Quantized };

// Noise: exponential magnitudes of mean 1 with 12 tones of 10 to 60 at random
// bins. Quantized: integers 0 to 3, so that bins meet their thresholds exactly.
void FillSpectrum(ComplexBuffer& b, Shape shape, uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (auto& e : b) {
    e.re = shape == Shape::Noise ? -std::log(1.0 - Uniform01(rng)) : static_cast<double>(rng() % 4);
    e.im = 1000.0 + Uniform01(rng);  // must be overwritten or left alone, never read
  }
  if (shape == Shape::Noise)
    for (int t = 0; t < 12; ++t) b[rng() % 512].re = 10.0 + 50.0 * Uniform01(rng);
}

struct Fixture {
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  WindowControls window;

  explicit Fixture(int n) {
    state->DataLoaded = true;
    state->FftLast = n - 1;
  }
  // Fixed mode at the given LimTrackBar position.
  Fixture& Fixed(int lim) {
    window.CFARCheckBox.SetChecked(false);
    window.LimTrackBar.SetPosition(lim);
    return *this;
  }
  Fixture& Band(int cfar) {
    window.CFARTrackBar.SetPosition(cfar);
    return *this;
  }
  Fixture& Fill(double value) {
    for (auto& e : state->SpectrumBuffer) e = {value, value};
    return *this;
  }
  // As the window runs it: its controls' settings in, its labels from the result.
  void Run() {
    const DetectorResult result = DetectLines(*state, WindowSettings(*state, window));
    if (!state->DataLoaded) return;
    window.LimLabel.SetCaption(LimitLabelText(result));
    window.CFARLabel.SetCaption(CfarLabelText(result));
  }
  const ComplexBuffer& Spectrum() const { return state->SpectrumBuffer; }
};

bool SameBits(const ComplexBuffer& a, const ComplexBuffer& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<uint64_t>(a[i].re) != std::bit_cast<uint64_t>(b[i].re) ||
        std::bit_cast<uint64_t>(a[i].im) != std::bit_cast<uint64_t>(b[i].im))
      return false;
  return true;
}

TEST(LineDetectorTest, MatchesTheLiteralProcedureBitForBit) {
  struct Mode {
    bool adaptive;
    int position;  // CFARTrackBar when adaptive, LimTrackBar when fixed
  };
  const Mode modes[] = {{true, 5},  {true, 20},  {true, 50}, {false, 0},
                        {false, 9}, {false, 20}, {false, 30}};
  int scans_seen[22] = {};
  uint64_t seed = 1;
  for (int n : {128, 256, 512, 1024})
    for (const Mode& mode : modes)
      for (int start : {-7, 0, 9, 20, 33})
        for (Shape shape : {Shape::Noise, Shape::Quantized}) {
          Fixture fast(n), literal(n);
          for (Fixture* f : {&fast, &literal}) {
            if (mode.adaptive)
              f->Band(mode.position);
            else
              f->Fixed(mode.position);
            f->state->DetectLimit = start;
          }
          // Three frames in a row, so the carried-over limit is compared too.
          for (int frame = 0; frame < 3; ++frame, ++seed) {
            FillSpectrum(fast.state->SpectrumBuffer, shape, seed);
            FillSpectrum(literal.state->SpectrumBuffer, shape, seed);
            fast.Run();
            ++scans_seen[LiteralDetectLines(*literal.state, literal.window)];
            SCOPED_TRACE(testing::Message() << "N " << n << (mode.adaptive ? " CFAR " : " Lim ")
                                            << mode.position << " start " << start << " frame "
                                            << frame << " shape " << static_cast<int>(shape));
            ASSERT_TRUE(SameBits(fast.Spectrum(), literal.Spectrum()));
            ASSERT_EQ(fast.state->DetectLimit, literal.state->DetectLimit);
            ASSERT_EQ(fast.window.LimLabel.Caption(), literal.window.LimLabel.Caption());
            ASSERT_EQ(fast.window.CFARLabel.Caption(), literal.window.CFARLabel.Caption());
          }
        }
  // The inputs exercise single scans, early convergence and the full 21 scans.
  EXPECT_GT(scans_seen[1], 0);
  EXPECT_GT(scans_seen[21], 0);
  int converged_after_several = 0;
  for (int k = 2; k <= 20; ++k) converged_after_several += scans_seen[k];
  EXPECT_GT(converged_after_several, 0);
}

TEST(LineDetectorTest, BandRoundsItsLowerBoundHalfToEvenAndLabelsIt) {
  const struct {
    int position;
    int low;
    const char* caption;
  } cases[] = {{5, 2, "CFAR : 2 .. 10"},    {7, 4, "CFAR : 4 .. 14"},
               {9, 4, "CFAR : 4 .. 18"},    {20, 10, "CFAR : 10 .. 40"},
               {21, 10, "CFAR : 10 .. 42"}, {25, 12, "CFAR : 12 .. 50"},
               {49, 24, "CFAR : 24 .. 98"}, {50, 25, "CFAR : 25 .. 100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(CfarLowerBound(c.position), c.low);
    Fixture f(1024);
    f.Band(c.position).Fill(1.0).Run();
    EXPECT_EQ(f.window.CFARLabel.Caption(), c.caption);
  }
}

TEST(LineDetectorTest, LimitLabelShowsTheValueTheFirstScanStartedWith) {
  Fixture f(1024);  // default settings: adaptive, CFARTrackBar 20, DetectLimit 20
  f.Fill(0.0).Run();
  EXPECT_EQ(f.window.LimLabel.Caption(), "Limit : 20");
  EXPECT_EQ(f.window.CFARLabel.Caption(), "CFAR : 10 .. 40");
  EXPECT_EQ(f.state->DetectLimit, 41);  // the adapted value is not shown

  f.state->DetectLimit = -13;
  f.Fill(1.0).Run();
  EXPECT_EQ(f.window.LimLabel.Caption(), "Limit : -13");
}

// A flat spectrum of 1: the threshold is DetectLimit/10 * 21/20, so the bins
// survive only up to 9.
TEST(LineDetectorTest, FlatSpectrumSurvivesOnlyBelowALimitOfTen) {
  for (int lim : {9, 10}) {
    SCOPED_TRACE(lim);
    Fixture f(1024);
    f.Fixed(lim).Fill(1.0).Run();
    const double expected = lim <= 9 ? 1.0 : 0.0;
    for (int k = 10; k <= 501; ++k) {
      ASSERT_EQ(f.Spectrum()[k].re, expected) << k;
      ASSERT_EQ(f.Spectrum()[k].im, expected) << k;
    }
  }
}

// All zero: every scanned bin survives (0 >= 0), 492 of them, always above the
// band, so each scan raises DetectLimit by one.
TEST(LineDetectorTest, AllZeroSpectrumScansTwentyOneTimesAdaptiveAndOnceFixed) {
  Fixture adaptive(1024);
  adaptive.Fill(0.0).Run();
  EXPECT_EQ(adaptive.state->DetectLimit, 20 + 21);

  Fixture fixed(1024);
  fixed.Fixed(20).Fill(0.0).Run();
  EXPECT_EQ(fixed.state->DetectLimit, 20 + 1);
  fixed.Fixed(3).Fill(0.0).Run();  // the track bar, not the carried value, starts it
  EXPECT_EQ(fixed.state->DetectLimit, 3 + 1);
}

// A background of 1 with isolated peaks of 100 at DetectLimit 20: exactly the
// peaks survive. With CFARTrackBar 20 the band is 10 .. 40.
TEST(LineDetectorTest, CountOnABandEdgeKeepsTheLimitButScansAgain) {
  const struct {
    int peaks;
    int scans;
  } cases[] = {{10, 21}, {40, 21}, {25, 1}, {9, 21}, {41, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peaks);
    Fixture fast(1024), literal(1024);
    for (Fixture* f : {&fast, &literal}) {
      f->Fill(1.0);
      for (int i = 0; i < c.peaks; ++i) f->state->SpectrumBuffer[10 + 12 * i].re = 100.0;
    }
    fast.Run();
    EXPECT_EQ(LiteralDetectLines(*literal.state, literal.window), c.scans);
    EXPECT_TRUE(SameBits(fast.Spectrum(), literal.Spectrum()));
    EXPECT_EQ(fast.state->DetectLimit, literal.state->DetectLimit);
    const bool on_edge = c.peaks == 10 || c.peaks == 40;
    if (on_edge) {
      EXPECT_EQ(fast.state->DetectLimit, 20);
      int survivors = 0;
      for (int k = 10; k <= 501; ++k) survivors += fast.Spectrum()[k].re == 100.0 ? 1 : 0;
      EXPECT_EQ(survivors, c.peaks);
    }
  }
}

// All ones at a fixed limit of 0: exactly the scanned bins survive as 1.
TEST(LineDetectorTest, ClearsTenBinsAtEachEndAndMirrorsReIntoIm) {
  for (int n : {128, 256, 512, 1024}) {
    SCOPED_TRACE(n);
    const int h = n / 2 - 1;
    Fixture f(n);
    f.Fixed(0);
    for (int k = 0; k < 1024; ++k) f.state->SpectrumBuffer[k] = {1.0, 500.0 + k};
    f.Run();
    for (int k = 0; k < 1024; ++k) {
      const ComplexEntry& e = f.Spectrum()[k];
      if (k > h) {
        ASSERT_EQ(e.re, 1.0) << k;  // beyond the folded spectrum nothing is touched
        ASSERT_EQ(e.im, 500.0 + k) << k;
      } else if (k < 10 || k > h - 10) {
        ASSERT_EQ(e.re, 0.0) << k;
        ASSERT_EQ(e.im, 500.0 + k) << k;
      } else {
        ASSERT_EQ(e.re, 1.0) << k;
        ASSERT_EQ(e.im, 1.0) << k;
      }
    }
    if (n == 128) {  // scans bins 10 .. 53
      EXPECT_EQ(f.Spectrum()[53].re, 1.0);
      EXPECT_EQ(f.Spectrum()[54].re, 0.0);
    }
  }
}

TEST(LineDetectorTest, WithoutLoadedDataChangesNothingNotEvenTheLabels) {
  Fixture f(1024);
  f.state->DataLoaded = false;
  f.Fixed(5);
  FillSpectrum(f.state->SpectrumBuffer, Shape::Noise, 99);
  ComplexBuffer before = f.Spectrum();
  f.Run();
  EXPECT_TRUE(SameBits(f.Spectrum(), before));
  EXPECT_EQ(f.state->DetectLimit, 20);
  EXPECT_EQ(f.window.LimLabel.Caption(), "LimLabel");
  EXPECT_EQ(f.window.CFARLabel.Caption(), "CFARLabel");
}

// All-zero frames move DetectLimit by one per scan, so every value below is
// the start value plus the scans made.
TEST(LineDetectorTest, LimitCarriesOverBetweenCallsAndAcrossModeChanges) {
  Fixture f(1024);
  f.Fill(0.0).Run();
  f.Fill(0.0).Run();
  EXPECT_EQ(f.state->DetectLimit, 20 + 42);

  f.Fixed(7).Fill(0.0).Run();
  EXPECT_EQ(f.window.LimLabel.Caption(), "Limit : 7");
  EXPECT_EQ(f.state->DetectLimit, 8);

  f.window.CFARCheckBox.SetChecked(true);  // adapts from what the fixed frame left
  f.Fill(0.0).Run();
  EXPECT_EQ(f.window.LimLabel.Caption(), "Limit : 8");
  EXPECT_EQ(f.state->DetectLimit, 8 + 21);

  f.window.CFARCheckBox.SetChecked(false);  // back to the track bar's position
  f.Fill(0.0).Run();
  EXPECT_EQ(f.window.LimLabel.Caption(), "Limit : 7");
  EXPECT_EQ(f.state->DetectLimit, 8);
}

}  // namespace
}  // namespace sonavel
