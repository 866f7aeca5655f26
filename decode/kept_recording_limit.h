#pragma once

#include <cstdint>
#include <string>

#include "controls/edition.h"
#include "decode/ffmpeg_handles.h"

namespace sonavel {

// The machine's physical memory in bytes; 0 where the system does not tell.
uint64_t PhysicalMemoryBytes();

// The most a decoded recording may keep in memory on this machine: 4 GiB
// (about 6 hours of 48 kHz stereo at 16 bits), and no more than half of the
// physical memory, so that the system and the program's other work keep room.
uint64_t KeptRecordingLimit();

// Bytes one sample of each kept channel takes: 2 where the coding holds
// nothing below 16 bits, else 4 (a float).
int KeptSampleBytes(AVSampleFormat format, const AVCodecDescriptor* codec);

// The kept recording's bytes per frame for `channels` channels of this
// coding (the first two are kept).
int KeptFrameBytes(AVSampleFormat format, const AVCodecDescriptor* codec, int channels);

// The refusal of a recording beyond `limit_bytes`: its length in seconds
// (below 0 where it is not known), and the length that would fit, both in
// the edition's words.
std::string RecordingTooLongText(const Edition& edition, double length_s, double limit_s,
                                 uint64_t limit_bytes);

}  // namespace sonavel
