/*
 * Works out how much memory a decoded recording may take and words the refusal when it needs more.
 * The limit comes from the machine's physical memory, the size of a frame from the sample format,
 * the codec's lossy flag and the channel count.
 */
#include "decode/kept_recording_limit.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/number_format.h"

namespace sonavel {
namespace {

constexpr uint64_t kMostKeptBytes = uint64_t{4} << 30;

// "7 h 00 min", "12 min 05 s", "42.5 s": hours and minutes are what a user
// counts a long recording in.
std::string LengthText(double seconds) {
  char text[48];
  const auto whole = static_cast<long long>(std::floor(seconds));
  // Parts are cut off, not rounded: 3725.9 s reads "1 h 02 min".
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
  else if (whole >= 60)
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  else
    return FormatFixed(seconds, 1) + " s";
  return text;
}

}  // namespace

uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_bytes = ::sysconf(_SC_PAGESIZE);
  // sysconf answers -1 for a value it cannot tell.
  if (pages <= 0 || page_bytes <= 0) return 0;
  // Widened before multiplying, as the product can exceed a 32-bit long.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_bytes);
}

uint64_t KeptRecordingLimit() {
  const uint64_t physical = PhysicalMemoryBytes();
  // A machine with 6 GiB gets 3 GiB; from 8 GiB on the fixed ceiling applies.
  return physical > 0 ? std::min(kMostKeptBytes, physical / 2) : kMostKeptBytes;
}

int KeptSampleBytes(AVSampleFormat format, const AVCodecDescriptor* codec) {
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
      return 2;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
      // A lossy codec's float samples hold nothing below 16 bits.
      return codec != nullptr && (codec->props & AV_CODEC_PROP_LOSSY) != 0 ? 2 : 4;
    default:
      return 4;
  }
}

int KeptFrameBytes(AVSampleFormat format, const AVCodecDescriptor* codec, int channels) {
  const int bytes = KeptSampleBytes(format, codec);
  // Six channels at 2 bytes still take 4 bytes a frame, and a count of 0 is reckoned as one
  // channel.
  const int kept = std::clamp(channels, 1, 2);
  return bytes * kept;
}

std::string RecordingTooLongText(const Edition& edition, double length_s, double limit_s,
                                 uint64_t limit_bytes) {
  // A negative length selects the wording for an unknown length, so {length} is filled in only for
  // the other.
  std::string text = length_s >= 0 ? edition.RecordingLengthOverLimit : edition.RecordingOverLimit;
  if (length_s >= 0) ReplaceAll(text, "{length}", LengthText(length_s));
  ReplaceAll(text, "{limit}", LengthText(limit_s));
  ReplaceAll(text, "{memory}",
             FormatFixed(double(limit_bytes) / double(uint64_t{1} << 30), 1) + " GB");
  return edition.RecordingTooLong + ": " + text;
}

}  // namespace sonavel
