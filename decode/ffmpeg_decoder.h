#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "wav/recording_decoder.h"

namespace sonavel {

// Every recording FFmpeg's libraries read: compressed WAV codings, RF64,
// FLAC, MP3, Ogg Vorbis and Opus, M4A/AAC and the first audio stream of a
// video. The format is found from the bytes alone, never from the name, and
// the file is the only thing opened: a playlist or reference inside it that
// names other files or addresses is refused.
class FfmpegDecoder : public RecordingDecoder {
 public:
  LoadResult Decode(AnalysisState& state, const Edition& edition, LoadObserver& observer) override;
};

// The same from bytes in memory (tests and fuzzers); `name` stands in the
// messages in place of the file's name.
LoadResult DecodeRecordingBytes(AnalysisState& state, const Edition& edition,
                                std::span<const uint8_t> bytes, const std::string& name,
                                LoadObserver& observer);

}  // namespace sonavel
