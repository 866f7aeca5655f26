// The window's automatic measurement: the measure button, its worker, the
// result line and the fitted curves over the picture, on the fake platform.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <regex>
#include <thread>

#include "app/window/measure_curves.h"
#include "app/window/picture_scales.h"
#include "app/window/sonavel_window.h"
#include "app/window/window_layout.h"
#include "support/started_window.h"
#include "support/wav_builder.h"
#include "tools/flyby_simulator.h"

namespace sonavel {
namespace {

using namespace std::chrono_literals;

// A fly-by at 150 km/h, closest 20 m at 4 s, 300 Hz blade tone, 8 s at 22050 Hz, 15 °C.
const flyby::FlybyOptions& Pass() {
  static const flyby::FlybyOptions options;
  return options;
}

const std::vector<uint8_t>& PassWav() {
  static const std::vector<uint8_t> wav = flyby::FlybyWav(Pass());
  return wav;
}

// 8 s of white noise at 0.1 of full scale.
std::vector<uint8_t> NoiseWav() {
  std::mt19937 random(3);
  std::normal_distribution<double> gauss(0.0, 3277.0);
  std::vector<int16_t> samples(8 * 22050);
  for (int16_t& s : samples) s = static_cast<int16_t>(std::clamp(gauss(random), -32768.0, 32767.0));
  return test::WavBuilder().Pcm(1, 22050, 16).Data(test::Int16Samples(samples)).Bytes();
}

// Half a second of silence.
std::vector<uint8_t> SilenceWav() {
  return test::WavBuilder()
      .Pcm(1, 22050, 16)
      .Data(test::Int16Samples(std::vector<int16_t>(11025)))
      .Bytes();
}

struct EditionCase {
  const Edition* edition;
  int temperature;  // the spin edit's value for 15 °C
  std::string measure, cancel, measuring, cancelled;
};

const EditionCase kEditions[] = {
    {&kEnglishEdition, 59, "Measure", "Cancel", "Measuring…", "Cancelled"},
    {&kGermanEdition, 15, "Messen", "Abbrechen", "Messe…", "Abgebrochen"},
};

class MeasureWindowTest : public test::StartedWindowTest {
 protected:
  MeasureWindowTest() : StartedWindowTest("sonavel-measure-window") {}
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, bytes);
  }
  void Open(const std::string& path) {
    platform_.dialog_answers.push_back(path);
    Press(w().ToolButton1);
  }
  const std::string& Result() { return w().lblMeasured.Caption(); }
  void PressMeasure() { Press(w().MeasureButton); }
};

TEST_F(MeasureWindowTest, MeasuresASimulatedPassAndWritesItInEachEditionsWords) {
  const std::string path = Write("pass.wav", PassWav());
  struct Words {
    const EditionCase* edition;
    std::regex result;
    bool has_mph;
  };
  const Words cases[] = {
      {&kEditions[0],
       std::regex(R"(^Measured: (\d+\.\d) km/h \((\d+\.\d)–(\d+\.\d)\) = (\d+\.\d) mph, )"
                  R"(closest (\d+\.\d) m at (\d+\.\d\d) s, f0 (\d+\.\d) Hz( \[.*\])?$)"),
       true},
      {&kEditions[1],
       std::regex(R"(^Gemessen: (\d+\.\d) km/h \((\d+\.\d)–(\d+\.\d)\)(), )"
                  R"(kleinster Abstand (\d+\.\d) m bei (\d+\.\d\d) s, f0 (\d+\.\d) Hz( \[.*\])?$)"),
       false},
  };
  for (const Words& c : cases) {
    SCOPED_TRACE(c.edition->edition->Name);
    Start(*c.edition->edition, path);
    window_->Guarded([&] { w().SpinEdit1.SetValue(c.edition->temperature); });
    EXPECT_EQ(w().MeasureButton.Caption(), c.edition->measure);
    const std::vector<uint32_t> before = w().Image1.Picture();

    PressMeasure();
    EXPECT_TRUE(window_->Measuring());
    EXPECT_EQ(w().MeasureButton.Caption(), c.edition->cancel);
    EXPECT_EQ(Result(), c.edition->measuring);
    EXPECT_TRUE(w().Gauge1.Visible());
    WaitForMeasurement();

    EXPECT_EQ(w().MeasureButton.Caption(), c.edition->measure);
    EXPECT_FALSE(w().Gauge1.Visible());
    EXPECT_TRUE(w().ToolButton1.Enabled());
    EXPECT_TRUE(w().SpinEdit1.Enabled());
    EXPECT_FALSE(w().KanalRadioGroup.Enabled());  // still: the recording is mono
    EXPECT_TRUE(platform_.errors.empty());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(Result(), m, c.result)) << Result();
    const double kmh = std::stod(m[1]), low = std::stod(m[2]), high = std::stod(m[3]);
    EXPECT_NEAR(kmh, 150, 4.5);
    EXPECT_LE(low, kmh);
    EXPECT_GE(high, kmh);
    if (c.has_mph) {
      EXPECT_NEAR(std::stod(m[4]), kmh / 1.609344, 0.11);
    }
    EXPECT_NEAR(std::stod(m[5]), 20, 2);
    EXPECT_NEAR(std::stod(m[6]), 4, 0.05);
    EXPECT_NEAR(std::stod(m[7]), 300, 3);

    // The curves are all that changed in the picture.
    const std::vector<uint32_t>& after = w().Image1.Picture();
    ASSERT_EQ(after.size(), before.size());
    int changed = 0, blue = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      ++changed;
      blue += after[i] == kMeasuredCurveColour ? 1 : 0;
    }
    EXPECT_GT(blue, 300);
    EXPECT_EQ(changed, blue);
  }
}

TEST_F(MeasureWindowTest, TheCurvesLieOnTheSimulatedTones) {
  Start(kEnglishEdition, Write("pass.wav", PassWav()));
  window_->Guarded([&] { w().SpinEdit1.SetValue(59); });
  PressMeasure();
  WaitForMeasurement();
  ASSERT_GT(CurvePixels(), 0) << Result();

  // The picture's geometry as the frame loop and the 2D view lay it out:
  // frame i starts 4 HopUnits (i - 1) samples in, spans 1024 of them, and is
  // drawn in row 250 - i; 1024 scale positions span the sample rate.
  const flyby::FlybyOptions& o = Pass();
  const double c = flyby::SoundSpeed(o.temperature_c), v = o.speed_kmh / 3.6;
  const OffscreenBitmap& picture = window_->Bitmap();
  int checked = 0;
  for (int i = 1; i <= 250; ++i) {
    const double t = (4.0 * state_->HopUnits * (i - 1) + 511.5) / o.rate;
    if (t < 2.5 || t > 5.5) continue;  // where the tones are surely tracked
    const int row = 250 - i;
    for (int harmonic : {1, 2, 4}) {
      const double hz = flyby::HeardFrequency(harmonic * flyby::BladePassHz(o), t, v, o.distance_m,
                                              flyby::PassTime(o), c);
      const int column = static_cast<int>(std::lround(10 + hz * 1024 / o.rate));
      bool near = false;
      for (int x = column - 2; x <= column + 2; ++x)
        near |= picture.Pixel(x, row) == kMeasuredCurveColour;
      EXPECT_TRUE(near) << "harmonic " << harmonic << " at " << t << " s, column " << column
                        << ", row " << row;
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);
}

TEST_F(MeasureWindowTest, ARecordingWithoutAPassShowsWhyThereIsNoMeasurement) {
  struct Case {
    const char* name;
    std::vector<uint8_t> wav;
    std::string english, german;
  };
  const Case cases[] = {
      {"noise", NoiseWav(), "No fly-by found", "Kein Vorbeiflug gefunden"},
      {"half a second of silence", SilenceWav(), "Too little sound to measure",
       "Zu wenig Ton zum Messen"},
  };
  for (const Case& c : cases) {
    const std::string path = Write("none.wav", c.wav);
    for (const EditionCase& e : kEditions) {
      SCOPED_TRACE(std::string(c.name) + ", " + e.edition->Name);
      Start(*e.edition, path);
      PressMeasure();
      WaitForMeasurement();
      EXPECT_EQ(Result(), e.edition == &kEnglishEdition ? c.english : c.german);
      EXPECT_EQ(CurvePixels(), 0);
      EXPECT_EQ(w().MeasureButton.Caption(), e.measure);
    }
  }
}

TEST_F(MeasureWindowTest, WhileItRunsTheWindowTakesNoInputButCancel) {
  const std::string path = Write("pass.wav", PassWav());
  const std::string other = Write("other.wav", NoiseWav());
  struct Case {
    const char* name;
    const EditionCase* edition;
    double celsius;  // what the measurement is given at the edition's start temperature
    bool by_escape;
  };
  const Case cases[] = {
      {"English, the button", &kEditions[0], (72 - 32) * 5 / 9.0, false},
      {"English, Escape", &kEditions[0], (72 - 32) * 5 / 9.0, true},
      {"German, the button", &kEditions[1], 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(*c.edition->edition, path);
    // Stands in for the measurement: reports 30 % until it is told to stop,
    // however long that takes.
    std::atomic<double> given_celsius{-300};
    std::atomic<bool> reported{false}, stopped{false};
    window_->SetMeasurer([&](const RecordingSamples&, const MeasureSettings& settings,
                             const MeasureProgress& progress) {
      given_celsius = settings.temperature_c;
      bool going = progress(0.3);
      reported = true;
      while (going) {
        std::this_thread::sleep_for(1ms);
        going = progress(0.3);
      }
      stopped = true;
      Measurement m;
      m.refusal = Refusal::Cancelled;
      return m;
    });
    PressMeasure();
    // Until the worker has reported, not for a while that a busy machine may outlast.
    while (!reported) std::this_thread::sleep_for(1ms);
    measure_clock_->Advance(50);
    EXPECT_EQ(w().Gauge1.Progress(), 30);
    EXPECT_TRUE(w().Gauge1.Visible());
    EXPECT_NEAR(given_celsius, c.celsius, 1e-12);
    EXPECT_EQ(w().MeasureButton.Hint(), c.edition->edition->Measure.CancelHint);

    // Clicks on the open button, a drop, a click into the picture and on the
    // overview are all ignored; so is a refresh.
    const std::vector<uint32_t> picture = w().Image1.Picture();
    window_->Guarded([&] { w().ToolButton1.Click(); });
    window_->Guarded([&] { w().ToolButton3.Click(); });
    window_->Guarded([&] { window_->FileDropped(other); });
    window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Left, 100, 100); });
    EXPECT_TRUE(platform_.dialogs.size() == (c.edition->edition->ReadsCommandLine ? 0u : 1u));
    EXPECT_EQ(state_->FileName, path);
    EXPECT_EQ(state_->UpperMarkerX, 0);
    EXPECT_EQ(w().Image1.Picture(), picture);
    for (Control* held : std::initializer_list<Control*>{
             &w().ToolButton1, &w().ToolButton2, &w().ToolButton3, &w().GrafikRadio, &w().TrackBar1,
             &w().SpinEdit1, &w().Image1, &w().CFARCheckBox})
      EXPECT_FALSE(held->Enabled());
    EXPECT_TRUE(w().MeasureButton.Enabled());
    EXPECT_FALSE(stopped);

    if (c.by_escape)
      window_->Guarded([&] { window_->CancelMeasurement(); });
    else
      PressMeasure();
    WaitForMeasurement();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Result(), c.edition->cancelled);
    EXPECT_EQ(w().MeasureButton.Caption(), c.edition->measure);
    for (Control* freed : std::initializer_list<Control*>{
             &w().ToolButton1, &w().ToolButton2, &w().ToolButton3, &w().GrafikRadio, &w().TrackBar1,
             &w().SpinEdit1, &w().Image1, &w().CFARCheckBox})
      EXPECT_TRUE(freed->Enabled());
    EXPECT_FALSE(w().KanalRadioGroup.Enabled());  // as before: a mono recording
    // The window takes its input again.
    window_->Guarded([&] { window_->FileDropped(other); });
    EXPECT_EQ(state_->FileName, other);
  }
}

TEST_F(MeasureWindowTest, AMeasurementCancelledAtOnceSaysSo) {
  for (const EditionCase& e : kEditions) {
    SCOPED_TRACE(e.edition->Name);
    Start(*e.edition, Write("pass.wav", PassWav()));
    PressMeasure();
    PressMeasure();
    WaitForMeasurement();
    EXPECT_EQ(Result(), e.cancelled);
    EXPECT_EQ(CurvePixels(), 0);
  }
}

TEST_F(MeasureWindowTest, AnErrorOfTheMeasurementShowsTheErrorBoxAndFreesTheWindow) {
  Start(kEnglishEdition, Write("pass.wav", PassWav()));
  window_->SetMeasurer(
      [](const RecordingSamples&, const MeasureSettings&, const MeasureProgress&) -> Measurement {
        throw SonavelError("Out of memory");
      });
  PressMeasure();
  WaitForMeasurement();
  EXPECT_EQ(platform_.errors, (std::vector<std::string>{"Sonavel|Out of memory."}));
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(w().MeasureButton.Caption(), "Measure");
  EXPECT_TRUE(w().ToolButton1.Enabled());
  EXPECT_FALSE(w().Gauge1.Visible());
}

// Stands in for the measurement: one pass at 150 km/h, closest 20 m at 4 s,
// of fundamental f0, its first two harmonics tracked from 1 to 7 s.
Measurer OnePass(double f0) {
  return [f0](const RecordingSamples&, const MeasureSettings&, const MeasureProgress&) {
    FlyByPass pass;
    pass.speed_ms = {150 / 3.6, 148 / 3.6, 152 / 3.6};
    pass.distance_m = {20, 19, 21};
    pass.time_s = {4, 3.99, 4.01};
    pass.f0_hz = {f0, f0 - 1, f0 + 1};
    pass.sound_speed_ms = 340;
    pass.harmonics = {1, 2};
    pass.points = {{1, 0, 1, true}, {7, 0, 1, true}};
    Measurement m;
    m.passes.push_back(pass);
    return m;
  };
}

TEST_F(MeasureWindowTest, ARefreshRedrawsTheCurvesAndALoadClearsTheResult) {
  Start(kEnglishEdition, Write("pass.wav", PassWav()));
  const std::vector<uint32_t> clean = w().Image1.Picture();
  window_->SetMeasurer(OnePass(400));
  PressMeasure();
  WaitForMeasurement();
  const std::string result = Result();
  // The temperature was left at its start-up value: a guess.
  EXPECT_EQ(result,
            "Measured: 150.0 km/h (148.0–152.0) = 93.2 mph, closest 20.0 m at 4.00 s, f0 400.0 Hz "
            "[temperature assumed]");
  ASSERT_GT(CurvePixels(), 0);

  // The result belongs to the recording: a refresh draws its curves again.
  const std::vector<uint32_t> measured = w().Image1.Picture();
  window_->Guarded([&] { w().ToolButton3.Click(); });
  EXPECT_EQ(w().Image1.Picture(), measured);
  EXPECT_EQ(Result(), result);

  // Measured again, the earlier curves go before the new ones are drawn.
  PressMeasure();
  WaitForMeasurement();
  window_->SetMeasurer(OnePass(300));
  PressMeasure();
  WaitForMeasurement();
  const std::vector<uint32_t> twice = w().Image1.Picture();
  window_->Guarded([&] { w().ToolButton3.Click(); });
  PressMeasure();
  WaitForMeasurement();
  EXPECT_EQ(twice, w().Image1.Picture());

  // A measurement that finds nothing takes the curves before with it, as
  // soon as it starts.
  window_->SetMeasurer([](const RecordingSamples&, const MeasureSettings&, const MeasureProgress&) {
    return Measurement{.refusal = Refusal::NoFlyBy};
  });
  PressMeasure();
  EXPECT_EQ(w().Image1.Picture(), clean);
  WaitForMeasurement();
  EXPECT_EQ(Result(), "No fly-by found");
  EXPECT_EQ(w().Image1.Picture(), clean);

  Open(Write("noise.wav", NoiseWav()));
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(CurvePixels(), 0);
  Open(dir_.PathOf("missing.wav"));
  EXPECT_FALSE(w().MeasureButton.Enabled());
}

TEST_F(MeasureWindowTest, OtherViewsShowTheResultWithoutCurves) {
  Start(kEnglishEdition, Write("pass.wav", PassWav()));
  for (int view : {0, 2}) {  // 3D, 1D
    SCOPED_TRACE(view);
    window_->Guarded([&] { w().GrafikRadio.SetItemIndex(view); });
    PressMeasure();
    WaitForMeasurement();
    EXPECT_EQ(Result().rfind("Measured: ", 0), 0u) << Result();
    EXPECT_EQ(CurvePixels(), 0);
  }
}

TEST_F(MeasureWindowTest, APassOutsideThePartShownSaysSoAndADoubleClickShowsIt) {
  // 40 s at 22050 Hz: more than the store's 700000 frames (31.7 s).
  flyby::FlybyOptions o;
  o.seconds = 40;
  o.pass_time_s = 36;
  Start(kEnglishEdition, Write("long.wav", flyby::FlybyWav(o)));
  ASSERT_TRUE(w().Overview.Visible());
  window_->Guarded([&] { w().SpinEdit1.SetValue(59); });
  PressMeasure();
  WaitForMeasurement();
  const std::regex outside(
      R"(^Measured: .* at 3[56]\.\d\d s, f0 \d+\.\d Hz, outside the part shown( \[.*\])?$)");
  EXPECT_TRUE(std::regex_match(Result(), outside)) << Result();
  EXPECT_EQ(CurvePixels(), 0);

  window_->Guarded([&] { w().lblMeasured.DoubleClick(); });
  EXPECT_GT(state_->PartStart, 0);
  EXPECT_LE(state_->PartStart * 1.0 / o.rate, 36);
  EXPECT_GT((state_->PartStart + state_->SampleCount) * 1.0 / o.rate, 36);
  EXPECT_EQ(w().StatusBar1.PanelText(5), "Part from 8.3 s");  // the end of the recording
  EXPECT_EQ(Result().find("outside"), std::string::npos) << Result();
  EXPECT_GT(CurvePixels(), 100);

  // Back at the start through the strip: outside again.
  window_->Guarded([&] { w().Overview.Press(0); });
  EXPECT_EQ(state_->PartStart, 0);
  EXPECT_TRUE(std::regex_match(Result(), outside)) << Result();
}

TEST_F(MeasureWindowTest, TheButtonAndTheResultLineHaveTheirPlaceInBothEditions) {
  for (const EditionCase& e : kEditions) {
    SCOPED_TRACE(e.edition->Name);
    const std::vector<ControlLayout>& layout = e.edition->Layout;
    auto index = [&](const std::string& name) {
      for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].name == name) return static_cast<int>(i);
      return -1;
    };
    // After the other buttons, before about and exit.
    const int measure = index("MeasureButton");
    EXPECT_GT(measure, index("ToolButton3"));
    EXPECT_GT(measure, index("ToolButton4"));
    EXPECT_LT(measure, index("ToolButton8"));
    EXPECT_NE(layout[measure].hint.find("+M)"), std::string::npos) << layout[measure].hint;

    // The result line covers no other control and lies above the status bar.
    const ControlLayout* result = LayoutOf(*e.edition, "lblMeasured");
    ASSERT_NE(result, nullptr);
    const Rect r = result->bounds;
    EXPECT_LE(r.top + r.height, kDesignHeight - kFrameHeight - kStatusBarHeight);
    EXPECT_LE(r.left + r.width, kDesignWidth - kFrameWidth);
    for (const ControlLayout& other : layout) {
      if (other.name == "lblMeasured" || !other.parent.empty() || other.bounds.height == 0)
        continue;
      const Rect b = other.bounds;
      const bool apart = b.left >= r.left + r.width || r.left >= b.left + b.width ||
                         b.top >= r.top + r.height || r.top >= b.top + b.height;
      EXPECT_TRUE(apart) << other.name;
    }
    // Labels sized to their text, a line of 13 pixels and at most 60 wide
    // where they stand left of the line.
    for (const ControlLayout& label : layout)
      if (label.parent.empty() && label.bounds.height == 0 && !label.name.starts_with("Tool")) {
        EXPECT_TRUE(label.bounds.left + 60 <= r.left || label.bounds.top + 16 <= r.top)
            << label.name;
      }
  }
}

TEST_F(MeasureWindowTest, TheResultLineFollowsThePictureWhenTheWindowResizes) {
  Start(kEnglishEdition, Write("pass.wav", PassWav()));
  EXPECT_FALSE(w().MeasureButton.Caption().empty());
  window_->Guarded([&] {
    w().Window.SetSize(1046, 638);
    window_->FormResize();
  });
  // The picture is 815 x 471 from (210, 65); the line 31 below it, as at the design size.
  EXPECT_EQ(w().lblMeasured.Bounds(), (Rect{212, 65 + 471 + 31, 813, 16}));
}

// Stands in for the measurement: keeps the settings it was given and answers
// with `answer`.
Measurer Recording(std::optional<MeasureSettings>& given, Measurer answer) {
  return [&given, answer](const RecordingSamples& r, const MeasureSettings& settings,
                          const MeasureProgress& progress) {
    given = settings;  // read after the run has ended, which joins its thread
    return answer(r, settings, progress);
  };
}

TEST_F(MeasureWindowTest, TheTemperatureIsAssumedUntilTheUserSetsIt) {
  struct Case {
    const EditionCase* edition;
    int other;  // a temperature the user may set
    std::string warning;
  };
  const Case cases[] = {
      {&kEditions[0], 80, " [temperature assumed]"},
      {&kEditions[1], 20, " [Temperatur angenommen]"},
  };
  for (const Case& c : cases) {
    const Edition& edition = *c.edition->edition;
    SCOPED_TRACE(edition.Name);
    Start(edition, Write("pass.wav", PassWav()));
    std::optional<MeasureSettings> given;
    window_->SetMeasurer(Recording(given, OnePass(300)));
    struct Step {
      const char* name;
      std::optional<int> set;  // the user's value first, if any
      bool assumed;
    };
    const Step steps[] = {
        {"at start", std::nullopt, true},
        {"set", c.other, false},
        {"set back to the start value", edition.TemperatureStart, false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      if (step.set) window_->Guarded([&] { w().SpinEdit1.SetValue(*step.set); });
      given.reset();
      PressMeasure();
      WaitForMeasurement();
      ASSERT_TRUE(given);
      EXPECT_EQ(given->temperature_assumed, step.assumed);
      EXPECT_NEAR(given->temperature_c, FieldCelsius(w().SpinEdit1.Value(), edition), 1e-12);
      EXPECT_LT(given->near_time_s, 0);  // the button gives no hint
      const bool warned =
          Result().size() >= c.warning.size() &&
          Result().compare(Result().size() - c.warning.size(), c.warning.size(), c.warning) == 0;
      EXPECT_EQ(warned, step.assumed) << Result();
    }
  }
}

TEST_F(MeasureWindowTest, ARefusalSaysWhyAndWhereItsCandidateWasInEachEdition) {
  const Measurer refused = [](const RecordingSamples&, const MeasureSettings&,
                              const MeasureProgress&) {
    Measurement m;
    m.refusal = Refusal::WideScatter;
    m.candidate = RejectedCandidate{3.24, 612.4, 498.0, Refusal::WideScatter};
    return m;
  };
  const std::string expected[] = {
      "No fly-by found: the tones scatter far more about the curve than a pass allows "
      "(best candidate at 3.2 s, 612 → 498 Hz)",
      "Kein Vorbeiflug gefunden: die Töne streuen viel stärker um die Kurve, als ein Vorbeiflug "
      "zulässt (bester Kandidat bei 3.2 s, 612 → 498 Hz)",
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(kEditions[i].edition->Name);
    Start(*kEditions[i].edition, Write("pass.wav", PassWav()));
    window_->SetMeasurer(refused);
    PressMeasure();
    WaitForMeasurement();
    EXPECT_EQ(Result(), expected[i]);
    EXPECT_EQ(CurvePixels(), 0);
  }
}

TEST_F(MeasureWindowTest, CtrlClickMeasuresTheLineUnderItAndSetsNoMarker) {
  Start(kEnglishEdition, Write("pass.wav", PassWav()));
  std::optional<MeasureSettings> given;
  window_->SetMeasurer(Recording(given, OnePass(300)));
  const std::vector<PictureFrame> frames = SpectrogramFrames(*state_);
  ASSERT_FALSE(frames.empty());
  // Two clicks: the second further right (higher) and further up (later).
  struct Click {
    int x, y;
  };
  const Click clicks[] = {{300, 200}, {450, 60}};
  double last_hz = 0, last_s = -1;
  for (const Click& click : clicks) {
    SCOPED_TRACE(std::to_string(click.x) + ", " + std::to_string(click.y));
    const std::string speed = w().Label1.Caption();
    given.reset();
    window_->Guarded([&] { window_->Image1MeasureLine(click.x, click.y); });
    EXPECT_TRUE(window_->Measuring());
    WaitForMeasurement();
    ASSERT_TRUE(given);
    const std::optional<PictureFrame> frame = FrameAtRow(*state_, frames, click.y);
    ASSERT_TRUE(frame);
    EXPECT_EQ(given->near_time_s, frame->time_s);
    EXPECT_EQ(given->near_hz, HzAtColumn(*state_, click.x));
    EXPECT_GT(given->near_hz, last_hz);
    EXPECT_GT(given->near_time_s, last_s);  // time runs upward
    EXPECT_GE(given->near_time_s, 0);
    EXPECT_LE(given->near_time_s, 8);
    last_hz = given->near_hz;
    last_s = given->near_time_s;
    // No marker, no snap, the speed label as it was; the result as any other.
    EXPECT_EQ(state_->UpperMarkerX, 0);
    EXPECT_EQ(state_->LowerMarkerX, 0);
    EXPECT_EQ(w().Label1.Caption(), speed);
    EXPECT_EQ(w().lblSnapped.Caption(), "");
    EXPECT_EQ(Result().rfind("Measured: 150.0 km/h", 0), 0u) << Result();
  }
  // Outside the frequency scale's columns: nothing starts.
  ASSERT_GT(state_->XOrigin, 0);
  window_->Guarded([&] { window_->Image1MeasureLine(state_->XOrigin - 1, 100); });
  EXPECT_FALSE(window_->Measuring());
  // A click without Ctrl still sets its marker.
  window_->Guarded([&] { window_->Image1MouseDown(MouseButton::Left, 300, 200); });
  EXPECT_EQ(state_->UpperMarkerX, 300);
}

}  // namespace
}  // namespace sonavel
