/*
 * Tests the FFT from three sides: its tables against their formulas, its results against a
 * brute-force DFT and cases with known answers, and its buffers bit for bit against a literal
 * table-driven transform. A typical test takes a state from StateForSize, loads a frame into
 * WorkBuffer, transforms it and inspects the three complex buffers. The transform overwrites
 * WorkBuffer with its results, so a frame has to be loaded again before every call.
 */
#include "analysis/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "support/fft_reference.h"

namespace sonavel {
namespace {

using Frame = std::vector<std::complex<double>>;
using LongComplex = std::complex<long double>;

constexpr int kNormal = 0;
constexpr int kFine = 1;
constexpr double kPi = std::numbers::pi;

// Bit i moves to bit bits - 1 - i: 3 over ten bits becomes 512 + 256 = 768. With bits = 0 the
// result is 0, which the butterfly test needs at stage 1.
int ReverseBits(int v, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

// Tables built once for 1024 points, as at start-up, then set to 2^e points
// the way the FFT-size handler does it.
std::unique_ptr<AnalysisState> StateForSize(int e) {
  auto s = NewAnalysisState();
  s->FftExponent = 10;
  FFTinit(*s);
  // For e = 7 the next two lines give FftLast 127 and TableStride 8, the same values FFTinit sets
  // for that exponent. The tables stay as they are, since they do not depend on the size.
  s->FftExponent = e;
  s->FftLast = (1 << e) - 1;
  s->TableStride = 1024 >> e;
  return s;
}

// Entries from z.size() on keep their old contents; the tests that fill the buffers beforehand
// count on this.
void LoadFrame(AnalysisState& s, const Frame& z) {
  for (size_t n = 0; n < z.size(); ++n) s.WorkBuffer[n] = {z[n].real(), z[n].imag()};
}

Frame MakeFrame(int size, std::complex<double> (*sample)(int n, int size)) {
  Frame z(size);
  for (int n = 0; n < size; ++n) z[n] = sample(n, size);
  return z;
}

// Uniform values in -100..100 in both parts, or in the real part only.
Frame RandomFrame(std::mt19937& rng, int size, bool complex_parts) {
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  Frame z(size);
  // Braces evaluate from left to right, so the real part is drawn first and a given seed yields
  // its numbers in a fixed order. A real frame draws one number per entry, not two.
  for (auto& v : z) v = {value(rng), complex_parts ? value(rng) : 0.0};
  return z;
}

// Values of up to a million dwarf the frames' 100, so a transform that reads an entry above its
// size gives plainly different results.
void FillWithGarbage(ComplexBuffer& buffer, std::mt19937& rng) {
  std::uniform_real_distribution<double> value(-1e6, 1e6);
  for (auto& entry : buffer) entry = {value(rng), value(rng)};
}

void Transform(AnalysisState& s, int accuracy) { TransformFrame(s, accuracy); }

std::vector<LongComplex> BruteForceDft(const Frame& z) {
  const int size = static_cast<int>(z.size());
  std::vector<LongComplex> root(size);
  for (int m = 0; m < size; ++m)
    root[m] = std::polar(1.0L, -2 * std::numbers::pi_v<long double> * m / size);
  std::vector<LongComplex> x(size);
  // The roots repeat every N, so f * n is reduced modulo N to find its root: with N = 128, f = 5
  // and n = 30, the product 150 uses root 22. This takes N * N steps but no butterfly, so it
  // shares no method with the transform under test.
  for (int f = 0; f < size; ++f)
    for (int n = 0; n < size; ++n)
      x[f] += LongComplex(z[n].real(), z[n].imag()) * root[(int64_t{f} * n) % size];
  return x;
}

// The modulus as each accuracy estimates it, divided by N.
long double ExpectedMagnitude(LongComplex x, int accuracy, int size) {
  if (accuracy == kFine) return std::abs(x) / size;
  const long double a = std::fabs(x.real()), b = std::fabs(x.imag());
  // For 3 + 4i this is 4 + 0.33 * 3 = 4.99 before the division, where Fine has 5.
  return (a >= b ? a + 0.33L * b : b + 0.33L * a) / size;
}

// Takes the shorter way round the circle: 3.1 and -3.1 differ by 6.2, but the angle between them
// is about 0.083. A plain difference would fail for phases on either side of pi.
long double AngleBetween(long double p, long double q) {
  return std::fabs(std::remainder(p - q, 2 * std::numbers::pi_v<long double>));
}

TEST(FftTablesTest, ZWEIpowerAndQuersumme) {
  // An exponent of -3 is expected to give 1, as 0 does; 30 is the largest whose power fits an
  // int32_t.
  const struct {
    int32_t n, power;
  } powers[] = {{-3, 1}, {0, 1}, {1, 2}, {7, 128}, {10, 1024}, {30, 1 << 30}};
  for (const auto& c : powers) EXPECT_EQ(ZWEIpower(c.n), c.power) << "n = " << c.n;

  // Only the ten lowest bits count: 1024 has its single one above them and gives 0, and 4095 gives
  // 10 rather than 12.
  const struct {
    int32_t a, ones;
  } sums[] = {{0, 0}, {1, 1}, {3, 2}, {682, 5}, {1023, 10}, {1024, 0}, {1025, 1}, {4095, 10}};
  for (const auto& c : sums) EXPECT_EQ(Quersumme(c.a), c.ones) << "a = " << c.a;
}

TEST(FftTablesTest, BuildsOneSetOfTablesForEverySize) {
  auto big = NewAnalysisState();
  big->FftExponent = 10;
  FFTinit(*big);
  EXPECT_EQ(big->FftLast, 1023);
  EXPECT_EQ(big->TableStride, 1);

  auto small = NewAnalysisState();
  small->FftExponent = 7;
  FFTinit(*small);
  EXPECT_EQ(small->FftLast, 127);
  EXPECT_EQ(small->TableStride, 8);
  // The tables must be the same for either exponent, as a smaller transform steps through the
  // 1024-point ones by TableStride. Only FftLast and TableStride may differ.
  EXPECT_EQ(std::memcmp(small->ButterflyTable, big->ButterflyTable, sizeof big->ButterflyTable), 0);
  EXPECT_EQ(small->BitReverse, big->BitReverse);

  for (int i = 0; i < 1024; ++i) {
    const long double angle = 2 * std::numbers::pi_v<long double> * i / 1024;
    EXPECT_NEAR(big->TwiddleTable[i].Sin, std::sin(angle), 1e-15) << "i = " << i;
    EXPECT_NEAR(big->TwiddleTable[i].Cos, std::cos(angle), 1e-15) << "i = " << i;
  }
  // The tolerance above would let a tiny sine pass at index 0; here exactly 0 and 1 are required.
  EXPECT_EQ(big->TwiddleTable[0].Sin, 0.0);
  EXPECT_EQ(big->TwiddleTable[0].Cos, 1.0);
}

TEST(FftTablesTest, BitReverseMirrorsTheTenLowestBits) {
  auto s = StateForSize(10);
  // These pairs are literal numbers, so an error in ReverseBits cannot hide the same error in the
  // table; the loop below then covers all 1024 entries.
  const struct {
    int j, reversed;
  } examples[] = {{0, 0}, {1, 512}, {2, 256}, {3, 768}, {512, 1}, {1023, 1023}};
  for (const auto& c : examples) EXPECT_EQ(s->BitReverse[c.j], c.reversed) << "j = " << c.j;
  for (int j = 0; j < 1024; ++j) ASSERT_EQ(s->BitReverse[j], ReverseBits(j, 10)) << "j = " << j;
}

TEST(FftTablesTest, ButterflyTablePairsElementsAndTwiddlesTheUpperOneByItsReversedBlock) {
  auto s = StateForSize(10);
  for (int stage = 1; stage <= 10; ++stage) {
    // The distance between partners, from 512 at stage 1 down to 1 at stage 10. Elements form
    // blocks of 2 * h, and the second half of each block is the upper one, which alone carries a
    // twiddle.
    const int h = 1 << (10 - stage);
    for (int k = 0; k < 1024; ++k) {
      SCOPED_TRACE(testing::Message() << "stage " << stage << ", element " << k);
      const int32_t* entry = s->ButterflyTable[k][stage - 1];
      const bool upper = (k / h) % 2 == 1;
      ASSERT_EQ(entry[Partner], upper ? k - h : k + h);
      ASSERT_EQ(entry[Lower], upper ? 1 : 0);
      ASSERT_EQ(entry[Twiddle], upper ? h * ReverseBits(k / (2 * h), stage - 1) : 0);
    }
  }
  // Element 3 at stage 10 has h = 1 and lies in block 3 / 2 = 1, which reversed over nine bits is
  // 256. Element 768 at stage 2 has h = 256 and lies in block 1, which reversed over one bit stays
  // 1, and 256 * 1 is 256 again.
  EXPECT_EQ(s->ButterflyTable[3][10 - 1][Twiddle], 256);
  EXPECT_EQ(s->ButterflyTable[768][2 - 1][Twiddle], 256);
}

// Random frames against a brute-force DFT in long double: folded bins,
// magnitudes in natural order, bins in bit-reversed order, and Fine phases.
TEST(FftTest, MatchesLongDoubleDftAtEverySizeAndAccuracy) {
  // The fixed seed makes a failure repeat with the same frames.
  std::mt19937 rng(20240611);
  for (int e = 7; e <= 10; ++e) {
    for (int accuracy : {kNormal, kFine}) {
      SCOPED_TRACE(testing::Message() << "N = " << (1 << e) << ", accuracy " << accuracy);
      const int size = 1 << e;
      auto s = StateForSize(e);
      const Frame z = RandomFrame(rng, size, true);
      LoadFrame(*s, z);
      Transform(*s, accuracy);
      const std::vector<LongComplex> x = BruteForceDft(z);

      double peak = 0;
      for (const auto& v : z) peak = std::max({peak, std::fabs(v.real()), std::fabs(v.imag())});
      // A few units of 64-bit rounding of the frame's largest part.
      const long double tol_m = 16 * std::numeric_limits<double>::epsilon() * peak;  // M, scaled
      const long double tol_x = tol_m * size;  // the unscaled DFT values
      std::vector<long double> m(size);
      for (int f = 0; f < size; ++f) m[f] = ExpectedMagnitude(x[f], accuracy, size);

      // The stage counter ends at 11 for the shorter transforms too, not at e + 1.
      EXPECT_EQ(s->Stage, 11);
      EXPECT_NEAR(s->SpectrumBuffer[0].re, m[0], tol_m);
      // Bins i and N - i are folded into one: at N = 128, bin 5 holds the magnitudes of 5 and 123.
      // Two magnitudes bring two errors, hence the doubled tolerance. Bin 0 has no mirror and
      // stands alone above.
      for (int i = 1; i < size / 2; ++i)
        ASSERT_NEAR(s->SpectrumBuffer[i].re, m[i] + m[size - i], 2 * tol_m) << "bin " << i;
      for (int f = 0; f < size; ++f) ASSERT_NEAR(s->WorkBuffer[f].re, m[f], tol_m) << "f " << f;

      for (int k = 0; k < size; ++k) {
        // Position k holds the value of the bin whose number is k with its e bits reversed. Normal
        // leaves the absolute values of both parts there, Fine the signed ones.
        const LongComplex v = x[ReverseBits(k, e)];
        const long double re = accuracy == kFine ? v.real() : std::fabs(v.real());
        const long double im = accuracy == kFine ? v.imag() : std::fabs(v.imag());
        // The real parts of the lower half have been replaced by the folded bins, so only the
        // upper half still shows the transform's own; the imaginary parts survive everywhere.
        if (k >= size / 2) {
          ASSERT_NEAR(s->SpectrumBuffer[k].re, re, tol_x) << "position " << k;
        }
        ASSERT_NEAR(s->SpectrumBuffer[k].im, im, tol_x) << "position " << k;
      }

      if (accuracy == kFine) {
        for (int f = 0; f < size; ++f) {
          ASSERT_NEAR(s->PolarBuffer[f].re, m[f], tol_m) << "f " << f;
          ASSERT_EQ(s->WorkBuffer[f].im, s->PolarBuffer[f].im) << "f " << f;
          // The real part comes first, so the phase is measured from the imaginary axis: a bin of
          // angle a has phase pi / 2 - a.
          const long double phase = std::atan2(x[f].real(), x[f].imag());
          // An error of tol_x in the bin turns its angle by about tol_x / |x|, so weak bins are
          // allowed more.
          ASSERT_LE(AngleBetween(s->PolarBuffer[f].im, phase), tol_x / std::abs(x[f])) << "f " << f;
        }
      }
    }
  }
}

// The fused transform leaves all three buffers bit for bit as the literal
// passes do, with garbage above N and a PolarBuffer left from earlier, through
// a sequence of frames that switches between the accuracies.
TEST(FftTest, TransformFrameIsBitIdenticalToTheTableDrivenPasses) {
  std::mt19937 rng(7);
  // Both states live through all the steps, so what one call leaves behind is there for the next.
  // A Normal call after a Fine one finds a filled PolarBuffer, and zeros are tried after frames
  // that were not zero.
  const struct {
    int accuracy;
    const char* frame;
  } steps[] = {{kFine, "complex"},
               {kNormal, "complex"},
               {kNormal, "real, signed zeros"},
               {kFine, "real, signed zeros"},
               {kNormal, "-0 + 0i"},
               {kFine, "-0 + 0i"},
               {kFine, "zeros"},
               {kNormal, "zeros"}};
  for (int e = 7; e <= 10; ++e) {
    const int size = 1 << e;
    auto fast = StateForSize(e);
    auto literal = StateForSize(e);
    for (ComplexBuffer AnalysisState::*buffer :
         {&AnalysisState::WorkBuffer, &AnalysisState::SpectrumBuffer,
          &AnalysisState::PolarBuffer}) {
      // Both states get the same garbage, so a buffer entry that neither transform writes still
      // compares equal.
      FillWithGarbage(fast.get()->*buffer, rng);
      literal.get()->*buffer = fast.get()->*buffer;
    }
    for (const auto& step : steps) {
      SCOPED_TRACE(testing::Message() << "N = " << size << ", accuracy " << step.accuracy << ", "
                                      << step.frame << " frame");
      Frame z = RandomFrame(rng, size, std::strcmp(step.frame, "complex") == 0);
      if (std::strcmp(step.frame, "zeros") == 0) z.assign(size, 0.0);
      // A -0 survives only where nothing multiplies it by 1 or adds +0 to it.
      if (std::strcmp(step.frame, "-0 + 0i") == 0) z.assign(size, {-0.0, 0.0});
      // Every third entry changes: n = 0 and n = 6 become -0 - 0i, n = 3 becomes 0 - 0i.
      if (std::strcmp(step.frame, "real, signed zeros") == 0)
        for (int n = 0; n < size; n += 3) z[n] = {n % 2 ? 0.0 : -0.0, -0.0};
      LoadFrame(*fast, z);
      LoadFrame(*literal, z);
      const ComplexBuffer polar_before = fast->PolarBuffer;

      Transform(*fast, step.accuracy);
      test::LiteralTransform(*literal, step.accuracy);

      EXPECT_EQ(fast->Stage, literal->Stage);
      // Comparing bytes tells -0 from +0, which a comparison of doubles treats as equal.
      EXPECT_EQ(std::memcmp(&fast->WorkBuffer, &literal->WorkBuffer, sizeof(ComplexBuffer)), 0);
      EXPECT_EQ(std::memcmp(&fast->SpectrumBuffer, &literal->SpectrumBuffer, sizeof(ComplexBuffer)),
                0);
      EXPECT_EQ(std::memcmp(&fast->PolarBuffer, &literal->PolarBuffer, sizeof(ComplexBuffer)), 0);
      if (step.accuracy == kNormal) {
        // The literal transform alone could not show this: Normal must leave PolarBuffer
        // untouched, not merely change it in the same way.
        EXPECT_EQ(std::memcmp(&fast->PolarBuffer, &polar_before, sizeof(ComplexBuffer)), 0);
      }
    }
  }
}

// Five whole cycles fit the frame at every size, so the energy falls into bins 5 and N - 5 alone
// and all others are 0 up to rounding.
std::complex<double> Cosine50Phase0(int n, int size) {
  return 50 * std::cos(2 * kPi * 5 * n / size);
}
std::complex<double> Cosine50Phase07(int n, int size) {
  return 50 * std::cos(2 * kPi * 5 * n / size + 0.7);
}
double Bin5Is(int i, double value) { return i == 5 ? value : 0.0; }
// NaN marks bins whose phase has no useful expected value, such as those holding nothing but
// rounding. It is unequal even to itself, so it has to be found with isnan.
constexpr double kNoPhase = std::numeric_limits<double>::quiet_NaN();

// One input with its expected folded bins and phases, as functions of the size, so that a single
// entry serves all four sizes. A null phase means that none is checked, as for Normal, which
// computes none.
struct ExactCase {
  const char* what;
  int accuracy;
  std::complex<double> (*sample)(int n, int size);
  double (*bin)(int i, int size);    // folded bin i
  double (*phase)(int f, int size);  // Fine phase of bin f; NaN where not checked
};

// A cosine of amplitude 50 puts 25 into bin 5 and 25 into its mirror, which fold to 50. At phase
// 0.7 Normal gives 50 * (0.765 + 0.33 * 0.644), about 48.9, and the Fine phase is pi / 2 - 0.7.
// The impulse has magnitude 1 / N in every bin, doubled by folding except in bin 0. For 1 + 1i bin
// 0 is 1.33 in Normal and the square root of 2 in Fine. The impulse, the zeros and the constant -3
// expect phase 0 in the bins checked.
const ExactCase kExactCases[] = {
    {"cosine of amplitude 50, 5 cycles, phase 0", kNormal, Cosine50Phase0,
     [](int i, int) { return Bin5Is(i, 50); }, nullptr},
    {"cosine of amplitude 50, 5 cycles, phase 0", kFine, Cosine50Phase0,
     [](int i, int) { return Bin5Is(i, 50); },
     [](int f, int) { return f == 5 ? kPi / 2 : kNoPhase; }},
    {"cosine of amplitude 50, 5 cycles, phase 0.7", kNormal, Cosine50Phase07,
     [](int i, int) { return Bin5Is(i, 50 * (std::cos(0.7) + 0.33 * std::sin(0.7))); }, nullptr},
    {"cosine of amplitude 50, 5 cycles, phase 0.7", kFine, Cosine50Phase07,
     [](int i, int) { return Bin5Is(i, 50); },
     [](int f, int) { return f == 5 ? kPi / 2 - 0.7 : kNoPhase; }},
    {"unit impulse at position 0", kNormal,
     [](int n, int) { return std::complex(n == 0 ? 1.0 : 0.0); },
     [](int i, int size) { return (i == 0 ? 1.0 : 2.0) / size; }, nullptr},
    {"unit impulse at position 0", kFine,
     [](int n, int) { return std::complex(n == 0 ? 1.0 : 0.0); },
     [](int i, int size) { return (i == 0 ? 1.0 : 2.0) / size; }, [](int, int) { return 0.0; }},
    {"constant 1 + 1i", kNormal, [](int, int) { return std::complex(1.0, 1.0); },
     [](int i, int) { return i == 0 ? 1.33 : 0.0; }, nullptr},
    {"constant 1 + 1i", kFine, [](int, int) { return std::complex(1.0, 1.0); },
     [](int i, int) { return i == 0 ? std::sqrt(2.0) : 0.0; },
     [](int f, int) { return f == 0 ? kPi / 4 : kNoPhase; }},
    {"zeros", kNormal, [](int, int) { return std::complex(0.0); }, [](int, int) { return 0.0; },
     nullptr},
    {"zeros", kFine, [](int, int) { return std::complex(0.0); }, [](int, int) { return 0.0; },
     [](int, int) { return 0.0; }},
    {"constant -3", kNormal, [](int, int) { return std::complex(-3.0); },
     [](int i, int) { return i == 0 ? 3.0 : 0.0; }, nullptr},
    {"constant -3", kFine, [](int, int) { return std::complex(-3.0); },
     [](int i, int) { return i == 0 ? 3.0 : 0.0; },
     [](int f, int) { return f == 0 ? 0.0 : kNoPhase; }},
};

TEST(FftTest, ExactCasesAtEverySize) {
  for (const ExactCase& c : kExactCases) {
    for (int e = 7; e <= 10; ++e) {
      const int size = 1 << e;
      SCOPED_TRACE(testing::Message() << c.what << ", accuracy " << c.accuracy << ", N = " << size);
      auto s = StateForSize(e);
      LoadFrame(*s, MakeFrame(size, c.sample));
      Transform(*s, c.accuracy);
      for (int i = 0; i < size / 2; ++i)
        EXPECT_NEAR(s->SpectrumBuffer[i].re, c.bin(i, size), 1e-12) << "bin " << i;
      // The pointer is tested in the loop condition, so a case without phases skips the loop and
      // never calls through null.
      for (int f = 0; c.phase && f < size; ++f) {
        const double phase = c.phase(f, size);
        if (!std::isnan(phase)) {
          EXPECT_NEAR(s->PolarBuffer[f].im, phase, 1e-12) << "bin " << f;
        }
      }
    }
  }
}

// 1 cycle per frame at phase 2.5, amplitude 50: Re X[1] = 64 * 50 * cos 2.5 < 0.
TEST(FftTest, At128PointsPosition64HoldsBin1AndEntriesFrom128OnAreLeftAlone) {
  // About -2564. Bin 1 lands at position 64 because 1 reversed over seven bits is 64; its negative
  // sign shows whether the accuracy keeps signs or takes absolute values.
  const double re_x1 = 64 * 50 * std::cos(2.5);
  for (int accuracy : {kNormal, kFine}) {
    SCOPED_TRACE(testing::Message() << "accuracy " << accuracy);
    auto s = StateForSize(7);
    for (int k = 0; k < 1024; ++k) {
      // The four fractions differ, so no entry equals one of another buffer or part, and a value
      // copied to the wrong place is noticed.
      s->SpectrumBuffer[k] = {k + 0.25, -k - 0.5};
      s->PolarBuffer[k] = {-k - 0.75, k + 0.125};
    }
    const ComplexBuffer spectrum_before = s->SpectrumBuffer;
    const ComplexBuffer polar_before = s->PolarBuffer;
    LoadFrame(*s, MakeFrame(128, [](int n, int size) {
      return std::complex(50 * std::cos(2 * kPi * n / size + 2.5));
    }));
    Transform(*s, accuracy);
    EXPECT_NEAR(s->SpectrumBuffer[64].re, accuracy == kFine ? re_x1 : std::fabs(re_x1), 1e-10);
    // The cosine of 2.5 is negative, so -cos is its modulus, 0.801, and the larger part beside the
    // sine's 0.598. Normal thus gives about 49.93.
    const double bin1 = accuracy == kFine ? 50 : 50 * (-std::cos(2.5) + 0.33 * std::sin(2.5));
    EXPECT_NEAR(s->SpectrumBuffer[1].re, bin1, 1e-12);
    EXPECT_EQ(
        std::memcmp(&s->SpectrumBuffer[128], &spectrum_before[128], 896 * sizeof(ComplexEntry)), 0);
    EXPECT_EQ(std::memcmp(&s->PolarBuffer[128], &polar_before[128], 896 * sizeof(ComplexEntry)), 0);
    // Above the frame WorkBuffer does not keep its own entries: it ends with the old ones of
    // PolarBuffer after Fine and of SpectrumBuffer after Normal.
    const ComplexBuffer& expected_above = accuracy == kFine ? polar_before : spectrum_before;
    EXPECT_EQ(std::memcmp(&s->WorkBuffer[128], &expected_above[128], 896 * sizeof(ComplexEntry)),
              0);
  }
}

// Cosines with 5 cycles per frame at phase 0.7; the accuracy changes between
// calls on one state, and Normal calls leave the last Fine PolarBuffer alone.
TEST(FftTest, TakesTheAccuracyOfEveryCall) {
  auto s = StateForSize(10);
  const struct {
    int accuracy;
    double amplitude;
  } calls[] = {{kFine, 50}, {kNormal, 20}, {kNormal, 30}, {kFine, 20}, {kNormal, 50}};
  // The first call is Fine and replaces this copy, so each later Normal call is compared with a
  // real Fine result.
  ComplexBuffer last_fine_polar = s->PolarBuffer;
  for (const auto& call : calls) {
    SCOPED_TRACE(testing::Message()
                 << "accuracy " << call.accuracy << ", amplitude " << call.amplitude);
    Frame z(1024);
    for (int n = 0; n < 1024; ++n) z[n] = call.amplitude * std::cos(2 * kPi * 5 * n / 1024 + 0.7);
    LoadFrame(*s, z);
    TransformFrame(*s, call.accuracy);
    const double expected = call.accuracy == kFine
                                ? call.amplitude
                                : call.amplitude * (std::cos(0.7) + 0.33 * std::sin(0.7));
    EXPECT_NEAR(s->SpectrumBuffer[5].re, expected, 1e-12);
    if (call.accuracy == kFine) {
      // PolarBuffer is not folded: bin 5 has half the amplitude, and bin 1019 has the other half.
      EXPECT_NEAR(s->PolarBuffer[5].re, call.amplitude / 2, 1e-12);
      last_fine_polar = s->PolarBuffer;
    } else {
      EXPECT_EQ(std::memcmp(&s->PolarBuffer, &last_fine_polar, sizeof(ComplexBuffer)), 0);
    }
  }
}

}  // namespace
}  // namespace sonavel
