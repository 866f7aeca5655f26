// A whole refresh, analysis and drawing, allocates no memory: every buffer is
// part of the analysis state, the bitmap or the image, made before it starts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "analysis/fft.h"
#include "analysis/refresh.h"
#include "app/window/display.h"
#include "support/fake_platform.h"
#include "wav/wav_reader.h"

namespace {

// Counts the allocations of this program while `counting` is set.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sonavel {
namespace {

// Sleeps without recording them: the 1D view's pacing must not allocate either.
class QuietPlatform : public test::FakePlatform {
 public:
  void Sleep(int) override {}
};

TEST(RefreshAllocationTest, AWholeRefreshInEveryViewAllocatesNothing) {
  auto s = NewAnalysisState();
  WindowControls w;
  BoxFont font;
  OffscreenBitmap bitmap(font, 615, 271);
  QuietPlatform platform;
  Display display(*s, w, bitmap, platform, kEnglishEdition);
  s->FftExponent = 10;
  FFTinit(*s);
  for (int p = 1; p <= 60000; ++p) {
    s->Samples[0][p] = static_cast<uint8_t>(128 + 60 * std::sin(p * 0.3) + (p * 7919 % 13));
    s->Samples[1][p] = static_cast<uint8_t>(128 + 50 * std::sin(p * 0.11));
  }
  s->SampleCount = s->FrameTotal = 60000;
  s->SampleRate = 44100;
  s->DetectorOn = s->DataLoaded = s->FileValid = true;
  s->ChannelChoice = 2;
  w.PCheckbox.SetChecked(true);
  w.GenauRadioGroup.SetItemIndex(1);

  // The counter sees an allocation when there is one.
  allocations = 0;
  counting = true;
  std::string* volatile probe = new std::string(100, 'x');
  counting = false;
  delete probe;
  ASSERT_EQ(allocations, 2);  // the string and its characters

  for (int mode : {2, 1, 3}) {
    s->GraphicMode = mode;
    s->HopUnits = Optimum(*s);
    RefreshWindow(*s, w, display);  // the first refresh may size what it keeps
    allocations = 0;
    counting = true;
    RefreshWindow(*s, w, display);
    counting = false;
    EXPECT_EQ(allocations, 0) << "view " << mode;
    EXPECT_GT(s->FrameIndex, 10) << "view " << mode;
  }
}

}  // namespace
}  // namespace sonavel
