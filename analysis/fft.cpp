#include "analysis/fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sonavel {
namespace {

constexpr int kStages = kFftStages;

int32_t TwiddleOf(const AnalysisState& s, int k, int stage) {
  return s.ButterflyTable[k][stage - 1][Twiddle];
}

#if !defined(__SSE2__)
// Multiplies v by e^(-2*pi*i*t/1024) in exactly the form of ApplyTwiddles, so
// that the fused stages stay bit-identical to the table-driven passes.
inline ComplexEntry Rotate(ComplexEntry v, SinCos w) {
  return {v.re * w.Cos + v.im * w.Sin, v.im * w.Cos - v.re * w.Sin};
}
#endif

// The h butterflies of one block. Without kRotate the upper value is taken as
// it is: multiplying by (0, 1) instead would turn a -0 into +0. With kKeep,
// keep receives the rotated inputs, as ApplyTwiddles would leave them.
template <bool kRotate, bool kKeep>
void Butterflies(const ComplexEntry* in, ComplexEntry* out, ComplexEntry* keep, int base, int h,
                 SinCos w) {
#if defined(__SSE2__)
  // One entry per register, re in the low lane. The rotation is formed as
  // (re*c + im*s, im*c + re*(-s)), which rounds exactly as im*c - re*s does.
  const __m128d cos2 = _mm_set1_pd(w.Cos);
  const __m128d sin_neg = _mm_set_pd(-w.Sin, w.Sin);
  const double* src = &in[0].re;
  double* dst = &out[0].re;
  for (int j = base; j < base + h; ++j) {
    const __m128d x = _mm_loadu_pd(src + 2 * j);
    __m128d y = _mm_loadu_pd(src + 2 * (j + h));
    if constexpr (kRotate) {
      const __m128d swapped = _mm_shuffle_pd(y, y, 1);
      y = _mm_add_pd(_mm_mul_pd(y, cos2), _mm_mul_pd(swapped, sin_neg));
    }
    if constexpr (kKeep) {
      _mm_storeu_pd(&keep[j].re, x);
      _mm_storeu_pd(&keep[j + h].re, y);
    }
    _mm_storeu_pd(dst + 2 * j, _mm_add_pd(x, y));
    _mm_storeu_pd(dst + 2 * (j + h), _mm_sub_pd(x, y));
  }
#else
  for (int j = base; j < base + h; ++j) {
    const ComplexEntry x = in[j];
    const ComplexEntry y = kRotate ? Rotate(in[j + h], w) : in[j + h];
    if constexpr (kKeep) {
      keep[j] = x;
      keep[j + h] = y;
    }
    out[j] = {x.re + y.re, x.im + y.im};
    out[j + h] = {x.re - y.re, x.im - y.im};
  }
#endif
}

// One stage, block by block. Within a block of 2h elements the upper half is
// the Lower = 1 side and shares one twiddle.
template <bool kKeep>
void RunStage(AnalysisState& s, int stage, int n, bool twiddles, const ComplexEntry* in) {
  ComplexEntry* out = s.SpectrumBuffer.data();
  ComplexEntry* keep = s.WorkBuffer.data();
  const int h = 1 << (kStages - stage);
  for (int base = 0; base < n; base += 2 * h) {
    // The upper half's twiddle is h times the block number reversed over
    // stage - 1 bits, as the butterfly table holds it; read from the small
    // bit-reversal table, it stays in cache where the rows of the butterfly
    // table would not.
    const int32_t block = base >> (kStages + 1 - stage);  // base / 2h
    const int32_t t = twiddles ? (s.BitReverse[block] >> (11 - stage)) << (kStages - stage) : 0;
    if (t > 0)
      Butterflies<true, kKeep>(in, out, keep, base, h, s.TwiddleTable[t]);
    else
      Butterflies<false, kKeep>(in, out, keep, base, h, {});
  }
}

// (a, b) when a >= b, else (b, a), selected without a branch: which of a
// bin's parts is larger follows no pattern, and a mispredicted branch per bin
// cost more than the rest of the magnitude loop.
inline std::pair<double, double> LargerFirst(double a, double b) {
#if defined(__SSE2__)
  const __m128d x = _mm_set_sd(a), y = _mm_set_sd(b);
  const __m128d x_first = _mm_cmpge_sd(x, y);  // false for NaN, as a >= b is
  return {_mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(x_first, x), _mm_andnot_pd(x_first, y))),
          _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(x_first, y), _mm_andnot_pd(x_first, x)))};
#else
  return a >= b ? std::pair{a, b} : std::pair{b, a};
#endif
}

}  // namespace

int32_t ZWEIpower(int32_t n) {
  int32_t r = 1;
  for (int32_t i = 0; i < n; ++i) r *= 2;
  return r;
}

int32_t Quersumme(int32_t a) {
  int32_t count = 0;
  for (int i = 0; i < 10; ++i) {
    if (a % 2 == 1) ++count;
    a /= 2;
  }
  return count;
}

void FFTinit(AnalysisState& s) {
  const int32_t n = ZWEIpower(s.FftExponent);
  s.TableStride = 1024 / n;
  s.FftLast = n - 1;

  for (int i = 0; i < kFftEntries; ++i) {
    const double angle = i * (2.0 * std::numbers::pi) / 1024.0;
    s.TwiddleTable[i] = {std::sin(angle), std::cos(angle)};
  }

  std::fill_n(&s.ButterflyTable[0][0][0], kFftEntries * kStages * 3, 0);
  for (int stage = 1; stage <= kStages; ++stage) {
    const int32_t h = ZWEIpower(kStages - stage);
    for (int k = 0; k < kFftEntries; ++k) {
      int32_t* entry = s.ButterflyTable[k][stage - 1];
      const bool odd = (k / h) % 2 == 1;
      entry[Partner] = odd ? k - h : k + h;
      entry[Lower] = odd ? 1 : 0;
    }
  }

  for (int j = 0; j < kFftEntries; ++j) {
    int32_t c = 0;
    int32_t b = j;
    for (int i = 0; i < 10; ++i) {
      if (b % 2 == 1) ++c;
      c *= 2;
      b /= 2;
    }
    s.BitReverse[j] = c / 2;
  }

  // Each row's twiddle at stage 10 completes the total rotation the row needs;
  // the same value serves the rows of the coarser stages that descend from it.
  // Rows are done in increasing order because a row's stage 2..9 entries are
  // written while an earlier row is handled.
  for (int j = 0; j < kFftEntries; ++j) {
    int32_t total = (s.BitReverse[j] * j + 512 * (Quersumme(j) % 2)) % 1024;
    int32_t sum = 0;
    for (int stage = 1; stage <= 9; ++stage) sum = (sum + TwiddleOf(s, j, stage)) % 1024;
    while (sum > total) total += 1024;
    const int32_t w = total - sum;
    s.ButterflyTable[j][kStages - 1][Twiddle] = w;
    for (int stage = 2; stage <= 9; ++stage) {
      const int32_t span = ZWEIpower(kStages - stage);
      for (int m = j * span; m < (j + 1) * span && m < kFftEntries; ++m)
        s.ButterflyTable[m][stage - 1][Twiddle] = w;
    }
  }
}

void ApplyTwiddles(AnalysisState& s) {
  s.WorkBuffer = s.SpectrumBuffer;
  for (int k = 0; k <= s.FftLast; ++k) {
    const int32_t t = TwiddleOf(s, k, s.Stage);
    if (t > 0) {
      const double a = s.SpectrumBuffer[k].re;
      const double b = s.SpectrumBuffer[k].im;
      const double sn = s.TwiddleTable[t].Sin;
      const double c = s.TwiddleTable[t].Cos;
      s.WorkBuffer[k].re = a * c + b * sn;
      s.WorkBuffer[k].im = b * c - a * sn;
    }
  }
}

void ButterflyPass(AnalysisState& s) {
  for (int k = 0; k <= s.FftLast; ++k) {
    const int32_t* entry = s.ButterflyTable[k][s.Stage - 1];
    const ComplexEntry& self = s.WorkBuffer[k];
    const ComplexEntry& partner = s.WorkBuffer[entry[Partner]];
    if (entry[Lower] == 0)
      s.SpectrumBuffer[k] = {self.re + partner.re, self.im + partner.im};
    else
      s.SpectrumBuffer[k] = {partner.re - self.re, partner.im - self.im};
  }
}

// The fused form of the stage loop: the same sums and products as
// ApplyTwiddles + ButterflyPass, worked in place on SpectrumBuffer. Only the
// last stage's rotated inputs are kept in WorkBuffer, since every earlier copy
// is overwritten; entries N..1023 never change during a transform, so their
// copy is made once.
void TransformFrame(AnalysisState& s, int accuracy) {
  const int n = s.FftLast + 1;
  const int first = 11 - s.FftExponent;
  ComplexEntry* work = s.WorkBuffer.data();
  ComplexEntry* spectrum = s.SpectrumBuffer.data();

  // The first stage reads the frame itself and, as in the literal loop, rotates nothing.
  for (int stage = first; stage <= kStages; ++stage) {
    const ComplexEntry* in = stage == first ? work : spectrum;
    if (stage == kStages)
      RunStage<true>(s, stage, n, stage != first, in);
    else
      RunStage<false>(s, stage, n, stage != first, in);
  }
  std::copy(spectrum + n, spectrum + kFftEntries, work + n);
  s.Stage = kStages + 1;

  // r(k) = BitReverse[k] div TableStride; the stride is a power of two, and a
  // shift keeps a division out of the loop.
  const int shift = std::countr_zero(static_cast<uint32_t>(s.TableStride));
  const double inv_n = 1.0 / n;  // exact: n is a power of two, so x * inv_n == x / n
  if (accuracy == 1) {
    ComplexEntry* polar = s.PolarBuffer.data();
    for (int k = 0; k < n; ++k) {
      const double a = spectrum[k].re;
      const double b = spectrum[k].im;
      ComplexEntry& bin = polar[s.BitReverse[k] >> shift];
      bin.re = std::sqrt(a * a + b * b) * inv_n;
      // The real part goes in as y: the phase is measured from the imaginary axis.
      bin.im = b != 0 ? std::atan2(a, b) : 0.0;
    }
    s.WorkBuffer = s.PolarBuffer;
  } else {
    for (int k = 0; k < n; ++k) {
      const double a = std::fabs(spectrum[k].re);
      const double b = std::fabs(spectrum[k].im);
      spectrum[k] = {a, b};
      // Alpha max plus beta min (1, 0.33): no square root per bin.
      const auto [larger, smaller] = LargerFirst(a, b);
      work[s.BitReverse[k] >> shift].re = (larger + 0.33 * smaller) * inv_n;
    }
  }

  // Fold every negative-frequency bin onto its positive twin.
  spectrum[0].re = work[0].re;
  for (int i = 1; i < n / 2; ++i) spectrum[i].re = work[n - i].re + work[i].re;
}

}  // namespace sonavel
