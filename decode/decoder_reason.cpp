/*
 * Turns an FFmpeg error code into words for the user. Groups of codes share one text of the
 * edition, and an empty text falls back to FFmpeg's own.
 */
#include "decode/decoder_reason.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace sonavel {

std::string DecoderReason(int error, const Edition& edition) {
  const LoadTexts& t = edition.Load;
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
  // A code outside the groups above has OtherDecoderReason here, so it reaches FFmpeg's text only
  // when that one is empty.
  if (!own->empty()) return *own;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // For a code it does not know, av_strerror still writes a generic message, so its result needs
  // no check.
  av_strerror(error, text, sizeof text);
  return text;
}

DecoderError DamagedFileError(int error, const Edition& edition) {
  return DecoderError(edition.DamagedFile + " (" + DecoderReason(error, edition) + ")");
}

}  // namespace sonavel
