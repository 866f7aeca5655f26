#include "app/window/measure_curves.h"

#include <algorithm>
#include <cmath>

#include "analysis/refresh.h"
#include "controls/number_format.h"

namespace sonavel {

std::vector<PictureFrame> SpectrogramFrames(const AnalysisState& s) {
  std::vector<PictureFrame> frames;
  if (s.SampleRate <= 0) return frames;
  const int64_t n = int64_t{s.FftLast} + 1;
  const int64_t hop = 4 * int64_t{s.HopUnits};
  for (int32_t i = 1; i <= kMaxFramesPerChannel; ++i) {
    const int64_t first = 1 + (i - 1) * hop;
    // The frame loop's end: entry j reads positions first + j and first + j + 1.
    if (first < 1 || first + n + 2 > s.SampleCount) break;
    const double middle = static_cast<double>(s.PartStart + first - 1) + (n - 1) / 2.0;
    frames.push_back(
        {nearest(s.Baseline - i * static_cast<long double>(s.YScale)), middle / s.SampleRate});
  }
  return frames;
}

double FrequencyColumn(const AnalysisState& s, double hz) {
  // Scale position u is u * rate / 1024 Hz. Bin k is drawn by a line from
  // the column of position (k - 1) stride up to, not including, that of
  // k stride: a tone shows half a bin and half a pixel left of its position.
  const double u = hz * 1024.0 / s.SampleRate;
  return (u - s.TableStride / 2.0) * s.XScale + s.XOrigin - 0.5;
}

ShownSpan StoredSpan(const AnalysisState& s) {
  if (s.SampleRate <= 0) return {};
  return {static_cast<double>(s.PartStart) / s.SampleRate,
          static_cast<double>(s.PartStart + s.SampleCount) / s.SampleRate};
}

int DrawPassCurves(OffscreenBitmap& bitmap, const AnalysisState& s, const FlyByPass& pass,
                   uint32_t colour, std::optional<ColumnSpan> shown) {
  if (s.SampleRate <= 0) return 0;
  // The fit speaks for the time its points cover, not for the whole part.
  double first_s = pass.time_s.value, last_s = pass.time_s.value;
  for (const TrackedPoint& point : pass.points) {
    first_s = std::min(first_s, point.time_s);
    last_s = std::max(last_s, point.time_s);
  }
  const double left = shown ? shown->left : s.XOrigin;
  const double right = shown ? shown->left + shown->width - 1 : s.XOrigin + 512 * s.XScale;
  bitmap.SetPenColor(colour);
  bitmap.SetPenMode(PenMode::Copy);
  int drawn = 0;
  // The curve's fundamental once per frame: each harmonic is a multiple of it.
  const std::vector<PictureFrame> frames = SpectrogramFrames(s);
  std::vector<double> heard(frames.size(), NAN);
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].time_s >= first_s && frames[i].time_s <= last_s)
      heard[i] = pass.HeardHz(1, frames[i].time_s);
  for (int harmonic : pass.harmonics) {
    bool joined = false;  // the previous frame had a point to join
    int32_t previous_x = 0, previous_row = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const PictureFrame& frame = frames[i];
      const double x = FrequencyColumn(s, harmonic * heard[i]);
      if (frame.time_s < first_s || frame.time_s > last_s || !std::isfinite(x) || x < left ||
          x > right) {
        joined = false;
        continue;
      }
      const int32_t column = nearest(x);
      // LineTo leaves out its end pixel: each frame's own pixel is set too.
      if (joined) {
        bitmap.MoveTo(previous_x, previous_row);
        bitmap.LineTo(column, frame.row);
      }
      bitmap.SetPixel(column, frame.row, colour);
      joined = true;
      previous_x = column;
      previous_row = frame.row;
      ++drawn;
    }
  }
  return drawn;
}

}  // namespace sonavel
