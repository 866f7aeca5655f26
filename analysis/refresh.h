#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/frame_observer.h"
#include "analysis/frame_source.h"
#include "state/analysis_state.h"

namespace sonavel {

inline constexpr int32_t kMaxFramesPerChannel = 250;

// The refresh: analyses the left channel, the right one or both with these
// settings and reports every frame to the observer. Returns at once while no
// file could be opened (FileValid not set). Frames that `pipeline` makes
// are taken from it instead of being transformed here.
void Refresh(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
             FrameSource* pipeline = nullptr);

// The frame loop over channel CurrentChannel: at most 250 frames, each one
// loaded, conditioned, transformed, normalised, cleaned and reported.
void AnalyseChannel(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
                    FrameSource* pipeline = nullptr);

}  // namespace sonavel
