#include "app/window/renderer.h"

#include <algorithm>
#include <cmath>

#include "controls/errors.h"
#include "controls/number_format.h"

namespace sonavel {

namespace {

// Whether a bin has a level, v = trunc(s + 0.5) > 0, and whether v is odd.
// For s >= 0 this is reckoned exactly in double: s - floor(s) has no rounding
// error, whereas s + 0.5 could round up (0.49999999999999994 + 0.5 is 1).
struct Level {
  bool zero;
  bool odd;
};

Level LevelOf(double s) {
  if (s >= 0) {
    const double whole = std::floor(s);
    const bool up = s - whole >= 0.5;
    // Doubles from 2^53 on are even whole numbers.
    const bool whole_odd = whole < 0x1p53 && (static_cast<int64_t>(whole) & 1) != 0;
    return {whole == 0 && !up, whole_odd != up};
  }
  const long double v = std::trunc(static_cast<long double>(s) + 0.5L);
  return {v == 0, v > -0x1p62L && (static_cast<int64_t>(v) & 1) != 0};
}

}  // namespace

uint32_t BinColour(double s, int channel, bool phase_colours, double phi) {
  // Most bins of a cleaned spectrum are 0: white, without the rounding below.
  if (s >= 0 && s < 0.5) return kWhite;
  const Level level = LevelOf(s);
  if (level.zero) return kWhite;
  if (phase_colours) {
    // Red follows the sine and green the cosine; one rounding over the whole
    // sum, so a fraction of the green term carries into the red byte.
    const long double c = std::cos(static_cast<long double>(phi));
    const long double n = std::sin(static_cast<long double>(phi));
    return static_cast<uint32_t>(nearest(256 * (127 * c + 127) + (127 * n + 127))) & 0xFFFFFF;
  }
  // The low 8 bits of 255 - 128 v, unclamped: 127 for odd levels, 255 for even ones.
  const uint32_t intensity = level.odd ? 127 : 255;
  return channel == 0 ? intensity : intensity << 8;
}

std::string FrequencyLabel(int32_t sample_rate, int x, int32_t x_origin, double x_scale,
                           const Edition& edition) {
  if (x_scale == 0) throw SonavelError(edition.NoDrawingWidth);
  const long double f = static_cast<long double>(sample_rate) / 2 / 512 *
                            (static_cast<int64_t>(x) - x_origin) / x_scale +
                        0.4L;
  const long long hertz = std::llroundl(f);  // an exact half away from zero
  return std::to_string(hertz) + " Hz";
}

SpectrogramRenderer::SpectrogramRenderer(AnalysisState& s, OffscreenBitmap& bitmap,
                                         PictureSink& sink, const Edition& edition)
    : s_(s), bitmap_(bitmap), sink_(sink), edition_(edition) {}

int32_t SpectrogramRenderer::Column(int u) {
  if (!columns_valid_ || columns_x_scale_ != s_.XScale || columns_x_origin_ != s_.XOrigin) {
    for (int position = 0; position <= 512; ++position)
      columns_[position] = nearest(static_cast<long double>(position) * s_.XScale + s_.XOrigin);
    columns_x_scale_ = s_.XScale;
    columns_x_origin_ = s_.XOrigin;
    columns_valid_ = true;
  }
  return columns_[u];
}

void SpectrogramRenderer::ClearBitmap() { bitmap_.FillWhite(); }

int32_t SpectrogramRenderer::ScaleLabelLeft() { return shown_ ? shown_->left : s_.XOrigin; }

int32_t SpectrogramRenderer::ScaleLabelRight() {
  return shown_ ? shown_->left + shown_->width - 1 : AxisEnd();
}

void SpectrogramRenderer::ShowBitmap() { sink_.ShowPicture(bitmap_); }

void SpectrogramRenderer::FrequenzMarke(int x, uint32_t colour) {
  bitmap_.SetFontColor(colour);
  bitmap_.TextOut(x, s_.Baseline,
                  FrequencyLabel(s_.SampleRate, x, s_.XOrigin, s_.XScale, edition_));
  ShowBitmap();
}

void SpectrogramRenderer::grafik(bool phase_colours) {
  if (s_.FrameTag == 0) {
    switch (s_.GraphicMode) {
      case 1: {
        bitmap_.SetPenColor(kGreen);
        bitmap_.SetPenMode(PenMode::Copy);
        bitmap_.MoveTo(s_.XOrigin, s_.Baseline);
        bitmap_.LineTo(AxisEnd(), s_.Baseline);
        // 15 guide lines 37 scale units apart, each 100 pixels right (not
        // scaled) and 200 frame steps up.
        for (int i = 0; i <= 14; ++i) {
          const long double start = static_cast<long double>(37 * i) * s_.XScale + s_.XOrigin;
          bitmap_.MoveTo(nearest(start), s_.Baseline);
          bitmap_.LineTo(nearest(start + 100),
                         nearest(s_.Baseline - 200 * static_cast<long double>(s_.YScale)));
        }
        FrequenzMarke(s_.XOrigin, kBlack);
        FrequenzMarke(AxisEnd(), kBlack);
        break;
      }
      case 2:
        FrequenzMarke(ScaleLabelLeft(), kBlack);
        FrequenzMarke(ScaleLabelRight(), kBlack);
        break;
      case 3:
        sink_.ShowGauge(true);
        sink_.SetGaugeProgress(0);
        break;
      default:
        break;
    }
  }
  bitmap_.SetPenColor(kBlack);
  if (!s_.DataLoaded) return;
  switch (s_.GraphicMode) {
    case 1:
      DrawWaterfall();
      break;
    case 2:
      DrawSpectrogramRow(phase_colours);
      break;
    case 3:
      DrawSpectrum();
      break;
    default:
      break;
  }
}

// One trace per frame, shifted 1 pixel right and 2 frame steps up from the last.
void SpectrogramRenderer::DrawWaterfall() {
  const int bins = (s_.FftLast + 1) / 2;
  bitmap_.SetPenMode(PenMode::Copy);
  for (int k = 0; k < bins; ++k) {
    const int32_t x = nearest(static_cast<long double>(k * s_.TableStride) * s_.XScale +
                              s_.XOrigin + s_.FrameIndex);
    const int32_t y = nearest(
        s_.Baseline -
        (2 * s_.FrameIndex + static_cast<long double>(s_.SpectrumBuffer[k].re)) * s_.YScale);
    if (k == 0)
      bitmap_.MoveTo(x, y);
    else
      bitmap_.LineTo(x, y);
  }
}

// One row per frame, stacked upward; with YScale above 1 the rows between two
// frames repeat the lower one, so that every frame fills a band.
void SpectrogramRenderer::DrawSpectrogramRow(bool phase_colours) {
  s_.RowY = nearest(s_.Baseline - s_.FrameIndex * static_cast<long double>(s_.YScale));
  if (s_.PrevRowY - s_.RowY >= 2) {
    const int32_t left = shown_ ? shown_->left : s_.XOrigin;
    const int32_t right = shown_ ? shown_->left + shown_->width - 1 : AxisEnd();
    for (int32_t row = s_.PrevRowY - 1; row >= s_.RowY + 1; --row)
      for (int32_t x = left; x <= right; ++x) bitmap_.SetPixel(x, row, bitmap_.Pixel(x, row + 1));
  }
  s_.PrevRowY = s_.RowY;

  // The right channel is ANDed onto the left one: a line in both shows black.
  bitmap_.SetPenMode(s_.CurrentChannel == 0 ? PenMode::Copy : PenMode::Mask);
  const int bins = (s_.FftLast + 1) / 2;
  bitmap_.MoveTo(s_.XOrigin, s_.RowY);
  for (int k = 1; k < bins; ++k) {
    bitmap_.SetPenColor(
        BinColour(s_.SpectrumBuffer[k].re, s_.CurrentChannel, phase_colours, s_.PolarBuffer[k].im));
    bitmap_.LineTo(Column(k * s_.TableStride), s_.RowY);
  }
  if (shown_) {
    // The zoomed scale runs on beyond the columns that show it.
    for (int32_t x = 0; x < bitmap_.Width(); ++x)
      if (x < shown_->left || x >= shown_->left + shown_->width)
        bitmap_.SetPixel(x, s_.RowY, kWhite);
  }
  if (s_.FrameIndex % 25 == 0) ShowBitmap();
}

// The frame's spectrum alone, 5 pixels per unit of level, paced at 50 ms.
void SpectrogramRenderer::DrawSpectrum() {
  bitmap_.FillWhite();
  bitmap_.SetPenColor(kBlack);
  bitmap_.SetPenMode(PenMode::Copy);
  const int bins = (s_.FftLast + 1) / 2;
  for (int k = 0; k < bins; ++k) {
    const int32_t x = Column(k * s_.TableStride);
    const int64_t y =
        int64_t{s_.Baseline} - nearest(5 * static_cast<long double>(s_.SpectrumBuffer[k].re));
    const int32_t yc = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    if (k == 0)
      bitmap_.MoveTo(x, yc);
    else
      bitmap_.LineTo(x, yc);
  }
  FrequenzMarke(s_.XOrigin, kBlack);
  FrequenzMarke(AxisEnd(), kBlack);
  sink_.SetGaugeProgress(2 * s_.FrameIndex);
  sink_.Pause(50);
}

}  // namespace sonavel
