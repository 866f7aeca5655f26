/*
 * Turns decoded audio into interleaved 16-bit or float samples and appends them to the recording
 * in the AnalysisState it shares with its caller. The first frame with sound runs Start, which
 * fixes the precision, the rate and at most two kept channels; KeepSilence does nothing before
 * that. Keep and KeepSilence fill the same buffers and follow each append with CheckSize, which
 * throws once the recording exceeds its limit.
 */
#include "decode/frame_keeper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "controls/errors.h"
#include "decode/kept_recording_limit.h"

namespace sonavel {
namespace {

// Silence is appended in pieces of this many frames, so that a long gap
// needs no buffer of its length.
constexpr int64_t kSilencePiece = 1 << 16;

// Scales integer samples to -1 up to just below 1; float samples pass as they are and may lie
// outside. memcpy is used because `sample` is a plain byte pointer.
double Value(const uint8_t* sample, AVSampleFormat format) {
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      // Unsigned samples rest at 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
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

int16_t AsInt16(const uint8_t* sample, AVSampleFormat format) {
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      // Spreads 8 bits over the 16-bit range: 0 becomes -32768 and 255 becomes 32512.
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
      // Only NaN differs from itself. The clamp would let it through, and converting it to an
      // integer is undefined.
      if (!(x == x)) return 0;
      // A sample of 1.0 gives 32768 and is clamped to 32767; one just below zero becomes -1, not
      // 0.
      return static_cast<int16_t>(std::clamp(std::floor(x * 32768.0), -32768.0, 32767.0));
    }
  }
}

float AsFloat(const uint8_t* sample, AVSampleFormat format) {
  return static_cast<float>(Value(sample, format));
}

}  // namespace

void FrameKeeper::Keep(const AVFrame& frame) {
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
  const bool int16 = s_.Recording.SamplePrecision() == RecordingSamples::Precision::Int16;
  for (int c = 0; c < std::min(kept, channels); ++c) {
    const uint8_t* plane = frame.extended_data[planar ? c : 0];
    const size_t stride = planar ? 1 : static_cast<size_t>(channels);
    for (size_t i = 0; i < n; ++i) {
      // For 16-bit stereo, frame 3 of the second channel starts at byte (3 * 2 + 1) * 2 = 14 when
      // interleaved, and at byte 6 of its own plane when planar. Either way it lands in slot 7.
      const uint8_t* sample = plane + (i * stride + (planar ? 0 : c)) * bytes;
      const size_t slot = i * kept + c;
      if (int16)
        whole_[slot] = AsInt16(sample, format);
      else
        fraction_[slot] = AsFloat(sample, format);
    }
  }
  if (int16)
    s_.Recording.AppendInt16(whole_.data(), frame.nb_samples);
  else
    s_.Recording.AppendFloat(fraction_.data(), frame.nb_samples);
  CheckSize();
}

void FrameKeeper::KeepSilence(int64_t frames) {
  if (!started_ || frames <= 0) return;
  const int kept = s_.Recording.Channels();
  const bool int16 = s_.Recording.SamplePrecision() == RecordingSamples::Precision::Int16;
  const int64_t piece = std::min(frames, kSilencePiece);
  if (int16)
    whole_.assign(static_cast<size_t>(piece * kept), 0);
  else
    fraction_.assign(static_cast<size_t>(piece * kept), 0.0f);
  // A gap of 100000 frames is appended as 65536 and then 34464.
  for (int64_t left = frames; left > 0; left -= piece) {
    const int64_t n = std::min(left, piece);
    if (int16)
      s_.Recording.AppendInt16(whole_.data(), n);
    else
      s_.Recording.AppendFloat(fraction_.data(), n);
    CheckSize();
  }
}

int64_t FrameKeeper::Frames() const { return s_.Recording.Frames(); }

void FrameKeeper::CheckSize() const {
  if (s_.Recording.MemoryBytes() <= limit_bytes_) return;
  // The average cost of a frame so far gives the length that would fit: 4 GiB at 4 bytes a frame
  // and 48000 Hz is about 22370 s. Both divisors are kept at 1 or more.
  const double frame_bytes =
      double(s_.Recording.MemoryBytes()) / double(std::max<int64_t>(Frames(), 1));
  const double rate = std::max(s_.Recording.SampleRate(), 1);
  throw RecordingTooLongError(
      RecordingTooLongText(ed_, -1, double(limit_bytes_) / frame_bytes / rate, limit_bytes_));
}

void FrameKeeper::Start(AVSampleFormat format, int channels, int rate) {
  started_ = true;
  file_channels_ = channels;
  const bool int16 = KeptSampleBytes(format, codec_) == 2;
  // A frame without a rate leaves the rate already in the state.
  if (rate > 0) s_.SampleRate = rate;
  s_.Recording.Reset(
      std::min(channels, 2), s_.SampleRate,
      int16 ? RecordingSamples::Precision::Int16 : RecordingSamples::Precision::Float);
}

}  // namespace sonavel
