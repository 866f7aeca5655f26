// Loading the longest recording the store takes: 700,000 frames of stereo
// 16-bit PCM (2.8 MB of samples), from a file on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/wav_builder.h"
#include "wav/wav_reader.h"

namespace sonavel {
namespace {

// The process id in the name keeps two benchmark runs at the same time from overwriting each
// other's file; the caller removes it.
std::string WriteLongStereoFile() {
  std::vector<int16_t> samples(2 * 700000);
  // The index counts samples, not frames, so frame 0 takes sin(0) on the left and sin(0.01) on the
  // right: one sine dealt out to both channels, well inside 16 bits.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(12000 * std::sin(0.01 * static_cast<double>(i)));
  auto bytes = test::WavBuilder().Pcm(2, 44100, 16).Data(test::Int16Samples(samples)).Bytes();
  std::string path = (std::filesystem::temp_directory_path() /
                      ("sonavel_bench_" + std::to_string(getpid()) + ".wav"))
                         .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

void BM_Load700000StereoFrames(benchmark::State& bench) {
  const std::string path = WriteLongStereoFile();
  auto state = NewAnalysisState();
  LoadObserver quiet;
  state->FileName = path;
  state->AutoHop = true;
  state->GraphicMode = 2;
  state->FftLast = 1023;
  for (auto _ : bench) {
    OpenWavefile(*state, kEnglishEdition, quiet);
    benchmark::DoNotOptimize(state->Samples[1][700000]);
  }
  // Checked after the loop, outside the timing, so that a load cut short is reported as an error
  // and not as a fast result.
  if (state->SampleCount != 700000) bench.SkipWithError("the file did not load whole");
  std::filesystem::remove(path);
  // Two channels of two bytes for 700,000 frames: 2,800,000 bytes an iteration.
  bench.SetBytesProcessed(bench.iterations() * 2 * 2 * 700000);
}
BENCHMARK(BM_Load700000StereoFrames)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sonavel
