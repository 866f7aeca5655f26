#pragma once

#include <cstdint>
#include <string>

#include "state/analysis_state.h"
#include "wav/load_result.h"

namespace sonavel {

// A recording longer than the store is analysed a part at a time: the store
// holds kMaxSamples frames of it from PartStart on.

// Whether the recording has more frames than the store holds.
bool HasParts(const AnalysisState& s);

// The first frame a part can start at: `first` moved so that the part lies
// wholly inside the recording.
int64_t ClampPartStart(const AnalysisState& s, int64_t first);

// Fills the store from the full-precision recording, from frame `first`
// (clamped) on, by the same reduction as a load, and sets PartStart and
// SampleCount. Tells the observer of the first stored position as a load does.
void StorePart(AnalysisState& s, int64_t first, LoadObserver& observer);
inline void StorePart(AnalysisState& s, int64_t first) {
  LoadObserver quiet;
  StorePart(s, first, quiet);
}

// The frame at `seconds` into the recording (rounded down, never negative).
int64_t FrameAtSeconds(const AnalysisState& s, double seconds);

// The part's start as the status bar shows it: "Part from 42.0 s".
std::string PartStartText(const AnalysisState& s, const std::string& part_from_word);

}  // namespace sonavel
