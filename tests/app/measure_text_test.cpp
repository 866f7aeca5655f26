// The measurement's result line in both editions' words.
#include "app/measure_text.h"

#include <gtest/gtest.h>

namespace sonavel {
namespace {

// A pass at 41.36 m/s (148.9 km/h, 92.5 mph), 95 % from 40.89 to 41.83 m/s,
// closest 19.84 m at 4.016 s, f0 300.06 Hz.
FlyByPass APass() {
  FlyByPass pass;
  pass.speed_ms = {41.36, 40.89, 41.83};
  pass.distance_m = {19.84, 18.0, 21.0};
  pass.time_s = {4.016, 4.0, 4.03};
  pass.f0_hz = {300.06, 299.0, 301.0};
  return pass;
}

Measurement Passes(std::vector<FlyByPass> passes) {
  Measurement m;
  m.passes = std::move(passes);
  return m;
}

Measurement Refused(Refusal why) {
  Measurement m;
  m.refusal = why;
  return m;
}

TEST(MeasureTextTest, TheResultLineInEachEdition) {
  FlyByPass warned = APass();
  warned.warnings = {PassWarning::NoApproachPlateau, PassWarning::LargeResiduals};
  FlyByPass later = APass();
  later.speed_ms = {33.333, 32.9, 33.9};  // 120.0 km/h, 74.6 mph
  later.time_s = {112.4, 112.3, 112.5};
  later.warnings = {PassWarning::NoRecedePlateau, PassWarning::StrongDrift};
  const ShownSpan first_part{0.0, 15.87};

  struct Case {
    const char* name;
    Measurement measurement;
    std::string english, german;
  };
  const Case cases[] = {
      {"one pass", Passes({APass()}),
       "Measured: 148.9 km/h (147.2–150.6) = 92.5 mph, closest 19.8 m at 4.02 s, f0 300.1 Hz",
       "Gemessen: 148.9 km/h (147.2–150.6), kleinster Abstand 19.8 m bei 4.02 s, f0 300.1 Hz"},
      {"warnings", Passes({warned}),
       "Measured: 148.9 km/h (147.2–150.6) = 92.5 mph, closest 19.8 m at 4.02 s, f0 300.1 Hz "
       "[approach not recorded, tones scatter widely]",
       "Gemessen: 148.9 km/h (147.2–150.6), kleinster Abstand 19.8 m bei 4.02 s, f0 300.1 Hz "
       "[Anflug nicht aufgenommen, Töne streuen stark]"},
      {"two passes, the second outside the part", Passes({APass(), later}),
       "Measured: 148.9 km/h (147.2–150.6) = 92.5 mph, closest 19.8 m at 4.02 s, f0 300.1 Hz | "
       "120.0 km/h (118.4–122.0) = 74.6 mph, closest 19.8 m at 112.40 s, f0 300.1 Hz, outside "
       "the part shown [recede not recorded, engine speed drifts strongly]",
       "Gemessen: 148.9 km/h (147.2–150.6), kleinster Abstand 19.8 m bei 4.02 s, f0 300.1 Hz | "
       "120.0 km/h (118.4–122.0), kleinster Abstand 19.8 m bei 112.40 s, f0 300.1 Hz, außerhalb "
       "des gezeigten Teils [Abflug nicht aufgenommen, Motordrehzahl schwankt stark]"},
      {"no fly-by", Refused(Refusal::NoFlyBy), "No fly-by found", "Kein Vorbeiflug gefunden"},
      {"too short", Refused(Refusal::TooShort), "Too little sound to measure",
       "Zu wenig Ton zum Messen"},
      {"cancelled", Refused(Refusal::Cancelled), "Cancelled", "Abgebrochen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeasurementText(c.measurement, kEnglishEdition.Measure, first_part), c.english);
    EXPECT_EQ(MeasurementText(c.measurement, kGermanEdition.Measure, first_part), c.german);
  }
}

TEST(MeasureTextTest, APassAtTheEdgeOfThePartIsInsideAtItsStartAndOutsideAtItsEnd) {
  FlyByPass pass = APass();
  const std::string outside = ", outside the part shown";
  struct Case {
    double time_s;
    bool outside;
  };
  for (const Case& c :
       {Case{10.0, false}, Case{9.999, true}, Case{25.87, true}, Case{25.869, false}}) {
    pass.time_s.value = c.time_s;
    const std::string text =
        MeasurementText(Passes({pass}), kEnglishEdition.Measure, ShownSpan{10.0, 25.87});
    EXPECT_EQ(text.find(outside) != std::string::npos, c.outside) << c.time_s << ": " << text;
  }
}

}  // namespace
}  // namespace sonavel
