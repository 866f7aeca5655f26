/*
 * Ties FFmpeg's C objects to std::unique_ptr, so an early return or an exception frees them too.
 * The library's free calls want the address of a pointer, which they set to null; the deleters
 * pass the address of their own parameter.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace sonavel {

// FFmpeg's objects, each freed by its own library call.
struct IoFreer {
  void operator()(AVIOContext* io) const {
    // The context does not free its buffer, and FFmpeg may have swapped in another one, so the
    // current buffer is taken from the context before that goes.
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
struct ResamplerFreer {
  void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

using IoHandle = std::unique_ptr<AVIOContext, IoFreer>;
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using ResamplerHandle = std::unique_ptr<SwrContext, ResamplerFreer>;

}  // namespace sonavel
