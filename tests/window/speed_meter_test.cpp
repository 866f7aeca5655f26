/*
 * Checks how two clicked columns and a temperature become a speed, first through the calculating
 * functions alone and then through the meter's mouse and spin edit handlers. A left click sets the
 * upper, green marker and a right click the lower, red one; once both are set the label shows the
 * speed. The fixture puts the sample rate and view straight into the state, so no recording is
 * loaded. Both editions are covered, since they differ in temperature unit, label text and Celsius
 * echo.
 */
#include "app/window/speed_meter.h"

#include <gtest/gtest.h>

#include <clocale>

#include "app/window/display.h"
#include "controls/errors.h"
#include "support/analysis_rig.h"

namespace sonavel {
namespace {

class SpeedMeterTest : public ::testing::Test {
 protected:
  // Sets what a click needs to have an effect: a sample rate other than 0 and view 2. The spin
  // edit range takes in the values used below, 0 to 120.
  explicit SpeedMeterTest(const Edition& edition = kEnglishEdition) : rig_(edition) {
    s_->SampleRate = 44100;
    s_->GraphicMode = 2;
    w_.SpinEdit1.SetRange(-20, 120);
  }

  // Goes straight to the meter without a guard, so an error thrown by a click reaches the test.
  void Click(MouseButton button, int x) { display_.Meter().Image1MouseDown(button, x); }
  std::string Label() const { return w_.Label1.Caption(); }

  // Must stay the first member: the pointer and references below are initialised from it, in order
  // of declaration.
  test::AnalysisRig rig_;
  AnalysisState* s_ = rig_.state.get();
  WindowControls& w_ = rig_.w;
  OffscreenBitmap& bitmap_ = rig_.bitmap;
  Display& display_ = rig_.display;
};

TEST_F(SpeedMeterTest, TheWorkedExampleReadsTheSameInBothEditions) {
  struct Case {
    const Edition* edition;
    int temperature;
    const char* label;
  };
  const Case cases[] = {
      {&kEnglishEdition, 68, "Speed: 85.24 MPH (± 4.26 MPH)  / 137.18 KPH (± 6.86 KPH)"},
      {&kGermanEdition, 20, "Geschwindigkeit: 137.18 km/h (± 6.86 km/h) "},
  };
  for (const Case& c : cases) {
    // (68 - 32) * 5 / 9.0 = 20, so both cases are at 20°C and must give the same km/h.
    const double celsius =
        c.edition->TemperatureInFahrenheit ? (c.temperature - 32) * 5 / 9.0 : c.temperature;
    // 20.03 * sqrt(293.15) * 3.6 = 1234.606.
    EXPECT_NEAR(SoundSpeedKmh(celsius), 1234.606, 0.001);
    // The scale starts at column 10, so the clicks stand for 100 and 80 columns. The speed is
    // 1234.606 * (100 - 80) / (100 + 80) = 137.178, and one column of difference is worth 1234.606
    // / 180 = 6.859.
    const SpeedReading reading = DopplerSpeed(110, 90, 44100, 10, 1.0, celsius, *c.edition);
    EXPECT_NEAR(reading.kmh, 137.178, 0.001);
    EXPECT_NEAR(reading.kmh_resolution, 6.859, 0.001);
    EXPECT_EQ(SpeedLabelText(reading, *c.edition), c.label);
    // Swapped clicks give the same speed.
    EXPECT_EQ(
        SpeedLabelText(DopplerSpeed(90, 110, 44100, 10, 1.0, celsius, *c.edition), *c.edition),
        c.label);
  }
}

TEST_F(SpeedMeterTest, TwoClicksDrawTheMarkersAndShowTheSpeed) {
  w_.SpinEdit1.SetValue(68);
  w_.Label1.SetCaption("");
  Click(MouseButton::Left, 110);
  EXPECT_EQ(s_->UpperMarkerX, 110);
  EXPECT_EQ(Label(), "");  // one marker: no speed yet
  EXPECT_EQ(bitmap_.Pixel(110, 249), kGreen);
  EXPECT_EQ(bitmap_.Pixel(110, 21), kGreen);
  EXPECT_EQ(bitmap_.Pixel(110, 20), kWhite);   // the line leaves out its end pixel
  // Column 110 is bin 100: 100 * 44100 / 1024 = 4306.6, rounded to 4307.
  EXPECT_EQ(bitmap_.Pixel(110, 251), kGreen);  // the label "4307 Hz" in the marker's colour
  EXPECT_EQ(w_.Image1.ShowCount(), 1);

  Click(MouseButton::Right, 90);
  EXPECT_EQ(bitmap_.Pixel(90, 100), kRed);
  EXPECT_EQ(Label(), "Speed: 85.24 MPH (± 4.26 MPH)  / 137.18 KPH (± 6.86 KPH)");

  // A new upper marker erases the old one in white: it shows the bitmap twice.
  Click(MouseButton::Left, 120);
  EXPECT_EQ(bitmap_.Pixel(110, 100), kWhite);
  EXPECT_EQ(bitmap_.Pixel(120, 100), kGreen);
  // One show for each of the first two clicks and two for the replacement: 1 + 1 + 2 = 4.
  EXPECT_EQ(w_.Image1.ShowCount(), 4);
  EXPECT_NE(Label().find("(± 6.50 KPH)"), std::string::npos) << Label();  // C / (110 + 80)
}

// A stored marker of 0 also means that no marker is set. A click there is drawn, but it yields no
// speed and is not erased by the next click.
TEST_F(SpeedMeterTest, ColumnZeroDrawsAMarkerThatDoesNotCount) {
  w_.Label1.SetCaption("kept");
  // The other marker is set first, so only the column 0 keeps the label from changing.
  Click(MouseButton::Right, 90);
  Click(MouseButton::Left, 0);
  EXPECT_EQ(s_->UpperMarkerX, 0);
  EXPECT_EQ(bitmap_.Pixel(0, 100), kGreen);
  EXPECT_EQ(Label(), "kept");
  Click(MouseButton::Left, 110);  // the marker at 0 is not erased
  EXPECT_EQ(bitmap_.Pixel(0, 100), kGreen);
  EXPECT_NE(Label(), "kept");
}

TEST_F(SpeedMeterTest, IgnoresTheMiddleButtonOtherViewsAndAFileWithoutRate) {
  struct Case {
    const char* what;
    int graphic_mode, sample_rate;
    MouseButton button;
  };
  const Case cases[] = {{"middle button", 2, 44100, MouseButton::Middle},
                        {"3D view", 1, 44100, MouseButton::Left},
                        {"1D view", 3, 44100, MouseButton::Right},
                        {"no file", 2, 0, MouseButton::Left}};
  // The cases share one fixture, so a click that did take effect would also fail the cases after
  // it.
  for (const Case& c : cases) {
    s_->GraphicMode = c.graphic_mode;
    s_->SampleRate = c.sample_rate;
    Click(c.button, 200);
    EXPECT_EQ(s_->UpperMarkerX, 0) << c.what;
    EXPECT_EQ(s_->LowerMarkerX, 0) << c.what;
    EXPECT_EQ(bitmap_.Pixel(200, 100), kWhite) << c.what;
    EXPECT_EQ(w_.Image1.ShowCount(), 0) << c.what;
  }
}

TEST_F(SpeedMeterTest, ASpeedWithoutValueIsAClearErrorAndKeepsTheLabel) {
  Click(MouseButton::Left, 15);
  w_.Label1.SetCaption("before");
  // Catches by hand, because the message is checked as well as the type.
  try {
    Click(MouseButton::Right, 5);  // 5 Hz-units above and below 0 Hz: no speed
    ADD_FAILURE() << "no error";
  } catch (const SonavelError& e) {
    EXPECT_EQ(std::string(e.what()), kEnglishEdition.NoSpeedAtZeroFrequencySum);
  }
  // The error must come before the label is written, so the old text stays.
  EXPECT_EQ(Label(), "before");
}

TEST_F(SpeedMeterTest, ATemperatureChangeEchoesCelsiusAndRecomputesTheSpeed) {
  struct Case {
    int fahrenheit;
    const char* echo;
  };
  const Case cases[] = {{0, "= -17.8°C"}, {68, "= 20.0°C"}, {72, "= 22.2°C"}, {120, "= 48.9°C"}};
  for (const Case& c : cases) {
    w_.SpinEdit1.SetValue(c.fahrenheit);
    display_.Meter().SpinEdit1Change();
    EXPECT_EQ(w_.DegreesC.Caption(), c.echo);
    EXPECT_EQ(CelsiusEcho(c.fahrenheit), c.echo);
  }
  // One marker: only the echo changes.
  w_.Label1.SetCaption("");
  Click(MouseButton::Left, 110);
  display_.Meter().SpinEdit1Change();
  EXPECT_EQ(Label(), "");
  // Both markers: the label follows the temperature at once.
  Click(MouseButton::Right, 90);
  const std::string warm = Label();
  // The loop left 120°F, so this is a large drop. At -17.8°C sound travels at about 1152.3 km/h,
  // and 1152.3 / 180 = 6.40.
  w_.SpinEdit1.SetValue(0);
  display_.Meter().SpinEdit1Change();
  EXPECT_NE(Label(), warm);
  EXPECT_NE(Label().find("(± 6.40 KPH)"), std::string::npos) << Label();
}

TEST_F(SpeedMeterTest, TheCelsiusEchoFollowsTheLocaleButTheSpeedDoesNot) {
  // A failed setlocale leaves the locale as it was, so skipping here needs no clean-up.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  EXPECT_EQ(CelsiusEcho(72), "= 22,2°C");
  w_.SpinEdit1.SetValue(68);
  Click(MouseButton::Left, 110);
  Click(MouseButton::Right, 90);
  // The locale is shared by the whole process, so it is put back before the test ends; a fatal
  // assertion above this line would skip that. The label was already written under the German
  // locale, so the check below still tests it.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(Label(), "Speed: 85.24 MPH (± 4.26 MPH)  / 137.18 KPH (± 6.86 KPH)");
}

class GermanSpeedMeterTest : public SpeedMeterTest {
 protected:
  // Passes the edition on to the base, so the inherited helpers work on the German window.
  GermanSpeedMeterTest() : SpeedMeterTest(kGermanEdition) {}
};

TEST_F(GermanSpeedMeterTest, TakesCelsiusAndHasNoEcho) {
  w_.SpinEdit1.SetValue(20);
  Click(MouseButton::Left, 110);
  Click(MouseButton::Right, 90);
  EXPECT_EQ(Label(), "Geschwindigkeit: 137.18 km/h (± 6.86 km/h) ");
  display_.Meter().SpinEdit1Change();
  // The change handler leaves the caption at its starting "0".
  EXPECT_EQ(w_.DegreesC.Caption(), "0");
}

}  // namespace
}  // namespace sonavel
