#pragma once

#include "controls/edition.h"
#include "state/analysis_state.h"
#include "wav/byte_source.h"
#include "wav/load_result.h"
#include "wav/recording_decoder.h"

namespace sonavel {

// Which reader a file's first bytes call for.
enum class RecordingKind {
  PcmWav,    // a RIFF WAVE file of PCM or float samples (or one whose header is
             // cut short), or a RIFX file: the WAV reader's, errors included
  OtherWav,  // RF64, another RIFF form or another coding: the decoder's,
             // with the WAV reader's message when it cannot read it either
  Other,     // anything else: the decoder's
};

// Decides by content, never by the file's name.
RecordingKind SniffRecording(ByteSource& head);

// The load of any recording: the WAV reader for PCM and float WAV files,
// exactly as OpenWavefile reading streams to their end, else `other_formats`
// (when there is one). Throws SonavelError as they do; the open test must have succeeded.
LoadResult OpenRecording(AnalysisState& state, const Edition& edition, LoadObserver& observer,
                         RecordingDecoder* other_formats);

}  // namespace sonavel
