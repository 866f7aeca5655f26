/*
 * Drives the analysis frame by frame through one shared state and passes each result to the
 * observer. Refresh writes the settings into the state first, because the frame loop takes its
 * sizes and hop from there. The reported spectrum points into SpectrumBuffer, which the next frame
 * overwrites, so an observer must use or copy it during the call.
 */
#include "analysis/refresh.h"

#include "analysis/fft.h"
#include "analysis/frame_conditioning.h"
#include "analysis/line_detector.h"

namespace sonavel {

void ApplySettings(AnalysisState& s, const AnalysisSettings& settings) {
  s.FftExponent = settings.fft_exponent;
  const int32_t n = ZWEIpower(s.FftExponent);
  s.FftLast = n - 1;
  // An exponent of 9 gives n = 512, FftLast = 511 and a stride of 2.
  s.TableStride = kFftEntries / n;
  s.ChannelChoice = settings.channel_choice;
  s.GraphicMode = settings.graphic_mode;
  s.HopUnits = settings.hop_units;
}

void AnalyseChannel(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
                    FrameSource* pipeline) {
  s.FrameTag = 0;
  s.FrameIndex = 0;
  s.ReadPos = 1;
  FrameReport report;
  report.channel = s.CurrentChannel;
  report.settings = &settings;
  // With HopUnits at 0 the position stays at 1, and the frame cap is what ends a run over long
  // enough data.
  do {
    s.FrameTag = 50 * s.FrameIndex;
    ++s.FrameIndex;
    // Must be read before the frame is loaded or skipped, since both move ReadPos to the next
    // frame.
    report.first_sample = s.ReadPos;
    const bool provided = pipeline != nullptr && pipeline->Provides(s.CurrentChannel, s.FrameIndex);
    if (provided)
      SkipFrame(s);
    else
      LoadFrame(s);
    if (!s.EndOfData) {
      if (provided) {
        pipeline->Take(s, s.CurrentChannel, s.FrameIndex);
      } else {
        NormalizeFrame(s);
        DifferenceFrame(s);
        TransformFrame(s, settings.accuracy);
        NormalizeSpectrum(s);
      }
      report.detected = s.DetectorOn && s.DataLoaded;
      if (s.DetectorOn) report.detector = DetectLines(s, settings);
      report.frame_index = s.FrameIndex;
      report.spectrum = {s.SpectrumBuffer.data(), static_cast<size_t>((s.FftLast + 1) / 2)};
      observer.FrameAnalysed(report);
    }
  } while (!s.EndOfData && s.FrameIndex < kMaxFramesPerChannel);
  observer.ChannelEnded(s.CurrentChannel);
}

void Refresh(AnalysisState& s, const AnalysisSettings& settings, FrameObserver& observer,
             FrameSource* pipeline) {
  if (!s.FileValid) return;
  ApplySettings(s, settings);
  // DetectLimit is not reset between channels, so the adaptive detector starts the second one from
  // the limit the first one reached.
  for (int32_t channel : {0, 1}) {
    const bool selected = s.ChannelChoice == channel || s.ChannelChoice == 2;
    if (!selected) continue;
    s.CurrentChannel = channel;
    s.UpperMarkerX = 0;
    s.LowerMarkerX = 0;
    observer.ChannelStarted(channel);
    AnalyseChannel(s, settings, observer, pipeline);
  }
}

}  // namespace sonavel
