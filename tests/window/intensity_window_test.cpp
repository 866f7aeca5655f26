// The window's intensity view on the fake platform: its button in both
// editions, the spectrogram computed on a worker before any measurement or
// taken from the measurement, the curves and read-out, and the 2D picture
// left as it was underneath.
#include <gtest/gtest.h>

#include <regex>

#include "app/window/intensity_image.h"
#include "app/window/intensity_scale.h"
#include "app/window/sonavel_window.h"
#include "support/started_window.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

// A fly-by at 150 km/h, closest 20 m at 4 s, 300 Hz blade tone, 8 s at 22050 Hz.
const std::vector<uint8_t>& PassWav() {
  static const std::vector<uint8_t> wav = flyby::FlybyWav(flyby::FlybyOptions{});
  return wav;
}

struct EditionCase {
  const Edition* edition;
  std::string caption, hint_start, computing;
};

const EditionCase kEditions[] = {
    {&kEnglishEdition, "Intensity", "Show the levels over the noise", "Computing the spectrogram"},
    {&kGermanEdition, "Intensität", "Pegel über dem Rauschen", "Berechne das Spektrogramm"},
};

class IntensityWindowTest : public test::StartedWindowTest {
 protected:
  IntensityWindowTest() : StartedWindowTest("sonavel-intensity-window") {}
  IntensityGeometry Geometry() { return window_->Intensity().Geometry(); }
};

TEST_F(IntensityWindowTest, ComputesItsSpectrogramBeforeAnyMeasurementInEachEdition) {
  const std::string path = dir_.Write("pass.wav", PassWav());
  for (const EditionCase& c : kEditions) {
    SCOPED_TRACE(c.edition->Name);
    Start(*c.edition, path);
    EXPECT_EQ(w().IntensityButton.Caption(), c.caption);
    EXPECT_EQ(w().IntensityButton.Hint().rfind(c.hint_start, 0), 0u) << w().IntensityButton.Hint();
    ASSERT_TRUE(w().IntensityButton.Enabled());
    const std::vector<uint32_t> picture = w().Image1.Picture();
    const std::string speed = w().Label1.Caption();

    Press(w().IntensityButton);
    EXPECT_TRUE(w().IntensityButton.Down());
    EXPECT_TRUE(w().IntensityImage.Visible());
    EXPECT_FALSE(w().Image1.Visible());
    EXPECT_EQ(w().IntensityImage.Bounds(), w().Image1.Bounds());
    ASSERT_TRUE(window_->IntensityComputing());
    EXPECT_EQ(window_->Intensity().Data(), nullptr);
    WaitForIntensity();
    ASSERT_NE(window_->Intensity().Data(), nullptr);
    EXPECT_GT(window_->Intensity().Data()->frames, 700);  // 8 s, a frame each 10 ms
    EXPECT_TRUE(platform_.errors.empty());
    // Grey levels at the picture's size, no curves without a measurement.
    EXPECT_EQ(w().IntensityImage.PictureWidth(), w().Image1.Width());
    EXPECT_EQ(w().IntensityImage.PictureHeight(), w().Image1.Height());
    EXPECT_EQ(Count(w().IntensityImage, kIntensityCurveColour), 0);
    EXPECT_GT(Count(w().IntensityImage, kBlack), 100);

    // The read-out under the pointer: frequency, time and level.
    const IntensityGeometry geo = Geometry();
    window_->Guarded([&] { window_->IntensityMouseMove(geo.left + 10, geo.top + 10); });
    EXPECT_TRUE(std::regex_match(w().lblReadout.Caption(),
                                 std::regex(R"(\d+ Hz   \d+\.\d\d s   \d+\.\d dB)")))
        << w().lblReadout.Caption();
    window_->Guarded([&] { window_->IntensityMouseMove(geo.left - 5, geo.top + 10); });
    EXPECT_EQ(w().lblReadout.Caption(), "");

    // Zoom, drag and reset set no marker; the 2D picture is as it was.
    window_->Guarded([&] {
      window_->IntensityWheel(geo.left + 50, geo.top + 50, 3, false);
      window_->IntensityWheel(geo.left + 50, geo.top + 50, 2, true);
      window_->IntensityPan(geo.left + 50, geo.top + 50, geo.left + 80, geo.top + 20);
      window_->IntensityReset();
    });
    EXPECT_EQ(state_->UpperMarkerX, 0);
    EXPECT_EQ(state_->LowerMarkerX, 0);
    EXPECT_EQ(w().Label1.Caption(), speed);
    Press(w().IntensityButton);
    EXPECT_FALSE(w().IntensityButton.Down());
    EXPECT_FALSE(w().IntensityImage.Visible());
    EXPECT_TRUE(w().Image1.Visible());
    EXPECT_EQ(w().Image1.Picture(), picture);
  }
}

TEST_F(IntensityWindowTest, ShowsTheMeasurementsSpectrogramWithItsCurves) {
  Start(kEnglishEdition, dir_.Write("pass.wav", PassWav()));
  window_->Guarded([&] { w().SpinEdit1.SetValue(59); });
  Press(w().MeasureButton);
  WaitForMeasurement();
  ASSERT_FALSE(w().lblMeasured.Caption().empty());
  const std::vector<uint32_t> picture = w().Image1.Picture();

  Press(w().IntensityButton);
  EXPECT_FALSE(window_->IntensityComputing());  // the measurement's own spectrogram
  ASSERT_NE(window_->Intensity().Data(), nullptr);
  ASSERT_EQ(window_->Intensity().Passes().size(), 1u);
  EXPECT_GT(Count(w().IntensityImage, kIntensityCurveColour), 300);
  // The view opens on the curves' band, from below the 300 Hz tone's recede (267 Hz).
  const IntensityViewer& viewer = window_->Intensity();
  const FrequencyBand band = PlotBand(*viewer.Data(), viewer.Passes(), std::nullopt);
  EXPECT_EQ(viewer.View().low_hz, band.low_hz);
  EXPECT_EQ(viewer.View().high_hz, band.high_hz);
  EXPECT_LT(band.low_hz, 267);
  EXPECT_GT(band.high_hz, 342);
  Press(w().IntensityButton);
  EXPECT_EQ(w().Image1.Picture(), picture);
}

// Choosing a view, also the one chosen before, brings the picture back; so
// does a load that fails, which disables the button.
TEST_F(IntensityWindowTest, AChosenViewOrAFailedLoadBringsThePictureBack) {
  const std::string path = dir_.Write("pass.wav", PassWav());
  Start(kEnglishEdition, path);
  Press(w().IntensityButton);
  window_->Guarded([&] { window_->GraphicModeChosen(); });
  EXPECT_FALSE(window_->IntensityShown());
  EXPECT_TRUE(w().Image1.Visible());
  EXPECT_FALSE(window_->IntensityComputing());  // nobody waits for it
  window_->Guarded([&] { window_->GraphicModeChosen(); });
  EXPECT_FALSE(window_->IntensityShown());  // it does not come back

  Press(w().IntensityButton);
  ASSERT_TRUE(window_->IntensityShown());
  platform_.dialog_answers.push_back((dir_.Path() / "missing.wav").string());
  Press(w().ToolButton1);
  EXPECT_FALSE(state_->FileValid);
  EXPECT_FALSE(w().IntensityButton.Enabled());
  EXPECT_FALSE(window_->IntensityShown());
  EXPECT_FALSE(w().IntensityImage.Visible());
  EXPECT_TRUE(w().Image1.Visible());
  EXPECT_FALSE(window_->IntensityComputing());
}

// A load while the worker runs: it ends before the recording changes, and
// the new recording gets its own.
TEST_F(IntensityWindowTest, ALoadEndsTheWorkerAndStartsAnother) {
  const std::string path = dir_.Write("pass.wav", PassWav());
  Start(kEnglishEdition, path);
  Press(w().IntensityButton);
  ASSERT_TRUE(window_->IntensityComputing());
  platform_.dialog_answers.push_back(path);
  Press(w().ToolButton1);
  EXPECT_TRUE(window_->IntensityComputing());
  WaitForIntensity();
  ASSERT_NE(window_->Intensity().Data(), nullptr);
  EXPECT_GT(window_->Intensity().Data()->frames, 700);
  EXPECT_TRUE(platform_.errors.empty());
}

}  // namespace
}  // namespace sonavel
