#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/frame_observer.h"
#include "analysis/spectrum_cache.h"
#include "state/analysis_state.h"

namespace sonavel {


// The refresh: analyses the left channel, the right one or both with these
// settings and reports every frame to the observer. Returns at once while no
// file could be opened (FileValid not set). With a cache, frames that it
// holds for the same samples and transform settings are not transformed again.
void Refresh(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
             SpectrumCache* cache = nullptr);

// The frame loop over channel CurrentChannel: at most 250 frames, each one
// loaded, conditioned, transformed, normalised, cleaned and reported.
void AnalyseChannel(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
                    SpectrumCache* cache = nullptr);

}  // namespace sonavel
