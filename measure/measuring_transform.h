#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "measure/measure_samples.h"
#include "state/recording_samples.h"

namespace sonavel {

namespace measuring_transform {

inline constexpr int kMedianBlock = 32;  // bins per block of the whitening's median

// The median of each block of kMedianBlock levels, the last block holding
// what is left over: the level at place n / 2 of the block's n levels
// sorted, as std::nth_element finds it; of a band of no bins, one median of
// 0. The blocks, a lane each, go side by side through a fixed network of
// exchanges that brings each one's middle level to its middle place; the
// compiler makes vector minima and maxima of the exchanges, and no branch
// depends on the levels.
class BlockMedians {
 public:
  explicit BlockMedians(int bins);
  int Blocks() const { return static_cast<int>(medians_.size()); }
  // The medians of `bins` levels, valid until the next call.
  const float* Find(const float* level_db);

  static constexpr int kLanes = 8;  // blocks sorted at once
  // One place of the block in each of kLanes blocks: an exchange of two
  // places is a minimum and a maximum of two rows.
  struct Row {
    float lane[kLanes];
  };

 private:
  int bins_;
  std::vector<Row> rows_;  // kMedianBlock rows per kLanes blocks
  std::vector<float> medians_;
};

}  // namespace measuring_transform

// The short-time transform the measurement works on: a Gaussian window of
// about 40 ms, zero-padded twice, every 10 ms at most, of each kept channel,
// their powers averaged. A Gaussian window makes a steady tone's peak a parabola in
// log magnitude, so that three bins give its frequency exactly.
//
// Frames asked for in order are transformed ahead, in batches spread over
// the cores, while the caller works on the frames before; each frame is
// computed alone, by the same code, so the levels are the same whatever the
// number of threads.
class MeasuringTransform {
 public:
  // `window_s`: the window's length at least; a longer one resolves the
  // close harmonics of a low tone. `threads`: 0 for one per core.
  MeasuringTransform(const MeasureSamples& samples, double fmin_hz, double fmax_hz,
                     double window_s = 0.04, int threads = 0);
  MeasuringTransform(const RecordingSamples& recording, double fmin_hz, double fmax_hz,
                     double window_s = 0.04, int threads = 0);
  ~MeasuringTransform();
  MeasuringTransform(const MeasuringTransform&) = delete;
  MeasuringTransform& operator=(const MeasuringTransform&) = delete;

  int64_t FrameCount() const { return frame_count_; }
  double FrameTime(int64_t frame) const;  // the middle of the frame, in seconds
  double Hop() const { return double(hop_) / rate_; }
  double WindowSigmaSeconds() const { return sigma_ / rate_; }
  double WindowSeconds() const { return double(length_) / rate_; }
  double BinHz() const { return bin_hz_; }
  int FirstBin() const { return first_bin_; }
  int BinCount() const { return bin_count_; }  // bins of the band, from FirstBin()
  double BinFrequency(double bin) const { return (first_bin_ + bin) * bin_hz_; }

  // One frame of the band: the level in dB, and the level above the local
  // median along frequency (whitened, 0 and up).
  void Frame(int64_t frame, float* level_db, float* whitened_db);

 private:
  struct Workspace;  // one thread's buffers and FFT plan
  void Setup(double fmin_hz, double fmax_hz, double window_s, int threads);
  // Frames [first, first + count), count at most kFramesTaken, from one read
  // of their samples.
  void Compute(Workspace& work, int64_t first, int count, float* level_db,
               float* whitened_db) const;
  // One frame from the samples read, `start` into the span.
  void ComputeRead(Workspace& work, int start, float* level_db, float* whitened_db) const;
  void Help(int helper);

  std::unique_ptr<MeasureSamples> own_samples_;  // the recording's mix, when given one
  const MeasureSamples& samples_;
  int32_t rate_;
  int length_, size_, hop_;
  double sigma_;
  double bin_hz_;
  int first_bin_, bin_count_;
  int64_t frame_count_;
  std::vector<float> window_;
  // Whitening: the runs of bins between the same two nearest blocks, and
  // each bin's share of the first and of the second.
  struct FloorRun {
    int first, end, block, next;
  };
  std::vector<FloorRun> floor_runs_;
  std::vector<double> floor_keep_, floor_share_;
  std::unique_ptr<Workspace> work_;

  // Frames transformed ahead, in two batches: the one being read and the
  // next, which the helpers transform meanwhile.
  struct Batch {
    int64_t first = 0, count = 0;
    std::atomic<int64_t> taken{0};  // frames a thread has started on
    std::vector<float> level, white;
  };
  void Launch(Batch& batch, int64_t first);  // the helpers start on it
  void Wait();  // transforms frames of the launched batch too, until it is done
  void TakeFrames(Batch& batch, Workspace& work) const;  // those no thread has taken yet
  int threads_ = 1;
  int64_t last_asked_ = -1;
  Batch batches_[2];
  int current_ = 0;         // the batch being read; the other is next
  bool in_flight_ = false;  // the helpers work on the other batch
  std::vector<std::unique_ptr<Workspace>> helper_work_;
  std::vector<std::thread> helpers_;
  std::mutex lock_;
  std::condition_variable start_, finished_;
  uint64_t round_ = 0;
  int busy_ = 0;
  bool stop_ = false;
  Batch* round_batch_ = nullptr;
  std::exception_ptr failure_;
};

}  // namespace sonavel
