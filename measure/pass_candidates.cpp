/*
 * Feeds the whitened levels of each transform frame to an evidence accumulator, then searches it
 * once for candidate passes. One call covers either the whole searched band or only its low part,
 * each with its own window length. Sound or bands too short or narrow to search give an empty
 * list.
 */
#include "measure/pass_candidates.h"

#include <algorithm>

#include "measure/measure_tuning.h"
#include "measure/measuring_transform.h"
#include "measure/spectrogram_picture.h"

namespace sonavel {
namespace {

// As the measurement's own search: the same transform, evidence and limits.
std::vector<PassCandidate> CandidatesInBand(const MeasureSamples& samples, double fmin, double fmax,
                                            double window_s) {
  MeasuringTransform transform(samples, fmin, fmax, window_s);
  const int bins = transform.BinCount();
  constexpr int kFramesPerStep = 4;
  // The time origin is half a hop before the first frame's middle, where that frame's hop begins.
  HarmonicEvidence evidence(fmin, fmax, transform.BinFrequency(0), transform.BinHz(), bins,
                            kFramesPerStep, kFramesPerStep * transform.Hop(),
                            transform.FrameTime(0) - transform.Hop() / 2);
  std::vector<float> level(bins), white(bins);
  // Ascending order matters for speed: Frame serves consecutive requests from batches transformed
  // ahead, but computes an out-of-order frame outside them alone.
  for (int64_t f = 0; f < transform.FrameCount(); ++f) {
    transform.Frame(f, level.data(), white.data());
    evidence.AddFrame(white.data());
  }
  return evidence.Search(kTuning.min_score, kTuning.most_passes);
}

}  // namespace

bool SearchesLowBand(const MeasureSamples& samples, const MeasureSettings& settings) {
  const SearchedBand band = SearchBand(samples.SampleRate(), settings);
  // The clipped band must span over a factor of 1.5: from 100 Hz, its top must exceed 150 Hz.
  return band.low_hz < kTuning.low_tone_hz &&
         std::min(band.high_hz, kTuning.low_band_top_hz) > 1.5 * band.low_hz;
}

std::vector<PassCandidate> SearchedCandidates(const MeasureSamples& samples,
                                              const MeasureSettings& settings, bool low_band) {
  // The transform's constructor throws on a rate of zero or less, so this returns first.
  if (samples.SampleRate() <= 0 || samples.Seconds() < 1.0) return {};
  const SearchedBand band = SearchBand(samples.SampleRate(), settings);
  if (band.high_hz <= band.low_hz * 1.5) return {};
  if (!low_band) return CandidatesInBand(samples, band.low_hz, band.high_hz, kTuning.window_s);
  if (!SearchesLowBand(samples, settings)) return {};
  return CandidatesInBand(samples, band.low_hz, std::min(band.high_hz, kTuning.low_band_top_hz),
                          kTuning.low_tone_window_s);
}

}  // namespace sonavel
