#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "measure/flyby_measurement.h"

namespace sonavel {

class MeasuringTransform;

// The measurement's levels of the most recent sound of a stream, frame by
// frame as the sound comes, for a picture that rolls with it. Its frames are
// the ones ComputeMeasuringSpectrogram makes of the saved recording at the
// same stream times, level for level: the transform, band and bins are the
// measurement's, and each frame is computed alone from the sound it covers.
// Its memory is set at construction, whatever the stream's length.
class RollingLevels {
 public:
  // `channels`: of the interleaved frames; the first two are kept, as the
  // measurement keeps them. `keep_s`: the seconds of frames kept, a frame
  // step each, as the picture's rows span them.
  RollingLevels(int32_t rate, int channels, const MeasureSettings& settings, double keep_s);
  ~RollingLevels();
  RollingLevels(const RollingLevels&) = delete;
  RollingLevels& operator=(const RollingLevels&) = delete;

  // The listening thread: interleaved frames, in stream order.
  void Append(const int16_t* interleaved, int frames);

  // Any thread: the kept frames, oldest first, into `out`, reusing its
  // memory; times from the stream's start. No frames before the first one
  // is complete.
  void Snapshot(MeasuringSpectrogram& out) const;
  // Any thread: the peak of the last tenth of a second heard (at most a
  // hundredth more), over the kept channels, in dB of full scale: 0 for a
  // full-scale sample, minus infinity for digital silence.
  double PeakDbfs() const;
  // Any thread: the frames heard since the stream's start.
  int64_t FramesHeard() const { return heard_published_.load(std::memory_order_acquire); }

  int MostFrames() const { return most_frames_; }  // that a snapshot holds
  int Bins() const { return bins_; }
  std::size_t MemoryBytes() const;  // of the kept frames and the sound they are made from

 private:
  class RecentSound;  // the last window's length of sound: the transform's source
  void AddFrame();

  int stride_;  // channels of the interleaved frames
  std::unique_ptr<RecentSound> sound_;
  std::unique_ptr<MeasuringTransform> transform_;
  int hop_ = 1, length_ = 1;  // in samples: between frames, of one frame
  int bins_ = 0;
  int most_frames_ = 1;
  double first_hz_ = 0.0, bin_step_hz_ = 0.0, frame_step_s_ = 0.0;

  // The listening thread's own.
  int64_t heard_ = 0;
  int64_t next_frame_ = 0;  // of the stream, completed when heard_ reaches its end
  std::vector<float> level_, white_;
  // The peaks of the last tenth of a second, a hundredth each, and of the hundredth under way.
  int piece_frames_ = 1;
  int piece_heard_ = 0;
  int piece_peak_ = 0;
  std::vector<int> piece_peaks_;
  std::size_t next_piece_ = 0;

  // Shared with the readers.
  std::atomic<int64_t> heard_published_{0};
  std::atomic<int> peak_published_{0};  // of |sample|, 32768 at full scale
  mutable std::mutex mutex_;
  std::vector<float> rows_;  // most_frames_ x bins_, frame f at row f % most_frames_
  int64_t frames_done_ = 0;  // of the stream, all kept when fewer than most_frames_
};

}  // namespace sonavel
