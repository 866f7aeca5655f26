#include "analysis/transform_pipeline.h"

#include <algorithm>
#include <cmath>

#include "analysis/fft.h"
#include "analysis/frame_conditioning.h"
#include "analysis/refresh.h"

namespace sonavel {
namespace {

// Work buffers of its own for the second thread, with what the frame
// conditioning and the fused transform read of `s`: the sizes and the
// twiddle and bit-reversal tables. The samples stay where they are, and the
// memory the thread touches stays small: on some machines every new page
// costs more than transforming a frame.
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

TransformPipeline::TransformPipeline(const AnalysisState& s, const AnalysisSettings& settings,
                                     double share)
    : s_(s), accuracy_(settings.accuracy), bins_(static_cast<size_t>(s.FftLast + 1) / 2) {
  // The frames the refresh analyses, found as its frame loop finds them.
  std::unique_ptr<AnalysisState> work = WorkState(s);
  for (int32_t channel : {0, 1}) {
    if (s.ChannelChoice != channel && s.ChannelChoice != 2) continue;
    first_of_channel_[channel] = static_cast<int64_t>(jobs_.size());
    work->ReadPos = 1;
    for (int32_t frame = 1; frame <= kMaxFramesPerChannel; ++frame) {
      const int32_t start = work->ReadPos;
      SkipFrame(*work);
      if (work->EndOfData) break;
      jobs_.push_back({channel, frame, start});
    }
  }
  // Job g goes to the second thread where share * (g + 1) passes a whole
  // number: evenly spread, and never the first job unless share is 1.
  share = std::clamp(share, 0.0, 1.0);
  int64_t places = 0;
  for (size_t g = 0; g < jobs_.size(); ++g) {
    const bool second =
        std::floor(share * static_cast<double>(g + 1)) > std::floor(share * static_cast<double>(g));
    ring_place_.push_back(second ? places++ : -1);
  }
  held_.assign(kRing, -1);
  values_.assign(kRing, std::vector<double>(accuracy_ == 1 ? 2 * bins_ : bins_));
  if (places > 0) thread_ = std::thread(&TransformPipeline::Run, this, std::move(work));
}

TransformPipeline::~TransformPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

int64_t TransformPipeline::JobOf(int32_t channel, int32_t frame) const {
  if (channel < 0 || channel > 1 || first_of_channel_[channel] < 0) return -1;
  const int64_t g = first_of_channel_[channel] + frame - 1;
  if (frame < 1 || g >= static_cast<int64_t>(jobs_.size()) || jobs_[g].channel != channel)
    return -1;
  return g;
}

bool TransformPipeline::Provides(int32_t channel, int32_t frame) const {
  const int64_t g = JobOf(channel, frame);
  return g >= 0 && ring_place_[g] >= 0;
}

void TransformPipeline::Take(AnalysisState& s, int32_t channel, int32_t frame) {
  const int64_t g = JobOf(channel, frame);
  const size_t slot = SlotOf(g);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return held_[slot] == g; });
  const std::vector<double>& v = values_[slot];
  for (size_t k = 0; k < bins_; ++k) s.SpectrumBuffer[k].re = v[k];
  if (accuracy_ == 1)
    for (size_t k = 0; k < bins_; ++k) s.PolarBuffer[k].im = v[bins_ + k];
  held_[slot] = -1;
  lock.unlock();
  changed_.notify_all();
}

void TransformPipeline::Run(std::unique_ptr<AnalysisState> work) {
  AnalysisState& w = *work;
  std::vector<double> made(values_.front().size());
  for (int64_t g = 0; g < static_cast<int64_t>(jobs_.size()); ++g) {
    if (ring_place_[g] < 0) continue;
    const Job& job = jobs_[g];
    w.CurrentChannel = job.channel;
    w.ReadPos = job.start;
    LoadFrameFrom(w, s_.Samples[job.channel]);
    NormalizeFrame(w);
    DifferenceFrame(w);
    TransformFrame(w, accuracy_);
    NormalizeSpectrum(w);
    for (size_t k = 0; k < bins_; ++k) made[k] = w.SpectrumBuffer[k].re;
    if (accuracy_ == 1)
      for (size_t k = 0; k < bins_; ++k) made[bins_ + k] = w.PolarBuffer[k].im;

    const size_t slot = SlotOf(g);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stop_ || held_[slot] == -1; });
    if (stop_) return;
    values_[slot].swap(made);
    held_[slot] = g;
    lock.unlock();
    changed_.notify_all();
  }
}

}  // namespace sonavel
