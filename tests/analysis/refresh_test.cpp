/*
 * Checks which channels and frames a refresh analyses, in what order, and what it leaves in the
 * state and the window. The RefreshTest cases fill the store with Recording, run the engine
 * without a window and compare what RecordingObserver collected from its callbacks. The
 * WindowRefreshTest cases load a WAV through a rig instead and look at labels, gauge, bitmap and
 * image. Both kinds also check that without a valid file nothing is touched.
 */
#include "analysis/refresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/fft.h"
#include "app/window/display.h"
#include "support/analysis_rig.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

// Records what the refresh reports: channel runs and frames.
class RecordingObserver : public FrameObserver {
 public:
  struct Frame {
    int channel, index, tag, start;
  };
  explicit RecordingObserver(AnalysisState& s) : s_(s) {}

  void ChannelStarted(int32_t channel) override {
    // The markers and the frame count are written down during the call, so the text shows their
    // values at that moment and not after the refresh.
    calls.push_back("start " + std::to_string(channel) + " markers " +
                    std::to_string(s_.UpperMarkerX) + "," + std::to_string(s_.LowerMarkerX) +
                    " frames " + std::to_string(frames.size()));
  }
  void FrameAnalysed(const FrameReport& f) override {
    EXPECT_EQ(f.channel, s_.CurrentChannel);
    // The report points into the state's own buffer and covers its lower half, 512 bins for a size
    // of 1024; an observer that wants to keep the values has to copy them.
    EXPECT_EQ(f.spectrum.data(), s_.SpectrumBuffer.data());
    EXPECT_EQ(static_cast<int>(f.spectrum.size()), (s_.FftLast + 1) / 2);
    frames.push_back({f.channel, f.frame_index, s_.FrameTag, f.first_sample});
  }
  void ChannelEnded(int32_t channel) override { calls.push_back("end " + std::to_string(channel)); }

  std::vector<std::string> calls;
  std::vector<Frame> frames;

 private:
  AnalysisState& s_;
};

class RefreshTest : public ::testing::Test {
 protected:
  RefreshTest() : s_(NewAnalysisState()), observer_(*s_) {
    s_->FftExponent = 10;
    FFTinit(*s_);
    s_->GraphicMode = 2;
    s_->DetectorOn = true;
    s_->DataLoaded = true;
    s_->FileValid = true;
  }

  void Recording(int samples, int hop_units) {
    s_->SampleCount = samples;
    // Positions count from 1. Channel 0 steps through 78, 128 and 178, while channel 1 is a ramp
    // that wraps at 256. Samples of an earlier, longer recording stay in the store, so SampleCount
    // alone marks the end.
    for (int p = 1; p <= samples; ++p) {
      s_->Samples[0][p] = static_cast<uint8_t>(128 + 50 * ((p / 7) % 3 - 1));
      s_->Samples[1][p] = static_cast<uint8_t>(p);
    }
    s_->HopUnits = hop_units;
  }

  // FFTinit ran once, for exponent 10; another size changes only these three fields. Exponent 7
  // gives FftLast 127 and TableStride 8.
  void UseSize(int exponent) {
    s_->FftExponent = exponent;
    s_->FftLast = (1 << exponent) - 1;
    s_->TableStride = 1024 >> exponent;
  }

  // The settings the state stands for, with the controls at their start values.
  void Refresh() { sonavel::Refresh(*s_, WindowSettings(*s_, w_), observer_); }

  // Must stay declared before observer_, which binds a reference to *s_ while the fixture is
  // constructed.
  std::unique_ptr<AnalysisState> s_;
  WindowControls w_;
  RecordingObserver observer_;
};

TEST_F(RefreshTest, CountsFramesFromTheRecordingLengthTheSizeAndTheAdvance) {
  struct Case {
    int samples, exponent, hop, frames, last_index;
  };
  // FrameIndex ends one past the last reported frame when a load runs out of data, because that
  // load is counted but not reported. At the cap no load fails, so it stays at 250. With a hop of
  // -1 the second frame would start at 1 - 4 = -3, which ends the run.
  const Case cases[] = {
      {10000, 10, 100, 23, 24},   // (10000 - 1027) / 400 + 1; the 24th load ends the run
      {1024 + 3, 10, 100, 1, 2},  // N + 3 samples: one frame
      {1024 + 2, 10, 100, 0, 1},  // N + 2: none
      {128 + 3, 7, 1, 1, 2},     {700000, 10, 874, 200, 201},
      {700000, 7, 1, 250, 250},  // capped at 250
      {5000, 10, 0, 250, 250},   // no advance: the same frame 250 times
      {5000, 10, -1, 1, 2},      // a backward advance ends the run like the end of the data
  };
  for (const Case& c : cases) {
    observer_.frames.clear();
    UseSize(c.exponent);
    Recording(c.samples, c.hop);
    s_->ChannelChoice = 0;
    Refresh();
    EXPECT_EQ(static_cast<int>(observer_.frames.size()), c.frames) << c.samples << " / " << c.hop;
    EXPECT_EQ(s_->FrameIndex, c.last_index) << c.samples << " / " << c.hop;
    for (size_t k = 0; k < observer_.frames.size(); ++k) {
      const auto& f = observer_.frames[k];
      ASSERT_EQ(f.index, static_cast<int>(k) + 1);
      ASSERT_EQ(f.tag, 50 * static_cast<int>(k));
      ASSERT_EQ(f.start, 1 + 4 * c.hop * static_cast<int>(k)) << "frame " << k;
    }
  }
}

TEST_F(RefreshTest, BothChannelsRunInTurnEachFromPositionOneAfterResettingTheMarkers) {
  Recording(10000, 100);
  s_->ChannelChoice = 2;
  // Nonzero markers make the reset visible: the first start must already report 0,0.
  s_->UpperMarkerX = 110;
  s_->LowerMarkerX = 90;
  Refresh();

  ASSERT_EQ(observer_.frames.size(), 46u);
  EXPECT_EQ(observer_.frames[22].channel, 0);
  EXPECT_EQ(observer_.frames[23].channel, 1);
  EXPECT_EQ(observer_.frames[23].index, 1);
  EXPECT_EQ(observer_.frames[23].tag, 0);
  EXPECT_EQ(observer_.frames[23].start, 1);
  EXPECT_EQ(observer_.calls, (std::vector<std::string>{"start 0 markers 0,0 frames 0", "end 0",
                                                       "start 1 markers 0,0 frames 23", "end 1"}));
  EXPECT_EQ(s_->CurrentChannel, 1);
}

TEST_F(RefreshTest, RunsTheChosenChannelOnly) {
  Recording(10000, 100);
  struct Case {
    int choice, graphic_mode;
    std::vector<int> channels;
  };
  const Case cases[] = {{0, 2, {0}}, {1, 1, {1}}, {2, 3, {0, 1}}, {3, 2, {}}};
  for (const Case& c : cases) {
    observer_.frames.clear();
    s_->ChannelChoice = c.choice;
    s_->GraphicMode = c.graphic_mode;
    Refresh();
    std::vector<int> channels;
    // Only neighbouring repeats are merged, so channels taking turns frame by frame would show up
    // as 0, 1, 0, 1 and fail. Choice 3 selects no channel.
    for (const auto& f : observer_.frames)
      if (channels.empty() || channels.back() != f.channel) channels.push_back(f.channel);
    EXPECT_EQ(channels, c.channels) << "choice " << c.choice;
  }
}

TEST_F(RefreshTest, DoesNothingWithoutAnOpenFile) {
  Recording(10000, 100);
  s_->FileValid = false;
  // Still 5 afterwards only if the refresh returns before it resets the markers.
  s_->UpperMarkerX = 5;
  Refresh();
  EXPECT_TRUE(observer_.calls.empty());
  EXPECT_TRUE(observer_.frames.empty());
  EXPECT_EQ(s_->UpperMarkerX, 5);
}

// The window's refresh around the engine: it clears and shows the picture,
// empties the speed label per channel, hides the gauge and offers the
// pointer's hint in the 2D view only.
TEST(WindowRefreshTest, ClearsShowsAndSetsTheLabelsGaugeAndHint) {
  test::AnalysisRig rig;
  rig.Load(test::ToneWav(2, 44100, 16, 10000));
  struct Case {
    int choice, graphic_mode;
    bool hint;
  };
  for (const Case& c : {Case{2, 2, true}, Case{1, 1, false}, Case{0, 3, false}}) {
    rig.state->ChannelChoice = c.choice;
    rig.state->GraphicMode = c.graphic_mode;
    rig.w.Label1.SetCaption("Speed: 85.24 MPH");
    rig.w.LimLabel.SetCaption("");
    rig.w.Gauge1.SetVisible(true);
    // The black pixel must lie where none of the three views draws, or white would not prove the
    // clearing.
    rig.bitmap.SetPixel(600, 5, kBlack);
    const int shown = rig.w.Image1.ShowCount();
    rig.Refresh();
    EXPECT_EQ(rig.w.Label1.Caption(), "") << c.choice;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the number open.
    EXPECT_EQ(rig.w.LimLabel.Caption().rfind("Limit : ", 0), 0u) << c.choice;
    EXPECT_FALSE(rig.w.Gauge1.Visible()) << c.choice;
    EXPECT_EQ(rig.w.Image1.ShowHint(), c.hint) << c.choice;
    EXPECT_EQ(rig.bitmap.Pixel(600, 5), kWhite) << c.choice;  // cleared first
    EXPECT_GT(rig.w.Image1.ShowCount(), shown) << c.choice;
    // Equality with the final bitmap means that nothing was drawn after the last show.
    EXPECT_EQ(rig.w.Image1.Picture(),
              std::vector<uint32_t>(rig.bitmap.Pixels().begin(), rig.bitmap.Pixels().end()));
  }
  rig.state->FileValid = false;
  rig.w.Label1.SetCaption("Speed: ?");
  rig.state->UpperMarkerX = 5;
  rig.Refresh();
  EXPECT_EQ(rig.w.Label1.Caption(), "Speed: ?");
  EXPECT_EQ(rig.state->UpperMarkerX, 5);
}

// A minute at 48 kHz is more than the store holds: its first 700000 frames
// are analysed as a recording of that length is, about 200 frames in 2D.
TEST(WindowRefreshTest, ALongRecordingFillsThePictureFromTheFramesStored) {
  test::AnalysisRig rig;
  auto wav = test::ToneWav(1, 48000, 8, 700000);
  const uint32_t announced = 60 * 48000;  // the data chunk's length, one byte a frame
  // Bytes 40 to 43 hold the length in little-endian order, so the header announces 2880000 frames
  // although 700000 follow. FrameTotal takes the announced number, SampleCount the stored one.
  for (int i = 0; i < 4; ++i) wav[40 + i] = static_cast<uint8_t>(announced >> (8 * i));
  rig.Load(wav);
  ASSERT_EQ(rig.state->FrameTotal, 2880000);
  ASSERT_EQ(rig.state->SampleCount, 700000);
  rig.Refresh();
  // The hop must come from SampleCount: 698977 / 800 gives 873, an advance of 3492 samples and 201
  // frames. Taken from FrameTotal it would be 3598, and the stored samples would end after 49
  // frames.
  EXPECT_EQ(rig.state->HopUnits, (700000 - 1023) / 800);
  EXPECT_GE(rig.state->FrameIndex, 200);
}

}  // namespace
}  // namespace sonavel
