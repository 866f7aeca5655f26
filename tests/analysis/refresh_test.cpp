#include "analysis/refresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/fft.h"

namespace sonavel {
namespace {

// Records what the refresh asks of the drawing and the speed label.
class RecordingDisplay : public RefreshDisplay {
 public:
  struct Frame {
    int channel, index, tag, start;
  };
  RecordingDisplay(AnalysisState& s, WindowControls& w) : s_(s), w_(w) {}

  void ClearBitmap() override { calls.push_back("clear"); }
  void grafik() override {
    frames.push_back({s_.CurrentChannel, s_.FrameIndex, s_.FrameTag, s_.ReadPos - 4 * s_.HopUnits});
  }
  void Speed() override {
    calls.push_back("speed " + std::to_string(s_.CurrentChannel) + " markers " +
                    std::to_string(s_.UpperMarkerX) + "," + std::to_string(s_.LowerMarkerX) +
                    " label '" + w_.Label1.Caption() + "' frames " + std::to_string(frames.size()));
  }
  void ShowBitmap() override { calls.push_back("show"); }

  std::vector<std::string> calls;
  std::vector<Frame> frames;

 private:
  AnalysisState& s_;
  WindowControls& w_;
};

class RefreshTest : public ::testing::Test {
 protected:
  RefreshTest() : s_(NewAnalysisState()), display_(*s_, w_) {
    s_->FftExponent = 10;
    FFTinit(*s_);
    s_->GraphicMode = 2;
    s_->DetectorOn = true;
    s_->DataLoaded = true;
    s_->FileValid = true;
  }

  void Recording(int samples, int hop_units) {
    s_->SampleCount = samples;
    for (int p = 1; p <= samples; ++p) {
      s_->Samples[0][p] = static_cast<uint8_t>(128 + 50 * ((p / 7) % 3 - 1));
      s_->Samples[1][p] = static_cast<uint8_t>(p);
    }
    s_->HopUnits = hop_units;
  }

  void UseSize(int exponent) {
    s_->FftExponent = exponent;
    s_->FftLast = (1 << exponent) - 1;
    s_->TableStride = 1024 >> exponent;
  }

  std::unique_ptr<AnalysisState> s_;
  WindowControls w_;
  RecordingDisplay display_;
};

TEST_F(RefreshTest, CountsFramesFromTheRecordingLengthTheSizeAndTheAdvance) {
  struct Case {
    int samples, exponent, hop, frames, last_index;
  };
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
    display_.frames.clear();
    UseSize(c.exponent);
    Recording(c.samples, c.hop);
    s_->ChannelChoice = 0;
    ToolButton3Click(*s_, w_, display_);
    EXPECT_EQ(static_cast<int>(display_.frames.size()), c.frames) << c.samples << " / " << c.hop;
    EXPECT_EQ(s_->FrameIndex, c.last_index) << c.samples << " / " << c.hop;
    for (size_t k = 0; k < display_.frames.size(); ++k) {
      const auto& f = display_.frames[k];
      ASSERT_EQ(f.index, static_cast<int>(k) + 1);
      ASSERT_EQ(f.tag, 50 * static_cast<int>(k));
      ASSERT_EQ(f.start, 1 + 4 * c.hop * static_cast<int>(k)) << "frame " << k;
    }
  }
}

TEST_F(RefreshTest, BothChannelsRunInTurnEachFromPositionOneAfterResettingTheMarkers) {
  Recording(10000, 100);
  s_->ChannelChoice = 2;
  s_->UpperMarkerX = 110;
  s_->LowerMarkerX = 90;
  w_.Label1.SetCaption("Speed: 85.24 MPH");
  w_.Gauge1.SetVisible(true);
  ToolButton3Click(*s_, w_, display_);

  ASSERT_EQ(display_.frames.size(), 46u);
  EXPECT_EQ(display_.frames[22].channel, 0);
  EXPECT_EQ(display_.frames[23].channel, 1);
  EXPECT_EQ(display_.frames[23].index, 1);
  EXPECT_EQ(display_.frames[23].tag, 0);
  EXPECT_EQ(display_.frames[23].start, 1);
  EXPECT_EQ(display_.calls,
            (std::vector<std::string>{"clear", "speed 0 markers 0,0 label '' frames 0",
                                      "speed 1 markers 0,0 label '' frames 23", "show"}));
  EXPECT_EQ(s_->CurrentChannel, 1);
  EXPECT_FALSE(w_.Gauge1.Visible());
  EXPECT_TRUE(w_.Image1.ShowHint());  // the 2D view
  EXPECT_EQ(w_.Label1.Caption(), "");
}

TEST_F(RefreshTest, RunsTheChosenChannelOnlyAndSwitchesTheHintByView) {
  Recording(10000, 100);
  struct Case {
    int choice, graphic_mode;
    std::vector<int> channels;
    bool hint;
  };
  const Case cases[] = {
      {0, 2, {0}, true}, {1, 1, {1}, false}, {2, 3, {0, 1}, false}, {3, 2, {}, true}};
  for (const Case& c : cases) {
    display_.frames.clear();
    display_.calls.clear();
    s_->ChannelChoice = c.choice;
    s_->GraphicMode = c.graphic_mode;
    ToolButton3Click(*s_, w_, display_);
    std::vector<int> channels;
    for (const auto& f : display_.frames)
      if (channels.empty() || channels.back() != f.channel) channels.push_back(f.channel);
    EXPECT_EQ(channels, c.channels) << "choice " << c.choice;
    EXPECT_EQ(w_.Image1.ShowHint(), c.hint) << "choice " << c.choice;
    EXPECT_EQ(display_.calls.front(), "clear");
    EXPECT_EQ(display_.calls.back(), "show");
  }
}

TEST_F(RefreshTest, DoesNothingWithoutAnOpenFile) {
  Recording(10000, 100);
  s_->FileValid = false;
  s_->UpperMarkerX = 5;
  w_.Label1.SetCaption("Speed: ?");
  ToolButton3Click(*s_, w_, display_);
  EXPECT_TRUE(display_.calls.empty());
  EXPECT_TRUE(display_.frames.empty());
  EXPECT_EQ(s_->UpperMarkerX, 5);
  EXPECT_EQ(w_.Label1.Caption(), "Speed: ?");
}

}  // namespace
}  // namespace sonavel
