/*
 * Maps between a recording's frames and the strip's pixel columns, and turns levels into bar
 * heights. Until there are both frames and a width, both mappings give 0.
 */
#include "controls/overview_strip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonavel {

void OverviewStrip::SetRecording(std::vector<float> levels, int64_t frames) {
  levels_ = std::move(levels);
  frames_ = std::max<int64_t>(frames, 0);
  NotifyView();
}

void OverviewStrip::SetPart(int64_t start, int64_t frames) {
  if (start == part_start_ && frames == part_frames_) return;
  part_start_ = start;
  part_frames_ = frames;
  NotifyView();
}

// A frame at or past the recording's end gives Width(), one column beyond the last.
int OverviewStrip::XOfFrame(int64_t frame) const {
  if (frames_ <= 0 || Width() <= 0) return 0;
  // Frame times width can leave int64_t for recordings of days.
  const long double x = static_cast<long double>(std::clamp<int64_t>(frame, 0, frames_)) * Width() /
                        static_cast<long double>(frames_);
  return static_cast<int>(std::floor(x));
}

int64_t OverviewStrip::FrameAtX(int x) const {
  if (frames_ <= 0 || Width() <= 0) return 0;
  const int column = std::clamp(x, 0, Width() - 1);
  // With 1000 frames over 100 columns, column 0 gives frame 5.
  const long double middle = (column + 0.5L) * static_cast<long double>(frames_) / Width();
  return std::min<int64_t>(static_cast<int64_t>(middle), frames_ - 1);
}

std::vector<float> OverviewBars(const std::vector<float>& levels, int columns) {
  std::vector<float> bars(static_cast<size_t>(std::max(columns, 0)), 0.0f);
  const auto n = static_cast<int64_t>(levels.size());
  if (n == 0) return bars;
  for (int c = 0; c < columns; ++c) {
    // Neighbouring columns share their boundary, so no level is skipped: 10 levels over 4 columns
    // split as 0-1, 2-4, 5-6 and 7-9.
    int64_t first = c * n / columns;
    int64_t end = (c + 1) * n / columns;
    // A column narrower than one level shows the level it lies in.
    if (end <= first) end = std::min(first + 1, n);
    const float loudest = *std::max_element(levels.begin() + first, levels.begin() + end);
    // Negated so that a NaN, like silence, leaves the bar at 0 and never reaches the logarithm.
    if (!(loudest > 0.0f)) continue;
    const double db = 20.0 * std::log10(static_cast<double>(loudest));
    // A level of about 0.032 is -30 dB and gives 0.5; levels above full scale stop at 1.
    bars[static_cast<size_t>(c)] =
        static_cast<float>(std::clamp((db - kOverviewFloorDb) / -kOverviewFloorDb, 0.0, 1.0));
  }
  return bars;
}

}  // namespace sonavel
