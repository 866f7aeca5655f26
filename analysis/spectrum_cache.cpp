#include "analysis/spectrum_cache.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "analysis/fft.h"
#include "analysis/frame_conditioning.h"

namespace sonavel {
namespace {

size_t Slot(int32_t channel, int32_t frame) {
  return static_cast<size_t>(channel) * kMaxFramesPerChannel + static_cast<size_t>(frame) - 1;
}

struct FrameJob {
  int32_t channel, frame, start;
};

// The frames a refresh analyses, as its frame loop finds them: each starts
// 4 HopUnits after the one before, until one no longer lies inside the
// samples or 250 are done.
std::vector<FrameJob> FramesOf(const AnalysisState& s, int32_t channel) {
  std::vector<FrameJob> jobs;
  const int64_t n = s.FftLast + 1;
  int32_t start = 1;
  for (int32_t frame = 1; frame <= kMaxFramesPerChannel; ++frame) {
    const int64_t fillable = start < 1 ? 0 : int64_t{s.SampleCount} - start - 1;
    const int64_t filled = std::clamp<int64_t>(fillable, 0, n);
    if (start < 1 || int64_t{s.SampleCount} - (int64_t{start} + filled) < 2) break;
    jobs.push_back({channel, frame, start});
    start = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{start} + 4 * int64_t{s.HopUnits}, INT32_MIN, INT32_MAX));
  }
  return jobs;
}

// Work buffers of its own for one thread, with what the frame conditioning
// and the fused transform read of `s`: the sizes and the twiddle and
// bit-reversal tables. The samples stay where they are; the memory the
// thread touches stays small, since on some machines every new page costs.
std::unique_ptr<AnalysisState> WorkerState(const AnalysisState& s) {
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

void SpectrumCache::Prepare(const Key& key) {
  if (!(key == key_)) {
    frames_.clear();
    key_ = key;
  }
  if (frames_.size() < 2 * kMaxFramesPerChannel) frames_.resize(2 * kMaxFramesPerChannel);
}

bool SpectrumCache::Restore(AnalysisState& s, const Key& key, int32_t channel,
                            int32_t frame) const {
  const size_t slot = Slot(channel, frame);
  if (!(key == key_) || slot >= frames_.size() || frames_[slot].empty()) return false;
  const std::vector<double>& held = frames_[slot];
  const size_t bins = static_cast<size_t>(s.FftLast + 1) / 2;
  for (size_t k = 0; k < bins; ++k) s.SpectrumBuffer[k].re = held[k];
  if (held.size() > bins)
    for (size_t k = 0; k < bins; ++k) s.PolarBuffer[k].im = held[bins + k];
  return true;
}

void SpectrumCache::Store(const AnalysisState& s, const Key& key, int32_t channel,
                          int32_t frame) {
  Prepare(key);
  const size_t bins = static_cast<size_t>(s.FftLast + 1) / 2;
  std::vector<double>& held = frames_[Slot(channel, frame)];
  held.resize(key.accuracy == 1 ? 2 * bins : bins);
  for (size_t k = 0; k < bins; ++k) held[k] = s.SpectrumBuffer[k].re;
  if (key.accuracy == 1)
    for (size_t k = 0; k < bins; ++k) held[bins + k] = s.PolarBuffer[k].im;
}

void SpectrumCache::Fill(const AnalysisState& s, const AnalysisSettings& settings, int threads) {
  const Key key = KeyOf(s, settings.accuracy);
  Prepare(key);
  std::vector<FrameJob> jobs;
  for (int32_t channel : {0, 1})
    if (s.ChannelChoice == channel || s.ChannelChoice == 2) {
      std::vector<FrameJob> frames = FramesOf(s, channel);
      jobs.insert(jobs.end(), frames.begin(), frames.end());
    }
  // Every slot exists before the threads start, so that each writes only its own.
  threads = std::clamp<int>(threads, 1, std::max<int>(1, static_cast<int>(jobs.size())));
  auto work = [&](size_t first, size_t end) {
    if (first >= end) return;
    std::unique_ptr<AnalysisState> w = WorkerState(s);
    for (size_t j = first; j < end; ++j) {
      const FrameJob& job = jobs[j];
      w->CurrentChannel = job.channel;
      w->ReadPos = job.start;
      LoadFrameFrom(*w, s.Samples[job.channel]);
      NormalizeFrame(*w);
      DifferenceFrame(*w);
      TransformFrame(*w, settings.accuracy);
      NormalizeSpectrum(*w);
      Store(*w, key, job.channel, job.frame);
    }
  };
  std::vector<std::thread> helpers;
  const size_t share = (jobs.size() + threads - 1) / threads;
  for (int t = 1; t < threads; ++t)
    helpers.emplace_back(work, std::min(jobs.size(), t * share),
                         std::min(jobs.size(), (t + 1) * share));
  work(0, std::min(jobs.size(), share));
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace sonavel
