/*
 * Holds the English wording of measurement results in one constant table. Some entries are
 * templates: names in braces such as {kmh} or {time} mark where PassText and RefusalText put
 * formatted numbers. A name altered here without the code that replaces it would appear in the
 * output as it stands.
 */
#include "app/editions/measure_texts_en.h"

namespace sonavel {

// The table is built at the first call and lives until the program ends, so callers may hold on to
// the reference.
const MeasureTexts& EnglishMeasureTexts() {
  // Designated initialisers have to follow the order in which MeasureTexts declares its members.
  // Several texts start with a comma or a space because they are appended straight to the text
  // before them.
  static const MeasureTexts texts = {
      .CancelCaption = "Cancel",
      .CancelHint = "Cancel the measurement (Esc)",
      .Measuring = "Measuring…",
      .Measured = "Measured: ",
      .Pass =
          "{kmh} km/h ({low}–{high}) = {mph} mph, closest {distance} m at {time} s, "
          "f0 {f0} Hz",
      .OutsidePart = ", outside the part shown",
      .PassSeparator = " | ",
      .NoApproach = "approach not recorded",
      .NoRecede = "recede not recorded",
      .LargeResiduals = "tones scatter widely",
      .StrongDrift = "engine speed drifts strongly",
      .NoFlyBy = "No fly-by found",
      .TooShort = "Too little sound to measure",
      .Cancelled = "Cancelled",
      .TemperatureAssumed = "temperature assumed",
      .EdgeOfSound = "step at the edge of the sound",
      .ModelChoice = "pitch readable more than one way",
      .PitchWanders = "engine pitch wanders",
      .LostTones = "the tones could not be followed through the pass",
      .SteadyTones = "steady tones explain the sound as well as a pass",
      .WideScatter = "the tones scatter far more about the curve than a pass allows",
      .OneSide = "only one side of the pass holds the tones",
      .OneHarmonic = "only one harmonic was heard, two sounds may have been joined",
      .Distance = "the closest distance would lie outside 1 to 250 m",
      .SpeedOutOfRange = "the speed lies outside the speeds searched",
      .AmbiguousHarmonics = "another numbering of the harmonics fits as well, with another speed",
      .Glide = "a tone gliding down and stopping explains the sound as well as a pass",
      .Loudness = "the sound is not loudest near the closest approach",
      .NotConverged = "the fit found no stable curve",
      .WideInterval = "the 95 % interval is wider than ±25 %",
      .CurveMisplaced = "the fitted curve misses where the search saw the tone",
      .OneWayGlide = "the tone only glides one way, neither side settles",
      .Candidate = " (best candidate at {time} s, {approach} → {recede} Hz)",
  };
  return texts;
}

}  // namespace sonavel
