/*
 * Works out how a spectrogram picture looks: greys, the frequency band worth showing, the dashed
 * step of a refused candidate and the numbers of a scale. The functions keep nothing between
 * calls. Both ways to a band gather a lowest and a highest frequency, add a margin and cut the
 * result to the spectrogram's outer edges, which are also the answer when nothing was gathered.
 */
#include "app/window/intensity_scale.h"

#include <algorithm>
#include <cmath>

#include "controls/number_format.h"

namespace sonavel {

int GreyOfLevel(double level_db) {
  // NaN counts as no level: white.
  const double share = std::clamp(std::isnan(level_db) ? 0.0 : level_db / kBlackLevelDb, 0.0, 1.0);
  // 15 dB is a share of 0.5; 127.5 rounds to 128, so the grey is 127.
  return 255 - static_cast<int>(std::lround(share * 255));
}

uint32_t GreyColour(double level_db) {
  const auto grey = static_cast<uint32_t>(GreyOfLevel(level_db));
  return grey << 16 | grey << 8 | grey;
}

std::pair<double, double> PassTimes(const FlyByPass& pass) {
  // Starting from the pass's own time gives a pass without points a span of zero length.
  double first_s = pass.time_s.value, last_s = pass.time_s.value;
  for (const TrackedPoint& point : pass.points) {
    first_s = std::min(first_s, point.time_s);
    last_s = std::max(last_s, point.time_s);
  }
  return {first_s, last_s};
}

FrequencyBand PlotBand(const Measurement& m) {
  return PlotBand(m.spectrogram, m.passes, m.candidate);
}

FrequencyBand PlotBand(const MeasuringSpectrogram& g, const std::vector<FlyByPass>& passes,
                       const std::optional<RejectedCandidate>& candidate) {
  // first_hz is the middle of bin 0, so the edges lie half a bin further out: 5 bins of 10 Hz from
  // 100 Hz cover 95 to 145 Hz.
  const FrequencyBand whole{g.first_hz - g.bin_step_hz / 2,
                            g.first_hz + (g.bins - 0.5) * g.bin_step_hz};
  // Set the wrong way round, so that the first frequency taken becomes both ends and an untouched
  // pair fails the test below.
  double low = HUGE_VAL, high = -HUGE_VAL;
  auto take = [&](double hz) {
    if (!std::isfinite(hz)) return;
    low = std::min(low, hz);
    high = std::max(high, hz);
  };
  for (const FlyByPass& pass : passes) {
    const auto [first_s, last_s] = PassTimes(pass);
    for (int harmonic : pass.harmonics)
      for (int i = 0; i <= 64; ++i)
        take(pass.HeardHz(harmonic, first_s + (last_s - first_s) * i / 64));
    for (const TrackedPoint& point : pass.points) take(point.frequency_hz);
  }
  if (passes.empty() && candidate)
    for (int k = 1; k <= kCandidateHarmonicsShown; ++k) {
      take(k * candidate->approach_hz);
      take(k * candidate->recede_hz);
    }
  // A single frequency has no span and gives the whole band too. Otherwise 1000 to 1500 Hz with 10
  // Hz bins gets the greater of 50 and 40 Hz on each side: 950 to 1550 Hz.
  if (!(high > low)) return whole;
  const double margin = std::max(0.1 * (high - low), 4 * g.bin_step_hz);
  return {std::max(whole.low_hz, low - margin), std::min(whole.high_hz, high + margin)};
}

FrequencyBand SoundingBand(const MeasuringSpectrogram& g) {
  const FrequencyBand whole{g.first_hz - g.bin_step_hz / 2,
                            g.first_hz + (g.bins - 0.5) * g.bin_step_hz};
  // With fewer levels than frames times bins, the loop below would read past their end.
  if (g.frames <= 0 || g.bins <= 0 ||
      g.level_db.size() < static_cast<size_t>(g.frames) * static_cast<size_t>(g.bins))
    return whole;
  std::vector<int> loud(g.bins, 0);
  for (int f = 0; f < g.frames; ++f) {
    const float* row = &g.level_db[static_cast<size_t>(f) * g.bins];
    for (int b = 0; b < g.bins; ++b) loud[b] += row[b] >= kSoundingLevelDb;
  }
  // Rounded up: 120 frames give 2.4, so a bin must be loud in 3.
  const int least = std::max(1, static_cast<int>(std::ceil(kSoundingShare * g.frames)));
  int low = -1, high = -1;
  for (int b = 0; b < g.bins; ++b)
    if (loud[b] >= least) {
      if (low < 0) low = b;
      high = b;
    }
  if (low < 0) return whole;
  const double low_hz = g.first_hz + (low - 0.5) * g.bin_step_hz;
  const double high_hz = g.first_hz + (high + 0.5) * g.bin_step_hz;
  const double margin = std::max(0.1 * (high_hz - low_hz), 4 * g.bin_step_hz);
  return {std::max(whole.low_hz, low_hz - margin), std::min(whole.high_hz, high_hz + margin)};
}

namespace {

void DashedLine(OffscreenBitmap& bitmap, double x0, double y0, double x1, double y1,
                const Rect& inside, uint32_t colour) {
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
  for (int i = 0; i <= steps; ++i) {
    // Four steps drawn, four left out, counted from the first end: 10 steps draw 0 to 3 and 8 to
    // 10.
    if ((i / 4) % 2 == 1) continue;
    const double f = steps == 0 ? 0.0 : double(i) / steps;
    const int x = static_cast<int>(std::lround(x0 + f * (x1 - x0)));
    const int y = static_cast<int>(std::lround(y0 + f * (y1 - y0)));
    if (x >= inside.left && x < inside.left + inside.width && y >= inside.top &&
        y < inside.top + inside.height)
      bitmap.SetPixel(x, y, colour);
  }
}

}  // namespace

void DrawCandidateStep(OffscreenBitmap& bitmap, const RejectedCandidate& c,
                       const std::function<double(double hz)>& x_of_hz, double y, double reach,
                       const Rect& inside, uint32_t colour) {
  for (int k = 1; k <= kCandidateHarmonicsShown; ++k) {
    const double approach = x_of_hz(k * c.approach_hz), recede = x_of_hz(k * c.recede_hz);
    DashedLine(bitmap, approach, y + reach, approach, y, inside, colour);
    DashedLine(bitmap, approach, y, recede, y, inside, colour);
    DashedLine(bitmap, recede, y, recede, y - reach, inside, colour);
  }
}

double ScaleStep(double span, int pixels, int room) {
  // 1000 Hz over 400 pixels with room 50 needs steps of at least 125: the power of ten is 100,
  // which is too small, so 200 is returned. The logarithm needs span and room above zero.
  const double least = span * room / std::max(pixels, 1);
  double step = std::pow(10.0, std::floor(std::log10(least)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (step * factor >= least) return step * factor;
  return step * 10;
}

std::string ScaleLabel(double value) {
  // The decimal point stops the loop before the zeros of the whole part: 100.00 ends as 100, 12.50
  // as 12.5.
  std::string text = FormatFixed(value, 2);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

}  // namespace sonavel
