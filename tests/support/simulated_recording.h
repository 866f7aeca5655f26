#pragma once

#include <cstdint>
#include <vector>

#include "state/recording_samples.h"
#include "tools/flyby_simulator.h"

namespace sonavel {

// The simulator's recording of `o`, every channel, as the measurement reads it.
inline RecordingSamples SimulatedRecording(const flyby::FlybyOptions& o) {
  const auto channels = flyby::Simulate(o);
  RecordingSamples r;
  r.Reset(o.channels, o.rate, RecordingSamples::Precision::Float);
  std::vector<float> frames;
  frames.reserve(channels[0].size() * channels.size());
  for (size_t n = 0; n < channels[0].size(); ++n)
    for (const auto& channel : channels) frames.push_back(static_cast<float>(channel[n]));
  r.AppendFloat(frames.data(), static_cast<int64_t>(channels[0].size()));
  return r;
}

// Two simulated mono passes of the same length and rate, mixed at half each.
inline RecordingSamples SimulatedMix(const flyby::FlybyOptions& first,
                                     const flyby::FlybyOptions& second) {
  const auto a = flyby::Simulate(first), b = flyby::Simulate(second);
  RecordingSamples r;
  r.Reset(1, first.rate, RecordingSamples::Precision::Float);
  std::vector<float> mix(a[0].size());
  for (size_t n = 0; n < mix.size(); ++n) mix[n] = static_cast<float>(0.5 * (a[0][n] + b[0][n]));
  r.AppendFloat(mix.data(), static_cast<int64_t>(mix.size()));
  return r;
}

}  // namespace sonavel
