#include "measure/streaming_search.h"

#include <algorithm>
#include <cmath>

#include "measure/measuring_transform.h"
#include "measure/sound_ring.h"

namespace sonavel {
namespace {

constexpr int kFramesPerStep = 4;  // as the measurement pools them

// No sound at a rate: what the transform's frames are like there.
class NoSound : public MeasureSamples {
 public:
  explicit NoSound(int32_t rate) : rate_(rate) {}
  int32_t SampleRate() const override { return rate_; }
  int64_t Frames() const override { return 0; }
  void ReadChannel(int, int64_t, int64_t, float*) const override {}

 private:
  int32_t rate_;
};

}  // namespace

StreamingSearch::StreamingSearch(int32_t rate, double fmin_hz, double fmax_hz, double window_s)
    : fmin_hz_(fmin_hz), fmax_hz_(fmax_hz), window_s_(window_s) {
  const NoSound none(rate);
  const MeasuringTransform shape(none, fmin_hz, fmax_hz, window_s, 1);
  hop_ = static_cast<int>(std::lround(shape.Hop() * rate));
}

StreamingSearch::~StreamingSearch() = default;

void StreamingSearch::Add(const MeasureSamples& sound, int64_t first_frame) {
  const int32_t rate = sound.SampleRate();
  // The next frame starts at hop x frame in the stream; a stream that ran
  // ahead of the searches starts them again from the first frame still
  // held, their evidence with it.
  int64_t start = next_frame_ * hop_;
  if (start < first_frame) {
    evidence_.reset();
    next_frame_ = (first_frame + hop_ - 1) / hop_;
    start = next_frame_ * hop_;
  }
  const LaterPart part(sound, start - first_frame);
  MeasuringTransform transform(part, fmin_hz_, fmax_hz_, window_s_, 1);
  if (!evidence_)
    evidence_ = std::make_unique<HarmonicEvidence>(
        fmin_hz_, fmax_hz_, transform.BinFrequency(0), transform.BinHz(), transform.BinCount(),
        kFramesPerStep, kFramesPerStep * transform.Hop(),
        double(start) / rate + transform.FrameTime(0) - transform.Hop() / 2);
  std::vector<float> level(transform.BinCount()), white(transform.BinCount());
  for (int64_t f = 0; f < transform.FrameCount(); ++f) {
    transform.Frame(f, level.data(), white.data());
    evidence_->AddFrame(white.data());
  }
  next_frame_ += transform.FrameCount();
}

std::vector<PassCandidate> StreamingSearch::Candidates(double min_score, int most,
                                                       double forget_before_s) {
  if (!evidence_) return {};
  evidence_->ForgetBefore(forget_before_s);
  return evidence_->Search(min_score, most);
}

}  // namespace sonavel
