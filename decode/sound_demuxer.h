#pragma once

#include <cstdint>
#include <vector>

#include "controls/edition.h"
#include "decode/demuxer_input.h"
#include "decode/ffmpeg_handles.h"

namespace sonavel {

// The container of the one file handed over, opened so that nothing else is
// read: only the demuxers of sound and video files are allowed, all bytes
// come through the DemuxerInput, and any file, address or port the container
// names is refused. A playlist, a streaming manifest, a concat list, a
// session description or an image is "not a sound file".
class SoundDemuxer {
 public:
  // Throws DecoderError when the bytes are no container Sonavel reads or the
  // container cannot be read. `source` must outlive the demuxer.
  SoundDemuxer(DemuxerInput& source, const Edition& edition);

  AVFormatContext* Format() const { return format_.get(); }

  // The stream's duration as its container's header states it (in the
  // stream's time base), or AV_NOPTS_VALUE. The library's later estimate
  // from the bit rate is never taken for a statement.
  int64_t DeclaredDuration(int stream) const;

 private:
  IoHandle io_;  // declared first: the format context reads through it to its close
  FormatHandle format_;
  std::vector<int64_t> declared_;
};

// Whether FFmpeg's demuxer of this name (such as "mov,mp4,m4a,3gp,3g2,mj2")
// is one Sonavel opens.
bool IsSoundDemuxer(const char* name);

}  // namespace sonavel
