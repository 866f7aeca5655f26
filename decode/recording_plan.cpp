/*
 * Estimates the memory a decoded recording will take without decoding it. The container is opened,
 * the first audio stream is picked, and its length in seconds is multiplied by the sample rate and
 * the bytes per frame.
 */
#include "decode/recording_plan.h"

#include "controls/errors.h"
#include "decode/demuxer_input.h"
#include "decode/kept_recording_limit.h"
#include "decode/sound_demuxer.h"
#include "wav/regular_file.h"

namespace sonavel {

std::optional<KeptRecordingPlan> PlanKeptRecording(const std::string& path,
                                                   const Edition& edition) {
  int error = 0;
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return std::nullopt;
  FileDemuxerInput input(fd);
  try {
    SoundDemuxer demuxer(input, edition);
    const AVFormatContext* format = demuxer.Format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVStream* stream = format->streams[i];
      const AVCodecParameters* p = stream->codecpar;
      if (p->codec_type != AVMEDIA_TYPE_AUDIO) continue;
      KeptRecordingPlan plan;
      // The stated length, else the library's estimate from the bit rate:
      // good enough to plan memory by, never to refuse a file.
      double seconds = -1;
      // Read from the copy the demuxer made before its stream search, because stream->duration may
      // hold an estimate by now. Only this branch sets stated.
      const int64_t stated = demuxer.DeclaredDuration(static_cast<int>(i));
      if (stated != AV_NOPTS_VALUE && stated > 0) {
        seconds = double(stated) * av_q2d(stream->time_base);
        plan.stated = true;
      } else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        seconds = double(stream->duration) * av_q2d(stream->time_base);
      } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        // The container's length counts in AV_TIME_BASE units, not in the stream's time base.
        seconds = double(format->duration) / AV_TIME_BASE;
      }
      // Audio without a usable length still returns a plan, with known false and bytes 0, unlike
      // the empty result below.
      if (seconds < 0 || p->sample_rate <= 0) return plan;
      const auto sample_format = static_cast<AVSampleFormat>(p->format);
      const int frame_bytes =
          sample_format == AV_SAMPLE_FMT_NONE
              ? 4 * 2  // the most a frame may take
              : KeptFrameBytes(sample_format, avcodec_descriptor_get(p->codec_id),
                               p->ch_layout.nb_channels);
      plan.known = true;
      // For example, 10 s at 48000 Hz with 8 bytes a frame gives 3840000 bytes.
      plan.bytes = static_cast<uint64_t>(seconds * p->sample_rate * frame_bytes);
      return plan;
    }
  } catch (const SonavelError&) {
  }
  // Reached when no stream is audio or a SonavelError ended the attempt.
  return std::nullopt;
}

}  // namespace sonavel
