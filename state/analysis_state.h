#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "state/recording_samples.h"

namespace sonavel {

// One complex value of the transform buffers: real part first, imaginary second.
struct ComplexEntry {
  double re = 0.0;
  double im = 0.0;
};
using ComplexBuffer = std::array<ComplexEntry, 1024>;

// Twiddle factor of 2*pi*i/1024: sine first, then cosine.
struct SinCos {
  double Sin = 0.0;
  double Cos = 0.0;
};

// The three integers of a ButterflyTable entry, in this order.
enum ButterflyField : int { Partner = 0, Lower = 1, Twiddle = 2 };

inline constexpr int kFftEntries = 1024;
inline constexpr int kFftStages = 10;
inline constexpr int kMaxSamples = 700000;

// The one record of settings, header values, samples, tables and buffers.
// About 1.6 MB: create it once with NewAnalysisState() and pass it by reference.
struct AnalysisState {
  // The arrays (1.6 MB) are not written here: the record lives in zeroed
  // memory, taken from the system by its own operator new, which only touches
  // the pages that are used. Make it with NewAnalysisState.
  AnalysisState() {}
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);
  AnalysisState(const AnalysisState&) = delete;
  AnalysisState& operator=(const AnalysisState&) = delete;

  // Settings mirrored from the window.
  int32_t ChannelChoice = 0;
  int32_t GraphicMode = 0;
  int32_t FftExponent = 0;
  int32_t DetectLimit = 20;
  bool AutoHop = false;
  bool DetectorOn = false;

  // Pixel geometry of the drawing bitmap.
  int32_t XOrigin = 10;
  double XScale = 1.0;
  int32_t Baseline = 250;
  double YScale = 1.0;

  // Sound file.
  std::string FileName;
  std::FILE* WavFile = nullptr;  // open only while the reader runs
  bool FileValid = false;
  bool DataLoaded = false;
  std::string ChunkId;
  int32_t ChunkSize = 0;
  int32_t FmtSize = 0;
  uint8_t Channels = 0;
  int32_t SampleRate = 0;
  uint8_t BlockAlign = 0;
  uint8_t BitsPerSample = 0;
  int32_t DataSize = 0;
  int32_t FrameTotal = 0;
  int32_t SampleCount = 0;
  uint8_t Samples[2][kMaxSamples + 1];  // position 0 is never written
  // The whole recording at full precision, and the frame of it (from 0) that
  // the store's position 1 holds: the part of a long recording analysed.
  RecordingSamples Recording;
  int64_t PartStart = 0;

  // FFT tables and sizes.
  int32_t FftLast = 0;
  int32_t TableStride = 0;
  int32_t FilterCount = 0;
  int32_t Stage = 0;
  std::array<SinCos, kFftEntries> TwiddleTable;
  int32_t ButterflyTable[kFftEntries][kFftStages][3];
  std::array<int32_t, kFftEntries> BitReverse;

  // Work buffers.
  ComplexBuffer WorkBuffer;
  ComplexBuffer SpectrumBuffer;
  ComplexBuffer PolarBuffer;

  // Frame loop.
  int32_t CurrentChannel = 0;
  int32_t ReadPos = 0;
  int32_t HopUnits = 0;
  bool EndOfData = false;
  int32_t FrameIndex = 0;
  int32_t FrameTag = 0;
  int32_t PrevRowY = 0;
  int32_t RowY = 0;

  // Measurement.
  int32_t UpperMarkerX = 0;
  int32_t LowerMarkerX = 0;
};

// A zero-filled record with its initial values, on the heap (never on the stack).
std::unique_ptr<AnalysisState> NewAnalysisState();

}  // namespace sonavel
