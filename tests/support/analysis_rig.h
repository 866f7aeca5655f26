#pragma once

#include <memory>
#include <vector>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "app/window/display.h"
#include "app/window/window_load.h"
#include "support/fake_platform.h"
#include "wav/wav_reader.h"

namespace sonavel::test {

// The analysis and drawing of the window without the window: the state as
// start-up leaves it (FFT tables built, 2D view, adaptive detector, frame
// advance reckoned on load), the controls, a bitmap of the design size and
// the display that draws into it.
struct AnalysisRig {
  explicit AnalysisRig(const Edition& edition = kEnglishEdition)
      : edition(edition), display(*state, w, bitmap, platform, edition) {
    state->FftExponent = 10;
    FFTinit(*state);
    state->GraphicMode = 2;
    state->AutoHop = state->DetectorOn = state->FileValid = true;
  }

  void Load(const std::vector<uint8_t>& wav) {
    SpanByteSource source(wav);
    WindowLoadObserver observer(w);
    ReadWavefile(*state, edition, source, observer);
  }
  void Refresh() { RefreshWindow(*state, w, display); }

  const Edition& edition;
  std::unique_ptr<AnalysisState> state = NewAnalysisState();
  WindowControls w;
  BoxFont font;
  OffscreenBitmap bitmap{font, 615, 271};
  FakePlatform platform;
  Display display;
};

}  // namespace sonavel::test
