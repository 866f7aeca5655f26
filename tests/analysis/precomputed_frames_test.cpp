#include "analysis/precomputed_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/fft.h"
#include "analysis/refresh.h"

namespace sonavel {
namespace {

// Each reported frame: its channel and start, its cleaned spectrum and, in
// fine accuracy, the phases the drawing colours it by.
class Rows : public FrameObserver {
 public:
  explicit Rows(const AnalysisState& s) : s_(s) {}
  void FrameAnalysed(const FrameReport& f) override {
    std::vector<double> row = {double(f.channel), double(f.first_sample),
                               double(f.detector.start_limit)};
    for (const ComplexEntry& bin : f.spectrum) row.push_back(bin.re);
    if (f.settings->accuracy == 1)
      for (size_t k = 0; k < f.spectrum.size(); ++k) row.push_back(s_.PolarBuffer[k].im);
    rows.push_back(row);
  }
  std::vector<std::vector<double>> rows;

 private:
  const AnalysisState& s_;
};

std::unique_ptr<AnalysisState> TwoToneState(int samples) {
  auto s = NewAnalysisState();
  s->FftExponent = 10;
  FFTinit(*s);
  s->DataLoaded = s->FileValid = s->DetectorOn = true;
  s->SampleCount = samples;
  for (int p = 1; p <= samples; ++p) {
    s->Samples[0][p] = static_cast<uint8_t>(128 + 60 * std::sin(p * 0.37) + (p * 7919) % 23);
    s->Samples[1][p] = static_cast<uint8_t>(128 + 40 * std::sin(p * 0.11) + (p * 131) % 17);
  }
  return s;
}

void ExpectSameBits(const Rows& got, const Rows& want) {
  ASSERT_EQ(got.rows.size(), want.rows.size());
  for (size_t f = 0; f < want.rows.size(); ++f)
    ASSERT_EQ(
        std::memcmp(got.rows[f].data(), want.rows[f].data(), want.rows[f].size() * sizeof(double)),
        0)
        << "frame " << f;
}

// Two refreshes in a row (the detector carries its limit from the first to
// the second) that take their spectra made ahead get exactly what two that
// transform every frame themselves get, frame for frame and bit for bit.
TEST(PrecomputedFramesTest, RefreshesThatTakeThemGetWhatTheyComputeThemselves) {
  struct Case {
    int exponent, accuracy, hop, samples, channels;
  };
  const Case cases[] = {
      {10, 0, 100, 10000, 2}, {10, 1, 100, 10000, 0}, {7, 1, 1, 30000, 2}, {9, 0, 0, 5000, 1},
      {10, 0, -1, 5000, 2},   {8, 0, 50, 256 + 2, 0},  // a single frame: no second thread
      {10, 0, 100, 1000, 2},                           // shorter than one frame: nothing to make
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "N 2^" << c.exponent << " accuracy " << c.accuracy << " hop " << c.hop
                 << " samples " << c.samples << " channels " << c.channels);
    AnalysisSettings settings;
    settings.fft_exponent = c.exponent;
    settings.accuracy = c.accuracy;
    settings.hop_units = c.hop;
    settings.channel_choice = c.channels;
    auto plain = TwoToneState(c.samples), ahead = TwoToneState(c.samples);
    ApplySettings(*ahead, settings);
    PrecomputedFrames spectra(*ahead, settings);
    for (int refresh = 1; refresh <= 2; ++refresh) {
      SCOPED_TRACE(testing::Message() << "refresh " << refresh);
      Rows computed(*plain), taken(*ahead);
      Refresh(*plain, settings, computed);
      Refresh(*ahead, settings, taken, &spectra);
      ExpectSameBits(taken, computed);
      EXPECT_EQ(ahead->DetectLimit, plain->DetectLimit);
      // Every frame the refresh analysed was taken, and no other.
      int provided = 0;
      for (int32_t channel : {0, 1})
        for (int32_t frame = 0; frame <= kMaxFramesPerChannel + 1; ++frame)
          provided += spectra.Provides(channel, frame) ? 1 : 0;
      EXPECT_EQ(provided, static_cast<int>(computed.rows.size()));
    }
  }
}

}  // namespace
}  // namespace sonavel
