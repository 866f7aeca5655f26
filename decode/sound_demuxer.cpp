#include "decode/sound_demuxer.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <cerrno>
#include <new>

#include "controls/errors.h"
#include "decode/decoder_reason.h"

namespace sonavel {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

// The containers of sound files, of phones' and field recorders' recordings
// and of cameras' videos. None of them names other files the library would
// follow; the playlist, manifest, concat, session (SDP, RTP, RTSP) and image
// demuxers, which open what they name, are not among them.
constexpr const char* kSoundDemuxers =
    "wav,w64,aiff,caf,au,flac,wv,ape,tta,mp3,aac,ac3,eac3,dts,amr,amrnb,amrwb,ogg,asf,"
    "mov,matroska,avi,mpeg,mpegts,flv,dv";

// No protocol at all: the file's bytes come through our own reader, and a
// demuxer that would open an address or a port itself finds none allowed.
constexpr const char* kNoProtocol = "none";

int ReadSource(void* opaque, uint8_t* buffer, int size) {
  return static_cast<DemuxerInput*>(opaque)->Read(buffer, size);
}

int64_t SeekSource(void* opaque, int64_t offset, int whence) {
  auto* source = static_cast<DemuxerInput*>(opaque);
  if (whence & AVSEEK_SIZE) return source->Size();
  return source->Seek(offset, whence & ~AVSEEK_FORCE);
}

// A reference movie or a data reference names another file; only the file the
// user chose is read.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

}  // namespace

bool IsSoundDemuxer(const char* name) {
  return name != nullptr && av_match_list(name, kSoundDemuxers, ',') > 0;
}

SoundDemuxer::SoundDemuxer(DemuxerInput& source, const Edition& edition) {
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) throw std::bad_alloc();
  io_.reset(
      avio_alloc_context(buffer, kIoBufferBytes, 0, &source, ReadSource, nullptr, SeekSource));
  if (!io_) {
    av_free(buffer);
    throw std::bad_alloc();
  }

  // The format from the bytes alone: no name is given to match against.
  const AVInputFormat* container = nullptr;
  if (av_probe_input_buffer2(io_.get(), &container, "", nullptr, 0, 0) < 0 ||
      container == nullptr || !IsSoundDemuxer(container->name))
    throw DecoderError(edition.NotASoundFile);

  AVFormatContext* opened = avformat_alloc_context();
  if (opened == nullptr) throw std::bad_alloc();
  opened->pb = io_.get();
  opened->flags |= AVFMT_FLAG_CUSTOM_IO;
  opened->io_open = RefuseNestedOpen;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kSoundDemuxers, 0);
  av_dict_set(&options, "protocol_whitelist", kNoProtocol, 0);
  const int error = avformat_open_input(&opened, "", container, &options);
  av_dict_free(&options);                                 // what the demuxer did not take
  if (error < 0) throw DamagedFileError(error, edition);  // it freed the context itself
  format_.reset(opened);

  // Before the stream information is searched, which fills in estimates.
  for (unsigned i = 0; i < format_->nb_streams; ++i)
    declared_.push_back(format_->streams[i]->duration);
  if (int error = avformat_find_stream_info(format_.get(), nullptr); error < 0)
    throw DamagedFileError(error, edition);
}

int64_t SoundDemuxer::DeclaredDuration(int stream) const {
  return stream >= 0 && static_cast<size_t>(stream) < declared_.size() ? declared_[stream]
                                                                       : AV_NOPTS_VALUE;
}

}  // namespace sonavel
