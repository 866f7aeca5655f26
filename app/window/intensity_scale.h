#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/control.h"
#include "controls/offscreen_bitmap.h"
#include "measure/flyby_measurement.h"

namespace sonavel {

// The level over the local noise that shows black; 0 dB shows white.
inline constexpr double kBlackLevelDb = 30.0;

// The grey of a level over the local noise: 255 (white) at 0 dB and below,
// 0 (black) at kBlackLevelDb and above, even steps between.
int GreyOfLevel(double level_db);
// The same as a colour, 0x00BBGGRR.
uint32_t GreyColour(double level_db);

// A span of frequencies, in Hz.
struct FrequencyBand {
  double low_hz = 0.0;
  double high_hz = 0.0;
};

// The harmonics of a refused candidate that a picture shows: as many as the search weighs.
inline constexpr int kCandidateHarmonicsShown = 6;

// The times a pass's curves are drawn over: those of its tracked points.
std::pair<double, double> PassTimes(const FlyByPass& pass);

// The band a picture of the measuring spectrogram shows: the fitted curves
// of the harmonics drawn (or the candidate's harmonics, when refused) with a
// margin of a tenth of their span, at least four bins, on each side; within
// the spectrogram's band, which it is when there is nothing to show.
FrequencyBand PlotBand(const Measurement& measurement);
FrequencyBand PlotBand(const MeasuringSpectrogram& spectrogram,
                       const std::vector<FlyByPass>& passes,
                       const std::optional<RejectedCandidate>& candidate);

// The band where the recording sounds, for a picture before any measurement:
// from the lowest to the highest bin that stands kSoundingLevelDb over the
// noise in at least kSoundingShare of the frames, with the margin of
// PlotBand; the whole band when no bin does. A tone held for a second in
// half a minute counts; the noise's rare peaks do not.
inline constexpr double kSoundingLevelDb = 10.0;
inline constexpr double kSoundingShare = 0.02;
FrequencyBand SoundingBand(const MeasuringSpectrogram& spectrogram);

// A refused candidate as the step a pass at it would make, each of its first
// kCandidateHarmonicsShown harmonics dashed in `colour`: its approach tone for
// `reach` pixels below its time, across to its recede tone at its time, that
// tone for `reach` pixels above. Pixels outside `inside` stay as they are.
void DrawCandidateStep(OffscreenBitmap& bitmap, const RejectedCandidate& candidate,
                       const std::function<double(double hz)>& x_of_hz, double y_of_time,
                       double reach, const Rect& inside, uint32_t colour);

// A step of 1, 2 or 5 times a power of ten that gives a label of a scale
// spanning `span` over `pixels` every `room` pixels or more.
double ScaleStep(double span, int pixels, int room);
// A scale's number with at most two decimals and no trailing zeros.
std::string ScaleLabel(double value);

}  // namespace sonavel
