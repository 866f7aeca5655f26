#pragma once

#include <cstddef>
#include <string>

#include "controls/edition.h"
#include "state/analysis_state.h"
#include "wav/byte_source.h"
#include "wav/load_result.h"
#include "wav/sample_format.h"

namespace sonavel {

// Where a WAV file's samples lie and how to reduce them.
struct WavLayout {
  SampleFormat format;
  int channels = 0;          // as the header says
  size_t frame_bytes = 0;    // from one frame's first byte to the next one's
  size_t channel_bytes = 0;  // from channel 0's sample to channel 1's
  std::string format_name;
  // Frames to read: the header's count, or, when its data size is wrong in a
  // file longer than the store, as many as the file holds.
  int64_t frames = 0;
  // Set when the header's data size does not match such a file: the warning.
  std::string size_warning;
};

// Walks the RIFF chunks of a WAV file up to its sample data: fills the
// header fields of the state (ChunkId to FrameTotal), tells the observer the
// status texts of panels 1 to 3, and leaves the source at the first sample
// byte. Throws SonavelError for a file that ends early, is no WAV file, or
// holds samples the store cannot take; what was found until then stays.
// With `streams_to_end`, a stream's data size (0x7FFFFFFF or more, beyond
// the file's end) means "to the end of the file" also in a file the store
// holds whole, where the reader's own rules read it as no frames or stop.
WavLayout WalkRiff(AnalysisState& s, const Edition& edition, ByteSource& source,
                   LoadObserver& observer, bool streams_to_end = false);

}  // namespace sonavel
