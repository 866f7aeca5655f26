/*
 * Moves the analysis store to another stretch of a long recording without reading the file again.
 * StorePart refills it from the full-precision samples in the state, and PartStart remembers where
 * the stretch begins for the status text.
 */
#include "wav/recording_part.h"

#include <algorithm>
#include <cmath>

#include "controls/number_format.h"
#include "wav/sample_store.h"

namespace sonavel {

bool HasParts(const AnalysisState& s) { return s.Recording.Frames() > kMaxSamples; }

int64_t ClampPartStart(const AnalysisState& s, int64_t first) {
  // With kMaxSamples + 100 frames, a start of 500 becomes 100; a recording that fits the store
  // always starts at 0.
  return std::clamp<int64_t>(first, 0, std::max<int64_t>(s.Recording.Frames() - kMaxSamples, 0));
}

void StorePart(AnalysisState& s, int64_t first, LoadObserver& observer) {
  first = ClampPartStart(s, first);
  s.SampleCount = 0;
  s.PartStart = first;
  const RecordingSamples& recording = s.Recording;
  const int64_t frames = recording.Frames() - first;
  SampleStoreWriter store(s, observer, recording.Channels() >= 2, frames);
  store.PutRecorded(recording, first, store.Wanted());
}

int64_t FrameAtSeconds(const AnalysisState& s, double seconds) {
  // Written as a negated comparison so that NaN also gives frame 0.
  if (!(seconds > 0.0) || s.Recording.SampleRate() <= 0) return 0;
  const double frame = std::floor(seconds * s.Recording.SampleRate());
  // The limit lies a little below INT64_MAX, so the cast never meets a value out of range.
  return frame >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(frame);
}

std::string PartStartText(const AnalysisState& s, const std::string& part_from_word) {
  const double seconds =
      s.Recording.SampleRate() > 0 ? double(s.PartStart) / s.Recording.SampleRate() : 0.0;
  return part_from_word + " " + FormatFixed(seconds, 1, 1) + " s";
}

}  // namespace sonavel
