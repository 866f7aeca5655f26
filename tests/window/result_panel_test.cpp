// The result panel beside the picture, and the results that stay with the
// recording through resizes, zooms, views and refreshes, on the fake platform.
#include <gtest/gtest.h>

#include <cmath>

#include "app/window/measure_curves.h"
#include "app/window/picture_scales.h"
#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "controls/number_format.h"
#include "measure/pass_temperature.h"
#include "support/started_window.h"
#include "support/wav_builder.h"

namespace sonavel {
namespace {

// TwoToneWav writes its samples at this rate and StartColumn turns frequencies into columns with
// it, so the clicks keep landing on the tones if it changes. At 22050 Hz one start column spans
// 22050 / 1024, about 21.5 Hz.
constexpr int kRate = 22050;
// Neither tone falls on a whole column: 3000.37 Hz lies at 149.34 and 3550.81 Hz at 174.90. A
// reading taken from the column alone would therefore miss the tone by several Hz.
constexpr double kLow = 3000.37;   // Hz
constexpr double kHigh = 3550.81;  // Hz
constexpr int kRow = 150;          // a frame in the middle of the recording

// Two steady tones over a faint noise, 3 s of 16-bit mono.
std::vector<uint8_t> TwoToneWav(double scale = 1.0) {
  std::vector<int16_t> samples;
  uint32_t seed = 12345;
  for (int n = 0; n < 3 * kRate; ++n) {
    const double t = static_cast<double>(n) / kRate;
    // The fixed seed and the wrap-around of unsigned 32-bit arithmetic give the same noise in
    // every run, so readings compared with a tolerance cannot vary by chance.
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 give a number from 0 to just under 1, so the noise stays
    // within ±0.01 of full scale.
    const double noise = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 0.02;
    const double v =
        0.3 * std::sin(2 * M_PI * scale * kLow * t) + 0.3 * std::sin(2 * M_PI * scale * kHigh * t);
    // Two tones of 0.3 and noise of 0.01 reach at most 0.61 of full scale, about 19988, so the
    // cast to 16 bits cannot overflow.
    samples.push_back(static_cast<int16_t>(std::lround((v + noise) * 32767)));
  }
  return test::WavBuilder().Pcm(1, kRate, 16).Data(test::Int16Samples(samples)).Bytes();
}

// The column of a frequency at the start geometry (origin 10, one pixel per position).
int StartColumn(double hz) { return static_cast<int>(std::lround(10 + hz * 1024 / kRate)); }

// One pass at 150 km/h in air of 15 °C, closest 20 m at 1.5 s, tracked
// from 0.2 to 2.8 s, as a measurement of the whole recording gives it.
FlyByPass MeasuredPass(bool assumed) {
  FlyByPass pass;
  // Each estimate lists its value, then the low and the high end of its interval. The speeds are
  // divided by 3.6 because the pass holds m/s while the panel shows km/h.
  pass.speed_ms = {150 / 3.6, 148 / 3.6, 152 / 3.6};
  // The narrower interval leaves out the temperature's share: ±1.5 km/h here against ±2 above.
  // With a temperature the user gave, the panel is expected to show ±1.6, between the two.
  pass.speed_but_temperature_ms = {150 / 3.6, 148.5 / 3.6, 151.5 / 3.6};
  pass.distance_m = {20, 19, 21};
  pass.time_s = {1.5, 1.49, 1.51};
  pass.f0_hz = {3270, 3269, 3271};
  pass.temperature_c = 15;
  pass.temperature_assumed = assumed;
  pass.sound_speed_ms = SoundSpeedMs(15);
  pass.harmonics = {1};
  pass.points = {{0.2, 0, 1, true}, {2.8, 0, 1, true}};
  // An assumed temperature appears in the panel within the temperature line, not as a warning line
  // of its own; only the missing approach gets one.
  if (assumed) pass.warnings.push_back(PassWarning::TemperatureAssumed);
  pass.warnings.push_back(PassWarning::NoApproachPlateau);
  return pass;
}

// Builds a measurer that ignores the recording and returns a prepared answer, so the tests check
// the window and not the analysis. The answer is captured by value because the window may call the
// measurer after this function has returned.
Measurer Answer(Measurement answer) {
  return
      [answer](const RecordingSamples&, const MeasureSettings& settings, const MeasureProgress&) {
        // The pass of the air it was given.
        return settings.temperature_assumed ? answer : AtTemperature(answer, settings);
      };
}

Measurement OnePass() { return Measurement{.passes = {MeasuredPass(true)}}; }

// Starts the window on the two-tone recording and drives it as a user would, by buttons and clicks
// on the picture. Start writes the file anew each time, so a test can loop over editions and begin
// each case with a fresh window.
class ResultPanelTest : public test::StartedWindowTest {
 protected:
  ResultPanelTest() : StartedWindowTest("sonavel-result-panel") {}
  void Start(const Edition& edition, const std::vector<uint8_t>& wav = TwoToneWav()) {
    StartedWindowTest::Start(edition, dir_.Write("tones.wav", wav));
  }
  // The measurer has to be in place before the button is pressed, and the wait lets its answer
  // arrive before the caller reads the panel.
  void Measure(Measurement answer) {
    window_->SetMeasurer(Answer(std::move(answer)));
    Press(w().MeasureButton);
    WaitForMeasurement();
  }
  void Click(MouseButton button, int x, int y) {
    window_->Guarded([&] { window_->Image1MouseDown(button, x, y); });
  }
  // Clicks one column beside each tone, 176 for the high one at 175 and 148 for the low one at
  // 149, so a correct result needs the snap to the line. Both clicks use the same row and so the
  // same moment.
  void SnapBothTones() {
    Click(MouseButton::Left, StartColumn(kHigh) + 1, kRow);
    Click(MouseButton::Right, StartColumn(kLow) - 1, kRow);
  }
  // The texts keep the panel's order, so an index into the result counts the lines of that role
  // from the top.
  std::vector<std::string> PanelTexts(PanelRole role) {
    std::vector<std::string> texts;
    for (const PanelLine& line : w().Results.Lines())
      if (line.role == role) texts.push_back(line.text);
    return texts;
  }
};

TEST_F(ResultPanelTest, ShowsTheMeasurementFirstInEachEditionsWords) {
  // A refused measurement holds no pass, only the reason and the best candidate. The candidate's
  // 1.24 s is expected as "1.2 s" in the sentence.
  Measurement refused;
  refused.refusal = Refusal::WideScatter;
  refused.candidate = RejectedCandidate{1.24, 3550, 3000, Refusal::WideScatter};
  struct Case {
    const char* name;
    const Edition* edition;
    Measurement answer;
    std::optional<int> temperature;  // set by the user before measuring
    std::vector<PanelLine> lines;
  };
  const Case cases[] = {
      {"English, assumed",
       &kEnglishEdition,
       OnePass(),
       std::nullopt,
       {{PanelRole::Heading, "Measured speed"},
        {PanelRole::Speed, "150.0 km/h"},
        {PanelRole::Speed, "93.2 mph"},
        {PanelRole::Detail, "95 %: 148.0–152.0 km/h (92.0–94.4 mph)"},
        {PanelRole::Detail, "Air temperature 59 °F (15.0 °C), assumed: set Air Temp"},
        {PanelRole::Detail, "Closest 20.0 m at 1.50 s"},
        {PanelRole::Warning, "approach not recorded"}}},
      {"German, given",
       &kGermanEdition,
       OnePass(),
       15,
       {{PanelRole::Heading, "Gemessene Geschwindigkeit"},
        {PanelRole::Speed, "150.0 km/h"},
        {PanelRole::Detail, "95 %: 148.4–151.6 km/h"},  // a given temperature's share
        {PanelRole::Detail, "Lufttemperatur 15.0 °C"},
        {PanelRole::Detail, "Kleinster Abstand 20.0 m bei 1.50 s"},
        {PanelRole::Warning, "Anflug nicht aufgenommen"}}},
      {"English, refused",
       &kEnglishEdition,
       refused,
       std::nullopt,
       {{PanelRole::Heading, "No measured speed"},
        {PanelRole::Refusal,
         "No fly-by found: the tones scatter far more about the curve than a pass allows (best "
         "candidate at 1.2 s, 3550 → 3000 Hz)"}}},
      {"German, refused",
       &kGermanEdition,
       refused,
       std::nullopt,
       {{PanelRole::Heading, "Keine gemessene Geschwindigkeit"},
        {PanelRole::Refusal,
         "Kein Vorbeiflug gefunden: die Töne streuen viel stärker um die Kurve, als ein "
         "Vorbeiflug zulässt (bester Kandidat bei 1.2 s, 3550 → 3000 Hz)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(*c.edition);
    ASSERT_EQ(w().Results.Lines().size(), 2u);
    EXPECT_EQ(w().Results.Lines()[1].text, c.edition->Panel.NotYet);
    // Going one above and back makes the field change even where the wanted value is already in
    // it. The German case passes through 16 to 15, and the panel must then drop the word for an
    // assumed temperature.
    if (c.temperature) {  // the user's value, also where it is the start value
      window_->Guarded([&] { w().SpinEdit1.SetValue(*c.temperature + 1); });
      window_->Guarded([&] { w().SpinEdit1.SetValue(*c.temperature); });
    }
    Measure(c.answer);
    EXPECT_EQ(w().Results.Lines(), c.lines);
  }
}

TEST_F(ResultPanelTest, TheTwoClickReadingComesAfterTheMeasurementAndSaysItReadsLow) {
  Start(kEnglishEdition);
  SnapBothTones();
  // Without a measurement: what it is, and that it reads low.
  const std::vector<std::string> asides = PanelTexts(PanelRole::Aside);
  ASSERT_EQ(asides.size(), 2u);
  // For a source passing straight by, (high - low) / (high + low) equals its speed over the speed
  // of sound. Here that is 550.44 / 6551.18, about 0.084.
  const double sound = SoundSpeedKmh(FieldCelsius(72, kEnglishEdition));
  const double reading = sound * (kHigh - kLow) / (kHigh + kLow);
  // strtod reads the leading number and stops at the unit. The tolerance demands tones found far
  // finer than a column: 1 Hz of error in the high tone already moves the reading by about 0.17
  // km/h.
  EXPECT_NEAR(std::strtod(asides[0].c_str(), nullptr), reading, 0.06) << asides[0];
  EXPECT_EQ(asides[1], "Reads low by the angle at the clicked moments");
  EXPECT_EQ(w().Results.Lines()[0].text, "Measured speed");

  // With one: the measured speed stays first and large, the reading after it
  // with how low the curve reads at the clicked moments.
  Measure(OnePass());
  const std::vector<PanelLine>& lines = w().Results.Lines();
  // The size is unsigned, so with fewer than three lines the index size - 3 below would wrap round
  // to a huge number.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], (PanelLine{PanelRole::Speed, "150.0 km/h"}));
  EXPECT_EQ(lines[lines.size() - 3], (PanelLine{PanelRole::Heading, "Two-click reading"}));
  const std::string angle = lines.back().text;
  // A search from position 0 with rfind can match only at the start, so this tests the beginning
  // of the text and leaves the figure after it open.
  EXPECT_EQ(angle.rfind("Reads low by the angle at the clicked moments: ", 0), 0u) << angle;
  // Both clicks at one moment, 20 m from the line at 1.5 s: the curve's own
  // reading there is far below its speed.
  EXPECT_GT(std::strtod(angle.c_str() + angle.find(": ") + 2, nullptr), 1.0) << angle;
}

TEST_F(ResultPanelTest, TheResultsStayThroughResizeZoomViewAndRefresh) {
  Start(kEnglishEdition);
  SnapBothTones();
  Measure(OnePass());
  const std::string snapped = w().lblSnapped.Caption();
  const std::string result = w().lblMeasured.Caption();
  // This must be a copy. A reference to the window's own lines would be compared with itself after
  // each step and always match.
  const std::vector<PanelLine> panel = w().Results.Lines();
  ASSERT_FALSE(snapped.empty());
  // Without curves and snapped lines at the start, the comparisons after each step would pass on
  // an empty window.
  ASSERT_GT(CurvePixels(), 0);
  ASSERT_EQ(PanelTexts(PanelRole::Aside).size(), 2u);

  struct Step {
    const char* name;
    std::function<void()> act;
  };
  // The steps build on one another in one window: the zoom happens at the maximised size, and its
  // reset follows it. The refresh must stay last, since the checks after the loop look at what it
  // did to the markers.
  const Step steps[] = {
      {"resize",
       [&] {
         window_->Guarded([&] {
           w().Window.SetSize(1246, 738);
           window_->FormResize();
         });
         // Moving the clock on gives work that the resize puts off for up to that long the chance
         // to run before the results are compared.
         clock_->Advance(250);
       }},
      {"maximise",
       [&] {
         window_->Guarded([&] {
           w().Window.SetSize(1600, 1000);
           window_->FormResize();
         });
         clock_->Advance(250);
       }},
      {"zoom", [&] { window_->Guarded([&] { window_->Image1Wheel(StartColumn(3270), 3); }); }},
      {"zoom reset", [&] { window_->Guarded([&] { window_->EscapePressed(); }); }},
      {"3D and back",
       [&] {
         window_->Guarded([&] { w().GrafikRadio.SetItemIndex(0); });
         window_->Guarded([&] { w().GrafikRadio.SetItemIndex(1); });
       }},
      {"refresh", [&] { window_->Guarded([&] { w().ToolButton3.Click(); }); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(w().lblSnapped.Caption(), snapped);
    EXPECT_EQ(w().lblMeasured.Caption(), result);
    EXPECT_EQ(w().Results.Lines(), panel);
    EXPECT_GT(CurvePixels(), 0);
  }
  // The markers behind the speed label go with a refresh, as they always have.
  EXPECT_EQ(state_->UpperMarkerX, 0);
  EXPECT_EQ(state_->LowerMarkerX, 0);
  EXPECT_EQ(w().Label1.Caption(), "");

  // A new recording replaces them all.
  platform_.dialog_answers.push_back(dir_.Write("other.wav", TwoToneWav(0.5)));
  // The button asks for a file, so the answer has to be queued before the click. The new tones are
  // at half the frequencies, about 1500 and 1775 Hz.
  window_->Guarded([&] { w().ToolButton1.Click(); });
  EXPECT_EQ(w().lblSnapped.Caption(), "");
  EXPECT_EQ(w().lblMeasured.Caption(), "");
  EXPECT_EQ(CurvePixels(), 0);
  EXPECT_EQ(w().Results.Lines().back().text, kEnglishEdition.Panel.NotYet);
}

TEST_F(ResultPanelTest, ANewTemperatureMovesTheMeasuredSpeedAtOnce) {
  struct Case {
    const Edition* edition;
    int value;        // the field's new value
    double celsius;   // what it stands for
    std::string air;  // the panel's temperature line
  };
  const Case cases[] = {
      {&kEnglishEdition, 95, 35, "Air temperature 95 °F (35.0 °C)"},
      {&kGermanEdition, -10, -10, "Lufttemperatur -10.0 °C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition->Name);
    Start(*c.edition);
    Measure(OnePass());
    ASSERT_NE(w().lblMeasured.Caption().find("150.0 km/h"), std::string::npos);
    // A copy taken before the temperature changes, so that the last check compares two states of
    // the picture.
    const std::vector<uint32_t> curves = w().Image1.Picture();
    window_->Guarded([&] { w().SpinEdit1.SetValue(c.value); });

    MeasureSettings settings;
    settings.temperature_c = c.celsius;
    // The expected figures come from the same conversion applied to the pass as first measured, so
    // the test needs no typed-in speeds for 35 or -10 °C.
    const FlyByPass moved = AtTemperature(MeasuredPass(true), settings);
    const std::string kmh = FormatFixed(moved.speed_ms.value * 3.6, 1);
    // If the new speed also rounded to 150.0, a label that had never been updated would pass the
    // next checks.
    ASSERT_NE(kmh, "150.0");
    EXPECT_EQ(w().Results.Lines()[1].text, kmh + " km/h");
    EXPECT_EQ(w().lblMeasured.Caption().find(c.edition->Measure.Measured + kmh + " km/h"), 0u)
        << w().lblMeasured.Caption();
    // The interval is the first detail line and the temperature the second, hence index 1.
    EXPECT_EQ(PanelTexts(PanelRole::Detail)[1], c.air);
    ASSERT_TRUE(window_->Measured());
    EXPECT_NEAR(window_->Measured()->passes[0].distance_m.value, moved.distance_m.value, 1e-9);
    // The same heard curve: the picture does not change.
    EXPECT_EQ(w().Image1.Picture(), curves);
  }
}

TEST_F(ResultPanelTest, ResettingTheZoomPlacesNoMarkerAndKeepsTheSnappedLines) {
  Start(kEnglishEdition);
  SnapBothTones();
  const std::string snapped = w().lblSnapped.Caption();
  // Clearing the markers first lets the loop tell whether a reset places one: any column other
  // than 0 afterwards is new.
  window_->Guarded([&] { w().ToolButton3.Click(); });  // no markers, the snaps stay
  ASSERT_EQ(state_->UpperMarkerX, 0);
  struct Case {
    const char* name;
    std::function<void()> reset;
  };
  const Case cases[] = {
      {"Escape", [&] { window_->Guarded([&] { window_->EscapePressed(); }); }},
      {"double click on the frequency scale", [&] { w().FrequencyAxis.DoubleClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_->Guarded([&] { window_->Image1Wheel(300, 4); });
    // Makes sure there is a zoom to undo; otherwise the check for exactly 1.0 after the reset
    // would prove nothing.
    ASSERT_GT(window_->FrequencyZoom(), 1.0);
    EXPECT_EQ(w().lblSnapped.Caption(), snapped);
    c.reset();
    EXPECT_EQ(window_->FrequencyZoom(), 1.0);
    EXPECT_EQ(state_->UpperMarkerX, 0);
    EXPECT_EQ(state_->LowerMarkerX, 0);
    EXPECT_EQ(w().lblSnapped.Caption(), snapped);
  }
  // Lines snapped while zoomed keep their frequencies through the reset too.
  window_->Guarded([&] { window_->Image1Wheel(StartColumn(kLow), 4); });
  // StartColumn holds only for the unzoomed scale. These columns are taken from the state after
  // the wheel has turned, so the order of the two matters.
  const int zoomed_high = static_cast<int>(std::lround(ColumnOfHz(*state_, kHigh)));
  const int zoomed_low = static_cast<int>(std::lround(ColumnOfHz(*state_, kLow)));
  Click(MouseButton::Left, zoomed_high + 2, kRow);
  Click(MouseButton::Right, zoomed_low - 2, kRow);
  const std::string zoomed = w().lblSnapped.Caption();
  ASSERT_EQ(zoomed.rfind("Two clicks: ", 0), 0u) << zoomed;
  window_->Guarded([&] { window_->EscapePressed(); });
  EXPECT_EQ(window_->FrequencyZoom(), 1.0);
  EXPECT_EQ(w().lblSnapped.Caption(), zoomed);
}

TEST_F(ResultPanelTest, ATypedTemperatureOutsideTheRangeIsRefusedWhole) {
  struct Case {
    const Edition* edition;
    int typed;
    bool taken;
    std::string note;
  };
  // Both editions are tried beyond their limits and exactly on one, 120 °F and −20 °C, which still
  // count as inside. In the German notes the typed number has a plain hyphen while the range has a
  // true minus sign, and the comparison tells them apart.
  const Case cases[] = {
      {&kEnglishEdition, 200, false, "200 not taken: 0 to 120 °F"},
      {&kEnglishEdition, -5, false, "-5 not taken: 0 to 120 °F"},
      {&kEnglishEdition, 120, true, ""},
      {&kGermanEdition, 45, false, "45 nicht übernommen: −20 bis 40 °C"},
      {&kGermanEdition, -21, false, "-21 nicht übernommen: −20 bis 40 °C"},
      {&kGermanEdition, -20, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition->Name + " " + std::to_string(c.typed));
    Start(*c.edition);
    Measure(OnePass());
    const std::string result = w().lblMeasured.Caption();
    w().SpinEdit1.Type(c.typed);
    // A refused value is not pulled to the nearest limit: typing 200 leaves the start value in the
    // field, not 120.
    EXPECT_EQ(w().SpinEdit1.Value(), c.taken ? c.typed : c.edition->TemperatureStart);
    EXPECT_EQ(w().lblTemperatureNote.Caption(), c.note);
    // Checks both directions at once: a refused value must leave the measured speed as it was, and
    // a value taken must change it.
    EXPECT_EQ(w().lblMeasured.Caption() == result, !c.taken);
    // The next value taken clears the note.
    w().SpinEdit1.Type(c.edition->TemperatureStart + 1);
    EXPECT_EQ(w().lblTemperatureNote.Caption(), "");
  }
}

TEST_F(ResultPanelTest, ACtrlClickMeasuresTheLineAndItsResultShowsAndStays) {
  Start(kGermanEdition);
  Measurement answer = OnePass();
  // The Measure helper is not used because it presses the button; here the click on the line
  // itself has to start the measurement.
  window_->SetMeasurer(Answer(answer));
  window_->Guarded([&] { window_->Image1MeasureLine(StartColumn(kHigh), kRow); });
  WaitForMeasurement();
  EXPECT_EQ(w().Results.Lines()[1], (PanelLine{PanelRole::Speed, "150.0 km/h"}));
  // Measuring a line must not also count as one of the two clicks, so no marker appears.
  EXPECT_EQ(state_->UpperMarkerX, 0);
  const int curves = CurvePixels();
  EXPECT_GT(curves, 0);
  window_->Guarded([&] { w().ToolButton3.Click(); });
  EXPECT_EQ(w().Results.Lines()[1], (PanelLine{PanelRole::Speed, "150.0 km/h"}));
  EXPECT_EQ(CurvePixels(), curves);
}

}  // namespace
}  // namespace sonavel
