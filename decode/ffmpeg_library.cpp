// The FFmpeg functions the decoder calls, each forwarding to the libraries
// opened on its first call (see ffmpeg_library.h). The program links these in
// place of the libraries; the compiler checks each against FFmpeg's own
// declaration. A function the decoder starts to use is added here.
#include "decode/ffmpeg_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version.h>
}

namespace sonavel {
namespace {

// The libraries of the major versions the program was built with: the same
// ABI as the headers above.
constexpr const char* kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};
// Bytes of the array over bytes of one pointer: with 8-byte pointers, four names give 32 / 8 = 4.
// A library added to the list is therefore opened and searched with no other change here.
constexpr size_t kLibraryCount = sizeof kLibraries / sizeof kLibraries[0];

// The outcome of the one attempt to open the libraries. Either `missing` is empty and every handle
// is open, or `missing` holds a reason and the handles from the failed library onward are null. If
// the second library fails, handles[0] is open and handles[1] to handles[3] are null, so `missing`
// has to be checked before a handle is used.
struct Loaded {
  // Never closed: the forwarders keep function pointers into these libraries in statics, and those
  // pointers must stay valid as long as the program runs.
  void* handles[kLibraryCount] = {};
  std::optional<std::string> missing;
};

// Opens the libraries on the first call and returns the same result afterwards. FfmpegMissing and
// Resolve both come through here, so whichever runs first does the loading and the other sees its
// outcome.
const Loaded& Libraries() {
  // A static inside the function is initialised when control first reaches it, not at program
  // start, and C++ makes other threads wait until that is done. A failure is kept like a success:
  // libraries installed while the program runs are not noticed until it is started again.
  static const Loaded loaded = [] {
    Loaded l;
    // The list runs from the library the others build on, libavutil, up to libavformat. When a
    // later one names an earlier one as its dependency, the loader finds it already open, and a
    // missing base library is reported as itself.
    for (size_t i = 0; i < kLibraryCount; ++i) {
      // RTLD_NOW resolves the library's undefined functions at once, so an installation that does
      // not fit together fails here, where it can be reported, and not in the middle of decoding.
      // RTLD_LOCAL keeps the library's names out of the global scope, where the forwarders below
      // have the same names.
      l.handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
      if (l.handles[i] == nullptr) {
        // dlerror hands out the loader's own text, which a later loader call may overwrite, and it
        // may be null. The text is copied into `missing` straight away, with the library's name as
        // the fallback.
        const char* why = dlerror();
        l.missing = why != nullptr ? why : kLibraries[i];
        // One missing library is enough to rule out decoding, and stopping here keeps the first
        // reason from being replaced by a later one.
        break;
      }
    }
    return l;
  }();
  return loaded;
}

// The library's function `name`. The decoder asks FfmpegMissing before its
// first call, so a library or function that is not there here is a broken
// installation, which ends the program with the reason.
template <typename Function>
Function Resolve(const char* name) {
  // The forwarders call this from the initialiser of a static, so the search runs once for each
  // function and later calls go straight to the pointer.
  const Loaded& l = Libraries();
  // The handles are searched in list order: av_malloc is found in the first, avcodec_open2 only in
  // the third. The check on `missing` comes first because some handles are null after a failure,
  // and on glibc dlsym takes a null handle as a search of the global scope, not as an error.
  if (!l.missing)
    for (void* handle : l.handles)
      if (void* found = dlsym(handle, name)) return reinterpret_cast<Function>(found);
  // Two cases end here: a library did not open, and the loader's reason is printed, or all of them
  // opened but none has the function. FfmpegMissing tells only of the first, so the second shows
  // when the function is first called.
  std::fprintf(stderr, "FFmpeg's function %s cannot be found: %s\n", name,
               l.missing ? l.missing->c_str() : "not in its libraries");
  // A forwarder has no general way to report failure, since its result type is whatever FFmpeg
  // declares. abort does not return, so no value is needed after it.
  std::abort();
}

}  // namespace

// Returns a copy of the kept reason. The first call does the loading, so it can take noticeably
// longer than later ones.
std::optional<std::string> FfmpegMissing() { return Libraries().missing; }

}  // namespace sonavel

// Each forwarder finds its function once.
#define SONAVEL_FFMPEG(result, name, parameters, arguments)              \
  extern "C" result name parameters {                                    \
    static const auto real = sonavel::Resolve<decltype(&::name)>(#name); \
    return real arguments;                                               \
  }

// clang-format off
// libavutil
SONAVEL_FFMPEG(void*, av_malloc, (size_t size), (size))
SONAVEL_FFMPEG(void, av_free, (void* ptr), (ptr))
SONAVEL_FFMPEG(void, av_freep, (void* ptr), (ptr))
SONAVEL_FFMPEG(void, av_log_set_level, (int level), (level))
SONAVEL_FFMPEG(int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size),
               (errnum, errbuf, errbuf_size))
SONAVEL_FFMPEG(int, av_match_list, (const char* name, const char* list, char separator),
               (name, list, separator))
SONAVEL_FFMPEG(int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
SONAVEL_FFMPEG(int, av_dict_set,
               (AVDictionary** pm, const char* key, const char* value, int flags),
               (pm, key, value, flags))
SONAVEL_FFMPEG(void, av_dict_free, (AVDictionary** m), (m))
SONAVEL_FFMPEG(AVFrame*, av_frame_alloc, (void), ())
SONAVEL_FFMPEG(void, av_frame_free, (AVFrame** frame), (frame))
SONAVEL_FFMPEG(void, av_frame_unref, (AVFrame* frame), (frame))
SONAVEL_FFMPEG(int, av_frame_get_buffer, (AVFrame* frame, int align), (frame, align))
SONAVEL_FFMPEG(int, av_get_bytes_per_sample, (enum AVSampleFormat sample_fmt), (sample_fmt))
SONAVEL_FFMPEG(int, av_sample_fmt_is_planar, (enum AVSampleFormat sample_fmt), (sample_fmt))
SONAVEL_FFMPEG(enum AVSampleFormat, av_get_packed_sample_fmt, (enum AVSampleFormat sample_fmt),
               (sample_fmt))
SONAVEL_FFMPEG(void, av_channel_layout_default, (AVChannelLayout* ch_layout, int nb_channels),
               (ch_layout, nb_channels))
SONAVEL_FFMPEG(int, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src),
               (dst, src))
SONAVEL_FFMPEG(int, av_channel_layout_compare,
               (const AVChannelLayout* chl, const AVChannelLayout* chl1), (chl, chl1))
SONAVEL_FFMPEG(void, av_channel_layout_uninit, (AVChannelLayout* channel_layout), (channel_layout))

// libswresample
SONAVEL_FFMPEG(int, swr_alloc_set_opts2,
               (struct SwrContext** ps, AVChannelLayout* out_ch_layout,
                enum AVSampleFormat out_sample_fmt, int out_sample_rate,
                AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                int in_sample_rate, int log_offset, void* log_ctx),
               (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt,
                in_sample_rate, log_offset, log_ctx))
SONAVEL_FFMPEG(int, swr_init, (struct SwrContext* s), (s))
SONAVEL_FFMPEG(int, swr_get_out_samples, (struct SwrContext* s, int in_samples), (s, in_samples))
SONAVEL_FFMPEG(int, swr_convert,
               (struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in,
                int in_count),
               (s, out, out_count, in, in_count))
SONAVEL_FFMPEG(void, swr_free, (struct SwrContext** s), (s))

// libavcodec
SONAVEL_FFMPEG(const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
SONAVEL_FFMPEG(const char*, avcodec_get_name, (enum AVCodecID id), (id))
SONAVEL_FFMPEG(const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))
SONAVEL_FFMPEG(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
SONAVEL_FFMPEG(void, avcodec_free_context, (AVCodecContext** avctx), (avctx))
SONAVEL_FFMPEG(int, avcodec_parameters_to_context,
               (AVCodecContext* codec, const AVCodecParameters* par), (codec, par))
SONAVEL_FFMPEG(int, avcodec_open2,
               (AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options),
               (avctx, codec, options))
SONAVEL_FFMPEG(int, avcodec_send_packet, (AVCodecContext* avctx, const AVPacket* avpkt),
               (avctx, avpkt))
SONAVEL_FFMPEG(int, avcodec_receive_frame, (AVCodecContext* avctx, AVFrame* frame), (avctx, frame))
SONAVEL_FFMPEG(AVPacket*, av_packet_alloc, (void), ())
SONAVEL_FFMPEG(void, av_packet_free, (AVPacket** pkt), (pkt))
SONAVEL_FFMPEG(void, av_packet_unref, (AVPacket* pkt), (pkt))

// libavformat
SONAVEL_FFMPEG(AVFormatContext*, avformat_alloc_context, (void), ())
SONAVEL_FFMPEG(int, avformat_open_input,
               (AVFormatContext** ps, const char* url, const AVInputFormat* fmt,
                AVDictionary** options),
               (ps, url, fmt, options))
SONAVEL_FFMPEG(int, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options),
               (ic, options))
SONAVEL_FFMPEG(void, avformat_close_input, (AVFormatContext** s), (s))
SONAVEL_FFMPEG(int, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
SONAVEL_FFMPEG(int, av_probe_input_buffer2,
               (AVIOContext* pb, const AVInputFormat** fmt, const char* url, void* logctx,
                unsigned int offset, unsigned int max_probe_size),
               (pb, fmt, url, logctx, offset, max_probe_size))
SONAVEL_FFMPEG(AVIOContext*, avio_alloc_context,
               (unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
                int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
                int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
                int64_t (*seek)(void* opaque, int64_t offset, int whence)),
               (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
SONAVEL_FFMPEG(void, avio_context_free, (AVIOContext** s), (s))
SONAVEL_FFMPEG(int64_t, avio_seek, (AVIOContext* s, int64_t offset, int whence),
               (s, offset, whence))
// clang-format on
