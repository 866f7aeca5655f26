#pragma once

#include <cstdint>
#include <string>

#include "controls/edition.h"
#include "controls/window_controls.h"
#include "state/analysis_state.h"
#include "wav/byte_source.h"

namespace sonavel {

// The open test: can `path` be opened for reading? Never raises an error.
bool WavFileOpens(const std::string& path);

// Reads the WAV file named by FileName into the sound-file group of the state:
// header fields, frame counts, the 8-bit sample store and, with AutoHop, the
// frame advance. Writes status panels 1 to 3 and the state of KanalRadioGroup.
// Throws SonavelError for a file that ends early, cannot be read, or has a
// layout the store cannot hold; the state then keeps what was read until then.
void OpenWavefile(AnalysisState& state, WindowControls& window, const Edition& edition);

// The same from any byte source (tests and fuzzers read from memory).
void ReadWavefile(AnalysisState& state, WindowControls& window, const Edition& edition,
                  ByteSource& source);

// The frame advance in units of 4 samples for GraphicMode, FrameTotal and FftLast.
int32_t Optimum(const AnalysisState& state);

// The duration text of status panel 3: "%4.1f s" with "." as decimal point.
std::string DurationText(int32_t frame_total, int32_t sample_rate);

}  // namespace sonavel
