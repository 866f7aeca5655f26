/*
 * Computes ahead of time the normalised spectra that AnalyseChannel would otherwise make one by
 * one, and hands them out by channel and frame number. The constructor lists the frames by
 * replaying only the read position, then has Make fill one shared block of results, on two threads
 * when there are enough frames. Take copies a result back into the state, ready for the line
 * detector. A frame's index in jobs_ also fixes its slot in values_.
 */
#include "analysis/precomputed_frames.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "analysis/fft.h"
#include "analysis/frame_conditioning.h"
#include "analysis/refresh.h"
#include "state/prefault.h"

namespace sonavel {
namespace {

// Work buffers of a thread's own, with what the frame conditioning and the
// transform read of `s`: the sizes and the tables. The samples stay where
// they are.
std::unique_ptr<AnalysisState> WorkState(const AnalysisState& s) {
  auto w = NewAnalysisState();
  w->FftExponent = s.FftExponent;
  w->FftLast = s.FftLast;
  w->TableStride = s.TableStride;
  w->TwiddleTable = s.TwiddleTable;
  w->BitReverse = s.BitReverse;
  w->DataLoaded = s.DataLoaded;
  w->SampleCount = s.SampleCount;
  w->HopUnits = s.HopUnits;
  return w;
}

}  // namespace

PrecomputedFrames::PrecomputedFrames(const AnalysisState& s, const AnalysisSettings& settings)
    : accuracy_(settings.accuracy),
      bins_(static_cast<size_t>(s.FftLast + 1) / 2),
      width_(accuracy_ == 1 ? 2 * bins_ : bins_) {
  // The frames the refresh analyses, found as its frame loop finds them.
  std::unique_ptr<AnalysisState> work = WorkState(s);
  // Left goes before right, so each channel's jobs lie in one unbroken run, which JobOf relies on.
  for (int32_t channel : {0, 1}) {
    if (s.ChannelChoice != channel && s.ChannelChoice != 2) continue;
    first_of_channel_[channel] = static_cast<int64_t>(jobs_.size());
    work->ReadPos = 1;
    for (int32_t frame = 1; frame <= kMaxFramesPerChannel; ++frame) {
      const int32_t start = work->ReadPos;
      SkipFrame(*work);
      // The frame that raises EndOfData gets no job, just as AnalyseChannel does not report it.
      if (work->EndOfData) break;
      jobs_.push_back({channel, frame, start});
    }
  }
  values_.reset(new double[jobs_.size() * width_]);
  PrefaultForWriting(values_.get(), jobs_.size() * width_ * sizeof(double));
  // Two halves at once; a few frames are not worth a thread.
  const size_t half = jobs_.size() >= 8 ? jobs_.size() / 2 : jobs_.size();
  // Joins when the constructor ends, so both halves are complete before Take can be called.
  std::jthread second;
  if (half < jobs_.size())
    second = std::jthread(&PrecomputedFrames::Make, this, std::cref(s), half, jobs_.size());
  Make(s, 0, half);
}

// Takes no lock: each call has its own work state and writes only the slots first to end - 1.
void PrecomputedFrames::Make(const AnalysisState& s, size_t first, size_t end) {
  std::unique_ptr<AnalysisState> work = WorkState(s);
  AnalysisState& w = *work;
  for (size_t g = first; g < end; ++g) {
    const Job& job = jobs_[g];
    w.CurrentChannel = job.channel;
    w.ReadPos = job.start;
    LoadFrameFrom(w, s.Samples[job.channel]);
    // Same steps in the same order as in AnalyseChannel; a change in one place must be made in
    // both.
    NormalizeFrame(w);
    DifferenceFrame(w);
    TransformFrame(w, accuracy_);
    NormalizeSpectrum(w);
    double* made = values_.get() + g * width_;
    for (size_t k = 0; k < bins_; ++k) made[k] = w.SpectrumBuffer[k].re;
    if (accuracy_ == 1)
      for (size_t k = 0; k < bins_; ++k) made[bins_ + k] = w.PolarBuffer[k].im;
  }
}

int64_t PrecomputedFrames::JobOf(int32_t channel, int32_t frame) const {
  if (channel < 0 || channel > 1 || first_of_channel_[channel] < 0) return -1;
  // With 250 frames per channel, frame 3 of channel 1 is job 250 + 3 - 1 = 252. The channel
  // comparison below stops frame 251 of channel 0 from matching channel 1's first job.
  const int64_t g = first_of_channel_[channel] + frame - 1;
  if (frame < 1 || g >= static_cast<int64_t>(jobs_.size()) || jobs_[g].channel != channel)
    return -1;
  return g;
}

bool PrecomputedFrames::Provides(int32_t channel, int32_t frame) const {
  return JobOf(channel, frame) >= 0;
}

void PrecomputedFrames::Take(AnalysisState& s, int32_t channel, int32_t frame) {
  // Needs a frame that Provides accepts, as the -1 of JobOf is not checked here.
  const double* v = values_.get() + JobOf(channel, frame) * width_;
  for (size_t k = 0; k < bins_; ++k) s.SpectrumBuffer[k].re = v[k];
  if (accuracy_ == 1)
    for (size_t k = 0; k < bins_; ++k) s.PolarBuffer[k].im = v[bins_ + k];
}

}  // namespace sonavel
