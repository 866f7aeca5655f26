#include "app/cli/recording_analysis.h"

#include <cstdio>

#include "analysis/fft.h"
#include "analysis/precomputed_frames.h"
#include "analysis/refresh.h"
#include "controls/edition.h"
#include "controls/errors.h"
#include "decode/ffmpeg_decoder.h"
#include "wav/open_recording.h"
#include "wav/recording_part.h"
#include "wav/wav_reader.h"

namespace sonavel::cli {
namespace {

constexpr const char* kLoadError = "!! file load ERROR !!";

// Draws each frame, then lets another observer see it.
class DrawingObserver : public FrameObserver {
 public:
  DrawingObserver(SpectrogramRenderer& renderer, FrameObserver* next)
      : renderer_(renderer), next_(next) {}
  void ChannelStarted(int32_t channel) override {
    if (next_) next_->ChannelStarted(channel);
  }
  void FrameAnalysed(const FrameReport& frame) override {
    renderer_.grafik(frame.settings->phase_colours);
    if (next_) next_->FrameAnalysed(frame);
  }
  void ChannelEnded(int32_t channel) override {
    if (next_) next_->ChannelEnded(channel);
  }

 private:
  SpectrogramRenderer& renderer_;
  FrameObserver* next_;
};

}  // namespace

RecordingAnalysis::RecordingAnalysis(const GlyphSet& font, int width, int height)
    : state_(NewAnalysisState()), font_(font), width_(width), height_(height) {
  AnalysisState& s = *state_;
  // The window's geometry for a drawing of this size.
  s.XScale = static_cast<double>(width - s.XOrigin) / (615 - s.XOrigin);
  s.Baseline = height - 21;
  s.YScale = s.Baseline / 250.0;
  // What the window's start-up sets.
  s.GraphicMode = 2;
  s.AutoHop = true;
  s.DetectorOn = true;
  s.FftExponent = 10;
  FFTinit(s);
}

std::optional<std::string> RecordingAnalysis::Load(const std::string& path) {
  AnalysisState& s = *state_;
  s.FileName = path;
  if (auto problem = WavOpenProblem(path)) return std::string(kLoadError) + " (" + *problem + ")";
  s.FileValid = true;
  LoadObserver quiet;
  try {
    FfmpegDecoder other_formats;
    loaded_ = OpenRecording(s, kEnglishEdition, quiet, &other_formats);
  } catch (const SonavelError& e) {
    return ErrorBoxText(e.what());
  }
  // Nothing to analyse or measure is a failed load here, not an empty picture.
  if (s.SampleCount <= 0) return ErrorBoxText(kEnglishEdition.NoSamples);
  if (!loaded_.warning.empty())
    std::fprintf(stderr, "sonavel-cli: %s: warning: %s\n", path.c_str(), loaded_.warning.c_str());
  // What the decoder left out or put in is told; the recording is read all the same.
  for (const std::string& note : loaded_.notes)
    std::fprintf(stderr, "sonavel-cli: %s: %s\n", path.c_str(), note.c_str());
  return std::nullopt;
}

int64_t RecordingAnalysis::SelectPart(double start_seconds) {
  AnalysisState& s = *state_;
  if (!s.Recording.KeepsSamples()) return s.PartStart;
  const int64_t first = FrameAtSeconds(s, start_seconds);
  if (HasParts(s) || first != s.PartStart) StorePart(s, first);
  return s.PartStart;
}

void RecordingAnalysis::Render(AnalysisSettings settings, FrameObserver* observer) {
  AnalysisState& s = *state_;
  // The frame advance for this view and FFT size, as the window reckons it.
  ApplySettings(s, settings);
  settings.hop_units = Optimum(s, settings.graphic_mode);
  ApplySettings(s, settings);
  // Both refreshes analyse the same frames with the same settings: their
  // spectra are made once, on both cores, and each refresh only cleans and
  // draws them.
  PrecomputedFrames spectra(s, settings);
  if (settings.adaptive_detector) {
    FrameObserver settle;  // only the detector's limit counts
    Refresh(s, settings, settle, &spectra);
  }
  bitmap_.emplace(font_, width_, height_);
  SpectrogramRenderer renderer(s, *bitmap_, sink_, kEnglishEdition);
  DrawingObserver drawing(renderer, observer);
  Refresh(s, settings, drawing, &spectra);
}

}  // namespace sonavel::cli
