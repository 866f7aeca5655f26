/*
 * Passes decoded frames to `keep_`, untouched while they match the first frame and through a
 * resampler when they do not. Convert takes the target rate, format and layout from the first
 * usable frame; Open sets up a resampler for a differing input, and Resample sends its output to
 * the same callback. Drain empties the old resampler before the input changes again or returns to
 * the target, so the sound stays in order.
 */
#include "decode/frame_converter.h"

#include <new>
#include <utility>

namespace sonavel {
namespace {

// A layout of channels the stream did not name is taken in the usual order
// for its count, which the resampler can mix.
void CopyLayout(AVChannelLayout& to, const AVChannelLayout& from) {
  // `to` may still hold an earlier layout, which is released first; it must therefore be zeroed or
  // valid on entry.
  av_channel_layout_uninit(&to);
  if (from.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&to, from.nb_channels);
  else if (av_channel_layout_copy(&to, &from) < 0)
    throw std::bad_alloc();
}

}  // namespace

FrameConverter::FrameConverter(std::function<void(const AVFrame&)> keep) : keep_(std::move(keep)) {}

FrameConverter::~FrameConverter() {
  av_channel_layout_uninit(&layout_);
  av_channel_layout_uninit(&input_layout_);
}

bool FrameConverter::SameLayout(const AVFrame& frame, const AVChannelLayout& layout) const {
  // The frame's layout goes through CopyLayout as the stored ones did, so two channels without
  // names compare equal to plain stereo.
  AVChannelLayout named{};
  CopyLayout(named, frame.ch_layout);
  const bool same = av_channel_layout_compare(&named, &layout) == 0;
  av_channel_layout_uninit(&named);
  return same;
}

bool FrameConverter::Convert(const AVFrame& frame) {
  // An empty frame is skipped without counting as a failure, and it never sets the target.
  if (frame.nb_samples <= 0 || frame.ch_layout.nb_channels <= 0 || frame.sample_rate <= 0)
    return true;
  if (!started_) {
    started_ = true;
    rate_ = frame.sample_rate;
    format_ = frame.format;
    CopyLayout(layout_, frame.ch_layout);
  }
  if (frame.sample_rate == rate_ && frame.format == format_ && SameLayout(frame, layout_)) {
    Drain();
    keep_(frame);
    return true;
  }
  if (!resampler_ || frame.sample_rate != input_rate_ || frame.format != input_format_ ||
      !SameLayout(frame, input_layout_)) {
    Drain();
    if (frame.sample_rate != rate_ || !SameLayout(frame, layout_)) {
      // Only a new rate or layout counts, not a new sample format alone. Going from 44100 to
      // 48000, back, and to 48000 again counts 2, as the return needs no resampler.
      if (changes_++ == 0) {
        changed_rate_ = frame.sample_rate;
        changed_channels_ = frame.ch_layout.nb_channels;
      }
    }
    if (!Open(frame)) return false;
  }
  Resample(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
  return true;
}

bool FrameConverter::Open(const AVFrame& frame) {
  input_rate_ = frame.sample_rate;
  input_format_ = frame.format;
  CopyLayout(input_layout_, frame.ch_layout);
  SwrContext* resampler = nullptr;
  if (swr_alloc_set_opts2(&resampler, &layout_, static_cast<AVSampleFormat>(format_), rate_,
                          &input_layout_, static_cast<AVSampleFormat>(input_format_), input_rate_,
                          0, nullptr) < 0)
    return false;
  resampler_.reset(resampler);
  if (swr_init(resampler) < 0) {
    resampler_.reset();
    return false;
  }
  return true;
}

int FrameConverter::Resample(const uint8_t** input, int count) {
  // An upper bound that includes samples held back from earlier input; nb_samples is cut to the
  // real number after the conversion.
  const int room = swr_get_out_samples(resampler_.get(), count);
  if (room <= 0) return 0;
  if (!out_) out_.reset(av_frame_alloc());
  if (!out_) throw std::bad_alloc();
  // Drops the previous output and resets the frame's fields, so they are all set again below. What
  // `keep_` receives lasts only until the next call.
  av_frame_unref(out_.get());
  out_->format = format_;
  out_->sample_rate = rate_;
  if (av_channel_layout_copy(&out_->ch_layout, &layout_) < 0) throw std::bad_alloc();
  out_->nb_samples = room;
  if (av_frame_get_buffer(out_.get(), 0) < 0) throw std::bad_alloc();
  const int made = swr_convert(resampler_.get(), out_->extended_data, room, input, count);
  if (made <= 0) return 0;
  out_->nb_samples = made;
  keep_(*out_);
  return made;
}

void FrameConverter::Drain() {
  if (!resampler_) return;
  // The resampler's filter holds the last input samples until it is flushed.
  while (Resample(nullptr, 0) > 0) {
  }
  resampler_.reset();
}

}  // namespace sonavel
