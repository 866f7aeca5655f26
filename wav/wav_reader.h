#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/edition.h"
#include "state/analysis_state.h"
#include "wav/byte_source.h"
#include "wav/load_result.h"

namespace sonavel {

// The open test: can `path` be opened for reading as a sound file? Nothing
// when it can, else the reason ("No such file or directory", "not a regular
// file"). Never blocks: a FIFO or device is refused without being read.
std::optional<std::string> WavOpenProblem(const std::string& path);
inline bool WavFileOpens(const std::string& path) { return !WavOpenProblem(path); }

// Reads the WAV file named by FileName into the sound-file group of the state:
// header fields, frame counts, the 8-bit sample store and, with AutoHop, the
// frame advance. Tells the observer the status texts and, at the first
// stored position, whether there is a second channel. Throws SonavelError for
// a file that ends early, cannot be read, or has a layout the store cannot
// hold; the state then keeps what was read until then.
// With `streams_to_end`, a streamed file's data size reads as "to the end"
// (see WalkRiff); the programs' loads ask for it.
LoadResult OpenWavefile(AnalysisState& state, const Edition& edition, LoadObserver& observer,
                        bool streams_to_end = false);

// The same from any byte source (tests and fuzzers read from memory).
LoadResult ReadWavefile(AnalysisState& state, const Edition& edition, ByteSource& source,
                        LoadObserver& observer, bool streams_to_end = false);

// The frame advance in units of 4 samples for GraphicMode, FftLast and the
// frames the store holds of the file (all of them when it fits).
int32_t Optimum(const AnalysisState& state);
// The same for another view (GraphicMode value).
int32_t Optimum(const AnalysisState& state, int32_t graphic_mode);

// The duration text of status panel 3: "%4.1f s" with "." as decimal point.
std::string DurationText(int32_t frame_total, int32_t sample_rate);

}  // namespace sonavel
