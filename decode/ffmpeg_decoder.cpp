#include "decode/ffmpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>

#include "controls/errors.h"
#include "decode/decoder_reason.h"
#include "decode/demuxer_input.h"
#include "decode/ffmpeg_handles.h"
#include "decode/ffmpeg_library.h"
#include "decode/frame_converter.h"
#include "decode/frame_keeper.h"
#include "decode/kept_recording_limit.h"
#include "decode/load_notes.h"
#include "decode/sound_demuxer.h"
#include "decode/stream_timeline.h"
#include "wav/recording_part.h"
#include "wav/regular_file.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void QuietLibraries() {
  static std::once_flag once;
  // The messages the user sees are the decoder's own; FFmpeg's log stays out of the terminal.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The libraries are opened here, at the first recording that needs them.
void RequireLibraries(const Edition& ed) {
  if (auto why = FfmpegMissing()) throw DecoderError(ed.DecoderMissing + " (" + *why + ")");
}

bool IsDecodeError(int error) {
  return error < 0 && error != AVERROR(EAGAIN) && error != AVERROR_EOF;
}

// The blocks the codec could not decode: how many and how long they were.
struct Damage {
  int blocks = 0;
  int64_t frames = 0;  // of the kept recording's rate, where known
  bool since_last_frame = false;
};

// A length the container states is refused before any sound is decoded: a
// long file then costs neither the time nor the memory of decoding it. Where
// the sample format is not known yet, the smallest kept sample is assumed, so
// that nothing is refused that might fit.
void RefuseStatedLengthBeyond(uint64_t limit, const Edition& ed, const AVStream& stream,
                              int64_t declared, const AVCodecContext& decoder,
                              const AVCodecDescriptor* codec) {
  if (declared == AV_NOPTS_VALUE || declared <= 0 || decoder.sample_rate <= 0) return;
  const int frame_bytes =
      decoder.sample_fmt == AV_SAMPLE_FMT_NONE
          ? 2 * std::clamp(decoder.ch_layout.nb_channels, 1, 2)
          : KeptFrameBytes(decoder.sample_fmt, codec, decoder.ch_layout.nb_channels);
  const double seconds = double(declared) * av_q2d(stream.time_base);
  const double limit_s = double(limit) / frame_bytes / decoder.sample_rate;
  if (seconds > limit_s)
    throw RecordingTooLongError(RecordingTooLongText(ed, seconds, limit_s, limit));
}

LoadResult DecodeInput(AnalysisState& s, const Edition& ed, DemuxerInput& input,
                       const std::string& name, LoadObserver& observer) {
  RequireLibraries(ed);
  QuietLibraries();
  s.DataLoaded = true;
  s.SampleCount = 0;
  s.PartStart = 0;
  s.Recording.KeepSamples(true);  // the store is filled from the kept recording
  s.Recording.Reset(1, 0, RecordingSamples::Precision::Int16);

  SoundDemuxer demuxer(input, ed);
  AVFormatContext* format = demuxer.Format();
  int audio = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (audio < 0 && format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
      audio = static_cast<int>(i);
    else
      format->streams[i]->discard = AVDISCARD_ALL;
  }
  if (audio < 0) {
    const bool has_video =
        std::any_of(format->streams, format->streams + format->nb_streams,
                    [](AVStream* st) { return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO; });
    throw DecoderError(has_video ? ed.NoAudioStreamIn + " " + name : ed.NotASoundFile);
  }
  const AVStream* stream = format->streams[audio];
  const AVCodecParameters* parameters = stream->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr)
    throw DecoderError(ed.UnsupportedCodec + " " + avcodec_get_name(parameters->codec_id));
  CodecHandle decoder(avcodec_alloc_context3(codec));
  if (!decoder) throw std::bad_alloc();
  if (int error = avcodec_parameters_to_context(decoder.get(), parameters); error < 0)
    throw DamagedFileError(error, ed);
  // Frames carry the packets' time stamps, in the stream's time base.
  decoder->pkt_timebase = stream->time_base;
  if (int error = avcodec_open2(decoder.get(), codec, nullptr); error < 0)
    throw DecoderError(ed.UnsupportedCodec + " " + codec->name + " (" + DecoderReason(error, ed) +
                       ")");

  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
  const uint64_t limit = KeptRecordingLimit();
  RefuseStatedLengthBeyond(limit, ed, *stream, demuxer.DeclaredDuration(audio), *decoder,
                           descriptor);

  LoadResult result;
  auto status = [&](int panel, const std::string& text) {
    result.status[panel] = text;
    observer.StatusText(panel, text);
  };
  s.SampleRate = decoder->sample_rate;
  if (s.SampleRate > 0) status(1, std::to_string(s.SampleRate) + " Hz Samplerate");

  FrameKeeper keeper(s, descriptor, ed, limit);
  FrameConverter converter([&](const AVFrame& frame) { keeper.Keep(frame); });
  std::unique_ptr<StreamTimeline> timeline;
  Damage damage;
  int64_t changed_at = -1;
  PacketHandle packet(av_packet_alloc());
  FrameHandle frame(av_frame_alloc());
  if (!packet || !frame) throw std::bad_alloc();

  auto keep = [&](AVFrame& decoded) {
    if (!keeper.Started() && decoded.sample_rate > 0)
      timeline = std::make_unique<StreamTimeline>(stream->time_base, decoded.sample_rate);
    if (timeline) {
      const int64_t silence = timeline->SilenceBefore(decoded.best_effort_timestamp,
                                                      keeper.Frames(), damage.since_last_frame);
      if (silence > 0) {
        converter.Drain();
        keeper.KeepSilence(silence);
      }
    }
    damage.since_last_frame = false;
    const int changes = converter.Changes();
    const int64_t before = keeper.Frames();
    if (!converter.Convert(decoded)) {
      ++damage.blocks;
      damage.since_last_frame = true;
    }
    if (changes == 0 && converter.Changes() > 0) changed_at = before;
  };
  // A block the codec cannot decode is left out, as players do; the rest
  // still decodes, and the loss is told.
  auto lost = [&](int64_t duration) {
    ++damage.blocks;
    damage.since_last_frame = true;
    if (duration > 0 && s.SampleRate > 0)
      damage.frames += av_rescale_q(duration, stream->time_base, {1, s.SampleRate});
    else if (decoder->frame_size > 0)
      damage.frames += decoder->frame_size;
  };
  auto receive = [&] {
    for (;;) {
      const int error = avcodec_receive_frame(decoder.get(), frame.get());
      if (error < 0) {
        if (IsDecodeError(error)) lost(0);
        return;
      }
      keep(*frame);
      av_frame_unref(frame.get());
    }
  };

  const int64_t size = input.Size();
  int64_t reported = 0;
  int read_error = 0;
  for (;;) {
    const int error = av_read_frame(format, packet.get());
    if (error < 0) {
      if (error != AVERROR_EOF) read_error = error;
      break;
    }
    if (packet->stream_index == audio) {
      if (IsDecodeError(avcodec_send_packet(decoder.get(), packet.get()))) lost(packet->duration);
      receive();
    }
    av_packet_unref(packet.get());
    const int64_t at = avio_tell(format->pb);
    if (size > 0 && at - reported > size / 100) {
      reported = at;
      observer.Progress(std::min(1.0, double(at) / double(size)));
    }
  }
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  converter.Drain();

  // The encoder's delay and padding the codec already left out; what the
  // container's header states as the stream's length ends it too, for the
  // codings that pad their last block (AAC to 1024 samples). A length the
  // library estimated from the bit rate is no statement. More than a second
  // off is no padding.
  const int64_t declared = demuxer.DeclaredDuration(audio);
  if (declared != AV_NOPTS_VALUE && declared > 0 && s.SampleRate > 0) {
    const int64_t end = av_rescale_q(declared, stream->time_base, {1, s.SampleRate});
    if (end > 0 && keeper.Frames() - end < s.SampleRate) s.Recording.Truncate(end);
  }

  if (!keeper.Started()) {
    if (read_error != 0) throw DamagedFileError(read_error, ed);
    if (damage.blocks > 0) throw DamagedFileError(AVERROR_INVALIDDATA, ed);
  }
  if (s.SampleRate <= 0) throw DamagedFileError(AVERROR_INVALIDDATA, ed);
  const int64_t frames = s.Recording.Frames();
  s.Channels = static_cast<uint8_t>(std::min(keeper.FileChannels(), 255));
  s.FrameTotal = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
  s.DataSize = 0;
  s.BlockAlign = 0;
  s.BitsPerSample = 0;
  status(1, std::to_string(s.SampleRate) + " Hz Samplerate");
  status(2, std::to_string(s.FrameTotal) + " Samples");
  status(3, DurationText(s.FrameTotal, s.SampleRate));
  StorePart(s, 0, observer);

  result.format = descriptor != nullptr && descriptor->long_name != nullptr ? descriptor->long_name
                                                                            : codec->name;
  result.channels = keeper.FileChannels();
  result.sample_rate = s.SampleRate;
  result.frame_total = s.FrameTotal;
  result.sample_count = s.SampleCount;
  const double rate = s.SampleRate;
  if (damage.blocks > 0)
    result.notes.push_back(DamagedBlocksNote(ed, damage.blocks, damage.frames / rate));
  if (converter.Changes() > 0)
    result.notes.push_back(SoundConvertedNote(ed, changed_at / rate, converter.FirstChangedRate(),
                                              converter.FirstChangedChannels(), s.SampleRate));
  if (timeline && timeline->FilledJumps() > 0)
    result.notes.push_back(SilenceFilledNote(ed, timeline->FilledJumps(),
                                             timeline->FilledFrames() / rate,
                                             timeline->FirstFilledAt() / rate));
  if (timeline && timeline->LongJumps() > 0)
    result.notes.push_back(JumpLeftOutNote(ed, timeline->FirstLongJumpFrames() / rate,
                                           timeline->FirstLongJumpAt() / rate));
  // A file cut off inside its sound keeps what was decoded, as a cut WAV file does.
  if (read_error != 0) throw DamagedFileError(read_error, ed);
  return result;
}

}  // namespace

LoadResult FfmpegDecoder::Decode(AnalysisState& state, const Edition& edition,
                                 LoadObserver& observer) {
  int error = 0;
  const int fd = OpenRegularFile(state.FileName, error);
  if (fd < 0) throw SonavelError(OpenErrorText(error));
  FileDemuxerInput input(fd);
  return DecodeInput(state, edition, input, BaseName(state.FileName), observer);
}

LoadResult DecodeRecordingBytes(AnalysisState& state, const Edition& edition,
                                std::span<const uint8_t> bytes, const std::string& name,
                                LoadObserver& observer) {
  MemoryDemuxerInput input(bytes);
  return DecodeInput(state, edition, input, name, observer);
}

}  // namespace sonavel
