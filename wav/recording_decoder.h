#pragma once

#include "controls/edition.h"
#include "state/analysis_state.h"
#include "wav/load_result.h"

namespace sonavel {

// The seam for decoders of the recordings the WAV reader does not take
// (compressed WAV codings, RF64, FLAC, MP3, Ogg, M4A, the sound of videos).
// A decoder reads the file named by FileName, keeps its first two channels
// in the full-precision recording, fills the store through the same
// reduction as the WAV reader and tells the observer the same status texts.
class RecordingDecoder {
 public:
  virtual ~RecordingDecoder() = default;

  // Throws SonavelError with a message in the edition's language when the
  // file cannot be read; what was decoded until then stays.
  virtual LoadResult Decode(AnalysisState& state, const Edition& edition,
                            LoadObserver& observer) = 0;
};

}  // namespace sonavel
