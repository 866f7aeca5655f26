#pragma once

#include <cstdint>

#include "state/analysis_state.h"

namespace sonavel {

// Everything a refresh needs to know besides the samples: the window fills it
// from its controls, the command line from its options.
struct AnalysisSettings {
  int32_t fft_exponent = 10;  // log2 of the FFT size, 7 to 10
  int accuracy = 0;           // 0 normal (alpha max plus beta min), 1 fine (magnitude and phase)
  bool adaptive_detector = true;  // the detector moves its limit to keep the points per line
  int limit = 20;                 // the fixed detector's threshold in tenths of the local mean
  int points = 20;                // the adaptive detector's points per line
  int32_t channel_choice = 0;     // 0 left, 1 right, 2 both
  int32_t graphic_mode = 2;       // 1 3D waterfall, 2 2D spectrogram, 3 1D spectrum
  int32_t hop_units = 0;          // frame advance in units of 4 samples
  bool phase_colours = false;     // the 2D view colours lines by their phase
};

// Writes the settings into the fields of the state that the analysis reads:
// FftExponent, FftLast, TableStride, ChannelChoice, GraphicMode, HopUnits.
void ApplySettings(AnalysisState& s, const AnalysisSettings& settings);

}  // namespace sonavel
