#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/frame_observer.h"
#include "analysis/spectrum_source.h"
#include "state/analysis_state.h"

namespace sonavel {


// The refresh: analyses the left channel, the right one or both with these
// settings and reports every frame to the observer. Returns at once while no
// file could be opened (FileValid not set). Frames that `source` provides
// are taken from it instead of being transformed here.
void Refresh(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
             SpectrumSource* source = nullptr);

// The frame loop over channel CurrentChannel: at most 250 frames, each one
// loaded, conditioned, transformed, normalised, cleaned and reported.
void AnalyseChannel(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
                    SpectrumSource* source = nullptr);

}  // namespace sonavel
