// The measurement's result line in both editions' words.
#include "app/measure_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace sonavel {
namespace {

// A pass at 41.36 m/s (148.9 km/h, 92.5 mph), 95 % from 40.89 to 41.83 m/s,
// closest 19.84 m at 4.016 s, f0 300.06 Hz.
FlyByPass APass() {
  FlyByPass pass;
  // Each figure is its value, then the low and the high end of its interval. Times 3.6 the speeds
  // are 148.896, 147.204 and 150.588 km/h, which the text rounds to 148.9 (147.2–150.6).
  pass.speed_ms = {41.36, 40.89, 41.83};
  pass.distance_m = {19.84, 18.0, 21.0};
  pass.time_s = {4.016, 4.0, 4.03};
  pass.f0_hz = {300.06, 299.0, 301.0};
  return pass;
}

// A measurement that found passes: the refusal keeps its default, and the order given here is the
// order in which the text names them.
Measurement Passes(std::vector<FlyByPass> passes) {
  Measurement m;
  m.passes = std::move(passes);
  return m;
}

// A measurement without passes, so that the text can come only from the reason and, where one is
// set, the candidate.
Measurement Refused(Refusal why) {
  Measurement m;
  m.refusal = why;
  return m;
}

TEST(MeasureTextTest, TheResultLineInEachEdition) {
  // Both copies differ from APass only in the fields set here, so the distance and f0 read the
  // same in every expected line.
  FlyByPass warned = APass();
  warned.warnings = {PassWarning::NoApproachPlateau, PassWarning::LargeResiduals};
  FlyByPass later = APass();
  // The interval gives 118.44 and 122.04 km/h, shown as 118.4–122.0.
  later.speed_ms = {33.333, 32.9, 33.9};  // 120.0 km/h, 74.6 mph
  later.time_s = {112.4, 112.3, 112.5};
  later.warnings = {PassWarning::NoRecedePlateau, PassWarning::StrongDrift};
  // 4.016 s lies inside this part and 112.4 s far behind it, so that only the second pass gets the
  // words for being outside.
  const ShownSpan first_part{0.0, 15.87};

  struct Case {
    const char* name;
    Measurement measurement;
    std::string english, german;
  };
  // The German line leaves out the mph figure but keeps the decimal point. Passes are joined by "
  // | ", and each carries its own warnings in one pair of brackets, in the order in which they
  // were set.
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

// The part is half open: a pass at exactly its start belongs to it, a pass at exactly its end does
// not.
TEST(MeasureTextTest, APassAtTheEdgeOfThePartIsInsideAtItsStartAndOutsideAtItsEnd) {
  FlyByPass pass = APass();
  const std::string outside = ", outside the part shown";
  struct Case {
    double time_s;
    bool outside;
  };
  // The inner times are compared before rounding. To the two decimals of the text 9.999 reads
  // 10.00 and 25.869 reads 25.87, so a comparison of the printed figures would get both wrong.
  for (const Case& c :
       {Case{10.0, false}, Case{9.999, true}, Case{25.87, true}, Case{25.869, false}}) {
    // Only the value moves while the interval stays at 4.0 to 4.03 s, so the pass at 10.0 s counts
    // as inside by its value alone.
    pass.time_s.value = c.time_s;
    const std::string text =
        MeasurementText(Passes({pass}), kEnglishEdition.Measure, ShownSpan{10.0, 25.87});
    // The exact time goes into the failure message because the text itself shows it rounded.
    EXPECT_EQ(text.find(outside) != std::string::npos, c.outside) << c.time_s << ": " << text;
  }
}

// The measurement's reason and the candidate's own are set apart from each other, because the
// cases below need them both equal and different.
Measurement RefusedWith(Refusal why, std::optional<RejectedCandidate> candidate) {
  Measurement m = Refused(why);
  m.candidate = candidate;
  return m;
}

TEST(MeasureTextTest, ARefusalSaysWhyTheCandidateFailedAndWhereItWas) {
  // A candidate at 3.24 s whose fundamental fell from 612.4 to 498 Hz.
  const RejectedCandidate one_side{3.24, 612.4, 498.0, Refusal::OneSide};
  struct Case {
    const char* name;
    Measurement measurement;
    std::string english, german;
  };
  // The measurement's own reason is told if it has one; a plain NoFlyBy takes the candidate's
  // instead, and if that is NoFlyBy too, the sentence goes without a reason. The candidate's time
  // has one decimal and its tones none: 12.96 s gives 13.0, 99.5 Hz gives 100 and 80.49 Hz gives
  // 80. TooShort and Cancelled have sentences of their own, and Cancelled leaves out even a
  // candidate that is there.
  const Case cases[] = {
      {"its own reason", RefusedWith(Refusal::OneSide, one_side),
       "No fly-by found: only one side of the pass holds the tones (best candidate at 3.2 s, "
       "612 → 498 Hz)",
       "Kein Vorbeiflug gefunden: nur eine Seite des Vorbeiflugs enthält die Töne (bester "
       "Kandidat bei 3.2 s, 612 → 498 Hz)"},
      {"no fly-by, the candidate's reason", RefusedWith(Refusal::NoFlyBy, one_side),
       "No fly-by found: only one side of the pass holds the tones (best candidate at 3.2 s, "
       "612 → 498 Hz)",
       "Kein Vorbeiflug gefunden: nur eine Seite des Vorbeiflugs enthält die Töne (bester "
       "Kandidat bei 3.2 s, 612 → 498 Hz)"},
      {"no fly-by, a candidate without a reason of its own",
       RefusedWith(Refusal::NoFlyBy, RejectedCandidate{12.96, 99.5, 80.49, Refusal::NoFlyBy}),
       "No fly-by found (best candidate at 13.0 s, 100 → 80 Hz)",
       "Kein Vorbeiflug gefunden (bester Kandidat bei 13.0 s, 100 → 80 Hz)"},
      {"a reason without a candidate", RefusedWith(Refusal::WideInterval, std::nullopt),
       "No fly-by found: the 95 % interval is wider than ±25 %",
       "Kein Vorbeiflug gefunden: das 95-%-Intervall ist breiter als ±25 %"},
      {"no fly-by, no candidate", RefusedWith(Refusal::NoFlyBy, std::nullopt), "No fly-by found",
       "Kein Vorbeiflug gefunden"},
      {"too short", RefusedWith(Refusal::TooShort, std::nullopt), "Too little sound to measure",
       "Zu wenig Ton zum Messen"},
      {"cancelled, whatever was found", RefusedWith(Refusal::Cancelled, one_side), "Cancelled",
       "Abgebrochen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty span will do here: a refusal has no passes that could lie outside it.
    EXPECT_EQ(MeasurementText(c.measurement, kEnglishEdition.Measure, {}), c.english);
    EXPECT_EQ(MeasurementText(c.measurement, kGermanEdition.Measure, {}), c.german);
  }
}

// Every reason a candidate can fail for and every warning has words of its
// own in each edition: none missing, none borrowed from another.
TEST(MeasureTextTest, EveryReasonAndWarningHasItsOwnWords) {
  // Both lists are kept by hand. A new enumerator is tested only once it is added here, as nothing
  // ties the lists to the enums.
  const Refusal reasons[] = {
      Refusal::LostTones,       Refusal::SteadyTones,        Refusal::WideScatter,
      Refusal::OneSide,         Refusal::OneHarmonic,        Refusal::Distance,
      Refusal::SpeedOutOfRange, Refusal::AmbiguousHarmonics, Refusal::Glide,
      Refusal::Loudness,        Refusal::NotConverged,       Refusal::WideInterval,
      Refusal::CurveMisplaced,  Refusal::OneWayGlide};
  const PassWarning warnings[] = {PassWarning::NoApproachPlateau,  PassWarning::NoRecedePlateau,
                                  PassWarning::LargeResiduals,     PassWarning::StrongDrift,
                                  PassWarning::TemperatureAssumed, PassWarning::EdgeOfSound,
                                  PassWarning::ModelChoice,        PassWarning::PitchWanders};
  for (const Edition* edition : {&kEnglishEdition, &kGermanEdition}) {
    SCOPED_TRACE(edition->Name);
    const MeasureTexts& texts = edition->Measure;
    std::set<std::string> sentences;
    for (Refusal reason : reasons) {
      // Without a candidate the text holds the reason alone; a candidate's figures would lengthen
      // it and hide a missing reason from the length check.
      const std::string text = RefusalText(reason, std::nullopt, texts);
      // rfind from position 0 can match only at the very start, so this asks whether the text
      // begins with the general sentence and a colon.
      EXPECT_EQ(text.rfind(texts.NoFlyBy + ": ", 0), 0u) << text;
      // The colon and space take two of the bytes, so the reason itself must have at least nine.
      EXPECT_GT(text.size(), texts.NoFlyBy.size() + 10) << text;
      sentences.insert(text);
    }
    // The set keeps equal sentences once, so two reasons sharing their words would make it smaller
    // than the list.
    EXPECT_EQ(sentences.size(), std::size(reasons));
    std::set<std::string> words;
    for (PassWarning warning : warnings) words.insert(WarningText(warning, texts));
    // A warning without words would add an empty string, which counts as one distinct entry. With
    // it removed, even a single missing text leaves the set too small.
    words.erase("");
    EXPECT_EQ(words.size(), std::size(warnings));
  }
}

// The assumption can reach the text by two ways, the pass's flag and a warning in its list. Either
// way it is named once: at its place in the list if it is there, otherwise after the other
// warnings.
TEST(MeasureTextTest, AnAssumedTemperatureIsAWarningShownOnce) {
  struct Case {
    const char* name;
    bool assumed;
    std::vector<PassWarning> warnings;
    std::string english_end, german_end;
  };
  const Case cases[] = {
      {"given", false, {}, " f0 300.1 Hz", " f0 300.1 Hz"},
      {"assumed", true, {}, " [temperature assumed]", " [Temperatur angenommen]"},
      {"assumed, and the measurement says so too",
       true,
       {PassWarning::TemperatureAssumed, PassWarning::PitchWanders},
       " [temperature assumed, engine pitch wanders]",
       " [Temperatur angenommen, Motorton wandert]"},
      {"assumed after another warning",
       true,
       {PassWarning::EdgeOfSound},
       " [step at the edge of the sound, temperature assumed]",
       " [Stufe am Rand des Tons, Temperatur angenommen]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlyByPass pass = APass();
    pass.temperature_assumed = c.assumed;
    pass.warnings = c.warnings;
    const std::string english = PassText(pass, kEnglishEdition.Measure);
    const std::string german = PassText(pass, kGermanEdition.Measure);
    // The expected ends include the opening bracket, so a repeated or misplaced warning fails.
    // With no warnings the text must stop right after f0, without empty brackets.
    EXPECT_TRUE(english.ends_with(c.english_end)) << english;
    EXPECT_TRUE(german.ends_with(c.german_end)) << german;
  }
}

}  // namespace
}  // namespace sonavel
