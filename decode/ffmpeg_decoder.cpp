#include "decode/ffmpeg_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/errors.h"
#include "wav/recording_part.h"
#include "wav/regular_file.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

// Beyond this the recording would not fit in a desktop's memory: about 6 hours
// of 48 kHz stereo at 16 bits.
constexpr size_t kMaxKeptBytes = size_t{4} << 30;
constexpr int kIoBufferBytes = 64 * 1024;

// Where the demuxer's bytes come from: a file or memory, read and sought
// through FFmpeg's callbacks.
class Input {
 public:
  virtual ~Input() = default;
  virtual int Read(uint8_t* buffer, int size) = 0;
  virtual int64_t Seek(int64_t offset, int whence) = 0;
  virtual int64_t Size() = 0;
};

class FileInput : public Input {
 public:
  explicit FileInput(int fd) : fd_(fd) {}
  ~FileInput() override { ::close(fd_); }
  int Read(uint8_t* buffer, int size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(size));
      if (n > 0) return static_cast<int>(n);
      if (n == 0) return AVERROR_EOF;
      if (errno != EINTR) return AVERROR(errno);
    }
  }
  int64_t Seek(int64_t offset, int whence) override {
    const off_t at = ::lseek(fd_, offset, whence);
    return at < 0 ? AVERROR(errno) : at;
  }
  int64_t Size() override {
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    ::lseek(fd_, here, SEEK_SET);
    return end < 0 ? AVERROR(errno) : end;
  }

 private:
  int fd_;
};

class MemoryInput : public Input {
 public:
  explicit MemoryInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int Read(uint8_t* buffer, int size) override {
    const size_t n = std::min(static_cast<size_t>(size), bytes_.size() - at_);
    if (n == 0) return AVERROR_EOF;
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(at_)
                         : whence == SEEK_END ? Size()
                                              : 0;
    const int64_t to = base + offset;
    if (to < 0 || to > Size()) return AVERROR(EINVAL);
    at_ = static_cast<size_t>(to);
    return to;
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

int ReadInput(void* opaque, uint8_t* buffer, int size) {
  return static_cast<Input*>(opaque)->Read(buffer, size);
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
  auto* input = static_cast<Input*>(opaque);
  if (whence & AVSEEK_SIZE) return input->Size();
  return input->Seek(offset, whence & ~AVSEEK_FORCE);
}

// A playlist, a reference movie or a concat list names other files or
// addresses; only the file the user chose is read.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

// The library's reason in the edition's words, where the edition has them;
// else its own (English) text.
std::string Reason(int error, const Edition& ed) {
  const LoadTexts& t = ed.Load;
  const std::string* own = &t.OtherDecoderReason;
  // A cut file makes some demuxers answer "invalid argument": it is the data.
  if (error == AVERROR_INVALIDDATA || error == AVERROR(EINVAL))
    own = &t.InvalidData;
  else if (error == AVERROR_EOF)
    own = &t.EndOfData;
  else if (error == AVERROR(ENOMEM))
    own = &t.OutOfMemory;
  else if (error == AVERROR_PATCHWELCOME || error == AVERROR(ENOSYS))
    own = &t.NotSupported;
  if (!own->empty()) return *own;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct IoFreer {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct FormatCloser {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Fills the kept recording from decoded frames, in the precision the first
// frame calls for.
class FrameKeeper {
 public:
  FrameKeeper(AnalysisState& s, const AVCodecDescriptor* codec, const Edition& ed)
      : s_(s), codec_(codec), ed_(ed) {}

  void Keep(const AVFrame& frame) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    if (frame.nb_samples <= 0 || channels <= 0) return;
    if (!started_) Start(format, channels, frame.sample_rate);
    const bool planar = av_sample_fmt_is_planar(format);
    const int bytes = av_get_bytes_per_sample(format);
    const int kept = s_.Recording.Channels();
    const auto n = static_cast<size_t>(frame.nb_samples);
    if (s_.Recording.SamplePrecision() == RecordingSamples::Precision::Int16)
      whole_.assign(n * kept, 0);
    else
      fraction_.assign(n * kept, 0.0f);
    for (int c = 0; c < std::min(kept, channels); ++c) {
      const uint8_t* plane = frame.extended_data[planar ? c : 0];
      const size_t stride = planar ? 1 : static_cast<size_t>(channels);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* sample = plane + (i * stride + (planar ? 0 : c)) * bytes;
        const size_t slot = i * kept + c;
        if (!whole_.empty())
          whole_[slot] = AsInt16(sample, format);
        else
          fraction_[slot] = AsFloat(sample, format);
      }
    }
    if (!whole_.empty())
      s_.Recording.AppendInt16(whole_.data(), frame.nb_samples);
    else
      s_.Recording.AppendFloat(fraction_.data(), frame.nb_samples);
    if (s_.Recording.MemoryBytes() > kMaxKeptBytes)
      throw DecoderError(ed_.RecordingTooLong + " (" +
                         std::to_string(kMaxKeptBytes >> 30) + " GB)");
  }

  bool Started() const { return started_; }
  int FileChannels() const { return file_channels_; }

 private:
  void Start(AVSampleFormat format, int channels, int rate) {
    started_ = true;
    file_channels_ = channels;
    int16_ = false;
    switch (av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8:
      case AV_SAMPLE_FMT_S16:
        int16_ = true;
        break;
      case AV_SAMPLE_FMT_FLT:
      case AV_SAMPLE_FMT_DBL:
        // A lossy codec's float samples hold nothing below 16 bits.
        int16_ = codec_ != nullptr && (codec_->props & AV_CODEC_PROP_LOSSY) != 0;
        break;
      default:
        break;
    }
    if (rate > 0) s_.SampleRate = rate;
    s_.Recording.Reset(std::min(channels, 2), s_.SampleRate,
                       int16_ ? RecordingSamples::Precision::Int16
                              : RecordingSamples::Precision::Float);
  }

  static double Value(const uint8_t* sample, AVSampleFormat format) {
    switch (av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8:
        return (sample[0] - 128) / 128.0;
      case AV_SAMPLE_FMT_S16: {
        int16_t v;
        std::memcpy(&v, sample, sizeof v);
        return v / 32768.0;
      }
      case AV_SAMPLE_FMT_S32: {
        int32_t v;
        std::memcpy(&v, sample, sizeof v);
        return std::ldexp(double(v), -31);
      }
      case AV_SAMPLE_FMT_S64: {
        int64_t v;
        std::memcpy(&v, sample, sizeof v);
        return std::ldexp(double(v), -63);
      }
      case AV_SAMPLE_FMT_FLT: {
        float v;
        std::memcpy(&v, sample, sizeof v);
        return v;
      }
      case AV_SAMPLE_FMT_DBL: {
        double v;
        std::memcpy(&v, sample, sizeof v);
        return v;
      }
      default:
        return 0.0;
    }
  }

  static int16_t AsInt16(const uint8_t* sample, AVSampleFormat format) {
    switch (av_get_packed_sample_fmt(format)) {
      case AV_SAMPLE_FMT_U8:
        return static_cast<int16_t>((sample[0] - 128) * 256);
      case AV_SAMPLE_FMT_S16: {
        int16_t v;
        std::memcpy(&v, sample, sizeof v);
        return v;
      }
      default: {
        // floor(x * 32768), clamped: the 16-bit value whose 8-bit reduction
        // is the float sample's own.
        const double x = Value(sample, format);
        if (!(x == x)) return 0;
        return static_cast<int16_t>(std::clamp(std::floor(x * 32768.0), -32768.0, 32767.0));
      }
    }
  }

  static float AsFloat(const uint8_t* sample, AVSampleFormat format) {
    return static_cast<float>(Value(sample, format));
  }

  AnalysisState& s_;
  const AVCodecDescriptor* codec_;
  const Edition& ed_;
  bool started_ = false;
  bool int16_ = false;
  int file_channels_ = 0;
  std::vector<int16_t> whole_;
  std::vector<float> fraction_;
};

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void QuietLibraries() {
  static std::once_flag once;
  // The messages the user sees are the decoder's own; FFmpeg's log stays out of the terminal.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

LoadResult DecodeInput(AnalysisState& s, const Edition& ed, Input& input, const std::string& name,
                       LoadObserver& observer) {
  QuietLibraries();
  s.DataLoaded = true;
  s.SampleCount = 0;
  s.PartStart = 0;
  s.Recording.Reset(1, 0, RecordingSamples::Precision::Int16);
  auto damaged = [&](int error) {
    return DecoderError(ed.DamagedFile + " (" + Reason(error, ed) + ")");
  };

  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) throw std::bad_alloc();
  std::unique_ptr<AVIOContext, IoFreer> io(
      avio_alloc_context(buffer, kIoBufferBytes, 0, &input, ReadInput, nullptr, SeekInput));
  if (!io) {
    av_free(buffer);
    throw std::bad_alloc();
  }

  // The format from the bytes alone: no name is given to match against.
  const AVInputFormat* container = nullptr;
  if (av_probe_input_buffer2(io.get(), &container, "", nullptr, 0, 0) < 0 || container == nullptr)
    throw DecoderError(ed.NotASoundFile);

  AVFormatContext* opened = avformat_alloc_context();
  if (opened == nullptr) throw std::bad_alloc();
  opened->pb = io.get();
  opened->flags |= AVFMT_FLAG_CUSTOM_IO;
  opened->io_open = RefuseNestedOpen;
  if (int error = avformat_open_input(&opened, "", container, nullptr); error < 0)
    throw damaged(error);  // it frees the context itself
  std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
  if (int error = avformat_find_stream_info(format.get(), nullptr); error < 0)
    throw damaged(error);

  int audio = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (audio < 0 && format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
      audio = static_cast<int>(i);
    else
      format->streams[i]->discard = AVDISCARD_ALL;
  }
  if (audio < 0) {
    const bool has_video =
        std::any_of(format->streams, format->streams + format->nb_streams, [](AVStream* st) {
          return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        });
    throw DecoderError(has_video ? ed.NoAudioStreamIn + " " + name : ed.NotASoundFile);
  }
  const AVCodecParameters* parameters = format->streams[audio]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr)
    throw DecoderError(ed.UnsupportedCodec + " " + avcodec_get_name(parameters->codec_id));
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder) throw std::bad_alloc();
  if (int error = avcodec_parameters_to_context(decoder.get(), parameters); error < 0)
    throw damaged(error);
  if (int error = avcodec_open2(decoder.get(), codec, nullptr); error < 0)
    throw DecoderError(ed.UnsupportedCodec + " " + codec->name + " (" + Reason(error, ed) + ")");

  LoadResult result;
  auto status = [&](int panel, const std::string& text) {
    result.status[panel] = text;
    observer.StatusText(panel, text);
  };
  s.SampleRate = decoder->sample_rate;
  if (s.SampleRate > 0) status(1, std::to_string(s.SampleRate) + " Hz Samplerate");

  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
  FrameKeeper keeper(s, descriptor, ed);
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!packet || !frame) throw std::bad_alloc();
  auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      keeper.Keep(*frame);
      av_frame_unref(frame.get());
    }
  };

  const int64_t size = input.Size();
  int64_t reported = 0;
  int read_error = 0;
  int bad_packets = 0;
  for (;;) {
    const int error = av_read_frame(format.get(), packet.get());
    if (error < 0) {
      if (error != AVERROR_EOF) read_error = error;
      break;
    }
    if (packet->stream_index == audio) {
      // A damaged packet is left out, as players do; the rest still decodes.
      if (avcodec_send_packet(decoder.get(), packet.get()) < 0) ++bad_packets;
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
  // An encoder pads its last block (AAC to 1024 samples); the container's
  // duration tells where the sound ends. More than a second off is no padding.
  const AVStream* stream = format->streams[audio];
  if (stream->duration > 0 && s.SampleRate > 0) {
    const int64_t end = av_rescale_q(stream->duration, stream->time_base, {1, s.SampleRate});
    if (end > 0 && s.Recording.Frames() - end < s.SampleRate) s.Recording.Truncate(end);
  }

  if (!keeper.Started()) {
    if (read_error != 0) throw damaged(read_error);
    if (bad_packets > 0) throw damaged(AVERROR_INVALIDDATA);
  }
  if (s.SampleRate <= 0) throw damaged(AVERROR_INVALIDDATA);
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
  // A file cut off inside its sound keeps what was decoded, as a cut WAV file does.
  if (read_error != 0) throw damaged(read_error);
  return result;
}

}  // namespace

LoadResult FfmpegDecoder::Decode(AnalysisState& state, const Edition& edition,
                                 LoadObserver& observer) {
  int error = 0;
  const int fd = OpenRegularFile(state.FileName, error);
  if (fd < 0) throw SonavelError(OpenErrorText(error));
  FileInput input(fd);
  return DecodeInput(state, edition, input, BaseName(state.FileName), observer);
}

LoadResult DecodeRecordingBytes(AnalysisState& state, const Edition& edition,
                                std::span<const uint8_t> bytes, const std::string& name,
                                LoadObserver& observer) {
  MemoryInput input(bytes);
  return DecodeInput(state, edition, input, name, observer);
}

}  // namespace sonavel
