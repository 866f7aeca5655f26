// The picture kept with its scales and notes when the window's option is on,
// the specified bitmap unchanged when it is off; and the harmonic comb's
// labels, which never run together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/png_writer.h"
#include "app/window/annotated_picture.h"
#include "app/window/picture_scales.h"
#include "app/window/sonavel_window.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PictureNotesTest : public ::testing::Test {
 protected:
  void Start(const Edition& edition) {
    const std::string path = dir_.Write("tone.wav", test::ToneWav(2, 44100, 16, 20000));
    platform_.dialog_answers.push_back(path);  // the German program asks for it
    window_ = std::make_unique<TSonavel>(*state_, platform_, edition, font_);
    window_->Guarded([&] { window_->FormCreate({path}); });
    ASSERT_TRUE(state_->FileValid);
  }
  WindowControls& w() { return window_->Controls(); }
  std::vector<uint8_t> SavedPng(const std::string& name) {
    const std::string path = dir_.PathOf(name);
    platform_.save_answers.push_back(path);
    window_->Guarded([this] { window_->SavePicture(); });
    return ReadAll(path);
  }

  test::TempDir dir_{"sonavel-picture-notes"};
  std::unique_ptr<AnalysisState> state_ = NewAnalysisState();
  test::FakePlatform platform_;
  BoxFont font_;  // every character a 5 x 7 box in a cell 6 wide
  std::unique_ptr<TSonavel> window_;
};

TEST_F(PictureNotesTest, OffTheSpecifiedBitmapIsKeptByteForByte) {
  Start(kEnglishEdition);
  ASSERT_FALSE(w().AnnotateCheckBox.Checked());
  const Image& picture = w().Image1;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(
      WritePng(picture.Picture(), picture.PictureWidth(), picture.PictureHeight(), expected));
  EXPECT_EQ(SavedPng("plain.png"), expected);
  window_->Guarded([this] { window_->CopyPicture(); });
  ASSERT_EQ(platform_.copied.size(), 1u);
  EXPECT_EQ(platform_.copied[0].pixels, picture.Picture());
  EXPECT_EQ(platform_.copied[0].width, picture.PictureWidth());
}

TEST_F(PictureNotesTest, OnThePictureCarriesItsScalesTheFileTheTemperatureAndTheResult) {
  struct Case {
    const Edition* edition;
    std::string file_line;  // as the label font writes it
  };
  const Case cases[] = {
      {&kEnglishEdition, "tone.wav   Air 72 F (22.2 C)"},
      {&kGermanEdition, "tone.wav   Luft 15 C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition->Name);
    platform_ = {};
    Start(*c.edition);
    // Two clicks: the speed label shows a speed.
    window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Left, 110, 100); });
    window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Right, 90, 100); });
    w().AnnotateCheckBox.SetChecked(true);
    window_->Guarded([this] { window_->CopyPicture(); });
    ASSERT_EQ(platform_.copied.size(), 1u);
    const auto& kept = platform_.copied[0];
    const Image& picture = w().Image1;
    const int top = AnnotatedPictureTop(font_);
    ASSERT_GT(kept.width, picture.PictureWidth());
    ASSERT_GT(kept.height, top + picture.PictureHeight());
    auto at = [&](int x, int y) { return kept.pixels[static_cast<size_t>(y) * kept.width + x]; };
    // The picture itself, pixel for pixel.
    int differing = 0;
    for (int y = 0; y < picture.PictureHeight(); ++y)
      for (int x = 0; x < picture.PictureWidth(); ++x)
        differing += at(x, top + y) != picture.Picture()[y * picture.PictureWidth() + x];
    EXPECT_EQ(differing, 0);
    // The first note's boxes end where its text of that length ends.
    int right = -1;
    for (int x = 0; x < kept.width; ++x)
      for (int y = 1; y < 1 + font_.Height(); ++y)
        if (at(x, y) != kWhite) right = x;
    EXPECT_EQ(right, 2 + 6 * static_cast<int>(c.file_line.size()) - 2) << c.file_line;
    // The second note: the speed label's text, begun under the first.
    EXPECT_NE(at(2, 1 + font_.Height() + 2 + 1), kWhite);
    // Every labelled frequency tick under the picture, every time tick right of it.
    const int base = top + picture.PictureHeight();
    int frequency_labels = 0, time_labels = 0;
    for (const AxisTick& tick : w().FrequencyAxis.Ticks()) {
      if (!tick.text.empty() && tick.at >= 0 && tick.at < picture.PictureWidth()) {
        ++frequency_labels;
        EXPECT_EQ(at(tick.at, base + 1), kBlack) << tick.text;
      }
    }
    for (const AxisTick& tick : w().TimeAxis.Ticks()) {
      if (!tick.text.empty() && tick.at >= 0 && tick.at < picture.PictureHeight()) {
        ++time_labels;
        EXPECT_EQ(at(picture.PictureWidth() + 1, top + tick.at), kBlack) << tick.text;
      }
    }
    EXPECT_GT(frequency_labels, 3);
    EXPECT_GT(time_labels, 1);

    // Saved, it is the same picture as copied.
    const std::vector<uint8_t> png = SavedPng("kept.png");
    std::vector<uint8_t> expected;
    ASSERT_TRUE(WritePng(kept.pixels, kept.width, kept.height, expected));
    EXPECT_EQ(png, expected);
  }
}

TEST(AsciiTextTest, TheLabelFontsMissingCharactersAreSpelledOut) {
  EXPECT_EQ(AsciiText("Geschwindigkeit: 12.5 ± 0.4 km/h – Größe 612 → 498 Hz, 22 °C"),
            "Geschwindigkeit: 12.5 +- 0.4 km/h - Groesse 612 -> 498 Hz, 22 C");
}

TEST(CombLabelsTest, ShownLabelsNeverOverlapAndEachSeriesStopsAtTheFirstWithoutRoom) {
  std::unique_ptr<AnalysisState> s = NewAnalysisState();
  s->SampleRate = 22050;
  struct Case {
    double hz;
    double x_scale;
  };
  // From a low tone whose /6 to /10 crowd near the axis to a wide, zoomed scale.
  const Case cases[] = {{2150, 1.0}, {600, 1.0}, {9000, 1.0}, {2150, 0.6}, {2150, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.x_scale));
    s->XScale = c.x_scale;
    const std::vector<CombMark> comb = HarmonicComb(*s, c.hz, 10, 2000);
    ASSERT_GE(comb.size(), 10u);
    auto overlap = [](const CombMark& a, const CombMark& b) {
      const LabelSpan p = CombLabelSpan(a), q = CombLabelSpan(b);
      return p.left < q.left + q.width + 1 && q.left < p.left + p.width + 1;
    };
    int bare = 0;
    for (bool multiple : {true, false}) {
      bool stopped = false;
      for (const CombMark& mark : comb) {  // in the order of k
        if (mark.multiple != multiple) continue;
        if (stopped) {
          EXPECT_LT(mark.label_row, 0) << mark.k << " labelled after a gap";
          ++bare;
          continue;
        }
        if (mark.label_row >= 0) continue;
        // The first without a label: every row held one in its way.
        stopped = true;
        ++bare;
        for (int row = 0; row < kCombLabelRows; ++row) {
          EXPECT_TRUE(std::any_of(comb.begin(), comb.end(),
                                  [&](const CombMark& other) {
                                    return other.label_row == row && overlap(mark, other);
                                  }))
              << mark.k << " had room in row " << row;
        }
      }
    }
    for (const CombMark& mark : comb) {
      if (mark.label_row < 0) continue;
      EXPECT_LT(mark.label_row, kCombLabelRows);
      for (const CombMark& other : comb) {
        if (&other != &mark && other.label_row == mark.label_row) {
          EXPECT_FALSE(overlap(mark, other)) << mark.k << " and " << other.k;
        }
      }
    }
    // The tone itself and its first harmonics always keep their labels.
    for (const CombMark& mark : comb) {
      if (mark.k <= 2) {
        EXPECT_GE(mark.label_row, 0) << mark.k;
      }
    }
    if (c.hz == 600 && c.x_scale == 1.0) {
      EXPECT_GT(bare, 0);  // /6 to /10 within 25 pixels
    }
  }
}

}  // namespace
}  // namespace sonavel
