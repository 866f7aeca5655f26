// The measuring transform: its levels against a plain DFT, its whitening
// against the plain median of each block, its block medians against
// std::nth_element, and the same frames whatever the threads and the order
// they are asked in.
#include "measure/measuring_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <random>

namespace sonavel {
namespace {

// Two tones over noise, on two channels of a little difference.
RecordingSamples Tones(int rate, double seconds) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.01);
  const auto frames = static_cast<int64_t>(seconds * rate);
  std::vector<float> interleaved;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const double tone = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 1234.5 * t);
    interleaved.push_back(static_cast<float>(tone + noise(random)));
    interleaved.push_back(static_cast<float>(0.9 * tone + noise(random)));
  }
  RecordingSamples r;
  r.Reset(2, rate, RecordingSamples::Precision::Int16);
  r.AppendFloat(interleaved.data(), frames);
  return r;
}

// The whitening from the levels alone, as the transform defines it.
std::vector<float> Whitened(const std::vector<float>& level) {
  const int bins = static_cast<int>(level.size()), block = 32;
  const int blocks = std::max(1, (bins + block - 1) / block);
  std::vector<float> medians;
  for (int k = 0; k < blocks; ++k) {
    std::vector<float> part(level.begin() + k * block,
                            level.begin() + std::min(bins, (k + 1) * block));
    std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
    medians.push_back(part[part.size() / 2]);
  }
  std::vector<float> white(bins);
  for (int b = 0; b < bins; ++b) {
    const double at = (b - (block - 1) / 2.0) / block;
    const int k = std::clamp(static_cast<int>(std::floor(at)), 0, blocks - 1);
    const int next = std::min(k + 1, blocks - 1);
    const double frac = std::clamp(at - k, 0.0, 1.0);
    const double floor_db = medians[k] * (1 - frac) + medians[next] * frac;
    white[b] = std::max(0.0f, static_cast<float>(level[b] - floor_db));
  }
  return white;
}

TEST(MeasuringTransformTest, LevelsAreTheWindowedSpectrumAndWhiteningTheBlockMedians) {
  const RecordingSamples r = Tones(8000, 1.0);
  MeasuringTransform t(r, 30, 3600, 0.04, 1);
  const int bins = t.BinCount();
  const int length = static_cast<int>(std::lround(t.WindowSeconds() * 8000));
  const int size = 2 * length;
  const double sigma = t.WindowSigmaSeconds() * 8000;
  for (int64_t frame : {int64_t{0}, int64_t{17}, t.FrameCount() - 1}) {
    SCOPED_TRACE(frame);
    std::vector<float> level(bins), white(bins);
    t.Frame(frame, level.data(), white.data());
    // A plain DFT of each channel under the normalised window, their powers
    // averaged.
    std::vector<float> a(length), b(length);
    r.Read(0, frame * 80, length, a.data());
    r.Read(1, frame * 80, length, b.data());
    std::vector<double> window(length);
    double sum = 0;
    for (int n = 0; n < length; ++n) {
      const double x = (n - (length - 1) / 2.0) / sigma;
      sum += window[n] = std::exp(-0.5 * x * x);
    }
    for (int k = 0; k < bins; k += 7) {
      std::complex<double> bin_a = 0, bin_b = 0;
      for (int n = 0; n < length; ++n) {
        const std::complex<double> turn =
            window[n] / sum * std::polar(1.0, -2 * M_PI * (t.FirstBin() + k) * n / size);
        bin_a += double(a[n]) * turn;
        bin_b += double(b[n]) * turn;
      }
      const double power = 0.5 * (std::norm(bin_a) + std::norm(bin_b));
      EXPECT_NEAR(level[k], 10 * std::log10(power + 1e-30), 0.01) << "bin " << k;
    }
    EXPECT_EQ(white, Whitened(level));
    // The tone at 440 Hz stands far above its neighbourhood.
    const int tone = static_cast<int>(std::lround(440 / t.BinHz())) - t.FirstBin();
    EXPECT_GT(white[tone], 20.0f);
  }
}

// The medians come out of blocks sorted side by side, a short last block
// filled out: ties, short blocks and bands of a block or none are where they
// could part from the median that std::nth_element picks.
TEST(MeasuringTransformTest, BlockMediansAreTheMiddleOfEachBlockSorted) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> any(-120.0f, 20.0f);
  std::uniform_int_distribution<int> few(0, 3);
  const struct {
    const char* name;
    std::function<float(int)> level;  // of a bin
  } kinds[] = {
      {"distinct", [&](int) { return any(random); }},
      {"few values", [&](int) { return -60.0f + 10.0f * static_cast<float>(few(random)); }},
      {"all equal", [](int) { return -300.0f; }},
      {"rising", [](int b) { return 0.5f * static_cast<float>(b); }},
      {"falling", [](int b) { return -0.5f * static_cast<float>(b); }},
  };
  for (int bins : {0, 1, 2, 5, 16, 31, 32, 33, 48, 95, 257, 264, 1363}) {
    // One finder for every kind: each frame is found afresh in the same lanes.
    measuring_transform::BlockMedians medians(bins);
    const int blocks = std::max(1, (bins + 31) / 32);
    ASSERT_EQ(medians.Blocks(), blocks);
    for (const auto& kind : kinds) {
      SCOPED_TRACE(testing::Message() << bins << " bins, " << kind.name);
      std::vector<float> level(bins);
      for (int b = 0; b < bins; ++b) level[b] = kind.level(b);
      const float* found = medians.Find(level.data());
      if (bins == 0) {
        EXPECT_EQ(found[0], 0.0f);
        continue;
      }
      for (int k = 0; k < blocks; ++k) {
        std::vector<float> part(level.begin() + k * 32,
                                level.begin() + std::min(bins, k * 32 + 32));
        std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
        EXPECT_EQ(found[k], part[part.size() / 2]) << "block " << k;
      }
    }
  }
}

TEST(MeasuringTransformTest, FramesAreTheSameWhateverTheThreadsAndTheOrder) {
  const RecordingSamples r = Tones(8000, 3.0);
  MeasuringTransform alone(r, 30, 3600, 0.04, 1);
  const int bins = alone.BinCount();
  const int64_t frames = alone.FrameCount();
  std::vector<float> level(bins), white(bins), expected_level(frames * bins),
      expected_white(frames * bins);
  for (int64_t f = 0; f < frames; ++f)
    alone.Frame(f, &expected_level[f * bins], &expected_white[f * bins]);
  // In order (transformed ahead in batches), backwards, and jumping about.
  std::vector<int64_t> orders[3];
  for (int64_t f = 0; f < frames; ++f) orders[0].push_back(f);
  orders[1].assign(orders[0].rbegin(), orders[0].rend());
  for (int64_t f = 0; f < frames; ++f) orders[2].push_back((f * 37) % frames);
  for (int threads : {2, 3, 8})
    for (const auto& order : orders) {
      SCOPED_TRACE(threads);
      MeasuringTransform t(r, 30, 3600, 0.04, threads);
      for (int64_t f : order) {
        t.Frame(f, level.data(), white.data());
        ASSERT_TRUE(std::equal(level.begin(), level.end(), &expected_level[f * bins])) << f;
        ASSERT_TRUE(std::equal(white.begin(), white.end(), &expected_white[f * bins])) << f;
      }
    }
}

}  // namespace
}  // namespace sonavel
